/*
 * Places a model's meshes, effects and attached models each update, and applies the key frames
 * that switch, detach and colour them. A dependant's matrix is built relative to its link and then
 * multiplied by the model's world matrix. While attached it follows the link; once detached it
 * stays where it was at the animation alpha the detach began, even if that moment fell between two
 * updates. Key frames supply that alpha, and -1 marks that no freeze is pending. UpdateAttachments
 * and UpdateModelAttachments call each other down the tree, so a parent is placed before the
 * models attached to it.
 */
#include "v_modelsystem/instance/V_Model.h"

#include "v_modelsystem/data/V_AnimationData.h"
#include "v_modelsystem/data/V_KeyFrameData.h"
#include "v_modelsystem/data/V_ModelAssetAttachment.h"
#include "v_modelsystem/data/V_ModelData.h"
#include "v_modelsystem/data/V_SkeletonData.h"
#include "v_modelsystem/instance/V_Mesh.h"
#include "v_modelsystem/instance/V_ModelManager.h"
#include "v_modelsystem/instance/V_Skeleton.h"

#include "V_Standard/system/V_Assert.h"

namespace
{
// The joint frame of a link: the joint's base-pose rotation, then its pose transform; only the position follows the
// model's scale, never the size. alpha < 0 takes the current pose, else the pose at that alpha.
bool ModelJointFrame(const V_Skeleton* pSkeleton, uint32_t joint, const V_Vector& scale, float alpha, V_Matrix& out)
{
    V_ASSERT(pSkeleton);
    const V_SkeletonData* pData = pSkeleton ? pSkeleton->GetSkeletonData() : nullptr;
    V_ASSERT(pData);
    // On failure out is left untouched. ModelLinkFrame relies on this: it sets identity first, so
    // a bad joint puts the dependant at the model's origin.
    if (!pData || joint >= pData->GetJointCount() || !pData->GetOriginalRotations())
        return false;
    V_Matrix pose;
    if (alpha < 0.0f)
    {
        V_ASSERT(pSkeleton->m_pTransforms);
        if (!pSkeleton->m_pTransforms)
            return false;
        pose = pSkeleton->m_pTransforms[joint];
    }
    else
        pSkeleton->GetAnimatedJointTransform(joint, static_cast<uint32_t>(pSkeleton->m_CurrentAnimation), alpha, pose);
    // The base rotation is applied before the pose, and the order matters because matrix products
    // do not commute. Scaling comes last and touches the position alone: a joint at (1, 2, 3)
    // under a scale of 2 ends at (2, 4, 6).
    out.SetRotation(pData->GetOriginalRotations()[joint]);
    out *= pose;
    out.ScaleTranslation(scale);
    return true;
}

// The frame of a parent link of a type the transform operations handle; identity for none.
void ModelLinkFrame(const V_Skeleton* pSkeleton, uint32_t type, uint32_t index, const V_Vector& scale, float alpha,
                    bool assertOther, V_Matrix& out)
{
    // Set first so that a link type of none, an unknown type or a joint that cannot be resolved
    // still gives a usable frame.
    out.SetIdentity();
    if (type == V_MODEL_LINK_TYPE_JOINT)
        ModelJointFrame(pSkeleton, index, scale, alpha, out);
    else if (type != V_MODEL_LINK_TYPE_NONE && assertOther)
        V_ASSERT_MSG(false, u"Invalid model link type");
}

// Each colour channel the preceding frame switches on, and the scalar, combined with the following frame by t. An
// alpha-only channel goes over white, or over the colour it has with keepColor. True when the scalar was written.
template <typename Block>
bool ModelApplyColorBlock(const Block& preceding, const Block& following, float t, uint32_t channels,
                          V_Color* pColors, float* pScalar, bool keepColor = false)
{
    // Two switches per channel, one for the whole colour and one for alpha alone, then one for the
    // scalar. With two channels, 0 and 1 belong to the first, 2 and 3 to the second, and 4 to the
    // scalar. The following frame's switches are not looked at.
    const uint8_t* pSwitches = preceding.Switches();
    for (uint32_t channel = 0; channel < channels; ++channel)
    {
        // The colour switch takes precedence, so the alpha switch counts only when it is off. With
        // both off the channel keeps its value.
        if (pSwitches[2 * channel])
            pColors[channel].Lerp(preceding.m_Colors[channel], following.m_Colors[channel], t);
        else if (pSwitches[2 * channel + 1])
        {
            const float a = preceding.m_Colors[channel].GetAlphaFloat();
            const float b = following.m_Colors[channel].GetAlphaFloat();
            if (!keepColor)
                pColors[channel] = V_COLOR_WHITE;
            // Alphas of 0.2 and 0.6 at t = 0.5 give 0.4.
            pColors[channel].SetAlpha(a + (b - a) * t);
        }
    }
    // The scalar is left as it was when it is switched off or the caller passes no place for it;
    // the result tells the caller which case applied.
    if (!pSwitches[2 * channels] || !pScalar)
        return false;
    *pScalar = preceding.m_Scalar + (following.m_Scalar - preceding.m_Scalar) * t;
    return true;
}

// The alpha a detach began at: the frame itself for a re-attach, else the first frame of the detached run ending
// at it, so a detach keeps its alpha when updates skipped frames.
template <typename Frame> uint32_t ModelDetachStartFrame(const Frame* pFrames, uint32_t frame)
{
    if (!pFrames[frame].m_Detach.m_Detached)
        return frame;
    // For frames attached, detached, detached and frame 2, frame 1 is also detached and frame 0 is
    // not, so the result is 1. A run that reaches back to the start ends at frame 0.
    while (frame > 0 && pFrames[frame - 1].m_Detach.m_Detached)
        --frame;
    return frame;
}
} // namespace

