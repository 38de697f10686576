// The 3D frame of a level: a 256 × 256 terrain and 500 textured objects at 1024 × 768, drawn through the engine
// (terrain leaf nodes, the mesh drawer, the rasterizer, the device layer) and, as the yardstick, the same scene
// through plain GL calls in the same process. The GL rasterizer's thread count is fixed when its driver starts, so
// the executable runs itself once per count (LP_NUM_THREADS 8 and 2) unless the variable is already set; each run
// reports the reference's frame time over the engine's, from the medians of five repetitions of steady frames (each
// drawer draws a few frames before anything is measured).
// VORNE_FRAME_DUMP_DIR names a folder for both frames as PNG pictures and the engine's as raw pixels, for looking
// at them and for comparing the engine's frame before and after a change.
#include "sampledata/models/MeshFileWriter.h"
#include "v_modelsystem/data/V_ModelDataManagers.h"
#include "v_modelsystem/instance/V_Mesh.h"

#include "BenchRatioReporter.h"
#include "BenchThreadCounts.h"
#include "TestPng.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/materials/V_Material.h"
#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Rasterizer/scene/V_LightManager.h"
#include "V_Rasterizer/scene/V_MeshDrawer.h"
#include "V_Rasterizer/textures/V_Texture.h"
#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Standard/V_Standard.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_PathName.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainInitParams.h"
#include "V_Terrain/V_TerrainManager.h"
#include "V_Terrain/V_TerrainTextureCoordinateSet.h"
#include "d3d9/reference/GLReferenceScene.h"
#include "win32/Win32Path.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kWidth = 1024;
constexpr uint32_t kHeight = 768;
// With a grid resolution of 1 and the origin at zero, the ground covers 0 to 256 in x and y, the
// range ObjectWorld places its objects in.
constexpr float kTerrainTiles = 256.0f;
constexpr uint32_t kObjects = 500;
constexpr uint32_t kTerrainTextureSide = 256;
constexpr uint32_t kObjectTextureSide = 128;
constexpr uint32_t kClearColour = 0xFF405060u;
// Tiles of the terrain that one repeat of its texture covers.
constexpr uint32_t kTilesPerTexture = 8;
// A ball has 9 × 17 = 153 vertices and 8 × 16 × 2 = 256 triangles.
constexpr uint32_t kRings = 8;
constexpr uint32_t kSegments = 16;
constexpr uint32_t kWarmUpFrames = 3;

// Stands 70 units outside the terrain's edge at y = 0, halfway along x, and looks down across the
// ground.
const V_Vector kEye(128.0f, -70.0f, 150.0f);
const V_Vector kTarget(128.0f, 110.0f, 0.0f);
// Unit length, since 3 × 0.57735² is about 1, and pointing downwards as the direction in which the
// light travels. Both drawers get these same light values.
const float kSunDirection[3] = {0.57735f, 0.57735f, -0.57735f};
const float kSunColour[3] = {0.9f, 0.85f, 0.8f};
const float kAmbient[3] = {0.3f, 0.3f, 0.35f};

// Depends on the column and row alone, so the engine's terrain, the reference mesh and the objects
// standing on the ground agree without sharing a height map. The result stays within 15 of zero.
float Height(uint32_t column, uint32_t row)
{
    return std::sin(static_cast<float>(column) * 0.07f) * std::cos(static_cast<float>(row) * 0.05f) * 9.0f +
           std::sin(static_cast<float>(column + 2 * row) * 0.013f) * 6.0f;
}

uint32_t TerrainColour(uint32_t column, uint32_t row)
{
    // The shade lies between 180 and 239, so green reaches at most 254 and blue lies between 140
    // and 199. Column 0 of row 0 gives 0xFFB4C38C.
    const uint32_t shade = 180 + (column * 7 + row * 13) % 60;
    return 0xFF000000u | shade << 16 | std::min(255u, shade + 15) << 8 | (shade - 40);
}

