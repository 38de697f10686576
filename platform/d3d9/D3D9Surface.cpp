/*
 * Implements a Direct3D surface kept in system memory, in a GL buffer or as a level of a texture.
 * LockRect hands out a pointer into m_Bits, filled from GL first for a colour buffer, and
 * UnlockRect sends the bytes on through the device or the container unless the lock was read-only.
 * Lifetime follows one of three schemes: a texture level counts on its container, an implicit
 * surface on the device, and a standalone one on itself while it holds a device reference.
 */
#include "d3d9/D3D9Surface.h"

#include "d3d9/D3D9Device.h"
#include "d3d9/D3D9Format.h"
#include "d3d9/D3D9Texture.h"

// Has to precede the GL headers: glext.h declares functions such as glFramebufferTexture2D only
// when this is set.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

// The format must be one that D3D9Format lists, because the result of Find is used at once. The
// class must also declare m_pFormat before m_Pitch, as members are initialised in declaration
// order.
D3D9Surface::D3D9Surface(D3D9Device& device, const D3DSURFACE_DESC& desc, Storage storage, bool implicit, bool lockable)
    : m_Device(device), m_Desc(desc), m_pFormat(D3D9Format::Find(desc.Format)), m_Storage(storage),
      m_Implicit(implicit), m_Lockable(lockable), m_Pitch(m_pFormat->Pitch(desc.Width))
{
    if (storage == SystemMemory)
        m_Bits.assign(static_cast<size_t>(Pitch()) * m_pFormat->Rows(desc.Height), 0);
    if (!implicit)
        m_Device.AddRef();
}

// Rows of a texture level are padded to a multiple of 16 bytes: 5 texels of R5G6B5 take 10 bytes
// and get a pitch of 16. No device reference is taken, since counting goes to the container.
D3D9Surface::D3D9Surface(D3D9Device& device, const D3DSURFACE_DESC& desc, Storage storage, D3D9BaseTexture& container,
                         UINT face, UINT level)
    : m_Device(device), m_Desc(desc), m_pFormat(D3D9Format::Find(desc.Format)), m_Storage(storage),
      m_Implicit(false), m_Lockable(storage == SystemMemory),
      m_Pitch((m_pFormat->Pitch(desc.Width) + 15u) & ~15u), m_pContainer(&container), m_Face(face), m_Level(level)
{
    if (storage == SystemMemory)
        m_Bits.assign(static_cast<size_t>(Pitch()) * m_pFormat->Rows(desc.Height), 0);
}

D3D9Surface::~D3D9Surface()
{
    // A texture's GL object belongs to the texture; a level bound as a target is unbound all the same.
    if (m_pContainer == nullptr)
        m_Device.ReleaseSurfaceStorage(*this);
    else
        m_Device.ForgetResource(this);
}

uint32_t D3D9Surface::GLTarget() const
{
    // GL numbers the six cube faces consecutively, so the face is simply added: face 2 gives the
    // positive Y target.
    if (m_pContainer != nullptr && m_pContainer->IsCubeMap())
        return GL_TEXTURE_CUBE_MAP_POSITIVE_X + m_Face;
    return GL_TEXTURE_2D;
}

// Deletes whatever the counts say and, unlike Release, gives back no device reference.
void D3D9Surface::Destroy()
{
    delete this;
}

ULONG D3D9Surface::AddRef()
{
    if (m_pContainer != nullptr)
        return m_pContainer->AddRefContainer();
    if (m_Implicit)
    {
        ++m_External;
        return m_Device.AddRef();
    }
    return ++m_References;
}

ULONG D3D9Surface::Release()
{
    if (m_pContainer != nullptr)
        return m_pContainer->ReleaseContainer();
    if (m_Implicit)
    {
        // A surplus Release must not take away a device reference that this surface never added.
        if (m_External == 0)
            return 0;
        --m_External;
        return m_Device.Release();
    }
    const ULONG left = --m_References;
    if (left == 0)
    {
        // The device is copied to a local because m_Device is gone after the delete. The surface
        // goes first, as its destructor still calls the device, which the Release below may end.
        D3D9Device& device = m_Device;
        delete this;
        device.Release();
    }
    return left;
}

HRESULT D3D9Surface::GetDevice(IDirect3DDevice9** ppDevice)
{
    if (ppDevice == nullptr)
        return D3DERR_INVALIDCALL;
    m_Device.AddRef();
    *ppDevice = &m_Device;
    return D3D_OK;
}

