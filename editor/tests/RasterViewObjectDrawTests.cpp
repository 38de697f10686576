// Placed units, buildings and objects and the placement preview as the 3D view draws them, read back from its
// frames: placed through the Objects mode's clicks, undone, and the preview following the cursor.

#include "HistorySteps.h"
#include "ObjectCommandFixture.h"
#include "PlacedItemsFixture.h"
#include "RasterViewObjectsFixture.h"

#include "editor/objects/RV_Objects.h"
#include "editor/objects/TransformObjectCmd.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "NativeFiles.h"
#include "SampleModelArchives.h"
#include "Win32TestFolder.h"
#include "sampledata/models/ModelDataFileWriter.h"

#include "V_Cloth/tests/FlagCloth.h"

#include "V_Terrain/V_Terrain.h"
#include "v_modelsystem/data/V_MeshData.h"
#include "v_modelsystem/instance/V_Mesh.h"
#include "v_modelsystem/instance/V_Model.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

using namespace MedTest;

namespace
{
class RasterViewObjectDraw : public RasterViewObjectsFixture
{
protected:
    void StartObjects(uint32_t subMode)
    {
        StartLevelInMode(EDITMODE_OBJECTS, subMode);
        GivePlacedItemsTypeRows(Hub());
        // Close enough that the banner's box covers many pixels.
        LookAt(V_Vector(32.0f, 22.0f, 10.0f), V_Vector(32.0f, 32.0f, 0.0f));
        Frame();
    }

    void ChooseType(uint32_t kind, uint32_t row)
    {
        Hub().m_CurrentType = kind;
        Hub().m_CurrentTypeIndex = row;
        ASSERT_TRUE(Hub().SetTempObject(kind, row, 1));
    }

    // How far apart two pixels' colours lie, the largest channel difference.
    static uint32_t ColourDistance(DWORD a, DWORD b)
    {
        uint32_t most = 0;
        for (uint32_t shift : {0u, 8u, 16u})
            most = std::max(most, static_cast<uint32_t>(std::abs(static_cast<int32_t>((a >> shift) & 0xFF) -
                                                                   static_cast<int32_t>((b >> shift) & 0xFF))));
        return most;
    }

    static DWORD At(const std::vector<DWORD>& frame, const CPoint& point)
    {
        return frame[static_cast<size_t>(point.y) * kViewWidth + static_cast<size_t>(point.x)];
    }
};
} // namespace

// A unit, a building and objects placed by clicks show where they stand, a type whose model comes from a model event
// among them; undoing the last takes it off the screen again, and the ground shows there as before.
TEST_F(RasterViewObjectDraw, PlacedItemsShowUntilUndone)
{
    StartObjects(PLACEABLE_PLACE_SUBMODE);
    Doc().m_Players[0].m_Color = 0;
    struct Case
    {
        uint32_t kind;
        uint32_t row;
        float x, y;
    };
    const Case cases[] = {
        {PLACEABLE_OBJECT_TYPE_UNIT, 0, 28.0f, 32.0f},
        {PLACEABLE_OBJECT_TYPE_BUILDING, 0, 32.0f, 32.0f},
        {PLACEABLE_OBJECT_TYPE_OBJECT, kModelEventRow, 32.0f, 35.0f},
        {PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow, 36.0f, 32.0f},
    };
    // The preview is off the screen while the bare ground is read.
    ChooseType(PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow);
    Hub().GetTempObject()->SetPosition(V_Vector(-100, -100, 0));
    const std::vector<DWORD> bare = DrawFrame("placed-items-bare");
    for (const Case& c : cases)
    {
        ChooseType(c.kind, c.row);
        const uint32_t before = Hub().GetNumPlacedObjects();
        Click(OnGround(c.x, c.y));
        EXPECT_EQ(Hub().GetNumPlacedObjects(), before + 1) << "kind " << c.kind << " row " << c.row;
    }
    Hub().GetTempObject()->SetPosition(V_Vector(-100, -100, 0));
    ASSERT_EQ(Hub().GetNumPlacedObjects(), 4u);
    const std::vector<DWORD> placed = DrawFrame("placed-items");
    for (const Case& c : cases)
    {
        const CPoint middle = ScreenOf(OnGround(c.x, c.y) + V_Vector(0, 0, 0.25f));
        EXPECT_GT(ColourDistance(At(placed, middle), At(bare, middle)), 40u) << "kind " << c.kind;
    }
    Doc().Undo();
    EXPECT_EQ(Hub().GetNumPlacedObjects(), 3u);
    const std::vector<DWORD> undone = DrawFrame("placed-items-undone");
    const CPoint last = ScreenOf(OnGround(36, 32) + V_Vector(0, 0, 0.25f));
    EXPECT_LT(ColourDistance(At(undone, last), At(bare, last)), 8u);
}

