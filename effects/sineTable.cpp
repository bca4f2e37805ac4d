// The table is defined by the integer rotation itself, rounding errors
// included: entry k is the point (1, 0) turned k + 1 times by the angle
// atan(201 / 32767), with every step floored by an arithmetic shift. The
// step is a hair short of a 1024th of a turn and the radius shrinks by about
// 1.2 % along the table; the show's motions carry both.
#include "effects/sineTable.h"

namespace {

constexpr i32 one = 65536;         // 1.0 in 16.16
constexpr i32 rotationCos = 32767; // the step's cosine and sine, in 1.15
constexpr i32 rotationSin = 201;
constexpr int rotationShift = 15;

// Eight bytes an entry, the cosine first: the table's own byte layout.
struct SineEntry {
    i32 cosine; // 16.16
    i32 sine;   // 16.16
};
SineEntry sineTable[sineEntries];

} // namespace

void buildSineTable() {
    i32 c = one;
    i32 s = 0;
    for (u16 entry = 0; entry < sineEntries; ++entry) {
        // Both products stay inside 32 bits over all 1024 steps, and >> on a
        // negative value floors, which the table depends on.
        const i32 nextC = (c * rotationCos - s * rotationSin) >> rotationShift;
        const i32 nextS = (s * rotationCos + c * rotationSin) >> rotationShift;
        sineTable[entry] = {nextC, nextS};
        c = nextC;
        s = nextS;
    }
}

i32 cosineAt(u16 sineOffset) { return sineTable[sineOffset / sineEntryBytes].cosine; }

i32 sineAt(u16 sineOffset) { return sineTable[sineOffset / sineEntryBytes].sine; }
