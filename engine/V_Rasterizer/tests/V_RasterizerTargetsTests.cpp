/*
 * Checks where drawing goes when V_Rasterizer is given textures, cube map faces and z buffers as
 * targets, and how it gets back to the frame buffer. The tests compare the surface the device
 * holds with the one expected, and read pixels back where contents matter. Releasing a bound
 * texture and resetting the device are covered too, since both must leave the device on surfaces
 * that still exist. The last part concerns the texture matrix for render targets and the cursor
 * image.
 */
#include "V_MaterialDrawFixture.h"

#include "ScriptedMessageBoxes.h"
#include "TestPng.h"
#include "d3d9/D3D9Testing.h"

#include <gtest/gtest.h>
#include <vector>

using V_MaterialDrawTest::ExpectColour;
using V_MaterialDrawTest::MaterialDrawFixture;
using V_RasterizerTest::FrameBufferPixel;
using VorneTest::ExpectAssertion;

namespace
{
// Adds helpers for surface identity and textured quads to the material drawing fixture.
class RenderTargetFixture : public MaterialDrawFixture
{
protected:
    // The surface the device draws into, compared by identity.
    IDirect3DSurface9* DeviceTarget()
    {
        // GetRenderTarget adds a reference, which is given back at once. The returned pointer is
        // therefore borrowed: good for comparing, but not for keeping or releasing again.
        IDirect3DSurface9* surface = nullptr;
        EXPECT_EQ(m_pDevice->GetRenderTarget(0, &surface), D3D_OK);
        if (surface != nullptr)
            surface->Release();
        return surface;
    }

    // Gives the top level's surface, borrowed in the same way as in DeviceTarget. The handle must
    // name an existing texture, because the result of GetTexture is used without a check.
    IDirect3DSurface9* LevelOf(HVTEXTURE hTexture)
    {
        IDirect3DSurface9* level = V_TextureManager::GetTexture(hTexture)->GetSurfaceLevel(0);
        if (level != nullptr)
            level->Release();
        return level;
    }

    // Point filtering keeps texel colours unmixed, so the tests can compare exact values. The quad
    // is drawn as two triangles.
    void DrawTextured(HVTEXTURE hTexture, HVVERTEXBUFFER hQuad)
    {
        V_Material material;
        material.Initialize();
        material.SetSingleTexture(hTexture);
        material.SetMagFilter(0, D3DTEXF_POINT);
        material.SetMinFilter(0, D3DTEXF_POINT);
        V_Rasterizer::SetMaterial(material);
        V_Rasterizer::DrawTriangleList(hQuad, 0, 2);
    }
};
} // namespace

