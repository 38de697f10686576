/*
 * Hands out meta-materials from a fixed pool and adapts them to the shared resource system. Init
 * must run before anything is created; objects are then made with defaults, copied from a loaded
 * resource or read from a file, and go back to the pool when destroyed. A null handle reports a
 * full pool or a failed load.
 */
#include "V_Rasterizer/materials/V_MetaMaterialManager.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

namespace
{
// The manager's own fields and a meta-material in the 32-bit layout the memory reports use: the colour block (84
// bytes) and four array pointers with their counts.
constexpr uint32_t kMetaMaterialManagerFieldBytes = 8;
// The colour block is four colours of 16 bytes, the power and four source words, 64 + 4 + 16 = 84;
// with the pointers and counts this gives 116 bytes.
constexpr uint32_t kMetaMaterialBytes = 84 + 4 * 8;
} // namespace

V_MetaMaterialResource::~V_MetaMaterialResource()
{
    m_MetaMaterial.ReleaseTextures();
}

// Clear forgets the pool without giving back texture references, so a loaded resource needs
// ReleaseBuffer before this.
void V_MetaMaterialResource::Reset()
{
    V_Resource::Reset();
    m_MetaMaterial.Clear();
}

void V_MetaMaterialResource::ReleaseBuffer()
{
    m_MetaMaterial.ReleaseTextures();
}

bool V_MetaMaterialResource::LoadFromFile(const V_String& fileName)
{
    return m_MetaMaterial.LoadFromFile(fileName.GetBuffer());
}

bool V_MetaMaterialResource::LoadFromArchive(uint32_t resourceID, V_Ark* pArchive)
{
    if (!m_MetaMaterial.LoadFromArchive(resourceID, V_File::FindArchive(pArchive)))
        return false;
    // The identifier is recorded only after a successful load.
    m_ResourceID = resourceID;
    return true;
}

bool V_MetaMaterialResource::SaveToFile(const V_String& fileName)
{
    return m_MetaMaterial.SaveToFile(fileName.GetBuffer());
}

// Kill comes first so that a second Init starts from an empty pool.
void V_MetaMaterialManager::Init()
{
    Kill();
    {
        // ResetDeviceStates clears the object it is called on, so a throwaway one is used.
        V_MetaMaterial scratch;
        scratch.ResetDeviceStates();
    }
    m_MetaMaterials.Init(kPoolSize, u"V_MetaMaterialManager", 42);
}

void V_MetaMaterialManager::Kill()
{
    // Objects still in use are cleared while the pool exists; their texture references are not
    // given back.
    m_MetaMaterials.ForEachUsed([](V_MetaMaterial& meta) { meta.Clear(); });
    m_MetaMaterials.Destroy();
}

HVMETAMATERIAL V_MetaMaterialManager::CreateMetaMaterial()
{
    HVMETAMATERIAL hMetaMaterial = nullptr;
    V_MetaMaterial* meta = m_MetaMaterials.Acquire(hMetaMaterial);
    if (meta != nullptr)
        meta->Initialize();
    return hMetaMaterial;
}

void V_MetaMaterialManager::DestroyMetaMaterial(HVMETAMATERIAL hMetaMaterial)
{
    V_MetaMaterial* meta = GetMetaMaterial(hMetaMaterial);
    if (meta == nullptr)
        return;
    meta->Clear();
    m_MetaMaterials.Release(hMetaMaterial);
}

V_MetaMaterial* V_MetaMaterialManager::GetMetaMaterial(HVMETAMATERIAL hMetaMaterial)
{
    // After Kill a handle points to a node that is gone, so the pool is checked before the handle
    // is used.
    return m_MetaMaterials.IsCreated() ? V_ManagerPool<V_MetaMaterial>::Get(hMetaMaterial) : nullptr;
}

HVMETAMATERIAL V_MetaMaterialManager::CreateMetaMaterialFromResource(HVMETAMATERIALRESOURCE hResource)
{
    const V_MetaMaterialResource* resource = V_MetaMaterialResourceManager::GetElement(hResource);
    HVMETAMATERIAL hMetaMaterial = nullptr;
    // The resource is checked before a slot is acquired, so a bad handle uses up nothing.
    V_MetaMaterial* meta = resource != nullptr ? m_MetaMaterials.Acquire(hMetaMaterial) : nullptr;
    if (meta == nullptr)
        return nullptr;
    *meta = resource->GetMetaMaterial();
    return hMetaMaterial;
}

HVMETAMATERIAL V_MetaMaterialManager::LoadMetaMaterial(const char16_t* path, V_ArkHandle hArchive)
{
    HVMETAMATERIAL hMetaMaterial = nullptr;
    V_MetaMaterial* meta = m_MetaMaterials.Acquire(hMetaMaterial);
    if (meta == nullptr)
        return nullptr;
    if (!meta->LoadFromFile(path, hArchive))
    {
        // A failed load leaves the object unchanged, so the slot can go straight back.
        m_MetaMaterials.Release(hMetaMaterial);
        return nullptr;
    }
    return hMetaMaterial;
}

uint32_t V_MetaMaterialManager::GetMemorySize()
{
    if (!m_MetaMaterials.IsCreated())
        return 0;
    // Counts all 2048 slots, used or not, because the pool is allocated as a whole.
    return kMetaMaterialManagerFieldBytes + V_POOL_LIST_OBJECT_SIZE + kPoolSize * (kMetaMaterialBytes + V_POOL_LIST_NODE_SIZE);
}
