/*
 * Hands out textures from a pool as handles and takes them back when their last reference is
 * released. A load or creation wraps its work in a fill function and passes it to Take, which
 * first waits for a device reset, then takes the lock if asked, and runs the fill through
 * TakeFilled. Init has to run first, because it sets up the pool, the archive that loads read from
 * and the first scratch buffer. That buffer is one shared block, so whatever a caller decodes into
 * it lasts only until the next user or the next resize.
 */
#include "V_Rasterizer/textures/V_TextureManager.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/system/V_CriticalSection.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>

namespace
{
constexpr uint32_t kDefaultScratchSide = 512;
constexpr uint32_t kLargestScratchSide = 4096;
// The manager's own fields in the 32-bit layout the memory reports use.
constexpr uint32_t kTextureManagerFieldBytes = 16;

// The lock is a function-local static, so it is built on first use and exists whichever caller
// asks first.
V_CriticalSection& TextureLock()
{
    static V_CriticalSection s_Lock;
    return s_Lock;
}
} // namespace

// The wait comes before the lock, so a thread held up by a device reset does not keep other
// threads out of the lock meanwhile.
template <typename Fill> HVTEXTURE V_TextureManager::Take(bool locked, Fill fill)
{
    V_Rasterizer::WaitForDeviceReset();
    if (!locked)
        return TakeFilled(fill);
    V_CriticalSectionLock guard(TextureLock());
    return TakeFilled(fill);
}

bool V_TextureManager::Init(uint32_t poolSize, uint32_t numResourceIDs, V_ArkHandle hTextureArchive)
{
    // Kill has to precede the lines below: it clears the archive handle and frees the scratch
    // buffer, which are both set afterwards.
    Kill();
    Initialize(numResourceIDs, poolSize, V_File::GetArchive(hTextureArchive));
    m_hTextureArchive = hTextureArchive;
    EnsureScratchBuffer(kDefaultScratchSide, kDefaultScratchSide);
    return true;
}

void V_TextureManager::Kill()
{
    // Textures still applied to a stage are unbound, so that the device does not outlive them.
    HVTEXTURE hNode = nullptr;
    // The walk needs the handle of each texture, and needs the pool intact, so it runs before
    // Base::Kill.
    for (V_Texture* texture = m_ResourcePool.GetHead(hNode); texture != nullptr;
         texture = m_ResourcePool.GetNextNode(hNode, hNode))
        V_Material::ClearTextureFromStages(hNode);
    Base::Kill();
    m_hTextureArchive = nullptr;
    FreeScratchBuffer();
}

HVTEXTURE V_TextureManager::FindTexture(uint32_t resourceID)
{
    // A linear walk over the pool. No reference is taken here, so a caller that keeps the handle
    // must add its own, as LoadTexture does.
    HVTEXTURE hNode = nullptr;
    for (V_Texture* texture = m_ResourcePool.GetHead(hNode); texture != nullptr;
         texture = m_ResourcePool.GetNextNode(hNode, hNode))
    {
        if (texture->GetResourceID() == resourceID)
            return hNode;
    }
    return nullptr;
}

HVTEXTURE V_TextureManager::LoadTexture(uint32_t resourceID)
{
    // V_MAX_ULONG stands for no texture and is turned away before the search.
    if (resourceID == V_MAX_ULONG)
        return nullptr;
    if (HVTEXTURE hLoaded = FindTexture(resourceID))
    {
        V_Texture* pTexture = GetElement(hLoaded);
        V_ASSERT(pTexture);
        // Loading the same identifier twice returns one handle with one more reference, so it
        // takes two calls of ReleaseTexture to free it.
        return AddRef(hLoaded);
    }
    return Take(true, [resourceID](V_Texture& texture)
                { return texture.LoadFromArchive(resourceID, m_hTextureArchive); });
}

HVTEXTURE V_TextureManager::LoadTextureFromFile(const char16_t* path)
{
    return Take(true, [path](V_Texture& texture) { return texture.LoadFromFile(path, m_hTextureArchive); });
}

HVTEXTURE V_TextureManager::LoadDynamicTexture(const char16_t* path)
{
    return Take(true, [path](V_Texture& texture) { return texture.LoadDynamicFromFile(path, nullptr); });
}

HVTEXTURE V_TextureManager::LoadTGA(V_File& file)
{
    return Take(true, [&file](V_Texture& texture) { return texture.LoadTGA(file); });
}

HVTEXTURE V_TextureManager::LoadDDS(V_File& file)
{
    return Take(true, [&file](V_Texture& texture) { return texture.LoadDDS(file); });
}