// A texture's levels from the top one down to 1 × 1, each texel the mean of the four below it; A8R8G8B8.
std::vector<std::vector<uint32_t>> Levels(uint32_t side, uint32_t seed)
{
    // The side has to be a power of two for the halving below, and at least 8, because the pattern
    // divides by side / 8.
    std::vector<std::vector<uint32_t>> levels(1, std::vector<uint32_t>(static_cast<size_t>(side) * side));
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x)
        {
            // Noise from 0 to 47, fixed by position and seed, so each run draws the same picture.
            const uint32_t noise = (x * 73856093u ^ y * 19349663u ^ seed) % 48;
            // Makes a chequerboard of 8 × 8 fields; on a side of 256 each field is 32 texels wide.
            const bool stripe = ((x / (side / 8)) + (y / (side / 8))) % 2 == 0;
            // The largest values are 197, 217 and 186, so no channel spills into the next one when
            // they are packed.
            const uint32_t r = (stripe ? 150 : 90) + noise, g = (stripe ? 170 : 120) + noise, b = 60 + noise + seed % 80;
            levels[0][static_cast<size_t>(y) * side + x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    // Halving 1 gives 0, which ends the loop. A side of 256 yields nine levels, from 256 down to
    // 1.
    for (uint32_t s = side / 2; s >= 1; s /= 2)
    {
        // Valid only until the push_back below, which may move the vector's elements; it is
        // therefore taken anew for each level.
        const std::vector<uint32_t>& above = levels.back();
        std::vector<uint32_t> level(static_cast<size_t>(s) * s);
        for (uint32_t y = 0; y < s; ++y)
            for (uint32_t x = 0; x < s; ++x)
            {
                uint32_t sum[4] = {};
                for (uint32_t k = 0; k < 4; ++k)
                {
                    // k walks the 2 × 2 block: k % 2 is the column and k / 2 the row. The level
                    // above is 2 * s texels wide.
                    const uint32_t texel = above[static_cast<size_t>(2 * y + k / 2) * (2 * s) + 2 * x + k % 2];
                    for (uint32_t c = 0; c < 4; ++c)
                        sum[c] += texel >> (8 * c) & 0xFF;
                }
                uint32_t texel = 0;
                // Each channel is averaged by itself and rounded down, so sums such as 4 × 255 =
                // 1020 never carry into a neighbouring channel.
                for (uint32_t c = 0; c < 4; ++c)
                    texel |= (sum[c] / 4) << (8 * c);
                level[static_cast<size_t>(y) * s + x] = texel;
            }
        levels.push_back(std::move(level));
    }
    return levels;
}

HVTEXTURE EngineTexture(const std::vector<std::vector<uint32_t>>& levels, uint32_t side)
{
    const HVTEXTURE hTexture = V_TextureManager::CreateTexture(side, side, D3DFMT_A8R8G8B8, false,
                                                               static_cast<uint32_t>(levels.size()));
    V_Texture* pTexture = V_TextureManager::GetTexture(hTexture);
    if (pTexture == nullptr)
        return V_INVALID_HANDLE;
    // Stops at the smaller of the two level counts, so neither the texture nor the vector is
    // indexed past its end.
    for (uint32_t level = 0; level < pTexture->GetLevelCount() && level < levels.size(); ++level)
    {
        V_LockedTexture locked;
        if (!pTexture->Lock(locked, false, level))
            return V_INVALID_HANDLE;
        // Copied row by row because the pitch may be larger than the width in bytes. The source
        // rows are stepped by the locked width, which therefore has to equal the side of that
        // level.
        for (uint32_t y = 0; y < locked.m_Height; ++y)
            std::copy_n(&levels[level][static_cast<size_t>(y) * locked.m_Width], locked.m_Width,
                        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.m_pPixels) + y * locked.m_Pitch));
        pTexture->Unlock();
    }
    return hTexture;
}

void LinearFilters(V_Material& material)
{
    // The terrain's and the objects' materials both come through here, so both sample stage 0 with
    // trilinear filtering.
    material.SetMinFilter(0, D3DTEXF_LINEAR);
    material.SetMagFilter(0, D3DTEXF_LINEAR);
    material.SetMipFilter(0, D3DTEXF_LINEAR);
}

// A ball of kRings × kSegments quads, front faces counter-clockwise seen from outside as the engine's are, with normals and a 0..1 texture
// square over it.
struct Ball
{
    std::vector<GLReferenceVertex> vertices;
    std::vector<uint32_t> indices;

