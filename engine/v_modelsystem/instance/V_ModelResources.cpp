/*
 * Builds, frees and swaps what a model instance holds for its definition: skeleton, weights,
 * meshes, attached models, effect slots and colors. Weights are loaded before meshes, because a
 * mesh is given its weight data when it is created; the mesh count then sizes the color data. The
 * skeleton has to exist before attached models that share it are built. Meshes and weights are
 * kept either for every level of detail, with the current arrays pointing into that set, or for
 * one level that SetMeshLOD replaces. Freeing and switching must respect which of the two is in
 * use.
 */
#include "v_modelsystem/instance/V_Model.h"

#include "v_modelsystem/data/V_AnimationData.h"
#include "v_modelsystem/data/V_AnimationState.h"
#include "v_modelsystem/data/V_ModelAssetAttachment.h"
#include "v_modelsystem/data/V_ModelData.h"
#include "v_modelsystem/data/V_SkeletonData.h"
#include "v_modelsystem/data/V_WeightData.h"
#include "v_modelsystem/data/V_MeshData.h"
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
#include <utility>

namespace
{
// Attached models are built while their parent builds; a definition that attaches itself, directly or through
// others, would never finish. Deeper than this the attachment fails like one that does not load.
constexpr uint32_t kMostModelAttachmentDepth = 16;
// Raised around the building of each attached model and lowered after it, so 0 marks a call that
// starts a tree. The three counters are shared by all models, so trees must be built one at a
// time.
uint32_t g_ModelAttachmentDepth = 0;
// Within the depth a tree still grows as the product of its attachment counts: a few kilobytes of definitions can
// ask for hundreds of thousands of models. A tree of more models than this is refused: the model that started it
// fails its attachment step, with a trace line saying why, and its caller reports it as any failed step.
constexpr uint32_t kMostModelsInATree = 1024;
uint32_t g_ModelTreeSize = 0;
bool g_IsModelTreeTooLarge = false;

// Counts one more model in the tree being built; false once the tree has more than it may.
bool CountModelInTree()
{
    // Once set, the flag stays set until the next tree starts, so the remaining models are refused
    // without further counting. The starting model counts as 1: the 1024th model still passes and
    // the 1025th does not.
    g_IsModelTreeTooLarge = g_IsModelTreeTooLarge || ++g_ModelTreeSize > kMostModelsInATree;
    return !g_IsModelTreeTooLarge;
}

// A count of 0 gives null instead of an empty array. The elements are not filled here; callers set
// pointers and numbers themselves.
template <typename T> T* ModelArray(uint32_t count)
{
    return count > 0 ? V_NewArray<T>(count, V_THIS_FILE, __LINE__) : nullptr;
}

// New timers take the speed the model already has, so tracks made later do not run at a speed of
// their own.
V_ModelKeyFrameTimer* ModelKeyTimers(uint32_t count, float speed)
{
    V_ModelKeyFrameTimer* pTimers = ModelArray<V_ModelKeyFrameTimer>(count);
    for (uint32_t i = 0; i < count; ++i)
        pTimers[i].SetSpeed(speed);
    return pTimers;
}

// A level beyond the resource's own levels has no entry.
uint32_t ModelMeshLODEntry(const V_ModelAssetResource& resource, uint32_t level)
{
    // The entry is an index into the resource's own lists and need not equal the level. A resource
    // with two levels that is asked for level 2 answers V_MAX_ULONG, and its slot stays empty.
    return level < resource.GetLODCount() ? resource.GetLODEntry(level) : V_MAX_ULONG;
}

V_Matrix* ModelIdentities(uint32_t count)
{
    V_Matrix* pMatrices = ModelArray<V_Matrix>(count);
    for (uint32_t i = 0; i < count; ++i)
        pMatrices[i].SetIdentity();
    return pMatrices;
}

// Frees per-mesh objects kept one array per level (everyLevel, whose current array single points into) or as the
// one level's array (single), and the arrays; count objects to an array.
template <typename T, typename Destroy>
void ModelFreeLevels(T**& single, T***& everyLevel, uint32_t levels, uint32_t count, Destroy destroy)
{
    const auto freeLevel = [count, &destroy](T**& array)
    {
        // The null test sits in the loop condition, so a level without an array frees no objects.
        for (uint32_t i = 0; array && i < count; ++i)
            destroy(array[i]);
        V_FreeArray(array);
    };
    if (everyLevel)
    {
        for (uint32_t level = 0; level < levels; ++level)
            freeLevel(everyLevel[level]);
        V_FreeArray(everyLevel);
        // The current array was one of the levels just freed, so it is dropped here and not freed
        // a second time.
        single = nullptr;
    }
    else
        freeLevel(single);
}
} // namespace

