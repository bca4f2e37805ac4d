#include "host/modplayer/channelsOutput.h"

void ChannelsOutput::renderUntil(ClockUnits time) {
    renderedTo_ = time;
    failed_ = failed_ || !wavs_.render(pending, time);
    pending.clear();
}

// The files take the sound a second at a time.
void ChannelsOutput::reached(ClockUnits now) {
    if (now - renderedTo_ >= virtualTime::unitsPerSecond && everyWriteGivenBefore(now)) {
        renderUntil(now);
    }
}

void ChannelsOutput::finish(ClockUnits end) {
    renderUntil(end);
    failed_ = failed_ || !wavs_.finish();
}

void ScopeOutput::reached(ClockUnits now) {
    if (everyWriteGivenBefore(now) && error_.empty() && video_.render(pending, now, error_)) {
        pending.clear();
    }
}

void ScopeOutput::finish(ClockUnits end) {
    if (error_.empty() && video_.render(pending, end, error_)) {
        video_.finish(end, error_);
    }
}
