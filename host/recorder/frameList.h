// A list of frame numbers as the recorder's --png-frames takes it:
// comma-separated numbers and ranges, such as "1,64,100-120".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class FrameList {
public:
    // The list, or nothing with a reason in `error` when the text is not one.
    static std::optional<FrameList> parse(std::string_view text, std::string& error);

    bool contains(std::uint32_t frame) const;
    std::uint32_t last() const;

private:
    struct Range {
        std::uint32_t first;
        std::uint32_t last;
    };
    std::vector<Range> ranges_;
};
