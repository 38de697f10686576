/*
 * Keeps one animation of a model: its mesh, script and marker index lists, its key-frame tracks,
 * and optional tool values, with copying, searching, saving and loading. The lists and tracks do
 * not know their own length; V_AnimationData passes in its counts, so a count must not change
 * while arrays made with it still exist. Loading therefore runs in a fixed order: reset, counts,
 * lists, enable states, then tracks sized by those states, then the tool block. Key frames are
 * looked up by alpha, which rises strictly within a track read from a file.
 */
#include "v_modelsystem/data/V_AnimationData.h"

#include "v_modelsystem/data/V_ModelFileFields.h"

#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "v_modelsystem/V_ModelSystem.h"

#include <algorithm>

namespace
{
// Files are written as version 3, and 1 to 3 can be read. Version 1 has neither decal enable
// states nor tracks, and the tool block came with version 3.
constexpr uint32_t kAnimationDataVersion = 3;
constexpr uint32_t kVersionOldest = 1;

// The smallest record of each key-frame kind, so that a frame count is checked against the bytes left.
template <typename KeyFrame> constexpr uint32_t kSmallestRecord = 0;
// None of these may be larger than the shortest record its reader accepts, or valid files would be
// refused. A kind without a line here falls back to 0, and only the four bytes of its alphas are
// then checked.
template <> constexpr uint32_t kSmallestRecord<V_MeshKeyFrameData> = 50;
template <> constexpr uint32_t kSmallestRecord<V_DecalKeyFrameData> = 10;
template <> constexpr uint32_t kSmallestRecord<V_ModelKeyFrameData> = 56;
template <> constexpr uint32_t kSmallestRecord<V_EffectKeyFrameData> = 38;
template <> constexpr uint32_t kSmallestRecord<V_ClothKeyFrameData> = 50;
template <> constexpr uint32_t kSmallestRecord<V_SetResourceDataBlock> = 13;
template <> constexpr uint32_t kSmallestRecord<V_SetTextureDataBlock> = 12;

template <typename T> T* DuplicateAnimationArray(const T* pSource, uint32_t count)
{
    // A missing or empty source gives null rather than an array of no elements. Otherwise the
    // caller owns the new array.
    if (!pSource || count == 0)
        return nullptr;
    T* pCopy = V_NewArray<T>(count, V_THIS_FILE, __LINE__);
    std::copy_n(pSource, count, pCopy);
    return pCopy;
}

// n (alpha, record) pairs into new arrays; the alphas must rise strictly.
template <typename KeyFrame> bool ReadPairs(V_File& file, uint32_t count, float*& pAlphas, KeyFrame*& pRecords)
{
    if (count == 0)
        return true;
    // Checked before allocating, so that a damaged count cannot ask for a huge array. A decal pair
    // takes at least 4 + 10 = 14 bytes, so 1,000 frames need 14,000 bytes left in the file.
    if (!V_ModelFile::HasBytes(file, count, 4 + kSmallestRecord<KeyFrame>))
        return false;
    pAlphas = V_NewArray<float>(count, V_THIS_FILE, __LINE__);
    pRecords = V_NewArray<KeyFrame>(count, V_THIS_FILE, __LINE__);
    // A failure here, or alphas out of order at the end, leaves both arrays allocated; the caller
    // frees them.
    for (uint32_t frame = 0; frame < count; ++frame)
        if (!V_ReadF32(file, pAlphas[frame]) || !pRecords[frame].ReadFromFile(file))
            return false;
    return V_ModelFile::AreAlphasAscending(pAlphas, count);
}

template <typename KeyFrame>
bool WritePairs(V_File& file, uint32_t count, const float* pAlphas, const KeyFrame* pRecords)
{
    for (uint32_t frame = 0; frame < count; ++frame)
        if (!V_WriteF32(file, pAlphas[frame]) || !pRecords[frame].WriteToFile(file))
            return false;
    return true;
}
} // namespace

void V_InPlaceList::Create(uint32_t count, uint32_t value)
{
    Free();
    // A single value lives in m_Value without an allocation, and an array exists only from two
    // entries up. The other methods choose between the two forms by the count they are given, so
    // it must be the count the list was made with.
    m_Value = count == 1 ? value : 0;
    if (count >= 2)
    {
        m_pValues = V_NewArray<uint32_t>(count, V_THIS_FILE, __LINE__);
        std::fill_n(m_pValues, count, value);
    }
}

void V_InPlaceList::Free()
{
    V_FreeArray(m_pValues);
    m_Value = 0;
}

void V_InPlaceList::Copy(const V_InPlaceList& other, uint32_t count)
{
    // The old array goes first, so a list must not be copied onto itself; V_AnimationData's
    // assignment returns early in that case.
    Free();
    m_Value = other.m_Value;
    if (count >= 2)
        m_pValues = DuplicateAnimationArray(other.m_pValues, count);
}

uint32_t V_InPlaceList::Get(uint32_t count, uint32_t index) const
{
    // Below two entries the index is not looked at. In the array form a bad index or a missing
    // array gives 0.
    if (count < 2)
        return m_Value;
    return m_pValues && index < count ? m_pValues[index] : 0;
}

