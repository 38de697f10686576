#pragma once
// A lake's water level set from the lake panel. Shore lower than half a unit above the new level is raised to it,
// so the water stays inside its shore; undo puts the shore and the level back. The water surface is built anew
// either way.

#include "editor/document/UndoableCmd.h"
#include "editor/lakes/LakeEditSnapshot.h"

#include "V_Standard/system/V_Limits.h"

#include <cstdint>

class Editor_Water;
class V_Terrain;

class SetWaterLevelCmd : public UndoableCmd
{
public:
    SetWaterLevelCmd();

    void Reset();
    void Init(CMedDoc* pDoc, uint32_t lakeID, float waterLevel);
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

    uint32_t m_LakeID = V_MAX_ULONG;
    float m_OldWaterLevel = 0.0f;
    float m_NewWaterLevel = 0.0f;
    LakeEditSnapshot m_Snapshot;
    int32_t m_TerrainLayer = -1;

private:
    // The lake and the engine terrain of the command's layer; false, after the assertion, when one is missing.
    bool FindLakeAndTerrain(Editor_Water*& pLake, V_Terrain*& pTerrain) const;
    // The level given to the lake, whose water is then built again.
    void ApplyLevel(Editor_Water& lake, float level) const;
};
