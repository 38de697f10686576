/*
 * Keeps a level's traps and their disarm, trigger and effect points, together with the table of
 * trap types that traps are placed from. The trap and point lists own their items. The in-view
 * lists, the selection and the hovered pointer only borrow them, so whatever leaves an owning list
 * has to leave those as well. Reset comes first: it ties the manager to a document and loads the
 * type table. After that, points file themselves in the in-view lists, and Draw and UpdateHover
 * work from those lists, while SelectByRay and the overlap test go through the owning lists.
 */
#include "editor/markup/Editor_TrapManager.h"

#include "editor/database/MedTableLoader.h"
#include "editor/document/CMedDoc.h"
#include "editor/objects/Editor_Object.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/placeables/PlaceableGUIDList.h"

#include "V_Standard/geometry/V_BBox.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>
#include <cfloat>
#include <iterator>

namespace
{
constexpr uint32_t kTrapListBlock = 10;
constexpr uint32_t kTrapSelectionBlock = 4;

// Reads the cells by position: the order here must match kColumns in LoadTraps. For example,
// column[7] is the attack delay because AttackDelay is the eighth entry there. A column inserted
// in one place only would shift each value after it into the wrong field.
void FillTrapRow(EditorTrapData& entry, const MedTableLoader::Row& row)
{
    const V_String* column = row.m_pColumns;
    entry.m_IsFilled = true;
    entry.m_EnumName = row.m_EnumName;
    entry.m_Name = column[0];
    entry.m_AllowedDisarmObject = MedToSigned(column[1]);
    entry.m_AllowedTriggerObject = MedToSigned(column[2]);
    entry.m_AllowedEffectObject = MedToSigned(column[3]);
    entry.m_Skill = MedToSigned(column[4]);
    entry.m_Intricacy = MedToSigned(column[5]);
    entry.m_Charges = MedToSigned(column[6]);
    entry.m_AttackDelay = MedToSigned(column[7]);
    entry.m_PhysicalDamage = MedToFloat(column[8]);
    entry.m_FireDamage = MedToFloat(column[9]);
    entry.m_MagicDamage = MedToFloat(column[10]);
    entry.m_PoisonDamage = MedToFloat(column[11]);
    entry.m_FreezeUnitsDuration = MedToFloat(column[12]);
}

// The hover walk over one kind's in-view points; the nearest unlocked hit so far is kept in pBest.
template <typename T>
void HoverOver(const V_PointerList<T>& visible, uint32_t layer, const V_Vector& origin, const V_Vector& direction,
               Editor_TrapEntity*& pBest, float& bestDistance)
{
    for (auto* node = visible.GetHeadNode(); node != nullptr; node = node->next)
    {
        Editor_TrapEntity* pEntity = node->element;
        if (pEntity->GetTerrainLayer() != layer)
            continue;
        // Runs before the lock test, so the handle flags of a locked point follow the ray too.
        pEntity->UpdateHandleHover(origin, direction);
        // A locked point counts as a miss: it is never highlighted and never hides an unlocked
        // point behind it.
        if (!pEntity->IntersectsSegment(origin, direction) || pEntity->IsLocked())
        {
            pEntity->SetHighlighted(false);
            continue;
        }
        // Measured to the point's position, not to the spot where the ray enters its shape. Of two
        // overlapping boxes, the one with the nearer centre wins, even if the ray meets the other
        // box first.
        const float distance = (pEntity->GetPosition() - origin).Magnitude();
        // The comparison is strict, so on a tie the point met earlier stays. pBest and
        // bestDistance carry over from one kind to the next: after a disarm point at 12, a trigger
        // point at 9 takes over, and an effect point at 9 then changes nothing.
        if (pBest == nullptr || distance < bestDistance)
        {
            // The former best may belong to a kind walked earlier, so its highlight is taken back
            // here; its own walk is already over.
            if (pBest != nullptr)
                pBest->SetHighlighted(false);
            pBest = pEntity;
            bestDistance = distance;
            pEntity->SetHighlighted(true);
        }
        else
            pEntity->SetHighlighted(false);
    }
}

// Gives the first hit in list order; distance plays no part, unlike in HoverOver.
template <typename T>
Editor_TrapEntity* FirstHit(const V_PointerList<T>& points, const V_Vector& origin, const V_Vector& direction)
{
    for (auto* node = points.GetHeadNode(); node != nullptr; node = node->next)
        if (node->element->IntersectsSegment(origin, direction))
            return node->element;
    return nullptr;
}

// Editor_TrapEntity's own Draw is empty, so what appears comes from the override in each kind.
template <typename T> void DrawOnLayer(const V_PointerList<T>& visible, uint32_t layer)
{
    for (auto* node = visible.GetHeadNode(); node != nullptr; node = node->next)
        if (node->element->GetTerrainLayer() == layer)
            node->element->Draw();
}

// Only for lists that own their items. Each item is unlinked before it is destroyed, so the list
// never holds a dead pointer. Borrowing lists must be emptied first, as RemoveAll does.
template <typename T> void DeleteAll(V_PointerList<T>& list)
{
    while (T* pItem = list.RemoveHead())
        V_DeleteObject(pItem);
}

// The range holds min x, max x, min y, max y. The any flag is shared by successive calls so that
// the very first point sets all four values; otherwise the zeros the caller starts with would
// count as a point at the origin. Points at (4, 6) and (10, 2) give 4, 10, 2, 6.
template <typename T> void WidenRange(const V_PointerList<T>& points, float range[4], bool& any)
{
    for (auto* node = points.GetHeadNode(); node != nullptr; node = node->next)
    {
        const V_Vector& position = node->element->GetPosition();
        range[0] = any ? std::min(range[0], position.x) : position.x;
        range[1] = any ? std::max(range[1], position.x) : position.x;
        range[2] = any ? std::min(range[2], position.y) : position.y;
        range[3] = any ? std::max(range[3], position.y) : position.y;
        any = true;
    }
}
} // namespace

