// The recorder's PNG of a frame read back as its pixels' palette entries
// and the palette, so that the kit writes the picture again with our own
// deflate (the recorder's PNG is libpng's and zlib's, whose bytes vary with
// their versions) and the editor page, given the same frame, the same bytes.
#pragma once

#include <filesystem>
#include <optional>

#include "tools/intro-make/indexedPng.h"

namespace maker {

// None when the file is no 8-bit indexed PNG.
std::optional<IndexedPicture> readIndexedPng(const std::filesystem::path& path);

} // namespace maker