// Without a skeleton the factor is 1, which makes FollowOrStayOne put a re-attached dependant
// straight on its link.
float V_Model::GetSkeletonBlendFactor() const
{
    return m_pSkeleton ? m_pSkeleton->m_BlendWeight : 1.0f;
}

// Gives the attached model's matrix relative to this model. A negative alpha reads the current
// poses, otherwise both skeletons are sampled at alpha. On a bad index out is not written.
void V_Model::GetModelAttachmentTransformAt(uint32_t attachmentIndex, float alpha, V_Matrix& out) const
{
    V_ASSERT(attachmentIndex < m_ModelAttachmentCount);
    if (attachmentIndex >= m_ModelAttachmentCount || !m_pModelData)
        return;
    const V_ModelAttachment& record = m_pModelData->GetModelAttachment(attachmentIndex);
    V_Matrix parent;
    ModelLinkFrame(m_pSkeleton, record.m_ParentLinkType, record.m_ParentLinkIndex, m_Scale, alpha, true, parent);
    out.SetIdentity();
    if (record.m_SelfLinkType == V_MODEL_LINK_TYPE_JOINT)
    {
        // The attached model is placed so that its own link joint lies on the parent's.
        const V_Model& attached = m_pModelAttachments[attachmentIndex];
        const V_Skeleton* pSkeleton = attached.m_pSkeleton;
        V_ASSERT(pSkeleton);
        const V_SkeletonData* pData = pSkeleton ? pSkeleton->GetSkeletonData() : nullptr;
        const uint32_t joint = record.m_SelfLinkIndex;
        // If the attached skeleton cannot supply the joint, out stays identity and the attached
        // model's origin, rather than its joint, goes on the parent's link.
        if (pData && joint < pData->GetJointCount() && pData->GetOriginalRotations() && pSkeleton->m_pTransforms)
        {
            V_Matrix pose;
            if (alpha < 0.0f)
                pose = pSkeleton->m_pTransforms[joint];
            else
                pSkeleton->GetAnimatedJointTransform(joint, static_cast<uint32_t>(pSkeleton->m_CurrentAnimation),
                                                     alpha, pose);
            out.SetRotation(pData->GetOriginalRotations()[joint]);
            // Of the pose only the position is used. The axes come from the base rotation alone
            // and stay at unit length, which InvertOrthonormal depends on.
            out.AddTranslation(pose.m[12], pose.m[13], pose.m[14]);
            out.ScaleTranslation(attached.m_Scale);
            out.InvertOrthonormal();
        }
    }
    else if (record.m_SelfLinkType != V_MODEL_LINK_TYPE_NONE)
        V_ASSERT_MSG(false, u"Invalid model link type");
    // First undoes the attached model's own joint frame, then applies the parent's. Without
    // rotation, a self joint at (0, 1, 0) and a parent joint at (5, 0, 0) give an offset of (5,
    // -1, 0), which brings the two joints together.
    out *= parent;
}

