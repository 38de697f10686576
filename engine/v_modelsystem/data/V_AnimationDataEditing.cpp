/*
 * Edits the key frames of an animation, where a track is a count with two parallel arrays, the
 * rising alphas and the records that belong to them. File-local templates do the work on such a
 * triple, and both the per-index track sets and the single material and texture tracks call them.
 * V_AnimationData checks indices, supplies the current track count and keeps its parallel data
 * (enable bits, mesh indices, tool values) in step with the tracks. The track sets are passed
 * their track count on each call, so an edit has to use the old count throughout and change it
 * last. Resource edits touch only the indices stored inside the records.
 */
#include "v_modelsystem/data/V_AnimationData.h"

#include "v_modelsystem/data/V_ModelDataArrays.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

namespace Arrays = V_ModelDataArrays;
using V_ModelDataArrays::Renumbered;
using V_ModelDataArrays::Renumbering;

namespace
{

// Gives both the place of an existing alpha and the place where a new one belongs, provided the
// alphas rise. With {0, 0.5, 1} an alpha of 0.5 gives 1, 0.7 gives 2 and 2.0 gives 3, which equals
// count, so a caller must compare the result with count before it reads that element.
uint32_t CountBelow(const float* pAlphas, uint32_t count, float alpha)
{
    uint32_t below = 0;
    while (below < count && pAlphas[below] < alpha)
        ++below;
    return below;
}

// The caller's count and both pointers are passed by reference, so the count falls to 0 together
// with the release. In a track set that count is a local copy and still has to be stored in
// m_FrameCount.
template <typename KeyFrame> void FreePairs(uint32_t& count, float*& pAlphas, KeyFrame*& pRecords)
{
    V_FreeArray(pAlphas);
    V_FreeArray(pRecords);
    count = 0;
}

// Grows both arrays by one pair. Position may run from 0 to count, where count appends; a larger
// value would never meet the new pair and would read past the old arrays. The caller chooses the
// position that keeps the alphas rising, as nothing is sorted here.
template <typename KeyFrame>
void InsertPair(uint32_t& count, float*& pAlphas, KeyFrame*& pRecords, uint32_t position, float alpha,
                const KeyFrame& data)
{
    float* pNewAlphas = V_NewArray<float>(count + 1, V_THIS_FILE, __LINE__);
    KeyFrame* pNewRecords = V_NewArray<KeyFrame>(count + 1, V_THIS_FILE, __LINE__);
    // The index from trails frame by one once the new pair is written. With two old pairs and
    // position 1, new 0 takes old 0, new 1 takes the new pair and new 2 takes old 1.
    for (uint32_t frame = 0, from = 0; frame <= count; ++frame)
    {
        if (frame == position)
        {
            pNewAlphas[frame] = alpha;
            pNewRecords[frame] = data;
            continue;
        }
        pNewAlphas[frame] = pAlphas[from];
        pNewRecords[frame] = pRecords[from];
        ++from;
    }
    // The old arrays can go only now, after their last pair has been copied; the caller's pointers
    // are then redirected to the new ones.
    V_FreeArray(pAlphas);
    V_FreeArray(pRecords);
    pAlphas = pNewAlphas;
    pRecords = pNewRecords;
    ++count;
}

// Shrinks both arrays by one pair and keeps the order of the rest. A position outside the track
// changes nothing.
template <typename KeyFrame> void RemovePair(uint32_t& count, float*& pAlphas, KeyFrame*& pRecords, uint32_t position)
{
    if (position >= count)
        return;
    // The last pair is released outright, so that an empty track owns no arrays instead of two of
    // length zero.
    if (count == 1)
    {
        FreePairs(count, pAlphas, pRecords);
        return;
    }
    float* pNewAlphas = V_NewArray<float>(count - 1, V_THIS_FILE, __LINE__);
    KeyFrame* pNewRecords = V_NewArray<KeyFrame>(count - 1, V_THIS_FILE, __LINE__);
    // The index to stays behind after the skipped pair. Removing position 1 of three copies old 0
    // to new 0 and old 2 to new 1.
    for (uint32_t frame = 0, to = 0; frame < count; ++frame)
    {
        if (frame == position)
            continue;
        pNewAlphas[to] = pAlphas[frame];
        pNewRecords[to] = pRecords[frame];
        ++to;
    }
    V_FreeArray(pAlphas);
    V_FreeArray(pRecords);
    pAlphas = pNewAlphas;
    pRecords = pNewRecords;
    --count;
}

// Adds the key frame (alpha, data); an empty track first becomes the two key frames 0 (first, or data at 0) and
// 1 (data). The result is the position that holds data, or -1 when a key frame already has that alpha.
template <typename KeyFrame>
int32_t InsertKeyFramePair(uint32_t& count, float*& pAlphas, KeyFrame*& pRecords, float alpha, const KeyFrame& data,
                           const KeyFrame& first)
{
    // Both refusals come before any allocation, so a result of -1 leaves the track as it was.
    // Comparing the one element found by CountBelow is enough to detect a duplicate, because the
    // alphas rise.
    if (count > 0)
    {
        V_ASSERT(pAlphas);
        if (!pAlphas || !pRecords)
            return -1;
        const uint32_t below = CountBelow(pAlphas, count, alpha);
        if (below < count && pAlphas[below] == alpha)
            return -1;
    }
    else
    {
        // An empty track needs both ends before anything can lie between them. Inserting 0.25
        // builds alphas {0, 1} with records {first, data}, then goes on to the general insertion
        // at position 1 and ends with {0, 0.25, 1} and {first, data, data}.
        pAlphas = V_NewArray<float>(2, V_THIS_FILE, __LINE__);
        pRecords = V_NewArray<KeyFrame>(2, V_THIS_FILE, __LINE__);
        pAlphas[0] = 0.0f;
        pAlphas[1] = 1.0f;
        // With alpha 0 the new data is itself the start, so first is not used and both ends hold
        // data.
        pRecords[0] = alpha == 0.0f ? data : first;
        pRecords[1] = data;
        count = 2;
        // An end alpha is already present at this point and must not be inserted again. The result
        // is 1 for alpha 0 too, which still names a key frame that holds data.
        if (alpha == 0.0f || alpha == 1.0f)
            return 1;
    }
    // The position follows the alphas, so that an alpha beyond either end keeps the track rising.
    const uint32_t position = CountBelow(pAlphas, count, alpha);
    // In a track {0, 1} an alpha of 1.5 gets position 2 and one of -0.5 gets position 0. The
    // alphas are not clamped to the range 0 to 1.
    InsertPair(count, pAlphas, pRecords, position, alpha, data);
    return static_cast<int32_t>(position);
}

// The comparison is exact, without a tolerance, so a caller has to pass the very value that is
// stored; an alpha recomputed with a rounding difference gives -1. An absent alpha array also
// gives -1.
int32_t FindExactAlpha(const float* pAlphas, uint32_t count, float alpha)
{
    if (!pAlphas)
        return -1;
    const uint32_t below = CountBelow(pAlphas, count, alpha);
    return below < count && pAlphas[below] == alpha ? static_cast<int32_t>(below) : -1;
}

// Removes the key frame with exactly that alpha; a track of one key frame is emptied by it.
template <typename KeyFrame> bool RemoveKeyFramePair(uint32_t& count, float*& pAlphas, KeyFrame*& pRecords, float alpha)
{
    const int32_t frame = FindExactAlpha(pAlphas, count, alpha);
    if (count == 0 || frame < 0)
        return false;
    RemovePair(count, pAlphas, pRecords, static_cast<uint32_t>(frame));
    return true;
}

// Removing the first or the last key frame by position empties the track, so that a track keeps both its ends.
template <typename KeyFrame>
void RemoveKeyFramePairAt(uint32_t& count, float*& pAlphas, KeyFrame*& pRecords, uint32_t frameIndex)
{
    V_ASSERT(frameIndex < count);
    if (frameIndex >= count)
        return;
    // For {0, 0.5, 1}, index 1 leaves {0, 1}, while index 0 or 2 releases all three key frames. A
    // track of two key frames is therefore emptied by either index.
    if (frameIndex == 0 || frameIndex + 1 == count)
        FreePairs(count, pAlphas, pRecords);
    else
        RemovePair(count, pAlphas, pRecords, frameIndex);
}

// The overloads let the ClearFunction template treat each record type by its own rules, picked by
// the type of the record. A function type that a kind does not handle leaves its record unchanged.
// Here the colour function is the one tied to m_DataChanged.
void ClearFunctionFlag(V_ClothKeyFrameData& record, uint32_t functionType)
{
    if (functionType == V_MODEL_IS_FUNCTION_TYPE_ENABLE)
        record.m_EnableChanged = 0;
    else if (functionType == V_MODEL_IS_FUNCTION_TYPE_COLOR)
        record.m_DataChanged = 0;
}

// For effects m_DataChanged belongs to the effect function, not to the colour function as in the
// cloth, model and mesh overloads. A colour request therefore changes nothing here.
void ClearFunctionFlag(V_EffectKeyFrameData& record, uint32_t functionType)
{
    if (functionType == V_MODEL_IS_FUNCTION_TYPE_ENABLE)
        record.m_EnableChanged = 0;
    else if (functionType == V_MODEL_IS_FUNCTION_TYPE_DETACH)
        record.m_DetachChanged = 0;
    else if (functionType == V_MODEL_IS_FUNCTION_TYPE_EFFECT)
        record.m_DataChanged = 0;
}

// Handles three functions; the colour function clears m_DataChanged, and the detach function has a
// flag of its own as it has for effects.
void ClearFunctionFlag(V_ModelKeyFrameData& record, uint32_t functionType)
{
    if (functionType == V_MODEL_IS_FUNCTION_TYPE_ENABLE)
        record.m_EnableChanged = 0;
    else if (functionType == V_MODEL_IS_FUNCTION_TYPE_DETACH)
        record.m_DetachChanged = 0;
    else if (functionType == V_MODEL_IS_FUNCTION_TYPE_COLOR)
        record.m_DataChanged = 0;
}

// Enabling is the one function handled for decals, so a request for another type leaves the flags
// alone.
void ClearFunctionFlag(V_DecalKeyFrameData& record, uint32_t functionType)
{
    if (functionType == V_MODEL_IS_FUNCTION_TYPE_ENABLE)
        record.m_EnableChanged = 0;
}

void ClearFunctionFlag(V_MeshKeyFrameData& record, uint32_t functionType)
{
    if (functionType == V_MODEL_IS_FUNCTION_TYPE_ENABLE)
        record.m_EnableChanged = 0;
    else if (functionType == V_MODEL_IS_FUNCTION_TYPE_COLOR)
        record.m_DataChanged = 0;
}

// The count is taken by value, so whatever Arrays::Insert does to it stays local and the next tool
// array starts from the same number.
template <typename T> void InsertToolValue(T*& pArray, uint32_t count, uint32_t index, T value)
{
    // A missing array while meshes exist means that this tool value is not kept, and it stays
    // missing. With a count of 0 a null pointer is the normal starting state, and the insertion
    // goes ahead to make the first element.
    if (!pArray && count > 0)
        return;
    Arrays::Insert(pArray, count, index, value);
}

// Takes the count before the removal, by value for the same reason as the insertion. A missing
// array is left out.
template <typename T> void RemoveToolValue(T*& pArray, uint32_t count, uint32_t index)
{
    if (pArray)
        Arrays::Remove(pArray, count, index);
}
} // namespace

