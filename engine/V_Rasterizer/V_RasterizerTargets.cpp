// Where the rasterizer draws: the frame buffer, a texture or a cube-map face, an additional swap chain, with the
// device's z buffer or a texture's; and the hardware cursor's image.

#include "V_Rasterizer/V_Rasterizer.h"

#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Standard/system/V_Assert.h"
#include "d3d9/D3DX9.h"

// The current chain is the one last bound for drawing, the default one is where
// RestoreRenderTarget returns to. An invalid default means m_pRenderDefaultSurface is used
// instead.
HVSWAPCHAIN V_Rasterizer::m_hCurrentSwapChain = V_INVALID_HANDLE;
HVSWAPCHAIN V_Rasterizer::m_hDefaultSwapChain = V_INVALID_HANDLE;
// Owns one reference, taken over in SetTextureSurfaceTarget and given back in
// ReleaseTextureTargetSurface.
IDirect3DSurface9* V_Rasterizer::m_pRenderTargetSurface = nullptr;
// Null while the device's own z buffer is in use. The two sizes below count only while this is
// set.
IDirect3DSurface9* V_Rasterizer::m_pReplacementZBufferSurface = nullptr;
uint32_t V_Rasterizer::m_ReplacementZBufferWidth = 0;
uint32_t V_Rasterizer::m_ReplacementZBufferHeight = 0;
// The three texture pointers are borrowed, so ForgetTextureTarget has to be called before a
// texture goes away.
const V_Texture* V_Rasterizer::m_pRenderTargetTexture = nullptr;
const V_Texture* V_Rasterizer::m_pDefaultTargetTexture = nullptr;
const V_Texture* V_Rasterizer::m_pZBufferTexture = nullptr;
HVTEXTURE V_Rasterizer::m_hCursorTexture = V_INVALID_HANDLE;

// The default is cleared first, because RestoreRenderTarget would otherwise try to bind the very
// chain being forgotten.
void V_Rasterizer::ForgetSwapChain(HVSWAPCHAIN hSwapChain)
{
    if (m_hDefaultSwapChain == hSwapChain)
        m_hDefaultSwapChain = V_INVALID_HANDLE;
    if (m_hCurrentSwapChain == hSwapChain)
    {
        m_hCurrentSwapChain = V_INVALID_HANDLE;
        // RestoreRenderTarget asserts that both surfaces exist, so it is not called without them.
        if (m_pRenderDefaultSurface != nullptr && m_pZBufferSurface != nullptr)
            RestoreRenderTarget();
    }
}

void V_Rasterizer::ReleaseTextureTargetSurface()
{
    m_pRenderTargetTexture = nullptr;
    if (m_pRenderTargetSurface == nullptr)
        return;
    m_pRenderTargetSurface->Release();
    m_pRenderTargetSurface = nullptr;
}

bool V_Rasterizer::SetSwapChain(HVSWAPCHAIN hSwapChain)
{
    V_SwapChain* swapChain = V_SwapChainManager::GetSwapChain(hSwapChain);
    if (swapChain == nullptr || m_pDirect3DDevice == nullptr)
        return false;
    IDirect3DSurface9* backBuffer = swapChain->LockBackBuffer();
    if (backBuffer == nullptr)
        return false;
    const HRESULT result = m_pDirect3DDevice->SetRenderTarget(0, backBuffer);
    // The back buffer is needed just for the binding, since the device holds its own reference to
    // a bound target. It is therefore unlocked before the result is checked, on success and
    // failure alike.
    swapChain->UnlockBackBuffer(backBuffer);
    if (FAILED(result))
    {
        ReportError(24, result);
        return false;
    }
    m_hCurrentSwapChain = hSwapChain;
    SetViewport(swapChain->GetViewport());
    return true;
}

