#pragma once
// The shared definition of one model: its resource tables, attachments, skeletons, joint groups and properties,
// rigid bodies and their groups, animation states with their lookup table, tool scripts and their compiled code, event markers,
// render settings, box layers and shader. Read from one "0VMD" file, shared by reference, never copied.

#include "v_modelsystem/V_ModelEffectServices.h"
#include "v_modelsystem/V_ModelSystem.h"
#include "v_modelsystem/data/V_AnimationState.h"
#include "v_modelsystem/data/V_BBoxLayerSet.h"
#include "v_modelsystem/data/V_ClothAttachment.h"
#include "v_modelsystem/data/V_EventMarker.h"
#include "v_modelsystem/data/V_JointProperties.h"
#include "v_modelsystem/data/V_ModelAssetAttachment.h"
#include "v_modelsystem/data/V_ModelAssetResource.h"
#include "v_modelsystem/data/V_ModelDataArrays.h"
#include "v_modelsystem/data/V_ModelIndexGroup.h"
#include "v_modelsystem/data/V_ModelRigidBodyData.h"
#include "v_modelsystem/data/V_ToolScriptEvent.h"

#include "V_Standard/containers/V_BitArray.h"
#include "V_Standard/files/V_FileHeader.h"
#include "V_Standard/files/V_PathName.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Limits.h"

#include <cstdint>

class V_File;
class V_ModelManager;
template <typename E> struct V_ListNode;
struct V_ArkNode;

inline constexpr uint32_t V_MODEL_DATA_FILE_TAG = V_MakeFileTag('0', 'V', 'M', 'D');

class V_ModelData
{
public:
    V_ModelData() { SetDefaults(); }
    V_ModelData(const V_ModelData&) = delete;
    V_ModelData& operator=(const V_ModelData&) = delete;
    ~V_ModelData() { Destroy(); }

    void SetDefaults();
    void Destroy();
    void Reset();
    void Init(uint32_t layerCount, bool isUsingIDs);

    // The "0VMD" file, versions 1.0 to 6.0 read and 6.0 written. A file whose counts, indices or names do not fit
    // the definition's own tables is refused and leaves the definition empty.
    bool LoadFromFile(const char16_t* path);
    bool LoadFromArchive(uint32_t resourceID, V_ListNode<V_ArkNode*>* hArchive);
    bool Read(V_File& file);
    // Writes through a temporary file that replaces the target only when the whole file was written.
    bool SaveToFile(const char16_t* path) const;
    bool Write(V_File& file) const;

    bool ConvertToIDs(V_AssetNameToIDFunction pFunction, void* pContext);
    // Whether anything of this definition, or of the models it attaches (built through the manager), is still
    // named by file name.
    bool IsUsingFileNames(V_ModelManager* pManager) const;

    uint32_t GetResourceID() const { return m_ResourceID; }
    uint32_t GetModelClassIndex() const { return m_ModelClassIndex; }
    void SetModelClassIndex(uint32_t index) { m_ModelClassIndex = index; }
    bool IsUsingIDs() const { return m_IsUsingIDs; }

    uint32_t GetAnimationStatesCount() const { return m_AnimationStatesCount; }
    uint32_t GetSkeletonCount() const { return m_SkeletonCount; }
    uint32_t GetJointGroupCount() const { return m_JointGroupCount; }
    uint32_t GetJointPropertiesCount() const { return m_JointPropertiesCount; }
    uint32_t GetMeshResourceCount() const { return m_MeshResourceCount; }
    uint32_t GetMaterialResourceCount() const { return m_MaterialResourceCount; }
    uint32_t GetTextureResourceCount() const { return m_TextureResourceCount; }
    uint32_t GetDecalResourceCount() const { return m_DecalResourceCount; }
    uint32_t GetModelAttachmentCount() const { return m_ModelAttachmentCount; }
    uint32_t GetEffectAttachmentCount() const { return m_EffectAttachmentCount; }
    uint32_t GetClothAttachmentCount() const { return m_ClothAttachmentCount; }
    uint32_t GetRigidBodyCount() const { return m_RigidBodyCount; }
    uint32_t GetRigidBodyGroupCount() const { return m_RigidBodyGroupCount; }
    uint32_t GetEventMarkerCount() const { return m_EventMarkerCount; }
    uint32_t GetToolScriptCount() const { return m_ToolScriptCount; }
    uint32_t GetToolScriptCompiledBufferSize() const { return m_ToolScriptCompiledBufferSize; }
    const uint8_t* GetToolScriptCompiledBuffer() const { return m_pToolScriptCompiledBuffer; }
    uint32_t GetAnimationLookupTableSize() const { return m_AnimationLookupTableSize; }

