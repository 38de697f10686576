// The rasterizer's device bindings: the vertex buffers of the data streams, the index buffer, the vertex format or
// declaration and the user clip planes, each cached so that an unchanged binding makes no device call; and the
// managers of device resources that start, stop, and go and come back around a reset with the device.

#include "V_Rasterizer/V_Rasterizer.h"

#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Rasterizer/materials/V_MetaMaterialManager.h"
#include "V_Rasterizer/materials/V_ShaderEffectManager.h"
#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Standard/system/V_Assert.h"

#include <algorithm>
#include <iterator>

// Turns handles of buffers and declarations into device calls: a manager finds the object, it is
// compared with what the device was last given, and the record is updated around the call. Stream
// zero has to be bound before SetFVFFlags, which reads the format from that buffer. A vertex
// format and a vertex declaration displace each other, so setting one marks the other unknown. The
// Forget methods and ResetDeviceBindings change only the record and make no device call. Around a
// device reset, ReleaseDeviceResources runs before it and RestoreDeviceResources after it.
V_VertexBuffer* V_Rasterizer::m_pStreamVertexBuffers[V_MAX_DATA_STREAMS] = {};
V_IndexBuffer* V_Rasterizer::m_pCurrentIndexBuffer = nullptr;
DWORD V_Rasterizer::m_CurrentFVF = V_UNKNOWN_STATE;
HVVERTEXDECLARATION V_Rasterizer::m_hCurrentVertexDeclaration = V_INVALID_HANDLE;
V_Plane V_Rasterizer::m_UserClipPlanes[V_USER_CLIP_PLANE_TOTAL];
bool V_Rasterizer::m_UserClipPlaneEnabled[V_USER_CLIP_PLANE_TOTAL] = {};
DWORD V_Rasterizer::m_TextureCoordinateIndices[V_MAX_TEXTURE_TRANSFORMS] = {};

// Touches only the record, not the device. The stream and index buffers stay recorded here;
// ForgetStreamSources and KillManagers drop those.
void V_Rasterizer::ResetDeviceBindings()
{
    std::fill(std::begin(m_TextureCoordinateIndices), std::end(m_TextureCoordinateIndices), V_UNKNOWN_STATE);
    m_CurrentFVF = V_UNKNOWN_STATE;
    m_hCurrentVertexDeclaration = V_INVALID_HANDLE;
    for (uint32_t i = 0; i < V_USER_CLIP_PLANE_TOTAL; ++i)
    {
        m_UserClipPlanes[i] = V_Plane();
        m_UserClipPlaneEnabled[i] = false;
    }
}

void V_Rasterizer::StartManagers()
{
    V_SwapChainManager::Init();
    V_VertexBufferManager::Init();
    V_IndexBufferManager::Init();
    V_VertexDeclarationManager::Init();
    V_MaterialManager::Init();
    V_MetaMaterialManager::Init();
}

void V_Rasterizer::KillManagers()
{
    m_hCurrentSwapChain = V_INVALID_HANDLE;
    m_hDefaultSwapChain = V_INVALID_HANDLE;
    // The next device has no cursor image yet.
    m_hCursorTexture = V_INVALID_HANDLE;
    V_SwapChainManager::Kill();
    V_VertexBufferManager::Kill();
    V_IndexBufferManager::Kill();
    V_VertexDeclarationManager::Kill();
    // Effects hold references on the textures they were given.
    V_ShaderEffectManager::Kill();
    V_MaterialResourceManager::Kill();
    V_MaterialManager::Kill();
    V_MetaMaterialManager::Kill();
    V_TextureManager::Kill();
    // A pointer kept past this point could equal the address of a buffer made later, and
    // BindStreamBuffer would then skip the device call that buffer needs.
    ForgetStreamSources();
    m_pCurrentIndexBuffer = nullptr;
}

// Direct3D 9 refuses to reset a device while resources of the default pool or additional swap
// chains are still held, so this has to finish before the reset.
void V_Rasterizer::ReleaseDeviceResources()
{
    V_SwapChainManager::ReleaseSwapChains();
    V_VertexBufferManager::ReleaseBuffers();
    V_IndexBufferManager::ReleaseBuffers();
    V_TextureManager::ReleaseDefaultPoolTextures();
    V_ShaderEffectManager::OnLostDevice();
}

