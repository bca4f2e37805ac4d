// The editor's texts written back from a show-data file: compiling what the
// decompilers write gives each part back, for the built-in show, an own
// show and texts at the edges of their forms.
#include <gtest/gtest.h>

#include <string>

#include "tests/host/testFiles.h"
#include "tools/assetc/compilers.h"
#include "tools/intro-make/releaseKit.h"
#include "tools/intro-make/showFolder.h"
#include "tools/intro-make/showTexts.h"

namespace {

using Compiler = assetc::Bytes (*)(const assetc::SourceFile&);

struct TextPart {
    const char* sourceName;
    Compiler compile;
    std::string (*decompile)(std::span<const std::uint8_t>);
};

const TextPart textParts[] = {
    {"scrolltext.txt", assetc::compileScrollText, maker::decompileScrollText},
    {"pages.txt", assetc::compilePages, maker::decompilePages},
    {"exitmessage.txt", assetc::compileExitMessage, maker::decompileExitMessage},
};

assetc::Bytes recompiled(const TextPart& part, std::span<const std::uint8_t> bytes) {
    return part.compile(assetc::SourceFile::fromText(part.sourceName, part.decompile(bytes)));
}

void expectRoundTrips(const assetc::Bytes& showData, const std::string& what) {
    for (const TextPart& part : textParts) {
        const auto bytes = maker::showDataPart(showData, part.sourceName);
        ASSERT_FALSE(bytes.empty()) << what << ": " << part.sourceName;
        EXPECT_EQ(recompiled(part, bytes), assetc::Bytes(bytes.begin(), bytes.end()))
            << what << ": " << part.sourceName;
    }
}

TEST(ShowTexts, TheBuiltInAndAnOwnShowsTextsCompileBackToTheirParts) {
    const std::string builtIn = readFile(INTRO_BUILT_IN_SHOW_DATA);
    expectRoundTrips(assetc::Bytes(builtIn.begin(), builtIn.end()), "the built-in show");
    const maker::FolderShow own = maker::makeShowFromFolder(INTRO_OWN_SHOW);
    ASSERT_TRUE(own.faults.empty());
    expectRoundTrips(own.file, "an own show");
}

TEST(ShowTexts, AScrollerTextKeepsItsSpacesAndBreaksOnlyBetweenWords) {
    const TextPart& scroller = textParts[0];
    std::string longText;
    for (int word = 0; word < 40; ++word) {
        longText += (word == 0 ? "" : " ") + std::string("WORD") + std::to_string(word);
    }
    for (const std::string& text : {std::string("A"), std::string("TWO  SPACES   AND THREE"),
                                    longText, std::string(200, 'X') + " Y"}) {
        const assetc::Bytes part =
            scroller.compile(assetc::SourceFile::fromText(scroller.sourceName, text));
        EXPECT_EQ(recompiled(scroller, part), part) << text;
    }
    const std::string written = maker::decompileScrollText(
        scroller.compile(assetc::SourceFile::fromText(scroller.sourceName, longText)));
    EXPECT_GT(std::count(written.begin(), written.end(), '\n'), 3) << written;
}

TEST(ShowTexts, AnExitMessageKeepsWhatLooksLikeAComment) {
    const TextPart& message = textParts[2];
    const std::string text = "#1 GROUP presents  Our Intro #2\n\nCode....... Kel#rin\n"
                             "Music...... Tebrinox\nDesign..... Tebrinox\n";
    const assetc::Bytes part =
        message.compile(assetc::SourceFile::fromText(message.sourceName, text));
    EXPECT_EQ(maker::decompileExitMessage(part), text);
}

} // namespace
