/*
 * Builds, copies and tears down a model instance and draws its random animation variants; a small
 * flag set and the error report sit beside it. Both Init forms go through BeginInit, which clears
 * the object, and InitCommon, which builds the parts in order and clears the object again if one
 * fails. Destroy releases what the instance holds and SetDefaults then overwrites the members
 * without freeing them, so the two run in that order, as Reset does. Assignment resets the target,
 * takes its own reference to the shared model data and copies the per-instance parts. The outcome
 * of an Init is left in one error code shared by the instances, which ProcessError reports and
 * clears.
 */
#include "v_modelsystem/instance/V_Model.h"

#include "v_modelsystem/data/V_AnimationData.h"
#include "v_modelsystem/data/V_AnimationState.h"
#include "v_modelsystem/data/V_ModelAssetAttachment.h"
#include "v_modelsystem/data/V_ModelData.h"
#include "v_modelsystem/data/V_ModelDataManagers.h"
#include "v_modelsystem/instance/V_Mesh.h"
#include "v_modelsystem/instance/V_ModelManager.h"
#include "v_modelsystem/instance/V_Skeleton.h"
#include "v_modelsystem/instance/V_Weight.h"

#include "V_Standard/files/V_PathName.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Limits.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Standard/system/V_Trace.h"
#include "V_Standard/text/V_String.h"

#include <algorithm>
#include <iterator>
#include <cstring>

// A reference to one global, so the code belongs to no single instance: the next Init on another
// model overwrites it, and a caller that wants the reason for a failure reads it before then.
int32_t& V_Model::s_ErrorCode = g_ModelErrorCode;

namespace
{
// A new array holding the first count elements of pSource; null for none.
template <typename T> T* ModelCopiedArray(const T* pSource, uint32_t count)
{
    // Optional arrays rely on this: a source that was never allocated gives a copy that is null
    // too. Otherwise pSource must hold at least count elements.
    if (!pSource || count == 0)
        return nullptr;
    // The caller owns the new array. Elements are copied by assignment, not as raw bytes, so a
    // type with its own copy rules keeps them.
    T* pCopy = V_NewArray<T>(count, V_THIS_FILE, __LINE__);
    std::copy_n(pSource, count, pCopy);
    return pCopy;
}
} // namespace

// Takes over the other set's form as well as its flags: the byte array is duplicated when there is
// one, otherwise the word alone carries the flags.
V_ModelFlagSet& V_ModelFlagSet::operator=(const V_ModelFlagSet& other)
{
    // Without this test Free would discard the bytes and the count that are about to be copied.
    if (this == &other)
        return *this;
    Free();
    m_Count = other.m_Count;
    m_Bits = other.m_Bits;
    if (other.m_pBytes)
    {
        m_pBytes = V_NewArray<uint8_t>(m_Count, V_THIS_FILE, __LINE__);
        std::memcpy(m_pBytes, other.m_pBytes, m_Count);
    }
    return *this;
}

// Chooses the storage by size: up to 32 flags live in the bits of m_Bits, more take one byte each.
// 32 flags allocate nothing, 33 allocate 33 bytes. The other methods tell the forms apart by
// whether m_pBytes is null, not by the count.
void V_ModelFlagSet::Create(uint32_t count)
{
    Free();
    m_Count = count;
    if (count > 32)
        m_pBytes = V_NewArray<uint8_t>(count, V_THIS_FILE, __LINE__);
    // Has to follow the allocation, since it fills whichever form m_pBytes now selects. Every flag
    // starts out set.
    SetAll();
}

// Returns to the word form with all bits on, so an emptied set still answers true for indices 0 to
// 31. The pointer has to be null after the free, because Create and the copy go on to test it or
// leave it as it is.
void V_ModelFlagSet::Free()
{
    V_FreeArray(m_pBytes);
    m_Count = 0;
    m_Bits = 0xFFFFFFFF;
}

// An index out of range reads as false. In the byte form the range is m_Count; in the word form it
// is 32 whatever m_Count says, which also keeps the shift below the width of the word.
bool V_ModelFlagSet::Get(uint32_t index) const
{
    if (m_pBytes)
        return index < m_Count && m_pBytes[index] != 0;
    return index < 32 && (m_Bits >> index & 1) != 0;
}