    // Rings run from the top pole to the bottom one. Each ring has one vertex more than it has
    // segments: the last repeats the first position with its own u, so the texture does not run
    // backwards across the seam.
    Ball()
    {
        for (uint32_t ring = 0; ring <= kRings; ++ring)
            for (uint32_t segment = 0; segment <= kSegments; ++segment)
            {
                const float theta = static_cast<float>(ring) / kRings * 3.14159265f;
                const float phi = static_cast<float>(segment) / kSegments * 6.28318531f;
                const float n[3] = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
                // z is flattened to 0.8 and raised by as much, so it runs from 0 to 1.6 and the
                // ball rests on its origin. The normals stay those of the round ball. u runs from
                // 0 to 2, so the texture goes round twice.
                GLReferenceVertex v = {{n[0], n[1], n[2] * 0.8f + 0.8f},
                                       {n[0], n[1], n[2]},
                                       0xFFFFFFFFu,
                                       {static_cast<float>(segment) / kSegments * 2.0f,
                                        static_cast<float>(ring) / kRings}};
                vertices.push_back(v);
            }
        for (uint32_t ring = 0; ring < kRings; ++ring)
            for (uint32_t segment = 0; segment < kSegments; ++segment)
            {
                // b is the vertex straight below a, 17 places on. Ring 1 and segment 2 give a = 19
                // and b = 36, so the triangles are 19, 36, 20 and 20, 36, 37. At the poles one
                // triangle of each pair has practically no area.
                const uint32_t a = ring * (kSegments + 1) + segment, b = a + kSegments + 1;
                indices.insert(indices.end(), {a, b, a + 1, a + 1, b, b + 1});
            }
    }

    // Writes the ball in the engine's mesh file form, so that the engine loads the same vertices
    // and indices the reference draws directly.
    std::vector<uint8_t> MeshFile() const
    {
        MeshFileWriter mesh;
        mesh.vertexTotal = static_cast<uint32_t>(vertices.size());
        mesh.dimensions = {2};
        MeshFilePrimitive primitive;
        for (uint32_t i = 0; i < vertices.size(); ++i)
        {
            const GLReferenceVertex& v = vertices[i];
            // The fourth value is 1 for a position and 0 for a normal, the usual homogeneous form
            // in which a translation moves points but not directions.
            mesh.pools.positions.insert(mesh.pools.positions.end(), {v.position[0], v.position[1], v.position[2], 1});
            mesh.pools.normals.insert(mesh.pools.normals.end(), {v.normal[0], v.normal[1], v.normal[2], 0});
            mesh.pools.sets[0].insert(mesh.pools.sets[0].end(), {v.uv[0], v.uv[1]});
            // The pools are filled in vertex order without sharing, so vertex i uses entry i in
            // each of these channels.
            for (uint32_t channel : {0u, 1u, 4u})
                mesh.vtp[channel].push_back(i);
        }
        for (uint32_t index : indices)
        {
            // The highest index is 152, so 16 bits are enough. A finer ball must stay below 65,536
            // vertices.
            mesh.faces.push_back(static_cast<uint16_t>(index));
            primitive.indices.push_back(static_cast<uint16_t>(index));
        }
        primitive.count = static_cast<uint32_t>(indices.size() / 3);
        mesh.primitives = {primitive};
        // Has to follow the loop that fills the vertex tables of these channels.
        for (uint32_t channel : {0u, 1u, 4u})
            mesh.DeriveRuns(channel);
        mesh.hasFaceData = true;
        return mesh.Build();
    }
};

// Where object n stands: a grid over the terrain with a little scatter, on the ground.
V_Matrix ObjectWorld(uint32_t n)
{
    // 25 columns by 20 rows make the 500 places, and x and y stay below 243, inside the terrain.
    // Object 26 stands at x = 8 + 9.6 + 2 = 19.6 and y = 8 + 12 + 6 = 26 with a scale of 2.5.
    const float x = 8.0f + static_cast<float>(n % 25) * 9.6f + static_cast<float>(n * 37 % 5);
    const float y = 8.0f + static_cast<float>(n / 25) * 12.0f + static_cast<float>(n * 53 % 7);
    const float scale = 1.5f + static_cast<float>(n % 3) * 0.5f;
    V_Matrix world;
    world.Scale(scale, scale, scale);
    // Takes the height at the grid corner found by dropping the fractions, not one interpolated
    // between corners, so on a slope a ball may sit slightly above or below the surface.
    world.SetTranslation(x, y, Height(static_cast<uint32_t>(x), static_cast<uint32_t>(y)));
    return world;
}

