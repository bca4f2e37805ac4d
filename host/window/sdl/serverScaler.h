// The picture enlarged by the X server instead of the processor of this
// program: each frame goes up at 320 x 200 (a quarter of a megabyte, through
// shared memory where the server offers it) and the server's RENDER
// extension scales it into the window, with a card's help where the
// server has one. The processor scaler's look (nearest neighbour to the
// largest whole multiple that fits, then linear to the window's
// rectangle), made of the operations a server does cheaply: one
// nearest-neighbour pass, then the few rows and columns where two source
// pixels meet, blended in sixteenths by composites clipped to them (a
// linear pass over the whole window would cost the server three times
// as much). The whole-number views are the one nearest pass. Without a
// card the window's frame is then written once, by the server, instead of
// once into shared memory by this program and again by the server.
// The scaler speaks to the server over a connection of its own: it may draw
// from another thread than the one SDL reads the window's events on (one
// thread at a time), and the replies it waits for never wake that one.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "host/window/sdl/frameDrawer.h"
#include "host/window/sdl/viewport.h"
#include "platform/ports.h"

struct SDL_Window;

class ServerScaler final : public FrameDrawer {
public:
    // Null when the window is not an X11 one or its server lacks RENDER.
    static std::unique_ptr<ServerScaler> open(SDL_Window* window);
    ~ServerScaler() override;

    // Back when the frame is on its way to the server, which may still be
    // drawing a frame or two before it. The window's size is the one its
    // last size event gave: the server clips what falls outside.
    void show(const std::uint8_t* pixels, const std::array<std::uint32_t, vga::dacEntries>& colours,
              View view, std::span<const std::string_view> lines, int width, int height) override;
    bool drawsFromAnyThread() const override { return true; }

private:
    struct X;
    explicit ServerScaler(std::unique_ptr<X> x);
    std::unique_ptr<X> x_;
};
