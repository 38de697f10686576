#pragma once
// The re-fit of the lakes to terrain a height tool has just changed. The height and slope commands hold one by value
// and run it after every step; it never enters the history itself. Its Init takes the lakes as they stand, so its
// undo can give them back, and every terrain vertex the re-fit changes is kept whole for that undo.

#include "editor/lakes/Editor_Water.h"
#include "editor/terrain/TerrainBrushCmd.h"
#include "editor/terrain/TerrainVertexUndoLists.h"

#include "V_Standard/containers/V_CopyList.h"
#include "V_Terrain/V_TerrainVertex.h"

#include <cstdint>

class SmoothLakeCmd : public TerrainBrushCmd
{
public:
    SmoothLakeCmd();
    ~SmoothLakeCmd() override;

    // The two switches choose the vertices the re-fit works on: the selection, or the selected vertices under the
    // brush, instead of the brush footprint; at most one may be set.
    void Init(CMedDoc* pDoc, bool useSelection, bool useIntersectionOfSelectionAndBrush);
    // The re-fit of a height tool's step on the step's layer. The step has put its footprint, lake list and selection
    // into the document already and keeps them for its undo and redo, so this one copies no footprint and puts
    // nothing back (a step of the largest brush would copy 162 KB twice).
    void InitForStep(CMedDoc* pDoc, int32_t terrainLayer);
    void Reset();
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

    bool m_UseSelection = false;
    bool m_UseIntersectionOfSelectionAndBrush = false;
    bool m_RunsInStep = false;
    V_CopyList<Editor_Water> m_LakeStates;
    V_CopyList<uint32_t> m_TouchedLakeIDs;
    TerrainSelectionSnapshot m_Selection;
    TerrainVertexUndoLists<V_TerrainVertex> m_VertexUndo;

private:
    // The 3D view's lake list, the lake states and the selection, as Init takes them.
    void TakeLakesAndSelection();
};