bool V_InPlaceList::Set(uint32_t count, uint32_t index, uint32_t value)
{
    if (count < 2)
    {
        m_Value = value;
        return true;
    }
    if (!m_pValues || index >= count)
        return false;
    m_pValues[index] = value;
    return true;
}

// Takes the count before the insertion, and index must be at most that count. The caller raises
// its own count afterwards.
void V_InPlaceList::Insert(uint32_t count, uint32_t index, uint32_t value)
{
    const uint32_t newCount = count + 1;
    if (newCount < 2)
    {
        m_Value = value;
        return;
    }
    uint32_t* pValues = V_NewArray<uint32_t>(newCount, V_THIS_FILE, __LINE__);
    // Only one side of the choice is evaluated, so from moves on just when an old entry is taken.
    // Inserting 7 at index 1 of {5, 8} gives 5, then 7, then 8.
    for (uint32_t i = 0, from = 0; i < newCount; ++i)
        pValues[i] = i == index ? value : Get(count, from++);
    // Freed only now, because Get was still reading the old array in the loop.
    V_FreeArray(m_pValues);
    m_pValues = pValues;
    m_Value = 0;
}

void V_InPlaceList::Remove(uint32_t count, uint32_t index)
{
    if (count == 0 || index >= count)
        return;
    const uint32_t newCount = count - 1;
    if (newCount == 0)
    {
        V_FreeArray(m_pValues);
        // A list emptied by removal holds V_MAX_ULONG, whereas one created with no entries holds
        // 0.
        m_Value = V_MAX_ULONG;
        return;
    }
    if (newCount == 1)
    {
        // Going from two entries to one returns to the in-place form: the entry not removed is
        // read before the array is freed.
        const uint32_t kept = Get(count, index == 0 ? 1 : 0);
        V_FreeArray(m_pValues);
        m_Value = kept;
        return;
    }
    uint32_t* pValues = V_NewArray<uint32_t>(newCount, V_THIS_FILE, __LINE__);
    for (uint32_t i = 0, to = 0; i < count; ++i)
        if (i != index)
            pValues[to++] = m_pValues[i];
    V_FreeArray(m_pValues);
    m_pValues = pValues;
}

template <typename KeyFrame> void V_AnimationTracks<KeyFrame>::Create(uint32_t trackCount)
{
    // Nothing old is freed here, so the tracks must be empty before the call. Each track starts
    // with 0 frames, and the pointer tables rely on their new entries being null, as a track
    // without frames never sets them.
    m_FrameCount.Create(trackCount, 0);
    if (trackCount == 0)
        return;
    m_ppFrameAlphas = V_NewArray<float*>(trackCount, V_THIS_FILE, __LINE__);
    m_ppKeyFrameData = V_NewArray<KeyFrame*>(trackCount, V_THIS_FILE, __LINE__);
}

template <typename KeyFrame> void V_AnimationTracks<KeyFrame>::Free(uint32_t trackCount)
{
    // The tables can be missing although trackCount is above 0, for example when a load failed
    // between the counts and Create. With tables present, trackCount must be the one they were
    // created with, or some tracks' arrays would be lost.
    if (m_ppFrameAlphas)
    {
        V_ASSERT(m_ppKeyFrameData);
        for (uint32_t track = 0; track < trackCount; ++track)
        {
            V_FreeArray(m_ppFrameAlphas[track]);
            if (m_ppKeyFrameData)
                V_FreeArray(m_ppKeyFrameData[track]);
        }
    }
    V_FreeArray(m_ppFrameAlphas);
    V_FreeArray(m_ppKeyFrameData);
    m_FrameCount.Free();
}

template <typename KeyFrame>
void V_AnimationTracks<KeyFrame>::Copy(const V_AnimationTracks& other, uint32_t trackCount)
{
    // Frees with the new trackCount, so this object must be empty or already have that many
    // tracks. The assignment of V_AnimationData resets everything beforehand.
    Free(trackCount);
    if (trackCount == 0)
        return;
    Create(trackCount);
    // Comes before the loop, which takes each track's length from the counts just copied.
    m_FrameCount.Copy(other.m_FrameCount, trackCount);
    for (uint32_t track = 0; track < trackCount; ++track)
    {
        const uint32_t count = GetFrameCount(trackCount, track);
        m_ppFrameAlphas[track] = DuplicateAnimationArray(other.GetFrameAlphas(track), count);
        m_ppKeyFrameData[track] = DuplicateAnimationArray(other.GetKeyFrameData(track), count);
    }
}

template <typename KeyFrame> bool V_AnimationTracks<KeyFrame>::Write(V_File& file, uint32_t trackCount) const
{
    // When no track has a frame, a single 0 byte stands for the whole kind. Otherwise each track
    // follows as its count and its pairs, with a count of 0 for an empty one.
    const bool present = trackCount > 0 && m_FrameCount.IsNonZero(trackCount);
    if (!V_WriteU8(file, present ? 1 : 0))
        return false;
    if (!present)
        return true;
    V_ASSERT(m_ppFrameAlphas);
    V_ASSERT(m_ppKeyFrameData);
    for (uint32_t track = 0; track < trackCount; ++track)
    {
        const uint32_t count = GetFrameCount(trackCount, track);
        if (!V_WriteU32(file, count) || !WritePairs(file, count, GetFrameAlphas(track), GetKeyFrameData(track)))
            return false;
    }
    return true;
}

