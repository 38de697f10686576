// The Spawns edit mode in the 3D view: a click in the place sub-mode places the trigger, spawn point or guard point
// the panel chose; in the select sub-mode a click picks entities or starts a rubber band, a drag moves the
// selection over the ground (with Z: up and down; with Ctrl: turns it), the release records what moved as one
// history step, and Delete removes the selected entities as one step. Spawns and groups are made in the panel.

#include "editor/markup/RV_Spawns.h"

#include "editor/document/CMedDoc.h"
#include "editor/markup/CreateMonsterSpawnEntityCommand.h"
#include "editor/markup/DeleteMonsterSpawnEntityCommand.h"
#include "editor/markup/Editor_MonsterSpawnManager.h"
#include "editor/markup/ModifyMonsterSpawnEntityCommand.h"
#include "editor/markup/ModifyMonsterSpawnPointCommand.h"
#include "editor/shell/RasterView.h"
#include "game/Level.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Limits.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>
#include <cmath>

namespace
{
// The unit spawn panel shows the current spawn, group and entity again.
void RefreshSpawnProperties(CRasterView& view, CMedDoc& doc)
{
    // The view passes itself as the sender, which MFC leaves out of the notification. The hint
    // object is a plain number cast to a pointer and must not be dereferenced.
    doc.UpdateAllViews(&view, RASTERVIEW_HINT_EDIT, reinterpret_cast<CObject*>(SPAWN_HINT_PROPERTIES));
}

// The command that records an entity's move: the current values, old ones from the entity's snapshots. Null when the
// entity's kind has none or nothing changed.
UndoableCmd* NewSpawnMoveCommand(CMedDoc& doc, const Editor_MonsterSpawnEntity& entity)
{
    // The entity already stands at its new place when this runs; the command is built from that
    // state and then asked whether it differs from the old one.
    switch (entity.GetPlaceableType())
    {
    case PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_TRIGGER:
    case PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_GUARD_POINT:
    {
        MonsterSpawnEntityParameters parameters;
        entity.GetParameters(parameters);
        auto* pCmd = V_NewObject<ModifyMonsterSpawnEntityCommand>(V_THIS_FILE, __LINE__);
        pCmd->Init(&doc, parameters);
        // An unchanged command is deleted here, so the caller gets either a command worth running
        // or null.
        if (pCmd->ChangesAnything())
            return pCmd;
        V_DeleteObject(pCmd);
        return nullptr;
    }
    case PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_POINT:
    {
        MonsterSpawnPointParameters parameters;
        // The type tag of this case is what makes the downcast valid; the spawn point's own
        // GetParameters fills the larger parameter set.
        static_cast<const Editor_MonsterSpawnPoint&>(entity).GetParameters(parameters);
        auto* pCmd = V_NewObject<ModifyMonsterSpawnPointCommand>(V_THIS_FILE, __LINE__);
        pCmd->Init(&doc, parameters);
        if (pCmd->ChangesAnything())
            return pCmd;
        V_DeleteObject(pCmd);
        return nullptr;
    }
    default:
        return nullptr;
    }
}

// Chooses the delete command class that matches the entity's kind and returns it initialised but
// not yet run, or null for a kind that has none.
UndoableCmd* NewSpawnDeleteCommand(CMedDoc& doc, const Editor_MonsterSpawnEntity& entity)
{
    DeleteMonsterSpawnEntityCommand* pCmd = nullptr;
    switch (entity.GetPlaceableType())
    {
    case PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_TRIGGER:
        pCmd = V_NewObject<DeleteMonsterSpawnTriggerCommand>(V_THIS_FILE, __LINE__);
        break;
    case PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_POINT:
        pCmd = V_NewObject<DeleteMonsterSpawnPointCommand>(V_THIS_FILE, __LINE__);
        break;
    case PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_GUARD_POINT:
        pCmd = V_NewObject<DeleteMonsterSpawnGuardPointCommand>(V_THIS_FILE, __LINE__);
        break;
    default:
        return nullptr;
    }
    pCmd->Init(&doc, &entity);
    return pCmd;
}
} // namespace

// Sub-mode 1 places and sub-mode 2 selects; any other value ignores the input.
void CRasterView::OnSpawnsInput(const RV_InputState& input)
{
    CMedDoc* pDoc = GetMedDoc();
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    if (pDoc->m_PlaceSelectMode == 1)
    {
        if (input.IsPress())
            OnSpawnsPlace(&input);
        return;
    }
    if (pDoc->m_PlaceSelectMode != 2)
        return;
    // One input leads to one handler at most: a press that also moved the mouse counts as a press,
    // and a release is never treated as a drag.
    if (input.IsPress())
        OnSpawnsSelect(&input);
    else if (input.IsRelease())
        OnSpawnsRelease();
    else if (input.HasMoved())
        OnSpawnsDrag(&input);
}

