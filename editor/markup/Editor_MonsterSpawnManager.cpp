/*
 * Owns the document's spawns and answers for everything the editor does with them in the 3D view
 * and the panel. Groups, triggers and points are reached by walking the spawn list, so an object
 * counts as present only while its spawn is listed. Each frame the in-view lists are emptied and
 * refilled by kind; hovering, picking, the rubber band and drawing then work from those lists.
 * They, the picked entities and the hover are plain pointers to entities owned elsewhere, so an
 * entity has to be forgotten here before it goes away. Selection is kept both as those pointers
 * and as GUID fields.
 */
#include "editor/markup/Editor_MonsterSpawnManager.h"

#include "editor/document/CMedDoc.h"
#include "editor/placeables/PlaceableGUIDList.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/geometry/V_Frustum.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Standard/system/V_Limits.h"

#include <cfloat>

namespace
{
constexpr uint32_t kSpawnManagerBlock = 10;

void DropSpawnListEntry(V_PointerList<Editor_MonsterSpawnEntity>& list, const Editor_MonsterSpawnEntity* pEntity)
{
    // An entity that is not in the list is simply passed over, so callers need not check first.
    if (auto* node = list.FindPtr(pEntity))
        list.RemoveAt(node);
}

// One kind's pass of the hover: a hit entity of a kind that outranks the hovered one's takes its place; within a
// kind the one nearer the reference point does.
void HoverSpawnEntities(const V_PointerList<Editor_MonsterSpawnEntity>& visible, uint32_t layer, const V_Vector& start,
                        const V_Vector& direction, Editor_MonsterSpawnEntity*& pHovered, float& bestDistance)
{
    for (auto* node = visible.GetHeadNode(); node != nullptr; node = node->next)
    {
        Editor_MonsterSpawnEntity* pEntity = node->element;
        // The in-view lists hold entities of every layer, so the layer is tested here and not when
        // they are filled.
        if (pEntity->GetTerrainLayer() != layer)
            continue;
        if (!pEntity->IntersectsSegment(start, direction))
        {
            pEntity->SetHighlighted(false);
            continue;
        }
        // Measured to the entity's centre, not to the spot where the ray enters it.
        const float distance = (pEntity->GetPosition() - start).Magnitude();
        // All entities of one pass share a kind, so a differing type means the hovered one comes
        // from an earlier, lower-ranked pass and loses whatever its distance. With a guard point
        // hovered at 5, a trigger at 40 replaces it and sets bestDistance to 40; a second trigger
        // at 60 then fails the test and one at 30 wins.
        if (pHovered == nullptr || pHovered->GetPlaceableType() != pEntity->GetPlaceableType() ||
            distance < bestDistance)
        {
            // The entity that is displaced gives up its highlight, so the passes leave just one of
            // the hits highlighted.
            if (pHovered != nullptr)
                pHovered->SetHighlighted(false);
            pHovered = pEntity;
            bestDistance = distance;
            pEntity->SetHighlighted(true);
        }
        else
            pEntity->SetHighlighted(false);
    }
}

Editor_MonsterSpawnEntity* FirstSpawnEntityHit(const V_PointerList<Editor_MonsterSpawnEntity>& visible,
                                               const V_Vector& start, const V_Vector& direction)
{
    // The first hit in list order wins; neither distance nor layer is looked at.
    for (auto* node = visible.GetHeadNode(); node != nullptr; node = node->next)
        if (node->element->IntersectsSegment(start, direction))
            return node->element;
    return nullptr;
}
} // namespace

Editor_MonsterSpawnManager::Editor_MonsterSpawnManager()
{
    m_Spawns.Init(kSpawnManagerBlock, kSpawnManagerBlock);
    m_SelectedEntities.Init(kSpawnManagerBlock, kSpawnManagerBlock);
    m_VisibleTriggers.Init(kSpawnManagerBlock, kSpawnManagerBlock);
    m_VisibleSpawnPoints.Init(kSpawnManagerBlock, kSpawnManagerBlock);
    m_VisibleGuardPoints.Init(kSpawnManagerBlock, kSpawnManagerBlock);
}

