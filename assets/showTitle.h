// The show's name as its hosts give it (a window's title, a recording's
// tag): the exit message's first line, the release's title, of whatever
// data the show is bound to.
#pragma once

#include <string>

#include "assets/assets.h"

namespace assets {

inline std::string showTitle() {
    const DataSpan message = showData.exitMessage;
    std::string title;
    for (u32 i = 0; i < message.size; ++i) {
        const auto c = static_cast<char>(message.bytes[i]);
        if (c == exitMessageLayout::lineEnd[0] || c == exitMessageLayout::terminator) {
            break;
        }
        title += c;
    }
    return title;
}

} // namespace assets
