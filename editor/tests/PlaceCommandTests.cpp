// The commands that place units, buildings, objects, decals and effects: what a placement, its undo and its redo
// leave, and the sizes the history counts them at.

#include "ObjectCommandFixture.h"

#include "editor/lakes/Editor_WaterManager.h"
#include "editor/objects/DeleteDecalCmd.h"
#include "editor/objects/DeleteEffectCmd.h"
#include "editor/objects/DeleteObjectCmd.h"
#include "editor/objects/PlaceDecalCmd.h"
#include "editor/objects/PlaceEffectCmd.h"
#include "editor/objects/PlaceObjectCmd.h"

#include "V_Standard/math/V_Quat.h"

using namespace MedTest;

namespace
{
class PlaceCommands : public ObjectCommandFixture
{
protected:
    // What the unit or building manager counts for the player; objects are not counted.
    uint32_t PlayerCount(uint32_t kind, int32_t player)
    {
        const Editor_ObjectManager* pManager = Hub().GetObjectTypeManager(kind);
        return kind == PLACEABLE_OBJECT_TYPE_OBJECT ? 0 : pManager->GetPlayerCount(player);
    }
};
} // namespace

// A unit, building or object comes back from undo and redo under its GUID, where and as it was placed, on the layer
// it was placed on, selected and with its impassable ground written again; undo takes it out of the selection, the
// clipboard, its player's count and the walkable surfaces, and gives its name back.
TEST_F(PlaceCommands, UndoAndRedoGiveBackTheItemAsPlaced)
{
    const struct
    {
        const char* what;
        uint32_t kind;
        uint32_t row;
        int32_t player;
        uint32_t layer;
        float angles[3];
        V_Vector scale;
        uint32_t variant;
    } cases[] = {
        {"unit", PLACEABLE_OBJECT_TYPE_UNIT, 0, 3, V_TERRAIN_LAYER_TOP, {0, 0, 30}, V_Vector(1, 1, 1), 1},
        {"building below",
         PLACEABLE_OBJECT_TYPE_BUILDING,
         0,
         5,
         V_TERRAIN_LAYER_BOTTOM,
         {0, 0, -90},
         V_Vector(3, 3, 1),
         2},
        {"walkable object",
         PLACEABLE_OBJECT_TYPE_OBJECT,
         kDeckRow,
         0,
         V_TERRAIN_LAYER_TOP,
         {10, 0, 45},
         V_Vector(2, 2, 1.5f),
         1},
    };
    float x = 4.5f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        x += 4.0f;
        const V_Vector at(x, 6.5f, GroundOf(c.layer));
        const uint32_t model = Hub().GetPlaceableData(c.row, c.kind)->m_ModelID;
        const uint32_t countBefore = PlayerCount(c.kind, c.player);
        const uint32_t counted = c.kind == PLACEABLE_OBJECT_TYPE_OBJECT ? 0 : 1;
        Doc().m_CurrentTerrainLayer = c.layer;
        PlaceObjectCmd* pCmd = Run<PlaceObjectCmd>(at, c.angles[0], c.angles[1], c.angles[2], c.scale, c.variant, model,
                                                   c.player, c.kind, c.row);
        ASSERT_NE(pCmd, nullptr);
        const uint32_t guid = pCmd->GetGUID();
        EXPECT_EQ(guid, Doc().m_NextGUID) << "drawn when set up";
        // The layer is the one the command was set up on, whatever is edited at the redo.
        Doc().m_CurrentTerrainLayer = V_TERRAIN_LAYER_TOP + V_TERRAIN_LAYER_BOTTOM - c.layer;
        std::u16string placedName;
        const auto expectPlaced = [&](const char* when)
        {
            SCOPED_TRACE(when);
            auto* pObject = dynamic_cast<Editor_Object*>(Hub().FindItem(guid));
            ASSERT_NE(pObject, nullptr);
            EXPECT_EQ(pObject->GetPlaceableType(), c.kind);
            EXPECT_EQ(pObject->GetTypeIndex(), c.row);
            EXPECT_EQ(pObject->GetTerrainLayer(), c.layer);
            EXPECT_TRUE(pObject->GetPosition() == at);
            V_Vector saved;
            pObject->GetSavedPosition2(saved);
            EXPECT_TRUE(saved == at);
            float angles[3] = {};
            pObject->GetRotationAngles(angles[0], angles[1], angles[2]);
            for (uint32_t axis = 0; axis < 3; ++axis)
                EXPECT_EQ(angles[axis], c.angles[axis]) << axis;
            EXPECT_FALSE(pObject->HasQuaternionRotation());
            EXPECT_TRUE(pObject->GetScale() == c.scale);
            EXPECT_EQ(pObject->GetPlayer(), c.player);
            EXPECT_EQ(pObject->GetVariant(), c.variant);
            EXPECT_EQ(pObject->GetModelID(), model);
            EXPECT_NE(pObject->GetModel(), nullptr);
            EXPECT_TRUE(pObject->IsSelected());
            EXPECT_TRUE(Holds(Hub().GetSelectedItems(), guid));
            EXPECT_EQ(PlayerCount(c.kind, c.player), countBefore + counted);
            EXPECT_EQ(IsImpassable(c.layer, at), c.kind == PLACEABLE_OBJECT_TYPE_BUILDING);
            EXPECT_EQ(pObject->GetObjectDecal() != nullptr, c.kind == PLACEABLE_OBJECT_TYPE_BUILDING);
            const bool walkable = c.row == kDeckRow && c.kind == PLACEABLE_OBJECT_TYPE_OBJECT;
            EXPECT_EQ(pObject->GetWalkableMesh() != nullptr, walkable);
            if (walkable)
                EXPECT_EQ(Hub().m_ObjectManager.GetWalkableMeshAt(V_Vector(at.x, at.y, at.z + 20), c.layer),
                          pObject->GetWalkableMesh());
            placedName = NameOf(*pObject);
            EXPECT_TRUE(NameInUse(placedName));
        };
        expectPlaced("placed");
        Hub().Copy();
        ASSERT_TRUE(Holds(Hub().GetClipboardItems(), guid));

        Doc().Undo();
        EXPECT_EQ(Hub().FindItem(guid), nullptr);
        EXPECT_FALSE(Holds(Hub().GetSelectedItems(), guid));
        EXPECT_FALSE(Holds(Hub().GetClipboardItems(), guid));
        EXPECT_EQ(PlayerCount(c.kind, c.player), countBefore);
        EXPECT_FALSE(IsImpassable(c.layer, at));
        EXPECT_FALSE(NameInUse(placedName));
        EXPECT_EQ(Hub().m_ObjectManager.GetWalkableMeshAt(V_Vector(at.x, at.y, at.z + 20), c.layer), nullptr);

        Doc().Redo();
        expectPlaced("redone");
        Hub().ClearSelection();
    }
}

