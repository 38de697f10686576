/*
 * Plays skeletal animations by sampling each joint's track, optionally mixing it with a buffered
 * pose from the previous animation, and chaining the results into one matrix per joint. Two
 * playback states run side by side, a main one and a visual one, each with its own timer, root
 * values and blend countdown, but they share the joint matrices and the blend buffer. A switch
 * captures the old pose, installs the new animation and evaluates it; an update moves the timer,
 * counts down the blend, evaluates again and derives how far the root moved. Skeleton data must be
 * loaded before animations can be switched or updated, and loading evaluates animation 0 straight
 * away.
 */
#include "v_modelsystem/instance/V_Skeleton.h"

#include "v_modelsystem/data/V_ModelDataManagers.h"
#include "v_modelsystem/data/V_SkeletonData.h"

#include "V_Standard/math/V_Clamp.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <cstring>

namespace
{
// The Hamilton product a · b (V_Quat::Multiply takes its operands in the order the rotations apply).
V_Quat SkeletonHamilton(const V_Quat& a, const V_Quat& b)
{
    V_Quat out;
    V_Quat::Multiply(b, a, out);
    return out;
}

// The real part comes first, so this is no rotation. Joints start from it before sampling, and it
// also stands for a zero rotation delta.
const V_Quat kSkeletonIdentity = V_Quat::FromComponents(1.0f, 0.0f, 0.0f, 0.0f);
} // namespace

// Nothing is freed here, because the members hold no valid pointers yet.
V_Skeleton::V_Skeleton()
{
    m_pTransforms = nullptr;
    m_pBlendTranslations = nullptr;
    m_pBlendRotations = nullptr;
    Clear();
}

// Running the default constructor first matters: the assignment begins with Release, which would
// otherwise try to free uninitialised pointers.
V_Skeleton::V_Skeleton(const V_Skeleton& other) : V_Skeleton()
{
    *this = other;
}

// Puts every field in the empty state without freeing anything. Arrays and the data reference must
// already have been given up through Destroy, or their pointers are lost here.
void V_Skeleton::Clear()
{
    m_pManager = nullptr;
    m_pSkeletonData = nullptr;
    m_pJointCallback = nullptr;
    m_pJointCallbackData = 0;
    m_CurrentAnimation = -1;
    m_CurrentVisualAnimation = -1;
    m_BlendAnimation = -1;
    m_pTransforms = nullptr;
    m_pBlendTranslations = nullptr;
    m_pBlendRotations = nullptr;
    m_IsRootTranslationRemoved = 0;
    m_IsRootRotationRemoved = 0;
    m_Timer.Clear();
    m_VisualTimer.Clear();
    m_RootTranslation.Set(0.0f, 0.0f, 0.0f);
    m_RootTranslationDelta.Set(0.0f, 0.0f, 0.0f);
    m_VisualRootTranslation.Set(0.0f, 0.0f, 0.0f);
    m_VisualRootTranslationDelta.Set(0.0f, 0.0f, 0.0f);
    m_RootRotation = kSkeletonIdentity;
    m_RootRotationDelta = kSkeletonIdentity;
    m_VisualRootRotation = kSkeletonIdentity;
    m_VisualRootRotationDelta = kSkeletonIdentity;
    m_NetTransform.SetIdentity();
    m_InverseNetTransform.SetIdentity();
    m_VisualNetTransform.SetIdentity();
    m_VisualInverseNetTransform.SetIdentity();
    m_BlendWeight = 1.0f;
    m_VisualBlendWeight = 0.0f;
    m_IsBlendingEnabled = 0;
    m_IsBlendBufferSynchronous = 0;
    m_BlendTimeLeft = 0.0f;
    m_VisualBlendTimeLeft = 0.0f;
    m_BlendDuration = 0.0f;
    m_InvBlendDuration = 0.0f;
    m_LastBlendTime = 0;
    m_LastVisualBlendTime = 0;
    // Starting these at 1 lets the first Advance evaluate a pose even when the timer is stopped,
    // while a timer that is already paused is skipped.
    m_WasPlaying = 1;
    m_WasPaused = 1;
    m_WasVisualPlaying = 1;
    m_WasVisualPaused = 1;
}

// The lookup is passed as a lambda so that it runs inside InitWith, after the old skeleton has
// been let go.
bool V_Skeleton::InitFromFile(const V_PathName& path, V_SkeletonDataManager* pManager)
{
    V_ASSERT(pManager);
    return pManager && InitWith(pManager, [&] { return pManager->GetSkeletonData(path); });
}

bool V_Skeleton::InitFromArchive(uint32_t resourceID, V_SkeletonDataManager* pManager, V_ListNode<V_ArkNode*>* hArchive)
{
    V_ASSERT(pManager);
    V_ASSERT(hArchive);
    return pManager && hArchive && InitWith(pManager, [&] { return pManager->GetSkeletonData(resourceID, hArchive); });
}

// Loading goes through Release, so the joint callback, the root removal flags and the blend
// settings return to their defaults and have to be set again afterwards. A failed lookup leaves
// the object empty; the previous skeleton is not kept.
template <typename Get> bool V_Skeleton::InitWith(V_SkeletonDataManager* pManager, Get get)
{
    Release();
    m_pManager = pManager;
    m_pSkeletonData = get();
    if (!m_pSkeletonData)
    {
        Release();
        return false;
    }
    InitBuffers();
    return true;
}