// While a type is chosen in the place sub-mode the preview stands translucent where the cursor meets the ground and
// goes along with it; in the select sub-mode it is not drawn.
TEST_F(RasterViewObjectDraw, ThePreviewFollowsTheCursorInThePlaceSubMode)
{
    StartObjects(PLACEABLE_PLACE_SUBMODE);
    ChooseType(PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow);
    const V_Vector left = OnGround(29, 32);
    const V_Vector right = OnGround(35, 32);
    const CPoint leftPoint = ScreenOf(left + V_Vector(0, 0, 0.25f));
    const CPoint rightPoint = ScreenOf(right + V_Vector(0, 0, 0.25f));
    Hub().GetTempObject()->SetPosition(V_Vector(-100, -100, 0));
    const std::vector<DWORD> bare = DrawFrame("preview-bare");

    Tick(ScreenOf(left), false);
    EXPECT_NEAR(Hub().GetTempObject()->GetPosition().x, 29.0f, 0.5f);
    const std::vector<DWORD> atLeft = DrawFrame("preview-left");
    EXPECT_GT(ColourDistance(At(atLeft, leftPoint), At(bare, leftPoint)), 20u);
    EXPECT_LT(ColourDistance(At(atLeft, rightPoint), At(bare, rightPoint)), 8u);

    Tick(ScreenOf(right), false);
    const std::vector<DWORD> atRight = DrawFrame("preview-right");
    EXPECT_LT(ColourDistance(At(atRight, leftPoint), At(bare, leftPoint)), 8u);
    EXPECT_GT(ColourDistance(At(atRight, rightPoint), At(bare, rightPoint)), 20u);

    Doc().m_PlaceSelectMode = PLACEABLE_SELECT_SUBMODE;
    const std::vector<DWORD> selecting = DrawFrame("preview-select-mode");
    EXPECT_LT(ColourDistance(At(selecting, rightPoint), At(bare, rightPoint)), 8u);
}

// A locked object with Show Locked Items shows green with the ground through it: the two halves of its top, over a
// light and a dark square, differ as the squares do. With the switch off it shows in its own tint again, opaque.
TEST_F(RasterViewObjectDraw, ALockedObjectShowsGreenAndTranslucentWithShowLockedItems)
{
    StartObjects(PLACEABLE_PLACE_SUBMODE);
    ChooseType(PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow);
    Hub().GetTempObject()->SetPosition(V_Vector(-100, -100, 0));
    const std::vector<DWORD> bare = DrawFrame("locked-bare");
    Click(OnGround(32, 32));
    Hub().GetTempObject()->SetPosition(V_Vector(-100, -100, 0));
    ASSERT_EQ(Hub().m_ObjectManager.GetNumItems(), 1u);
    auto* pObject = static_cast<Editor_Object*>(Hub().m_ObjectManager.GetItems().GetHeadNode()->element);
    pObject->SetLocked(true);
    pObject->SetTint(V_Color(1.0f, 0.0f, 0.0f, 1.0f));

    // Either side of the line between two squares, on the top of the object.
    const CPoint left = ScreenOf(OnGround(31.75f, 32) + V_Vector(0, 0, 0.25f));
    const CPoint right = ScreenOf(OnGround(32.25f, 32) + V_Vector(0, 0, 0.25f));
    ASSERT_GT(ColourDistance(At(bare, left), At(bare, right)), 20u) << "the squares differ";
    const auto channel = [](DWORD pixel, uint32_t shift) { return static_cast<int32_t>((pixel >> shift) & 0xFF); };
    for (const bool showLocked : {false, true})
    {
        SCOPED_TRACE(showLocked ? "locked-shown" : "locked-switch-off");
        Doc().m_ShowLockedItems = showLocked;
        const std::vector<DWORD> frame = DrawFrame(showLocked ? "locked-shown" : "locked-switch-off");
        for (const CPoint& point : {left, right})
        {
            const DWORD pixel = At(frame, point);
            if (showLocked)
            {
                EXPECT_GT(channel(pixel, 8), channel(pixel, 16) + 40) << std::hex << pixel;
                EXPECT_GT(channel(pixel, 8), channel(pixel, 0) + 40) << std::hex << pixel;
                EXPECT_LT(channel(pixel, 16), 80) << "no trace of the red tint";
                EXPECT_GT(ColourDistance(pixel, At(bare, point)), 20u) << "not the bare ground";
            }
            else
                EXPECT_GT(channel(pixel, 16), channel(pixel, 8) + 100) << std::hex << pixel;
        }
        if (showLocked)
            EXPECT_GT(ColourDistance(At(frame, left), At(frame, right)), 10u) << "the ground shows through";
        else
            EXPECT_LT(ColourDistance(At(frame, left), At(frame, right)), 4u) << "opaque";
    }
}

