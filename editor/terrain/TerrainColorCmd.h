#pragma once
// The frame of the tools that change the diffuse colours of the terrain vertices under the brush (paint and smooth
// vertex colour): each step records the old colour of every vertex it changes and refreshes the buffers of the
// sub-quad-trees it touched; heights and normals stay. A derived tool says only how one vertex's colour changes.

#include "editor/document/MedBrush.h"
#include "editor/lakes/ChangedVertexSets.h"
#include "editor/terrain/TerrainBrushCmd.h"
#include "editor/terrain/TerrainVertexUndoLists.h"

#include "V_Standard/math/V_Color.h"

#include <cstdint>

class V_Terrain;

class TerrainColorCmd : public TerrainBrushCmd
{
public:
    bool Execute() override;
    bool UnExecute() override;

protected:
    // keepsSelection: the step makes the selection of its Init the document's while it runs.
    TerrainColorCmd(const char16_t* name, bool keepsSelection);

    // The common part of each tool's Init: footprint, layer, the document's brush and, where kept, its selection.
    bool InitColor(CMedDoc* pDoc);
    // The new colour of one footprint vertex; colours already changed in this step are what the terrain holds.
    virtual V_Color EditColor(const V_Terrain& terrain, const BrushFootprintEntry& entry, V_Color color) = 0;
    // What undo gives back to the document beyond the brush.
    virtual void GiveBackSettings() {}

    // Old colours, packed.
    TerrainVertexUndoLists<uint32_t> m_ColorUndo;
    ChangedVertexSet m_DirtySubQuadTrees;
    MedBrush m_Brush;
    TerrainSelectionSnapshot m_Selection;
    const bool m_KeepsSelection;
};