TEST_F(RenderTargetFixture, DrawingIntoATextureAndBackLeavesBothWithTheirPixels)
{
    const HVTEXTURE hTarget = V_TextureManager::CreateTexture(64, 64, D3DFMT_A8R8G8B8, true, 1);
    const HVTEXTURE hTexels = FourTexels();
    // 32 pixels of a 64 pixel target make its upper left quarter. The large quad then shows the
    // whole target at 256 pixels, four times its size.
    const HVVERTEXBUFFER hSmall = Quad(0, 0, 32, 0xFFFFFFFF);
    const HVVERTEXBUFFER hLarge = Quad(100, 100, 256, 0xFFFFFFFF);
    ASSERT_TRUE(V_Rasterizer::BeginScene());

    ASSERT_TRUE(V_Rasterizer::SetRenderTarget(hTarget));
    EXPECT_EQ(DeviceTarget(), LevelOf(hTarget));
    EXPECT_EQ(V_Rasterizer::GetCurrentRenderSurface(), LevelOf(hTarget));
    V_Rasterizer::SetClearColor(V_Color(0xFF0000FFu));
    V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET);
    // The texels in the target's upper left quarter, blue around them.
    DrawTextured(hTexels, hSmall);
    ExpectColour(FrameBufferPixel(m_pDevice, 4, 4), 0xFFFF0000, "target, first texel");
    ExpectColour(FrameBufferPixel(m_pDevice, 60, 60), 0xFF0000FF, "target, outside the texels");

    // The target has to be unbound before it is drawn as a texture, since Direct3D 9 does not
    // define reading from a surface that is being drawn into.
    V_Rasterizer::RestoreRenderTarget();
    EXPECT_NE(DeviceTarget(), LevelOf(hTarget));
    EXPECT_EQ(V_Rasterizer::GetCurrentRenderSurface(), DeviceTarget());
    DrawTextured(hTarget, hLarge);
    V_Rasterizer::EndScene();

    const Frame frame = ReadFrame("rasterizer-render-target-texture");
    auto at = [&](UINT x, UINT y) { return frame.At(x, y); };
    // Each texel of the target covers 4 × 4 pixels of the frame, first row on top.
    ExpectColour(at(132, 132), 0xFFFF0000, "red quarter of the drawn texels");
    // Frame pixel 196 is 96 into the quad, which is target pixel 24. That lies past the 16 pixels
    // of the first texel and within the second one. In the same way 300 is target pixel 50, beyond
    // the 32 that were drawn, so the blue clear shows.
    ExpectColour(at(196, 132), 0xFF00FF00, "green quarter");
    ExpectColour(at(132, 196), 0xFF0000FF, "blue quarter");
    ExpectColour(at(196, 196), 0xFFFFFFFF, "white quarter");
    ExpectColour(at(300, 300), 0xFF0000FF, "the target's cleared part");
    ExpectColour(at(50, 50), 0xFF000000, "the frame outside the quad");

    // The last material refers to the target texture, so the default one takes its place before
    // the textures are released.
    V_Rasterizer::SetDefaultMaterial();
    V_VertexBufferManager::DestroyVertexBuffer(hSmall);
    V_VertexBufferManager::DestroyVertexBuffer(hLarge);
    V_TextureManager::ReleaseTexture(hTexels);
    V_TextureManager::ReleaseTexture(hTarget);
}

// A refused call must return false and leave the current target bound.
TEST_F(RenderTargetFixture, TargetsLargerThanTheZBufferOrNotRenderTargetsAreRefused)
{
    IDirect3DSurface9* frameBuffer = DeviceTarget();
    const HVTEXTURE hWide = V_TextureManager::CreateTexture(1024, 64, D3DFMT_A8R8G8B8, true, 1);
    const HVTEXTURE hPlain = V_TextureManager::CreateTexture(64, 64, D3DFMT_A8R8G8B8, false, 1);
    const HVTEXTURE hDepth = V_TextureManager::CreateZBuffer(1024, 1024, D3DFMT_D24S8);
    ASSERT_NE(V_TextureManager::GetTexture(hWide), nullptr);
    ASSERT_NE(V_TextureManager::GetTexture(hDepth), nullptr);

    // Only the size check comes with an assertion; the refusals after it are announced by their
    // return value alone.
    ExpectAssertion(u"SetRenderTarget: Texture is larger than z buffer.");
    EXPECT_FALSE(V_Rasterizer::SetRenderTarget(hWide));
    EXPECT_EQ(DeviceTarget(), frameBuffer) << "the target stays as it was";
    EXPECT_FALSE(V_Rasterizer::SetRenderTarget(hPlain));
    EXPECT_FALSE(V_Rasterizer::SetRenderTarget(hDepth));
    EXPECT_FALSE(V_Rasterizer::SetRenderTarget(V_INVALID_HANDLE));
    EXPECT_FALSE(V_Rasterizer::SetZBuffer(hPlain)) << "a texture without a z buffer";
    EXPECT_EQ(DeviceTarget(), frameBuffer);

    // A larger z buffer lets the wide texture through, until the device's own comes back.
    ASSERT_TRUE(V_Rasterizer::SetZBuffer(hDepth));
    // GetDepthStencilSurface adds a reference, so each surface fetched here is released after the
    // check.
    IDirect3DSurface9* depth = nullptr;
    m_pDevice->GetDepthStencilSurface(&depth);
    EXPECT_EQ(depth, V_TextureManager::GetTexture(hDepth)->GetZBufferSurface());
    depth->Release();
    EXPECT_TRUE(V_Rasterizer::SetRenderTarget(hWide));
    EXPECT_EQ(DeviceTarget(), LevelOf(hWide));
    V_Rasterizer::RestoreRenderTarget();
    EXPECT_EQ(DeviceTarget(), frameBuffer);
    // The same texture is refused again, which shows that RestoreRenderTarget brought back the
    // device's z buffer along with the frame buffer.
    ExpectAssertion(u"SetRenderTarget: Texture is larger than z buffer.");
    EXPECT_FALSE(V_Rasterizer::SetRenderTarget(hWide));

    // A z buffer that goes away gives its place back to the device's own.
    ASSERT_TRUE(V_Rasterizer::SetZBuffer(hDepth));
    // Released while still bound; the device must end up with a z buffer all the same, and the
    // refusal below shows that it is the smaller one.
    V_TextureManager::ReleaseTexture(hDepth);
    m_pDevice->GetDepthStencilSurface(&depth);
    EXPECT_NE(depth, nullptr);
    if (depth != nullptr)
        depth->Release();
    ExpectAssertion(u"SetRenderTarget: Texture is larger than z buffer.");
    EXPECT_FALSE(V_Rasterizer::SetRenderTarget(hWide));
    V_TextureManager::ReleaseTexture(hWide);
    V_TextureManager::ReleaseTexture(hPlain);
}

