#pragma once
// What the terrain panel's layer and hyper-terrain buttons do to the level, outside the history: make or remove the
// bottom terrain layer, remove every patch of the edited layer, and sink the selected patch under the ground. Each
// marks the document modified.

#include <cstdint>

class CMedDoc;

class TerrainLayerControls
{
public:
    // The bottom layer of the top layer's size at (0, 0, height), with its pathing, editor terrain, global light,
    // camera boundary "Default 1" and camera mesh. False when the level already has one or it cannot be made.
    static bool NewBottomLayer(CMedDoc& doc, uint32_t terrainSetID, uint32_t defaultCell, int32_t height);
    static void DeleteBottomLayer(CMedDoc& doc);
    static void DeleteAllHyperTerrain(CMedDoc& doc);
    // Every vertex of the selected patch just under the ground; false without a selected patch.
    static bool ConformSelectedPatchBelowTerrain(CMedDoc& doc);
};
