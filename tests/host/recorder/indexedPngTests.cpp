// The PNG writer: video memory and the DAC read back as the picture a
// viewer shows, and a PNG that cannot be written, which says why and
// leaves nothing.
#include "host/recorder/indexedPng.h"

#include <gtest/gtest.h>
#include <png.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "host/pc/dacColour.h"
#include "tests/host/scratchFolder.h"
#include "tests/host/testFiles.h"

namespace {

namespace fs = std::filesystem;

TEST(IndexedPng, DacValuesScaleToEightBitsRounded) {
    for (int v = 0; v < 256; ++v) {
        const int six = v & 0x3F;
        const int expected = (six * 255 * 2 + 63) / (63 * 2); // nearest of v x 255 / 63
        EXPECT_EQ(dacTo8Bit(static_cast<std::uint8_t>(v)), expected) << v;
    }
    EXPECT_EQ(dacTo8Bit(63), 255);
    EXPECT_EQ(dacTo8Bit(0xFF), 255); // the high bits are dropped first
    EXPECT_EQ(dacTo8Bit(32), 130);
}

// A picture that does not compress, in a palette whose entries carry high
// bits the DAC ignores.
struct Picture {
    Vga::VideoMemory pixels{};
    Vga::Dac dac{};
};

Picture noisyPicture() {
    Picture picture;
    std::uint32_t seed = 1;
    for (std::uint8_t& pixel : picture.pixels) {
        seed = seed * 1664525 + 1013904223;
        pixel = static_cast<std::uint8_t>(seed >> 24);
    }
    for (std::size_t i = 0; i < picture.dac.size(); ++i) {
        picture.dac[i] = static_cast<std::uint8_t>(i * 37);
    }
    return picture;
}

using IndexedPngFile = ScratchFolder;

TEST_F(IndexedPngFile, ReadsBackAsTheDacShowsVideoMemory) {
    const Picture picture = noisyPicture();
    const fs::path path = at("frame.png");
    std::string error;
    ASSERT_TRUE(writeIndexedPng(path, picture.pixels, picture.dac, 7, "a test", error)) << error;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0) << image.message;
    EXPECT_EQ(image.width, vga::screenWidth);
    EXPECT_EQ(image.height, vga::screenHeight);
    EXPECT_EQ(image.colormap_entries, vga::dacEntries);
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0) << image.message;
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        const Rgb8 shown{rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]};
        ASSERT_EQ(shown, dacColour(picture.dac, picture.pixels[i])) << "pixel " << i;
    }
    EXPECT_NE(readFile(path).find("frame 7 of FANATICO presents Glimmerkeep 2, written by a test"),
              std::string::npos);
}

// The file size limit stands in for a full disk, its signal ignored as a
// shell's `trap '' XFSZ` leaves it.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST_F(IndexedPngFile, APngThatCannotBeWrittenSaysWhyAndLeavesNothing) {
    const Picture picture = noisyPicture();
    struct Case {
        fs::path path;
        const char* reason;
        rlim_t sizeLimit = RLIM_INFINITY;
    };
    const Case cases[] = {
        {at("no/frame.png"), "No such file or directory"},
        {"/dev/full", "No space left on device"},
        {at("big.png"), "File too large", 4096},
    };
    for (const Case& c : cases) {
        std::string error;
        bool written = false;
        {
            const FileSizeLimit limit(c.sizeLimit);
            written = writeIndexedPng(c.path, picture.pixels, picture.dac, 1, "a test", error);
        }
        EXPECT_FALSE(written) << c.path;
        EXPECT_EQ(error, "cannot write " + c.path.string() + ": " + c.reason);
    }
    EXPECT_TRUE(fs::is_empty(dir));
    EXPECT_TRUE(fs::exists("/dev/full"));
}

} // namespace