// An invalid handle is the regular way to drop the default chain and returns true. A chain that
// cannot be bound also ends with no default chain and a restored target, but returns false.
bool V_Rasterizer::SetDefaultSwapChain(HVSWAPCHAIN hSwapChain)
{
    if (hSwapChain != V_INVALID_HANDLE && SetSwapChain(hSwapChain))
    {
        m_hDefaultSwapChain = hSwapChain;
        return true;
    }
    m_hDefaultSwapChain = V_INVALID_HANDLE;
    RestoreRenderTarget();
    return hSwapChain == V_INVALID_HANDLE;
}

// Returns drawing to the default swap chain if there is one, else to the default surface, and
// brings back the device's z buffer too. A z buffer set with SetZBuffer must be set again
// afterwards.
void V_Rasterizer::RestoreRenderTarget()
{
    V_ASSERT(m_pRenderDefaultSurface);
    V_ASSERT(m_pZBufferSurface);
    if (m_pDirect3DDevice == nullptr || m_pRenderDefaultSurface == nullptr || m_pZBufferSurface == nullptr)
        return;
    ReleaseTextureTargetSurface();
    if (m_hDefaultSwapChain != V_INVALID_HANDLE)
    {
        SetSwapChain(m_hDefaultSwapChain);
    }
    else
    {
        const HRESULT result = m_pDirect3DDevice->SetRenderTarget(0, m_pRenderDefaultSurface);
        if (FAILED(result))
            ReportError(17, result);
        m_hCurrentSwapChain = V_INVALID_HANDLE;
    }
    RestoreZBuffer();
}

// Clearing the replacement makes FitsZBuffer measure against the screen resolution again.
void V_Rasterizer::RestoreZBuffer()
{
    m_pReplacementZBufferSurface = nullptr;
    m_pZBufferTexture = nullptr;
    m_ReplacementZBufferWidth = 0;
    m_ReplacementZBufferHeight = 0;
    if (m_pDirect3DDevice == nullptr)
        return;
    const HRESULT result = m_pDirect3DDevice->SetDepthStencilSurface(m_pZBufferSurface);
    if (FAILED(result))
        ReportError(18, result);
}

// A target must not exceed the z buffer in either direction. With a 1280 by 720 z buffer a 1024 by
// 1024 texture is refused, because 1024 is more than 720.
bool V_Rasterizer::FitsZBuffer(const V_Texture& texture)
{
    uint32_t width = m_ReplacementZBufferWidth;
    uint32_t height = m_ReplacementZBufferHeight;
    if (m_pReplacementZBufferSurface == nullptr)
        GetResolutionSize(m_Setting.m_Resolution, width, height);
    const bool fits = texture.GetWidth() <= width && texture.GetHeight() <= height;
    V_ASSERT_MSG(fits, u"SetRenderTarget: Texture is larger than z buffer.");
    return fits;
}

// Takes the surface's reference. The surface held before is let go only once the new one is bound, so that a
// refused target leaves drawing where it was.
bool V_Rasterizer::SetTextureSurfaceTarget(const V_Texture* pTexture, IDirect3DSurface9* pSurface,
                                           V_RASTERIZER_ERROR error)
{
    const HRESULT result = m_pDirect3DDevice->SetRenderTarget(0, pSurface);
    if (FAILED(result))
    {
        ReportError(error, result);
        pSurface->Release();
        return false;
    }
    ReleaseTextureTargetSurface();
    m_pRenderTargetSurface = pSurface;
    m_pRenderTargetTexture = pTexture;
    return true;
}

// Draws into the top level of a render-target texture. The size is checked against the z buffer in
// use, so a target larger than the screen needs its SetZBuffer call first.
bool V_Rasterizer::SetRenderTarget(HVTEXTURE hTexture)
{
    const V_Texture* texture = V_TextureManager::GetTexture(hTexture);
    if (texture == nullptr || m_pDirect3DDevice == nullptr || !texture->IsRenderTarget() ||
        texture->GetType() == V_TEXTURE_TYPE_Z_BUFFER || texture->GetDeviceTexture() == nullptr)
        return false;
    if (!FitsZBuffer(*texture))
        return false;
    IDirect3DSurface9* surface = nullptr;
    const HRESULT result = texture->GetDeviceTexture()->GetSurfaceLevel(0, &surface);
    if (FAILED(result) || surface == nullptr)
    {
        ReportError(20, result);
        return false;
    }
    // GetSurfaceLevel added a reference to the surface, which passes to the callee; it must not be
    // released here, even on failure.
    return SetTextureSurfaceTarget(texture, surface, 21);
}

