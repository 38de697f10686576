/*
 * Loads, saves and edits a skeleton: parallel per-joint arrays for translations, rotations, joint
 * records and depths, plus a list of animations sized by the joint count. Both load functions open
 * the file, drop the old data and hand over to ReadFromFile, which checks each count against the
 * bytes left before it allocates. Joints must be read before animations, because the animation
 * reader needs the joint and root counts. Files of older versions are brought to the current form
 * while loading, and WriteToFile writes only that form. After parents are edited by hand,
 * ComputeJointDepths has to run again to bring the depths up to date.
 */
#include "v_modelsystem/data/V_SkeletonData.h"

#include "v_modelsystem/V_ModelSystem.h"
#include "v_modelsystem/data/V_ModelFileFields.h"

#include "V_Standard/files/V_File.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <cstring>

namespace
{
// Sizes of the 32-bit layouts the memory reports count.
constexpr uint32_t kSkeletonDataSize = 40;
// A fixed number rather than sizeof, so GetMemorySize reports the same figure whatever the pointer
// width of the build.
constexpr uint32_t kJointRecordSize = 40;

// The least a joint record takes: an empty name, 32-bit flags, parent and two values; and an animation record
// with no key frames (a version 4 record ends with its eight-byte tool block).
constexpr uint32_t kJointRecordMinSize = 5 + 4 + 12;
// With 10 joints a version 4 animation takes at least 8 + 4 + 60 = 72 bytes, an older one 5 + 4 +
// 60 = 69. The product is formed in 64 bits so that a huge joint count cannot wrap to a small
// size.
uint64_t AnimationRecordMinSize(float version, uint32_t jointCount)
{
    return (version < 4.0f ? 5 : 8) + 4 + uint64_t{jointCount} * 6;
}
} // namespace

// Only forgets the pointers and frees nothing: on an object that still owns arrays, call Reset
// instead, or the arrays leak.
void V_SkeletonData::Clear()
{
    m_JointCount = 0;
    m_RootJointCount = 0;
    m_AnimationCount = 0;
    m_MaxJointDepth = 0;
    m_pNormalizedTranslations = nullptr;
    m_pOriginalTranslations = nullptr;
    m_pOriginalRotations = nullptr;
    m_pJoints = nullptr;
    m_pJointDepths = nullptr;
    m_pAnimations = nullptr;
}

// Frees the arrays but leaves the counts as they were, so Clear has to follow before the object is
// used again.
void V_SkeletonData::Destroy()
{
    V_FreeArray(m_pNormalizedTranslations);
    V_FreeArray(m_pOriginalTranslations);
    V_FreeArray(m_pOriginalRotations);
    V_FreeArray(m_pJoints);
    V_FreeArray(m_pJointDepths);
    V_FreeArray(m_pAnimations);
}

void V_SkeletonData::Reset()
{
    Destroy();
    Clear();
}

bool V_SkeletonData::LoadFromFile(const char16_t* path)
{
    V_File file;
    // A file that cannot be opened leaves the present skeleton untouched. Once it is open the old
    // data is gone, and a failed read ends with an empty skeleton.
    if (!file.OpenForRead(path))
        return false;
    Reset();
    const bool read = ReadFromFile(file);
    if (!read)
        Reset();
    file.Close();
    return read;
}

bool V_SkeletonData::LoadFromArchive(uint32_t resourceID, V_ListNode<V_ArkNode*>* hArchive)
{
    V_ASSERT(hArchive);
    V_File file;
    // A null archive node is refused before the open, again without touching the present data.
    if (!hArchive || !file.OpenInArchive(resourceID, hArchive))
        return false;
    Reset();
    const bool read = ReadFromFile(file);
    if (!read)
        Reset();
    file.Close();
    return read;
}