// Makes the skeleton the definition names, by ID from an archive or by file name. A definition
// without one succeeds and leaves the model with no skeleton, which the other methods allow for.
bool V_Model::InitSkeleton(V_ListNode<V_ArkNode*>* hArchive)
{
    if (!m_pModelData || !m_pManager)
        return false;
    if (m_pModelData->GetSkeletonCount() == 0)
        return true;
    // Drops an earlier skeleton and the mesh bindings to it, so the method may be called again.
    DestroySkeleton();
    m_pSkeleton = new (V_THIS_FILE) V_Skeleton;
    V_SkeletonDataManager* pManager = &m_pManager->GetSkeletonDataManager();
    bool loaded = false;
    if (m_pModelData->IsUsingIDs())
    {
        // The caller's archive comes first; the manager's is the fallback.
        if (!hArchive)
            hArchive = m_pManager->GetArchive(V_MODEL_ARCHIVE_SKELETONS);
        loaded = m_pSkeleton->InitFromArchive(m_pModelData->GetSkeletonID(0), pManager, hArchive);
    }
    else
    {
        V_PathName name;
        m_pModelData->GetSkeletonName(0, name);
        loaded = m_pSkeleton->InitFromFile(name, pManager);
    }
    if (!loaded)
    {
        // A skeleton that did not load is removed, so a non-null pointer means a loaded one to the
        // rest of the class.
        DestroySkeleton();
        return false;
    }
    m_IsSkeletonLoaded = 1;
    // Blends last 0.3 seconds until SetBlendTime says otherwise.
    m_pSkeleton->SetBlendDuration(0.3f);
    return true;
}

// Must run while the meshes can still be reached: their pointers to this skeleton are cleared
// before it is deleted, or they would deform from freed memory.
void V_Model::DestroySkeleton()
{
    // The meshes of every loaded level: those of another level were bound while it was the current one.
    const uint32_t levels = m_pppMeshes ? m_TotalMeshLODs : 1;
    for (uint32_t level = 0; level < levels; ++level)
    {
        V_Mesh** ppMeshes = m_pppMeshes ? m_pppMeshes[level] : m_ppMeshes;
        // A mesh that deforms with some other skeleton, such as one shared by a parent model,
        // keeps its binding.
        for (uint32_t mesh = 0; ppMeshes && mesh < m_MeshCount; ++mesh)
            if (ppMeshes[mesh] && ppMeshes[mesh]->m_pDeformationSkeleton == m_pSkeleton)
                ppMeshes[mesh]->m_pDeformationSkeleton = nullptr;
    }
    delete m_pSkeleton;
    m_pSkeleton = nullptr;
    m_IsSkeletonLoaded = 0;
}

// Chooses between the two ways of storing meshes and weights. The current level must lie within
// the first resource's levels, because the callers index the full set with it: level 3 of 3 would
// be one past the end, so then a single level is loaded.
bool V_Model::LoadsEveryMeshLevel() const
{
    return m_pModelData && m_pModelData->GetMeshResourceCount() > 0 && !IsMeshLODOnDemand() &&
           m_MeshLOD < m_pModelData->GetMeshResource(0).GetLODCount();
}

// One weight instance per mesh resource at a level; a resource without an entry there, or whose weights do not
// load, leaves its slot empty.
V_Weight** V_Model::LoadWeightLevel(uint32_t level, V_ListNode<V_ArkNode*>* hArchive)
{
    const uint32_t count = m_pModelData->GetMeshResourceCount();
    V_Weight** ppWeights = ModelArray<V_Weight*>(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        ppWeights[i] = nullptr;
        const V_MeshResource& resource = m_pModelData->GetMeshResource(i);
        const uint32_t entry = ModelMeshLODEntry(resource, level);
        if (entry == V_MAX_ULONG)
            continue;
        // Loaded into a fresh object that is deleted again on failure, so a slot holds either
        // usable weights or null.
        V_Weight* pWeight = V_NewObject<V_Weight>(V_THIS_FILE, __LINE__);
        bool loaded = false;
        if (resource.IsUsingIDs())
        {
            const uint32_t weightID = resource.GetWeightID(entry);
            // An ID of V_MAX_ULONG, like an empty file name below, means the mesh has no weights.
            // That is not an error; the slot stays empty.
            loaded = weightID != V_MAX_ULONG &&
                     pWeight->LoadFromArchive(weightID, &m_pManager->GetWeightDataManager(), hArchive);
        }
        else
        {
            V_PathName name;
            resource.GetWeightFileName(entry, name);
            loaded = name.GetSize() > 0 && pWeight->LoadFromFile(name, &m_pManager->GetWeightDataManager());
        }
        if (loaded)
            ppWeights[i] = pWeight;
        else
            V_DeleteObject(pWeight);
    }
    return ppWeights;
}

