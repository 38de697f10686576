// The yardstick's replay of recorded draws: what a device drew, drawn again through plain GL, must come out as the
// same picture, or the benchmarks hold the device against a different scene.

#include "../../tests/D3D9TestDevice.h"
#include "d3d9/D3D9Testing.h"
#include "d3d9/reference/GLReferenceScene.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// Doubles as the mark of an untouched pixel: the coverage count at the end of the test takes a
// pixel of this colour as not drawn on.
constexpr DWORD kClear = 0xFF304050;

// The members follow the order in which Direct3D lays out a vertex of kLitFVF: position, normal,
// diffuse colour, then the two coordinate sets. sizeof gives the stride of 44 bytes, so a
// reordered or added member has to go together with the format.
struct LitVertex
{
    float x, y, z;
    float nx, ny, nz;
    DWORD colour;
    float u0, v0, u1, v1;
};
constexpr DWORD kLitFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2;

// x and y are pixels of the target and rhw is 1, so these vertices skip the transforms and the
// lighting. The stride is 28 bytes: four floats, a colour and one coordinate set.
struct ScreenVertex
{
    float x, y, z, rhw;
    DWORD colour;
    float u, v;
};
constexpr DWORD kScreenFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

class GLReferenceReplay : public D3D9Test::DeviceFixture
{
protected:
    void TearDown() override
    {
        // The resources go before the base fixture tears the device down, because in Direct3D 9 a
        // created resource holds a reference to its device.
        for (IUnknown* resource : m_Resources)
            resource->Release();
        DeviceFixture::TearDown();
    }

    // A side × side texture of two colours in a checker of cells texels.
    IDirect3DTexture9* MakeChecker(UINT side, UINT cells, DWORD a, DWORD b)
    {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(m_pDevice->CreateTexture(side, side, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
                  D3D_OK);
        if (texture == nullptr)
            return nullptr;
        // Kept before the lock is tried, so that TearDown releases the texture whatever happens
        // next.
        m_Resources.push_back(texture);
        D3DLOCKED_RECT locked = {};
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < side; ++y)
        {
            // Pitch counts bytes, so the row is found on a byte pointer and only then cast to
            // texels.
            auto* row = reinterpret_cast<DWORD*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
            // The parity of the two cell numbers picks the colour. With cells = 4, texel (5, 0)
            // lies in cell (1, 0), an odd sum, and gets a; texel (0, 0) gets b.
            for (UINT x = 0; x < side; ++x)
                row[x] = ((x / cells + y / cells) & 1) != 0 ? a : b;
        }
        texture->UnlockRect(0);
        return texture;
    }

    // Puts the vertices into a buffer of their own and draws them from stream 0. A failed ASSERT
    // leaves this function only, so the calling test goes on and notices the absent draw by its
    // count of records.
    template <typename V> void Draw(D3DPRIMITIVETYPE type, UINT primitives, const std::vector<V>& vertices, DWORD fvf)
    {
        const UINT size = static_cast<UINT>(vertices.size() * sizeof(V));
        IDirect3DVertexBuffer9* buffer = nullptr;
        ASSERT_EQ(m_pDevice->CreateVertexBuffer(size, D3DUSAGE_WRITEONLY, fvf, D3DPOOL_MANAGED, &buffer, nullptr),
                  D3D_OK);
        m_Resources.push_back(buffer);
        void* bytes = nullptr;
        ASSERT_EQ(buffer->Lock(0, size, &bytes, 0), D3D_OK);
        std::memcpy(bytes, vertices.data(), size);
        buffer->Unlock();
        ASSERT_EQ(m_pDevice->SetFVF(fvf), D3D_OK);
        ASSERT_EQ(m_pDevice->SetStreamSource(0, buffer, 0, sizeof(V)), D3D_OK);
        ASSERT_EQ(m_pDevice->DrawPrimitive(type, 0, primitives), D3D_OK);
    }

    std::vector<IUnknown*> m_Resources;
};

