// A 16-bit mono PCM WAV file written as the samples come: the header's
// sizes are filled in when the file is closed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // False, with the reason in `error`, when the file cannot be made.
    bool open(const std::filesystem::path& path, std::uint32_t rateHz, std::string& error);
    bool append(std::span<const std::int16_t> samples);
    // Writes the sizes into the header; false when any write failed.
    bool close();

private:
    std::FILE* file_ = nullptr;
    std::uint32_t rateHz_ = 0;
    std::uint64_t dataBytes_ = 0;
    bool failed_ = false;
};
