#pragma once
// What placing and changing a town grid share: the grid's footprint stamped into the user passability map of its
// layer (pathing category 0), every tile whose lowest corner lies in the grid object's footprint box made passable.
// Only the bits the stamp set are kept, so the undo clears those and leaves painted tiles and the tiles of other
// grids as they were.

#include "editor/document/UndoableCmd.h"

#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class Editor_NexusGrid;
class V_BitArray;
class V_Terrain;

class NexusGridStampCommand : public UndoableCmd
{
protected:
    NexusGridStampCommand(const char16_t* name);

    // Empties the kept corners and stamps the grid's footprint on the layer; the layer's category 0 is shown
    // anew and the document changed.
    void StampFootprint(const Editor_NexusGrid& grid, uint32_t terrainLayer);
    // Clears the bits the last stamp set.
    void RemoveFootprint(uint32_t terrainLayer);

    // The corners (x, y, 0) of the tiles whose bit the last stamp set.
    V_CopyList<V_Vector> m_FootprintPoints;

private:
    // The layer's user passability map of category 0 and its terrain; false, after the assertion, without them.
    bool FindStampTarget(uint32_t terrainLayer, V_BitArray*& pUserMap, const V_Terrain*& pTerrain) const;
    void ShowStamp(uint32_t terrainLayer) const;
};