Editor_MonsterSpawnManager::~Editor_MonsterSpawnManager()
{
    // Clear has to come first: it deletes the spawns through the list, while Free only gives up
    // the lists themselves.
    Clear();
    Free();
}

// Touches the fields alone and calls no SetSelected, so the objects keep their own flags. That
// suits Clear, which deletes them right after; ClearSelection is the way to deselect objects that
// live on.
void Editor_MonsterSpawnManager::ResetSelectionFields()
{
    m_SelectedSpawnGUID = V_MAX_ULONG;
    m_SelectedGroupGUID = V_MAX_ULONG;
    m_SelectedEntityGUID = V_MAX_ULONG;
    m_SelectedEntityType = -1;
}

void Editor_MonsterSpawnManager::Reset(CMedDoc* pDoc)
{
    // The document clears the manager with its level first; spawns still listed would otherwise be lost.
    Clear();
    // Clear leaves the placement kind as it was, so it is reset separately.
    m_PlacementKind = SPAWN_PLACE_NOTHING;
    if (pDoc == nullptr)
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
    // A null document is stored as well once the assertion has been raised. The methods that use
    // m_pDoc test it and do nothing without it.
    m_pDoc = pDoc;
}

void Editor_MonsterSpawnManager::Clear()
{
    // Nothing may point at what goes.
    m_SelectedEntities.RemoveAll();
    m_pHoveredEntity = nullptr;
    ClearVisibleLists();
    ResetSelectionFields();
    DeleteListedPlaceables(m_Spawns);
}

void Editor_MonsterSpawnManager::Free()
{
    m_VisibleTriggers.FreeAll();
    m_VisibleSpawnPoints.FreeAll();
    m_VisibleGuardPoints.FreeAll();
    m_SelectedEntities.FreeAll();
    m_Spawns.FreeAll();
}

bool Editor_MonsterSpawnManager::AddSpawn(Editor_MonsterSpawn* pSpawn)
{
    // The name enters the pool only after the insertion succeeded, so a refused duplicate GUID
    // leaves the pool as it was.
    if (!InsertPlaceableByGUID(m_Spawns, pSpawn))
        return false;
    AddSpawnName(*pSpawn);
    return true;
}

Editor_MonsterSpawn* Editor_MonsterSpawnManager::RemoveSpawn(uint32_t guid)
{
    // Unlinking comes first because the entity check further down depends on the spawn no longer
    // being found. The spawn is still intact, so its lists can be walked through pSpawn.
    Editor_MonsterSpawn* pSpawn = RemovePlaceableByGUID(m_Spawns, guid);
    if (pSpawn == nullptr)
        return nullptr;
    if (m_SelectedSpawnGUID == guid)
        m_SelectedSpawnGUID = V_MAX_ULONG;
    RemoveSpawnName(*pSpawn);
    // Takes the triggers and points out of the in-view lists, the picked entities and the hover,
    // which would otherwise keep pointers the caller may delete.
    ForgetEntitiesOf(*pSpawn);
    // The spawn's groups and entities are no longer found: no selection field may name them.
    for (auto* node = pSpawn->GetGroups().GetHeadNode(); node != nullptr; node = node->next)
        if (m_SelectedGroupGUID == node->element->GetGUID())
            m_SelectedGroupGUID = V_MAX_ULONG;
    // FindEntity searches listed spawns only, so null now means that the selected entity left with
    // this spawn. A selected entity of another spawn is still found and stays selected.
    if (m_SelectedEntityGUID != V_MAX_ULONG &&
        FindEntity(static_cast<uint32_t>(m_SelectedEntityType), m_SelectedEntityGUID) == nullptr)
    {
        m_SelectedEntityGUID = V_MAX_ULONG;
        m_SelectedEntityType = -1;
    }
    return pSpawn;
}

V_PointerList<Editor_MonsterSpawn>::Node* Editor_MonsterSpawnManager::FindSpawn(uint32_t guid) const
{
    return FindPlaceableNode(m_Spawns, guid);
}

Editor_MonsterSpawn* Editor_MonsterSpawnManager::GetSpawn(uint32_t guid) const
{
    auto* node = FindSpawn(guid);
    return node != nullptr ? node->element : nullptr;
}

