/*
 * Checks textures from creation to sampled pixels: pitches, locks, pools, reference counts,
 * render-target textures, stage operations, texture transforms and the material that reaches GL.
 * Plain resource tests use DeviceFixture; drawing tests use StageFixture, which switches off
 * lighting, depth testing and culling so that the stages alone decide a pixel. A drawing test
 * makes and binds a texture, sets stage states, calls DrawQuad and then compares pixels of the
 * back buffer. DrawQuad issues its vertices straight to GL between the device's ApplyTextureStages
 * and EndTextureStages, so what it shows is the state the device translated.
 */
#include "D3D9TestDevice.h"

#include "d3d9/D3D9Device.h"
#include "d3d9/D3D9Testing.h"

// Has to come before the GL headers, since it makes glext.h declare its functions and not just
// their pointer types.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <gtest/gtest.h>
#include <cstring>
#include <vector>

using D3D9Test::DeviceFixture;

namespace
{
// Fills level 0 of a texture row by row through the pitch the lock gives.
void FillLevel(IDirect3DTexture9* texture, UINT width, UINT height, const std::vector<DWORD>& texels)
{
    D3DLOCKED_RECT locked = {};
    // A fatal failure in this helper returns from the helper alone; the calling test goes on.
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // The pitch can be wider than the row, as with three texels, which take 12 bytes in a row of
    // 16, so the rows are copied one at a time. The vector must hold width * height texels without
    // padding.
    for (UINT y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, &texels[y * width], width * 4);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
}

class StageFixture : public DeviceFixture
{
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        // Lighting would replace the diffuse colour given to DrawQuad, the depth test could reject
        // the quad, and culling would make it depend on the winding of its corners.
        m_pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
        m_pDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        m_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        // Starts from black, so a quad that was not drawn does not pass for one that was.
        m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    }

    void TearDown() override
    {
        // Empties the eight stages while the device still exists; the base class releases it
        // afterwards.
        for (DWORD stage = 0; stage < 8; ++stage)
            m_pDevice->SetTexture(stage, nullptr);
        DeviceFixture::TearDown();
    }

    // A quad over the whole target, texture coordinates (0, 0) at the top left, one diffuse colour, drawn the way
    // the primitive drawers hand vertices to GL.
    void DrawQuad(DWORD diffuse, UINT coordinateSize = 2)
    {
        // The two stage calls are not part of the Direct3D interface, so the concrete device class
        // is needed.
        auto* device = dynamic_cast<D3D9Device*>(m_pDevice);
        ASSERT_NE(device, nullptr);
        // Coordinates per vertex for each of the eight sets; the first two are supplied and the
        // rest are absent.
        UINT sizes[8] = {coordinateSize, coordinateSize, 0, 0, 0, 0, 0, 0};
        // Runs before glBegin because GL does not accept state changes between glBegin and glEnd.
        device->ApplyTextureStages(sizes);
        // Each row is x, y, u, v. Positions from -1 to 1 cover the target while the transforms are
        // the identity, and y = 1 goes with v = 0, which puts the texture's first row at the top.
        const float corners[4][4] = {{-1, 1, 0, 0}, {1, 1, 1, 0}, {1, -1, 1, 1}, {-1, -1, 0, 1}};
        glBegin(GL_QUADS);
        for (const auto& c : corners)
        {
            // The packed colour is alpha, red, green, blue from the top byte, while GL takes red
            // first and alpha last: 0xFF204060 is passed as 20, 40, 60, FF.
            glColor4ub(static_cast<GLubyte>(diffuse >> 16), static_cast<GLubyte>(diffuse >> 8),
                       static_cast<GLubyte>(diffuse), static_cast<GLubyte>(diffuse >> 24));
            glMultiTexCoord2f(GL_TEXTURE0, c[2], c[3]);
            glMultiTexCoord2f(GL_TEXTURE1, c[2], c[3]);
            // The vertex comes last because glVertex takes the colour and coordinates current at
            // that moment.
            glVertex3f(c[0], c[1], 0.5f);
        }
        glEnd();
        device->EndTextureStages();
    }

