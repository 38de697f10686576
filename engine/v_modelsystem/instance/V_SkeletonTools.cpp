// The skeleton's tool and debugging operations: moving joints out of a box in the shared data, and drawing the
// animated skeleton or its base pose with the render utilities.
#include "v_modelsystem/instance/V_Skeleton.h"

#include "v_modelsystem/data/V_SkeletonData.h"

#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/rut/V_RUTAxis.h"
#include "V_Rasterizer/rut/V_RUTBone.h"
#include "V_Standard/geometry/V_BBox.h"
#include "V_Standard/system/V_MemoryManager.h"

namespace
{
// Where a joint at the translation of its model-space transform goes when it lies inside the box: the point where
// it leaves the box along d, plus d, in its parent's space when it has a parent. False when it stays.
bool MoveJointOutOfBox(const V_Matrix& transform, const V_Matrix* pParent, const V_Vector& d, const V_BBox& box,
                       V_Vector& out)
{
    V_Vector position;
    transform.GetTranslation(position);
    // A joint already outside the box keeps its translation, and out is left unset, so callers may
    // use it only after a true result.
    if (!box.ContainsPoint(position))
        return false;
    V_Vector hit;
    // The ray starts inside the box, so a miss is treated as an error and the joint stays where it
    // is.
    if (!box.IntersectsRay(position, d, hit))
    {
        V_Assert::RaiseAndBreak(u"", u"V_Skeleton", __LINE__, u"Error moving joint outside of bounding box");
        return false;
    }
    // The length of d is the clearance beyond the face, not the distance travelled. In a box from
    // -1 to 1 on x, a joint at x = 0 with d = (0.5, 0, 0) leaves at 1 and ends at 1.5.
    out.Set(hit.x + d.x, hit.y + d.y, hit.z + d.z);
    if (pParent)
    {
        // Rows of an orthonormal rotation: the inverse rotation is a dot product with each.
        const float* m = pParent->m;
        // Elements 12 to 14 hold the parent's translation, which must come off before the rotation
        // is undone. For a parent at (10, 0, 0) with rows (0, 1, 0), (-1, 0, 0) and (0, 0, 1), the
        // point (10, 2, 0) becomes the offset (0, 2, 0) and then (2, 0, 0) in parent space.
        const float x = out.x - m[12], y = out.y - m[13], z = out.z - m[14];
        out.Set(x * m[0] + y * m[1] + z * m[2], x * m[4] + y * m[5] + z * m[6], x * m[8] + y * m[9] + z * m[10]);
    }
    return true;
}

// Draws a pose given as model-space matrices, one per joint. The caller must have set worldMatrix
// and the lighting beforehand; both are put back after each set of axes. hMaterial is used only
// for solid drawing, and a null pAxisRotations leaves the axes in the joint's own orientation.
void DrawSkeletonBones(const V_SkeletonData& data, const V_Matrix* pTransforms, const V_Matrix& worldMatrix, float size,
                       bool unlit, bool drawAxes, const V_Quat* pAxisRotations, const V_Color& color,
                       HVMATERIAL hMaterial)
{
    for (uint32_t joint = 0; joint < data.GetJointCount(); ++joint)
    {
        // A parent of -1 marks a root, which has no bone leading to it.
        const int32_t parent = data.GetJoint(joint).m_ParentIndex;
        if (parent != -1)
        {
            V_ASSERT(parent >= 0 && static_cast<uint32_t>(parent) < joint);
            // Parents must come before their children: joint 5 accepts parents 0 to 4. With
            // another index the bone is skipped, so the pose array is not read out of range.
            if (parent >= 0 && static_cast<uint32_t>(parent) < joint)
            {
                if (unlit)
                    V_RUTBone::DrawWireBetween(pTransforms[parent], pTransforms[joint], color, size);
                else
                    V_RUTBone::DrawSolidBetween(pTransforms[parent], pTransforms[joint], color, size, hMaterial);
            }
        }
        // A nonzero value hides only the marker at the joint; its bone and axes are still drawn.
        if (data.GetJoint(joint).m_UserValue1 == 0)
        {
            if (unlit)
                V_RUTBone::DrawWireAtJoint(pTransforms[joint], color, size);
            else
                V_RUTBone::DrawSolidAtJoint(pTransforms[joint], color, size, hMaterial);
        }
        if (drawAxes)
        {
            const bool wasLit = V_Rasterizer::EnableLighting(false);
            // Works on a copy, so the extra rotation does not alter the pose that later bones
            // read.
            V_Matrix axes = pTransforms[joint];
            if (pAxisRotations)
                axes.Rotate(pAxisRotations[joint]);
            // The joint transform applies first and the world matrix second, because the axes are
            // drawn at the origin of the matrix set next.
            axes.Multiply(axes, worldMatrix);
            V_Rasterizer::SetWorldMatrix(axes);
            V_RUTAxis::Draw(2.0f * size);
            // The following bones are given in model space, so they need the plain world matrix
            // again.
            V_Rasterizer::SetWorldMatrix(worldMatrix);
            V_Rasterizer::EnableLighting(wasLit);
        }
    }
}

// The caller owns the returned handle and destroys it after drawing. If creation fails the handle
// is invalid, and both drawing methods then fall back to wire bones.
HVMATERIAL CreateSkeletonMaterial(const V_Color& color)
{
    const HVMATERIAL hMaterial = V_MaterialManager::CreateMaterial();
    V_ASSERT(hMaterial != V_INVALID_HANDLE);
    if (V_Material* pMaterial = V_MaterialManager::GetMaterial(hMaterial))
    {
        pMaterial->m_Diffuse.SetFromColor(color);
        pMaterial->m_Ambient.SetFromColor(color);
        pMaterial->m_Specular.SetFromColor(color);
        // The emissive part keeps the colour visible where no light reaches the bone.
        pMaterial->m_Emissive.SetFromColor(color);
    }
    return hMaterial;
}
} // namespace

