#include "host/modplayer/vgmRender.h"

#include <filesystem>

#include "host/vgm/songLoop.h"

namespace {

// In timer mode a stopped timer still ticks, at 1,193,182 / 65,536 Hz: a
// whole pass is rendered for at most its ticks at that rate.
constexpr double slowestTicksPerSecond = 1193182.0 / 65536;

// The writes into the VGM file. Rendering one whole pass, it stops where
// the song comes back to its loop; the player's shutdown after that is no
// part of the song, which would go on into its loop there.
class VgmOutput : public RenderOutput {
public:
    VgmOutput(VgmWriter& writer, const VgmTag& tag, std::optional<SongPosition> restart,
              bool wholePass)
        : writer_(writer), tag_(tag), watch_(restart, writer), wholePass_(wholePass) {}

    void write(ClockUnits time, std::uint8_t reg, std::uint8_t value) override {
        if (!passDone()) {
            writer_.write(vgmSampleAt(time), reg, value);
        }
    }
    void beforeTick(const PlayerState& state, ClockUnits time) override {
        watch_.beforeTick(state, vgmSampleAt(time));
        if (passDone()) {
            end_ = time;
        }
    }
    bool stopped() const override { return writer_.failed() || passDone(); }
    void finish(ClockUnits end) override {
        if (!passDone()) {
            end_ = end;
        }
        result_.loops = watch_.cameBackAt(vgmSampleAt(end_));
        result_.written = writer_.finish(vgmSampleAt(end_), tag_, result_.loops);
        result_.seconds = static_cast<double>(end_) / static_cast<double>(virtualTime::unitsPerSecond);
    }
    const VgmRendering& result() const { return result_; }

private:
    bool passDone() const { return wholePass_ && watch_.cameBack(); }

    VgmWriter& writer_;
    VgmTag tag_;
    SongLoopWatch watch_;
    bool wholePass_;
    ClockUnits end_ = 0;
    VgmRendering result_;
};

} // namespace

VgmTag renderTag(const std::vector<std::uint8_t>& module, const std::string& file, RenderMode mode) {
    VgmTag tag = moduleTag(module.data(), "amdplay");
    tag.notes = std::filesystem::path(file).filename().string() +
                (mode == RenderMode::frames
                     ? ", played in frames mode: two ticks every three frames of 70 Hz"
                     : ", played in timer mode: on the player's own timer interrupt");
    return tag;
}

VgmRendering renderVgm(const std::vector<std::uint8_t>& module, RenderMode mode,
                       std::optional<double> seconds, double passSeconds, VgmWriter& writer,
                       const VgmTag& tag) {
    const auto loop = findSongLoop(module.data(), songLoopSearchTicks);
    const bool wholePass = !seconds && loop;
    VgmOutput output(writer, tag, loop ? std::optional(loop->restart) : std::nullopt, wholePass);
    renderSong(module, mode,
               wholePass ? static_cast<double>(loop->passTicks) / slowestTicksPerSecond + 1
                         : seconds.value_or(passSeconds),
               output);
    return output.result();
}
