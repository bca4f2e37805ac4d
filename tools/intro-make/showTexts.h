// The texts the editor page changes, written back into their source forms
// from a show-data file's parts: the inverse of their compilers, so that a
// release's editor starts from the release's own texts. Compiling what
// these write gives the part back, byte for byte.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/assetc/showDataFile.h"

namespace maker {

// The words between the spaces the compiler adds, broken into lines at the
// first single space between two words past 64 characters (a longer word,
// or words with wider gaps, make a longer line).
std::string decompileScrollText(std::span<const std::uint8_t> part);

// Each page as a "page" line and its rows between bars, a blank line
// between pages.
std::string decompilePages(std::span<const std::uint8_t> part);

// The exit message's lines as printed, without their line ends and the "$".
std::vector<std::string> exitMessageLines(std::span<const std::uint8_t> part);

// Those lines, each ended by a newline, as its source holds them.
std::string decompileExitMessage(std::span<const std::uint8_t> part);

struct ShowTexts {
    std::string scrollText, pages, exitMessage;
};

// The three texts of a checked show-data file.
ShowTexts decompileShowTexts(const assetc::Bytes& showData);

} // namespace maker
