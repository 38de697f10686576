// The Objects mode through the 3D view's input polling, with scripted mouse and key samples: a drag of several
// items as one history step, Alt, Z and Ctrl on a drag, turning within a type's limits, painting with a held button
// and an item dropped onto another.

#include "HistorySteps.h"
#include "ObjectCommandFixture.h"
#include "RasterViewObjectsFixture.h"
#include "SampleDataCache.h"
#include "SampleEditorLevel.h"
#include "ScriptedMessageBoxes.h"

#include "editor/dungeons/Editor_DungeonManager.h"
#include "editor/objects/RV_Objects.h"

#include "V_Terrain/V_Terrain.h"
#include "v_modelsystem/instance/V_Model.h"

#include <vector>

using namespace MedTest;

namespace
{
class RasterViewObjectInput : public RasterViewObjectsFixture
{
protected:
    void StartObjects(uint32_t subMode)
    {
        StartLevelInMode(EDITMODE_OBJECTS, subMode);
        GivePlacedItemsTypeRows(Hub());
        Frame();
    }

    Editor_Object* Put(uint32_t row, float x, float y)
    {
        return PlacePlacedItemsObject(Doc(), PLACEABLE_OBJECT_TYPE_OBJECT, row, Doc().TakeNextGUID(), OnGround(x, y));
    }

    Editor_Decal* PutDecal(float x, float y)
    {
        Editor_Decal* pDecal =
            Hub().m_DecalManager.CreateDecal(kScorchDecalRow, Doc().TakeNextGUID(), V_TERRAIN_LAYER_TOP);
        EXPECT_NE(pDecal, nullptr);
        if (pDecal != nullptr)
            pDecal->SetPosition(OnGround(x, y));
        return pDecal;
    }

    // The middle of an object's box, where the cursor grabs it.
    static V_Vector GrabPoint(const Editor_Placeable& item) { return item.GetPosition() + V_Vector(0, 0, 1); }

    // The cursor onto the point and the left button down there, with the keys.
    CPoint Press(const V_Vector& at, const InputKeys& keys = {})
    {
        Frame();
        const CPoint point = ScreenOf(at);
        Tick(CPoint(point.x + 1, point.y), false);
        Tick(point, false);
        Tick(point, true, keys);
        return point;
    }

    // A press on the item, a held move by the offset in pixels and the release, with the keys held while moving.
    void Drag(const Editor_Placeable& item, const CPoint& offset, const InputKeys& keys = {})
    {
        const CPoint from = Press(GrabPoint(item));
        const CPoint to(from.x + offset.x, from.y + offset.y);
        Tick(to, true, keys);
        Tick(to, false);
    }

    std::vector<uint32_t> SelectedGUIDs()
    {
        std::vector<uint32_t> guids;
        for (auto* node = Hub().GetSelectedItems().GetHeadNode(); node; node = node->next)
            guids.push_back(node->element->GetGUID());
        return guids;
    }

    static void ExpectAt(const Editor_Placeable& item, const V_Vector& expected)
    {
        EXPECT_EQ(item.GetPosition().x, expected.x);
        EXPECT_EQ(item.GetPosition().y, expected.y);
        EXPECT_EQ(item.GetPosition().z, expected.z);
    }
};
} // namespace

// Two selected objects dragged together move by one offset as one history step; undo puts both back bit for bit.
TEST_F(RasterViewObjectInput, ADragOfTwoObjectsIsOneStep)
{
    StartObjects(PLACEABLE_SELECT_SUBMODE);
    for (int32_t mode : {0, 1})
    {
        SCOPED_TRACE(mode == 0 ? "follow terrain" : "x-y axes");
        Doc().m_TranslationMode = mode;
        // Each mode's pair on a row of its own, clear of the other's.
        const float y = mode == 0 ? 36.0f : 26.0f;
        Editor_Object* pFirst = Put(kBannerRow, 28, y);
        Editor_Object* pSecond = Put(kBannerRow, 34, y);
        Hub().ClearSelection();
        Hub().SelectItem(pFirst);
        Hub().SelectItem(pSecond);
        const V_Vector first = pFirst->GetPosition();
        const V_Vector second = pSecond->GetPosition();
        Drag(*pFirst, CPoint(0, -15));
        EXPECT_EQ(HistorySteps(Doc()).back(), u"Transform Object [Transform Object]");
        const V_Vector moved = pFirst->GetPosition() - first;
        EXPECT_GT(moved.y, 1.0f);
        EXPECT_NEAR(pSecond->GetPosition().x - second.x, moved.x, 1e-3f);
        EXPECT_NEAR(pSecond->GetPosition().y - second.y, moved.y, 1e-3f);
        Doc().Undo();
        ExpectAt(*pFirst, first);
        ExpectAt(*pSecond, second);
        Doc().Redo();
        EXPECT_NEAR(pFirst->GetPosition().y - first.y, moved.y, 1e-5f);
    }
}