// Sizes the arrays to the data's joint count and brings up the first pose. With zero joints no
// arrays are allocated, and the evaluation code treats null arrays as nothing to do.
void V_Skeleton::InitBuffers()
{
    V_ASSERT(m_pSkeletonData);
    if (!m_pSkeletonData)
        return;
    FreeBuffers();
    const uint32_t jointCount = m_pSkeletonData->GetJointCount();
    if (jointCount > 0)
    {
        // The arrays start as identities, zero translations and identity rotations.
        m_pTransforms = V_NewArray<V_Matrix>(jointCount, V_THIS_FILE, __LINE__);
        m_pBlendTranslations = V_NewArray<V_Vector>(jointCount, V_THIS_FILE, __LINE__);
        m_pBlendRotations = V_NewArray<V_Quat>(jointCount, V_THIS_FILE, __LINE__);
        for (uint32_t joint = 0; joint < jointCount; ++joint)
            m_pBlendRotations[joint] = kSkeletonIdentity;
    }
    m_Timer.SetSpeed(1.0f);
    m_VisualTimer.SetSpeed(1.0f);
    // After InitWith there is no current animation, so this switch has nothing to blend from and
    // shows the first pose of animation 0 at once.
    if (m_pSkeletonData->GetAnimationCount() > 0)
        SetAnimation(0, 0, true, false);
}

void V_Skeleton::FreeBuffers()
{
    V_FreeArray(m_pTransforms);
    V_FreeArray(m_pBlendTranslations);
    V_FreeArray(m_pBlendRotations);
}

// Hands the data reference back to the manager it came from, then frees the arrays. The remaining
// fields are left for Clear, which Release runs next.
void V_Skeleton::Destroy()
{
    if (m_pSkeletonData)
    {
        V_ASSERT(m_pManager);
        if (m_pManager)
            m_pManager->ReleaseSkeletonData(m_pSkeletonData);
    }
    FreeBuffers();
}

// The order is fixed: Clear overwrites the manager, the data pointer and the array pointers that
// Destroy still needs.
void V_Skeleton::Release()
{
    Destroy();
    Clear();
}

// Makes an independent player over shared data: the joint arrays are duplicated, while the
// skeleton data gains a reference through the manager. The callback and its user value are copied
// as they are, so both skeletons then call the same function with the same value.
V_Skeleton& V_Skeleton::operator=(const V_Skeleton& other)
{
    // Without this check, Release would wipe the source before it is copied.
    if (&other == this)
        return *this;
    Release();
    m_pManager = other.m_pManager;
    if (other.m_pSkeletonData)
    {
        V_ASSERT(m_pManager);
        if (m_pManager)
            m_pSkeletonData = m_pManager->AddReference(other.m_pSkeletonData);
    }
    m_pJointCallback = other.m_pJointCallback;
    m_pJointCallbackData = other.m_pJointCallbackData;
    m_IsRootTranslationRemoved = other.m_IsRootTranslationRemoved;
    m_IsRootRotationRemoved = other.m_IsRootRotationRemoved;
    m_CurrentAnimation = other.m_CurrentAnimation;
    m_CurrentVisualAnimation = other.m_CurrentVisualAnimation;
    // The count comes from this object's own data pointer, so if no reference could be taken it is
    // 0 and no arrays are allocated.
    const uint32_t jointCount = GetJointCount();
    if (jointCount > 0 && other.m_pTransforms && other.m_pBlendTranslations && other.m_pBlendRotations)
    {
        m_pTransforms = V_NewArray<V_Matrix>(jointCount, V_THIS_FILE, __LINE__);
        m_pBlendTranslations = V_NewArray<V_Vector>(jointCount, V_THIS_FILE, __LINE__);
        m_pBlendRotations = V_NewArray<V_Quat>(jointCount, V_THIS_FILE, __LINE__);
        for (uint32_t joint = 0; joint < jointCount; ++joint)
        {
            m_pTransforms[joint] = other.m_pTransforms[joint];
            m_pBlendTranslations[joint] = other.m_pBlendTranslations[joint];
            m_pBlendRotations[joint] = other.m_pBlendRotations[joint];
        }
    }
    m_Timer = other.m_Timer;
    m_VisualTimer = other.m_VisualTimer;
    m_RootTranslation = other.m_RootTranslation;
    m_RootTranslationDelta = other.m_RootTranslationDelta;
    m_RootRotation = other.m_RootRotation;
    m_RootRotationDelta = other.m_RootRotationDelta;
    m_VisualRootTranslation = other.m_VisualRootTranslation;
    m_VisualRootTranslationDelta = other.m_VisualRootTranslationDelta;
    m_VisualRootRotation = other.m_VisualRootRotation;
    m_VisualRootRotationDelta = other.m_VisualRootRotationDelta;
    m_NetTransform = other.m_NetTransform;
    m_InverseNetTransform = other.m_InverseNetTransform;
    m_VisualNetTransform = other.m_VisualNetTransform;
    m_VisualInverseNetTransform = other.m_VisualInverseNetTransform;
    m_WasPlaying = other.m_WasPlaying;
    m_WasPaused = other.m_WasPaused;
    m_WasVisualPlaying = other.m_WasVisualPlaying;
    m_WasVisualPaused = other.m_WasVisualPaused;
    m_IsBlendingEnabled = other.m_IsBlendingEnabled;
    m_IsBlendBufferSynchronous = other.m_IsBlendBufferSynchronous;
    m_BlendAnimation = other.m_BlendAnimation;
    m_BlendWeight = other.m_BlendWeight;
    m_VisualBlendWeight = other.m_VisualBlendWeight;
    m_BlendTimeLeft = other.m_BlendTimeLeft;
    m_VisualBlendTimeLeft = other.m_VisualBlendTimeLeft;
    m_BlendDuration = other.m_BlendDuration;
    m_InvBlendDuration = other.m_InvBlendDuration;
    m_LastBlendTime = other.m_LastBlendTime;
    m_LastVisualBlendTime = other.m_LastVisualBlendTime;
    return *this;
}

// Zero without data, which makes index checks against it fail for every joint.
uint32_t V_Skeleton::GetJointCount() const
{
    return m_pSkeletonData ? m_pSkeletonData->GetJointCount() : 0;
}

