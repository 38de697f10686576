#include "game/CloudMap.h"
#include "game/Level.h"
#include "game/Level_Envmap.h"
#include "game/SkyBox.h"
#include "game/SkyDome.h"

#include "ScriptedMessageBoxes.h"
#include "TestPng.h"
#include "V_Rasterizer/buffers/V_VertexBufferManager.h"
#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Rasterizer/tests/V_RasterizerTestDevice.h"
#include "V_Rasterizer/textures/V_Texture.h"
#include "V_Rasterizer/textures/V_TextureManager.h"
#include "Win32TestFolder.h"
#include "sampledata/ark/ArkWriter.h"
#include "sampledata/textures/TextureFileWriter.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using V_RasterizerTest::FrameBufferPixels;
using V_RasterizerTest::RasterizerFixture;

namespace
{
// Texture identifiers of the test archive.
constexpr uint32_t kFaceIDs[SKYBOX_SIDE_TOTAL] = {0, 1, 2, 3, 4, 5};
constexpr DWORD kFaceColours[SKYBOX_SIDE_TOTAL] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                                   0xFFFFFF00, 0xFFFFFFFF, 0xFFFF00FF};
constexpr uint32_t kCloudyID = 6;
constexpr DWORD kCloudyColour = 0xFFC0C0C0;
constexpr uint32_t kNotSquareID = 7;
constexpr uint32_t kBlueSkyID = 8;
constexpr DWORD kBlueSkyColour = 0xFF3060C0;
constexpr DWORD kClearColour = 0xFF102030;
// The red values of the cloud base's four pixels.
constexpr uint8_t kCloudReds[4] = {0, 64, 128, 255};

// A 32-bit image, rows from the bottom, coloured by the function of (x, y from the top).
std::string Image(int16_t width, int16_t height, const std::function<DWORD(int, int)>& colour)
{
    TgaFile tga;
    tga.m_Width = width;
    tga.m_Height = height;
    tga.m_Bits = 32;
    tga.m_Descriptor = 8;
    for (int row = height - 1; row >= 0; --row)
    {
        for (int x = 0; x < width; ++x)
        {
            const DWORD c = colour(x, row);
            for (int shift : {0, 8, 16, 24})
                tga.m_Body.push_back(static_cast<uint8_t>(c >> shift));
        }
    }
    const std::vector<uint8_t> bytes = tga.Build();
    return std::string(bytes.begin(), bytes.end());
}

std::string Solid(DWORD colour, int16_t side = 4)
{
    return Image(side, side, [colour](int, int) { return colour; });
}

class SkyFixture : public RasterizerFixture
{
protected:
    void SetUp() override
    {
        RasterizerFixture::SetUp();
        ArkWriter textures;
        textures.AddFile(u"Textures\\front.tga", Image(256, 256, [](int, int) { return kFaceColours[0]; }), false);
        for (uint32_t side = 1; side < SKYBOX_SIDE_TOTAL; ++side)
            textures.AddFile(u"Textures\\face" + std::u16string(1, char16_t(u'0' + side)) + u".tga",
                             Solid(kFaceColours[side]), false);
        textures.AddFile(u"Textures\\cloudy.tga", Solid(kCloudyColour), false);
        textures.AddFile(u"Textures\\wide.tga", Image(8, 4, [](int x, int) { return 0xFF000000u + x; }), false);
        textures.AddFile(u"Textures\\blue.tga", Solid(kBlueSkyColour), false);
        while (textures.AddEmptySlot() + 1 < CloudMap::kBaseTextureID)
        {
        }
        textures.AddFile(u"Textures\\clouds.tga",
                         Image(4, 1, [](int x, int) { return 0xFF000000u + (DWORD(kCloudReds[x]) << 16) + 0x55; }),
                         false);
        while (textures.AddEmptySlot() + 1 < SkyDome::kDefaultSkyTextureID)
        {
        }
        // A gradient, so that a face copied upside down or by the wrong pitch shows.
        textures.AddFile(u"Textures\\sky.tga",
                         Image(256, 256, [](int x, int y) { return 0xFF000000u + (DWORD(y) << 8) + DWORD(x); }), false);
        const std::u16string texturePath = m_Folder.Path(u"Textures.Ark");
        ASSERT_TRUE(textures.Write(texturePath.c_str()));
        m_hTextures = V_File::OpenArchive(texturePath.c_str(), false, false);
        ASSERT_NE(m_hTextures, nullptr);
        ASSERT_TRUE(V_TextureManager::Init(64, 900, m_hTextures));

        // Material 18 modulates the base sky by the vertex colour and blends the cloudy sky over it by the texture
        // factor's alpha.
        V_Material dome;
        dome.Initialize();
        dome.m_DiffuseSource = D3DMCS_COLOR1;
        dome.SetColorOp(0, D3DTOP_MODULATE);
        dome.SetColorArg1(0, D3DTA_TEXTURE);
        dome.SetColorArg2(0, D3DTA_DIFFUSE);
        dome.SetColorOp(1, D3DTOP_BLENDFACTORALPHA);
        dome.SetColorArg1(1, D3DTA_TEXTURE);
        dome.SetColorArg2(1, D3DTA_CURRENT);
        dome.SetTexCoordIndex(1, 1);
        const std::u16string domePath = m_Folder.Path(u"dome.mat");
        ASSERT_TRUE(dome.SaveToFile(domePath.c_str()));
        std::vector<uint8_t> domeBytes(V_File::GetFileSize(domePath.c_str()));
        V_File domeFile;
        ASSERT_TRUE(domeFile.OpenForRead(domePath.c_str()));
        ASSERT_TRUE(domeFile.Read(domeBytes.data(), 1, static_cast<uint32_t>(domeBytes.size())));
        ArkWriter materials;
        while (materials.AddEmptySlot() + 1 < SkyDome::kSkyDomeMaterialID)
        {
        }
        materials.AddFile(u"Materials\\dome.mat", std::string(domeBytes.begin(), domeBytes.end()), false);
        const std::u16string materialPath = m_Folder.Path(u"Materials.Ark");
        ASSERT_TRUE(materials.Write(materialPath.c_str()));
        m_hMaterials = V_File::OpenArchive(materialPath.c_str(), false, false);
        ASSERT_NE(m_hMaterials, nullptr);
        V_MaterialResourceManager::Initialize(SkyDome::kSkyDomeMaterialID + 1, 2, V_File::GetArchive(m_hMaterials));
        V_Rasterizer::SetClearColor(V_Color(kClearColour));
    }

