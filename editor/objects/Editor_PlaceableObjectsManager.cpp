#include "editor/objects/Editor_PlaceableObjectsManager.h"

#include "V_Standard/V_MemoryManager.h"

Editor_ObjectManager::Editor_ObjectManager()
{
    m_Items.Init(128, 128);
}

Editor_ObjectManager::~Editor_ObjectManager()
{
    RemoveAll();
}

void Editor_ObjectManager::CollectJumpLinks(V_PointerList<Editor_Object>& list, uint32_t pathingCategory)
{
    for (auto* node = m_Items.GetHeadNode(); node; node = node->next)
        if (node->element->m_IsJumpLink && node->element->m_PathingCategory == pathingCategory)
            list.AddTail(node->element);
}

Editor_Object* Editor_ObjectManager::FindItem(uint32_t guid)
{
    for (auto* node = m_Items.GetHeadNode(); node; node = node->next)
        if (node->element->m_GUID == guid)
            return node->element;
    return nullptr;
}

void Editor_ObjectManager::RemoveAll()
{
    while (Editor_Object* item = m_Items.RemoveHead())
        V_DeleteObject(item);
}

bool Editor_PlaceableObjectsManager::Init()
{
    m_IsInitialised = true;
    return true;
}

void Editor_PlaceableObjectsManager::Free()
{
    if (!m_IsInitialised)
        return;
    Clear();
    m_IsInitialised = false;
}

void Editor_PlaceableObjectsManager::Clear()
{
    m_UnitManager.RemoveAll();
    m_BuildingManager.RemoveAll();
    m_ObjectManager.RemoveAll();
}

void Editor_PlaceableObjectsManager::DeleteAllOnLayer(uint32_t) {}

void Editor_PlaceableObjectsManager::UpdateLayerModels(uint32_t) {}

bool Editor_WalkableMeshManager::Init()
{
    return true;
}
