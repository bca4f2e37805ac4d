// The SDL window: where the renderer waits for the display's retrace, at
// each refresh the frame whose due time is nearest it (framePlacement.h),
// the times its presents return being the refreshes; elsewhere (the X
// server's scaling, the processor's drawers) each frame as it falls due,
// since the window cannot know when the display refreshes, and a grid of
// its own beside the display's would show a frame twice now and then where
// the display's own sampling of the frames drops one only. In the view the
// viewer chose (the sharp 4:3 view by default, or whole-number scaling),
// black bars round it, by the drawer chosen as the window opens
// (videoChoice.h). Host keys go to the show as scan codes, apart from the
// viewer's own keys (viewerKeys.h), which the show never sees.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "assets/showTitle.h"
#include "host/audio/framePlacement.h"
#include "host/pc/dacColour.h"
#include "host/pc/vga.h"
#include "host/window/presenter.h"
#include "host/window/sdl/displayWait.h"
#include "host/window/sdl/frameDrawer.h"
#include "host/window/sdl/iconAndPointer.h"
#include "host/window/sdl/scanCodes.h"
#include "host/window/sdl/videoChoice.h"
#include "host/window/sdl/viewerKeys.h"
#include "host/window/sdl/viewport.h"
#include "host/window/showRunner.h"
#include "platform/ports.h"

namespace {

// The rate taken for a display that does not say its own: most run at it.
constexpr int usualRefreshHz = 60;
// Where presents wait for the retrace, the frame for a refresh is drawn
// this long before it, so that its present makes that retrace.
constexpr std::int64_t drawAheadNs = 4'000'000;
// A present that returns further than this from the refresh the grid
// expects did not wait for it (a hidden window, a driver that ignores the
// request): the grid's own refresh stands for it.
constexpr std::int64_t presentTrustNs = 2'000'000;
constexpr std::int64_t nanosecondsPerMillisecond = 1'000'000;
// Drawing each frame when due: however late the next frame, look at the
// events (and a quit signal) this often; longer than a frame, so a frame
// due is waited for in one sleep.
constexpr int longestEventWaitMs = 25;
// When the show's thread draws the frames, this thread waits for events
// alone, and for the show's end or a quit signal at least this often.
constexpr int quietEventWaitMs = 100;
// The desktop taken for granted when SDL cannot say what it is.
constexpr int usualDesktopWidth = 1024;
constexpr int usualDesktopHeight = 768;

// At a comfortable first size for the desktop, centred on it.
SDL_Window* createWindow() {
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
        desktop.w = usualDesktopWidth;
        desktop.h = usualDesktopHeight;
    }
    const ViewRect size = defaultWindowSize(desktop.w, desktop.h);
    return SDL_CreateWindow(assets::showTitle().c_str(), SDL_WINDOWPOS_CENTERED,
                            SDL_WINDOWPOS_CENTERED, size.w, size.h,
                            SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
}

// The display's rate as its current mode gives it, 0 when it does not say.
int displayRefreshHz(SDL_Window* window) {
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &mode) != 0) {
        return 0;
    }
    return std::max(mode.refresh_rate, 0);
}

// Whether the window's renderer, if it has one, waits for the retrace.
bool presentsAtRetrace(SDL_Window* window) {
    SDL_Renderer* renderer = SDL_GetRenderer(window);
    SDL_RendererInfo info{};
    return renderer != nullptr && SDL_GetRendererInfo(renderer, &info) == 0 &&
           (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
}

std::int64_t monotonicNs() { return static_cast<std::int64_t>(showClock::monotonicNanoseconds()); }

std::array<std::uint32_t, vga::dacEntries> dacColours(const Vga::Dac& dac) {
    std::array<std::uint32_t, vga::dacEntries> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        colours[i] = dacArgb(dac, i);
    }
    return colours;
}

} // namespace

struct WindowPresenter::Sdl {
    SDL_Window* window = nullptr;
    std::unique_ptr<DisplayWait> displayWait; // on an X display
    std::unique_ptr<FrameDrawer> drawer;
    std::shared_ptr<const FinishedFrame> frame; // the frame shown, null before the first
    ViewerSettings settings;
    IdlePointer pointer{0}; // as if moved when the window opens
    bool iconSet = false;
    int width = 0; // the window's, in pixels, as its last size event gave them
    int height = 0;
    bool atRetrace = false; // presents wait for the display's retrace
    // Held while drawing or changing what is drawn: with the server's
    // scaling the show's thread draws the frames, and this one redraws.
    std::mutex drawing;
    FramePlacement placement;
    std::vector<std::uint8_t> codes; // one key's scan codes, kept for their room

