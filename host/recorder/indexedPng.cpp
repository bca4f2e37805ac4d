#include "host/recorder/indexedPng.h"

#include <png.h>

#include <array>
#include <vector>

#include "assets/showTitle.h"
#include "host/cli/outputFiles.h"
#include "host/pc/dacColour.h"

namespace {

// pHYs counts pixels per unit along each axis: 6 across for every 5 down
// makes each pixel 5 wide to 6 tall.
constexpr png_uint_32 pixelsPerUnitAcross = 6;
constexpr png_uint_32 pixelsPerUnitDown = 5;

// libpng's failures end in our own message, with the file and the
// system's reason: its own line is not printed.
[[noreturn]] void failQuietly(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Each row `scale.across` times wider, written `scale.down` times.
void writeRows(png_structp png, const Vga::VideoMemory& pixels, PngScale scale,
               std::vector<png_byte>& row) {
    row.resize(std::size_t{vga::screenWidth} * scale.across);
    for (std::size_t y = 0; y < vga::screenHeight; ++y) {
        const std::uint8_t* source = pixels.data() + y * vga::screenWidth;
        for (std::size_t x = 0; x < row.size(); ++x) {
            row[x] = source[x / scale.across];
        }
        for (std::uint32_t copy = 0; copy < scale.down; ++copy) {
            png_write_row(png, row.data());
        }
    }
}

bool writePng(OutputFile& file, const Vga::VideoMemory& pixels, const Vga::Dac& dac,
              std::uint32_t frame, std::string_view program, PngScale scale, std::string& error) {
    // Made before the longjmp point, so that no destructor is skipped.
    std::vector<png_byte> row;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, failQuietly, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        error = "out of memory for a PNG";
        return false;
    }
    std::string comment = "frame " + std::to_string(frame) + " of " + assets::showTitle() +
                          ", written by " + std::string(program);
    // libpng reports failures by longjmp; nothing made between this point
    // and the end of the write owns a destructor.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        file.failWithErrno();
        error = file.error();
        return false;
    }
    png_init_io(png, file.stream());
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, vga::screenWidth * scale.across, vga::screenHeight * scale.down, 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::array<png_color, vga::dacEntries> palette{};
    for (std::size_t entry = 0; entry < palette.size(); ++entry) {
        const Rgb8 c = dacColour(dac, entry);
        palette[entry] = {c.red, c.green, c.blue};
    }
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (scale.across == 1 && scale.down == 1) {
        png_set_pHYs(png, info, pixelsPerUnitAcross, pixelsPerUnitDown, PNG_RESOLUTION_UNKNOWN);
    }
    png_text text{};
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = const_cast<char*>("Comment");
    text.text = comment.data();
    png_set_text(png, info, &text, 1);
    png_write_info(png, info);
    writeRows(png, pixels, scale, row);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (!file.close()) {
        error = file.error();
        return false;
    }
    return true;
}

} // namespace

bool writeIndexedPng(OutputFile& file, const Vga::VideoMemory& pixels, const Vga::Dac& dac,
                     std::uint32_t frame, std::string_view program, std::string& error) {
    return writePng(file, pixels, dac, frame, program, PngScale{}, error);
}

bool writeIndexedPng(const std::filesystem::path& path, const Vga::VideoMemory& pixels,
                     const Vga::Dac& dac, std::uint32_t frame, std::string_view program,
                     std::string& error) {
    return writeScaledIndexedPng(path, pixels, dac, frame, program, PngScale{}, error);
}

bool writeScaledIndexedPng(const std::filesystem::path& path, const Vga::VideoMemory& pixels,
                           const Vga::Dac& dac, std::uint32_t frame, std::string_view program,
                           PngScale scale, std::string& error) {
    OutputFile file; // removed again unless the picture is complete
    if (!file.open(path)) {
        error = file.error();
        return false;
    }
    return writePng(file, pixels, dac, frame, program, scale, error);
}