template <typename KeyFrame> bool V_AnimationTracks<KeyFrame>::Read(V_File& file, uint32_t trackCount)
{
    uint8_t present = 0;
    if (!V_ReadU8(file, present))
        return false;
    // The tracks stay as Create left them. Create must have run with the same trackCount, since
    // the loop below writes straight into its pointer tables.
    if (present == 0)
        return true;
    for (uint32_t track = 0; track < trackCount; ++track)
    {
        uint32_t count = 0;
        if (!V_ReadU32(file, count))
            return false;
        // The count is stored only with its arrays, so that a record cut short leaves a count that matches them.
        if (!ReadPairs(file, count, m_ppFrameAlphas[track], m_ppKeyFrameData[track]))
        {
            V_FreeArray(m_ppFrameAlphas[track]);
            V_FreeArray(m_ppKeyFrameData[track]);
            return false;
        }
        m_FrameCount.Set(trackCount, track, count);
    }
    return true;
}

template <typename KeyFrame> void V_AnimationTrack<KeyFrame>::Free()
{
    V_FreeArray(m_pFrameAlphas);
    V_FreeArray(m_pKeyFrameData);
    m_FrameCount = 0;
}

template <typename KeyFrame> void V_AnimationTrack<KeyFrame>::Copy(const V_AnimationTrack& other)
{
    Free();
    m_FrameCount = other.m_FrameCount;
    m_pFrameAlphas = DuplicateAnimationArray(other.m_pFrameAlphas, other.m_FrameCount);
    m_pKeyFrameData = DuplicateAnimationArray(other.m_pKeyFrameData, other.m_FrameCount);
}

template <typename KeyFrame> bool V_AnimationTrack<KeyFrame>::Write(V_File& file) const
{
    V_ASSERT(m_FrameCount == 0 || (m_pFrameAlphas && m_pKeyFrameData));
    // Unlike the per-object tracks there is no presence byte: an empty track is just a count of 0.
    return V_WriteU32(file, m_FrameCount) && WritePairs(file, m_FrameCount, m_pFrameAlphas, m_pKeyFrameData);
}

template <typename KeyFrame> bool V_AnimationTrack<KeyFrame>::Read(V_File& file)
{
    // Frees what the track held, and the count is set last, so that after a failed read the track
    // is empty rather than half filled.
    Free();
    uint32_t count = 0;
    if (!V_ReadU32(file, count))
        return false;
    if (!ReadPairs(file, count, m_pFrameAlphas, m_pKeyFrameData))
    {
        Free();
        return false;
    }
    m_FrameCount = count;
    return true;
}

void V_AnimationToolData::FreeArrays()
{
    V_FreeArray(m_pMeshToolValues1);
    V_FreeArray(m_pMeshToolValues2);
    V_FreeArray(m_pMeshToolFlags);
}

void V_AnimationToolData::CreateArrays(uint32_t meshCount, uint32_t value1, uint32_t value2, uint8_t flag)
{
    FreeArrays();
    if (meshCount == 0)
        return;
    // The three arrays are made together and share the mesh count, one entry for each mesh.
    m_pMeshToolValues1 = V_NewArray<uint32_t>(meshCount, V_THIS_FILE, __LINE__);
    m_pMeshToolValues2 = V_NewArray<uint32_t>(meshCount, V_THIS_FILE, __LINE__);
    m_pMeshToolFlags = V_NewArray<uint8_t>(meshCount, V_THIS_FILE, __LINE__);
    std::fill_n(m_pMeshToolValues1, meshCount, value1);
    std::fill_n(m_pMeshToolValues2, meshCount, value2);
    std::fill_n(m_pMeshToolFlags, meshCount, flag);
}

void V_AnimationToolData::Copy(const V_AnimationToolData& other, uint32_t meshCount)
{
    FreeArrays();
    m_SkeletonToolValue1 = other.m_SkeletonToolValue1;
    m_SkeletonToolValue2 = other.m_SkeletonToolValue2;
    m_pMeshToolValues1 = DuplicateAnimationArray(other.m_pMeshToolValues1, meshCount);
    m_pMeshToolValues2 = DuplicateAnimationArray(other.m_pMeshToolValues2, meshCount);
    m_pMeshToolFlags = DuplicateAnimationArray(other.m_pMeshToolFlags, meshCount);
}

V_AnimationData::V_AnimationData()
{
    // A null m_pToolData means that tool values are not kept; the getters then answer with their
    // defaults and the setters skip that part.
    if (g_KeepModelToolData)
        m_pToolData = V_NewObject<V_AnimationToolData>(V_THIS_FILE, __LINE__);
}

// Delegates to the default constructor first, because the assignment starts with Reset, which
// frees whatever the members point to.
V_AnimationData::V_AnimationData(const V_AnimationData& data) : V_AnimationData()
{
    *this = data;
}

V_AnimationData::~V_AnimationData()
{
    if (m_pToolData)
        V_DeleteObject(m_pToolData);
    FreeTracks();
}