void V_Skeleton::MoveJoint(uint32_t joint, uint32_t lowMask, uint32_t highMask, float distance,
                           const V_Vector& direction, const V_BBox& box)
{
    V_ASSERT(m_pSkeletonData);
    if (!m_pSkeletonData || joint >= m_pSkeletonData->GetJointCount())
        return;
    const uint64_t flags = m_pSkeletonData->GetJoint(joint).m_Flags;
    const uint32_t low = static_cast<uint32_t>(flags);
    const uint32_t high = static_cast<uint32_t>(flags >> 32);
    // Every bit of both masks must be set in the joint's flags. With low flags 5, a low mask of 4
    // passes, but 6 fails because 5 & 6 is 4. A mask of 0 accepts any joint.
    if ((low & lowMask) != lowMask || (high & highMask) != highMask)
        return;
    V_Matrix original;
    GetOriginalPoseTransform(joint, original);
    V_Vector d = direction;
    // The direction is given in the joint's own space and turned into model space by the original
    // pose. Normalizing makes its length irrelevant, so only distance sets the step, and the same
    // step serves all poses below.
    d.TransformNormal(original);
    d.Normalize();
    d *= distance;
    V_ASSERT(!d.IsZero());
    // A zero step, as from a distance of 0, gives the ray no direction to leave the box.
    if (d.IsZero())
        return;
    const int32_t parent = m_pSkeletonData->GetJoint(joint).m_ParentIndex;
    // Joint 0 counts as a root whatever its parent index says. Without a valid parent, the moved
    // position is stored in model space.
    const bool hasParent = joint != 0 && parent >= 0 && static_cast<uint32_t>(parent) < joint;
    V_Vector moved;
    V_Matrix parentTransform;
    if (hasParent)
        GetOriginalPoseTransform(static_cast<uint32_t>(parent), parentTransform);
    if (MoveJointOutOfBox(original, hasParent ? &parentTransform : nullptr, d, box, moved))
        m_pSkeletonData->SetOriginalTranslation(joint, moved);

    V_Matrix normalized;
    GetNormalizedPoseTransform(joint, normalized);
    // The parent matrix must come from the same pose as the joint, so it is fetched again for each
    // pose. The box test is repeated too, since a joint can be inside in one pose and outside in
    // another.
    if (hasParent)
        GetNormalizedPoseTransform(static_cast<uint32_t>(parent), parentTransform);
    if (MoveJointOutOfBox(normalized, hasParent ? &parentTransform : nullptr, d, box, moved))
        m_pSkeletonData->SetNormalizedTranslation(joint, moved);

    for (uint32_t animation = 0; animation < m_pSkeletonData->GetAnimationCount(); ++animation)
    {
        const V_JointDataAnimation* pJointData = m_pSkeletonData->GetAnimation(animation).GetJointData(joint);
        V_ASSERT(pJointData);
        // A joint without translation keys in this animation has nothing to rewrite.
        if (!pJointData || !pJointData->GetTranslations())
            continue;
        const float* pFrameAlphas = pJointData->GetFrameAlphas();
        V_ASSERT(pFrameAlphas);
        for (uint32_t frame = 0; frame < pJointData->GetFrameCount(); ++frame)
        {
            V_Matrix animated;
            // Sampling at the key's own alpha gives the pose at that key, and the result is
            // written back to the same frame. The parent is sampled at the same alpha.
            GetAnimatedJointTransform(joint, animation, pFrameAlphas[frame], animated);
            if (hasParent)
                GetAnimatedJointTransform(static_cast<uint32_t>(parent), animation, pFrameAlphas[frame],
                                          parentTransform);
            if (MoveJointOutOfBox(animated, hasParent ? &parentTransform : nullptr, d, box, moved))
                m_pSkeletonData->SetAnimationTranslation(joint, animation, frame, moved);
        }
    }
}

