// What the music tests share: small modules built in place, a player on a
// fresh emulated PC with its trace on, and the OPL2 register writes read
// back out of that trace.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "assets/amdLayout.h"
#include "host/pc/emulatedPc.h"
#include "music/oplVoice.h"
#include "music/playerControl.h"
#include "music/playerState.h"
#include "music/rowSequencer.h"

namespace musicTest {

using Bytes = std::vector<std::uint8_t>;

struct Event {
    int note = 0, octave = 0, instrument = 0, command = 0, param = 0;
};

inline Bytes eventBytes(const Event& e) {
    const int w = e.command | e.instrument << 4 | e.octave << 9 | e.note << 12;
    return {static_cast<std::uint8_t>(e.param), static_cast<std::uint8_t>(w & 0xFF),
            static_cast<std::uint8_t>(w >> 8)};
}

// A track's packed rows from the rows that carry events; the rest are runs.
inline Bytes packRows(const std::map<int, Event>& rows) {
    Bytes packed;
    int row = 0;
    for (const auto& [at, e] : rows) {
        if (at > row) {
            packed.push_back(static_cast<std::uint8_t>(0x80 | (at - row)));
        }
        const Bytes b = eventBytes(e);
        packed.insert(packed.end(), b.begin(), b.end());
        row = at + 1;
    }
    if (row < 64) {
        packed.push_back(static_cast<std::uint8_t>(0x80 | (64 - row)));
    }
    return packed;
}

using Instrument = std::array<std::uint8_t, 11>;

// Modulator level 0x10 with key-scale bits 0x40, carrier level 0x0A with
// key-scale bits 0x80; connection as given.
inline Instrument testInstrument(bool additive) {
    return {0x01,
            0x50,
            0xF5,
            0x77,
            0x01,
            0x02,
            0x8A,
            0xF6,
            0x78,
            0x02,
            static_cast<std::uint8_t>(0x0A | (additive ? 1 : 0))};
}

struct Track {
    int number;
    Bytes rows;
};

struct ModulePlan {
    std::vector<int> orders = {0};
    std::vector<std::array<int, 9>> patterns = {{0, 0, 0, 0, 0, 0, 0, 0, 0}};
    std::vector<Track> tracks = {{0, {0xC0}}};
    std::map<int, Instrument> instruments = {{1, testInstrument(true)}, {2, testInstrument(false)}};
};

inline Bytes buildModule(const ModulePlan& plan) {
    using namespace amdLayout;
    Bytes m(trackCountOffset(static_cast<std::uint32_t>(plan.patterns.size())), 0);
    for (const auto& [k, data] : plan.instruments) {
        std::copy(data.begin(), data.end(), m.begin() + instrumentDataOffset(static_cast<u8>(k)));
    }
    m[songLengthOffset] = static_cast<std::uint8_t>(plan.orders.size());
    m[lastPatternOffset] = static_cast<std::uint8_t>(plan.patterns.size() - 1);
    for (std::size_t i = 0; i < plan.orders.size(); ++i) {
        m[ordersOffset + i] = static_cast<std::uint8_t>(plan.orders[i]);
    }
    std::copy(std::begin(signature), std::end(signature), m.begin() + signatureOffset);
    m[versionOffset] = version;
    auto putU16 = [&m](std::size_t at, int v) {
        m[at] = static_cast<std::uint8_t>(v & 0xFF);
        m[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    for (std::size_t p = 0; p < plan.patterns.size(); ++p) {
        for (std::size_t c = 0; c < 9; ++c) {
            putU16(patternTableOffset + p * patternBytes + 2 * c, plan.patterns[p][c]);
        }
    }
    m.resize(m.size() + 2);
    putU16(m.size() - 2, static_cast<int>(plan.tracks.size()));
    for (const Track& t : plan.tracks) {
        m.resize(m.size() + 2);
        putU16(m.size() - 2, t.number);
        m.insert(m.end(), t.rows.begin(), t.rows.end());
    }
    return m;
}

// One register write as the ports saw it, with the status reads that
// followed its index and its value.
struct OplWrite {
    int reg, value;
    int readsAfterIndex = 0, readsAfterValue = 0;
    bool operator==(const OplWrite&) const = default;
};

inline std::vector<OplWrite> oplWrites(const std::vector<MachineEvent>& trace,
                                       std::size_t from = 0) {
    std::vector<OplWrite> writes;
    int index = -1;
    int reads = 0;
    bool valueSeen = false;
    for (std::size_t i = from; i < trace.size(); ++i) {
        const MachineEvent& e = trace[i];
        if (e.kind == MachineEventKind::portWrite && e.port == 0x388) {
            if (valueSeen) {
                writes.back().readsAfterValue = reads;
            }
            index = static_cast<int>(e.value);
            reads = 0;
            valueSeen = false;
        } else if (e.kind == MachineEventKind::portRead && e.port == 0x388) {
            ++reads;
        } else if (e.kind == MachineEventKind::portWrite && e.port == 0x389) {
            writes.push_back({index, static_cast<int>(e.value), reads, 0});
            reads = 0;
            valueSeen = true;
        }
    }
    if (valueSeen) {
        writes.back().readsAfterValue = reads;
    }
    return writes;
}

struct RegValue {
    int reg, value;
    bool operator==(const RegValue&) const = default;
};

inline std::vector<RegValue> regValues(const std::vector<OplWrite>& writes) {
    std::vector<RegValue> out;
    for (const OplWrite& w : writes) {
        out.push_back({w.reg, w.value});
    }
    return out;
}

// The pitches written to a channel, from its 0xA0/0xB0 pairs, on the
// linear scale block x 344 + F-number - 342.
inline std::vector<int> pitchesWritten(const std::vector<OplWrite>& writes, int channel) {
    std::vector<int> pitches;
    int low = -1;
    for (const OplWrite& w : writes) {
        if (w.reg == 0xA0 + channel) {
            low = w.value;
        } else if (w.reg == 0xB0 + channel && low >= 0 && (w.value & 0x20) != 0) {
            const int fnum = low | (w.value & 3) << 8;
            pitches.push_back(((w.value >> 2) & 7) * 344 + fnum - 342);
        }
    }
    return pitches;
}

// A fresh machine and player; the trace records from the start.
struct PlayerRig {
    std::vector<MachineEvent> trace;
    Bytes module;
    PlayerState state{};

    explicit PlayerRig(const ModulePlan& plan = {}, bool oplPresent = true)
        : module(buildModule(plan)) {
        resetEmulatedPc();
        resetPlayerVariables();
        emulatedPc().oplPresent = oplPresent;
        emulatedPc().trace = &trace;
    }
    // A test that stops half way leaves no queued writes or queueing for the next.
    ~PlayerRig() {
        sendOplWritesDirectly();
        emulatedPc().trace = nullptr;
    }

    void init(PlayMode mode = PlayMode::callerDriven) { playerInit(module.data(), state, mode); }
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            playerTick(module.data(), state);
        }
    }
    // The register writes from here on.
    std::size_t mark() const { return trace.size(); }
    std::vector<OplWrite> writesSince(std::size_t at) const { return oplWrites(trace, at); }
};

} // namespace musicTest
