#include "effects/copyRun.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(CopyRun, EqualsAPlainCopyForEveryAlignmentAndLength) {
    alignas(4) std::array<u8, 32> source{};
    for (std::size_t i = 0; i < source.size(); ++i) {
        source[i] = static_cast<u8>(0x40 + i);
    }
    for (int alignment = 0; alignment < 4; ++alignment) {
        for (int length = 0; length <= 16; ++length) {
            SCOPED_TRACE(testing::Message() << "alignment " << alignment << ", length " << length);
            alignas(4) std::array<u8, 32> target;
            target.fill(0xEE);
            std::array<u8, 32> expected = target;
            for (int i = 0; i < length; ++i) {
                expected[alignment + 4 + i] = source[1 + i];
            }
            copyRun(target.data() + alignment + 4, source.data() + 1, static_cast<u16>(length));
            EXPECT_EQ(target, expected);
        }
    }
}

} // namespace
