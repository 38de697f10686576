#pragma once
// The passability brushes: one step of a stroke paints or erases, under the brush, one of the three tile maps the
// designer keeps per terrain layer and pathing category (made impassable, forced passable, roadblock). A step
// records only the tiles whose bit it changed, so undo gives back exactly those and a step over tiles already
// painted records nothing. The layer and category are the ones of the moment the step was made.

#include "editor/terrain/TerrainBrushCmd.h"

#include <cstdint>
#include <vector>

class Level;
class V_BitArray;

class PassabilityPaintCmd : public TerrainBrushCmd
{
public:
    // The step paints (paint true) or erases the map of the category on the document's current layer, under the
    // document's brush footprint.
    void Init(CMedDoc* pDoc, int32_t pathingCategory, bool paint);
    // False, changing nothing, without the document's view, a terrain, a footprint entry, the map or the layer's
    // terrain.
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

    // The footprint entries whose bit the last Execute changed, in footprint order.
    const std::vector<BrushFootprintEntry>& GetChangedCells() const { return m_ChangedCells; }
    int32_t GetPathingCategory() const { return m_PathingCategory; }
    bool IsPainting() const { return m_Paint; }

    // What sets one map's brush apart from the others.
    struct MapKind
    {
        V_BitArray* (Level::*m_GetMap)(uint32_t terrainLayer, uint32_t category) const;
        const char16_t* m_MapAssertion;
        // The bit a painted tile gets; erasing gives the other value.
        bool m_PaintedBit;
        // Impassability and passability show at once; roadblocks change the regions, rebuilt when the stroke ends.
        bool m_RebuildsPassability;
        // The size the history counts for the step, whatever the footprint.
        uint32_t m_FixedSize;
    };

protected:
    PassabilityPaintCmd(const char16_t* name, int32_t iconIndex, const MapKind& kind);

private:
    // The document checked, the terrain's dirty lists emptied, and the map with the layer's tiles across and deep;
    // false, after the assertion, when one is missing.
    bool Prepare(V_BitArray*& pMap, uint32_t& tilesAcross, uint32_t& tilesDeep) const;
    void Rebuild() const;

    const MapKind& m_Kind;
    std::vector<BrushFootprintEntry> m_ChangedCells;
    int32_t m_PathingCategory = -1;
    bool m_Paint = false;
};

// Paint: the tiles become impassable (bit cleared); erase gives them back to slope and water.
class PaintImpassabilityCmd : public PassabilityPaintCmd
{
public:
    PaintImpassabilityCmd();
};

// Paint: the tiles become passable whatever their slope and water (bit set); erase takes the mark away.
class PaintPassabilityCmd : public PassabilityPaintCmd
{
public:
    PaintPassabilityCmd();
};

// Paint: a roadblock on each tile (bit cleared); erase opens it again.
class PaintRoadblocksCmd : public PassabilityPaintCmd
{
public:
    PaintRoadblocksCmd();
};