// The Properties bar's Lock Position and Is Master edits walk a joined group and leave its visit marks; the next
// polled tick clears them, so that a drag of the group right after the edit carries both objects.
TEST_F(RasterViewObjectInput, AGroupEditedInThePropertiesBarDragsOnTheNextTick)
{
    StartObjects(PLACEABLE_SELECT_SUBMODE);
    const struct
    {
        const char* what;
        float y;
        void (*edit)(Editor_Object& master);
    } edits[] = {
        {"Lock Position off", 36.0f, [](Editor_Object& master) { master.SetPositionLocked(false); }},
        {"Is Master on", 26.0f, [](Editor_Object& master) { master.SetGroupMaster(master.GetGUID()); }},
    };
    for (const auto& edit : edits)
    {
        SCOPED_TRACE(edit.what);
        Editor_Object* pMaster = Put(kBannerRow, 28, edit.y);
        Editor_Object* pChild = Put(kBannerRow, 31, edit.y);
        // Joined as the join dialog joins them, at the master's origin.
        pMaster->SetMaster(true);
        pChild->SetGroupMaster(pMaster->GetGUID());
        pMaster->AddJoin({-1, pChild->GetGUID()});
        pChild->AddJoin({-1, pMaster->GetGUID()});
        Hub().ClearSelection();
        Hub().SelectItem(pMaster);
        edit.edit(*pMaster);
        const V_Vector master = pMaster->GetPosition();
        const V_Vector child = pChild->GetPosition();
        Drag(*pMaster, CPoint(0, -15));
        EXPECT_GT(pMaster->GetPosition().y, master.y + 1.0f);
        EXPECT_GT(pChild->GetPosition().y, child.y + 1.0f);
    }
}

// A press with Alt on empty ground drags the selection; without Alt it empties the selection and starts a band.
TEST_F(RasterViewObjectInput, AnAltPressOnEmptyGroundDragsTheSelection)
{
    StartObjects(PLACEABLE_SELECT_SUBMODE);
    for (bool alt : {true, false})
    {
        SCOPED_TRACE(alt ? "alt" : "plain");
        Editor_Object* pObject = Put(kBannerRow, 30, 30);
        Hub().ClearSelection();
        Hub().SelectItem(pObject);
        const V_Vector before = pObject->GetPosition();
        InputKeys keys;
        keys.alt = alt;
        const CPoint from = Press(OnGround(36, 36), keys);
        Tick(CPoint(from.x, from.y - 15), true, keys);
        EXPECT_EQ(m_View.m_IsBoxSelecting[OBJECTS_BOX_SELECT], !alt);
        Tick(CPoint(from.x, from.y - 15), false, keys);
        if (alt)
        {
            EXPECT_GT(pObject->GetPosition().y, before.y + 1.0f);
            EXPECT_EQ(SelectedGUIDs(), std::vector<uint32_t>{pObject->GetGUID()});
        }
        else
        {
            ExpectAt(*pObject, before);
            EXPECT_TRUE(SelectedGUIDs().empty());
        }
    }
}

// Z lifts a dragged item; with Ctrl it does not switch to the Z axis (Ctrl with Z is undo's key) and the item stays
// on the ground.
TEST_F(RasterViewObjectInput, CtrlWithZDoesNotLift)
{
    StartObjects(PLACEABLE_SELECT_SUBMODE);
    for (bool ctrl : {false, true})
    {
        SCOPED_TRACE(ctrl ? "ctrl z" : "z");
        Editor_Object* pObject = Put(kBannerRow, 32, 32);
        Hub().ClearSelection();
        Hub().SelectItem(pObject);
        InputKeys keys;
        keys.z = true;
        keys.ctrl = ctrl;
        Drag(*pObject, CPoint(0, -20), keys);
        const V_Vector at = pObject->GetPosition();
        if (ctrl)
            EXPECT_FLOAT_EQ(at.z, Ground(at.x, at.y));
        else
            EXPECT_GT(at.z, Ground(at.x, at.y) + 1.0f);
    }
}

