#pragma once
// One variant of an animation state of a model definition: the skeleton animation and per-mesh vertex animations
// it plays, and key-frame tracks over one pass that switch attachments, detach them, animate their colours and
// swap the model's material and sampler textures; plus the tool scripts and event markers that belong to it.

#include "v_modelsystem/data/V_KeyFrameData.h"

#include "V_Standard/containers/V_BitArray.h"
#include "V_Standard/system/V_Limits.h"

#include <cstdint>

class V_File;

// The kind of change a key frame carries, as a tool strips it from a track.
inline constexpr uint32_t V_MODEL_IS_FUNCTION_TYPE_ENABLE = 0;
inline constexpr uint32_t V_MODEL_IS_FUNCTION_TYPE_DETACH = 1;
inline constexpr uint32_t V_MODEL_IS_FUNCTION_TYPE_SET_RESOURCE = 2;
inline constexpr uint32_t V_MODEL_IS_FUNCTION_TYPE_SET_TEXTURE = 3;
inline constexpr uint32_t V_MODEL_IS_FUNCTION_TYPE_COLOR = 4;
inline constexpr uint32_t V_MODEL_IS_FUNCTION_TYPE_EFFECT = 5;

// A u32 list whose length is kept by its owner: with fewer than two entries the single value lives in the object
// and nothing is allocated.
class V_InPlaceList
{
public:
    V_InPlaceList() = default;
    V_InPlaceList(const V_InPlaceList&) = delete;
    V_InPlaceList& operator=(const V_InPlaceList&) = delete;
    ~V_InPlaceList() { Free(); }

    // count entries, each `value` (an array only from two entries on).
    void Create(uint32_t count, uint32_t value);
    void Free();
    void Copy(const V_InPlaceList& other, uint32_t count);
    bool HasArray() const { return m_pValues != nullptr; }
    uint32_t Get(uint32_t count, uint32_t index) const;
    // False when count asks for an array that does not exist.
    bool Set(uint32_t count, uint32_t index, uint32_t value);
    // The single value, or for an array whether it exists (the "member is non-zero" test of the file record).
    bool IsNonZero(uint32_t count) const { return count >= 2 ? m_pValues != nullptr : m_Value != 0; }
    // The owner's list grew or shrank by one entry at index (editing keeps the in-place rule across the change).
    void Insert(uint32_t count, uint32_t index, uint32_t value);
    void Remove(uint32_t count, uint32_t index);

private:
    uint32_t m_Value = 0;
    uint32_t* m_pValues = nullptr;
};

// The key-frame tracks of one kind: per track its frame count (in-place rule), its alphas and its records.
template <typename KeyFrame> struct V_AnimationTracks
{
    V_InPlaceList m_FrameCount;
    float** m_ppFrameAlphas = nullptr;
    KeyFrame** m_ppKeyFrameData = nullptr;

    void Create(uint32_t trackCount);
    void Free(uint32_t trackCount);
    void Copy(const V_AnimationTracks& other, uint32_t trackCount);
    uint32_t GetFrameCount(uint32_t trackCount, uint32_t track) const { return m_FrameCount.Get(trackCount, track); }
    const float* GetFrameAlphas(uint32_t track) const { return m_ppFrameAlphas ? m_ppFrameAlphas[track] : nullptr; }
    KeyFrame* GetKeyFrameData(uint32_t track) const { return m_ppKeyFrameData ? m_ppKeyFrameData[track] : nullptr; }
    bool Write(V_File& file, uint32_t trackCount) const;
    bool Read(V_File& file, uint32_t trackCount);

    // Editing (trackCount is the count before the change).
    void InsertTrack(uint32_t trackCount, uint32_t index);
    void RemoveTrack(uint32_t trackCount, uint32_t index);
    void SwapTracks(uint32_t trackCount, uint32_t index1, uint32_t index2);
    void ClearTrack(uint32_t trackCount, uint32_t track);
    bool InsertKeyFrame(uint32_t trackCount, uint32_t track, float alpha, const KeyFrame& data, const KeyFrame& first);
    bool SetKeyFrameData(uint32_t trackCount, uint32_t track, float alpha, const KeyFrame& data);
    void RemoveKeyFrameAt(uint32_t trackCount, uint32_t track, uint32_t frameIndex);
    bool RemoveKeyFrame(uint32_t trackCount, uint32_t track, float alpha);
    void ClearFunction(uint32_t trackCount, uint32_t track, uint32_t functionType);
    void SpreadChangeFlags(uint32_t trackCount, uint32_t track, uint32_t keptFrame, const KeyFrame& data);
};