Editor_MonsterSpawnGroup* Editor_MonsterSpawnManager::FindGroup(uint32_t guid) const
{
    // Groups have no index of their own: each spawn is asked in turn, and the first match ends the
    // search.
    for (auto* node = m_Spawns.GetHeadNode(); node != nullptr; node = node->next)
        if (Editor_MonsterSpawnGroup* pGroup = node->element->FindGroup(guid))
            return pGroup;
    return nullptr;
}

Editor_MonsterSpawnTrigger* Editor_MonsterSpawnManager::FindTrigger(uint32_t guid) const
{
    for (auto* node = m_Spawns.GetHeadNode(); node != nullptr; node = node->next)
        if (Editor_MonsterSpawnTrigger* pTrigger = node->element->FindTrigger(guid))
            return pTrigger;
    return nullptr;
}

Editor_MonsterSpawnPoint* Editor_MonsterSpawnManager::FindSpawnPoint(uint32_t guid) const
{
    // Points hang two levels down, so every group of every spawn may have to be searched before
    // the answer is null.
    for (auto* node = m_Spawns.GetHeadNode(); node != nullptr; node = node->next)
        for (auto* group = node->element->GetGroups().GetHeadNode(); group != nullptr; group = group->next)
            if (Editor_MonsterSpawnPoint* pPoint = group->element->FindSpawnPoint(guid))
                return pPoint;
    return nullptr;
}

Editor_MonsterSpawnGuardPoint* Editor_MonsterSpawnManager::FindGuardPoint(uint32_t guid) const
{
    for (auto* node = m_Spawns.GetHeadNode(); node != nullptr; node = node->next)
        for (auto* group = node->element->GetGroups().GetHeadNode(); group != nullptr; group = group->next)
            if (Editor_MonsterSpawnGuardPoint* pPoint = group->element->FindGuardPoint(guid))
                return pPoint;
    return nullptr;
}

// The type picks which kind of list is searched, so a GUID is looked up only among entities of
// that kind. An unset m_SelectedEntityType of -1 arrives as 0xFFFFFFFF, matches no case and gives
// null.
Editor_MonsterSpawnEntity* Editor_MonsterSpawnManager::FindEntity(uint32_t placeableType, uint32_t guid) const
{
    switch (placeableType)
    {
    case PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_TRIGGER:
        return FindTrigger(guid);
    case PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_POINT:
        return FindSpawnPoint(guid);
    case PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_GUARD_POINT:
        return FindGuardPoint(guid);
    default:
        return nullptr;
    }
}

// The new entity has no owner yet: the caller holds it until AttachEntity succeeds.
Editor_MonsterSpawnEntity* Editor_MonsterSpawnManager::NewEntity(uint32_t placeableType)
{
    switch (placeableType)
    {
    case PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_TRIGGER:
        return V_NewObject<Editor_MonsterSpawnTrigger>(V_THIS_FILE, __LINE__);
    case PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_POINT:
        return V_NewObject<Editor_MonsterSpawnPoint>(V_THIS_FILE, __LINE__);
    case PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_GUARD_POINT:
        return V_NewObject<Editor_MonsterSpawnGuardPoint>(V_THIS_FILE, __LINE__);
    default:
        return nullptr;
    }
}

// Any type other than a trigger is answered with the group GUID, so the function is meant for the
// three spawn entity kinds.
uint32_t Editor_MonsterSpawnManager::GetOwnerGUID(const Editor_MonsterSpawnEntity& entity)
{
    return entity.GetPlaceableType() == PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_TRIGGER ? entity.m_SpawnGUID
                                                                                    : entity.m_GroupGUID;
}

// Mirrors GetOwnerGUID: a trigger's owner is looked up among the spawns, and that of any other
// type among the groups, without checking that the type is a known one.
bool Editor_MonsterSpawnManager::HasOwner(uint32_t placeableType, uint32_t ownerGUID) const
{
    return placeableType == PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_TRIGGER ? GetSpawn(ownerGUID) != nullptr
                                                                        : FindGroup(ownerGUID) != nullptr;
}

