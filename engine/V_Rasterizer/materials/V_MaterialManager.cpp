/*
 * Keeps materials in two places: shared resources that hold one material each, and a fixed pool
 * whose materials are reached by handle. A pooled material starts from defaults, from a file, or
 * as a copy of a shared one. Init has to run before handles are given out, and Kill resets the
 * materials still in use before it destroys the pool. Failed creations hand their slot back and
 * return a null handle.
 */
#include "V_Rasterizer/materials/V_MaterialManager.h"

#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

namespace
{
// The manager's own fields and a material in the 32-bit layout the memory reports use: the colours, power and
// sources (84 bytes), sixteen stages of 68, sixteen samplers of 56 and eight 16-byte aligned coordinate records of 96.
constexpr uint32_t kManagerFieldBytes = 8;
// 84 + 16 * 68 + 16 * 56 = 2068, rounded up to 2080 for the alignment, plus 8 * 96 = 2848. It is a
// fixed figure for the report and does not follow sizeof(V_Material).
constexpr uint32_t kMaterialBytes = 2848;
} // namespace

V_SharedMaterial::~V_SharedMaterial()
{
    ReleaseTextures();
    m_Material.SetDefaults();
}

// Each handle is cleared once it is released, so neither a later SetDefaults nor a second call
// meets it again. The other sampler states stay.
void V_SharedMaterial::ReleaseTextures()
{
    for (uint32_t sampler = 0; sampler < V_SAMPLER_STAGE_TOTAL; ++sampler)
    {
        V_TextureManager::ReleaseTexture(m_Material.GetTexture(sampler));
        m_Material.SetTexture(sampler, nullptr);
    }
}

void V_SharedMaterial::Reset()
{
    V_Resource::Reset();
    m_Material.SetDefaults();
}

void V_SharedMaterial::ReleaseBuffer()
{
    ReleaseTextures();
}

bool V_SharedMaterial::LoadFromFile(const V_String& fileName)
{
    V_File file;
    return file.OpenForRead(fileName.GetBuffer()) && m_Material.Read(file);
}

bool V_SharedMaterial::LoadFromArchive(uint32_t resourceID, V_Ark* pArchive)
{
    if (!m_Material.LoadFromArchive(resourceID, V_File::FindArchive(pArchive)))
        return false;
    // Set only after the load succeeds, so a failed one leaves the former ID in place.
    m_ResourceID = resourceID;
    return true;
}

bool V_SharedMaterial::SaveToFile(const V_String& fileName)
{
    return m_Material.SaveToFile(fileName.GetBuffer());
}

void V_MaterialManager::Init()
{
    // Lets Init be called again: materials of an earlier pool are reset before a new one is made.
    Kill();
    V_Material::ResetStateCache();
    m_Materials.Init(kPoolSize, u"V_MaterialManager", 41);
}

void V_MaterialManager::Kill()
{
    m_Materials.ForEachUsed([](V_Material& material) { material.SetDefaults(); });
    m_Materials.Destroy();
}

HVMATERIAL V_MaterialManager::CreateMaterial()
{
    HVMATERIAL hMaterial = nullptr;
    V_Material* material = m_Materials.Acquire(hMaterial);
    if (material == nullptr)
        return nullptr;
    if (!material->Initialize())
    {
        // Without this the slot would stay taken with no handle left to free it by.
        m_Materials.Release(hMaterial);
        return nullptr;
    }
    return hMaterial;
}

void V_MaterialManager::DestroyMaterial(HVMATERIAL hMaterial)
{
    V_Material* material = GetMaterial(hMaterial);
    if (material == nullptr)
        return;
    // Reset before the slot goes back, while the material is still this caller's to change.
    material->SetDefaults();
    m_Materials.Release(hMaterial);
}

V_Material* V_MaterialManager::GetMaterial(HVMATERIAL hMaterial)
{
    // Get is called on the pool type and sees only the handle, so the test that the pool exists
    // has to be made here.
    if (!m_Materials.IsCreated())
        return nullptr;
    return V_ManagerPool<V_Material>::Get(hMaterial);
}

HVMATERIAL V_MaterialManager::CreateMaterialFromResource(HVMATERIALRESOURCE hResource)
{
    const V_SharedMaterial* resource = V_MaterialResourceManager::GetElement(hResource);
    HVMATERIAL hMaterial = nullptr;
    // The slot is taken only once the resource is found, so a bad resource handle costs none.
    V_Material* material = resource != nullptr ? m_Materials.Acquire(hMaterial) : nullptr;
    if (material == nullptr)
        return nullptr;
    *material = resource->GetMaterial();
    return hMaterial;
}

HVMATERIAL V_MaterialManager::LoadMaterial(const char16_t* path, V_ArkHandle hArchive)
{
    HVMATERIAL hMaterial = nullptr;
    V_Material* material = m_Materials.Acquire(hMaterial);
    if (material == nullptr)
        return nullptr;
    // No Initialize is needed before this, because the reader sets the defaults itself.
    if (!material->LoadFromFile(path, hArchive))
    {
        m_Materials.Release(hMaterial);
        return nullptr;
    }
    return hMaterial;
}

uint32_t V_MaterialManager::GetMemorySize()
{
    if (!m_Materials.IsCreated())
        return 0;
    // Counts all slots, used or not: the materials alone come to 2048 * 2848 = 5832704 bytes.
    return kManagerFieldBytes + V_POOL_LIST_OBJECT_SIZE + kPoolSize * kMaterialBytes +
           m_Materials.GetCapacity() * V_POOL_LIST_NODE_SIZE;
}
