#pragma once
// The move of one hyper-terrain patch that a select-mode drag made: the patch is named by its corner, size and type,
// so the entry stays valid while other commands remove and make patches.

#include "editor/document/UndoableCmd.h"

#include <cstdint>

class Editor_Terrain;

class MoveHyperTerrainPatchCommand : public UndoableCmd
{
public:
    MoveHyperTerrainPatchCommand();

    // From the document's drag start to where the dragged patch stands now.
    void Init(CMedDoc* pDoc);
    // The drag moved the patch already: the first run finds none at the start and only refits the layer.
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

private:
    Editor_Terrain* FindEditorTerrain() const;
    void Move(uint32_t fromX, uint32_t fromY, uint32_t toX, uint32_t toY);

    uint32_t m_FromX = 0;
    uint32_t m_FromY = 0;
    uint32_t m_Size = 0;
    int32_t m_HyperTerrainType = -1;
    int32_t m_TerrainLayer = -1;
    uint32_t m_ToX = 0;
    uint32_t m_ToY = 0;
};
