/*
 * Answers queries about joints, skeleton animations, layer boxes and mesh bounds from the skeleton
 * instance, its data and the model data. JointSkeletonData is the shared check for a joint index,
 * and GetVariantSkeletonAnimation turns a state and variant into a skeleton animation. Joint and
 * net-movement queries first write a neutral result (zero, identity or an empty name), so a model
 * without a skeleton still gives a usable answer. Positions are held unscaled and multiplied by
 * m_Scale on request; rotations take no scale. MoveSkeletonJoints is the one method here that acts
 * on the skeleton instead of reading it.
 */
#include "v_modelsystem/instance/V_Model.h"

#include "v_modelsystem/data/V_AnimationData.h"
#include "v_modelsystem/data/V_AnimationState.h"
#include "v_modelsystem/data/V_BBoxLayerSet.h"
#include "v_modelsystem/data/V_MeshData.h"
#include "v_modelsystem/data/V_ModelData.h"
#include "v_modelsystem/data/V_SkeletonData.h"
#include "v_modelsystem/data/V_SkeletonDataAnimation.h"
#include "v_modelsystem/instance/V_Mesh.h"
#include "v_modelsystem/instance/V_Skeleton.h"

#include "V_Standard/files/V_PathName.h"
#include "V_Standard/system/V_Assert.h"

#include <algorithm>
#include <limits>

namespace
{
void ModelScaleVector(V_Vector& v, const V_Vector& scale)
{
    v.Set(v.x * scale.x, v.y * scale.y, v.z * scale.z);
}
} // namespace

// A non-null result promises that the skeleton exists and that the index is in range, and callers
// then use m_pSkeleton without testing it. Having no skeleton is an ordinary case and returns null
// quietly; missing data or a bad index asserts first.
const V_SkeletonData* V_Model::JointSkeletonData(uint32_t jointIndex) const
{
    const V_SkeletonData* pData = m_pSkeleton ? m_pSkeleton->GetSkeletonData() : nullptr;
    if (!m_pSkeleton)
        return nullptr;
    V_ASSERT(pData);
    V_ASSERT(!pData || jointIndex < pData->GetJointCount());
    return pData && jointIndex < pData->GetJointCount() ? pData : nullptr;
}

uint32_t V_Model::GetJointCount() const
{
    const V_SkeletonData* pData = m_pSkeleton ? m_pSkeleton->GetSkeletonData() : nullptr;
    return pData ? pData->GetJointCount() : 0;
}

uint64_t V_Model::GetJointFlags(uint32_t jointIndex) const
{
    const V_SkeletonData* pData = JointSkeletonData(jointIndex);
    return pData ? pData->GetJoint(jointIndex).m_Flags : 0;
}

void V_Model::GetJointName(uint32_t jointIndex, V_String& out) const
{
    out.Clear();
    if (const V_SkeletonData* pData = JointSkeletonData(jointIndex))
        pData->GetJointName(jointIndex, out);
}

// Returns the first match, so of two joints with the same name the lower index wins; -1 means
// none.
int32_t V_Model::FindJoint(const V_String& name) const
{
    // The count is 0 without a skeleton or its data, so the body can use both untested.
    for (uint32_t joint = 0; joint < GetJointCount(); ++joint)
        if (m_pSkeleton->GetSkeletonData()->GetJoint(joint).m_Name.IsEqual(name))
            return static_cast<int32_t>(joint);
    return -1;
}

int32_t V_Model::FindJointByFlags(uint32_t lowFlags, uint32_t highFlags) const
{
    const uint64_t mask = V_ModelSelectionMask(lowFlags, highFlags);
    // A joint must carry all the requested bits: a mask of 5 accepts flags of 7 but not of 1. A
    // mask of zero is met by the first joint.
    for (uint32_t joint = 0; joint < GetJointCount(); ++joint)
        if ((m_pSkeleton->GetSkeletonData()->GetJoint(joint).m_Flags & mask) == mask)
            return static_cast<int32_t>(joint);
    return -1;
}

