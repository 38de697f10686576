#include "game/Level.h"

#include "RecordFile.h"
#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Rasterizer/tests/V_RasterizerTestDevice.h"
#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/files/V_LittleEndian.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainManager.h"
#include "sampledata/common/LittleEndianBuffer.h"
#include "sampledata/level/SampleLevel.h"
#include "sampledata/terrain/HyperTerrainRecordWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

class LevelTerrainLayers : public V_RasterizerTest::RasterizerFixture
{
protected:
    void SetUp() override
    {
        RasterizerFixture::SetUp();
        ASSERT_TRUE(V_TerrainManager::Init(4, V_TerrainArchives()));
        ASSERT_TRUE(V_HyperTerrain2Manager::Init());
    }
    void TearDown() override
    {
        V_HyperTerrain2Manager::Shutdown();
        V_TerrainManager::Shutdown();
        RasterizerFixture::TearDown();
    }

    static bool LoadBytes(Level& level, const Bytes& bytes, size_t size)
    {
        level.ClearStorage();
        V_File file;
        return file.OpenMemoryBytes(bytes.data(), static_cast<uint32_t>(size), u"level.hvm") &&
               level.LoadFromFile(file);
    }

    // Reads a terrain-layers section; unread gets what the reader left of it.
    static bool LoadSection(Level& level, const Bytes& bytes, uint64_t& unread)
    {
        V_File file;
        if (!file.OpenMemoryBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), u"section.bin"))
            return false;
        const bool loaded = level.LoadTerrainLayers(file);
        V_GetRemainingBytes(file, unread);
        return loaded;
    }

    // The terrain block of a small terrain, as a layer record carries it.
    static Bytes TerrainBlock()
    {
        Level level;
        if (!SampleLevel::AddTerrainLayers(level, 1, 32.0f, 32.0f))
            return {};
        return VorneTest::Record([&](V_File& file) { return level.GetTerrain(V_TERRAIN_LAYER_TOP)->WriteToFile(file); });
    }

    // Gives the layer's terrain a hyper-terrain layer with two raised patches (origins on the patch grid, which
    // starts at world (0, 0)) and one flat patch, which is not written.
    static V_HyperTerrain2Layer* AddPatches(Level& level, uint32_t layer)
    {
        TerrainObjectStruct& terrain = level.m_TerrainObjects[layer];
        terrain.m_hHyperTerrainLayer = V_HyperTerrain2Manager::CreateLayer(terrain.m_pTerrainObject);
        terrain.m_pHyperTerrainLayer = V_HyperTerrain2Manager::GetLayer(terrain.m_hHyperTerrainLayer);
        V_HyperTerrain2Layer* pLayer = terrain.m_pHyperTerrainLayer;
        if (!pLayer)
            return nullptr;
        pLayer->CreatePatch(8.0f, 8.0f, 2, 0.0f, 3, 40, V_HYPER_TERRAIN_NO_TEXTURE)->element->AdjustHeight(9.0f, 9.5f, 1.5f);
        pLayer->CreatePatch(0.0f, 0.0f, 8, 0.0f, 4, 40, V_HYPER_TERRAIN_NO_TEXTURE)->element->SetHeight(1.0f, 1.0f, 9.0f);
        pLayer->CreatePatch(8.0f, 0.0f, 2, 0.0f, 5, 40, V_HYPER_TERRAIN_NO_TEXTURE);
        return pLayer;
    }

    // The hyper-terrain layer block of AddPatches over a 32 × 32 terrain.
    static Bytes HyperTerrainBlock()
    {
        Level level;
        if (!SampleLevel::AddTerrainLayers(level, 1, 32.0f, 32.0f) || !AddPatches(level, V_TERRAIN_LAYER_TOP))
            return {};
        return VorneTest::Record([&](V_File& file)
                                 { return level.m_TerrainObjects[V_TERRAIN_LAYER_TOP].m_pHyperTerrainLayer->Write(file); });
    }
};

