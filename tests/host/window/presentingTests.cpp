// How the picture is placed in a window and drawn in a terminal, and how
// host keys reach the keyboard controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/window/sdl/helpOverlay.h"
#include "host/window/sdl/refreshRate.h"
#include "host/window/sdl/scanCodes.h"
#include "host/window/sdl/screenshot.h"
#include "host/window/sdl/sharpScaler.h"
#include "host/window/sdl/viewport.h"
#include "host/window/terminal/terminalPicture.h"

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

TEST(Viewport, WholeNumberViewsTakeTheLargestFactorsThatFit) {
    struct Case {
        View view;
        int w, h;
        ViewRect rect;
    };
    for (const Case c : {
             Case{View::sharpFourByThree, 1280, 960, {0, 0, 1280, 960}},
             Case{View::wholeTallPixels, 1600, 1200, {0, 0, 1600, 1200}},    // 5 x 6: exact 4:3
             Case{View::wholeTallPixels, 1280, 960, {160, 80, 960, 800}},    // 3 x 4
             Case{View::wholeTallPixels, 1920, 1080, {320, 40, 1280, 1000}}, // 4 x 5
             Case{View::wholeTallPixels, 960, 720, {160, 160, 640, 400}},    // 2 x 2
             Case{View::wholeSquarePixels, 1920, 1080, {160, 40, 1600, 1000}},
             Case{View::wholeSquarePixels, 1280, 960, {0, 80, 1280, 800}},
             // Smaller than the picture: the 4:3 fit.
             Case{View::wholeSquarePixels, 300, 200, {17, 0, 266, 200}},
         }) {
        EXPECT_EQ(fitView(c.view, c.w, c.h), c.rect)
            << viewName(c.view) << " in " << c.w << "x" << c.h;
    }
    View view = View::sharpFourByThree;
    for (int i = 0; i < viewCount; ++i) {
        view = nextView(view);
    }
    EXPECT_EQ(view, View::sharpFourByThree);
}

TEST(Viewport, BarsFillWhatThePictureLeavesAndNoMore) {
    struct Case {
        int w, h;
        ViewRect picture;
        std::vector<ViewRect> bars;
    };
    for (const Case& c : std::vector<Case>{
             // Pillars beside a 4:3 picture on a wide screen.
             {1920, 1080, {240, 0, 1440, 1080}, {{0, 0, 240, 1080}, {1680, 0, 240, 1080}}},
             // A whole-pixel view: all four, the sides as tall as the picture.
             {960,
              720,
              {160, 160, 640, 400},
              {{0, 0, 960, 160}, {0, 560, 960, 160}, {0, 160, 160, 400}, {800, 160, 160, 400}}},
             // The rounding of the 4:3 fit leaves one row.
             {333, 250, fitFourByThree(333, 250), {{0, 249, 333, 1}}},
             {960, 720, {0, 0, 960, 720}, {}},
         }) {
        const Bars bars = barsAround(c.picture, c.w, c.h);
        EXPECT_EQ(std::vector<ViewRect>(bars.shown().begin(), bars.shown().end()), c.bars)
            << c.w << "x" << c.h;
    }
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
    for (const Case c :
         {Case{960, 600, false, false}, Case{320, 200, false, false}, Case{960, 720, false, true},
          Case{1440, 1080, true, true}, Case{333, 250, true, true}}) {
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
    EXPECT_TRUE(std::is_sorted(column.begin(), column.end()))
        << std::hex << column[4] << " " << column[5];
    for (std::uint32_t p : column) {
        EXPECT_EQ(p >> 24, 0xFFu);
        EXPECT_EQ(p & 0xFF, (p >> 8) & 0xFF);
    }
}

// The scaler's one pass against the two passes it stands for: every row
// widened through the column taps, then the output rows blended from them.
TEST(SharpScaler, OnePassMatchesWideningThenBlendingRows) {
    std::vector<std::uint32_t> picture(320 * 200);
    for (std::uint32_t y = 0; y < 200; ++y) {
        // Runs of equal rows, as the board draws, between distinct ones.
        const std::uint32_t row = y % 50 < 20 ? y / 50 * 1000 : y;
        for (std::uint32_t x = 0; x < 320; ++x) {
            picture[y * 320 + x] = 0xFF000000 | ((x * 2654435761u + row * 40503u) & 0xFFFFFF);
        }
    }
    auto mix = [](std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
        std::uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const std::uint32_t ca = a >> shift & 0xFF, cb = b >> shift & 0xFF;
            out |= ((ca * (256 - weight) + cb * weight) >> 8) << shift;
        }
        return out;
    };
    for (const auto& [w, h] : {std::pair{1280, 960}, std::pair{1440, 1080}, std::pair{1920, 1440},
                               std::pair{333, 250}, std::pair{960, 800}}) {
        const auto columns = SharpScaler::taps(320, w);
        const auto rows = SharpScaler::taps(200, h);
        std::vector<std::uint32_t> wide(static_cast<std::size_t>(w) * 200);
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < w; ++x) {
                const auto& tap = columns[static_cast<std::size_t>(x)];
                wide[static_cast<std::size_t>(y * w + x)] =
                    mix(picture[y * 320 + tap.first], picture[y * 320 + tap.second], tap.weight);
            }
        }
        const int pitch = w + 3;
        std::vector<std::uint32_t> out(static_cast<std::size_t>(pitch) * h);
        SharpScaler scaler;
        scaler.resize(w, h);
        scaler.scale(picture.data(), out.data(), pitch);
        int wrong = 0;
        for (int y = 0; y < h; ++y) {
            const auto& tap = rows[static_cast<std::size_t>(y)];
            for (int x = 0; x < w; ++x) {
                const std::uint32_t want =
                    mix(wide[static_cast<std::size_t>(tap.first * w + x)],
                        wide[static_cast<std::size_t>(tap.second * w + x)], tap.weight);
                wrong += out[static_cast<std::size_t>(y * pitch + x)] != want;
            }
        }
        EXPECT_EQ(wrong, 0) << w << "x" << h;
    }
}