TEST_F(RenderTargetFixture, ACubeMapFaceIsDrawnIntoAlone)
{
    const HVTEXTURE hCube = V_TextureManager::CreateCubeMap(32, D3DFMT_A8R8G8B8, true);
    ASSERT_NE(V_TextureManager::GetTexture(hCube), nullptr);
    ASSERT_TRUE(V_Rasterizer::BeginScene());
    for (uint32_t side = 0; side < V_CUBE_MAP_SIDE_TOTAL; ++side)
    {
        ASSERT_TRUE(V_Rasterizer::SetRenderTarget(hCube, static_cast<V_CUBE_MAP_SIDE>(side)));
        // Each side gets its own shade of blue in steps of 40: 0 for the first, 40 for the second
        // and so on.
        V_Rasterizer::SetClearColor(V_Color(0xFF000000u | (side * 40u)));
        V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET);
    }
    // This reference is held until the comparison is done and given back before the cube map is
    // released.
    IDirect3DSurface9* face = nullptr;
    V_TextureManager::GetTexture(hCube)->GetDeviceCubeMap()->GetCubeMapSurface(D3DCUBEMAP_FACE_NEGATIVE_Y, 0, &face);
    ASSERT_TRUE(V_Rasterizer::SetRenderTarget(hCube, V_CUBE_MAP_SIDE_NEGATIVE_Y));
    EXPECT_EQ(DeviceTarget(), face);
    // Negative Y is side 3, so its blue is 3 * 40 = 120. The sides cleared after it must not have
    // changed that. Setting the alpha bits on the value read leaves alpha out of the comparison.
    EXPECT_EQ(FrameBufferPixel(m_pDevice, 5, 5) | 0xFF000000, 0xFF000000u | 120u) << "each face kept its own clear";
    face->Release();
    // The side count is one past the last side and is refused like any other invalid side.
    EXPECT_FALSE(V_Rasterizer::SetRenderTarget(hCube, V_CUBE_MAP_SIDE_TOTAL));
    const HVTEXTURE hFlat = V_TextureManager::CreateTexture(32, 32, D3DFMT_A8R8G8B8, true, 1);
    EXPECT_FALSE(V_Rasterizer::SetRenderTarget(hFlat, V_CUBE_MAP_SIDE_POSITIVE_X)) << "not a cube map";
    V_Rasterizer::RestoreRenderTarget();
    V_Rasterizer::EndScene();
    V_TextureManager::ReleaseTexture(hFlat);
    V_TextureManager::ReleaseTexture(hCube);
}

