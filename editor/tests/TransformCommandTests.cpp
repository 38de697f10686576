// The commands that record a move, turn or resize of a placed unit, building, object, effect or decal: what Execute,
// undo and redo leave, grid snapping, and the joined objects a master carries.

#include "DungeonFixture.h"
#include "ExpectVector.h"
#include "HistorySteps.h"
#include "ObjectCommandFixture.h"

#include "editor/objects/Editor_Effect.h"
#include "editor/objects/JoinObjectCmd.h"
#include "editor/objects/TransformDecalCmd.h"
#include "editor/objects/TransformEffectCmd.h"
#include "editor/objects/TransformObjectCmd.h"

#include "V_Standard/math/V_Quat.h"

using namespace MedTest;
using VorneTest::ExpectVector;

namespace
{
// Building rows added after the keep: posts that snap to the grid, the second linked to the terrain's texture tiles.
constexpr uint32_t kPostRow = 1;
constexpr uint32_t kTileRow = 2;
constexpr uint32_t kDungeonRoomRow = 3;

class TransformCommands : public ObjectCommandFixture
{
protected:
    void SetUp() override
    {
        ObjectCommandFixture::SetUp();
        GiveCryptObjectRows(Hub());
        EditorObjectData keep = *Hub().GetPlaceableData(0, PLACEABLE_OBJECT_TYPE_BUILDING);
        EditorObjectData post = PlacedItemsTypeRow(u"Post", u"BUILDING_POST", SampleModelArchives::kBannerModelID);
        post.m_SnapsToGrid = true;
        EditorObjectData tile = post;
        tile.m_EnumName = u"BUILDING_TILE";
        tile.m_IsTerrainLinked = true;
        Hub().m_BuildingManager.SetTypeData({keep, post, tile});
    }

    // What a caller does before it changes an item: the item's transform becomes its saved snapshots.
    static void SaveTransform(Editor_Placeable& item)
    {
        float x = 0, y = 0, z = 0;
        item.GetRotationAngles(x, y, z);
        item.SetSavedPosition(item.GetPosition());
        item.SetSavedRotationAngles(x, y, z);
        item.SetSavedRotation(item.GetRotation());
        item.SetSavedScale(item.GetScale());
    }

    // The command of the changed item set up and run as the objects mode runs it; null when Execute failed.
    template <typename Command> Command* Record(Editor_Placeable& item)
    {
        auto* pCmd = V_NewObject<Command>(u"" __FILE__, __LINE__);
        pCmd->Init(&item, &Doc());
        return Doc().ExecuteCommand(pCmd, false) ? pCmd : nullptr;
    }

    // The object moved, turned and resized as the Properties bar changes it, and the move recorded.
    TransformObjectCmd* MoveObject(Editor_Object& object, const V_Vector& position, float z, const V_Vector& scale)
    {
        SaveTransform(object);
        object.SetPosition(position);
        object.SetRotation(0.0f, 0.0f, z);
        object.SetScale(scale);
        return Record<TransformObjectCmd>(object);
    }

    Editor_Object* Find(uint32_t guid) { return dynamic_cast<Editor_Object*>(Hub().FindItem(guid)); }

    static float AngleZ(const Editor_Placeable& item)
    {
        float x = 0, y = 0, z = 0;
        item.GetRotationAngles(x, y, z);
        return z;
    }

    // A banner hung at the room's east doorway through the join command.
    uint32_t JoinBanner(Editor_Object& room)
    {
        auto* pJoin = V_NewObject<JoinObjectCmd>(u"" __FILE__, __LINE__);
        EXPECT_TRUE(pJoin->Init(&Doc(), &room, kEastJoint, kBannerRow));
        EXPECT_TRUE(Doc().ExecuteCommand(pJoin, false));
        return pJoin->GetChildGUID();
    }
};

struct Transform
{
    V_Vector position;
    float z = 0;
    V_Vector scale;
};

void ExpectTransform(const Editor_Placeable& item, const Transform& expected)
{
    EXPECT_EQ(item.GetPosition().x, expected.position.x);
    EXPECT_EQ(item.GetPosition().y, expected.position.y);
    EXPECT_EQ(item.GetPosition().z, expected.position.z);
    float x = 0, y = 0, z = 0;
    item.GetRotationAngles(x, y, z);
    EXPECT_EQ(z, expected.z);
    EXPECT_EQ(item.GetScale().x, expected.scale.x);
    EXPECT_EQ(item.GetScale().y, expected.scale.y);
}
} // namespace