    void TearDown() override
    {
        m_Dome.Reset();
        m_Box.Destroy();
        m_Envmap.Reset();
        m_Clouds.Free();
        V_MaterialResourceManager::Kill();
        V_TextureManager::Kill();
        V_File::CloseArchive(m_hMaterials);
        V_File::CloseArchive(m_hTextures);
        RasterizerFixture::TearDown();
    }

    // Draws the sky the way the 3D view does, looking from the origin along the direction, and returns the frame.
    std::vector<DWORD> DrawSky(const V_Vector& direction, const char* png)
    {
        V_Rasterizer::SetViewDirection(V_Vector(0.0f, 0.0f, 0.0f), direction, V_Vector(0.0f, 0.0f, 1.0f));
        V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
        EXPECT_TRUE(V_Rasterizer::BeginScene());
        const bool lighting = V_Rasterizer::EnableLighting(false);
        const bool zWrites = V_Rasterizer::EnableZWrites(false);
        if (m_Box.IsEnabled())
        {
            const DWORD cull = V_Rasterizer::SetCullMode(D3DCULL_NONE);
            m_Box.Draw();
            V_Rasterizer::SetCullMode(cull);
        }
        else
        {
            const DWORD cull = V_Rasterizer::SetCullMode(D3DCULL_CCW);
            m_Dome.SetPosition(V_Vector(0.0f, 0.0f, 0.0f));
            m_Dome.Draw();
            V_Rasterizer::SetCullMode(cull);
        }
        V_Rasterizer::EnableZWrites(zWrites);
        V_Rasterizer::EnableLighting(lighting);
        V_Rasterizer::EndScene();
        std::vector<DWORD> frame = FrameBufferPixels(m_pDevice, m_Width, m_Height);
        VorneTest::SaveFramePng(png, m_Width, m_Height, reinterpret_cast<const uint8_t*>(frame.data()),
                                static_cast<size_t>(m_Width) * 4);
        return frame;
    }

    DWORD At(const std::vector<DWORD>& frame, UINT x, UINT y) const { return frame[y * m_Width + x] | 0xFF000000u; }

    // The environment map, `side` pixels a face, drawing the dome and the box with the test's six faces.
    void ShowTheTestSkyBoxInTheEnvironmentMap(UINT side)
    {
        m_Box.SetEnabled(true);
        m_Box.SetFaceTextures(kFaceIDs[0], kFaceIDs[1], kFaceIDs[2], kFaceIDs[3], kFaceIDs[4], kFaceIDs[5]);
        m_Envmap.CreateBuffers();
        m_Envmap.CreateRenderTargets(side);
        m_Envmap.m_pSkyBox = &m_Box;
        m_Envmap.m_pSkyDome = &m_Dome;
    }

