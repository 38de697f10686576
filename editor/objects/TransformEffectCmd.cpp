/*
 * Records, redoes and undoes the transform of one placed effect through the base command's Execute
 * and UnExecute, which call FindKindItem and then Apply. Only x of the scale vectors reaches the
 * effect.
 */
#include "editor/objects/TransformEffectCmd.h"

#include "V_Effects/V_EffectManager.h"
#include "editor/document/CMedDoc.h"
#include "editor/objects/Editor_Effect.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"

namespace
{
constexpr int32_t kTransformEffectIcon = 10;
// The command's own fields in the 32-bit layout the history's limit counts.
constexpr uint32_t kTransformEffectFixedSize = 76;
} // namespace

TransformEffectCmd::TransformEffectCmd()
    : TransformPointItemCmd(u"Transform Effect", kTransformEffectIcon, kTransformEffectFixedSize)
{
}

void TransformEffectCmd::InitKind(Editor_Placeable& item)
{
    // Runs at the end of Init, so this replaces the x that Init took from the item's general
    // scale.
    if (auto* pEffect = dynamic_cast<Editor_Effect*>(&item))
        m_NewScale.x = pEffect->GetEffectScale();
}

Editor_Placeable* TransformEffectCmd::FindKindItem() const
{
    // A GUID that is gone and an item that is no effect both end as null here, which lets Apply
    // cast without checking.
    Editor_Placeable* pEffect = m_pDoc->m_EditorObjectManager.m_EffectManager.FindItem(m_GUID);
    return Found(dynamic_cast<Editor_Effect*>(pEffect), u"pEffect") ? pEffect : nullptr;
}

void TransformEffectCmd::Apply(Editor_Placeable& item, const V_Vector& position, const float angles[3],
                               const V_Vector& scale)
{
    auto& effect = static_cast<Editor_Effect&>(item);
    effect.SetPosition(position);
    effect.SetRotationAngles(angles[0], angles[1], angles[2]);
    effect.SetEffectScale(scale.x);
}