void V_Model::GetJointTransform(uint32_t jointIndex, V_Matrix& out, bool applyScale) const
{
    out.SetIdentity();
    // The identity stays in place when the skeleton has no transforms.
    if (!JointSkeletonData(jointIndex) || !m_pSkeleton->m_pTransforms)
        return;
    out = m_pSkeleton->m_pTransforms[jointIndex];
    if (applyScale)
        out.ScaleTranslation(m_Scale);
}

void V_Model::GetJointPosition(V_Vector& out, uint32_t jointIndex, bool applyScale) const
{
    V_Matrix transform;
    GetJointTransform(jointIndex, transform, applyScale);
    transform.GetTranslation(out);
}

void V_Model::GetJointRotation(uint32_t jointIndex, V_Quat& out) const
{
    V_Matrix transform;
    // Asks for the unscaled transform, as the translation is discarded anyway.
    GetJointTransform(jointIndex, transform, false);
    transform.GetRotation(out);
}

// Evaluates the current animation at the given alpha instead of reading the stored pose. The alpha
// is passed on unclamped, unlike in GetVariantRootPositionAtAlpha.
void V_Model::GetJointTransformAtAlpha(uint32_t jointIndex, float alpha, V_Matrix& out, bool applyScale) const
{
    out.SetIdentity();
    // A negative m_CurrentAnimation means that none is set, and has to be caught before the cast
    // below makes it a huge index.
    if (!JointSkeletonData(jointIndex) || m_pSkeleton->m_CurrentAnimation < 0)
        return;
    m_pSkeleton->GetAnimatedJointTransform(jointIndex, static_cast<uint32_t>(m_pSkeleton->m_CurrentAnimation), alpha,
                                           out);
    if (applyScale)
        out.ScaleTranslation(m_Scale);
}

void V_Model::GetJointOriginalTranslation(uint32_t jointIndex, V_Vector& out, bool applyScale) const
{
    out.Set(0.0f, 0.0f, 0.0f);
    const V_SkeletonData* pData = m_pSkeleton && m_pModelData ? m_pSkeleton->GetSkeletonData() : nullptr;
    // Checks the index itself, so a bad one gives zero without an assert; GetJointOriginalRotation
    // goes through JointSkeletonData, which does assert.
    if (!pData || jointIndex >= pData->GetJointCount() || !pData->GetOriginalTranslations())
        return;
    out = pData->GetOriginalTranslations()[jointIndex];
    if (applyScale)
        ModelScaleVector(out, m_Scale);
}

void V_Model::GetJointOriginalRotation(uint32_t jointIndex, V_Quat& out) const
{
    out.SetIdentity();
    const V_SkeletonData* pData = m_pModelData ? JointSkeletonData(jointIndex) : nullptr;
    if (pData && pData->GetOriginalRotations())
        out = pData->GetOriginalRotations()[jointIndex];
}

void V_Model::GetSkeletonFileName(V_PathName& out) const
{
    out.Clear();
    // A name is given just for a model that refers to its resources by file name; otherwise the
    // result stays empty.
    if (m_pSkeleton && m_pModelData && m_pModelData->GetSkeletonCount() > 0 && !m_pModelData->IsUsingIDs())
        m_pModelData->GetSkeletonName(0, out);
}

int32_t V_Model::GetSkeletonResourceID() const
{
    if (!m_pSkeleton || !m_pModelData || m_pModelData->GetSkeletonCount() == 0)
        return -1;
    return static_cast<int32_t>(m_pModelData->GetSkeletonID(0));
}

uint32_t V_Model::GetSkeletonAnimationCount() const
{
    const V_SkeletonData* pData = m_pSkeleton ? m_pSkeleton->GetSkeletonData() : nullptr;
    return pData ? pData->GetAnimationCount() : 0;
}

void V_Model::GetSkeletonAnimationName(uint32_t animationIndex, V_String& out) const
{
    out.Clear();
    // Lets a model without a skeleton pass quietly. Its animation count is 0, so the test below
    // refuses any index.
    V_ASSERT(!m_pSkeleton || animationIndex < GetSkeletonAnimationCount());
    if (animationIndex < GetSkeletonAnimationCount())
        m_pSkeleton->GetSkeletonData()->GetAnimation(animationIndex).GetName(out);
}

