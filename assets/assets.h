// The show's stored data, compiled at build time from the text sources in
// this folder by tools/assetc. These are exactly the bytes the show reads.
#pragma once

#include "assets/amdLayout.h"
#include "assets/layout.h"
#include "platform/types.h"

namespace assets {

// Each image comes with its size in bytes, NAMEBytes.
extern const u8 palette[paletteLayout::totalBytes];
extern const u32 paletteBytes;

extern const u8 speedList[]; // pairs up to and including the terminator
extern const u32 speedListBytes;

extern const char exitMessage[exitMessageLayout::totalBytes];
extern const u32 exitMessageBytes;

extern const u8 song[]; // a packed AMD module
extern const u32 songBytes;

} // namespace assets