D3DMATRIX ToD3D(const V_Matrix& matrix)
{
    D3DMATRIX d3d;
    // Copies the 16 values in their order, without transposing them.
    std::copy_n(matrix.m, 16, &d3d.m[0][0]);
    return d3d;
}

// Holds one scene in two forms, for the engine and for the plain GL drawer. The engine's form is
// built first, because the reference takes its normals, view and projection from it.
class FrameScene
{
public:
    FrameScene()
    {
        // The software GL gives back and faults in its per-frame memory unless glibc keeps it.
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        // Lets up to 512 MB of freed memory at the top of the heap stay with the process. Both
        // settings precede the engine's start so that they already apply to its allocations.
        mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
        // Keeps libraries started later from finding an X11 or Wayland display through the
        // environment, so it has to happen before the device is made.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        // The clock value gives each process a folder of its own, since the executable runs once
        // per thread count.
        m_Folder = std::filesystem::temp_directory_path() /
                   ("frame-bench-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::filesystem::create_directories(m_Folder);
        // The reference is not attempted when the engine failed, as it reads m_pTerrain. The
        // benchmarks look at the stored result and skip themselves.
        m_Ready = BuildEngine() && BuildReference();
    }

    ~FrameScene()
    {
        // Users go before what they use: the meshes before the data manager they were loaded
        // through, that one before its drawer, and the rasterizer last of the engine's parts.
        for (V_Mesh& mesh : m_Meshes)
            mesh.Destroy();
        m_Meshes.clear();
        m_MeshData.Shutdown();
        m_Drawer.Kill();
        V_LightManager::DestroyLight(m_hSun);
        V_TerrainManager::Shutdown();
        V_TextureManager::Kill();
        V_Rasterizer::Kill();
        // The overload with an error code does not throw on a failed removal, and an exception
        // leaving a destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }

    bool IsReady() const { return m_Ready; }
    GLReferenceScene& Reference() { return m_Reference; }

    bool DrawEngineFrame()
    {
        if (!V_Rasterizer::BeginScene())
            return false;
        V_Rasterizer::SetClearColor(V_Color(kClearColour));
        V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
        // Visibility is worked out in each frame although the camera stands still, so its cost is
        // part of the measured time.
        m_pTerrain->UpdateVisibility();
        m_pTerrain->Draw();
        V_MeshDrawParams params;
        params.pMaterial = &m_ObjectMaterial;
        params.color = V_COLOR_WHITE;
        for (uint32_t n = 0; n < kObjects; ++n)
        {
            // The drawer gets the address of the matrix, not a copy, so m_ObjectWorlds must not
            // grow between here and the flush.
            params.pDrawMatrix = &m_ObjectWorlds[n];
            m_Meshes[n].Draw(params);
        }
        // Comes before EndScene so that whatever the drawer still holds is drawn within this
        // frame.
        m_Drawer.Flush();
        V_Rasterizer::EndScene();
        V_Rasterizer::PresentScene();
        // The frame counts as drawn only if this last call on the device succeeds too.
        return GLReferenceFinishDevice(V_Rasterizer::GetDirect3DDevice());
    }

    uint32_t TerrainDraws() const { return m_pTerrain->GetDrawCallCounter(); }

    // The first frames of each drawer compile the GL rasterizer's shaders and upload textures: hundreds of
    // milliseconds against a steady frame's tens. The benchmark library's warm-up ends with its first batch when that
    // batch alone is long, and the measured run can then be that one cold frame; these frames are drawn first.
    bool WarmUp()
    {
        for (uint32_t frame = 0; frame < kWarmUpFrames; ++frame)
            if (!DrawEngineFrame() || !m_Reference.DrawFrame(kClearColour))
                return false;
        return true;
    }

    // Both frames as pictures, and the engine's raw pixels for comparing before and after a change.
    void Dump(const char* folder)
    {
        UINT width = 0, height = 0;
        // A fresh frame is drawn first, because the pixels are then read from the device's render
        // target.
        DrawEngineFrame();
        const std::vector<uint32_t> engine = ReadEnginePixels(width, height);
        // The picture writer gets its folder through the environment, so this has to come before
        // the first SaveFramePng.
        setenv("VORNE_TEST_PNG_DIR", folder, 1);
        VorneTest::SaveFramePng("frame-engine", width, height, reinterpret_cast<const uint8_t*>(engine.data()),
                                static_cast<size_t>(width) * 4);
        // Bare pixels of four bytes each without a header: 1024 × 768 gives 3,145,728 bytes, so
        // two dumps can be compared byte by byte. The temporary stream closes the file at the end
        // of the statement.
        std::ofstream(std::filesystem::path(folder) / "frame-engine.raw", std::ios::binary)
            .write(reinterpret_cast<const char*>(engine.data()), static_cast<std::streamsize>(engine.size() * 4));
        m_Reference.DrawFrame(kClearColour);
        const std::vector<uint32_t> reference = m_Reference.ReadPixels();
        VorneTest::SaveFramePng("frame-reference", kWidth, kHeight,
                                reinterpret_cast<const uint8_t*>(reference.data()), kWidth * 4);
    }

private:
    bool BuildEngine()
    {
        V_Standard::Init();
        V_RasterizerInitParams params;
        params.m_Resolution = 4;
        params.m_FrameBufferFormat = D3DFMT_X8R8G8B8;
        params.m_ZBufferFormat = D3DFMT_D24S8;
        params.m_IsWindowed = true;
        params.m_WaitForVerticalSync = false;
        // The order matters: textures and terrain are set up on a running rasterizer, and the
        // first failure stops the rest.
        if (!V_Rasterizer::Init(params, reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5150))) ||
            !V_TextureManager::Init(16, 8, nullptr) || !V_TerrainManager::Init(1, V_TerrainArchives()))
            return false;
        // Kept as members because BuildReference hands the same texels to the other drawer. The
        // two seeds give the textures different noise and a different blue.
        m_TerrainLevels = Levels(kTerrainTextureSide, 7);
        m_ObjectLevels = Levels(kObjectTextureSide, 131);
        // BuildLight also sets the camera, so it has to run before BuildReference reads the
        // matrices.
        return BuildTerrain() && BuildObjects() && BuildLight();
    }

