// The help the window shows over the picture on F1: lines of text in a
// small built-in 5 x 7 font (capitals, digits and the punctuation the help
// uses), white on a darkened box in the middle of the output. Drawn into
// the presenter's output after the picture is scaled, so the show's frame
// never holds it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// Where the box of `lines` goes in a `width` x `height` output, and the
// size of its font's pixels; empty (scale 0) when there are no lines or
// the output is too small for them.
struct TextBox {
    int left = 0, top = 0, width = 0, height = 0;
    int scale = 0;
};
TextBox layOutTextBox(std::span<const std::string_view> lines, int width, int height);

// The box as a layer to lay over the picture (premultiplied ARGB, `box`'s
// width a row): the text white on a shade that darkens what is under it as
// drawTextBox does.
void drawTextLayer(std::span<const std::string_view> lines, const TextBox& box,
                   std::uint32_t* pixels);

// Draws `lines` into the `width` x `height` pixels (ARGB, `pitch` pixels a
// row), as large as whole-pixel steps allow; characters the font lacks
// show as blanks, lower case as capitals.
void drawTextBox(std::span<const std::string_view> lines, std::uint32_t* pixels, int pitch,
                 int width, int height);

// The lines of the help: the viewer's keys and what they do.
std::span<const std::string_view> viewerHelp();

// Whether the font draws `c` (a capital, digit, blank or the help's
// punctuation), after lower case is taken as capitals.
bool fontHasGlyph(char c);
