#pragma once
// The terrain-set files of the TerrainSets archive, one per row of the TerrainSets table (the row's "Filename" is the
// entry's name). Part of the sample data set.

class ArkWriter;

class SampleTerrainSets
{
public:
    static void AddTerrainSets(ArkWriter& writer);
};