// Reads in file order: header, counts, three arrays, joints, animations. Called directly, a
// failure up to the first size check keeps the old data, while a later one leaves a partly filled
// object that the caller must Reset, as the load functions do.
bool V_SkeletonData::ReadFromFile(V_File& file)
{
    V_FileHeader header;
    if (!header.ReadFromFile(file) || !header.IsType(V_SKELETON_FILE_TAG))
        return false;
    const float version = header.GetVersion();

    uint32_t jointCount = 0;
    uint32_t legacyCount = 0;
    uint32_t animationCount = 0;
    // A skeleton without joints is not accepted from a file, even though WriteToFile can write
    // one.
    if (!V_ReadU32(file, jointCount) || jointCount == 0)
        return false;
    // Before version 1.1 an extra count stands between the joint count and the animation count.
    if (version < 1.1f && !V_ReadU32(file, legacyCount))
        return false;
    if (!V_ReadU32(file, animationCount))
        return false;
    // The old extra block is checked and passed over: one word that must be zero, then four bytes
    // per entry, so a count of 3 skips 12 bytes.
    if (version < 1.1f)
    {
        uint32_t legacyWord = 0;
        if (!V_ReadU32(file, legacyWord) || legacyWord != 0 || !V_ModelFile::HasBytes(file, legacyCount, 4) ||
            !file.Skip(int64_t{4} * legacyCount))
            return false;
    }
    // Each joint needs 16 bytes in each of the three arrays (48) and at least 21 for its record,
    // 69 in all: 100 joints need 6900 bytes still in the file.
    if (!V_ModelFile::HasBytes(file, jointCount, 48 + kJointRecordMinSize))
        return false;

    // ReadJoints counts roots upwards from the present value, so the root count must be zero here
    // even when the caller did no reset.
    Reset();
    m_JointCount = jointCount;
    m_pNormalizedTranslations = V_NewArray<V_Vector>(jointCount, V_THIS_FILE, __LINE__);
    m_pOriginalTranslations = V_NewArray<V_Vector>(jointCount, V_THIS_FILE, __LINE__);
    m_pOriginalRotations = V_NewArray<V_Quat>(jointCount, V_THIS_FILE, __LINE__);
    if (!V_ModelFile::ReadVectors(file, m_pNormalizedTranslations, jointCount) ||
        !V_ModelFile::ReadVectors(file, m_pOriginalTranslations, jointCount) ||
        !V_ModelFile::ReadQuats(file, m_pOriginalRotations, jointCount) || !ReadJoints(file, version))
        return false;
    // Needs the parent indices that ReadJoints has just filled in.
    ComputeJointDepths();
    // Runs before the animations are read and changes only the rest pose arrays.
    if (version < 2.0f)
        ConvertOldRoots();

    if (animationCount > 0)
    {
        // This check has to wait until here, because the joint data before it has variable length
        // and used up part of the file.
        if (!V_ModelFile::HasBytes(file, animationCount, AnimationRecordMinSize(version, jointCount)))
            return false;
        m_AnimationCount = animationCount;
        m_pAnimations = V_NewArray<V_SkeletonDataAnimation>(animationCount, V_THIS_FILE, __LINE__);
        for (uint32_t i = 0; i < animationCount; ++i)
            if (!m_pAnimations[i].ReadFromFile(file, version, m_JointCount, m_RootJointCount))
                return false;
    }
    return true;
}

// Fills the joint records and counts the roots. A parent must have a lower index than its child:
// joint 3 may name 0, 1, 2 or -1 for none, while 3 or -2 fails the read. Loaded skeletons can
// therefore be walked in index order with parents first.
bool V_SkeletonData::ReadJoints(V_File& file, float version)
{
    m_pJoints = V_NewArray<V_SkeletonJoint>(m_JointCount, V_THIS_FILE, __LINE__);
    for (uint32_t joint = 0; joint < m_JointCount; ++joint)
    {
        V_SkeletonJoint& record = m_pJoints[joint];
        if (!V_ReadStringRecord(file, record.m_Name))
            return false;
        // Flags are 64 bits wide from version 3 on; older files hold 32 bits, and the upper half
        // becomes zero.
        if (version >= 3.0f)
        {
            if (!V_ReadU64(file, record.m_Flags))
                return false;
        }
        else
        {
            uint32_t flags = 0;
            if (!V_ReadU32(file, flags))
                return false;
            record.m_Flags = flags;
        }
        if (!V_ReadI32(file, record.m_ParentIndex) || !V_ReadU32(file, record.m_UserValue1) ||
            !V_ReadU32(file, record.m_UserValue2))
            return false;
        // A parent after its child (or the joint itself) would let a parent chain run in a circle.
        if (record.m_ParentIndex == -1)
            ++m_RootJointCount;
        else if (record.m_ParentIndex < 0 || static_cast<uint32_t>(record.m_ParentIndex) >= joint)
            return false;
    }
    return true;
}