// A unit, a building with its ground decal and impassable footprint, and a walkable object: undo gives back the
// transform bit for bit, with the footprint and the decal, and redo the new one.
TEST_F(TransformCommands, UndoAndRedoGiveBackEachTransform)
{
    const struct
    {
        const char* what;
        uint32_t kind;
        uint32_t row;
    } cases[] = {
        {"unit", PLACEABLE_OBJECT_TYPE_UNIT, 0},
        {"building", PLACEABLE_OBJECT_TYPE_BUILDING, 0},
        {"walkable object", PLACEABLE_OBJECT_TYPE_OBJECT, kDeckRow},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Hub().m_CurrentType = c.kind;
        Hub().m_CurrentTypeIndex = c.row;
        auto* pPlace = V_NewObject<PlaceObjectCmd>(u"" __FILE__, __LINE__);
        pPlace->Init(&Doc(), V_Vector(3.25f, 4.5f, kMarkupGround), 0, 0, 10, V_Vector(1, 1, 1), 1,
                     Hub().GetPlaceableData(c.row, c.kind)->m_ModelID, 0);
        ASSERT_TRUE(Doc().ExecuteCommand(pPlace, false));
        Editor_Object* pObject = Find(pPlace->GetGUID());
        ASSERT_NE(pObject, nullptr);
        const Transform before{pObject->GetPosition(), 10.0f, V_Vector(1, 1, 1)};
        const Transform after{V_Vector(11.75f, 9.5f, kMarkupGround), -70.0f, V_Vector(1.25f, 1.5f, 1)};
        ASSERT_NE(MoveObject(*pObject, after.position, after.z, after.scale), nullptr);
        EXPECT_EQ(HistorySteps(Doc()).back(), u"Transform Object");

        const auto expectAt = [&](const Transform& where, const Transform& elsewhere)
        {
            Editor_Object* pNow = Find(pPlace->GetGUID());
            ASSERT_NE(pNow, nullptr);
            ExpectTransform(*pNow, where);
            V_Vector saved2;
            pNow->GetSavedPosition2(saved2);
            EXPECT_EQ(saved2.x, where.position.x);
            if (c.kind == PLACEABLE_OBJECT_TYPE_BUILDING)
            {
                EXPECT_TRUE(IsImpassable(V_TERRAIN_LAYER_TOP, where.position));
                EXPECT_FALSE(IsImpassable(V_TERRAIN_LAYER_TOP, elsewhere.position));
                V_Decal* pDecal = Doc().m_ObjectDecalManager.GetDecal(pNow->GetObjectDecal());
                ASSERT_NE(pDecal, nullptr);
                EXPECT_FLOAT_EQ(pDecal->m_Rotation, -where.z * PLACEABLE_DEGREES_TO_RADIANS);
            }
            if (c.kind == PLACEABLE_OBJECT_TYPE_OBJECT)
                EXPECT_NE(pNow->GetWalkableMesh(), nullptr);
        };
        {
            SCOPED_TRACE("executed");
            expectAt(after, before);
        }
        Doc().Undo();
        {
            SCOPED_TRACE("undone");
            expectAt(before, after);
        }
        Doc().Redo();
        {
            SCOPED_TRACE("redone");
            expectAt(after, before);
        }
    }
}