// The lists are initialised before ResetState, which already calls RemoveAll on them.
Editor_TrapManager::Editor_TrapManager()
{
    m_SelectedItems.Init(kTrapSelectionBlock, kTrapSelectionBlock);
    m_Traps.Init(kTrapListBlock, kTrapListBlock);
    m_DisarmPoints.Init(kTrapListBlock, kTrapListBlock);
    m_TriggerPoints.Init(kTrapListBlock, kTrapListBlock);
    m_EffectPoints.Init(kTrapListBlock, kTrapListBlock);
    m_VisibleDisarmPoints.Init(kTrapListBlock, kTrapListBlock);
    m_VisibleTriggerPoints.Init(kTrapListBlock, kTrapListBlock);
    m_VisibleEffectPoints.Init(kTrapListBlock, kTrapListBlock);
    ResetState();
}

Editor_TrapManager::~Editor_TrapManager()
{
    Free();
}

// Empties the lists without deleting what they hold, so the items must be gone by then: Reset
// calls Clear first, and in the constructor the lists are still empty. -1 and V_MAX_ULONG stand
// for nothing chosen.
void Editor_TrapManager::ResetState()
{
    m_pDoc = nullptr;
    m_CurrentEntityKind = -1;
    m_CurrentFunctionMode = -1;
    m_CurrentTrapType = -1;
    m_CurrentTrapGUID = V_MAX_ULONG;
    FreeTrapData();
    m_pHoveredEntity = nullptr;
    m_SelectedItems.RemoveAll();
    m_Traps.RemoveAll();
    m_DisarmPoints.RemoveAll();
    m_TriggerPoints.RemoveAll();
    m_EffectPoints.RemoveAll();
    ClearVisibleLists();
    m_CopiedTrapGUID = V_MAX_ULONG;
}

