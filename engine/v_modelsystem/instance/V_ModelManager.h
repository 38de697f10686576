#pragma once
// The context model instances are built in: the mesh drawer that batches their meshes, the four managers that
// share model data, skeletons, meshes and weights between them, the archives those load from and the random
// generators that pick animation variants. Beside it, process-wide state every model definition and instance reads: the animation lookup table, which maps a model class and an animation state of the game database to a row
// of that class's lookup table, and the level order lists that send a missing level of detail to an earlier one.

#include "v_modelsystem/V_ModelEffectServices.h"
#include "v_modelsystem/data/V_ModelDataManagers.h"

#include "V_Rasterizer/scene/V_MeshDrawer.h"
#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/files/V_File.h"

#include <cstdint>

class V_Random;

inline constexpr uint16_t V_ANIMATION_LOOKUP_NONE = 0xFFFF;

// The archive slots a model manager keeps; instances load from the first four.
inline constexpr uint32_t V_MODEL_ARCHIVE_MODELS = 0;
inline constexpr uint32_t V_MODEL_ARCHIVE_SKELETONS = 1;
inline constexpr uint32_t V_MODEL_ARCHIVE_MESHES = 2;
inline constexpr uint32_t V_MODEL_ARCHIVE_WEIGHTS = 3;
inline constexpr uint32_t V_MODEL_ARCHIVE_TOTAL = 8;

// Effects models let go that the manager holds until they die; beyond this the oldest is removed.
inline constexpr uint32_t V_MODEL_DETACHED_EFFECT_TOTAL = 512;

class V_ModelManager
{
public:
    V_ModelManager();
    ~V_ModelManager();
    V_ModelManager(const V_ModelManager&) = delete;
    V_ModelManager& operator=(const V_ModelManager&) = delete;

    // Resets, then starts the drawer and the data managers; false (and the manager left reset) without both
    // random generators.
    bool Init(V_Random* pRandom, V_Random* pSecondaryRandom, bool deferBuffers,
              const V_ArkHandle (&archives)[V_MODEL_ARCHIVE_TOTAL], DWORD fvfFlags, uint32_t verticesPerMesh,
              uint32_t drawRecords);
    void Reset();
    // Every shared object of every data manager goes, whatever its holders.
    void DestroyAll();

    // A value below range from the first (or second) generator; false and V_MAX_ULONG without one.
    bool GetRandomIndex(uint32_t range, uint32_t& index) const;
    bool GetSecondaryRandomIndex(uint32_t range, uint32_t& index) const;
    void SetAutoDelete(bool autoDelete);
    void FlushDrawer() { m_MeshDrawer.Flush(); }
    void CreateDeferredBuffers();
    void CreateMeshVertexBuffers() { m_MeshDataManager.CreateVertexBuffers(); }
    void FillBuffers();
    void DebugDumpWeightData() const { m_WeightDataManager.DebugDump(); }
    void DebugDumpMeshData() const { m_MeshDataManager.DebugDump(); }
    void DebugDumpSkeletonData() const { m_SkeletonDataManager.DebugDump(); }
    void DebugDumpModelData() const { m_ModelDataManager.DebugDump(); }
    void DebugDumpAll() const;

    // The effect manager the models play their effects in: given by the 3D view after Init (Reset forgets it).
    // Without one every effect operation does nothing and answers null, so models run without their effects.
    void SetEffectManager(V_ModelEffectManager* pEffectManager) { m_pEffectManager = pEffectManager; }
    V_ModelEffectManager* GetEffectManager() const { return m_pEffectManager; }
    V_ModelEffectHandle AddEffect(V_ModelEffectDataHandle hEffectData);
    void RemoveEffect(V_ModelEffectHandle hEffect);
    V_Effect* GetEffect(V_ModelEffectHandle hEffect) const;
    // Takes over an effect a model lets go, until it dies; when the list is full the oldest is removed first, so
    // this never allocates.
    void AddDetachedEffect(V_ModelEffectHandle hEffect);
    // Removes the detached effects that have died; without an effect manager it forgets them all.
    void UpdateDetachedEffects();
    void RemoveAllEffects();
    uint32_t GetDetachedEffectCount() const { return m_DetachedEffects.GetSize(); }

