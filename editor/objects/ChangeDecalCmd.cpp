/*
 * Moves a live decal between the two states an edit left behind, with one routine for both
 * directions. Init stores the copies through the base class, whose Execute and UnExecute call
 * Apply with them in opposite order. Apply then brings the decal, the pool of names and the views
 * into step.
 */
#include "editor/objects/ChangeDecalCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "v_decal/V_DecalManager.h"

namespace
{
constexpr int32_t kChangeDecalIcon = 10;
// The 32-bit layout the history's limit counts, with both copies.
constexpr uint32_t kChangeDecalFixedSize = 776;
} // namespace

ChangeDecalCmd::ChangeDecalCmd() : ChangeItemCmd(u"Change Decal", kChangeDecalIcon) {}

void ChangeDecalCmd::Init(CMedDoc* pDoc, const Editor_Decal* pOldDecal, const Editor_Decal* pNewDecal)
{
    TakeCopies(pDoc, pOldDecal, pNewDecal);
}

void ChangeDecalCmd::ForgetEngineHandle(Editor_Decal& copy)
{
    copy.SetEngineDecal(nullptr);
}

bool ChangeDecalCmd::Apply(Editor_Decal& from, Editor_Decal& to)
{
    if (!CheckDocument(false))
        return false;
    auto* pDecal = static_cast<Editor_Decal*>(m_pDoc->m_EditorObjectManager.m_DecalManager.FindItem(from.GetGUID()));
    if (!Found(pDecal, u"pDecal"))
        return false;
    // Both copies hold a null engine decal, so the live handle is kept across CopyFrom and set
    // again before opacity and priority are passed on.
    const HVDECAL hDecal = pDecal->GetEngineDecal();
    pDecal->CopyFrom(to);
    pDecal->SetEngineDecal(hDecal);
    const bool renamed = ChangeItemName(*m_pDoc, *pDecal, from, to);
    // The colour is the decal's own; the engine decal keeps the one it was made with.
    pDecal->SetOpacity(to.GetOpacity());
    pDecal->SetPriority(to.GetPriority());
    if (renamed)
        NotifyViews(PLACEABLE_HINT_PLACED, PLACEABLE_CODE_ITEM_RENAMED);
    return true;
}

uint32_t ChangeDecalCmd::GetMemorySize() const
{
    // With three child commands this gives 776 + 4 * 3 = 788.
    return kChangeDecalFixedSize + 4 * m_ChildCmds.GetSize();
}