// Makes room for an empty track: frame count 0 and two null arrays. An index beyond the end
// appends. The caller passes the count before the insertion and raises its own count afterwards.
template <typename KeyFrame> void V_AnimationTracks<KeyFrame>::InsertTrack(uint32_t trackCount, uint32_t index)
{
    V_ASSERT(trackCount == 0 || (m_ppFrameAlphas && m_ppKeyFrameData));
    index = index > trackCount ? trackCount : index;
    m_FrameCount.Insert(trackCount, index, 0);
    // Each array gets its own copy of the old count, so that a change made to it during the first
    // insertion cannot reach the second.
    uint32_t alphaCount = trackCount;
    uint32_t recordCount = trackCount;
    Arrays::Insert(m_ppFrameAlphas, alphaCount, index, static_cast<float*>(nullptr));
    Arrays::Insert(m_ppKeyFrameData, recordCount, index, static_cast<KeyFrame*>(nullptr));
}

// Removes the slot of a track from the three parallel structures. The trackCount is the count
// before the removal, and an index outside it is ignored.
template <typename KeyFrame> void V_AnimationTracks<KeyFrame>::RemoveTrack(uint32_t trackCount, uint32_t index)
{
    if (index >= trackCount)
        return;
    // The key frames must be released first: once the slot is gone from the outer arrays, no
    // pointer to them remains.
    ClearTrack(trackCount, index);
    // The frame counts are freed as a whole with the last track, where there is nothing left to
    // keep.
    if (trackCount == 1)
        m_FrameCount.Free();
    else
        m_FrameCount.Remove(trackCount, index);
    uint32_t alphaCount = trackCount;
    uint32_t recordCount = trackCount;
    Arrays::Remove(m_ppFrameAlphas, alphaCount, index);
    Arrays::Remove(m_ppKeyFrameData, recordCount, index);
}

