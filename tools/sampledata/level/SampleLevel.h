#pragma once
// Levels for tests, fuzz seeds and benchmarks: a few records of every storage kind with distinct values in every
// field, and the bytes of a level file.

#include "game/Level.h"

#include <cstdint>
#include <vector>

namespace SampleLevel
{
// Fills the header, both environments and day cycles, the string table and its buffer, and every storage array.
void Fill(Level& level);
// The level file's bytes, written through the level's own writer; empty when the save fails.
std::vector<uint8_t> SaveToBytes(Level& level);
// A light's key frames come back from a file in the reverse order; the editor's import and export turn them round
// again, and so does this, so that a loaded level saves as it was read.
void TurnLightKeyFramesRound(Level& level);
} // namespace SampleLevel