void V_Model::GetEffectAttachmentTransformAt(uint32_t attachmentIndex, float alpha, V_Matrix& out) const
{
    V_ASSERT(attachmentIndex < m_EffectAttachmentCount);
    if (attachmentIndex >= m_EffectAttachmentCount || !m_pModelData)
        return;
    const V_EffectAttachment& record = m_pModelData->GetEffectAttachment(attachmentIndex);
    // An unknown link type raises the assertion only for the current pose; sampling at a given
    // alpha quietly uses identity.
    ModelLinkFrame(m_pSkeleton, record.m_ParentLinkType, record.m_ParentLinkIndex, m_Scale, alpha, alpha < 0.0f, out);
    V_Vector offset(record.m_OffsetPosition.x * m_Scale.x, record.m_OffsetPosition.y * m_Scale.y,
                    record.m_OffsetPosition.z * m_Scale.z);
    // The offset is taken through the link frame before it replaces the frame's translation. With
    // the link unrotated at (0, 3, 0), an offset of (1, 0, 0) and a scale of 2, the effect ends at
    // (2, 3, 0).
    offset.TransformCoord(out);
    out.SetTranslation(offset);
    V_Matrix rotation;
    rotation.SetRotation(record.m_OffsetRotation);
    // Multiplied in front, so the effect is first turned in its own space and then by the link,
    // and its position does not move.
    out.PreMultiply(rotation);
}

void V_Model::GetEffectAttachmentTargetTransformAt(uint32_t attachmentIndex, float alpha, V_Matrix& out) const
{
    V_ASSERT(attachmentIndex < m_EffectAttachmentCount);
    if (attachmentIndex >= m_EffectAttachmentCount || !m_pModelData)
        return;
    uint32_t type = V_MODEL_LINK_TYPE_NONE;
    // Type and index start as "no link", and ModelLinkFrame turns that into identity, the model's
    // own origin.
    uint32_t index = V_MODEL_INVALID_INDEX;
    m_pModelData->GetEffectAttachment(attachmentIndex).GetTargetLink(type, index);
    ModelLinkFrame(m_pSkeleton, type, index, m_Scale, alpha, alpha < 0.0f, out);
}

void V_Model::GetMeshAttachmentTransformAt(uint32_t meshIndex, float alpha, V_Matrix& out) const
{
    V_ASSERT(meshIndex < m_MeshCount);
    const V_Mesh* pMesh = meshIndex < m_MeshCount && m_ppMeshes ? m_ppMeshes[meshIndex] : nullptr;
    if (!pMesh)
        return;
    out.SetIdentity();
    // A joint index of -1 means the mesh is not tied to a joint; it keeps identity and moves with
    // the model as a whole.
    if (m_pSkeleton && pMesh->m_JointIndex != -1)
        ModelJointFrame(m_pSkeleton, static_cast<uint32_t>(pMesh->m_JointIndex), m_Scale, alpha, out);
}

// The world matrix the model had when its animation passed alpha: the last update's one moved towards this one's.
void V_Model::GetWorldAtAlpha(float alpha, const V_Matrix& world, V_Matrix& out) const
{
    const float now = GetVisualAlpha();
    // No animation time has passed since the last update, so there is nothing to interpolate and
    // the division below would be by zero.
    if (now == m_LastUpdateAlpha)
    {
        out = world;
        return;
    }
    // With the last update at 0.2, this one at 0.6 and alpha at 0.3, the factor is 0.25, a quarter
    // of the way from the previous matrix. It reads m_Transform and not world, so m_Transform must
    // already hold this update's matrix.
    V_Matrix::Interpolate(m_PreviousTransform, m_Transform, out, (alpha - m_LastUpdateAlpha) / (now - m_LastUpdateAlpha));
}