// Follows the order of ReleaseDeviceResources, so the default pool textures exist again before the
// effects hear of the reset.
void V_Rasterizer::RestoreDeviceResources()
{
    V_SwapChainManager::RestoreSwapChains();
    V_VertexBufferManager::RestoreBuffers();
    V_IndexBufferManager::RestoreBuffers();
    V_TextureManager::RecreateDefaultPoolTextures();
    V_ShaderEffectManager::OnResetDevice();
    // The reset device draws into its own back buffer again; the default swap chain takes drawing back.
    m_hCurrentSwapChain = V_INVALID_HANDLE;
    // Without a default swap chain the current handle simply stays invalid.
    if (m_hDefaultSwapChain != V_INVALID_HANDLE)
        SetSwapChain(m_hDefaultSwapChain);
}

// Unlike ClearStreamSources, this unbinds nothing on the device.
void V_Rasterizer::ForgetStreamSources()
{
    std::fill(std::begin(m_pStreamVertexBuffers), std::end(m_pStreamVertexBuffers), nullptr);
}

// Until stream zero is bound again, SetFVFFlags finds no buffer there and uses format 0.
void V_Rasterizer::ForgetStreamZeroBuffer(const V_VertexBuffer* pVertexBuffer)
{
    if (m_pStreamVertexBuffers[0] == pVertexBuffer)
        m_pStreamVertexBuffers[0] = nullptr;
}

// A buffer whose Direct3D buffer goes is no longer bound anywhere: the device forgets its released buffers, and a
// buffer created again in the same object must reach the device on its next binding.
void V_Rasterizer::ForgetVertexBuffer(const V_VertexBuffer* pVertexBuffer)
{
    // The same buffer may sit in several streams, so the loop goes on after a match.
    for (V_VertexBuffer*& cached : m_pStreamVertexBuffers)
    {
        if (cached == pVertexBuffer)
            cached = nullptr;
    }
}

void V_Rasterizer::ForgetIndexBuffer(const V_IndexBuffer* pIndexBuffer)
{
    if (m_pCurrentIndexBuffer == pIndexBuffer)
        m_pCurrentIndexBuffer = nullptr;
}

// Has to run while the manager still resolves the handle to this object; afterwards the comparison
// fails and the old handle stays recorded.
void V_Rasterizer::ForgetVertexDeclaration(const V_VertexDeclaration* pVertexDeclaration)
{
    if (V_VertexDeclarationManager::GetVertexDeclaration(m_hCurrentVertexDeclaration) == pVertexDeclaration)
        m_hCurrentVertexDeclaration = V_INVALID_HANDLE;
}

// The stream must be below V_MAX_DATA_STREAMS and the buffer not null, as both are used unchecked.
void V_Rasterizer::BindStreamBuffer(uint32_t stream, V_VertexBuffer* pVertexBuffer)
{
    if (m_pStreamVertexBuffers[stream] == pVertexBuffer)
        return;
    // The cache keeps the buffer even when the call fails, so the failure is not repeated every draw.
    m_pStreamVertexBuffers[stream] = pVertexBuffer;
    V_ASSERT(m_pDirect3DDevice);
    if (m_pDirect3DDevice == nullptr)
        return;
    const HRESULT result = m_pDirect3DDevice->SetStreamSource(stream, pVertexBuffer->GetDirect3DVertexBuffer(), 0,
                                                              pVertexBuffer->GetStride());
    if (FAILED(result))
        ReportError(166, result);
}

// Records the buffer before the call, as BindStreamBuffer does, so a failing buffer is reported
// once and not on each draw.
void V_Rasterizer::BindIndexBuffer(V_IndexBuffer* pIndexBuffer)
{
    if (m_pCurrentIndexBuffer == pIndexBuffer)
        return;
    m_pCurrentIndexBuffer = pIndexBuffer;
    IDirect3DDevice9* pDevice = m_pDirect3DDevice;
    V_ASSERT(pDevice);
    if (pDevice == nullptr)
        return;
    const HRESULT result = pDevice->SetIndices(pIndexBuffer->GetDirect3DIndexBuffer());
    if (FAILED(result))
        ReportError(176, result);
}