void V_Skeleton::MoveJoints(uint32_t lowMask, uint32_t highMask, float distance, const V_Vector& direction,
                            const V_BBox& box)
{
    V_ASSERT(m_pSkeletonData);
    // Ascending order handles a parent before its children, so a child is tested after its
    // parent's new translations are stored.
    for (uint32_t joint = 0; joint < GetJointCount(); ++joint)
        MoveJoint(joint, lowMask, highMask, distance, direction, box);
}

void V_Skeleton::DrawSkeleton(const V_Matrix& worldMatrix, float size, bool unlit, bool drawAxes, bool rotateAxes) const
{
    V_ASSERT(m_pSkeletonData);
    V_ASSERT(m_pTransforms);
    // The original rotations are required even when rotateAxes is false.
    if (!m_pSkeletonData || !m_pTransforms || !m_pSkeletonData->GetOriginalRotations())
        return;
    V_Rasterizer::SetWorldMatrix(worldMatrix);
    V_Rasterizer::SetDefaultMaterial();
    const HVMATERIAL hMaterial = CreateSkeletonMaterial(V_COLOR_YELLOW);
    const bool wasLit = V_Rasterizer::EnableLighting(!unlit);
    DrawSkeletonBones(*m_pSkeletonData, m_pTransforms, worldMatrix, size, unlit || hMaterial == V_INVALID_HANDLE,
                      drawAxes, rotateAxes ? m_pSkeletonData->GetOriginalRotations() : nullptr, V_COLOR_YELLOW,
                      hMaterial);
    // The solid bones use the material, so it can go only once drawing is done.
    V_MaterialManager::DestroyMaterial(hMaterial);
    V_Rasterizer::EnableLighting(wasLit);
}

void V_Skeleton::DrawBasePose(const V_Matrix& worldMatrix, float size, bool unlit, bool drawAxes,
                              bool originalPose) const
{
    V_ASSERT(m_pSkeletonData);
    if (!m_pSkeletonData)
        return;
    const uint32_t jointCount = m_pSkeletonData->GetJointCount();
    const V_Vector* pTranslations =
        originalPose ? m_pSkeletonData->GetOriginalTranslations() : m_pSkeletonData->GetNormalizedTranslations();
    const V_Quat* pRotations = m_pSkeletonData->GetOriginalRotations();
    V_ASSERT(pTranslations);
    // Rotations matter only for the original pose; the normalized pose is built from translations
    // alone.
    if (!pTranslations || jointCount == 0 || (originalPose && !pRotations))
        return;
    V_Matrix* pPose = V_NewArray<V_Matrix>(jointCount, V_THIS_FILE, __LINE__);
    for (uint32_t joint = 0; joint < jointCount; ++joint)
    {
        if (originalPose)
        {
            pPose[joint].SetRotationAndTranslation(pRotations[joint], pTranslations[joint]);
            continue;
        }
        pPose[joint].SetTranslation(pTranslations[joint]);
        const int32_t parent = m_pSkeletonData->GetJoint(joint).m_ParentIndex;
        // Adds the parent's finished transform, which the index check guarantees was built earlier
        // in this loop. In a chain with x translations 1, 2 and 3, the joints end at 1, 3 and 6.
        if (parent >= 0 && static_cast<uint32_t>(parent) < joint)
            pPose[joint].Multiply(pPose[joint], pPose[parent]);
    }
    V_Rasterizer::SetWorldMatrix(worldMatrix);
    const HVMATERIAL hMaterial = CreateSkeletonMaterial(V_COLOR_RED);
    const bool wasLit = V_Rasterizer::EnableLighting(!unlit);
    DrawSkeletonBones(*m_pSkeletonData, pPose, worldMatrix, size, unlit || hMaterial == V_INVALID_HANDLE, drawAxes,
                      nullptr, V_COLOR_RED, hMaterial);
    V_MaterialManager::DestroyMaterial(hMaterial);
    V_Rasterizer::EnableLighting(wasLit);
    // The temporary pose belongs to this call and must outlive the drawing that reads it.
    V_DeleteArray(pPose);
}