// Must run before InitMeshes, which passes the weight data on. Weights that do not load do not
// fail the step; their slots are empty.
bool V_Model::InitWeights(V_ListNode<V_ArkNode*>* hArchive)
{
    const uint32_t count = m_pModelData ? m_pModelData->GetMeshResourceCount() : 0;
    // A definition without meshes has nothing to load and succeeds; a missing definition fails.
    if (count == 0)
        return m_pModelData != nullptr;
    // V_MAX_ULONG stands for no level chosen, and there is nothing to load for that.
    if (!m_pManager || m_MeshLOD == V_MAX_ULONG)
        return false;
    DestroyWeights();
    if (!hArchive)
        hArchive = m_pManager->GetArchive(V_MODEL_ARCHIVE_WEIGHTS);
    if (!LoadsEveryMeshLevel())
    {
        m_ppWeights = LoadWeightLevel(m_MeshLOD, hArchive);
        return true;
    }
    // The first resource sets the number of levels for the model. Others with fewer levels get
    // empty slots at the levels they lack.
    m_TotalMeshLODs = m_pModelData->GetMeshResource(0).GetLODCount();
    m_pppWeights = ModelArray<V_Weight**>(m_TotalMeshLODs);
    for (uint32_t level = 0; level < m_TotalMeshLODs; ++level)
        m_pppWeights[level] = LoadWeightLevel(level, hArchive);
    // This points into the full set and does not own it; DestroyWeights frees it through the set.
    m_ppWeights = m_pppWeights[m_MeshLOD];
    return true;
}

void V_Model::DestroyWeights()
{
    if (!m_ppWeights && !m_pppWeights)
        return;
    // The slot count comes from the definition, so the weights have to be freed while the
    // definition is still set.
    const uint32_t count = m_pModelData ? m_pModelData->GetMeshResourceCount() : 0;
    ModelFreeLevels(m_ppWeights, m_pppWeights, m_TotalMeshLODs, count,
                    [](V_Weight*& pWeight) { V_DeleteObject(pWeight); });
}

// Sets up one slot per mesh resource with its flags, timer and detach data, then loads the
// instances. The slots outlive a change of level; only the instances are replaced then.
bool V_Model::InitMeshes(V_ListNode<V_ArkNode*>* hArchive)
{
    const uint32_t count = m_pModelData ? m_pModelData->GetMeshResourceCount() : 0;
    if (count == 0)
        return m_pModelData != nullptr;
    if (!m_pManager || m_MeshLOD == V_MAX_ULONG)
        return false;
    DestroyMeshes();
    // Set after DestroyMeshes, which zeroes it, and before LoadMeshLevel, which sizes its array by
    // it.
    m_MeshCount = count;
    m_MeshDrawFlags.Create(count);
    m_MeshDrawFlags.SetAll();
    m_MeshesAttached.Create(count);
    m_MeshesWereAttached.Create(count);
    m_pMeshDetachAlpha = ModelArray<float>(count);
    // Playback alphas run from 0 to 1, so -1 cannot be mistaken for a moment of the animation.
    std::fill_n(m_pMeshDetachAlpha, count, -1.0f);
    m_pMeshDetachTransforms = ModelIdentities(count);
    m_pMeshKeyTimers = ModelKeyTimers(count, m_AnimationSpeed);
    m_TotalMeshLODs = m_pModelData->GetMeshResource(0).GetLODCount();
    V_ASSERT(m_TotalMeshLODs);
    if (!hArchive)
        hArchive = m_pManager->GetArchive(V_MODEL_ARCHIVE_MESHES);
    if (!LoadsEveryMeshLevel())
    {
        m_ppMeshes = LoadMeshLevel(m_MeshLOD, m_ppWeights, hArchive);
        return true;
    }
    m_pppMeshes = ModelArray<V_Mesh**>(m_TotalMeshLODs);
    // Every level gets the weights of the same level; without a full set of weights the meshes
    // load with none.
    for (uint32_t level = 0; level < m_TotalMeshLODs; ++level)
        m_pppMeshes[level] = LoadMeshLevel(level, m_pppWeights ? m_pppWeights[level] : nullptr, hArchive);
    m_ppMeshes = m_pppMeshes[m_MeshLOD];
    return true;
}

