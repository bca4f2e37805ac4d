// The clock conversions, the sample ring and the frame hand-over that keep
// the window's picture and sound in step with real time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <thread>
#include <vector>

#include "host/audio/rateFollower.h"
#include "host/audio/sampleRing.h"
#include "host/audio/showClock.h"
#include "host/window/frameMailbox.h"
#include "host/window/presenter.h"

namespace {

using namespace showClock;
constexpr std::uint64_t second = nanosecondsPerSecond;
constexpr std::uint64_t hour = 3600 * second;

TEST(ShowClock, RealTimeMapsToWholeFramesWithoutDriftOverAnHour) {
    EXPECT_EQ(unitsFromNanoseconds(hour), 3600 * 70 * virtualTime::frameUnits);
    EXPECT_EQ(unitsFromSamples(3600ull * 48000, 48000), 3600 * 70 * virtualTime::frameUnits);
    EXPECT_EQ(unitsFromSamples(3600ull * 44100 + 1, 44100) -
                  unitsFromSamples(3600ull * 44100, 44100),
              virtualTime::unitsPerSecond / 44100);
    // Frame n of the last second of a ten-hour run starts where n frames
    // of real time say, to the nanosecond (floored).
    const ClockUnits late = (10 * 3600 * 70 + 7) * virtualTime::frameUnits;
    EXPECT_EQ(nanosecondsFromUnits(late), 10 * hour + 7 * second / 70);
    EXPECT_LE(unitsFromNanoseconds(nanosecondsFromUnits(late)), late);
    EXPECT_GT(unitsFromNanoseconds(nanosecondsFromUnits(late) + 12), late); // a unit is under 12 ns
}

TEST(WallClock, StandsStillWhilePausedAndGoesOnFromThere) {
    WallClock clock;
    clock.setPaused(true);
    const ClockUnits at = clock.now();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(clock.now(), at);
    EXPECT_GE(clock.pausedNanoseconds(), 20'000'000u);
    clock.setPaused(false);
    EXPECT_LT(clock.now() - at, virtualTime::unitsPerSecond / 100); // no jump by the time paused
    EXPECT_FALSE(clock.paused());
}

// A frame's samples at 48 kHz: 685 or 686.
std::vector<std::int16_t> frameOfSound(std::size_t frame) {
    const std::size_t count = (frame + 1) * 48000 / 70 - frame * 48000 / 70;
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] =
            static_cast<std::int16_t>(8000 * std::sin(static_cast<double>(frame * 686 + i) * 0.05));
    }
    return samples;
}

TEST(RateFollower, AtTheTargetPassesTheSoundThroughUnchanged) {
    constexpr std::size_t target = 1880;
    RateFollower follower(target);
    std::vector<std::int16_t> in, out;
    for (std::size_t frame = 0; frame < 70; ++frame) {
        const std::vector<std::int16_t> samples = frameOfSound(frame);
        in.insert(in.end(), samples.begin(), samples.end());
        EXPECT_EQ(follower.steer(target - samples.size(), samples.size()), 1.0);
        follower.follow(samples, out);
    }
    // Two samples wait for the next frame.
    ASSERT_EQ(out.size(), in.size() - 2);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), in.begin()));
    EXPECT_EQ(follower.stats().lowestRatio, 1.0);
    EXPECT_EQ(follower.stats().highestRatio, 1.0);
}

// Samples added or dropped beyond the ratio are spread over the frame:
// every output sample lies on the input's curve where it falls, i of a
// frame's `produced` at i * ready / produced of its `ready` input samples,
// within the interpolation's error on a slow tone (two and a half steps,
// with the rounding of input and output).
TEST(RateFollower, AddedOrDroppedSamplesFollowTheInputsCurve) {
    constexpr std::size_t target = 1880;
    constexpr double amplitude = 10000;
    constexpr double radiansPerSample = 2 * std::numbers::pi * 440 / 48000;
    constexpr std::size_t frame = 686;
    for (const std::size_t buffered : {std::size_t{0}, 2 * target}) { // adds, then drops
        SCOPED_TRACE(buffered);
        RateFollower follower(target);
        std::vector<std::int16_t> in(frame), out;
        std::size_t given = 0;
        std::size_t consumed = 0; // input samples the output has covered
        double worst = 0;
        for (std::size_t f = 0; f < 20; ++f) {
            for (std::size_t i = 0; i < frame; ++i) {
                in[i] = static_cast<std::int16_t>(std::lround(
                    amplitude * std::sin(radiansPerSample * static_cast<double>(given + i))));
            }
            given += frame;
            follower.steer(buffered, frame);
            out.clear();
            follower.follow(in, out);
            const std::size_t ready = given - consumed - 2; // two wait for the next frame
            ASSERT_NE(out.size(), ready);
            for (std::size_t i = 0; i < out.size(); ++i) {
                const double at = static_cast<double>(consumed) +
                                  static_cast<double>(i * ready) / static_cast<double>(out.size());
                worst =
                    std::max(worst, std::abs(out[i] - amplitude * std::sin(radiansPerSample * at)));
            }
            consumed += ready;
        }
        EXPECT_LT(worst, 3.0);
    }
}

