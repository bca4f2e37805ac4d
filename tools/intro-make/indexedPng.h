// An indexed PNG of our own deflate (the web page's build has no zlib),
// so intro-make and the editor page write the same picture the same bytes:
// the rows unfiltered, the palette as given.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "tools/assetc/showDataFile.h"

namespace maker {

struct IndexedPicture {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> indices;                // width x height, row by row
    std::vector<std::array<std::uint8_t, 3>> colours; // at most 256, red, green, blue
};

assetc::Bytes indexedPng(const IndexedPicture& picture);

} // namespace maker