// A handle that finds no buffer unbinds the stream, and that counts as success too.
bool V_Rasterizer::SetStreamSource(HVVERTEXBUFFER hVertexBuffer, uint32_t stream)
{
    V_VertexBuffer* buffer = V_VertexBufferManager::GetVertexBuffer(hVertexBuffer);
    if (buffer == nullptr)
        ClearStreamSource(stream);
    else
        buffer->SetStreamSource(stream);
    return true;
}

// The set ends at its first invalid handle. With handles A, B, invalid, C, streams 0 and 1 are
// bound, clearing starts at stream 2 and C is ignored.
void V_Rasterizer::SetStreamSources(const V_StreamSet& streamSet)
{
    uint32_t stream = 0;
    for (; stream < V_MAX_DATA_STREAMS && streamSet.m_hVertexBufferStreams[stream] != V_INVALID_HANDLE; ++stream)
        SetStreamSource(streamSet.m_hVertexBufferStreams[stream], stream);
    // A full set leaves nothing to clear, and ClearStreamSources asserts that its start is a real
    // stream.
    if (stream < V_MAX_DATA_STREAMS)
        ClearStreamSources(stream);
}

void V_Rasterizer::ClearStreamSource(uint32_t stream)
{
    V_ASSERT(stream < V_MAX_DATA_STREAMS);
    if (stream >= V_MAX_DATA_STREAMS || m_pStreamVertexBuffers[stream] == nullptr)
        return;
    V_ASSERT(m_pDirect3DDevice);
    if (m_pDirect3DDevice == nullptr)
        return;
    const HRESULT result = m_pDirect3DDevice->SetStreamSource(stream, nullptr, 0, 0);
    if (FAILED(result))
    {
        ReportError(27, result);
        return;
    }
    // Reached only on success: after a failure the buffer stays recorded, so the next clear tries
    // again.
    m_pStreamVertexBuffers[stream] = nullptr;
}

// Stops at the first empty stream, relying on streams being filled from zero without gaps. With 0
// to 2 bound and a start of 1, it clears 1 and 2 and ends at 3.
void V_Rasterizer::ClearStreamSources(uint32_t startStream)
{
    V_ASSERT(startStream < V_MAX_DATA_STREAMS);
    for (uint32_t stream = startStream; stream < V_MAX_DATA_STREAMS && m_pStreamVertexBuffers[stream] != nullptr;
         ++stream)
        ClearStreamSource(stream);
}

// Unlike SetStreamSource, an unknown handle changes nothing: the earlier index buffer stays bound
// and false is returned.
bool V_Rasterizer::SetIndices(HVINDEXBUFFER hIndexBuffer)
{
    V_IndexBuffer* buffer = V_IndexBufferManager::GetIndexBuffer(hIndexBuffer);
    if (buffer == nullptr)
        return false;
    buffer->SetIndices();
    return true;
}

void V_Rasterizer::SetFVFFlags()
{
    V_ASSERT(m_pDirect3DDevice);
    if (m_pDirect3DDevice == nullptr)
        return;
    const DWORD fvf = m_pStreamVertexBuffers[0] != nullptr ? m_pStreamVertexBuffers[0]->GetFVFFlags() : 0;
    if (fvf != m_CurrentFVF)
    {
        const HRESULT result = m_pDirect3DDevice->SetFVF(fvf);
        if (FAILED(result))
        {
            ReportError(168, result);
            return;
        }
        // SetFVF replaces the device's declaration, so the same declaration must be sent again
        // next time.
        m_hCurrentVertexDeclaration = V_INVALID_HANDLE;
        m_CurrentFVF = fvf;
    }
    // Also when unchanged: the current effect may have changed since the format was set.
    GiveVertexFlagsToShaderEffect(fvf);
}

