#pragma once
// One skeleton animation: the key frames of every joint over one pass, the length of a pass and the net motion each
// root joint gains over a pass. Read and written inside the skeleton file; shared read-only by skeleton instances.

#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/math/V_Quat.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>

class V_File;

// The key frames of one joint: alphas (one held in place, more in an array), translations and rotations.
class V_JointDataAnimation
{
public:
    V_JointDataAnimation() { Clear(); }
    V_JointDataAnimation(const V_JointDataAnimation&) = delete;
    V_JointDataAnimation& operator=(const V_JointDataAnimation&) = delete;
    ~V_JointDataAnimation() { Destroy(); }

    void Clear();
    void Destroy();
    void Reset();
    void Init(uint32_t frameCount);

    uint32_t GetFrameCount() const { return m_FrameCount; }
    // The alphas of every key frame; the single alpha of one frame is held in the object itself.
    const float* GetFrameAlphas() const { return m_FrameCount > 1 ? m_pFrameAlphas : &m_FrameAlpha; }
    const V_Vector* GetTranslations() const { return m_pTranslations; }
    const V_Quat* GetRotations() const { return m_pRotations; }

    void SetFrameAlphas(const float* values);
    void SetFrameAlpha(uint32_t frameIndex, float alpha);
    uint32_t SetTranslations(const V_Vector* values);
    void SetRotations(const V_Quat* values);
    void SetTranslation(uint32_t frameIndex, const V_Vector& translation);
    void SetRotation(uint32_t frameIndex, const V_Quat& rotation);
    void GetKeyFrameCounts(uint32_t& translationCount, uint32_t& rotationCount) const;
    uint32_t GetMemorySize() const;

    // The joint's pose at an alpha of a pass of the given length; with no key frames the caller's values stand.
    void Sample(float alpha, float length, V_Vector& translation, V_Quat& rotation, bool fast) const;

    bool ReadFromFile(V_File& file);
    bool WriteToFile(V_File& file) const;
    // Old files stored the key frames of later roots relative to root 0: makes them absolute, frame by frame.
    void ConcatenateWith(const V_JointDataAnimation& other);

private:
    uint32_t m_FrameCount;
    float m_FrameAlpha;
    float* m_pFrameAlphas;
    V_Vector* m_pTranslations;
    V_Quat* m_pRotations;
};

// The name and three values a model tool keeps with an animation; only while g_KeepModelToolData is set.
struct V_SkeletonAnimationToolData
{
    V_String m_Name;
    uint32_t m_ToolValue1 = 0xFFFFFFFF;
    uint32_t m_ToolValue2 = 0xFFFFFFFF;
    uint32_t m_ToolValue3 = 0xFFFFFFFF;
};

class V_SkeletonDataAnimation
{
public:
    V_SkeletonDataAnimation();
    V_SkeletonDataAnimation(const V_SkeletonDataAnimation&) = delete;
    V_SkeletonDataAnimation& operator=(const V_SkeletonDataAnimation&) = delete;
    ~V_SkeletonDataAnimation();

    void Clear();
    void FreeArrays();
    void Reset();

    bool ReadFromFile(V_File& file, float version, uint32_t jointCount, uint32_t rootCount);
    bool WriteToFile(V_File& file, uint32_t jointCount) const;

    void SetJointCount(uint32_t count);
    V_JointDataAnimation* GetJointData(uint32_t joint) { return m_pJointDataAnimation ? &m_pJointDataAnimation[joint] : nullptr; }
    const V_JointDataAnimation* GetJointData(uint32_t joint) const
    {
        return m_pJointDataAnimation ? &m_pJointDataAnimation[joint] : nullptr;
    }
    float GetLength() const { return m_Length; }
    void SetLength(float length) { m_Length = length; }
    uint32_t GetRootJointCount() const { return m_RootJointCount; }

    void GetNetTransform(V_Matrix& out) const { out = m_NetTransform; }
    void GetInverseNetTransform(V_Matrix& out) const { out = m_InverseNetTransform; }
    void GetNetTranslation(uint32_t root, V_Vector& out) const;
    void GetNetRotation(uint32_t root, V_Quat& out) const;
    bool HasNetTranslation(uint32_t root) const;
    bool HasNetRotation(uint32_t root) const;
    // The net motion of the roots over one pass, from the first and last key frames of the first roots.
    void ComputeNetMotion();

    void GetName(V_String& out) const;
    void SetName(const char16_t* name);
    void SetToolValue1(uint32_t value);
    void SetToolValue2(uint32_t value);
    void SetToolValue3(uint32_t value);
    uint32_t GetToolValue1() const { return m_pToolData ? m_pToolData->m_ToolValue1 : 0xFFFFFFFF; }
    uint32_t GetToolValue2() const { return m_pToolData ? m_pToolData->m_ToolValue2 : 0xFFFFFFFF; }
    uint32_t GetToolValue3() const { return m_pToolData ? m_pToolData->m_ToolValue3 : 0xFFFFFFFF; }
    bool HasToolData() const { return m_pToolData != nullptr; }

    void GetKeyFrameCounts(uint32_t jointCount, uint32_t& translationCount, uint32_t& rotationCount) const;
    uint32_t GetMemorySize(uint32_t jointCount, uint32_t rootCount) const;

private:
    static V_SkeletonAnimationToolData* NewToolData();
    bool WriteToolBlock(V_File& file) const;
    bool UsesFlagArrays() const { return m_RootJointCount > 32; }
    void SetNetFlag(uint32_t& bits, uint8_t* pFlags, uint32_t root);

    V_Matrix m_NetTransform;
    V_Matrix m_InverseNetTransform;
    V_Vector* m_pNetTranslation;
    V_Quat* m_pNetRotation;
    uint32_t m_RootJointCount;
    float m_Length;
    V_JointDataAnimation* m_pJointDataAnimation;
    // Per root: bit j of the word up to 32 roots, a byte per root beyond.
    uint32_t m_HasNetTranslationBits;
    uint32_t m_HasNetRotationBits;
    uint8_t* m_pHasNetTranslation;
    uint8_t* m_pHasNetRotation;
    V_SkeletonAnimationToolData* m_pToolData;
};
