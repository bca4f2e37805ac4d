// Fixed-width integer names used throughout the show, written as the show's
// records write their fields (u8, i16, u16, ...).
#pragma once

#include <cstdint>

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using i8 = std::int8_t;
using i16 = std::int16_t;
using i32 = std::int32_t;