TEST(HelpOverlay, DrawsTheHelpInABoxOfItsOwnAndKnowsEveryCharacter) {
    for (std::string_view line : viewerHelp()) {
        for (char c : line) {
            EXPECT_TRUE(fontHasGlyph(c)) << "'" << c << "' in " << line;
        }
    }
    const int w = 640, h = 480;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h, 0xFF808080);
    const std::string_view lines[] = {"A"};
    drawTextBox(lines, pixels.data(), w, w, h);
    // A box darkened to a quarter in the middle, the text white in it, the
    // rest untouched; one character is drawn as large as the help's.
    EXPECT_EQ(pixels[0], 0xFF808080u);
    EXPECT_EQ(pixels[static_cast<std::size_t>(h - 1) * w + w - 1], 0xFF808080u);
    EXPECT_EQ(pixels[static_cast<std::size_t>(h / 2) * w + w / 2 - 17], 0xFF202020u);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFFFFFFFFu), 18 * 2 * 2); // 'A' has 18 dots
}

TEST(RefreshRate, FullscreenTakesAModeAtAMultipleOfTheShowsRate) {
    struct Case {
        const char* what;
        std::vector<DisplayModeOffer> modes;
        std::optional<std::size_t> chosen;
    };
    const std::vector<Case> cases = {
        {"no such rate: the desktop serves",
         {{1920, 1080, 60}, {1280, 1024, 75}, {1024, 768, 0}},
         {}},
        {"70 Hz only at a smaller size",
         {{1920, 1080, 60}, {640, 400, 70}, {1024, 768, 70}, {800, 600, 70}},
         2},
        {"the desktop's size before a larger one",
         {{2560, 1440, 140}, {1920, 1080, 144}, {1920, 1080, 140}},
         2},
        {"at one size the lower of 70 and 140", {{1920, 1080, 140}, {1920, 1080, 70}}, 1},
        {"210 Hz is a multiple too; 71 is none", {{1920, 1080, 71}, {1920, 1080, 210}}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(showRateMode(c.modes, {1920, 1080, 60}), c.chosen) << c.what;
    }
    // A desktop at a multiple of the show's rate already keeps its mode.
    for (const int desktopHz : {70, 140}) {
        EXPECT_EQ(showRateMode(cases[1].modes, {1920, 1080, desktopHz}), std::nullopt) << desktopHz;
    }
}

TEST(RefreshRate, TheHelpSaysWhatTheRateDoesToTheFrames) {
    struct Case {
        int hz;
        bool assumed;
        const char* line;
        bool inStep = true;
    };
    for (const Case c : {
             Case{60, true, "DISPLAY: 60 HZ (TAKEN), 1 FRAME IN 7 DROPPED"},
             Case{50, false, "DISPLAY: 50 HZ, 2 FRAMES IN 7 DROPPED"},
             Case{56, false, "DISPLAY: 56 HZ, 1 FRAME IN 5 DROPPED"},
             Case{70, false, "DISPLAY: 70 HZ, EVERY FRAME ONCE"},
             Case{75, false, "DISPLAY: 75 HZ, FRAMES HELD 1 OR 2"},
             Case{140, false, "DISPLAY: 140 HZ, EVERY FRAME HELD 2"},
             Case{144, false, "DISPLAY: 144 HZ, FRAMES HELD 2 OR 3"},
             Case{60, true, "DISPLAY: 60 HZ (TAKEN), EACH FRAME AS DUE", false},
             Case{75, false, "DISPLAY: 75 HZ, EACH FRAME AS DUE", false},
         }) {
        const std::string line = refreshLine(c.hz, c.assumed, c.inStep);
        EXPECT_EQ(line, c.line);
        for (char ch : line) {
            EXPECT_TRUE(fontHasGlyph(ch)) << "'" << ch << "' in " << line;
        }
    }
}

TEST(Screenshot, TakesTheFirstFreeNumberInThePicturesFolder) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "intro-screenshot-test";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    EXPECT_EQ(freeScreenshotName(folder), folder / "glimmerkeep2-0001.png");
    std::ofstream(folder / "glimmerkeep2-0001.png") << "taken";
    std::ofstream(folder / "glimmerkeep2-0003.png") << "taken";
    EXPECT_EQ(freeScreenshotName(folder), folder / "glimmerkeep2-0002.png");

    const char* home = std::getenv("HOME");
    const std::string savedHome = home != nullptr ? home : "";
    ::setenv("XDG_PICTURES_DIR", folder.c_str(), 1);
    EXPECT_EQ(picturesFolder(), folder);
    ::setenv("XDG_PICTURES_DIR", "", 1);
    ::setenv("HOME", "/home/viewer", 1);
    EXPECT_EQ(picturesFolder(), std::filesystem::path("/home/viewer/Pictures"));
    ::unsetenv("XDG_PICTURES_DIR");
    ::setenv("HOME", savedHome.c_str(), 1);
    std::filesystem::remove_all(folder);
}

TEST(ScanCodes, HostKeysBecomeSetOneMakeAndBreakCodes) {
    struct Case {
        std::uint16_t usage;
        bool pressed;
        std::vector<std::uint8_t> bytes;
    };
    for (const Case& c : std::vector<Case>{{0x29, true, {0x01}}, // Esc
                                           {0x29, false, {0x81}},
                                           {0x04, true, {0x1E}},       // A
                                           {0x1D, false, {0xAC}},      // Z released
                                           {0x1E, true, {0x02}},       // 1
                                           {0x27, true, {0x0B}},       // 0
                                           {0x28, true, {0x1C}},       // Enter
                                           {0x58, true, {0xE0, 0x1C}}, // keypad Enter
                                           {0x52, true, {0xE0, 0x48}}, // Up
                                           {0x52, false, {0xE0, 0xC8}},
                                           {0x44, true, {0x57}},       // F11
                                           {0xE2, true, {0x38}},       // Left Alt
                                           {0xE6, true, {0xE0, 0x38}}, // Right Alt
                                           {0x65, true, {}},           // Menu: no PC key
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
