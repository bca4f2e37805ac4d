// The clock conversions, the sample ring and the frame hand-over that keep
// the window's picture and sound in step with real time.
#include <gtest/gtest.h>

#include <vector>

#include "host/window/frameMailbox.h"
#include "host/window/presenter.h"
#include "host/window/sampleRing.h"
#include "host/window/showClock.h"

namespace {

using namespace showClock;
constexpr std::uint64_t second = nanosecondsPerSecond;
constexpr std::uint64_t hour = 3600 * second;

TEST(ShowClock, RealTimeMapsToWholeFramesWithoutDriftOverAnHour) {
    EXPECT_EQ(unitsFromNanoseconds(hour), 3600 * 70 * virtualTime::frameUnits);
    EXPECT_EQ(unitsFromSamples(3600ull * 48000, 48000), 3600 * 70 * virtualTime::frameUnits);
    EXPECT_EQ(unitsFromSamples(3600ull * 44100 + 1, 44100) - unitsFromSamples(3600ull * 44100, 44100),
              virtualTime::unitsPerSecond / 44100);
    // Frame n of the last second of a ten-hour run starts where n frames
    // of real time say, to the nanosecond (floored).
    const ClockUnits late = (10 * 3600 * 70 + 7) * virtualTime::frameUnits;
    EXPECT_EQ(nanosecondsFromUnits(late), 10 * hour + 7 * second / 70);
    EXPECT_LE(unitsFromNanoseconds(nanosecondsFromUnits(late)), late);
    EXPECT_GT(unitsFromNanoseconds(nanosecondsFromUnits(late) + 12), late); // a unit is under 12 ns
}

TEST(SampleRing, KeepsOrderAcrossTheWrapAndSaysHowMuchFitted) {
    SampleRing ring(4);
    const std::vector<std::int16_t> first{1, 2, 3};
    EXPECT_EQ(ring.push(first), 3u);
    std::vector<std::int16_t> out(2);
    ring.pull(out, 10);
    EXPECT_EQ(out, (std::vector<std::int16_t>{1, 2}));
    const std::vector<std::int16_t> more{4, 5, 6, 7};
    EXPECT_EQ(ring.push(more), 3u); // one sample did not fit
    out.assign(4, -1);
    ring.pull(out, 20);
    EXPECT_EQ(out, (std::vector<std::int16_t>{3, 4, 5, 6}));
    EXPECT_EQ(ring.position().samplesPlayed, 6u);
    EXPECT_EQ(ring.position().pulledAtNs, 20u);
}

TEST(SampleRing, CountsShortfallsAsUnderrunsOnlyWhilePlaybackRuns) {
    SampleRing ring(16);
    std::vector<std::int16_t> out(4, -1);
    ring.pull(out, 1); // before the first push: waiting to start
    EXPECT_EQ(ring.underrunSamples(), 0u);
    EXPECT_EQ(out, (std::vector<std::int16_t>(4, 0)));
    const std::vector<std::int16_t> two{9, 9};
    ring.push(two);
    ring.pull(out, 2);
    EXPECT_EQ(out, (std::vector<std::int16_t>{9, 9, 0, 0}));
    EXPECT_EQ(ring.underrunSamples(), 2u);
    EXPECT_EQ(ring.position().samplesPlayed, 2u); // silence is not played time
    ring.finish();
    ring.pull(out, 3);
    EXPECT_EQ(ring.underrunSamples(), 2u);
}

TEST(SampleRing, PlayedSamplesMoveOnBetweenPullsByAtMostOnePull) {
    const std::uint32_t rate = 48000;
    const AudioPosition none{};
    EXPECT_EQ(samplesPlayedBy(none, 5 * second, rate, 512), 0u);
    const AudioPosition at{1000, second};
    struct Case {
        std::uint64_t nowNs;
        std::uint64_t played;
    };
    for (const Case c : {Case{second, 1000}, Case{second - 5, 1000}, Case{second + second / 100, 1480},
                         Case{second + second / 48, 1512}, Case{2 * hour, 1512}}) {
        EXPECT_EQ(samplesPlayedBy(at, c.nowNs, rate, 512), c.played) << c.nowNs;
    }
}

class FixedClock final : public PlaybackClock {
public:
    ClockUnits time = 0;
    ClockUnits now() const override { return time; }
};

TEST(FrameMailbox, HandsOverTheNewestFrameThatIsDue) {
    FrameMailbox mailbox;
    Vga vga;
    FinishedFrame frame;
    EXPECT_FALSE(mailbox.takeDue(1'000'000'000, 0, frame));
    for (ClockUnits n = 1; n <= 4; ++n) {
        vga.videoMemory()[0] = static_cast<std::uint8_t>(n);
        mailbox.publish(vga, n * virtualTime::frameUnits);
    }
    EXPECT_FALSE(mailbox.takeDue(virtualTime::frameUnits - 1, 0, frame));
    ASSERT_TRUE(mailbox.takeDue(3 * virtualTime::frameUnits + 5, 0, frame));
    EXPECT_EQ(frame.number, 3u);
    EXPECT_EQ(frame.pixels[0], 3);
    EXPECT_FALSE(mailbox.takeDue(3 * virtualTime::frameUnits + 5, 3, frame));

    FixedClock clock;
    clock.time = 3 * virtualTime::frameUnits;
    EXPECT_EQ(millisecondsUntilNextFrame(mailbox, clock, 2, 10), 0);
    EXPECT_EQ(millisecondsUntilNextFrame(mailbox, clock, 3, 10), 10); // 14.3 ms away
    clock.time += virtualTime::frameUnits / 2;
    EXPECT_EQ(millisecondsUntilNextFrame(mailbox, clock, 3, 10), 8); // 7.14 ms, rounded up
    EXPECT_EQ(millisecondsUntilNextFrame(mailbox, clock, 4, 10), 10); // nothing newer yet
}

} // namespace
