#pragma once
// The shared definition of one skeleton: joints with names, flags and parents, the base poses and the skeleton
// animations. Read from and written to the "0VSK" file; shared read-only by skeleton instances through the
// skeleton data manager. Loaded data keeps every parent before its children, so parent chains always end.

#include "v_modelsystem/data/V_SkeletonDataAnimation.h"

#include "V_Standard/files/V_FileHeader.h"
#include "V_Standard/math/V_Quat.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>

class V_File;
template <typename E> struct V_ListNode;
struct V_ArkNode;

inline constexpr uint32_t V_SKELETON_FILE_TAG = V_MakeFileTag('0', 'V', 'S', 'K');
inline constexpr float V_SKELETON_FILE_VERSION = 4.0f;

struct V_SkeletonJoint
{
    V_String m_Name;
    uint64_t m_Flags = 0;
    // -1 for a root.
    int32_t m_ParentIndex = 0;
    uint32_t m_UserValue1 = 0;
    uint32_t m_UserValue2 = 0;
};

class V_SkeletonData
{
public:
    V_SkeletonData() { Clear(); }
    V_SkeletonData(const V_SkeletonData&) = delete;
    V_SkeletonData& operator=(const V_SkeletonData&) = delete;
    ~V_SkeletonData() { Destroy(); }

    void Clear();
    void Destroy();
    void Reset();

    bool LoadFromFile(const char16_t* path);
    bool LoadFromArchive(uint32_t resourceID, V_ListNode<V_ArkNode*>* hArchive);
    bool ReadFromFile(V_File& file);
    bool WriteToFile(V_File& file) const;
    // The old file stays in place until the new one is complete.
    bool SaveToFile(const char16_t* path) const;

    uint32_t GetJointCount() const { return m_JointCount; }
    uint32_t GetRootJointCount() const { return m_RootJointCount; }
    uint32_t GetAnimationCount() const { return m_AnimationCount; }
    uint32_t GetMaxJointDepth() const { return m_MaxJointDepth; }
    const V_Vector* GetNormalizedTranslations() const { return m_pNormalizedTranslations; }
    const V_Vector* GetOriginalTranslations() const { return m_pOriginalTranslations; }
    const V_Quat* GetOriginalRotations() const { return m_pOriginalRotations; }
    const uint32_t* GetJointDepths() const { return m_pJointDepths; }

    V_SkeletonJoint& GetJoint(uint32_t jointIndex);
    const V_SkeletonJoint& GetJoint(uint32_t jointIndex) const;
    V_SkeletonDataAnimation& GetAnimation(uint32_t animationIndex);
    const V_SkeletonDataAnimation& GetAnimation(uint32_t animationIndex) const;
    void GetJointName(uint32_t jointIndex, V_String& out) const;
    // The first joint whose name equals the given one, with case; V_MAX_ULONG when none does.
    uint32_t FindJoint(const V_String& name) const;
    uint32_t FindAnimation(uint32_t value1, uint32_t value2) const;
    void GetKeyFrameCounts(uint32_t& translationTotal, uint32_t& rotationTotal) const;
    uint32_t GetMemorySize() const;

    // Editing, for the joint-moving tool.
    void SetNormalizedTranslation(uint32_t joint, const V_Vector& translation);
    void SetOriginalTranslation(uint32_t joint, const V_Vector& translation);
    void SetAnimationTranslation(uint32_t joint, uint32_t animation, uint32_t frame, const V_Vector& translation);
    uint32_t SetNormalizedTranslations(const V_Vector* values);
    uint32_t SetOriginalTranslations(const V_Vector* values);
    uint32_t SetOriginalRotations(const V_Quat* values);
    void SetJointCount(uint32_t count);
    void SetAnimationCount(uint32_t count);
    uint32_t ComputeJointDepths();

private:
    bool ReadJoints(V_File& file, float version);
    void ConvertOldRoots();

    uint32_t m_JointCount;
    uint32_t m_RootJointCount;
    uint32_t m_AnimationCount;
    uint32_t m_MaxJointDepth;
    V_Vector* m_pNormalizedTranslations;
    V_Vector* m_pOriginalTranslations;
    V_Quat* m_pOriginalRotations;
    V_SkeletonJoint* m_pJoints;
    uint32_t* m_pJointDepths;
    V_SkeletonDataAnimation* m_pAnimations;
};
