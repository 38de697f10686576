#include "MedDocTestFixture.h"

#include "V_Standard/files/V_StringTable.h"
#include "editor/cameras/Editor_CameraBoundaryManager.h"
#include "editor/document/MedKeptRecords.h"
#include "game/Level.h"
#include "game/LevelCameraRecords.h"

#include <algorithm>
#include <iterator>
#include <vector>

using namespace MedTest;

namespace
{
class CameraBoundaries : public DocumentFixture
{
protected:
    Editor_CameraBoundaryManager& Manager() { return Doc().m_CameraBoundaryManager; }

    Editor_CameraBoundary* Add(const char16_t* name, uint32_t layer)
    {
        return Manager().AddBoundary(PathText(name), layer);
    }

    bool NameIsUsed(const char16_t* name)
    {
        uint32_t index = 0;
        return Doc().m_UsedNames.Find(PathText(name), index);
    }

    // The layer's default as both the flag and the manager's id say it.
    void ExpectDefault(uint32_t layer, const Editor_CameraBoundary* pExpected)
    {
        EXPECT_EQ(Manager().GetDefaultBoundaryID(layer), pExpected ? pExpected->GetID() : -1) << "layer " << layer;
        for (auto* hNode = Manager().GetBoundaries().GetHeadNode(); hNode; hNode = hNode->next)
            if (hNode->element->m_TerrainLayer == layer)
                EXPECT_EQ(hNode->element->m_IsDefault, hNode->element == pExpected)
                    << VorneTest::ToUtf8(hNode->element->m_Name.GetBuffer());
    }
};

void SetRect(Editor_CameraBoundary& boundary, float left, float top, float right, float bottom)
{
    boundary.m_CameraRect[CAMERA_BOUNDARY_LEFT] = left;
    boundary.m_CameraRect[CAMERA_BOUNDARY_TOP] = top;
    boundary.m_CameraRect[CAMERA_BOUNDARY_RIGHT] = right;
    boundary.m_CameraRect[CAMERA_BOUNDARY_BOTTOM] = bottom;
}
} // namespace

TEST_F(CameraBoundaries, AddingAndDeletingKeepEachLayersActiveDefaultAndSelectedBoundary)
{
    const uint32_t counter = Doc().m_NextGUID;
    Editor_CameraBoundary* pA = Add(u"A", 0);
    ASSERT_NE(pA, nullptr);
    EXPECT_EQ(pA->GetID(), static_cast<int32_t>(counter + 1));
    EXPECT_EQ(Doc().m_NextGUID, counter + 1);
    EXPECT_TRUE(NameIsUsed(u"A"));
    for (float edge : pA->m_CameraRect)
        EXPECT_EQ(edge, 0.0f);
    // The first of a layer is its default; every new one is active and selected.
    Editor_CameraBoundary* pB = Add(u"B", 0);
    Editor_CameraBoundary* pC = Add(u"C", 1);
    ExpectDefault(0, pA);
    ExpectDefault(1, pC);
    EXPECT_EQ(Manager().GetActiveBoundary(0), pB);
    EXPECT_EQ(Manager().GetActiveBoundary(1), pC);
    EXPECT_EQ(Manager().GetSelectedBoundary(), pC);

    // Deleting a boundary with no role changes no choice; an unknown id deletes nothing.
    Editor_CameraBoundary* pD = Add(u"D", 0);
    const int32_t idB = pB->GetID();
    Manager().DeleteBoundary(idB);
    Manager().DeleteBoundary(-5);
    EXPECT_EQ(Manager().FindBoundary(idB), nullptr);
    EXPECT_FALSE(NameIsUsed(u"B"));
    ExpectDefault(0, pA);
    EXPECT_EQ(Manager().GetActiveBoundary(0), pD);
    EXPECT_EQ(Manager().GetSelectedBoundary(), pD);
    EXPECT_EQ(Manager().GetBoundaries().GetSize(), 3u);

    // The deleted default hands over to the layer's first remaining boundary; a later default takes its flag.
    Manager().DeleteBoundary(pA->GetID());
    ExpectDefault(0, pD);
    Editor_CameraBoundary* pE = Add(u"E", 0);
    EXPECT_EQ(Manager().SetDefaultBoundary(pE->GetID()), pD);
    ExpectDefault(0, pE);

    // The last boundary of a layer is replaced by a new default one with a new id.
    const int32_t idC = pC->GetID();
    Manager().SetSelectedBoundary(pC);
    Manager().DeleteBoundary(idC);
    Editor_CameraBoundary* pReplacement = Manager().FindFirstInLayer(1);
    ASSERT_NE(pReplacement, nullptr);
    EXPECT_EQ(Text(pReplacement->m_Name), u"Default 1");
    EXPECT_GT(pReplacement->GetID(), pE->GetID());
    ExpectDefault(1, pReplacement);
    EXPECT_EQ(Manager().GetActiveBoundary(1), pReplacement);
    EXPECT_EQ(Manager().GetSelectedBoundary(), pReplacement);

    // The list stays in id order and every id is found by the halving search.
    std::vector<int32_t> ids;
    for (auto* hNode = Manager().GetBoundaries().GetHeadNode(); hNode; hNode = hNode->next)
        ids.push_back(hNode->element->GetID());
    for (size_t i = 1; i < ids.size(); ++i)
        EXPECT_LT(ids[i - 1], ids[i]);
    for (int32_t id : ids)
        EXPECT_NE(Manager().FindBoundary(id), nullptr) << id;

    // Deleting layer 1 leaves layer 0 alone.
    Manager().DeleteLayer(1);
    EXPECT_EQ(Manager().FindFirstInLayer(1), nullptr);
    EXPECT_EQ(Manager().GetActiveBoundary(1), nullptr);
    EXPECT_EQ(Manager().GetDefaultBoundaryID(1), -1);
    EXPECT_EQ(Manager().GetSelectedBoundary(), nullptr);
    EXPECT_FALSE(NameIsUsed(u"Default 1"));
    ExpectDefault(0, pE);
    EXPECT_EQ(Manager().GetActiveBoundary(0), pE);
}