// An invalid handle keeps the present format or declaration.
void V_Rasterizer::SetVertexDeclaration(HVVERTEXDECLARATION hVertexDeclaration)
{
    if (hVertexDeclaration == V_INVALID_HANDLE)
        return;
    V_VertexDeclaration* pVertexDeclaration = V_VertexDeclarationManager::GetVertexDeclaration(hVertexDeclaration);
    V_ASSERT(pVertexDeclaration);
    V_ASSERT(pVertexDeclaration->m_pDirect3DVertexDeclaration);
    V_ASSERT(m_pDirect3DDevice);
    if (pVertexDeclaration == nullptr || pVertexDeclaration->m_pDirect3DVertexDeclaration == nullptr ||
        m_pDirect3DDevice == nullptr)
        return;
    if (hVertexDeclaration != m_hCurrentVertexDeclaration)
    {
        const HRESULT result =
            m_pDirect3DDevice->SetVertexDeclaration(pVertexDeclaration->m_pDirect3DVertexDeclaration);
        if (FAILED(result))
        {
            ReportError(175, result);
            return;
        }
        // The declaration has displaced the format, so the next SetFVFFlags must reach the device
        // even with the earlier value.
        m_CurrentFVF = V_UNKNOWN_STATE;
        m_hCurrentVertexDeclaration = hVertexDeclaration;
    }
    GiveVertexFlagsToShaderEffect(pVertexDeclaration->GetFVFFlags());
}

void V_Rasterizer::SetUserClipPlane(const V_Plane& plane, uint32_t userClipPlane)
{
    V_ASSERT(userClipPlane < V_USER_CLIP_PLANE_TOTAL);
    V_ASSERT(m_pDirect3DDevice);
    // The range test comes first because the last test indexes the array.
    if (userClipPlane >= V_USER_CLIP_PLANE_TOTAL || m_pDirect3DDevice == nullptr ||
        plane == m_UserClipPlanes[userClipPlane])
        return;
    // Direct3D keeps the points where x, y and z times the normal, plus d, is zero or more.
    const float equation[4] = {plane.m_Normal.x, plane.m_Normal.y, plane.m_Normal.z, plane.d};
    const HRESULT result = m_pDirect3DDevice->SetClipPlane(userClipPlane, equation);
    if (FAILED(result))
    {
        ReportError(25, result);
        return;
    }
    m_UserClipPlanes[userClipPlane] = plane;
}

void V_Rasterizer::EnableUserClipPlane(uint32_t userClipPlane, bool enable)
{
    V_ASSERT(userClipPlane < V_USER_CLIP_PLANE_TOTAL);
    if (userClipPlane >= V_USER_CLIP_PLANE_TOTAL || m_UserClipPlaneEnabled[userClipPlane] == enable)
        return;
    m_UserClipPlaneEnabled[userClipPlane] = enable;
    DWORD mask = 0;
    // One render state holds all planes, a bit each, so the mask is rebuilt from every flag.
    // Planes 0 and 2 give 1 + 4 = 5.
    for (uint32_t i = 0; i < V_USER_CLIP_PLANE_TOTAL; ++i)
        mask |= m_UserClipPlaneEnabled[i] ? 1u << i : 0u;
    // The last argument, 26, is the error code whose message names this method.
    SetRenderState(D3DRS_CLIPPLANEENABLE, mask, 26);
}

void V_Rasterizer::SetCursorPosition(int32_t x, int32_t y, bool immediate)
{
    V_ASSERT(m_pDirect3DDevice);
    if (m_pDirect3DDevice != nullptr)
        m_pDirect3DDevice->SetCursorPosition(x, y, immediate ? D3DCURSOR_IMMEDIATE_UPDATE : 0);
}

// Returns whether the cursor was visible before the call, not whether it is now; without a device
// it is false.
bool V_Rasterizer::ShowCursor(bool show)
{
    V_ASSERT(m_pDirect3DDevice);
    if (m_pDirect3DDevice == nullptr)
        return false;
    return m_pDirect3DDevice->ShowCursor(show ? TRUE : FALSE) != FALSE;
}