    bool BuildTerrain()
    {
        V_TerrainInitParams params;
        params.SetGridResolution(1.0f);
        params.SetWorldSize(kTerrainTiles, kTerrainTiles);
        params.m_Origin.Set(0.0f, 0.0f, 0.0f);
        params.SetNumTextureChannels(1);
        params.SetTextureChannelCommon(0, true);
        // Eight tiles per repeat over 256 tiles make 32 repeats each way. The reference divides
        // its columns and rows by the same constant.
        params.SetTextureChannelTiles(0, kTilesPerTexture, kTilesPerTexture);
        params.SetNumTextureCoordinateSets(1);
        params.SetNumTextureCoordinates(0, 2);
        params.SetTextureCoordinateSetTiles(0, kTilesPerTexture, kTilesPerTexture);
        params.SetNumTilesPerSubQuadTree(32, 32);
        params.SetNumTilesPerTerrainComposition(2, 2);
        params.m_MaxTilesAcrossPerLeafNode = params.m_MaxTilesDeepPerLeafNode = 2;
        params.m_NumActiveTextureCoordinateSets = 1;
        params.m_TerrainSetID = 0;
        m_pTerrain = V_TerrainManager::GetTerrainObject(V_TerrainManager::CreateTerrain(params));
        if (m_pTerrain == nullptr)
            return false;
        for (uint32_t row = 0; row < m_pTerrain->GetNumVertsDeep(); ++row)
            for (uint32_t column = 0; column < m_pTerrain->GetNumVertsAcross(); ++column)
            {
                m_pTerrain->SetVertexHeight(column, row, Height(column, row));
                m_pTerrain->SetDiffuseColor(column, row, V_Color(TerrainColour(column, row)));
            }
        // Follows the loop over the heights and colours, so that the surface and the static
        // buffers are made from the final values.
        m_pTerrain->RebuildSurface();
        m_pTerrain->FillStaticBuffers();
        m_pTerrain->SetStageTexCoordSet(0, 0, 0);
        V_TerrainCoordinateLookupData lookup;
        lookup.m_NumTilesAcrossTotalTexture = lookup.m_NumTilesDeepTotalTexture = kTilesPerTexture;
        V_TerrainCoordinateLookupInit init;
        init.m_NumTextureCoordinateSets = 1;
        // Points at a local variable, which is enough as long as the lookups are initialised and
        // updated before this function returns.
        init.m_pLookupDataStructs = &lookup;
        m_pTerrain->InitTextureCoordinateLookups(init);
        m_pTerrain->UpdateTextureCoordinateLookups();
        // Every pass draws with the third pass record's material.
        m_pTerrain->SetNumDrawPasses(3);
        V_Material* pMaterial = V_MaterialManager::GetMaterial(m_pTerrain->GetDrawPass(2));
        // Three passes were set only to reach the record at index 2. The frame itself is drawn
        // with one pass, to match the single terrain draw of the reference.
        m_pTerrain->SetNumDrawPasses(1);
        m_hTerrainTexture = EngineTexture(m_TerrainLevels, kTerrainTextureSide);
        if (pMaterial == nullptr || m_hTerrainTexture == V_INVALID_HANDLE)
            return false;
        pMaterial->SetSingleTexture(m_hTerrainTexture);
        // The diffuse and ambient colours come from the vertex, so the shades set above are lit
        // rather than replaced by a material colour.
        pMaterial->m_DiffuseSource = D3DMCS_COLOR1;
        pMaterial->m_AmbientSource = D3DMCS_COLOR1;
        LinearFilters(*pMaterial);
        return true;
    }

