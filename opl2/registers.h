// The OPL2's register map, the one place its numbers are written. Constants
// only and freestanding (no library beyond <cstdint>), so the player, the
// chip, its timers, the capture readers and the tests all name the same
// registers and bits.
//
//   01        bit 5: waveform select enable
//   02        timer 1 preset (counts of 80 us)
//   03        timer 2 preset (counts of 320 us)
//   04        bit 7: IRQ reset; bits 6, 5: mask timer 1, 2; bits 0, 1: start timer 1, 2
//   08        bit 6: note select (which F-number bit makes the key code's low bit)
//   20 + op   bit 7 tremolo, 6 vibrato, 5 sustained, 4 key-scale rate, 3-0 multiplier
//   40 + op   bits 7-6 key-scale level, 5-0 total level (0 loudest, 63 silent)
//   60 + op   bits 7-4 attack rate, 3-0 decay rate
//   80 + op   bits 7-4 sustain level, 3-0 release rate
//   A0 + ch   F-number, low 8 bits
//   B0 + ch   bit 5 key on, 4-2 block, 1-0 F-number bits 9-8
//   BD        bit 7 deep tremolo, 6 deep vibrato, 5 rhythm mode, 4-0 drum keys
//   C0 + ch   bits 3-1 feedback, 0 connection (1: both operators to the output)
//   E0 + op   bits 1-0 waveform
//
// Channel ch is 0..8. An operator's offset op is 0..0x15 with holes: channel
// ch's modulator sits at (ch % 3) + 8 (ch / 3), its carrier 3 above. The
// status byte (read from the index port) has bit 7 IRQ, 6 timer 1's flag,
// 5 timer 2's flag.
#pragma once

#include <cstdint>

namespace opl2 {

inline constexpr std::uint32_t nativeRateHz = 49716; // 3.579545 MHz / 72

namespace reg {

inline constexpr std::uint8_t test = 0x01;
inline constexpr std::uint8_t timer1Preset = 0x02;
inline constexpr std::uint8_t timer2Preset = 0x03;
inline constexpr std::uint8_t timerControl = 0x04;
inline constexpr std::uint8_t keyboardSplit = 0x08;
inline constexpr std::uint8_t rhythm = 0xBD;

// The operator groups, each followed by the operator's offset.
inline constexpr std::uint8_t characteristic = 0x20;
inline constexpr std::uint8_t levels = 0x40;
inline constexpr std::uint8_t attackDecay = 0x60;
inline constexpr std::uint8_t sustainRelease = 0x80;
inline constexpr std::uint8_t waveform = 0xE0;
inline constexpr std::uint8_t groupMask = 0xE0;
inline constexpr std::uint8_t operatorOffsetMask = 0x1F;

// The channel registers, each followed by the channel number.
inline constexpr std::uint8_t fnumberLow = 0xA0;
inline constexpr std::uint8_t keyBlock = 0xB0;
inline constexpr std::uint8_t feedbackConnection = 0xC0;

inline constexpr int channels = 9;
inline constexpr int channelsPerOperatorRow = 3;
inline constexpr int operatorRowStride = 8;
inline constexpr int carrierDistance = 3;

// Operator register of channel `channel` in `group`; which 0 is the
// modulator, 1 the carrier.
constexpr std::uint8_t operatorRegister(std::uint8_t group, int channel, int which) {
    return static_cast<std::uint8_t>(group + channel % channelsPerOperatorRow +
                                     operatorRowStride * (channel / channelsPerOperatorRow) +
                                     carrierDistance * which);
}

} // namespace reg

namespace bit {

inline constexpr std::uint8_t waveSelectEnable = 0x20; // register 01
inline constexpr std::uint8_t irqReset = 0x80;         // register 04
inline constexpr std::uint8_t maskTimer1 = 0x40;
inline constexpr std::uint8_t maskTimer2 = 0x20;
inline constexpr std::uint8_t startTimer1 = 0x01;
inline constexpr std::uint8_t startTimer2 = 0x02;
inline constexpr std::uint8_t noteSelect = 0x40; // register 08
inline constexpr std::uint8_t tremolo = 0x80;    // 20 group
inline constexpr std::uint8_t vibrato = 0x40;
inline constexpr std::uint8_t sustained = 0x20;
inline constexpr std::uint8_t keyScaleRate = 0x10;
inline constexpr std::uint8_t multiplierMask = 0x0F;
inline constexpr std::uint8_t keyScaleLevelMask = 0xC0; // 40 group
inline constexpr std::uint8_t keyScaleLevelShift = 6;
inline constexpr std::uint8_t totalLevelMask = 0x3F;
inline constexpr std::uint8_t silentTotalLevel = 0x3F;
inline constexpr std::uint8_t keyOn = 0x20; // B0 group
inline constexpr std::uint8_t blockShift = 2;
inline constexpr std::uint8_t blockMask = 7;
inline constexpr std::uint8_t fnumberHighMask = 3;
inline constexpr std::uint8_t fnumberHighShift = 8; // of the 10-bit F-number
inline constexpr std::uint8_t deepTremolo = 0x80;   // register BD
inline constexpr std::uint8_t deepVibrato = 0x40;
inline constexpr std::uint8_t connection = 0x01; // C0 group
inline constexpr std::uint8_t feedbackShift = 1;
inline constexpr std::uint8_t feedbackMask = 7;
inline constexpr std::uint8_t waveformMask = 3; // E0 group

// The status byte.
inline constexpr std::uint8_t irqFlag = 0x80;
inline constexpr std::uint8_t timer1Flag = 0x40;
inline constexpr std::uint8_t timer2Flag = 0x20;

} // namespace bit

} // namespace opl2