    // The six faces of the environment map's cube, face 0 on top, rows of `side` pixels; empty when unreadable.
    std::vector<DWORD> CubeFacePixels(UINT side)
    {
        IDirect3DCubeTexture9* cube = V_TextureManager::GetTexture(m_Envmap.GetCubeMap())->GetDeviceCubeMap();
        std::vector<DWORD> pixels;
        IDirect3DSurface9* copy = nullptr;
        if (cube == nullptr || m_pDevice->CreateOffscreenPlainSurface(side, side, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                                      &copy, nullptr) != D3D_OK)
            return pixels;
        for (uint32_t face = 0; face < 6; ++face)
        {
            IDirect3DSurface9* surface = nullptr;
            D3DLOCKED_RECT locked = {};
            if (cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), 0, &surface) != D3D_OK)
                break;
            const bool read = m_pDevice->GetRenderTargetData(surface, copy) == D3D_OK &&
                              copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK;
            surface->Release();
            if (!read)
                break;
            for (uint32_t y = 0; y < side; ++y)
            {
                const auto* row = reinterpret_cast<const DWORD*>(static_cast<const uint8_t*>(locked.pBits) +
                                                                 y * static_cast<size_t>(locked.Pitch));
                pixels.insert(pixels.end(), row, row + side);
            }
            copy->UnlockRect();
        }
        copy->Release();
        return pixels;
    }

    // The bytes of a buffer as it was last written.
    template <typename Buffer> std::vector<uint8_t> Contents(Buffer* buffer, size_t bytes)
    {
        std::vector<uint8_t> copy(bytes);
        const void* data = buffer != nullptr ? buffer->LockAll(D3DLOCK_NOOVERWRITE) : nullptr;
        EXPECT_NE(data, nullptr);
        if (data != nullptr)
        {
            std::memcpy(copy.data(), data, bytes);
            buffer->Unlock();
        }
        return copy;
    }

    std::vector<uint8_t> DomeVertices()
    {
        return Contents(V_VertexBufferManager::GetVertexBuffer(m_Dome.GetVertexBuffer()),
                        size_t(m_Dome.GetNumVertices()) * SkyDome::kVertexSize);
    }

    static float Float(const std::vector<uint8_t>& bytes, size_t at)
    {
        float value = 0.0f;
        std::memcpy(&value, bytes.data() + at, 4);
        return value;
    }

    Win32TestFolder m_Folder;
    V_ArkHandle m_hTextures = nullptr;
    V_ArkHandle m_hMaterials = nullptr;
    UINT m_Width = 0;
    UINT m_Height = 0;
    SkyDome m_Dome;
    SkyBox m_Box;
    LevelEnvmap m_Envmap;
    CloudMap m_Clouds;
};
} // namespace

TEST_F(SkyFixture, DomeGeometryFollowsItsRingsAndAngle)
{
    ASSERT_TRUE(m_Dome.Create());
    EXPECT_TRUE(m_Dome.IsInitialized());
    ASSERT_EQ(m_Dome.GetNumVertices(), 401u);
    ASSERT_EQ(m_Dome.GetNumIndices(), 2280u);
    EXPECT_NE(m_Dome.GetBaseSkyTexture(), nullptr);
    EXPECT_NE(m_Dome.GetMaterial(), nullptr);

    const std::vector<uint8_t> vertices = DomeVertices();
    EXPECT_EQ(Float(vertices, 0), 0.0f);
    EXPECT_EQ(Float(vertices, 4), 0.0f);
    EXPECT_EQ(Float(vertices, 8), 1.0f);
    uint32_t colour = 0;
    std::memcpy(&colour, vertices.data() + 12, 4);
    EXPECT_EQ(colour, 0xFFFFFFFFu);
    for (size_t at : {16u, 20u, 24u, 28u})
        EXPECT_FLOAT_EQ(Float(vertices, at), 0.5f);
    // The last ring lies on the horizon; segment 10 of 40 of a ring points along +y.
    for (uint32_t j = 0; j < 40; ++j)
        EXPECT_NEAR(Float(vertices, (1 + 40 * 9 + j) * 32 + 8), 0.0f, 1e-4f) << j;
    const size_t quarter = (1 + 40 * 9 + 10) * 32;
    EXPECT_NEAR(Float(vertices, quarter + 0), 0.0f, 1e-4f);
    EXPECT_NEAR(Float(vertices, quarter + 4), 1.0f, 1e-4f);

    const std::vector<uint8_t> indexBytes =
        Contents(V_IndexBufferManager::GetIndexBuffer(m_Dome.GetIndexBuffer()), 2280 * 2);
    std::vector<uint16_t> indices(2280);
    std::memcpy(indices.data(), indexBytes.data(), indexBytes.size());
    EXPECT_EQ((std::vector<uint16_t>(indices.begin(), indices.begin() + 3)), (std::vector<uint16_t>{2, 0, 1}));
    EXPECT_EQ((std::vector<uint16_t>(indices.begin() + 117, indices.begin() + 120)), (std::vector<uint16_t>{1, 0, 40}))
        << "the last segment closes the ring";
    // Ring 1's last quad: a = 41, b = 1, j = 39.
    const size_t lastQuad = 120 + 39 * 6;
    EXPECT_EQ((std::vector<uint16_t>(indices.begin() + lastQuad, indices.begin() + lastQuad + 6)),
              (std::vector<uint16_t>{41, 40, 80, 41, 1, 40}));
    for (uint16_t index : indices)
        ASSERT_LT(index, 401u);

    // A colour change rewrites every vertex; a wrap change rebuilds the coordinates.
    m_Dome.SetSkyColor(V_Color(0xFF112233u));
    std::memcpy(&colour, DomeVertices().data() + 400 * 32 + 12, 4);
    EXPECT_EQ(colour, 0xFF112233u);
    m_Dome.SetTextureWrap(8.0f, 8.0f);
    const std::vector<uint8_t> rewrapped = DomeVertices();
    const float x = Float(rewrapped, quarter - 10 * 32);
    EXPECT_NEAR(Float(rewrapped, quarter - 10 * 32 + 16), std::asin(x) * 8.0f / 3.14159265f + 0.5f, 1e-4f);
}

