#include "editor/objects/Editor_ObjectManager.h"

#include "editor/document/CMedDoc.h"
#include "game/Level.h"
#include "game/WalkableMesh.h"

#include "V_Standard/geometry/V_Frustum.h"
#include "V_Standard/geometry/V_Ray.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"

namespace
{
// Walkable surfaces are looked for from this far above the ground, straight down.
constexpr float kWalkableProbeHeight = 200.0f;
constexpr float kWalkableSearchHeight = 10000.0f;
} // namespace

void Editor_ObjectManager::RemoveAll()
{
    if (m_pDoc != nullptr)
        for (Node* node = m_Items.GetHeadNode(); node; node = node->next)
            static_cast<Editor_Object*>(node->element)->ReleaseDecal(*m_pDoc);
    Editor_PlaceableManager::RemoveAll();
    m_PlayerCounts.clear();
}

void Editor_ObjectManager::DeleteItem(Editor_Placeable* pItem)
{
    V_ASSERT(pItem);
    if (pItem == nullptr)
        return;
    auto* pObject = static_cast<Editor_Object*>(pItem);
    if (pObject->GetTypeData() != nullptr && m_pDoc != nullptr)
        pObject->ApplyImpassability(false, 0);
    if (RemoveItem(pItem->GetGUID()) != pItem)
        return;
    if (m_pDoc != nullptr)
        static_cast<Editor_Object*>(pItem)->ReleaseDecal(*m_pDoc);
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

bool Editor_ObjectManager::IsPlacementValid(const Editor_Placeable* pItem)
{
    if (pItem == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pItemToCheck", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    const uint32_t type = pItem->GetPlaceableType();
    const auto* pObject = dynamic_cast<const Editor_Object*>(pItem);
    if (type == PLACEABLE_OBJECT_TYPE_DECAL || type == PLACEABLE_OBJECT_TYPE_EFFECT || pObject == nullptr)
        return true;
    V_BBox footprint;
    pObject->GetFootprintBox(footprint);
    bool isFree = true;
    for (Node* node = m_VisibleItems.GetHeadNode(); node; node = node->next)
    {
        auto* pOther = static_cast<Editor_Object*>(node->element);
        if (pOther->GetTerrainLayer() != pItem->GetTerrainLayer())
            continue;
        V_BBox otherFootprint;
        pOther->GetFootprintBox(otherFootprint);
        if (!footprint.IntersectsBBox2D(otherFootprint))
            pOther->m_IsColliding = false;
        else if (pOther->GetGUID() != pItem->GetGUID())
        {
            pOther->m_IsColliding = true;
            isFree = false;
        }
    }
    return isFree;
}

void Editor_ObjectManager::SelectInRect(const RECT& rect, bool additive)
{
    SelectMeetingInRect(rect, additive,
                        [](const Editor_Placeable& item, const V_Frustum& frustum)
                        {
                            V_BBox box;
                            static_cast<const Editor_Object&>(item).GetFootprintBox(box);
                            return frustum.IntersectsBBox(box);
                        });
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

WalkableMesh* Editor_ObjectManager::GetWalkableMeshAt(const V_Vector& point, uint32_t terrainLayer,
                                                      const Editor_Placeable* pExcluded) const
{
    const V_Ray down(point, V_Vector(0.0f, 0.0f, -1.0f));
    for (Node* node = m_Items.GetHeadNode(); node; node = node->next)
    {
        const Editor_Placeable* pItem = node->element;
        WalkableMesh* pMesh = pItem->GetWalkableMesh();
        if (pItem == pExcluded || pMesh == nullptr || pItem->GetTerrainLayer() != terrainLayer)
            continue;
        V_Vector hit;
        if (pMesh->GetClosestCell(down, hit, kWalkableSearchHeight) != nullptr)
            return pMesh;
    }
    return nullptr;
}

void Editor_ObjectManager::SeatOnGround(Editor_Object& object, bool byTranslation)
{
    const V_Terrain* pTerrain = object.GetGroundTerrain();
    if (pTerrain == nullptr)
        return;
    V_Vector position = object.GetPosition();
    float height = pTerrain->GetHeightAt(position.x, position.y);
    // Bridges and platforms carry what stands on them; the object's own surface would lift it a little more at
    // every re-seat.
    const V_Vector probe(position.x, position.y, height + kWalkableProbeHeight);
    if (m_pDoc != nullptr)
        if (const WalkableMesh* pMesh = m_pDoc->m_EditorObjectManager.m_ObjectManager.GetWalkableMeshAt(
                probe, object.GetTerrainLayer(), &object))
        {
            V_Vector hit;
            if (const MeshCell* pCell =
                    pMesh->GetClosestCell(V_Ray(probe, V_Vector(0.0f, 0.0f, -1.0f)), hit, kWalkableSearchHeight))
                height = pCell->GetHeightAt(hit);
        }
    if (byTranslation)
        object.Translate(V_Vector(0.0f, 0.0f, height - position.z));
    else
    {
        position.z = height;
        object.SetPosition(position);
    }
    if (!object.FollowsTerrain())
        object.DropToTerrain();
    if (WalkableMesh* pOld = object.GetWalkableMesh())
    {
        pOld->Free();
        V_DeleteObject(pOld);
        object.SetWalkableMesh(nullptr);
        WalkableMesh* pNew = m_pDoc != nullptr ? m_pDoc->m_WalkableMeshManager.CreateWalkableMeshes(object) : nullptr;
        if (pNew == nullptr)
            V_Assert::RaiseAndBreak(u"pWalkableMesh", V_THIS_FILE, __LINE__, u"");
        object.SetWalkableMesh(pNew);
    }
}

void Editor_ObjectManager::DropAllToTerrain()
{
    for (Node* node = m_Items.GetHeadNode(); node; node = node->next)
    {
        auto* pObject = static_cast<Editor_Object*>(node->element);
        // A joined group keeps its members where the joints hold them.
        if (pObject->IsMaster() && !pObject->IsPositionLocked() && !pObject->IsJoined())
            SeatOnGround(*pObject, true);
    }
}

void Editor_ObjectManager::SeatEveryItemOnGround()
{
    for (Node* node = m_Items.GetHeadNode(); node; node = node->next)
        SeatOnGround(*static_cast<Editor_Object*>(node->element), false);
}

void Editor_ObjectManager::WriteStats(V_LogFile& log, const char16_t* title) const
{
    std::vector<PlaceableStatsRow> rows(m_TypeData.size());
    for (uint32_t row = 0; row < m_TypeData.size(); ++row)
        rows[row] = {m_TypeData[row].m_IsPresent, &m_TypeData[row].m_EnumName};
    WriteStatsBlock(log, title, rows, u"itemIndex < m_NumAvailableObjectDatas");
}