// Out-of-range indices are ignored, with the same limits as in Get. For index 5 the mask is 1 << 5
// = 0x20: setting ORs it in, and clearing it from a full word leaves 0xFFFFFFDF.
void V_ModelFlagSet::Set(uint32_t index, bool value)
{
    if (m_pBytes)
    {
        if (index < m_Count)
            m_pBytes[index] = value;
    }
    else if (index < 32)
        m_Bits = value ? (m_Bits | 1u << index) : (m_Bits & ~(1u << index));
}

// Bytes are set to 1, the same value Set stores for true. The word form turns on all 32 bits,
// those past m_Count included.
void V_ModelFlagSet::SetAll()
{
    if (m_pBytes)
        std::memset(m_pBytes, 1, m_Count);
    else
        m_Bits = 0xFFFFFFFF;
}

V_Model::V_Model()
{
    // SetDefaults forgets what the members point at; here they point at nothing yet.
    m_pModelData = nullptr;
    SetDefaults();
}

// Delegating to the default constructor first gives the assignment an object whose pointers are
// null, so the Reset inside it finds nothing to release.
V_Model::V_Model(const V_Model& other) : V_Model()
{
    *this = other;
}

V_Model::~V_Model()
{
    Destroy();
}

// Overwrites pointers and counts without freeing anything, so it may run only on an object that is
// new or that Destroy has just emptied; on a live model it would leak its parts.
void V_Model::SetDefaults()
{
    m_IsInitialized = 0;
    m_IsBlendingEnabled = 0;
    m_ChooseNextVariant = 1;
    m_UseSecondRandom = 0;
    m_ToolScriptsEnabled = 1;
    m_AllowDeformation = 1;
    m_RequestSkinning = 0;
    m_IsVisible = 1;
    m_ShadowsVisible = 1;
    m_IsAnimationLooping = 0;
    m_HoldVariant = 0;
    m_ToolScriptsPending = 0;
    m_EffectsEnabled = 1;
    m_OwnsShaderEffect = 0;
    m_CurrentAnimationState = -1;
    m_CurrentAnimationVariant = -1;
    m_NextAnimationVariant = -1;
    // V_MAX_ULONG stands for no level chosen: BeginInit refuses it as an argument, so an object
    // past BeginInit holds another value.
    m_LOD = V_MAX_ULONG;
    m_TextureLOD = 0;
    m_MaterialLOD = 0;
    m_MeshLOD = 0;
    m_TotalTextureLODs = 0;
    m_TotalMaterialLODs = 0;
    m_TotalMeshLODs = 0;
    m_AnimationSpeed = 1.0f;
    m_LastCurrentAlpha = 0.0f;
    m_LastCurrentUpdateTime = 0;
    m_LastUpdateAlpha = 0.0f;
    m_LastUpdateTime = 0;
    m_MaterialIndex = -1;
    m_DrawFactor = 0.0f;
    m_OverrideDrawParams = V_ModelOverrideDrawParams();
    m_pCurrentVariant = nullptr;
    m_pManager = nullptr;
    std::fill(std::begin(m_TextureResourceIndices), std::end(m_TextureResourceIndices), V_MAX_ULONG);
    m_Transform.SetIdentity();
    m_PreviousTransform.SetIdentity();
    m_Scale.Set(1.0f, 1.0f, 1.0f);
    m_RootTranslation.Set(0.0f, 0.0f, 0.0f);
    m_RootTranslationDelta.Set(0.0f, 0.0f, 0.0f);
    m_RootRotation.SetIdentity();
    m_RootRotationDelta.SetIdentity();
    m_MeshDrawFlags.Release();
    m_IsSkeletonLoaded = 0;
    m_MeshCount = 0;
    m_DecalAttachmentCount = 0;
    m_ModelAttachmentCount = 0;
    m_EffectAttachmentCount = 0;
    m_ClothAttachmentCount = 0;
    for (V_BitArray* pBits : {&m_ModelAttachmentsEnabled, &m_EffectAttachmentsEnabled, &m_ClothAttachmentsEnabled,
                              &m_ModelEnableStates, &m_EffectEnableStates, &m_ClothEnableStates, &m_MeshesEnabled,
                              &m_MeshEnableStates, &m_TriggeredToolScripts, &m_NextTriggeredToolScripts,
                              &m_AlreadyTriggeredToolScripts, &m_NextAlreadyTriggeredToolScripts})
        pBits->Release();
    m_pModelData = nullptr;
    m_pSkeleton = nullptr;
    m_ppMeshes = nullptr;
    m_ppWeights = nullptr;
    m_pppMeshes = nullptr;
    m_pppWeights = nullptr;
    m_pModelAttachments = nullptr;
    m_ppEffectAttachments = nullptr;
    m_ppClothAttachments = nullptr;
    m_pRigidBodies = nullptr;
    m_RigidBodyCount = 0;
    m_pModelAttachmentDrawOrder = nullptr;
    m_ShadowCount = 0;
    std::fill(std::begin(m_pShadowGroups), std::end(m_pShadowGroups), nullptr);
    m_pphShadows = nullptr;
    m_pMeshDetachAlpha = nullptr;
    m_pModelDetachAlpha = nullptr;
    m_pEffectDetachAlpha = nullptr;
    m_pMeshDetachTransforms = nullptr;
    m_pModelDetachTransforms = nullptr;
    m_pEffectDetachTransforms = nullptr;
    m_pEffectTargetDetachTransforms = nullptr;
    m_pToolScriptUserData = 0;
    m_pMeshKeyTimers = nullptr;
    m_pDecalKeyTimers = nullptr;
    m_pModelKeyTimers = nullptr;
    m_pEffectKeyTimers = nullptr;
    m_pClothKeyTimers = nullptr;
    m_MaterialKeyTimer.Clear();
    // Reads m_AnimationSpeed, so the speed has to be given its default before the two timers are
    // set up.
    m_MaterialKeyTimer.SetSpeed(m_AnimationSpeed);
    m_TextureKeyTimer.Clear();
    m_TextureKeyTimer.SetSpeed(m_AnimationSpeed);
    std::fill(std::begin(m_TextureCoordinateSets), std::end(m_TextureCoordinateSets), 0u);
    std::fill(std::begin(m_FallbackTextureCoordinateSets), std::end(m_FallbackTextureCoordinateSets), 0u);
    for (uint32_t set = 0; set < V_MODEL_TEXTURE_COORDINATE_SETS; ++set)
    {
        m_TextureTransforms[set].SetIdentity();
        m_FallbackTextureTransforms[set].SetIdentity();
    }
    m_phLoadedMaterials = nullptr;
    m_hLoadedMaterial = nullptr;
    m_pphTextures = nullptr;
    m_phCurrentTextures = nullptr;
    m_ppTextureShared = nullptr;
    m_pCurrentTextureShared = nullptr;
    m_IsTextureSingleLevel = 1;
    m_hFallbackMaterial = nullptr;
    m_phFallbackTextures = nullptr;
    m_UseFallbackMaterial = 0;
    m_hShaderEffect = nullptr;
    m_pModelColorData = nullptr;
}