TEST_F(SkyFixture, DomeScrollsWithTheWindAndBlendsByHumidity)
{
    ASSERT_TRUE(m_Dome.Create());
    m_Dome.m_WindSpeed = 100.0f;
    m_Dome.m_WindDirection = V_Vector(3.0f, 4.0f, 7.0f);
    m_Dome.Update(0);
    EXPECT_EQ(m_Dome.GetTextureOffsetU(), 0.0f);
    m_Dome.Update(2000);
    // Two seconds at 0.05 a second, along (0.6, 0.8).
    EXPECT_NEAR(m_Dome.GetTextureOffsetU(), -0.06f, 1e-6f);
    EXPECT_NEAR(m_Dome.GetTextureOffsetV(), -0.08f, 1e-6f);
    m_Dome.Update(2000);
    EXPECT_NEAR(m_Dome.GetTextureOffsetU(), -0.06f, 1e-6f) << "the same time moves nothing";
    m_Dome.m_WindDirection = V_Vector(0.0f, 0.0f, 5.0f);
    m_Dome.Update(9000);
    EXPECT_NEAR(m_Dome.GetTextureOffsetV(), -0.08f, 1e-6f) << "no wind across the ground";

    const struct
    {
        float humidity;
        float blend;
    } cases[] = {{150.0f, 1.0f}, {100.0f, 1.0f}, {50.0f, 0.5f}, {0.0f, 0.0f}, {-20.0f, 0.0f}};
    for (const auto& c : cases)
    {
        m_Dome.m_Humidity = c.humidity;
        EXPECT_EQ(m_Dome.GetBlend(), c.blend) << c.humidity;
    }
}

TEST_F(SkyFixture, DomeFramePutsTheSkyAboveTheRimAndSurvivesADeviceReset)
{
    ASSERT_TRUE(m_Dome.Create());
    m_Dome.SetBaseSkyTexture(kBlueSkyID);
    m_Dome.SetCloudySkyTexture(kCloudyID);
    m_Dome.m_Humidity = 0.0f;
    const std::vector<DWORD> clear = DrawSky(V_Vector(0.0f, 1.0f, 0.0f), "sky-dome-clear");
    EXPECT_EQ(At(clear, m_Width / 2, m_Height / 4), kBlueSkyColour);
    EXPECT_EQ(At(clear, m_Width / 2, m_Height / 2), kBlueSkyColour) << "the horizon is under the dome";
    EXPECT_EQ(At(clear, m_Width / 2, m_Height - 2), kClearColour) << "below the rim, 0.5 under the eye";

    m_Dome.m_Humidity = 100.0f;
    const std::vector<DWORD> cloudy = DrawSky(V_Vector(0.0f, 1.0f, 0.0f), "sky-dome-cloudy");
    EXPECT_EQ(At(cloudy, m_Width / 2, m_Height / 4), kCloudyColour);
    m_Dome.m_Humidity = 50.0f;
    const DWORD half = At(DrawSky(V_Vector(0.0f, 1.0f, 0.0f), "sky-dome-half"), m_Width / 2, m_Height / 4);
    for (int shift : {0, 8, 16})
    {
        const int mid = (int((kBlueSkyColour >> shift) & 0xFF) + int((kCloudyColour >> shift) & 0xFF)) / 2;
        EXPECT_NEAR(int((half >> shift) & 0xFF), mid, 3) << shift;
    }

    // A device reset empties the dynamic buffers; restoring the dome's objects gives the same frame.
    const std::vector<DWORD> before = DrawSky(V_Vector(1.0f, 1.0f, 0.5f), "sky-dome-before-reset");
    D3D9ForceDeviceLost(m_pDevice);
    ASSERT_TRUE(V_Rasterizer::RestoreLostDevice());
    ASSERT_TRUE(m_Dome.RestoreDeviceObjects());
    EXPECT_EQ(DrawSky(V_Vector(1.0f, 1.0f, 0.5f), "sky-dome-after-reset"), before);
}

TEST_F(SkyFixture, BoxGeometryKeepsTheTextureInsetAndTheOffsets)
{
    m_Box.SetEnabled(true);
    ASSERT_TRUE(m_Box.IsCreated());
    m_Box.SetFaceTextures(kFaceIDs[0], kFaceIDs[1], kFaceIDs[2], kFaceIDs[3], kFaceIDs[4], -1);
    m_Box.SetTextureOffset(0.0f, 0.0f);
    const std::vector<uint8_t> vertices =
        Contents(V_VertexBufferManager::GetVertexBuffer(m_Box.GetVertexBuffer()), 24 * SkyBox::kVertexSize);
    // Front face: (x0, y1, z1) at ±5, coordinates one texel in at the start and two at the end.
    EXPECT_EQ(Float(vertices, 0), -5.0f);
    EXPECT_EQ(Float(vertices, 4), 5.0f);
    EXPECT_EQ(Float(vertices, 8), 5.0f);
    EXPECT_FLOAT_EQ(Float(vertices, 16), 1.0f / 256.0f);
    EXPECT_FLOAT_EQ(Float(vertices, 3 * 24 + 16), 1.0f - 2.0f / 256.0f);
    EXPECT_FLOAT_EQ(Float(vertices, 3 * 24 + 20), 1.0f - 2.0f / 256.0f);
    // The untextured bottom face runs from 0 to 1; its first vertex is (x0, y1, z0).
    EXPECT_EQ(Float(vertices, 20 * 24 + 16), 0.0f);
    EXPECT_EQ(Float(vertices, 23 * 24 + 16), 1.0f);
    EXPECT_EQ(Float(vertices, 20 * 24 + 8), -5.0f);

    const std::vector<uint8_t> indexBytes =
        Contents(V_IndexBufferManager::GetIndexBuffer(m_Box.GetIndexBuffer()), 36 * 2);
    std::vector<uint16_t> indices(36);
    std::memcpy(indices.data(), indexBytes.data(), indexBytes.size());
    EXPECT_EQ((std::vector<uint16_t>(indices.begin() + 30, indices.end())),
              (std::vector<uint16_t>{20, 22, 21, 22, 23, 21}));

    const struct
    {
        V_Vector given;
        V_Vector kept;
    } percents[] = {{{1.4f, -0.2f, 0.5f}, {1.0f, 0.0f, 0.5f}}, {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}}};
    for (const auto& p : percents)
    {
        m_Box.SetOffsetPercent(p.given);
        EXPECT_EQ(m_Box.GetOffsetPercent().x, p.kept.x);
        EXPECT_EQ(m_Box.GetOffsetPercent().y, p.kept.y);
        EXPECT_EQ(m_Box.GetOffsetPercent().z, p.kept.z);
    }
    // At (0, 0, 0) the eye is the corner and the box reaches to 10.
    const std::vector<uint8_t> corner =
        Contents(V_VertexBufferManager::GetVertexBuffer(m_Box.GetVertexBuffer()), 24 * SkyBox::kVertexSize);
    EXPECT_EQ(Float(corner, 0), 0.0f);
    EXPECT_EQ(Float(corner, 4), 10.0f);
    EXPECT_EQ(Float(corner, 2 * 24 + 8), 0.0f);
}