// An object hung at a joint keeps the joint's rotation whole through undo and redo: no angles are applied to it.
TEST_F(PlaceCommands, AnObjectAtAJointKeepsTheJointsRotation)
{
    V_Quat joint;
    V_Quat::Multiply(V_Quat(0, 0, 1, 1.25f), V_Quat(1, 0, 0, 0.5f), joint);
    Hub().m_CurrentType = PLACEABLE_OBJECT_TYPE_OBJECT;
    Hub().m_CurrentTypeIndex = kBannerRow;
    auto* pCmd = V_NewObject<PlaceObjectCmd>(u"" __FILE__, __LINE__);
    pCmd->InitAttached(&Doc(), V_Vector(5, 5, 4), joint, V_Vector(1, 1, 1), 1, SampleModelArchives::kBannerModelID, 0);
    ASSERT_TRUE(Doc().ExecuteCommand(pCmd, false));
    const uint32_t guid = pCmd->GetGUID();
    for (const char* when : {"placed", "redone"})
    {
        SCOPED_TRACE(when);
        Editor_Placeable* pObject = Hub().FindItem(guid);
        ASSERT_NE(pObject, nullptr);
        EXPECT_TRUE(pObject->HasQuaternionRotation());
        const V_Quat& rotation = pObject->GetRotation();
        EXPECT_EQ(rotation.x, joint.x);
        EXPECT_EQ(rotation.y, joint.y);
        EXPECT_EQ(rotation.z, joint.z);
        EXPECT_EQ(rotation.w, joint.w);
        Doc().Undo();
        EXPECT_EQ(Hub().FindItem(guid), nullptr);
        Doc().Redo();
    }
}