// A lit terrain-like quad of two textures on two coordinate sets, the second moved by a texture transform and mixed
// in twice as bright, then a pretransformed quad blended over it with an alpha test: every part of what a stage-0
// replay left out.
TEST_F(GLReferenceReplay, RecordedDrawsComeOutAsTheDevicesPicture)
{
    // The alphas matter for the overlay alone: 0x80 passes the later alpha test against 0x20 and
    // 0x10 fails it, so half its cells let the ground show. In the detail texture 0x80 is nearly
    // neutral under MODULATE2X (2 × 128 / 255 ≈ 1.0), while 0x60 darkens to about 0.75.
    IDirect3DTexture9* ground = MakeChecker(16, 4, 0xFFC08040, 0xFF40A060);
    IDirect3DTexture9* detail = MakeChecker(8, 1, 0xFF808080, 0xFF606060);
    IDirect3DTexture9* overlay = MakeChecker(8, 2, 0x80FFFFFF, 0x10FF0000);
    ASSERT_TRUE(ground != nullptr && detail != nullptr && overlay != nullptr);

    std::vector<D3D9DrawRecord> records;
    // The lambda writes into a local vector, so the recorder has to be taken off again before that
    // vector goes; this is done right after EndScene.
    D3D9SetDrawRecorder(m_pDevice, [&records](const D3D9DrawRecord& record) { records.push_back(record); });
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
    m_pDevice->BeginScene();
    D3DLIGHT9 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {0.9f, 0.8f, 0.7f, 1.0f};
    // The light travels towards -z and the quad's normals point to +z, so the quad is lit at about
    // 0.94 of full strength: 1 / sqrt(0.09 + 0.04 + 1).
    light.Direction = {0.3f, -0.2f, -1.0f};
    m_pDevice->SetLight(0, &light);
    m_pDevice->LightEnable(0, TRUE);
    m_pDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
    m_pDevice->SetRenderState(D3DRS_AMBIENT, 0xFF202020);
    m_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_pDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    m_pDevice->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    m_pDevice->SetTexture(0, ground);
    m_pDevice->SetTexture(1, detail);
    m_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    m_pDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    m_pDevice->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    m_pDevice->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    // Two-component coordinates enter the matrix as (u, v, 1, 0), so the third row is the
    // translation: u' = 3u + 0.25 and v' = 2v. The corner (1, 1) becomes (3.25, 2), which relies
    // on the texture repeating.
    D3DMATRIX scale = {};
    scale._11 = 3.0f;
    scale._22 = 2.0f;
    scale._31 = 0.25f;
    scale._44 = 1.0f;
    m_pDevice->SetTransform(D3DTS_TEXTURE1, &scale);
    m_pDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    m_pDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    const float n[3] = {0.0f, 0.0f, 1.0f};
    // No transform but the texture's is set, so positions are clip coordinates: corners at ±0.9
    // cover about 81% of the frame, enough for the coverage check below.
    const std::vector<LitVertex> quad = {
        {-0.9f, -0.9f, 0.5f, n[0], n[1], n[2], 0xFFFFFFFF, 0, 1, 0, 1},
        {-0.9f, 0.9f, 0.5f, n[0], n[1], n[2], 0xFFFFC0C0, 0, 0, 0, 0},
        {0.9f, -0.9f, 0.5f, n[0], n[1], n[2], 0xFFC0FFC0, 1, 1, 1, 1},
        {0.9f, 0.9f, 0.5f, n[0], n[1], n[2], 0xFFC0C0FF, 1, 0, 1, 0},
    };
    Draw(D3DPT_TRIANGLESTRIP, 2, quad, kLitFVF);

    // State carries over from the first draw, so stage 1 is switched off explicitly, while the
    // linear filter of sampler 0 stays and also blends the overlay's alphas at cell borders. Depth
    // 0.2 lies in front of the ground's 0.5, so the depth test lets this quad through.
    m_pDevice->SetTexture(0, overlay);
    m_pDevice->SetTexture(1, nullptr);
    m_pDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    m_pDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    m_pDevice->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    m_pDevice->SetRenderState(D3DRS_ALPHAREF, 0x20);
    m_pDevice->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    const std::vector<ScreenVertex> screen = {
        {10, 8, 0.2f, 1, 0xFFFFFFFF, 0, 0},
        {50, 8, 0.2f, 1, 0xFFFFFF00, 1, 0},
        {10, 40, 0.2f, 1, 0xFF00FFFF, 0, 1},
        {50, 40, 0.2f, 1, 0xFFFF00FF, 1, 1},
    };
    Draw(D3DPT_TRIANGLESTRIP, 2, screen, kScreenFVF);
    m_pDevice->EndScene();
    D3D9SetDrawRecorder(m_pDevice, nullptr);
    const std::vector<DWORD> device = ReadBackBuffer();
    SaveFrame("gl-reference-replay-device");

    // One record per draw call; the Clear leaves none, which is why the clear colour is handed to
    // DrawFrame separately.
    ASSERT_EQ(records.size(), 2u);
    GLReferenceScene reference;
    ASSERT_TRUE(reference.Create(kWidth, kHeight));
    // Added in recording order, since the second draw blends over what the first left in the
    // frame.
    for (const D3D9DrawRecord& record : records)
        ASSERT_TRUE(reference.AddRecordedDraw(record));
    ASSERT_TRUE(reference.DrawFrame(kClear));
    const std::vector<uint32_t> replayed = reference.ReadPixels();
    VorneTest::SaveFramePng("gl-reference-replay", kWidth, kHeight, reinterpret_cast<const uint8_t*>(replayed.data()),
                            kWidth * 4);
    ASSERT_EQ(replayed.size(), device.size());
    size_t differing = 0, textured = 0;
    for (size_t i = 0; i < device.size(); ++i)
    {
        bool same = true;
        // Shifts 0, 8 and 16 compare blue, green and red, and alpha is left out. Each channel may
        // be off by one step for rounding: 0x40 matches 0x41 but not 0x42.
        for (int shift = 0; shift < 24; shift += 8)
            same = same && std::abs(static_cast<int>(device[i] >> shift & 0xFF) -
                                    static_cast<int>(replayed[i] >> shift & 0xFF)) <= 1;
        differing += same ? 0 : 1;
        // Guards against an empty success: two frames holding nothing but the clear colour would
        // agree in every pixel as well.
        textured += (device[i] & 0xFFFFFF) != (kClear & 0xFFFFFF) ? 1 : 0;
    }
    EXPECT_GT(textured, device.size() / 2) << "the scene covers most of the frame";
    EXPECT_EQ(differing, 0u) << "pixels where the replay differs from the device's picture";
}
} // namespace