// With a null document the manager ends up empty, with no document and no trap types. Otherwise it
// starts on disarm points in radius mode. A type table that fails to load is reported, but the
// document stays set.
void Editor_TrapManager::Reset(CMedDoc* pDoc)
{
    // The document releases its level (and with it the items) before it resets the manager; what is still listed
    // here would otherwise be lost.
    Clear();
    ResetState();
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    m_pDoc = pDoc;
    m_CurrentEntityKind = TRAP_ENTITY_KIND_DISARM;
    m_CurrentFunctionMode = V_TRAP_ENTITY_FUNCTION_MODE_POINT_RADIUS;
    const bool isTrapDatabaseDataValid = LoadTraps();
    if (!isTrapDatabaseDataValid)
        V_Assert::RaiseAndBreak(u"isTrapDatabaseDataValid", V_THIS_FILE, __LINE__, u"");
}

// Drops the items and the type table but keeps the document pointer and the lists' storage.
void Editor_TrapManager::Clear()
{
    FreeTrapData();
    RemoveAll();
}

void Editor_TrapManager::RemoveAll()
{
    // Nothing may point at what goes: the selection, the hover, the in-view lists and the mode's traps forget it.
    m_SelectedItems.RemoveAll();
    m_pHoveredEntity = nullptr;
    ClearVisibleLists();
    m_CurrentTrapGUID = V_MAX_ULONG;
    m_CopiedTrapGUID = V_MAX_ULONG;
    // From here on the owning lists delete their items. This has to come after the clearing above,
    // since the selection, hover and in-view lists hold bare pointers to the same objects.
    DeleteAll(m_Traps);
    DeleteAll(m_DisarmPoints);
    DeleteAll(m_TriggerPoints);
    DeleteAll(m_EffectPoints);
}

// Clear must come first: it deletes the items while the lists can still reach them, and FreeAll
// then gives up the lists themselves.
void Editor_TrapManager::Free()
{
    Clear();
    m_SelectedItems.FreeAll();
    m_Traps.FreeAll();
    m_DisarmPoints.FreeAll();
    m_TriggerPoints.FreeAll();
    m_EffectPoints.FreeAll();
    m_VisibleDisarmPoints.FreeAll();
    m_VisibleTriggerPoints.FreeAll();
    m_VisibleEffectPoints.FreeAll();
}

// Can run with nothing loaded or twice in a row: the constructor reaches it before any load, and
// Reset reaches it through Clear and again through ResetState.
void Editor_TrapManager::FreeTrapData()
{
    MedTableLoader::Free(m_pEditorTrapData, m_TotalEditorTrapDatas, false);
}

bool Editor_TrapManager::LoadTraps()
{
    // The order of these entries is the order in which FillTrapRow reads the cells, so change both
    // together.
    static const MedColumn kColumns[] = {
        {u"Name", u"nameColumnIndex != V_MAX_ULONG"},
        {u"AllowedDisarmObject", u"allowedDisarmObjectColumnIndex != V_MAX_ULONG"},
        {u"AllowedTriggerObject", u"allowedTriggerObjectColumnIndex != V_MAX_ULONG"},
        {u"AllowedEffectObject", u"allowedEffectObjectColumnIndex != V_MAX_ULONG"},
        {u"Skill", u"skillColumnIndex != V_MAX_ULONG"},
        {u"Intricacy", u"intricacyColumnIndex != V_MAX_ULONG"},
        {u"Charges", u"chargesColumnIndex != V_MAX_ULONG"},
        {u"AttackDelay", u"attackDelayColumnIndex != V_MAX_ULONG"},
        {u"PhysicalDamage", u"physicalDamageColumnIndex != V_MAX_ULONG"},
        {u"FireDamage", u"elementalDamageColumnIndex != V_MAX_ULONG"},
        {u"MagicDamage", u"magicDamageColumnIndex != V_MAX_ULONG"},
        {u"PoisonDamage", u"vitalityDamageColumnIndex != V_MAX_ULONG"},
        {u"FreezeUnitsDuration", u"freezeDurationColumnIndex != V_MAX_ULONG"}};
    static const MedTableLoad load{.m_Table = u"Traps",
                                   .m_TableAssertion = u"trapsTableIndex != V_MAX_ULONG",
                                   .m_pColumns = kColumns,
                                   .m_NumColumns = std::size(kColumns),
                                   .m_ArrayAssertion = u"m_pEditorTrapData",
                                   .m_EntryAssertion = u"entryID < m_TotalEditorTrapDatas",
                                   .m_SourceFile = u"" __FILE__,
                                   .m_Line = __LINE__,
                                   // Without the table there are no trap types to place traps of.
                                   .m_FailsWithoutCount = true};
    return MedTableLoader::Load(load, m_pEditorTrapData, m_TotalEditorTrapDatas, FillTrapRow);
}

