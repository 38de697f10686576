#pragma once
// The engine's texture resource: a 2-D texture, a cube map or a depth buffer on the device. It loads itself from a
// TGA or DDS file on disk or in the texture archive, can be created empty (plain, render target or dynamic), locked
// for the CPU, copied, saved, and rebuilt after a device reset. Every texture lives in the texture manager's pool.
// A dynamic texture keeps a lockable system-memory texture and the default-pool copy the device draws from.

#include "V_Rasterizer/materials/V_Material.h"
#include "V_Standard/containers/V_Resource.h"
#include "V_Standard/files/V_File.h"
#include "d3d9/D3D9.h"

#include <cstdint>

constexpr int32_t V_TEXTURE_TYPE_NONE = -1;
constexpr int32_t V_TEXTURE_TYPE_2D = 0;
constexpr int32_t V_TEXTURE_TYPE_CUBE_MAP = 1;
constexpr int32_t V_TEXTURE_TYPE_Z_BUFFER = 2;

// A face of a cube map, in the device's face order.
enum V_CUBE_MAP_SIDE : uint32_t
{
    V_CUBE_MAP_SIDE_POSITIVE_X,
    V_CUBE_MAP_SIDE_NEGATIVE_X,
    V_CUBE_MAP_SIDE_POSITIVE_Y,
    V_CUBE_MAP_SIDE_NEGATIVE_Y,
    V_CUBE_MAP_SIDE_POSITIVE_Z,
    V_CUBE_MAP_SIDE_NEGATIVE_Z,
    V_CUBE_MAP_SIDE_TOTAL
};

struct V_LockedTexture
{
    int32_t m_Pitch = 0;
    void* m_pPixels = nullptr;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
};

class V_Texture : public V_Resource
{
public:
    V_Texture();
    ~V_Texture() override;

    // Resource slots.
    void Reset() override;
    void ReleaseBuffer() override;
    bool LoadFromFile(const V_String& fileName) override;
    bool LoadFromArchive(uint32_t resourceID, V_Ark* pArchive) override;
    bool SaveToFile(const V_String& fileName) override;

    // Creation; each reads the description of what it made and leaves the texture reset on failure.
    bool Create(uint32_t width, uint32_t height, D3DFORMAT format, bool renderTarget, uint32_t mipLevels);
    bool CreateDynamic(uint32_t width, uint32_t height, D3DFORMAT format, uint32_t mipLevels);
    bool CreateCubeMap(uint32_t edge, D3DFORMAT format, bool renderTarget, uint32_t mipLevels);
    bool CreateDynamicCubeMap(uint32_t edge, D3DFORMAT format, uint32_t mipLevels);
    bool CreateZBuffer(uint32_t width, uint32_t height, D3DFORMAT format);

    // Loading: the reader is chosen by the extension, "tga" or "dds" in any case.
    bool LoadFromFile(const char16_t* path, V_ArkHandle hArchive);
    bool LoadFromArchive(uint32_t resourceID, V_ArkHandle hArchive);
    bool LoadDynamicFromFile(const char16_t* path, V_ArkHandle hArchive);
    bool LoadTGA(V_File& file);
    bool LoadDDS(V_File& file);

    // With the DDS flag the texture (or cube map) goes to a DDS file, else to a TGA file.
    bool SaveToFile(const char16_t* path, bool dds);
    bool SaveCubeMapFaceToFile(const char16_t* path, D3DCUBEMAP_FACES face);

    bool Lock(V_LockedTexture& locked, bool readOnly, uint32_t level);
    void Unlock();
    bool Lock(V_LockedTexture& locked, D3DCUBEMAP_FACES face, bool readOnly, uint32_t level);
    void Unlock(D3DCUBEMAP_FACES face, uint32_t level);
    void UpdateDynamic();
    // The caller releases the surface.
    IDirect3DSurface9* GetSurfaceLevel(uint32_t level);
    IDirect3DTexture9* GetDeviceTexture() const;
    IDirect3DCubeTexture9* GetDeviceCubeMap() const;
    uint32_t GetLevelCount() const;
    void GenerateMipSubLevels();
    void CopyFrameBuffer();
    void Copy(HVTEXTURE hSource);
    void CopyFiltered(HVTEXTURE hSource, DWORD filter);

    // Around a device reset: render targets, depth buffers and dynamic textures come back empty with one level.
    void ReleaseDefaultPoolBuffer();
    bool RecreateBuffer();

    bool ReadDescription();

    int32_t GetType() const { return m_Type; }
    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }
    D3DFORMAT GetFormat() const { return static_cast<D3DFORMAT>(m_Format); }
    D3DFORMAT GetZBufferFormat() const { return static_cast<D3DFORMAT>(m_ZBufferFormat); }
    bool IsRenderTarget() const { return m_IsRenderTarget; }
    bool IsDynamic() const { return m_IsDynamic; }
    uint32_t GetMemorySize() const { return m_MemorySize; }
    IDirect3DSurface9* GetZBufferSurface() const { return m_pZBuffer; }

    // The bytes of every texture's pixels counted so far.
    static uint32_t GetMemoryTotal();

private:
    friend class V_TextureTGA;
    friend class V_TextureDDS;

    bool LoadByExtension(V_File& file, const V_PathName& name, V_ArkHandle hArchive, bool dynamic);
    void ReleaseDeviceObjects(bool countMemory);
    // Takes the kind of what was made and its description, and counts its memory; a failure releases it.
    bool FinishCreation(int32_t type, bool renderTarget, bool dynamic, uint32_t memorySize);
    // Releases what a failed creation made, then resets.
    void FailCreation();
    static void AddToMemoryTotal(uint32_t bytes);
    static void SubtractFromMemoryTotal(uint32_t bytes);

    int32_t m_Type;
    uint32_t m_Width;
    uint32_t m_Height;
    uint32_t m_Format;
    uint32_t m_ZBufferFormat;
    bool m_IsRenderTarget;
    bool m_IsDynamic;
    int32_t m_LockedLevel;
    uint32_t m_MemorySize;
    IDirect3DTexture9* m_pDirect3DTexture;
    IDirect3DTexture9* m_pDynamicTexture;
    IDirect3DCubeTexture9* m_pDirect3DCubeMap;
    IDirect3DCubeTexture9* m_pDynamicCubeMap;
    IDirect3DSurface9* m_pZBuffer;
    // The name a load came from, for the texture error report.
    V_PathName m_FileName;
};