    bool BuildObjects()
    {
        constexpr DWORD layout = V_FVF_XYZ | V_FVF_NORMAL | V_FVF_DIFFUSE | D3DFVF_TEX1;
        m_Drawer.Init(layout, 512, false);
        // The manager keeps working with this drawer, so m_Drawer is initialised first and is torn
        // down after it in the destructor.
        m_MeshData.Init(&m_Drawer, 16);
        const std::vector<uint8_t> bytes = m_Ball.MeshFile();
        const std::filesystem::path file = m_Folder / "ball.vms";
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the first mesh is loaded from it.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        // The engine takes paths in Win32 form, so the native path is converted first.
        const V_PathName path(Win32FromNativePath(file.string()).c_str());
        m_hObjectTexture = EngineTexture(m_ObjectLevels, kObjectTextureSide);
        if (m_hObjectTexture == V_INVALID_HANDLE)
            return false;
        m_ObjectMaterial.SetSingleTexture(m_hObjectTexture);
        // The colour comes from the material here, unlike on the terrain. 0.9, 0.8 and 0.7 have to
        // stay equal to the colour BuildReference gives its ball draws.
        m_ObjectMaterial.m_DiffuseSource = D3DMCS_MATERIAL;
        m_ObjectMaterial.m_AmbientSource = D3DMCS_MATERIAL;
        m_ObjectMaterial.m_Diffuse = V_ColorFloat(0.9f, 0.8f, 0.7f, 1.0f);
        m_ObjectMaterial.m_Ambient = V_ColorFloat(0.9f, 0.8f, 0.7f, 1.0f);
        LinearFilters(m_ObjectMaterial);
        m_Meshes.resize(kObjects);
        for (uint32_t n = 0; n < kObjects; ++n)
        {
            // Each object is a mesh instance of its own, but all of them name the same file and
            // data manager.
            if (!m_Meshes[n].Init(path, &m_MeshData, nullptr, false))
                return false;
            m_ObjectWorlds.push_back(ObjectWorld(n));
        }
        return true;
    }

    bool BuildLight()
    {
        V_Rasterizer::SetProjectionMatrix(V_ProjectionParameters());
        // z points up, as in Height and ObjectWorld.
        V_Rasterizer::SetViewMatrix(kEye, kTarget, V_Vector(0, 0, 1));
        V_Rasterizer::EnableZBuffer(true);
        V_Rasterizer::EnableZWrites(true);
        V_Rasterizer::EnableLighting(true);
        // Packs the ambient colour into bytes, dropping fractions: 0.3 becomes 76 and 0.35 becomes
        // 89, so the value is 0xFF4C4C59. The reference gets the floats themselves, a difference
        // of less than one step in 255.
        V_Rasterizer::SetAmbientLightColor(V_Color(0xFF000000u | static_cast<uint32_t>(kAmbient[0] * 255) << 16 |
                                                   static_cast<uint32_t>(kAmbient[1] * 255) << 8 |
                                                   static_cast<uint32_t>(kAmbient[2] * 255)));
        V_Rasterizer::SetAmbientLightIntensity(1.0f);
        m_hSun = V_LightManager::CreateLight(V_LIGHT_TYPE_DIRECTIONAL);
        V_Light* pSun = V_LightManager::GetLight(m_hSun);
        if (pSun == nullptr)
            return false;
        pSun->SetDirection(V_Vector(kSunDirection[0], kSunDirection[1], kSunDirection[2]));
        pSun->SetDiffuse(kSunColour[0], kSunColour[1], kSunColour[2]);
        // A created light has to be activated as well, and the scene counts as built only if that
        // succeeds.
        return V_LightManager::ActivateLight(m_hSun);
    }