// The decal tool turns its decal; a pasted decal is not turned, whatever the copied one was.
TEST_F(PlaceCommands, APastedDecalIsNotTurned)
{
    Hub().m_CurrentTypeIndex = kScorchDecalRow;
    auto* pCmd = V_NewObject<PlaceDecalCmd>(u"" __FILE__, __LINE__);
    pCmd->Init(&Doc(), V_Vector(4, 4, kMarkupGround), 0, 0, 60);
    ASSERT_TRUE(Doc().ExecuteCommand(pCmd, false));
    auto* pTurned = static_cast<Editor_Decal*>(Hub().FindItem(pCmd->GetGUID()));
    ASSERT_NE(pTurned, nullptr);
    EXPECT_FALSE(pTurned->IsSelected()) << "a placed decal is not selected";
    Hub().SelectItem(pTurned);
    Hub().Copy();

    Hub().Paste(V_Vector(10, 10, 0));
    const uint32_t pastedGUID = Doc().m_NextGUID;
    auto* pPasted = dynamic_cast<Editor_Decal*>(Hub().FindItem(pastedGUID));
    ASSERT_NE(pPasted, nullptr);
    const struct
    {
        const char* what;
        const Editor_Decal* pDecal;
        float z;
    } decals[] = {{"placed", pTurned, 60}, {"pasted", pPasted, 0}};
    for (const auto& d : decals)
    {
        float angles[3] = {1, 1, 1};
        d.pDecal->GetRotationAngles(angles[0], angles[1], angles[2]);
        EXPECT_EQ(angles[0], 0.0f) << d.what;
        EXPECT_EQ(angles[1], 0.0f) << d.what;
        EXPECT_EQ(angles[2], d.z) << d.what;
        EXPECT_NEAR(d.pDecal->GetActualDecal()->m_Rotation, d.z * PLACEABLE_DEGREES_TO_RADIANS, 1e-6f) << d.what;
    }
}

// A placed effect runs on the layer current when the command was set up; a redone one starts again at the time of
// the redo, on that layer.
TEST_F(PlaceCommands, ARedoneEffectStartsAgainAtTheRedoTimeOnItsLayer)
{
    Doc().m_CurrentTerrainLayer = V_TERRAIN_LAYER_BOTTOM;
    Hub().m_CurrentTypeIndex = kCampfireEffectRow;
    auto* pCmd = V_NewObject<PlaceEffectCmd>(u"" __FILE__, __LINE__);
    pCmd->Init(&Doc(), V_Vector(6, 6, kBottomLayerGround));
    Doc().m_CurrentTerrainLayer = V_TERRAIN_LAYER_TOP;
    const uint32_t placedAt = NextTick();
    ASSERT_TRUE(Doc().ExecuteCommand(pCmd, false));
    const uint32_t guid = pCmd->GetGUID();
    const auto expectRunning = [&](uint32_t since)
    {
        auto* pEffect = dynamic_cast<Editor_Effect*>(Hub().FindItem(guid));
        ASSERT_NE(pEffect, nullptr);
        EXPECT_EQ(pEffect->GetTerrainLayer(), uint32_t{V_TERRAIN_LAYER_BOTTOM});
        const V_Effect* pEngineEffect = pEffect->GetActualEffect();
        ASSERT_NE(pEngineEffect, nullptr);
        EXPECT_EQ(pEngineEffect->m_HostGroup, uint32_t{V_TERRAIN_LAYER_BOTTOM});
        EXPECT_TRUE(pEngineEffect->IsRunning());
        EXPECT_GE(pEngineEffect->m_StartTime, since);
        EXPECT_TRUE(pEngineEffect->m_Position == V_Vector(6, 6, kBottomLayerGround));
    };
    {
        SCOPED_TRACE("placed");
        expectRunning(placedAt);
    }
    Doc().Undo();
    EXPECT_EQ(Hub().FindItem(guid), nullptr);
    const uint32_t redoneAt = NextTick();
    Doc().Redo();
    {
        SCOPED_TRACE("redone");
        expectRunning(redoneAt);
    }
}