TEST_F(RenderTargetFixture, TheDefaultTargetIsWhereRestoringReturnsUntilItGoesAway)
{
    // Taken before any change, as the reference for each return to the frame buffer below.
    IDirect3DSurface9* frameBuffer = DeviceTarget();
    const HVTEXTURE hDefault = V_TextureManager::CreateTexture(64, 64, D3DFMT_A8R8G8B8, true, 1);
    const HVTEXTURE hOther = V_TextureManager::CreateTexture(32, 32, D3DFMT_A8R8G8B8, true, 1);
    const HVTEXTURE hPlain = V_TextureManager::CreateTexture(32, 32, D3DFMT_A8R8G8B8, false, 1);

    // Setting the default also binds it immediately, without a separate SetRenderTarget.
    ASSERT_TRUE(V_Rasterizer::SetDefaultRenderTarget(hDefault));
    EXPECT_EQ(DeviceTarget(), LevelOf(hDefault));
    ASSERT_TRUE(V_Rasterizer::SetRenderTarget(hOther));
    V_Rasterizer::RestoreRenderTarget();
    EXPECT_EQ(DeviceTarget(), LevelOf(hDefault));
    EXPECT_EQ(V_Rasterizer::GetCurrentRenderSurface(), LevelOf(hDefault));

    // The default texture released: drawing goes to the frame buffer and restoring stays there.
    V_TextureManager::ReleaseTexture(hDefault);
    EXPECT_EQ(DeviceTarget(), frameBuffer);
    V_Rasterizer::RestoreRenderTarget();
    EXPECT_EQ(DeviceTarget(), frameBuffer);

    // A texture that is no render target cannot become the default, and the attempt leaves the
    // frame buffer bound.
    EXPECT_FALSE(V_Rasterizer::SetDefaultRenderTarget(hPlain));
    EXPECT_EQ(DeviceTarget(), frameBuffer);
    ASSERT_TRUE(V_Rasterizer::SetDefaultRenderTarget(hOther));
    // An invalid handle is a valid request here: it removes the default and returns true, while
    // SetRenderTarget refuses the same handle.
    EXPECT_TRUE(V_Rasterizer::SetDefaultRenderTarget(V_INVALID_HANDLE));
    EXPECT_EQ(DeviceTarget(), frameBuffer);
    V_TextureManager::ReleaseTexture(hOther);
    V_TextureManager::ReleaseTexture(hPlain);
}

TEST_F(RenderTargetFixture, RenderTargetTransformAddsHalfATexelOfItsTexture)
{
    const HVTEXTURE hTarget = V_TextureManager::CreateTexture(64, 32, D3DFMT_A8R8G8B8, true, 1);
    V_Matrix scale;
    // Doubling x alone makes the order of multiplication visible in the result.
    scale.m[0] = 2.0f;
    V_Rasterizer::SetRenderTargetTextureTransform(3, scale, hTarget);
    D3DMATRIX sent = {};
    m_pDevice->GetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + 3), &sent);
    // The bias matrix takes -1..1 to 0..1 with y flipped, then adds half a texel: 0.5 + 0.5 / 64 =
    // 0.5078125 across and 0.5 + 0.5 / 32 = 0.515625 down. The caller's matrix applies first, so x
    // scales to 2 * 0.5 = 1 while the offset stays as it is; the other order would double the
    // offset too.
    const float expected[4][4] = {
        {1.0f, 0, 0, 0}, {0, -0.5f, 0, 0}, {0, 0, 0, 0}, {0.5f + 0.5f / 64.0f, 0.5f + 0.5f / 32.0f, 1.0f, 1.0f}};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_FLOAT_EQ(sent.m[row][column], expected[row][column]) << row << ", " << column;

    // The counter is read before the call, so only a transform sent by that call could change it.
    const UINT transforms = m_pCalls->Calls(D3D9CALL_SetTransform);
    V_Rasterizer::SetRenderTargetTextureTransform(3, scale, V_INVALID_HANDLE);
    EXPECT_EQ(m_pCalls->Calls(D3D9CALL_SetTransform), transforms) << "nothing without a texture";
    V_TextureManager::ReleaseTexture(hTarget);
}