    // The same scene for the plain GL drawer: the terrain as one mesh, the ball once, both textures with the same
    // levels, the rasterizer's own view and projection.
    bool BuildReference()
    {
        if (!m_Reference.Create(kWidth, kHeight))
            return false;
        const uint32_t across = m_pTerrain->GetNumVertsAcross(), deep = m_pTerrain->GetNumVertsDeep();
        std::vector<GLReferenceVertex> vertices;
        std::vector<uint32_t> indices;
        for (uint32_t row = 0; row < deep; ++row)
            for (uint32_t column = 0; column < across; ++column)
            {
                V_Vector normal;
                // The normals are the engine's own, so that both drawers shade the slopes alike.
                m_pTerrain->GetVertexNormal(column, row, normal);
                const float u = static_cast<float>(column) / kTilesPerTexture;
                // v falls as the row grows. Column 8 gives u = 1 and row 8 gives v = -1, so the
                // texture has to repeat outside 0 to 1.
                const float v = -static_cast<float>(row) / kTilesPerTexture;
                vertices.push_back({{static_cast<float>(column), static_cast<float>(row), Height(column, row)},
                                    {normal.x, normal.y, normal.z},
                                    TerrainColour(column, row),
                                    {u, v}});
            }
        for (uint32_t row = 1; row < deep; ++row)
            for (uint32_t column = 1; column < across; ++column)
            {
                // a and b are neighbours in one row, c and d those above them in the next. Both
                // triangles share the diagonal from a to d and run counter-clockwise seen from
                // above.
                const uint32_t a = (row - 1) * across + column - 1, b = a + 1, c = a + across, d = c + 1;
                indices.insert(indices.end(), {a, d, c, a, b, d});
            }
        const uint32_t terrainMesh = m_Reference.AddMesh(vertices, indices);
        const uint32_t ballMesh = m_Reference.AddMesh(m_Ball.vertices, m_Ball.indices);
        // Only the top level is handed over, here and for the ball.
        const uint32_t terrainTexture =
            m_Reference.AddTexture(kTerrainTextureSide, kTerrainTextureSide, m_TerrainLevels[0].data());
        const uint32_t ballTexture =
            m_Reference.AddTexture(kObjectTextureSide, kObjectTextureSide, m_ObjectLevels[0].data());
        // The vertices are already in world coordinates and carry their own colours, so the draw
        // colour is white.
        m_Reference.AddDraw(terrainMesh, terrainTexture, ToD3D(V_Matrix()), {1.0f, 1.0f, 1.0f});
        // One draw per object, which makes 501 with the terrain. The ball's mesh and texture are
        // shared by all of them.
        for (const V_Matrix& world : m_ObjectWorlds)
            m_Reference.AddDraw(ballMesh, ballTexture, ToD3D(world), {0.9f, 0.8f, 0.7f});
        // Taken from the rasterizer rather than computed again, so both cameras agree exactly.
        m_Reference.SetCamera(ToD3D(V_Rasterizer::GetViewMatrix()), ToD3D(V_Rasterizer::GetProjectionMatrix()));
        m_Reference.SetLight(kSunDirection, kSunColour, kAmbient);
        return true;
    }