// Bundles one state's fields so that Switch, Advance and UpdateRootMotion can serve both states
// with one body. Writes to a State land in the skeleton's own members: Switch assigns
// state.animation and UpdateJoints then reads the new index from the member.
V_Skeleton::State V_Skeleton::GetState(bool visual)
{
    if (visual)
        return State{m_VisualTimer,
                     m_VisualRootTranslation,
                     m_VisualRootTranslationDelta,
                     m_VisualRootRotation,
                     m_VisualRootRotationDelta,
                     m_VisualNetTransform,
                     m_VisualInverseNetTransform,
                     m_CurrentVisualAnimation,
                     m_VisualBlendWeight,
                     m_VisualBlendTimeLeft,
                     m_LastVisualBlendTime,
                     m_WasVisualPlaying,
                     m_WasVisualPaused,
                     true};
    return State{m_Timer,
                 m_RootTranslation,
                 m_RootTranslationDelta,
                 m_RootRotation,
                 m_RootRotationDelta,
                 m_NetTransform,
                 m_InverseNetTransform,
                 m_CurrentAnimation,
                 m_BlendWeight,
                 m_BlendTimeLeft,
                 m_LastBlendTime,
                 m_WasPlaying,
                 m_WasPaused,
                 false};
}

// Takes a signed index so that -1, the mark for no animation, is rejected along with indices past
// the end. Also false while no data is loaded.
bool V_Skeleton::IsAnimation(int32_t animation) const
{
    return m_pSkeletonData && animation >= 0 && static_cast<uint32_t>(animation) < m_pSkeletonData->GetAnimationCount();
}

void V_Skeleton::SetJointCallback(JointCallback pCallback, uintptr_t userValue)
{
    m_pJointCallback = pCallback;
    m_pJointCallbackData = userValue;
}

// Evaluation.

void V_Skeleton::SampleJoint(uint32_t animation, float alpha, uint32_t joint, V_Vector& translation, V_Quat& rotation,
                             bool fast) const
{
    // Requires loaded data. A bad index or a joint without a track leaves translation and rotation
    // as they were passed in, so callers fill them with the joint's normalized translation and the
    // identity rotation first.
    V_ASSERT(joint < m_pSkeletonData->GetJointCount());
    const bool isAnimation = IsAnimation(static_cast<int32_t>(animation));
    V_ASSERT(isAnimation);
    if (joint >= m_pSkeletonData->GetJointCount() || !isAnimation)
        return;
    const V_SkeletonDataAnimation& data = m_pSkeletonData->GetAnimation(animation);
    const V_JointDataAnimation* pJointData = data.GetJointData(joint);
    V_ASSERT(pJointData);
    if (pJointData)
        pJointData->Sample(alpha, data.GetLength(), translation, rotation, fast);
}

// Samples the joint in its local space, mixes in the blend buffer while a blend runs, then stores
// the matrix under its parent. Joints must be computed in ascending order, because the parent's
// matrix is read from the same array.
void V_Skeleton::ComputeJointTransform(uint32_t animation, float alpha, uint32_t joint, V_Vector& translation,
                                       V_Quat& rotation, bool visual)
{
    // The visual state asks for the fast sampling; the main state uses the full one.
    SampleJoint(animation, alpha, joint, translation, rotation, visual);
    const float blendTimeLeft = visual ? m_VisualBlendTimeLeft : m_BlendTimeLeft;
    if (m_IsBlendingEnabled && blendTimeLeft > 0.0f && m_pBlendTranslations && m_pBlendRotations)
    {
        // Both states use one buffer, so a main blend must start from a pose that a main switch
        // captured, not from one that a visual switch put there.
        if (!visual)
            V_ASSERT(m_IsBlendBufferSynchronous);
        V_Vector blendTranslation = m_pBlendTranslations[joint];
        if (joint < m_pSkeletonData->GetRootJointCount())
        {
            V_ASSERT(IsAnimation(m_BlendAnimation));
            if (IsAnimation(m_BlendAnimation))
            {
                // The blend does not pull the root back along the direction its animation travels.
                const V_SkeletonDataAnimation& blendData = m_pSkeletonData->GetAnimation(m_BlendAnimation);
                if (joint < blendData.GetRootJointCount() && blendData.HasNetTranslation(joint))
                {
                    V_Vector net;
                    blendData.GetNetTranslation(joint, net);
                    // Copying the sampled component into the buffer cancels the blend on that
                    // axis. If the net motion is (2, 0, 0), only x is copied: the mix then gives
                    // the sampled x at any weight, while y and z still fade from the old pose.
                    V_Vector& buffered = m_pBlendTranslations[joint];
                    if (net.x != 0.0f)
                        buffered.x = translation.x;
                    if (net.y != 0.0f)
                        buffered.y = translation.y;
                    if (net.z != 0.0f)
                        buffered.z = translation.z;
                }
            }
            blendTranslation = m_pBlendTranslations[joint];
            // Played backwards, the buffered root is seen mirrored; the buffer itself keeps its value, so that
            // the next evaluation does not flip it back.
            const float speed = visual ? m_VisualTimer.m_Speed : m_Timer.m_Speed;
            if (speed < 0.0f)
                blendTranslation.Set(-blendTranslation.x, -blendTranslation.y, -blendTranslation.z);
        }
        // Weight 0 shows the buffered pose and 1 the sampled one. The clamp matters when the
        // duration changes during a blend: with 0.5 s left and a new duration of 0.25 s, the
        // weight works out as 1 - 4 * 0.5 = -1 and is held at 0.
        const float weight = V_Clamp(visual ? m_VisualBlendWeight : m_BlendWeight, 0.0f, 1.0f);
        V_Vector blended;
        V_Vector::Lerp(blendTranslation, translation, weight, blended);
        translation.Set(blended.x, blended.y, blended.z);
        V_Quat blendedRotation;
        if (visual)
            V_Quat::SlerpFast(m_pBlendRotations[joint], rotation, weight, blendedRotation);
        else
            V_Quat::Slerp(m_pBlendRotations[joint], rotation, weight, blendedRotation);
        rotation = blendedRotation;
    }
    // The caller gets the blended local values back through translation and rotation, while the
    // matrix goes on to include the parents.
    V_Matrix& transform = m_pTransforms[joint];
    transform.SetRotationAndTranslation(rotation, translation);
    // A parent index of -1 marks a root, whose local transform is already its final one.
    const int32_t parent = m_pSkeletonData->GetJoint(joint).m_ParentIndex;
    if (parent != -1)
    {
        V_ASSERT(parent >= 0 && static_cast<uint32_t>(parent) < joint);
        // The joint's own transform applies first, then the parent's. The parent's matrix is
        // already final because it has a lower index.
        if (parent >= 0 && static_cast<uint32_t>(parent) < joint)
            transform.Multiply(transform, m_pTransforms[parent]);
    }
}

