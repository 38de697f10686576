#include "PlacedItemsFixture.h"

#include "NativeFiles.h"
#include "Win32TestFolder.h"
#include "win32/Win32Path.h"

#include "V_Standard/files/V_LogFile.h"
#include "v_decal/V_DecalManager.h"

#include <cmath>
#include <string>

using namespace MedTest;

namespace
{
// The sample Decals rows: the scorch ends 6 x 6 units, the spot shadow 2 x 2 and blends with the clouds.
constexpr uint32_t kScorchRow = 0;
constexpr uint32_t kSpotShadowRow = 1;
constexpr float kScorchSize = 6.0f;
constexpr float kHalfDiagonal = 0.70710677f;

// Ground of the top layer that rises half a unit with every column.
float SlopedGround(float column, float)
{
    return 0.5f * column;
}

class EditorDecals : public PlacedItemsFixture
{
protected:
    V_DecalManager& Pool() { return Doc().m_DecalManager; }

    // The engine works a decal's covered tiles and sizes out when it updates its decals.
    void UpdateEngineDecals() { Pool().UpdateDecals(1000); }
};

void ExpectHalfDims(const V_BBox& box, float x, float y, float z)
{
    EXPECT_NEAR(box.m_HalfDims.x, x, 1e-4f);
    EXPECT_NEAR(box.m_HalfDims.y, y, 1e-4f);
    EXPECT_NEAR(box.m_HalfDims.z, z, 1e-4f);
}
} // namespace

// The box is as wide as the scaled decal unturned, the square of its larger side's half diagonal once turned, and
// as high as the ground under the covered tiles plus 0.05 either way; its centre is the decal's own position.
TEST_F(EditorDecals, BoxCoversTheDecalAtAnyTurnAndTheGroundUnderIt)
{
    GiveGround(V_TERRAIN_LAYER_TOP, 16.0f, SlopedGround);
    Editor_Decal* pDecal = PlaceDecal(kScorchRow, 1, V_Vector(8, 8, 4));
    ASSERT_NE(pDecal, nullptr);
    pDecal->SetScale(V_Vector(2, 1, 1));
    V_Decal& engineDecal = *pDecal->GetActualDecal();

    // Before the engine has covered any tile the box is 0.05 high.
    V_BBox box;
    ASSERT_TRUE(pDecal->GetBoundingBox(box));
    ExpectHalfDims(box, 0.0f, 0.0f, 0.05f);

    UpdateEngineDecals();
    const float a = 2.0f * kScorchSize;
    const float b = kScorchSize;
    // The covered tiles are a square of the larger side, columns 2 to 14; columns 2 to 13 are sampled (the far
    // column of the covered tiles is not), each 0.01 above the ground.
    const float halfHeight = (0.5f * 13 - 0.5f * 2) * 0.5f + 0.05f;
    const struct
    {
        const char* what;
        float engineRotation;
        float halfX, halfY;
    } cases[] = {
        {"unturned", 0.0f, a * 0.5f, b * 0.5f},
        {"a quarter turn", 1.5707964f, a * kHalfDiagonal, a * kHalfDiagonal},
        {"a little", 0.01f, a * kHalfDiagonal, a * kHalfDiagonal},
        {"a whole turn exactly", 6.2831855f, a * 0.5f, b * 0.5f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        engineDecal.SetRotation(c.engineRotation);
        ASSERT_TRUE(pDecal->GetBoundingBox(box));
        ExpectHalfDims(box, c.halfX, c.halfY, halfHeight);
        EXPECT_EQ(box.m_Centre.x, 8.0f);
        EXPECT_EQ(box.m_Centre.y, 8.0f);
        EXPECT_EQ(box.m_Centre.z, 4.0f);
        EXPECT_EQ(box.m_Rotation.w, 1.0f);
    }
}

TEST_F(EditorDecals, PropertiesReachTheEngineDecalAndOpacityIsClampedThereOnly)
{
    GiveFlatGround();
    Editor_Decal* pDecal = PlaceDecal(kScorchRow, 1, V_Vector(8, 8, kMarkupGround));
    ASSERT_NE(pDecal, nullptr);
    const V_Decal& engineDecal = *pDecal->GetActualDecal();
    // A new decal takes its row's alpha (0.8) as its opacity.
    EXPECT_FLOAT_EQ(pDecal->GetOpacity(), 0.8f);

    const struct
    {
        float opacity;
        float engineAlpha;
    } opacities[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.4f, 0.4f}, {1.0f, 1.0f}};
    for (const auto& c : opacities)
    {
        pDecal->SetOpacity(c.opacity);
        EXPECT_EQ(pDecal->GetOpacity(), c.opacity);
        EXPECT_FLOAT_EQ(engineDecal.m_Alpha, c.engineAlpha) << c.opacity;
    }

    // Only the turn about the vertical axis reaches the engine decal.
    pDecal->SetRotationAngles(10, 20, 30);
    float x = 0, y = 0, z = 0;
    pDecal->GetRotationAngles(x, y, z);
    EXPECT_EQ(x, 10.0f);
    EXPECT_EQ(y, 20.0f);
    EXPECT_EQ(z, 30.0f);
    EXPECT_EQ(engineDecal.m_Rotation, 30.0f * 0.017453292f);
    pDecal->SetPriority(7);
    EXPECT_EQ(engineDecal.m_Priority, 7);

    // A copy shows the same engine decal: changing its opacity changes what the decal shows. The additive flag
    // stays each decal's own.
    pDecal->SetAdditive(true);
    Editor_Decal copy;
    copy.CopyFrom(*pDecal);
    EXPECT_EQ(copy.GetEngineDecal(), pDecal->GetEngineDecal());
    EXPECT_FALSE(copy.IsAdditive());
    copy.SetOpacity(0.25f);
    EXPECT_FLOAT_EQ(engineDecal.m_Alpha, 0.25f);
    EXPECT_EQ(pDecal->GetOpacity(), 1.0f);
    // Resetting keeps the handle and gives back the defaults.
    copy.Reset();
    EXPECT_EQ(copy.GetEngineDecal(), pDecal->GetEngineDecal());
    EXPECT_EQ(copy.GetOpacity(), 0.0f);
    EXPECT_EQ(copy.GetPriority(), 50);
    // The copy is a snapshot: it holds the handle as a value and is destroyed without giving it back.
    copy.SetEngineDecal(nullptr);
}