    const V_MeshResource& GetMeshResource(uint32_t index) const;
    const V_MaterialResource& GetMaterialResource(uint32_t index) const;
    const V_TextureResource& GetTextureResource(uint32_t index) const;
    const V_DecalResource& GetDecalResource(uint32_t index) const;
    const V_ModelAttachment& GetModelAttachment(uint32_t index) const;
    const V_EffectAttachment& GetEffectAttachment(uint32_t index) const;
    const V_ClothAttachment& GetClothAttachment(uint32_t index) const;
    const V_ModelRigidBodyGroup& GetRigidBodyGroup(uint32_t index) const;
    const V_ModelRigidBodyData& GetRigidBody(uint32_t index) const;
    const V_JointGroup& GetJointGroup(uint32_t groupIndex) const;
    const V_JointProperties& GetJointProperties(uint32_t index) const;
    const V_EventMarker& GetEventMarker(uint32_t index) const;
    const V_ToolScriptEvent& GetToolScript(uint32_t index) const;
    const V_AnimationState& GetAnimationStateAt(uint32_t index) const;
    uint32_t GetAnimationLookupEntry(uint32_t lookupIndex) const;
    // Lookups by animation state identifier, translated through the model class's row of the process-wide
    // lookup table when that table has rows.
    uint32_t GetAnimationLookupIndex(uint32_t animationStateID) const;
    uint32_t GetAnimationStateIndex(uint32_t animationStateID) const;
    bool HasAnimationState(uint32_t animationStateID) const;
    const V_AnimationState* GetAnimationState(uint32_t animationStateID) const;
    const V_AnimationData* GetAnimationVariant(uint32_t animationStateID, uint32_t variant) const;
    uint32_t GetAnimationVariantCount(uint32_t animationStateID) const;
    uint32_t GetFirstAnimationStateID() const;
    bool IsModelAttachmentInLOD(uint32_t index, uint32_t lod) const;
    bool IsEffectAttachmentInLOD(uint32_t index, uint32_t lod) const;
    bool IsClothAttachmentInLOD(uint32_t index, uint32_t lod) const;
    bool GetMeshVisibility(uint32_t meshIndex) const;
    uint32_t GetSamplerTextureIndex(uint32_t stage) const;
    uint32_t GetTextureCoordinateSet(uint32_t stage) const;
    void GetSkeletonName(uint32_t skeletonIndex, V_PathName& name) const;
    uint32_t GetSkeletonID(uint32_t skeletonIndex) const;
    void GetBoundingBox(uint32_t layerIndex, uint32_t boxIndex, V_LayerBox& box) const;
    const V_BBoxLayerSet& GetBoxLayerSet() const { return m_BoxLayerSet; }

    void SetMeshVisibility(uint32_t meshIndex, bool visible);
    uint32_t GetMaterialIndex() const { return m_MaterialIndex; }
    void SetMaterialIndex(uint32_t index) { m_MaterialIndex = index; }
    void SetSamplerTextureIndex(uint32_t stage, uint32_t index);
    uint32_t GetReservedIndex() const { return m_ReservedIndex; }
    void SetReservedIndex(uint32_t value) { m_ReservedIndex = value; }
    void SetTextureCoordinateSet(int32_t stage, int32_t set);
    bool IsTextureLODOnDemand() const { return m_IsTextureLODOnDemand; }
    bool IsMaterialLODOnDemand() const { return m_IsMaterialLODOnDemand; }
    bool IsMeshLODOnDemand() const { return m_IsMeshLODOnDemand; }
    void SetShaderFileName(const V_PathName& name);
    void SetShaderID(uint32_t id);
    void GetShaderFileName(V_PathName& name) const;
    uint32_t GetShaderID() const { return m_IsShaderUsingID ? m_ShaderID : V_MAX_ULONG; }
    bool IsShaderUsingID() const { return m_IsShaderUsingID; }