bool Editor_MonsterSpawnManager::AttachEntity(uint32_t ownerGUID, Editor_MonsterSpawnEntity* pEntity)
{
    if (pEntity == nullptr)
        return false;
    // The downcasts below rely on the placeable type matching the object's class, the pairing
    // NewEntity sets up. When the result is false no owner has taken the entity, so it remains the
    // caller's to keep or delete.
    switch (pEntity->GetPlaceableType())
    {
    case PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_TRIGGER:
    {
        Editor_MonsterSpawn* pSpawn = GetSpawn(ownerGUID);
        return pSpawn != nullptr && pSpawn->AddTrigger(static_cast<Editor_MonsterSpawnTrigger*>(pEntity));
    }
    case PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_POINT:
    {
        Editor_MonsterSpawnGroup* pGroup = FindGroup(ownerGUID);
        return pGroup != nullptr && pGroup->AddSpawnPoint(static_cast<Editor_MonsterSpawnPoint*>(pEntity));
    }
    case PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_GUARD_POINT:
    {
        Editor_MonsterSpawnGroup* pGroup = FindGroup(ownerGUID);
        return pGroup != nullptr && pGroup->AddGuardPoint(static_cast<Editor_MonsterSpawnGuardPoint*>(pEntity));
    }
    default:
        return false;
    }
}

// Only the named owner is searched. An entity that sits in a different group or spawn gives null
// even though FindEntity would find it. A returned entity passes to the caller.
Editor_MonsterSpawnEntity* Editor_MonsterSpawnManager::DetachEntity(uint32_t placeableType, uint32_t ownerGUID,
                                                                    uint32_t guid)
{
    switch (placeableType)
    {
    case PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_TRIGGER:
    {
        Editor_MonsterSpawn* pSpawn = GetSpawn(ownerGUID);
        return pSpawn != nullptr ? pSpawn->RemoveTrigger(guid) : nullptr;
    }
    case PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_POINT:
    {
        Editor_MonsterSpawnGroup* pGroup = FindGroup(ownerGUID);
        return pGroup != nullptr ? pGroup->RemoveSpawnPoint(guid) : nullptr;
    }
    case PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_GUARD_POINT:
    {
        Editor_MonsterSpawnGroup* pGroup = FindGroup(ownerGUID);
        return pGroup != nullptr ? pGroup->RemoveGuardPoint(guid) : nullptr;
    }
    default:
        return nullptr;
    }
}

Editor_MonsterSpawnEntity* Editor_MonsterSpawnManager::GetSelectedEntity() const
{
    if (m_SelectedEntityGUID == V_MAX_ULONG)
        return nullptr;
    return FindEntity(static_cast<uint32_t>(m_SelectedEntityType), m_SelectedEntityGUID);
}

// An entity may name a spawn, a group or both, and each is followed. A point is therefore hidden
// by its group's flag or by the flag of the spawn above that group. A GUID that finds no owner
// raises the assertion and counts as hidden.
bool Editor_MonsterSpawnManager::IsHidden(const Editor_MonsterSpawnEntity& entity) const
{
    if (entity.m_SpawnGUID != V_MAX_ULONG)
    {
        const Editor_MonsterSpawn* pSpawn = GetSpawn(entity.m_SpawnGUID);
        if (pSpawn == nullptr)
        {
            V_Assert::RaiseAndBreak(u"pSpawn", V_THIS_FILE, __LINE__, u"");
            return true;
        }
        if (pSpawn->m_IsHidden != 0)
            return true;
    }
    if (entity.m_GroupGUID != V_MAX_ULONG)
    {
        const Editor_MonsterSpawnGroup* pGroup = FindGroup(entity.m_GroupGUID);
        if (pGroup == nullptr)
        {
            V_Assert::RaiseAndBreak(u"pGroup", V_THIS_FILE, __LINE__, u"");
            return true;
        }
        if (pGroup->m_IsHidden != 0)
            return true;
        // The group itself is shown at this point, so the spawn above it decides.
        if (pGroup->m_SpawnGUID != V_MAX_ULONG)
        {
            const Editor_MonsterSpawn* pSpawn = GetSpawn(pGroup->m_SpawnGUID);
            if (pSpawn == nullptr)
            {
                V_Assert::RaiseAndBreak(u"pSpawn", V_THIS_FILE, __LINE__, u"");
                return true;
            }
            return pSpawn->m_IsHidden != 0;
        }
    }
    // Reached when no owner hides the entity, including one that names neither a spawn nor a
    // group.
    return false;
}