Bytes Joined(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A first-generation record of an 8 × 8-tile grid with three vertices a tile edge and, in version 101, one
// visibility byte for each of its 4 × 4 texture tiles.
Bytes FirstGenerationRecord(uint32_t version)
{
    HyperTerrainRecordWriter writer;
    writer.version = version;
    writer.vertsPerTileEdge = 3;
    return writer.Build();
}

Bytes Rects()
{
    return Bytes(4 * 16, 0);
}
} // namespace

TEST_F(LevelTerrainLayers, OneAndTwoLayerLevelsSaveLoadAndSaveAgainByteForByte)
{
    for (const uint32_t numLayers : {1u, 2u})
    {
        SCOPED_TRACE(numLayers);
        Level original;
        SampleLevel::Fill(original);
        ASSERT_TRUE(SampleLevel::AddTerrainLayers(original, numLayers, 64.0f, 32.0f));
        for (uint32_t layer = 0; layer < numLayers; ++layer)
            ASSERT_TRUE(AddPatches(original, layer));
        const Bytes first = SampleLevel::SaveToBytes(original);
        ASSERT_FALSE(first.empty());
        // A save packs the layers' vertex blocks on threads beforehand; written in line they are the same bytes.
        EXPECT_EQ(VorneTest::Record([&](V_File& file) { return original.SaveToFile(file); }), first);

        Level loaded;
        ASSERT_TRUE(LoadBytes(loaded, first, first.size()));
        EXPECT_EQ(loaded.m_MapWidth, 64u);
        EXPECT_EQ(loaded.m_MapDepth, 32u);
        for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
        {
            const V_Terrain* pTerrain = loaded.GetTerrain(layer);
            ASSERT_EQ(pTerrain != nullptr, layer < numLayers);
            if (!pTerrain)
                continue;
            EXPECT_EQ(pTerrain->GetLayerIndex(), layer);
            EXPECT_EQ(loaded.m_TerrainObjects[layer].m_TerrainValue, 7 + layer);
            EXPECT_EQ(pTerrain->GetNumTilesAcross(), 64u);
            EXPECT_EQ(pTerrain->GetVertex(1000)->m_Height, original.GetTerrain(layer)->GetVertex(1000)->m_Height);
            ASSERT_TRUE(loaded.m_TerrainObjects[layer].m_pHyperTerrainLayer);
            EXPECT_EQ(loaded.m_TerrainObjects[layer].m_pHyperTerrainLayer->GetNumPatches(), 2u);
        }
        loaded.SetStringBuffer(loaded.m_StringTable);
        SampleLevel::TurnLightKeyFramesRound(loaded);
        EXPECT_EQ(SampleLevel::SaveToBytes(loaded), first);
    }
}

// Blocks packed ahead of a save are the save's when the ground is as they were packed; a vertex word written since
// (a height, a colour, a flag word) has its layer packed again, and the other layer keeps its block.
TEST_F(LevelTerrainLayers, BlocksPackedAheadAreTakenOnlyWhileTheGroundIsUnchanged)
{
    Level level;
    SampleLevel::Fill(level);
    ASSERT_TRUE(SampleLevel::AddTerrainLayers(level, 2, 64.0f, 32.0f));
    const Bytes plain = SampleLevel::SaveToBytes(level);
    ASSERT_FALSE(plain.empty());
    level.StartPackingTerrainVertexBlocks();
    EXPECT_EQ(SampleLevel::SaveToBytes(level), plain);

    const std::function<void(V_TerrainVertex&)> edits[] = {
        [](V_TerrainVertex& vertex) { vertex.m_Height += 0.5f; },
        [](V_TerrainVertex& vertex) { vertex.m_SpecularColor = V_Color(0x12345678u); },
        [](V_TerrainVertex& vertex) { vertex.m_ApplicationFlags ^= 0x00010000u; },
    };
    for (const auto& edit : edits)
    {
        level.StartPackingTerrainVertexBlocks();
        edit(*level.GetTerrain(V_TERRAIN_LAYER_BOTTOM)->GetVertex(1234));
        const Bytes ahead = SampleLevel::SaveToBytes(level);
        EXPECT_NE(ahead, plain);
        EXPECT_EQ(ahead, SampleLevel::SaveToBytes(level)) << "as a save that packed nothing ahead";
    }
    // Started and never saved: the level goes without waiting on anyone.
    level.StartPackingTerrainVertexBlocks();
}

