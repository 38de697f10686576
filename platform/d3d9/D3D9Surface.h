#pragma once
// A surface: system-memory pixels, or a colour or depth buffer of the device held by GL. The device's own back
// buffer and depth buffer are implicit surfaces: references to them count on the device, which owns them. A level
// of a texture is a surface whose references count on its texture, which owns it.

#include "d3d9/D3D9.h"

#include <atomic>
#include <vector>

class D3D9BaseTexture;
class D3D9Device;
struct D3D9Format;

class D3D9Surface final : public IDirect3DSurface9
{
public:
    enum Storage
    {
        SystemMemory,
        ColourBuffer,
        DepthBuffer,
        // A level of a texture that only GL holds: neither lockable nor readable.
        DeviceTexture,
    };

    // Implicit surfaces start without references; created ones with one, which also holds the device.
    D3D9Surface(D3D9Device& device, const D3DSURFACE_DESC& desc, Storage storage, bool implicit, bool lockable);
    // Level and face of a texture. Its rows are aligned to 16 bytes, as a driver lays out texture memory, so that
    // callers must honour the pitch a lock gives.
    D3D9Surface(D3D9Device& device, const D3DSURFACE_DESC& desc, Storage storage, D3D9BaseTexture& container,
                UINT face, UINT level);

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override;
    D3DRESOURCETYPE GetType() override;
    HRESULT GetDesc(D3DSURFACE_DESC* pDesc) override;
    HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT UnlockRect() override;

    Storage GetStorage() const { return m_Storage; }
    const D3DSURFACE_DESC& Desc() const { return m_Desc; }
    const D3D9Format& Format() const { return *m_pFormat; }
    bool IsOwnedBy(const D3D9Device& device) const { return &m_Device == &device; }
    // References the program holds on an implicit surface; a reset needs them all given back.
    UINT ExternalReferences() const { return m_External; }
    UINT Pitch() const { return m_Pitch; }
    uint8_t* Bits() { return m_Bits.data(); }
    bool HasBits() const { return !m_Bits.empty(); }

    D3D9BaseTexture* Container() const { return m_pContainer; }
    UINT Face() const { return m_Face; }
    UINT Level() const { return m_Level; }
    // GL_TEXTURE_2D, or the face's target for a level of a cube map.
    uint32_t GLTarget() const;

    // The GL texture or renderbuffer behind a colour or depth buffer.
    uint32_t GLName() const { return m_GLName; }
    bool IsGLTexture() const { return m_GLTexture; }
    void SetGLName(uint32_t name, bool texture);
    // Attaches the GL object to (or, with attach false, detaches it from) a framebuffer binding point.
    void Attach(uint32_t framebufferTarget, uint32_t attachment, bool attach) const;

    // The device ends its implicit surfaces itself.
    void Destroy();

private:
    ~D3D9Surface() override;

    D3D9Device& m_Device;
    D3DSURFACE_DESC m_Desc;
    const D3D9Format* m_pFormat;
    Storage m_Storage;
    bool m_Implicit;
    bool m_Lockable;
    UINT m_Pitch;
    D3D9BaseTexture* m_pContainer = nullptr;
    UINT m_Face = 0;
    UINT m_Level = 0;
    bool m_Locked = false;
    DWORD m_LockFlags = 0;
    std::atomic<ULONG> m_References{1};
    std::atomic<ULONG> m_External{0};
    uint32_t m_GLName = 0;
    bool m_GLTexture = false;
    std::vector<uint8_t> m_Bits;
};
