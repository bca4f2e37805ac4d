// A 16-bit mono PCM WAV file written as the samples come: the header's
// sizes are filled in when the file is closed. Shared by the recorder and
// the module player, with the sample rates their --rate option takes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

inline constexpr std::uint32_t defaultWavRateHz = 48000;
// The resampler's range is far wider; these are the rates a WAV is heard at.
inline constexpr std::uint32_t minWavRateHz = 8000;
inline constexpr std::uint32_t maxWavRateHz = 192000;

// A --rate value: Hz from minWavRateHz to maxWavRateHz, or "native" for the
// chip's own rate; for any other text nothing, with the reason in `error`.
std::optional<std::uint32_t> parseWavRate(const std::string& text, std::string& error);

// The two options of a tool that writes a WAV file: --wav FILE and
// --rate HZ|native, which means nothing without --wav.
struct WavOptions {
    std::optional<std::filesystem::path> file;
    std::uint32_t rateHz = defaultWavRateHz; // the chip's own 49716 for "native"
    bool rateGiven = false;

    static bool isOption(const std::string& arg) { return arg == "--wav" || arg == "--rate"; }
    // Takes the value of --wav or --rate; false, with the reason in `error`,
    // for a bad rate.
    bool take(const std::string& arg, const std::string& value, std::string& error);
    // After the whole command line: false, with the reason in `error`, for a
    // rate without a file. fileName is the usage's name for the file.
    bool complete(const char* fileName, std::string& error) const;
};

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