    // Tool scripts, their compiled code and event markers; removals renumber the indices the variants hold.
    void SetToolScript(uint32_t scriptIndex, const V_ToolScriptEvent& script);
    void AddToolScript(const V_ToolScriptEvent& script);
    void RemoveToolScript(uint32_t scriptIndex);
    bool AppendToolScriptCode(const uint8_t* pCode, uint32_t length, uint32_t& offset);
    void RemoveToolScriptCode(uint32_t offset, uint32_t length);
    uint32_t GetToolScriptCode(uint32_t offset, uint32_t length, uint8_t* pDest, uint32_t destSize) const;
    void SetEventMarker(uint32_t eventIndex, const V_EventMarker& marker);
    void AddEventMarker(const V_EventMarker& marker);
    void RemoveEventMarker(uint32_t eventIndex);

    // Skeletons, joint groups and joint properties; joint-group changes keep the cloth links in step.
    void SetSkeletonID(uint32_t skeletonIndex, uint32_t id);
    void SetSkeletonName(uint32_t skeletonIndex, const V_PathName& name);
    void SwapSkeletons(uint32_t skeletonIndex1, uint32_t skeletonIndex2);
    void InsertSkeletonID(uint32_t skeletonIndex, uint32_t id);
    void InsertSkeletonName(uint32_t skeletonIndex, const V_PathName& name);
    void RemoveSkeleton(uint32_t skeletonIndex);
    void ClearSkeletons();
    void SetJointGroup(uint32_t groupIndex, const V_JointGroup& group);
    void SwapJointGroups(uint32_t groupIndex1, uint32_t groupIndex2);
    void RemoveJointGroup(uint32_t groupIndex);
    void InsertJointGroup(uint32_t groupIndex, const V_JointGroup& group);
    void AddJointGroup(const V_JointGroup& group);
    void ClearJointGroups();
    void SetJointProperties(uint32_t jointIndex, const V_JointProperties& properties);
    void SwapJointProperties(uint32_t jointIndex1, uint32_t jointIndex2);
    void RemoveJointProperties(uint32_t jointIndex);
    void InsertJointProperties(uint32_t jointIndex, const V_JointProperties& properties);
    void AddJointProperties(const V_JointProperties& properties);
    void ClearJointProperties();
    void SetJointPropertiesCount(uint32_t count);

    // Resource tables; every animation variant's tracks and resource references follow them.
    void SetMeshResource(uint32_t index, const V_MeshResource& resource);
    void SwapMeshResources(uint32_t index1, uint32_t index2);
    void RemoveMeshResource(uint32_t index);
    void AddMeshResource(const V_MeshResource& resource);
    void SetMaterialResource(uint32_t index, const V_MaterialResource& resource);
    void SwapMaterialResources(uint32_t index1, uint32_t index2);
    void RemoveMaterialResource(uint32_t index);
    void AddMaterialResource(const V_MaterialResource& resource);
    void SetTextureResource(uint32_t index, const V_TextureResource& resource);
    void SwapTextureResources(uint32_t index1, uint32_t index2);
    void RemoveTextureResource(uint32_t index);
    void AddTextureResource(const V_TextureResource& resource);

    // Attachment tables; every variant keeps one track and one enable bit per attachment.
    void SetModelAttachment(uint32_t modelIndex, const V_ModelAttachment& attachment);
    void SwapModelAttachments(uint32_t index1, uint32_t index2);
    void RemoveModelAttachment(uint32_t modelIndex);
    void AddModelAttachment(const V_ModelAttachment& attachment);
    void SetEffectAttachment(uint32_t index, const V_EffectAttachment& attachment);
    void SwapEffectAttachments(uint32_t index1, uint32_t index2);
    void RemoveEffectAttachment(uint32_t index);
    void AddEffectAttachment(const V_EffectAttachment& attachment);
    void SetClothAttachment(uint32_t clothIndex, const V_ClothAttachment& attachment);
    void SwapClothAttachments(uint32_t index1, uint32_t index2);
    void RemoveClothAttachment(uint32_t clothIndex);
    void AddClothAttachment(const V_ClothAttachment& attachment);
    void InitAnimationDataEnableStates(V_AnimationData& data) const;