    ~Sdl() {
        drawer.reset(); // before its window
        displayWait.reset();
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    std::uint64_t shownNumber() const { return frame != nullptr ? frame->number : 0; }

    void redraw(const AudioOutput* audio) {
        if (frame == nullptr) {
            return;
        }
        const std::vector<std::string> text = overlayLines(settings, audio);
        const std::vector<std::string_view> lines(text.begin(), text.end());
        drawer->show(frame->pixels.data(), dacColours(frame->dac), settings.view, lines, width,
                     height);
    }

    // Paces to the display's rate as it is now; a new rate (a fullscreen
    // mode, another display) starts the placement again.
    void followRefreshRate() {
        const int reported = displayRefreshHz(window);
        const int hz = reported > 0 ? reported : usualRefreshHz;
        settings.refreshInStep = atRetrace;
        if (hz != settings.refreshHz || (reported == 0) != settings.refreshAssumed) {
            settings.refreshHz = hz;
            settings.refreshAssumed = reported == 0;
            placement =
                FramePlacement(static_cast<std::int64_t>(showClock::nanosecondsPerSecond) / hz);
        }
    }

    // When to wake for the next refresh: a little before it, so that the
    // present waits for that retrace; 0 (at once) before the first.
    std::int64_t nextWakeNs() const {
        const std::int64_t refreshNs = placement.nextRefreshNs();
        return refreshNs == 0 ? 0 : refreshNs - drawAheadNs;
    }

    // The show's clock at `atNs` on the monotonic clock, which it follows.
    static std::int64_t showClockAt(const PresenterContext& context, std::int64_t atNs) {
        const auto showNs =
            static_cast<std::int64_t>(showClock::nanosecondsFromUnits(context.clock.now()));
        return showNs - (monotonicNs() - atNs);
    }

    // Shows the frame placed at the coming refresh, if it is not shown
    // already, and tells the placement when that refresh was.
    void showAtRefresh(PresenterContext& context) {
        std::int64_t refreshNs = placement.nextRefreshNs();
        const bool first = refreshNs == 0;
        if (first) {
            refreshNs = monotonicNs();
        }
        const std::int64_t limitNs =
            first ? showClockAt(context, refreshNs) : placement.nextLimitNs();
        const ClockUnits limit = showClock::unitsFromNanoseconds(
            static_cast<std::uint64_t>(std::max<std::int64_t>(limitNs, 0)));
        if (auto due = context.mailbox.takeDue(limit, shownNumber())) {
            frame = std::move(due);
            redraw(context.audio);
            const std::int64_t presentedNs = monotonicNs();
            context.stats.presented(static_cast<std::uint64_t>(presentedNs), frame->number);
            if (first || std::abs(presentedNs - refreshNs) <= presentTrustNs) {
                refreshNs = presentedNs;
            }
        }
        placement.place(refreshNs, showClockAt(context, refreshNs));
    }

    // Shows the newest frame due, if it is not shown already.
    void showDueFrame(PresenterContext& context) {
        const std::lock_guard lock(drawing);
        if (auto due = context.mailbox.takeDue(context.clock.now(), shownNumber())) {
            frame = std::move(due);
            redraw(context.audio);
            context.stats.presented(showClock::monotonicNanoseconds(), frame->number);
        }
    }

    // Sleeps up to `waitMs` for the display, then handles what it sent.
    void takeEvents(int waitMs, PresenterContext& context) {
        SDL_Event event;
        if (displayWait != nullptr) {
            if (displayWait->wait(waitMs)) {
                SDL_PumpEvents();
                takeQueued(context);
            }
        } else if (waitMs == 0 ? SDL_PollEvent(&event) != 0
                               : SDL_WaitEventTimeout(&event, waitMs) != 0) {
            handleLocked(event, context);
            takeQueued(context);
        }
    }

    // What SDL took in from the display, handled without asking the display
    // again.
    void takeQueued(PresenterContext& context) {
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
            handleLocked(event, context);
        }
    }

    void handleLocked(const SDL_Event& event, PresenterContext& context) {
        const std::lock_guard lock(drawing);
        switch (event.type) {
        case SDL_QUIT:
            context.runner.requestQuit();
            break;
        case SDL_WINDOWEVENT:
            windowChanged(event.window, context);
            break;
        case SDL_MOUSEMOTION:
            pointer.moved(showClock::monotonicNanoseconds());
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            keyChanged(event.key, context);
            break;
        default:
            break;
        }
    }

