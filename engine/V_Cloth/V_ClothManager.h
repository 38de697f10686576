#pragma once
// The registry of cloths: a fixed pool of cloths created from the cloth archive, from files or from creation
// properties, and the stepping of every cloth in sub-steps with the shared scratch array.

#include "V_Cloth/V_ClothClass.h"
#include "V_Rasterizer/scene/V_MeshDrawer.h"
#include "V_Standard/containers/V_PoolList.h"
#include "V_Standard/files/V_File.h"

#include <cstdint>

// The wind a cloth feels, asked once per sub-step: the centre of the cloth's box, the wind (in and out), the
// callback's context.
using V_ClothWindDataCallback = void (*)(const V_Vector& centre, V_Vector& wind, void* pContext);

inline constexpr uint32_t V_CLOTH_POOL_SIZE = 300;
// The layout of the cloths' vertices: position, normal and one set of two texture coordinates.
inline constexpr DWORD V_CLOTH_VERTEX_FLAGS = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

class V_ClothManager
{
public:
    V_ClothManager() = delete;

    // The number of pooled cloths the next Init makes.
    static void SetCapacity(uint32_t capacity);
    // Starts the rigid-body manager too. With deferred buffers the mesh drawer's buffers wait for
    // CreateDeferredBuffers (a device must exist for them).
    static void Init(V_ArkHandle hClothArchive, V_ArkHandle hMaterialArchive, uint32_t meshDrawerCapacity = 530,
                     bool deferredBuffers = false);
    static void CreateDeferredBuffers();
    static void Shutdown();
    static bool IsInitialized();

    // The sum of the unstable sub-steps of every cloth but a model's (its model's updates step it).
    static uint16_t Update(uint32_t gameTime, bool subStepping);
    static uint16_t StepCloth(V_ClothClass* pCloth, uint32_t elapsed, float& largestCorrection, bool subStepping);
    // One sub-step of t milliseconds over the states; false when a force had to be clamped.
    static bool Integrate(V_ClothNodePhysics* pStates, V_ClothNodePhysics* pNewStates, uint32_t count, uint32_t t,
                          float k);

    // Null when every pooled cloth is in use or the cloth does not build or load.
    static V_ClothClass* CreateClothFromArchive(const char16_t* entryName);
    // The cloth archive's entry of that index (a cloth resource identifier).
    static V_ClothClass* CreateClothFromArchive(uint32_t resourceID);
    static V_ClothClass* CreateClothFromFile(const char16_t* path);
    static V_ClothClass* CreateCloth(const V_ClothCreationProperties& creationProperties);
    static void DestroyCloth(V_ClothClass* pCloth);
    static V_ClothClass* GetFirstCloth();
    static V_ClothClass* GetNextCloth();

    // Cloths are drawn only in the frame they were queued for.
    static void QueueCloth(V_ClothClass* pCloth);
    static void DrawCloths();
    static uint32_t GetQueuedCount();
    static V_MeshDrawer& GetMeshDrawer();
    // The cloths keep each component in a buffer of its own: this declaration puts component k of the drawer's
    // layout in stream k.
    static HVVERTEXDECLARATION GetStreamDeclaration();
    // Every cloth writes its texture coordinates again and refills its index strip at its next draw.
    static void RefreshTextureCoordinates();

    static void SetWind(const V_Vector& wind);
    static const V_Vector& GetWind();
    static void SetWindDataCallback(V_ClothWindDataCallback callback, void* pContext);
    static void EnableSimulation(bool enable);
    static void EnableDrawing(bool enable);
    static uint32_t GetSimulationTime();
    static uint32_t GetDrawingTime();
};
