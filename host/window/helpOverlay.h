// The help the window shows over the picture on F1: lines of text in a
// small built-in 5 x 7 font (capitals, digits and the punctuation the help
// uses), white on a darkened box in the middle of the output. Drawn into
// the presenter's output after the picture is scaled, so the show's frame
// never holds it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// Draws `lines` into the `width` x `height` pixels (ARGB, `pitch` pixels a
// row), as large as whole-pixel steps allow; characters the font lacks
// show as blanks, lower case as capitals.
void drawTextBox(std::span<const std::string_view> lines, std::uint32_t* pixels, int pitch, int width,
                 int height);

// The lines of the help: the viewer's keys and what they do.
std::span<const std::string_view> viewerHelp();

// Whether the font draws `c` (a capital, digit, blank or the help's
// punctuation), after lower case is taken as capitals.
bool fontHasGlyph(char c);
