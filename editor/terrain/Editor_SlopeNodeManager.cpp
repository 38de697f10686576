/*
 * Owns slope node sets and keeps their nodes known to the editor's picking and selection. A node
 * lives in two places: the chain of its set, which owns it, and the placeable manager's lists,
 * which only point to it. AddSlopeNode puts a node into a chain and then registers it;
 * DeleteSlopeNode takes it out of both before freeing it. Code that handles whole sets, such as an
 * undo, calls RegisterNodes after adding a set and UnregisterNodes before deleting one. DrawItems
 * draws through the sets, not through the lists.
 */
#include "editor/terrain/Editor_SlopeNodeManager.h"

#include "editor/document/CMedDoc.h"
#include "editor/placeables/Editor_MarkerModel.h"
#include "editor/shell/MainFrame.h"
#include "editor/terrain/Editor_SlopeNode.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

Editor_SlopeNodeManager::Editor_SlopeNodeManager()
{
    m_SlopeNodeSets.Init(128, 128);
}

Editor_SlopeNodeManager::~Editor_SlopeNodeManager()
{
    Shutdown();
}

bool Editor_SlopeNodeManager::Initialize(CMedDoc* pDoc)
{
    // A repeated call changes nothing; otherwise RemoveAll would empty the list of sets already in
    // use.
    if (IsInitialized())
        return true;
    Editor_PlaceableManager::Initialize(pDoc);
    m_SlopeNodeSets.RemoveAll();
    return true;
}

bool Editor_SlopeNodeManager::Shutdown()
{
    // The lists only refer to the nodes the sets own: they let go of them before the sets delete them, so that
    // nothing lists a deleted node.
    for (V_PointerList<Editor_Placeable>* list : {&m_Items, &m_SelectedItems, &m_VisibleItems, &m_CopiedItems})
        list->RemoveAll();
    m_pHoveredItem = nullptr;
    while (SlopeNodeSet* pSlopeNodeSet = m_SlopeNodeSets.RemoveHead())
        V_DeleteObject(pSlopeNodeSet);
    // Read before it is cleared, so a second Shutdown, such as the destructor's after an explicit
    // call, finds empty lists and returns false.
    const bool wasInitialized = IsInitialized();
    m_IsInitialized = 0;
    return wasInitialized;
}

// Nodes are made by AddSlopeNode instead, which knows the set to put them in, so this generic
// entry point yields none.
Editor_Placeable* Editor_SlopeNodeManager::CreateItem(uint32_t, uint32_t)
{
    return nullptr;
}

void Editor_SlopeNodeManager::DeleteItem(Editor_Placeable*) {}

void Editor_SlopeNodeManager::DrawItems()
{
    if (m_pDoc == nullptr || m_pDoc->m_EditMode != EDITMODE_TERRAIN || m_pDoc->m_TerrainTool != TERRAINTOOL_SLOPENODES)
        return;
    for (auto* node = m_SlopeNodeSets.GetHeadNode(); node != nullptr; node = node->next)
        node->element->Draw();
}