// One mesh instance per resource at a level, each with the weight data of its slot; a mesh without an entry at
// that level, or that does not load, leaves its slot empty.
V_Mesh** V_Model::LoadMeshLevel(uint32_t level, V_Weight* const* ppWeights, V_ListNode<V_ArkNode*>* hArchive)
{
    const uint32_t count = m_MeshCount;
    V_Mesh** ppMeshes = ModelArray<V_Mesh*>(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        ppMeshes[i] = nullptr;
        const V_MeshResource& resource = m_pModelData->GetMeshResource(i);
        const uint32_t entry = ModelMeshLODEntry(resource, level);
        if (entry == V_MAX_ULONG)
            continue;
        // The weight data goes in when the mesh is initialized, so the weights of this level must
        // be loaded by now. An empty slot passes null.
        V_WeightData* pWeightData = ppWeights && ppWeights[i] ? ppWeights[i]->GetWeightData() : nullptr;
        V_Mesh* pMesh = new (V_THIS_FILE) V_Mesh;
        bool loaded = false;
        if (resource.IsUsingIDs())
            loaded = pMesh->Init(resource.GetResourceID(entry), &m_pManager->GetMeshDataManager(), pWeightData,
                                 hArchive, m_RequestSkinning);
        else
        {
            V_PathName name;
            resource.GetAssetFileName(entry, name);
            loaded = pMesh->Init(name, &m_pManager->GetMeshDataManager(), pWeightData, m_RequestSkinning);
        }
        if (loaded)
            ppMeshes[i] = pMesh;
        else
            delete pMesh;
        // Weights the mesh refused are given back as a weight that does not load is.
        if (pWeightData && (!loaded || !pMesh->m_pWeightData))
            V_DeleteObject(std::exchange(m_ppWeights[i], nullptr));
    }
    return ppMeshes;
}

void V_Model::DestroyMeshes()
{
    ModelFreeLevels(m_ppMeshes, m_pppMeshes, m_TotalMeshLODs, m_MeshCount, [](V_Mesh*& pMesh) { delete pMesh; });
    m_MeshDrawFlags.Release();
    m_MeshesAttached.Free();
    m_MeshesWereAttached.Free();
    V_FreeArray(m_pMeshDetachAlpha);
    V_FreeArray(m_pMeshDetachTransforms);
    V_FreeArray(m_pMeshKeyTimers);
    // Zeroed after the instances are freed, since the count tells how many there are in a level.
    m_MeshCount = 0;
}

