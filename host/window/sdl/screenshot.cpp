#include "host/window/sdl/screenshot.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "host/recorder/indexedPng.h"

namespace {
constexpr char namePrefix[] = "glimmerkeep2-";
constexpr char nameSuffix[] = ".png";
// Numbers are four digits wide until they need more.
constexpr int numberDigits = 4;
constexpr PngScale asSeenScale{5, 6};

const char* variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}
} // namespace

std::filesystem::path picturesFolder() {
    if (const char* pictures = variable("XDG_PICTURES_DIR")) {
        return pictures;
    }
    if (const char* home = variable("HOME")) {
        return std::filesystem::path(home) / "Pictures";
    }
    return std::filesystem::current_path();
}

std::filesystem::path freeScreenshotName(const std::filesystem::path& folder) {
    for (unsigned number = 1;; ++number) {
        char name[64];
        std::snprintf(name, sizeof name, "%s%0*u%s", namePrefix, numberDigits, number, nameSuffix);
        std::error_code ignored;
        const std::filesystem::path path = folder / name;
        if (!std::filesystem::exists(path, ignored)) {
            return path;
        }
    }
}

std::optional<std::filesystem::path> saveScreenshot(const FinishedFrame& frame, ScreenshotSize size,
                                                    std::string& error) {
    const std::filesystem::path folder = picturesFolder();
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    if (code) {
        error = "cannot make " + folder.string() + ": " + code.message();
        return std::nullopt;
    }
    const std::filesystem::path path = freeScreenshotName(folder);
    const PngScale scale = size == ScreenshotSize::asSeen ? asSeenScale : PngScale{};
    if (!writeScaledIndexedPng(path, frame.pixels, frame.dac,
                               static_cast<std::uint32_t>(frame.number), "intro", scale, error)) {
        return std::nullopt;
    }
    return path;
}
