#include "d3d9/D3D9BufferStorage.h"

#include "d3d9/D3D9Device.h"
#include "d3d9/GLContext.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

D3D9BufferStorage::D3D9BufferStorage(D3D9Device& device, UINT size, bool dynamic)
    : m_Device(device), m_Bytes(new uint8_t[size]), m_Size(size), m_Dynamic(dynamic)
{
}

D3D9BufferStorage::~D3D9BufferStorage()
{
    if (m_GLName != 0 && m_Device.MakeCurrent())
        glDeleteBuffers(1, &m_GLName);
}

bool D3D9BufferStorage::Create()
{
    if (!m_Device.MakeCurrent())
        return false;
    GLContext::ClearErrors();
    glGenBuffers(1, &m_GLName);
    return m_GLName != 0 && glGetError() == GL_NO_ERROR;
}

void D3D9BufferStorage::DefineBytes()
{
    if (!m_Defined)
        std::memset(m_Bytes.get(), 0, m_Size);
    m_Defined = true;
}

const uint8_t* D3D9BufferStorage::Data()
{
    DefineBytes();
    return m_Bytes.get();
}

bool D3D9BufferStorage::UploadWhole(DWORD usageFlags)
{
    DefineBytes();
    const bool first = !m_HasGLStorage;
    if (first)
        GLContext::ClearErrors();
    glBindBuffer(GL_COPY_WRITE_BUFFER, m_GLName);
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(m_Size), m_Bytes.get(), usageFlags);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    // Only the first upload can fail for want of memory; later ones of the same size reuse the storage.
    m_HasGLStorage = !first || glGetError() == GL_NO_ERROR;
    return m_HasGLStorage;
}

uint32_t D3D9BufferStorage::GLName()
{
    if (!m_HasGLStorage && m_GLName != 0)
        UploadWhole(m_Dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    return m_GLName;
}

HRESULT D3D9BufferStorage::Lock(UINT offset, UINT size, void** ppData, DWORD flags)
{
    if (ppData == nullptr)
        return D3DERR_INVALIDCALL;
    *ppData = nullptr;
    const UINT total = Size();
    if (offset == 0 && size == 0)
        size = total;
    if (m_Locked || offset > total || size > total - offset || size == 0)
        return D3DERR_INVALIDCALL;
    if (!(m_Dynamic && (flags & D3DLOCK_DISCARD) != 0 && size == total))
        DefineBytes();
    m_Defined = true;
    m_Locked = true;
    m_LockOffset = offset;
    m_LockSize = size;
    m_LockFlags = flags;
    *ppData = m_Bytes.get() + offset;
    return D3D_OK;
}

HRESULT D3D9BufferStorage::Unlock()
{
    if (!m_Locked)
        return D3DERR_INVALIDCALL;
    m_Locked = false;
    // Until the first draw reads it, the GL buffer has no storage and the bytes go with it then.
    if ((m_LockFlags & D3DLOCK_READONLY) != 0 || !m_HasGLStorage || !m_Device.MakeCurrent())
        return D3D_OK;
    // A discarding lock gives the buffer fresh storage, so draws still queued on the old contents do not wait.
    // Only the locked range is sent: the rest of a discarded buffer holds nothing a draw may read.
    const bool discards = (m_LockFlags & D3DLOCK_DISCARD) != 0 && m_Dynamic;
    if (discards && m_LockSize == m_Size)
        return UploadWhole(GL_DYNAMIC_DRAW) ? D3D_OK : D3DERR_OUTOFVIDEOMEMORY;
    glBindBuffer(GL_COPY_WRITE_BUFFER, m_GLName);
    // A no-overwrite lock promises that no queued draw reads the range: its bytes need not wait for them (a plain
    // write to a buffer a queued draw uses makes a software rasterizer finish its frame so far first).
    if ((m_LockFlags & (D3DLOCK_NOOVERWRITE | D3DLOCK_DISCARD)) == D3DLOCK_NOOVERWRITE && m_Dynamic)
    {
        void* pRange = glMapBufferRange(GL_COPY_WRITE_BUFFER, m_LockOffset, m_LockSize,
                                        GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
        if (pRange != nullptr)
        {
            std::memcpy(pRange, m_Bytes.get() + m_LockOffset, m_LockSize);
            const bool kept = glUnmapBuffer(GL_COPY_WRITE_BUFFER) == GL_TRUE;
            glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
            // GL may lose a mapped buffer's contents (a mode change): the whole buffer goes again.
            return kept || UploadWhole(GL_DYNAMIC_DRAW) ? D3D_OK : D3DERR_OUTOFVIDEOMEMORY;
        }
    }
    if (discards)
        glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(m_Size), nullptr, GL_DYNAMIC_DRAW);
    glBufferSubData(GL_COPY_WRITE_BUFFER, m_LockOffset, m_LockSize, m_Bytes.get() + m_LockOffset);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    return D3D_OK;
}