// Builds the attached models, each of which runs this same step for its own attachments. If one
// fails, all are destroyed and the step fails, so a model does not end up with part of its
// attachments.
bool V_Model::InitModelAttachments(V_ListNode<V_ArkNode*>* hArchive)
{
    if (!m_pModelData || !m_pManager)
        return false;
    DestroyModelAttachments();
    const uint32_t count = m_pModelData->GetModelAttachmentCount();
    if (count == 0)
        return true;
    if (!hArchive)
        hArchive = m_pManager->GetArchive(V_MODEL_ARCHIVE_MODELS);

    // The tree's count starts with the model whose attachments start it.
    const bool isTreeRoot = g_ModelAttachmentDepth == 0;
    // Only the call that starts the tree resets the counters; a nested call would otherwise wipe
    // out the count gathered so far.
    if (isTreeRoot)
    {
        g_ModelTreeSize = 1;
        g_IsModelTreeTooLarge = false;
    }
    m_pModelKeyTimers = ModelKeyTimers(count, m_AnimationSpeed);
    m_pModelAttachments = new (V_THIS_FILE) V_Model[count];
    m_ModelAttachmentCount = count;
    for (uint32_t i = 0; i < count; ++i)
    {
        const V_ModelAttachment& record = m_pModelData->GetModelAttachment(i);
        V_Model& attached = m_pModelAttachments[i];
        V_String detail;
        bool loaded = false;
        // Lowered again right after the build whether it worked or not, so a failure does not
        // leave later trees looking nested.
        ++g_ModelAttachmentDepth;
        // Depths 1 to 16 may build and 17 is refused. Depth is tested first, so a model that is
        // too deep is not counted. The count is raised before the build, which keeps a wide tree
        // from growing past the limit while it builds.
        const bool mayBuild = g_ModelAttachmentDepth <= kMostModelAttachmentDepth && CountModelInTree();
        if (record.IsUsingIDs())
        {
            // Kept for the error message, so it is filled even when the model may not be built.
            detail.AppendUnsigned(record.GetResourceID());
            loaded = mayBuild && attached.Init(record.GetResourceID(), m_pManager, m_LOD, m_RequestSkinning, hArchive,
                                               nullptr, 0, 0, 0);
        }
        else
        {
            V_PathName fileName;
            record.GetFileName(fileName);
            detail = fileName;
            loaded = mayBuild && attached.Init(fileName, m_pManager, m_LOD, m_RequestSkinning, nullptr, 0, 0, 0);
        }
        --g_ModelAttachmentDepth;
        if (!loaded)
        {
            s_ErrorCode = V_MODEL_ERROR_MODEL_ATTACHMENTS;
            // In a tree that grew too large each parent on the way up fails as well. They stay
            // silent and the starting model writes one line for all of them; other failures are
            // reported here with the name or ID.
            if (!g_IsModelTreeTooLarge)
                ProcessError(detail);
            else if (isTreeRoot)
            {
                V_String message;
                message.Format(u"Model system error: Model attachments initialization failed: more than %u models in "
                               u"the tree of this model\n",
                               kMostModelsInATree);
                V_Trace::WriteString(message, u"V_Model::InitModelAttachments", V_MODEL_SOURCE_FILE, __LINE__);
            }
            DestroyModelAttachments();
            return false;
        }
        // Uses this model's skeleton, so InitSkeleton must have run before. With no skeleton the
        // bind turns deformation off for those meshes.
        if (record.m_IsSkeletonShared)
            attached.BindSkeletonToMeshes(m_pSkeleton, false);
    }

    // Drawing starts in the order of the definition: with three attachments, 0, 1, 2.
    m_pModelAttachmentDrawOrder = ModelArray<uint32_t>(count);
    for (uint32_t i = 0; i < count; ++i)
        m_pModelAttachmentDrawOrder[i] = i;
    m_ModelAttachmentsEnabled.Create(count);
    m_ModelEnableStates.Create(count);
    m_ModelsAttached.Create(count);
    m_ModelsWereAttached.Create(count);
    m_pModelDetachAlpha = ModelArray<float>(count);
    std::fill_n(m_pModelDetachAlpha, count, -1.0f);
    m_pModelDetachTransforms = ModelIdentities(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        SetModelAttachmentEnabled(i, true, true, true);
        SetModelAttachmentEnabled(i, false, false, true);
    }
    return true;
}

void V_Model::DestroyModelAttachments()
{
    delete[] m_pModelAttachments;
    m_pModelAttachments = nullptr;
    V_FreeArray(m_pModelAttachmentDrawOrder);
    m_ModelsAttached.Free();
    m_ModelsWereAttached.Free();
    V_FreeArray(m_pModelDetachAlpha);
    V_FreeArray(m_pModelDetachTransforms);
    V_FreeArray(m_pModelKeyTimers);
    // Loops over attached models go by this count without testing the array, so it must be 0 once
    // the array is gone.
    m_ModelAttachmentCount = 0;
}