TEST_F(SkyFixture, BoxFrameShowsEachFaceWhereItLooksAndSurvivesADeviceReset)
{
    m_Box.SetEnabled(true);
    m_Box.SetFaceTextures(kFaceIDs[0], kFaceIDs[1], kFaceIDs[2], kFaceIDs[3], kFaceIDs[4], kFaceIDs[5]);
    const struct
    {
        const char* name;
        V_Vector direction;
        uint32_t side;
    } views[] = {
        {"sky-box-front", {0.0f, 1.0f, 0.0f}, SKYBOX_SIDE_FRONT},
        {"sky-box-right", {1.0f, 0.0f, 0.0f}, SKYBOX_SIDE_RIGHT},
        {"sky-box-back", {0.0f, -1.0f, 0.0f}, SKYBOX_SIDE_BACK},
        {"sky-box-left", {-1.0f, 0.0f, 0.0f}, SKYBOX_SIDE_LEFT},
        {"sky-box-top", {0.0f, 0.01f, 1.0f}, SKYBOX_SIDE_TOP},
        {"sky-box-bottom", {0.0f, 0.01f, -1.0f}, SKYBOX_SIDE_BOTTOM},
    };
    for (const auto& v : views)
        EXPECT_EQ(At(DrawSky(v.direction, v.name), m_Width / 2, m_Height / 2), kFaceColours[v.side]) << v.name;
    // Looking up and ahead, the top shows above the front.
    const std::vector<DWORD> corner = DrawSky(V_Vector(0.0f, 1.0f, 1.0f), "sky-box-front-and-top");
    EXPECT_EQ(At(corner, m_Width / 2, 2), kFaceColours[SKYBOX_SIDE_TOP]);
    EXPECT_EQ(At(corner, m_Width / 2, m_Height - 2), kFaceColours[SKYBOX_SIDE_FRONT]);

    D3D9ForceDeviceLost(m_pDevice);
    ASSERT_TRUE(V_Rasterizer::RestoreLostDevice());
    m_Box.RestoreDeviceObjects();
    EXPECT_EQ(DrawSky(V_Vector(0.0f, 1.0f, 1.0f), "sky-box-after-reset"), corner);
}

TEST_F(SkyFixture, EnvironmentMapFacesCopyASquareSourceAndTheMeshReachesTheCentre)
{
    EXPECT_EQ(m_Envmap.GetNumVertices(), 450u);
    EXPECT_EQ(m_Envmap.GetNumIndices(), 2436u);
    m_Envmap.CreateBuffers();
    m_Envmap.CreateFromTexture(SkyDome::kDefaultSkyTextureID);
    ASSERT_EQ(m_Envmap.GetSideLength(), 256u);
    V_Texture* cube = V_TextureManager::GetTexture(m_Envmap.GetCubeMap());
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetType(), V_TEXTURE_TYPE_CUBE_MAP);
    V_Texture* sphere = V_TextureManager::GetTexture(m_Envmap.GetSphereMap());
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->GetWidth(), 256u);
    EXPECT_EQ(sphere->GetHeight(), 256u);
    for (uint32_t face = 0; face < 6; ++face)
    {
        V_LockedTexture locked;
        ASSERT_TRUE(cube->Lock(locked, static_cast<D3DCUBEMAP_FACES>(face), true, 0)) << face;
        for (uint32_t y : {0u, 1u, 100u, 255u})
        {
            for (uint32_t x : {0u, 7u, 255u})
            {
                DWORD pixel = 0;
                std::memcpy(&pixel, static_cast<const uint8_t*>(locked.m_pPixels) + y * locked.m_Pitch + 4 * x, 4);
                EXPECT_EQ(pixel & 0xFFFFFF, (y << 8) + x) << face << ": " << x << ", " << y;
            }
        }
        cube->Unlock(static_cast<D3DCUBEMAP_FACES>(face), 0);
    }

    // The last row maps to the sphere map's centre.
    const std::vector<uint8_t> vertices =
        Contents(V_VertexBufferManager::GetVertexBuffer(m_Envmap.GetVertexBuffer()), 450 * 24);
    const size_t last = (14 * 30 + 7) * 24;
    EXPECT_NEAR(Float(vertices, last + 0), 128.0f, 1e-3f);
    EXPECT_EQ(Float(vertices, last + 4), 0.0f);
    EXPECT_NEAR(Float(vertices, last + 8), 128.0f, 1e-3f);
    EXPECT_NEAR(Float(vertices, last + 12), 0.0f, 1e-5f);
    EXPECT_NEAR(Float(vertices, last + 16), 1.0f, 1e-5f);
    EXPECT_NEAR(Float(vertices, last + 20), -1.0f, 1e-5f);

    // A source that is not square is refused and leaves no textures.
    VorneTest::ExpectAssertion(u"NextPowerof2( width ) == width");
    m_Envmap.CreateFromTexture(kNotSquareID);
    EXPECT_EQ(m_Envmap.GetCubeMap(), nullptr);
    EXPECT_EQ(m_Envmap.GetSphereMap(), nullptr);
    m_Envmap.Reset();
    EXPECT_EQ(m_Envmap.GetVertexBuffer(), nullptr);
}