// Only forgets the pointers; the points stay in their owning lists.
void Editor_TrapManager::ClearVisibleLists()
{
    m_VisibleDisarmPoints.RemoveAll();
    m_VisibleTriggerPoints.RemoveAll();
    m_VisibleEffectPoints.RemoveAll();
}

// The placeable type decides the cast, so a point must report the type that matches its class.
// Nothing here checks for duplicates: the lists have to be cleared before the points in view are
// filed afresh, or a point would be listed, and drawn, twice.
void Editor_TrapManager::AddToVisibleList(Editor_TrapEntity* pEntity)
{
    if (pEntity == nullptr)
        return;
    switch (pEntity->GetPlaceableType())
    {
    case PLACEABLE_OBJECT_TYPE_TRAP_DISARM_POINT:
        m_VisibleDisarmPoints.AddTail(static_cast<Editor_TrapDisarmPoint*>(pEntity));
        break;
    case PLACEABLE_OBJECT_TYPE_TRAP_TRIGGER_POINT:
        m_VisibleTriggerPoints.AddTail(static_cast<Editor_TrapTriggerPoint*>(pEntity));
        break;
    case PLACEABLE_OBJECT_TYPE_TRAP_EFFECT_POINT:
        m_VisibleEffectPoints.AddTail(static_cast<Editor_TrapEffectPoint*>(pEntity));
        break;
    default:
        break;
    }
}

// Kinds are drawn in the order disarm, trigger, effect, and only points filed as in view on the
// current terrain layer.
void Editor_TrapManager::Draw()
{
    if (m_pDoc == nullptr || !m_pDoc->m_ShowTraps)
        return;
    const uint32_t layer = m_pDoc->m_CurrentTerrainLayer;
    DrawOnLayer(m_VisibleDisarmPoints, layer);
    DrawOnLayer(m_VisibleTriggerPoints, layer);
    DrawOnLayer(m_VisibleEffectPoints, layer);
}

// On true the manager owns the trap and will delete it; on false, for null or a GUID already
// listed, it stays with the caller. The trap's points are not added here; they go in through the
// Add methods of their kinds.
bool Editor_TrapManager::AddTrap(Editor_Trap* pTrap)
{
    if (pTrap == nullptr || FindTrap(pTrap->GetGUID()) != nullptr)
        return false;
    if (m_pDoc != nullptr)
    {
        V_String name;
        pTrap->GetName(name);
        // RemoveTrap takes out the name the trap has at that time, so the two calls balance only
        // if a rename in between also updates the used names.
        m_pDoc->m_UsedNames.Add(name, false);
    }
    m_Traps.InsertSorted(pTrap, true);
    return true;
}

// Hands the trap to the caller, who then owns it. Its points stay in the manager's lists and have
// to be removed one by one if they are to go too.
Editor_Trap* Editor_TrapManager::RemoveTrap(uint32_t guid)
{
    Editor_Trap* pTrap = RemovePlaceableByGUID(m_Traps, guid);
    if (pTrap == nullptr)
        return nullptr;
    // The trap keeps its selection flag: a command that puts it back restores the selection with it.
    if (auto* node = m_SelectedItems.FindPtr(pTrap))
        m_SelectedItems.RemoveAt(node);
    // The current and the copied trap are remembered by GUID, so both are reset here to keep them
    // from naming a trap that is no longer listed.
    if (m_CurrentTrapGUID == guid)
        m_CurrentTrapGUID = V_MAX_ULONG;
    if (m_CopiedTrapGUID == guid)
        m_CopiedTrapGUID = V_MAX_ULONG;
    if (m_pDoc != nullptr)
    {
        V_String name;
        pTrap->GetName(name);
        m_pDoc->m_UsedNames.Remove(name);
    }
    return pTrap;
}

