#include "host/window/sdl/viewerKeys.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "host/audio/audioOutput.h"
#include "host/audio/showClock.h"
#include "host/window/sdl/helpOverlay.h"
#include "host/window/sdl/refreshRate.h"
#include "host/window/sdl/screenshot.h"

namespace {

bool isFullscreenToggle(const SDL_KeyboardEvent& key) {
    const SDL_Scancode code = key.keysym.scancode;
    const bool enter = code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
    return code == SDL_SCANCODE_F11 || (enter && (key.keysym.mod & KMOD_ALT) != 0);
}

// Exclusive fullscreen in a mode at a multiple of the show's rate, where
// the display has one; else fullscreen on the desktop as it is.
void toggleFullscreen(SDL_Window* window) {
    if (isFullscreen(window)) {
        SDL_SetWindowFullscreen(window, 0);
        return;
    }
    const int display = SDL_GetWindowDisplayIndex(window);
    std::vector<SDL_DisplayMode> modes(
        static_cast<std::size_t>(std::max(SDL_GetNumDisplayModes(display), 0)));
    std::vector<DisplayModeOffer> offers;
    for (std::size_t i = 0; i < modes.size(); ++i) {
        SDL_GetDisplayMode(display, static_cast<int>(i), &modes[i]);
        offers.push_back({modes[i].w, modes[i].h, modes[i].refresh_rate});
    }
    SDL_DisplayMode desktop{};
    SDL_GetDesktopDisplayMode(display, &desktop);
    const std::optional<std::size_t> chosen =
        showRateMode(offers, {desktop.w, desktop.h, desktop.refresh_rate});
    if (chosen && SDL_SetWindowDisplayMode(window, &modes[*chosen]) == 0 &&
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) == 0) {
        return;
    }
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// Says on standard error where the frame went, or why it could not.
void saveScreenshotOf(const FinishedFrame* shown, ScreenshotSize size) {
    if (shown == nullptr) {
        return;
    }
    std::string error;
    if (const auto path = saveScreenshot(*shown, size, error)) {
        std::fprintf(stderr, "intro: frame %llu saved as %s\n",
                     static_cast<unsigned long long>(shown->number), path->c_str());
    } else {
        std::fprintf(stderr, "intro: no screenshot: %s\n", error.c_str());
    }
}

void togglePause(ViewerSettings& settings, const ViewerKeyTargets& targets) {
    settings.paused = !settings.paused;
    targets.clock.setPaused(settings.paused);
    if (targets.audio != nullptr) {
        targets.audio->setPaused(settings.paused);
    }
}

void stepVolume(AudioOutput* audio, int stepPercent) {
    if (audio != nullptr) {
        audio->setVolumePercent(audio->volumePercent() + stepPercent);
    }
}

} // namespace

ViewerKey viewerKey(const SDL_KeyboardEvent& key) {
    if (isFullscreenToggle(key)) {
        return ViewerKey::fullscreen;
    }
    switch (key.keysym.scancode) {
    case SDL_SCANCODE_F1:
        return ViewerKey::help;
    case SDL_SCANCODE_F12:
        return (key.keysym.mod & KMOD_SHIFT) != 0 ? ViewerKey::scaledScreenshot
                                                  : ViewerKey::screenshot;
    case SDL_SCANCODE_F5:
        return (key.keysym.mod & KMOD_CTRL) != 0 ? ViewerKey::screenshot : ViewerKey::none;
    case SDL_SCANCODE_P:
    case SDL_SCANCODE_PAUSE:
        return ViewerKey::pause;
    case SDL_SCANCODE_M:
        return ViewerKey::mute;
    case SDL_SCANCODE_EQUALS: // + on the main block, shifted or not
    case SDL_SCANCODE_KP_PLUS:
        return ViewerKey::louder;
    case SDL_SCANCODE_MINUS:
    case SDL_SCANCODE_KP_MINUS:
        return ViewerKey::quieter;
    case SDL_SCANCODE_S:
        return ViewerKey::view;
    default:
        return ViewerKey::none;
    }
}

bool pressViewerKey(ViewerKey key, ViewerSettings& settings, const ViewerKeyTargets& targets) {
    switch (key) {
    case ViewerKey::fullscreen:
        toggleFullscreen(targets.window);
        return false;
    case ViewerKey::help:
        settings.helpShown = !settings.helpShown;
        return true;
    case ViewerKey::screenshot:
        saveScreenshotOf(targets.shown, ScreenshotSize::asStored);
        return false;
    case ViewerKey::scaledScreenshot:
        saveScreenshotOf(targets.shown, ScreenshotSize::asSeen);
        return false;
    case ViewerKey::pause:
        togglePause(settings, targets);
        return true;
    case ViewerKey::mute:
        if (targets.audio != nullptr) {
            targets.audio->setMuted(!targets.audio->muted());
        }
        return true;
    case ViewerKey::louder:
        stepVolume(targets.audio, AudioOutput::volumeStepPercent);
        return true;
    case ViewerKey::quieter:
        stepVolume(targets.audio, -AudioOutput::volumeStepPercent);
        return true;
    case ViewerKey::view:
        settings.view = nextView(settings.view);
        return true;
    case ViewerKey::none:
        break;
    }
    return false;
}

std::vector<std::string> overlayLines(const ViewerSettings& settings, const AudioOutput* audio) {
    std::vector<std::string> lines;
    if (settings.helpShown) {
        lines.assign(viewerHelp().begin(), viewerHelp().end());
        lines.emplace_back();
        lines.push_back(std::string("VIEW: ") + viewName(settings.view));
        lines.push_back(
            refreshLine(settings.refreshHz, settings.refreshAssumed, settings.refreshInStep));
        if (audio != nullptr) {
            lines.push_back(audio->muted()
                                ? std::string("SOUND: MUTED")
                                : "VOLUME: " + std::to_string(audio->volumePercent()) + "%");
        }
    }
    if (settings.paused) {
        lines.emplace_back("PAUSED: P TO GO ON");
    }
    return lines;
}

bool isFullscreen(SDL_Window* window) {
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}
