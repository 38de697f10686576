#pragma once
// What a command that edits terrain vertices keeps of one layer's edit bookkeeping for its undo: the changed tiles
// and vertices (whose planes and normals the refresh recomputes) and the dirty sub-quad-trees (whose buffers it
// refills), each in the order they were reported.

#include "V_Standard/containers/V_BitArray.h"
#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/containers/V_PointerList.h"

#include <cstdint>
#include <vector>

class V_TerrainSubQuadTree;

// The changed tiles (each named by its lower-left vertex) and the changed vertices of one layer, in the order they
// were reported. Their bits say only what the lists hold, so a restore makes them again from the lists; a step of
// the largest brush keeps some 17,000 offsets, once per input tick.
struct ChangedVertexSets
{
    void Clear()
    {
        m_ChangedCellList.clear();
        m_ChangedVertexList.clear();
    }

    std::vector<uint32_t> m_ChangedCellList;
    std::vector<uint32_t> m_ChangedVertexList;
};

// The dirty sub-quad-trees of one layer: a bit per sub-quad-tree (column + row × sub-quad-trees across).
struct ChangedVertexSet
{
    ChangedVertexSet() { m_List.Init(128, 128); }
    void Clear()
    {
        m_Bits.ClearAll();
        m_List.RemoveAll();
    }

    V_BitArray m_Bits;
    V_PointerList<V_TerrainSubQuadTree> m_List;
};