void CRasterView::OnSpawnsPlace(const RV_InputState* pInput)
{
    CMedDoc* pDoc = GetMedDoc();
    if (pDoc == nullptr || pInput == nullptr)
    {
        V_Assert::RaiseAndBreak(pDoc == nullptr ? u"pDoc" : u"pInput", V_THIS_FILE, __LINE__, u"");
        return;
    }
    Editor_MonsterSpawnManager& spawns = pDoc->m_MonsterSpawnManager;
    CreateMonsterSpawnEntityCommand* pCmd = nullptr;
    // The GUID of the object that will own the new entity: the selected spawn for a trigger, the
    // selected group for a spawn or guard point.
    uint32_t parentGUID = V_MAX_ULONG;
    switch (spawns.m_PlacementKind)
    {
    case SPAWN_PLACE_TRIGGER:
        // Without a selected owner the click does nothing; the test comes before the command is
        // allocated, so there is nothing to free.
        if (spawns.m_SelectedSpawnGUID == V_MAX_ULONG)
            return;
        parentGUID = spawns.m_SelectedSpawnGUID;
        pCmd = V_NewObject<CreateMonsterSpawnTriggerCommand>(V_THIS_FILE, __LINE__);
        break;
    case SPAWN_PLACE_SPAWN_POINT:
        if (spawns.m_SelectedGroupGUID == V_MAX_ULONG)
            return;
        parentGUID = spawns.m_SelectedGroupGUID;
        pCmd = V_NewObject<CreateMonsterSpawnPointCommand>(V_THIS_FILE, __LINE__);
        break;
    case SPAWN_PLACE_GUARD_POINT:
    {
        // The selected GUID may be unset or no longer lead to a group; both end as null and the
        // click is ignored.
        const Editor_MonsterSpawnGroup* pGroup =
            spawns.m_SelectedGroupGUID != V_MAX_ULONG ? spawns.FindGroup(spawns.m_SelectedGroupGUID) : nullptr;
        if (pGroup == nullptr)
            return;
        // A group takes a single guard point, so a second one is refused with a message before any
        // command exists.
        if (pGroup->GetGuardPoints().GetSize() != 0)
        {
            MessageBox(u"You already have a guard point for this spawn group!", nullptr, MB_OK);
            return;
        }
        parentGUID = pGroup->GetGUID();
        pCmd = V_NewObject<CreateMonsterSpawnGuardPointCommand>(V_THIS_FILE, __LINE__);
        break;
    }
    default:
        return;
    }
    pCmd->Init(pDoc, parentGUID, pDoc->m_CurrentTerrainLayer, pInput->m_PickPoint);
    // Passing false makes the placement a history step of its own and not a child of the previous
    // one.
    pDoc->ExecuteCommand(pCmd, false);
}

void CRasterView::OnSpawnsSelect(const RV_InputState* pInput)
{
    CMedDoc* pDoc = GetMedDoc();
    if (pDoc == nullptr || pInput == nullptr)
    {
        V_Assert::RaiseAndBreak(pDoc == nullptr ? u"pDoc" : u"pInput", V_THIS_FILE, __LINE__, u"");
        return;
    }
    Editor_MonsterSpawnManager& spawns = pDoc->m_MonsterSpawnManager;
    // A hit leaves the chosen entities selected and ready to drag; a miss starts the rubber band
    // from the cursor.
    if (spawns.PickEntity(pInput->m_Shift, GetCameraEye(), pInput->m_RayDirection))
    {
        // The release records each entity's move from here.
        for (auto* node = spawns.GetSelectedEntities().GetHeadNode(); node != nullptr; node = node->next)
            node->element->SnapshotTransform();
    }
    else
    {
        m_SpawnBandAnchor = m_CursorPos;
        // OnSpawnsDrag reads this flag first, so while it is set mouse moves stretch the band and
        // do not move entities. It is cleared there, on the first move with the button up.
        m_IsBoxSelecting[SPAWNS_BOX_SELECT] = true;
    }
    // Runs after a hit and a miss alike, since either may have changed what the panel should show.
    RefreshSpawnProperties(*this, *pDoc);
}