// Exchanges the counts and the two array pointers; the key frames themselves are not copied. All
// three must change together, since a count left behind would describe the other track's arrays.
template <typename KeyFrame>
void V_AnimationTracks<KeyFrame>::SwapTracks(uint32_t trackCount, uint32_t index1, uint32_t index2)
{
    if (index1 == index2 || index1 >= trackCount || index2 >= trackCount)
        return;
    V_ASSERT(m_ppFrameAlphas);
    V_ASSERT(m_ppKeyFrameData);
    // The first count is held back because the next statement overwrites it.
    const uint32_t count1 = GetFrameCount(trackCount, index1);
    m_FrameCount.Set(trackCount, index1, GetFrameCount(trackCount, index2));
    m_FrameCount.Set(trackCount, index2, count1);
    Arrays::Swap(m_ppFrameAlphas, trackCount, index1, index2);
    Arrays::Swap(m_ppKeyFrameData, trackCount, index1, index2);
}

// Empties a track but keeps its slot, so the indices of the other tracks stay valid.
template <typename KeyFrame> void V_AnimationTracks<KeyFrame>::ClearTrack(uint32_t trackCount, uint32_t track)
{
    if (track >= trackCount || !m_ppFrameAlphas || !m_ppKeyFrameData)
        return;
    uint32_t count = GetFrameCount(trackCount, track);
    FreePairs(count, m_ppFrameAlphas[track], m_ppKeyFrameData[track]);
    // FreePairs has zeroed only the local copy, so the stored count needs its own update;
    // otherwise later loops would run over released arrays.
    m_FrameCount.Set(trackCount, track, 0);
}

// Returns false without a change for a bad track, missing arrays or an alpha that is already
// present. The argument first is used only when the track is empty and alpha is not 0.
template <typename KeyFrame>
bool V_AnimationTracks<KeyFrame>::InsertKeyFrame(uint32_t trackCount, uint32_t track, float alpha, const KeyFrame& data,
                                                 const KeyFrame& first)
{
    if (track >= trackCount || !m_ppFrameAlphas || !m_ppKeyFrameData)
        return false;
    uint32_t count = GetFrameCount(trackCount, track);
    const int32_t position =
        InsertKeyFramePair(count, m_ppFrameAlphas[track], m_ppKeyFrameData[track], alpha, data, first);
    if (position < 0)
        return false;
    // The new count has to be stored before the flags are spread, because SpreadChangeFlags reads
    // it back. For a track that was empty it would otherwise see 0 and return at once, leaving the
    // new start frame with its own flags.
    m_FrameCount.Set(trackCount, track, count);
    SpreadChangeFlags(trackCount, track, static_cast<uint32_t>(position), data);
    return true;
}