// An object whose type shows clouds takes the ground's cloud texture on its second stage, through coordinates that
// continue the terrain's cloud coordinates under each vertex: one texture over the cloud set's tiles, running on
// to the texture's end on its last tile, and following the object when it moves and when the move is undone.
TEST_F(RasterViewObjectDraw, AnObjectOfATypeThatShowsCloudsTakesTheCloudsOfItsGround)
{
    StartObjects(PLACEABLE_PLACE_SUBMODE);
    Doc().m_ShowClouds = true;
    Doc().m_TerrainManager.SetCloudsVisible(true);
    EditorObjectData stone = PlacedItemsTypeRow(u"Stone", u"OBJECT_STONE", SampleModelArchives::kCloudStoneModelID);
    stone.m_ShowsClouds = true;
    std::vector<EditorObjectData> rows;
    for (uint32_t row : {kRockRow, kBannerRow, kDeckRow})
        rows.push_back(*Hub().GetPlaceableData(row, PLACEABLE_OBJECT_TYPE_OBJECT));
    constexpr uint32_t kStoneRow = 3;
    rows.push_back(stone);
    Hub().m_ObjectManager.SetTypeData(rows);

    const V_Terrain& ground = *Doc().m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP);
    const Editor_Terrain* pEditorTerrain = Doc().m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_TOP);
    ASSERT_NE(pEditorTerrain, nullptr);
    // One cloud texture spans this much ground along x and along y.
    const float textureAcross = static_cast<float>(ground.GetTexCoordSetTilesAcross(8)) * ground.GetGridResolution();
    const float textureDeep = static_cast<float>(ground.GetTexCoordSetTilesDeep(8)) * ground.GetGridResolution();
    ASSERT_GT(textureAcross, 0.0f);
    ASSERT_LE(textureAcross, 64.0f) << "the level holds a whole texture";
    // Far enough to see the whole width of the texture.
    LookAt(V_Vector(textureAcross * 0.75f, 4.0f, 40.0f), V_Vector(textureAcross * 0.75f, 30.0f, 0.0f));
    Frame();

    // The cloud coordinates of the stone's box at its corner of the lowest x and y, and across the box.
    struct Spread
    {
        float u = 0.0f;
        float v = 0.0f;
        float across = 0.0f;
        float deep = 0.0f;
    };
    auto spread = [](const Editor_Object& object)
    {
        Spread result;
        const V_Mesh* pMesh = object.GetModel()->GetMesh(0);
        const V_MeshData& data = *pMesh->m_pMeshData;
        const V_Vector* pPositions = data.GetStaticPositionPool();
        const uint32_t* pCounts = data.GetPositionPTVCounts();
        const uint32_t* pVertices = data.GetPositionPTVIndices();
        const float* pCoordinates = pMesh->m_pTextureCoordinates[1];
        float lowU = 0.0f, highU = 0.0f, lowV = 0.0f, highV = 0.0f;
        for (uint32_t position = 0, run = 0; position < data.GetPositionPoolSize(); ++position)
            for (uint32_t n = 0; n < pCounts[position]; ++n, ++run)
            {
                const float u = pCoordinates[2 * pVertices[run]];
                const float v = pCoordinates[2 * pVertices[run] + 1];
                (pPositions[position].x < 0.0f ? lowU : highU) = u;
                (pPositions[position].y < 0.0f ? lowV : highV) = v;
                if (pPositions[position].x < 0.0f && pPositions[position].y < 0.0f)
                {
                    result.u = u;
                    result.v = v;
                }
            }
        result.across = highU - lowU;
        result.deep = highV - lowV;
        return result;
    };

    ChooseType(PLACEABLE_OBJECT_TYPE_OBJECT, kStoneRow);
    // Unturned, so that the box's sides run along x and y.
    Hub().GetTempObject()->SetRotationAngles(0.0f, 0.0f, 0.0f);
    const float middleX = textureAcross * 0.5f + 0.25f;
    Click(OnGround(middleX, 32.25f));
    // On the texture's last tile, whose far corner's coordinates start the next texture again.
    Click(OnGround(textureAcross - 1.0f, 28.25f));
    ChooseType(PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow);
    Click(OnGround(middleX + 3.0f, 32.25f));
    Hub().GetTempObject()->SetPosition(V_Vector(-100, -100, 0));
    ASSERT_EQ(Hub().m_ObjectManager.GetNumItems(), 3u);
    auto* pMiddle = static_cast<Editor_Object*>(Hub().m_ObjectManager.GetItems().GetHeadNode()->element);
    auto* pSeam = static_cast<Editor_Object*>(Hub().m_ObjectManager.GetItems().GetHeadNode()->next->element);
    auto* pBanner = static_cast<Editor_Object*>(Hub().m_ObjectManager.GetItems().GetTailNode()->element);

    EXPECT_EQ(pMiddle->GetModel()->GetStageTexture(1), pEditorTerrain->GetCloudTexture());
    EXPECT_NE(pBanner->GetModel()->GetStageTexture(1), pEditorTerrain->GetCloudTexture());
    // The box is one unit wide; the cloud V falls as y grows.
    const auto expectSpread = [&](const Spread& at, float lowX, float lowY)
    {
        EXPECT_NEAR(at.across, 1.0f / textureAcross, 1e-4f);
        EXPECT_NEAR(at.deep, -1.0f / textureDeep, 1e-4f);
        EXPECT_NEAR(at.u - std::floor(at.u), lowX / textureAcross - std::floor(lowX / textureAcross), 1e-3f);
        EXPECT_NEAR(at.v - std::floor(at.v), 1.0f - lowY / textureDeep - std::floor(1.0f - lowY / textureDeep), 1e-3f);
    };
    for (const Editor_Object* pStone : {pMiddle, pSeam})
    {
        SCOPED_TRACE(pStone == pMiddle ? "middle" : "last tile");
        expectSpread(spread(*pStone), pStone->GetPosition().x - 0.5f, pStone->GetPosition().y - 0.5f);
    }
    EXPECT_GT(pSeam->GetPosition().x + 0.5f, textureAcross - 1.0f) << "a side on the last tile";

    // Two tiles along x moves the coordinates by two tiles' share of the texture; the undo takes them back.
    const Spread before = spread(*pMiddle);
    pMiddle->SetSavedPosition(pMiddle->GetPosition());
    pMiddle->SetSavedRotationAngles(0.0f, 0.0f, 0.0f);
    pMiddle->SetSavedRotation(pMiddle->GetRotation());
    pMiddle->SetSavedScale(pMiddle->GetScale());
    pMiddle->SetPosition(pMiddle->GetPosition() + V_Vector(2.0f * ground.GetGridResolution(), 0.0f, 0.0f));
    auto* pMove = V_NewObject<TransformObjectCmd>(V_THIS_FILE, __LINE__);
    pMove->Init(pMiddle, &Doc());
    ASSERT_TRUE(Doc().ExecuteCommand(pMove, false));
    EXPECT_NEAR(spread(*pMiddle).u - before.u, 2.0f * ground.GetGridResolution() / textureAcross, 1e-4f);
    Doc().Undo();
    EXPECT_NEAR(spread(*pMiddle).u, before.u, 1e-5f);

    // The stone is drawn, neither missing nor black.
    LookAt(V_Vector(middleX, 26.0f, 6.0f), V_Vector(middleX, 32.0f, 0.0f));
    const std::vector<DWORD> frame = DrawFrame("object-shows-clouds");
    const DWORD top = At(frame, ScreenOf(pMiddle->GetPosition() + V_Vector(0.25f, 0.25f, 0.5f)));
    EXPECT_GT(top & 0xFF, 20u) << std::hex << top;
}

