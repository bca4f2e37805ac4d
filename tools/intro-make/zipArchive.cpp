#include "tools/intro-make/zipArchive.h"

#include "tools/intro-make/zipDeflate.h"

namespace maker {

namespace {

constexpr std::uint32_t localHeaderMark = 0x04034B50;
constexpr std::uint32_t centralHeaderMark = 0x02014B50;
constexpr std::uint32_t endRecordMark = 0x06054B50;
// Version 2.0 (deflate) made on MS-DOS, so readers take no Unix modes.
constexpr std::uint16_t zipVersion = 20;
constexpr std::uint16_t storedMethod = 0;
constexpr std::uint16_t deflatedMethod = 8;
// 1 January 1980 00:00, the first day a zip's DOS date can hold.
constexpr std::uint16_t fixedTime = 0;
constexpr std::uint16_t fixedDate = (1 << 5) | 1;

void put16(assetc::Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void put32(assetc::Bytes& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// The fields a local header and its central-directory record share.
struct EntryFields {
    std::uint16_t method;
    std::uint32_t crc, packedSize, size;
    std::uint16_t nameLength;
};

void putShared(assetc::Bytes& out, const EntryFields& fields) {
    put16(out, 0); // flags: plain ASCII names, sizes in the header
    put16(out, fields.method);
    put16(out, fixedTime);
    put16(out, fixedDate);
    put32(out, fields.crc);
    put32(out, fields.packedSize);
    put32(out, fields.size);
    put16(out, fields.nameLength);
    put16(out, 0); // no extra field
}

} // namespace

assetc::Bytes zipArchive(const std::vector<ArchiveEntry>& entries) {
    assetc::Bytes archive, directory;
    for (const ArchiveEntry& entry : entries) {
        const assetc::Bytes deflated = deflateRaw(entry.bytes);
        const bool store = deflated.size() >= entry.bytes.size();
        const assetc::Bytes& data = store ? entry.bytes : deflated;
        const EntryFields fields{store ? storedMethod : deflatedMethod, assetc::crc32(entry.bytes),
                                 static_cast<std::uint32_t>(data.size()),
                                 static_cast<std::uint32_t>(entry.bytes.size()),
                                 static_cast<std::uint16_t>(entry.name.size())};
        const auto localAt = static_cast<std::uint32_t>(archive.size());
        put32(archive, localHeaderMark);
        put16(archive, zipVersion);
        putShared(archive, fields);
        archive.insert(archive.end(), entry.name.begin(), entry.name.end());
        archive.insert(archive.end(), data.begin(), data.end());

        put32(directory, centralHeaderMark);
        put16(directory, zipVersion); // made by
        put16(directory, zipVersion); // needed
        putShared(directory, fields);
        put16(directory, 0); // no comment
        put16(directory, 0); // disk 0
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, localAt);
        directory.insert(directory.end(), entry.name.begin(), entry.name.end());
    }
    const auto directoryAt = static_cast<std::uint32_t>(archive.size());
    archive.insert(archive.end(), directory.begin(), directory.end());
    put32(archive, endRecordMark);
    put16(archive, 0); // this disk
    put16(archive, 0); // the directory's disk
    put16(archive, static_cast<std::uint32_t>(entries.size()));
    put16(archive, static_cast<std::uint32_t>(entries.size()));
    put32(archive, static_cast<std::uint32_t>(directory.size()));
    put32(archive, directoryAt);
    put16(archive, 0); // no comment
    return archive;
}

} // namespace maker