const V_SkeletonDataAnimation* V_Model::GetVariantSkeletonAnimation(int32_t state, int32_t variant) const
{
    // Negative values are refused before the casts, where -1 would turn into 4294967295.
    if (!m_pSkeleton || !m_pModelData || state < 0 || variant < 0 ||
        static_cast<uint32_t>(variant) >= GetAnimationVariantCount(static_cast<uint32_t>(state)))
        return nullptr;
    const V_AnimationData* pVariant =
        m_pModelData->GetAnimationVariant(static_cast<uint32_t>(state), static_cast<uint32_t>(variant));
    // With no variant data the index becomes V_MAX_ULONG, which then fails the range test and
    // gives null.
    const uint32_t animation = pVariant ? pVariant->GetSkeletonAnimationIndex() : V_MAX_ULONG;
    return animation < GetSkeletonAnimationCount() ? &m_pSkeleton->GetSkeletonData()->GetAnimation(animation)
                                                   : nullptr;
}

void V_Model::GetVariantNetTranslation(V_Vector& out, int32_t state, int32_t variant, bool applyScale) const
{
    out.Set(0.0f, 0.0f, 0.0f);
    if (const V_SkeletonDataAnimation* pAnimation = GetVariantSkeletonAnimation(state, variant))
        pAnimation->GetNetTranslation(0, out);
    // Applied to the zero default as well, which scaling leaves at zero.
    if (applyScale)
        ModelScaleVector(out, m_Scale);
}

void V_Model::GetVariantNetRotation(int32_t state, int32_t variant, V_Quat& out) const
{
    out.SetIdentity();
    if (const V_SkeletonDataAnimation* pAnimation = GetVariantSkeletonAnimation(state, variant))
        pAnimation->GetNetRotation(0, out);
}

void V_Model::GetCurrentNetTranslation(V_Vector& out, bool applyScale) const
{
    out.Set(0.0f, 0.0f, 0.0f);
    // Both ends are tested: negative for no current animation, and the count in case the index
    // does not fit the skeleton's data.
    if (m_pSkeleton && m_pSkeleton->m_CurrentAnimation >= 0 &&
        static_cast<uint32_t>(m_pSkeleton->m_CurrentAnimation) < GetSkeletonAnimationCount())
        m_pSkeleton->GetSkeletonData()->GetAnimation(static_cast<uint32_t>(m_pSkeleton->m_CurrentAnimation))
            .GetNetTranslation(0, out);
    if (applyScale)
        ModelScaleVector(out, m_Scale);
}

void V_Model::GetCurrentNetRotation(V_Quat& out) const
{
    out.SetIdentity();
    if (m_pSkeleton && m_pSkeleton->m_CurrentAnimation >= 0 &&
        static_cast<uint32_t>(m_pSkeleton->m_CurrentAnimation) < GetSkeletonAnimationCount())
        m_pSkeleton->GetSkeletonData()->GetAnimation(static_cast<uint32_t>(m_pSkeleton->m_CurrentAnimation))
            .GetNetRotation(0, out);
}

void V_Model::GetVariantRootPositionAtAlpha(V_Vector& out, int32_t state, int32_t variant, float alpha,
                                            bool applyScale) const
{
    out.Set(0.0f, 0.0f, 0.0f);
    // A non-null animation proves that the skeleton, the model data, the variant and its animation
    // index are all valid, which is why the lines below chain through them without further tests.
    if (!GetVariantSkeletonAnimation(state, variant) || GetJointCount() == 0)
        return;
    const uint32_t animation =
        m_pModelData->GetAnimationVariant(static_cast<uint32_t>(state), static_cast<uint32_t>(variant))
            ->GetSkeletonAnimationIndex();
    V_Matrix transform;
    // Joint 0 is taken as the root. The alpha is clamped, so 1.2 gives the position at the end of
    // the animation.
    m_pSkeleton->GetAnimatedJointTransform(0, animation, std::clamp(alpha, 0.0f, 1.0f), transform);
    transform.GetTranslation(out);
    if (applyScale)
        ModelScaleVector(out, m_Scale);
}