// Files before version 2 place the further roots relative to joint 0; this folds joint 0's
// transform into them so that each stands on its own. Joints 1 up to the root count are taken to
// be those roots. Joint 0 itself never changes, so every root is combined with the same base.
void V_SkeletonData::ConvertOldRoots()
{
    for (uint32_t root = 1; root < m_RootJointCount && root < m_JointCount; ++root)
    {
        // Normalized translations are only added, without rotation: joint 0 at (0, 10, 0) and a
        // root at (2, 0, 0) give (2, 10, 0).
        m_pNormalizedTranslations[root] += m_pNormalizedTranslations[0];
        V_Matrix p;
        V_Matrix q;
        p.SetRotationAndTranslation(m_pOriginalRotations[root], m_pOriginalTranslations[root]);
        q.SetRotationAndTranslation(m_pOriginalRotations[0], m_pOriginalTranslations[0]);
        // The root's own matrix stands on the left and joint 0's on the right; swapping them would
        // give another pose once rotations are involved.
        p.Multiply(p, q);
        p.GetRotation(m_pOriginalRotations[root]);
        // Kept aside and put back after GetTranslation fills the vector, so that the conversion
        // changes x, y and z only.
        const float w = m_pOriginalTranslations[root].w;
        p.GetTranslation(m_pOriginalTranslations[root]);
        m_pOriginalTranslations[root].w = w;
    }
}

// The order of fields must match ReadFromFile for the current version; the old extra count and
// block are not written.
bool V_SkeletonData::WriteToFile(V_File& file) const
{
    V_FileHeader header;
    header.Set(V_SKELETON_FILE_TAG, V_SKELETON_FILE_VERSION);
    if (!header.WriteToFile(file) || !V_WriteU32(file, m_JointCount) || !V_WriteU32(file, m_AnimationCount))
        return false;
    if (m_JointCount &&
        (!V_ModelFile::WriteVectors(file, m_pNormalizedTranslations, m_JointCount) ||
         !V_ModelFile::WriteVectors(file, m_pOriginalTranslations, m_JointCount) ||
         !V_ModelFile::WriteQuats(file, m_pOriginalRotations, m_JointCount)))
        return false;
    for (uint32_t joint = 0; joint < m_JointCount; ++joint)
    {
        const V_SkeletonJoint& record = m_pJoints[joint];
        // The flags go out low half first, which gives the same bytes as the little-endian 64-bit
        // value ReadJoints expects: 0x0000000100000002 is written as 2, then 1.
        if (!record.m_Name.WriteToFile(file) || !V_WriteU32(file, static_cast<uint32_t>(record.m_Flags)) ||
            !V_WriteU32(file, static_cast<uint32_t>(record.m_Flags >> 32)) ||
            !V_WriteI32(file, record.m_ParentIndex) || !V_WriteU32(file, record.m_UserValue1) ||
            !V_WriteU32(file, record.m_UserValue2))
            return false;
    }
    for (uint32_t i = 0; i < m_AnimationCount; ++i)
        if (!m_pAnimations[i].WriteToFile(file, m_JointCount))
            return false;
    return true;
}

bool V_SkeletonData::SaveToFile(const char16_t* path) const
{
    V_File file;
    if (!file.OpenForWrite(path, false, false))
        return false;
    if (!WriteToFile(file))
    {
        // Must come before Close, so that the incomplete output is given up rather than finished.
        file.AbandonWriting();
        file.Close();
        return false;
    }
    // Success is reported only when closing succeeds as well.
    return file.Close();
}

// The range is only asserted and a reference has no way to say "none", so callers must pass an
// index below the joint count.
V_SkeletonJoint& V_SkeletonData::GetJoint(uint32_t jointIndex)
{
    V_ASSERT(jointIndex < m_JointCount);
    return m_pJoints[jointIndex];
}