V_PointerList<Editor_Trap>::Node* Editor_TrapManager::FindTrap(uint32_t guid) const
{
    return FindPlaceableNode(m_Traps, guid);
}

// Asks each trap in turn; null means that no listed trap owns the point.
Editor_Trap* Editor_TrapManager::FindOwnerTrap(const Editor_TrapEntity& entity) const
{
    for (auto* node = m_Traps.GetHeadNode(); node != nullptr; node = node->next)
        if (node->element->OwnsEntity(entity))
            return node->element;
    return nullptr;
}

// An unknown GUID leaves centre as the caller set it. A trap without points gives (0, 0, 0),
// because the range then keeps its starting zeros.
void Editor_TrapManager::GetTrapCenter(uint32_t guid, V_Vector& centre) const
{
    auto* node = FindTrap(guid);
    if (node == nullptr)
        return;
    const Editor_Trap& trap = *node->element;
    float range[4] = {};
    bool any = false;
    WidenRange(trap.GetDisarmPoints(), range, any);
    WidenRange(trap.GetTriggerPoints(), range, any);
    WidenRange(trap.GetEffectPoints(), range, any);
    // This is the middle of the rectangle around all points, not their average, and the height is
    // always 0. Points at x = 0, 2 and 10 give 5, where the average would be 4.
    centre = V_Vector((range[0] + range[1]) * 0.5f, (range[2] + range[3]) * 0.5f, 0.0f);
}

V_PointerList<Editor_TrapDisarmPoint>::Node* Editor_TrapManager::FindDisarmPoint(uint32_t guid) const
{
    return FindPlaceableNode(m_DisarmPoints, guid);
}

V_PointerList<Editor_TrapTriggerPoint>::Node* Editor_TrapManager::FindTriggerPoint(uint32_t guid) const
{
    return FindPlaceableNode(m_TriggerPoints, guid);
}

V_PointerList<Editor_TrapEffectPoint>::Node* Editor_TrapManager::FindEffectPoint(uint32_t guid) const
{
    return FindPlaceableNode(m_EffectPoints, guid);
}

Editor_TrapTriggerPoint* Editor_TrapManager::GetTriggerPoint(uint32_t guid) const
{
    auto* node = FindTriggerPoint(guid);
    return node != nullptr ? node->element : nullptr;
}

Editor_TrapEffectPoint* Editor_TrapManager::GetEffectPoint(uint32_t guid) const
{
    auto* node = FindEffectPoint(guid);
    return node != nullptr ? node->element : nullptr;
}

// Looks the GUID up as a point's GUID in each kind, disarm first, then trigger, then effect. The
// GUID of the object a point is tied to is not consulted.
Editor_TrapEntity* Editor_TrapManager::FindEntityForObject(uint32_t guid) const
{
    if (auto* node = FindDisarmPoint(guid))
        return node->element;
    if (auto* node = FindTriggerPoint(guid))
        return node->element;
    if (auto* node = FindEffectPoint(guid))
        return node->element;
    return nullptr;
}

void Editor_TrapManager::JoinCuller(Editor_TrapEntity& entity) const
{
    // Without a level the document has no culler yet.
    V_VisibilityCuller* pCuller = m_pDoc != nullptr ? &m_pDoc->m_VisibilityCuller : nullptr;
    // The GetCuller test keeps a point that already has a culler from being added again. A point
    // listed before the culler is initialised is left without one here.
    if (pCuller != nullptr && pCuller->IsInitialised() && entity.GetCuller() == nullptr)
        entity.AddToCuller(pCuller);
}

// On false the point was not listed and stays with the caller; on true the manager owns it. The
// culler is joined only after the insert succeeds, so a refused point is never left in it. The
// other two kinds work the same way.
bool Editor_TrapManager::AddDisarmPoint(Editor_TrapDisarmPoint* pPoint)
{
    if (!InsertPlaceableByGUID(m_DisarmPoints, pPoint))
        return false;
    JoinCuller(*pPoint);
    return true;
}