// Must run while the mesh count and the enable states still describe the existing tracks, as they
// tell each Free how many tracks to walk.
void V_AnimationData::FreeTracks()
{
    m_MeshAnimationIndices.Free();
    m_ToolScriptIndices.Free();
    m_EventMarkerIndices.Free();
    m_MeshTracks.Free(m_MeshCount);
    m_DecalTracks.Free(GetDecalCount());
    m_ModelTracks.Free(GetModelCount());
    m_EffectTracks.Free(GetEffectCount());
    m_ClothTracks.Free(GetClothCount());
    m_MaterialTrack.Free();
    m_TextureTrack.Free();
}

void V_AnimationData::Reset()
{
    if (m_pToolData)
    {
        // Tool data is replaced by a new object rather than dropped, so an animation that kept
        // tool values goes on keeping them.
        V_DeleteObject(m_pToolData);
        m_pToolData = V_NewObject<V_AnimationToolData>(V_THIS_FILE, __LINE__);
    }
    // Stands before the counts are zeroed and the states released; afterwards the loops in Free
    // would run over no tracks and leak their arrays.
    FreeTracks();
    m_Weight = 0;
    m_MeshCount = 0;
    m_ToolScriptCount = 0;
    m_EventMarkerCount = 0;
    m_SkeletonAnimationIndex = V_MAX_ULONG;
    m_DecalEnableStates.Release();
    m_ModelEnableStates.Release();
    m_EffectEnableStates.Release();
    m_ClothEnableStates.Release();
}

V_AnimationData& V_AnimationData::operator=(const V_AnimationData& data)
{
    // Reset would otherwise wipe the source before it is copied.
    if (&data == this)
        return *this;
    Reset();
    // The counts and, further down, the enable states are copied ahead of the lists and tracks
    // whose sizes are taken from them.
    m_Weight = data.m_Weight;
    m_MeshCount = data.m_MeshCount;
    m_ToolScriptCount = data.m_ToolScriptCount;
    m_EventMarkerCount = data.m_EventMarkerCount;
    m_SkeletonAnimationIndex = data.m_SkeletonAnimationIndex;
    m_MeshAnimationIndices.Copy(data.m_MeshAnimationIndices, m_MeshCount);
    m_ToolScriptIndices.Copy(data.m_ToolScriptIndices, m_ToolScriptCount);
    m_EventMarkerIndices.Copy(data.m_EventMarkerIndices, m_EventMarkerCount);
    m_DecalEnableStates = data.m_DecalEnableStates;
    m_ModelEnableStates = data.m_ModelEnableStates;
    m_EffectEnableStates = data.m_EffectEnableStates;
    m_ClothEnableStates = data.m_ClothEnableStates;
    m_MeshTracks.Copy(data.m_MeshTracks, m_MeshCount);
    m_DecalTracks.Copy(data.m_DecalTracks, GetDecalCount());
    m_ModelTracks.Copy(data.m_ModelTracks, GetModelCount());
    m_EffectTracks.Copy(data.m_EffectTracks, GetEffectCount());
    m_ClothTracks.Copy(data.m_ClothTracks, GetClothCount());
    m_MaterialTrack.Copy(data.m_MaterialTrack);
    m_TextureTrack.Copy(data.m_TextureTrack);
    // The copy follows its source, not the global switch: it gains tool data when the source has
    // it and loses its own when the source has none.
    if (data.m_pToolData)
    {
        if (!m_pToolData)
            m_pToolData = V_NewObject<V_AnimationToolData>(V_THIS_FILE, __LINE__);
        m_pToolData->Copy(*data.m_pToolData, m_MeshCount);
    }
    else if (m_pToolData)
    {
        V_DeleteObject(m_pToolData);
        m_pToolData = nullptr;
    }
    return *this;
}

