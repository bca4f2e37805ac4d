// How the picture is placed in a window and drawn in a terminal, and how
// host keys reach the keyboard controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/window/scanCodes.h"
#include "host/window/sharpScaler.h"
#include "host/window/terminalPicture.h"
#include "host/window/viewport.h"

namespace {

TEST(Viewport, FitsFourByThreeCentred) {
    struct Case {
        int w, h;
        ViewRect rect;
    };
    for (const Case c : {Case{960, 720, {0, 0, 960, 720}}, Case{1920, 1080, {240, 0, 1440, 1080}},
                         Case{800, 1000, {0, 200, 800, 600}}, Case{100, 80, {0, 2, 100, 75}}}) {
        EXPECT_EQ(fitFourByThree(c.w, c.h), c.rect) << c.w << "x" << c.h;
    }
    EXPECT_EQ(defaultWindowSize(1920, 1080), (ViewRect{0, 0, 960, 720}));
    EXPECT_EQ(defaultWindowSize(2560, 1440), (ViewRect{0, 0, 1600, 1200}));
    EXPECT_EQ(defaultWindowSize(300, 200), (ViewRect{0, 0, 320, 240}));
}

// A picture of two colours split at x = 160 and y = 100, and the colours of
// each output pixel after scaling it to w x h.
std::vector<std::uint32_t> scaledHalves(int w, int h) {
    std::vector<std::uint32_t> picture(320 * 200);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            picture[y * 320 + x] = (x < 160) == (y < 100) ? 0xFF000000 : 0xFFFFFFFF;
        }
    }
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h, 0x12345678);
    SharpScaler scaler;
    scaler.resize(w, h);
    scaler.scale(picture.data(), out.data(), w);
    return out;
}

TEST(SharpScaler, WholeFactorsCopyAndOtherSizesBlendOnlyOnSeams) {
    // Blended pixels across the one seam of each axis: none at whole
    // factors, one or two (the filter's step is under one pixel) otherwise.
    struct Case {
        int w, h;
        bool columnsBlend, rowsBlend;
    };
    for (const Case c : {Case{960, 600, false, false}, Case{320, 200, false, false},
                         Case{960, 720, false, true}, Case{1440, 1080, true, true},
                         Case{333, 250, true, true}}) {
        const std::vector<std::uint32_t> out = scaledHalves(c.w, c.h);
        auto isPure = [](std::uint32_t p) { return p == 0xFF000000 || p == 0xFFFFFFFF; };
        int columns = 0;
        for (int x = 0; x < c.w; ++x) {
            columns += !isPure(out[(c.h / 4) * c.w + x]);
        }
        int rows = 0;
        for (int y = 0; y < c.h; ++y) {
            rows += !isPure(out[y * c.w + c.w / 4]);
        }
        EXPECT_EQ(columns, c.columnsBlend ? std::clamp(columns, 1, 2) : 0) << c.w << "x" << c.h;
        EXPECT_EQ(rows, c.rowsBlend ? std::clamp(rows, 1, 2) : 0) << c.w << "x" << c.h;
        EXPECT_EQ(out.front(), 0xFF000000u);
        EXPECT_EQ(out.back(), 0xFF000000u);
    }
    // Seam pixels are grey steps from black to white, alpha kept.
    const std::vector<std::uint32_t> out = scaledHalves(960, 720);
    std::vector<std::uint32_t> column;
    for (int y = 355; y < 365; ++y) {
        column.push_back(out[y * 960 + 100]);
    }
    EXPECT_TRUE(std::is_sorted(column.begin(), column.end())) << std::hex << column[4] << " " << column[5];
    for (std::uint32_t p : column) {
        EXPECT_EQ(p >> 24, 0xFFu);
        EXPECT_EQ(p & 0xFF, (p >> 8) & 0xFF);
    }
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
