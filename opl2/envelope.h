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
    const Shifts& shiftsAt(std::uint64_t sample) const { return rows_[rowAt(sample)]; }

    // A block is 64 samples from a multiple of 64: 32 counter values from
    // a multiple of 32, so that blocks differ only in their first counter
    // value's trailing zeros, 5 up to 13.
    static constexpr std::size_t blockSamples = 64;
    // Of each rate, the samples of a block that step it, one bit each.
    using BlockSteps = std::array<std::uint64_t, maxRate + 1>;

    // The clock through a run of samples within one block.
    class Run {
    public:
        // The shifts of the run's sample `i`.
        const Shifts& shiftsAt(std::size_t i) const { return rows_[rowAt(first_ + i)]; }
        // The run's samples that step `rate`, from bit 0.
        std::uint64_t steps(std::size_t rate) const {
            return ((*block_)[rate] >> offset_) & within_;
        }

    private:
        friend class EnvelopeClock;
        const Shifts* rows_;
        const BlockSteps* block_;
        std::uint64_t first_;
        std::uint32_t offset_;
        std::uint64_t within_;
    };
    // `count` samples (1..64) from `sample` on, all in one block.
    Run runAt(std::uint64_t sample, std::size_t count) const;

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
    static std::size_t rowAt(std::uint64_t sample) {
        const std::uint64_t counter = sample >> 1;
        const auto low = static_cast<std::uint32_t>(counter & counterMask);
        // All 13 bits clear counts as 13 trailing zeros: no slow rate matches.
        const auto zeros = static_cast<std::uint32_t>(std::countr_zero(low | (counterMask + 1)));
        return rowIndex((sample & 1) != 0, zeros, static_cast<std::uint32_t>(counter & 3));
    }

    static constexpr std::uint32_t blockFirstZeros = 5;
    static constexpr std::size_t blockCases = zeroCases - blockFirstZeros;

    const Shifts* rows_;
    const std::array<BlockSteps, blockCases>* blocks_;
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