// Makes the slots and their state only. All attachments start out enabled, with no effect running
// in them.
void V_Model::InitEffectAttachments()
{
    V_ASSERT(m_pModelData);
    DestroyEffectAttachments();
    const uint32_t count = m_pModelData ? m_pModelData->GetEffectAttachmentCount() : 0;
    if (count == 0)
        return;
    // The effects themselves start during updates; until then every slot is empty.
    m_EffectAttachmentCount = count;
    m_ppEffectAttachments = ModelArray<V_ModelEffectHandle>(count);
    // Null marks a slot with no effect, and DestroyEffectAttachments skips those.
    std::fill_n(m_ppEffectAttachments, count, nullptr);
    m_EffectAttachmentsEnabled.Create(count);
    m_EffectAttachmentsEnabled.SetAll();
    m_EffectEnableStates.Create(count);
    m_EffectsAttached.Create(count);
    m_EffectsWereAttached.Create(count);
    m_pEffectKeyTimers = ModelKeyTimers(count, m_AnimationSpeed);
    m_pEffectDetachAlpha = ModelArray<float>(count);
    std::fill_n(m_pEffectDetachAlpha, count, -1.0f);
    m_pEffectDetachTransforms = ModelIdentities(count);
    m_pEffectTargetDetachTransforms = ModelIdentities(count);
}

void V_Model::DestroyEffectAttachments()
{
    // Running effects are handed back to the manager before the array with their handles is freed,
    // because afterwards there would be no way to reach them.
    for (uint32_t i = 0; m_ppEffectAttachments && i < m_EffectAttachmentCount; ++i)
        if (m_ppEffectAttachments[i] && m_pManager)
            m_pManager->RemoveEffect(m_ppEffectAttachments[i]);
    V_FreeArray(m_ppEffectAttachments);
    m_EffectsAttached.Free();
    m_EffectsWereAttached.Free();
    V_FreeArray(m_pEffectDetachAlpha);
    V_FreeArray(m_pEffectDetachTransforms);
    V_FreeArray(m_pEffectTargetDetachTransforms);
    V_FreeArray(m_pEffectKeyTimers);
    m_EffectAttachmentCount = 0;
}

// Sized by the mesh count, so it belongs after InitMeshes; before that there would be no slots.
void V_Model::InitColorData()
{
    V_ASSERT(m_pModelData);
    m_MeshesEnabled.Create(m_MeshCount);
    m_MeshEnableStates.Create(m_MeshCount);
    V_FreeArray(m_pModelColorData);
    m_pModelColorData = ModelArray<V_ModelColorData>(m_MeshCount);
    for (uint32_t i = 0; m_pModelData && i < m_MeshCount; ++i)
    {
        // The starting visibility of a mesh comes from the definition.
        SetMeshEnabled(i, m_pModelData->GetMeshVisibility(i), true, false);
        SetMeshEnabled(i, true, false, true);
    }
}

// The index is passed on unchecked and must be below the definition's attachment count.
// GetJointGroup asks the same of its callers.
const V_ModelAttachment& V_Model::GetModelAttachmentData(uint32_t index) const
{
    V_ASSERT(m_pModelData);
    return m_pModelData->GetModelAttachment(index);
}

const V_JointGroup& V_Model::GetJointGroup(uint32_t groupIndex) const
{
    V_ASSERT(m_pModelData);
    return m_pModelData->GetJointGroup(groupIndex);
}

bool V_Model::HasAnimationState(uint32_t animationStateID) const
{
    return m_pModelData && animationStateID != V_MAX_ULONG && m_pModelData->HasAnimationState(animationStateID);
}

// Without a definition this is 0, so a test of "variant < count", as in ReadState, refuses all
// variants.
uint32_t V_Model::GetAnimationVariantCount(uint32_t animationStateID) const
{
    return m_pModelData ? m_pModelData->GetAnimationVariantCount(animationStateID) : 0;
}

// When tool data is kept, levels are not loaded on demand, whatever the definition says. Otherwise
// the definition is read without a null test, so callers check it first, as LoadsEveryMeshLevel
// does. The texture and material versions follow the same rule.
bool V_Model::IsMeshLODOnDemand() const
{
    return !g_KeepModelToolData && m_pModelData->IsMeshLODOnDemand();
}

bool V_Model::IsTextureLODOnDemand() const
{
    return !g_KeepModelToolData && m_pModelData->IsTextureLODOnDemand();
}

bool V_Model::IsMaterialLODOnDemand() const
{
    return !g_KeepModelToolData && m_pModelData->IsMaterialLODOnDemand();
}

// A position past the end gives V_MAX_ULONG, which is no attachment index.
uint32_t V_Model::GetModelAttachmentDrawOrder(uint32_t position) const
{
    return position < m_ModelAttachmentCount ? m_pModelAttachmentDrawOrder[position] : V_MAX_ULONG;
}

