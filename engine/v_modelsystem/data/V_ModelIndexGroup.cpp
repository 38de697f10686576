/*
 * Keeps an exactly sized array of indices and frames it as a file record in three ways.
 * InsertIndex and RemoveIndex build a new array one element longer or shorter and put it in place
 * of the old one, so a pointer from GetIndices does not outlive an edit. The readers all end in
 * ReadAfterVersion, which takes a version already read: the plain and rigid-body readers fetch
 * that version themselves, while the joint reader first has to tell from the leading float which
 * framing it has.
 */
#include "v_modelsystem/data/V_ModelIndexGroup.h"

#include "v_modelsystem/data/V_ModelFileFields.h"

#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>
#include <bit>

namespace
{
// 1.1 as the files hold it; every comparison with 1.1 uses this single-precision value.
const float kVersion11 = std::bit_cast<float>(0x3F8CCCCDu);
// Must stay above 1.1, the highest record version, since V_JointGroup::Read tells the prefix from
// a bare record's version by size alone.
constexpr float kJointGroupPrefix = 2.0f;
constexpr float kRigidBodyGroupSuffix = 1.0f;
} // namespace

V_ModelIndexGroup& V_ModelIndexGroup::operator=(const V_ModelIndexGroup& other)
{
    if (&other == this)
        return *this;
    // The old array goes before the copy, which is why self-assignment has to return first: it
    // would free its own source.
    Clear();
    if (other.m_IndexCount > 0)
    {
        m_pIndices = V_NewArray<uint32_t>(other.m_IndexCount, V_THIS_FILE, __LINE__);
        std::copy_n(other.m_pIndices, other.m_IndexCount, m_pIndices);
        m_IndexCount = other.m_IndexCount;
    }
    m_Name = other.m_Name;
    m_Flags = other.m_Flags;
    return *this;
}

V_ModelIndexGroup::~V_ModelIndexGroup()
{
    V_FreeArray(m_pIndices);
}

void V_ModelIndexGroup::Clear()
{
    V_FreeArray(m_pIndices);
    m_IndexCount = 0;
    m_Name.Clear();
    m_Flags = 0;
}

uint32_t V_ModelIndexGroup::GetIndex(uint32_t positionInGroup) const
{
    V_ASSERT(positionInGroup < m_IndexCount);
    V_ASSERT(m_pIndices);
    return m_pIndices[positionInGroup];
}

void V_ModelIndexGroup::SetIndex(uint32_t index, uint32_t positionInGroup)
{
    V_ASSERT(positionInGroup < m_IndexCount);
    V_ASSERT(m_pIndices);
    m_pIndices[positionInGroup] = index;
}

void V_ModelIndexGroup::SwapIndices(uint32_t positionInGroup1, uint32_t positionInGroup2)
{
    V_ASSERT(positionInGroup1 < m_IndexCount);
    V_ASSERT(positionInGroup2 < m_IndexCount);
    std::swap(m_pIndices[positionInGroup1], m_pIndices[positionInGroup2]);
}

// Inserting 6 at position 1 of 5, 7, 9 copies 5 to slot 0 and 7, 9 to slots 2 and 3, then fills
// slot 1.
void V_ModelIndexGroup::InsertIndex(uint32_t index, uint32_t positionInGroup)
{
    // A position past the end appends rather than writing outside the new array.
    positionInGroup = std::min(positionInGroup, m_IndexCount);
    uint32_t* pIndices = V_NewArray<uint32_t>(m_IndexCount + 1, V_THIS_FILE, __LINE__);
    if (m_pIndices)
    {
        std::copy_n(m_pIndices, positionInGroup, pIndices);
        std::copy(m_pIndices + positionInGroup, m_pIndices + m_IndexCount, pIndices + positionInGroup + 1);
    }
    pIndices[positionInGroup] = index;
    // The old array is freed only now because both copies above read from it.
    V_FreeArray(m_pIndices);
    m_pIndices = pIndices;
    ++m_IndexCount;
}

void V_ModelIndexGroup::RemoveIndex(uint32_t positionInGroup)
{
    if (m_IndexCount == 0)
        return;
    V_ASSERT(positionInGroup < m_IndexCount);
    V_ASSERT(m_pIndices);
    if (positionInGroup >= m_IndexCount || !m_pIndices)
        return;
    // Stays null when the last index is removed, so an empty group holds no array.
    uint32_t* pIndices = nullptr;
    if (m_IndexCount > 1)
    {
        pIndices = V_NewArray<uint32_t>(m_IndexCount - 1, V_THIS_FILE, __LINE__);
        std::copy_n(m_pIndices, positionInGroup, pIndices);
        std::copy(m_pIndices + positionInGroup + 1, m_pIndices + m_IndexCount, pIndices + positionInGroup);
    }
    V_FreeArray(m_pIndices);
    m_pIndices = pIndices;
    --m_IndexCount;
}

bool V_ModelIndexGroup::Write(V_File& file) const
{
    return V_WriteF32(file, kVersion11) && V_WriteU32(file, m_IndexCount) &&
           V_ModelFile::WriteU32s(file, m_pIndices, m_IndexCount) && m_Name.WriteToFile(file) &&
           V_WriteU64(file, m_Flags);
}

bool V_ModelIndexGroup::Read(V_File& file)
{
    Clear();
    float version = 0.0f;
    return V_ReadF32(file, version) && ReadAfterVersion(file, version);
}

bool V_ModelIndexGroup::ReadAfterVersion(V_File& file, float version)
{
    Clear();
    // Written as a negated range so that a NaN version, for which both comparisons are false, is
    // refused too.
    if (!(version >= 1.0f && version <= kVersion11))
        return false;
    uint32_t count = 0;
    if (!V_ReadCount(file, 4, count))
        return false;
    if (count > 0)
    {
        m_pIndices = V_NewArray<uint32_t>(count, V_THIS_FILE, __LINE__);
        // Set together with the array, before the read, so that the count matches the allocation
        // even when the indices turn out to be cut short.
        m_IndexCount = count;
        if (!V_ModelFile::ReadU32s(file, m_pIndices, count))
            return false;
    }
    // A version 1.0 record ends with its indices; name and flags keep the empty values Clear gave
    // them.
    if (version < kVersion11)
        return true;
    return V_ReadStringRecord(file, m_Name) && V_ReadU64(file, m_Flags);
}

bool V_ModelRigidBodyGroup::Write(V_File& file) const
{
    return V_ModelIndexGroup::Write(file) && V_WriteF32(file, kRigidBodyGroupSuffix);
}

bool V_ModelRigidBodyGroup::Read(V_File& file)
{
    float suffix = 0.0f;
    // The suffix is part of the format: a record followed by any other value fails, although the
    // group's fields are filled by then.
    return V_ModelIndexGroup::Read(file) && V_ReadF32(file, suffix) && suffix == kRigidBodyGroupSuffix;
}

bool V_JointGroup::Write(V_File& file) const
{
    return V_WriteF32(file, kJointGroupPrefix) && V_ModelIndexGroup::Write(file);
}

bool V_JointGroup::Read(V_File& file)
{
    Clear();
    float first = 0.0f;
    if (!V_ReadF32(file, first))
        return false;
    // Files older than the prefix start with the bare record, whose version is at most 1.1.
    if (first <= kVersion11)
        return ReadAfterVersion(file, first);
    // After the prefix 2.0 comes a complete record with its own version, so the full reader takes
    // over. Anything else above 1.1, or a NaN, is refused.
    return first == kJointGroupPrefix && V_ModelIndexGroup::Read(file);
}
