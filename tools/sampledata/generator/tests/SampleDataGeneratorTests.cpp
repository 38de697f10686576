/*
 * Generates the sample data set into temporary folders and reads it back through the engine's own
 * loaders, from opening the database to drawing with the textures and effects. Each test writes
 * its own copy, so none depends on another's files. The two drawing tests start the rasterizer,
 * give its managers the open archives, render one frame, save it as a picture and check a few
 * pixels. They then take everything down in an order that keeps the archives open until their
 * readers are gone.
 */
#include "SampleDataGenerator.h"

#include "game/Level.h"
#include "V_Standard/files/V_FileFields.h"

#include "ScriptedMessageBoxes.h"
#include "V_Rasterizer/scene/V_LightManager.h"
#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/materials/V_ShaderEffectManager.h"
#include "V_Rasterizer/rut/V_SphereGeometry.h"
#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_RasterizerTestDevice.h"
#include "TestPng.h"
#include "V_Resource/V_ToolResource.h"
#include "V_Standard/files/V_Ark.h"
#include "V_Standard/files/V_PathName.h"
#include "Win32TestFolder.h"
#include "sampledata/effects/SampleShaderEffects.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>

TEST(SampleDataGenerator, WrittenDatabaseOpensAndNamesItsRows)
{
    Win32TestFolder folder;
    ASSERT_TRUE(SampleDataGenerator::Write(folder.Path(u"Data")));

    V_PathName pack;
    pack = folder.Path(u"Data\\Database\\ZYN.vrp").c_str();
    ASSERT_TRUE(V_ToolResource::Initialize(pack));
    const uint32_t materials = V_ToolResource::GetTableIndex(V_String(u"Materials"));
    ASSERT_NE(materials, V_MAX_ULONG);
    V_String name;
    // Row 0 has to be the terrain material because the row number is also the entry number in
    // Materials.Ark; a later test acquires entry 0 as the terrain.
    ASSERT_TRUE(V_ToolResource::GetEnumName(materials, 0, name));
    EXPECT_TRUE(name.IsEqual(V_String(u"MATERIAL_TERRAIN_DEFAULT")));
    V_ToolResource::Shutdown();

    for (const char16_t* name : SampleDataGenerator::kArchiveNames)
    {
        V_Ark ark;
        EXPECT_TRUE(ark.Open(folder.Path(u"Data\\Archives\\" + std::u16string(name) + u".Ark").c_str(), false, false))
            << VorneTest::ToUtf8(name);
    }
}

// The sample level is written beside the archives it names; its header and first records read back without the
// engine (the editor's tests open and save it whole).
TEST(SampleDataGenerator, TheSampleLevelIsWrittenBesideItsArchives)
{
    Win32TestFolder folder;
    ASSERT_TRUE(SampleDataGenerator::Write(folder.Path(u"Data")));
    ASSERT_TRUE(SampleDataGenerator::WriteSampleLevel(folder.Path(u"Data")));
    V_File file;
    ASSERT_TRUE(file.OpenForRead(folder.Path(u"Data\\Levels\\Sample.hvm").c_str()));
    uint32_t version = 0;
    // The version is read by hand, which leaves the file at the bytes LoadHeader starts from;
    // LoadMarkers in turn carries on where LoadHeader stopped. The calls can't be reordered.
    ASSERT_TRUE(V_ReadU32(file, version));
    EXPECT_EQ(version, Level::kFileVersion);
    Level level;
    ASSERT_TRUE(level.LoadHeader(file));
    ASSERT_TRUE(level.LoadMarkers(file));
    EXPECT_TRUE(level.m_MapName.IsEqual(V_String(u"Sample Valley")));
    EXPECT_EQ(level.m_NumMiniMaps, 2u);
    EXPECT_EQ(level.m_NumMarkers, 3u);
    // Written a second time over the first, it is the same file.
    const uint32_t size = V_File::GetFileSize(folder.Path(u"Data\\Levels\\Sample.hvm").c_str());
    // The file is closed before the second write, which puts its result under the same name.
    file.Close();
    ASSERT_TRUE(SampleDataGenerator::WriteSampleLevel(folder.Path(u"Data")));
    EXPECT_EQ(V_File::GetFileSize(folder.Path(u"Data\\Levels\\Sample.hvm").c_str()), size);
}