// A save keeps the blocks it wrote: the next save of the same ground writes them again, and a vertex word written
// since has its layer packed anew, as a save that kept nothing packs it.
TEST_F(LevelTerrainLayers, BlocksOfTheLastSaveServeOnlyGroundThatDidNotChange)
{
    Level level;
    SampleLevel::Fill(level);
    ASSERT_TRUE(SampleLevel::AddTerrainLayers(level, 2, 64.0f, 32.0f));
    Bytes last = SampleLevel::SaveToBytes(level);
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(SampleLevel::SaveToBytes(level), last);
    level.StartPackingTerrainVertexBlocks();
    EXPECT_EQ(SampleLevel::SaveToBytes(level), last) << "packed ahead";

    const std::function<void(V_TerrainVertex&)> edits[] = {
        [](V_TerrainVertex& vertex) { vertex.m_Height += 0.5f; },
        [](V_TerrainVertex& vertex) { vertex.m_SpecularColor = V_Color(vertex.m_SpecularColor.GetPacked() + 0x01010101u); },
        [](V_TerrainVertex& vertex) { vertex.m_ApplicationFlags ^= 0x00010000u; },
    };
    // The ground changes with no packing ahead, before the blocks are packed ahead, or after them.
    enum class Ahead
    {
        None,
        AfterTheEdit,
        BeforeTheEdit
    };
    for (const Ahead ahead : {Ahead::None, Ahead::AfterTheEdit, Ahead::BeforeTheEdit})
        for (uint32_t layer = 0; layer < 2; ++layer)
            for (const auto& edit : edits)
            {
                if (ahead == Ahead::BeforeTheEdit)
                    level.StartPackingTerrainVertexBlocks();
                edit(*level.GetTerrain(layer)->GetVertex(1234));
                if (ahead == Ahead::AfterTheEdit)
                    level.StartPackingTerrainVertexBlocks();
                const Bytes edited = SampleLevel::SaveToBytes(level);
                EXPECT_NE(edited, last);
                EXPECT_EQ(edited, VorneTest::Record([&](V_File& file) { return level.SaveToFile(file); }))
                    << "as the ground packed in line";
                last = edited;
            }
}

TEST_F(LevelTerrainLayers, HyperTerrainPatchesGoThroughTheirLayer)
{
    Level original;
    ASSERT_TRUE(SampleLevel::AddTerrainLayers(original, 1, 32.0f, 32.0f));
    // Without a hyper-terrain layer the layer writes the empty block: version 1.0 and a count of 0.
    const Bytes empty = VorneTest::Record([&](V_File& file) { return original.SaveTerrainLayers(file); });
    ASSERT_TRUE(AddPatches(original, V_TERRAIN_LAYER_TOP));
    const Bytes section = VorneTest::Record([&](V_File& file) { return original.SaveTerrainLayers(file); });
    EXPECT_EQ(section.size() - empty.size(), HyperTerrainBlock().size() - 8);

    Level loaded;
    uint64_t unread = 1;
    ASSERT_TRUE(LoadSection(loaded, section, unread));
    EXPECT_EQ(unread, 0u);
    V_HyperTerrain2Layer* pLayer = loaded.m_TerrainObjects[V_TERRAIN_LAYER_TOP].m_pHyperTerrainLayer;
    ASSERT_TRUE(pLayer);
    EXPECT_EQ(pLayer->GetNumPatches(), 2u);
    EXPECT_EQ(pLayer->GetPatchTypeAt(9.0f, 9.5f), 3);
    EXPECT_FLOAT_EQ(pLayer->GetTargetHeight(9.0f, 9.5f),
                    loaded.GetTerrain(V_TERRAIN_LAYER_TOP)->GetHeightAt(9.0f, 9.5f) + 1.5f);
    EXPECT_FLOAT_EQ(pLayer->GetTargetHeight(1.0f, 1.0f), 9.0f);
    EXPECT_EQ(VorneTest::Record([&](V_File& file) { return loaded.SaveTerrainLayers(file); }), section);

    // The level gives its layers back with its terrains.
    EXPECT_EQ(V_HyperTerrain2Manager::GetNumLayersInUse(), 2u);
    loaded.Shutdown();
    EXPECT_EQ(V_HyperTerrain2Manager::GetNumLayersInUse(), 1u);
}