// The level's own environment map is emptied when the level shuts down and goes with the level.
TEST_F(SkyFixture, TheLevelsEnvironmentMapIsEmptiedByShutdownAndGoesWithTheLevel)
{
    const uint32_t textureBytes = V_TextureManager::GetMemorySize();
    const uint32_t vertexBytes = V_VertexBufferManager::GetMemorySize();
    {
        Level level;
        level.m_Envmap.CreateBuffers();
        level.m_Envmap.CreateFromTexture(SkyDome::kDefaultSkyTextureID);
        ASSERT_NE(level.m_Envmap.GetCubeMap(), nullptr);
        EXPECT_GT(V_TextureManager::GetMemorySize(), textureBytes);
        level.Shutdown();
        EXPECT_EQ(level.m_Envmap.GetCubeMap(), nullptr);
        EXPECT_EQ(level.m_Envmap.GetSphereMap(), nullptr);
        EXPECT_EQ(level.m_Envmap.GetVertexBuffer(), nullptr);
        EXPECT_EQ(level.m_Envmap.GetIndexBuffer(), nullptr);
        EXPECT_EQ(level.m_Envmap.GetSideLength(), 0u);
        EXPECT_EQ(V_TextureManager::GetMemorySize(), textureBytes);
        EXPECT_EQ(V_VertexBufferManager::GetMemorySize(), vertexBytes);

        level.m_Envmap.CreateBuffers();
        level.m_Envmap.CreateRenderTargets(64);
        ASSERT_NE(level.m_Envmap.GetCubeMap(), nullptr);
    }
    EXPECT_EQ(V_TextureManager::GetMemorySize(), textureBytes);
    EXPECT_EQ(V_VertexBufferManager::GetMemorySize(), vertexBytes);
}

TEST_F(SkyFixture, CloudMapGreysFollowHumidityThroughThePowerTable)
{
    ASSERT_TRUE(m_Clouds.Create(0.0f, 0.0f, 0.99f));
    V_Texture* final = V_TextureManager::GetTexture(m_Clouds.GetTexture());
    ASSERT_NE(final, nullptr);
    auto pixels = [&]()
    {
        V_LockedTexture locked;
        std::vector<DWORD> row(4);
        EXPECT_TRUE(final->Lock(locked, true, 0));
        std::memcpy(row.data(), locked.m_pPixels, 16);
        final->Unlock();
        return row;
    };
    auto grey = [](uint8_t red, float humidity)
    {
        const float lowered = std::fmin(std::fmax(float(red) - humidity * 255.0f, 0.0f), 255.0f);
        const float o = std::pow(0.99f, float(int(lowered)));
        const DWORD b = DWORD(96.0f + 159.0f * (1.0f - o));
        return 0xFF000000u + b * 0x010101u;
    };
    // A new map already holds the dry greys, before any update.
    for (uint32_t x = 0; x < 4; ++x)
        EXPECT_EQ(pixels()[x], grey(kCloudReds[x], 0.0f)) << "new map, red " << int(kCloudReds[x]);
    for (float humidity : {0.0f, 0.25f, 0.5f, 1.0f})
    {
        m_Clouds.Update(100, humidity, true);
        const std::vector<DWORD> row = pixels();
        for (uint32_t x = 0; x < 4; ++x)
            EXPECT_EQ(row[x], grey(kCloudReds[x], humidity)) << humidity << " red " << int(kCloudReds[x]);
    }
    EXPECT_EQ(pixels()[3], 0xFF606060u) << "humidity 1 gives grey 96 everywhere";
    m_Clouds.Update(200, 0.0f, true);
    EXPECT_EQ(pixels()[3], 0xFFF2F2F2u) << "red 255 at humidity 0 gives about 242";

    // Rebuilt on the first update after a rebuild only every sixth call, unless forced.
    m_Clouds.Update(300, 1.0f, false);
    for (int call = 0; call < 5; ++call)
    {
        EXPECT_EQ(pixels()[3], 0xFFF2F2F2u) << call;
        m_Clouds.Update(400, 1.0f, false);
    }
    EXPECT_EQ(pixels()[3], 0xFF606060u);

    EXPECT_TRUE(m_Clouds.SetEnabled(true)) << "the same value changes nothing";
    EXPECT_TRUE(m_Clouds.SetEnabled(false));
    EXPECT_EQ(pixels(), std::vector<DWORD>(4, 0xFFFFFFFFu)) << "switching off clears the clouds at once";
    m_Clouds.Update(500, 0.5f, true);
    EXPECT_EQ(pixels(), std::vector<DWORD>(4, 0xFFFFFFFFu)) << "disabled: opaque white";
    EXPECT_FALSE(m_Clouds.SetEnabled(true));
    EXPECT_EQ(pixels()[0], 0xFF606060u) << "switching on rebuilds at once";

    // A reset takes both copies of the dynamic texture; restoring gives back the same greys, not an empty map.
    const std::vector<DWORD> beforeReset = pixels();
    D3D9ForceDeviceLost(m_pDevice);
    ASSERT_TRUE(V_Rasterizer::RestoreLostDevice());
    m_Clouds.RestoreDeviceObjects();
    EXPECT_EQ(pixels(), beforeReset);
}