// One transform of a dependant by the detach rule: on its link while attached, frozen where the model was when its
// detach began, then left there. The flags are the caller's to settle (an effect moves its target by the same
// flags); false while a re-attached dependant still blends from where it was left.
template <typename Relative, typename AtAlpha>
bool V_Model::FollowOrStayOne(bool attached, bool wereAttached, float detachAlpha, V_Matrix& detachTransform,
                              const V_Matrix& world, Relative relative, AtAlpha atAlpha, V_Matrix& out) const
{
    if (attached)
    {
        relative(out);
        out *= world;
        const float blend = GetSkeletonBlendFactor();
        // detachTransform is not changed while the blend runs, so every step starts from the same
        // place. A factor of 0.25 puts the dependant a quarter of the way from where it was left
        // to its link.
        if (!wereAttached && blend != 1.0f)
        {
            V_Matrix::Interpolate(detachTransform, V_Matrix(out), out, blend);
            return false;
        }
        // Stored at each settled update, so a detach that brings no alpha of its own leaves the
        // dependant at its last attached place.
        detachTransform = out;
        return true;
    }
    // -1 is an exact marker, not a measured time. The frozen matrix is worked out once from the
    // link and the world at the detach alpha; after SettleDetachRule has reset the marker, later
    // updates reuse it unchanged.
    if (detachAlpha != -1.0f)
    {
        atAlpha(detachAlpha, detachTransform);
        V_Matrix worldAtAlpha;
        GetWorldAtAlpha(detachAlpha, world, worldAtAlpha);
        detachTransform *= worldAtAlpha;
    }
    out = detachTransform;
    return true;
}

// Closes an update of the detach rule. A detached dependant loses its pending alpha, so the freeze
// is not computed again from newer matrices. An attached one counts as fully attached only once
// its blend has ended.
void V_Model::SettleDetachRule(V_ModelFlagSet& attached, V_ModelFlagSet& wereAttached, float* pDetachAlpha,
                               uint32_t index, bool settled)
{
    if (!attached.Get(index))
        pDetachAlpha[index] = -1.0f;
    else if (settled)
        wereAttached.Set(index, true);
}

// The rule for dependants with a single matrix: place it, then settle the flags. Effects have a
// target as well and go through PlaceEffectAttachment instead.
template <typename Relative, typename AtAlpha>
void V_Model::FollowOrStay(V_ModelFlagSet& attached, V_ModelFlagSet& wereAttached, float* pDetachAlpha,
                           V_Matrix* pDetachTransforms, uint32_t index, const V_Matrix& world, Relative relative,
                           AtAlpha atAlpha, V_Matrix& out)
{
    const bool settled = FollowOrStayOne(attached.Get(index), wereAttached.Get(index), pDetachAlpha[index],
                                         pDetachTransforms[index], world, relative, atAlpha, out);
    SettleDetachRule(attached, wereAttached, pDetachAlpha, index, settled);
}

// Places an effect and, if pTarget is given, its target, both under the same attachment state. The
// target has its own stored matrix but shares the detach alpha and the flags.
void V_Model::PlaceEffectAttachment(uint32_t attachmentIndex, const V_Matrix& world, V_Matrix& out,
                                    V_Matrix* pTarget)
{
    const uint32_t i = attachmentIndex;
    const bool attached = m_EffectsAttached.Get(i);
    const bool wereAttached = m_EffectsWereAttached.Get(i);
    const bool settled = FollowOrStayOne(
        attached, wereAttached, m_pEffectDetachAlpha[i], m_pEffectDetachTransforms[i], world,
        [&](V_Matrix& relative) { GetEffectAttachmentTransform(i, relative); },
        [&](float alpha, V_Matrix& relative) { GetEffectAttachmentTransformAtAlpha(i, alpha, relative); }, out);
    if (pTarget)
        FollowOrStayOne(
            attached, wereAttached, m_pEffectDetachAlpha[i], m_pEffectTargetDetachTransforms[i], world,
            [&](V_Matrix& relative) { GetEffectAttachmentTargetTransform(i, relative); },
            [&](float alpha, V_Matrix& relative) { GetEffectAttachmentTargetTransformAtAlpha(i, alpha, relative); },
            *pTarget);
    // Has to wait until the target is placed too. Settling earlier would reset the detach alpha to
    // -1, and the target would miss its freeze.
    SettleDetachRule(m_EffectsAttached, m_EffectsWereAttached, m_pEffectDetachAlpha, i, settled);
}