TEST_F(CameraBoundaries, AnInvalidLayerIsRefused)
{
    Doc();
    VorneTest::ExpectAssertion(u"terrainLayer != V_TERRAIN_LAYER_INVALID");
    EXPECT_EQ(Add(u"A", V_TERRAIN_LAYER_INVALID), nullptr);
    VorneTest::ExpectAssertion(u"terrainLayer < MAX_TERRAIN_LEVELS_PER_MAP");
    EXPECT_EQ(Add(u"A", 2), nullptr);
    VorneTest::ExpectAssertion(u"pNewDefaultBoundary");
    EXPECT_EQ(Manager().SetDefaultBoundary(12345), nullptr);
    EXPECT_EQ(Manager().GetBoundaries().GetSize(), 0u);
}

TEST_F(CameraBoundaries, ExportStoresEveryBoundaryInTheFileOrderAndLeavesTheLevelsMiniMapAlone)
{
    Level& level = Doc().m_LevelSystem;
    // The level's mini-map rectangles and images are the mini map's: no export of boundaries touches them.
    level.SetMiniMapRectLeft(1, 9.0f);
    level.m_MiniMapImages[1][7] = 0x5A;
    V_StringTable empty;
    Doc().ExportCameraBoundariesToLevel(empty);
    EXPECT_EQ(level.m_NumCameraBoundaries, 0u);
    EXPECT_EQ(level.m_pCameraBoundaryData, nullptr);

    Editor_CameraBoundary* pA = Add(u"Alpha", 0);
    Editor_CameraBoundary* pB = Add(u"Beta", 0);
    Editor_CameraBoundary* pC = Add(u"Gamma", 1);
    SetRect(*pA, 1.0f, 2.0f, 3.0f, 4.0f);
    SetRect(*pB, 5.0f, 6.0f, 7.0f, 8.0f);
    SetRect(*pC, 10.0f, 20.0f, 30.0f, 40.0f);
    // Alpha is its layer's default, Beta the active one: the record's flag is the default's.
    Manager().SetActiveBoundary(pB);
    pC->m_StoredMiniMapImage.assign(CAMERA_BOUNDARY_IMAGE_SIZE, 0x33);
    V_StringTable table;
    Doc().BuildLevelStringTable(table);
    Doc().ExportCameraBoundariesToLevel(table);

    ASSERT_EQ(level.m_NumCameraBoundaries, 3u);
    ASSERT_NE(level.m_pCameraBoundaryData, nullptr);
    const struct
    {
        const Editor_CameraBoundary* boundary;
        float rect[4]; // left, right, top, bottom: the file's order
        uint8_t isDefault;
        uint8_t pixel;
    } expected[] = {
        {pA, {1.0f, 3.0f, 2.0f, 4.0f}, 1, 0},
        {pB, {5.0f, 7.0f, 6.0f, 8.0f}, 0, 0},
        {pC, {10.0f, 30.0f, 20.0f, 40.0f}, 1, 0x33},
    };
    for (uint32_t i = 0; i < 3; ++i)
    {
        const CameraBoundaryData& record = level.m_pCameraBoundaryData[i];
        const Editor_CameraBoundary& boundary = *expected[i].boundary;
        const V_String* pName = table.GetString(record.m_NameID);
        ASSERT_NE(pName, nullptr);
        EXPECT_EQ(Text(*pName), Text(boundary.m_Name));
        EXPECT_EQ(record.m_TerrainLayer, boundary.m_TerrainLayer);
        EXPECT_EQ(record.m_IsDefault, expected[i].isDefault) << i;
        EXPECT_TRUE(std::equal(record.m_CameraRect, record.m_CameraRect + 4, expected[i].rect)) << i;
        // A boundary made in the editor has no picture yet; a stored one keeps its own.
        EXPECT_EQ(std::count(record.m_MiniMapImage, record.m_MiniMapImage + CAMERA_BOUNDARY_IMAGE_SIZE,
                             expected[i].pixel),
                  static_cast<std::ptrdiff_t>(CAMERA_BOUNDARY_IMAGE_SIZE))
            << i;
    }
    EXPECT_EQ(level.m_MiniMapRects[0].x0, 0.0f);
    EXPECT_EQ(level.m_MiniMapRects[1].x0, 9.0f);
    EXPECT_EQ(level.m_MiniMapImages[1][7], 0x5A);
}