// A snap-to-grid type lands on the closest terrain vertex, a terrain-linked one on the closest corner of the texture
// tiles (4 tiles here; a remainder of half of them rounds up), and turns in quarter turns; a redo lands the same.
TEST_F(TransformCommands, SnappingTypesLandOnTheGrid)
{
    Doc().m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP)->SetChannelTilesPerTexture(0, 4, 4);
    const struct
    {
        uint32_t row;
        float x, y, z;
        float snappedX, snappedY, snappedZ;
    } cases[] = {
        {kPostRow, 12.4f, 7.6f, 100.0f, 12.0f, 8.0f, 90.0f},  {kPostRow, 5.5f, 3.2f, 135.0f, 6.0f, 3.0f, 90.0f},
        {kPostRow, 5.2f, 3.2f, 136.0f, 5.0f, 3.0f, 180.0f},   {kPostRow, 5.2f, 3.2f, -135.0f, 5.0f, 3.0f, -90.0f},
        {kPostRow, 5.2f, 3.2f, -136.0f, 5.0f, 3.0f, -180.0f}, {kPostRow, 5.2f, 3.2f, 45.0f, 5.0f, 3.0f, 0.0f},
        {kTileRow, 12.4f, 7.6f, 0.0f, 12.0f, 8.0f, 0.0f},     {kTileRow, 14.2f, 9.4f, 0.0f, 16.0f, 8.0f, 0.0f},
        {kTileRow, 13.4f, 1.2f, 0.0f, 12.0f, 0.0f, 0.0f},
    };
    uint32_t guid = 800;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " at " << c.x << ", " << c.y << " turned " << c.z);
        Editor_Object* pObject = PlaceObject(PLACEABLE_OBJECT_TYPE_BUILDING, c.row, guid++, V_Vector(2, 2, 2));
        ASSERT_NE(MoveObject(*pObject, V_Vector(c.x, c.y, 2), c.z, V_Vector(1, 1, 1)), nullptr);
        const Transform snapped{V_Vector(c.snappedX, c.snappedY, 2), c.snappedZ, V_Vector(1, 1, 1)};
        ExpectTransform(*pObject, snapped);
        Doc().Undo();
        ExpectTransform(*pObject, {V_Vector(2, 2, 2), 0.0f, V_Vector(1, 1, 1)});
        Doc().Redo();
        ExpectTransform(*pObject, snapped);
    }
}

// An object that keeps a quaternion gets it back whole, not rebuilt from angles.
TEST_F(TransformCommands, AQuaternionObjectKeepsItsQuaternion)
{
    Editor_Object* pObject = PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow, 900, V_Vector(4, 4, 2));
    V_Quat before;
    V_Quat::Multiply(V_Quat(0, 0, 1, 1.25f), V_Quat(1, 0, 0, 0.5f), before);
    pObject->SetHasQuaternionRotation(true);
    pObject->Editor_Placeable::SetRotation(before);
    SaveTransform(*pObject);
    V_Quat after;
    V_Quat::Multiply(V_Quat(0, 1, 0, 0.75f), before, after);
    pObject->Editor_Placeable::SetRotation(after);
    pObject->SetPosition(V_Vector(6, 4, 2));
    ASSERT_NE(Record<TransformObjectCmd>(*pObject), nullptr);
    const auto expectRotation = [&](const V_Quat& expected)
    {
        const V_Quat& rotation = pObject->GetRotation();
        EXPECT_EQ(rotation.x, expected.x);
        EXPECT_EQ(rotation.y, expected.y);
        EXPECT_EQ(rotation.z, expected.z);
        EXPECT_EQ(rotation.w, expected.w);
    };
    expectRotation(after);
    Doc().Undo();
    expectRotation(before);
    EXPECT_EQ(pObject->GetPosition().x, 4.0f);
    Doc().Redo();
    expectRotation(after);
}

