// The stored data by the file name the host tools dump it under. Generated
// by assetc with the data itself, so no image can be left out.
#pragma once

#include "platform/types.h"

namespace assets {

struct StoredAsset {
    const char* fileName;
    const u8* bytes;
    u32 size;
};

extern const StoredAsset storedAssets[];
extern const u32 storedAssetCount;

} // namespace assets