bool V_Model::Init(uint32_t resourceID, V_ModelManager* pManager, uint32_t lod, bool requestSkinning,
                   V_ListNode<V_ArkNode*>* hArchive, const V_ModelInitOptions* pOptions, uint32_t textureLOD,
                   uint32_t materialLOD, uint32_t meshLOD)
{
    // Must come before the data lookup: it validates pManager, which the lines below dereference,
    // and its Reset would drop model data fetched earlier.
    if (!BeginInit(pManager, lod, requestSkinning, textureLOD, materialLOD, meshLOD))
        return false;
    // The fallback archive serves the data lookup and is also handed on to the model attachments;
    // the path form passes null there instead.
    if (!hArchive)
        hArchive = pManager->GetArchive(V_MODEL_ARCHIVE_MODELS);
    V_ASSERT(hArchive);
    return InitCommon(pManager->GetModelDataManager().GetModelData(resourceID, hArchive), hArchive, pOptions);
}

bool V_Model::Init(const V_PathName& path, V_ModelManager* pManager, uint32_t lod, bool requestSkinning,
                   const V_ModelInitOptions* pOptions, uint32_t textureLOD, uint32_t materialLOD, uint32_t meshLOD)
{
    if (!BeginInit(pManager, lod, requestSkinning, textureLOD, materialLOD, meshLOD))
        return false;
    return InitCommon(pManager->GetModelDataManager().GetModelData(path), nullptr, pOptions);
}