// Replaces the record at an existing alpha and never creates a key frame. The change is not
// confined to that frame: the flags of data are then passed on to the rest of the track.
template <typename KeyFrame>
bool V_AnimationTracks<KeyFrame>::SetKeyFrameData(uint32_t trackCount, uint32_t track, float alpha,
                                                  const KeyFrame& data)
{
    if (track >= trackCount)
        return false;
    const int32_t frame = FindExactAlpha(GetFrameAlphas(track), GetFrameCount(trackCount, track), alpha);
    if (frame < 0)
        return false;
    m_ppKeyFrameData[track][frame] = data;
    SpreadChangeFlags(trackCount, track, static_cast<uint32_t>(frame), data);
    return true;
}

// Removal at either end empties the whole track, by the rule of RemoveKeyFramePairAt. The count is
// written back in each case, which for a frame index out of range stores the same number again.
template <typename KeyFrame>
void V_AnimationTracks<KeyFrame>::RemoveKeyFrameAt(uint32_t trackCount, uint32_t track, uint32_t frameIndex)
{
    if (track >= trackCount || !m_ppFrameAlphas || !m_ppKeyFrameData)
        return;
    uint32_t count = GetFrameCount(trackCount, track);
    RemoveKeyFramePairAt(count, m_ppFrameAlphas[track], m_ppKeyFrameData[track], frameIndex);
    m_FrameCount.Set(trackCount, track, count);
}

// Removes just the one key frame even at an end, so the track may afterwards start above 0 or stop
// below 1. False means that nothing was removed.
template <typename KeyFrame>
bool V_AnimationTracks<KeyFrame>::RemoveKeyFrame(uint32_t trackCount, uint32_t track, float alpha)
{
    if (track >= trackCount || !m_ppFrameAlphas || !m_ppKeyFrameData)
        return false;
    uint32_t count = GetFrameCount(trackCount, track);
    if (!RemoveKeyFramePair(count, m_ppFrameAlphas[track], m_ppKeyFrameData[track], alpha))
        return false;
    m_FrameCount.Set(trackCount, track, count);
    return true;
}

// Takes one function out of a track: its flag is cleared in each record, and records left without
// any change are removed. Records that still serve another function stay, with their alphas.
template <typename KeyFrame>
void V_AnimationTracks<KeyFrame>::ClearFunction(uint32_t trackCount, uint32_t track, uint32_t functionType)
{
    if (track >= trackCount)
        return;
    // Runs from the last frame to the first, because a removal moves the later frames down by one.
    // Going upwards would skip the frame that slides into the freed place; going down, the frames
    // still to be visited keep their indices.
    for (uint32_t frame = GetFrameCount(trackCount, track); frame-- > 0;)
    {
        KeyFrame& record = m_ppKeyFrameData[track][frame];
        ClearFunctionFlag(record, functionType);
        // Removal goes by alpha because removal by index would empty the whole track at its last
        // frame, the first one visited, even if earlier records still had changes. It also
        // replaces both arrays, so the record reference must not be used after it.
        if (record.HasNoChanges())
            RemoveKeyFrame(trackCount, track, m_ppFrameAlphas[track][frame]);
    }
}

// Keeps the change flags alike across a track, so that a function is keyed in all its frames or in
// none. The record at keptFrame is left out since the caller has already stored data there; a
// keptFrame outside the track would make every record a target.
template <typename KeyFrame>
void V_AnimationTracks<KeyFrame>::SpreadChangeFlags(uint32_t trackCount, uint32_t track, uint32_t keptFrame,
                                                    const KeyFrame& data)
{
    if (track >= trackCount)
        return;
    const uint32_t count = GetFrameCount(trackCount, track);
    // With a single key frame there is no other record to bring into line.
    if (count < 2)
        return;
    for (uint32_t frame = 0; frame < count; ++frame)
        if (frame != keptFrame)
            KeyFrame::CopyChangeFlags(data, m_ppKeyFrameData[track][frame]);
}

// The start frame of an empty track is a default-constructed record unless alpha is 0. No flags
// are spread here, so the other key frames remain as they were.
template <typename KeyFrame> bool V_AnimationTrack<KeyFrame>::InsertKeyFrame(float alpha, const KeyFrame& data)
{
    return InsertKeyFramePair(m_FrameCount, m_pFrameAlphas, m_pKeyFrameData, alpha, data, KeyFrame()) >= 0;
}

// Changes just the record at that exact alpha; the alpha itself and the other key frames stay as
// they are.
template <typename KeyFrame> bool V_AnimationTrack<KeyFrame>::SetKeyFrameData(float alpha, const KeyFrame& data)
{
    const int32_t frame = FindExactAlpha(m_pFrameAlphas, m_FrameCount, alpha);
    if (frame < 0)
        return false;
    m_pKeyFrameData[frame] = data;
    return true;
}