// What cannot be placed is not recorded, and changes nothing but the GUIDs drawn.
TEST_F(PlaceCommands, WhatCannotBePlacedIsNotRecorded)
{
    const uint32_t history = Doc().m_History.GetSize();
    const EnginePoolCounts pools = PoolCounts();
    const uint32_t placed = Hub().GetNumPlacedObjects();
    const std::vector<std::u16string> names = UsedNames();
    EXPECT_EQ(Run<PlaceObjectCmd>(V_Vector(4, 4, 2), 0.0f, 0.0f, 0.0f, V_Vector(1, 1, 1), 1u, kRockModelID, 0,
                                  uint32_t{PLACEABLE_OBJECT_TYPE_OBJECT}, V_MAX_ULONG),
              nullptr);
    EXPECT_EQ(Run<PlaceObjectCmd>(V_Vector(4, 4, 2), 0.0f, 0.0f, 0.0f, V_Vector(1, 1, 1), 1u, kRockModelID, 0,
                                  V_MAX_ULONG, uint32_t{kRockRow}),
              nullptr);
    VorneTest::ExpectAssertion(u"m_DecalType != V_MAX_ULONG");
    VorneTest::ExpectAssertion(u"pDecal");
    EXPECT_EQ(Run<PlaceDecalCmd>(V_Vector(4, 4, 2), V_MAX_ULONG), nullptr);
    VorneTest::ExpectAssertion(u"effectTypeIndex != V_MAX_ULONG");
    VorneTest::ExpectAssertion(u"pEffectObject");
    EXPECT_EQ(Run<PlaceEffectCmd>(V_Vector(4, 4, 2), V_MAX_ULONG), nullptr);
    EXPECT_EQ(Doc().m_History.GetSize(), history);
    EXPECT_TRUE(PoolCounts() == pools);
    EXPECT_EQ(Hub().GetNumPlacedObjects(), placed);
    EXPECT_EQ(Hub().m_EffectManager.GetNumItems(), 0u);
    EXPECT_EQ(Hub().m_DecalManager.GetNumItems(), 0u);
    EXPECT_EQ(UsedNames(), names);
}

// The sizes the history counts the commands at, in the 32-bit layouts its limit was set for, 4 bytes more per child
// command; a placement also counts the 3D view's lake list and the lakes it keeps.
TEST_F(PlaceCommands, CommandSizesFollowTheirLayouts)
{
    Editor_Object* pRock = PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, kRockRow, 500, V_Vector(3, 3, 2));
    Editor_Decal* pDecal = PlaceDecal(kScorchDecalRow, 501, V_Vector(6, 3, 2));
    auto* pEffect = static_cast<Editor_Effect*>(Hub().m_EffectManager.CreateItem(kCampfireEffectRow, 502));
    ASSERT_NE(pEffect, nullptr);
    const auto placeObject = [&]
    {
        auto* pCmd = V_NewObject<PlaceObjectCmd>(u"" __FILE__, __LINE__);
        pCmd->InitWithType(&Doc(), V_Vector(3, 3, 2), 0, 0, 0, V_Vector(1, 1, 1), 1, kRockModelID, 0,
                           PLACEABLE_OBJECT_TYPE_OBJECT, kRockRow);
        return pCmd;
    };
    std::vector<std::pair<const char*, UndoableCmd*>> commands;
    commands.emplace_back("place object", placeObject());
    auto* pPlaceDecal = V_NewObject<PlaceDecalCmd>(u"" __FILE__, __LINE__);
    pPlaceDecal->InitWithType(&Doc(), V_Vector(3, 3, 2), kScorchDecalRow);
    commands.emplace_back("place decal", pPlaceDecal);
    auto* pPlaceEffect = V_NewObject<PlaceEffectCmd>(u"" __FILE__, __LINE__);
    pPlaceEffect->InitWithType(&Doc(), V_Vector(3, 3, 2), kCampfireEffectRow);
    commands.emplace_back("place effect", pPlaceEffect);
    auto* pDeleteObject = V_NewObject<DeleteObjectCmd>(u"" __FILE__, __LINE__);
    pDeleteObject->Init(&Doc(), pRock);
    commands.emplace_back("delete object", pDeleteObject);
    auto* pDeleteDecal = V_NewObject<DeleteDecalCmd>(u"" __FILE__, __LINE__);
    pDeleteDecal->Init(&Doc(), pDecal);
    commands.emplace_back("delete decal", pDeleteDecal);
    auto* pDeleteEffect = V_NewObject<DeleteEffectCmd>(u"" __FILE__, __LINE__);
    pDeleteEffect->Init(&Doc(), pEffect);
    commands.emplace_back("delete effect", pDeleteEffect);
    const uint32_t sizes[] = {140, 68, 56, 1321, 392, 408};
    for (size_t i = 0; i < commands.size(); ++i)
    {
        UndoableCmd& cmd = *commands[i].second;
        EXPECT_EQ(cmd.GetMemorySize(), sizes[i]) << commands[i].first;
        cmd.m_ChildCmds.AddTail(V_NewObject<StartHistoryCmd>(u"" __FILE__, __LINE__));
        cmd.m_ChildCmds.AddTail(V_NewObject<StartHistoryCmd>(u"" __FILE__, __LINE__));
        EXPECT_EQ(cmd.GetMemorySize(), sizes[i] + 8) << commands[i].first << " with two children";
        V_DeleteObject(commands[i].second);
    }

    // Three lakes touched by the view's tools (one block of the list) and two lakes of no vertices yet.
    for (uint32_t lakeID : {4u, 9u, 11u})
        m_RasterView.m_TouchedLakeIDs.AddTail(lakeID);
    ASSERT_NE(Doc().m_WaterManager.CreateLake(), nullptr);
    ASSERT_NE(Doc().m_WaterManager.CreateLake(), nullptr);
    PlaceObjectCmd* pWithLakes = placeObject();
    EXPECT_EQ(pWithLakes->GetMemorySize(), 140u + 3 * 12 + 12 + 2 * 4 * 72);
    V_DeleteObject(pWithLakes);
}