// A model-wide track (material or texture): one alpha and one record per key frame.
template <typename KeyFrame> struct V_AnimationTrack
{
    uint32_t m_FrameCount = 0;
    float* m_pFrameAlphas = nullptr;
    KeyFrame* m_pKeyFrameData = nullptr;

    void Free();
    void Copy(const V_AnimationTrack& other);
    bool Write(V_File& file) const;
    bool Read(V_File& file);

    bool InsertKeyFrame(float alpha, const KeyFrame& data);
    bool SetKeyFrameData(float alpha, const KeyFrame& data);
    void RemoveKeyFrameAt(uint32_t frameIndex);
    bool RemoveKeyFrame(float alpha);
    // Removes every key frame, the last first.
    void ClearKeyFrames();
};

// Tool values kept for a model tool while g_KeepModelToolData was on when the variant was made.
struct V_AnimationToolData
{
    uint32_t m_SkeletonToolValue1 = V_MAX_ULONG;
    uint32_t m_SkeletonToolValue2 = V_MAX_ULONG;
    uint32_t* m_pMeshToolValues1 = nullptr;
    uint32_t* m_pMeshToolValues2 = nullptr;
    uint8_t* m_pMeshToolFlags = nullptr;

    V_AnimationToolData() = default;
    V_AnimationToolData(const V_AnimationToolData&) = delete;
    V_AnimationToolData& operator=(const V_AnimationToolData&) = delete;
    ~V_AnimationToolData() { FreeArrays(); }
    void FreeArrays();
    void CreateArrays(uint32_t meshCount, uint32_t value1, uint32_t value2, uint8_t flag);
    void Copy(const V_AnimationToolData& other, uint32_t meshCount);
    // A mesh's values added at index, removed or exchanged (meshCount is the count before the change).
    void InsertMesh(uint32_t meshCount, uint32_t index, uint32_t value1, uint32_t value2, uint8_t flag);
    void RemoveMesh(uint32_t meshCount, uint32_t index);
    void SwapMeshes(uint32_t meshCount, uint32_t index1, uint32_t index2);
};

// The key-frame editing of one track kind (index names the track).
#define V_ANIMATION_KEY_FRAME_EDITING(Kind)                                                                            \
    bool Insert##Kind##KeyFrame(uint32_t index, float alpha, const V_##Kind##KeyFrameData& data);                      \
    bool Set##Kind##KeyFrameData(uint32_t index, float alpha, const V_##Kind##KeyFrameData& data);                     \
    void Remove##Kind##KeyFrameAt(uint32_t index, uint32_t frameIndex);                                                \
    bool Remove##Kind##KeyFrame(uint32_t index, float alpha);                                                          \
    void Clear##Kind##Track(uint32_t index);                                                                           \
    void Clear##Kind##Function(uint32_t functionType, uint32_t index);                                                 \
    void Spread##Kind##ChangeFlags(uint32_t index, uint32_t keptFrame, const V_##Kind##KeyFrameData& data);

// The track editing of an attachment kind, whose tracks each carry an enable bit.
#define V_ANIMATION_TRACK_EDITING(Kind)                                                                                \
    void Set##Kind##Count(uint32_t count);                                                                             \
    void Free##Kind##Tracks();                                                                                         \
    void Insert##Kind##Track(uint32_t index, bool enabled);                                                            \
    void Append##Kind##Track(bool enabled);                                                                            \
    void Remove##Kind##Track(uint32_t index);                                                                          \
    void Swap##Kind##Tracks(uint32_t index1, uint32_t index2);                                                         \
    V_ANIMATION_KEY_FRAME_EDITING(Kind)

class V_AnimationData
{
public:
    V_AnimationData();
    V_AnimationData(const V_AnimationData& data);
    V_AnimationData& operator=(const V_AnimationData& data);
    ~V_AnimationData();

    void Reset();

