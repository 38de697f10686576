#pragma once
// One named animation of a model definition (walk, attack...) with its variants; the model instance plays one
// variant, chosen or drawn at random by weight.

#include "v_modelsystem/data/V_AnimationData.h"

#include "V_Standard/system/V_Limits.h"

#include <cstdint>

class V_File;

inline constexpr uint32_t V_ANIMATION_STATE_FLAG_LOOPING = 0x1;
inline constexpr uint32_t V_ANIMATION_STATE_FLAG_RANDOM = 0x2;

class V_AnimationState
{
public:
    V_AnimationState() = default;
    V_AnimationState(const V_AnimationState& state) { *this = state; }
    V_AnimationState& operator=(const V_AnimationState& state);
    ~V_AnimationState() { Release(); }

    // Release frees the variants and leaves the members; Reset also returns them to their initial values.
    void Release();
    void Reset();

    uint32_t GetAnimationStateID() const { return m_AnimationStateID; }
    void SetAnimationStateID(uint32_t id) { m_AnimationStateID = id; }
    uint32_t GetTotalWeight() const { return m_TotalWeight; }
    uint32_t GetAnimationCount() const { return m_AnimationCount; }
    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }

    V_AnimationData* GetAnimation(uint32_t animationIndex);
    const V_AnimationData* GetAnimation(uint32_t animationIndex) const;
    void GetAnimationData(uint32_t animationIndex, V_AnimationData& data) const;
    void SetAnimationData(uint32_t animationIndex, const V_AnimationData& data);
    // Refuses a variant that animates nothing.
    bool AddAnimationData(const V_AnimationData& data);
    void RemoveAnimationData(uint32_t animationIndex);
    void SwapAnimationData(uint32_t animationIndex1, uint32_t animationIndex2);
    void UpdateTotalWeight();

    // The record, version 100, then its variants. The total weight is taken from the variants read.
    bool WriteToFile(V_File& file) const;
    bool ReadFromFile(V_File& file);

private:
    uint32_t m_AnimationStateID = V_MAX_ULONG;
    uint32_t m_TotalWeight = 0;
    uint32_t m_AnimationCount = 0;
    uint32_t m_Flags = 0;
    V_AnimationData* m_pAnimationData = nullptr;
};
