/*
 * Keeps a model's animation states and the table that leads from an animation state ID to a
 * position in the state array. An ID first becomes a lookup slot, through V_ModelManager when
 * lookup classes exist, and the slot holds the position or V_MAX_ULONG for none. Slots and
 * positions must stay in step: AddAnimation writes the slot of the state it touches, and removals
 * that empty a state end in RemoveStateEntry, which renumbers the slots. BuildAnimationLookupTable
 * has to run before animations are added, because AddAnimation drops its data when there is no
 * table.
 */
#include "v_modelsystem/data/V_ModelData.h"

#include "v_modelsystem/data/V_ModelDataArrays.h"
#include "v_modelsystem/instance/V_ModelManager.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace Arrays = V_ModelDataArrays;

namespace
{

// The distinct entries of a variant's list, highest first, so that removing one never renumbers a later one.
std::vector<uint32_t> Descending(uint32_t count, const std::function<uint32_t(uint32_t)>& entry)
{
    // The values are copied out, so a caller can change the tables while it walks the result.
    // Entries 2, 5, 2 come back as 5, 2: removing 5 first leaves 2 where it was, and 2 is removed
    // only once.
    std::vector<uint32_t> values;
    for (uint32_t i = 0; i < count; ++i)
        values.push_back(entry(i));
    std::sort(values.begin(), values.end(), std::greater<>());
    // Only neighbouring duplicates are dropped here, so this relies on the sort above.
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}
} // namespace

// Without lookup classes the ID is its own slot; otherwise the model's class takes part in
// choosing it. The result is not compared with the table size here, so a caller must do that
// before indexing.
uint32_t V_ModelData::GetAnimationLookupIndex(uint32_t animationStateID) const
{
    if (V_ModelManager::GetAnimationLookupClassCount() == 0)
        return animationStateID;
    return V_ModelManager::GetAnimationLookup(m_ModelClassIndex, animationStateID);
}

// A slot beyond the table counts as none. The size is tested before the table is read, so a table
// of size zero is not touched.
uint32_t V_ModelData::GetAnimationStateIndex(uint32_t animationStateID) const
{
    const uint32_t lookupIndex = GetAnimationLookupIndex(animationStateID);
    return lookupIndex < m_AnimationLookupTableSize ? m_pAnimationLookupTable[lookupIndex] : V_MAX_ULONG;
}

// Looks at the slot alone, whereas GetAnimationState also checks the position against the state
// array.
bool V_ModelData::HasAnimationState(uint32_t animationStateID) const
{
    V_ASSERT(m_pAnimationLookupTable);
    return GetAnimationStateIndex(animationStateID) != V_MAX_ULONG;
}

// The pointer leads into the state array and must not be kept across edits: adding a state,
// removing one or changing the count replaces that array.
const V_AnimationState* V_ModelData::GetAnimationState(uint32_t animationStateID) const
{
    const uint32_t stateIndex = GetAnimationStateIndex(animationStateID);
    return stateIndex < m_AnimationStatesCount && m_pAnimationStates ? &m_pAnimationStates[stateIndex] : nullptr;
}

const V_AnimationData* V_ModelData::GetAnimationVariant(uint32_t animationStateID, uint32_t variant) const
{
    const V_AnimationState* pState = GetAnimationState(animationStateID);
    return pState ? pState->GetAnimation(variant) : nullptr;
}

uint32_t V_ModelData::GetAnimationVariantCount(uint32_t animationStateID) const
{
    const V_AnimationState* pState = GetAnimationState(animationStateID);
    return pState ? pState->GetAnimationCount() : 0;
}

// First means lowest lookup slot, not first in the state array. With slots none, 2, 0 the ID of
// state 2 is returned; V_MAX_ULONG means that no slot names a state.
uint32_t V_ModelData::GetFirstAnimationStateID() const
{
    for (uint32_t entry = 0; entry < m_AnimationLookupTableSize; ++entry)
    {
        const uint32_t stateIndex = m_pAnimationLookupTable[entry];
        if (stateIndex != V_MAX_ULONG && stateIndex < m_AnimationStatesCount)
            return m_pAnimationStates[stateIndex].GetAnimationStateID();
    }
    return V_MAX_ULONG;
}

