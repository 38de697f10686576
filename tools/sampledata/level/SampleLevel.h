#pragma once
// Levels for tests, fuzz seeds and benchmarks: a few records of every storage kind with distinct values in every
// field, and the bytes of a level file.

#include "game/Level.h"

#include "V_Terrain/V_Terrain.h"

#include <cstdint>
#include <vector>

namespace SampleLevel
{
// Fills the header, both environments and day cycles, the string table and its buffer, and every storage array.
void Fill(Level& level);
// Gives each of the first numLayers layers a terrain of width × depth tiles of one world unit, with heights,
// colours, flags and a terrain value that vary, as a map's ground does, in sub-quad-trees of the given tiles a side.
// Needs a started rasterizer and terrain manager; false when a terrain cannot be made.
bool AddTerrainLayers(Level& level, uint32_t numLayers, float width, float depth, uint32_t tilesPerSubQuadTree = 32);
// Three pathing categories (two with regions, one of them with a size limit) and a disabled fourth, created on
// every layer of the level: after AddTerrainLayers their maps cover the terrain's tiles.
std::vector<PathingCategory> PathingCategories();
void AddPathData(Level& level);
// Bare terrain grids (no rasterizer or terrain manager needed) of width x depth tiles for pathing work, lent to the
// first numLayers layers: hills steep enough to close slopes to some categories, and round lakes. DetachGrids gives
// them back; it must run before the grids go.
void AttachGrids(Level& level, V_Terrain* grids, uint32_t numLayers, float width, float depth);
void DetachGrids(Level& level);
// The water depth of the sample lakes: 1.5 units wherever a lake lies.
float SampleWaterDepth(float x, float y);
// The level file's bytes, written through the level's own writer; empty when the save fails.
std::vector<uint8_t> SaveToBytes(Level& level);
// A light's key frames come back from a file in the reverse order; the editor's import and export turn them round
// again, and so does this, so that a loaded level saves as it was read.
void TurnLightKeyFramesRound(Level& level);
} // namespace SampleLevel