TEST_F(SkyFixture, EnvironmentMapDrawsTheSkyBoxIntoEveryFace)
{
    ASSERT_TRUE(m_Dome.Create());
    m_Dome.m_IsEnabled = false;
    ShowTheTestSkyBoxInTheEnvironmentMap(64);
    V_Rasterizer::SetViewMatrix(V_Vector(3.0f, 4.0f, 5.0f), V_Vector(3.0f, 9.0f, 5.0f), V_Vector(0.0f, 0.0f, 1.0f));
    m_Envmap.RenderSkyToCubeMap();

    // Each face shows the box face that lies in its direction.
    const uint32_t expected[6] = {SKYBOX_SIDE_RIGHT, SKYBOX_SIDE_LEFT, SKYBOX_SIDE_FRONT,
                                  SKYBOX_SIDE_BACK,  SKYBOX_SIDE_TOP,  SKYBOX_SIDE_BOTTOM};
    IDirect3DCubeTexture9* cube = V_TextureManager::GetTexture(m_Envmap.GetCubeMap())->GetDeviceCubeMap();
    ASSERT_NE(cube, nullptr);
    IDirect3DSurface9* copy = nullptr;
    ASSERT_EQ(m_pDevice->CreateOffscreenPlainSurface(64, 64, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    for (uint32_t face = 0; face < 6; ++face)
    {
        IDirect3DSurface9* surface = nullptr;
        ASSERT_EQ(cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), 0, &surface), D3D_OK);
        ASSERT_EQ(m_pDevice->GetRenderTargetData(surface, copy), D3D_OK);
        surface->Release();
        D3DLOCKED_RECT locked = {};
        ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        DWORD centre = 0;
        std::memcpy(&centre, static_cast<const uint8_t*>(locked.pBits) + 32 * locked.Pitch + 32 * 4, 4);
        VorneTest::SaveFramePng(("envmap-face-" + std::to_string(face)).c_str(), 64, 64,
                                static_cast<const uint8_t*>(locked.pBits), static_cast<size_t>(locked.Pitch));
        copy->UnlockRect();
        EXPECT_EQ(centre | 0xFF000000u, kFaceColours[expected[face]]) << face;
    }
    copy->Release();

    // The main view's eye, target and projection are given back.
    V_ViewingParameters after;
    V_Rasterizer::GetViewingParameters(after);
    EXPECT_EQ(after.m_Eye.x, 3.0f);
    EXPECT_EQ(after.m_Target.y, 9.0f);
    EXPECT_EQ(after.m_Projection.m_Near, 1.0f);
}