// Rebuilds the joint matrices at the given alpha. Both states write to the same array, so it holds
// the pose of whichever was evaluated last.
void V_Skeleton::UpdateJoints(float alpha, bool visual, bool rootsOnly)
{
    const int32_t animation = visual ? m_CurrentVisualAnimation : m_CurrentAnimation;
    const V_Vector* pNormalizedTranslations = m_pSkeletonData ? m_pSkeletonData->GetNormalizedTranslations() : nullptr;
    V_ASSERT(pNormalizedTranslations);
    // On this early exit the matrices and root values keep their last contents.
    if (!pNormalizedTranslations || !m_pTransforms || !IsAnimation(animation))
        return;
    const uint32_t jointCount = m_pSkeletonData->GetJointCount();
    V_Vector translation = pNormalizedTranslations[0];
    V_Quat rotation = kSkeletonIdentity;
    ComputeJointTransform(static_cast<uint32_t>(animation), alpha, 0, translation, rotation, visual);
    // The visual root is written for a main evaluation too, since the loop below measures the
    // further roots against it in both cases.
    m_VisualRootTranslation = translation;
    m_VisualRootRotation = rotation;
    if (!visual)
    {
        m_RootTranslation = translation;
        m_RootRotation = rotation;
    }
    // The root values were saved above, so its motion can still be read after being taken out of
    // the matrix. Clearing must come before the loop, because the children multiply by this
    // matrix.
    if (m_IsRootTranslationRemoved)
        m_pTransforms[0].ClearTranslation();
    if (m_IsRootRotationRemoved)
        m_pTransforms[0].ClearRotation();
    // Runs before any child is computed, so a change the callback makes to this joint's matrix
    // carries down to its children.
    if (m_pJointCallback)
        m_pJointCallback(this, 0, m_pJointCallbackData);
    for (uint32_t joint = 1; joint < jointCount; ++joint)
    {
        const bool isRoot = m_pSkeletonData->GetJoint(joint).m_ParentIndex == -1;
        // Stopping at the first child relies on the roots being stored first. With roots 0 and 1
        // and a child at 2, the walk ends at 2; a root behind that child would not be reached.
        if (rootsOnly && !isRoot)
            break;
        translation = pNormalizedTranslations[joint];
        rotation = kSkeletonIdentity;
        ComputeJointTransform(static_cast<uint32_t>(animation), alpha, joint, translation, rotation, visual);
        if (isRoot)
        {
            // Further roots stay where they are relative to root 0 when its motion is taken out.
            if (m_IsRootTranslationRemoved)
                m_pTransforms[joint].SetTranslation(translation.x - m_VisualRootTranslation.x,
                                                    translation.y - m_VisualRootTranslation.y,
                                                    translation.z - m_VisualRootTranslation.z);
            if (m_IsRootRotationRemoved)
            {
                // Works on a copy because MultiplyInto leaves its result in the second operand.
                V_Quat relative = rotation;
                V_Quat::MultiplyInto(m_VisualRootRotation.Conjugate(), relative);
                m_pTransforms[joint].SetRotation(relative);
            }
        }
        if (m_pJointCallback)
            m_pJointCallback(this, joint, m_pJointCallbackData);
    }
}

// Stores the local pose of m_BlendAnimation at alpha, so that index has to be set before the call.
// The pose is sampled fresh: when a switch interrupts a running blend, the new blend starts from
// the old animation alone, not from the mixed pose.
void V_Skeleton::CaptureBlendBuffer(float alpha, bool fast)
{
    const V_Vector* pNormalizedTranslations = m_pSkeletonData ? m_pSkeletonData->GetNormalizedTranslations() : nullptr;
    V_ASSERT(pNormalizedTranslations);
    if (!pNormalizedTranslations || !m_pBlendTranslations || !m_pBlendRotations)
        return;
    for (uint32_t joint = 0; joint < m_pSkeletonData->GetJointCount(); ++joint)
    {
        // Joints without a track in the old animation keep these defaults.
        m_pBlendTranslations[joint] = pNormalizedTranslations[joint];
        m_pBlendRotations[joint] = kSkeletonIdentity;
        SampleJoint(static_cast<uint32_t>(m_BlendAnimation), alpha, joint, m_pBlendTranslations[joint],
                    m_pBlendRotations[joint], fast);
    }
}

// Switching.

void V_Skeleton::SetAnimation(uint32_t animation, uint32_t time, bool restart, bool rootsOnly)
{
    // Moves both states to the new animation.
    Switch(animation, time, restart, rootsOnly, false);
}

// Leaves the main timer, animation and root values alone, but the shared joint matrices are
// rewritten, and so is the blend buffer if the switch blends.
void V_Skeleton::SetVisualAnimation(uint32_t animation, uint32_t time, bool restart, bool rootsOnly)
{
    Switch(animation, time, restart, rootsOnly, true);
}

