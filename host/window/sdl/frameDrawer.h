// How the window's frames reach its pixels, one way chosen when the window
// opens (videoChoice.h): a graphics card scales the picture (CardDrawer),
// the X server does (ServerScaler), or the processor does into a texture a
// renderer copies (TextureDrawer) or into the window's own surface
// (SurfaceDrawer). Each shows the same picture: the view's rectangle, black
// bars round it, the viewer's lines of text over it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "host/window/sdl/viewport.h"
#include "platform/ports.h"

class FrameDrawer {
public:
    FrameDrawer() = default;
    virtual ~FrameDrawer() = default;
    FrameDrawer(const FrameDrawer&) = delete;
    FrameDrawer& operator=(const FrameDrawer&) = delete;

    // Shows `pixels` (320 x 200 indices into `colours`, ARGB) in `view`,
    // black bars round it and `lines` of text over it, in the window of
    // `width` x `height` pixels as its last size event gave them. A drawer
    // that draws through a renderer or the window's surface takes their
    // size instead, which follows a resize at once: it must not draw past
    // what it has.
    virtual void show(const std::uint8_t* pixels,
                      const std::array<std::uint32_t, vga::dacEntries>& colours, View view,
                      std::span<const std::string_view> lines, int width, int height) = 0;

    // Whether show() may be called from another thread than the one that
    // made the window (one thread at a time). SDL's renderers and the
    // window's surface belong to that thread.
    virtual bool drawsFromAnyThread() const = 0;
};