TEST_F(RenderTargetFixture, CursorImageMakesEveryVisiblePixelOpaqueAndScalesItsHotSpot)
{
    // A 16 × 16 image: its upper left quarter red with alpha 1, the rest transparent.
    const HVTEXTURE hCursor = V_TextureManager::CreateTexture(16, 16, D3DFMT_A8R8G8B8, false, 1);
    V_Texture* texture = V_TextureManager::GetTexture(hCursor);
    ASSERT_NE(texture, nullptr);
    V_LockedTexture locked;
    ASSERT_TRUE(texture->Lock(locked, false, 0));
    for (uint32_t y = 0; y < 16; ++y)
    {
        // Rows are found through the pitch, which may be larger than 16 * 4 bytes.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.m_pPixels) + y * locked.m_Pitch);
        for (uint32_t x = 0; x < 16; ++x)
            row[x] = x < 8 && y < 8 ? 0x01FF0000 : 0x0000FF00;
    }
    texture->Unlock();

    V_Rasterizer::SetCursorProperties(5, 3, hCursor);
    UINT hotX = 0;
    UINT hotY = 0;
    std::vector<uint32_t> image;
    ASSERT_TRUE(D3D9GetCursorImage(m_pDevice, hotX, hotY, image));
    // The 16 pixel image becomes a 32 pixel cursor, so the hot spot doubles with it, from 5, 3 to
    // 10, 6.
    EXPECT_EQ(hotX, 10u);
    EXPECT_EQ(hotY, 6u);
    ASSERT_EQ(image.size(), 32u * 32u);
    // Cursor pixel 3, 2 comes from texel 1, 1 in the red quarter; pixel 30, 30 comes from texel
    // 15, 15 in the transparent part.
    EXPECT_EQ(image[2 * 32 + 3], 0xFFFF0000u) << "alpha 1 becomes fully opaque";
    EXPECT_EQ(image[30 * 32 + 30] >> 24, 0u) << "alpha 0 stays transparent";

    const UINT calls = m_pCalls->Calls(D3D9CALL_SetCursorProperties);
    // The new hot spot of 0, 0 is not sent either, because the texture alone decides whether
    // anything changed.
    V_Rasterizer::SetCursorProperties(0, 0, hCursor);
    EXPECT_EQ(m_pCalls->Calls(D3D9CALL_SetCursorProperties), calls) << "the same texture again does nothing";
    V_TextureManager::ReleaseTexture(hCursor);
}

// Direct3D 9 refuses a reset while default-pool resources such as render targets are still
// referenced, so the rasterizer has to let go of both surfaces first.
TEST_F(RenderTargetFixture, AResetWithTextureTargetsHeldEndsOnTheFrameBuffer)
{
    const HVTEXTURE hTarget = V_TextureManager::CreateTexture(64, 64, D3DFMT_A8R8G8B8, true, 1);
    const HVTEXTURE hDepth = V_TextureManager::CreateZBuffer(64, 64, D3DFMT_D24S8);
    ASSERT_TRUE(V_Rasterizer::SetDefaultRenderTarget(hTarget));
    ASSERT_TRUE(V_Rasterizer::SetZBuffer(hDepth));
    V_RESOLUTION resolution = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    // Resetting to the current mode keeps the size and format, so only the handling of the targets
    // is tested.
    V_Rasterizer::GetCurrentResolution(resolution, format);
    // The held surface must not keep the default-pool texture alive through the reset.
    ASSERT_TRUE(V_Rasterizer::ResetDevice(resolution, format));
    IDirect3DSurface9* backBuffer = nullptr;
    m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
    EXPECT_EQ(DeviceTarget(), backBuffer);
    V_Rasterizer::RestoreRenderTarget();
    EXPECT_EQ(DeviceTarget(), backBuffer) << "the texture is no longer the default";
    backBuffer->Release();
    EXPECT_NE(V_TextureManager::GetTexture(hTarget)->GetDeviceTexture(), nullptr) << "rebuilt after the reset";
    // The handle outlives the reset and can be bound again.
    EXPECT_TRUE(V_Rasterizer::SetRenderTarget(hTarget));
    V_Rasterizer::RestoreRenderTarget();
    V_TextureManager::ReleaseTexture(hDepth);
    V_TextureManager::ReleaseTexture(hTarget);
}
