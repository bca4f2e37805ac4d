// The VGM file as a player reads it: header fields, waits, writes, end.
#include <gtest/gtest.h>

#include "host/vgm/vgmWriter.h"

namespace {

std::uint32_t u32At(const std::vector<std::uint8_t>& f, std::size_t at) {
    return f[at] | f[at + 1] << 8 | f[at + 2] << 16 | static_cast<std::uint32_t>(f[at + 3]) << 24;
}

TEST(VgmWriter, HeaderSaysVersionClockLengthAndWhereTheDataIs) {
    VgmWriter w;
    w.write(0, 0x20, 0x01);
    const auto f = w.finish(44100);
    EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "Vgm ");
    EXPECT_EQ(u32At(f, 0x04), f.size() - 4);
    EXPECT_EQ(u32At(f, 0x08), 0x151u);
    EXPECT_EQ(u32At(f, 0x18), 44100u);
    EXPECT_EQ(u32At(f, 0x34) + 0x34, 0x80u);
    EXPECT_EQ(u32At(f, 0x50), 3579545u);
    EXPECT_EQ(f.back(), 0x66);
}

TEST(VgmWriter, WaitsTakeTheShortestFormAndSplitPast65535) {
    struct Case {
        std::uint32_t gap;
        std::vector<std::uint8_t> wait;
    };
    const Case cases[] = {
        {0, {}},
        {1, {0x70}},
        {16, {0x7F}},
        {17, {0x61, 17, 0}},
        {630, {0x61, 0x76, 0x02}},
        {65536, {0x61, 0xFF, 0xFF, 0x70}},
    };
    for (const Case& c : cases) {
        VgmWriter w;
        w.write(5, 0xA0, 0x41);
        w.write(5 + c.gap, 0xB0, 0x32);
        const auto f = w.finish(0);
        std::vector<std::uint8_t> data(f.begin() + 0x80, f.end());
        std::vector<std::uint8_t> expected = {0x74, 0x5A, 0xA0, 0x41};
        expected.insert(expected.end(), c.wait.begin(), c.wait.end());
        expected.insert(expected.end(), {0x5A, 0xB0, 0x32, 0x66});
        EXPECT_EQ(data, expected) << c.gap;
        EXPECT_EQ(u32At(f, 0x18), 5 + c.gap);
    }
}

TEST(VgmWriter, TheClockMapsOntoSamplesExactly) {
    EXPECT_EQ(vgmSampleAt(0), 0u);
    EXPECT_EQ(vgmSampleAt(virtualTime::frameUnits), 630u);
    EXPECT_EQ(vgmSampleAt(virtualTime::unitsPerSecond * 3), 3u * 44100);
}

} // namespace