void CRasterView::OnSpawnsDrag(const RV_InputState* pInput)
{
    CMedDoc* pDoc = GetMedDoc();
    if (pDoc == nullptr || pInput == nullptr)
    {
        V_Assert::RaiseAndBreak(pDoc == nullptr ? u"pDoc" : u"pInput", V_THIS_FILE, __LINE__, u"");
        return;
    }
    Editor_MonsterSpawnManager& spawns = pDoc->m_MonsterSpawnManager;
    if (m_IsBoxSelecting[SPAWNS_BOX_SELECT])
    {
        if (pInput->m_LeftButton)
        {
            // The selection is worked out again on each move from the fixed anchor and the current
            // cursor, so the panel follows the band as it grows or shrinks.
            spawns.SelectInFrustum(SpanDragRect(m_SpawnBandAnchor));
            RefreshSpawnProperties(*this, *pDoc);
        }
        else
        {
            // An empty rectangle leaves no band on screen at the redraw requested below.
            std::fill(std::begin(m_DragRect), std::end(m_DragRect), 0);
            m_IsBoxSelecting[SPAWNS_BOX_SELECT] = false;
        }
        RequestRedraw();
        return;
    }
    V_PointerList<Editor_MonsterSpawnEntity>& selected = spawns.GetSelectedEntities();
    // With no button held or nothing selected there is nothing to drag, and the move only updates
    // the hover.
    if (!pInput->m_LeftButton || selected.GetSize() == 0)
    {
        spawns.UpdateHover(GetCameraEye(), pInput->m_RayDirection);
        return;
    }
    if (pInput->m_Ctrl)
    {
        // Computed once and added to each entity's z angle. Positions are not touched, so a group
        // does not swing around a common centre.
        const float turn = GetMouseTurn(*pInput, pDoc->m_RotateSpeed);
        for (auto* node = selected.GetHeadNode(); node != nullptr; node = node->next)
        {
            float x = 0.0f, y = 0.0f, z = 0.0f;
            node->element->GetRotationAngles(x, y, z);
            node->element->SetRotationAngles(x, y, z + turn);
        }
        return;
    }
    // With Z held only the height changes; otherwise the move is how far the picked ground point
    // travelled.
    const V_Vector move = pInput->m_KeyZ ? V_Vector(0.0f, 0.0f, GetMouseRaise(*pInput)) : pInput->m_PickDelta;
    const float maxX = pDoc->m_LevelSystem.GetTopLayerWidth() - 1.0f;
    const float maxY = pDoc->m_LevelSystem.GetTopLayerDepth() - 1.0f;
    for (auto* node = selected.GetHeadNode(); node != nullptr; node = node->next)
    {
        V_Vector position = node->element->GetPosition() + move;
        // std::clamp needs its upper bound to be no lower than the lower one. A level 0.5 wide
        // gives maxX = -0.5, which is raised to 0. Each entity is clamped separately, and z is not
        // limited.
        position.x = std::clamp(position.x, 0.0f, std::max(maxX, 0.0f));
        position.y = std::clamp(position.y, 0.0f, std::max(maxY, 0.0f));
        node->element->SetPosition(position);
    }
}

void CRasterView::OnSpawnsRelease()
{
    CMedDoc* pDoc = GetMedDoc();
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // Only what moved is recorded, the first as the step, the others as its children: a plain click records nothing.
    bool hasStep = false;
    for (auto* node = pDoc->m_MonsterSpawnManager.GetSelectedEntities().GetHeadNode(); node != nullptr;
         node = node->next)
    {
        // Compared with the snapshot taken at the press, so this relies on OnSpawnsSelect having
        // run for the same selection.
        if (!node->element->MovedSinceSnapshot())
            continue;
        // ExecuteCommand stands left of the || so that it runs even when hasStep is already true.
        // If the first of three commands fails, hasStep stays false, the second becomes the step
        // and the third its child.
        if (UndoableCmd* pCmd = NewSpawnMoveCommand(*pDoc, *node->element))
            hasStep = pDoc->ExecuteCommand(pCmd, hasStep) || hasStep;
    }
}

void CRasterView::DeleteSelectedSpawnEntities()
{
    CMedDoc* pDoc = GetMedDoc();
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    V_PointerList<Editor_MonsterSpawnEntity>& selected = pDoc->m_MonsterSpawnManager.GetSelectedEntities();
    bool hasStep = false;
    // Each entity leaves the selection before its delete command runs, so the list never keeps an
    // entity that has been deleted. The loop ends when RemoveHead returns null, and an empty
    // selection records nothing.
    while (Editor_MonsterSpawnEntity* pEntity = selected.RemoveHead())
        if (UndoableCmd* pCmd = NewSpawnDeleteCommand(*pDoc, *pEntity))
            hasStep = pDoc->ExecuteCommand(pCmd, hasStep) || hasStep;
}
