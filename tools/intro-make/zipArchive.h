// A zip archive written whole, the same bytes for the same files: every
// entry carries one fixed time, and the entries stand in the order given.
#pragma once

#include <string>
#include <vector>

#include "tools/assetc/showDataFile.h"

namespace maker {

struct ArchiveEntry {
    std::string name; // with "/" between folders
    assetc::Bytes bytes;
};

// Local headers and data, the central directory and its end record; each
// entry deflated by our own deflate, or stored where deflating would not
// make it smaller.
assetc::Bytes zipArchive(const std::vector<ArchiveEntry>& entries);

} // namespace maker
