// amdplay's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/modplayer/songRender.h"
#include "host/wav/wavFile.h"

struct AmdplayOptions {
    bool help = false;
    bool check = false; // --check FILE: validate and summarise only
    std::string module;
    std::optional<std::string> vgmFile;
    WavOptions wav;
    std::optional<double> seconds; // none: one pass of the song
    RenderMode mode = RenderMode::frames;
};

extern const char* const amdplayUsage;

// The options, or nothing with the reason in `error`.
std::optional<AmdplayOptions> parseAmdplayOptions(const std::vector<std::string>& args,
                                                  std::string& error);
