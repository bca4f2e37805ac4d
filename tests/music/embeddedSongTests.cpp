// The embedded song as the player hears it: the tempo its first row sets,
// one pass through its seven order positions, and every channel sounding.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "assets/assets.h"
#include "host/modplayer/songRender.h"

namespace {

const std::vector<std::uint8_t> song(assets::song, assets::song + assets::songBytes);

TEST(EmbeddedSong, PlaysFiveTicksARowThroughSevenPatternsAndLoops) {
    // Five ticks before the first row, then 7 x 64 rows of 5 ticks until the
    // first row comes round again: no jump cuts a pattern short.
    EXPECT_EQ(songPassTicks(song, 100000), 5u + 7 * 64 * 5);
}

// Which channels key a note on, and which write 0xBD (the depth switches).
struct ChannelUse : RenderOutput {
    std::array<int, 9> keyOns{};
    std::vector<std::uint8_t> depthValues;
    void write(ClockUnits, std::uint8_t reg, std::uint8_t value) override {
        if (reg >= 0xB0 && reg <= 0xB8 && (value & 0x20) != 0) {
            ++keyOns[reg - 0xB0u];
        }
        if (reg == 0xBD) {
            depthValues.push_back(value);
        }
    }
    void finish(ClockUnits) override {}
};

TEST(EmbeddedSong, EveryChannelPlaysAndTheDepthSwitchesStayOutOfRhythmMode) {
    ChannelUse use;
    renderSong(song, RenderMode::frames, 49, use);
    for (int c = 0; c < 9; ++c) {
        EXPECT_GT(use.keyOns[static_cast<std::size_t>(c)], 16) << "channel " << c;
    }
    // The start's reset, vibrato depth on at each verse, AM depth on for the
    // breakdown and off for the climax, the verse again after the loop, the
    // stop's reset; bits 5-0, rhythm mode and its drums, stay clear.
    EXPECT_EQ(use.depthValues, (std::vector<std::uint8_t>{0, 0x40, 0x40, 0xC0, 0x40, 0x40, 0}));
}

} // namespace