HVTEXTURE V_TextureManager::CreateTexture(uint32_t width, uint32_t height, D3DFORMAT format, bool renderTarget,
                                          uint32_t mipLevels)
{
    return Take(true, [=](V_Texture& texture) { return texture.Create(width, height, format, renderTarget, mipLevels); });
}

HVTEXTURE V_TextureManager::CreateDynamicTexture(uint32_t width, uint32_t height, D3DFORMAT format, uint32_t mipLevels)
{
    return Take(true, [=](V_Texture& texture) { return texture.CreateDynamic(width, height, format, mipLevels); });
}

HVTEXTURE V_TextureManager::CreateCubeMap(uint32_t edge, D3DFORMAT format, bool renderTarget)
{
    return Take(false, [=](V_Texture& texture) { return texture.CreateCubeMap(edge, format, renderTarget, 1); });
}

HVTEXTURE V_TextureManager::CreateDynamicCubeMap(uint32_t edge, D3DFORMAT format, uint32_t mipLevels)
{
    return Take(false, [=](V_Texture& texture) { return texture.CreateDynamicCubeMap(edge, format, mipLevels); });
}

HVTEXTURE V_TextureManager::CreateZBuffer(uint32_t width, uint32_t height, D3DFORMAT format)
{
    return Take(false, [=](V_Texture& texture) { return texture.CreateZBuffer(width, height, format); });
}

void V_TextureManager::ReleaseTexture(HVTEXTURE hTexture)
{
    // Once the rasterizer or this manager has stopped, every texture went with it and the handle names freed memory.
    if (!V_Rasterizer::IsInitialized() || m_Resources.GetData() == nullptr)
        return;
    V_Texture* texture = GetElement(hTexture);
    if (texture == nullptr)
        return;
    // The count is read before it is lowered. A count of 2 drops to 1 and the texture stays; 1
    // drops to 0 and it is freed; one already at 0 is left alone instead of being given back to
    // the pool twice.
    const bool wasHeld = texture->GetRefCount() > 0;
    if (texture->Release() > 0 || !wasHeld)
        return;
    // The pool slot goes last, because the handle must still name this texture while the stages
    // are searched for it.
    texture->ReleaseBuffer();
    V_Material::ClearTextureFromStages(hTexture);
    m_ResourcePool.Release(hTexture, false);
}

void V_TextureManager::ReleaseDefaultPoolTextures()
{
    // Only the buffers go. The pool entries and their handles stay, so RecreateDefaultPoolTextures
    // can rebuild under the same handles.
    for (V_Texture* texture = m_ResourcePool.GetFirst(); texture != nullptr; texture = m_ResourcePool.GetNext())
        texture->ReleaseDefaultPoolBuffer();
}

void V_TextureManager::RecreateDefaultPoolTextures()
{
    for (V_Texture* texture = m_ResourcePool.GetFirst(); texture != nullptr; texture = m_ResourcePool.GetNext())
        texture->RecreateBuffer();
}

void V_TextureManager::EnsureScratchBuffer(uint32_t width, uint32_t height)
{
    // Each side is compared by itself: a 1,024 by 256 buffer does not serve a 512 by 512 request,
    // although both hold 262,144 texels.
    if (m_pScratchBuffer != nullptr && m_ScratchWidth >= width && m_ScratchHeight >= height)
        return;
    // A replacement does not carry the old texels over, and a pointer fetched earlier with
    // GetScratchBuffer is no longer valid.
    FreeScratchBuffer();
    // A larger request is cut down without an error, so callers compare GetScratchBufferSize with
    // their need. At the limit the product is 16,777,216 texels, which fits 32 bits.
    m_ScratchWidth = std::clamp(width, 1u, kLargestScratchSide);
    m_ScratchHeight = std::clamp(height, 1u, kLargestScratchSide);
    m_pScratchBuffer = V_NewArray<uint32_t>(m_ScratchWidth * m_ScratchHeight, V_THIS_FILE, 662);
}

void V_TextureManager::FreeScratchBuffer()
{
    V_DeleteArray(m_pScratchBuffer);
    m_pScratchBuffer = nullptr;
    m_ScratchWidth = m_ScratchHeight = 0;
}

void V_TextureManager::GetScratchBufferSize(uint32_t& width, uint32_t& height)
{
    width = m_ScratchWidth;
    height = m_ScratchHeight;
}

uint32_t V_TextureManager::GetMemorySize()
{
    if (GetNumResources() == 0)
        return 0;
    uint32_t bytes = GetMemoryUsage() + kTextureManagerFieldBytes;
    // Four bytes a texel: the default 512 by 512 buffer adds 1,048,576 bytes.
    if (m_pScratchBuffer != nullptr)
        bytes += m_ScratchWidth * m_ScratchHeight * 4;
    return bytes + V_Texture::GetMemoryTotal();
}