const V_SkeletonJoint& V_SkeletonData::GetJoint(uint32_t jointIndex) const
{
    V_ASSERT(jointIndex < m_JointCount);
    return m_pJoints[jointIndex];
}

V_SkeletonDataAnimation& V_SkeletonData::GetAnimation(uint32_t animationIndex)
{
    V_ASSERT(animationIndex < m_AnimationCount);
    return m_pAnimations[animationIndex];
}

const V_SkeletonDataAnimation& V_SkeletonData::GetAnimation(uint32_t animationIndex) const
{
    V_ASSERT(animationIndex < m_AnimationCount);
    return m_pAnimations[animationIndex];
}

// An index out of range leaves the output string as it was.
void V_SkeletonData::GetJointName(uint32_t jointIndex, V_String& out) const
{
    V_ASSERT(jointIndex < m_JointCount);
    if (jointIndex < m_JointCount)
        out = m_pJoints[jointIndex].m_Name;
}

// Searches in index order, so the first of several joints with one name wins; V_MAX_ULONG means
// not found.
uint32_t V_SkeletonData::FindJoint(const V_String& name) const
{
    for (uint32_t joint = 0; joint < m_JointCount; ++joint)
        if (m_pJoints[joint].m_Name.IsEqual(name))
            return joint;
    return V_MAX_ULONG;
}

uint32_t V_SkeletonData::FindAnimation(uint32_t value1, uint32_t value2) const
{
    // The animation reader may skip the tool values when they are not kept, so without this
    // setting there is nothing meaningful to compare.
    if (!g_KeepModelToolData)
        return V_MAX_ULONG;
    for (uint32_t i = 0; i < m_AnimationCount; ++i)
        if (m_pAnimations[i].GetToolValue1() == value1 && m_pAnimations[i].GetToolValue2() == value2)
            return i;
    return V_MAX_ULONG;
}

// Sums over all animations; the outputs are set to zero first, so what the caller had in them does
// not count.
void V_SkeletonData::GetKeyFrameCounts(uint32_t& translationTotal, uint32_t& rotationTotal) const
{
    translationTotal = 0;
    rotationTotal = 0;
    for (uint32_t i = 0; i < m_AnimationCount; ++i)
    {
        uint32_t translations = 0;
        uint32_t rotations = 0;
        m_pAnimations[i].GetKeyFrameCounts(m_JointCount, translations, rotations);
        translationTotal += translations;
        rotationTotal += rotations;
    }
}

uint32_t V_SkeletonData::GetMemorySize() const
{
    uint32_t size = kSkeletonDataSize;
    if (m_pNormalizedTranslations)
        size += 16 * m_JointCount;
    if (m_pOriginalTranslations)
        size += 16 * m_JointCount;
    if (m_pOriginalRotations)
        size += 16 * m_JointCount;
    // The added 4 is the joint's entry in the depth array. Two joints with all three arrays and no
    // animations come to 40 + 96 + 88 = 224 bytes.
    size += m_JointCount * (kJointRecordSize + 4);
    for (uint32_t i = 0; i < m_AnimationCount; ++i)
        size += m_pAnimations[i].GetMemorySize(m_JointCount, m_RootJointCount);
    return size;
}

void V_SkeletonData::SetNormalizedTranslation(uint32_t joint, const V_Vector& translation)
{
    V_ASSERT(m_pNormalizedTranslations);
    V_ASSERT(joint < m_JointCount);
    if (m_pNormalizedTranslations && joint < m_JointCount)
        m_pNormalizedTranslations[joint] = translation;
}

void V_SkeletonData::SetOriginalTranslation(uint32_t joint, const V_Vector& translation)
{
    V_ASSERT(m_pOriginalTranslations);
    V_ASSERT(joint < m_JointCount);
    if (m_pOriginalTranslations && joint < m_JointCount)
        m_pOriginalTranslations[joint] = translation;
}

