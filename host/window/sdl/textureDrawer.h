// The picture enlarged on the processor into a streaming texture of the
// view's size, which the renderer copies to the window 1:1. For a renderer
// that cannot scale the picture to the card's look (SDL's software one, or
// one without render targets), and for the card's frames with text over
// them, whose text is drawn on the processor's picture.
#pragma once

#include "host/window/sdl/frameDrawer.h"
#include "host/window/sdl/processorPicture.h"
#include "host/window/sdl/rendererFrame.h"

class TextureDrawer final : public FrameDrawer {
public:
    // Takes `renderer` over and shows the window black.
    explicit TextureDrawer(OwnedRenderer renderer);

    void show(const std::uint8_t* pixels, const std::array<std::uint32_t, vga::dacEntries>& colours,
              View view, std::span<const std::string_view> lines, int width, int height) override;
    bool drawsFromAnyThread() const override { return false; }

    SDL_Renderer* renderer() const { return renderer_.get(); }

private:
    OwnedRenderer renderer_;
    OwnedTexture enlarged_; // the picture at the view's size; freed before the renderer
    ProcessorPicture picture_;

    void drawEnlarged(const std::uint8_t* pixels,
                      const std::array<std::uint32_t, vga::dacEntries>& colours,
                      std::span<const std::string_view> lines, const SDL_Rect& target);
};