bool V_Rasterizer::SetRenderTarget(HVTEXTURE hTexture, V_CUBE_MAP_SIDE side)
{
    const V_Texture* texture = V_TextureManager::GetTexture(hTexture);
    if (texture == nullptr || m_pDirect3DDevice == nullptr || texture->GetDeviceCubeMap() == nullptr ||
        side >= V_CUBE_MAP_SIDE_TOTAL)
        return false;
    if (!FitsZBuffer(*texture))
        return false;
    IDirect3DSurface9* surface = nullptr;
    // The side is cast straight to the device's face number, so both enumerations must keep the
    // same order.
    const HRESULT result =
        texture->GetDeviceCubeMap()->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(side), 0, &surface);
    if (FAILED(result) || surface == nullptr)
    {
        ReportError(22, result);
        return false;
    }
    return SetTextureSurfaceTarget(texture, surface, 23);
}

bool V_Rasterizer::SetZBuffer(HVTEXTURE hTexture)
{
    const V_Texture* texture = V_TextureManager::GetTexture(hTexture);
    IDirect3DSurface9* surface = texture != nullptr ? texture->GetZBufferSurface() : nullptr;
    if (surface == nullptr || m_pDirect3DDevice == nullptr)
        return false;
    const HRESULT result = m_pDirect3DDevice->SetDepthStencilSurface(surface);
    if (FAILED(result))
    {
        ReportError(19, result);
        return false;
    }
    // Recorded only after the device has accepted the surface, so a refused one leaves the earlier
    // z buffer and its size in force.
    m_pReplacementZBufferSurface = surface;
    m_pZBufferTexture = texture;
    m_ReplacementZBufferWidth = texture->GetWidth();
    m_ReplacementZBufferHeight = texture->GetHeight();
    return true;
}

// Makes a texture the place RestoreRenderTarget returns to. An invalid handle brings the frame
// buffer back and returns true; a texture that cannot be bound does the same but returns false.
bool V_Rasterizer::SetDefaultRenderTarget(HVTEXTURE hTexture)
{
    if (hTexture != V_INVALID_HANDLE && SetRenderTarget(hTexture))
    {
        // No reference of its own: a texture's surfaces live as long as the texture, and a texture that goes
        // away stops being the default first.
        m_pRenderDefaultSurface = m_pRenderTargetSurface;
        m_pDefaultTargetTexture = m_pRenderTargetTexture;
        return true;
    }
    m_pRenderDefaultSurface = m_pFrameBufferSurface;
    m_pDefaultTargetTexture = nullptr;
    RestoreRenderTarget();
    return hTexture == V_INVALID_HANDLE;
}

// Withdraws a texture from each role it has here: cursor image, default target, z buffer and
// current target. It must run while the texture is still valid.
void V_Rasterizer::ForgetTextureTarget(const V_Texture* pTexture)
{
    if (pTexture == nullptr || m_pDirect3DDevice == nullptr)
        return;
    // A texture made later in the same slot is another cursor image.
    if (m_hCursorTexture != V_INVALID_HANDLE && V_TextureManager::GetTexture(m_hCursorTexture) == pTexture)
        m_hCursorTexture = V_INVALID_HANDLE;
    const bool wasDefault = m_pDefaultTargetTexture == pTexture;
    // The default goes back to the frame buffer before RestoreRenderTarget runs below, which would
    // otherwise bind the departing texture's surface again.
    if (wasDefault)
    {
        m_pRenderDefaultSurface = m_pFrameBufferSurface;
        m_pDefaultTargetTexture = nullptr;
    }
    if (m_pZBufferTexture == pTexture && m_pZBufferSurface != nullptr)
        RestoreZBuffer();
    if ((wasDefault || m_pRenderTargetTexture == pTexture) && m_pRenderDefaultSurface != nullptr &&
        m_pZBufferSurface != nullptr)
        RestoreRenderTarget();
}