    // The variant record, version 3; versions 1 and 2 read with their defaults. Tracks whose alphas do not rise
    // strictly, and counts the file cannot hold, are refused.
    bool WriteToFile(V_File& file) const;
    bool ReadFromFile(V_File& file);

    uint32_t GetWeight() const { return m_Weight; }
    uint32_t GetSkeletonAnimationIndex() const { return m_SkeletonAnimationIndex; }
    uint32_t GetToolScriptCount() const { return m_ToolScriptCount; }
    uint32_t GetEventMarkerCount() const { return m_EventMarkerCount; }
    uint32_t GetMeshCount() const { return m_MeshCount; }
    uint32_t GetDecalCount() const { return m_DecalEnableStates.GetNumBits(); }
    uint32_t GetModelCount() const { return m_ModelEnableStates.GetNumBits(); }
    uint32_t GetEffectCount() const { return m_EffectEnableStates.GetNumBits(); }
    uint32_t GetClothCount() const { return m_ClothEnableStates.GetNumBits(); }

    uint32_t GetMeshFrameCount(uint32_t meshIndex) const;
    uint32_t GetDecalFrameCount(uint32_t decalIndex) const;
    uint32_t GetModelFrameCount(uint32_t modelIndex) const;
    uint32_t GetEffectFrameCount(uint32_t effectIndex) const;
    uint32_t GetClothFrameCount(uint32_t clothIndex) const;
    const float* GetMeshFrameAlphas(uint32_t meshIndex) const;
    const float* GetDecalFrameAlphas(uint32_t decalIndex) const;
    const float* GetModelFrameAlphas(uint32_t modelIndex) const;
    const float* GetEffectFrameAlphas(uint32_t effectIndex) const;
    const float* GetClothFrameAlphas(uint32_t clothIndex) const;
    V_MeshKeyFrameData* GetMeshKeyFrameData(uint32_t meshIndex) const;
    V_DecalKeyFrameData* GetDecalKeyFrameData(uint32_t decalIndex) const;
    V_ModelKeyFrameData* GetModelKeyFrameData(uint32_t modelIndex) const;
    V_EffectKeyFrameData* GetEffectKeyFrameData(uint32_t effectIndex) const;
    V_ClothKeyFrameData* GetClothKeyFrameData(uint32_t clothIndex) const;

    // Key-frame lookups by alpha: -1 when no key frame qualifies.
    int32_t FindMeshFollowingKeyFrame(uint32_t meshIndex, float alpha) const;
    int32_t FindMeshPrecedingKeyFrame(uint32_t meshIndex, float alpha) const;
    int32_t FindMeshKeyFrame(uint32_t meshIndex, float alpha) const;
    int32_t FindDecalFollowingKeyFrame(uint32_t decalIndex, float alpha) const;
    int32_t FindDecalPrecedingKeyFrame(uint32_t decalIndex, float alpha) const;
    int32_t FindDecalKeyFrame(uint32_t decalIndex, float alpha) const;
    int32_t FindModelFollowingKeyFrame(uint32_t modelIndex, float alpha) const;
    int32_t FindModelPrecedingKeyFrame(uint32_t modelIndex, float alpha) const;
    int32_t FindModelKeyFrame(uint32_t modelIndex, float alpha) const;
    int32_t FindEffectFollowingKeyFrame(uint32_t effectIndex, float alpha) const;
    int32_t FindEffectPrecedingKeyFrame(uint32_t effectIndex, float alpha) const;
    int32_t FindEffectKeyFrame(uint32_t effectIndex, float alpha) const;
    int32_t FindClothFollowingKeyFrame(uint32_t clothIndex, float alpha) const;
    int32_t FindClothPrecedingKeyFrame(uint32_t clothIndex, float alpha) const;
    int32_t FindClothKeyFrame(uint32_t clothIndex, float alpha) const;