void V_Model::MoveSkeletonJoints(uint32_t lowMask, uint32_t highMask, float distance, const V_Vector& direction,
                                 const V_BBox& box)
{
    V_ASSERT(m_pSkeleton);
    // Without a skeleton the call does nothing beyond the assert.
    if (m_pSkeleton)
        m_pSkeleton->MoveJoints(lowMask, highMask, distance, direction, box);
}

// On a missing model or a bad index, out is left as the caller had it, so it should be initialised
// beforehand. The last parameter is ignored.
void V_Model::GetLayerBBox(uint32_t layerIndex, uint32_t boxIndex, V_LayerBox& out, bool applyScale, bool) const
{
    V_ASSERT(m_pModelData);
    if (!m_pModelData)
        return;
    const V_BBoxLayerSet& layers = m_pModelData->GetBoxLayerSet();
    V_ASSERT(layerIndex < layers.GetLayerCount() && boxIndex < layers.GetBoxCount(layerIndex));
    if (layerIndex >= layers.GetLayerCount() || boxIndex >= layers.GetBoxCount(layerIndex))
        return;
    out = layers.GetBox(layerIndex, boxIndex);
    V_Matrix placement;
    // A box is placed by its joint when it is linked to one; without m_FollowJointRotation it
    // moves with the joint but does not turn with it.
    if (out.m_ParentLinkType == static_cast<int32_t>(V_MODEL_LINK_TYPE_JOINT) && out.m_ParentLinkIndex != -1)
    {
        const uint32_t joint = static_cast<uint32_t>(out.m_ParentLinkIndex);
        if (out.m_FollowJointRotation)
        {
            V_Quat rotation;
            GetJointRotation(joint, rotation);
            placement.SetRotation(rotation);
        }
        V_Vector position;
        // Taken unscaled because the finished box is scaled below. A joint at x = 2 with a scale
        // of 3 must put a box centred on it at 6; scaling here too would give 18.
        GetJointPosition(position, joint, false);
        placement.SetTranslation(position);
    }
    out.m_Box.Transform(placement);
    if (applyScale)
    {
        out.m_Box.ScaleHalfDims(m_Scale);
        ModelScaleVector(out.m_Box.m_Centre, m_Scale);
    }
}

// Note the order of the outputs, max before min. On false both hold their inverted starting
// extremes and are no bounds to use.
bool V_Model::GetMeshBounds(V_Vector& max, V_Vector& min, bool skipSkinned, bool applyScale) const
{
    constexpr float kLargest = std::numeric_limits<float>::max();
    // Starting inverted lets the first counted mesh replace both corners. Meshes spanning 0 to 2
    // and -1 to 1 on an axis then give -1 to 2.
    min.Set(kLargest, kLargest, kLargest);
    max.Set(-kLargest, -kLargest, -kLargest);
    bool counted = false;
    for (uint32_t mesh = 0; m_ppMeshes && mesh < m_MeshCount; ++mesh)
    {
        const V_MeshData* pData = m_ppMeshes[mesh] ? m_ppMeshes[mesh]->m_pMeshData : nullptr;
        if (!pData || (skipSkinned && pData->IsSkinned()))
            continue;
        V_Vector low, high;
        pData->GetBoundingBox(low, high);
        min.Set(std::min(min.x, low.x), std::min(min.y, low.y), std::min(min.z, low.z));
        max.Set(std::max(max.x, high.x), std::max(max.y, high.y), std::max(max.z, high.z));
        counted = true;
    }
    // Scaling is skipped when nothing was counted, since the largest float times a scale above 1
    // would overflow to infinity.
    if (counted && applyScale)
    {
        ModelScaleVector(min, m_Scale);
        ModelScaleVector(max, m_Scale);
    }
    return counted;
}
