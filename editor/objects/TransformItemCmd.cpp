/*
 * Captures an item's transform before and after a change and plays either one back. Init must run
 * after the caller has filled the saved snapshots and changed the item, since it reads the old
 * state from the former and the new one from the latter. Execute and UnExecute then find the item
 * by GUID and hand one of the two states to the kind's Apply.
 */
#include "editor/objects/TransformItemCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/placeables/Editor_Placeable.h"
#include "game/Level.h"

TransformItemCmd::TransformItemCmd(const char16_t* name, int32_t iconIndex, uint32_t fixedSize) : m_FixedSize(fixedSize)
{
    m_Name = name;
    m_IconIndex = iconIndex;
    m_OldPosition.Set(0.0f, 0.0f, 0.0f);
    m_OldScale.Set(0.0f, 0.0f, 0.0f);
    m_NewPosition.Set(0.0f, 0.0f, 0.0f);
    m_NewScale.Set(0.0f, 0.0f, 0.0f);
}

void TransformItemCmd::Init(Editor_Placeable* pItem, CMedDoc* pDoc)
{
    if (!TakeDocument(pDoc, pItem, u"pItem"))
        return;
    m_GUID = pItem->GetGUID();
    pItem->GetSavedPosition(m_OldPosition);
    pItem->GetSavedRotationAngles(m_OldAngles[0], m_OldAngles[1], m_OldAngles[2]);
    m_OldScale = *pItem->GetSavedScale();
    m_NewPosition = pItem->GetPosition();
    m_NewScale = pItem->GetScale();
    pItem->GetRotationAngles(m_NewAngles[0], m_NewAngles[1], m_NewAngles[2]);
    // Last, so that a kind can replace values read above.
    InitKind(*pItem);
}

bool TransformItemCmd::LeavesDungeonRooms(const Editor_Placeable& item) const
{
    return item.GetTerrainLayer() == V_TERRAIN_LAYER_BOTTOM &&
           m_pDoc->m_EditorObjectManager.m_DungeonManager.FindRoomAt(m_NewPosition) == nullptr;
}

uint32_t TransformItemCmd::GetMemorySize() const
{
    // Each child adds 4 bytes, not its own size: a fixed size of 100 with three children gives
    // 112.
    return m_FixedSize + 4 * m_ChildCmds.GetSize();
}

bool TransformPointItemCmd::Execute()
{
    if (!CheckDocument(false))
        return false;
    Editor_Placeable* pItem = FindKindItem();
    if (pItem == nullptr)
        return false;
    if (LeavesDungeonRooms(*pItem))
    {
        // The item may already stand at the refused place, so failing alone would leave it there.
        Apply(*pItem, m_OldPosition, m_OldAngles, m_OldScale);
        return false;
    }
    Apply(*pItem, m_NewPosition, m_NewAngles, m_NewScale);
    return ExecuteChildren();
}

bool TransformPointItemCmd::UnExecute()
{
    if (!UnExecuteChildren() || !CheckDocument(true))
        return false;
    Editor_Placeable* pItem = FindKindItem();
    if (pItem == nullptr)
        return false;
    Apply(*pItem, m_OldPosition, m_OldAngles, m_OldScale);
    return true;
}
