#include "tools/intro-make/indexedPng.h"

#include <string_view>

#include "tools/intro-make/zipDeflate.h"

namespace maker {

namespace {

constexpr std::array<std::uint8_t, 8> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t bitDepth = 8;
constexpr std::uint8_t indexedColourType = 3;
constexpr std::uint8_t noFilter = 0;

void put32(assetc::Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void putChunk(assetc::Bytes& out, std::string_view type, const assetc::Bytes& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    assetc::Bytes checked(type.begin(), type.end());
    checked.insert(checked.end(), data.begin(), data.end());
    out.insert(out.end(), checked.begin(), checked.end());
    put32(out, assetc::crc32(checked));
}

} // namespace

assetc::Bytes indexedPng(const IndexedPicture& picture) {
    assetc::Bytes png(signature.begin(), signature.end());
    assetc::Bytes header;
    put32(header, picture.width);
    put32(header, picture.height);
    header.insert(header.end(), {bitDepth, indexedColourType, 0, 0, 0}); // deflate, no interlace
    putChunk(png, "IHDR", header);
    assetc::Bytes palette;
    for (const auto& colour : picture.colours) {
        palette.insert(palette.end(), colour.begin(), colour.end());
    }
    putChunk(png, "PLTE", palette);
    assetc::Bytes rows;
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        const auto row = picture.indices.begin() + static_cast<long>(y * picture.width);
        rows.push_back(noFilter);
        rows.insert(rows.end(), row, row + static_cast<long>(picture.width));
    }
    putChunk(png, "IDAT", zlibStream(rows));
    putChunk(png, "IEND", {});
    return png;
}

} // namespace maker
