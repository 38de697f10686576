#pragma once
// What a lake command keeps of its terrain edit for undo: the changed vertices whole, in the order of the change,
// and the edit reports of its layer (dirty sub-quad-trees, changed tiles and vertices) as the edit left them, so
// that its undo writes the vertices back and refreshes exactly the region the edit refreshed, without reporting
// again. A redo runs the edit again from empty reports.

#include "editor/lakes/ChangedVertexSets.h"
#include "editor/lakes/Editor_Water.h"

#include <cstdint>

class CMedDoc;

class LakeEditSnapshot
{
public:
    // Before the edit's first vertex changes: every layer's reports emptied and the kept vertices dropped.
    void Begin(CMedDoc& doc);
    // After the edit changed the vertices it kept in m_VertexUndo: each reported to the layer's editor terrain, the
    // reports kept, and the layer refreshed from them.
    void End(CMedDoc& doc, uint32_t terrainLayer);
    // The kept vertices written back whole (pairs in order, up to the shorter list), the kept reports put back and
    // the layer refreshed from them.
    void Restore(CMedDoc& doc, uint32_t terrainLayer) const;

    // Each vertex kept in the record reported to the layer's editor terrain, for the refresh.
    static void ReportChanges(CMedDoc& doc, uint32_t terrainLayer, const LakeVertexUndo& changed);

    LakeVertexUndo m_VertexUndo;
    ChangedVertexSet m_DirtySubQuadTrees;
    ChangedVertexSets m_ChangedVertices;

private:
    static void Refresh(CMedDoc& doc);
};