// Gives each state's slot its position. With no lookup classes, size 4 and IDs 1, 3, 1, slot 1
// gets 0 and slot 3 gets 1, then the third state fails because slot 1 is taken. On failure the
// slots filled so far stay filled, so the table is incomplete.
bool V_ModelData::BuildAnimationLookupTable(uint32_t size)
{
    V_FreeArray(m_pAnimationLookupTable);
    m_AnimationLookupTableSize = size;
    if (size > 0)
    {
        m_pAnimationLookupTable = V_NewArray<uint32_t>(size, V_THIS_FILE, __LINE__);
        std::fill_n(m_pAnimationLookupTable, size, V_MAX_ULONG);
    }
    for (uint32_t state = 0; state < m_AnimationStatesCount; ++state)
    {
        const uint32_t id = m_pAnimationStates[state].GetAnimationStateID();
        // A state without an ID skips the class lookup; its V_MAX_ULONG fails the size test below
        // whatever the size is.
        const uint32_t lookupIndex = id == V_MAX_ULONG ? V_MAX_ULONG : GetAnimationLookupIndex(id);
        // No identifier, none the table can hold, or one that another state already has.
        if (lookupIndex >= size || m_pAnimationLookupTable[lookupIndex] != V_MAX_ULONG)
        {
            g_ModelErrorCode = V_MODEL_ERROR_ANIMATION_LOOKUP_TABLE;
            return false;
        }
        m_pAnimationLookupTable[lookupIndex] = state;
    }
    return true;
}

// The lookup table keeps its size and only its entries become none, so animations can be added
// again without building it anew.
void V_ModelData::ClearAnimationStates()
{
    V_FreeArray(m_pAnimationStates);
    m_AnimationStatesCount = 0;
    if (m_pAnimationLookupTable)
        std::fill_n(m_pAnimationLookupTable, m_AnimationLookupTableSize, V_MAX_ULONG);
}

// Keeps the leading states that fit and leaves added ones default-constructed. Any real change
// sets every slot to none, those of kept states included, so lookups by ID find nothing until the
// slots are filled again.
void V_ModelData::SetAnimationStateCount(uint32_t count)
{
    if (count == m_AnimationStatesCount)
        return;
    if (count == 0)
    {
        ClearAnimationStates();
        return;
    }
    // The kept states are copied before ClearAnimationStates frees the array they come from.
    V_AnimationState* pStates = V_NewArray<V_AnimationState>(count, V_THIS_FILE, __LINE__);
    for (uint32_t state = 0; state < std::min(count, m_AnimationStatesCount); ++state)
        pStates[state] = m_pAnimationStates[state];
    ClearAnimationStates();
    m_pAnimationStates = pStates;
    m_AnimationStatesCount = count;
}

// Adds a variant to the state with this ID and creates the state if there is none. An ID whose
// slot lies outside the table is dropped after the assert.
void V_ModelData::AddAnimation(uint32_t animationStateID, const V_AnimationData& data)
{
    V_ASSERT(m_pAnimationLookupTable);
    const uint32_t lookupIndex = GetAnimationLookupIndex(animationStateID);
    V_ASSERT(lookupIndex < m_AnimationLookupTableSize);
    if (!m_pAnimationLookupTable || lookupIndex >= m_AnimationLookupTableSize)
        return;
    V_ASSERT(m_pAnimationStates || m_AnimationStatesCount == 0);
    uint32_t position = m_pAnimationLookupTable[lookupIndex];
    // This covers both an empty slot, since V_MAX_ULONG exceeds the count, and a position past the
    // end.
    if (position >= m_AnimationStatesCount)
    {
        position = m_AnimationStatesCount;
        Arrays::Append(m_pAnimationStates, m_AnimationStatesCount, V_AnimationState());
    }
    // The reference is taken after Append, which replaces the array and would leave an earlier one
    // dangling.
    V_AnimationState& state = m_pAnimationStates[position];
    state.SetAnimationStateID(animationStateID);
    state.AddAnimationData(data);
    m_pAnimationLookupTable[lookupIndex] = position;
}

// Passes the data to an existing state under the given variant index; an ID with no state is
// ignored, where AddAnimation would create one.
void V_ModelData::SetAnimation(uint32_t animationStateID, uint32_t variantIndex, const V_AnimationData& data)
{
    V_ASSERT(m_pAnimationLookupTable);
    const uint32_t lookupIndex = GetAnimationLookupIndex(animationStateID);
    V_ASSERT(lookupIndex < m_AnimationLookupTableSize);
    const uint32_t stateIndex = GetAnimationStateIndex(animationStateID);
    if (stateIndex == V_MAX_ULONG)
        return;
    V_ASSERT(m_pAnimationStates);
    if (stateIndex < m_AnimationStatesCount)
        m_pAnimationStates[stateIndex].SetAnimationData(variantIndex, data);
}

// Removes one variant together with the tool scripts and event markers it names. If it was the
// state's last variant, the state goes too and later states move down by one, so positions held by
// a caller may then be stale.
void V_ModelData::RemoveAnimation(uint32_t stateIndex, uint32_t variantIndex)
{
    if (stateIndex >= m_AnimationStatesCount)
        return;
    V_ASSERT(m_pAnimationStates);
    if (variantIndex >= m_pAnimationStates[stateIndex].GetAnimationCount())
        return;
    const V_AnimationData& variant = *m_pAnimationStates[stateIndex].GetAnimation(variantIndex);
    // Both lists are collected before the first removal, while the variant still holds the indices
    // as they were.
    const std::vector<uint32_t> scripts =
        Descending(variant.GetToolScriptCount(), [&](uint32_t i) { return variant.GetToolScriptIndex(i); });
    const std::vector<uint32_t> markers =
        Descending(variant.GetEventMarkerCount(), [&](uint32_t i) { return variant.GetEventMarkerIndex(i); });
    for (uint32_t script : scripts)
        RemoveToolScript(script);
    for (uint32_t marker : markers)
        RemoveEventMarker(marker);
    m_pAnimationStates[stateIndex].RemoveAnimationData(variantIndex);
    if (m_pAnimationStates[stateIndex].GetAnimationCount() == 0)
        RemoveStateEntry(stateIndex);
}