TEST_F(LevelTerrainLayers, OlderSubVersionsReadTheirHyperTerrainRecordsPast)
{
    const Bytes terrain = TerrainBlock();
    ASSERT_FALSE(terrain.empty());
    const Bytes noTerrain = {0, 1}; // the has-terrain flag 0, then the cloud flag
    struct Case
    {
        const char* name;
        uint32_t subVersion;
        Bytes hyperTerrain;
        bool loads;
        bool endsAfterHyperTerrain = false;
    };
    const Case cases[] = {
        {"first-generation record of version 101", 4, Joined({{1}, FirstGenerationRecord(101)}), true},
        {"first-generation record of version 100", 4, Joined({{1}, FirstGenerationRecord(100)}), true},
        {"no first-generation record", 4, {0}, true},
        {"patch block, no terrain value", 5, HyperTerrainBlock(), true},
        {"record of an unknown version", 4, Joined({{1}, FirstGenerationRecord(102)}), false},
        {"record cut short", 4, Joined({{1}, FirstGenerationRecord(101)}), false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LittleEndianBuffer head;
        head.AppendU32(c.subVersion);
        head.AppendU32(2);
        Bytes section = Joined({head.TakeBytes(), {1}, terrain, c.hyperTerrain, {1}, noTerrain, Rects()});
        if (c.endsAfterHyperTerrain)
            section.resize(section.size() - Rects().size() - noTerrain.size() - 1 - 2);
        Level level;
        uint64_t unread = 1;
        ASSERT_EQ(LoadSection(level, section, unread), c.loads);
        if (!c.loads)
            continue;
        EXPECT_EQ(unread, 0u);
        ASSERT_NE(level.GetTerrain(V_TERRAIN_LAYER_TOP), nullptr);
        EXPECT_EQ(level.GetTerrain(V_TERRAIN_LAYER_BOTTOM), nullptr);
        EXPECT_EQ(level.m_TerrainObjects[V_TERRAIN_LAYER_TOP].m_TerrainValue, V_MAX_ULONG);
        const V_HyperTerrain2Layer* pLayer = level.m_TerrainObjects[V_TERRAIN_LAYER_TOP].m_pHyperTerrainLayer;
        ASSERT_TRUE(pLayer);
        EXPECT_EQ(pLayer->GetNumPatches(), c.subVersion >= 5 ? 2u : 0u);
    }
}

TEST_F(LevelTerrainLayers, EveryCutOfALevelWithTerrainFailsAndGivesItsTerrainsBack)
{
    Level original;
    ASSERT_TRUE(SampleLevel::AddTerrainLayers(original, 2, 32.0f, 32.0f));
    ASSERT_TRUE(AddPatches(original, V_TERRAIN_LAYER_BOTTOM));
    const Bytes section = VorneTest::Record([&](V_File& file) { return original.SaveTerrainLayers(file); });
    Level loaded;
    for (size_t cut = 0; cut < section.size(); cut += (cut < 16 || section.size() - cut < 64) ? 1 : 151)
    {
        Bytes part(section.begin(), section.begin() + cut);
        uint64_t unread = 0;
        EXPECT_FALSE(LoadSection(loaded, part, unread)) << cut;
    }
    loaded.Shutdown();
    EXPECT_EQ(V_TerrainManager::GetNumTerrains(), 2u) << "the original's two";
    EXPECT_EQ(V_HyperTerrain2Manager::GetNumLayersInUse(), 1u) << "the original's one";
}

// A layer's vertex block explodes on a thread while the file is read on, and the terrains are built after the path
// data. A block that does not explode (its head fits, its stored bytes are damaged) fails the load once the whole
// file is read; the other layer is still built from its block, and no thread is left exploding.
TEST_F(LevelTerrainLayers, ADamagedVertexBlockFailsTheLoadAndLeavesNoThreadRunning)
{
    Level original;
    SampleLevel::Fill(original);
    // Layers of 128 × 128 tiles: blocks large enough to explode on a thread of their own.
    ASSERT_TRUE(SampleLevel::AddTerrainLayers(original, 2, 128.0f, 128.0f));
    const Bytes saved = SampleLevel::SaveToBytes(original);
    // The blocks, by their heads: the stored size, then the 20 bytes of each of 129 × 129 vertices.
    std::vector<size_t> blocks;
    for (size_t at = 0; at + 12 <= saved.size(); ++at)
        if (V_ReadU32(saved.data() + at + 4) == 129u * 129u * 20u && V_ReadU32(saved.data() + at) < saved.size() - at)
            blocks.push_back(at);
    ASSERT_EQ(blocks.size(), 2u);
    const auto threads = [] { return std::distance(std::filesystem::directory_iterator("/proc/self/task"), {}); };
    for (const uint32_t damaged : {V_TERRAIN_LAYER_TOP, V_TERRAIN_LAYER_BOTTOM})
    {
        SCOPED_TRACE(damaged);
        Bytes bytes = saved;
        const size_t at = blocks[damaged];
        bytes[at + 12 + V_ReadU32(saved.data() + at) / 2] ^= 0x5A;
        const auto threadsBefore = threads();
        Level loaded;
        EXPECT_FALSE(LoadBytes(loaded, bytes, bytes.size()));
        EXPECT_EQ(threads(), threadsBefore);
        const uint32_t whole = 1 - damaged;
        const V_Terrain* pTerrain = loaded.GetTerrain(whole);
        ASSERT_NE(pTerrain, nullptr);
        EXPECT_GT(pTerrain->GetNumSubQuadTrees(), 0u);
        EXPECT_EQ(pTerrain->GetVertex(500)->m_Height, original.GetTerrain(whole)->GetVertex(500)->m_Height);
        loaded.Shutdown();
        EXPECT_EQ(V_TerrainManager::GetNumTerrains(), 2u) << "the original's two";
    }
}

// The environment hands the layer's cloud texture and its drifting offsets to the hyper-terrain layer's material.
TEST_F(LevelTerrainLayers, CloudsReachTheHyperTerrainLayer)
{
    Level level;
    ASSERT_TRUE(SampleLevel::AddTerrainLayers(level, 1, 32.0f, 32.0f));
    V_HyperTerrain2Layer* pLayer = AddPatches(level, V_TERRAIN_LAYER_TOP);
    ASSERT_TRUE(pLayer);
    const V_Material& material = *V_MaterialManager::GetMaterial(pLayer->GetMaterial());
    V_PoolList<V_Texture>::Node clouds;
    level.m_AnimateEnvironment = 1;
    level.SetCloudTexture(V_TERRAIN_LAYER_TOP, &clouds);
    EXPECT_EQ(material.GetTexture(1), &clouds);

    EnvironmentObjectStruct& e = level.m_EnvironmentObjects[V_TERRAIN_LAYER_TOP];
    e.m_MinHumidity = 0.0f;
    e.m_MaxHumidity = 1.0f;
    e.m_MinWindSpeed = 0.0f;
    e.m_MaxWindSpeed = 100.0f;
    e.m_WindSpeed = 50.0f;
    e.m_WindDirection.Set(1.0f, 0.0f, 0.0f);
    e.m_UpdateInterval = 10;
    level.UpdateEnvironment(V_TERRAIN_LAYER_TOP, 100);
    const TerrainObjectStruct& terrain = level.m_TerrainObjects[V_TERRAIN_LAYER_TOP];
    EXPECT_FLOAT_EQ(terrain.m_CloudOffsetU, 0.999f);
    EXPECT_FLOAT_EQ(material.GetTexturePanU(1), terrain.m_CloudOffsetU);
    EXPECT_FLOAT_EQ(material.GetTexturePanV(1), terrain.m_CloudOffsetV);
}
