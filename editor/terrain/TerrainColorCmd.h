#pragma once
// The frame of the tools that change the diffuse colours of the terrain vertices under the brush (paint and smooth
// vertex colour): each step records the old colour of every vertex it changes and refreshes the buffers of the
// sub-quad-trees it touched; heights and normals stay. A derived tool says only how one vertex's colour changes.

#include "editor/document/MedBrush.h"
#include "editor/lakes/ChangedVertexSets.h"
#include "editor/terrain/TerrainBrushCmd.h"
#include "editor/terrain/TerrainVertexUndoLists.h"

#include "V_Standard/math/V_Color.h"
#include "V_Terrain/V_Terrain.h"

#include <cstdint>

class Editor_Terrain;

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
    // Each footprint vertex in order: its old colour into the undo records, then its new one, reported to the editor
    // terrain (TerrainColorTool).
    virtual void EditFootprint(V_Terrain& terrain, Editor_Terrain& editorTerrain) = 0;
    // Editor_Terrain::UpdateVertexRun and UpdateVertex, out of line.
    static void ReportRun(Editor_Terrain& editorTerrain, uint32_t firstX, uint32_t lastX, uint32_t y);
    static void ReportVertex(Editor_Terrain& editorTerrain, uint32_t x, uint32_t y);
    // Footprint rows a step works at once; a tool whose vertices read their neighbours takes more.
    static constexpr uint32_t kWaveRows = 1;
    // What undo gives back to the document beyond the brush.
    virtual void GiveBackSettings() {}

    // Old colours, packed.
    TerrainVertexUndoLists<uint32_t> m_ColorUndo;
    ChangedVertexSet m_DirtySubQuadTrees;
    MedBrush m_Brush;
    TerrainSelectionSnapshot m_Selection;
    const bool m_KeepsSelection;
};

// A colour tool: Tool::EditColor (terrain, entry, colour) gives the new colour of one footprint vertex; colours
// already changed in this step are what the terrain holds. The loop calls it directly, not through a virtual call:
// a step of the largest brush paints 8,100 vertices per input tick.
template <typename Tool> class TerrainColorTool : public TerrainColorCmd
{
protected:
    using TerrainColorCmd::TerrainColorCmd;
    void EditFootprint(V_Terrain& terrain, Editor_Terrain& editorTerrain) final;
};

template <typename Tool> void TerrainColorTool<Tool>::EditFootprint(V_Terrain& terrain, Editor_Terrain& editorTerrain)
{
    Tool& tool = static_cast<Tool&>(*this);
    // Reads go through the const terrain: only the colour setter notes what changed.
    const V_Terrain& ground = terrain;
    const BrushFootprintEntry* pEntries = m_Footprint.GetData();
    ForEachFootprintRunInWaves<Tool::kWaveRows>(
        pEntries, m_NumFootprintEntries, ground.GetNumVertsAcross(), ground.GetNumVertsDeep(),
        [&](uint32_t i, uint32_t n)
        {
            // A vertex's write changes only its own colour, so the run's old colours are all taken first. The
            // records have room for the whole footprint (Execute clears them so), so the pointer stays good.
            const V_TerrainVertex* pVertices = ground.GetVertex(pEntries[i].m_VertexIndex);
            uint32_t* pOldColors = m_ColorUndo.AddRun(pEntries[i].m_VertexIndex, n);
            for (uint32_t k = 0; k < n; ++k)
                pOldColors[k] = pVertices[k].m_DiffuseColor.GetPacked();
            return pOldColors;
        },
        [&](uint32_t i, const uint32_t* pOldColor)
        {
            const BrushFootprintEntry& entry = pEntries[i];
            terrain.SetDiffuseColor(entry.m_Column, entry.m_Row, tool.EditColor(ground, entry, V_Color(*pOldColor)));
        },
        [&](uint32_t i, uint32_t n)
        { ReportRun(editorTerrain, pEntries[i].m_Column, pEntries[i].m_Column + n - 1, pEntries[i].m_Row); },
        [&](const BrushFootprintEntry& entry)
        {
            const V_TerrainVertex* pVertex = ground.GetVertex(entry.m_VertexIndex);
            if (pVertex == nullptr)
                return;
            const V_Color color = pVertex->m_DiffuseColor;
            m_ColorUndo.Add(entry.m_VertexIndex, color.GetPacked());
            terrain.SetDiffuseColor(entry.m_VertexIndex, tool.EditColor(ground, entry, color));
            ReportVertex(editorTerrain, entry.m_Column, entry.m_Row);
        });
}
