#pragma once
// The grass brushes: one step sets (PaintGrassCmd) or clears (MowGrassCmd) the grass mark in the application word of
// every vertex under the brush; the grass system reads the marks when it lays its blades, so nothing is refreshed.
// Undo changes back only the vertices the step changed, so a paint and a mow in one stroke undo in turn.

#include "editor/terrain/TerrainBrushCmd.h"
#include "editor/terrain/TerrainVertexUndoLists.h"

#include <cstdint>

class TerrainGrassCmd : public TerrainBrushCmd
{
public:
    void Init(CMedDoc* pDoc);
    bool Execute() override;
    bool UnExecute() override;

    // 1 where the vertex had grass before the step.
    TerrainVertexUndoLists<uint8_t> m_GrassUndo;
    TerrainSelectionSnapshot m_Selection;

protected:
    TerrainGrassCmd(const char16_t* name, bool grows);

private:
    const bool m_Grows;
};

class PaintGrassCmd : public TerrainGrassCmd
{
public:
    PaintGrassCmd() : TerrainGrassCmd(u"Paint Grass", true) {}
    uint32_t GetMemorySize() const override;
};

class MowGrassCmd : public TerrainGrassCmd
{
public:
    MowGrassCmd() : TerrainGrassCmd(u"Mow Grass", false) {}
    uint32_t GetMemorySize() const override;
};