template <typename KeyFrame> void V_AnimationTrack<KeyFrame>::RemoveKeyFrameAt(uint32_t frameIndex)
{
    RemoveKeyFramePairAt(m_FrameCount, m_pFrameAlphas, m_pKeyFrameData, frameIndex);
}

template <typename KeyFrame> bool V_AnimationTrack<KeyFrame>::RemoveKeyFrame(float alpha)
{
    return RemoveKeyFramePair(m_FrameCount, m_pFrameAlphas, m_pKeyFrameData, alpha);
}

// Takes the last key frame by its alpha until none is left, and the final removal releases the
// arrays. The loop ends only because each search succeeds, which rests on the alphas rising; a
// search that failed would leave the count unchanged.
template <typename KeyFrame> void V_AnimationTrack<KeyFrame>::ClearKeyFrames()
{
    while (m_FrameCount > 0)
        RemoveKeyFramePair(m_FrameCount, m_pFrameAlphas, m_pKeyFrameData, m_pFrameAlphas[m_FrameCount - 1]);
}

// The three arrays share one mesh index, so each gets its value at the same place with the same
// old meshCount. An array that is not kept is passed over without affecting the other two.
void V_AnimationToolData::InsertMesh(uint32_t meshCount, uint32_t index, uint32_t value1, uint32_t value2, uint8_t flag)
{
    InsertToolValue(m_pMeshToolValues1, meshCount, index, value1);
    InsertToolValue(m_pMeshToolValues2, meshCount, index, value2);
    InsertToolValue(m_pMeshToolFlags, meshCount, index, flag);
}

void V_AnimationToolData::RemoveMesh(uint32_t meshCount, uint32_t index)
{
    RemoveToolValue(m_pMeshToolValues1, meshCount, index);
    RemoveToolValue(m_pMeshToolValues2, meshCount, index);
    RemoveToolValue(m_pMeshToolFlags, meshCount, index);
}

// Each array is tested by itself, as any of them may be absent. The indices are not checked here;
// V_AnimationData::SwapMeshes does that before the call.
void V_AnimationToolData::SwapMeshes(uint32_t meshCount, uint32_t index1, uint32_t index2)
{
    if (m_pMeshToolValues1)
        Arrays::Swap(m_pMeshToolValues1, meshCount, index1, index2);
    if (m_pMeshToolValues2)
        Arrays::Swap(m_pMeshToolValues2, meshCount, index1, index2);
    if (m_pMeshToolFlags)
        Arrays::Swap(m_pMeshToolFlags, meshCount, index1, index2);
}

