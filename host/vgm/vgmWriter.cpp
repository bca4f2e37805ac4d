#include "host/vgm/vgmWriter.h"


namespace {

constexpr std::uint8_t writeYm3812 = 0x5A;
constexpr std::uint8_t waitSamples = 0x61; // then a u16 count
constexpr std::uint8_t waitShort = 0x70;   // 0x7n waits n + 1 samples
constexpr std::uint8_t endOfData = 0x66;
constexpr std::uint32_t longestWait = 0xFFFF;
constexpr std::uint32_t longestShortWait = 16;

constexpr std::uint32_t identField = 0x00;
constexpr std::uint32_t ident = 0x206D6756; // "Vgm "
constexpr std::uint32_t versionField = 0x08;
constexpr std::uint32_t version = 0x151; // the first with the YM3812 clock field
constexpr std::uint32_t endOffsetField = 0x04;
constexpr std::uint32_t totalSamplesField = 0x18;
constexpr std::uint32_t dataOffsetField = 0x34;
constexpr std::uint32_t ym3812ClockField = 0x50;
constexpr std::uint32_t ym3812Clock = 3579545;

void putU32(std::vector<std::uint8_t>& bytes, std::uint32_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::uint32_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

} // namespace

void VgmWriter::waitUntil(std::uint32_t sample) {
    while (sample > sample_) {
        const std::uint32_t gap = sample - sample_;
        if (gap <= longestShortWait) {
            data_.push_back(static_cast<std::uint8_t>(waitShort + gap - 1));
            sample_ = sample;
        } else {
            const std::uint32_t n = gap < longestWait ? gap : longestWait;
            data_.push_back(waitSamples);
            data_.push_back(static_cast<std::uint8_t>(n & 0xFF));
            data_.push_back(static_cast<std::uint8_t>(n >> 8));
            sample_ += n;
        }
    }
}

void VgmWriter::write(std::uint32_t sample, std::uint8_t reg, std::uint8_t value) {
    waitUntil(sample);
    data_.push_back(writeYm3812);
    data_.push_back(reg);
    data_.push_back(value);
}

std::vector<std::uint8_t> VgmWriter::finish(std::uint32_t endSample) {
    waitUntil(endSample);
    data_.push_back(endOfData);
    const auto size = static_cast<std::uint32_t>(data_.size());
    putU32(data_, identField, ident);
    putU32(data_, endOffsetField, size - endOffsetField);
    putU32(data_, versionField, version);
    putU32(data_, totalSamplesField, sample_);
    putU32(data_, dataOffsetField, headerBytes - dataOffsetField);
    putU32(data_, ym3812ClockField, ym3812Clock);
    return data_;
}
