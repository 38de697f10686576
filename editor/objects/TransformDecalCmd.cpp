/*
 * Supplies the decal side of a point-item transform command: the decal is looked up by its GUID,
 * with no pointer kept here, and given a position, angles and scale.
 */
#include "editor/objects/TransformDecalCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/objects/Editor_Decal.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "v_decal/V_DecalManager.h"

namespace
{
constexpr int32_t kTransformDecalIcon = 11;
// The command's own fields in the 32-bit layout the history's limit counts.
constexpr uint32_t kTransformDecalFixedSize = 96;
} // namespace

TransformDecalCmd::TransformDecalCmd()
    : TransformPointItemCmd(u"Transform Decal", kTransformDecalIcon, kTransformDecalFixedSize)
{
}

Editor_Placeable* TransformDecalCmd::FindKindItem() const
{
    Editor_Placeable* pDecal = m_pDoc->m_EditorObjectManager.m_DecalManager.FindItem(m_GUID);
    // The cast gives null both for an unknown GUID and for an item of another class, so one check
    // covers both.
    return Found(dynamic_cast<Editor_Decal*>(pDecal), u"pDecal") ? pDecal : nullptr;
}

void TransformDecalCmd::Apply(Editor_Placeable& item, const V_Vector& position, const float angles[3],
                              const V_Vector& scale)
{
    // Unchecked cast: item must be an Editor_Decal, as FindKindItem's dynamic_cast ensures for
    // what it returns.
    auto& decal = static_cast<Editor_Decal&>(item);
    decal.SetPosition(position);
    decal.SetRotationAngles(angles[0], angles[1], angles[2]);
    decal.SetScale(scale);
}
