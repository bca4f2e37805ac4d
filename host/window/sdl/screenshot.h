// The window's screenshot keys: the frame on screen as the recorder would
// write it (an 8-bit indexed PNG with the DAC's palette and the pixels'
// 5:6 aspect), or as it is seen, scaled to 1600 x 1200, under the first
// free numbered name in the pictures folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "host/window/frameMailbox.h"

// $XDG_PICTURES_DIR, else ~/Pictures, else the working folder.
std::filesystem::path picturesFolder();

// The first name glimmerkeep2-NNNN.png not taken in `folder`.
std::filesystem::path freeScreenshotName(const std::filesystem::path& folder);

enum class ScreenshotSize {
    asStored, // 320 x 200, the pixels 5:6
    // 1600 x 1200: each pixel 5 by 6, whole and square, at 4:3. A fixed
    // size, not the window's: the same file from any window, and the
    // largest whole factors at 4:3 that common screens show whole.
    asSeen,
};

// Writes `frame` into the pictures folder (made if missing) and returns
// the file's path, or says in `error` why not.
std::optional<std::filesystem::path> saveScreenshot(const FinishedFrame& frame, ScreenshotSize size,
                                                    std::string& error);