    void windowChanged(const SDL_WindowEvent& event, PresenterContext& context) {
        if (event.event == SDL_WINDOWEVENT_CLOSE) {
            context.runner.requestQuit();
        } else if (event.event == SDL_WINDOWEVENT_EXPOSED ||
                   event.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            SDL_GetWindowSizeInPixels(window, &width, &height);
            followRefreshRate();
            redraw(context.audio);
        } else if (event.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
            followRefreshRate();
        }
    }

    void keyChanged(const SDL_KeyboardEvent& key, PresenterContext& context) {
        const bool pressed = key.type == SDL_KEYDOWN;
        // The show is held while paused, so it would not read Esc.
        if (settings.paused && pressed && key.keysym.scancode == SDL_SCANCODE_ESCAPE) {
            context.runner.requestQuit();
            return;
        }
        const ViewerKey viewer = viewerKey(key);
        if (viewer != ViewerKey::none) {
            const ViewerKeyTargets targets{window, context.clock, context.audio, frame.get()};
            if (pressed && key.repeat == 0 && pressViewerKey(viewer, settings, targets)) {
                redraw(context.audio);
            }
            return;
        }
        codes.clear();
        appendScanCodes(static_cast<std::uint16_t>(key.keysym.scancode), pressed, codes);
        context.runner.pressKeys(codes);
    }

    void setIconOnce() {
        if (iconSet) {
            return;
        }
        const std::lock_guard lock(drawing);
        if (frame != nullptr) {
            iconSet = true;
            setWindowIcon(window, *frame);
        }
    }
};

std::unique_ptr<WindowPresenter> WindowPresenter::open(std::string& error) {
    if (!startVideo(error)) {
        return nullptr;
    }
    auto sdl = std::make_unique<Sdl>();
    sdl->window = createWindow();
    if (sdl->window == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    sdl->pointer.moved(showClock::monotonicNanoseconds());
    sdl->displayWait = DisplayWait::open(sdl->window);
    SDL_GetWindowSizeInPixels(sdl->window, &sdl->width, &sdl->height);
    sdl->drawer = openFrameDrawer(sdl->window, error);
    if (sdl->drawer == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<WindowPresenter>(new WindowPresenter(std::move(sdl)));
}

WindowPresenter::WindowPresenter(std::unique_ptr<Sdl> sdl) : sdl_(std::move(sdl)) {}
WindowPresenter::~WindowPresenter() = default;

void WindowPresenter::run(PresenterContext& context) {
    Sdl& sdl = *sdl_;
    sdl.atRetrace = presentsAtRetrace(sdl.window);
    sdl.followRefreshRate();
    const std::function<void()> showDueFrame =
        std::bind_front(&Sdl::showDueFrame, &sdl, std::ref(context));
    // Drawing each frame when due by a drawer that may draw from any thread
    // (the server's scaling) leaves the showing to the show's thread, which
    // wakes as each frame falls due; this thread then wakes only for the
    // window's events.
    const bool showThreadDraws =
        !sdl.atRetrace && sdl.drawer->drawsFromAnyThread() && sdl.displayWait != nullptr;
    if (showThreadDraws) {
        context.runner.setWhenDue(&showDueFrame);
    }
    while (!context.runner.finished()) {
        if (context.quitSignalled.load()) {
            context.runner.requestQuit();
        }
        int waitMs = quietEventWaitMs;
        if (sdl.atRetrace) {
            const std::int64_t untilNs = sdl.nextWakeNs() - monotonicNs();
            waitMs = static_cast<int>(std::max<std::int64_t>(
                0, (untilNs + nanosecondsPerMillisecond - 1) / nanosecondsPerMillisecond));
        } else if (!showThreadDraws) {
            waitMs = millisecondsUntilNextFrame(context.mailbox, context.clock, sdl.shownNumber(),
                                                longestEventWaitMs);
        }
        sdl.takeEvents(waitMs, context);
        sdl.pointer.update(sdl.window, showClock::monotonicNanoseconds());
        if (sdl.atRetrace) {
            if (monotonicNs() >= sdl.nextWakeNs()) {
                sdl.showAtRefresh(context);
            }
        } else if (!showThreadDraws) {
            showDueFrame();
        }
        sdl.setIconOnce();
    }
    context.runner.setWhenDue(nullptr);
}