// Turning with Ctrl: an object whose type allows no turn about z keeps its angle; a decal turns freely.
TEST_F(RasterViewObjectInput, TurnsStayWithinTheTypesLimits)
{
    StartObjects(PLACEABLE_SELECT_SUBMODE);
    const_cast<EditorObjectData*>(Hub().GetPlaceableData(kRockRow, PLACEABLE_OBJECT_TYPE_OBJECT))->m_RotationMax[2] =
        0.0f;
    Editor_Object* pRock = Put(kRockRow, 32, 32);
    Editor_Decal* pDecal = PutDecal(26, 32);
    Hub().SelectItem(pDecal);
    InputKeys ctrl;
    ctrl.ctrl = true;
    const CPoint from = Press(GrabPoint(*pRock), ctrl);
    Tick(CPoint(from.x + 40, from.y), true, ctrl);
    Tick(CPoint(from.x + 40, from.y), false, ctrl);
    float x = 0, y = 0, z = 0;
    pRock->GetRotationAngles(x, y, z);
    EXPECT_EQ(z, 0.0f);
    pDecal->GetRotationAngles(x, y, z);
    EXPECT_NEAR(z, 40.0f / kViewWidth * Doc().m_RotateSpeed, 1e-3f);
    EXPECT_EQ(HistorySteps(Doc()).back(), u"Transform Object [Transform Decal]");
}

// An object dragged onto another goes back where the drag began; the drag is still recorded.
TEST_F(RasterViewObjectInput, AnObjectDroppedOntoAnotherGoesBack)
{
    StartObjects(PLACEABLE_SELECT_SUBMODE);
    Editor_Object* pMoved = Put(kBannerRow, 30, 32);
    Editor_Object* pInTheWay = Put(kBannerRow, 34, 32);
    Hub().SelectItem(pMoved);
    const V_Vector before = pMoved->GetPosition();
    const CPoint from = Press(GrabPoint(*pMoved));
    const CPoint onto = ScreenOf(GrabPoint(*pInTheWay));
    Tick(onto, true);
    Frame();
    Tick(onto, false);
    ExpectAt(*pMoved, before);
    EXPECT_TRUE(pMoved->IsVisible());
    EXPECT_EQ(HistorySteps(Doc()).back(), u"Transform Object");
    (void)from;
}

// A held button paints where the temporary object fits, nothing while the mouse rests; with bounding boxes ignored,
// wherever it is at least half its footprint's diagonal from the last item placed.
TEST_F(RasterViewObjectInput, AHeldButtonPaintsWhereItemsFit)
{
    StartObjects(1);
    Hub().m_CurrentType = PLACEABLE_OBJECT_TYPE_OBJECT;
    Hub().m_CurrentTypeIndex = kBannerRow;
    ASSERT_TRUE(Hub().SetTempObject(PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow, 1));
    // Close enough that a pixel is a small part of a footprint.
    LookAt(V_Vector(32.0f, 26.0f, 8.0f), V_Vector(32.0f, 32.0f, 0.0f));
    const auto placed = [&] { return Hub().m_ObjectManager.GetNumItems(); };
    const auto holdAt = [&](float x, float y)
    {
        Frame();
        Tick(ScreenOf(OnGround(x, y)), true);
    };
    Press(OnGround(30, 32));
    EXPECT_EQ(placed(), 1u);
    holdAt(30, 32);
    EXPECT_EQ(placed(), 1u) << "a resting mouse";
    holdAt(33, 32);
    EXPECT_EQ(placed(), 2u) << "clear of the first";
    holdAt(33.4f, 32);
    EXPECT_EQ(placed(), 2u) << "in the second's way";
    Doc().m_IgnoreBoundingBoxes = true;
    holdAt(33.5f, 32.3f);
    EXPECT_EQ(placed(), 2u) << "within half the diagonal of the last";
    holdAt(33.85f, 32);
    EXPECT_EQ(placed(), 3u) << "past half the diagonal, in the second's way";
    Tick(ScreenOf(OnGround(33.85f, 32)), false);
    EXPECT_EQ(HistorySteps(Doc()).size(), 3u);
}

// Three decals dragged together are one step: the first decal's command, the others its children.
TEST_F(RasterViewObjectInput, ThreeDecalsDraggedAreOneStep)
{
    StartObjects(PLACEABLE_SELECT_SUBMODE);
    std::vector<Editor_Decal*> decals = {PutDecal(28, 30), PutDecal(32, 30), PutDecal(36, 30)};
    for (Editor_Decal* pDecal : decals)
        Hub().SelectItem(pDecal);
    InputKeys alt;
    alt.alt = true;
    const CPoint from = Press(OnGround(32, 34), alt);
    Tick(CPoint(from.x, from.y - 10), true);
    Tick(CPoint(from.x, from.y - 10), false);
    EXPECT_EQ(HistorySteps(Doc()), std::vector<std::u16string>{u"Transform Decal [Transform Decal] [Transform Decal]"});
    EXPECT_GT(decals[2]->GetPosition().y, 31.0f);
}