namespace
{
class PlacedObjectFrames : public PlacedItemsFixture
{
};
} // namespace

// A banner placed, undone and redone draws where and as it was placed: the redone frame is the placed one, and the
// undone frame shows the bare ground there.
TEST_F(PlacedObjectFrames, ARedonePlacementDrawsAsPlaced)
{
    MakeNewLevel();
    const V_Vector at(8, 8, Doc().m_TerrainManager.GetHeight(V_TERRAIN_LAYER_TOP, 8, 8));
    auto* pCmd = V_NewObject<PlaceObjectCmd>(u"" __FILE__, __LINE__);
    // Tipped over and turned, so that a rotation lost or applied twice shows.
    pCmd->InitWithType(&Doc(), at, 0, 0, 30, V_Vector(2, 1, 1), 1, SampleModelArchives::kBannerModelID, 0,
                       PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow);
    ASSERT_TRUE(Doc().ExecuteCommand(pCmd, false));
    LookDownAt(at, 12.0f);
    Doc().m_TerrainManager.SetCloudsVisible(false);
    const auto drawObjects = [&]
    {
        Hub().ClearVisibleLists();
        if (Editor_Placeable* pBanner = Hub().FindItem(pCmd->GetGUID()))
            Hub().AddToVisibleList(pBanner);
        // The sample banner's mesh has no colours, and a colourless mesh draws with alpha 0: no alpha test.
        DrawUnderAmbientLight(V_Color(1.0f, 0.2f, 0.2f, 1.0f),
                              [&]
                              {
                                  Hub().DrawOpaqueObjects();
                                  Doc().m_ModelMgr.FlushDrawer();
                              });
    };
    const DrawnFrame placed = DrawFrame("place-object-placed", drawObjects);
    Doc().Undo();
    ASSERT_EQ(Hub().FindItem(pCmd->GetGUID()), nullptr);
    const DrawnFrame undone = DrawFrame("place-object-undone", drawObjects);
    Doc().Redo();
    const DrawnFrame redone = DrawFrame("place-object-redone", drawObjects);

    ASSERT_FALSE(placed.pixels.empty());
    EXPECT_TRUE(redone.pixels == placed.pixels);
    int32_t x = 0, y = 0;
    V_Rasterizer::GetScreenPosition(at, x, y);
    ASSERT_TRUE(placed.Holds(x, y));
    EXPECT_NE(placed.At(x, y), undone.At(x, y)) << "the banner covers its own position";
    size_t changed = 0;
    for (size_t i = 0; i < placed.pixels.size(); ++i)
        changed += placed.pixels[i] != undone.pixels[i] ? 1 : 0;
    EXPECT_GT(changed, 0u);
    EXPECT_LT(changed, placed.pixels.size() / 4) << "only where the banner stands";
}