D3DRESOURCETYPE D3D9Surface::GetType()
{
    return D3DRTYPE_SURFACE;
}

HRESULT D3D9Surface::GetDesc(D3DSURFACE_DESC* pDesc)
{
    if (pDesc == nullptr)
        return D3DERR_INVALIDCALL;
    *pDesc = m_Desc;
    return D3D_OK;
}

HRESULT D3D9Surface::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags)
{
    if (pLockedRect == nullptr || m_Locked)
        return D3DERR_INVALIDCALL;
    if (m_Storage == DepthBuffer || m_Storage == DeviceTexture || (m_Storage == ColourBuffer && !m_Lockable))
        return D3DERR_INVALIDCALL;
    RECT area = {0, 0, static_cast<LONG>(m_Desc.Width), static_cast<LONG>(m_Desc.Height)};
    if (pRect != nullptr)
    {
        const bool inside = pRect->left >= 0 && pRect->top >= 0 && pRect->left < pRect->right &&
                            pRect->top < pRect->bottom && pRect->right <= area.right && pRect->bottom <= area.bottom;
        // Compressed surfaces lock whole blocks.
        const bool aligned = !m_pFormat->Is(D3D9Format::Compressed) || ((pRect->left | pRect->top) & 3) == 0;
        // Or-ing left and top tests both at once: 8 and 4 give 12, whose low two bits are clear,
        // while 8 and 6 give 14 and are refused. Empty rectangles fail the inside test.
        if (!inside || !aligned)
            return D3DERR_INVALIDCALL;
        area = *pRect;
    }
    if (m_Storage == ColourBuffer)
    {
        // The whole buffer is read even for a small rectangle, because UnlockRect writes all of
        // m_Bits back and the rest must hold current pixels.
        m_Bits.resize(static_cast<size_t>(Pitch()) * m_Desc.Height);
        if (HRESULT result = m_Device.ReadColourBuffer(*this, m_Bits.data(), Pitch()); FAILED(result))
            return result;
    }
    const bool compressed = m_pFormat->Is(D3D9Format::Compressed);
    // Offsets of compressed surfaces count in blocks: for DXT1, left 8 and top 4 give row 1 and
    // column 2 * 8 = 16, so pBits lies one pitch and 16 bytes into m_Bits.
    const UINT row = compressed ? static_cast<UINT>(area.top) / 4 : static_cast<UINT>(area.top);
    const UINT column = compressed ? (static_cast<UINT>(area.left) / 4) * m_pFormat->bytes
                                   : static_cast<UINT>(area.left) * m_pFormat->bytes;
    pLockedRect->Pitch = static_cast<INT>(Pitch());
    pLockedRect->pBits = m_Bits.data() + static_cast<size_t>(row) * Pitch() + column;
    m_Locked = true;
    m_LockFlags = Flags;
    return D3D_OK;
}

HRESULT D3D9Surface::UnlockRect()
{
    if (!m_Locked)
        return D3DERR_INVALIDCALL;
    m_Locked = false;
    if ((m_LockFlags & D3DLOCK_READONLY) != 0)
        return D3D_OK;
    // A standalone system-memory surface takes neither branch, as m_Bits is itself the storage.
    if (m_Storage == ColourBuffer)
        m_Device.WriteColourBuffer(*this, m_Bits.data(), Pitch());
    else if (m_pContainer != nullptr)
        m_pContainer->Upload(m_Face, m_Level);
    return D3D_OK;
}

void D3D9Surface::SetGLName(uint32_t name, bool texture)
{
    m_GLName = name;
    m_GLTexture = texture;
}

// Detaching makes the same call with name 0. The framebuffer to change must already be bound to
// framebufferTarget, and m_GLTexture picks the call because GL attaches textures and renderbuffers
// through different functions.
void D3D9Surface::Attach(uint32_t framebufferTarget, uint32_t attachment, bool attach) const
{
    const GLuint name = attach ? m_GLName : 0;
    if (m_GLTexture)
        glFramebufferTexture2D(framebufferTarget, attachment, GLTarget(), name, static_cast<GLint>(m_Level));
    else
        glFramebufferRenderbuffer(framebufferTarget, attachment, GL_RENDERBUFFER, name);
}