void V_SkeletonData::SetAnimationTranslation(uint32_t joint, uint32_t animation, uint32_t frame,
                                             const V_Vector& translation)
{
    V_ASSERT(joint < m_JointCount);
    V_ASSERT(animation < m_AnimationCount);
    V_ASSERT(m_pAnimations);
    // Nothing is stored unless joint, animation and frame all exist; the checks go from the
    // outside in because each lookup depends on the one before.
    if (joint >= m_JointCount || animation >= m_AnimationCount || !m_pAnimations)
        return;
    V_JointDataAnimation* pJointData = m_pAnimations[animation].GetJointData(joint);
    V_ASSERT(pJointData);
    if (!pJointData)
        return;
    const V_Vector* pTranslations = pJointData->GetTranslations();
    V_ASSERT(pTranslations);
    V_ASSERT(frame < pJointData->GetFrameCount());
    if (pTranslations && frame < pJointData->GetFrameCount())
        pJointData->SetTranslation(frame, translation);
}

// Copies one vector per joint, so the joint count must be set first and the source must hold that
// many. Returns the bytes copied: 80 for 5 joints.
uint32_t V_SkeletonData::SetNormalizedTranslations(const V_Vector* values)
{
    std::memcpy(static_cast<void*>(m_pNormalizedTranslations), values, sizeof(V_Vector) * m_JointCount);
    return 16 * m_JointCount;
}

uint32_t V_SkeletonData::SetOriginalTranslations(const V_Vector* values)
{
    std::memcpy(static_cast<void*>(m_pOriginalTranslations), values, sizeof(V_Vector) * m_JointCount);
    return 16 * m_JointCount;
}

uint32_t V_SkeletonData::SetOriginalRotations(const V_Quat* values)
{
    std::memcpy(static_cast<void*>(m_pOriginalRotations), values, sizeof(V_Quat) * m_JointCount);
    return 16 * m_JointCount;
}

// Existing joint data is discarded, not carried over, even when the count stays the same. Fill in
// the parents afterwards and then call ComputeJointDepths.
void V_SkeletonData::SetJointCount(uint32_t count)
{
    m_JointCount = count;
    V_FreeArray(m_pJoints);
    V_FreeArray(m_pNormalizedTranslations);
    V_FreeArray(m_pOriginalTranslations);
    V_FreeArray(m_pOriginalRotations);
    if (count == 0)
        return;
    m_pJoints = V_NewArray<V_SkeletonJoint>(count, V_THIS_FILE, __LINE__);
    m_pNormalizedTranslations = V_NewArray<V_Vector>(count, V_THIS_FILE, __LINE__);
    m_pOriginalTranslations = V_NewArray<V_Vector>(count, V_THIS_FILE, __LINE__);
    m_pOriginalRotations = V_NewArray<V_Quat>(count, V_THIS_FILE, __LINE__);
}

// Replaces all animations with new ones; none of the old ones survive a change of count.
void V_SkeletonData::SetAnimationCount(uint32_t count)
{
    m_AnimationCount = count;
    V_FreeArray(m_pAnimations);
    if (count)
        m_pAnimations = V_NewArray<V_SkeletonDataAnimation>(count, V_THIS_FILE, __LINE__);
}

// A joint's depth is the number of parents above it: parents -1, 0, 1, 0 give depths 0, 1, 2, 1
// and the result 2.
uint32_t V_SkeletonData::ComputeJointDepths()
{
    V_FreeArray(m_pJointDepths);
    m_MaxJointDepth = 0;
    if (m_JointCount == 0)
        return 0;
    V_ASSERT(m_pJoints);
    m_pJointDepths = V_NewArray<uint32_t>(m_JointCount, V_THIS_FILE, __LINE__);
    for (uint32_t joint = 0; joint < m_JointCount; ++joint)
    {
        // Edited joints may name any parent: a chain longer than the joint count is a circle and ends there.
        uint32_t depth = 0;
        int32_t parent = m_pJoints[joint].m_ParentIndex;
        // A proper chain has at most joint count - 1 steps. Two joints that name each other stop
        // at depth 2, and a parent outside the array ends the chain like -1 does.
        while (parent >= 0 && static_cast<uint32_t>(parent) < m_JointCount && depth < m_JointCount)
        {
            ++depth;
            parent = m_pJoints[parent].m_ParentIndex;
        }
        m_pJointDepths[joint] = depth;
        if (depth > m_MaxJointDepth)
            m_MaxJointDepth = depth;
    }
    return m_MaxJointDepth;
}