bool Editor_TrapManager::AddTriggerPoint(Editor_TrapTriggerPoint* pPoint)
{
    if (!InsertPlaceableByGUID(m_TriggerPoints, pPoint))
        return false;
    JoinCuller(*pPoint);
    return true;
}

bool Editor_TrapManager::AddEffectPoint(Editor_TrapEffectPoint* pPoint)
{
    if (!InsertPlaceableByGUID(m_EffectPoints, pPoint))
        return false;
    JoinCuller(*pPoint);
    return true;
}

// Undoes JoinCuller and drops the borrowed pointers to a point about to leave the manager. Unlike
// RemoveTrap, this goes through DeselectItem, so a removed point does not keep its selected state.
void Editor_TrapManager::ForgetEntity(Editor_TrapEntity* pEntity)
{
    if (pEntity->GetCuller() != nullptr)
        pEntity->RemoveFromCuller();
    DeselectItem(pEntity);
    if (m_pHoveredEntity == pEntity)
        m_pHoveredEntity = nullptr;
}

// Shared by the three kinds. The point is handed to the caller, who then owns it; null means the
// GUID is not in the list.
template <typename Point>
Point* Editor_TrapManager::RemovePoint(V_PointerList<Point>& points, V_PointerList<Point>& visible, uint32_t guid)
{
    Point* pPoint = RemovePlaceableByGUID(points, guid);
    if (pPoint == nullptr)
        return nullptr;
    ForgetEntity(pPoint);
    // The in-view list is corrected at once rather than at the next refill, since the caller may
    // delete the point before the next Draw or UpdateHover.
    if (auto* node = visible.FindPtr(pPoint))
        visible.RemoveAt(node);
    return pPoint;
}

Editor_TrapDisarmPoint* Editor_TrapManager::RemoveDisarmPoint(uint32_t guid)
{
    return RemovePoint(m_DisarmPoints, m_VisibleDisarmPoints, guid);
}

Editor_TrapTriggerPoint* Editor_TrapManager::RemoveTriggerPoint(uint32_t guid)
{
    return RemovePoint(m_TriggerPoints, m_VisibleTriggerPoints, guid);
}

Editor_TrapEffectPoint* Editor_TrapManager::RemoveEffectPoint(uint32_t guid)
{
    return RemovePoint(m_EffectPoints, m_VisibleEffectPoints, guid);
}

void Editor_TrapManager::SelectItem(Editor_Placeable* pItem)
{
    SelectPlaceable(m_SelectedItems, pItem);
}

void Editor_TrapManager::DeselectItem(Editor_Placeable* pItem)
{
    // A point's own SetSelected clears its handle states with the flag.
    DeselectPlaceable(m_SelectedItems, pItem);
}

void Editor_TrapManager::ClearSelection()
{
    ClearPlaceableSelection(m_SelectedItems);
}

// Finds the nearest unlocked point in view under the ray, across all three kinds. The hovered
// pointer and the distance go by reference through the three walks, so each kind competes with the
// best so far. Without a document nothing is hovered.
void Editor_TrapManager::UpdateHover(const V_Vector& origin, const V_Vector& direction)
{
    m_pHoveredEntity = nullptr;
    if (m_pDoc == nullptr)
        return;
    float bestDistance = FLT_MAX;
    const uint32_t layer = m_pDoc->m_CurrentTerrainLayer;
    HoverOver(m_VisibleDisarmPoints, layer, origin, direction, m_pHoveredEntity, bestDistance);
    HoverOver(m_VisibleTriggerPoints, layer, origin, direction, m_pHoveredEntity, bestDistance);
    HoverOver(m_VisibleEffectPoints, layer, origin, direction, m_pHoveredEntity, bestDistance);
}

