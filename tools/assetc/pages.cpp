// pages.txt: the five zoom pages in showing order, each a "page" line and
// its 6 rows written between bars ("|" ... "|") so that spaces show. The
// pages keep their forms:
//   1 announcement: a headline, separators in rows 1 and 5, text in 2 to 4;
//   2 presents: separators in rows 0, 2 and 5;
//   3 release credits: separators in rows 0 and 5, credit lines in 1 to 4;
//   4 intro credits: separators in rows 0, 2 and 5, a heading framed by
//     asterisks in row 1, credit lines in rows 3 and 4;
//   5 a picture of "." and spaces only.
// A separator is 20 "-"; a credit line fills all 20 characters with a role,
// a run of dots and a team name. The compiler appends the ending 0 byte.
#include <regex>
#include <set>
#include <string>

#include "assets/layout.h"
#include "tools/assetc/compilers.h"
#include "tools/assetc/pixelGrid.h"

namespace assetc {

namespace {

using namespace pageLayout;

const std::string separator(columns, '-');

struct PageForm {
    const char* name;
    std::set<std::size_t> separators;
    std::set<std::size_t> creditLines;
    std::size_t framedHeading; // rows + 1 when the page has none
    bool picture;
};

const PageForm pageForms[pages] = {
    {"the announcement page", {1, 5}, {}, rows + 1, false},
    {"the presents page", {0, 2, 5}, {}, rows + 1, false},
    {"the release-credits page", {0, 5}, {1, 2, 3, 4}, rows + 1, false},
    {"the intro-credits page", {0, 2, 5}, {3, 4}, 1, false},
    {"the picture page", {}, {}, rows + 1, true},
};

bool isPageCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '!' || c == '(' ||
           c == ')' || c == '.' || c == '-' || c == '*' || c == '+';
}

void checkRow(const SourceFile& source, const SourceLine& line, const std::string& row,
              const PageForm& form, std::size_t r) {
    for (std::size_t i = 0; i < row.size(); ++i) {
        const char c = row[i];
        if (!isPageCharacter(c) || (form.picture && c != '.' && c != ' ')) {
            const std::string allowed = form.picture ? "in a picture: only \".\" and spaces"
                                                     : "is not one of A-Z 0-9 space ! ( ) . - * +";
            // The row starts after its bar.
            source.failAt(line.number, i + 2, std::string("\"") + c + "\" " + allowed);
        }
    }
    const std::string where = form.name + std::string(", row ") + std::to_string(r) + ": ";
    const bool isSeparator = row == separator;
    if (form.separators.count(r) != isSeparator && !form.picture) {
        source.fail(line.number, where + (isSeparator ? "a separator does not belong here"
                                                      : "must be a separator of 20 \"-\""));
    }
    static const std::regex credit("[A-Z0-9+()!]([A-Z0-9+()! ]*[A-Z0-9+()!])?\\.{2,}"
                                   "[A-Z0-9+()!]([A-Z0-9+()! ]*[A-Z0-9+()!])?");
    if (form.creditLines.count(r) != 0 && !std::regex_match(row, credit)) {
        source.fail(line.number, where + "a credit line fills all 20 characters: a role, a "
                                         "run of dots, a team name");
    }
    if (r == form.framedHeading && (row.front() != '*' || row.back() != '*')) {
        source.fail(line.number, where + "the heading is framed by asterisks");
    }
}

} // namespace

Bytes compilePages(const SourceFile& source) {
    FaultList faults;
    Bytes image;
    const auto grids = readPixelGrids(source, "page", faults);
    for (std::size_t p = 0; p < grids.size() && p < pages; ++p) {
        const PixelGrid& grid = grids[p];
        if (grid.rows.size() != rows) {
            faults.check([&] {
                source.fail(grid.headerLine,
                            "a page has 6 rows, not " + std::to_string(grid.rows.size()));
            });
            continue;
        }
        for (std::size_t r = 0; r < rows; ++r) {
            const SourceLine& line = grid.rows[r];
            const std::string& text = line.text;
            faults.check([&] {
                if (text.size() != columns + 2 || text.front() != '|' || text.back() != '|') {
                    source.fail(line.number, "a page row is 20 characters between bars: |...|");
                }
                const std::string row = text.substr(1, columns);
                checkRow(source, line, row, pageForms[p], r);
                image.insert(image.end(), row.begin(), row.end());
            });
        }
    }
    if (grids.size() > pages) {
        faults.check([&] {
            source.fail(grids[pages].headerLine,
                        "the show has " + std::to_string(pages) + " pages");
        });
    } else if (grids.size() != pages) {
        faults.check([&] {
            source.fail(0, "the show has " + std::to_string(pages) + " pages, not " +
                               std::to_string(grids.size()));
        });
    }
    faults.throwAny();
    image.push_back(terminator);
    return image;
}

} // namespace assetc