void V_Model::UpdateMeshTransforms(const V_Matrix& world)
{
    for (uint32_t mesh = 0; m_ppMeshes && mesh < m_MeshCount; ++mesh)
    {
        V_Mesh* pMesh = m_ppMeshes[mesh];
        // A disabled mesh is passed over entirely, so its detach alpha stays pending and is used
        // when the mesh is next updated.
        if (!pMesh || !IsMeshEnabled(mesh) || !m_pMeshDetachAlpha || !m_pMeshDetachTransforms)
            continue;
        FollowOrStay(
            m_MeshesAttached, m_MeshesWereAttached, m_pMeshDetachAlpha, m_pMeshDetachTransforms, mesh, world,
            [&](V_Matrix& out) { GetMeshAttachmentTransform(mesh, out); },
            [&](float alpha, V_Matrix& out) { GetMeshAttachmentTransformAtAlpha(mesh, alpha, out); },
            pMesh->m_Transform);
    }
}

// Updates what hangs on this model, given the model's new world matrix. m_Transform should hold
// the same matrix by now, because GetWorldAtAlpha reads it for dependants that detached between
// two updates.
void V_Model::UpdateAttachments(uint32_t time, const V_Matrix& world)
{
    UpdateMeshTransforms(world);
    UpdateEffectAttachments(time, world);
    UpdateModelAttachments(time, world);
    UpdateClothAttachments(time, world);
    UpdateRemainingRigidBodies(world);
    UpdateShadowTransforms();
}

void V_Model::UpdateModelAttachments(uint32_t time, const V_Matrix& world)
{
    for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
    {
        V_Model& attached = m_pModelAttachments[i];
        // An attached model that is switched off or absent at this level has its effects stopped.
        // Nothing else in it is updated, and the models below it are not reached from here.
        if (!m_pModelData->IsModelAttachmentInLOD(i, m_LOD) || !IsModelAttachmentEnabled(i))
        {
            attached.StopEffects();
            continue;
        }
        attached.m_ToolScriptsPending = 0;
        attached.m_LastUpdateAlpha = GetVisualAlpha();
        // An attached model that plays no state is still placed on its link.
        if (attached.m_CurrentAnimationState != -1)
        {
            // Advanced before the model is placed, because a self link to a joint reads the
            // attached skeleton's own pose.
            attached.AdvanceAnimation(time, false);
            attached.ApplyKeyTimers(time);
        }
        V_Matrix transform;
        if (m_pModelDetachAlpha && m_pModelDetachTransforms)
            FollowOrStay(
                m_ModelsAttached, m_ModelsWereAttached, m_pModelDetachAlpha, m_pModelDetachTransforms, i, world,
                [&](V_Matrix& out) { GetModelAttachmentTransform(i, out); },
                [&](float alpha, V_Matrix& out) { GetModelAttachmentTransformAtAlpha(i, alpha, out); }, transform);
        attached.m_PreviousTransform = m_Transform;
        attached.m_Transform = transform;
        // The matrix just computed becomes the world for the next level down, so nested
        // attachments build on their parent's final place.
        attached.UpdateAttachments(time, transform);
        attached.m_LastUpdateTime = time;
    }
}