// An effect is sized by one factor: undo takes it from the x of the saved scale. A decal takes its whole scale back.
TEST_F(TransformCommands, EffectsAndDecalsTakeTheirTransformsBack)
{
    auto* pEffect = static_cast<Editor_Effect*>(Hub().m_EffectManager.CreateItem(kCampfireEffectRow, 950));
    ASSERT_NE(pEffect, nullptr);
    pEffect->SetPosition(V_Vector(3, 3, 2));
    pEffect->SetSavedPosition(V_Vector(3, 3, 2));
    pEffect->SetSavedRotationAngles(0, 0, 20);
    pEffect->SetSavedScale(V_Vector(0.5f, 7.0f, 7.0f));
    pEffect->SetPosition(V_Vector(5, 6, 2));
    pEffect->SetRotationAngles(0, 0, 40);
    pEffect->SetEffectScale(2.0f);
    ASSERT_NE(Record<TransformEffectCmd>(*pEffect), nullptr);
    EXPECT_EQ(HistorySteps(Doc()).back(), u"Transform Effect");
    Doc().Undo();
    EXPECT_EQ(pEffect->GetEffectScale(), 0.5f);
    EXPECT_EQ(pEffect->GetPosition().x, 3.0f);
    EXPECT_EQ(AngleZ(*pEffect), 20.0f);
    Doc().Redo();
    EXPECT_EQ(pEffect->GetEffectScale(), 2.0f);
    EXPECT_EQ(pEffect->GetPosition().y, 6.0f);
    EXPECT_EQ(AngleZ(*pEffect), 40.0f);

    Editor_Decal* pDecal = PlaceDecal(kScorchDecalRow, 951, V_Vector(8, 8, 2));
    ASSERT_NE(pDecal, nullptr);
    pDecal->SetScale(V_Vector(1, 1, 1));
    SaveTransform(*pDecal);
    pDecal->SetPosition(V_Vector(9, 7, 2));
    pDecal->SetRotationAngles(0, 0, -30);
    pDecal->SetScale(V_Vector(2, 3, 1));
    ASSERT_NE(Record<TransformDecalCmd>(*pDecal), nullptr);
    EXPECT_EQ(HistorySteps(Doc()).back(), u"Transform Decal");
    Doc().Undo();
    ExpectTransform(*pDecal, {V_Vector(8, 8, 2), 0.0f, V_Vector(1, 1, 1)});
    EXPECT_FLOAT_EQ(pDecal->GetActualDecal()->m_Rotation, 0.0f);
    Doc().Redo();
    ExpectTransform(*pDecal, {V_Vector(9, 7, 2), -30.0f, V_Vector(2, 3, 1)});
    EXPECT_FLOAT_EQ(pDecal->GetActualDecal()->m_Rotation, -30.0f * PLACEABLE_DEGREES_TO_RADIANS);
}

// A master moved through the Properties bar carries the object at its doorway to the doorway's new place as one
// child command, made once: undo puts the child back where it stood before the edit, however often it is redone.
TEST_F(TransformCommands, AMastersMoveCarriesItsJoinedObjectsOnce)
{
    Editor_Object* pRoom = PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, kDungeonRoomRow, 960, V_Vector(5, 5, 2));
    const uint32_t childGUID = JoinBanner(*pRoom);
    ASSERT_NE(Find(childGUID), nullptr);
    const V_Vector childBefore = Find(childGUID)->GetPosition();
    ExpectVector(childBefore, V_Vector(7, 5, 2.5f));
    // A stale snapshot of the child, which must not be where undo puts it.
    Find(childGUID)->SetSavedPosition(V_Vector(1, 1, 1));

    ASSERT_NE(MoveObject(*pRoom, V_Vector(8, 6, 2), 90.0f, V_Vector(1, 1, 1)), nullptr);
    EXPECT_EQ(HistorySteps(Doc()).back(), u"Transform Object [Transform Object]");
    for (const char* when : {"executed", "redone", "redone again"})
    {
        SCOPED_TRACE(when);
        Editor_Object* pChild = Find(childGUID);
        ASSERT_NE(pChild, nullptr);
        // The east doorway turned a quarter turn is 2 units north.
        ExpectVector(pChild->GetPosition(), V_Vector(8, 8, 2.5f));
        EXPECT_EQ(Doc().m_History.GetTailNode()->element->m_ChildCmds.GetSize(), 1u);
        Doc().Undo();
        EXPECT_EQ(pChild->GetPosition().x, childBefore.x);
        EXPECT_EQ(pChild->GetPosition().y, childBefore.y);
        EXPECT_EQ(pChild->GetPosition().z, childBefore.z);
        EXPECT_EQ(pRoom->GetPosition().x, 5.0f);
        Doc().Redo();
    }
}