bool V_Model::BeginInit(V_ModelManager* pManager, uint32_t lod, bool requestSkinning, uint32_t textureLOD,
                        uint32_t materialLOD, uint32_t meshLOD)
{
    V_ASSERT(pManager);
    V_ASSERT(lod != V_MAX_ULONG);
    // Set before the arguments are checked, so a refused call also leaves a failure code behind.
    // It stands until a step names a more exact one or InitCommon finishes.
    s_ErrorCode = V_MODEL_ERROR_UNKNOWN;
    if (!pManager || lod == V_MAX_ULONG)
        return false;
    // Comes after the check, so a refused call leaves the existing model as it was, and before the
    // assignments, which SetDefaults would overwrite. The old m_pManager must still be in place
    // here, because Destroy hands the old model data back through it.
    Reset();
    m_LOD = lod;
    m_TextureLOD = textureLOD;
    m_MaterialLOD = materialLOD;
    m_MeshLOD = meshLOD;
    m_RequestSkinning = requestSkinning;
    m_pManager = pManager;
    return true;
}

bool V_Model::InitCommon(V_ModelData* pModelData, V_ListNode<V_ArkNode*>* hArchive,
                         const V_ModelInitOptions* pOptions)
{
    const V_ModelInitOptions options = pOptions ? *pOptions : V_ModelInitOptions();
    // Stored before it is tested; null makes the load fail with the code BeginInit set, as no step
    // has run yet to name another.
    m_pModelData = pModelData;
    // Each step names the code of its failure; skeletons, weights and meshes come from the manager's archives.
    const auto step = [&](bool built, int32_t code)
    {
        if (!built)
            s_ErrorCode = code;
        return built;
    };
    bool success = m_pModelData != nullptr;
    // Each step runs only while success holds, so the first failure stops the build and its code
    // is not replaced by that of a later step. A skipped part leaves success unchanged and counts
    // as no failure.
    success = success && step(InitSkeleton(nullptr), V_MODEL_ERROR_SKELETON);
    if (success && !options.m_SkipWeights)
        success = step(InitWeights(nullptr), V_MODEL_ERROR_WEIGHT);
    if (success && !options.m_SkipMeshes)
        success = step(InitMeshes(nullptr), V_MODEL_ERROR_MESH);

    // Attachments, rigid bodies and cloth do not go through step, so nothing here names a code
    // when they fail.
    if (success && !options.m_SkipModelAttachments)
        success = InitModelAttachments(hArchive);
    if (success && !options.m_SkipRigidBodiesAndCloth)
        success = InitRigidBodies() && InitClothAttachments();
    if (!success)
    {
        // Drops whatever the earlier steps built, along with the model data and the manager.
        // SetDefaults does not touch s_ErrorCode, so the reason is not lost with them.
        Reset();
        return false;
    }
    // No result is checked from here on: once the steps above have succeeded, the load ends in
    // success.
    InitEffectAttachments();
    InitColorData();
    BindSkeletonToMeshes(m_pSkeleton, false);
    InitTextures();
    InitMaterials();
    LoadDefaultMaterial();
    InitStageTextures();
    ResetTextureCoordinateSets();
    InitShaderEffect(false);
    // Set last, so the flag is not up while the parts are still being built.
    m_IsInitialized = 1;
    s_ErrorCode = V_MODEL_ERROR_NONE;
    return true;
}

// Releases the parts but leaves plain settings and m_pManager standing; Reset goes on to
// SetDefaults for those. The helpers run while the model data and the manager are still set, which
// is why the data goes last.
void V_Model::Destroy()
{
    DestroySkeleton();
    DestroyShadowArrays();
    DestroyMeshes();
    DestroyWeights();
    DestroyModelAttachments();
    DestroyClothAttachments();
    DestroyRigidBodies();
    DestroyEffectAttachments();
    V_FreeArray(m_pModelColorData);
    DestroyMaterials();
    DestroyTextures();
    // A borrowed effect is merely forgotten; the release is for an instance that owns its effect.
    if (m_OwnsShaderEffect)
        V_ShaderEffectManager::ReleaseShaderEffect(m_hShaderEffect);
    m_hShaderEffect = nullptr;
    // With a manager the instance gives back its reference, the counterpart of GetModelData and
    // AddReference, and others may go on using the data. Without one the instance deletes the data
    // itself.
    if (m_pModelData)
    {
        if (m_pManager)
            m_pManager->GetModelDataManager().ReleaseModelData(m_pModelData);
        else
            V_DeleteObject(m_pModelData);
        m_pModelData = nullptr;
    }
    m_pCurrentVariant = nullptr;
}