// The sample level's crypt hall on the bottom layer is built from its Crypt Room row: its model carries the
// doorway joints, its free east doorway is closed by the ruined wall, and frames of the layer draw its doorway
// sphere without an assertion (the hall once showed a jointless model and asserted at every frame).
TEST_F(RasterViewObjectInput, TheSampleLevelsCryptHallShowsItsDoorwayOnTheBottomLayer)
{
    ASSERT_TRUE(SampleDataCache::WriteSampleLevel(DataFolder().Path()));
    StartEngine();
    ASSERT_TRUE(Doc().OnNewDocument());
    ASSERT_TRUE(Doc().OnOpenDocument(DataFolder().Path(SampleEditorLevel::kPath).c_str()));
    EXPECT_EQ(Doc().m_KeptRecords.GetCount<DungeonData>(), 0u);
    Editor_DungeonRoom* pHall = Hub().m_DungeonManager.FindRoom(221);
    ASSERT_NE(pHall, nullptr);
    ASSERT_NE(pHall->GetRoomObject(), nullptr);
    ASSERT_NE(pHall->GetRoomObject()->GetModel(), nullptr);
    EXPECT_EQ(pHall->GetRoomObject()->GetModel()->GetJointCount(), 4u) << "the root and three doorways";
    Editor_DungeonRoomCap* pDoor = pHall->GetCapAtJoint(1);
    ASSERT_NE(pDoor, nullptr);
    EXPECT_FALSE(pDoor->IsLinked());
    ASSERT_NE(pDoor->m_pCapObject, nullptr);

    Doc().m_AnimateWorld = false;
    Doc().m_CurrentTerrainLayer = V_TERRAIN_LAYER_BOTTOM;
    LookAt(V_Vector(30.0f, 20.0f, -33.0f), V_Vector(31.0f, 30.0f, -40.0f));
    Frame();
    const std::vector<DWORD> frame = DrawFrame("objects_sample_crypt_hall.png");
    // The east doorway's sphere is yellow, a free cap's colour, where the joint stands.
    const CPoint door = ScreenOf(V_Vector(32.0f, 30.0f, -39.5f));
    ASSERT_TRUE(door.x > 0 && door.x < static_cast<LONG>(kViewWidth) && door.y > 0 &&
                door.y < static_cast<LONG>(kViewHeight));
    const DWORD at = frame[static_cast<size_t>(door.y) * kViewWidth + static_cast<size_t>(door.x)];
    EXPECT_GT((at >> 16) & 0xFF, 0xA0u) << std::hex << at;
    EXPECT_GT((at >> 8) & 0xFF, 0xA0u) << std::hex << at;
    EXPECT_LT(at & 0xFF, 0x60u) << std::hex << at;
    EXPECT_EQ(VorneTest::CountBoxes(VorneTest::kAssertionCaption), 0u);
}

// The sample level's keep, grabbed in the select sub-mode and dragged, moves as one step; undo puts it back. The
// frames before, after the drag and after the undo are kept as PNGs.
TEST_F(RasterViewObjectInput, TheSampleLevelsKeepDragsAndComesBack)
{
    ASSERT_TRUE(SampleDataCache::WriteSampleLevel(DataFolder().Path()));
    StartEngine();
    ASSERT_TRUE(Doc().OnNewDocument());
    ASSERT_TRUE(Doc().OnOpenDocument(DataFolder().Path(SampleEditorLevel::kPath).c_str()));
    Doc().m_AnimateWorld = false;
    Doc().m_EditMode = EDITMODE_OBJECTS;
    Doc().m_PlaceSelectMode = PLACEABLE_SELECT_SUBMODE;
    LookAt(V_Vector(40.0f, 12.0f, 14.0f), V_Vector(40.0f, 24.0f, 0.0f));
    Editor_Placeable* pKeep = nullptr;
    for (auto* node = Hub().m_BuildingManager.GetItems().GetHeadNode(); node; node = node->next)
        pKeep = node->element;
    ASSERT_NE(pKeep, nullptr);
    // The first frames seat the level's items on their ground.
    DrawFrame("objects_sample_before.png");
    Frame();
    const V_Vector before = pKeep->GetPosition();
    Drag(*pKeep, CPoint(30, -10));
    DrawFrame("objects_sample_dragged.png");
    EXPECT_GT(pKeep->GetPosition().x, before.x + 1.0f);
    EXPECT_EQ(HistorySteps(Doc()).back(), u"Transform Object");
    Doc().Undo();
    DrawFrame("objects_sample_undone.png");
    // The history seats what it undid on the ground; across, the keep is back bit for bit.
    EXPECT_EQ(pKeep->GetPosition().x, before.x);
    EXPECT_EQ(pKeep->GetPosition().y, before.y);
}