// Per-kind members: the index precondition, then the kind's tracks.
#define V_ANIMATION_KIND_ACCESSORS(Kind, Tracks, IndexName, TrackCount)                                             \
    uint32_t V_AnimationData::Get##Kind##FrameCount(uint32_t IndexName) const                                        \
    {                                                                                                                \
        V_ASSERT(IndexName < TrackCount);                                                                            \
        return IndexName < TrackCount ? Tracks.GetFrameCount(TrackCount, IndexName) : 0;                             \
    }                                                                                                                \
    const float* V_AnimationData::Get##Kind##FrameAlphas(uint32_t IndexName) const                                   \
    {                                                                                                                \
        V_ASSERT(IndexName < TrackCount);                                                                            \
        return IndexName < TrackCount ? Tracks.GetFrameAlphas(IndexName) : nullptr;                                  \
    }                                                                                                                \
    V_##Kind##KeyFrameData* V_AnimationData::Get##Kind##KeyFrameData(uint32_t IndexName) const                   \
    {                                                                                                                \
        V_ASSERT(IndexName < TrackCount);                                                                            \
        return IndexName < TrackCount ? Tracks.GetKeyFrameData(IndexName) : nullptr;                                 \
    }                                                                                                                \
    int32_t V_AnimationData::Find##Kind##FollowingKeyFrame(uint32_t IndexName, float alpha) const                   \
    {                                                                                                                \
        return FindFollowing(Get##Kind##FrameAlphas(IndexName), Get##Kind##FrameCount(IndexName), alpha);           \
    }                                                                                                                \
    int32_t V_AnimationData::Find##Kind##PrecedingKeyFrame(uint32_t IndexName, float alpha) const                   \
    {                                                                                                                \
        return FindPreceding(Get##Kind##FrameAlphas(IndexName), Get##Kind##FrameCount(IndexName), alpha);           \
    }                                                                                                                \
    int32_t V_AnimationData::Find##Kind##KeyFrame(uint32_t IndexName, float alpha) const                            \
    {                                                                                                                \
        return FindExact(Get##Kind##FrameAlphas(IndexName), Get##Kind##FrameCount(IndexName), alpha);               \
    }

// Each line defines six members for one kind. An index out of range gives 0 frames and null
// alphas, which makes the three searches return -1.
V_ANIMATION_KIND_ACCESSORS(Mesh, m_MeshTracks, meshIndex, m_MeshCount)
V_ANIMATION_KIND_ACCESSORS(Decal, m_DecalTracks, decalIndex, GetDecalCount())
V_ANIMATION_KIND_ACCESSORS(Model, m_ModelTracks, modelIndex, GetModelCount())
V_ANIMATION_KIND_ACCESSORS(Effect, m_EffectTracks, effectIndex, GetEffectCount())
V_ANIMATION_KIND_ACCESSORS(Cloth, m_ClothTracks, clothIndex, GetClothCount())
#undef V_ANIMATION_KIND_ACCESSORS

int32_t V_AnimationData::FindMaterialFollowingKeyFrame(float alpha) const
{
    return FindFollowing(m_MaterialTrack.m_pFrameAlphas, m_MaterialTrack.m_FrameCount, alpha);
}

int32_t V_AnimationData::FindMaterialPrecedingKeyFrame(float alpha) const
{
    return FindPreceding(m_MaterialTrack.m_pFrameAlphas, m_MaterialTrack.m_FrameCount, alpha);
}

int32_t V_AnimationData::FindMaterialKeyFrame(float alpha) const
{
    return FindExact(m_MaterialTrack.m_pFrameAlphas, m_MaterialTrack.m_FrameCount, alpha);
}

int32_t V_AnimationData::FindTextureFollowingKeyFrame(float alpha) const
{
    return FindFollowing(m_TextureTrack.m_pFrameAlphas, m_TextureTrack.m_FrameCount, alpha);
}

int32_t V_AnimationData::FindTexturePrecedingKeyFrame(float alpha) const
{
    return FindPreceding(m_TextureTrack.m_pFrameAlphas, m_TextureTrack.m_FrameCount, alpha);
}

int32_t V_AnimationData::FindTextureKeyFrame(float alpha) const
{
    return FindExact(m_TextureTrack.m_pFrameAlphas, m_TextureTrack.m_FrameCount, alpha);
}

// Finds the first frame at or after alpha by walking from the start. With alphas {0, 0.5, 1}, both
// 0.3 and 0.5 give frame 1, and 1.2 gives -1. An alpha that is not a number gives frame 0, because
// the test is a negated less-than.
int32_t V_AnimationData::FindFollowing(const float* pAlphas, uint32_t count, float alpha)
{
    if (!pAlphas)
        return -1;
    for (uint32_t frame = 0; frame < count; ++frame)
        if (!(pAlphas[frame] < alpha))
            return static_cast<int32_t>(frame);
    return -1;
}

int32_t V_AnimationData::FindPreceding(const float* pAlphas, uint32_t count, float alpha)
{
    const int32_t following = FindFollowing(pAlphas, count, alpha);
    if (following < 0)
        return -1;
    // An exact hit counts as its own predecessor. With {0, 0.5, 1}, 0.5 gives 1 and 0.3 gives 0.
    // Before the first frame the result is 0 - 1 = -1; past the last one it is also -1, since
    // nothing follows.
    return pAlphas[following] == alpha ? following : following - 1;
}

// Compares floats for equality without tolerance, so alpha must be the very value stored. Strictly
// rising alphas allow one match at most.
int32_t V_AnimationData::FindExact(const float* pAlphas, uint32_t count, float alpha)
{
    const int32_t following = FindFollowing(pAlphas, count, alpha);
    return following >= 0 && pAlphas[following] == alpha ? following : -1;
}

uint32_t V_AnimationData::GetMeshAnimationIndex(uint32_t meshResourceIndex) const
{
    V_ASSERT(meshResourceIndex < m_MeshCount);
    // V_MAX_ULONG is the answer both for a mesh without an animation and for an index out of
    // range, so IsMeshAnimated is false for either.
    return meshResourceIndex < m_MeshCount ? m_MeshAnimationIndices.Get(m_MeshCount, meshResourceIndex) : V_MAX_ULONG;
}

bool V_AnimationData::IsMeshAnimated(uint32_t meshResourceIndex) const
{
    return GetMeshAnimationIndex(meshResourceIndex) != V_MAX_ULONG;
}

bool V_AnimationData::IsAnyMeshAnimated() const
{
    for (uint32_t mesh = 0; mesh < m_MeshCount; ++mesh)
        if (m_MeshAnimationIndices.Get(m_MeshCount, mesh) != V_MAX_ULONG)
            return true;
    return false;
}

uint32_t V_AnimationData::GetToolScriptIndex(uint32_t index) const
{
    V_ASSERT(index < m_ToolScriptCount);
    return index < m_ToolScriptCount ? m_ToolScriptIndices.Get(m_ToolScriptCount, index) : V_MAX_ULONG;
}

uint32_t V_AnimationData::GetEventMarkerIndex(uint32_t index) const
{
    V_ASSERT(index < m_EventMarkerCount);
    return index < m_EventMarkerCount ? m_EventMarkerIndices.Get(m_EventMarkerCount, index) : V_MAX_ULONG;
}

int32_t V_AnimationData::FindToolScript(uint32_t value) const
{
    // Without its array Get would answer 0 for each entry, and a search for 0 would report a match
    // that is not there. A single entry needs no array.
    if (m_ToolScriptCount >= 2 && !m_ToolScriptIndices.HasArray())
        return -1;
    for (uint32_t i = 0; i < m_ToolScriptCount; ++i)
        if (m_ToolScriptIndices.Get(m_ToolScriptCount, i) == value)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t V_AnimationData::FindEventMarker(uint32_t value) const
{
    if (m_EventMarkerCount >= 2 && !m_EventMarkerIndices.HasArray())
        return -1;
    for (uint32_t i = 0; i < m_EventMarkerCount; ++i)
        if (m_EventMarkerIndices.Get(m_EventMarkerCount, i) == value)
            return static_cast<int32_t>(i);
    return -1;
}

bool V_AnimationData::SetToolScriptIndex(uint32_t index, uint32_t value)
{
    V_ASSERT(index < m_ToolScriptCount);
    return index < m_ToolScriptCount && m_ToolScriptIndices.Set(m_ToolScriptCount, index, value);
}

bool V_AnimationData::SetEventMarkerIndex(uint32_t index, uint32_t value)
{
    V_ASSERT(index < m_EventMarkerCount);
    return index < m_EventMarkerCount && m_EventMarkerIndices.Set(m_EventMarkerCount, index, value);
}

uint32_t V_AnimationData::GetSkeletonToolValue1() const
{
    return m_pToolData ? m_pToolData->m_SkeletonToolValue1 : V_MAX_ULONG;
}

uint32_t V_AnimationData::GetSkeletonToolValue2() const
{
    return m_pToolData ? m_pToolData->m_SkeletonToolValue2 : V_MAX_ULONG;
}

uint32_t V_AnimationData::GetMeshToolValue1(uint32_t mesh) const
{
    if (!m_pToolData || !m_pToolData->m_pMeshToolValues1 || mesh >= m_MeshCount)
        return V_MAX_ULONG;
    return m_pToolData->m_pMeshToolValues1[mesh];
}

uint32_t V_AnimationData::GetMeshToolValue2(uint32_t mesh) const
{
    if (!m_pToolData || !m_pToolData->m_pMeshToolValues2 || mesh >= m_MeshCount)
        return V_MAX_ULONG;
    return m_pToolData->m_pMeshToolValues2[mesh];
}

uint8_t V_AnimationData::GetMeshToolFlag(uint32_t mesh) const
{
    if (!m_pToolData || !m_pToolData->m_pMeshToolFlags || mesh >= m_MeshCount)
        return 0;
    return m_pToolData->m_pMeshToolFlags[mesh];
}

bool V_AnimationData::AreAllMeshToolFlagsSet() const
{
    // No tool data counts as all flags set, although GetMeshToolFlag gives 0 for each mesh in that
    // case. An animation with no meshes also gives true.
    if (!m_pToolData || !m_pToolData->m_pMeshToolFlags)
        return true;
    return std::none_of(m_pToolData->m_pMeshToolFlags, m_pToolData->m_pMeshToolFlags + m_MeshCount,
                        [](uint8_t flag) { return flag == 0; });
}

bool V_AnimationData::HasMeshToolValues(uint32_t value1, uint32_t value2) const
{
    if (!m_pToolData || !m_pToolData->m_pMeshToolValues1 || !m_pToolData->m_pMeshToolValues2)
        return false;
    // Both values have to match on the same mesh; value1 on one mesh and value2 on another is no
    // match.
    for (uint32_t mesh = 0; mesh < m_MeshCount; ++mesh)
        if (m_pToolData->m_pMeshToolValues1[mesh] == value1 && m_pToolData->m_pMeshToolValues2[mesh] == value2)
            return true;
    return false;
}

void V_AnimationData::SetSkeletonAnimation(uint32_t index, uint32_t toolValue1, uint32_t toolValue2)
{
    m_SkeletonAnimationIndex = index;
    if (m_pToolData)
    {
        m_pToolData->m_SkeletonToolValue1 = toolValue1;
        m_pToolData->m_SkeletonToolValue2 = toolValue2;
    }
}

void V_AnimationData::SetMeshAnimationIndex(uint32_t meshResourceIndex, uint32_t index, uint32_t toolValue1,
                                            uint32_t toolValue2, uint8_t toolFlag)
{
    V_ASSERT(meshResourceIndex < m_MeshCount);
    if (meshResourceIndex >= m_MeshCount)
        return;
    // The index is stored with or without tool data. The three tool values are written only when
    // all their arrays exist, so they never get out of step.
    m_MeshAnimationIndices.Set(m_MeshCount, meshResourceIndex, index);
    if (m_pToolData && m_pToolData->m_pMeshToolValues1 && m_pToolData->m_pMeshToolValues2 &&
        m_pToolData->m_pMeshToolFlags)
    {
        m_pToolData->m_pMeshToolValues1[meshResourceIndex] = toolValue1;
        m_pToolData->m_pMeshToolValues2[meshResourceIndex] = toolValue2;
        m_pToolData->m_pMeshToolFlags[meshResourceIndex] = toolFlag;
    }
}

namespace
{
// Writes the bare values; the count stands in the record's header, where the reader finds it
// before it reaches the list.
bool WriteList(V_File& file, const V_InPlaceList& list, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        if (!V_WriteU32(file, list.Get(count, i)))
            return false;
    return true;
}

bool ReadList(V_File& file, V_InPlaceList& list, uint32_t count)
{
    // Entries not reached because the file ends early stay 0, and the list still matches its
    // count.
    list.Create(count, 0);
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t value = 0;
        if (!V_ReadU32(file, value))
            return false;
        list.Set(count, i, value);
    }
    return true;
}
} // namespace

bool V_AnimationData::WriteToFile(V_File& file) const
{
    // The order is the file format and must match ReadFromFile. The decal states come last among
    // the states, while the decal tracks come right after the mesh tracks. The chain stops at the
    // first failed write, leaving a partial record in the file.
    return V_WriteU32(file, kAnimationDataVersion) && V_WriteU32(file, m_Weight) && V_WriteU32(file, m_MeshCount) &&
           V_WriteU32(file, m_ToolScriptCount) && V_WriteU32(file, m_EventMarkerCount) &&
           V_WriteU32(file, m_SkeletonAnimationIndex) && WriteList(file, m_MeshAnimationIndices, m_MeshCount) &&
           WriteList(file, m_ToolScriptIndices, m_ToolScriptCount) &&
           WriteList(file, m_EventMarkerIndices, m_EventMarkerCount) && m_ModelEnableStates.WriteToFile(file) &&
           m_EffectEnableStates.WriteToFile(file) && m_ClothEnableStates.WriteToFile(file) &&
           m_DecalEnableStates.WriteToFile(file) && m_MeshTracks.Write(file, m_MeshCount) &&
           m_DecalTracks.Write(file, GetDecalCount()) && m_ModelTracks.Write(file, GetModelCount()) &&
           m_EffectTracks.Write(file, GetEffectCount()) && m_ClothTracks.Write(file, GetClothCount()) &&
           m_MaterialTrack.Write(file) && m_TextureTrack.Write(file) && WriteToolData(file);
}

bool V_AnimationData::WriteToolData(V_File& file) const
{
    // Eight zero bytes are a block of size 0.
    if (!m_pToolData)
        return V_WriteU32(file, 0) && V_WriteU32(file, 0);
    int64_t sizePosition = 0;
    int64_t end = 0;
    // The size is not known yet, so two zero words hold its place and are filled in once the block
    // is written.
    if (!file.GetPosition(sizePosition) || !V_WriteU32(file, 0) || !V_WriteU32(file, 0) ||
        !V_WriteU32(file, m_pToolData->m_SkeletonToolValue1) || !V_WriteU32(file, m_pToolData->m_SkeletonToolValue2))
        return false;
    for (uint32_t mesh = 0; mesh < m_MeshCount; ++mesh)
        if (!V_WriteU32(file, GetMeshToolValue1(mesh)))
            return false;
    for (uint32_t mesh = 0; mesh < m_MeshCount; ++mesh)
        if (!V_WriteU32(file, GetMeshToolValue2(mesh)))
            return false;
    for (uint32_t mesh = 0; mesh < m_MeshCount; ++mesh)
        if (!V_WriteU8(file, GetMeshToolFlag(mesh)))
            return false;
    if (!file.GetPosition(end))
        return false;
    // The 8 bytes of the size itself are not counted. Two meshes give 8 bytes for the skeleton and
    // 2 * 9 for the meshes, so 26.
    const uint64_t size = static_cast<uint64_t>(end - sizePosition - 8);
    // The low word goes first, so that the two words read back as one 64-bit number. The last seek
    // puts the position behind the block again for whatever is written next.
    return file.Seek(sizePosition) && V_WriteU32(file, static_cast<uint32_t>(size)) &&
           V_WriteU32(file, static_cast<uint32_t>(size >> 32)) && file.Seek(end);
}

bool V_AnimationData::ReadFromFile(V_File& file)
{
    // Old contents are gone even when the read fails. A failure further on leaves what was read so
    // far, with counts that the next Reset or the destructor can free by.
    Reset();
    uint32_t version = 0;
    if (!V_ReadU32(file, version) || version < kVersionOldest || version > kAnimationDataVersion)
        return false;
    uint32_t meshCount = 0;
    uint32_t toolScriptCount = 0;
    uint32_t eventMarkerCount = 0;
    // Each list entry is four bytes of the file; counts it cannot hold are refused before anything is made.
    if (!V_ReadU32(file, m_Weight) || !V_ReadU32(file, meshCount) || !V_ReadU32(file, toolScriptCount) ||
        !V_ReadU32(file, eventMarkerCount) || !V_ReadU32(file, m_SkeletonAnimationIndex) ||
        !V_ModelFile::HasBytes(file, uint64_t{meshCount} + toolScriptCount + eventMarkerCount, 4))
        return false;
    // Stored only after the size check, whose sum is made in 64 bits because three 32-bit counts
    // could wrap. Until then the members are 0 and match the empty lists.
    m_MeshCount = meshCount;
    m_ToolScriptCount = toolScriptCount;
    m_EventMarkerCount = eventMarkerCount;
    if (!ReadList(file, m_MeshAnimationIndices, m_MeshCount) ||
        !ReadList(file, m_ToolScriptIndices, m_ToolScriptCount) ||
        !ReadList(file, m_EventMarkerIndices, m_EventMarkerCount) || !m_ModelEnableStates.ReadFromFile(file) ||
        !m_EffectEnableStates.ReadFromFile(file) || !m_ClothEnableStates.ReadFromFile(file) ||
        (version >= 2 && !m_DecalEnableStates.ReadFromFile(file)))
        return false;
    // Comes after the enable states, which give the number of tracks, and before any Read, which
    // needs the tables. A version 1 record gets tracks without frames.
    m_MeshTracks.Create(m_MeshCount);
    m_DecalTracks.Create(GetDecalCount());
    m_ModelTracks.Create(GetModelCount());
    m_EffectTracks.Create(GetEffectCount());
    m_ClothTracks.Create(GetClothCount());
    if (version >= 2 &&
        (!m_MeshTracks.Read(file, m_MeshCount) || !m_DecalTracks.Read(file, GetDecalCount()) ||
         !m_ModelTracks.Read(file, GetModelCount()) || !m_EffectTracks.Read(file, GetEffectCount()) ||
         !m_ClothTracks.Read(file, GetClothCount()) || !m_MaterialTrack.Read(file) || !m_TextureTrack.Read(file)))
        return false;
    return ReadToolData(file, version);
}

bool V_AnimationData::ReadToolData(V_File& file, uint32_t version)
{
    // Older records have no tool block. Kept tool data gets the value for none, V_MAX_ULONG, and
    // each mesh flag is set to 1.
    if (version < 3)
    {
        if (m_pToolData)
        {
            m_pToolData->m_SkeletonToolValue1 = V_MAX_ULONG;
            m_pToolData->m_SkeletonToolValue2 = V_MAX_ULONG;
            m_pToolData->CreateArrays(m_MeshCount, V_MAX_ULONG, V_MAX_ULONG, 1);
        }
        return true;
    }
    uint64_t bits = 0;
    int64_t start = 0;
    if (!V_ReadU64(file, bits) || !file.GetPosition(start))
        return false;
    const int64_t size = static_cast<int64_t>(bits);
    // Without tool data to fill, or with nothing in the block, the size is handed to the skipping
    // helper. Kept tool data then stays as Reset made it.
    if (!m_pToolData || size <= 0)
        return V_ModelFile::SkipToolBlock(file, size);
    // The block is read within its size and the reader continues after it, whatever the block held.
    if (!V_ModelFile::HasBytes(file, static_cast<uint64_t>(size), 1) ||
        static_cast<uint64_t>(size) < 8 + uint64_t{m_MeshCount} * 9)
        return false;
    // Only made once the block is known to hold two skeleton words and 9 bytes for each mesh: two
    // words and a flag. Three meshes need at least 8 + 27 = 35 bytes.
    m_pToolData->CreateArrays(m_MeshCount, V_MAX_ULONG, V_MAX_ULONG, 1);
    if (!V_ReadU32(file, m_pToolData->m_SkeletonToolValue1) || !V_ReadU32(file, m_pToolData->m_SkeletonToolValue2) ||
        !V_ModelFile::ReadU32s(file, m_pToolData->m_pMeshToolValues1, m_MeshCount) ||
        !V_ModelFile::ReadU32s(file, m_pToolData->m_pMeshToolValues2, m_MeshCount) ||
        (m_MeshCount > 0 && !file.Read(m_pToolData->m_pMeshToolFlags, 1, m_MeshCount)))
        return false;
    return file.Seek(start + size);
}

// The editing members live in V_AnimationDataEditing.cpp and use these.
template void V_AnimationTracks<V_MeshKeyFrameData>::Create(uint32_t);
// The bodies of these templates are in this .cpp, so another source file can link against them
// only for the kinds instantiated here. A new kind needs a line for Create and one for Free.
template void V_AnimationTracks<V_DecalKeyFrameData>::Create(uint32_t);
template void V_AnimationTracks<V_ModelKeyFrameData>::Create(uint32_t);
template void V_AnimationTracks<V_EffectKeyFrameData>::Create(uint32_t);
template void V_AnimationTracks<V_ClothKeyFrameData>::Create(uint32_t);
template void V_AnimationTracks<V_MeshKeyFrameData>::Free(uint32_t);
template void V_AnimationTracks<V_DecalKeyFrameData>::Free(uint32_t);
template void V_AnimationTracks<V_ModelKeyFrameData>::Free(uint32_t);
template void V_AnimationTracks<V_EffectKeyFrameData>::Free(uint32_t);
template void V_AnimationTracks<V_ClothKeyFrameData>::Free(uint32_t);