    // Makes a single-level texture that the caller releases. The pool has to be one that can be
    // locked, as the texels are written through LockRect.
    IDirect3DTexture9* MakeTexture(UINT width, UINT height, const std::vector<DWORD>& texels,
                                   D3DPOOL pool = D3DPOOL_MANAGED)
    {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(m_pDevice->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, pool, &texture, nullptr), D3D_OK);
        if (texture != nullptr)
            FillLevel(texture, width, height, texels);
        return texture;
    }

    void Stage(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
    {
        ASSERT_EQ(m_pDevice->SetTextureStageState(stage, type, value), D3D_OK);
    }

    // Stage 0 shows a texture of a red texel left and a green one right, repeated: a pan of half the width shows
    // the other texel. The caller releases the texture.
    IDirect3DTexture9* ShowRedGreenTexture()
    {
        // The two texels meet at u = 0.5, and wrapping brings coordinates beyond 1 back to the red
        // one.
        IDirect3DTexture9* texture = MakeTexture(2, 1, {0xFFFF0000, 0xFF00FF00});
        EXPECT_NE(texture, nullptr);
        EXPECT_EQ(m_pDevice->SetTexture(0, texture), D3D_OK);
        m_pDevice->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        Stage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        Stage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        return texture;
    }
};

// Channels within one step of 8-bit rounding.
void ExpectColour(DWORD actual, DWORD expected)
{
    // The loop stops before bit 24, so alpha is not compared and the alpha in the expected values
    // has no effect.
    for (int shift = 0; shift < 24; shift += 8)
    {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        // Differences of up to 2 pass, which leaves room for rounding in GL's arithmetic.
        EXPECT_NEAR(a, e, 2) << std::hex << "actual " << actual << " expected " << expected;
    }
}
} // namespace