// The caller guarantees that stateIndex is in range. Removing state 1 of three moves state 2 to
// position 1, and the loop rewrites its slot from 2 to 1.
void V_ModelData::RemoveStateEntry(uint32_t stateIndex)
{
    // The ID is read first because Remove frees the array that holds it.
    const uint32_t removedID = m_pAnimationStates[stateIndex].GetAnimationStateID();
    Arrays::Remove(m_pAnimationStates, m_AnimationStatesCount, stateIndex);
    for (uint32_t state = 0; state < m_AnimationStatesCount; ++state)
    {
        const uint32_t id = m_pAnimationStates[state].GetAnimationStateID();
        const uint32_t lookupIndex = id == V_MAX_ULONG ? V_MAX_ULONG : GetAnimationLookupIndex(id);
        if (lookupIndex < m_AnimationLookupTableSize)
            m_pAnimationLookupTable[lookupIndex] = state;
    }
    const uint32_t removedLookup = removedID == V_MAX_ULONG ? V_MAX_ULONG : GetAnimationLookupIndex(removedID);
    if (removedLookup < m_AnimationLookupTableSize)
        m_pAnimationLookupTable[removedLookup] = V_MAX_ULONG;
}

void V_ModelData::RemoveAnimationState(uint32_t stateIndex)
{
    if (stateIndex >= m_AnimationStatesCount)
        return;
    // A state whose every variant was refused has none to remove and goes at once.
    if (m_pAnimationStates[stateIndex].GetAnimationCount() == 0)
    {
        RemoveStateEntry(stateIndex);
        return;
    }
    // Counting down keeps the remaining variant indices valid. The pass for variant 0 also removes
    // the state, after which stateIndex names the next state or none, so it must not be used past
    // this loop.
    for (uint32_t variant = m_pAnimationStates[stateIndex].GetAnimationCount(); variant-- > 0;)
        RemoveAnimation(stateIndex, variant);
}

void V_ModelData::RemoveAnimationByLookup(uint32_t animationStateID, uint32_t variantIndex)
{
    V_ASSERT(m_pAnimationLookupTable);
    V_ASSERT(GetAnimationLookupIndex(animationStateID) < m_AnimationLookupTableSize);
    const uint32_t stateIndex = GetAnimationStateIndex(animationStateID);
    if (stateIndex == V_MAX_ULONG)
        return;
    V_ASSERT(m_pAnimationStates);
    if (stateIndex >= m_AnimationStatesCount || variantIndex >= m_pAnimationStates[stateIndex].GetAnimationCount())
        return;
    RemoveAnimation(stateIndex, variantIndex);
}

void V_ModelData::RemoveAnimationStateByLookup(uint32_t animationStateID)
{
    const uint32_t stateIndex = GetAnimationStateIndex(animationStateID);
    if (stateIndex < m_AnimationStatesCount)
        RemoveAnimationState(stateIndex);
}

// Returns whether a state was removed. Without lookup classes there is nothing to compare with,
// and all states stay.
bool V_ModelData::RemoveAnimationStatesNotInClass(uint32_t classIndex)
{
    if (V_ModelManager::GetAnimationLookupClassCount() == 0)
        return false;
    bool removed = false;
    // Runs from the end because a removal shifts only the states behind it, which have already
    // been visited.
    for (uint32_t state = m_AnimationStatesCount; state-- > 0;)
    {
        const uint32_t id = m_pAnimationStates[state].GetAnimationStateID();
        if (V_ModelManager::GetAnimationLookup(classIndex, id) == V_ANIMATION_LOOKUP_NONE)
        {
            RemoveAnimationState(state);
            removed = true;
        }
    }
    return removed;
}

void V_ModelData::InitAnimationData(V_AnimationData& data) const
{
    data.Reset();
    data.SetDecalCount(m_DecalResourceCount);
    data.SetModelCount(m_ModelAttachmentCount);
    data.SetEffectCount(m_EffectAttachmentCount);
    data.SetClothCount(m_ClothAttachmentCount);
    data.ClearSkeletonAnimation();
    data.SetMeshCount(m_MeshResourceCount);
    // Comes last because it sets flags only up to the counts given to data above.
    InitAnimationDataEnableStates(data);
}