TEST_F(CameraBoundaries, ImportAddsTheStoredBoundariesWithTheirDefaultFlagsAndKeepsWhatItCannotPlace)
{
    Level& level = Doc().m_LevelSystem;
    V_Pool<V_String> names(4, 4);
    for (const char16_t* name : {u"Cliffs", u"Ridge", u"Taken", u"Valley"})
        names.Add(PathText(name), false);
    level.m_StringTable = names;
    uint32_t nameIDs[4] = {};
    for (uint32_t i = 0; i < 4; ++i)
        ASSERT_TRUE(level.m_StringTable.Find(names[i], nameIDs[i]));
    Add(u"Taken", 1);
    const uint32_t before = Manager().GetBoundaries().GetSize();

    struct Stored
    {
        uint32_t layer;
        uint8_t isDefault;
        uint32_t nameID;
    };
    const Stored stored[] = {
        {0, 0, nameIDs[0]}, // Cliffs: the first of layer 0, not its default
        {0, 1, nameIDs[1]}, // Ridge: layer 0's default, shown as its active boundary
        {1, 0, nameIDs[2]}, // Taken: the name is in use and doubles; layer 1 flags none and keeps its default
        {0, 0, nameIDs[3]}, // Valley: added after the flagged one, and still not active
        {0, 0, nameIDs[3]}, // Valley twice more: each takes a name of its own
        {0, 0, nameIDs[3]},
        {0, 0, 77},         // no such name: a fresh name of its kind
        {5, 1, nameIDs[0]}, // no such layer: kept as read
    };
    const uint32_t count = std::size(stored);
    level.m_pCameraBoundaryData = V_NewArray<CameraBoundaryData>(count, V_THIS_FILE, __LINE__);
    level.m_NumCameraBoundaries = count;
    for (uint32_t i = 0; i < count; ++i)
    {
        CameraBoundaryData& record = level.m_pCameraBoundaryData[i];
        record.m_TerrainLayer = stored[i].layer;
        record.m_IsDefault = stored[i].isDefault;
        record.m_NameID = stored[i].nameID;
        record.m_CameraRect[CAMERA_RECT_RIGHT] = static_cast<float>(i + 1);
        record.m_CameraRect[CAMERA_RECT_TOP] = static_cast<float>(i + 10);
        record.m_MiniMapImage[5] = static_cast<uint8_t>(i + 1);
    }
    Doc().ImportFromLevel();

    EXPECT_EQ(level.m_pCameraBoundaryData, nullptr);
    EXPECT_EQ(level.m_NumCameraBoundaries, 0u);
    ASSERT_EQ(Manager().GetBoundaries().GetSize(), before + 7);
    std::vector<std::u16string> imported;
    for (auto* hNode = Manager().GetBoundaries().GetHeadNode(); hNode; hNode = hNode->next)
        imported.push_back(Text(hNode->element->m_Name));
    const std::vector<std::u16string> expected = {u"Taken",  u"Cliffs",       u"Ridge",
                                                  u"TakenTaken", u"Valley", u"ValleyValley",
                                                  u"ValleyValleyValley", u"Camera Boundary 0"};
    EXPECT_EQ(imported, expected);
    Editor_CameraBoundary* pRidge = Manager().GetBoundaries().GetHeadNode()->next->next->element;
    EXPECT_EQ(pRidge->m_CameraRect[CAMERA_BOUNDARY_RIGHT], 2.0f);
    EXPECT_EQ(pRidge->m_CameraRect[CAMERA_BOUNDARY_TOP], 11.0f);
    ASSERT_EQ(pRidge->m_StoredMiniMapImage.size(), CAMERA_BOUNDARY_IMAGE_SIZE);
    EXPECT_EQ(pRidge->m_StoredMiniMapImage[5], 2);
    Editor_CameraBoundary* pTaken = Manager().GetBoundaries().GetHeadNode()->element;
    Editor_CameraBoundary* pCliffs = Manager().GetBoundaries().GetHeadNode()->next->element;
    EXPECT_EQ(Manager().GetActiveBoundary(0), pRidge);
    ExpectDefault(0, pRidge);
    EXPECT_NE(pCliffs, pRidge);
    EXPECT_EQ(Manager().GetActiveBoundary(1), pTaken);
    ExpectDefault(1, pTaken);
    const std::vector<MedKeptRecord<CameraBoundaryData>>& kept = Doc().m_KeptRecords.Get<CameraBoundaryData>();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].m_Record.m_TerrainLayer, 5u);
    ASSERT_EQ(kept[0].m_Names.size(), 1u);
    EXPECT_EQ(Text(kept[0].m_Names[0].m_Text), u"Cliffs");
}