    uint32_t GetMaterialFrameCount() const { return m_MaterialTrack.m_FrameCount; }
    const float* GetMaterialFrameAlphas() const { return m_MaterialTrack.m_pFrameAlphas; }
    V_SetResourceDataBlock* GetMaterialKeyFrameData() const { return m_MaterialTrack.m_pKeyFrameData; }
    uint32_t GetTextureFrameCount() const { return m_TextureTrack.m_FrameCount; }
    const float* GetTextureFrameAlphas() const { return m_TextureTrack.m_pFrameAlphas; }
    V_SetTextureDataBlock* GetTextureKeyFrameData() const { return m_TextureTrack.m_pKeyFrameData; }
    int32_t FindMaterialFollowingKeyFrame(float alpha) const;
    int32_t FindMaterialPrecedingKeyFrame(float alpha) const;
    int32_t FindMaterialKeyFrame(float alpha) const;
    int32_t FindTextureFollowingKeyFrame(float alpha) const;
    int32_t FindTexturePrecedingKeyFrame(float alpha) const;
    int32_t FindTextureKeyFrame(float alpha) const;

    bool IsDecalEnabled(uint32_t index) const { return m_DecalEnableStates.IsBitSet(index); }
    bool IsModelEnabled(uint32_t index) const { return m_ModelEnableStates.IsBitSet(index); }
    bool IsEffectEnabled(uint32_t index) const { return m_EffectEnableStates.IsBitSet(index); }
    bool IsClothEnabled(uint32_t index) const { return m_ClothEnableStates.IsBitSet(index); }
    void GetDecalEnableStates(V_BitArray& states) const { states = m_DecalEnableStates; }
    void GetModelEnableStates(V_BitArray& states) const { states = m_ModelEnableStates; }
    void GetEffectEnableStates(V_BitArray& states) const { states = m_EffectEnableStates; }
    void GetClothEnableStates(V_BitArray& states) const { states = m_ClothEnableStates; }
    void SetDecalEnabled(uint32_t index, bool enabled) { m_DecalEnableStates.SetBit(index, enabled); }
    void SetModelEnabled(uint32_t index, bool enabled) { m_ModelEnableStates.SetBit(index, enabled); }
    void SetEffectEnabled(uint32_t index, bool enabled) { m_EffectEnableStates.SetBit(index, enabled); }
    void SetClothEnabled(uint32_t index, bool enabled) { m_ClothEnableStates.SetBit(index, enabled); }
    void SetAllModelEnabled(bool enabled) { SetAll(m_ModelEnableStates, enabled); }
    void SetAllEffectEnabled(bool enabled) { SetAll(m_EffectEnableStates, enabled); }
    void SetAllClothEnabled(bool enabled) { SetAll(m_ClothEnableStates, enabled); }

    uint32_t GetMeshAnimationIndex(uint32_t meshResourceIndex) const;
    bool IsMeshAnimated(uint32_t meshResourceIndex) const;
    bool IsAnyMeshAnimated() const;
    bool HasSkeletonAnimation() const { return m_SkeletonAnimationIndex != V_MAX_ULONG; }
    bool IsAnimated() const { return HasSkeletonAnimation() || IsAnyMeshAnimated(); }

    uint32_t GetToolScriptIndex(uint32_t index) const;
    uint32_t GetEventMarkerIndex(uint32_t index) const;
    int32_t FindToolScript(uint32_t value) const;
    int32_t FindEventMarker(uint32_t value) const;
    bool SetToolScriptIndex(uint32_t index, uint32_t value);
    bool SetEventMarkerIndex(uint32_t index, uint32_t value);

    uint32_t GetSkeletonToolValue1() const;
    uint32_t GetSkeletonToolValue2() const;
    uint32_t GetMeshToolValue1(uint32_t mesh) const;
    uint32_t GetMeshToolValue2(uint32_t mesh) const;
    uint8_t GetMeshToolFlag(uint32_t mesh) const;
    bool AreAllMeshToolFlagsSet() const;
    bool HasMeshToolValues(uint32_t value1, uint32_t value2) const;
    bool HasToolData() const { return m_pToolData != nullptr; }

    void SetSkeletonAnimation(uint32_t index, uint32_t toolValue1, uint32_t toolValue2);
    void ClearSkeletonAnimation() { SetSkeletonAnimation(V_MAX_ULONG, V_MAX_ULONG, V_MAX_ULONG); }
    void SetMeshAnimationIndex(uint32_t meshResourceIndex, uint32_t index, uint32_t toolValue1, uint32_t toolValue2,
                               uint8_t toolFlag);

