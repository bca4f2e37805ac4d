// The envelope generator: a 9-bit attenuation per operator (0 loudest, 511
// silent) walked through attack, decay, sustain and release by one global
// counter shared by all operators.
#pragma once

#include <array>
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

    // The shifts of sample `sample` counted from reset.
    static const Shifts& shiftsAt(std::uint64_t sample);
};

// One envelope step: stage changes first, then the rate's step.
struct Envelope {
    std::uint16_t level = envelopeSilent;
    EnvelopeStage stage = EnvelopeStage::release;
    std::uint8_t sustainLevel = 0; // compared with level >> 4; 31 for field 15
    std::array<std::uint8_t, 4> rates{}; // effective rate of each stage

    bool idle() const { return stage == EnvelopeStage::release && level == envelopeSilent; }

    void keyOn() {
        stage = EnvelopeStage::attack;
        if (rates[0] >= instantAttackRate) {
            level = 0;
        }
    }
    void keyOff() { stage = EnvelopeStage::release; }

    void advance(const EnvelopeClock::Shifts& shifts) {
        if (stage == EnvelopeStage::attack && level == 0) {
            stage = EnvelopeStage::decay;
        }
        if (stage == EnvelopeStage::decay && (level >> 4) == sustainLevel) {
            stage = EnvelopeStage::sustain;
        }
        const std::uint32_t shift = shifts[rates[static_cast<std::size_t>(stage)]];
        if (stage == EnvelopeStage::attack) {
            if (shift != 0) {
                // Approach to 0 by a fraction of the distance, rounded up.
                const std::uint32_t divisorBits = 4 - shift;
                const std::uint32_t drop = (level + 1u + (1u << divisorBits) - 1u) >> divisorBits;
                level = static_cast<std::uint16_t>(level - drop);
            }
            return;
        }
        if (shift != 0) {
            level = static_cast<std::uint16_t>(level + (1u << (shift - 1)));
        }
        if (level >= envelopeSnap) {
            level = envelopeSilent;
        }
    }
};

} // namespace opl2
