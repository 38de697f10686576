#include "editor/objects/Editor_ObjectManager.h"

#include "game/Level.h"

#include "V_Standard/V_Assert.h"
#include "V_Standard/V_MemoryManager.h"

void Editor_ObjectManager::RemoveAll()
{
    Editor_PlaceableManager::RemoveAll();
    m_PlayerCounts.clear();
}

void Editor_ObjectManager::DeleteItem(Editor_Placeable* pItem)
{
    V_ASSERT(pItem);
    if (pItem == nullptr)
        return;
    if (RemoveItem(pItem->GetGUID()) != pItem)
        return;
    V_DeleteObject(pItem);
}

const EditorObjectData* Editor_ObjectManager::GetObjectData(uint32_t typeIndex) const
{
    return typeIndex < m_TypeData.size() ? &m_TypeData[typeIndex] : nullptr;
}

Editor_Object* Editor_ObjectManager::FindItemByName(const V_String& name) const
{
    for (Node* node = m_Items.GetHeadNode(); node; node = node->next)
    {
        V_String itemName;
        node->element->GetName(itemName);
        if (itemName.Compare(name, false) == 0)
            return static_cast<Editor_Object*>(node->element);
    }
    return nullptr;
}

void Editor_ObjectManager::CollectJumpLinks(V_PointerList<Editor_Object>& list, uint32_t pathingCategory)
{
    for (Node* node = m_Items.GetHeadNode(); node; node = node->next)
    {
        auto* pObject = static_cast<Editor_Object*>(node->element);
        const EditorObjectData* pType = pObject->GetTypeData();
        if (pType != nullptr && pType->m_IsJumpLink &&
            static_cast<uint32_t>(pType->m_JumpLinkPatherCategory) == pathingCategory)
            list.AddTail(pObject);
    }
}

void Editor_ObjectManager::ResolveImportedJoins(const Level& level)
{
    for (Node* node = m_Items.GetHeadNode(); node; node = node->next)
    {
        auto* pObject = static_cast<Editor_Object*>(node->element);
        if (!pObject->HasUnresolvedJoins())
            continue;
        for (auto* join = pObject->GetJoins().GetHeadNode(); join; join = join->next)
        {
            const V_String* pName = level.GetString(join->element.m_GUID);
            const Editor_Object* pJoined = pName != nullptr ? FindItemByName(*pName) : nullptr;
            join->element.m_GUID = pJoined != nullptr ? pJoined->GetGUID() : V_MAX_ULONG;
        }
        pObject->SetHasUnresolvedJoins(false);
    }
}

void Editor_ObjectManager::ClearVisitMarks()
{
    for (Node* node = m_Items.GetHeadNode(); node; node = node->next)
        static_cast<Editor_Object*>(node->element)->ClearVisitMark();
}

void Editor_ObjectManager::ChangePlayerCount(int32_t player, int32_t change)
{
    if (player < 0 || static_cast<uint32_t>(player) >= MAX_PLAYERS)
    {
        V_Assert::RaiseAndBreak(u"playerID < MAX_PLAYERS", V_THIS_FILE, __LINE__, u"");
        return;
    }
    if (m_PlayerCounts.empty())
        m_PlayerCounts.assign(MAX_PLAYERS, 0);
    uint32_t& count = m_PlayerCounts[static_cast<uint32_t>(player)];
    if (change < 0 && count == 0)
        return;
    count += static_cast<uint32_t>(change);
}

uint32_t Editor_ObjectManager::GetPlayerCount(int32_t player) const
{
    if (player < 0 || static_cast<uint32_t>(player) >= m_PlayerCounts.size())
        return 0;
    return m_PlayerCounts[static_cast<uint32_t>(player)];
}
