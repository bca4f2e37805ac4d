// Our own deflate (the release kit's) against zlib's slowest level, file by
// file: the sizes and the time each takes, a plain program rather than a
// Google Benchmark since its figure is bytes more than time.
//
// Usage: deflateSizes FILE...
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/intro-make/zipDeflate.h"

namespace {

constexpr char usage[] = "usage: deflateSizes FILE...\n"
                         "\n"
                         "For each file: its size, our deflate's and zlib -9's (raw, no header),\n"
                         "ours over zlib's, and the milliseconds each took.\n";

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

std::size_t zlibBestRawSize(const assetc::Bytes& bytes) {
    z_stream stream{};
    constexpr int rawWindow = -15, memoryLevel = 8;
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, rawWindow, memoryLevel,
                 Z_DEFAULT_STRATEGY);
    assetc::Bytes out(deflateBound(&stream, static_cast<uLong>(bytes.size())));
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    deflateEnd(&stream);
    return stream.total_out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        std::fputs(usage, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    std::printf("| file | bytes | ours | zlib -9 | ours / zlib | ours ms | zlib ms |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|\n");
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "deflateSizes: cannot read %s\n", argv[i]);
            return 1;
        }
        const assetc::Bytes bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
        auto start = std::chrono::steady_clock::now();
        const std::size_t ours = maker::deflateRaw(bytes).size();
        const double oursMs = millisecondsSince(start);
        start = std::chrono::steady_clock::now();
        const std::size_t zlib = zlibBestRawSize(bytes);
        const double zlibMs = millisecondsSince(start);
        std::printf("| %s | %zu | %zu | %zu | %.4f | %.1f | %.1f |\n", argv[i], bytes.size(), ours,
                    zlib, static_cast<double>(ours) / static_cast<double>(zlib), oursMs, zlibMs);
    }
    return 0;
}
