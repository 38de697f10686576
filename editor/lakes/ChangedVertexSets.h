#pragma once
// What a command that edits terrain vertices keeps of one layer's edit bookkeeping for its undo: the changed tiles
// and vertices (whose planes and normals the refresh recomputes) and the dirty sub-quad-trees (whose buffers it
// refills). Each set is a bit per entry beside the entries in the order they were reported.

#include "V_Standard/containers/V_BitArray.h"
#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/containers/V_PointerList.h"

#include <cstdint>

class V_TerrainSubQuadTree;

// The changed tiles (each named by its lower-left vertex) and the changed vertices of one layer.
struct ChangedVertexSets
{
    ChangedVertexSets()
    {
        m_ChangedCellList.Init(128, 128);
        m_ChangedVertexList.Init(128, 128);
    }
    // Empty lists and bits, their sizes kept.
    void Clear()
    {
        m_ChangedCellBits.ClearAll();
        m_ChangedCellList.Clear();
        m_ChangedVertexBits.ClearAll();
        m_ChangedVertexList.Clear();
    }

    V_BitArray m_ChangedCellBits;
    V_CopyList<uint32_t> m_ChangedCellList;
    V_BitArray m_ChangedVertexBits;
    V_CopyList<uint32_t> m_ChangedVertexList;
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
