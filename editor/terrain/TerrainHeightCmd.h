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

#include <cstdint>

class V_Terrain;

// How far above and below its layer's base height a height tool may put a vertex.
inline constexpr float kTerrainHeightLimit = 60.0f;

class TerrainHeightCmd : public TerrainBrushCmd
{
public:
    bool Execute() override;
    bool UnExecute() override;

    // The stored height held to the limits round the base height (the lower limit tested first).
    static float LimitStoredHeight(float storedHeight);

protected:
    TerrainHeightCmd(const char16_t* name, int32_t iconIndex);

    // The common part of each tool's Init: footprint, layer, the 3D view's lake list, the selection and, with
    // keepBrush, the document's brush, which undo gives back.
    bool InitHeight(CMedDoc* pDoc, bool keepBrush);
    // Before the first vertex of a step, with the base height of the command's layer; false refuses the step, which
    // then changes nothing.
    virtual bool BeginEdit(float baseHeight);
    // The new stored height of one footprint vertex, before the limits; heights already changed in this step are
    // what the terrain holds.
    virtual float EditHeight(const V_Terrain& terrain, const BrushFootprintEntry& entry, float storedHeight,
                             float baseHeight) = 0;
    // The reported size of what this frame keeps beyond the fixed part: the embedded lake command, the lake list,
    // the selection and the brush grid, each as the command counts it.
    uint32_t GetLakeCmdSize() const { return m_SmoothLake.GetMemorySize(); }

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