// A plain press replaces the selection, shift adds to it, and ctrl toggles the point that was hit.
// The result says whether a point was hit, so it is also true when ctrl has just deselected one. A
// plain press on empty ground clears the selection and gives false.
bool Editor_TrapManager::SelectByRay(bool shift, const V_Vector& origin, const V_Vector& direction, bool ctrl)
{
    // A plain press on the selected point under the cursor keeps the selection, so that a drag moves all of it.
    if (!shift && !ctrl && !(m_pHoveredEntity != nullptr && m_pHoveredEntity->IsSelected()))
        ClearSelection();
    // The kinds are tried in a fixed order, so a disarm point under the ray is picked ahead of a
    // trigger or effect point, whatever their distances.
    Editor_TrapEntity* pPick = FirstHit(m_DisarmPoints, origin, direction);
    if (pPick == nullptr)
        pPick = FirstHit(m_TriggerPoints, origin, direction);
    if (pPick == nullptr)
        pPick = FirstHit(m_EffectPoints, origin, direction);
    if (pPick == nullptr)
        return false;
    if (ctrl && pPick->IsSelected())
        DeselectItem(pPick);
    else
        SelectItem(pPick);
    return true;
}

// Uses the hovered flags left by the last UpdateHover, so that has to run first for the current
// cursor position.
void Editor_TrapManager::GrabHoveredHandles()
{
    if (m_pHoveredEntity == nullptr)
        return;
    // Every handle is written, not just the hovered ones, so a handle grabbed earlier and no
    // longer hovered is let go.
    for (uint32_t i = 0; i < Editor_TrapEntity::kNumHandles; ++i)
        m_pHoveredEntity->SetHandleGrabbed(i, m_pHoveredEntity->IsHandleHovered(i));
}

// Has three outcomes: true means the area is in box; false with a radius of 0 or more means a
// circle around the point's position; false with radius -1 means no area at all, as for an
// oriented point or an unset mode. Callers must check radius before using it, and box is not
// written when the result is false.
bool Editor_TrapManager::GetTriggerShape(const Editor_TrapEntity& entity, V_BBox& box, float& radius) const
{
    radius = -1.0f;
    switch (entity.GetFunctionMode())
    {
    case V_TRAP_ENTITY_FUNCTION_MODE_OBJECT:
    {
        // A point whose object is gone (a level saved so) has no area to meet.
        const Editor_Object* pObject =
            m_pDoc != nullptr && entity.GetEditorObjectGUID() != V_MAX_ULONG
                ? m_pDoc->m_EditorObjectManager.m_ObjectManager.FindObject(entity.GetEditorObjectGUID())
                : nullptr;
        if (pObject == nullptr)
            return false;
        pObject->GetFootprintBox(box);
        return true;
    }
    case V_TRAP_ENTITY_FUNCTION_MODE_BOUNDING_BOX:
        entity.GetBoundingBox(box);
        return true;
    case V_TRAP_ENTITY_FUNCTION_MODE_POINT_RADIUS:
        radius = entity.GetRadius();
        return false;
    default:
        return false;
    }
}

