#include "tools/intro-make/framePicture.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace maker {

namespace {

// libpng's failures end in our own message: its own line is not printed.
[[noreturn]] void failQuietly(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void warnQuietly(png_structp, png_const_charp) {}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

constexpr int indexedBitDepth = 8;

// The picture into `picture`, which lives outside: nothing here owns a
// destructor that libpng's longjmp would skip.
bool readInto(std::FILE* file, IndexedPicture& picture) {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failQuietly, warnQuietly);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    png_colorp colours = nullptr;
    int colourCount = 0;
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE ||
        png_get_bit_depth(png, info) != indexedBitDepth ||
        png_get_interlace_type(png, info) != PNG_INTERLACE_NONE ||
        png_get_PLTE(png, info, &colours, &colourCount) == 0) {
        png_longjmp(png, 1);
    }
    picture.width = png_get_image_width(png, info);
    picture.height = png_get_image_height(png, info);
    for (int i = 0; i < colourCount; ++i) {
        picture.colours.push_back({colours[i].red, colours[i].green, colours[i].blue});
    }
    picture.indices.resize(std::size_t{picture.width} * picture.height);
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        png_read_row(png, picture.indices.data() + std::size_t{y} * picture.width, nullptr);
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace

std::optional<IndexedPicture> readIndexedPng(const std::filesystem::path& path) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    IndexedPicture picture;
    if (!file || !readInto(file.get(), picture)) {
        return std::nullopt;
    }
    return picture;
}

} // namespace maker
