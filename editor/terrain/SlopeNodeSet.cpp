/*
 * Keeps an ordered chain of heap-allocated nodes and owns each node once it is linked. Adding and
 * inserting first pass through IsPositionTaken, which is how two nodes are kept from standing in
 * one place; CopyFrom links its copies directly. Drawing walks the same chain, so list order
 * decides which nodes the lines join.
 */
#include "editor/terrain/SlopeNodeSet.h"

#include "editor/document/CMedDoc.h"
#include "editor/placeables/Editor_Placeable.h"
#include "editor/terrain/Editor_SlopeNode.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/rut/V_RUTLine.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Limits.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <cmath>

namespace
{
// Two nodes of one chain closer than this on every axis stand in the same place.
constexpr float kSlopeNodeMinSpacing = 1.0f;
} // namespace

SlopeNodeSet::SlopeNodeSet()
{
    m_Nodes.Init(8, 8);
}

SlopeNodeSet::~SlopeNodeSet()
{
    m_Name.Clear();
    m_UniqueIDForNextNode = 0;
    DeleteAllNodes();
}

void SlopeNodeSet::GetNextNodeName(V_String& name)
{
    // Caught before the increment, which would wrap the counter to 0 and start the numbering
    // again. A set named Ridge with counter 7 gives Ridge_7 and moves on to 8.
    if (m_UniqueIDForNextNode == V_MAX_ULONG)
        V_Assert::RaiseAndBreak(u"m_UniqueIDForNextNode != V_MAX_ULONG", V_THIS_FILE, __LINE__, u"");
    name = m_Name;
    name.AppendWide(u"_");
    name.AppendUnsigned(m_UniqueIDForNextNode);
    ++m_UniqueIDForNextNode;
}

bool SlopeNodeSet::IsPositionTaken(const Editor_SlopeNode& node) const
{
    const V_Vector& position = node.GetPosition();
    for (const Entry* pEntry = m_Nodes.GetHeadNode(); pEntry != nullptr; pEntry = pEntry->next)
    {
        const V_Vector& other = pEntry->element->GetPosition();
        // A box test, not a distance: offsets of 0.9 on all three axes count as taken, though the
        // nodes are about 1.56 apart, while 1.0 on a single axis is enough to be free. A node
        // already in the chain matches itself, so test before linking.
        if (std::fabs(other.x - position.x) < kSlopeNodeMinSpacing &&
            std::fabs(other.y - position.y) < kSlopeNodeMinSpacing &&
            std::fabs(other.z - position.z) < kSlopeNodeMinSpacing)
            return true;
    }
    return false;
}

// On false the node has not been linked and still belongs to the caller.
bool SlopeNodeSet::AddNode(Editor_SlopeNode* pNode)
{
    if (pNode == nullptr || IsPositionTaken(*pNode))
        return false;
    return m_Nodes.AddTail(pNode) != nullptr;
}

// pEntry must be an entry of this chain; ownership on false is as in AddNode.
bool SlopeNodeSet::InsertNodeBefore(Editor_SlopeNode* pNode, Entry* pEntry)
{
    if (pNode == nullptr || pEntry == nullptr || IsPositionTaken(*pNode))
        return false;
    return m_Nodes.InsertBefore(pNode, pEntry) != nullptr;
}

bool SlopeNodeSet::InsertNodeAfter(Editor_SlopeNode* pNode, Entry* pEntry)
{
    if (pNode == nullptr || pEntry == nullptr || IsPositionTaken(*pNode))
        return false;
    return m_Nodes.InsertAfter(pNode, pEntry) != nullptr;
}

SlopeNodeSet::Entry* SlopeNodeSet::FindEntry(const Editor_SlopeNode* pNode) const
{
    return m_Nodes.FindPtr(pNode);
}

Editor_SlopeNode* SlopeNodeSet::FindNodeByName(const V_String& name) const
{
    V_String nodeName;
    for (const Entry* pEntry = m_Nodes.GetHeadNode(); pEntry != nullptr; pEntry = pEntry->next)
    {
        pEntry->element->GetName(nodeName);
        // Nothing here keeps names unique; with duplicates the first in chain order is returned.
        if (nodeName.IsEqual(name))
            return pEntry->element;
    }
    return nullptr;
}

Editor_SlopeNode* SlopeNodeSet::GetFirstNode() const
{
    const Entry* pHead = m_Nodes.GetHeadNode();
    return pHead != nullptr ? pHead->element : nullptr;
}

void SlopeNodeSet::DeleteAllNodes()
{
    // Each node is unlinked before it is deleted, and the null from an empty list ends the loop.
    // Node pointers held elsewhere dangle afterwards.
    while (Editor_SlopeNode* pNode = m_Nodes.RemoveHead())
        V_DeleteObject(pNode);
}

void SlopeNodeSet::CopyFrom(const SlopeNodeSet& source)
{
    // Without this, a self-copy would delete the nodes it is about to read.
    if (&source == this)
        return;
    m_Name = source.m_Name;
    m_UniqueIDForNextNode = source.m_UniqueIDForNextNode;
    DeleteAllNodes();
    for (const Entry* pEntry = source.m_Nodes.GetHeadNode(); pEntry != nullptr; pEntry = pEntry->next)
    {
        auto* pNode = V_NewObject<Editor_SlopeNode>(V_THIS_FILE, __LINE__);
        pNode->CopyFrom(*pEntry->element);
        m_Nodes.AddTail(pNode);
    }
    m_TerrainLayer = source.m_TerrainLayer;
}

void SlopeNodeSet::Draw()
{
    const CMedDoc* pDoc = Editor_Placeable::FindActiveDocument();
    for (const Entry* pEntry = m_Nodes.GetHeadNode(); pEntry != nullptr; pEntry = pEntry->next)
    {
        pEntry->element->Draw();
        // Markers are drawn in every edit mode, lines in terrain mode alone. The last node has no
        // successor, so three nodes give two lines.
        if (pDoc == nullptr || pDoc->m_EditMode != EDITMODE_TERRAIN || pEntry->next == nullptr)
            continue;
        // Unlit, so that the chain shows white whatever light the terrain was drawn in.
        V_Rasterizer::SetWorldMatrix(V_Matrix());
        const bool lighting = V_Rasterizer::EnableLighting(false);
        V_Rasterizer::SetDefaultMaterial();
        V_RUTLine::Draw(pEntry->element->GetPosition(), pEntry->next->element->GetPosition(), V_COLOR_WHITE);
        V_Rasterizer::EnableLighting(lighting);
    }
}
