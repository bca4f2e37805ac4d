#include <gtest/gtest.h>

#include <string>

#include "tests/tools/assetcTestSupport.h"

namespace {

using assetc::Bytes;
using assetcTest::BrokenSource;
using assetcTest::compileShowSource;

TEST(Assetc, ShowPaletteIsTheStoredPalette) {
    const Bytes palette = compileShowSource(assetc::compilePalette, "palette.txt");
    ASSERT_EQ(palette.size(), 769u);
    EXPECT_EQ(palette[0], 0); // start index
    auto entry = [&](int e) {
        return std::vector<int>{palette[1 + e * 3], palette[2 + e * 3], palette[3 + e * 3]};
    };
    EXPECT_EQ(entry(5), (std::vector<int>{0xE1, 0x14, 0xE1}));
    EXPECT_EQ(entry(18), (std::vector<int>{0x08, 0xE9, 0xF7}));
    EXPECT_EQ(entry(252), (std::vector<int>{0x09, 0x0E, 0x17}));
    EXPECT_EQ(entry(253), (std::vector<int>{0x11, 0x20, 0x2C}));
    EXPECT_EQ(entry(16), (std::vector<int>{0, 0, 0}));
    int highBitBytes = 0;
    int nonBlack = 0;
    for (int e = 0; e < 256; ++e) {
        const auto rgb = entry(e);
        nonBlack += rgb != std::vector<int>{0, 0, 0};
        for (int v : rgb) {
            highBitBytes += (v & 0xC0) == 0xC0;
        }
    }
    EXPECT_EQ(highBitBytes, 42);
    EXPECT_EQ(nonBlack, 31);
}

TEST(Assetc, ShowSpeedListEndsWithItsTerminator) {
    const Bytes list = compileShowSource(assetc::compileSpeedList, "speedlist.txt");
    const Bytes expected = {4, 0, 0, 0, 0, 0, 4, 0, 0xFC, 0xFF, 0, 0, 0, 0, 0xFC, 0xFF,
                            4, 0, 4, 0, 4, 0, 0xFC, 0xFF, 0xFC, 0xFF, 0xFC, 0xFF,
                            0xFC, 0xFF, 4, 0, 0, 0, 0, 0};
    EXPECT_EQ(list, expected);
}

TEST(Assetc, ShowExitMessageIsOneHundredPrintedBytes) {
    const Bytes message = compileShowSource(assetc::compileExitMessage, "exitmessage.txt");
    ASSERT_EQ(message.size(), 101u);
    const std::string text(message.begin(), message.end());
    EXPECT_EQ(text.substr(31), "\x0A\x0D\x0A\x0D"
                               "Code....... Keltrin\x0A\x0D"
                               "Music...... Tebrinox\x0A\x0D"
                               "Design..... Tebrinox\x0A\x0D$");
}

TEST(Assetc, BrokenSourcesAreRefusedWithFileLineAndLimit) {
    const std::string credits = "\n\nCode....... Keltrin\nMusic...... Tebrinox\n"
                                "Design..... Tebrinox\n";
    const std::string goodTitle = "FANATICO presents Glimmerkeep 2";
    static const std::string shortTitle = "FANATICO presents" + credits;
    static const std::string dollar = "FANATICO presents Glimmerkeep $" + credits;
    static const std::string badCredit =
        goodTitle + "\n\nCode...... Keltrin\nMusic...... Tebrinox\nDesign..... Tebrinox\n";
    static const std::string notEmpty =
        goodTitle + "\nx\nCode....... Keltrin\nMusic...... Tebrinox\nDesign..... Tebrinox\n";
    const BrokenSource cases[] = {
        {assetc::compilePalette, "start 0\n1 FF 00\n", 2, "three bytes"},
        {assetc::compilePalette, "start 0\n256 00 00 00\n", 2, "0..255"},
        {assetc::compilePalette, "start 0\n3 00 1G 00\n", 2, "two hex digits"},
        {assetc::compilePalette, "start 0\n3 00 100 00\n", 2, "two hex digits"},
        {assetc::compilePalette, "start 0\n# x\n7 01 02 03\n7 01 02 03\n", 4,
         "already defined on line 3"},
        {assetc::compilePalette, "7 01 02 03\n", 0, "start index"},
        {assetc::compilePalette, "start 0\nstart 1\n", 2, "twice"},
        {assetc::compileSpeedList, "4 0\n0 0\n", 2, "ends the list"},
        {assetc::compileSpeedList, "4 0\n40000 0\n", 2, "-32768..32767"},
        {assetc::compileSpeedList, "4\n", 1, "two numbers"},
        {assetc::compileSpeedList, "# nothing\n", 0, "at least one pair"},
        {assetc::compileExitMessage, shortTitle.c_str(), 1, "31 characters"},
        {assetc::compileExitMessage, dollar.c_str(), 1, "\"$\""},
        {assetc::compileExitMessage, badCredit.c_str(), 3, "dots to 11"},
        {assetc::compileExitMessage, notEmpty.c_str(), 2, "empty line"},
        {assetc::compileExitMessage, "one line\n", 0, "5 lines"},
    };
    for (const BrokenSource& c : cases) {
        assetcTest::expectRefused(c);
    }
}

} // namespace
