// The intro's frame cut into the stages that the cost programs time, in
// composeFrame's order, then the music tick and the copy to video memory.
// If the frame's order changes, this table must follow.
#pragma once

#include "platform/types.h"

struct FrameStage {
    const char* name;
    void (*run)(u8* frameBuffer);
};

inline constexpr u8 frameStageCount = 6;

// How many frames the cost programs run: 50 s of the show, so every row of
// the song (a pass is 48 s) and several page cycles, the densest music
// ticks among them.
inline constexpr u16 measuredFrames = 3500;
extern const FrameStage frameStages[frameStageCount];

// The start-up the stages need: the sine table, the zoom angles, the music.
void startFrameStages();
