// The picture enlarged on the processor straight into the window's own
// surface, the bars filled round it: where there is no graphics card and no
// X server to scale it, this saves a renderer's copy of the whole window
// every frame.
#pragma once

#include <memory>

#include "host/window/sdl/frameDrawer.h"
#include "host/window/sdl/processorPicture.h"

struct SDL_Window;

class SurfaceDrawer final : public FrameDrawer {
public:
    // Null when the window's surface is not in the layout the scaler
    // writes; else the window is shown black.
    static std::unique_ptr<SurfaceDrawer> open(SDL_Window* window);

    void show(const std::uint8_t* pixels, const std::array<std::uint32_t, vga::dacEntries>& colours,
              View view, std::span<const std::string_view> lines, int width, int height) override;
    bool drawsFromAnyThread() const override { return false; }

private:
    explicit SurfaceDrawer(SDL_Window* window) : window_(window) {}
    SDL_Window* window_;
    ProcessorPicture picture_;
};