void V_Model::Reset()
{
    Destroy();
    SetDefaults();
}

// Copies settings by value, shares the model data by reference and duplicates skeleton, weights,
// meshes and attached models, so the two instances can change independently. The order matters:
// the manager precedes the data, the data the weight count, and the mesh count the mesh arrays.
V_Model& V_Model::operator=(const V_Model& model)
{
    if (this == &model)
        return *this;
    Reset();
    m_IsInitialized = model.m_IsInitialized;
    m_IsBlendingEnabled = model.m_IsBlendingEnabled;
    m_ChooseNextVariant = model.m_ChooseNextVariant;
    m_UseSecondRandom = model.m_UseSecondRandom;
    m_ToolScriptsEnabled = model.m_ToolScriptsEnabled;
    m_AllowDeformation = model.m_AllowDeformation;
    m_RequestSkinning = model.m_RequestSkinning;
    m_IsVisible = model.m_IsVisible;
    m_ShadowsVisible = model.m_ShadowsVisible;
    m_IsAnimationLooping = model.m_IsAnimationLooping;
    m_HoldVariant = model.m_HoldVariant;
    m_ToolScriptsPending = model.m_ToolScriptsPending;
    m_EffectsEnabled = model.m_EffectsEnabled;
    m_CurrentAnimationState = model.m_CurrentAnimationState;
    m_CurrentAnimationVariant = model.m_CurrentAnimationVariant;
    m_NextAnimationVariant = model.m_NextAnimationVariant;
    m_LOD = model.m_LOD;
    m_TextureLOD = model.m_TextureLOD;
    m_MaterialLOD = model.m_MaterialLOD;
    m_MeshLOD = model.m_MeshLOD;
    m_TotalTextureLODs = model.m_TotalTextureLODs;
    m_TotalMaterialLODs = model.m_TotalMaterialLODs;
    m_TotalMeshLODs = model.m_TotalMeshLODs;
    m_AnimationSpeed = model.m_AnimationSpeed;
    m_LastCurrentAlpha = model.m_LastCurrentAlpha;
    m_LastCurrentUpdateTime = model.m_LastCurrentUpdateTime;
    m_LastUpdateAlpha = model.m_LastUpdateAlpha;
    m_LastUpdateTime = model.m_LastUpdateTime;
    m_MaterialIndex = model.m_MaterialIndex;
    m_DrawFactor = model.m_DrawFactor;
    m_OverrideDrawParams = model.m_OverrideDrawParams;
    // Shared, not duplicated: Destroy clears this pointer without freeing it.
    m_pCurrentVariant = model.m_pCurrentVariant;
    std::copy(std::begin(model.m_TextureResourceIndices), std::end(model.m_TextureResourceIndices),
              std::begin(m_TextureResourceIndices));
    m_Transform = model.m_Transform;
    m_PreviousTransform = model.m_PreviousTransform;
    m_Scale = model.m_Scale;
    m_RootTranslation = model.m_RootTranslation;
    m_RootTranslationDelta = model.m_RootTranslationDelta;
    m_RootRotation = model.m_RootRotation;
    m_RootRotationDelta = model.m_RootRotationDelta;
    m_MeshDrawFlags = model.m_MeshDrawFlags;
    m_ModelAttachmentsEnabled = model.m_ModelAttachmentsEnabled;
    m_EffectAttachmentsEnabled = model.m_EffectAttachmentsEnabled;
    m_ClothAttachmentsEnabled = model.m_ClothAttachmentsEnabled;
    m_ModelEnableStates = model.m_ModelEnableStates;
    m_EffectEnableStates = model.m_EffectEnableStates;
    m_ClothEnableStates = model.m_ClothEnableStates;
    m_IsSkeletonLoaded = model.m_IsSkeletonLoaded;
    m_MeshCount = model.m_MeshCount;
    m_DecalAttachmentCount = model.m_DecalAttachmentCount;
    m_pManager = model.m_pManager;

    if (model.m_pModelData)
    {
        V_ASSERT(m_pManager);
        // The copy holds a reference of its own, which its Destroy gives back through the same
        // manager; copying the bare pointer would release the data twice.
        m_pModelData = m_pManager ? m_pManager->GetModelDataManager().AddReference(model.m_pModelData) : nullptr;
        V_ASSERT(m_pModelData);
    }

    if (model.m_pSkeleton)
        m_pSkeleton = new (V_THIS_FILE) V_Skeleton(*model.m_pSkeleton);
    // The weight array is sized by the mesh resources of the model data, not by m_MeshCount, and
    // empty slots stay null at the same index.
    const uint32_t weightCount = m_pModelData ? m_pModelData->GetMeshResourceCount() : 0;
    if (model.m_ppWeights && weightCount > 0)
    {
        m_ppWeights = V_NewArray<V_Weight*>(weightCount, V_THIS_FILE, __LINE__);
        for (uint32_t i = 0; i < weightCount; ++i)
            m_ppWeights[i] = model.m_ppWeights[i] ? V_NewObject<V_Weight>(V_THIS_FILE, __LINE__, *model.m_ppWeights[i])
                                                  : nullptr;
    }

    // Attached models, with their draw order: a copy drawn in another order would not be the same model.
    m_ModelAttachmentCount = model.m_ModelAttachmentCount;
    if (m_ModelAttachmentCount > 0)
    {
        // Default models are made first and then assigned one by one, so this operator recurses
        // and each attached model brings its own attachments along.
        m_pModelAttachments = new (V_THIS_FILE) V_Model[m_ModelAttachmentCount];
        for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
            m_pModelAttachments[i] = model.m_pModelAttachments[i];
        m_pModelAttachmentDrawOrder = ModelCopiedArray(model.m_pModelAttachmentDrawOrder, m_ModelAttachmentCount);
        m_pModelDetachAlpha = ModelCopiedArray(model.m_pModelDetachAlpha, m_ModelAttachmentCount);
        m_pModelDetachTransforms = ModelCopiedArray(model.m_pModelDetachTransforms, m_ModelAttachmentCount);
        m_pModelKeyTimers = ModelCopiedArray(model.m_pModelKeyTimers, m_ModelAttachmentCount);
    }
    m_ModelsAttached = model.m_ModelsAttached;
    m_ModelsWereAttached = model.m_ModelsWereAttached;

    // The cloth and rigid-body counts are not copied above; they are still 0 from Reset when these
    // two calls start.
    CopyClothAttachments(model);
    CopyRigidBodies(model);

    // A copy has no effect attachments: the source's effects are running engine objects it alone owns, and the copy
    // is not given slots of its own to start new ones in.
    m_EffectsAttached = model.m_EffectsAttached;
    m_EffectsWereAttached = model.m_EffectsWereAttached;

    // Uses the mesh count copied earlier. Null slots are kept, so a mesh has the same index in the
    // copy and in the source, and the arrays below stay aligned with it.
    if (m_MeshCount > 0 && model.m_ppMeshes)
    {
        m_ppMeshes = V_NewArray<V_Mesh*>(m_MeshCount, V_THIS_FILE, __LINE__);
        for (uint32_t mesh = 0; mesh < m_MeshCount; ++mesh)
            m_ppMeshes[mesh] = model.m_ppMeshes[mesh] ? new (V_THIS_FILE) V_Mesh(*model.m_ppMeshes[mesh]) : nullptr;
        m_pMeshDetachAlpha = ModelCopiedArray(model.m_pMeshDetachAlpha, m_MeshCount);
        m_pMeshDetachTransforms = ModelCopiedArray(model.m_pMeshDetachTransforms, m_MeshCount);
        m_pMeshKeyTimers = ModelCopiedArray(model.m_pMeshKeyTimers, m_MeshCount);
    }
    m_MeshesEnabled = model.m_MeshesEnabled;
    m_MeshEnableStates = model.m_MeshEnableStates;
    m_MeshesAttached = model.m_MeshesAttached;
    m_MeshesWereAttached = model.m_MeshesWereAttached;
    m_pToolScriptUserData = model.m_pToolScriptUserData;
    m_TriggeredToolScripts = model.m_TriggeredToolScripts;
    m_NextTriggeredToolScripts = model.m_NextTriggeredToolScripts;
    m_AlreadyTriggeredToolScripts = model.m_AlreadyTriggeredToolScripts;
    m_NextAlreadyTriggeredToolScripts = model.m_NextAlreadyTriggeredToolScripts;
    m_MaterialKeyTimer = model.m_MaterialKeyTimer;
    m_TextureKeyTimer = model.m_TextureKeyTimer;
    if (model.m_pModelColorData && m_MeshCount > 0)
    {
        m_pModelColorData = ModelCopiedArray(model.m_pModelColorData, m_MeshCount);
    }
    CopyTexturesAndMaterials(model);
    CopyShadows(model);
    // The copied meshes, and those of attached models sharing the skeleton, are skinned by the copy's own.
    if (m_pSkeleton)
        BindSkeletonToMeshes(m_pSkeleton, true);
    return *this;
}

