#pragma once
// Textures and cube maps: a chain of levels (six for a cube map), each a surface. Managed and system-memory
// textures keep their levels' pixels in memory; the device samples a GL texture, which an unlocked managed level
// is uploaded into. Default-pool textures live in GL alone; render-target levels are colour buffers the device can
// draw into. Rows are uploaded in Direct3D's order, so the first row is sampled at v = 0.

#include "d3d9/D3D9.h"

#include <atomic>
#include <vector>

class D3D9Device;
class D3D9Surface;
struct D3D9Format;

class D3D9BaseTexture
{
public:
    D3D9BaseTexture(const D3D9BaseTexture&) = delete;
    D3D9BaseTexture& operator=(const D3D9BaseTexture&) = delete;

    // Null for a texture this layer did not create.
    static D3D9BaseTexture* From(IDirect3DBaseTexture9* texture);

    virtual IDirect3DBaseTexture9* Interface() = 0;
    ULONG AddRefContainer() { return Interface()->AddRef(); }
    ULONG ReleaseContainer() { return Interface()->Release(); }

    bool IsCubeMap() const { return m_Faces == 6; }
    bool IsOwnedBy(const D3D9Device& device) const { return &m_Device == &device; }
    UINT Faces() const { return m_Faces; }
    UINT Levels() const { return static_cast<UINT>(m_Surfaces.size()) / m_Faces; }
    DWORD Usage() const { return m_Usage; }
    D3DPOOL Pool() const { return m_Pool; }
    D3DFORMAT Format() const { return m_Format; }
    D3D9Surface* Surface(UINT face, UINT level) const;

    // The GL texture (0 for a texture kept in memory alone) and its target: GL_TEXTURE_2D or GL_TEXTURE_CUBE_MAP.
    uint32_t GLName() const { return m_GLName; }
    uint32_t GLTarget() const;
    // Sends a level's memory to GL, or the given rows (of the level's pitch) when bits is set.
    void Upload(UINT face, UINT level, const uint8_t* bits = nullptr);
    // Reads a level of the GL texture into its memory, rows in the order they were uploaded.
    bool Download(UINT face, UINT level);
    // The rows of a level without padding: from memory when the level has it, else from GL.
    bool ReadLevel(UINT face, UINT level, std::vector<uint8_t>& rows);
    void GenerateSubLevels();

protected:
    D3D9BaseTexture(D3D9Device& device, DWORD usage, D3DFORMAT format, D3DPOOL pool, UINT faces);
    virtual ~D3D9BaseTexture();

    HRESULT Build(UINT width, UINT height, UINT levels);
    HRESULT LevelDesc(UINT level, D3DSURFACE_DESC* pDesc) const;
    HRESULT GetSurface(UINT face, UINT level, IDirect3DSurface9** ppSurface);
    HRESULT Lock(UINT face, UINT level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD flags);
    HRESULT Unlock(UINT face, UINT level);
    HRESULT GetOwner(IDirect3DDevice9** ppDevice);

    D3D9Device& m_Device;
    std::atomic<ULONG> m_References{1};

private:
    // Binds the texture to the layer's work unit, which no sampler uses, so that the samplers' bindings stay.
    void BindForWork() const;
    void UnbindWork() const;
    bool ReadGL(const D3D9Surface& surface, std::vector<uint8_t>& rows) const;

    DWORD m_Usage;
    D3DFORMAT m_Format;
    D3DPOOL m_Pool;
    UINT m_Faces;
    const D3D9Format* m_pFormat;
    uint32_t m_GLName = 0;
    // Face-major: the levels of face 0, then of face 1...
    std::vector<D3D9Surface*> m_Surfaces;
};

class D3D9Texture final : public IDirect3DTexture9, public D3D9BaseTexture
{
public:
    static HRESULT Create(D3D9Device& device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                          D3DPOOL pool, D3D9Texture*& texture);

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override;
    D3DRESOURCETYPE GetType() override;
    DWORD GetLevelCount() override;
    void GenerateMipSubLevels() override;
    HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
    HRESULT GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) override;
    HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT UnlockRect(UINT Level) override;

    IDirect3DBaseTexture9* Interface() override { return this; }

private:
    using D3D9BaseTexture::D3D9BaseTexture;
    ~D3D9Texture() override = default;
};

class D3D9CubeTexture final : public IDirect3DCubeTexture9, public D3D9BaseTexture
{
public:
    static HRESULT Create(D3D9Device& device, UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          D3D9CubeTexture*& texture);

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override;
    D3DRESOURCETYPE GetType() override;
    DWORD GetLevelCount() override;
    void GenerateMipSubLevels() override;
    HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
    HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES FaceType, UINT Level, IDirect3DSurface9** ppCubeMapSurface) override;
    HRESULT LockRect(D3DCUBEMAP_FACES FaceType, UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                     DWORD Flags) override;
    HRESULT UnlockRect(D3DCUBEMAP_FACES FaceType, UINT Level) override;

    IDirect3DBaseTexture9* Interface() override { return this; }

private:
    using D3D9BaseTexture::D3D9BaseTexture;
    ~D3D9CubeTexture() override = default;
};