void Editor_MonsterSpawnManager::ClearSelection()
{
    // Each entity is unlinked before it is deselected, and the loop ends when RemoveHead has
    // nothing left to return.
    while (Editor_MonsterSpawnEntity* pEntity = m_SelectedEntities.RemoveHead())
        pEntity->SetSelected(false);
    if (Editor_MonsterSpawn* pSpawn = GetSpawn(m_SelectedSpawnGUID))
        pSpawn->SetSelected(false);
    // Reset outside the test, so a GUID that no longer finds its spawn is dropped too. The group
    // and entity fields below follow the same pattern.
    m_SelectedSpawnGUID = V_MAX_ULONG;
    if (Editor_MonsterSpawnGroup* pGroup = FindGroup(m_SelectedGroupGUID))
        pGroup->SetSelected(false);
    m_SelectedGroupGUID = V_MAX_ULONG;
    if (Editor_MonsterSpawnEntity* pEntity = GetSelectedEntity())
        pEntity->SetSelected(false);
    m_SelectedEntityGUID = V_MAX_ULONG;
    m_SelectedEntityType = -1;
}

void Editor_MonsterSpawnManager::SelectItem(Editor_MonsterSpawnEntity* pItem)
{
    if (pItem == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pItem", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // Selecting a picked entity again would take a new snapshot and lose the position an undo
    // should return to.
    if (m_SelectedEntities.FindPtr(pItem) != nullptr)
        return;
    pItem->SetSelected(true);
    // A change made from here (a drag, the panel) is undone back to where the entity stood when it was selected.
    pItem->SnapshotTransform();
    m_SelectedEntities.InsertSorted(pItem, true);
}

void Editor_MonsterSpawnManager::SelectTreeItem(uint32_t guid, uint32_t treeItemKind)
{
    ClearSelection();
    switch (treeItemKind)
    {
    case SPAWN_TREE_ITEM_SPAWN:
        if (Editor_MonsterSpawn* pSpawn = GetSpawn(guid))
            pSpawn->SetSelected(true);
        break;
    case SPAWN_TREE_ITEM_GROUP:
    {
        Editor_MonsterSpawnGroup* pGroup = FindGroup(guid);
        if (pGroup == nullptr)
            break;
        pGroup->SetSelected(true);
        // The group stays selected when it names no spawn; only the step up to the spawn is left
        // out.
        if (pGroup->m_SpawnGUID == V_MAX_ULONG)
        {
            V_Assert::RaiseAndBreak(u"spawnParentGUID != V_MAX_ULONG", V_THIS_FILE, __LINE__, u"");
            break;
        }
        // The group's SetSelected looks for the spawn in the active manager, whereas this lookup
        // uses the manager the call was made on.
        if (Editor_MonsterSpawn* pSpawn = GetSpawn(pGroup->m_SpawnGUID))
            pSpawn->SetSelected(true);
        break;
    }
    case SPAWN_TREE_ITEM_TRIGGER:
    case SPAWN_TREE_ITEM_SPAWN_POINT:
    case SPAWN_TREE_ITEM_GUARD_POINT:
    {
        // The tree's numbers are not placeable types: a trigger is 4 in the tree but 14 as a
        // placeable, so the kind is translated before the lookup.
        const uint32_t placeableType =
            treeItemKind == SPAWN_TREE_ITEM_TRIGGER       ? PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_TRIGGER
            : treeItemKind == SPAWN_TREE_ITEM_SPAWN_POINT ? PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_POINT
                                                          : PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_GUARD_POINT;
        // The snapshot is taken as in SelectItem, but this method does not itself insert the
        // entity into the picked entities.
        if (Editor_MonsterSpawnEntity* pEntity = FindEntity(placeableType, guid))
        {
            pEntity->SetSelected(true);
            pEntity->SnapshotTransform();
        }
        break;
    }
    default:
        break;
    }
}

bool Editor_MonsterSpawnManager::PickEntity(bool addToSelection, const V_Vector& start, const V_Vector& direction)
{
    // Uses the hover left by the last UpdateHover. Clicking one of several selected entities keeps
    // them all, while a click with nothing hovered clears the selection even if the ray then hits
    // nothing and the result is false.
    if (!addToSelection && (m_pHoveredEntity == nullptr || !m_pHoveredEntity->IsSelected()))
        ClearSelection();
    // The kinds are tried from highest rank to lowest and the first hit stops the search, so a
    // spawn point wins over a trigger that lies nearer.
    Editor_MonsterSpawnEntity* pHit = FirstSpawnEntityHit(m_VisibleSpawnPoints, start, direction);
    if (pHit == nullptr)
        pHit = FirstSpawnEntityHit(m_VisibleTriggers, start, direction);
    if (pHit == nullptr)
        pHit = FirstSpawnEntityHit(m_VisibleGuardPoints, start, direction);
    if (pHit == nullptr)
        return false;
    SelectItem(pHit);
    return true;
}

void Editor_MonsterSpawnManager::SelectInFrustum(const RECT& rect)
{
    if (m_pDoc == nullptr)
        return;
    V_Frustum frustum;
    V_Rasterizer::GetSelectionFrustum(rect, frustum);
    const uint32_t layer = m_pDoc->m_CurrentTerrainLayer;
    // Only in-view entities are visited, so a picked entity outside the view keeps its selection.
    // The loop changes the picked entities and not the lists it walks.
    for (const V_PointerList<Editor_MonsterSpawnEntity>* pList :
         {&m_VisibleTriggers, &m_VisibleSpawnPoints, &m_VisibleGuardPoints})
        for (auto* node = pList->GetHeadNode(); node != nullptr; node = node->next)
        {
            Editor_MonsterSpawnEntity* pEntity = node->element;
            // An entity the band lets go of leaves the picked entities too, or a drag would still move it.
            DropSpawnListEntry(m_SelectedEntities, pEntity);
            // The entity has to be out of the picked entities by now: SelectItem returns early for
            // one still listed, which would leave it deselected here and without a fresh snapshot.
            pEntity->SetSelected(false);
            if (pEntity->GetTerrainLayer() == layer &&
                frustum.IntersectsSphere(pEntity->GetPosition(), pEntity->GetRadius()))
                SelectItem(pEntity);
        }
}

void Editor_MonsterSpawnManager::UpdateHover(const V_Vector& start, const V_Vector& direction)
{
    // Cleared before the document test, so no hover survives from an earlier call when there is no
    // document.
    m_pHoveredEntity = nullptr;
    if (m_pDoc == nullptr)
        return;
    float bestDistance = FLT_MAX;
    const uint32_t layer = m_pDoc->m_CurrentTerrainLayer;
    // The passes run from lowest rank to highest because a hit of a new kind always displaces the
    // previous kind. Reordering them would change which kind wins. PickEntity tries the kinds the
    // other way round since it stops at its first hit.
    HoverSpawnEntities(m_VisibleGuardPoints, layer, start, direction, m_pHoveredEntity, bestDistance);
    HoverSpawnEntities(m_VisibleTriggers, layer, start, direction, m_pHoveredEntity, bestDistance);
    HoverSpawnEntities(m_VisibleSpawnPoints, layer, start, direction, m_pHoveredEntity, bestDistance);
}

// Drops the pointers only; the entities belong to their spawns and groups.
void Editor_MonsterSpawnManager::ClearVisibleLists()
{
    m_VisibleTriggers.RemoveAll();
    m_VisibleSpawnPoints.RemoveAll();
    m_VisibleGuardPoints.RemoveAll();
}

void Editor_MonsterSpawnManager::AddToVisibleList(Editor_MonsterSpawnEntity* pEntity)
{
    if (pEntity == nullptr)
        return;
    // Each kind gets its own list because hovering and picking rank the kinds by visiting the
    // lists in a fixed order. Entities are added whatever their layer.
    switch (pEntity->GetPlaceableType())
    {
    case PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_TRIGGER:
        m_VisibleTriggers.AddTail(pEntity);
        break;
    case PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_POINT:
        m_VisibleSpawnPoints.AddTail(pEntity);
        break;
    case PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_GUARD_POINT:
        m_VisibleGuardPoints.AddTail(pEntity);
        break;
    default:
        break;
    }
}

void Editor_MonsterSpawnManager::Draw()
{
    if (m_pDoc == nullptr || !m_pDoc->m_ShowSpawns)
        return;
    // The lists mix all layers, so each entity is compared with the current one before it is
    // drawn.
    const uint32_t layer = m_pDoc->m_CurrentTerrainLayer;
    for (const V_PointerList<Editor_MonsterSpawnEntity>* pList :
         {&m_VisibleTriggers, &m_VisibleSpawnPoints, &m_VisibleGuardPoints})
        for (auto* node = pList->GetHeadNode(); node != nullptr; node = node->next)
            if (node->element->GetTerrainLayer() == layer)
                node->element->DrawEntity();
}

void Editor_MonsterSpawnManager::RemoveFromVisibleLists(Editor_MonsterSpawnEntity* pEntity)
{
    if (pEntity == nullptr)
        return;
    // Only the list of the entity's own kind is searched, which is enough because AddToVisibleList
    // files entities by the same type.
    switch (pEntity->GetPlaceableType())
    {
    case PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_TRIGGER:
        DropSpawnListEntry(m_VisibleTriggers, pEntity);
        break;
    case PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_POINT:
        DropSpawnListEntry(m_VisibleSpawnPoints, pEntity);
        break;
    case PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_GUARD_POINT:
        DropSpawnListEntry(m_VisibleGuardPoints, pEntity);
        break;
    default:
        break;
    }
}

// Must run while the entity still exists, since its type is read to find the right list. Its
// selected flag and the m_SelectedEntity fields are not touched; RemoveSpawn deals with those
// fields itself.
void Editor_MonsterSpawnManager::ForgetEntity(Editor_MonsterSpawnEntity* pEntity)
{
    RemoveFromVisibleLists(pEntity);
    DropSpawnListEntry(m_SelectedEntities, pEntity);
    if (m_pHoveredEntity == pEntity)
        m_pHoveredEntity = nullptr;
}

// The group's own lists are walked while ForgetEntity changes only the manager's, so the nodes
// being followed stay in place.
void Editor_MonsterSpawnManager::ForgetEntitiesOf(const Editor_MonsterSpawnGroup& group)
{
    for (auto* node = group.GetSpawnPoints().GetHeadNode(); node != nullptr; node = node->next)
        ForgetEntity(node->element);
    for (auto* node = group.GetGuardPoints().GetHeadNode(); node != nullptr; node = node->next)
        ForgetEntity(node->element);
}

// Covers the triggers directly and the points through the overload for each group, so no entity of
// the spawn is left out.
void Editor_MonsterSpawnManager::ForgetEntitiesOf(const Editor_MonsterSpawn& spawn)
{
    for (auto* node = spawn.GetTriggers().GetHeadNode(); node != nullptr; node = node->next)
        ForgetEntity(node->element);
    for (auto* node = spawn.GetGroups().GetHeadNode(); node != nullptr; node = node->next)
        ForgetEntitiesOf(*node->element);
}

void Editor_MonsterSpawnManager::JoinCuller(Editor_MonsterSpawnEntity& entity) const
{
    // Without a level the document has no culler yet.
    V_VisibilityCuller* pCuller = m_pDoc != nullptr ? &m_pDoc->m_VisibilityCuller : nullptr;
    // The GetCuller test keeps an entity from being entered twice, so the call can be repeated.
    // One turned away because the culler is not initialised stays out until a later call.
    if (pCuller != nullptr && pCuller->IsInitialised() && entity.GetCuller() == nullptr)
        entity.AddToCuller(pCuller);
}