TEST_F(DeviceFixture, TextureLevelsHaveAlignedPitchesAndReadBackWhatWasWritten)
{
    IDirect3DTexture9* texture = nullptr;
    // A level count of zero asks for the full chain: 3x2, then 1x1 after halving and rounding
    // down, which makes two levels.
    ASSERT_EQ(m_pDevice->CreateTexture(3, 2, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 2u);
    D3DSURFACE_DESC desc = {};
    ASSERT_EQ(texture->GetLevelDesc(1, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 1u);
    EXPECT_EQ(desc.Height, 1u);
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Three texels of four bytes take twelve, and the row is padded to sixteen.
    EXPECT_EQ(locked.Pitch, 16);
    // A level that is already locked cannot be locked again, and below, one already unlocked
    // cannot be unlocked again.
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);

    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
    // A level shares its texture's reference count. The texture's release therefore leaves the 1
    // held through the level, and releasing the level brings it to zero.
    EXPECT_EQ(texture->Release(), 1u);
    EXPECT_EQ(level->Release(), 0u);
}

TEST_F(DeviceFixture, TextureCreationRefusesWhatTheLayerCannotHold)
{
    // Starts as null and must still be null after the three refusals: a zero width, a render
    // target in the managed pool and a depth format in the managed pool.
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(m_pDevice->CreateTexture(0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(m_pDevice->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture,
                                       nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(m_pDevice->CreateTexture(4, 4, 1, 0, D3DFMT_D24S8, D3DPOOL_MANAGED, &texture, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(texture, nullptr);

    // A default-pool texture keeps the device from being reset until it is released.
    ASSERT_EQ(m_pDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked = {};
    // A default-pool texture created without D3DUSAGE_DYNAMIC cannot be locked.
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    D3DPRESENT_PARAMETERS p = D3D9Test::Presentation(64, 48);
    EXPECT_EQ(m_pDevice->Reset(&p), D3DERR_INVALIDCALL);
    texture->Release();
    EXPECT_EQ(m_pDevice->Reset(&p), D3D_OK);
}

TEST_F(StageFixture, TexturedQuadModulatedByTheDiffuseColourShowsTexelsTimesColour)
{
    // Top row red and green, bottom row blue and white.
    IDirect3DTexture9* texture = MakeTexture(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(m_pDevice->SetTexture(0, texture), D3D_OK);
    Stage(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    Stage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    Stage(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    DrawQuad(0xFF808080);
    // On the 64x48 target each texel covers 32x24 pixels, and the four points lie near the texel
    // centres, away from the edges. Half grey leaves 255 * 128 / 255 = 128, or 0x80, of a full
    // channel.
    ExpectColour(ReadPixel(16, 12), 0xFF800000);
    ExpectColour(ReadPixel(48, 12), 0xFF008000);
    ExpectColour(ReadPixel(16, 36), 0xFF000080);
    ExpectColour(ReadPixel(48, 36), 0xFF808080);
    texture->Release();
}

// A texture drawn into keeps Direct3D's row order: sampled later, its first row is the top of what was drawn.
TEST_F(StageFixture, RenderTargetTextureIsSampledTheWayItWasDrawn)
{
    IDirect3DTexture9* source = MakeTexture(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    IDirect3DTexture9* target = nullptr;
    // The target belongs in the default pool, the managed one being refused for render targets.
    ASSERT_EQ(m_pDevice->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                       nullptr),
              D3D_OK);
    IDirect3DSurface9* level = nullptr;
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &level), D3D_OK);
    ASSERT_EQ(m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    ASSERT_EQ(m_pDevice->SetRenderTarget(0, level), D3D_OK);
    m_pDevice->SetTexture(0, source);
    Stage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    Stage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    DrawQuad(0xFFFFFFFF);
    // A cleared rectangle lands where its rows say, too: the second row of the target turns black.
    const D3DRECT row = {0, 1, 8, 2};
    m_pDevice->Clear(1, &row, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // Eight texels make a row: entry 0 is the top left, 8 + 1 lies in the blackened second row,
    // and 7 * 8 + 7 is the bottom right.
    const std::vector<DWORD> drawn = ReadSurface(level);
    ExpectColour(drawn[0], 0xFFFF0000);
    ExpectColour(drawn[8 + 1], 0xFF000000);
    ExpectColour(drawn[7 * 8 + 7], 0xFFFFFFFF);

    // The back buffer becomes the target before the texture is sampled, as reading a texture while
    // drawing into it has no defined result.
    ASSERT_EQ(m_pDevice->SetRenderTarget(0, backBuffer), D3D_OK);
    m_pDevice->SetTexture(0, target);
    DrawQuad(0xFFFFFFFF);
    // Each of the eight rows now covers six pixels. Pixel row 2 falls in the red first row and
    // pixel row 8 in the black second one, while rows 12 and 36 fall in texel rows 2 and 6, clear
    // of the black stripe.
    ExpectColour(ReadPixel(16, 2), 0xFFFF0000);
    ExpectColour(ReadPixel(48, 36), 0xFFFFFFFF);
    ExpectColour(ReadPixel(16, 36), 0xFF0000FF);
    ExpectColour(ReadPixel(48, 12), 0xFF00FF00);
    ExpectColour(ReadPixel(16, 8), 0xFF000000);
    SaveFrame("d3d9-render-target-texture");
    m_pDevice->SetTexture(0, nullptr);
    level->Release();
    backBuffer->Release();
    target->Release();
    source->Release();
}

TEST_F(StageFixture, StageOperationsCombineTheirArguments)
{
    // With a single texel the texture coordinates do not matter, so the results depend on the
    // stage arithmetic alone.
    IDirect3DTexture9* texture = MakeTexture(1, 1, {0x80402010});
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(m_pDevice->SetTexture(0, texture), D3D_OK);
    ASSERT_EQ(m_pDevice->SetRenderState(D3DRS_TEXTUREFACTOR, 0x40102030), D3D_OK);
    const DWORD diffuse = 0xFF204060;

    struct Case
    {
        const char* name;
        DWORD op;
        DWORD arg1;
        DWORD arg2;
        DWORD expected;
    };
    // Expected colours follow from the inputs. Modulate 2x in red: 0x40 * 0x10 * 2 / 255 is about
    // 8, hence 08. Add in blue: 0x10 + 0x60 = 0x70. Complement in red: 0xFF - 0x40 = 0xBF. Blend
    // in red: a quarter of 64 plus three quarters of 32 is 40, or 0x28.
    const Case cases[] = {
        {"select first", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x402010},
        {"select second", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x204060},
        {"modulate 2x", D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_TFACTOR, 0x080806},
        {"modulate 4x", D3DTOP_MODULATE4X, D3DTA_TEXTURE, D3DTA_TFACTOR, 0x10100C},
        {"add", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x606070},
        {"complement", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE, 0xBFDFEF},
        {"alpha replicate", D3DTOP_SELECTARG1, D3DTA_TFACTOR | D3DTA_ALPHAREPLICATE, D3DTA_DIFFUSE, 0x404040},
        // Texture factor alpha 0x40: a quarter of the first argument, three quarters of the second.
        {"blend by factor alpha", D3DTOP_BLENDFACTORALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x28384C},
        // Four times the dot product of the two colours moved to -0.5..0.5, in every channel.
        {"dot product", D3DTOP_DOTPRODUCT3, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xF5F5F5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The three states are set afresh for each case, and the quad covers the whole target, so
        // nothing of the case before remains.
        Stage(0, D3DTSS_COLOROP, c.op);
        Stage(0, D3DTSS_COLORARG1, c.arg1);
        Stage(0, D3DTSS_COLORARG2, c.arg2);
        DrawQuad(diffuse);
        ExpectColour(ReadPixel(32, 24), 0xFF000000 | c.expected);
    }
    texture->Release();
}

TEST_F(StageFixture, ChainEndsAtTheFirstDisabledStageAndTempHoldsAResult)
{
    IDirect3DTexture9* texture = MakeTexture(1, 1, {0xFF804020});
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(m_pDevice->SetTexture(0, texture), D3D_OK);
    ASSERT_EQ(m_pDevice->SetTexture(1, texture), D3D_OK);
    // This grey would show up in the result if stage 3 were to run.
    ASSERT_EQ(m_pDevice->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF101010), D3D_OK);
    // Stage 0 puts the texture in TEMP and leaves CURRENT as the diffuse colour; stage 1 adds TEMP to it.
    Stage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    Stage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    Stage(0, D3DTSS_RESULTARG, D3DTA_TEMP);
    Stage(1, D3DTSS_COLOROP, D3DTOP_ADD);
    Stage(1, D3DTSS_COLORARG1, D3DTA_TEMP);
    Stage(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    Stage(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
    // A stage after the disabled one changes nothing.
    Stage(3, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    Stage(3, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    DrawQuad(0xFF102030);
    // Texture plus diffuse per channel: 80 + 10, 40 + 20 and 20 + 30 in hexadecimal give 906050.
    ExpectColour(ReadPixel(32, 24), 0xFF906050);

    // Stage 0 still writes the texture to TEMP, but nothing reads it now, so CURRENT reaches the
    // target as the plain diffuse colour.
    Stage(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    DrawQuad(0xFF102030);
    ExpectColour(ReadPixel(32, 24), 0xFF102030);
    texture->Release();
}

TEST_F(StageFixture, StageWithoutTextureReadsOpaqueWhite)
{
    Stage(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    Stage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    Stage(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    // White times the diffuse colour is the diffuse colour itself; a missing texture read as black
    // would give black.
    DrawQuad(0xFF336699);
    ExpectColour(ReadPixel(32, 24), 0xFF336699);
}

TEST_F(StageFixture, TextureTransformOfTwoFloatCoordinatesPansByItsThirdRow)
{
    IDirect3DTexture9* texture = ShowRedGreenTexture();
    ASSERT_NE(texture, nullptr);
    // A set of two floats reaches the matrix as (u, v, 1, 0), so the offset that moves u sits in
    // the third row, at _31, and not in the fourth.
    D3DMATRIX pan = {};
    pan._11 = pan._22 = pan._33 = pan._44 = 1.0f;
    pan._31 = 0.5f;
    ASSERT_EQ(m_pDevice->SetTransform(D3DTS_TEXTURE0, &pan), D3D_OK);

    DrawQuad(0xFFFFFFFF);
    // Pixel 8 has u of about 0.13, in the red half. With the pan it becomes 0.63, which is green;
    // pixel 56 goes from 0.88 to 1.38, which wraps to 0.38 and is red.
    ExpectColour(ReadPixel(8, 24), 0xFFFF0000);
    // The transform applies only once its flags say how many coordinates it produces.
    Stage(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    DrawQuad(0xFFFFFFFF);
    ExpectColour(ReadPixel(8, 24), 0xFF00FF00);
    ExpectColour(ReadPixel(56, 24), 0xFFFF0000);

    // Projected coordinates divide by the third, which a two-float set brings as 1: a scale of 2 there halves u
    // and v.
    pan._31 = 0.0f;
    pan._33 = 2.0f;
    pan._11 = 1.0f;
    ASSERT_EQ(m_pDevice->SetTransform(D3DTS_TEXTURE0, &pan), D3D_OK);
    Stage(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED);
    DrawQuad(0xFFFFFFFF);
    // Pixel 56 has u of about 0.88, green without the division; halved to 0.44 it falls in the red
    // texel.
    ExpectColour(ReadPixel(56, 24), 0xFFFF0000);
    texture->Release();
}

// The coordinate state GL keeps between draws is only sent again when it changes: each draw still samples through
// the transform and flags in force then, whatever the draw before left in GL.
TEST_F(StageFixture, EveryDrawSamplesThroughTheTextureTransformInForce)
{
    IDirect3DTexture9* texture = ShowRedGreenTexture();
    ASSERT_NE(texture, nullptr);
    D3DMATRIX identity = {};
    identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
    D3DMATRIX pan = identity;
    pan._31 = 0.5f;
    const struct
    {
        const D3DMATRIX* transform;
        DWORD flags;
        // The colour expected at the left: red without a pan, green with one.
        DWORD left;
    } draws[] = {{&pan, D3DTTFF_DISABLE, 0xFFFF0000},  {&pan, D3DTTFF_COUNT2, 0xFF00FF00},
                 {&pan, D3DTTFF_COUNT2, 0xFF00FF00},   {&identity, D3DTTFF_COUNT2, 0xFFFF0000},
                 {&pan, D3DTTFF_COUNT2, 0xFF00FF00},   {&pan, D3DTTFF_DISABLE, 0xFFFF0000},
                 {&pan, D3DTTFF_COUNT2, 0xFF00FF00}};
    // Between neighbouring steps either the transform or the flags change, or nothing does. That
    // covers a repeated state, a new matrix under the same flags, and a matrix that has to take
    // effect again after being disabled.
    int step = 0;
    for (const auto& draw : draws)
    {
        ASSERT_EQ(m_pDevice->SetTransform(D3DTS_TEXTURE0, draw.transform), D3D_OK);
        Stage(0, D3DTSS_TEXTURETRANSFORMFLAGS, draw.flags);
        DrawQuad(0xFFFFFFFF);
        // The trace puts the step's index in a failure message, since several steps expect the
        // same colour.
        SCOPED_TRACE(step++);
        ExpectColour(ReadPixel(8, 24), draw.left);
    }
    texture->Release();
}

TEST_F(StageFixture, UpdateTextureCopiesSystemMemoryLevelsToTheDefaultPool)
{
    IDirect3DTexture9* source = MakeTexture(2, 2, {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF},
                                            D3DPOOL_SYSTEMMEM);
    IDirect3DTexture9* target = nullptr;
    // The target cannot be locked and filled directly, so its blue can come only from
    // UpdateTexture.
    ASSERT_EQ(m_pDevice->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr), D3D_OK);
    ASSERT_NE(source, nullptr);
    // Sampling needs the device to hold the texture; system memory it cannot.
    EXPECT_EQ(m_pDevice->SetTexture(0, source), D3DERR_INVALIDCALL);
    ASSERT_EQ(m_pDevice->UpdateTexture(source, target), D3D_OK);
    // The copy runs one way: a default-pool texture is refused as the source.
    EXPECT_EQ(m_pDevice->UpdateTexture(target, source), D3DERR_INVALIDCALL);
    ASSERT_EQ(m_pDevice->SetTexture(0, target), D3D_OK);
    Stage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    Stage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    DrawQuad(0xFFFFFFFF);
    ExpectColour(ReadPixel(32, 24), 0xFF0000FF);
    // Taken off the stage before it is released, so the binding does not outlive the texture.
    ASSERT_EQ(m_pDevice->SetTexture(0, nullptr), D3D_OK);
    source->Release();
    target->Release();
}

TEST_F(DeviceFixture, TextureThatGoesAwayIsUnboundFromItsStage)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(m_pDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    ASSERT_EQ(m_pDevice->SetTexture(3, texture), D3D_OK);
    IDirect3DBaseTexture9* bound = nullptr;
    ASSERT_EQ(m_pDevice->GetTexture(3, &bound), D3D_OK);
    EXPECT_EQ(bound, static_cast<IDirect3DBaseTexture9*>(texture));
    // GetTexture adds a reference for its caller, and it has to go before the texture's own count
    // is checked below.
    bound->Release();
    // The stage holds no reference of its own, as no binding of the device does.
    EXPECT_EQ(texture->Release(), 0u);
    // The variable still holds the old pointer, so null proves that the device wrote it after
    // dropping the binding.
    ASSERT_EQ(m_pDevice->GetTexture(3, &bound), D3D_OK);
    EXPECT_EQ(bound, nullptr);
}

TEST_F(DeviceFixture, CubeTextureHasSixFacesOfSquareLevels)
{
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(m_pDevice->CreateCubeTexture(8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
    // An edge of 8 halves to 4, 2 and 1, which makes four levels; level 3, locked below on every
    // face, is a single texel.
    EXPECT_EQ(cube->GetLevelCount(), 4u);
    EXPECT_EQ(cube->GetType(), D3DRTYPE_CUBETEXTURE);
    for (UINT face = 0; face < 6; ++face)
    {
        D3DLOCKED_RECT locked = {};
        ASSERT_EQ(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 3, &locked, nullptr, 0), D3D_OK);
        ASSERT_EQ(cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 3), D3D_OK);
    }
    IDirect3DSurface9* surface = nullptr;
    // Faces run from 0 to 5, so 6 is the first one refused.
    EXPECT_EQ(cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(6), 0, &surface), D3DERR_INVALIDCALL);
    EXPECT_EQ(cube->Release(), 0u);
}

TEST_F(DeviceFixture, RenderTargetTextureLevelIsReadBackThroughTheDevice)
{
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(m_pDevice->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                       nullptr),
              D3D_OK);
    IDirect3DSurface9* level = nullptr;
    IDirect3DSurface9* copy = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &level), D3D_OK);
    D3DSURFACE_DESC desc = {};
    level->GetDesc(&desc);
    EXPECT_EQ(desc.Usage & D3DUSAGE_RENDERTARGET, D3DUSAGE_RENDERTARGET);
    D3DLOCKED_RECT locked = {};
    // A render target's texels cannot be locked in place; they are copied into a system-memory
    // surface of the same size and format, which can.
    EXPECT_EQ(level->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(m_pDevice->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
    EXPECT_EQ(m_pDevice->GetRenderTargetData(level, copy), D3D_OK);
    copy->Release();
    level->Release();
    target->Release();
}

TEST_F(DeviceFixture, DepthStencilSurfaceIsADepthBufferOfItsSize)
{
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(m_pDevice->CreateDepthStencilSurface(32, 16, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, TRUE, &depth, nullptr),
              D3D_OK);
    D3DSURFACE_DESC desc = {};
    ASSERT_EQ(depth->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, 32u);
    // Compared as a whole rather than masked, so no other usage bit may be set.
    EXPECT_EQ(desc.Usage, D3DUSAGE_DEPTHSTENCIL);
    D3DLOCKED_RECT locked = {};
    EXPECT_EQ(depth->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
    depth->Release();
    // The variable still holds the released surface's address; it is passed here just as the
    // output and is not read afterwards.
    EXPECT_EQ(m_pDevice->CreateDepthStencilSurface(32, 16, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &depth,
                                                   nullptr),
              D3DERR_INVALIDCALL);
}

TEST_F(DeviceFixture, MaterialIsKeptAndReachesGL)
{
    // The members are diffuse, ambient, specular, emissive and power, so the second group is the
    // ambient colour read back from GL below.
    const D3DMATERIAL9 material = {{0.5f, 0.25f, 1.0f, 1.0f}, {0.1f, 0.2f, 0.3f, 1.0f}, {0, 0, 0, 1}, {0, 0, 0, 0}, 500};
    ASSERT_EQ(m_pDevice->SetMaterial(&material), D3D_OK);
    D3DMATERIAL9 read = {};
    ASSERT_EQ(m_pDevice->GetMaterial(&read), D3D_OK);
    EXPECT_EQ(read.Power, 500.0f);
    EXPECT_EQ(read.Diffuse.g, 0.25f);
    // With this state off, the lit colours come from the material and not from the vertices. The
    // material is set again afterwards so that it is passed on under that rule.
    ASSERT_EQ(m_pDevice->SetRenderState(D3DRS_COLORVERTEX, FALSE), D3D_OK);
    ASSERT_EQ(m_pDevice->SetMaterial(&material), D3D_OK);
    float ambient[4] = {};
    auto* device = dynamic_cast<D3D9Device*>(m_pDevice);
    // The GL calls below act on whichever context is current, so the device's own is made current
    // first.
    ASSERT_TRUE(device->MakeCurrent());
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    // Entry 2 is blue, 0.3 in the material; the three channels differ, so a mix-up in their order
    // would show.
    EXPECT_FLOAT_EQ(ambient[2], 0.3f);
    // GL keeps exponents up to 128; the larger power must not leave an error behind.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