    // Editing: sizes and moves tracks as the model definition's tables change and builds key-frame animation.
    V_ANIMATION_TRACK_EDITING(Cloth)
    V_ANIMATION_TRACK_EDITING(Effect)
    V_ANIMATION_TRACK_EDITING(Model)
    V_ANIMATION_TRACK_EDITING(Decal)
    V_ANIMATION_KEY_FRAME_EDITING(Mesh)

    void SetMeshCount(uint32_t count);
    void FreeMeshTracks();
    void AddMesh(uint32_t animationIndex, uint32_t toolValue1, uint32_t toolValue2, uint8_t toolFlag);
    void RemoveMesh(uint32_t meshResourceIndex);
    void SwapMeshes(uint32_t meshResourceIndex1, uint32_t meshResourceIndex2);

    bool InsertMaterialKeyFrame(float alpha, const V_SetResourceDataBlock& data);
    bool SetMaterialKeyFrameData(float alpha, const V_SetResourceDataBlock& data);
    void RemoveMaterialKeyFrameAt(uint32_t frameIndex);
    bool RemoveMaterialKeyFrame(float alpha);
    void ClearMaterialFunction(uint32_t functionType);
    bool InsertTextureKeyFrame(float alpha, const V_SetTextureDataBlock& data);
    bool SetTextureKeyFrameData(float alpha, const V_SetTextureDataBlock& data);
    void RemoveTextureKeyFrameAt(uint32_t frameIndex);
    bool RemoveTextureKeyFrame(float alpha);
    void ClearTextureFunction(uint32_t functionType);

    // The material and texture resources the key frames name, renumbered as their tables change.
    void SwapMaterialResources(uint32_t index1, uint32_t index2);
    void RemoveMaterialResource(uint32_t index);
    void InsertMaterialResource(uint32_t index);
    void SwapTextureResources(uint32_t index1, uint32_t index2);
    void RemoveTextureResource(uint32_t index);
    void InsertTextureResource(uint32_t index);

    bool AddEventMarker(uint32_t eventIndex);
    bool RemoveEventMarker(uint32_t index);
    void ClearEventMarkers();
    bool AddToolScript(uint32_t scriptIndex);
    bool RemoveToolScript(uint32_t index);
    void ClearToolScripts();

private:
    static void SetAll(V_BitArray& bits, bool enabled)
    {
        if (enabled)
            bits.SetAll();
        else
            bits.ClearAll();
    }
    static int32_t FindFollowing(const float* pAlphas, uint32_t count, float alpha);
    static int32_t FindPreceding(const float* pAlphas, uint32_t count, float alpha);
    static int32_t FindExact(const float* pAlphas, uint32_t count, float alpha);
    void FreeTracks();
    bool ReadToolData(V_File& file, uint32_t version);
    bool WriteToolData(V_File& file) const;

    // The record a new track's first key frame starts from: nothing changes, the enabled value is the track's.
    template <typename KeyFrame> static KeyFrame FirstRecord(bool enabled)
    {
        KeyFrame record;
        record.m_Enable.m_Enabled = enabled ? 1 : 0;
        return record;
    }

    uint32_t m_Weight = 0;
    uint32_t m_MeshCount = 0;
    uint32_t m_ToolScriptCount = 0;
    uint32_t m_EventMarkerCount = 0;
    uint32_t m_SkeletonAnimationIndex = V_MAX_ULONG;
    V_InPlaceList m_MeshAnimationIndices;
    V_InPlaceList m_ToolScriptIndices;
    V_InPlaceList m_EventMarkerIndices;
    V_BitArray m_DecalEnableStates;
    V_BitArray m_ModelEnableStates;
    V_BitArray m_EffectEnableStates;
    V_BitArray m_ClothEnableStates;
    V_AnimationTracks<V_MeshKeyFrameData> m_MeshTracks;
    V_AnimationTracks<V_DecalKeyFrameData> m_DecalTracks;
    V_AnimationTracks<V_ModelKeyFrameData> m_ModelTracks;
    V_AnimationTracks<V_EffectKeyFrameData> m_EffectTracks;
    V_AnimationTracks<V_ClothKeyFrameData> m_ClothTracks;
    V_AnimationTrack<V_SetResourceDataBlock> m_MaterialTrack;
    V_AnimationTrack<V_SetTextureDataBlock> m_TextureTrack;
    V_AnimationToolData* m_pToolData = nullptr;
};