// Null can mean an index out of range as well as a mesh with no instance at the current level, so
// callers must test the result even for a valid index.
V_Mesh* V_Model::GetMesh(uint32_t meshIndex) const
{
    return meshIndex < m_MeshCount && m_ppMeshes ? m_ppMeshes[meshIndex] : nullptr;
}

const V_ModelColorData* V_Model::GetColorData(uint32_t meshIndex) const
{
    return meshIndex < m_MeshCount && m_pModelColorData ? &m_pModelColorData[meshIndex] : nullptr;
}

// Makes the meshes of the current level deform with the given skeleton. When recursive, it goes
// down only through attachments marked as sharing; one that does not share ends the walk on that
// branch.
void V_Model::BindSkeletonToMeshes(V_Skeleton* pSkeleton, bool recursive)
{
    if (recursive)
        for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
            if (m_pModelData->GetModelAttachment(i).m_IsSkeletonShared)
                m_pModelAttachments[i].BindSkeletonToMeshes(pSkeleton, recursive);
    for (uint32_t mesh = 0; m_ppMeshes && mesh < m_MeshCount; ++mesh)
    {
        V_Mesh* pMesh = m_ppMeshes[mesh];
        if (!pMesh)
            continue;
        // No skeleton turns deformation off but leaves the mesh's pointer as it was. Binding a
        // skeleton later sets the switch of a weighted mesh back to the model's own setting.
        if (!pSkeleton)
            pMesh->m_AllowDeformation = 0;
        else if (m_ppWeights && m_ppWeights[mesh] && pMesh->m_pWeightData)
        {
            // Weights naming joints this skeleton lacks would move positions by nothing: the mesh keeps its bind
            // pose under it.
            const V_SkeletonData* pSkeletonData = pSkeleton->GetSkeletonData();
            // For example, weights made for 40 joints and using the last of them do not fit a
            // skeleton of 30.
            const bool fits = pSkeletonData && pMesh->m_pWeightData->FitsSkeleton(pSkeletonData->GetJointCount());
            pMesh->m_pDeformationSkeleton = fits ? pSkeleton : nullptr;
            pMesh->m_AllowDeformation = m_AllowDeformation;
        }
    }
}

// Reaches the instances of the current level. The value is kept on the model too, so
// BindSkeletonToMeshes can give it to weighted meshes after a change of level.
void V_Model::SetAllowDeformation(bool allowed)
{
    m_AllowDeformation = allowed;
    for (uint32_t mesh = 0; m_ppMeshes && mesh < m_MeshCount; ++mesh)
        if (m_ppMeshes[mesh])
            m_ppMeshes[mesh]->m_AllowDeformation = allowed;
}

void V_Model::SetLOD(uint32_t meshLOD, bool restartAnimations, uint32_t time, uint32_t textureLOD,
                     uint32_t materialLOD)
{
    if (!m_pModelData)
        return;
    // SetMeshLOD and SetTextureLOD return before their own walk when this model has nothing to
    // change, so the attached models are served here first.
    for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
        m_pModelAttachments[i].SetLOD(meshLOD, restartAnimations, time, textureLOD, materialLOD);
    SetMeshLOD(meshLOD, restartAnimations, time);
    SetMaterialLOD(materialLOD);
    SetTextureLOD(textureLOD);
}

