/*
 * Holds the variants of one animation in an owned array whose length is exactly m_AnimationCount,
 * so adding or removing a variant builds a new array and frees the old one. Edits that change what
 * the array holds end by recomputing the total weight, while swapping leaves it alone because a
 * sum does not depend on order. Copying and reading both start from a reset object. The file form
 * is a short header followed by one record per variant.
 */
#include "v_modelsystem/data/V_AnimationState.h"

#include "v_modelsystem/data/V_ModelFileFields.h"

#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <utility>

namespace
{
constexpr uint32_t kAnimationStateVersion = 100;
// The smallest variant record (version 1 with empty lists and bit arrays).
constexpr uint32_t kSmallestVariant = 6 * 4 + 3 * 8;
} // namespace

// Deep copy: each object owns its array, and sharing the pointer would free it twice. The copy
// constructor also comes through here, with the members still at their initial values.
V_AnimationState& V_AnimationState::operator=(const V_AnimationState& state)
{
    if (&state == this)
        return *this;
    Reset();
    m_AnimationStateID = state.m_AnimationStateID;
    m_TotalWeight = state.m_TotalWeight;
    m_AnimationCount = state.m_AnimationCount;
    m_Flags = state.m_Flags;
    if (m_AnimationCount > 0)
    {
        m_pAnimationData = V_NewArray<V_AnimationData>(m_AnimationCount, V_THIS_FILE, __LINE__);
        for (uint32_t animation = 0; animation < m_AnimationCount; ++animation)
            m_pAnimationData[animation] = state.m_pAnimationData[animation];
    }
    return *this;
}

// Runs again from the destructor after a Reset, so V_FreeArray must leave the pointer fit for a
// second free.
void V_AnimationState::Release()
{
    V_FreeArray(m_pAnimationData);
}

void V_AnimationState::Reset()
{
    Release();
    m_AnimationStateID = V_MAX_ULONG;
    m_TotalWeight = 0;
    m_AnimationCount = 0;
    m_Flags = 0;
}

// The pointer goes stale once a variant is added or removed, since both replace the array. A
// weight changed through it reaches m_TotalWeight only when UpdateTotalWeight is called.
V_AnimationData* V_AnimationState::GetAnimation(uint32_t animationIndex)
{
    V_ASSERT(animationIndex < m_AnimationCount);
    return animationIndex < m_AnimationCount ? &m_pAnimationData[animationIndex] : nullptr;
}

const V_AnimationData* V_AnimationState::GetAnimation(uint32_t animationIndex) const
{
    V_ASSERT(animationIndex < m_AnimationCount);
    return animationIndex < m_AnimationCount ? &m_pAnimationData[animationIndex] : nullptr;
}

void V_AnimationState::GetAnimationData(uint32_t animationIndex, V_AnimationData& data) const
{
    if (const V_AnimationData* pData = GetAnimation(animationIndex))
        data = *pData;
}

void V_AnimationState::SetAnimationData(uint32_t animationIndex, const V_AnimationData& data)
{
    if (V_AnimationData* pData = GetAnimation(animationIndex))
        *pData = data;
    UpdateTotalWeight();
}

// A variant must move the skeleton or at least one mesh; V_MAX_ULONG stands for no skeleton
// animation.
bool V_AnimationState::AddAnimationData(const V_AnimationData& data)
{
    if (data.GetSkeletonAnimationIndex() == V_MAX_ULONG && !data.IsAnyMeshAnimated())
        return false;
    V_AnimationData* pVariants = V_NewArray<V_AnimationData>(m_AnimationCount + 1, V_THIS_FILE, __LINE__);
    V_ASSERT(m_pAnimationData || m_AnimationCount == 0);
    for (uint32_t animation = 0; animation < m_AnimationCount; ++animation)
        pVariants[animation] = m_pAnimationData[animation];
    // Copied before the old array is freed, so data may refer to a variant of this same object.
    pVariants[m_AnimationCount] = data;
    V_FreeArray(m_pAnimationData);
    m_pAnimationData = pVariants;
    ++m_AnimationCount;
    UpdateTotalWeight();
    return true;
}

void V_AnimationState::RemoveAnimationData(uint32_t animationIndex)
{
    V_ASSERT(animationIndex < m_AnimationCount);
    if (animationIndex >= m_AnimationCount)
        return;
    V_AnimationData* pVariants = nullptr;
    if (m_AnimationCount > 1)
    {
        pVariants = V_NewArray<V_AnimationData>(m_AnimationCount - 1, V_THIS_FILE, __LINE__);
        // Closes the gap and keeps the order: with 4 variants and index 1 removed, old 0, 2 and 3
        // become 0, 1 and 2. Removing the last remaining variant skips this and leaves a null
        // array.
        for (uint32_t animation = 0, to = 0; animation < m_AnimationCount; ++animation)
            if (animation != animationIndex)
                pVariants[to++] = m_pAnimationData[animation];
    }
    V_FreeArray(m_pAnimationData);
    m_pAnimationData = pVariants;
    --m_AnimationCount;
    UpdateTotalWeight();
}

void V_AnimationState::SwapAnimationData(uint32_t animationIndex1, uint32_t animationIndex2)
{
    V_ASSERT(animationIndex1 < m_AnimationCount);
    V_ASSERT(animationIndex2 < m_AnimationCount);
    if (animationIndex1 >= m_AnimationCount || animationIndex2 >= m_AnimationCount || animationIndex1 == animationIndex2)
        return;
    const V_AnimationData first = m_pAnimationData[animationIndex1];
    m_pAnimationData[animationIndex1] = m_pAnimationData[animationIndex2];
    m_pAnimationData[animationIndex2] = first;
}

void V_AnimationState::UpdateTotalWeight()
{
    m_TotalWeight = 0;
    for (uint32_t animation = 0; animation < m_AnimationCount; ++animation)
        m_TotalWeight += m_pAnimationData[animation].GetWeight();
}

bool V_AnimationState::WriteToFile(V_File& file) const
{
    if (!V_WriteU32(file, kAnimationStateVersion) || !V_WriteU32(file, m_AnimationStateID) || !V_WriteU32(file, m_TotalWeight) ||
        !V_WriteU32(file, m_AnimationCount) || !V_WriteU32(file, m_Flags))
        return false;
    V_ASSERT(m_pAnimationData || m_AnimationCount == 0);
    for (uint32_t animation = 0; animation < m_AnimationCount; ++animation)
        if (!m_pAnimationData[animation].WriteToFile(file))
            return false;
    return true;
}

bool V_AnimationState::ReadFromFile(V_File& file)
{
    Reset();
    uint32_t count = 0;
    // The count stays in a local until its array exists, so a refused header leaves
    // m_AnimationCount at 0. The size test asks for 48 bytes per variant: a count of 10 needs 480
    // bytes in the file before anything is allocated.
    if (!V_ReadExpectedU32(file, kAnimationStateVersion) || !V_ReadU32(file, m_AnimationStateID) ||
        !V_ReadU32(file, m_TotalWeight) || !V_ReadU32(file, count) || !V_ReadU32(file, m_Flags) ||
        !V_ModelFile::HasBytes(file, count, kSmallestVariant))
        return false;
    if (count > 0)
    {
        m_pAnimationData = V_NewArray<V_AnimationData>(count, V_THIS_FILE, __LINE__);
        m_AnimationCount = count;
        for (uint32_t animation = 0; animation < count; ++animation)
            if (!m_pAnimationData[animation].ReadFromFile(file))
                return false;
    }
    // The stored total is kept as written, even when it is not the variants' sum: the random draw checks each
    // draw against the variants and picks none past them.
    return true;
}
