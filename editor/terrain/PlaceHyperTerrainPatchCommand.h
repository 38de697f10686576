#pragma once
// Places one square hyper-terrain patch on a terrain layer, of the document's current hyper-terrain type; undo
// removes the patch at that corner of that size and type.

#include "editor/document/UndoableCmd.h"

#include <cstdint>

class Editor_Terrain;

class PlaceHyperTerrainPatchCommand : public UndoableCmd
{
public:
    PlaceHyperTerrainPatchCommand();

    // The corner and size; the type and the layer are the document's current ones.
    void Init(CMedDoc* pDoc, uint32_t x, uint32_t y, uint32_t size);
    // False, placing nothing, past the layer's share of patches, outside the top layer or over another patch.
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

private:
    // The editor terrain of the command's layer; null without one.
    Editor_Terrain* FindEditorTerrain() const;

    uint32_t m_X = 0;
    uint32_t m_Y = 0;
    uint32_t m_Size = 0;
    int32_t m_HyperTerrainType = -1;
    int32_t m_TerrainLayer = -1;
};
