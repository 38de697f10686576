#pragma once
// The registry of cloths: a fixed pool of cloths created from the cloth archive, from files or from creation
// properties, and the stepping of every cloth in sub-steps with the shared scratch array.

#include "V_Cloth/V_ClothClass.h"
#include "V_Standard/V_File.h"
#include "V_Standard/V_PoolList.h"

#include <cstdint>

// The wind a cloth feels, asked once per sub-step: the centre of the cloth's box, the wind (in and out), the
// callback's context.
using V_ClothWindDataCallback = void (*)(const V_Vector& centre, V_Vector& wind, void* pContext);

inline constexpr uint32_t V_CLOTH_POOL_SIZE = 300;

class V_ClothManager
{
public:
    V_ClothManager() = delete;

    // Starts the rigid-body manager too.
    static void Init(V_ArkHandle hClothArchive, V_ArkHandle hMaterialArchive, uint32_t capacity = V_CLOTH_POOL_SIZE);
    static void Shutdown();
    static bool IsInitialized();

    // The sum of the unstable sub-steps of every cloth.
    static uint16_t Update(uint32_t gameTime, bool subStepping);
    static uint16_t StepCloth(V_ClothClass* pCloth, uint32_t elapsed, float& largestCorrection, bool subStepping);
    // One sub-step of t milliseconds over the states; false when a force had to be clamped.
    static bool Integrate(V_ClothNodePhysics* pStates, V_ClothNodePhysics* pNewStates, uint32_t count, uint32_t t,
                          float k);

    // Null when every pooled cloth is in use or the cloth does not build or load.
    static V_ClothClass* CreateClothFromArchive(const char16_t* entryName);
    static V_ClothClass* CreateClothFromFile(const char16_t* path);
    static V_ClothClass* CreateCloth(const V_ClothCreationProperties& creationProperties);
    static void DestroyCloth(V_ClothClass* pCloth);
    static V_ClothClass* GetFirstCloth();
    static V_ClothClass* GetNextCloth();

    static void SetWind(const V_Vector& wind);
    static const V_Vector& GetWind();
    static void SetWindDataCallback(V_ClothWindDataCallback callback, void* pContext);
    static void EnableSimulation(bool enable);
    static void EnableDrawing(bool enable);
    static uint32_t GetSimulationTime();
};
