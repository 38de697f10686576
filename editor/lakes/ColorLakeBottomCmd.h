#pragma once
// The ground under a lake coloured by its depth, from the lake's bottom start colour to its end colour; undo gives
// back each vertex's colour.

#include "editor/document/UndoableCmd.h"

#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/system/V_Limits.h"

#include <cstdint>

class Editor_Water;
class V_Terrain;

class ColorLakeBottomCmd : public UndoableCmd
{
public:
    ColorLakeBottomCmd();
    ~ColorLakeBottomCmd() override;

    void ClearLists();
    void Init(CMedDoc* pDoc, uint32_t lakeID);
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

    uint32_t m_LakeID = V_MAX_ULONG;
    V_CopyList<uint32_t> m_OldColors;
    V_CopyList<uint32_t> m_VertexIndices;

private:
    // The lake and the engine terrain of its layer; false, after the assertion, when one is missing.
    bool FindLakeAndTerrain(Editor_Water*& pLake, V_Terrain*& pTerrain) const;
};