    // The effect data of the effect attachments, one counted handle each (null where the data cannot be had),
    // held from a successful read until Destroy. While they are held the attachment edits above keep them in step.
    void CreateEffectDataHandles();
    void ReleaseEffectDataHandles();
    bool AreEffectDataHandlesHeld() const { return m_AreEffectDataHandlesHeld; }
    V_ModelEffectDataHandle GetEffectDataHandle(uint32_t index) const;
    // Where every definition takes its effect data from: set by the 3D view at start-up; without one the
    // handles stay empty and models show no attached effects.
    static void SetEffectDataSource(V_ModelEffectDataSource* pSource) { s_pEffectDataSource = pSource; }
    static V_ModelEffectDataSource* GetEffectDataSource() { return s_pEffectDataSource; }

    // Rigid bodies; the entries of the rigid-body groups follow them.
    void SetRigidBody(uint32_t bodyIndex, const V_ModelRigidBodyData& body);
    void SwapRigidBodies(uint32_t bodyIndex1, uint32_t bodyIndex2);
    void RemoveRigidBody(uint32_t bodyIndex);
    void InsertRigidBody(uint32_t bodyIndex, const V_ModelRigidBodyData& body);
    void AddRigidBody(const V_ModelRigidBodyData& body);
    void ClearRigidBodies();

    // Rigid-body groups; the cloth attachments' links follow them.
    void SetRigidBodyGroup(uint32_t groupIndex, const V_ModelRigidBodyGroup& group);
    void SwapRigidBodyGroups(uint32_t groupIndex1, uint32_t groupIndex2);
    void RemoveRigidBodyGroup(uint32_t groupIndex);
    void InsertRigidBodyGroup(uint32_t groupIndex, const V_ModelRigidBodyGroup& group);
    void AddRigidBodyGroup(const V_ModelRigidBodyGroup& group);
    void ClearRigidBodyGroups();

    // Animation states, their variants and the lookup table from identifier to state.
    bool BuildAnimationLookupTable(uint32_t size);
    void ClearAnimationStates();
    void SetAnimationStateCount(uint32_t count);
    void AddAnimation(uint32_t animationStateID, const V_AnimationData& data);
    void SetAnimation(uint32_t animationStateID, uint32_t variantIndex, const V_AnimationData& data);
    void RemoveAnimation(uint32_t stateIndex, uint32_t variantIndex);
    void RemoveAnimationState(uint32_t stateIndex);
    void RemoveAnimationByLookup(uint32_t animationStateID, uint32_t variantIndex);
    void RemoveAnimationStateByLookup(uint32_t animationStateID);
    bool RemoveAnimationStatesNotInClass(uint32_t classIndex);
    // Sizes a new variant to this definition's tables, attachments enabled as they are by default.
    void InitAnimationData(V_AnimationData& data) const;

    // Every index the definition holds points into the table it names and every variant has one track per
    // element: what the file reader demands and every editing operation keeps.
    bool AreIndicesInRange() const;

