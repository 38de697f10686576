#pragma once
// The store of meta-materials: a fixed pool of V_MetaMaterial objects handed out by handle, and the shared
// meta-material resources read from an archive by resource identifier. Starting the manager also brings every
// texture stage of the device into a known state.

#include "V_Rasterizer/V_ManagerPool.h"
#include "V_Rasterizer/materials/V_MetaMaterial.h"
#include "V_Standard/containers/V_PoolList.h"
#include "V_Standard/containers/V_Resource.h"
#include "V_Standard/containers/V_ResourceManager.h"

using HVMETAMATERIAL = V_PoolList<V_MetaMaterial>::Node*;

// One meta-material of an archive. The textures of its pool were loaded by the reader, which took a reference on
// each; releasing the resource gives them back.
class V_MetaMaterialResource : public V_Resource
{
public:
    V_MetaMaterialResource() = default;
    ~V_MetaMaterialResource() override;

    void Reset() override;
    void ReleaseBuffer() override;
    bool LoadFromFile(const V_String& fileName) override;
    bool LoadFromArchive(uint32_t resourceID, V_Ark* pArchive) override;
    bool SaveToFile(const V_String& fileName) override;

    const V_MetaMaterial& GetMetaMaterial() const { return m_MetaMaterial; }

private:
    V_MetaMaterial m_MetaMaterial;
};

using V_MetaMaterialResourceManager = V_ResourceManager<V_MetaMaterialResource>;
using HVMETAMATERIALRESOURCE = V_MetaMaterialResourceManager::Handle;

class V_MetaMaterialManager
{
public:
    V_MetaMaterialManager() = delete;

    static void Init();
    static void Kill();

    static HVMETAMATERIAL CreateMetaMaterial();
    // Texture references a load took are not given back.
    static void DestroyMetaMaterial(HVMETAMATERIAL hMetaMaterial);
    static V_MetaMaterial* GetMetaMaterial(HVMETAMATERIAL hMetaMaterial);
    static HVMETAMATERIAL CreateMetaMaterialFromResource(HVMETAMATERIALRESOURCE hResource);
    static HVMETAMATERIAL LoadMetaMaterial(const char16_t* path, V_ArkHandle hArchive = nullptr);

    static uint32_t GetMemorySize();

    // The rasterizer's meta-material count setting; nothing changes it.
    static constexpr uint32_t kPoolSize = 2048;

private:
    inline static V_ManagerPool<V_MetaMaterial> m_MetaMaterials;
};
