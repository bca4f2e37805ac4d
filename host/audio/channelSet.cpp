#include "host/audio/channelSet.h"

#include "host/cli/commandLine.h"
#include "opl2/registers.h"

std::optional<ChannelSet> ChannelSet::parse(std::string_view text, std::string& error) {
    // Channels as users count them, 1 to 9; the chip counts from 0.
    std::string_view badItem;
    const auto ranges = parseNumberRanges(text, 1, opl2::channelCount, badItem);
    if (!ranges) {
        // In a long list, the item at fault is the one to point at.
        const std::string culprit =
            badItem.empty() ? "an empty item" : "\"" + std::string(badItem) + "\"";
        error = "\"" + std::string(text) +
                "\" is not a list of channels 1 to 9, such as 3 or 1,2,7-9: " + culprit +
                " is not one or a range of them";
        return std::nullopt;
    }
    std::uint32_t bits = 0;
    for (const NumberRange& r : *ranges) {
        for (std::uint64_t c = r.first; c <= r.last; ++c) {
            bits |= 1u << (c - 1);
        }
    }
    return ChannelSet(bits);
}

std::string ChannelSet::text() const {
    std::string s;
    for (int c = 0; c < opl2::channelCount; ++c) {
        if (contains(c)) {
            s += (s.empty() ? "" : " ") + std::to_string(c + 1);
        }
    }
    return s.empty() ? "none" : s;
}

ChannelSet heardChannels(std::optional<ChannelSet> solo, std::optional<ChannelSet> mute) {
    return solo.value_or(ChannelSet::all()).without(mute.value_or(ChannelSet::none()));
}

std::uint8_t heardWriteValue(ChannelSet heard, std::uint8_t reg, std::uint8_t value) {
    const int channel = reg - opl2::reg::keyBlock;
    if (channel >= 0 && channel < opl2::channelCount && !heard.contains(channel)) {
        return static_cast<std::uint8_t>(value & ~opl2::bit::keyOn);
    }
    return value;
}