// Passes a new scale to whatever depends on it. An unchanged scale returns at once unless forced;
// the comparison is exact, with no tolerance.
void V_Model::SetScale(const V_Vector& scale, bool force)
{
    if (!force && scale.x == m_Scale.x && scale.y == m_Scale.y && scale.z == m_Scale.z)
        return;
    m_Scale = scale;
    SetShadowScale(scale);
    SetRigidBodiesScale(scale);
    // Cloth takes a single factor, the z component, unlike the shadow and the rigid bodies, which
    // get the whole vector.
    ScaleClothAttachments(scale.z);
    for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
        m_pModelAttachments[i].SetScale(scale, false);
    ScaleEffects();
}

// Applies the mesh's current key frame. Enabling and detaching switch at once with the preceding
// frame, while colours and power are interpolated towards the following one.
void V_Model::ApplyMeshKeyFrame(uint32_t meshIndex)
{
    V_ASSERT(meshIndex < m_MeshCount);
    V_ASSERT(m_pMeshKeyTimers);
    const V_MeshKeyFrameData* pFrames = m_pCurrentVariant ? m_pCurrentVariant->GetMeshKeyFrameData(meshIndex) : nullptr;
    if (meshIndex >= m_MeshCount || !m_pMeshKeyTimers || !pFrames)
        return;
    const V_ModelKeyFrameTimer& timer = m_pMeshKeyTimers[meshIndex];
    // Both frames are checked up front, so a timer with either one out of range changes nothing,
    // not even the enabled state.
    if (timer.m_PrecedingKeyFrame >= timer.m_FrameCount || timer.m_FollowingKeyFrame >= timer.m_FrameCount)
        return;
    const V_MeshKeyFrameData& preceding = pFrames[timer.m_PrecedingKeyFrame];
    if (preceding.m_EnableChanged)
        SetMeshEnabledInTree(false, meshIndex, preceding.m_Enable.m_Enabled != 0, false);
    // The alpha passed is that of the frame where the detached run began, not of the current
    // frame. If updates skipped that frame, the mesh is still frozen where the detach was meant to
    // happen.
    if (preceding.m_DetachChanged && timer.m_pFrameAlphas)
        SetMeshDetached(meshIndex, preceding.m_Detach.m_Detached != 0,
                        timer.m_pFrameAlphas[ModelDetachStartFrame(pFrames, timer.m_PrecedingKeyFrame)]);
    if (preceding.m_DataChanged && m_pModelColorData)
    {
        V_ModelColorData& colors = m_pModelColorData[meshIndex];
        ModelApplyColorBlock(preceding.m_ColorData, pFrames[timer.m_FollowingKeyFrame].m_ColorData,
                             timer.m_KeyFrameAlpha, V_COLOR_DATA_CHANNEL_TOTAL, colors.m_KeyFrameColors,
                             &colors.m_Power);
    }
}

// Does for an attached model what ApplyMeshKeyFrame does for a mesh, except that the colours reach
// every mesh of the attached model.
void V_Model::ApplyModelKeyFrame(uint32_t modelIndex)
{
    V_ASSERT(modelIndex < m_ModelAttachmentCount);
    V_ASSERT(m_pModelKeyTimers);
    const V_ModelKeyFrameData* pFrames =
        m_pCurrentVariant ? m_pCurrentVariant->GetModelKeyFrameData(modelIndex) : nullptr;
    if (modelIndex >= m_ModelAttachmentCount || !m_pModelKeyTimers || !pFrames)
        return;
    const V_ModelKeyFrameTimer& timer = m_pModelKeyTimers[modelIndex];
    if (timer.m_PrecedingKeyFrame >= timer.m_FrameCount || timer.m_FollowingKeyFrame >= timer.m_FrameCount)
        return;
    const V_ModelKeyFrameData& preceding = pFrames[timer.m_PrecedingKeyFrame];
    if (preceding.m_EnableChanged)
        SetModelAttachmentEnabledInTree(false, modelIndex, preceding.m_Enable.m_Enabled != 0, false);
    if (preceding.m_DetachChanged && timer.m_pFrameAlphas)
        SetModelAttachmentDetached(modelIndex, preceding.m_Detach.m_Detached != 0,
                                   timer.m_pFrameAlphas[ModelDetachStartFrame(pFrames, timer.m_PrecedingKeyFrame)]);
    if (!preceding.m_DataChanged)
        return;
    V_Model& attached = m_pModelAttachments[modelIndex];
    for (uint32_t mesh = 0; attached.m_pModelColorData && mesh < attached.m_MeshCount; ++mesh)
    {
        V_ModelColorData& colors = attached.m_pModelColorData[mesh];
        // The same interpolated colours are written for each mesh. The scalar goes to
        // m_KeyFrameScale here, whereas a mesh's own key frame writes m_Power, so the two do not
        // overwrite each other.
        ModelApplyColorBlock(preceding.m_ColorData, pFrames[timer.m_FollowingKeyFrame].m_ColorData,
                             timer.m_KeyFrameAlpha, V_COLOR_DATA_CHANNEL_TOTAL, colors.m_KeyFrameColors,
                             &colors.m_KeyFrameScale);
    }
}

