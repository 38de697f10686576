#pragma once
// The store of textures: a fixed pool of V_Texture resources handed out as handles, loaded from the texture archive
// and shared by resource identifier with reference counting, or created empty for one owner. It also keeps the
// scratch buffer images are decoded through and rebuilds the default-pool textures around a device reset.

#include "V_Rasterizer/textures/V_Texture.h"
#include "V_Standard/containers/V_ResourceManager.h"

class V_TextureManager : public V_ResourceManager<V_Texture>
{
    using Base = V_ResourceManager<V_Texture>;

public:
    V_TextureManager() = delete;

    static bool Init(uint32_t poolSize, uint32_t numResourceIDs, V_ArkHandle hTextureArchive);
    static void Kill();

    // Loads share by identifier and take one reference; creations make a texture for one owner.
    static HVTEXTURE LoadTexture(uint32_t resourceID);
    static HVTEXTURE FindTexture(uint32_t resourceID);
    static HVTEXTURE LoadTextureFromFile(const char16_t* path);
    static HVTEXTURE LoadDynamicTexture(const char16_t* path);
    static HVTEXTURE LoadTGA(V_File& file);
    static HVTEXTURE LoadDDS(V_File& file);
    static HVTEXTURE CreateTexture(uint32_t width, uint32_t height, D3DFORMAT format, bool renderTarget,
                                   uint32_t mipLevels);
    static HVTEXTURE CreateDynamicTexture(uint32_t width, uint32_t height, D3DFORMAT format, uint32_t mipLevels);
    static HVTEXTURE CreateCubeMap(uint32_t edge, D3DFORMAT format, bool renderTarget);
    static HVTEXTURE CreateDynamicCubeMap(uint32_t edge, D3DFORMAT format, uint32_t mipLevels);
    static HVTEXTURE CreateZBuffer(uint32_t width, uint32_t height, D3DFORMAT format);
    // The last release frees the texture and unbinds it from every stage it was applied to.
    static void ReleaseTexture(HVTEXTURE hTexture);

    static void ReleaseDefaultPoolTextures();
    static void RecreateDefaultPoolTextures();

    // Width × height 32-bit texels, each side clamped to 1..4,096.
    static void EnsureScratchBuffer(uint32_t width, uint32_t height);
    static void FreeScratchBuffer();
    static uint32_t* GetScratchBuffer() { return m_pScratchBuffer; }
    static void GetScratchBufferSize(uint32_t& width, uint32_t& height);

    static uint32_t GetMemorySize();
    static V_Texture* GetTexture(HVTEXTURE hTexture) { return GetElement(hTexture); }
    static V_ArkHandle GetTextureArchive() { return m_hTextureArchive; }

private:
    // Takes a free texture after any device reset, resets and fills it; the lock guards the 2-D creations and loads.
    template <typename Fill> static HVTEXTURE Take(bool locked, Fill fill);

    inline static V_ArkHandle m_hTextureArchive = nullptr;
    inline static uint32_t* m_pScratchBuffer = nullptr;
    inline static uint32_t m_ScratchWidth = 0;
    inline static uint32_t m_ScratchHeight = 0;
};
