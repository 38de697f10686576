#pragma once
// The frame of the tools that change terrain heights under the brush (raise and lower, smooth, flatten, roughen and
// the slope tool): each step records the old height of every vertex it changes, re-fits the lakes through the lake
// command it holds, keeps what the edit reported for the refresh so that its undo refreshes the same vertices, and
// refreshes only the sub-quad-trees, tiles and normals the edit touched. A derived tool says only how one vertex's
// height changes.

#include "editor/document/MedBrush.h"
#include "editor/lakes/ChangedVertexSets.h"
#include "editor/lakes/SmoothLakeCmd.h"
#include "editor/terrain/TerrainBrushCmd.h"
#include "editor/terrain/TerrainVertexUndoLists.h"

#include "V_Standard/containers/V_CopyList.h"
#include "V_Terrain/V_Terrain.h"

#include <cstdint>
#include <vector>

// How far above and below its layer's base height a height tool may put a vertex.
inline constexpr float kTerrainHeightLimit = 60.0f;

class TerrainHeightCmd : public TerrainBrushCmd
{
public:
    bool Execute() override;
    bool UnExecute() override;

    // The stored height held to the limits round the base height (the lower limit tested first).
    static float LimitStoredHeight(float storedHeight)
    {
        if (storedHeight < -kTerrainHeightLimit)
            return -kTerrainHeightLimit;
        if (storedHeight > kTerrainHeightLimit)
            return kTerrainHeightLimit;
        return storedHeight;
    }

protected:
    TerrainHeightCmd(const char16_t* name, int32_t iconIndex);

    // The common part of each tool's Init: footprint, layer, the 3D view's lake list, the selection and, with
    // keepBrush, the document's brush, which undo gives back.
    bool InitHeight(CMedDoc* pDoc, bool keepBrush);
    // Before the first vertex of a step, with the base height of the command's layer; false refuses the step, which
    // then changes nothing.
    virtual bool BeginEdit(float baseHeight);
    // Each footprint vertex in order: its old height into the undo records, then its new one (TerrainHeightTool).
    virtual void EditFootprint(V_Terrain& terrain, float baseHeight) = 0;
    // The reported size of what this frame keeps beyond the fixed part: the embedded lake command, the lake list,
    // the selection and the brush grid, each as the command counts it.
    uint32_t GetLakeCmdSize() const { return m_SmoothLake.GetMemorySize(); }
    // Footprint rows a step works at once; a tool whose vertices read their neighbours takes more.
    static constexpr uint32_t kWaveRows = 1;

    V_CopyList<uint32_t> m_LakeIDs;
    TerrainSelectionSnapshot m_Selection;
    TerrainVertexUndoLists<float> m_HeightUndo;
    ChangedVertexSets m_ChangedVertices;
    ChangedVertexSet m_DirtySubQuadTrees;
    SmoothLakeCmd m_SmoothLake;
    MedBrush m_Brush;
    bool m_KeepsBrush = false;

private:
    // Bounds, planes and normals, and buffers of what the reports name; the hyper-terrain follows the ground while
    // it is shown.
    void Refresh() const;
};

// A height tool: Tool::EditHeight (terrain, entry, stored height, base height) gives the new stored height of one
// footprint vertex before the limits; heights already changed in this step are what the terrain holds. The loop
// calls it directly, not through a virtual call: a step of the largest brush edits 8,100 vertices per input tick.
template <typename Tool> class TerrainHeightTool : public TerrainHeightCmd
{
protected:
    using TerrainHeightCmd::TerrainHeightCmd;
    void EditFootprint(V_Terrain& terrain, float baseHeight) final;
    // The new stored heights, held to the limits, of count entries on one row at consecutive columns. A tool may
    // declare its own to work the run at once; it must give what EditHeight gives vertex by vertex.
    void EditHeightRun(const V_Terrain& terrain, const BrushFootprintEntry* pEntries, uint32_t count,
                       const float* pOldHeights, float* pNewHeights, float baseHeight)
    {
        Tool& tool = static_cast<Tool&>(*this);
        for (uint32_t k = 0; k < count; ++k)
            pNewHeights[k] = LimitStoredHeight(tool.EditHeight(terrain, pEntries[k], pOldHeights[k], baseHeight));
    }
};

template <typename Tool> void TerrainHeightTool<Tool>::EditFootprint(V_Terrain& terrain, float baseHeight)
{
    Tool& tool = static_cast<Tool&>(*this);
    // Reads go through the const terrain: only the height setters note what changed.
    const V_Terrain& ground = terrain;
    const BrushFootprintEntry* pEntries = m_Footprint.GetData();
    const uint32_t across = ground.GetNumVertsAcross(), deep = ground.GetNumVertsDeep();
    const auto single = [&](const BrushFootprintEntry& entry)
    {
        if (const V_TerrainVertex* pVertex = ground.GetVertex(entry.m_VertexIndex))
        {
            const float storedHeight = pVertex->m_Height;
            m_HeightUndo.Add(entry.m_VertexIndex, storedHeight);
            terrain.SetVertexHeight(entry.m_VertexIndex,
                                    LimitStoredHeight(tool.EditHeight(ground, entry, storedHeight, baseHeight)));
        }
    };
    // A vertex's write changes only its own height, so a run's old heights are all taken first. The records have
    // room for the whole footprint (Execute clears them so), so the pointer stays good.
    const auto takeOldHeights = [&](uint32_t i, uint32_t n)
    {
        const V_TerrainVertex* pVertices = ground.GetVertex(pEntries[i].m_VertexIndex);
        float* pOldHeights = m_HeightUndo.AddRun(pEntries[i].m_VertexIndex, n);
        for (uint32_t k = 0; k < n; ++k)
            pOldHeights[k] = pVertices[k].m_Height;
        return static_cast<const float*>(pOldHeights);
    };
    if constexpr (Tool::kWaveRows == 1)
    {
        // A rule that reads only its own vertex has a run's old heights taken, its new ones worked out in one loop
        // with no call between them, and the run written and noted at once.
        std::vector<float> newHeights(across);
        ForEachFootprintRun(
            pEntries, m_NumFootprintEntries, across, deep,
            [&](uint32_t i, uint32_t n)
            {
                const BrushFootprintEntry& first = pEntries[i];
                tool.EditHeightRun(ground, pEntries + i, n, takeOldHeights(i, n), newHeights.data(), baseHeight);
                terrain.SetVertexHeightRun(first.m_Column, first.m_Row, n, newHeights.data());
            },
            single);
    }
    else
    {
        ForEachFootprintRunInWaves<Tool::kWaveRows>(
            pEntries, m_NumFootprintEntries, across, deep, takeOldHeights,
            [&](uint32_t i, const float* pHeight)
            {
                const BrushFootprintEntry& entry = pEntries[i];
                terrain.SetVertexHeight(entry.m_Column, entry.m_Row,
                                        LimitStoredHeight(tool.EditHeight(ground, entry, *pHeight, baseHeight)));
            },
            [](uint32_t, uint32_t) {}, single);
    }
}
