// Pictures in the sources: a header line ("letter F", "glyph 12") followed
// by rows of one character per pixel. A row is the line's text as written;
// a "#" cannot be a pixel, so the pictures never clash with comments.
#pragma once

#include <string>
#include <vector>

#include "tools/assetc/sourceText.h"

namespace assetc {

struct PixelGrid {
    int headerLine;
    std::vector<std::string> headerWords; // the header's words after the keyword
    std::vector<SourceLine> rows;
};

// Splits the file into grids: every line whose first word is keyword opens
// one, and the lines up to the next header (blank and comment-only lines
// left out) are its rows. A row or other line before the first header is a
// fault, kept in `faults`, and left out.
std::vector<PixelGrid> readPixelGrids(const SourceFile& source, const std::string& keyword,
                                      FaultList& faults);

// Fails on the row's line unless it is exactly width pixels wide.
void checkRowWidth(const SourceFile& source, const SourceLine& row, std::size_t width,
                   const std::string& what);

} // namespace assetc
