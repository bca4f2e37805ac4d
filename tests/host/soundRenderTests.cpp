#include "host/pc/soundRender.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/opl2/chipFixtures.h"

namespace {

constexpr ClockUnits second = virtualTime::unitsPerSecond;
constexpr ClockUnits toneStart = second / 2;

// The concert A keyed on half a second in, as stamped port writes a few
// microseconds apart.
std::vector<StampedOplWrite> concertAWrites() {
    std::vector<StampedOplWrite> writes;
    const std::vector<opl2::fixtures::RegisterWrite> tone{
        {0x23, 0x21}, {0x43, 0x00}, {0x63, 0xF0}, {0x83, 0x00}, {0xA0, 0x44}, {0xB0, 0x32}};
    ClockUnits time = toneStart;
    for (const auto& w : tone) {
        writes.push_back({time, w.reg, w.value});
        time += 28 * virtualTime::portAccessUnits;
    }
    return writes;
}

std::size_t firstSound(const std::vector<std::int16_t>& samples) {
    return static_cast<std::size_t>(
        std::find_if(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; }) -
        samples.begin());
}

TEST(SoundRenderer, NativeRateAppliesEachWriteAtItsSample) {
    SoundRenderer renderer;
    std::vector<std::int16_t> out;
    renderer.render(concertAWrites(), toneStart + second, out);
    renderer.finish(out);
    ASSERT_EQ(out.size(), oplSampleAt(toneStart + second));
    const std::size_t keyOn = oplSampleAt(concertAWrites().back().time);
    EXPECT_GE(firstSound(out), keyOn);
    EXPECT_LE(firstSound(out), keyOn + 10); // the attack's nine samples
    const std::vector<std::int16_t> tone(out.end() - opl2::nativeRateHz, out.end());
    EXPECT_NEAR(opl2::fixtures::signChanges(tone), 880, 1);
}

TEST(SoundRenderer, ResampledOutputKeepsPitchLengthAndTiming) {
    for (const std::uint32_t rate : {48000u, 44100u, 22050u}) {
        SoundRenderer renderer(rate);
        std::vector<std::int16_t> out;
        renderer.render(concertAWrites(), toneStart + second, out);
        renderer.finish(out);
        const auto expected = static_cast<double>(virtualTime::unitsToCount(toneStart + second, rate));
        EXPECT_NEAR(static_cast<double>(out.size()), expected, 2) << rate;
        // The filter rings a little ahead of the onset, never by a millisecond.
        const auto onset = static_cast<double>(virtualTime::unitsToCount(toneStart, rate));
        EXPECT_NEAR(static_cast<double>(firstSound(out)), onset, rate / 1000.0) << rate;
        const std::vector<std::int16_t> tone(out.end() - rate * 9 / 10, out.end() - rate / 20);
        EXPECT_NEAR(opl2::fixtures::signChanges(tone), 880 * 0.85, 2) << rate;
    }
}

TEST(SoundRenderer, FrameByFrameRenderingEqualsOneGo) {
    for (const std::uint32_t rate : {SoundRenderer::nativeRateHz, 48000u}) {
        const auto writes = concertAWrites();
        SoundRenderer whole(rate);
        std::vector<std::int16_t> once;
        whole.render(writes, 2 * second, once);
        whole.finish(once);

        SoundRenderer framed(rate);
        std::vector<std::int16_t> pieces;
        auto next = writes.begin();
        for (ClockUnits until = virtualTime::frameUnits; until < 2 * second + virtualTime::frameUnits;
             until += virtualTime::frameUnits) {
            const ClockUnits end = std::min(until, 2 * second);
            const auto last = std::find_if(next, writes.end(),
                                           [end](const StampedOplWrite& w) { return w.time >= end; });
            framed.render({next, last}, end, pieces);
            next = last;
        }
        framed.finish(pieces);
        EXPECT_EQ(pieces, once) << rate;
    }
}

} // namespace
