#pragma once
// The terrain-set files of the TerrainSets archive, one per row of the TerrainSets table (the row's "Filename" is the
// entry's name), and the tile-set file of each set in the Terrain folder. Part of the sample data set.

#include <string>

class ArkWriter;

class SampleTerrainSets
{
public:
    static void AddTerrainSets(ArkWriter& writer);
    static bool WriteTileSets(const std::u16string& root);
};
