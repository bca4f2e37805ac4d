// Validation of a packed AMD module file against every limit the player
// relies on, before anything plays it. Never reads past the bytes given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct AmdProblem {
    std::uint32_t offset; // the byte at which the limit is broken
    std::string message;
};

struct AmdSummary {
    std::string title, author;
    int songLength = 0;
    int patterns = 0;
    int tracks = 0;
    std::set<int> instrumentsUsed; // by the events of every track
    std::set<int> commandsUsed;
};

struct AmdCheck {
    std::optional<AmdProblem> problem; // the first broken limit, if any
    // Every broken limit found, the first being `problem`. The check goes
    // on past a limit where the bytes after it still read the same way (an
    // order past the last pattern, a track number or an event out of
    // range) and stops where they do not (a short file, a wrong signature).
    std::vector<AmdProblem> problems;
    AmdSummary summary; // complete only when there is no problem
};

AmdCheck checkAmdModule(const std::uint8_t* bytes, std::size_t size);

// A module's byte offset as the tools name it: "0x00430".
std::string amdOffsetText(std::uint32_t offset);