    V_ArkHandle GetArchive(uint32_t slot) const { return slot < V_MODEL_ARCHIVE_TOTAL ? m_Archives[slot] : nullptr; }
    V_MeshDrawer& GetMeshDrawer() { return m_MeshDrawer; }
    V_ModelDataManager& GetModelDataManager() { return m_ModelDataManager; }
    V_SkeletonDataManager& GetSkeletonDataManager() { return m_SkeletonDataManager; }
    V_MeshDataManager& GetMeshDataManager() { return m_MeshDataManager; }
    V_WeightDataManager& GetWeightDataManager() { return m_WeightDataManager; }

    // Built from the game database's "ModelClasses", "AnimationStates" and the classes' lookup tables.
    static bool LoadAnimationLookupTable();
    // classCount rows of stateCount entries, all none; false (and no table) when it would be too large to hold.
    static bool CreateAnimationLookupTable(uint32_t classCount, uint32_t stateCount);
    static const uint16_t* GetAnimationLookupRow(uint32_t modelClass);
    // V_ANIMATION_LOOKUP_NONE when the class or the state lies outside the table.
    static uint16_t GetAnimationLookup(uint32_t modelClass, uint32_t animationState)
    {
        if (modelClass >= s_AnimationLookupClassCount || animationState >= s_AnimationLookupStateCount)
            return V_ANIMATION_LOOKUP_NONE;
        return s_pAnimationLookupTable[static_cast<uint64_t>(modelClass) * s_AnimationLookupStateCount +
                                       animationState];
    }
    static uint32_t GetAnimationLookupClassCount() { return s_AnimationLookupClassCount; }
    static uint32_t GetAnimationLookupStateCount() { return s_AnimationLookupStateCount; }
    static void ClearAnimationLookupTable();
    static void FreeAnimationLookupTable();

    // Each setter keeps its own copy of the values.
    static void SetOrderList(const uint32_t* pLevels, uint32_t count);
    static void SetTextureOrderList(const uint32_t* pLevels, uint32_t count);
    static void SetMaterialOrderList(const uint32_t* pLevels, uint32_t count);
    static void SetMeshOrderList(const uint32_t* pLevels, uint32_t count);
    static const uint32_t* GetTextureOrderList(uint32_t& count);
    static const uint32_t* GetMaterialOrderList(uint32_t& count);
    static const uint32_t* GetMeshOrderList(uint32_t& count);

private:
    V_Random* m_pRandom = nullptr;
    V_Random* m_pSecondaryRandom = nullptr;
    bool m_IsDeferringBuffers = false;
    V_MeshDrawer m_MeshDrawer;
    V_ModelDataManager m_ModelDataManager;
    V_SkeletonDataManager m_SkeletonDataManager;
    V_MeshDataManager m_MeshDataManager;
    V_WeightDataManager m_WeightDataManager;
    V_ModelEffectManager* m_pEffectManager = nullptr;
    V_CopyList<V_ModelEffectHandle> m_DetachedEffects;
    V_ArkHandle m_Archives[V_MODEL_ARCHIVE_TOTAL] = {};

    struct OrderList
    {
        uint32_t* m_pLevels = nullptr;
        uint32_t m_Count = 0;
    };
    static void SetList(OrderList& list, const uint32_t* pLevels, uint32_t count);

    static uint16_t* s_pAnimationLookupTable;
    static uint32_t s_AnimationLookupClassCount;
    static uint32_t s_AnimationLookupStateCount;
    static OrderList s_OrderList;
    static OrderList s_TextureOrderList;
    static OrderList s_MaterialOrderList;
    static OrderList s_MeshOrderList;
};
