// One compiler per kind of stored data: a source file in, the exact stored
// bytes out, or an AssetError naming the line and the broken limit.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/assetc/sourceText.h"

namespace assetc {

using Bytes = std::vector<std::uint8_t>;

Bytes compilePalette(const SourceFile& source);
Bytes compileSpeedList(const SourceFile& source);
Bytes compileExitMessage(const SourceFile& source);
Bytes compileSong(const SourceFile& source);

} // namespace assetc