void V_Model::ApplyEffectKeyFrame(uint32_t effectIndex)
{
    V_ASSERT(effectIndex < m_EffectAttachmentCount);
    V_ASSERT(m_pEffectKeyTimers);
    const V_EffectKeyFrameData* pFrames =
        m_pCurrentVariant ? m_pCurrentVariant->GetEffectKeyFrameData(effectIndex) : nullptr;
    if (effectIndex >= m_EffectAttachmentCount || !m_pEffectKeyTimers || !pFrames)
        return;
    const V_ModelKeyFrameTimer& timer = m_pEffectKeyTimers[effectIndex];
    // Only the preceding frame is needed for enabling and detaching. The following frame is
    // checked later, just before the colours, so a missing one does not hold back the switches.
    if (timer.m_PrecedingKeyFrame >= timer.m_FrameCount)
        return;
    const V_EffectKeyFrameData& preceding = pFrames[timer.m_PrecedingKeyFrame];
    if (preceding.m_EnableChanged)
        SetEffectAttachmentEnabled(false, effectIndex, preceding.m_Enable.m_Enabled != 0);
    if (preceding.m_DetachChanged && timer.m_pFrameAlphas)
        SetEffectAttachmentDetached(effectIndex, preceding.m_Detach.m_Detached != 0,
                                    timer.m_pFrameAlphas[ModelDetachStartFrame(pFrames, timer.m_PrecedingKeyFrame)]);
    // The colours are the effect's own: only an effect already started takes them.
    V_ModelEffectManager* pEffects = EffectManager();
    const V_ModelEffectHandle hEffect = GetEffectAttachment(effectIndex);
    if (!preceding.m_DataChanged || timer.m_FollowingKeyFrame >= timer.m_FrameCount || !pEffects ||
        !m_pManager->GetEffect(hEffect))
        return;
    static_assert(V_EFFECT_DATA_CHANNEL_TOTAL == V_MODEL_EFFECT_COLOR_TOTAL, "one key-framed channel per colour");
    // Starts from the colours the effect has now, because both are written back below. A channel
    // the key frame leaves off thus returns unchanged, and an alpha-only channel keeps its colour
    // through keepColor.
    V_Color colors[V_MODEL_EFFECT_COLOR_TOTAL] = {pEffects->GetEffectColor(hEffect, V_MODEL_EFFECT_FIRST_COLOR),
                                                  pEffects->GetEffectColor(hEffect, V_MODEL_EFFECT_SECOND_COLOR)};
    float intensity = 1.0f;
    // Intensity is set only if the key frame carries it; otherwise the starting value of 1 is
    // dropped and the effect keeps its own.
    if (ModelApplyColorBlock(preceding.m_EffectData, pFrames[timer.m_FollowingKeyFrame].m_EffectData,
                             timer.m_KeyFrameAlpha, V_MODEL_EFFECT_COLOR_TOTAL, colors, &intensity, true))
        pEffects->SetEffectIntensity(hEffect, intensity);
    pEffects->SetEffectColor(hEffect, V_MODEL_EFFECT_FIRST_COLOR, colors[V_MODEL_EFFECT_FIRST_COLOR]);
    pEffects->SetEffectColor(hEffect, V_MODEL_EFFECT_SECOND_COLOR, colors[V_MODEL_EFFECT_SECOND_COLOR]);
}

