#include "host/wav/wavFile.h"

#include <array>
#include <charconv>
#include <cstring>
#include <vector>

#include "host/pc/soundRender.h"

namespace {

constexpr std::size_t headerBytes = 44;
constexpr std::uint16_t pcmFormat = 1;
constexpr std::uint16_t channels = 1;
constexpr std::uint16_t bitsPerSample = 16;
constexpr std::uint16_t bytesPerFrame = channels * bitsPerSample / 8;
// The RIFF sizes are 32-bit; longer sound is cut at what they can count.
constexpr std::uint64_t maxDataBytes = 0xFFFFFFFFu - (headerBytes - 8);

using Header = std::array<std::uint8_t, headerBytes>;

void putU16le(std::uint8_t* at, std::uint16_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

void putU32le(std::uint8_t* at, std::uint32_t v) {
    putU16le(at, static_cast<std::uint16_t>(v));
    putU16le(at + 2, static_cast<std::uint16_t>(v >> 16));
}

Header wavHeader(std::uint32_t rateHz, std::uint32_t dataBytes) {
    Header h{};
    std::memcpy(&h[0], "RIFF", 4);
    putU32le(&h[4], static_cast<std::uint32_t>(headerBytes - 8) + dataBytes);
    std::memcpy(&h[8], "WAVEfmt ", 8);
    putU32le(&h[16], 16);
    putU16le(&h[20], pcmFormat);
    putU16le(&h[22], channels);
    putU32le(&h[24], rateHz);
    putU32le(&h[28], rateHz * bytesPerFrame);
    putU16le(&h[32], bytesPerFrame);
    putU16le(&h[34], bitsPerSample);
    std::memcpy(&h[36], "data", 4);
    putU32le(&h[40], dataBytes);
    return h;
}

} // namespace

std::optional<std::uint32_t> parseWavRate(const std::string& text, std::string& error) {
    if (text == "native") {
        return SoundRenderer::nativeRateHz;
    }
    std::uint32_t rate = 0;
    const char* end = text.data() + text.size();
    const auto [at, failure] = std::from_chars(text.data(), end, rate);
    if (text.empty() || failure != std::errc() || at != end || rate < minWavRateHz || rate > maxWavRateHz) {
        error = "--rate takes a rate in Hz from 8000 to 192000, or native, not \"" + text + "\"";
        return std::nullopt;
    }
    return rate;
}

bool WavOptions::take(const std::string& arg, const std::string& value, std::string& error) {
    if (arg == "--wav") {
        file = value;
        return true;
    }
    rateGiven = true;
    const auto rate = parseWavRate(value, error);
    if (rate) {
        rateHz = *rate;
    }
    return rate.has_value();
}

bool WavOptions::complete(const char* fileName, std::string& error) const {
    if (rateGiven && !file) {
        error = std::string("--rate needs --wav ") + fileName + " to say where the sound goes";
        return false;
    }
    return true;
}

WavWriter::~WavWriter() {
    if (file_ != nullptr) {
        close();
    }
}

bool WavWriter::open(const std::filesystem::path& path, std::uint32_t rateHz, std::string& error) {
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        error = "cannot write " + path.string();
        return false;
    }
    rateHz_ = rateHz;
    const Header header = wavHeader(rateHz, 0);
    failed_ = std::fwrite(header.data(), 1, header.size(), file_) != header.size();
    return true;
}

bool WavWriter::append(std::span<const std::int16_t> samples) {
    const std::uint64_t room = (maxDataBytes - dataBytes_) / bytesPerFrame;
    const std::size_t count = samples.size() < room ? samples.size() : static_cast<std::size_t>(room);
    if (count == 0) {
        return !failed_; // nothing to write; an empty buffer's data may be null
    }
    std::vector<std::uint8_t> bytes(count * bytesPerFrame);
    for (std::size_t i = 0; i < count; ++i) {
        putU16le(&bytes[i * bytesPerFrame], static_cast<std::uint16_t>(samples[i]));
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        failed_ = true;
    }
    dataBytes_ += bytes.size();
    return !failed_;
}

bool WavWriter::close() {
    const Header header = wavHeader(rateHz_, static_cast<std::uint32_t>(dataBytes_));
    if (std::fseek(file_, 0, SEEK_SET) != 0 ||
        std::fwrite(header.data(), 1, header.size(), file_) != header.size()) {
        failed_ = true;
    }
    if (std::fclose(file_) != 0) {
        failed_ = true;
    }
    file_ = nullptr;
    return !failed_;
}
