#pragma once
// The shadow system's pools and shared buffers: 1024 shadows, 128 groups, one dynamic vertex and index buffer that
// every group's volumes are batched through.

#include "V_Shadow/V_ShadowGroup.h"
#include "V_Rasterizer/buffers/V_IndexBufferManager.h"
#include "V_Rasterizer/buffers/V_VertexBufferManager.h"
#include "V_Standard/containers/V_PoolList.h"

#include <cstdint>

using HVSHADOWGROUP = V_PoolList<V_ShadowGroup>::Node*;

inline constexpr uint32_t V_SHADOW_POOL_SIZE = 1024;
inline constexpr uint32_t V_SHADOW_GROUP_POOL_SIZE = 128;
inline constexpr uint32_t V_SHADOW_VERTEX_BUFFER_SIZE = 5460;
inline constexpr uint32_t V_SHADOW_INDEX_BUFFER_SIZE = 32768;
inline constexpr uint32_t V_SHADOW_BATCH_TOTAL = 512;

// True when both shared buffers exist; starts the shadow data manager.
bool InitShadowSystem();
void ShutdownShadowSystem();

V_Shadow* AllocateShadow();
void FreeShadow(V_Shadow* pShadow);

// Null when the pool is empty or the maximum is 0.
HVSHADOWGROUP CreateShadowGroup(V_LightHandle hLight, uint32_t maximumShadows);
HVSHADOWGROUP CreateShadowGroup(V_LightHandle hLight);
HVSHADOWGROUP CreateShadowGroup();
void FreeShadowGroup(HVSHADOWGROUP hShadowGroup);
void FreeAllShadowGroups();
V_ShadowGroup* GetShadowGroup(HVSHADOWGROUP hShadowGroup);

// The shared buffers the groups draw through.
HVVERTEXBUFFER GetShadowVertexBuffer();
HVINDEXBUFFER GetShadowIndexBuffer();