// A device whose clock is `offset` off the machine's plays for a minute of
// frames from a renderer that resamples each frame at the steered ratio,
// and the follower; the buffer must stay near the target and never run dry.
TEST(RateFollower, FollowsADeviceClockWithoutUnderrunWithinTheBoundOrBySamplesBeyondIt) {
    struct Case {
        double offset;
        bool beyondBound;
    };
    for (const Case c : {Case{0.0, false}, Case{0.0008, false}, Case{-0.0015, false},
                         Case{0.05, true}, Case{-0.05, true}}) {
        constexpr std::size_t target = 1880;
        constexpr std::size_t pull = 512;
        RateFollower follower(target);
        double buffered = static_cast<double>(target);
        double lowest = buffered, highest = buffered;
        std::vector<std::int16_t> out;
        double rendered = 0.0; // the renderer's output so far, fractions and all
        for (std::size_t frame = 0; frame < 70 * 60; ++frame) {
            // The device takes a frame's worth at its own rate.
            buffered -= 48000.0 * (1 + c.offset) / 70;
            lowest = std::min(lowest, buffered);
            const auto before = static_cast<std::size_t>(std::max(0.0, buffered));
            const double ratio = follower.steer(before, 48000 / 70);
            const auto whole = static_cast<std::size_t>(rendered);
            rendered += 48000.0 / 70 * ratio;
            std::vector<std::int16_t> sound = frameOfSound(frame);
            sound.resize(static_cast<std::size_t>(rendered) - whole);
            out.clear();
            follower.follow(sound, out);
            buffered += static_cast<double>(out.size());
            highest = std::max(highest, buffered);
        }
        const RateFollowerStats& stats = follower.stats();
        SCOPED_TRACE(c.offset);
        EXPECT_GT(lowest, static_cast<double>(pull)); // never near running dry
        EXPECT_LT(highest, 1.5 * target);
        EXPECT_LT(std::abs(buffered - static_cast<double>(target)), 0.5 * target);
        EXPECT_GE(stats.lowestRatio, 1 - RateFollower::maxRatioDeviation);
        EXPECT_LE(stats.highestRatio, 1 + RateFollower::maxRatioDeviation);
        const std::uint64_t beyond = stats.droppedSamples + stats.repeatedSamples;
        if (c.beyondBound) {
            // The excess over the bound, a minute of it, by samples.
            EXPECT_NEAR(static_cast<double>(beyond), 48000.0 * 60 * (std::abs(c.offset) - 0.003),
                        48000.0 * 60 * 0.002);
        } else {
            EXPECT_EQ(beyond, 0u);
        }
    }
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
    for (const Case c :
         {Case{second, 1000}, Case{second - 5, 1000}, Case{second + second / 100, 1480},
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
    EXPECT_EQ(millisecondsUntilNextFrame(mailbox, clock, 3, 10), 8);  // 7.14 ms, rounded up
    EXPECT_EQ(millisecondsUntilNextFrame(mailbox, clock, 4, 10), 10); // nothing newer yet
}

TEST(FrameMailbox, AFrameHeldWithoutACopyOutlivesItsSlot) {
    FrameMailbox mailbox;
    Vga vga;
    auto publish = [&](ClockUnits n) {
        vga.videoMemory()[0] = static_cast<std::uint8_t>(n);
        mailbox.publish(vga, n * virtualTime::frameUnits);
    };
    publish(1);
    const std::shared_ptr<const FinishedFrame> held = mailbox.takeDue(virtualTime::frameUnits, 0);
    ASSERT_NE(held, nullptr);
    // Twice round the slots, over the held frame's own.
    for (ClockUnits n = 2; n <= 1 + 2 * FrameMailbox::slots; ++n) {
        publish(n);
    }
    EXPECT_EQ(held->number, 1u);
    EXPECT_EQ(held->pixels[0], 1);
    const ClockUnits last = 1 + 2 * FrameMailbox::slots;
    const auto newest = mailbox.takeDue(last * virtualTime::frameUnits, 1);
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->number, last);
    EXPECT_EQ(newest->pixels[0], last);
    EXPECT_EQ(mailbox.takeDue(last * virtualTime::frameUnits, last), nullptr);
}

} // namespace
