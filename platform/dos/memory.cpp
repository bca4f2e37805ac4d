// memcpy, memmove and memset for the DOS program: string instructions,
// 32 bits at a time for the bulk, since a 386 moves a dword in the time of
// a byte.
#include <cstring>

#include "platform/types.h"

namespace {

void copyForward(u8* destination, const u8* source, u32 count) {
    u32 dwords = count / 4;
    u32 bytes = count % 4;
    asm volatile("rep movsl\n\t"
                 "mov %3, %%ecx\n\t"
                 "rep movsb"
                 : "+D"(destination), "+S"(source), "+c"(dwords)
                 : "r"(bytes)
                 : "memory");
}

// Runs from the last byte down, so an overlapping source that lies below
// its destination is read before it is overwritten.
void copyBackward(u8* destination, const u8* source, u32 count) {
    u8* lastDestination = destination + count - 1;
    const u8* lastSource = source + count - 1;
    asm volatile("std\n\t"
                 "rep movsb\n\t"
                 "cld"
                 : "+D"(lastDestination), "+S"(lastSource), "+c"(count)
                 :
                 : "memory");
}

} // namespace

extern "C" void* memcpy(void* destination, const void* source, size_t count) {
    copyForward(static_cast<u8*>(destination), static_cast<const u8*>(source), count);
    return destination;
}

extern "C" void* memmove(void* destination, const void* source, size_t count) {
    auto* to = static_cast<u8*>(destination);
    const auto* from = static_cast<const u8*>(source);
    if (to > from && to < from + count) {
        copyBackward(to, from, count);
    } else {
        copyForward(to, from, count);
    }
    return destination;
}

extern "C" void* memset(void* destination, int value, size_t count) {
    u32 pattern = static_cast<u8>(value) * 0x01010101u;
    u32 dwords = count / 4;
    u32 bytes = count % 4;
    auto* to = static_cast<u8*>(destination);
    asm volatile("rep stosl\n\t"
                 "mov %3, %%ecx\n\t"
                 "rep stosb"
                 : "+D"(to), "+c"(dwords), "+a"(pattern)
                 : "r"(bytes)
                 : "memory");
    return destination;
}