// Reports the pending code with the caller's detail appended, then raises it as an assertion.
void V_Model::ProcessError(const V_String& detail)
{
    static constexpr const char16_t* kModelErrorTexts[] = {
        u"Model system error: Skeleton initialization failed: ",
        u"Model system error: Mesh initialization failed: ",
        u"Model system error: Weight initialization failed: ",
        u"Model system error: Model attachments initialization failed: ",
        u"Model system error: Cloth attachments initialization failed: ",
        u"Model system error: Building animation lookup table failed: ",
    };
    // The code itself is the index into the table, so the texts must stay in the order of the
    // error codes. Anything outside 0 to 5 gets the unknown text.
    const bool known = s_ErrorCode >= 0 && s_ErrorCode < static_cast<int32_t>(std::size(kModelErrorTexts));
    V_String message;
    message = known ? kModelErrorTexts[s_ErrorCode] : u"Model system error: Unknown error: ";
    message.Append(detail);
    // Cleared once the text is chosen and before the raise, so the code is already consumed if the
    // break stops execution there.
    s_ErrorCode = V_MODEL_ERROR_NONE;
    V_Trace::WriteString(message, u"V_Model::ProcessError", V_MODEL_SOURCE_FILE, __LINE__);
    V_Assert::RaiseAndBreak(message.GetBuffer(), V_MODEL_SOURCE_FILE, __LINE__, u"");
}