    std::vector<uint32_t> ReadEnginePixels(UINT& width, UINT& height)
    {
        IDirect3DDevice9* device = V_Rasterizer::GetDirect3DDevice();
        IDirect3DSurface9* target = nullptr;
        IDirect3DSurface9* copy = nullptr;
        std::vector<uint32_t> pixels;
        // On failure the result is empty, and width and height keep the caller's values.
        if (device->GetRenderTarget(0, &target) != D3D_OK)
            return pixels;
        D3DSURFACE_DESC desc = {};
        target->GetDesc(&desc);
        width = desc.Width;
        height = desc.Height;
        // A render target is not generally lockable, so its contents go to a system-memory surface
        // first. GetRenderTargetData asks for the same size and format on both sides.
        if (device->CreateOffscreenPlainSurface(width, height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr) ==
                D3D_OK &&
            device->GetRenderTargetData(target, copy) == D3D_OK)
        {
            D3DLOCKED_RECT locked = {};
            copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
            pixels.resize(static_cast<size_t>(width) * height);
            // Row by row, since the pitch may exceed the width in bytes. Reading uint32_t relies
            // on the four-byte frame buffer format chosen in BuildEngine.
            for (UINT y = 0; y < height; ++y)
                std::copy_n(reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) +
                                                              static_cast<size_t>(y) * locked.Pitch),
                            width, &pixels[static_cast<size_t>(y) * width]);
            copy->UnlockRect();
        }
        // Null when the surface could not be created. The target is released in either case,
        // because GetRenderTarget added a reference.
        if (copy != nullptr)
            copy->Release();
        target->Release();
        return pixels;
    }

    std::filesystem::path m_Folder;
    bool m_Ready = false;
    // Belongs to V_TerrainManager, which the destructor shuts down; it is not deleted here.
    V_Terrain* m_pTerrain = nullptr;
    std::vector<std::vector<uint32_t>> m_TerrainLevels;
    std::vector<std::vector<uint32_t>> m_ObjectLevels;
    HVTEXTURE m_hTerrainTexture = V_INVALID_HANDLE;
    HVTEXTURE m_hObjectTexture = V_INVALID_HANDLE;
    Ball m_Ball;
    V_MeshDrawer m_Drawer;
    V_MeshDataManager m_MeshData;
    std::vector<V_Mesh> m_Meshes;
    std::vector<V_Matrix> m_ObjectWorlds;
    V_Material m_ObjectMaterial;
    V_LightHandle m_hSun = V_INVALID_HANDLE;
    GLReferenceScene m_Reference;
};

FrameScene& Scene()
{
    // Built on the first call and then shared by both benchmarks. Being local to the function, it
    // does not start the GL driver before main has settled the thread count.
    static FrameScene scene;
    return scene;
}

bool Ready(benchmark::State& state, const FrameScene& scene)
{
    // Marks the benchmark as failed with a message, and the caller then returns without entering
    // its loop.
    if (!scene.IsReady())
        state.SkipWithError("the scene could not be made");
    return scene.IsReady();
}

void BM_EngineFrame(benchmark::State& state)
{
    FrameScene& scene = Scene();
    if (!Ready(state, scene))
        return;
    for (auto _ : state)
        if (!scene.DrawEngineFrame())
            state.SkipWithError("the frame was not drawn");
    // Read after the loop, so it does not add to the measured time.
    state.counters["terrain_draws"] = scene.TerrainDraws();
}
// Wall time is used because the GL rasterizer works in threads of its own, whose work the main
// thread's CPU time would miss.
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ReferenceFrame(benchmark::State& state)
{
    FrameScene& scene = Scene();
    if (!Ready(state, scene))
        return;
    for (auto _ : state)
        if (!scene.Reference().DrawFrame(kClearColour))
            state.SkipWithError("the frame was not drawn");
}
// The same settings as for the engine's frame, so that the ratio compares like with like.
BENCHMARK(BM_ReferenceFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    int exitCode = 0;
    // False means that this process is not one of the measuring runs, and it ends with the exit
    // code it was given. This has to come before the first Scene(), which starts the driver.
    if (!VorneBench::IsThreadCountRun(argc, argv, exitCode))
        return exitCode;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The scene is asked for only when the variable is set, and the pictures are made before
    // anything is measured.
    if (const char* folder = std::getenv("VORNE_FRAME_DUMP_DIR"); folder != nullptr && Scene().IsReady())
        Scene().Dump(folder);
    // Makes the scene if the dump has not done so, which also keeps its building out of the
    // measured time. Failed warm-up frames are only reported, and the benchmarks still run.
    if (Scene().IsReady() && !Scene().WarmUp())
        std::printf("the warm-up frames were not drawn\n");
    // The names have to match the two functions registered with BENCHMARK above.
    VorneBench::RatioReporter reporter("BM_EngineFrame", "BM_ReferenceFrame");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