// The key-frame editing of one kind: the index precondition, then the kind's tracks.
#define V_ANIMATION_KEY_FRAME_EDITING_DEFINITIONS(Kind, TrackSet, TrackCount, FirstEnabled)                            \
    bool V_AnimationData::Insert##Kind##KeyFrame(uint32_t index, float alpha, const V_##Kind##KeyFrameData& data)      \
    {                                                                                                                  \
        V_ASSERT(index < TrackCount);                                                                                  \
        if (index >= TrackCount)                                                                                       \
            return false;                                                                                              \
        return TrackSet.InsertKeyFrame(TrackCount, index, alpha, data,                                                 \
                                       FirstRecord<V_##Kind##KeyFrameData>(FirstEnabled));                             \
    }                                                                                                                  \
    bool V_AnimationData::Set##Kind##KeyFrameData(uint32_t index, float alpha, const V_##Kind##KeyFrameData& data)     \
    {                                                                                                                  \
        V_ASSERT(index < TrackCount);                                                                                  \
        return TrackSet.SetKeyFrameData(TrackCount, index, alpha, data);                                               \
    }                                                                                                                  \
    void V_AnimationData::Remove##Kind##KeyFrameAt(uint32_t index, uint32_t frameIndex)                                \
    {                                                                                                                  \
        V_ASSERT(index < TrackCount);                                                                                  \
        TrackSet.RemoveKeyFrameAt(TrackCount, index, frameIndex);                                                      \
    }                                                                                                                  \
    bool V_AnimationData::Remove##Kind##KeyFrame(uint32_t index, float alpha)                                          \
    {                                                                                                                  \
        V_ASSERT(index < TrackCount);                                                                                  \
        return TrackSet.RemoveKeyFrame(TrackCount, index, alpha);                                                      \
    }                                                                                                                  \
    void V_AnimationData::Clear##Kind##Track(uint32_t index)                                                           \
    {                                                                                                                  \
        V_ASSERT(index < TrackCount);                                                                                  \
        TrackSet.ClearTrack(TrackCount, index);                                                                        \
    }                                                                                                                  \
    void V_AnimationData::Clear##Kind##Function(uint32_t functionType, uint32_t index)                                 \
    {                                                                                                                  \
        V_ASSERT(index < TrackCount);                                                                                  \
        TrackSet.ClearFunction(TrackCount, index, functionType);                                                       \
    }                                                                                                                  \
    void V_AnimationData::Spread##Kind##ChangeFlags(uint32_t index, uint32_t keptFrame,                                \
                                                    const V_##Kind##KeyFrameData& data)                                \
    {                                                                                                                  \
        V_ASSERT(index < TrackCount);                                                                                  \
        TrackSet.SpreadChangeFlags(TrackCount, index, keptFrame, data);                                                \
    }

// The tracks of an attachment kind, whose count is the count of its enable bits.
#define V_ANIMATION_TRACK_EDITING_DEFINITIONS(Kind, TrackSet, EnableStates)                                            \
    void V_AnimationData::Set##Kind##Count(uint32_t count)                                                             \
    {                                                                                                                  \
        Free##Kind##Tracks();                                                                                          \
        EnableStates.Create(count);                                                                                    \
        TrackSet.Create(count);                                                                                        \
    }                                                                                                                  \
    void V_AnimationData::Free##Kind##Tracks()                                                                         \
    {                                                                                                                  \
        TrackSet.Free(EnableStates.GetNumBits());                                                                      \
        EnableStates.Release();                                                                                        \
    }                                                                                                                  \
    void V_AnimationData::Insert##Kind##Track(uint32_t index, bool enabled)                                            \
    {                                                                                                                  \
        const uint32_t count = EnableStates.GetNumBits();                                                              \
        index = index > count ? count : index;                                                                         \
        TrackSet.InsertTrack(count, index);                                                                            \
        EnableStates.InsertBit(index, enabled);                                                                        \
    }                                                                                                                  \
    void V_AnimationData::Append##Kind##Track(bool enabled)                                                            \
    {                                                                                                                  \
        Insert##Kind##Track(EnableStates.GetNumBits(), enabled);                                                       \
    }                                                                                                                  \
    void V_AnimationData::Remove##Kind##Track(uint32_t index)                                                          \
    {                                                                                                                  \
        const uint32_t count = EnableStates.GetNumBits();                                                              \
        V_ASSERT(index < count);                                                                                       \
        if (index >= count)                                                                                            \
            return;                                                                                                    \
        TrackSet.RemoveTrack(count, index);                                                                            \
        EnableStates.RemoveBit(index);                                                                                 \
    }                                                                                                                  \
    void V_AnimationData::Swap##Kind##Tracks(uint32_t index1, uint32_t index2)                                         \
    {                                                                                                                  \
        const uint32_t count = EnableStates.GetNumBits();                                                              \
        if (index1 == index2 || index1 >= count || index2 >= count)                                                    \
            return;                                                                                                    \
        EnableStates.SwapBits(index1, index2);                                                                         \
        TrackSet.SwapTracks(count, index1, index2);                                                                    \
    }                                                                                                                  \
    V_ANIMATION_KEY_FRAME_EDITING_DEFINITIONS(Kind, TrackSet, EnableStates.GetNumBits(), EnableStates.IsBitSet(index))

// For these four kinds the number of enable bits is the track count, so tracks are freed, inserted
// and removed while the bits still give the old number. Inserting a key frame returns early on a
// bad index because the enable bit at that index is read to build the start record; the other
// key-frame methods assert and leave the refusal to the track set. Meshes take just the key-frame
// half of the macros, with m_MeshCount as their count, since adding, removing and swapping them
// also involves the animation indices and tool data.
V_ANIMATION_TRACK_EDITING_DEFINITIONS(Cloth, m_ClothTracks, m_ClothEnableStates)
V_ANIMATION_TRACK_EDITING_DEFINITIONS(Effect, m_EffectTracks, m_EffectEnableStates)
V_ANIMATION_TRACK_EDITING_DEFINITIONS(Model, m_ModelTracks, m_ModelEnableStates)
V_ANIMATION_TRACK_EDITING_DEFINITIONS(Decal, m_DecalTracks, m_DecalEnableStates)
V_ANIMATION_KEY_FRAME_EDITING_DEFINITIONS(Mesh, m_MeshTracks, m_MeshCount, IsMeshAnimated(index))
#undef V_ANIMATION_TRACK_EDITING_DEFINITIONS
#undef V_ANIMATION_KEY_FRAME_EDITING_DEFINITIONS

void V_AnimationData::SetMeshCount(uint32_t count)
{
    // The old tracks have to be freed while m_MeshCount still tells how many there are. Existing
    // key frames are lost even if the new count equals the old one.
    FreeMeshTracks();
    // New meshes start with V_MAX_ULONG as their animation index, the same value that
    // FreeMeshTracks leaves behind.
    m_MeshAnimationIndices.Create(count, V_MAX_ULONG);
    m_MeshTracks.Create(count);
    if (m_pToolData)
        m_pToolData->CreateArrays(count, V_MAX_ULONG, V_MAX_ULONG, 1);
    m_MeshCount = count;
}

// The count is cleared last because freeing the tracks needs it. The tool data object itself
// stays; only its arrays are freed, so a later SetMeshCount can create them again.
void V_AnimationData::FreeMeshTracks()
{
    m_MeshTracks.Free(m_MeshCount);
    m_MeshAnimationIndices.Create(0, 0);
    // Puts V_MAX_ULONG in place of the 0 given to Create, so that the empty list does not hold
    // what could pass for mesh animation 0.
    m_MeshAnimationIndices.Set(0, 0, V_MAX_ULONG);
    if (m_pToolData)
        m_pToolData->FreeArrays();
    m_MeshCount = 0;
}

// Appends a mesh with an empty track. The old m_MeshCount serves both as the size and as the
// insertion index, so it may rise only after all the insertions. Without tool data the three tool
// arguments are dropped.
void V_AnimationData::AddMesh(uint32_t animationIndex, uint32_t toolValue1, uint32_t toolValue2, uint8_t toolFlag)
{
    m_MeshAnimationIndices.Insert(m_MeshCount, m_MeshCount, animationIndex);
    m_MeshTracks.InsertTrack(m_MeshCount, m_MeshCount);
    if (m_pToolData)
        m_pToolData->InsertMesh(m_MeshCount, m_MeshCount, toolValue1, toolValue2, toolFlag);
    ++m_MeshCount;
}

// The index is the position in the mesh list, not the animation index stored there. Later meshes
// move down by one in each parallel structure, and the count drops once all of them have used the
// old value.
void V_AnimationData::RemoveMesh(uint32_t meshResourceIndex)
{
    V_ASSERT(meshResourceIndex < m_MeshCount);
    if (meshResourceIndex >= m_MeshCount)
        return;
    m_MeshTracks.RemoveTrack(m_MeshCount, meshResourceIndex);
    m_MeshAnimationIndices.Remove(m_MeshCount, meshResourceIndex);
    if (m_pToolData)
        m_pToolData->RemoveMesh(m_MeshCount, meshResourceIndex);
    --m_MeshCount;
}

// Exchanges everything held for the two positions: animation index, key frames and tool values.
// Equal indices return before the assertions, and an index out of range changes nothing.
void V_AnimationData::SwapMeshes(uint32_t meshResourceIndex1, uint32_t meshResourceIndex2)
{
    if (meshResourceIndex1 == meshResourceIndex2)
        return;
    V_ASSERT(meshResourceIndex1 < m_MeshCount);
    V_ASSERT(meshResourceIndex2 < m_MeshCount);
    if (meshResourceIndex1 >= m_MeshCount || meshResourceIndex2 >= m_MeshCount)
        return;
    const uint32_t index1 = m_MeshAnimationIndices.Get(m_MeshCount, meshResourceIndex1);
    m_MeshAnimationIndices.Set(m_MeshCount, meshResourceIndex1,
                               m_MeshAnimationIndices.Get(m_MeshCount, meshResourceIndex2));
    m_MeshAnimationIndices.Set(m_MeshCount, meshResourceIndex2, index1);
    m_MeshTracks.SwapTracks(m_MeshCount, meshResourceIndex1, meshResourceIndex2);
    if (m_pToolData)
        m_pToolData->SwapMeshes(m_MeshCount, meshResourceIndex1, meshResourceIndex2);
}

// There is one material track for the whole animation, so no index is needed, unlike with meshes
// and attachments. False means that the alpha is already taken or the track's arrays are missing.
bool V_AnimationData::InsertMaterialKeyFrame(float alpha, const V_SetResourceDataBlock& data)
{
    return m_MaterialTrack.InsertKeyFrame(alpha, data);
}

bool V_AnimationData::SetMaterialKeyFrameData(float alpha, const V_SetResourceDataBlock& data)
{
    return m_MaterialTrack.SetKeyFrameData(alpha, data);
}

void V_AnimationData::RemoveMaterialKeyFrameAt(uint32_t frameIndex)
{
    m_MaterialTrack.RemoveKeyFrameAt(frameIndex);
}

bool V_AnimationData::RemoveMaterialKeyFrame(float alpha)
{
    return m_MaterialTrack.RemoveKeyFrame(alpha);
}

// This track serves a single function, so clearing that function empties it; there are no flags to
// weigh as in ClearFunction. Another function type is asserted against and otherwise ignored.
void V_AnimationData::ClearMaterialFunction(uint32_t functionType)
{
    V_ASSERT(functionType == V_MODEL_IS_FUNCTION_TYPE_SET_RESOURCE);
    if (functionType == V_MODEL_IS_FUNCTION_TYPE_SET_RESOURCE)
        m_MaterialTrack.ClearKeyFrames();
}

// Follows the same rules as the material track: the first insertion at 0.5, for example, makes key
// frames at 0, 0.5 and 1, with a default block at 0.
bool V_AnimationData::InsertTextureKeyFrame(float alpha, const V_SetTextureDataBlock& data)
{
    return m_TextureTrack.InsertKeyFrame(alpha, data);
}

bool V_AnimationData::SetTextureKeyFrameData(float alpha, const V_SetTextureDataBlock& data)
{
    return m_TextureTrack.SetKeyFrameData(alpha, data);
}

void V_AnimationData::RemoveTextureKeyFrameAt(uint32_t frameIndex)
{
    m_TextureTrack.RemoveKeyFrameAt(frameIndex);
}

bool V_AnimationData::RemoveTextureKeyFrame(float alpha)
{
    return m_TextureTrack.RemoveKeyFrame(alpha);
}

// Like the material version, drops the complete track for its one function type and leaves it
// untouched for others.
void V_AnimationData::ClearTextureFunction(uint32_t functionType)
{
    V_ASSERT(functionType == V_MODEL_IS_FUNCTION_TYPE_SET_TEXTURE);
    if (functionType == V_MODEL_IS_FUNCTION_TYPE_SET_TEXTURE)
        m_TextureTrack.ClearKeyFrames();
}

namespace
{
// Rewrites the resource index of each key frame in place, so that it follows an edit of the
// resource list. The argument other matters for a swap; the removal and insertion callers pass 0.
// The pointer is tested in the loop as well, so a missing array means no work even where the
// assertion does nothing.
void RenumberMaterials(V_AnimationTrack<V_SetResourceDataBlock>& track, Renumbering how, uint32_t index, uint32_t other)
{
    V_ASSERT(track.m_FrameCount == 0 || track.m_pKeyFrameData);
    for (uint32_t frame = 0; frame < track.m_FrameCount && track.m_pKeyFrameData; ++frame)
    {
        uint32_t& resource = track.m_pKeyFrameData[frame].m_ResourceIndex;
        resource = Renumbered(resource, how, index, other);
    }
}

// A texture block holds an index for each sampler stage, so a single key frame needs
// V_SAMPLER_STAGE_TOTAL renumberings. Stages are handled independently, and several that name the
// same resource all follow it.
void RenumberTextures(V_AnimationTrack<V_SetTextureDataBlock>& track, Renumbering how, uint32_t index, uint32_t other)
{
    V_ASSERT(track.m_FrameCount == 0 || track.m_pKeyFrameData);
    for (uint32_t frame = 0; frame < track.m_FrameCount && track.m_pKeyFrameData; ++frame)
    {
        V_SetTextureDataBlock& block = track.m_pKeyFrameData[frame];
        for (uint32_t stage = 0; stage < V_SAMPLER_STAGE_TOTAL; ++stage)
            block.SetResourceIndex(stage, Renumbered(block.GetResourceIndex(stage), how, index, other));
    }
}
} // namespace

// Only the references change here, not the resources, so the call has to be paired with the same
// swap in the resource list. The alphas and the number of key frames stay the same.
void V_AnimationData::SwapMaterialResources(uint32_t index1, uint32_t index2)
{
    RenumberMaterials(m_MaterialTrack, Renumbering::Swap, index1, index2);
}

// Key frames are kept even if they named the removed resource; what their index becomes is decided
// by Renumbered.
void V_AnimationData::RemoveMaterialResource(uint32_t index)
{
    RenumberMaterials(m_MaterialTrack, Renumbering::Remove, index, 0);
}

// The index is the place of the new resource in the list. Each insertion needs one matching call,
// as the stored indices do not record which edits they already reflect.
void V_AnimationData::InsertMaterialResource(uint32_t index)
{
    RenumberMaterials(m_MaterialTrack, Renumbering::Insert, index, 0);
}

void V_AnimationData::SwapTextureResources(uint32_t index1, uint32_t index2)
{
    RenumberTextures(m_TextureTrack, Renumbering::Swap, index1, index2);
}

void V_AnimationData::RemoveTextureResource(uint32_t index)
{
    RenumberTextures(m_TextureTrack, Renumbering::Remove, index, 0);
}

void V_AnimationData::InsertTextureResource(uint32_t index)
{
    RenumberTextures(m_TextureTrack, Renumbering::Insert, index, 0);
}

namespace
{
// Appends at the end by passing the count as the index too. V_MAX_ULONG is refused because it
// cannot be an entry; duplicates are accepted, as the list is not searched.
bool AddListEntry(V_InPlaceList& list, uint32_t& count, uint32_t value)
{
    V_ASSERT(value < V_MAX_ULONG);
    if (value == V_MAX_ULONG)
        return false;
    list.Insert(count, count, value);
    ++count;
    return true;
}

// The index is a position in the list, not a stored value. An empty list gives a quiet false,
// while a position outside a filled list also trips the assertion. The count changes only after
// Remove has used the old one.
bool RemoveListEntry(V_InPlaceList& list, uint32_t& count, uint32_t index)
{
    if (count == 0)
        return false;
    V_ASSERT(index < count);
    if (index >= count)
        return false;
    list.Remove(count, index);
    --count;
    return true;
}

// The count lives outside the list, so it has to be reset along with it; the next AddListEntry
// would otherwise append at the old position.
void ClearList(V_InPlaceList& list, uint32_t& count)
{
    list.Free();
    count = 0;
}
} // namespace

bool V_AnimationData::AddEventMarker(uint32_t eventIndex)
{
    return AddListEntry(m_EventMarkerIndices, m_EventMarkerCount, eventIndex);
}

// Takes the position of the marker, whereas AddEventMarker takes the event index to store. After
// adding events 7 and 9 to an empty list, the marker for 9 is removed with 1.
bool V_AnimationData::RemoveEventMarker(uint32_t index)
{
    return RemoveListEntry(m_EventMarkerIndices, m_EventMarkerCount, index);
}

void V_AnimationData::ClearEventMarkers()
{
    ClearList(m_EventMarkerIndices, m_EventMarkerCount);
}

// Tool scripts have a list and count of their own but follow the same rules as event markers,
// including the refusal of V_MAX_ULONG.
bool V_AnimationData::AddToolScript(uint32_t scriptIndex)
{
    return AddListEntry(m_ToolScriptIndices, m_ToolScriptCount, scriptIndex);
}

// Expects a position in the list, not the script index that was added.
bool V_AnimationData::RemoveToolScript(uint32_t index)
{
    return RemoveListEntry(m_ToolScriptIndices, m_ToolScriptCount, index);
}

void V_AnimationData::ClearToolScripts()
{
    ClearList(m_ToolScriptIndices, m_ToolScriptCount);
}
