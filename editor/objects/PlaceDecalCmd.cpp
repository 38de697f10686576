/*
 * Places one decal as an undoable command. Init or InitWithType fixes the row, position and angles
 * once; Execute makes the decal from them under the stored GUID, and UnExecute finds it by that
 * GUID and deletes it, so the pair can be repeated.
 */
#include "editor/objects/PlaceDecalCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "v_decal/V_DecalManager.h"

#include "V_Standard/system/V_Assert.h"

namespace
{
constexpr int32_t kPlaceDecalIcon = 11;
// The 32-bit layout the history's limit counts.
constexpr uint32_t kPlaceDecalFixedSize = 68;
} // namespace

PlaceDecalCmd::PlaceDecalCmd() : PlaceItemCmd(u"Place Decal", kPlaceDecalIcon) {}

void PlaceDecalCmd::Init(CMedDoc* pDoc, const V_Vector& position, float rotationX, float rotationY, float rotationZ)
{
    // A null document is passed on so that InitPlacement raises the assertion.
    InitWithType(pDoc, position, pDoc != nullptr ? pDoc->m_EditorObjectManager.m_CurrentTypeIndex : V_MAX_ULONG);
    // Set after InitWithType, which zeroes the angles.
    m_Angles[0] = rotationX;
    m_Angles[1] = rotationY;
    m_Angles[2] = rotationZ;
}

void PlaceDecalCmd::InitWithType(CMedDoc* pDoc, const V_Vector& position, uint32_t decalType)
{
    if (!InitPlacement(pDoc, position))
        return;
    if (decalType == V_MAX_ULONG)
        V_Assert::RaiseAndBreak(u"m_DecalType != V_MAX_ULONG", V_THIS_FILE, __LINE__, u"");
    m_DecalType = decalType;
    m_Angles[0] = m_Angles[1] = m_Angles[2] = 0.0f;
}

bool PlaceDecalCmd::Execute()
{
    if (!CheckDocument(true))
        return false;
    Editor_DecalManager& decals = m_pDoc->m_EditorObjectManager.m_DecalManager;
    // Row -1 never reaches the decal manager; it becomes a null decal, which Found reports.
    Editor_Decal* pDecal =
        m_DecalType != V_MAX_ULONG ? decals.CreateDecal(m_DecalType, m_GUID, m_TerrainLayer) : nullptr;
    if (!Found(pDecal, u"pDecal"))
        return false;
    pDecal->SetPosition(m_Position);
    pDecal->SetRotationAngles(m_Angles[0], m_Angles[1], m_Angles[2]);
    NotifyViews(PLACEABLE_HINT_PLACED, PLACEABLE_CODE_ITEM_ADDED);
    return ExecuteChildren();
}

bool PlaceDecalCmd::UnExecute()
{
    return UndoPlacement(PLACEABLE_OBJECT_TYPE_DECAL, u"pDecalToDelete", PLACEABLE_CODE_ITEM_REMOVED);
}

uint32_t PlaceDecalCmd::GetMemorySize() const
{
    // Each child adds 4 bytes: three children give 68 + 12 = 80.
    return kPlaceDecalFixedSize + 4 * m_ChildCmds.GetSize();
}
