#pragma once
// The stores of materials: a fixed pool of V_Material objects that callers create, change, apply and destroy by
// handle, and the shared material resources, read from the materials archive by resource identifier and shared
// with reference counting.

#include "V_Rasterizer/materials/V_Material.h"
#include "V_Rasterizer/V_ManagerPool.h"
#include "V_Standard/containers/V_PoolList.h"
#include "V_Standard/containers/V_Resource.h"
#include "V_Standard/containers/V_ResourceManager.h"

// One shared material of the materials archive (the model system's V_MaterialResource is a model's table of them).
// The textures its samplers name were loaded by the reader, which took a reference on each; releasing the resource
// gives them back.
class V_SharedMaterial : public V_Resource
{
public:
    V_SharedMaterial() = default;
    ~V_SharedMaterial() override;

    void Reset() override;
    void ReleaseBuffer() override;
    bool LoadFromFile(const V_String& fileName) override;
    bool LoadFromArchive(uint32_t resourceID, V_Ark* pArchive) override;
    bool SaveToFile(const V_String& fileName) override;

    const V_Material& GetMaterial() const { return m_Material; }

private:
    void ReleaseTextures();

    V_Material m_Material;
};

using V_MaterialResourceManager = V_ResourceManager<V_SharedMaterial>;
using HVMATERIALRESOURCE = V_MaterialResourceManager::Handle;

class V_MaterialManager
{
public:
    V_MaterialManager() = delete;

    static void Init();
    static void Kill();

    static HVMATERIAL CreateMaterial();
    static void DestroyMaterial(HVMATERIAL hMaterial);
    static V_Material* GetMaterial(HVMATERIAL hMaterial);
    static HVMATERIAL CreateMaterialFromResource(HVMATERIALRESOURCE hResource);
    static HVMATERIAL LoadMaterial(const char16_t* path, V_ArkHandle hArchive = nullptr);

    static uint32_t GetMemorySize();

    // The rasterizer's material-count setting; nothing changes it.
    static constexpr uint32_t kPoolSize = 2048;

private:
    inline static V_ManagerPool<V_Material> m_Materials;
};
