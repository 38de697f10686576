/*
 * Declares a skeleton whose current and visual states have matching sets of fields. The public
 * update calls are thin: they pick a state and say whether only root joints are wanted, then hand
 * over to UpdateCurrent or UpdateVisualState. GetState packs references to one set of fields into
 * a State for Advance, so a change made there reaches the skeleton itself. Both states share the
 * skeleton data, the transform array and the buffered blend pose. The data and the transform array
 * must both exist before DrawSkeleton shows anything.
 */
#pragma once
// The animated skeleton of one model instance: plays one skeleton animation of its shared skeleton data on a
// key-frame timer, blends from the previous pose over a set duration, computes every joint's model-space
// transform and measures the root joint's motion between updates, across the wrap of a looping animation.
// Two parallel states: the current one (the model's logic) and the visual one (what is shown), which follows
// the current one unless only the visual animation is switched.

#include "v_modelsystem/instance/V_ModelInstanceHeap.h"
#include "v_modelsystem/instance/V_ModelKeyFrameTimer.h"

#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/math/V_Quat.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class V_BBox;
class V_PathName;
class V_SkeletonData;
class V_SkeletonDataManager;
template <typename E> struct V_ListNode;
struct V_ArkNode;

// The array is a template argument of the base class, so it needs one identity in the whole
// program. Being inline gives every including source file the same object; with constexpr alone
// each would have its own, and V_ModelInstanceHeap would be a different base type in each.
inline constexpr char16_t V_SKELETON_SOURCE_FILE[] = u"V_Skeleton";

class alignas(16) V_Skeleton : public V_ModelInstanceHeap<V_SKELETON_SOURCE_FILE>
{
public:
    // Called after each joint's transform is computed.
    using JointCallback = void (*)(V_Skeleton* pSkeleton, uint32_t joint, uintptr_t userValue);

    V_Skeleton();
    // A memberwise copy would leave two skeletons pointing to the same transform and blend arrays,
    // so copying and assignment have their own code.
    V_Skeleton(const V_Skeleton& other);
    V_Skeleton& operator=(const V_Skeleton& other);
    ~V_Skeleton() { Destroy(); }

    void Clear();
    bool InitFromFile(const V_PathName& path, V_SkeletonDataManager* pManager);
    bool InitFromArchive(uint32_t resourceID, V_SkeletonDataManager* pManager, V_ListNode<V_ArkNode*>* hArchive);
    void InitBuffers();
    void Destroy();
    void Release();

    // Playing.
    void SetAnimation(uint32_t animation, uint32_t time, bool restart, bool rootsOnly);
    void SetVisualAnimation(uint32_t animation, uint32_t time, bool restart, bool rootsOnly);
    void ClearAnimation(uint32_t time);
    void Update(uint32_t time, bool force) { UpdateCurrent(time, force, false); }
    void UpdateRoots(uint32_t time, bool force) { UpdateCurrent(time, force, true); }
    void UpdateVisual(uint32_t time, bool force) { UpdateVisualState(time, force, false); }
    void UpdateVisualRoots(uint32_t time, bool force) { UpdateVisualState(time, force, true); }
    void ResetAnimation();
    void Start(uint32_t time, bool looping);
    void StartVisual(uint32_t time, bool looping);
    void Pause();
    void Resume(uint32_t time);
    void SetSpeed(float speed);
    void PlayToAlpha(uint32_t time, float alpha);
    void SetAlphaAndTime(uint32_t time, float alpha);
    void SetAlpha(float alpha);
    void SetBlendDuration(float seconds);
    // Only stores the flag: the weights and the time left of a blend in progress keep their
    // values.
    void SetBlendingEnabled(bool enabled) { m_IsBlendingEnabled = enabled; }
    void SetJointCallback(JointCallback pCallback, uintptr_t userValue);
    void SynchronizeVisual();

    // Queries.
    void GetRootMotion(int32_t loops, V_Matrix& out) const;
    void GetVisualRootMotion(int32_t loops, V_Matrix& out) const;
    void GetNormalizedPoseTransform(uint32_t joint, V_Matrix& out) const;
    void GetOriginalPoseTransform(uint32_t joint, V_Matrix& out) const;
    void GetAnimatedJointTransform(uint32_t joint, uint32_t animation, float alpha, V_Matrix& out) const;
    void GetJointTransform(uint32_t joint, V_Matrix& out) const;
    uint32_t GetJointCount() const;
    const V_SkeletonData* GetSkeletonData() const { return m_pSkeletonData; }

    // Tools and debugging (V_SkeletonTools.cpp).
    void MoveJoint(uint32_t joint, uint32_t lowMask, uint32_t highMask, float distance, const V_Vector& direction,
                   const V_BBox& box);
    void MoveJoints(uint32_t lowMask, uint32_t highMask, float distance, const V_Vector& direction, const V_BBox& box);
    void DrawSkeleton(const V_Matrix& worldMatrix, float size, bool unlit, bool drawAxes, bool rotateAxes) const;
    void DrawBasePose(const V_Matrix& worldMatrix, float size, bool unlit, bool drawAxes, bool originalPose) const;