// What cannot be found is asserted and not recorded; the sizes the history counts follow the commands' layouts.
TEST_F(TransformCommands, MissingItemsAreNotRecordedAndSizesFollowTheLayouts)
{
    Editor_Object* pRock = PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, kRockRow, 970, V_Vector(3, 3, 2));
    const uint32_t history = Doc().m_History.GetSize();
    auto* pCmd = V_NewObject<TransformObjectCmd>(u"" __FILE__, __LINE__);
    pCmd->Init(pRock, &Doc());
    Hub().DeleteItem(pRock);
    VorneTest::ExpectAssertion(u"pObject");
    EXPECT_FALSE(Doc().ExecuteCommand(pCmd, false));
    Editor_Placeable* pEffect = Hub().m_EffectManager.CreateItem(kCampfireEffectRow, 971);
    ASSERT_NE(pEffect, nullptr);
    auto* pEffectCmd = V_NewObject<TransformEffectCmd>(u"" __FILE__, __LINE__);
    pEffectCmd->Init(pEffect, &Doc());
    Hub().DeleteItem(pEffect);
    VorneTest::ExpectAssertion(u"pEffect");
    EXPECT_FALSE(Doc().ExecuteCommand(pEffectCmd, false));
    EXPECT_EQ(Doc().m_History.GetSize(), history);

    const std::pair<UndoableCmd*, uint32_t> sizes[] = {
        {V_NewObject<TransformObjectCmd>(u"" __FILE__, __LINE__), 100},
        {V_NewObject<TransformEffectCmd>(u"" __FILE__, __LINE__), 76},
        {V_NewObject<TransformDecalCmd>(u"" __FILE__, __LINE__), 96},
    };
    for (const auto& [pSized, size] : sizes)
    {
        EXPECT_EQ(pSized->GetMemorySize(), size);
        pSized->m_ChildCmds.AddTail(V_NewObject<StartHistoryCmd>(u"" __FILE__, __LINE__));
        EXPECT_EQ(pSized->GetMemorySize(), size + 4);
        V_DeleteObject(pSized);
    }
}

namespace
{
class TransformsBelowGround : public DungeonFixture
{
protected:
    void SetUp() override
    {
        DungeonFixture::SetUp();
        GiveGroundOnBothLayers();
        ASSERT_NE(AddRoom(40, V_Vector(8, 8, kBottomLayerGround), 0.0f, kCryptDungeon, kCryptHallVariant,
                          V_TERRAIN_LAYER_BOTTOM),
                  nullptr);
    }
};
} // namespace

// Below ground items stay in the dungeon rooms: a decal moved out of them is put back and nothing is recorded; a
// move inside a room is recorded.
TEST_F(TransformsBelowGround, ItemsMovedOutOfTheRoomsAreRefused)
{
    const V_Vector inRoom(8, 8, kBottomLayerGround);
    Editor_Decal* pDecal = PlaceDecal(kScorchDecalRow, 41, inRoom, V_TERRAIN_LAYER_BOTTOM);
    ASSERT_NE(pDecal, nullptr);
    const struct
    {
        V_Vector to;
        bool recorded;
    } cases[] = {
        {V_Vector(3, 3, kBottomLayerGround), false},
        {V_Vector(8.5f, 8.25f, kBottomLayerGround), true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "to " << c.to.x << ", " << c.to.y);
        const uint32_t history = Doc().m_History.GetSize();
        const V_Vector from = pDecal->GetPosition();
        pDecal->SetSavedPosition(from);
        pDecal->SetSavedScale(pDecal->GetScale());
        pDecal->SetPosition(c.to);
        auto* pCmd = V_NewObject<TransformDecalCmd>(u"" __FILE__, __LINE__);
        pCmd->Init(pDecal, &Doc());
        EXPECT_EQ(Doc().ExecuteCommand(pCmd, false), c.recorded);
        EXPECT_EQ(Doc().m_History.GetSize(), history + (c.recorded ? 1 : 0));
        const V_Vector& at = c.recorded ? c.to : from;
        EXPECT_EQ(pDecal->GetPosition().x, at.x);
        EXPECT_EQ(pDecal->GetPosition().y, at.y);
    }
}