TEST_F(SkyFixture, EnvironmentMapIsDrawnAgainOnlyWhenTheSkyOrTheEyeChanged)
{
    ASSERT_TRUE(m_Dome.Create());
    m_Dome.m_WindSpeed = 50.0f;
    m_Dome.m_WindDirection = V_Vector(1.0f, 0.0f, 0.0f);
    m_Dome.Update(1000);
    ShowTheTestSkyBoxInTheEnvironmentMap(16);
    const auto look = [](float eyeX, float targetY)
    { V_Rasterizer::SetViewMatrix(V_Vector(eyeX, 4.0f, 5.0f), V_Vector(eyeX, targetY, 5.0f), V_Vector(0, 0, 1)); };
    look(3.0f, 9.0f);
    // The faces' pixels, to tell that a skipped drawing left what a full one would draw.
    const auto faces = [this] { return CubeFacePixels(16); };

    EXPECT_TRUE(m_Envmap.RenderSkyToCubeMapIfChanged()) << "a new cube map is drawn";
    EXPECT_FALSE(m_Envmap.RenderSkyToCubeMapIfChanged()) << "nothing changed";

    // Each change, and whether the sky must be drawn again for it.
    const struct
    {
        const char* what;
        std::function<void()> change;
        bool redraws;
    } kCases[] = {
        {"the same time again", [&] { m_Dome.Update(1000); }, false},
        {"the view turns about the same eye", [&] { look(3.0f, -9.0f); }, false},
        {"the eye moves", [&] { look(3.5f, -9.0f); }, true},
        {"the clouds move with time", [&] { m_Dome.Update(1500); }, true},
        {"the humidity", [&] { m_Dome.m_Humidity = 40.0f; }, true},
        {"the dome's colour", [&] { m_Dome.SetSkyColor(V_Color(0xFF808080u)); }, true},
        {"the dome's base texture", [&] { m_Dome.SetBaseSkyTexture(kBlueSkyID); }, true},
        {"the dome's cloudy texture", [&] { m_Dome.SetCloudySkyTexture(kCloudyID); }, true},
        {"the dome's texture wrap", [&] { m_Dome.SetTextureWrap(4.0f, 4.0f); }, true},
        {"the dome's angle and rings",
         [&]
         {
             m_Dome.m_DomeAngle = 60.0f;
             m_Dome.m_NumRings = 6;
             m_Dome.BuildGeometry();
         },
         true},
        {"the dome switched off", [&] { m_Dome.m_IsEnabled = false; }, true},
        {"the box's face textures",
         [&] { m_Box.SetFaceTextures(kFaceIDs[1], kFaceIDs[0], kFaceIDs[3], kFaceIDs[2], kFaceIDs[5], kFaceIDs[4]); },
         true},
        {"the box's colour", [&] { m_Box.SetSkyColor(V_Color(0xFF404040u)); }, true},
        {"the box's rotation", [&] { m_Box.m_Rotation = V_Quat(0.0f, 0.0f, 1.0f, 1.5707963f); }, true},
        {"the box's scale", [&] { m_Box.m_Scale = V_Vector(2.0f, 1.0f, 1.0f); }, true},
        {"the box's offsets", [&] { m_Box.SetOffsetPercent(V_Vector(0.2f, 0.5f, 0.5f)); }, true},
        {"the box's texture offset", [&] { m_Box.SetTextureOffset(0.5f, 0.5f); }, true},
        {"the box's texture wrap", [&] { m_Box.SetTextureWrap(2.0f, 2.0f); }, true},
        {"the box switched off", [&] { m_Box.SetEnabled(false); }, true},
        {"the box switched on", [&] { m_Box.SetEnabled(true); }, true},
        {"the dome switched on", [&] { m_Dome.m_IsEnabled = true; }, true},
        {"a device reset took the pixels",
         [&]
         {
             D3D9ForceDeviceLost(m_pDevice);
             ASSERT_TRUE(V_Rasterizer::RestoreLostDevice());
             m_Envmap.RestoreDeviceObjects();
         },
         true},
    };
    for (const auto& c : kCases)
    {
        c.change();
        const std::vector<DWORD> kept = faces();
        EXPECT_EQ(m_Envmap.RenderSkyToCubeMapIfChanged(), c.redraws) << c.what;
        EXPECT_FALSE(m_Envmap.RenderSkyToCubeMapIfChanged()) << c.what << ", again";
        // Whether drawn or kept, the faces are what a full drawing gives now.
        const std::vector<DWORD> shown = faces();
        ASSERT_EQ(shown.size(), 6u * 16 * 16) << c.what;
        if (!c.redraws)
            EXPECT_EQ(shown, kept) << c.what;
        m_Envmap.RenderSkyToCubeMap();
        EXPECT_EQ(faces(), shown) << c.what;
    }
}

TEST_F(SkyFixture, EnvironmentMapFacesLookTheSameWhateverFogThePreviousFrameLeft)
{
    ASSERT_TRUE(m_Dome.Create());
    ShowTheTestSkyBoxInTheEnvironmentMap(64);
    V_Rasterizer::SetViewMatrix(V_Vector(3.0f, 4.0f, 5.0f), V_Vector(3.0f, 9.0f, 5.0f), V_Vector(0.0f, 0.0f, 1.0f));
    // A thick grey fog: the sky would vanish in it.
    V_Rasterizer::SetFogMode(D3DFOG_LINEAR);
    V_Rasterizer::SetFogColor(V_Color(0xFF808080u));
    V_Rasterizer::SetFogDistances(0.0f, 0.01f);

    const struct
    {
        const char* frameEnded;
        bool fog;
    } kCases[] = {{"with fog off", false}, {"with fog on", true}};
    std::vector<DWORD> clear;
    for (const auto& c : kCases)
    {
        V_Rasterizer::EnableFog(c.fog);
        m_Envmap.RenderSkyToCubeMap();
        const std::vector<DWORD> faces = CubeFacePixels(64);
        ASSERT_EQ(faces.size(), 6u * 64 * 64) << c.frameEnded;
        VorneTest::SaveFramePng(c.fog ? "envmap-after-fog-on" : "envmap-after-fog-off", 64, 6 * 64,
                                reinterpret_cast<const uint8_t*>(faces.data()), 64 * 4);
        if (clear.empty())
            clear = faces;
        EXPECT_EQ(faces, clear) << "the faces after a frame that ended " << c.frameEnded;
        EXPECT_EQ(V_Rasterizer::EnableFog(c.fog), c.fog) << "the fog is given back";
    }
}