// Reads everything it needs from the old animation, sets up the blend, installs the new animation,
// evaluates it and then derives the root's movement. Time is in milliseconds. With restart the new
// animation begins at alpha 0; otherwise it takes over the old alpha.
void V_Skeleton::Switch(uint32_t animationIndex, uint32_t time, bool restart, bool rootsOnly, bool visual)
{
    V_ASSERT(m_pSkeletonData);
    if (!m_pSkeletonData)
        return;
    V_ASSERT(animationIndex < m_pSkeletonData->GetAnimationCount());
    if (animationIndex >= m_pSkeletonData->GetAnimationCount())
        return;
    const uint32_t animation = animationIndex;
    State state = GetState(visual);
    // These must be copies: the state refers to live members, which the evaluation below
    // overwrites.
    const int32_t oldAnimation = state.animation;
    const V_Vector oldTranslation = state.rootTranslation;
    const V_Quat oldRotation = state.rootRotation;
    uint32_t wraps = 0;
    // Has to be read before the timers are initialised for the new animation.
    const float oldAlpha = state.timer.GetAlphaAt(time, &wraps);

    // A state without an animation has no pose to blend from: the new pose shows at once.
    bool blends = m_IsBlendingEnabled && m_BlendDuration != 0.0f && IsAnimation(oldAnimation);
    // While a main blend is running, a visual switch does not blend, because capturing its pose
    // would overwrite the buffer the main blend still reads.
    if (visual)
        blends = blends && !(m_BlendTimeLeft > 0.0f);
    if (blends)
    {
        // A restart blends over the full duration. Otherwise the seconds the old animation has
        // already played are taken off: with a duration of 0.5, alpha 0.2 and a length of 1.5, 0.5
        // - 0.3 leaves 0.2 s, and the weight below starts at 1 - 2 * 0.2 = 0.6.
        float timeLeft = m_BlendDuration;
        if (!restart)
            timeLeft = V_Clamp(m_BlendDuration - oldAlpha * m_pSkeletonData->GetAnimation(oldAnimation).GetLength(),
                               0.0f, m_BlendDuration);
        state.blendTimeLeft = timeLeft;
        state.lastBlendTime = time;
        if (!visual)
        {
            m_VisualBlendTimeLeft = timeLeft;
            m_LastVisualBlendTime = time;
        }
        m_BlendAnimation = oldAnimation;
        state.blendWeight = 1.0f - m_InvBlendDuration * timeLeft;
        m_IsBlendBufferSynchronous = visual ? 0 : 1;
        // A restart blends from the pose at the old alpha; a switch that keeps its alpha blends
        // from the old animation's end pose.
        CaptureBlendBuffer(restart ? oldAlpha : 1.0f, visual);
    }
    else if (visual || !IsAnimation(oldAnimation))
    {
        // With no time left, ComputeJointTransform uses the new samples unmixed and ignores what
        // the buffer holds.
        state.blendTimeLeft = 0.0f;
        if (!visual)
            m_VisualBlendTimeLeft = 0.0f;
    }

    const V_SkeletonDataAnimation& data = m_pSkeletonData->GetAnimation(animation);
    // Must come before UpdateJoints, which looks up the animation to sample through this member.
    state.animation = static_cast<int32_t>(animation);
    if (visual)
    {
        data.GetNetTransform(m_VisualNetTransform);
        data.GetInverseNetTransform(m_VisualInverseNetTransform);
        m_VisualTimer.Init(0, data.GetLength(), nullptr);
    }
    else
    {
        m_CurrentVisualAnimation = static_cast<int32_t>(animation);
        data.GetNetTransform(m_NetTransform);
        data.GetInverseNetTransform(m_InverseNetTransform);
        // SynchronizeVisual does not copy the net transforms, so a main switch hands them to the
        // visual state here.
        m_VisualNetTransform = m_NetTransform;
        m_VisualInverseNetTransform = m_InverseNetTransform;
        m_Timer.Init(0, data.GetLength(), nullptr);
        m_VisualTimer.Init(0, data.GetLength(), nullptr);
    }

    const float alpha = restart ? 0.0f : oldAlpha;
    UpdateJoints(alpha, visual, rootsOnly);
    if (!restart)
    {
        // Initialising the timers dropped their old position, so the alpha carried over is put
        // back before the root motion reads them.
        state.timer.SetAlpha(oldAlpha);
        if (!visual)
            m_VisualTimer.SetAlpha(oldAlpha);
    }
    UpdateRootMotion(state, oldAnimation, oldTranslation, oldRotation, static_cast<int32_t>(state.timer.m_WrapCount),
                     !restart);
    // Comes after the root motion so that the visual state also receives the new deltas.
    if (!visual)
        SynchronizeVisual();
    // Readers of the timers see the wrap the switch passed over until the next update clears it.
    if (!restart && wraps > 0)
    {
        // Raised only after UpdateRootMotion, which would otherwise take its wrap branch, where
        // the old and new animation must be the same. The visual timer needs its own assignment
        // because the states were already synchronized.
        state.timer.m_HasWrapped = true;
        if (!visual)
            m_VisualTimer.m_HasWrapped = true;
    }
}

// Leaves no current animation in either state, so later updates return at once and the joint
// matrices keep the last pose. The next switch will not blend, as it finds no valid old animation.
void V_Skeleton::ClearAnimation(uint32_t time)
{
    V_ASSERT(m_pSkeletonData);
    if (m_CurrentAnimation == -1)
        return;
    m_BlendAnimation = m_CurrentAnimation;
    m_CurrentAnimation = -1;
    m_BlendTimeLeft = 0.0f;
    m_LastBlendTime = time;
    m_BlendWeight = 1.0f;
    m_IsBlendBufferSynchronous = 1;
    // Identity net transforms make the root motion of any number of loops equal to the root pose
    // alone.
    m_NetTransform.SetIdentity();
    m_InverseNetTransform.SetIdentity();
    m_VisualNetTransform.SetIdentity();
    m_VisualInverseNetTransform.SetIdentity();
    m_Timer.Init(0, 0.0f, nullptr);
    m_VisualTimer.Init(0, 0.0f, nullptr);
    SynchronizeVisual();
}

