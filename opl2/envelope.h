// The envelope generator: a 9-bit attenuation per operator (0 loudest, 511
// silent) walked through attack, decay, sustain and release by one global
// counter shared by all operators.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace opl2 {

enum class EnvelopeStage : std::uint8_t { attack, decay, sustain, release };

inline constexpr std::uint16_t envelopeSilent = 511;
// Outside the attack, a level this deep is taken as the envelope's end and
// snaps to silence.
inline constexpr std::uint16_t envelopeSnap = 0x1F8;
inline constexpr std::uint8_t maxRate = 63;
// From this effective attack rate up, the OPL2 keys on straight to full level;
// 60 and 61 still run the (fastest) attack.
inline constexpr std::uint8_t instantAttackRate = 62;

// Effective rate 0..63 from a 4-bit rate field and the key-scale offset;
// field 0 stops the envelope whatever the key scaling.
constexpr std::uint8_t effectiveRate(std::uint32_t field, std::uint32_t keyScaleOffset) {
    if (field == 0) {
        return 0;
    }
    const std::uint32_t rate = 4 * field + keyScaleOffset;
    return static_cast<std::uint8_t>(rate < maxRate ? rate : maxRate);
}

// The step shifts (0..3) of every effective rate for one sample. Samples go
// in pairs; the pair's counter value decides which slow rates step at all
// and how often the fast ones take their larger steps.
class EnvelopeClock {
public:
    using Shifts = std::array<std::uint8_t, maxRate + 1>;

    EnvelopeClock();
    // The shifts of sample `sample` counted from reset.
    const Shifts& shiftsAt(std::uint64_t sample) const {
        const std::uint64_t counter = sample >> 1;
        const auto low = static_cast<std::uint32_t>(counter & counterMask);
        // All 13 bits clear counts as 13 trailing zeros: no slow rate matches.
        const auto zeros = static_cast<std::uint32_t>(std::countr_zero(low | (counterMask + 1)));
        return rows_[rowIndex((sample & 1) != 0, zeros, static_cast<std::uint32_t>(counter & 3))];
    }

    // Every sample's shifts depend only on (which sample of the pair,
    // trailing zeros of the pair counter's low 13 bits, counter mod 4).
    static constexpr std::uint32_t counterBits = 13;
    static constexpr std::uint32_t counterMask = (1u << counterBits) - 1;
    static constexpr std::size_t zeroCases = counterBits + 1;
    static constexpr std::size_t rowCount = 2 * zeroCases * 4;
    static constexpr std::size_t rowIndex(bool second, std::uint32_t zeros,
                                          std::uint32_t counterLow) {
        return ((second ? zeroCases : 0) + zeros) * 4 + counterLow;
    }

private:
    const Shifts* rows_;
};

// One envelope step per sample: stage changes first, then the rate's step.
// The stage tests can only turn true after the level or the stage moved or
// a register changed, so they wait for such a change (`recheck`) and most
// samples cost one table look-up.
struct Envelope {
    std::uint16_t level = envelopeSilent;
    EnvelopeStage stage = EnvelopeStage::release;
    std::uint8_t sustainLevel = 0;       // compared with level >> 4; 31 for field 15
    std::array<std::uint8_t, 4> rates{}; // effective rate of each stage
    std::uint8_t rate = 0;               // the current stage's
    bool recheck = true;

    bool idle() const { return level == envelopeSilent && stage == EnvelopeStage::release; }

    void setRates(const std::array<std::uint8_t, 4>& stageRates, std::uint8_t sustain) {
        rates = stageRates;
        sustainLevel = sustain;
        recheck = true;
    }
    void keyOn() {
        stage = EnvelopeStage::attack;
        if (rates[0] >= instantAttackRate) {
            level = 0;
        }
        recheck = true;
    }
    void keyOff() {
        stage = EnvelopeStage::release;
        recheck = true;
    }

    void advance(const EnvelopeClock::Shifts& shifts) {
        if (recheck) {
            changeStage();
        }
        const std::uint32_t shift = shifts[rate];
        if (shift == 0) {
            return;
        }
        if (stage == EnvelopeStage::attack) {
            // Approach to 0 by a fraction of the distance, rounded up.
            const std::uint32_t divisorBits = 4 - shift;
            const std::uint32_t drop = (level + 1u + (1u << divisorBits) - 1u) >> divisorBits;
            level = static_cast<std::uint16_t>(level - drop);
        } else {
            level = static_cast<std::uint16_t>(level + (1u << (shift - 1)));
            snap();
        }
        recheck = true;
    }

private:
    void changeStage() {
        if (stage == EnvelopeStage::attack && level == 0) {
            stage = EnvelopeStage::decay;
        }
        if (stage == EnvelopeStage::decay && (level >> 4) == sustainLevel) {
            stage = EnvelopeStage::sustain;
        }
        if (stage != EnvelopeStage::attack) {
            snap();
        }
        rate = rates[static_cast<std::size_t>(stage)];
        recheck = false;
    }
    void snap() {
        if (level >= envelopeSnap) {
            level = envelopeSilent;
        }
    }
};

} // namespace opl2
