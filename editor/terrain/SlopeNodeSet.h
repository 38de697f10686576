#pragma once
// A named chain of slope nodes on one terrain layer; the set owns its nodes, in chain order, and numbers their
// names with a counter of its own.

#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/text/V_StringFixed.h"

#include <cstdint>

class Editor_SlopeNode;

class SlopeNodeSet
{
public:
    SlopeNodeSet();
    // Deletes the nodes.
    ~SlopeNodeSet();
    SlopeNodeSet(const SlopeNodeSet&) = delete;
    SlopeNodeSet& operator=(const SlopeNodeSet&) = delete;

    void DeleteAllNodes();

    uint32_t m_TerrainLayer = 0xFFFFFFFFu;
    V_String64 m_Name;
    V_PointerList<Editor_SlopeNode> m_Nodes;
    uint32_t m_UniqueIDForNextNode = 0;
};