// Copies the main state over the visual one, dropping any lead or separate animation the visual
// state had.
void V_Skeleton::SynchronizeVisual()
{
    m_VisualTimer = m_Timer;
    m_VisualRootTranslation = m_RootTranslation;
    m_VisualRootTranslationDelta = m_RootTranslationDelta;
    m_VisualRootRotation = m_RootRotation;
    m_VisualRootRotationDelta = m_RootRotationDelta;
    m_VisualBlendWeight = m_BlendWeight;
    m_VisualBlendTimeLeft = m_BlendTimeLeft;
    m_LastVisualBlendTime = m_LastBlendTime;
    m_CurrentVisualAnimation = m_CurrentAnimation;
    m_WasVisualPlaying = m_WasPlaying;
    m_WasVisualPaused = m_WasPaused;
}

// Updating.

void V_Skeleton::UpdateCurrent(uint32_t time, bool force, bool rootsOnly)
{
    if (m_CurrentAnimation == -1)
        return;
    // When nothing was evaluated, Advance has zeroed only the main deltas. The visual ones are
    // zeroed here, or a reader would apply the last movement again.
    if (!Advance(GetState(false), time, force, rootsOnly))
    {
        m_VisualRootTranslationDelta.Set(0.0f, 0.0f, 0.0f);
        m_VisualRootRotationDelta = kSkeletonIdentity;
        return;
    }
    SynchronizeVisual();
}

// Moves only the visual state on; the next main update that evaluates a pose overwrites it again.
void V_Skeleton::UpdateVisualState(uint32_t time, bool force, bool rootsOnly)
{
    if (m_CurrentVisualAnimation == -1)
        return;
    Advance(GetState(true), time, force, rootsOnly);
}

// Returns false when the pose did not need evaluating, in which case the joint matrices are
// untouched.
bool V_Skeleton::Advance(State state, uint32_t time, bool force, bool rootsOnly)
{
    state.timer.Update(time, false);
    const bool playing = state.timer.m_IsPlaying;
    const bool paused = state.timer.m_IsPaused;
    // Skips only if the timer was already stopped or paused at the previous evaluation. The first
    // update after a stop or pause therefore still runs, and the final position gets its pose.
    if (!force && ((!playing && !state.wasPlaying) || (paused && state.wasPaused)))
    {
        state.rootTranslationDelta.Set(0.0f, 0.0f, 0.0f);
        state.rootRotationDelta = kSkeletonIdentity;
        return false;
    }
    state.wasPlaying = playing ? 1 : 0;
    state.wasPaused = paused ? 1 : 0;
    const V_Vector oldTranslation = state.rootTranslation;
    const V_Quat oldRotation = state.rootRotation;
    if (m_IsBlendingEnabled && state.blendTimeLeft > 0.0f)
    {
        // Blends count down by the animation time that passed, whichever way the animation plays.
        float speed = state.timer.m_Speed;
        if (speed < 0.0f)
            speed = -speed;
        // Milliseconds become seconds, scaled by speed. After 100 ms at speed 2, 0.2 s have
        // passed: a blend with 0.5 s left drops to 0.3, and with a duration of 0.5 the weight
        // becomes 1 - 2 * 0.3 = 0.4.
        const float elapsed = static_cast<float>(time - state.lastBlendTime) * speed * 0.001f;
        state.blendTimeLeft = elapsed >= state.blendTimeLeft ? 0.0f : state.blendTimeLeft - elapsed;
        state.blendWeight = 1.0f - m_InvBlendDuration * state.blendTimeLeft;
        state.lastBlendTime = time;
    }
    // Follows the countdown so that the pose uses this update's blend weight.
    UpdateJoints(state.timer.m_Alpha, state.visual, rootsOnly);
    UpdateRootMotion(state, state.animation, oldTranslation, oldRotation, static_cast<int32_t>(state.timer.m_WrapCount),
                     false);
    return true;
}

// Stops both timers and recomputes the root values from the animation alone, without blending. The
// joint matrices are not rebuilt here.
void V_Skeleton::ResetAnimation()
{
    m_Timer.Stop();
    m_VisualTimer.Stop();
    if (m_CurrentAnimation == -1)
    {
        m_VisualRootTranslation.Set(0.0f, 0.0f, 0.0f);
        m_VisualRootRotation = kSkeletonIdentity;
    }
    else
    {
        V_Matrix root;
        GetAnimatedJointTransform(0, static_cast<uint32_t>(m_CurrentAnimation), m_Timer.m_Alpha, root);
        root.GetTranslation(m_RootTranslation);
        root.GetRotation(m_RootRotation);
        m_VisualRootTranslation = m_RootTranslation;
        m_VisualRootRotation = m_RootRotation;
    }
    // These values get the next Advance past its early exit, so the pose is evaluated once even
    // though the timers are stopped.
    m_WasPlaying = 1;
    m_WasVisualPlaying = 1;
    m_WasPaused = 0;
    m_WasVisualPaused = 0;
}

// Root motion.

