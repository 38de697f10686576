#pragma once
// A fixed pool of decals handed out by node handle: the live ones are updated every frame, those whose fade-out
// ended go back to the pool, and those their owners marked are drawn through the manager's drawer.

#include "v_decal/V_Decal.h"
#include "v_decal/V_DecalDrawer.h"
#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/containers/V_PoolStorage.h"

#include <cstdint>

using HVDECAL = V_PointerList<V_Decal>::Node*;

// Decals in a batch of the drawer at most.
inline constexpr uint32_t V_DECAL_MAX_BATCH = 64;

class V_DecalManager
{
public:
    V_DecalManager() = default;
    ~V_DecalManager();
    V_DecalManager(const V_DecalManager&) = delete;
    V_DecalManager& operator=(const V_DecalManager&) = delete;

    V_DecalManager* Init(uint32_t maxDecals, DWORD fvfFlags, uint32_t vertexBufferSize,
                         V_DecalIsOverWaterFunc pIsOverWaterFunction, V_DecalWaterDepthFunc pGetWaterDepthFunction,
                         bool deferBuffers, bool ownsDecals);
    void CreateBuffers();
    void Shutdown();

    // Null when the pool is used up.
    HVDECAL CreateDecal(uint32_t startTime);
    // A copy of the node's decal in a free one (V_Decal::operator=); null when none is free.
    HVDECAL DuplicateDecal(HVDECAL hDecal);
    // Only for a manager that does not own its pool: the caller's decal joins the free ones.
    bool AddFreeDecal(V_Decal* pDecal);
    void RemoveDecal(HVDECAL hDecal);
    void RemoveAllDecals();
    V_Decal* GetDecal(HVDECAL hDecal) const;

    void UpdateDecals(uint32_t time);
    void DrawDecals();

    uint32_t GetMaxDecals() const { return m_MaxDecals; }
    uint32_t GetNumUsedDecals() const { return m_UsedDecals.GetSize(); }
    uint32_t GetNumFreeDecals() const { return m_FreeDecals.GetSize(); }
    bool IsInitialised() const { return m_IsInitialised; }
    V_DecalDrawer* GetDrawer() const { return m_pDecalDrawer; }
    V_PointerList<V_Decal>& GetUsedDecals() { return m_UsedDecals; }

    void SetMinimumPriority(int32_t priority) { m_MinimumPriority = priority; }
    int32_t GetMinimumPriority() const { return m_MinimumPriority; }
    void SetMatureAllowed(bool allowed) { m_IsMatureAllowed = allowed; }
    bool IsMatureAllowed() const { return m_IsMatureAllowed; }
    void SetClearDrawFlags(bool clear) { m_ClearDrawFlags = clear; }
    bool GetClearDrawFlags() const { return m_ClearDrawFlags; }

private:
    // An initialised pool of this size and drawer of these buffers, ready to be emptied instead of made again.
    bool CanKeep(uint32_t maxDecals, DWORD fvfFlags, uint32_t vertexBufferSize, bool deferBuffers,
                 bool ownsDecals) const;
    // Every decal free and every setting as Init leaves them.
    void Empty();
    // A used decal reset and returned to the free list.
    void Recycle(HVDECAL hDecal);

    V_PointerList<V_Decal> m_UsedDecals;
    V_PointerList<V_Decal> m_FreeDecals;
    V_DecalDrawer* m_pDecalDrawer = nullptr;
    V_PoolStorage<V_Decal> m_DecalPool;
    uint32_t m_MaxDecals = 0;
    bool m_OwnsDecals = true;
    bool m_DeferBuffers = false;
    int32_t m_MinimumPriority = 0;
    bool m_IsMatureAllowed = true;
    bool m_IsInitialised = false;
    bool m_ClearDrawFlags = false;
    // A decal was handed out since the free list was last in slot order.
    bool m_HasLent = false;
};
