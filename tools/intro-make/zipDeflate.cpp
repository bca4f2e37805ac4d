#include "tools/intro-make/zipDeflate.h"

#include <algorithm>
#include <array>
#include <vector>

namespace maker {

namespace {

constexpr std::size_t windowSize = 32768;
constexpr std::size_t windowMask = windowSize - 1;
constexpr std::size_t minMatch = 3, maxMatch = 258;
constexpr int hashBits = 15;
constexpr std::size_t hashSize = std::size_t{1} << hashBits;
// How hard the matcher looks: chains this long, a quarter of it past a
// match already good, and no further than a match of the longest length.
constexpr int maxChain = 4096;
constexpr std::size_t goodMatch = 32;
// A match of three bytes this far back costs more bits than its literals.
constexpr std::size_t tooFarForShortest = 4096;
// Symbols a block gathers before its codes are made for it.
constexpr std::size_t blockSymbols = 16384;

constexpr std::size_t literalCodes = 286, distanceCodes = 30, lengthCodeCodes = 19;
constexpr std::uint16_t endOfBlock = 256, firstLengthCode = 257;
constexpr std::size_t maxCodeBits = 15, maxLengthCodeBits = 7;
constexpr std::size_t storedMax = 0xFFFF;

// The block types of a block's header.
constexpr std::uint32_t storedType = 0, fixedType = 1, dynamicType = 2;

// The lengths 3..258 as codes 257..285 with extra bits.
constexpr std::array<std::uint16_t, 29> lengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                      15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                      67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> lengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> distanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> distanceExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                        4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                        9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order a dynamic block's header gives the code-length code's lengths.
constexpr std::array<std::uint8_t, lengthCodeCodes> lengthCodeOrder = {
    16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
// The code-length code's repeats: the last length 3-6 times, zeros 3-10
// and 11-138 times.
constexpr std::uint8_t repeatLast = 16, repeatZeros = 17, repeatManyZeros = 18;
constexpr std::size_t shortestRepeat = 3, longestRepeatLast = 6, fewestManyZeros = 11,
                      mostManyZeros = 138;

// A literal (distance 0, the byte in `length`) or a match of `length`
// bytes `distance` back.
struct Symbol {
    std::uint16_t length;
    std::uint16_t distance;
};

std::size_t lengthCodeIndex(std::size_t length) {
    return static_cast<std::size_t>(std::upper_bound(lengthBase.begin(), lengthBase.end(), length) -
                                    lengthBase.begin()) -
           1;
}

std::size_t distanceCodeIndex(std::size_t distance) {
    return static_cast<std::size_t>(
               std::upper_bound(distanceBase.begin(), distanceBase.end(), distance) -
               distanceBase.begin()) -
           1;
}

class BitWriter {
public:
    explicit BitWriter(assetc::Bytes& out) : out_(out) {}

    // The value's low `count` bits, lowest first.
    void put(std::uint32_t value, std::uint32_t count) {
        bits_ |= (std::uint64_t{value} & ((std::uint64_t{1} << count) - 1)) << filled_;
        filled_ += count;
        while (filled_ >= 8) {
            out_.push_back(static_cast<std::uint8_t>(bits_));
            bits_ >>= 8;
            filled_ -= 8;
        }
    }
    void padToByte() {
        if (filled_ > 0) {
            put(0, 8 - filled_);
        }
    }
    std::uint32_t pendingBits() const { return filled_; }
    assetc::Bytes& bytes() { return out_; }

private:
    assetc::Bytes& out_;
    std::uint64_t bits_ = 0;
    std::uint32_t filled_ = 0;
};

// A Huffman code by its lengths, and each code's bits in the order the
// stream sends them (the code's first bit lowest).
struct Code {
    std::vector<std::uint8_t> lengths;
    std::vector<std::uint16_t> bits;
};

std::uint16_t reversed(std::uint32_t code, std::uint8_t length) {
    std::uint32_t out = 0;
    for (std::uint8_t i = 0; i < length; ++i) {
        out = out << 1 | ((code >> i) & 1);
    }
    return static_cast<std::uint16_t>(out);
}

// The canonical code of these lengths: shorter codes first, and among
// codes of one length, the lower symbol first.
Code canonicalCode(std::vector<std::uint8_t> lengths) {
    std::array<std::uint32_t, maxCodeBits + 2> perLength{}, next{};
    for (const std::uint8_t length : lengths) {
        ++perLength[length];
    }
    perLength[0] = 0;
    std::uint32_t code = 0;
    for (std::size_t bits = 1; bits <= maxCodeBits; ++bits) {
        code = (code + perLength[bits - 1]) << 1;
        next[bits] = code;
    }
    Code out{std::move(lengths), {}};
    out.bits.resize(out.lengths.size());
    for (std::size_t symbol = 0; symbol < out.lengths.size(); ++symbol) {
        const std::uint8_t length = out.lengths[symbol];
        if (length != 0) {
            out.bits[symbol] = reversed(next[length]++, length);
        }
    }
    return out;
}

// The lengths of an optimal prefix code no longer than `limit` bits, by
// package-merge: a symbol's length is how often it stands among the
// 2n - 2 cheapest items of the last level. With fewer than two symbols
// used, two codes of one bit, so that every code is complete.
std::vector<std::uint8_t> limitedLengths(const std::vector<std::uint32_t>& counts,
                                         std::size_t limit) {
    std::vector<std::uint8_t> lengths(counts.size(), 0);
    std::vector<std::uint16_t> used;
    for (std::size_t symbol = 0; symbol < counts.size(); ++symbol) {
        if (counts[symbol] != 0) {
            used.push_back(static_cast<std::uint16_t>(symbol));
        }
    }
    if (used.size() < 2) {
        const std::size_t partner = used.empty() || used[0] != 0 ? 0 : 1;
        lengths[partner] = 1;
        lengths[used.empty() ? 1 : used[0]] = 1;
        return lengths;
    }
    std::stable_sort(used.begin(), used.end(),
                     [&](std::uint16_t a, std::uint16_t b) { return counts[a] < counts[b]; });
    // Items: the leaves first (one a used symbol), then packages of two.
    struct Item {
        std::uint64_t weight;
        int left, right; // for a package; -1 for a leaf
    };
    std::vector<Item> items;
    for (const std::uint16_t symbol : used) {
        items.push_back({counts[symbol], -1, -1});
    }
    const int leaves = static_cast<int>(used.size());
    std::vector<int> level(static_cast<std::size_t>(leaves));
    for (int i = 0; i < leaves; ++i) {
        level[static_cast<std::size_t>(i)] = i;
    }
    for (std::size_t depth = 1; depth < limit; ++depth) {
        std::vector<int> packages;
        for (std::size_t i = 0; i + 1 < level.size(); i += 2) {
            packages.push_back(static_cast<int>(items.size()));
            items.push_back({items[static_cast<std::size_t>(level[i])].weight +
                                 items[static_cast<std::size_t>(level[i + 1])].weight,
                             level[i], level[i + 1]});
        }
        std::vector<int> merged;
        std::size_t leaf = 0, package = 0;
        while (leaf < static_cast<std::size_t>(leaves) || package < packages.size()) {
            const bool takeLeaf =
                package == packages.size() ||
                (leaf < static_cast<std::size_t>(leaves) &&
                 items[leaf].weight <= items[static_cast<std::size_t>(packages[package])].weight);
            merged.push_back(takeLeaf ? static_cast<int>(leaf++) : packages[package++]);
        }
        level = std::move(merged);
    }
    std::vector<int> open(level.begin(), level.begin() + 2 * (leaves - 1));
    while (!open.empty()) {
        const Item& item = items[static_cast<std::size_t>(open.back())];
        const int at = open.back();
        open.pop_back();
        if (item.left < 0) {
            ++lengths[used[static_cast<std::size_t>(at)]];
        } else {
            open.push_back(item.left);
            open.push_back(item.right);
        }
    }
    return lengths;
}

// The literal-and-length and distance codes' lengths one after the other,
// as the code-length code's symbols: a length, or a repeat and its count.
struct LengthSymbol {
    std::uint8_t symbol, repeat;
};

std::vector<LengthSymbol> runLengths(const std::vector<std::uint8_t>& lengths) {
    std::vector<LengthSymbol> out;
    for (std::size_t at = 0; at < lengths.size();) {
        const std::uint8_t length = lengths[at];
        std::size_t run = 1;
        while (at + run < lengths.size() && lengths[at + run] == length) {
            ++run;
        }
        at += run;
        if (length == 0) {
            for (; run >= fewestManyZeros; run -= std::min(run, mostManyZeros)) {
                out.push_back(
                    {repeatManyZeros, static_cast<std::uint8_t>(std::min(run, mostManyZeros))});
            }
            if (run >= shortestRepeat) {
                out.push_back({repeatZeros, static_cast<std::uint8_t>(run)});
                run = 0;
            }
        } else {
            out.push_back({length, 0});
            for (--run; run >= shortestRepeat; run -= std::min(run, longestRepeatLast)) {
                out.push_back(
                    {repeatLast, static_cast<std::uint8_t>(std::min(run, longestRepeatLast))});
            }
        }
        for (; run > 0; --run) {
            out.push_back({length, 0});
        }
    }
    return out;
}

std::uint32_t repeatExtraBits(std::uint8_t symbol) {
    return symbol == repeatLast ? 2 : symbol == repeatZeros ? 3 : symbol == repeatManyZeros ? 7 : 0;
}

std::uint32_t repeatBase(std::uint8_t symbol) {
    return static_cast<std::uint32_t>(symbol == repeatManyZeros ? fewestManyZeros : shortestRepeat);
}

// A block's symbols and the bytes they stand for.
struct Block {
    std::span<const Symbol> symbols;
    std::span<const std::uint8_t> bytes;
    bool last;
};

struct BlockCodes {
    Code literals, distances;
};

// The fixed codes' lengths: literals 0-143 in 8 bits, 144-255 in 9, the
// end and lengths 256-279 in 7, 280-287 in 8; every distance in 5.
BlockCodes fixedCodes() {
    constexpr std::size_t fixedLiteralCodes = 288, fixedDistanceCodes = 30;
    std::vector<std::uint8_t> literals(fixedLiteralCodes, 8);
    std::fill(literals.begin() + 144, literals.begin() + 256, 9);
    std::fill(literals.begin() + 256, literals.begin() + 280, 7);
    return {canonicalCode(std::move(literals)),
            canonicalCode(std::vector<std::uint8_t>(fixedDistanceCodes, 5))};
}

const BlockCodes& theFixedCodes() {
    static const BlockCodes codes = fixedCodes();
    return codes;
}

// The symbols' bits under these codes, the end of the block's included.
std::uint64_t symbolBits(const Block& block, const BlockCodes& codes) {
    std::uint64_t bits = codes.literals.lengths[endOfBlock];
    for (const Symbol& s : block.symbols) {
        if (s.distance == 0) {
            bits += codes.literals.lengths[s.length];
        } else {
            const std::size_t length = lengthCodeIndex(s.length);
            const std::size_t distance = distanceCodeIndex(s.distance);
            bits += std::uint32_t{codes.literals.lengths[firstLengthCode + length]} +
                    lengthExtra[length] + codes.distances.lengths[distance] +
                    distanceExtra[distance];
        }
    }
    return bits;
}

void putSymbols(BitWriter& out, const Block& block, const BlockCodes& codes) {
    const auto putCode = [&](const Code& code, std::size_t symbol) {
        out.put(code.bits[symbol], code.lengths[symbol]);
    };
    for (const Symbol& s : block.symbols) {
        if (s.distance == 0) {
            putCode(codes.literals, s.length);
            continue;
        }
        const std::size_t length = lengthCodeIndex(s.length);
        putCode(codes.literals, firstLengthCode + length);
        out.put(s.length - lengthBase[length], lengthExtra[length]);
        const std::size_t distance = distanceCodeIndex(s.distance);
        putCode(codes.distances, distance);
        out.put(s.distance - distanceBase[distance], distanceExtra[distance]);
    }
    putCode(codes.literals, endOfBlock);
}

// A dynamic block's own codes and the header that carries them.
struct DynamicBlock {
    BlockCodes codes;
    std::size_t literalCount, distanceCount, lengthCodeCount;
    std::vector<LengthSymbol> lengthSymbols;
    Code lengthCode;

    std::uint64_t headerBits() const {
        std::uint64_t bits = 5 + 5 + 4 + 3 * lengthCodeCount;
        for (const LengthSymbol& s : lengthSymbols) {
            bits += lengthCode.lengths[s.symbol] + repeatExtraBits(s.symbol);
        }
        return bits;
    }
};

DynamicBlock dynamicBlock(const Block& block) {
    std::vector<std::uint32_t> literals(literalCodes), distances(distanceCodes);
    ++literals[endOfBlock];
    for (const Symbol& s : block.symbols) {
        if (s.distance == 0) {
            ++literals[s.length];
        } else {
            ++literals[firstLengthCode + lengthCodeIndex(s.length)];
            ++distances[distanceCodeIndex(s.distance)];
        }
    }
    DynamicBlock out{{canonicalCode(limitedLengths(literals, maxCodeBits)),
                      canonicalCode(limitedLengths(distances, maxCodeBits))},
                     literalCodes,
                     distanceCodes,
                     lengthCodeCodes,
                     {},
                     {}};
    const auto& literalLengths = out.codes.literals.lengths;
    const auto& distanceLengths = out.codes.distances.lengths;
    while (out.literalCount > firstLengthCode && literalLengths[out.literalCount - 1] == 0) {
        --out.literalCount;
    }
    while (out.distanceCount > 1 && distanceLengths[out.distanceCount - 1] == 0) {
        --out.distanceCount;
    }
    std::vector<std::uint8_t> sent(literalLengths.begin(),
                                   literalLengths.begin() + static_cast<long>(out.literalCount));
    sent.insert(sent.end(), distanceLengths.begin(),
                distanceLengths.begin() + static_cast<long>(out.distanceCount));
    out.lengthSymbols = runLengths(sent);
    std::vector<std::uint32_t> lengthCounts(lengthCodeCodes);
    for (const LengthSymbol& s : out.lengthSymbols) {
        ++lengthCounts[s.symbol];
    }
    out.lengthCode = canonicalCode(limitedLengths(lengthCounts, maxLengthCodeBits));
    while (out.lengthCodeCount > 4 &&
           out.lengthCode.lengths[lengthCodeOrder[out.lengthCodeCount - 1]] == 0) {
        --out.lengthCodeCount;
    }
    return out;
}

void putDynamicHeader(BitWriter& out, const DynamicBlock& block) {
    out.put(static_cast<std::uint32_t>(block.literalCount - firstLengthCode), 5);
    out.put(static_cast<std::uint32_t>(block.distanceCount - 1), 5);
    out.put(static_cast<std::uint32_t>(block.lengthCodeCount - 4), 4);
    for (std::size_t i = 0; i < block.lengthCodeCount; ++i) {
        out.put(block.lengthCode.lengths[lengthCodeOrder[i]], 3);
    }
    for (const LengthSymbol& s : block.lengthSymbols) {
        out.put(block.lengthCode.bits[s.symbol], block.lengthCode.lengths[s.symbol]);
        if (repeatExtraBits(s.symbol) != 0) {
            out.put(s.repeat - repeatBase(s.symbol), repeatExtraBits(s.symbol));
        }
    }
}

// The bytes as stored blocks, each after its header's 3 bits, the byte's
// rest and 4 bytes of size.
std::uint64_t storedBits(const Block& block, std::uint32_t pendingBits) {
    const std::size_t pieces =
        std::max<std::size_t>(1, (block.bytes.size() + storedMax - 1) / storedMax);
    const std::uint32_t firstPad = (8 - (pendingBits + 3) % 8) % 8;
    return pieces * (3 + 32) + firstPad + (pieces - 1) * 5 + 8 * std::uint64_t{block.bytes.size()};
}

void putStored(BitWriter& out, const Block& block) {
    std::size_t at = 0;
    do {
        const std::size_t size = std::min(storedMax, block.bytes.size() - at);
        out.put(block.last && at + size == block.bytes.size() ? 1 : 0, 1);
        out.put(storedType, 2);
        out.padToByte();
        out.put(static_cast<std::uint32_t>(size), 16);
        out.put(static_cast<std::uint32_t>(~size & storedMax), 16);
        out.bytes().insert(out.bytes().end(), block.bytes.begin() + static_cast<long>(at),
                           block.bytes.begin() + static_cast<long>(at + size));
        at += size;
    } while (at < block.bytes.size());
}

// The block in whichever form takes fewest bits.
void putBlock(BitWriter& out, const Block& block) {
    const DynamicBlock dynamic = dynamicBlock(block);
    const std::uint64_t dynamicBits = 3 + dynamic.headerBits() + symbolBits(block, dynamic.codes);
    const std::uint64_t fixedBits = 3 + symbolBits(block, theFixedCodes());
    if (storedBits(block, out.pendingBits()) < std::min(fixedBits, dynamicBits)) {
        putStored(out, block);
        return;
    }
    out.put(block.last ? 1 : 0, 1);
    if (fixedBits <= dynamicBits) {
        out.put(fixedType, 2);
        putSymbols(out, block, theFixedCodes());
        return;
    }
    out.put(dynamicType, 2);
    putDynamicHeader(out, dynamic);
    putSymbols(out, block, dynamic.codes);
}

// The longest earlier match of the bytes at each position, through chains
// of the positions whose next three bytes hash alike.
class Matcher {
public:
    explicit Matcher(std::span<const std::uint8_t> bytes)
        : bytes_(bytes), head_(hashSize, -1), previous_(windowSize, -1) {}

    // Puts the position in its chain (where three bytes follow it).
    void insert(std::size_t at) {
        if (at + minMatch > bytes_.size()) {
            return;
        }
        const std::size_t hash = hashAt(at);
        previous_[at & windowMask] = head_[hash];
        head_[hash] = static_cast<long>(at);
    }

    // The best match at `at` (just inserted) longer than `better`, or one
    // of length 0.
    Symbol longestAfter(std::size_t at, std::size_t better) const {
        const std::size_t longest = std::min(maxMatch, bytes_.size() - at);
        Symbol best{0, 0};
        if (longest < minMatch) {
            return best;
        }
        std::size_t bestLength = std::max(better, minMatch - 1);
        if (bestLength >= longest) {
            return best;
        }
        int chain = better >= goodMatch ? maxChain / 4 : maxChain;
        const long oldest = static_cast<long>(at) - static_cast<long>(windowSize);
        for (long candidate = previous_[at & windowMask];
             candidate >= 0 && candidate > oldest && chain-- > 0;
             candidate = previous_[static_cast<std::size_t>(candidate) & windowMask]) {
            const auto from = static_cast<std::size_t>(candidate);
            if (bytes_[from + bestLength] != bytes_[at + bestLength] ||
                bytes_[from] != bytes_[at]) {
                continue;
            }
            std::size_t length = 0;
            while (length < longest && bytes_[from + length] == bytes_[at + length]) {
                ++length;
            }
            if (length > bestLength) {
                bestLength = length;
                best = {static_cast<std::uint16_t>(length), static_cast<std::uint16_t>(at - from)};
                if (length == longest) {
                    break;
                }
            }
        }
        if (best.length == minMatch && best.distance > tooFarForShortest) {
            return {0, 0};
        }
        return best;
    }

private:
    std::size_t hashAt(std::size_t at) const {
        return ((std::size_t{bytes_[at]} << 10) ^ (std::size_t{bytes_[at + 1]} << 5) ^
                bytes_[at + 2]) &
               (hashSize - 1);
    }

    std::span<const std::uint8_t> bytes_;
    std::vector<long> head_, previous_;
};

// The bytes as literals and matches, gathered into blocks written as they
// fill.
class BlockGatherer {
public:
    BlockGatherer(std::span<const std::uint8_t> bytes, BitWriter& out) : bytes_(bytes), out_(out) {}

    void literal(std::size_t at) { add({bytes_[at], 0}, 1); }
    void match(Symbol symbol) { add(symbol, symbol.length); }
    void finish() { flush(true); }

private:
    void add(Symbol symbol, std::size_t covers) {
        if (symbols_.size() == blockSymbols) {
            flush(false);
        }
        symbols_.push_back(symbol);
        covered_ += covers;
    }
    void flush(bool last) {
        putBlock(out_, {symbols_, bytes_.subspan(blockStart_, covered_ - blockStart_), last});
        symbols_.clear();
        blockStart_ = covered_;
    }

    std::span<const std::uint8_t> bytes_;
    BitWriter& out_;
    std::vector<Symbol> symbols_;
    std::size_t blockStart_ = 0, covered_ = 0;
};

constexpr std::uint32_t adlerModulus = 65521;

std::uint32_t adler32(std::span<const std::uint8_t> bytes) {
    std::uint32_t low = 1, high = 0;
    for (const std::uint8_t byte : bytes) {
        low = (low + byte) % adlerModulus;
        high = (high + low) % adlerModulus;
    }
    return high << 16 | low;
}

} // namespace

assetc::Bytes deflateRaw(std::span<const std::uint8_t> bytes) {
    assetc::Bytes out;
    BitWriter writer(out);
    BlockGatherer blocks(bytes, writer);
    Matcher matcher(bytes);
    // Lazy matching: a match found at one position waits to see whether
    // the next position has a longer one, in which case the first byte
    // goes as a literal.
    Symbol waiting{0, 0};
    bool isWaiting = false;
    for (std::size_t at = 0; at < bytes.size();) {
        matcher.insert(at);
        const Symbol here = matcher.longestAfter(at, isWaiting ? waiting.length : 0);
        if (isWaiting && waiting.length >= minMatch && here.length <= waiting.length) {
            blocks.match(waiting);
            const std::size_t end = at - 1 + waiting.length;
            for (++at; at < end; ++at) {
                matcher.insert(at);
            }
            isWaiting = false;
            continue;
        }
        if (isWaiting) {
            blocks.literal(at - 1);
        }
        waiting = here;
        isWaiting = true;
        ++at;
    }
    if (isWaiting) {
        blocks.literal(bytes.size() - 1);
    }
    blocks.finish();
    writer.padToByte();
    return out;
}

assetc::Bytes zlibStream(std::span<const std::uint8_t> bytes) {
    // Deflate with a 32 kB window, no dictionary, the slowest level (check
    // bits making 0x78DA a multiple of 31).
    assetc::Bytes out = {0x78, 0xDA};
    const assetc::Bytes deflated = deflateRaw(bytes);
    out.insert(out.end(), deflated.begin(), deflated.end());
    const std::uint32_t check = adler32(bytes);
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(check >> shift));
    }
    return out;
}

} // namespace maker
