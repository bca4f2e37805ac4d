// The module validator on good and broken modules: each broken limit is
// named with its byte offset, and no input makes it read past the bytes.
#include <gtest/gtest.h>

#include "assets/assets.h"
#include "host/modplayer/amdCheck.h"
#include "tests/music/playerRig.h"

namespace {

using namespace musicTest;

// Two patterns, three tracks; order 0 plays pattern 1.
ModulePlan goodPlan() {
    ModulePlan plan;
    plan.orders = {1, 0};
    plan.patterns = {{0, 0, 0, 0, 0, 0, 0, 0, 0}, {4, 0, 0, 0, 0, 0, 0, 0, 575}};
    plan.tracks = {{0, {0xC0}},
                   {4, packRows({{0, {1, 4, 26, 9, 37}}, {63, {12, 7, 1, 3, 5}}})},
                   {575, {0xBC, 0x8A}}};
    return plan;
}

AmdCheck check(const Bytes& m) { return checkAmdModule(m.data(), m.size()); }

TEST(AmdCheck, AGoodModuleIsSummarised) {
    Bytes m = buildModule(goodPlan());
    const char title[] = "Test tune";
    std::copy(title, title + 9, m.begin());
    const AmdCheck c = check(m);
    ASSERT_FALSE(c.problem) << c.problem->message;
    EXPECT_EQ(c.summary.title, "Test tune");
    EXPECT_EQ(c.summary.songLength, 2);
    EXPECT_EQ(c.summary.patterns, 2);
    EXPECT_EQ(c.summary.tracks, 3);
    EXPECT_EQ(c.summary.instrumentsUsed, (std::set<int>{1, 26}));
    EXPECT_EQ(c.summary.commandsUsed, (std::set<int>{3, 9}));
}

TEST(AmdCheck, TheEmbeddedSongPasses) {
    const AmdCheck c = checkAmdModule(assets::showData.song.bytes, assets::showData.song.size);
    EXPECT_FALSE(c.problem) << c.problem->message;
}

TEST(AmdCheck, EveryTruncationIsRefusedAtTheFilesEnd) {
    const Bytes m = buildModule(goodPlan());
    for (std::size_t size = 0; size < m.size(); ++size) {
        const Bytes cut(m.begin(), m.begin() + static_cast<std::ptrdiff_t>(size));
        const AmdCheck c = check(cut);
        ASSERT_TRUE(c.problem) << size;
        EXPECT_EQ(c.problem->offset, size);
        EXPECT_NE(c.problem->message.find("truncated"), std::string::npos) << c.problem->message;
    }
}

TEST(AmdCheck, EachBrokenLimitHasItsOwnMessageAndOffset) {
    using PlanChange = void (*)(ModulePlan&);
    using ByteChange = void (*)(Bytes&);
    struct Case {
        const char* what;
        PlanChange plan;  // applied before the module is built
        ByteChange bytes; // applied to the built module
        std::uint32_t offset;
        const char* message;
    };
    const std::uint32_t tracksAt = 0x430 + 2 * 18 + 2;
    const std::uint32_t pattern1 = 0x430 + 18;
    const Case cases[] = {
        {"song length 0", nullptr, [](Bytes& m) { m[0x3A4] = 0; }, 0x3A4, "song length 0"},
        {"song length 129", nullptr, [](Bytes& m) { m[0x3A4] = 129; }, 0x3A4, "not 1..128"},
        {"last pattern 255", nullptr, [](Bytes& m) { m[0x3A5] = 255; }, 0x3A5, "more than 254"},
        {"order past the last pattern", nullptr, [](Bytes& m) { m[0x3A7] = 2; }, 0x3A7,
         "past the last pattern 1"},
        {"track number 576 in a played pattern", [](ModulePlan& s) { s.patterns[1][8] = 576; },
         nullptr, pattern1 + 16, "track 576, more than 575"},
        {"a played track without a record", [](ModulePlan& s) { s.patterns[1][3] = 9; }, nullptr,
         pattern1 + 6, "track 9, which no track record carries"},
        {"track count 0", [](ModulePlan& s) { s.tracks.clear(); }, nullptr, 0x430 + 36,
         "track count is 0"},
        {"track record number 600", [](ModulePlan& s) { s.tracks[0].number = 600; }, nullptr,
         tracksAt, "number 600, more than 575"},
        {"run byte 0x80",
         [](ModulePlan& s) {
             s.tracks[0].rows = {0xA0, 0x80, 0xA0};
         },
         nullptr, tracksAt + 3, "run byte 0x80"},
        {"instrument 27",
         [](ModulePlan& s) {
             s.tracks[0].rows = eventBytes({1, 4, 27});
             s.tracks[0].rows.push_back(0xBF);
         },
         nullptr, tracksAt + 3, "instrument 27, more than 26"},
        {"note 13",
         [](ModulePlan& s) {
             s.tracks[0].rows = eventBytes({13, 4, 1});
             s.tracks[0].rows.push_back(0xBF);
         },
         nullptr, tracksAt + 4, "note 13, more than 12"},
        {"module over 64 KiB", nullptr, [](Bytes& m) { m.resize(65537); }, 65536,
         "longer than 65,536 bytes"},
        {"signature overwritten", nullptr, [](Bytes& m) { std::fill_n(m.begin() + 0x426, 9, 'x'); },
         0x426, "the signature (9 bytes at 0x426)"},
        {"signature's last byte", nullptr, [](Bytes& m) { m[0x42E] ^= 1; }, 0x426, "signature"},
        {"unpacked version 0x10", nullptr, [](Bytes& m) { m[0x42F] = 0x10; }, 0x42F,
         "is 0x10, not 0x11: the unpacked form"},
        {"unknown version 0x12", nullptr, [](Bytes& m) { m[0x42F] = 0x12; }, 0x42F,
         "version byte (at 0x42F) is 0x12"},
    };
    for (const Case& c : cases) {
        ModulePlan plan = goodPlan();
        if (c.plan != nullptr) {
            c.plan(plan);
        }
        Bytes m = buildModule(plan);
        if (c.bytes != nullptr) {
            c.bytes(m);
        }
        const AmdCheck result = check(m);
        ASSERT_TRUE(result.problem) << c.what;
        EXPECT_EQ(result.problem->offset, c.offset) << c.what;
        EXPECT_NE(result.problem->message.find(c.message), std::string::npos)
            << c.what << ": " << result.problem->message;
    }
}

// Past a broken limit whose bytes still read the same way, the check goes
// on: a played track number, a record's number and an event's two fields
// are four problems, in the order of the file.
TEST(AmdCheck, TheLimitsItCanReadPastAreEachAProblem) {
    ModulePlan plan = goodPlan();
    plan.patterns[1][8] = 576;
    plan.tracks[0].number = 600;
    plan.tracks[0].rows = eventBytes({13, 4, 27});
    plan.tracks[0].rows.push_back(0xBF);
    const AmdCheck c = check(buildModule(plan));
    const std::uint32_t tracksAt = 0x430 + 2 * 18 + 2;
    std::vector<std::uint32_t> offsets;
    for (const AmdProblem& problem : c.problems) {
        offsets.push_back(problem.offset);
    }
    EXPECT_EQ(offsets,
              (std::vector<std::uint32_t>{0x430 + 18 + 16, tracksAt, tracksAt + 3, tracksAt + 4}));
    ASSERT_TRUE(c.problem);
    EXPECT_EQ(c.problem->offset, offsets.front());
}

} // namespace
