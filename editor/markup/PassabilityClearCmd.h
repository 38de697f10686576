#pragma once
// The passability panel's clear buttons: one map of the category on the current terrain layer goes back to the
// state a new level gives it (no tile made impassable, no tile forced passable). The whole map is kept for undo,
// which acts on that layer and category whatever the view shows by then.

#include "editor/document/UndoableCmd.h"

#include "V_Standard/containers/V_BitArray.h"

#include <cstdint>

class Level;

class PassabilityClearCmd : public UndoableCmd
{
public:
    void Init(CMedDoc* pDoc, int32_t pathingCategory);
    // False, changing nothing, without the document's view, a terrain or the map.
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

    int32_t GetTerrainLayer() const { return m_TerrainLayer; }
    int32_t GetPathingCategory() const { return m_PathingCategory; }

    // Which map the command clears, and to what.
    struct MapKind
    {
        V_BitArray* (Level::*m_GetMap)(uint32_t terrainLayer, uint32_t category) const;
        // Every bit of the cleared map.
        bool m_EmptyBit;
    };

protected:
    PassabilityClearCmd(const char16_t* name, const MapKind& kind);

private:
    V_BitArray* FindMap() const;
    // The layer's every category shown anew, the document changed.
    void Rebuild() const;

    const MapKind& m_Kind;
    V_BitArray m_SavedMap;
    int32_t m_PathingCategory = 0;
    int32_t m_TerrainLayer = -1;
};

// "Clear User Impassability": no tile stays made impassable.
class ClearImpassabilityCmd : public PassabilityClearCmd
{
public:
    ClearImpassabilityCmd();
};

// "Clear User Passability": no tile stays forced passable.
class ClearPassabilityCmd : public PassabilityClearCmd
{
public:
    ClearPassabilityCmd();
};
