#include "tools/intro-make/releaseKit.h"

#include <cstring>

#include "assets/layout.h"
#include "tools/assetc/showSources.h"
#include "tools/intro-make/showTexts.h"

namespace maker {

namespace {

constexpr char lineEnd[] = "\r\n";
// What the show needs, as docs/dos.md measured it: 70 frames a second
// from 6000 DOSBox cycles on.
constexpr char requirements[] = "386, VGA, OPL2 FM card (AdLib)";
constexpr char dosboxCycles[] = "DOSBox: cycles=fixed 6000";
constexpr std::size_t nfoWidth = 72;
constexpr std::size_t nfoIndent = 2;

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? ""
                                      : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The words, filled into lines of at most `width` after the indent.
std::string wrapped(const std::string& text, std::size_t width) {
    std::string out, line;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        end = end == std::string::npos ? text.size() : end;
        const std::string word = text.substr(start, end - start);
        start = end + 1;
        if (word.empty()) {
            continue;
        }
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += std::string(nfoIndent, ' ') + line + lineEnd;
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return line.empty() ? out : out + std::string(nfoIndent, ' ') + line + lineEnd;
}

} // namespace

std::span<const std::uint8_t> showDataPart(const assetc::Bytes& showData, const char* sourceName) {
    const auto parts = assetc::showDataParts(showData);
    for (std::size_t i = 0; i < assetc::partSourceCount; ++i) {
        if (std::strcmp(assetc::partSources[i].sourceName, sourceName) == 0) {
            return parts[i];
        }
    }
    return {};
}

Screenshot kitScreenshot(const IndexedPicture& frame) {
    Screenshot shot{indexedPng(frame), {}};
    if (shot.png.size() > screenshotMaxBytes || frame.width > screenshotMaxWidth ||
        frame.height > screenshotMaxHeight) {
        shot.problem = "the screenshot is " + std::to_string(frame.width) + " x " +
                       std::to_string(frame.height) + " pixels and " +
                       std::to_string(shot.png.size()) + " bytes, more than an archive takes (" +
                       std::to_string(screenshotMaxWidth) + " x " +
                       std::to_string(screenshotMaxHeight) + ", " +
                       std::to_string(screenshotMaxBytes) + " bytes)";
    }
    return shot;
}

ReleaseTexts releaseTexts(const assetc::Bytes& showData) {
    ReleaseTexts texts;
    const std::vector<std::string> lines =
        exitMessageLines(showDataPart(showData, "exitmessage.txt"));
    // The message was checked whole before; a title and its credits are there.
    if (lines.size() <= exitMessageLayout::creditLines) {
        return texts;
    }
    texts.title = lines.front();
    texts.credits.assign(lines.end() - exitMessageLayout::creditLines, lines.end());

    const auto pages = showDataPart(showData, "pages.txt");
    const std::string separator(pageLayout::columns, '-');
    // The last page is a picture of dots, no text.
    for (std::size_t row = 0; row < (pageLayout::pages - 1) * pageLayout::rows; ++row) {
        const auto first = pages.begin() + static_cast<long>(row * pageLayout::columns);
        const std::string text = trimmed(std::string(first, first + pageLayout::columns));
        if (!text.empty() && text != separator) {
            texts.pageText.push_back(text);
        }
    }

    const auto scroller = showDataPart(showData, "scrolltext.txt");
    texts.scroller = trimmed(std::string(scroller.begin(), scroller.end() - 1));
    return texts;
}

// The title and the credits fit by the exit message's own limits: 100
// characters in all, of which the title takes 31.
std::string fileIdDiz(const ReleaseTexts& texts) {
    std::string diz = texts.title + lineEnd + lineEnd;
    for (const std::string& credit : texts.credits) {
        diz += credit + lineEnd;
    }
    return diz + lineEnd + "Needs: " + requirements + lineEnd + dosboxCycles + lineEnd;
}

std::string releaseNfo(const ReleaseTexts& texts, const KitNames& names) {
    const std::string indent(nfoIndent, ' ');
    const std::size_t width = nfoWidth - nfoIndent;
    std::string nfo = indent + texts.title + lineEnd + lineEnd;
    nfo += std::string("Credits") + lineEnd;
    for (const std::string& credit : texts.credits) {
        nfo += indent + credit + lineEnd;
    }
    nfo += lineEnd + std::string("The pages") + lineEnd;
    for (const std::string& row : texts.pageText) {
        nfo += indent + row + lineEnd;
    }
    nfo += lineEnd + std::string("The scroller") + lineEnd + wrapped(texts.scroller, width);
    nfo += lineEnd + std::string("Requirements") + lineEnd;
    nfo += indent + requirements + lineEnd;
    nfo += indent + dosboxCycles + " (the show keeps 70 frames a second from there on)" + lineEnd;
    nfo += lineEnd + std::string("In this archive") + lineEnd;
    const auto entry = [&](const std::string& name, const std::string& what) {
        nfo += indent + name + std::string(name.size() < 16 ? 16 - name.size() : 1, ' ') + what +
               lineEnd;
    };
    if (names.dosProgram) {
        entry(dosProgramName, "the intro for DOS (Esc ends it)");
    }
    entry(dizName, "the archive's description");
    entry(names.nfo, "this file");
    entry(names.screenshot, "a picture of the show");
    entry(std::string(pageFolderName) + "/",
          "the intro as a web page: serve the kit's folder, open web/");
    return nfo;
}

namespace {

// Text as HTML shows it: the exit message may hold any printable character.
std::string htmlText(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

namespace {

// Sets the content of the head's tag that opens with `opening` (up to the
// quote that opens its content); false where the head has no such tag.
bool setInHead(std::string& page, const std::string& opening, const std::string& content) {
    const std::size_t headEnd = page.find("</head>");
    const std::size_t at = page.find(opening);
    const std::size_t end = page.find('"', at + opening.size());
    if (at >= headEnd || end >= headEnd) {
        return false;
    }
    page.replace(at + opening.size(), end - at - opening.size(), htmlText(content));
    return true;
}

std::optional<std::string> headed(const assetc::Bytes& file) {
    std::string page(file.begin(), file.end());
    if (page.find("</head>") == std::string::npos) {
        return std::nullopt;
    }
    return page;
}

} // namespace

std::optional<assetc::Bytes> namingShowData(const assetc::Bytes& index, const std::string& title) {
    auto page = headed(index);
    if (!page) {
        return std::nullopt;
    }
    const std::string titleTag = "<title>" + htmlText(title) + "</title>";
    const std::size_t headEnd = page->find("</head>");
    const std::size_t titleAt = page->find("<title>");
    const std::size_t titleEnd = page->find("</title>", titleAt);
    if (titleAt < headEnd && titleEnd < headEnd) {
        page->replace(titleAt, titleEnd + std::strlen("</title>") - titleAt, titleTag);
    } else {
        page->insert(headEnd, titleTag + "\n");
    }
    // A shared link's preview carries the title too.
    setInHead(*page, "<meta property=\"og:title\" content=\"", title);
    // A release's own page already names its show-data file.
    if (!setInHead(*page, "<meta name=\"intro-show-data\" content=\"", showDataName)) {
        page->insert(page->find("</head>"),
                     std::string("<meta name=\"intro-show-data\" content=\"") + showDataName +
                         "\">\n");
    }
    return assetc::Bytes(page->begin(), page->end());
}

assetc::Bytes namingDosProgram(const assetc::Bytes& editor, bool besideTheRelease) {
    auto page = headed(editor);
    if (!page || !setInHead(*page, "<meta name=\"intro-dos-program\" content=\"",
                            besideTheRelease ? std::string("../") + dosProgramName : "")) {
        return editor;
    }
    return assetc::Bytes(page->begin(), page->end());
}

void takeOwnPreview(PageFiles& pageFiles, const assetc::Bytes& screenshot) {
    for (auto& [name, bytes] : pageFiles) {
        if (name == previewName) {
            bytes = screenshot;
        }
    }
}

std::vector<ArchiveEntry> kitEntries(const KitParts& parts) {
    const KitNames names{parts.stem + ".nfo", parts.stem + ".png", parts.dosProgram.has_value()};
    const ReleaseTexts texts = releaseTexts(parts.showData);
    const auto bytesOf = [](const std::string& text) {
        return assetc::Bytes(text.begin(), text.end());
    };
    std::vector<ArchiveEntry> entries = {{dizName, bytesOf(fileIdDiz(texts))}};
    if (parts.dosProgram) {
        entries.push_back({dosProgramName, *parts.dosProgram});
    }
    entries.push_back({names.nfo, bytesOf(releaseNfo(texts, names))});
    entries.push_back({names.screenshot, parts.screenshot});
    const std::string page = std::string(pageFolderName) + "/";
    for (const auto& [name, bytes] : parts.pageFiles) {
        entries.push_back({page + name, bytes});
    }
    entries.push_back({page + showDataName, parts.showData});
    return entries;
}

} // namespace maker
