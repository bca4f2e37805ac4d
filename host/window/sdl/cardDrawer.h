// The picture scaled by a graphics card in two passes: nearest neighbour to
// the largest whole multiple that fits, then linear to the view's rectangle
// (none needed when the multiple is the rectangle, as in the whole-number
// views). A frame with text over it goes through a texture drawer on the
// same renderer, as do all frames once the card cannot make its textures.
#pragma once

#include <vector>

#include "host/window/sdl/frameDrawer.h"
#include "host/window/sdl/rendererFrame.h"
#include "host/window/sdl/textureDrawer.h"

class CardDrawer final : public FrameDrawer {
public:
    // Takes over `renderer`, which draws into textures, and shows the
    // window black.
    explicit CardDrawer(OwnedRenderer renderer);

    void show(const std::uint8_t* pixels, const std::array<std::uint32_t, vga::dacEntries>& colours,
              View view, std::span<const std::string_view> lines, int width, int height) override;
    bool drawsFromAnyThread() const override { return false; }

private:
    TextureDrawer withText_; // owns the renderer: first here, so freed after the textures
    SDL_Renderer* renderer_;
    bool texturesFailed_ = false;
    std::vector<std::uint32_t> argb_ = std::vector<std::uint32_t>(vga::videoMemoryBytes);
    OwnedTexture source_;   // the 320 x 200 picture
    OwnedTexture multiple_; // the picture at a whole multiple

    void drawScaled(const SDL_Rect& target);
};