    V_SkeletonDataManager* m_pManager;
    // May be null, which MoveJoint and the drawing methods test for. The data is shared, so what
    // MoveJoint writes there affects every skeleton using it.
    V_SkeletonData* m_pSkeletonData;
    JointCallback m_pJointCallback;
    uintptr_t m_pJointCallbackData;
    V_ModelKeyFrameTimer m_Timer;
    V_Vector m_RootTranslation;
    V_Vector m_RootTranslationDelta;
    V_Quat m_RootRotation;
    V_Quat m_RootRotationDelta;
    V_Matrix m_NetTransform;
    V_Matrix m_InverseNetTransform;
    V_ModelKeyFrameTimer m_VisualTimer;
    V_Vector m_VisualRootTranslation;
    V_Vector m_VisualRootTranslationDelta;
    V_Quat m_VisualRootRotation;
    V_Quat m_VisualRootRotationDelta;
    V_Matrix m_VisualNetTransform;
    V_Matrix m_VisualInverseNetTransform;
    int32_t m_CurrentAnimation;
    int32_t m_CurrentVisualAnimation;
    // One model-space matrix per joint, indexed by joint number. There is no second array for the
    // visual state, and DrawSkeleton shows whatever this one holds.
    V_Matrix* m_pTransforms;
    uint8_t m_IsRootTranslationRemoved;
    uint8_t m_IsRootRotationRemoved;
    // The four playing and paused flags must stay whole bytes: State binds a uint8_t reference to
    // them, which C++ does not allow for a bit-field.
    uint8_t m_WasPlaying;
    uint8_t m_WasPaused;
    uint8_t m_WasVisualPlaying;
    uint8_t m_WasVisualPaused;
    uint8_t m_IsBlendingEnabled;
    uint8_t m_IsBlendBufferSynchronous;
    // This index, the blend duration and the two blend arrays exist once for both states, while
    // the weight, the time left and the last blend time are kept per state.
    int32_t m_BlendAnimation;
    float m_BlendWeight;
    float m_VisualBlendWeight;
    float m_BlendTimeLeft;
    float m_VisualBlendTimeLeft;
    float m_BlendDuration;
    float m_InvBlendDuration;
    uint32_t m_LastBlendTime;
    uint32_t m_LastVisualBlendTime;
    V_Vector* m_pBlendTranslations;
    V_Quat* m_pBlendRotations;

private:
    // The fields of one of the two states, so that both are advanced by one piece of code.
    struct State
    {
        // The members are references, so code holding a State writes straight into the skeleton,
        // and a State must not outlive it. They also make a State impossible to reassign: it stays
        // with the side it was built for.
        V_ModelKeyFrameTimer& timer;
        V_Vector& rootTranslation;
        V_Vector& rootTranslationDelta;
        V_Quat& rootRotation;
        V_Quat& rootRotationDelta;
        // Const, so the net transforms can be read but not changed through a State.
        const V_Matrix& netTransform;
        const V_Matrix& inverseNetTransform;
        int32_t& animation;
        float& blendWeight;
        float& blendTimeLeft;
        uint32_t& lastBlendTime;
        uint8_t& wasPlaying;
        uint8_t& wasPaused;
        bool visual;
    };
    template <typename Get> bool InitWith(V_SkeletonDataManager* pManager, Get get);
    // The translation array is a parameter, so the same code can serve the original and the
    // normalized pose.
    void GetPoseTransform(uint32_t joint, const V_Vector* pTranslations, V_Matrix& out) const;
    State GetState(bool visual);
    const V_Matrix& NetTransform(bool visual) const { return visual ? m_VisualNetTransform : m_NetTransform; }

    bool IsAnimation(int32_t animation) const;
    void SampleJoint(uint32_t animation, float alpha, uint32_t joint, V_Vector& translation, V_Quat& rotation,
                     bool fast) const;
    void ComputeJointTransform(uint32_t animation, float alpha, uint32_t joint, V_Vector& translation, V_Quat& rotation,
                               bool visual);
    void UpdateJoints(float alpha, bool visual, bool rootsOnly);
    void UpdateAllJoints(float alpha, bool visual) { UpdateJoints(alpha, visual, false); }
    void UpdateRootJoints(float alpha, bool visual) { UpdateJoints(alpha, visual, true); }
    void CaptureBlendBuffer(float alpha, bool fast);
    void Switch(uint32_t animation, uint32_t time, bool restart, bool rootsOnly, bool visual);
    void UpdateCurrent(uint32_t time, bool force, bool rootsOnly);
    void UpdateVisualState(uint32_t time, bool force, bool rootsOnly);
    // Passing the State by value copies its references, not the fields behind them, so changes
    // still land in the skeleton.
    bool Advance(State state, uint32_t time, bool force, bool rootsOnly);
    // The old pose is passed separately because the State refers to the live fields. The old
    // translation and rotation are references too, so the caller must pass copies: bound to the
    // State's own fields, they would change as soon as those are written.
    void UpdateRootMotion(State state, int32_t oldAnimation, const V_Vector& oldTranslation, const V_Quat& oldRotation,
                          int32_t loops, bool continuing);
    static void ComputeRootMotion(const V_Vector& translation, const V_Quat& rotation, const V_Matrix& netTransform,
                                  const V_Matrix& inverseNetTransform, int32_t loops, V_Matrix& out);
    void FreeBuffers();
};