// Swaps the mesh instances for those of another level while slots, flags and timers stay. With
// restartAnimations the new instances are brought to the point where the old ones were.
void V_Model::SetMeshLOD(uint32_t meshLOD, bool restartAnimations, uint32_t time)
{
    if (meshLOD == m_MeshLOD || m_TotalMeshLODs == 0 || !m_pModelData)
        return;
    // They receive the level as it was asked for, before it is mapped to what this model has; each
    // maps it against its own levels.
    for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
        m_pModelAttachments[i].SetMeshLOD(meshLOD, restartAnimations, time);
    uint32_t count = 0;
    const uint32_t* pOrderList = V_ModelManager::GetMeshOrderList(count);
    // The mapping may change meshLOD, so it is compared again: a request for level 3 that maps to
    // the current level 2 needs no work.
    if (!MapToLoadedLevel(meshLOD, m_TotalMeshLODs, pOrderList, count) || meshLOD == m_MeshLOD)
        return;
    // Read while the old instances still exist; the new ones are set from these values at the end.
    const bool playing = IsPlaying();
    const bool paused = IsPaused();
    const float alpha = GetCurrentAlpha();
    m_MeshLOD = meshLOD;
    // The slots, their flags and timers stay; the instances, their weights and shadows are those of the new level:
    // loaded already when every level is kept, else read now.
    DestroyShadows(-1, -1);
    if (m_pppMeshes || m_pppWeights)
    {
        // With every level loaded just the pointers move, and nothing is read or freed.
        m_ppMeshes = m_pppMeshes ? m_pppMeshes[meshLOD] : nullptr;
        m_ppWeights = m_pppWeights ? m_pppWeights[meshLOD] : nullptr;
    }
    else if (m_ppMeshes)
    {
        // DestroyMeshes would also drop the slots' flags, timers and count, so just the instances
        // go. They go before the weights whose data they were given.
        for (uint32_t i = 0; i < m_MeshCount; ++i)
            delete m_ppMeshes[i];
        V_FreeArray(m_ppMeshes);
        // Remembered because DestroyWeights clears the array. A model that had no weights does not
        // try to load them.
        const bool hadWeights = m_ppWeights != nullptr;
        DestroyWeights();
        if (hadWeights)
            m_ppWeights = LoadWeightLevel(meshLOD, m_pManager->GetArchive(V_MODEL_ARCHIVE_WEIGHTS));
        m_ppMeshes = LoadMeshLevel(meshLOD, m_ppWeights, m_pManager->GetArchive(V_MODEL_ARCHIVE_MESHES));
    }
    // The new instances may not be bound yet, or may carry an older deformation setting, so they
    // are bound before shadows are made for them.
    BindSkeletonToMeshes(m_pSkeleton, false);
    for (uint32_t group = 0; group < V_MODEL_MAX_SHADOW_GROUPS; ++group)
        if (m_pShadowGroups[group])
        {
            CreateShadows(-1, static_cast<int32_t>(group));
            RefreshShadowVisibility(-1, static_cast<int32_t>(group), false);
        }
    if (!restartAnimations || !m_pCurrentVariant)
        return;
    for (uint32_t mesh = 0; mesh < m_MeshCount; ++mesh)
    {
        if (!IsMeshPlaying(mesh))
            continue;
        V_Mesh& instance = *m_ppMeshes[mesh];
        const uint32_t animation = m_pCurrentVariant->GetMeshAnimationIndex(mesh);
        // Another level's mesh may hold fewer animations than the variant's index asks for; it is
        // then left without one instead of reading past the end.
        if (!instance.m_pMeshData || animation >= instance.m_pMeshData->GetAnimationTotal())
            continue;
        instance.SetAnimation(animation, time, alpha, true);
        // This sets the clocks running, so a model that was stopped or paused has to be put back
        // into that state right after.
        instance.StartTimers(time, m_IsAnimationLooping);
        if (!playing)
            instance.ResetAnimation();
        else if (paused)
            instance.PauseTimers();
    }
}

// Changes the texture level of the attached models and then of this one, mapping the request to a
// level that is loaded as SetMeshLOD does.
void V_Model::SetTextureLOD(uint32_t textureLOD)
{
    if (textureLOD == m_TextureLOD || m_TotalTextureLODs == 0 || !m_pModelData)
        return;
    for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
        m_pModelAttachments[i].SetTextureLOD(textureLOD);
    uint32_t count = 0;
    const uint32_t* pOrderList = V_ModelManager::GetTextureOrderList(count);
    if (!MapToLoadedLevel(textureLOD, m_TotalTextureLODs, pOrderList, count) || textureLOD == m_TextureLOD)
        return;
    m_TextureLOD = textureLOD;
    // With one level in memory, each stage that has a resource sets it again now that the level
    // has changed; V_MAX_ULONG marks a stage without one.
    if (m_IsTextureSingleLevel)
    {
        for (uint32_t stage = 0; stage < V_TEXTURE_STAGE_TOTAL; ++stage)
            if (m_TextureResourceIndices[stage] != V_MAX_ULONG)
                SetStageTextureResource(static_cast<int32_t>(m_TextureResourceIndices[stage]), stage, true, false);
    }
    else if (m_pphTextures && m_ppTextureShared)
    {
        // With every level loaded, the current arrays are just pointed at the new level. Both must
        // move together, since the shared flags belong to the textures of the same level.
        m_phCurrentTextures = m_pphTextures[textureLOD];
        m_pCurrentTextureShared = m_ppTextureShared[textureLOD];
    }
}
