#include "tools/assetc/pixelGrid.h"

namespace assetc {

std::vector<PixelGrid> readPixelGrids(const SourceFile& source, const std::string& keyword,
                                      FaultList& faults) {
    std::vector<PixelGrid> grids;
    for (const SourceLine& line : source.contentLines()) {
        if (line.words.front() == keyword) {
            grids.push_back({line.number, {line.words.begin() + 1, line.words.end()}, {}});
        } else if (grids.empty()) {
            faults.check([&] {
                source.fail(line.number, "a picture row before the first \"" + keyword + "\" line");
            });
        } else {
            grids.back().rows.push_back(line);
        }
    }
    return grids;
}

void checkRowWidth(const SourceFile& source, const SourceLine& row, std::size_t width,
                   const std::string& what) {
    if (row.text.size() != width) {
        source.fail(row.number, what + " row is " + std::to_string(row.text.size()) +
                                    " pixels wide, not " + std::to_string(width));
    }
}

} // namespace assetc
