#include "host/recorder/frameList.h"

#include <algorithm>
#include <charconv>

namespace {

std::optional<std::uint32_t> parseFrameNumber(std::string_view text) {
    std::uint32_t value = 0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (status != std::errc() || end != text.data() + text.size() || value == 0) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<FrameList> FrameList::parse(std::string_view text, std::string& error) {
    FrameList list;
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        const std::size_t dash = item.find('-');
        const auto first = parseFrameNumber(item.substr(0, dash));
        const auto last =
            dash == std::string_view::npos ? first : parseFrameNumber(item.substr(dash + 1));
        if (!first || !last || *last < *first) {
            error = "\"" + std::string(item) +
                    "\" is not a frame number (1 or more) or a range such as 100-120";
            return std::nullopt;
        }
        list.ranges_.push_back({*first, *last});
        if (comma == std::string_view::npos) {
            return list;
        }
        text.remove_prefix(comma + 1);
    }
}

bool FrameList::contains(std::uint32_t frame) const {
    return std::any_of(ranges_.begin(), ranges_.end(),
                       [frame](const Range& r) { return frame >= r.first && frame <= r.last; });
}

std::uint32_t FrameList::last() const {
    std::uint32_t highest = 0;
    for (const Range& r : ranges_) {
        highest = std::max(highest, r.last);
    }
    return highest;
}