TEST(SampleDataGenerator, TexturesAndTheDefaultMaterialLoadFromTheirArchives)
{
    Win32TestFolder folder;
    ASSERT_TRUE(SampleDataGenerator::Write(folder.Path(u"Data")));
    // Clears the variables that point to a desktop session, so that the test doesn't depend on the
    // machine having a screen.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    V_RasterizerInitParams params;
    params.m_Resolution = 2;
    ASSERT_TRUE(V_Rasterizer::Init(params, reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5150))));
    const V_ArkHandle hTextures =
        V_File::OpenArchive(folder.Path(u"Data\\Archives\\Textures.Ark").c_str(), false, false);
    const V_ArkHandle hMaterials =
        V_File::OpenArchive(folder.Path(u"Data\\Archives\\Materials.Ark").c_str(), false, false);
    ASSERT_NE(hTextures, nullptr);
    ASSERT_NE(hMaterials, nullptr);
    // Both managers load on demand from the archives opened above, so these must stay open until
    // the managers are killed. The textures come first because materials use textures of their
    // own.
    V_TextureManager::Init(8, 4, hTextures);
    V_MaterialResourceManager::Initialize(2, 2, V_File::GetArchive(hMaterials));

    // The entries follow the Textures table: the star cube map, the sky, the clouds and the scorch mark.
    const HVTEXTURE hStars = V_TextureManager::LoadTexture(0);
    ASSERT_NE(hStars, nullptr);
    EXPECT_EQ(V_TextureManager::GetTexture(hStars)->GetType(), V_TEXTURE_TYPE_CUBE_MAP);
    const HVTEXTURE hSky = V_TextureManager::LoadTexture(1);
    ASSERT_NE(hSky, nullptr);
    EXPECT_EQ(V_TextureManager::GetTexture(hSky)->GetFormat(), D3DFMT_DXT1);
    // Seven levels are a full mip chain for a longest side of 64: 64, 32, 16, 8, 4, 2, 1.
    EXPECT_EQ(V_TextureManager::GetTexture(hSky)->GetLevelCount(), 7u);
    const HVTEXTURE hClouds = V_TextureManager::LoadTexture(2);
    ASSERT_NE(hClouds, nullptr);
    EXPECT_EQ(V_TextureManager::GetTexture(hClouds)->GetFormat(), D3DFMT_A8R8G8B8);
    const HVMATERIALRESOURCE hTerrain = V_MaterialResourceManager::Acquire(0);
    ASSERT_NE(hTerrain, nullptr);
    const HVMATERIALRESOURCE hScorch = V_MaterialResourceManager::Acquire(1);
    ASSERT_NE(hScorch, nullptr);
    const V_Material& scorch = V_MaterialResourceManager::GetElement(hScorch)->GetMaterial();
    // The scorch material is tied to its texture by archive position: 3 is the fourth entry.
    // Clamping below keeps the decal's opposite edge from bleeding in at its border.
    EXPECT_EQ(scorch.GetTextureResourceID(0), 3);
    EXPECT_EQ(scorch.m_Samplers[0].AddressU, DWORD(D3DTADDRESS_CLAMP));

    // The sky, the clouds over a dark ground and the scorch decal side by side, for a person to look at.
    const HVTEXTURE hScorchTexture = scorch.GetTexture(0);
    // The scorch texture is borrowed from its material, so it isn't among those released at the
    // end.
    const HVTEXTURE shown[3] = {hSky, hClouds, hScorchTexture};
    V_Rasterizer::EnableLighting(false);
    V_Rasterizer::EnableZBuffer(false);
    V_Rasterizer::SetClearColor(V_Color(0xFF203010u));
    V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET);
    ASSERT_TRUE(V_Rasterizer::BeginScene());
    for (int i = 0; i < 3; ++i)
    {
        struct Vertex
        {
            // The members follow the order Direct3D expects for the vertex format given below:
            // position with rhw, diffuse colour, then one pair of texture coordinates.
            float x, y, z, rhw;
            DWORD colour;
            float u, v;
        };
        // The quads start at 20, 225 and 430 and are 190 wide, which leaves 15 between them and
        // ends the last at 620.
        const float left = 20.0f + 205.0f * static_cast<float>(i);
        const float top = 140.0f;
        const float size = 190.0f;
        const Vertex quad[6] = {{left, top, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                {left, top + size, 0.5f, 1, 0xFFFFFFFF, 0, 1},
                                {left + size, top, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                                {left + size, top, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                                {left, top + size, 0.5f, 1, 0xFFFFFFFF, 0, 1},
                                {left + size, top + size, 0.5f, 1, 0xFFFFFFFF, 1, 1}};
        const HVVERTEXBUFFER hQuad = V_VertexBufferManager::CreateDynamicVertexBuffer(
            D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, sizeof(Vertex), 6, true);
        V_VertexBuffer* buffer = V_VertexBufferManager::GetVertexBuffer(hQuad);
        ASSERT_NE(buffer, nullptr);
        std::memcpy(buffer->LockAll(D3DLOCK_DISCARD), quad, sizeof(quad));
        buffer->Unlock();
        V_Material material;
        material.Initialize();
        material.SetSingleTexture(shown[i]);
        V_Rasterizer::SetMaterial(material);
        V_Rasterizer::DrawTriangleList(hQuad, 0, 2);
        V_VertexBufferManager::DestroyVertexBuffer(hQuad);
    }
    V_Rasterizer::EndScene();
    UINT width = 0;
    UINT height = 0;
    // Pixels lie row by row, so pixel (x, y) is at y * width + x. The centre check at (545, 235)
    // falls 115 pixels across and 95 down the scorch quad, which starts at (430, 140).
    const std::vector<DWORD> frame = V_RasterizerTest::FrameBufferPixels(V_Rasterizer::GetDirect3DDevice(), width, height);
    VorneTest::SaveFramePng("sample-textures", width, height, reinterpret_cast<const uint8_t*>(frame.data()),
                            static_cast<size_t>(width) * 4);
    // The scorch's centre is dark and opaque; its corner is transparent and shows the ground.
    EXPECT_LT(frame[static_cast<size_t>(235) * width + 545] & 0xFF, 0x30u);
    // Pixel (455, 145) is 25 across and 5 down from the quad's corner; the mask drops alpha before
    // the comparison with the clear colour.
    EXPECT_EQ(frame[static_cast<size_t>(145) * width + 455] & 0xFFFFFF, 0x203010u);
    // The last quad's material still names the scorch texture, so the default is put back before
    // the textures go.
    V_Rasterizer::SetDefaultMaterial();

    V_TextureManager::ReleaseTexture(hStars);
    V_TextureManager::ReleaseTexture(hSky);
    V_TextureManager::ReleaseTexture(hClouds);
    // The materials go before the manager whose textures they use, the archives after both
    // managers, and the device last.
    V_MaterialResourceManager::Kill();
    V_TextureManager::Kill();
    V_File::CloseArchive(hMaterials);
    V_File::CloseArchive(hTextures);
    V_Rasterizer::Kill();
}

namespace {
// Laid out for the vertex format SphereBuffer asks for: position, normal, colour and texture
// coordinates must keep this order.
struct SphereVertex {
  float x, y, z;
  float nx, ny, nz;
  DWORD colour;
  float u, v;
};

// A unit sphere as a triangle list, placed by the world matrix when drawn.
HVVERTEXBUFFER SphereBuffer(DWORD colour, uint32_t &triangles) {
  V_SphereGeometry::Init();
  const V_SPHERE_RESOLUTION resolution = 3;
  const V_Vector *points = V_SphereGeometry::GetVertices(resolution);
  const uint16_t *indices = V_SphereGeometry::GetIndices(resolution);
  const float *us = V_SphereGeometry::GetUs(resolution);
  const float *vs = V_SphereGeometry::GetVs(resolution);
  const uint32_t count = V_SphereGeometry::GetNumIndices(resolution);
  std::vector<SphereVertex> vertices;
  // The indices are flattened, since the sphere is drawn as a plain triangle list: each index
  // yields a vertex of its own, and shared points are repeated.
  for (uint32_t i = 0; i < count; ++i) {
    const uint16_t k = indices[i];
    const V_Vector &p = points[k];
    // On a unit sphere about the origin a point is its own normal. The factors enlarge the texture
    // coordinates, so the texture repeats more often over the sphere.
    vertices.push_back(
        {p.x, p.y, p.z, p.x, p.y, p.z, colour, us[k] * 4.0f, vs[k] * 2.0f});
  }
  triangles = count / 3;
  const HVVERTEXBUFFER hBuffer =
      V_VertexBufferManager::CreateDynamicVertexBuffer(
          D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1,
          sizeof(SphereVertex), count, true);
  V_VertexBuffer *buffer = V_VertexBufferManager::GetVertexBuffer(hBuffer);
  if (buffer != nullptr) {
    std::memcpy(buffer->LockAll(D3DLOCK_DISCARD), vertices.data(),
                vertices.size() * sizeof(SphereVertex));
    buffer->Unlock();
  }
  return hBuffer;
}
} // namespace

TEST(SampleDataGenerator,
     ShaderEffectsCompileFromTheirArchiveAndDrawLitTexturedAndFogged) {
  Win32TestFolder folder;
  ASSERT_TRUE(SampleDataGenerator::Write(folder.Path(u"Data")));
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  V_RasterizerInitParams params;
  params.m_Resolution = 2;
  ASSERT_TRUE(V_Rasterizer::Init(
      params, reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5150))));
  const V_ArkHandle hTextures = V_File::OpenArchive(
      folder.Path(u"Data\\Archives\\Textures.Ark").c_str(), false, false);
  const V_ArkHandle hEffects = V_File::OpenArchive(
      folder.Path(u"Data\\Archives\\ShaderEffects.Ark").c_str(), false, false);
  ASSERT_NE(hEffects, nullptr);
  V_TextureManager::Init(8, 4, hTextures);
  const uint32_t total =
      static_cast<uint32_t>(SampleShaderEffects::Effects().size());
  ASSERT_TRUE(V_ShaderEffectManager::Init(total, total,
                                          V_File::GetArchive(hEffects), 10));

  // Every effect compiles, its shared include found in the archive by name;
  // each has a shader technique.
  std::vector<HVSHADEREFFECT> effects;
  for (uint32_t id = 0; id < total; ++id) {
    effects.push_back(V_ShaderEffectManager::LoadShaderEffect(id));
    ASSERT_NE(effects.back(), nullptr) << id;
    EXPECT_EQ(V_ShaderEffectManager::GetShaderEffect(effects.back())
                  ->GetAvailableLOD(),
              9)
        << id;
  }
  // The hyper-terrain's vertices choose its shader technique.
  V_ShaderEffect &terrain = *V_ShaderEffectManager::GetShaderEffect(effects[4]);
  // UpdateTechnique has to come after the flags, since it chooses the technique from them.
  terrain.SetVertexFlags(978);
  terrain.UpdateTechnique();
  EXPECT_EQ(
      terrain.GetCurrentTechnique(),
      terrain.GetDirect3DEffect()->GetTechniqueByName("HyperTerrainShader"));

  // A lit textured sphere, a lit vertex-coloured one, and a far one in the fog,
  // for a person to look at.
  V_Rasterizer::SetClearColor(V_Color(0xFF304050u));
  V_Rasterizer::SetClearDepth(1.0f);
  V_Rasterizer::SetProjectionMatrix(V_ProjectionParameters());
  V_Rasterizer::SetViewMatrix(V_Vector(0, 0, 6), V_Vector(0, 0, 0),
                              V_Vector(0, 1, 0));
  V_Rasterizer::SetAmbientLightColor(V_Color(0xFF303030u));
  V_Rasterizer::EnableFog(true);
  // The same colour as the background, so that a fully fogged object can't be told from it.
  V_Rasterizer::SetFogColor(V_Color(0xFF304050u));
  // The eye is at z = 6, so the spheres at z = 0 lie before the fog's start at 8, while the one at
  // z = -22 is 28 away: (28 - 8) / (30 - 8) is about 0.91 of the way to full fog.
  V_Rasterizer::SetFogDistances(8.0f, 30.0f);
  const V_LightHandle hSun =
      V_LightManager::CreateLight(V_LIGHT_TYPE_DIRECTIONAL);
  // The light travels right, down and away from the eye, which is why the upper-left sides are the
  // bright ones.
  V_LightManager::GetLight(hSun)->SetDirection(V_Vector(1.0f, -1.0f, -1.0f));
  V_LightManager::GetLight(hSun)->SetDiffuse(1.0f, 0.95f, 0.8f);
  ASSERT_TRUE(V_LightManager::ActivateLight(hSun));
  const HVTEXTURE hClouds = V_TextureManager::LoadTexture(2);
  ASSERT_NE(hClouds, nullptr);
  uint32_t triangles = 0;
  const HVVERTEXBUFFER hSphere = SphereBuffer(0xFFFF8040u, triangles);
  V_Material material;
  material.Initialize();
  material.m_Diffuse = V_ColorFloat(1.0f, 1.0f, 1.0f, 1.0f);
  material.m_Ambient = V_ColorFloat(1.0f, 1.0f, 1.0f, 1.0f);
  material.SetSingleTexture(hClouds);
  V_ShaderEffectManager::EnableShaderEffects(true);
  ASSERT_TRUE(V_Rasterizer::BeginScene());
  V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
  V_Rasterizer::SetMaterial(material);
  // The effect number picks from the loaded effects: 0 for the left sphere, 1 for the right and
  // the far one. Mesh, colour and material are shared, so only effect and place differ.
  const struct {
    uint32_t effect;
    float x;
    float z;
  } spheres[] = {{0, -2.2f, 0.0f}, {1, 2.2f, 0.0f}, {1, 0.0f, -22.0f}};
  for (const auto &s : spheres) {
    V_Matrix world;
    world.SetTranslation(s.x, 0.0f, s.z);
    V_Rasterizer::SetWorldMatrix(world);
    V_ShaderEffectManager::SetCurrentShaderEffect(effects[s.effect]);
    V_Rasterizer::DrawTriangleList(hSphere, 0, triangles);
  }
  V_Rasterizer::EndScene();
  V_ShaderEffectManager::EnableShaderEffects(false);
  UINT width = 0;
  UINT height = 0;
  const std::vector<DWORD> frame = V_RasterizerTest::FrameBufferPixels(
      V_Rasterizer::GetDirect3DDevice(), width, height);
  VorneTest::SaveFramePng("sample-shader-effects", width, height,
                          reinterpret_cast<const uint8_t *>(frame.data()),
                          static_cast<size_t>(width) * 4);
  const auto at = [&](float fx, float fy) {
    // The row is cut to a whole number before it is multiplied by the width: at height 480, 0.42
    // gives 201.6 and so row 201. Multiplying first would land in the wrong column.
    return frame[static_cast<size_t>(fy * static_cast<float>(height)) * width +
                 static_cast<size_t>(fx * width)];
  };
  // The right sphere is lit from the upper left: its upper-left side is
  // brighter than its lower-right side.
  const DWORD lit = at(0.70f, 0.42f);
  const DWORD shaded = at(0.80f, 0.58f);
  // Red is compared because the vertex colour has it at 0xFF; the lit side must be more than 48
  // levels brighter, well beyond rounding.
  EXPECT_GT((lit >> 16) & 0xFF, ((shaded >> 16) & 0xFF) + 0x30)
      << std::hex << lit << " " << shaded;
  // The far sphere almost disappears in the fog.
  const DWORD far = at(0.5f, 0.5f);
  // Fog and background have red 0x30 and blue 0x50. A tolerance of 0x20 lets red run from 0x10 to
  // 0x50, far from the sphere's own 0xFF.
  EXPECT_NEAR(static_cast<int>((far >> 16) & 0xFF), 0x30, 0x20)
      << std::hex << far;
  EXPECT_NEAR(static_cast<int>(far & 0xFF), 0x50, 0x20) << std::hex << far;

  V_Rasterizer::SetDefaultMaterial();
  V_VertexBufferManager::DestroyVertexBuffer(hSphere);
  V_LightManager::DestroyLight(hSun);
  V_TextureManager::ReleaseTexture(hClouds);
  for (HVSHADEREFFECT hEffect : effects)
    V_ShaderEffectManager::ReleaseShaderEffect(hEffect);
  V_TextureManager::Kill();
  V_ShaderEffectManager::Kill();
  V_File::CloseArchive(hEffects);
  V_File::CloseArchive(hTextures);
  V_Rasterizer::Kill();
}