void V_Skeleton::ComputeRootMotion(const V_Vector& translation, const V_Quat& rotation, const V_Matrix& netTransform,
                                   const V_Matrix& inverseNetTransform, int32_t loops, V_Matrix& out)
{
    // Gives the root pose carried on by the net motion of the given number of passes. Zero loops
    // leaves the pose as it is, and negative loops use the inverse net transform.
    out.SetIdentity();
    out.SetRotationAndTranslation(rotation, translation);
    // The net motion of every pass that wrapped, by repeated squaring: an update after a long pause may have wrapped
    // a short animation millions of times.
    V_Matrix step = loops < 0 ? inverseNetTransform : netTransform;
    // Widening before the negation keeps the lowest 32-bit value valid: -2147483648 becomes
    // 2147483648 instead of overflowing.
    uint64_t count = loops < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(loops)) : static_cast<uint64_t>(loops);
    V_Matrix passes;
    passes.SetIdentity();
    // For 5 passes, binary 101, the first round takes step, the second only squares it and the
    // third takes its fourth power, giving five passes in three rounds. The factors are powers of
    // one matrix, so their order does not matter.
    for (; count > 0; count >>= 1)
    {
        if (count & 1)
            passes.Multiply(passes, step);
        step.Multiply(step, step);
    }
    out.Multiply(out, passes);
}

void V_Skeleton::GetRootMotion(int32_t loops, V_Matrix& out) const
{
    ComputeRootMotion(m_RootTranslation, m_RootRotation, m_NetTransform, m_InverseNetTransform, loops, out);
}

void V_Skeleton::GetVisualRootMotion(int32_t loops, V_Matrix& out) const
{
    ComputeRootMotion(m_VisualRootTranslation, m_VisualRootRotation, m_VisualNetTransform, m_VisualInverseNetTransform,
                      loops, out);
}

// Turns the change of root pose into deltas. The state must already hold the new pose, with the
// old one passed in, and three cases are told apart: a wrapped timer, a switch that keeps its
// alpha, and a plain step.
void V_Skeleton::UpdateRootMotion(State state, int32_t oldAnimation, const V_Vector& oldTranslation,
                                  const V_Quat& oldRotation, int32_t loops, bool continuing)
{
    const V_Vector& R = state.rootTranslation;
    const V_Quat& Rq = state.rootRotation;
    V_Matrix motion;
    ComputeRootMotion(R, Rq, state.netTransform, state.inverseNetTransform, loops, motion);
    V_Vector motionTranslation;
    motion.GetTranslation(motionTranslation);
    V_Quat motionRotation;
    motion.GetRotation(motionRotation);
    V_Vector& delta = state.rootTranslationDelta;
    V_Quat& rotationDelta = state.rootRotationDelta;

    if (state.timer.m_HasWrapped)
    {
        V_ASSERT(oldAnimation == state.animation);
        // Across the wrap: from where the root was to the end of the pass, then from the start to where it is.
        V_Vector first(0.0f, 0.0f, 0.0f), last(0.0f, 0.0f, 0.0f);
        V_Quat firstRotation = kSkeletonIdentity, lastRotation = kSkeletonIdentity;
        // Without keys these stay zero and identity, so forward play falls back to the plain
        // difference between new and old root.
        if (IsAnimation(state.animation) && m_pSkeletonData->GetJointCount() > 0)
        {
            const V_JointDataAnimation* pJoint = m_pSkeletonData->GetAnimation(state.animation).GetJointData(0);
            // A missing track counts as zero frames, which guards both the pointer and the frames
            // - 1 index below.
            const uint32_t frames = pJoint ? pJoint->GetFrameCount() : 0;
            if (frames > 0 && pJoint->GetTranslations())
            {
                first = pJoint->GetTranslations()[0];
                last = pJoint->GetTranslations()[frames - 1];
            }
            if (frames > 0 && pJoint->GetRotations())
            {
                firstRotation = pJoint->GetRotations()[0];
                lastRotation = pJoint->GetRotations()[frames - 1];
            }
        }
        // Playing forward on a track running from 0 to 10, a root going from 9 to 1 moved 10 - 9 =
        // 1 to the end and 1 - 0 = 1 from the start, so the delta is 2 rather than -8.
        if (state.timer.m_Speed > 0.0f)
        {
            delta.Set(last.x - oldTranslation.x + R.x - first.x, last.y - oldTranslation.y + R.y - first.y,
                      last.z - oldTranslation.z + R.z - first.z);
            rotationDelta = SkeletonHamilton(SkeletonHamilton(lastRotation, oldRotation.Conjugate()),
                                             SkeletonHamilton(Rq, firstRotation.Conjugate()));
        }
        else
        {
            delta.Set(last.x - R.x + oldTranslation.x - first.x, last.y - R.y + oldTranslation.y - first.y,
                      last.z - R.z + oldTranslation.z - first.z);
            rotationDelta = SkeletonHamilton(SkeletonHamilton(lastRotation, Rq.Conjugate()),
                                             SkeletonHamilton(oldRotation, firstRotation.Conjugate()));
        }
        return;
    }
    if (continuing)
    {
        // If the old animation is invalid or has no root joints, these stay neutral and the result
        // equals the plain step at the end.
        V_Vector net(0.0f, 0.0f, 0.0f);
        V_Quat netRotation = kSkeletonIdentity;
        if (IsAnimation(oldAnimation))
        {
            const V_SkeletonDataAnimation& old = m_pSkeletonData->GetAnimation(oldAnimation);
            if (old.GetRootJointCount() > 0)
            {
                old.GetNetTranslation(0, net);
                old.GetNetRotation(0, netRotation);
            }
        }
        delta.Set(motionTranslation.x + net.x - oldTranslation.x, motionTranslation.y + net.y - oldTranslation.y,
                  motionTranslation.z + net.z - oldTranslation.z);
        rotationDelta = SkeletonHamilton(motionRotation, SkeletonHamilton(netRotation, oldRotation.Conjugate()));
        return;
    }
    delta.Set(motionTranslation.x - oldTranslation.x, motionTranslation.y - oldTranslation.y,
              motionTranslation.z - oldTranslation.z);
    // The new rotation times the inverse of the old one is the turn that leads from old to new.
    rotationDelta = SkeletonHamilton(motionRotation, oldRotation.Conjugate());
}