// Applies the cloth's enable switch and its colours. Unlike meshes, models and effects, cloth
// takes no detach from its key frames.
void V_Model::ApplyClothKeyFrame(uint32_t clothIndex)
{
    V_ASSERT(clothIndex < m_ClothAttachmentCount);
    V_ASSERT(m_pClothKeyTimers);
    const V_ClothKeyFrameData* pFrames =
        m_pCurrentVariant ? m_pCurrentVariant->GetClothKeyFrameData(clothIndex) : nullptr;
    if (clothIndex >= m_ClothAttachmentCount || !m_pClothKeyTimers || !pFrames)
        return;
    const V_ModelKeyFrameTimer& timer = m_pClothKeyTimers[clothIndex];
    if (timer.m_PrecedingKeyFrame >= timer.m_FrameCount)
        return;
    const V_ClothKeyFrameData& preceding = pFrames[timer.m_PrecedingKeyFrame];
    if (preceding.m_EnableChanged)
        SetClothAttachmentEnabled(false, clothIndex, preceding.m_Enable.m_Enabled != 0);
    V_ModelClothSystem* pSystem = V_ModelClothSystem::Get();
    V_ClothClass* pCloth = m_ppClothAttachments ? m_ppClothAttachments[clothIndex] : nullptr;
    if (!preceding.m_DataChanged || timer.m_FollowingKeyFrame >= timer.m_FrameCount || !pSystem || !pCloth)
        return;
    V_ModelClothKeyFrameColors colors;
    // The colours are read, changed and written back as one block, so channels and a scalar that
    // the frame leaves off keep their current values.
    pSystem->GetKeyFrameColors(pCloth, colors);
    ModelApplyColorBlock(preceding.m_ColorData, pFrames[timer.m_FollowingKeyFrame].m_ColorData, timer.m_KeyFrameAlpha,
                         V_COLOR_DATA_CHANNEL_TOTAL, colors.m_Colors, &colors.m_Scalar);
    pSystem->SetKeyFrameColors(pCloth, colors);
}

// Uses the preceding frame alone: a material is switched, not blended, and stays until a later
// frame names another.
void V_Model::ApplyMaterialKeyFrame()
{
    const V_SetResourceDataBlock* pFrames = m_pCurrentVariant ? m_pCurrentVariant->GetMaterialKeyFrameData() : nullptr;
    V_ASSERT(pFrames);
    if (!pFrames || m_MaterialKeyTimer.m_PrecedingKeyFrame >= m_MaterialKeyTimer.m_FrameCount)
        return;
    const V_SetResourceDataBlock& frame = pFrames[m_MaterialKeyTimer.m_PrecedingKeyFrame];
    SetMaterial(static_cast<int32_t>(frame.m_ResourceIndex), false, frame.m_IsRecursive != 0);
}

void V_Model::ApplyTextureKeyFrame()
{
    const V_SetTextureDataBlock* pFrames = m_pCurrentVariant ? m_pCurrentVariant->GetTextureKeyFrameData() : nullptr;
    V_ASSERT(pFrames);
    if (!pFrames || m_TextureKeyTimer.m_PrecedingKeyFrame >= m_TextureKeyTimer.m_FrameCount)
        return;
    const V_SetTextureDataBlock& frame = pFrames[m_TextureKeyTimer.m_PrecedingKeyFrame];
    // Each stage has its own resource and its own recursive flag, so one frame can change a stage
    // on this model alone and another throughout its attachments. Unused stages keep their
    // texture.
    for (uint32_t stage = 0; stage < V_TEXTURE_STAGE_TOTAL; ++stage)
        if (frame.IsStageUsed(stage))
            SetStageTextureResource(static_cast<int32_t>(frame.GetResourceIndex(stage)), stage, false,
                                    frame.IsRecursive(stage));
}
