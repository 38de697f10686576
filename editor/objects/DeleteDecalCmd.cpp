/*
 * Deletes a placed decal and can build it again from a private copy. Init must succeed first,
 * since both directions work from that copy and its GUID. Execute removes the live decal and then
 * runs the child commands; UnExecute goes the opposite way, children first, and makes a new decal
 * that takes over the copy's state and name.
 */
#include "editor/objects/DeleteDecalCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "v_decal/V_DecalManager.h"

#include "V_Standard/system/V_MemoryManager.h"

namespace
{
constexpr int32_t kDeleteDecalIcon = 11;
// The 32-bit layout the history's limit counts, with the copy of the decal.
constexpr uint32_t kDeleteDecalFixedSize = 392;
} // namespace

DeleteDecalCmd::DeleteDecalCmd()
{
    m_Name = u"Delete Decal";
    m_IconIndex = kDeleteDecalIcon;
}

DeleteDecalCmd::~DeleteDecalCmd()
{
    if (m_pDecal != nullptr)
        V_DeleteObject(m_pDecal);
}

void DeleteDecalCmd::Init(CMedDoc* pDoc, Editor_Decal* pDecal)
{
    if (!Found(pDoc, u"pDoc") || !Found(pDoc->m_pRasterView, u"pDoc->m_pRasterView") || !Found(pDecal, u"pDecal"))
        return;
    m_pDoc = pDoc;
    // A second Init replaces the copy, so the earlier one is freed first.
    if (m_pDecal != nullptr)
        V_DeleteObject(m_pDecal);
    m_pDecal = V_NewObject<Editor_Decal>(V_THIS_FILE, __LINE__);
    m_pDecal->CopyFrom(*pDecal);
    // The copy never shows: it must not hold the live decal's engine decal, which goes back when the decal goes.
    m_pDecal->SetEngineDecal(nullptr);
    m_pDecal->m_DecalValue = pDecal->m_DecalValue;
    m_pDecal->m_DecalFlag = pDecal->m_DecalFlag;
    m_IsAdditive = pDecal->IsAdditive();
}

bool DeleteDecalCmd::Execute()
{
    if (!CheckDocument(true) || !Found(m_pDecal, u"m_pDecal"))
        return false;
    Editor_PlaceableObjectsManager& hub = m_pDoc->m_EditorObjectManager;
    // The lookup runs each time because an undo makes a new decal object; only the GUID stays the
    // same.
    Editor_Placeable* pDecal = hub.m_DecalManager.FindItem(m_pDecal->GetGUID());
    if (pDecal == nullptr)
        return false;
    hub.m_LastRemovedKind = PLACEABLE_OBJECT_TYPE_DECAL;
    hub.DeleteItem(pDecal);
    NotifyViews(PLACEABLE_HINT_DELETED, PLACEABLE_CODE_OBJECT_REMOVED);
    return ExecuteChildren();
}

bool DeleteDecalCmd::UnExecute()
{
    // The children ran last in Execute, so they are undone before the decal returns.
    if (!UnExecuteChildren())
        return false;
    if (!CheckDocument(true) || !Found(m_pDecal, u"m_pDecal"))
        return false;
    // Two managers take part: this one makes placed decals, the document's own m_DecalManager
    // tells how many engine decals are free.
    Editor_DecalManager& decals = m_pDoc->m_EditorObjectManager.m_DecalManager;
    const uint32_t row = m_pDecal->GetTypeIndex();
    const uint32_t terrainLayer = m_pDecal->GetTerrainLayer();
    // The decal manager reports what it lacks; the deletions undone with this one are done again.
    Editor_Decal* pNewDecal = decals.CanCreateDecal(row, terrainLayer) && m_pDoc->m_DecalManager.GetNumFreeDecals() != 0
                                  ? decals.CreateDecal(row, m_pDecal->GetGUID(), terrainLayer)
                                  : nullptr;
    if (!Found(pNewDecal, u"pNewDecal"))
    {
        ExecuteChildren();
        return false;
    }
    // The name made with the new decal gives way to the deleted decal's.
    V_String name;
    pNewDecal->GetName(name);
    m_pDoc->m_UsedNames.Remove(name);
    // CopyFrom would leave the new decal with the copy's null handle, so its own is kept and set
    // again.
    const HVDECAL hDecal = pNewDecal->GetEngineDecal();
    pNewDecal->CopyFrom(*m_pDecal);
    pNewDecal->SetEngineDecal(hDecal);
    pNewDecal->m_DecalValue = m_pDecal->m_DecalValue;
    pNewDecal->m_DecalFlag = m_pDecal->m_DecalFlag;
    // These setters come after the handle is back, so that they act on a decal that has its engine
    // decal.
    pNewDecal->SetPosition(m_pDecal->GetPosition());
    pNewDecal->SetScale(m_pDecal->GetScale());
    pNewDecal->SetColor(m_pDecal->GetColor());
    pNewDecal->SetOpacity(m_pDecal->GetOpacity());
    pNewDecal->SetPriority(m_pDecal->GetPriority());
    pNewDecal->SetAdditive(m_IsAdditive);
    pNewDecal->GetName(name);
    // The name is read again after CopyFrom, so the pool gets the deleted decal's name.
    m_pDoc->m_UsedNames.Add(name, false);
    m_pDoc->m_EditorObjectManager.SelectItem(pNewDecal);
    NotifyViews(PLACEABLE_HINT_DELETED, PLACEABLE_CODE_ITEM_REMOVED);
    return true;
}

uint32_t DeleteDecalCmd::GetMemorySize() const
{
    // With two child commands this gives 392 + 4 * 2 = 400.
    return kDeleteDecalFixedSize + 4 * m_ChildCmds.GetSize();
}