// An object whose model plays no animation state shows its flag on the joint it is pinned to, the pole's top joint a
// unit above the object, blown out by the level's wind. Without cloth shown the same place is bare.
TEST_F(RasterViewObjectDraw, AnObjectWithoutAnAnimationStateShowsItsClothOnItsJoint)
{
    StartObjects(PLACEABLE_SELECT_SUBMODE);
    Win32TestFolder folder;
    ASSERT_TRUE(ClothTest::SaveFlag(folder.Path(u"flag.vcl").c_str()));
    // The pole: the column's skeleton, the flag on its top joint, no animation state.
    ModelDataFileWriter pole;
    pole.usesIDs = true;
    pole.modelClass = 0;
    V_LayerBox box;
    box.m_Box.m_HalfDims = V_Vector(0.5f, 0.5f, 0.5f);
    box.m_Box.m_Centre = V_Vector(0.0f, 0.0f, 1.0f);
    pole.boxes.Init(1);
    pole.boxes.AddBox(0, box);
    pole.skeletonIDs = {SampleModelArchives::kColumnSkeletonID};
    V_JointGroup top;
    top.AddIndex(1);
    pole.jointGroups = {top};
    pole.cloths = {ClothTest::FlagOnJointGroup(u"flag.vcl", true)};
    VorneTest::WriteNativeFile(folder.Native() + "/pole.vmd", pole.Build());

    // Near the map's corner: a cloth is made where its model's origin is, and its pin pulls it from there.
    const V_Vector at = OnGround(1.5f, 1.5f);
    LookAt(at + V_Vector(0.5f, -5.0f, 2.5f), at + V_Vector(0.5f, 0.0f, 0.5f));
    Editor_Object* pObject = PlacePlacedItemsObject(Doc(), PLACEABLE_OBJECT_TYPE_OBJECT, kRockRow, 1, at);
    ASSERT_NE(pObject, nullptr);
    V_Model& model = *pObject->GetModel();
    // A model names its assets relative to where the editor runs: the flag is read while the folder is that.
    const std::filesystem::path running = std::filesystem::current_path();
    std::filesystem::current_path(folder.Native());
    const bool made =
        model.Init(V_PathName(folder.Path(u"pole.vmd").c_str()), &Doc().m_ModelMgr, 0, true, nullptr, 0, 0, 0);
    std::filesystem::current_path(running);
    ASSERT_TRUE(made);
    ASSERT_EQ(model.GetCurrentAnimationState(), -1);
    ASSERT_NE(model.GetClothAttachment(0), nullptr);
    Hub().AddToVisibleList(pObject);

    // Two seconds of the frame loop's updates at 25 a second let the flag fall; they run ahead of the clock, so the
    // frames drawn then step it no further.
    V_Matrix world;
    world.SetTranslation(at.x, at.y, at.z);
    for (uint32_t time = GetTickCount() + 100000, end = time + 2000; time < end; time += 40)
        model.UpdateEx(time, world, false);
    const std::vector<DWORD> shown = DrawFrame("cloth-on-joint");
    uint32_t count = 0;
    const V_ClothNodePhysics* pNodes = model.GetClothAttachment(0)->GetNodesPhysics(count);
    ASSERT_EQ(count, uint32_t{ClothTest::kFlagSide} * ClothTest::kFlagSide);
    const V_Vector joint = at + V_Vector(0, 0, 1);
    V_Vector centre;
    float reach = 0.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        centre += pNodes[i].m_Position;
        reach = std::max(reach, pNodes[i].m_Position.Distance(joint));
    }
    centre = centre * (1.0f / static_cast<float>(count));
    const V_Vector pin = pNodes[model.GetClothAttachment(0)->GetNodeStorageIndex(ClothTest::kFlagTop)].m_Position;
    EXPECT_NEAR(pin.x, joint.x, 1e-3f);
    EXPECT_NEAR(pin.y, joint.y, 1e-3f);
    EXPECT_NEAR(pin.z, joint.z, 1e-3f);
    // The level's wind blows it out and stretches it: it reaches no further than its diagonal and a third.
    EXPECT_LT(reach, 2.0f) << "the flag stays on its joint";
    EXPECT_GT(reach, 1.0f) << "the flag is spread out";

    Doc().m_ShowCloth = false;
    const std::vector<DWORD> hidden = DrawFrame("cloth-on-joint-hidden");
    Doc().m_ShowCloth = true;
    const CPoint middle = ScreenOf(centre);
    EXPECT_GT(ColourDistance(At(shown, middle), At(hidden, middle)), 20u) << "the flag covers its centre";
}
