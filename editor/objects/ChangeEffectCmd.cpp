/*
 * Moves a live effect between the two states an edit left behind. The base class swaps the copies
 * for undo, so Apply only ever goes from its first argument to its second. It finds the effect by
 * GUID, overwrites it and then updates the pool of names, the engine effect and, after a rename,
 * the views.
 */
#include "editor/objects/ChangeEffectCmd.h"

#include "V_Effects/V_EffectManager.h"
#include "editor/document/CMedDoc.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"

#include "V_Effects/V_Effect.h"

namespace
{
constexpr int32_t kChangeEffectIcon = 10;
// The 32-bit layout the history's limit counts, with both copies.
constexpr uint32_t kChangeEffectFixedSize = 808;
} // namespace

ChangeEffectCmd::ChangeEffectCmd() : ChangeItemCmd(u"Change Effects", kChangeEffectIcon) {}

void ChangeEffectCmd::Init(CMedDoc* pDoc, const Editor_Effect* pOldEffect, const Editor_Effect* pNewEffect)
{
    TakeCopies(pDoc, pOldEffect, pNewEffect);
}

void ChangeEffectCmd::ForgetEngineHandle(Editor_Effect& copy)
{
    copy.SetEngineEffect(nullptr);
}

bool ChangeEffectCmd::Apply(Editor_Effect& from, Editor_Effect& to)
{
    if (!CheckDocument(false))
        return false;
    auto* pEffect = static_cast<Editor_Effect*>(m_pDoc->m_EditorObjectManager.m_EffectManager.FindItem(from.GetGUID()));
    if (!Found(pEffect, u"pEffect"))
        return false;
    // Both copies hold a null engine effect, so the live node is saved here and put back after
    // CopyFrom.
    const V_EffectManager::EffectNode hEffect = pEffect->GetEngineEffect();
    pEffect->CopyFrom(to);
    pEffect->SetEngineEffect(hEffect);
    const bool renamed = ChangeItemName(*m_pDoc, *pEffect, from, to);
    pEffect->SetOpacity(to.GetOpacity());
    // The placed effect takes the colour even when it has no engine effect to pass it on to.
    pEffect->m_Color = to.m_Color;
    if (V_Effect* pEngineEffect = pEffect->GetActualEffect())
        pEngineEffect->m_Color = to.m_Color;
    if (renamed)
        NotifyViews(PLACEABLE_HINT_PLACED, PLACEABLE_CODE_ITEM_RENAMED);
    return true;
}

uint32_t ChangeEffectCmd::GetMemorySize() const
{
    return kChangeEffectFixedSize + 4 * m_ChildCmds.GetSize();
}