// Timer pairs.

void V_Skeleton::Start(uint32_t time, bool looping)
{
    // Both timers receive the same call so that they stay in step; this holds for the other paired
    // controls below as well.
    m_Timer.Start(looping, time);
    m_VisualTimer.Start(looping, time);
}

// Starts the visual clock alone, letting it run apart from the main one.
void V_Skeleton::StartVisual(uint32_t time, bool looping)
{
    m_VisualTimer.Start(looping, time);
}

void V_Skeleton::Pause()
{
    m_Timer.Pause();
    m_VisualTimer.Pause();
}

void V_Skeleton::Resume(uint32_t time)
{
    m_Timer.Resume(time);
    m_VisualTimer.Resume(time);
}

void V_Skeleton::SetSpeed(float speed)
{
    m_Timer.SetSpeed(speed);
    m_VisualTimer.SetSpeed(speed);
}

void V_Skeleton::PlayToAlpha(uint32_t time, float alpha)
{
    m_Timer.PlayToAlpha(time, alpha);
    m_VisualTimer.PlayToAlpha(time, alpha);
}

void V_Skeleton::SetAlphaAndTime(uint32_t time, float alpha)
{
    m_Timer.SetAlphaAndTime(time, alpha, false);
    m_VisualTimer.SetAlphaAndTime(time, alpha, false);
}

void V_Skeleton::SetAlpha(float alpha)
{
    // Only the timers move here. The flags set below make the next Advance rebuild the pose even
    // if playback is stopped or paused.
    m_Timer.SetAlpha(alpha);
    m_VisualTimer.SetAlpha(alpha);
    m_WasPlaying = 1;
    m_WasVisualPlaying = 1;
    m_WasPaused = 0;
    m_WasVisualPaused = 0;
}

// Takes seconds and keeps the reciprocal for the weight formula. Zero is stored as a reciprocal of
// 0 to avoid the division, and Switch then starts no blend. A blend already running keeps its
// remaining time.
void V_Skeleton::SetBlendDuration(float seconds)
{
    m_BlendDuration = seconds;
    m_InvBlendDuration = seconds != 0.0f ? 1.0f / seconds : 0.0f;
}

// Poses.

void V_Skeleton::GetNormalizedPoseTransform(uint32_t joint, V_Matrix& out) const
{
    V_ASSERT(m_pSkeletonData);
    GetPoseTransform(joint, m_pSkeletonData ? m_pSkeletonData->GetNormalizedTranslations() : nullptr, out);
}

void V_Skeleton::GetOriginalPoseTransform(uint32_t joint, V_Matrix& out) const
{
    V_ASSERT(m_pSkeletonData);
    GetPoseTransform(joint, m_pSkeletonData ? m_pSkeletonData->GetOriginalTranslations() : nullptr, out);
}

// The base rotation and the given base translation of the joint, under those of its parents.
void V_Skeleton::GetPoseTransform(uint32_t joint, const V_Vector* pTranslations, V_Matrix& out) const
{
    // Set first, so that missing data or a joint out of range yields the identity.
    out.SetIdentity();
    const V_Quat* pOriginalRotations = m_pSkeletonData ? m_pSkeletonData->GetOriginalRotations() : nullptr;
    V_ASSERT(pOriginalRotations);
    V_ASSERT(pTranslations);
    if (!pOriginalRotations || !pTranslations || joint >= m_pSkeletonData->GetJointCount())
        return;
    out.SetRotationAndTranslation(pOriginalRotations[joint], pTranslations[joint]);
    const int32_t parent = m_pSkeletonData->GetJoint(joint).m_ParentIndex;
    // Requiring a parent index below the joint's own guarantees that the recursion ends.
    if (joint != 0 && parent >= 0 && static_cast<uint32_t>(parent) < joint)
    {
        V_Matrix parentTransform;
        GetPoseTransform(static_cast<uint32_t>(parent), pTranslations, parentTransform);
        out.Multiply(out, parentTransform);
    }
}

// Computes the joint from the tracks by walking up its parents, without reading or changing the
// stored matrices. Blending, root removal and the joint callback therefore have no effect on the
// result.
void V_Skeleton::GetAnimatedJointTransform(uint32_t joint, uint32_t animation, float alpha, V_Matrix& out) const
{
    out.SetIdentity();
    V_ASSERT(m_pSkeletonData);
    if (!m_pSkeletonData || joint >= m_pSkeletonData->GetJointCount())
        return;
    const V_Vector* pNormalizedTranslations = m_pSkeletonData->GetNormalizedTranslations();
    V_ASSERT(pNormalizedTranslations);
    if (!pNormalizedTranslations)
        return;
    // An invalid animation leaves these values in place, so the result is then built from
    // normalized translations without rotation.
    V_Vector translation = pNormalizedTranslations[joint];
    V_Quat rotation = kSkeletonIdentity;
    SampleJoint(animation, alpha, joint, translation, rotation, false);
    out.SetRotationAndTranslation(rotation, translation);
    const int32_t parent = m_pSkeletonData->GetJoint(joint).m_ParentIndex;
    if (joint != 0 && parent >= 0 && static_cast<uint32_t>(parent) < joint)
    {
        V_Matrix parentTransform;
        GetAnimatedJointTransform(static_cast<uint32_t>(parent), animation, alpha, parentTransform);
        out.Multiply(out, parentTransform);
    }
}

// Returns the matrix from the last evaluation, main or visual, including blending, root removal
// and whatever the callback changed. A timer moved since then does not show until the next update.
void V_Skeleton::GetJointTransform(uint32_t joint, V_Matrix& out) const
{
    V_ASSERT(joint < GetJointCount());
    V_ASSERT(m_pTransforms);
    if (joint < GetJointCount() && m_pTransforms)
        out = m_pTransforms[joint];
    else
        out.SetIdentity();
}
