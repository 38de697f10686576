#pragma once
// A started rasterizer (headless device, material manager, buffer managers) with a texture manager over a small
// archive of textures and a terrain manager over an archive of one terrain set: what a terrain needs to be made,
// drawn into buffers, written and read.

#include "RecordFile.h"
#include "TerrainTestBuilders.h"
#include "TestFrame.h"
#include "TestPng.h"
#include "Win32TestFolder.h"
#include "sampledata/ark/ArkWriter.h"
#include "sampledata/common/LittleEndianBuffer.h"
#include "sampledata/textures/TextureFileWriter.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/buffers/V_IndexBuffer.h"
#include "V_Rasterizer/buffers/V_VertexBuffer.h"
#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Terrain/V_TerrainManager.h"
#include "V_Terrain/V_TerrainTextureCoordinateSet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace TerrainTest
{
// Texture resource identifiers of the test archive.
inline constexpr int32_t GRASS_TEXTURE = 0;
inline constexpr int32_t ROCK_TEXTURE = 1;
// The terrain set of the test archive and the composition types it gives.
inline constexpr uint32_t TERRAIN_SET = 0;

class TerrainDeviceFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        V_RasterizerInitParams params;
        params.m_Resolution = 2;
        params.m_IsWindowed = true;
        ASSERT_TRUE(V_Rasterizer::Init(params, reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5150))));

        ArkWriter textures;
        AddTerrainTextures(textures);
        m_hTextures = OpenArchive(textures, u"Textures.Ark");
        ASSERT_TRUE(V_TextureManager::Init(16, 8, m_hTextures));

        ArkWriter sets;
        sets.AddFile(u"Terrain\\Sets\\grassland.vts", TerrainSetFile(), false);
        V_TerrainArchives archives;
        archives.hTextureArchive = m_hTextures;
        archives.hTerrainSetArchive = m_hTerrainSets = OpenArchive(sets, u"TerrainSets.Ark");
        ASSERT_TRUE(V_TerrainManager::Init(2, archives));
    }

    void TearDown() override
    {
        V_TerrainManager::Shutdown();
        V_TextureManager::Kill();
        V_File::CloseArchive(m_hTerrainSets);
        V_File::CloseArchive(m_hTextures);
        V_Rasterizer::Kill();
    }

    // The grass and rock textures, resource identifiers GRASS_TEXTURE and ROCK_TEXTURE of an archive begun here.
    static void AddTerrainTextures(ArkWriter& textures)
    {
        for (uint8_t shade : {40, 200})
        {
            TgaFile tga;
            tga.m_Width = tga.m_Height = 2;
            tga.m_Body.assign(12, shade);
            const std::vector<uint8_t> bytes = tga.Build();
            textures.AddFile(shade == 40 ? u"Textures\\grass.tga" : u"Textures\\rock.tga",
                             std::string(bytes.begin(), bytes.end()), false);
        }
    }

    V_ArkHandle OpenArchive(const ArkWriter& writer, const char16_t* name)
    {
        const std::u16string path = m_Folder.Path(name);
        EXPECT_TRUE(writer.Write(path.c_str()));
        return V_File::OpenArchive(path.c_str(), false, false);
    }

    // Two composition types, keys 3 and 200, in the layout the terrain reads for older sections.
    static std::string TerrainSetFile()
    {
        LittleEndianBuffer out;
        out.AppendU32(1);
        out.AppendU32(2);
        out.AppendString(u"Grassland");
        out.AppendU32(2);
        for (const auto& [key, value] : {std::pair<uint8_t, uint32_t>{3, 300}, {200, 2000}})
        {
            out.AppendString(u"type");
            out.AppendU8(key);
            out.AppendString(u"effect");
            out.AppendU32(value);
            out.AppendU32(0xFF00FF00u);
        }
        const std::vector<uint8_t>& bytes = out.GetBytes();
        return std::string(bytes.begin(), bytes.end());
    }

    // The editor's parameters for a new terrain layer: three channels common to the entire terrain, twelve
    // coordinate sets, sub-quad-trees of 32 tiles, composition cells of 2, leaf nodes of at most 2, three active sets.
    static void DefaultParams(V_TerrainInitParams& params, float width, float depth)
    {
        params.SetGridResolution(1.0f);
        params.SetWorldSize(width, depth);
        params.m_Origin.Set(-16.0f, 8.0f, 3.0f);
        FillParams(params, {{2, 2, true}, {64, 64, true}, {2, 2, true}},
                   {{2, 2, true},
                    {2, 2, true},
                    {2, 2, true},
                    {2, 2, true},
                    {2, 2, true},
                    {2, 2, true},
                    {2, 2, true},
                    {2, 2, true},
                    {64, 64, false},
                    {64, 64, false},
                    {64, 64, false},
                    {64, 64, false}});
        params.SetNumTilesPerSubQuadTree(32, 32);
        params.SetNumTilesPerTerrainComposition(2, 2);
        params.m_MaxTilesAcrossPerLeafNode = params.m_MaxTilesDeepPerLeafNode = 2;
        params.m_NumActiveTextureCoordinateSets = 3;
        params.m_TerrainSetName = u"Grassland";
        params.m_TerrainSetID = TERRAIN_SET;
        params.AddCompositionType(3, 300);
        params.AddCompositionType(200, 2000);
    }

    // Pass 0 draws three stages from coordinate sets 8, 9 and 10 (sets of 64 tiles), their lookups made afresh.
    static void StreamSetsEightToTen(V_Terrain& terrain)
    {
        terrain.SetNumStages(0, 3);
        for (uint32_t stage = 0; stage < 3; ++stage)
            terrain.SetStageTexCoordSet(0, stage, 8 + stage);
        V_TerrainCoordinateLookupData lookups[12];
        for (V_TerrainCoordinateLookupData& data : lookups)
            data.m_NumTilesAcrossTotalTexture = data.m_NumTilesDeepTotalTexture = 64;
        V_TerrainCoordinateLookupInit init;
        init.m_NumTextureCoordinateSets = 12;
        init.m_pLookupDataStructs = lookups;
        terrain.InitTextureCoordinateLookups(init);
    }

    V_Terrain* CreateTerrain(float width = 64.0f, float depth = 64.0f)
    {
        V_TerrainInitParams params;
        DefaultParams(params, width, depth);
        return V_TerrainManager::GetTerrainObject(V_TerrainManager::CreateTerrain(params));
    }

    // A buffer's bytes as the last write left them.
    static std::vector<uint8_t> Contents(HVVERTEXBUFFER hBuffer)
    {
        V_VertexBuffer* pBuffer = V_VertexBufferManager::GetVertexBuffer(hBuffer);
        if (!pBuffer)
            return {};
        const uint8_t* pData = static_cast<const uint8_t*>(pBuffer->LockAll(D3DLOCK_READONLY));
        std::vector<uint8_t> bytes(pData, pData + size_t(pBuffer->GetNumVertices()) * pBuffer->GetStride());
        pBuffer->Unlock();
        return bytes;
    }
    static std::vector<uint16_t> Indices(HVINDEXBUFFER hBuffer)
    {
        V_IndexBuffer* pBuffer = V_IndexBufferManager::GetIndexBuffer(hBuffer);
        if (!pBuffer)
            return {};
        const uint16_t* pData = static_cast<const uint16_t*>(pBuffer->LockAll(D3DLOCK_READONLY));
        std::vector<uint16_t> indices(pData, pData + pBuffer->GetNumIndices());
        pBuffer->Unlock();
        return indices;
    }

    // The frame drawn by draw over black, kept as a picture when VORNE_TEST_PNG_DIR names a folder.
    template <typename Draw> static std::vector<DWORD> DrawnFrame(const char* name, Draw draw)
    {
        V_Rasterizer::SetClearColor(V_COLOR_BLACK);
        EXPECT_TRUE(V_Rasterizer::BeginScene());
        V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
        draw();
        V_Rasterizer::EndScene();
        UINT width = 0, height = 0;
        std::vector<DWORD> frame = VorneTest::FrameBufferPixels(V_Rasterizer::GetDirect3DDevice(), width, height);
        VorneTest::SaveFramePng(name, width, height, reinterpret_cast<const uint8_t*>(frame.data()),
                                static_cast<size_t>(width) * 4);
        return frame;
    }

    Win32TestFolder m_Folder;
    V_ArkHandle m_hTextures = nullptr;
    V_ArkHandle m_hTerrainSets = nullptr;
};
} // namespace TerrainTest