// Tests one point against the listed trigger points. The point need not be listed itself, so a
// position can be tried before the point is added.
bool Editor_TrapManager::OverlapsOtherTriggerPoint(const Editor_TrapEntity& entity) const
{
    V_BBox box;
    float radius = -1.0f;
    const bool isBox = GetTriggerShape(entity, box, radius);
    // A point without an area overlaps nothing, so the list need not be walked.
    if (!isBox && radius < 0.0f)
        return false;
    const V_Vector& position = entity.GetPosition();
    for (auto* node = m_TriggerPoints.GetHeadNode(); node != nullptr; node = node->next)
    {
        const Editor_TrapTriggerPoint& other = *node->element;
        // The point is told from the others by address, not by GUID. A separate copy of a listed
        // point would be tested against its original.
        if (&other == &entity)
            continue;
        V_BBox otherBox;
        float otherRadius = -1.0f;
        const bool otherIsBox = GetTriggerShape(other, otherBox, otherRadius);
        bool overlaps = false;
        // Box against box uses the flat test, and a mixed pair always asks the box about the other
        // point's sphere, whichever side the box is on. Another point with no area fails both
        // branches and is passed over.
        if (otherIsBox)
            overlaps = isBox ? box.IntersectsBBox2D(otherBox) : otherBox.IntersectsSphere(position, radius);
        else if (otherRadius >= 0.0f)
        {
            const V_Vector& otherPosition = other.GetPosition();
            if (isBox)
                overlaps = box.IntersectsSphere(otherPosition, otherRadius);
            else
            {
                // In x and y only: touching counts, a difference in height never separates.
                const float dx = position.x - otherPosition.x;
                const float dy = position.y - otherPosition.y;
                const float reach = radius + otherRadius;
                // Compares squares, which avoids a root. Radii 5 and 3 give a reach of 8: centres
                // 8 apart along x give 64 <= 64 and overlap, while an offset of 6 in both x and y
                // gives 72 > 64 and does not.
                overlaps = dx * dx + dy * dy <= reach * reach;
            }
        }
        if (overlaps)
            return true;
    }
    return false;
}

// The index is unsigned, so a trap type of -1 arrives as 4294967295 and gives null like any other
// index past the end. The row belongs to the table: do not keep the pointer across Clear or Reset,
// which free it.
const EditorTrapData* Editor_TrapManager::GetTrapData(uint32_t trapType) const
{
    return trapType < GetNumTrapTypes() ? &m_pEditorTrapData[trapType] : nullptr;
}

// Common body of the getters below: the member pointer picks the field, and missing is returned,
// after an assertion, when the type is out of range. Code that may hold an unset type should call
// GetTrapData and test for null instead.
template <typename T> T Editor_TrapManager::TypeValue(uint32_t trapType, T EditorTrapData::*field, T missing) const
{
    const EditorTrapData* pRow = GetTrapData(trapType);
    if (pRow == nullptr)
    {
        V_Assert::RaiseAndBreak(u"trapType < m_TotalEditorTrapDatas", V_THIS_FILE, __LINE__, u"");
        return missing;
    }
    return pRow->*field;
}

// The whole-number getters answer -1 for an unknown type.
int32_t Editor_TrapManager::GetSkill(uint32_t trapType) const
{
    return TypeValue<int32_t>(trapType, &EditorTrapData::m_Skill, -1);
}

int32_t Editor_TrapManager::GetIntricacy(uint32_t trapType) const
{
    return TypeValue<int32_t>(trapType, &EditorTrapData::m_Intricacy, -1);
}

int32_t Editor_TrapManager::GetCharges(uint32_t trapType) const
{
    return TypeValue<int32_t>(trapType, &EditorTrapData::m_Charges, -1);
}

int32_t Editor_TrapManager::GetAttackDelay(uint32_t trapType) const
{
    return TypeValue<int32_t>(trapType, &EditorTrapData::m_AttackDelay, -1);
}

// The damage and duration getters answer FLT_MAX for an unknown type, the same mark
// TrapEntityParameters uses for a value not given. Test for it before calculating with the result.
float Editor_TrapManager::GetPhysicalDamage(uint32_t trapType) const
{
    return TypeValue<float>(trapType, &EditorTrapData::m_PhysicalDamage, FLT_MAX);
}

float Editor_TrapManager::GetFireDamage(uint32_t trapType) const
{
    return TypeValue<float>(trapType, &EditorTrapData::m_FireDamage, FLT_MAX);
}

float Editor_TrapManager::GetMagicDamage(uint32_t trapType) const
{
    return TypeValue<float>(trapType, &EditorTrapData::m_MagicDamage, FLT_MAX);
}

float Editor_TrapManager::GetPoisonDamage(uint32_t trapType) const
{
    return TypeValue<float>(trapType, &EditorTrapData::m_PoisonDamage, FLT_MAX);
}

float Editor_TrapManager::GetFreezeUnitsDuration(uint32_t trapType) const
{
    return TypeValue<float>(trapType, &EditorTrapData::m_FreezeUnitsDuration, FLT_MAX);
}
