// libFuzzer entry: any bytes at all go through the module validator, which
// must answer without reading past them; a module it accepts is then
// indexed and played for a while by the player itself, which trusts it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/modplayer/amdCheck.h"
#include "host/modplayer/songRender.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly `size` bytes, so that the sanitizer sees any overread.
    const std::vector<std::uint8_t> module(data, data + size);
    const AmdCheck check = checkAmdModule(module.data(), module.size());
    if (!check.problem) {
        songPassTicks(module, 600);
    }
    return 0;
}
