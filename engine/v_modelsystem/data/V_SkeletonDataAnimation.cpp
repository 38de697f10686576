/*
 * Holds the key frames of one skeleton animation and reads, writes, samples and measures them. The
 * per-joint class owns parallel arrays of alphas, translations and rotations that share one frame
 * count; the animation class owns an array of those, one for each joint, with the roots first.
 * Loading resets the object, reads the joints, folds root 0 into the other roots for old files,
 * and only then derives the net motion from the first and last key of each root. The joint count
 * is not stored here, so callers pass the same count that the array was made with.
 */
#include "v_modelsystem/data/V_SkeletonDataAnimation.h"

#include "v_modelsystem/V_ModelSystem.h"
#include "v_modelsystem/data/V_ModelFileFields.h"
#include "v_modelsystem/instance/V_ModelKeyFrameTimer.h"

#include "V_Standard/files/V_File.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <cmath>
#include <cstring>

namespace
{
// Sizes of the 32-bit layouts the memory reports count.
constexpr uint32_t kJointDataAnimationSize = 20;
constexpr uint32_t kSkeletonDataAnimationSize = 168;
// Three 4-byte tool values; the name is added separately through its own memory usage.
constexpr uint32_t kSkeletonToolValuesSize = 12;
// Net motion smaller than this is taken for none.
constexpr float kNetTranslationThreshold = 0.01f;
// The least a joint-data record takes: the frame count and both flags.
constexpr uint32_t kAnimationJointRecordMinSize = 6;

// Source and line come from the caller, so the allocation is labelled with the place that asked
// for it and not with this helper.
V_Vector* NewTranslations(uint32_t count, const char16_t* source, int32_t line)
{
    return V_NewArray<V_Vector>(count, source, line);
}

V_Quat* NewRotations(uint32_t count, const char16_t* source, int32_t line)
{
    return V_NewArray<V_Quat>(count, source, line);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// V_JointDataAnimation

void V_JointDataAnimation::Clear()
{
    // Overwrites the pointers without freeing them, so arrays still owned must go through Destroy
    // first, as Reset does.
    m_FrameCount = 0;
    m_FrameAlpha = 0.0f;
    m_pFrameAlphas = nullptr;
    m_pTranslations = nullptr;
    m_pRotations = nullptr;
}

void V_JointDataAnimation::Destroy()
{
    V_FreeArray(m_pFrameAlphas);
    V_FreeArray(m_pTranslations);
    V_FreeArray(m_pRotations);
}

void V_JointDataAnimation::Reset()
{
    Destroy();
    Clear();
}

void V_JointDataAnimation::Init(uint32_t frameCount)
{
    Reset();
    // Must follow Reset, which zeroes the count. The pose arrays are left unallocated here; they
    // are made when values are first set or read, so a joint can have translations, rotations,
    // both or neither.
    m_FrameCount = frameCount;
    // A single key keeps its alpha in m_FrameAlpha and needs no array. Code that touches alphas
    // has to make the same split on the frame count.
    if (frameCount > 1)
        m_pFrameAlphas = V_NewArray<float>(frameCount, V_THIS_FILE, __LINE__);
}

void V_JointDataAnimation::SetFrameAlphas(const float* values)
{
    if (m_FrameCount == 1)
        m_FrameAlpha = values[0];
    else if (m_FrameCount > 1)
        std::memcpy(m_pFrameAlphas, values, sizeof(float) * m_FrameCount);
}

void V_JointDataAnimation::SetFrameAlpha(uint32_t frameIndex, float alpha)
{
    V_ASSERT(frameIndex < m_FrameCount);
    if (frameIndex >= m_FrameCount)
        return;
    // The range check above has ruled out zero frames, so this branch means exactly one.
    if (m_FrameCount <= 1)
        m_FrameAlpha = alpha;
    else
        m_pFrameAlphas[frameIndex] = alpha;
}

uint32_t V_JointDataAnimation::SetTranslations(const V_Vector* values)
{
    // Null removes the whole track, after which sampling leaves the translation output alone.
    if (!values)
    {
        V_FreeArray(m_pTranslations);
        return 0;
    }
    // An existing array is reused, since its length matches m_FrameCount until Init or Reset
    // changes both. The source must hold m_FrameCount values.
    if (!m_pTranslations && m_FrameCount)
        m_pTranslations = NewTranslations(m_FrameCount, V_THIS_FILE, __LINE__);
    std::memcpy(static_cast<void*>(m_pTranslations), values, sizeof(V_Vector) * m_FrameCount);
    // Returns the bytes copied at 16 for each vector, so 10 frames give 160.
    return 16 * m_FrameCount;
}

void V_JointDataAnimation::SetRotations(const V_Quat* values)
{
    if (!values)
    {
        V_FreeArray(m_pRotations);
        return;
    }
    if (!m_pRotations && m_FrameCount)
        m_pRotations = NewRotations(m_FrameCount, V_THIS_FILE, __LINE__);
    std::memcpy(static_cast<void*>(m_pRotations), values, sizeof(V_Quat) * m_FrameCount);
}

void V_JointDataAnimation::SetTranslation(uint32_t frameIndex, const V_Vector& translation)
{
    V_ASSERT(frameIndex < m_FrameCount);
    // Without a translation array the value is dropped; a single key never creates the track.
    if (frameIndex < m_FrameCount && m_pTranslations)
        m_pTranslations[frameIndex] = translation;
}

void V_JointDataAnimation::SetRotation(uint32_t frameIndex, const V_Quat& rotation)
{
    V_ASSERT(frameIndex < m_FrameCount);
    if (frameIndex < m_FrameCount && m_pRotations)
        m_pRotations[frameIndex] = rotation;
}

void V_JointDataAnimation::GetKeyFrameCounts(uint32_t& translationCount, uint32_t& rotationCount) const
{
    // Both totals are the shared frame count, whether or not the matching array exists.
    translationCount = m_FrameCount;
    rotationCount = m_FrameCount;
}

uint32_t V_JointDataAnimation::GetMemorySize() const
{
    // For example, 10 frames with both tracks count 20 + 40 + 160 + 160 = 380 bytes. A lone alpha
    // lies inside the fixed 20.
    uint32_t size = kJointDataAnimationSize;
    if (m_FrameCount > 1 && m_pFrameAlphas)
        size += 4 * m_FrameCount;
    if (m_pTranslations)
        size += 16 * m_FrameCount;
    if (m_pRotations)
        size += 16 * m_FrameCount;
    return size;
}

void V_JointDataAnimation::Sample(float alpha, float length, V_Vector& translation, V_Quat& rotation, bool fast) const
{
    // The outputs stay untouched here, and a missing track leaves its own output untouched below,
    // so the caller should fill both with a default pose first.
    if ((!m_pTranslations && !m_pRotations) || m_FrameCount == 0)
        return;
    V_ModelKeyFrameTimer timer;
    timer.SetFrameData(m_FrameCount, length, GetFrameAlphas());
    // The timer needs the frame data before it can turn the alpha into two neighbouring keys and a
    // blend factor. With a factor of 0.25 the translation is three quarters of key p and one
    // quarter of key q.
    timer.SetAlphaAndTime(0, alpha, true);
    const uint32_t p = timer.m_PrecedingKeyFrame;
    const uint32_t q = timer.m_FollowingKeyFrame;
    const float k = timer.m_KeyFrameAlpha;
    if (m_pTranslations)
        V_Vector::Lerp(m_pTranslations[p], m_pTranslations[q], k, translation);
    if (m_pRotations)
    {
        if (fast)
            V_Quat::SlerpFast(m_pRotations[p], m_pRotations[q], k, rotation);
        else
            V_Quat::Slerp(m_pRotations[p], m_pRotations[q], k, rotation);
    }
}

bool V_JointDataAnimation::ReadFromFile(V_File& file)
{
    Reset();
    uint32_t frameCount = 0;
    uint8_t hasTranslations = 0;
    uint8_t hasRotations = 0;
    if (!V_ReadU32(file, frameCount) || !V_ReadU8(file, hasTranslations) || !V_ReadU8(file, hasRotations))
        return false;
    // An empty joint ends after its 6-byte header; the flags have no data behind them and the
    // object stays reset.
    if (frameCount == 0)
        return true;
    // Each frame takes 4 bytes of alpha plus 16 for each track present, so 10 frames with both
    // tracks need 360 bytes. Asking for them before Init makes a damaged count fail before
    // anything is allocated from it.
    const uint64_t bytesEach = 4 + (hasTranslations ? 16 : 0) + (hasRotations ? 16 : 0);
    if (!V_ModelFile::HasBytes(file, frameCount, bytesEach))
        return false;
    Init(frameCount);
    float* alphas = frameCount > 1 ? m_pFrameAlphas : &m_FrameAlpha;
    // Alphas out of order fail the load, because finding the neighbouring keys depends on their
    // order. A failed read leaves the partly filled arrays in place until the next Reset.
    if (!V_ModelFile::ReadFloats(file, alphas, frameCount) || !V_ModelFile::AreAlphasAscending(alphas, frameCount))
        return false;
    if (hasTranslations)
    {
        m_pTranslations = NewTranslations(frameCount, V_THIS_FILE, __LINE__);
        if (!V_ModelFile::ReadVectors(file, m_pTranslations, frameCount))
            return false;
    }
    if (hasRotations)
    {
        m_pRotations = NewRotations(frameCount, V_THIS_FILE, __LINE__);
        if (!V_ModelFile::ReadQuats(file, m_pRotations, frameCount))
            return false;
    }
    return true;
}

bool V_JointDataAnimation::WriteToFile(V_File& file) const
{
    // The flags come from which arrays exist, and the order here must match ReadFromFile: count,
    // two flags, alphas, translations, rotations.
    if (!V_WriteU32(file, m_FrameCount) || !V_WriteU8(file, m_pTranslations ? 1 : 0) ||
        !V_WriteU8(file, m_pRotations ? 1 : 0))
        return false;
    if (m_FrameCount == 0)
        return true;
    return V_ModelFile::WriteFloats(file, GetFrameAlphas(), m_FrameCount) &&
           (!m_pTranslations || V_ModelFile::WriteVectors(file, m_pTranslations, m_FrameCount)) &&
           (!m_pRotations || V_ModelFile::WriteQuats(file, m_pRotations, m_FrameCount));
}

// Replaces each frame's pose with its product with the other joint's pose at the same index. The
// alphas are not compared or changed. With 5 frames here and 3 in the other joint, frames 3 and 4
// use the other's frame 2.
void V_JointDataAnimation::ConcatenateWith(const V_JointDataAnimation& other)
{
    if (m_FrameCount == 0)
        return;
    V_Vector* translations = NewTranslations(m_FrameCount, V_THIS_FILE, __LINE__);
    V_Quat* rotations = NewRotations(m_FrameCount, V_THIS_FILE, __LINE__);
    // Declared outside the loop so that the last pose carries over to later frames.
    V_Matrix q;
    for (uint32_t frame = 0; frame < m_FrameCount; ++frame)
    {
        // Frames pair by index; past the end of root 0's key frames its last pose stands.
        if (frame < other.m_FrameCount)
        {
            if (other.m_pRotations)
                q.SetRotation(other.m_pRotations[frame]);
            if (other.m_pTranslations)
                q.SetTranslation(other.m_pTranslations[frame]);
        }
        V_Matrix p;
        if (m_pRotations)
            p.SetRotation(m_pRotations[frame]);
        if (m_pTranslations)
            p.SetTranslation(m_pTranslations[frame]);
        // The joint's own transform is the first operand; matrix products do not commute, so
        // swapping the two changes the result.
        p.Multiply(p, q);
        p.GetRotation(rotations[frame]);
        p.GetTranslation(translations[frame]);
    }
    // The old arrays are read throughout the loop and can only be freed now. The joint ends up
    // with both tracks even if it had one or none.
    V_FreeArray(m_pTranslations);
    V_FreeArray(m_pRotations);
    m_pTranslations = translations;
    m_pRotations = rotations;
}

// ---------------------------------------------------------------------------------------------------------------
// V_SkeletonDataAnimation

V_SkeletonAnimationToolData* V_SkeletonDataAnimation::NewToolData()
{
    return V_NewObject<V_SkeletonAnimationToolData>(V_THIS_FILE, __LINE__);
}

V_SkeletonDataAnimation::V_SkeletonDataAnimation()
{
    // Whether tool data is kept is decided once, at construction. Clear leaves this pointer alone,
    // so it has to be set here.
    m_pToolData = g_KeepModelToolData ? NewToolData() : nullptr;
    m_pNetTranslation = nullptr;
    m_pNetRotation = nullptr;
    m_pJointDataAnimation = nullptr;
    m_pHasNetTranslation = nullptr;
    m_pHasNetRotation = nullptr;
    Clear();
}

V_SkeletonDataAnimation::~V_SkeletonDataAnimation()
{
    V_DeleteObject(m_pToolData);
    FreeArrays();
}

void V_SkeletonDataAnimation::Clear()
{
    // Drops the array pointers without freeing them; FreeArrays has to run first when they own
    // memory.
    m_Length = 0.0f;
    m_RootJointCount = 0;
    m_pNetTranslation = nullptr;
    m_pNetRotation = nullptr;
    m_pJointDataAnimation = nullptr;
    m_HasNetTranslationBits = 0;
    m_HasNetRotationBits = 0;
    m_pHasNetTranslation = nullptr;
    m_pHasNetRotation = nullptr;
    m_NetTransform.SetIdentity();
    m_InverseNetTransform.SetIdentity();
}

void V_SkeletonDataAnimation::FreeArrays()
{
    V_FreeArray(m_pJointDataAnimation);
    V_FreeArray(m_pHasNetTranslation);
    V_FreeArray(m_pHasNetRotation);
    V_FreeArray(m_pNetTranslation);
    V_FreeArray(m_pNetRotation);
}

void V_SkeletonDataAnimation::Reset()
{
    // Replacing the object returns the name and values to their defaults. An animation built
    // without tool data stays without it.
    if (m_pToolData)
    {
        V_DeleteObject(m_pToolData);
        m_pToolData = NewToolData();
    }
    FreeArrays();
    Clear();
}

void V_SkeletonDataAnimation::SetJointCount(uint32_t count)
{
    // Existing key frames are discarded, not carried over, and the net motion is not recomputed.
    // The count is not remembered either.
    V_FreeArray(m_pJointDataAnimation);
    if (count)
        m_pJointDataAnimation = V_NewArray<V_JointDataAnimation>(count, V_THIS_FILE, __LINE__);
}

bool V_SkeletonDataAnimation::ReadFromFile(V_File& file, float version, uint32_t jointCount, uint32_t rootCount)
{
    Reset();
    // Set after Reset, which zeroes it; ComputeNetMotion sizes its arrays by it.
    m_RootJointCount = rootCount;
    // Before version 4 the name came first, as a plain string. It must be read even when no tool
    // data is kept, so that the file position reaches the length; the local string then takes it.
    if (version < 4.0f)
    {
        V_String name;
        if (!V_ReadStringRecord(file, m_pToolData ? m_pToolData->m_Name : name))
            return false;
    }
    if (!V_ReadF32(file, m_Length))
        return false;
    if (jointCount > 0)
    {
        // Checks the smallest possible size of all the records before allocating one object per
        // joint.
        if (!V_ModelFile::HasBytes(file, jointCount, kAnimationJointRecordMinSize))
            return false;
        m_pJointDataAnimation = V_NewArray<V_JointDataAnimation>(jointCount, V_THIS_FILE, __LINE__);
        for (uint32_t joint = 0; joint < jointCount; ++joint)
            if (!m_pJointDataAnimation[joint].ReadFromFile(file))
                return false;
    }
    // From version 4 the name and tool values sit in a block after the joints.
    if (version >= 4.0f && !V_ModelFile::ReadToolBlock(file, m_pToolData))
        return false;
    // Files before version 2 need root 0's motion combined into the other roots. The loop starts
    // at 1 so that root 0 stays unchanged as the source, and it must finish before the net motion
    // is taken from the root keys.
    if (version < 2.0f && m_pJointDataAnimation)
        for (uint32_t root = 1; root < m_RootJointCount && root < jointCount; ++root)
            m_pJointDataAnimation[root].ConcatenateWith(m_pJointDataAnimation[0]);
    ComputeNetMotion();
    return true;
}

bool V_SkeletonDataAnimation::WriteToFile(V_File& file, uint32_t jointCount) const
{
    if (!V_WriteF32(file, m_Length))
        return false;
    for (uint32_t joint = 0; joint < jointCount; ++joint)
    {
        // Without joint data an empty record is still written for each joint, since the reader
        // expects exactly jointCount of them.
        if (m_pJointDataAnimation)
        {
            if (!m_pJointDataAnimation[joint].WriteToFile(file))
                return false;
        }
        else if (!V_JointDataAnimation().WriteToFile(file))
            return false;
    }
    return WriteToolBlock(file);
}

bool V_SkeletonDataAnimation::WriteToolBlock(V_File& file) const
{
    // A block size of zero, as two 32-bit halves, stands for no tool data.
    if (!m_pToolData)
        return V_WriteU32(file, 0) && V_WriteU32(file, 0);
    // The size is not known until the name is written, so two zeros hold its place and are
    // overwritten afterwards.
    int64_t sizePosition = 0;
    if (!file.GetPosition(sizePosition) || !V_WriteU32(file, 0) || !V_WriteU32(file, 0) ||
        !m_pToolData->m_Name.WriteToFile(file) || !V_WriteU32(file, m_pToolData->m_ToolValue1) ||
        !V_WriteU32(file, m_pToolData->m_ToolValue2) || !V_WriteU32(file, m_pToolData->m_ToolValue3))
        return false;
    int64_t end = 0;
    if (!file.GetPosition(end))
        return false;
    // The 8 bytes of the size field are not counted: a block from 100 to 130 stores 22. The low
    // half is written first, and the last seek returns to the end so that later writes do not
    // overwrite the block.
    const uint64_t size = static_cast<uint64_t>(end - sizePosition - 8);
    return file.Seek(sizePosition) && V_WriteU32(file, static_cast<uint32_t>(size)) &&
           V_WriteU32(file, static_cast<uint32_t>(size >> 32)) && file.Seek(end);
}

void V_SkeletonDataAnimation::SetNetFlag(uint32_t& bits, uint8_t* pFlags, uint32_t root)
{
    // The bit form only has room for roots 0 to 31; larger counts need the byte arrays.
    if (pFlags)
        pFlags[root] = 1;
    else
        bits |= 1u << root;
}

// Derives how far each root moves and turns between its first and last key. The results are a
// cache: after changing root key frames, run it again or the getters return old values.
void V_SkeletonDataAnimation::ComputeNetMotion()
{
    V_ASSERT(m_pJointDataAnimation);
    V_FreeArray(m_pHasNetTranslation);
    V_FreeArray(m_pHasNetRotation);
    V_FreeArray(m_pNetTranslation);
    V_FreeArray(m_pNetRotation);
    m_HasNetTranslationBits = 0;
    m_HasNetRotationBits = 0;
    m_NetTransform.SetIdentity();
    m_InverseNetTransform.SetIdentity();
    if (!m_pJointDataAnimation || m_RootJointCount == 0)
        return;
    if (UsesFlagArrays())
    {
        m_pHasNetTranslation = V_NewArray<uint8_t>(m_RootJointCount, V_THIS_FILE, __LINE__);
        m_pHasNetRotation = V_NewArray<uint8_t>(m_RootJointCount, V_THIS_FILE, __LINE__);
    }
    m_pNetTranslation = NewTranslations(m_RootJointCount, V_THIS_FILE, __LINE__);
    m_pNetRotation = NewRotations(m_RootJointCount, V_THIS_FILE, __LINE__);
    for (uint32_t root = 0; root < m_RootJointCount; ++root)
    {
        const V_JointDataAnimation& joint = m_pJointDataAnimation[root];
        // Wraps around for a joint with no frames, but the check below skips that joint before the
        // index is used.
        const uint32_t last = joint.GetFrameCount() - 1;
        if (joint.GetFrameCount() < 2)
            continue;
        if (const V_Vector* translations = joint.GetTranslations())
        {
            const V_Vector difference = translations[last] - translations[0];
            V_Vector net;
            bool any = false;
            const float* in = &difference.x;
            float* out = &net.x;
            // Walks x, y and z as consecutive floats and judges each axis alone. A difference of
            // 0.5, 0.004 and -0.02 keeps x and z and drops y, which stops small drift from
            // counting as motion.
            for (int axis = 0; axis < 3; ++axis)
                if (std::fabs(in[axis]) >= kNetTranslationThreshold)
                {
                    out[axis] = in[axis];
                    any = true;
                }
            m_pNetTranslation[root] = net;
            if (any)
                SetNetFlag(m_HasNetTranslationBits, m_pHasNetTranslation, root);
        }
        if (const V_Quat* rotations = joint.GetRotations())
            if (rotations[last] != rotations[0])
            {
                V_Quat net = rotations[last];
                // For unit quaternions the conjugate is the inverse, so this takes the first key's
                // rotation out of the last and leaves the turn between them.
                V_Quat::MultiplyInto(rotations[0].Conjugate(), net);
                m_pNetRotation[root] = net;
                SetNetFlag(m_HasNetRotationBits, m_pHasNetRotation, root);
            }
    }
    // The matrices describe root 0 alone; other roots are reached through the net arrays. Rotation
    // and translation without scale is what lets the cheaper orthonormal inverse work.
    m_NetTransform.SetRotationAndTranslation(m_pNetRotation[0], m_pNetTranslation[0]);
    m_InverseNetTransform = m_NetTransform;
    m_InverseNetTransform.InvertOrthonormal();
}

void V_SkeletonDataAnimation::GetNetTranslation(uint32_t root, V_Vector& out) const
{
    V_ASSERT(m_pNetTranslation);
    // An invalid root leaves the output as the caller set it.
    if (m_pNetTranslation && root < m_RootJointCount)
        out = m_pNetTranslation[root];
}

void V_SkeletonDataAnimation::GetNetRotation(uint32_t root, V_Quat& out) const
{
    V_ASSERT(m_pNetRotation);
    if (m_pNetRotation && root < m_RootJointCount)
        out = m_pNetRotation[root];
}

bool V_SkeletonDataAnimation::HasNetTranslation(uint32_t root) const
{
    if (!UsesFlagArrays())
        return root < 32 && (m_HasNetTranslationBits >> root & 1) != 0;
    V_ASSERT(m_pHasNetTranslation);
    return m_pHasNetTranslation && root < m_RootJointCount && m_pHasNetTranslation[root] != 0;
}

bool V_SkeletonDataAnimation::HasNetRotation(uint32_t root) const
{
    if (!UsesFlagArrays())
        return root < 32 && (m_HasNetRotationBits >> root & 1) != 0;
    V_ASSERT(m_pHasNetRotation);
    return m_pHasNetRotation && root < m_RootJointCount && m_pHasNetRotation[root] != 0;
}

void V_SkeletonDataAnimation::GetName(V_String& out) const
{
    if (m_pToolData)
        out = m_pToolData->m_Name;
    else
        out.Clear();
}

void V_SkeletonDataAnimation::SetName(const char16_t* name)
{
    V_ASSERT(m_pToolData);
    if (m_pToolData)
        m_pToolData->m_Name = name;
}

void V_SkeletonDataAnimation::SetToolValue1(uint32_t value)
{
    V_ASSERT(m_pToolData);
    if (m_pToolData)
        m_pToolData->m_ToolValue1 = value;
}

void V_SkeletonDataAnimation::SetToolValue2(uint32_t value)
{
    V_ASSERT(m_pToolData);
    if (m_pToolData)
        m_pToolData->m_ToolValue2 = value;
}

void V_SkeletonDataAnimation::SetToolValue3(uint32_t value)
{
    V_ASSERT(m_pToolData);
    if (m_pToolData)
        m_pToolData->m_ToolValue3 = value;
}

void V_SkeletonDataAnimation::GetKeyFrameCounts(uint32_t jointCount, uint32_t& translationCount,
                                                uint32_t& rotationCount) const
{
    translationCount = 0;
    rotationCount = 0;
    if (!m_pJointDataAnimation)
        return;
    for (uint32_t joint = 0; joint < jointCount; ++joint)
    {
        // One frame count feeds both totals, as in the joint's own GetKeyFrameCounts.
        translationCount += m_pJointDataAnimation[joint].GetFrameCount();
        rotationCount += m_pJointDataAnimation[joint].GetFrameCount();
    }
}

uint32_t V_SkeletonDataAnimation::GetMemorySize(uint32_t jointCount, uint32_t rootCount) const
{
    uint32_t size = kSkeletonDataAnimationSize;
    if (m_pToolData)
        size += kSkeletonToolValuesSize + m_pToolData->m_Name.GetMemoryUsage();
    if (m_pJointDataAnimation)
        for (uint32_t joint = 0; joint < jointCount; ++joint)
            size += m_pJointDataAnimation[joint].GetMemorySize();
    // Each root has a 16-byte net translation and a 16-byte net rotation. Above 32 roots the two
    // byte arrays add 2 more each, so 40 roots take 1280 + 80 bytes.
    size += rootCount * 32;
    if (rootCount > 32)
        size += 2 * rootCount;
    return size;
}
