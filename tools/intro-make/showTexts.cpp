#include "tools/intro-make/showTexts.h"

#include <algorithm>

#include "assets/layout.h"
#include "tools/intro-make/releaseKit.h"

namespace maker {

namespace {

constexpr std::size_t scrollLineWidth = 64;
constexpr char pageKeyword[] = "page";
constexpr char pageBar = '|';

} // namespace

std::string decompileScrollText(std::span<const std::uint8_t> part) {
    using namespace scrollTextLayout;
    const std::size_t around = leadingSpaces + trailingSpaces + 1; // and the ending 0
    const std::string text = part.size() < around ? std::string()
                                                  : std::string(part.begin() + leadingSpaces,
                                                                part.end() - trailingSpaces - 1);
    std::string out;
    std::size_t lineStart = 0, lastBreak = std::string::npos;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const bool breakable = text[at] == ' ' && at > 0 && text[at - 1] != ' ' &&
                               at + 1 < text.size() && text[at + 1] != ' ';
        if (breakable) {
            lastBreak = at;
        }
        if (at - lineStart >= scrollLineWidth && lastBreak != std::string::npos &&
            lastBreak > lineStart) {
            out += text.substr(lineStart, lastBreak - lineStart) + '\n';
            lineStart = lastBreak + 1;
        }
    }
    return out + text.substr(lineStart) + '\n';
}

std::string decompilePages(std::span<const std::uint8_t> part) {
    using namespace pageLayout;
    std::string out;
    for (std::size_t page = 0; page < pages && (page + 1) * pageBytes < part.size(); ++page) {
        out += (page == 0 ? "" : "\n") + std::string(pageKeyword) + '\n';
        for (std::size_t row = 0; row < rows; ++row) {
            const auto first = part.begin() + static_cast<long>(page * pageBytes + row * columns);
            out += pageBar + std::string(first, first + columns) + pageBar + '\n';
        }
    }
    return out;
}

std::vector<std::string> exitMessageLines(std::span<const std::uint8_t> part) {
    using namespace exitMessageLayout;
    const std::string printed(part.begin(), std::find(part.begin(), part.end(), terminator));
    const std::string messageLineEnd(std::begin(lineEnd), std::end(lineEnd));
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < printed.size();) {
        const std::size_t end = std::min(printed.find(messageLineEnd, at), printed.size());
        lines.push_back(printed.substr(at, end - at));
        at = end + messageLineEnd.size();
    }
    return lines;
}

std::string decompileExitMessage(std::span<const std::uint8_t> part) {
    std::string out;
    for (const std::string& line : exitMessageLines(part)) {
        out += line + '\n';
    }
    return out;
}

ShowTexts decompileShowTexts(const assetc::Bytes& showData) {
    return {decompileScrollText(showDataPart(showData, "scrolltext.txt")),
            decompilePages(showDataPart(showData, "pages.txt")),
            decompileExitMessage(showDataPart(showData, "exitmessage.txt"))};
}

} // namespace maker
