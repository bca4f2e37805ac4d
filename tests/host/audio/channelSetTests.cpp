// The channel lists of --mute and --solo, and what they leave heard.
#include "host/audio/channelSet.h"

#include <gtest/gtest.h>

namespace {

TEST(ChannelSet, ParsesNumbersAndRangesAsUsersCountThem) {
    struct Case {
        const char* text;
        const char* channels; // as text() gives them; null for a refusal
        const char* culprit = "";
    };
    for (const Case c :
         {Case{"3", "3"}, Case{"1,2,7-9", "1 2 7 8 9"}, Case{"9,1", "1 9"},
          Case{"1-9", "1 2 3 4 5 6 7 8 9"}, Case{"4-4", "4"},
          Case{"0", nullptr, "\"0\" is not one"}, Case{"10", nullptr},
          Case{"1,2,10", nullptr, ": \"10\" is not one"}, Case{"", nullptr},
          Case{"1,", nullptr, "an empty item"}, Case{"3-1", nullptr, "\"3-1\" is not one"},
          Case{"a", nullptr}, Case{"1 2", nullptr}, Case{"-3", nullptr}}) {
        std::string error;
        const auto set = ChannelSet::parse(c.text, error);
        if (c.channels == nullptr) {
            EXPECT_FALSE(set) << c.text;
            EXPECT_NE(error.find("channels 1 to 9"), std::string::npos) << c.text;
            EXPECT_NE(error.find(c.culprit), std::string::npos) << error;
        } else {
            ASSERT_TRUE(set) << c.text << ": " << error;
            EXPECT_EQ(set->text(), c.channels) << c.text;
        }
    }
}

TEST(ChannelSet, SoloPicksAndMuteTakesOut) {
    std::string error;
    const auto three = ChannelSet::parse("3", error);
    const auto low = ChannelSet::parse("1-4", error);
    EXPECT_TRUE(heardChannels(std::nullopt, std::nullopt).isAll());
    EXPECT_EQ(heardChannels(three, std::nullopt), *three);
    EXPECT_EQ(heardChannels(std::nullopt, low).text(), "5 6 7 8 9");
    EXPECT_EQ(heardChannels(low, three).text(), "1 2 4");
    EXPECT_EQ(heardChannels(three, low), ChannelSet::none());
    EXPECT_EQ(ChannelSet::all().toggled(0).toggled(0), ChannelSet::all());
}

// A channel left out of a file of writes is never keyed on; its pitch and
// every other register still go as they were.
TEST(ChannelSet, ALeftOutChannelsWritesLoseOnlyTheKeyOn) {
    const ChannelSet heard = ChannelSet::all().toggled(2);
    EXPECT_EQ(heardWriteValue(heard, 0xB2, 0x32), 0x12);
    EXPECT_EQ(heardWriteValue(heard, 0xB1, 0x32), 0x32);
    EXPECT_EQ(heardWriteValue(heard, 0xA2, 0xFF), 0xFF);
    EXPECT_EQ(heardWriteValue(heard, 0xBD, 0xE0), 0xE0);
    EXPECT_EQ(heardWriteValue(ChannelSet::none(), 0xB8, 0x20), 0x00);
}

} // namespace
