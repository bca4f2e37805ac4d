// A module's playing as a VGM file: its register writes, its tag, and its
// loop when the rendering is one whole pass of the song.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/modplayer/songRender.h"
#include "host/vgm/vgmWriter.h"

struct VgmRendering {
    bool written = false; // false: the writer's error() says why
    double seconds = 0;   // of song in the file
    bool loops = false;
};

// The tag of `file`'s module, played in `mode`.
VgmTag renderTag(const std::vector<std::uint8_t>& module, const std::string& file, RenderMode mode);

// Renders the module into the open writer and finishes it: `seconds` of
// song, or without them one whole pass, up to where the song comes back to
// its loop, which the file then repeats (`passSeconds` for a song that
// never comes back).
VgmRendering renderVgm(const std::vector<std::uint8_t>& module, RenderMode mode,
                       std::optional<double> seconds, double passSeconds, VgmWriter& writer,
                       const VgmTag& tag);