bool Editor_SlopeNodeManager::AddSlopeNode(uint32_t guid, uint32_t terrainLayer, const V_Vector& position,
                                           uint32_t nextNodeNumber, const V_String& setName, uint32_t insertMode)
{
    if (m_pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    SlopeNodeSet* pSlopeNodeSet = FindSlopeNodeSet(setName);
    if (pSlopeNodeSet == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pSlopeNodeSet", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    auto* pNode = V_NewObject<Editor_SlopeNode>(V_THIS_FILE, __LINE__);
    if (!Editor_MarkerModel::Give(*m_pDoc, *pNode, SLOPE_NODE_MODEL_RESOURCE))
    {
        V_DeleteObject(pNode);
        return false;
    }
    pNode->m_SlopeAngle = m_pDoc->m_SlopeAngle;
    pNode->m_Width = m_pDoc->m_SlopeWidth;
    pNode->SetPosition(position);
    pNode->SetGUID(guid);
    pNode->SetPlaceableType(PLACEABLE_OBJECT_TYPE_SLOPE_NODE);
    // Set before GetNextNodeName, so that the caller's number, not the set's earlier one, is in
    // force when the name is made.
    pSlopeNodeSet->m_UniqueIDForNextNode = nextNodeNumber;
    V_String name;
    pSlopeNodeSet->GetNextNodeName(name);
    pNode->SetName(name);

    bool joined = false;
    // The selection holds nodes only; the first selected one is looked up by identity in this chain.
    const auto* pSelectedHead = m_SelectedItems.GetHeadNode();
    SlopeNodeSet::Entry* pSelectedEntry =
        pSelectedHead != nullptr ? pSlopeNodeSet->FindEntry(static_cast<Editor_SlopeNode*>(pSelectedHead->element))
                                 : nullptr;
    // Before and after need a selected node in this very set; without one the node is appended.
    // With a chain A, B and B selected, before gives A, new, B; if the first selected node belongs
    // to another set, the result is A, B, new. An unknown mode with a selected node in the chain
    // joins nothing and fails below.
    if (insertMode == SLOPE_NODE_INSERT_APPEND || pSelectedEntry == nullptr)
        joined = pSlopeNodeSet->AddNode(pNode);
    else if (insertMode == SLOPE_NODE_INSERT_BEFORE)
        joined = pSlopeNodeSet->InsertNodeBefore(pNode, pSelectedEntry);
    else if (insertMode == SLOPE_NODE_INSERT_AFTER)
        joined = pSlopeNodeSet->InsertNodeAfter(pNode, pSelectedEntry);
    if (!joined)
    {
        // A node outside every chain would be drawn by no set and saved by none.
        V_DeleteObject(pNode);
        return false;
    }
    pNode->SetTerrainLayer(terrainLayer);
    RegisterNode(pNode);
    return true;
}

void Editor_SlopeNodeManager::DeleteSlopeNode(CMedDoc* pDoc, const V_String& name)
{
    if (pDoc == nullptr)
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
    // A name may occur more than once, so each set is searched afresh until no match is left;
    // restarting also avoids stepping on from a deleted entry. A null pDoc only raises the
    // assertion.
    for (auto* node = m_SlopeNodeSets.GetHeadNode(); node != nullptr; node = node->next)
        while (Editor_SlopeNode* pNode = node->element->FindNodeByName(name))
            DeleteSlopeNode(pNode);
}

bool Editor_SlopeNodeManager::DeleteSlopeNode(Editor_SlopeNode* pNode)
{
    for (auto* node = m_SlopeNodeSets.GetHeadNode(); node != nullptr; node = node->next)
        if (SlopeNodeSet::Entry* pEntry = node->element->FindEntry(pNode))
        {
            // The chain entry and the list references go before the node itself, so neither points
            // to it once it is freed. A node found in no chain is left alone and gives false.
            node->element->m_Nodes.RemoveAt(pEntry);
            UnregisterNode(pNode);
            V_DeleteObject(pNode);
            return true;
        }
    return false;
}

Editor_SlopeNode* Editor_SlopeNodeManager::FindSlopeNode(uint32_t guid) const
{
    // Searches the chains, not m_Items, in set order; the first match wins if nodes share a GUID.
    for (auto* node = m_SlopeNodeSets.GetHeadNode(); node != nullptr; node = node->next)
        for (auto* entry = node->element->m_Nodes.GetHeadNode(); entry != nullptr; entry = entry->next)
            if (entry->element->GetGUID() == guid)
                return entry->element;
    return nullptr;
}

void Editor_SlopeNodeManager::RegisterNode(Editor_SlopeNode* pNode)
{
    if (pNode == nullptr)
        return;
    AddItem(pNode);
    // Again, now that the node has a culler entry to refresh.
    pNode->SetPosition(pNode->GetPosition());
}

void Editor_SlopeNodeManager::UnregisterNode(Editor_SlopeNode* pNode)
{
    if (pNode == nullptr)
        return;
    // By pointer: a node copied into another set may share the GUID.
    for (V_PointerList<Editor_Placeable>* list : {&m_Items, &m_VisibleItems, &m_SelectedItems, &m_CopiedItems})
        if (Node* found = list->FindPtr(pNode))
            list->RemoveAt(found);
    pNode->RemoveFromCuller();
    // The hovered pointer is kept outside the lists and would otherwise outlive the node.
    if (m_pHoveredItem == pNode)
        m_pHoveredItem = nullptr;
}

void Editor_SlopeNodeManager::RegisterNodes(const SlopeNodeSet& set)
{
    for (auto* entry = set.m_Nodes.GetHeadNode(); entry != nullptr; entry = entry->next)
        RegisterNode(entry->element);
}

void Editor_SlopeNodeManager::UnregisterNodes(const SlopeNodeSet& set)
{
    for (auto* entry = set.m_Nodes.GetHeadNode(); entry != nullptr; entry = entry->next)
        UnregisterNode(entry->element);
}

bool Editor_SlopeNodeManager::CreateSlopeNodeSet(const V_String& name, uint32_t terrainLayer)
{
    auto* pNewSlopeNodeSet = V_NewObject<SlopeNodeSet>(V_THIS_FILE, __LINE__);
    if (pNewSlopeNodeSet == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pNewSlopeNodeSet", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    pNewSlopeNodeSet->m_Name = name;
    if (!AddSlopeNodeSet(pNewSlopeNodeSet))
    {
        V_DeleteObject(pNewSlopeNodeSet);
        return false;
    }
    pNewSlopeNodeSet->m_TerrainLayer = terrainLayer;
    return true;
}

bool Editor_SlopeNodeManager::AddSlopeNodeSet(SlopeNodeSet* pSlopeNodeSet)
{
    // True hands ownership to the manager, whose Shutdown deletes the set; on false it stays with
    // the caller. A pointer already listed is refused because Shutdown would delete it twice.
    if (pSlopeNodeSet == nullptr || m_SlopeNodeSets.FindPtr(pSlopeNodeSet) != nullptr)
        return false;
    return m_SlopeNodeSets.AddTail(pSlopeNodeSet) != nullptr;
}

SlopeNodeSet* Editor_SlopeNodeManager::FindSlopeNodeSet(const V_String& name) const
{
    for (auto* node = m_SlopeNodeSets.GetHeadNode(); node; node = node->next)
        if (node->element->m_Name.IsEqual(name))
            return node->element;
    return nullptr;
}

bool Editor_SlopeNodeManager::SelectNodeAt(const V_Vector& start, const V_Vector& end, bool add, bool toggle)
{
    // An open edit in the grid is ended while the old selection still stands, before the pick can
    // change it.
    if (g_pMainFrame != nullptr)
        g_pMainFrame->m_PropertiesBar.GetGrid().EndEdit();
    const bool picked = SelectAt(start, end, add, toggle);
    // Runs even when nothing was picked, since a miss may also have changed the selection.
    ShowSelection();
    return picked;
}

void Editor_SlopeNodeManager::ShowSelection()
{
    if (g_pMainFrame != nullptr)
        g_pMainFrame->m_PropertiesBar.ShowProperties(m_SelectedItems);
}