// Draws a variant index in proportion to the weights, or -1 when there is no manager, no weight or
// no number drawn. It changes no member of the model; applying the choice is up to the caller.
int32_t V_Model::PickRandomVariant(const V_AnimationState& state) const
{
    V_ASSERT(m_pManager);
    if (!m_pManager)
        return -1;
    const uint32_t totalWeight = state.GetTotalWeight();
    // A state whose variants weigh nothing has nothing to draw from.
    if (totalWeight == 0)
        return -1;
    uint32_t r = V_MAX_ULONG;
    // m_UseSecondRandom picks which of the manager's two random sources is drawn from.
    const bool drawn = m_UseSecondRandom ? m_pManager->GetSecondaryRandomIndex(totalWeight, r)
                                         : m_pManager->GetRandomIndex(totalWeight, r);
    if (!drawn)
        return -1;
    // r < W picks each variant in proportion to its weight.
    uint64_t sum = 0;
    // Walks the running sum until it passes r. With weights 3, 1, 2 and r = 3 the sums are 3, then
    // 4, and 3 < 4 picks variant 1; r of 0 to 2 gives variant 0, 4 and 5 give variant 2. A variant
    // of weight 0 leaves the sum unchanged and is not picked. The 64-bit sum cannot wrap on large
    // weights.
    for (uint32_t variant = 0; variant < state.GetAnimationCount(); ++variant)
    {
        const V_AnimationData* pVariant = state.GetAnimation(variant);
        V_ASSERT(pVariant);
        if (!pVariant)
            continue;
        sum += pVariant->GetWeight();
        if (r < sum)
            return static_cast<int32_t>(variant);
    }
    // Reached when the weights found add up to no more than r, for example when an empty slot was
    // skipped.
    return -1;
}
