// The window's screenshot key: the frame on screen as the recorder would
// write it (an 8-bit indexed PNG with the DAC's palette and the pixels'
// 5:6 aspect), under the first free numbered name in the pictures folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "host/window/frameMailbox.h"

// $XDG_PICTURES_DIR, else ~/Pictures, else the working folder.
std::filesystem::path picturesFolder();

// The first name glimmerkeep2-NNNN.png not taken in `folder`.
std::filesystem::path freeScreenshotName(const std::filesystem::path& folder);

// Writes `frame` into the pictures folder (made if missing) and returns
// the file's path, or says in `error` why not.
std::optional<std::filesystem::path> saveScreenshot(const FinishedFrame& frame, std::string& error);
