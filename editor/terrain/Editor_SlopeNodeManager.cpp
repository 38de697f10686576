#include "editor/terrain/Editor_SlopeNodeManager.h"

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
    const bool wasInitialized = IsInitialized();
    m_IsInitialized = 0;
    return wasInitialized;
}

Editor_Placeable* Editor_SlopeNodeManager::CreateItem(uint32_t, uint32_t)
{
    return nullptr;
}

void Editor_SlopeNodeManager::DeleteItem(Editor_Placeable*) {}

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
    return SelectAt(start, end, add, toggle);
}
