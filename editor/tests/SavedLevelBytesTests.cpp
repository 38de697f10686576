// A saved level is a function of the document alone. New draws each tile's alpha-blend variant from the document's
// generator, so two levels made alike are the same document only when the generator starts alike; then their files
// must be the same bytes, however many threads built and packed them.

#include "NewTerrainLevel.h"

#include "FileBytes.h"

#include "V_Standard/containers/V_BitArray.h"
#include "V_Standard/system/V_ParallelFor.h"
#include "V_Terrain/V_Terrain.h"
#include "game/Level.h"

#include <cmath>
#include <string>
#include <vector>

using namespace MedTest;

namespace
{
constexpr uint32_t kSavedLevelSeed = 20261217;
// Large enough that a layer's vertex block implodes in several segments.
constexpr uint32_t kSavedLevelTiles = 128;

float HillHeight(uint32_t column, uint32_t row, uint32_t layer)
{
    const float x = static_cast<float>(column), y = static_cast<float>(row);
    return std::sin(x * 0.09f + static_cast<float>(layer)) * std::cos(y * 0.07f) * 9.0f +
           std::sin((x + y) * 0.023f) * 14.0f;
}

struct DifferingBytes
{
    size_t count = 0;
    size_t first = 0;
    size_t last = 0;
};

DifferingBytes CompareBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    DifferingBytes d;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i])
        {
            if (d.count++ == 0)
                d.first = i;
            d.last = i;
        }
    return d;
}

class SavedLevelBytesTests : public NewTerrainLevel
{
protected:
    void SetUp() override
    {
        NewTerrainLevel::SetUp();
        MakeNewLevel(0, 1, -40.0f);
    }

    void TearDown() override
    {
        V_ParallelForThreadLimit() = 0;
        NewTerrainLevel::TearDown();
    }

    // A level of two layers of hills with painted impassable strips and two pathing categories with regions, made by
    // New with the document's generator seeded as given, then saved under the name.
    std::vector<uint8_t> MakeAndSave(uint32_t tiles, uint32_t seed, const std::u16string& name)
    {
        CMedDoc& doc = Doc();
        EXPECT_GE(doc.m_NumEditorPathingCategoryDatas, 2u);
        EditorPathingCategoryData* rows = doc.m_pEditorPathingCategoryData;
        rows[0].m_MaxSlope = 40.0f;
        rows[0].m_HasRegions = true;
        rows[0].m_MaxRegionSize = 16;
        rows[1].m_MaxSlope = 25.0f;
        rows[1].m_HasRegions = true;
        rows[1].m_MaxRegionSize = 0;
        doc.m_Random.Seed(seed);
        m_Dialog.m_Settings.m_MapWidth = m_Dialog.m_Settings.m_MapDepth = tiles;
        EXPECT_TRUE(doc.OnNewDocument());
        doc.m_LevelSystem.m_MapName = u"Bytes";
        for (uint32_t layer = 0; layer < V_TERRAIN_LAYER_TOTAL; ++layer)
        {
            V_Terrain* pTerrain = doc.m_LevelSystem.GetTerrain(layer);
            V_BitArray* pPainted = doc.m_LevelSystem.GetUserImpassabilityMap(layer, 1);
            EXPECT_NE(pTerrain, nullptr);
            EXPECT_NE(pPainted, nullptr);
            if (!pTerrain || !pPainted)
                return {};
            for (uint32_t row = 0; row < pTerrain->GetNumVertsDeep(); ++row)
                for (uint32_t column = 0; column < pTerrain->GetNumVertsAcross(); ++column)
                    pTerrain->SetVertexHeight(column, row, HillHeight(column, row, layer));
            pTerrain->RebuildSurface();
            for (uint32_t y = 0; y < tiles; ++y)
                if (y % 32 < 24)
                    pPainted->SetBit(y * tiles + tiles / 2 + layer * 10, false);
        }
        const std::u16string path = m_Data->Folder().Path(name);
        EXPECT_TRUE(doc.OnSaveDocument(path.c_str()));
        return VorneTest::FileBytes(path);
    }
};

// The vertex blocks, the passability and the regions are made on several threads; on one they must come out the same.
TEST_F(SavedLevelBytesTests, ALevelMadeAlikeSavesTheSameBytesOnOneThreadAndOnSeveral)
{
    V_ParallelForThreadLimit() = 1;
    const std::vector<uint8_t> oneThread = MakeAndSave(kSavedLevelTiles, kSavedLevelSeed, u"one.hvm");
    V_ParallelForThreadLimit() = 0;
    const std::vector<uint8_t> severalThreads = MakeAndSave(kSavedLevelTiles, kSavedLevelSeed, u"several.hvm");
    ASSERT_FALSE(oneThread.empty());
    ASSERT_EQ(oneThread.size(), severalThreads.size());
    const DifferingBytes d = CompareBytes(oneThread, severalThreads);
    EXPECT_EQ(d.count, 0u) << "bytes " << d.first << " to " << d.last << " differ";
}
} // namespace
