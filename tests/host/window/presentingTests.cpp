// How the picture is placed in a window and drawn in a terminal, and how
// host keys reach the keyboard controller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/window/scanCodes.h"
#include "host/window/terminalPicture.h"
#include "host/window/viewport.h"

namespace {

TEST(Viewport, FitsFourByThreeCentredAndPrescalesByWholeFactors) {
    struct Case {
        int w, h;
        ViewRect rect;
        WholeFactors factors;
    };
    for (const Case c : {Case{960, 720, {0, 0, 960, 720}, {3, 3}},
                         Case{1920, 1080, {240, 0, 1440, 1080}, {4, 5}},
                         Case{800, 1000, {0, 200, 800, 600}, {2, 3}},
                         Case{1600, 1200, {0, 0, 1600, 1200}, {5, 6}},
                         Case{100, 75, {0, 0, 100, 75}, {1, 1}}}) {
        EXPECT_EQ(fitFourByThree(c.w, c.h), c.rect) << c.w << "x" << c.h;
        EXPECT_EQ(sharpPrescale(c.rect), c.factors) << c.w << "x" << c.h;
    }
    EXPECT_EQ(defaultWindowSize(1920, 1080), (ViewRect{0, 0, 960, 720}));
    EXPECT_EQ(defaultWindowSize(2560, 1440), (ViewRect{0, 0, 1600, 1200}));
    EXPECT_EQ(defaultWindowSize(300, 200), (ViewRect{0, 0, 320, 240}));
}

TEST(ScanCodes, HostKeysBecomeSetOneMakeAndBreakCodes) {
    struct Case {
        std::uint16_t usage;
        bool pressed;
        std::vector<std::uint8_t> bytes;
    };
    for (const Case& c : std::vector<Case>{
             {0x29, true, {0x01}},         // Esc
             {0x29, false, {0x81}},
             {0x04, true, {0x1E}},         // A
             {0x1D, false, {0xAC}},        // Z released
             {0x1E, true, {0x02}},         // 1
             {0x27, true, {0x0B}},         // 0
             {0x28, true, {0x1C}},         // Enter
             {0x58, true, {0xE0, 0x1C}},   // keypad Enter
             {0x52, true, {0xE0, 0x48}},   // Up
             {0x52, false, {0xE0, 0xC8}},
             {0x44, true, {0x57}},         // F11
             {0xE2, true, {0x38}},         // Left Alt
             {0xE6, true, {0xE0, 0x38}},   // Right Alt
             {0x65, true, {}},             // Menu: no PC key
             {0x400, true, {}}}) {
        std::vector<std::uint8_t> out;
        appendScanCodes(c.usage, c.pressed, out);
        EXPECT_EQ(out, c.bytes) << std::hex << c.usage;
    }
}

TEST(TerminalPicture, FitsFourByThreeCellsCentred) {
    EXPECT_EQ(terminalArea(100, 40), (CellArea{0, 1, 100, 37}));
    EXPECT_EQ(terminalArea(200, 30), (CellArea{60, 0, 80, 30}));
    EXPECT_EQ(terminalArea(1, 1), (CellArea{0, 0, 1, 1}));
}

TEST(TerminalPicture, TwoPixelsPerCellInTrueColourSentOnlyOnChange) {
    Vga::VideoMemory pixels{};
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            pixels[y * 320 + x] = (y < 100 ? 1 : 2) + (x >= 160 ? 2 : 0);
        }
    }
    Vga::Dac dac{};
    const std::uint8_t entries[5][3] = {{0, 0, 0}, {63, 0, 0}, {0, 63, 0}, {0, 0, 31}, {0, 63, 0}};
    for (int i = 0; i < 5; ++i) {
        for (int c = 0; c < 3; ++c) {
            dac[i * 3 + c] = entries[i][c];
        }
    }
    std::string out = "stale";
    drawTerminalPicture(pixels, dac, {3, 1, 2, 1}, out);
    EXPECT_EQ(out, "\x1b[2;4H"
                   "\x1b[38;2;255;0;0m\x1b[48;2;0;255;0m\u2580"
                   "\x1b[38;2;0;0;125m\u2580" // same lower colour: no background code
                   "\x1b[0m");
}

} // namespace