    void SetBox(uint32_t layerIndex, uint32_t boxIndex, const V_LayerBox& box)
    {
        m_BoxLayerSet.SetBox(layerIndex, boxIndex, box);
    }
    void SwapBoxes(uint32_t layerIndex, uint32_t boxIndex1, uint32_t boxIndex2)
    {
        m_BoxLayerSet.SwapBoxes(layerIndex, boxIndex1, boxIndex2);
    }
    void AddBox(uint32_t layerIndex, const V_LayerBox& box) { m_BoxLayerSet.AddBox(layerIndex, box); }
    void RemoveBox(uint32_t layerIndex, uint32_t boxIndex) { m_BoxLayerSet.RemoveBox(layerIndex, boxIndex); }
    void SetBoxLayerCount(uint32_t count) { m_BoxLayerSet.SetLayerCount(count); }

private:
    bool ReadCounts(V_File& file, float version);
    bool ReadTables(V_File& file, float version);
    bool ReadRenderSettings(V_File& file, float version);
    bool WriteCounts(V_File& file) const;
    bool WriteTables(V_File& file) const;
    bool WriteRenderSettings(V_File& file) const;
    bool IsVariantInRange(const V_AnimationData& variant) const;
    // The cloth links to joint groups and to rigid-body groups after a group moved.
    void RenumberClothJointGroups(V_ModelDataArrays::Renumbering how, uint32_t index, uint32_t other);
    void RenumberClothRigidBodyGroups(V_ModelDataArrays::Renumbering how, uint32_t index, uint32_t other);
    // The entries of every rigid-body group after a body moved; an entry of a removed body leaves its group.
    void RenumberRigidBodyGroupEntries(V_ModelDataArrays::Renumbering how, uint32_t index, uint32_t other);
    // Applies change to every variant of every animation state.
    template <typename Change> void ForEachVariant(Change change)
    {
        V_ASSERT(m_pAnimationStates || m_AnimationStatesCount == 0);
        if (!m_pAnimationStates)
            return;
        for (uint32_t state = 0; state < m_AnimationStatesCount; ++state)
            for (uint32_t variant = 0; variant < m_pAnimationStates[state].GetAnimationCount(); ++variant)
                change(*m_pAnimationStates[state].GetAnimation(variant));
    }
    static V_ModelEffectDataHandle AcquireEffectData(const V_EffectAttachment& attachment);
    static void ReleaseEffectData(V_ModelEffectDataHandle hEffectData);
    // Drops state stateIndex from the array, moving the lookup entries of the later states down.
    void RemoveStateEntry(uint32_t stateIndex);

    bool m_IsUsingIDs;
    bool m_HeaderFlag;
    uint32_t m_ResourceID;
    uint32_t m_ModelClassIndex;
    uint32_t m_AnimationStatesCount;
    uint32_t m_SkeletonCount;
    uint32_t m_JointGroupCount;
    uint32_t m_JointPropertiesCount;
    uint32_t m_MeshResourceCount;
    uint32_t m_MaterialResourceCount;
    uint32_t m_TextureResourceCount;
    uint32_t m_DecalResourceCount;
    uint32_t m_ModelAttachmentCount;
    uint32_t m_EffectAttachmentCount;
    uint32_t m_ClothAttachmentCount;
    uint32_t m_RigidBodyCount;
    uint32_t m_RigidBodyGroupCount;
    uint32_t m_ToolScriptCompiledBufferSize;
    uint32_t m_EventMarkerCount;
    uint32_t m_ToolScriptCount;
    V_BitArray m_MeshVisibility;
    uint32_t m_MaterialIndex;
    uint32_t m_SamplerTextureIndices[V_SAMPLER_STAGE_TOTAL];
    uint32_t m_ReservedIndex;
    uint32_t m_TextureCoordinateSets[V_TEXTURE_STAGE_TOTAL];
    bool m_IsTextureLODOnDemand;
    bool m_IsMaterialLODOnDemand;
    bool m_IsMeshLODOnDemand;
    bool m_IsShaderUsingID;
    V_AnimationState* m_pAnimationStates;
    V_PathName* m_pSkeletonNames;
    V_JointGroup* m_pJointGroups;
    V_JointProperties* m_pJointProperties;
    V_MeshResource* m_pMeshResources;
    V_MaterialResource* m_pMaterialResources;
    V_TextureResource* m_pTextureResources;
    V_DecalResource* m_pDecalResources;
    V_ModelAttachment* m_pModelAttachments;
    V_EffectAttachment* m_pEffectAttachments;
    V_ClothAttachment* m_pClothAttachments;
    V_ModelRigidBodyData* m_pRigidBodies;
    V_ModelRigidBodyGroup* m_pRigidBodyGroups;
    V_EventMarker* m_pEventMarkers;
    V_ToolScriptEvent* m_pToolScripts;
    uint8_t* m_pToolScriptCompiledBuffer;
    V_BBoxLayerSet m_BoxLayerSet;
    uint32_t* m_pSkeletonIDs;
    uint32_t m_AnimationLookupTableSize;
    uint32_t* m_pAnimationLookupTable;
    // The shader: an identifier while m_IsShaderUsingID, else an owned path.
    uint32_t m_ShaderID;
    V_PathName* m_pShaderFileName;
    bool m_AreEffectDataHandlesHeld;
    V_ModelEffectDataHandle* m_pEffectDataHandles;

    static V_ModelEffectDataSource* s_pEffectDataSource;
};
