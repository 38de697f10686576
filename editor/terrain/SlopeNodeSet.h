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
    using Entry = V_PointerList<Editor_SlopeNode>::Node;

    SlopeNodeSet();
    // Deletes the nodes.
    ~SlopeNodeSet();
    SlopeNodeSet(const SlopeNodeSet&) = delete;
    SlopeNodeSet& operator=(const SlopeNodeSet&) = delete;

    // "<set name>_<counter>", then the counter goes up.
    void GetNextNodeName(V_String& name);
    // Whether a node of the chain lies less than 1.0 from the node on each of x, y and z.
    bool IsPositionTaken(const Editor_SlopeNode& node) const;
    // The node joins the chain unless its place is taken; the set then owns it.
    bool AddNode(Editor_SlopeNode* pNode);
    bool InsertNodeBefore(Editor_SlopeNode* pNode, Entry* pEntry);
    bool InsertNodeAfter(Editor_SlopeNode* pNode, Entry* pEntry);
    // The chain entry of this very node; null when the node is not in the chain.
    Entry* FindEntry(const Editor_SlopeNode* pNode) const;
    Editor_SlopeNode* FindNodeByName(const V_String& name) const;
    Editor_SlopeNode* GetFirstNode() const;
    void DeleteAllNodes();
    // Name, counter, layer and a copy of every node (GUIDs kept) in chain order, in place of this set's own.
    void CopyFrom(const SlopeNodeSet& source);
    // The markers, and a white line from each node to the next.
    void Draw();

    uint32_t m_TerrainLayer = 0xFFFFFFFFu;
    V_String64 m_Name;
    V_PointerList<Editor_SlopeNode> m_Nodes;
    uint32_t m_UniqueIDForNextNode = 0;
};
