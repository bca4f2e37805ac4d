// The SDL window: each frame enlarged sharply on the processor into the
// largest 4:3 rectangle of the window and shown 1:1, with vsync where the
// display offers it, when playback reaches the frame. Host keys go to the
// show as scan codes, apart from the fullscreen toggles.
#include <SDL.h>

#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "host/pc/vga.h"
#include "host/window/presenter.h"
#include "host/window/scanCodes.h"
#include "host/window/sharpScaler.h"
#include "host/window/viewport.h"
#include "platform/ports.h"

namespace {

constexpr char windowTitle[] = "FANATICO presents Glimmerkeep 2";
// However late the next frame, look at the events this often.
constexpr int longestEventWaitMs = 10;
constexpr std::uint32_t opaqueBlack = 0xFF000000;

bool isFullscreenToggle(const SDL_KeyboardEvent& key) {
    const SDL_Scancode code = key.keysym.scancode;
    const bool enter = code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
    return code == SDL_SCANCODE_F11 || (enter && (key.keysym.mod & KMOD_ALT) != 0);
}

// True when the renderer is OpenGL and the OpenGL is a software
// rasteriser (Mesa's, on a machine without a graphics card).
bool drawsOpenGlInSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) {
        return false;
    }
    constexpr unsigned glRendererName = 0x1F01; // GL_RENDERER
    using GetString = const unsigned char* (*)(unsigned);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const auto* name = getString != nullptr ? reinterpret_cast<const char*>(getString(glRendererName)) : nullptr;
    if (name == nullptr) {
        return false;
    }
    const std::string_view text(name);
    for (std::string_view software : {"llvmpipe", "softpipe", "Software Rasterizer"}) {
        if (text.find(software) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

} // namespace

struct WindowPresenter::Sdl {
    SDL_Window* window = nullptr;
    // None when the window's own surface is drawn into instead: on a
    // machine without a graphics card that saves a renderer's whole-window
    // copy every frame.
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* picture = nullptr; // the enlarged picture, shown 1:1
    SharpScaler scaler;
    std::vector<std::uint32_t> argb = std::vector<std::uint32_t>(vga::videoMemoryBytes);
    FinishedFrame frame;
    bool haveFrame = false;

    ~Sdl() {
        if (picture != nullptr) SDL_DestroyTexture(picture);
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
        if (window != nullptr) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void toggleFullscreen() {
        const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }

    // A texture of the rectangle's size; made again on a resize.
    bool preparePicture(const ViewRect& rect) {
        if (picture != nullptr && rect.w == scaler.width() && rect.h == scaler.height()) {
            return true;
        }
        if (picture != nullptr) {
            SDL_DestroyTexture(picture);
        }
        // Opaque pixels in the window's usual layout: copied, never blended
        // or converted.
        picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                    rect.w, rect.h);
        if (picture == nullptr) {
            return false;
        }
        SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
        scaler.resize(rect.w, rect.h);
        return true;
    }

    void draw() {
        std::array<std::uint32_t, vga::dacEntries> colours;
        for (std::size_t i = 0; i < colours.size(); ++i) {
            colours[i] = opaqueBlack | std::uint32_t{dacTo8Bit(frame.dac[i * 3])} << 16 |
                         std::uint32_t{dacTo8Bit(frame.dac[i * 3 + 1])} << 8 |
                         dacTo8Bit(frame.dac[i * 3 + 2]);
        }
        for (std::size_t i = 0; i < argb.size(); ++i) {
            argb[i] = colours[frame.pixels[i]];
        }
        if (renderer == nullptr) {
            drawOnSurface();
            return;
        }
        int outputWidth = 0;
        int outputHeight = 0;
        SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
        const ViewRect rect = fitFourByThree(outputWidth, outputHeight);
        if (rect.w != outputWidth || rect.h != outputHeight) {
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
            SDL_RenderClear(renderer); // the bars
        }
        void* pixels = nullptr;
        int pitch = 0;
        if (rect.w > 0 && rect.h > 0 && preparePicture(rect) &&
            SDL_LockTexture(picture, nullptr, &pixels, &pitch) == 0) {
            scaler.scale(argb.data(), static_cast<std::uint32_t*>(pixels),
                         pitch / static_cast<int>(sizeof(std::uint32_t)));
            SDL_UnlockTexture(picture);
            const SDL_Rect target{rect.x, rect.y, rect.w, rect.h};
            SDL_RenderCopy(renderer, picture, nullptr, &target);
        }
        SDL_RenderPresent(renderer);
    }

    // The picture scaled straight into the window's surface, the bars
    // filled round it. The surface is asked for anew each frame, since a
    // resize or a fullscreen toggle replaces it.
    void drawOnSurface() {
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (surface == nullptr || !takesScaledPixels(surface)) {
            return;
        }
        const ViewRect rect = fitFourByThree(surface->w, surface->h);
        if (rect.w <= 0 || rect.h <= 0) {
            return;
        }
        const SDL_Rect bars[] = {
            {0, 0, surface->w, rect.y},
            {0, rect.y + rect.h, surface->w, surface->h - rect.y - rect.h},
            {0, rect.y, rect.x, rect.h},
            {rect.x + rect.w, rect.y, surface->w - rect.x - rect.w, rect.h},
        };
        SDL_FillRects(surface, bars, 4, SDL_MapRGB(surface->format, 0, 0, 0));
        if (SDL_LockSurface(surface) != 0) {
            return;
        }
        const int pitch = surface->pitch / static_cast<int>(sizeof(std::uint32_t));
        auto* pixels = static_cast<std::uint32_t*>(surface->pixels) +
                       static_cast<std::ptrdiff_t>(rect.y) * pitch + rect.x;
        scaler.resize(rect.w, rect.h);
        scaler.scale(argb.data(), pixels, pitch);
        SDL_UnlockSurface(surface);
        SDL_UpdateWindowSurface(window);
    }

    // The scaler writes 32-bit pixels with red, green, blue from the top
    // byte down to the lowest; other layouts are left to a renderer.
    static bool takesScaledPixels(const SDL_Surface* surface) {
        const std::uint32_t format = surface->format->format;
        return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
    }
};

std::unique_ptr<WindowPresenter> WindowPresenter::open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    auto sdl = std::make_unique<Sdl>();
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
        desktop.w = 1024;
        desktop.h = 768;
    }
    const ViewRect size = defaultWindowSize(desktop.w, desktop.h);
    sdl->window = SDL_CreateWindow(windowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   size.w, size.h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (sdl->window == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    // Vsync where the display gives it; the show's own pacing does not
    // rely on it. OpenGL drawn by the processor costs far more than copying
    // a picture already scaled, so without a graphics card the picture is
    // scaled straight into the window's own surface, when its layout is the
    // scaler's, and SDL's software renderer is kept for any other layout.
    sdl->renderer = SDL_CreateRenderer(sdl->window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (sdl->renderer != nullptr && drawsOpenGlInSoftware(sdl->renderer)) {
        SDL_DestroyRenderer(sdl->renderer);
        sdl->renderer = nullptr;
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_Surface* surface = SDL_GetWindowSurface(sdl->window);
        if (surface != nullptr && Sdl::takesScaledPixels(surface)) {
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
            SDL_UpdateWindowSurface(sdl->window);
            return std::unique_ptr<WindowPresenter>(new WindowPresenter(std::move(sdl)));
        }
        sdl->renderer = SDL_CreateRenderer(sdl->window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (sdl->renderer == nullptr) {
        sdl->renderer = SDL_CreateRenderer(sdl->window, -1, 0);
    }
    if (sdl->renderer == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_SetRenderDrawColor(sdl->renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(sdl->renderer);
    SDL_RenderPresent(sdl->renderer);
    return std::unique_ptr<WindowPresenter>(new WindowPresenter(std::move(sdl)));
}

WindowPresenter::WindowPresenter(std::unique_ptr<Sdl> sdl) : sdl_(std::move(sdl)) {}
WindowPresenter::~WindowPresenter() = default;

void WindowPresenter::run(PresenterContext& context) {
    std::vector<std::uint8_t> codes;
    auto handle = [&](const SDL_Event& event) {
        switch (event.type) {
        case SDL_QUIT:
            context.runner.requestQuit();
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                context.runner.requestQuit();
            } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED && sdl_->haveFrame) {
                sdl_->draw();
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (isFullscreenToggle(event.key)) {
                if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
                    sdl_->toggleFullscreen();
                }
                break;
            }
            codes.clear();
            appendScanCodes(static_cast<std::uint16_t>(event.key.keysym.scancode),
                            event.type == SDL_KEYDOWN, codes);
            context.runner.pressKeys(codes);
            break;
        default:
            break;
        }
    };

    while (!context.runner.finished()) {
        if (context.quitSignalled.load()) {
            context.runner.requestQuit();
        }
        const int waitMs = millisecondsUntilNextFrame(context.mailbox, context.clock,
                                                      sdl_->frame.number, longestEventWaitMs);
        SDL_Event event;
        if (waitMs == 0 ? SDL_PollEvent(&event) != 0 : SDL_WaitEventTimeout(&event, waitMs) != 0) {
            handle(event);
            while (SDL_PollEvent(&event) != 0) {
                handle(event);
            }
        }
        if (context.mailbox.takeDue(context.clock.now(), sdl_->frame.number, sdl_->frame)) {
            sdl_->haveFrame = true;
            sdl_->draw();
            context.stats.presented(showClock::monotonicNanoseconds());
        }
    }
}
