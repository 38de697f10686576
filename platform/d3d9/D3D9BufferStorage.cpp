#include "d3d9/D3D9BufferStorage.h"

#include "d3d9/D3D9Device.h"
#include "d3d9/GLContext.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

D3D9BufferStorage::D3D9BufferStorage(D3D9Device& device, UINT size, bool dynamic)
    : m_Device(device), m_Bytes(size, 0), m_Dynamic(dynamic)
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
    // The copy-write binding point leaves the draw bindings (and the element binding of the vertex array) alone.
    glBindBuffer(GL_COPY_WRITE_BUFFER, m_GLName);
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(m_Bytes.size()), m_Bytes.data(),
                 m_Dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    return glGetError() == GL_NO_ERROR;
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
    m_Locked = true;
    m_LockOffset = offset;
    m_LockSize = size;
    m_LockFlags = flags;
    *ppData = m_Bytes.data() + offset;
    return D3D_OK;
}

HRESULT D3D9BufferStorage::Unlock()
{
    if (!m_Locked)
        return D3DERR_INVALIDCALL;
    m_Locked = false;
    if ((m_LockFlags & D3DLOCK_READONLY) != 0 || !m_Device.MakeCurrent())
        return D3D_OK;
    glBindBuffer(GL_COPY_WRITE_BUFFER, m_GLName);
    // A discarding lock gives the buffer fresh storage, so draws still queued on the old contents do not wait.
    if ((m_LockFlags & D3DLOCK_DISCARD) != 0 && m_Dynamic)
        glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(m_Bytes.size()), m_Bytes.data(), GL_DYNAMIC_DRAW);
    else
        glBufferSubData(GL_COPY_WRITE_BUFFER, m_LockOffset, m_LockSize, m_Bytes.data() + m_LockOffset);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    return D3D_OK;
}
