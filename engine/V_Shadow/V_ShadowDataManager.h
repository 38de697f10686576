#pragma once
// The pools of shadow data: 1024 closed-mesh and 128 open-mesh data objects, handed out by reference count. A
// handle is the node of the used list that carries the data's list object.

#include "V_Shadow/V_ShadowData.h"
#include "V_Standard/containers/V_PointerList.h"

#include <cstdint>

inline constexpr uint32_t V_SHADOW_MESH_DATA_POOL_SIZE = 1024;
inline constexpr uint32_t V_SHADOW_STENCIL_DATA_POOL_SIZE = 128;

// One per pooled data object.
struct V_ShadowDataListObject
{
    uint32_t m_ReferenceCount = 0;
    V_ShadowData* m_pShadowData = nullptr;
};

using HVSHADOWDATA = V_PointerList<V_ShadowDataListObject>::Node*;

namespace V_ShadowDataManager
{
// Shutdown, then every data object free again.
void Init();
// Every data object in use is reset; the lists let their nodes go.
void Shutdown();

// A data object of the kind with one reference, null when the pool is used up.
HVSHADOWDATA AllocateMeshData();
HVSHADOWDATA AllocateStencilData();
HVSHADOWDATA AddReference(HVSHADOWDATA hShadowData);
// The last reference resets the data object and frees it; the handle names nothing afterwards.
void Release(HVSHADOWDATA hShadowData);
V_ShadowData* GetShadowData(HVSHADOWDATA hShadowData);

// The table of shared data by index: entries are {count, handle}.
void InitReferences(uint32_t size, bool isEnabled);
// The entry's handle with one more count, or null.
HVSHADOWDATA FindReference(uint32_t index);
void FreeReferences();
} // namespace V_ShadowDataManager