// Scales the texture's top level into a 32 by 32 image, makes its alpha all or nothing and gives
// it to the device with the hot spot scaled alike. The source surface carries a reference that
// each way out has to release.
void V_Rasterizer::SetCursorProperties(uint32_t xHotSpot, uint32_t yHotSpot, HVTEXTURE hTexture)
{
    if (hTexture == m_hCursorTexture)
        return;
    m_hCursorTexture = hTexture;
    V_Texture* texture = V_TextureManager::GetTexture(hTexture);
    IDirect3DSurface9* pSrcSurface = texture != nullptr ? texture->GetSurfaceLevel(0) : nullptr;
    V_ASSERT(pSrcSurface);
    if (pSrcSurface == nullptr || m_pDirect3DDevice == nullptr)
    {
        if (pSrcSurface != nullptr)
            pSrcSurface->Release();
        return;
    }
    D3DSURFACE_DESC desc = {};
    if (FAILED(pSrcSurface->GetDesc(&desc)) || desc.Width == 0 || desc.Height == 0)
    {
        V_ASSERT(desc.Width > 0);
        V_ASSERT(desc.Height > 0);
        pSrcSurface->Release();
        return;
    }
    constexpr uint32_t dwWidth = 32;
    constexpr uint32_t dwHeight = 32;
    // The hot spot is given in texels of the source: 16 in a texture 64 wide becomes 32 / 64 * 16
    // = 8. A hot spot on the far edge, 64, would become 32 and is refused below.
    const auto xHot = static_cast<uint32_t>(static_cast<float>(dwWidth) / static_cast<float>(desc.Width) *
                                            static_cast<float>(xHotSpot));
    const auto yHot = static_cast<uint32_t>(static_cast<float>(dwHeight) / static_cast<float>(desc.Height) *
                                            static_cast<float>(yHotSpot));
    V_ASSERT_MSG(xHot < dwWidth, u"xHotSpot < dwWidth");
    V_ASSERT_MSG(yHot < dwHeight, u"yHotSpot < dwHeight");
    IDirect3DSurface9* cursor = nullptr;
    if (xHot >= dwWidth || yHot >= dwHeight ||
        FAILED(m_pDirect3DDevice->CreateOffscreenPlainSurface(dwWidth, dwHeight, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH,
                                                              &cursor, nullptr)))
    {
        pSrcSurface->Release();
        return;
    }
    // Stretches the source to the cursor's size and converts it to A8R8G8B8, which the pixel loop
    // below depends on.
    const HRESULT loaded =
        D3DXLoadSurfaceFromSurface(cursor, nullptr, nullptr, pSrcSurface, nullptr, nullptr, D3DX_DEFAULT, 0);
    pSrcSurface->Release();
    D3DLOCKED_RECT locked = {};
    if (SUCCEEDED(loaded) && SUCCEEDED(cursor->LockRect(&locked, nullptr, 0)))
    {
        // Only fully transparent pixels stay see-through: a cursor has no partial alpha.
        for (uint32_t y = 0; y < dwHeight; ++y)
        {
            // The pitch is counted in bytes and may exceed the 128 bytes of 32 pixels, so the row
            // is found with byte arithmetic before the cast.
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
            for (uint32_t x = 0; x < dwWidth; ++x)
            {
                // A pixel of 0x01FFFFFF becomes 0xFFFFFFFF, while 0x00FFFFFF stays as it is.
                if ((row[x] & 0xFF000000) != 0)
                    row[x] |= 0xFF000000;
            }
        }
        cursor->UnlockRect();
        const HRESULT result = m_pDirect3DDevice->SetCursorProperties(xHot, yHot, cursor);
        if (FAILED(result))
            ReportError(70, result);
    }
    // The device copies the image when it takes the cursor, so the scratch surface can go in each
    // case.
    cursor->Release();
}
