// Turns the OPL2's clock-stamped register writes (OplPort's log) into 16-bit
// mono PCM through the chip model. Each write takes effect at the chip
// sample its time falls in, so the sound is a pure function of the log:
// exact, and the same on every run.
//
// Users: the recorder (--wav), the window presenter (the audio device), the
// module player. The chip model itself knows neither ports nor time.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "host/pc/clock.h"
#include "host/pc/oplPort.h"

class SoundRenderer {
public:
    static constexpr std::uint32_t nativeRateHz = 49716; // the chip's own rate

    // How the chip's output is resampled to another rate: files get the
    // library's best filter; playing live gets its medium one, which keeps
    // 90 % of the band (about 21.6 kHz at 48 kHz) at a third of the cost,
    // so a real-time presenter stays light.
    enum class Resampling { best, live };

    // outputRateHz other than nativeRateHz resamples the chip's output.
    explicit SoundRenderer(std::uint32_t outputRateHz = nativeRateHz,
                           Resampling resampling = Resampling::best);
    ~SoundRenderer();
    SoundRenderer(const SoundRenderer&) = delete;
    SoundRenderer& operator=(const SoundRenderer&) = delete;

    std::uint32_t outputRateHz() const;

    // Applies `writes` (in time order, none earlier than a write already
    // applied) at their times and appends to `out` every output sample that
    // falls before `until`.
    void render(std::span<const StampedOplWrite> writes, ClockUnits until,
                std::vector<std::int16_t>& out);

    // Resampled output trails the chip by the filter's reach (a few
    // milliseconds); this appends that tail once no more writes will come.
    // At the native rate there is no tail.
    void finish(std::vector<std::int16_t>& out);

private:
    struct State;
    std::unique_ptr<State> state_;
};