// The hover pick meets each decal's box with the cursor ray and keeps the one nearest the eye, whichever comes
// first in the list.
TEST_F(EditorDecals, ARayPicksTheNearerOfTwoDecals)
{
    GiveFlatGround();
    const V_Vector eye(-10, 8, kMarkupGround + 0.02f);
    const struct
    {
        const char* what;
        uint32_t nearGUID, farGUID;
    } cases[] = {{"the near one first", 1, 2}, {"the far one first", 4, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Editor_Decal* pNear = PlaceDecal(kScorchRow, c.nearGUID, V_Vector(0, 8, kMarkupGround));
        Editor_Decal* pFar = PlaceDecal(kScorchRow, c.farGUID, V_Vector(10, 8, kMarkupGround));
        ASSERT_TRUE(pNear != nullptr && pFar != nullptr);
        UpdateEngineDecals();
        V_Rasterizer::SetProjectionMatrix(V_ProjectionParameters());
        V_Rasterizer::SetViewMatrix(eye, V_Vector(20, 8, eye.z), V_Vector(0, 0, 1));
        Hub().m_DecalManager.BuildVisibleList();
        ASSERT_EQ(Hub().m_DecalManager.GetVisibleItems().GetSize(), 2u);

        // A decal's own test takes the ray's direction; the manager's pick takes the segment's two ends.
        EXPECT_TRUE(pFar->IntersectsSegment(eye, V_Vector(1, 0, 0)));
        EXPECT_EQ(Hub().m_DecalManager.PickClosest(eye, eye + V_Vector(30, 0, 0)), pNear);
        EXPECT_TRUE(pNear->IsHighlighted());
        EXPECT_FALSE(pFar->IsHighlighted());
        // A ray above both boxes meets neither.
        const V_Vector above(-10, 8, kMarkupGround + 1);
        EXPECT_EQ(Hub().m_DecalManager.PickClosest(above, above + V_Vector(30, 0, 0)), nullptr);
        Hub().m_DecalManager.RemoveAll();
    }
}

TEST_F(EditorDecals, TheTableIsTheDocumentsDecalsRowsWithATreeItemEach)
{
    Editor_DecalManager& manager = Hub().m_DecalManager;
    ASSERT_TRUE(manager.IsInitialized());
    ASSERT_EQ(manager.GetNumDecalDatas(), Doc().m_NumEditorDecalDatas);
    ASSERT_EQ(manager.GetNumDecalDatas(), 2u);
    for (uint32_t row = 0; row < manager.GetNumDecalDatas(); ++row)
    {
        EXPECT_EQ(manager.GetDecalData(row), &Doc().m_pEditorDecalData[row]);
        ASSERT_NE(manager.GetTreeItem(row), nullptr);
        EXPECT_EQ(manager.GetTreeItem(row)->m_PlaceableType, uint32_t(PLACEABLE_OBJECT_TYPE_DECAL));
        EXPECT_EQ(manager.GetTreeItem(row)->m_TypeIndex, row);
    }
    EXPECT_EQ(manager.GetTreeItem(2), nullptr);
    VorneTest::ExpectAssertion(u"decalIndex < m_NumEditorDecalDatas");
    EXPECT_EQ(manager.GetDecalData(2), nullptr);
    // A second Initialize changes nothing; after Shutdown the rows are gone and a second Shutdown answers false.
    EXPECT_TRUE(manager.Initialize(&Doc()));
    EXPECT_TRUE(manager.Shutdown());
    EXPECT_EQ(manager.GetNumDecalDatas(), 0u);
    EXPECT_FALSE(manager.Shutdown());
    EXPECT_TRUE(manager.Initialize(&Doc()));
    EXPECT_EQ(manager.GetNumDecalDatas(), 2u);
}

// New decals are named after their type with the smallest free number; a deleted decal's name is free again.
TEST_F(EditorDecals, NamesTakeTheSmallestFreeNumberOfTheirType)
{
    GiveFlatGround();
    Doc().m_pEditorDecalData[kScorchRow].m_Name = u"Crater";
    Editor_Decal* pFirst = PlaceDecal(kScorchRow, 1, V_Vector(3, 3, 0));
    Editor_Decal* pSecond = PlaceDecal(kScorchRow, 2, V_Vector(12, 3, 0));
    ASSERT_TRUE(pFirst != nullptr && pSecond != nullptr);
    EXPECT_EQ(NameOf(*pFirst), u"Crater 0");
    EXPECT_EQ(NameOf(*pSecond), u"Crater 1");
    EXPECT_EQ(Hub().m_DecalManager.GetDocument(), &Doc());
    Hub().DeleteItem(pFirst);
    Editor_Decal* pThird = PlaceDecal(kScorchRow, 3, V_Vector(3, 12, 0));
    ASSERT_NE(pThird, nullptr);
    EXPECT_EQ(NameOf(*pThird), u"Crater 0");
}

// Whatever the preview was replaced by, the pool gets every engine decal back at Shutdown.
TEST_F(EditorDecals, ThePreviewHoldsOneEngineDecalUntilItIsReplacedOrShutDown)
{
    GiveFlatGround(V_TERRAIN_LAYER_TOP);
    GiveFlatGround(V_TERRAIN_LAYER_BOTTOM);
    Editor_DecalManager& manager = Hub().m_DecalManager;
    const uint32_t freeAtStart = Pool().GetNumFreeDecals();
    ASSERT_EQ(freeAtStart, Pool().GetMaxDecals());

    for (uint32_t i = 0; i < 10; ++i)
    {
        ASSERT_TRUE(manager.CreateTempDecal(i % 2));
        EXPECT_EQ(Pool().GetNumFreeDecals(), freeAtStart - 1);
    }
    const Editor_Decal& preview = *manager.GetTempDecal();
    EXPECT_EQ(preview.GetTypeIndex(), kSpotShadowRow);
    EXPECT_EQ(preview.GetPlaceableType(), uint32_t(PLACEABLE_OBJECT_TYPE_DECAL));
    EXPECT_EQ(preview.GetGUID(), V_MAX_ULONG);
    EXPECT_EQ(preview.GetCuller(), nullptr);
    EXPECT_EQ(manager.GetNumItems(), 0u);
    // The preview keeps the engine's view test; on the top layer it shows the clouds of a row that blends with
    // them.
    EXPECT_FALSE(preview.GetActualDecal()->m_IsAlwaysDrawn);
    EXPECT_NE(preview.GetActualDecal()->GetStageTexture(1), nullptr);

    // Underground the preview shows no clouds; a placed decal there does.
    Doc().m_CurrentTerrainLayer = V_TERRAIN_LAYER_BOTTOM;
    ASSERT_TRUE(manager.CreateTempDecal(kSpotShadowRow));
    EXPECT_EQ(manager.GetTempDecal()->GetActualDecal()->GetStageTexture(1), nullptr);
    EXPECT_EQ(manager.GetTempDecal()->GetActualDecal()->m_pPreBuildCallback, nullptr);
    Editor_Decal* pPlaced = PlaceDecal(kSpotShadowRow, 7, V_Vector(5, 5, 0), V_TERRAIN_LAYER_BOTTOM);
    ASSERT_NE(pPlaced, nullptr);
    EXPECT_TRUE(pPlaced->GetActualDecal()->m_IsAlwaysDrawn);
    EXPECT_EQ(pPlaced->GetActualDecal()->GetStageTexture(1),
              Doc().m_LevelSystem.GetCloudTexture(V_TERRAIN_LAYER_BOTTOM));

    // Row -1 leaves no preview.
    EXPECT_FALSE(manager.CreateTempDecal(V_MAX_ULONG));
    EXPECT_EQ(manager.GetTempDecal(), nullptr);
    EXPECT_EQ(Pool().GetNumFreeDecals(), freeAtStart - 1);
    ASSERT_TRUE(manager.CreateTempDecal(kScorchRow));

    EXPECT_TRUE(manager.Shutdown());
    EXPECT_EQ(manager.GetTempDecal(), nullptr);
    EXPECT_EQ(Pool().GetNumFreeDecals(), freeAtStart);
}

TEST_F(EditorDecals, APreviewNeedsGroundOnTheCurrentLayer)
{
    GiveFlatGround(V_TERRAIN_LAYER_TOP);
    Editor_DecalManager& manager = Hub().m_DecalManager;
    ASSERT_TRUE(manager.CreateTempDecal(kScorchRow));
    // The bottom layer has no ground: no preview, and the top layer's stays.
    Doc().m_CurrentTerrainLayer = V_TERRAIN_LAYER_BOTTOM;
    EXPECT_FALSE(manager.CreateTempDecal(kScorchRow));
    EXPECT_NE(manager.GetTempDecal(), nullptr);
    // A new level drops the preview with every placed item.
    Hub().Reset();
    EXPECT_EQ(manager.GetTempDecal(), nullptr);
    EXPECT_EQ(Pool().GetNumFreeDecals(), Pool().GetMaxDecals());
}

// After a layer switch only the decals of the layer now edited are drawn, whatever the view test said.
TEST_F(EditorDecals, OnlyTheCurrentLayersDecalsAreDrawn)
{
    GiveFlatGround(V_TERRAIN_LAYER_TOP);
    GiveFlatGround(V_TERRAIN_LAYER_BOTTOM);
    Editor_Decal* pTop = PlaceDecal(kScorchRow, 1, V_Vector(4, 4, 0), V_TERRAIN_LAYER_TOP);
    Editor_Decal* pBottom = PlaceDecal(kScorchRow, 2, V_Vector(4, 4, 0), V_TERRAIN_LAYER_BOTTOM);
    ASSERT_TRUE(pTop != nullptr && pBottom != nullptr);
    for (uint32_t layer : {V_TERRAIN_LAYER_BOTTOM, V_TERRAIN_LAYER_TOP, V_TERRAIN_LAYER_BOTTOM})
    {
        Doc().m_CurrentTerrainLayer = layer;
        pTop->GetActualDecal()->m_IsDrawnThisFrame = !(layer == V_TERRAIN_LAYER_TOP);
        pBottom->GetActualDecal()->m_IsDrawnThisFrame = !(layer == V_TERRAIN_LAYER_BOTTOM);
        Hub().ShowDecalsOfCurrentLayer();
        EXPECT_EQ(pTop->GetActualDecal()->m_IsDrawnThisFrame, layer == V_TERRAIN_LAYER_TOP) << layer;
        EXPECT_EQ(pBottom->GetActualDecal()->m_IsDrawnThisFrame, layer == V_TERRAIN_LAYER_BOTTOM) << layer;
    }
}

// Two decals on one layer may not overlap in plan, judged among the decals in view.
TEST_F(EditorDecals, OverlapIsRefusedAmongTheDecalsInViewOfTheSameLayer)
{
    GiveFlatGround(V_TERRAIN_LAYER_TOP);
    GiveFlatGround(V_TERRAIN_LAYER_BOTTOM);
    const V_Vector centre(8, 8, kMarkupGround);
    Editor_Decal* pPlaced = PlaceDecal(kScorchRow, 1, centre, V_TERRAIN_LAYER_TOP);
    ASSERT_NE(pPlaced, nullptr);
    Editor_DecalManager& manager = Hub().m_DecalManager;
    ASSERT_TRUE(manager.CreateTempDecal(kScorchRow));
    Editor_Decal& preview = *manager.GetTempDecal();
    preview.SetTerrainLayer(V_TERRAIN_LAYER_TOP);
    UpdateEngineDecals();
    LookDownAt(centre, 20.0f);
    manager.BuildVisibleList();
    ASSERT_EQ(manager.GetVisibleItems().GetSize(), 1u);

    const struct
    {
        const char* what;
        V_Vector at;
        uint32_t layer;
        bool valid;
    } cases[] = {
        {"on the placed decal", V_Vector(9, 9, 0), V_TERRAIN_LAYER_TOP, false},
        {"overlapping its edge", V_Vector(8 + kScorchSize - 0.5f, 8, 0), V_TERRAIN_LAYER_TOP, false},
        {"beside it", V_Vector(8 + kScorchSize + 0.5f, 8, 0), V_TERRAIN_LAYER_TOP, true},
        {"on it, on the other layer", V_Vector(9, 9, 0), V_TERRAIN_LAYER_BOTTOM, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        preview.SetTerrainLayer(c.layer);
        preview.SetPosition(c.at);
        EXPECT_EQ(manager.IsPlacementFree(&preview), c.valid);
        EXPECT_EQ(Hub().IsPlacementFree(&preview), c.valid);
    }
    // A decal dragged over its own place is no overlap; anything that is not a decal passes.
    EXPECT_TRUE(manager.IsPlacementFree(pPlaced));
    Editor_Placeable marker;
    marker.SetPlaceableType(PLACEABLE_OBJECT_TYPE_TRAP);
    marker.SetTerrainLayer(V_TERRAIN_LAYER_TOP);
    EXPECT_TRUE(manager.IsPlacementFree(&marker));

    // A decal out of view does not block.
    preview.SetTerrainLayer(V_TERRAIN_LAYER_TOP);
    preview.SetPosition(V_Vector(9, 9, 0));
    LookDownAt(V_Vector(200, 200, 0), 20.0f);
    manager.BuildVisibleList();
    EXPECT_EQ(manager.GetVisibleItems().GetSize(), 0u);
    EXPECT_TRUE(manager.IsPlacementFree(&preview));
}

// Box selection takes the unlocked decals of the current layer in view; a locked decal keeps its selection and,
// without the additive flag, the missed ones are let go.
TEST_F(EditorDecals, BoxSelectionKeepsLockedDecalsAndLetsMissedOnesGoUnlessAdding)
{
    GiveFlatGround(V_TERRAIN_LAYER_TOP);
    GiveFlatGround(V_TERRAIN_LAYER_BOTTOM);
    Editor_Decal* pInside = PlaceDecal(kSpotShadowRow, 1, V_Vector(4, 4, kMarkupGround));
    Editor_Decal* pMissed = PlaceDecal(kSpotShadowRow, 2, V_Vector(12, 12, kMarkupGround));
    Editor_Decal* pLocked = PlaceDecal(kSpotShadowRow, 3, V_Vector(12, 4, kMarkupGround));
    Editor_Decal* pBelow = PlaceDecal(kSpotShadowRow, 4, V_Vector(12, 12, kMarkupGround), V_TERRAIN_LAYER_BOTTOM);
    ASSERT_TRUE(pInside && pMissed && pLocked && pBelow);
    pLocked->SetLocked(true);
    UpdateEngineDecals();
    LookDownAt(V_Vector(8, 8, kMarkupGround), 20.0f);
    Editor_DecalManager& manager = Hub().m_DecalManager;
    // The list holds the decals in view of both layers.
    manager.BuildVisibleList();
    ASSERT_EQ(manager.GetVisibleItems().GetSize(), 4u);

    // A rectangle round the first decal only.
    const RECT rect = ScreenRect(V_Vector(3, 5, kMarkupGround), V_Vector(5, 3, kMarkupGround));
    const struct
    {
        const char* what;
        bool additive;
        bool missedStaysSelected;
    } cases[] = {{"replacing", false, false}, {"adding", true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (Editor_Decal* pDecal : {pMissed, pLocked, pBelow})
            Hub().SelectItem(pDecal);
        manager.SelectInRect(rect, c.additive);
        EXPECT_TRUE(pInside->IsSelected());
        EXPECT_EQ(pMissed->IsSelected(), c.missedStaysSelected);
        EXPECT_TRUE(pLocked->IsSelected());
        EXPECT_TRUE(pBelow->IsSelected());
        EXPECT_EQ(Hub().GetSelectedItems().GetSize(), c.missedStaysSelected ? 4u : 3u);
        Hub().ClearSelection();
    }
}

// The statistics' block lists every loaded row in row order, a row without a record left out and a decal of no row
// not counted.
TEST_F(EditorDecals, StatisticsListEveryLoadedRowInOrder)
{
    GiveFlatGround();
    PlaceDecal(kScorchRow, 1, V_Vector(3, 3, 0));
    PlaceDecal(kScorchRow, 2, V_Vector(12, 3, 0));
    PlaceDecal(kSpotShadowRow, 3, V_Vector(3, 12, 0));
    Editor_Decal* pStray = PlaceDecal(kSpotShadowRow, 4, V_Vector(12, 12, 0));
    ASSERT_NE(pStray, nullptr);
    pStray->SetTypeIndex(7);

    const std::string dashes(40, '-');
    const struct
    {
        const char* what;
        bool spotShadowLoaded;
        std::string expected;
    } cases[] = {
        {"both rows", true, "Decals\r\n" + dashes + "\r\n2 DECAL_SCORCH\r\n1 DECAL_SPOT_SHADOW\r\n\r\n"},
        {"a gap", false, "Decals\r\n" + dashes + "\r\n2 DECAL_SCORCH\r\n\r\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Doc().m_pEditorDecalData[kSpotShadowRow].m_IsValidEntry = c.spotShadowLoaded;
        Win32TestFolder folder;
        const std::u16string path = folder.Path(u"decals.txt");
        V_LogFile log;
        ASSERT_TRUE(log.Open(path.c_str(), true, false));
        VorneTest::ExpectAssertion(u"itemIndex < m_NumEditorDecalDatas");
        Hub().m_DecalManager.WriteStats(log);
        log.Close();
        const std::vector<uint8_t> written = VorneTest::ReadNativeFile(Win32ToNativePath(path));
        EXPECT_EQ(std::string(written.begin(), written.end()), c.expected);
    }
    Doc().m_pEditorDecalData[kSpotShadowRow].m_IsValidEntry = true;
}

// A decal drawn through DrawItems onto flat ground changes the ground under it and nothing else; in the objects
// mode's select sub-mode a selected decal also draws its white box, in the place sub-mode none.
TEST_F(EditorDecals, ADecalDrawnOnFlatGroundChangesTheGroundUnderItOnly)
{
    MakeNewLevel();
    const V_Vector centre(32, 32, Doc().m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP)->GetHeightAt(32, 32));
    Editor_Decal* pDecal = PlaceDecal(kScorchRow, 1, centre);
    ASSERT_NE(pDecal, nullptr);
    pDecal->SetOpacity(1.0f);
    Hub().SelectItem(pDecal);
    Doc().m_EditMode = EDITMODE_OBJECTS;
    Doc().m_PlaceSelectMode = 1;
    UpdateEngineDecals();
    LookDownAt(centre, 12.0f);
    // The clouds drift from frame to frame; without them the frames differ where the decal lies only.
    Doc().m_TerrainManager.SetCloudsVisible(false);

    const DrawnFrame bare = DrawFrame("decal_bare_ground", [] {});
    const auto drawDecals = [&]
    {
        Editor_DecalManager& manager = Hub().m_DecalManager;
        manager.BuildVisibleList();
        Pool().UpdateDecals(1000);
        manager.DrawItems();
        Pool().DrawDecals();
    };
    const DrawnFrame placing = DrawFrame("decal_drawn_placing", drawDecals);
    ASSERT_EQ(placing.pixels.size(), bare.pixels.size());

    // The decal's square on the screen, a pixel of slack round its edges.
    const float half = kScorchSize * 0.5f;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    V_Rasterizer::GetScreenPosition(V_Vector(centre.x - half, centre.y + half, centre.z), left, top);
    V_Rasterizer::GetScreenPosition(V_Vector(centre.x + half, centre.y - half, centre.z), right, bottom);
    ASSERT_LT(left, right);
    ASSERT_LT(top, bottom);
    // The scorch is round and soft-edged: the ground changes nowhere outside its square and everywhere well within
    // its circle.
    const float middleX = (left + right) * 0.5f;
    const float middleY = (top + bottom) * 0.5f;
    const float innerRadius = (right - left) * 0.5f * 0.7f;
    uint32_t changedInside = 0, changedOutside = 0, inside = 0;
    for (int32_t y = 0; y < int32_t(bare.height); ++y)
        for (int32_t x = 0; x < int32_t(bare.width); ++x)
        {
            const bool changed = placing.At(x, y) != bare.At(x, y);
            const bool within = x >= left - 1 && x <= right + 1 && y >= top - 1 && y <= bottom + 1;
            const bool wellWithin = std::hypot(x - middleX, y - middleY) < innerRadius;
            changedOutside += changed && !within;
            inside += wellWithin;
            changedInside += changed && wellWithin;
        }
    EXPECT_EQ(changedOutside, 0u);
    EXPECT_GT(inside, 1000u);
    EXPECT_EQ(changedInside, inside);

    // In the select sub-mode the selected decal's box shows in white round it; in the place sub-mode it did not.
    const auto countWhite = [](const DrawnFrame& frame)
    {
        uint32_t white = 0;
        for (DWORD pixel : frame.pixels)
            white += (pixel & 0xFFFFFFu) == 0xFFFFFFu;
        return white;
    };
    Doc().m_PlaceSelectMode = 2;
    const DrawnFrame selecting = DrawFrame("decal_drawn_selected", drawDecals);
    EXPECT_EQ(countWhite(placing), 0u);
    EXPECT_GT(countWhite(selecting), 0u);
}
