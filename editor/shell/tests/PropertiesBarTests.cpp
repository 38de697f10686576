// The Properties bar on the running editor: the rows it shows as the selection of each mode changes, and edits typed
// into its rows as they reach the level and the history.

#include "EditorShellFixture.h"
#include "PostObjects.h"

#include "editor/cameras/CameraView.h"
#include "editor/lights/Editor_Light.h"
#include "editor/lights/Editor_LightManager.h"
#include "editor/lights/RV_Lights.h"
#include "editor/markup/CreateTrapCommand.h"
#include "editor/markup/CreateTrapEntityCommand.h"
#include "editor/markup/Editor_Marker.h"
#include "editor/markup/Editor_MarkerManager.h"
#include "editor/markup/Editor_TrapManager.h"
#include "editor/markup/PlaceMarkerCmd.h"
#include "editor/objects/Editor_Decal.h"
#include "editor/objects/Editor_Object.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/objects/PlaceObjectCmd.h"
#include "editor/shell/PropertySheet.h"
#include "editor/shell/RasterView.h"
#include "editor/sounds/Editor_Sound.h"
#include "editor/sounds/Editor_SoundManager.h"
#include "editor/sounds/RV_Sounds.h"
#include "editor/terrain/Editor_SlopeNode.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/PlaceSlopeNodeCmd.h"

#include "V_Standard/system/V_Limits.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using MfcTest::Pump;

namespace
{
std::u16string Plain(const V_String& text)
{
    return text.GetBuffer() != nullptr ? std::u16string(text.GetBuffer()) : std::u16string();
}

class PropertiesBarTest : public EditorNewLevelTest
{
protected:
    void SetUp() override
    {
        EditorNewLevelTest::SetUp();
        m_pDoc = StartOnLevel();
        ASSERT_NE(m_pDoc, nullptr);
        m_pDoc->m_MaxHistorySize = 1000;
    }

    CPropertiesSheet& Bar() { return g_pMainFrame->m_PropertiesBar; }
    CPropertyControl& Grid() { return Bar().GetGrid(); }

    // Types the text into the row's editor and leaves it, as the designer does.
    void Edit(PropertySlot slot, const char16_t* text)
    {
        const HPROPERTY row = Grid().GetRow(slot);
        ASSERT_NE(row, nullptr) << "no row in slot " << slot;
        ASSERT_TRUE(Grid().StartEdit(row));
        Grid().GetEditWnd()->SetWindowText(text);
        Grid().EndEdit();
        EXPECT_EQ(Grid().GetEditProperty(), nullptr);
    }

    std::u16string Text(PropertySlot slot) { return Plain(Grid().GetRowText(slot)); }

    std::vector<std::u16string> Labels()
    {
        std::vector<std::u16string> labels;
        for (int i = 0; i < Grid().GetPropertyCount(); ++i)
            labels.emplace_back(Grid().GetPropertyName(Grid().GetProperty(i)).GetString());
        return labels;
    }

    std::u16string Title()
    {
        CString title;
        Bar().GetWindowText(title);
        return title.GetString();
    }

    // The steps of the history after the current one was the given node.
    uint32_t StepsSince(CMedDoc::HistoryNode* pBefore)
    {
        uint32_t steps = 0;
        for (CMedDoc::HistoryNode* pNode = m_pDoc->GetCurrentHistoryNode(); pNode != nullptr && pNode != pBefore;
             pNode = pNode->prev)
            ++steps;
        return steps;
    }

    Editor_Light* PlaceLight(float x, float y)
    {
        Editor_LightManager& lights = m_pDoc->m_LightManager;
        const uint32_t count = lights.GetNumItems();
        RV_Lights::PlaceLight(*m_pDoc, *m_pDoc->m_pRasterView, V_Vector(x, y, Ground(x, y)));
        return lights.GetNumItems() == count + 1 ? static_cast<Editor_Light*>(lights.GetItems().GetTailNode()->element)
                                                 : nullptr;
    }

    Editor_Marker* PlaceMarker(float x, float y)
    {
        Editor_MarkerManager& markers = m_pDoc->m_MarkerManager;
        for (uint32_t type = 0; type < markers.GetNumMarkerTypes(); ++type)
        {
            markers.m_CurrentMarkerType = type;
            auto* pCmd = V_NewObject<PlaceMarkerCmd>(V_THIS_FILE, __LINE__);
            pCmd->Init(m_pDoc, V_Vector(x, y, Ground(x, y)));
            const uint32_t guid = pCmd->GetGUID();
            if (m_pDoc->ExecuteCommand(pCmd, false))
                return markers.FindMarker(guid);
        }
        return nullptr;
    }

    Editor_Object* PlaceObject(uint32_t kind, float x, float y) { return PlacePostObject(*m_pDoc, kind, x, y); }

    float Ground(float x, float y) { return m_pDoc->m_TerrainManager.GetHeight(V_TERRAIN_LAYER_TOP, x, y); }

    // The mode's selection is the one item, shown in the bar as a panel shows it.
    void ShowOnly(EditMode mode, Editor_Placeable* pItem)
    {
        m_pDoc->m_EditMode = mode;
        V_PointerList<Editor_Placeable>* pSelection = nullptr;
        switch (mode)
        {
        case EDITMODE_OBJECTS:
            m_pDoc->m_EditorObjectManager.ClearSelection();
            m_pDoc->m_EditorObjectManager.SelectItem(pItem);
            pSelection = const_cast<V_PointerList<Editor_Placeable>*>(&m_pDoc->m_EditorObjectManager.GetSelectedItems());
            break;
        case EDITMODE_LIGHTS:
            m_pDoc->m_LightManager.ClearSelection();
            m_pDoc->m_LightManager.SelectItem(pItem);
            pSelection = &m_pDoc->m_LightManager.GetSelectedItems();
            break;
        case EDITMODE_SOUNDS:
            m_pDoc->m_SoundManager.DeselectAll();
            m_pDoc->m_SoundManager.SelectSound(pItem->GetGUID());
            pSelection = &m_pDoc->m_SoundManager.GetSelectedItems();
            break;
        case EDITMODE_TRAPS:
            m_pDoc->m_TrapManager.ClearSelection();
            m_pDoc->m_TrapManager.SelectItem(pItem);
            pSelection = const_cast<V_PointerList<Editor_Placeable>*>(&m_pDoc->m_TrapManager.GetSelectedItems());
            break;
        default:
            pSelection = &m_pDoc->m_MarkerManager.GetSelectedItems();
            pSelection->RemoveAll();
            pSelection->AddTail(pItem);
            break;
        }
        Bar().ShowProperties(*pSelection);
        Pump();
    }

    // A sound of the repeating sample event with a node at each (x, y) on the ground, placed as the 3D view places
    // them.
    Editor_Sound* PlaceSound(std::vector<std::pair<float, float>> nodes)
    {
        Editor_SoundManager& sounds = m_pDoc->m_SoundManager;
        sounds.m_SoundEventType = 2;
        const uint32_t count = sounds.GetNumItems();
        const auto [x, y] = nodes.front();
        RV_Sounds::PlaceSound(*m_pDoc, *m_pDoc->m_pRasterView, V_Vector(x, y, Ground(x, y)));
        if (sounds.GetNumItems() != count + 1)
            return nullptr;
        Editor_Sound* pSound = sounds.GetCurrentItem();
        for (size_t i = 1; i < nodes.size(); ++i)
            RV_Sounds::PlaceNode(*m_pDoc, *pSound, V_Vector(nodes[i].first, nodes[i].second,
                                                            Ground(nodes[i].first, nodes[i].second)));
        return pSound;
    }

    // A trap of the type row, made as the trap panel's Create Trap makes it.
    Editor_Trap* CreateTrap(int32_t row)
    {
        auto* pCmd = V_NewObject<CreateTrapCommand>(V_THIS_FILE, __LINE__);
        pCmd->Init(m_pDoc, row);
        const uint32_t guid = pCmd->m_TrapGUID;
        if (!m_pDoc->ExecuteCommand(pCmd, false))
            return nullptr;
        auto* pNode = m_pDoc->m_TrapManager.FindTrap(guid);
        return pNode != nullptr ? pNode->element : nullptr;
    }

    // A slope node of a new set on the top layer, selected and shown as the terrain mode's select sub-mode shows it.
    Editor_SlopeNode* PlaceSlopeNode(const V_Vector& position)
    {
        m_pDoc->m_EditMode = EDITMODE_TERRAIN;
        m_pDoc->m_CurrentTerrainLayer = V_TERRAIN_LAYER_TOP;
        Editor_Terrain* pTerrain = m_pDoc->m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_TOP);
        if (pTerrain == nullptr)
            return nullptr;
        pTerrain->AddSlopeNodeSet(V_String(u"Ridge"));
        Editor_SlopeNodeManager& nodes = pTerrain->GetSlopeNodeManager();
        const SlopeNodeSet* pSet = nodes.FindSlopeNodeSet(V_String(u"Ridge"));
        if (pSet == nullptr)
            return nullptr;
        auto* pCmd = V_NewObject<PlaceSlopeNodeCmd>(V_THIS_FILE, __LINE__);
        pCmd->Init(m_pDoc, V_TERRAIN_LAYER_TOP, position, pSet->m_UniqueIDForNextNode, V_String(u"Ridge"),
                   SLOPE_NODE_INSERT_APPEND);
        const uint32_t guid = pCmd->GetGUID();
        if (!m_pDoc->ExecuteCommand(pCmd, false))
            return nullptr;
        Editor_SlopeNode* pNode = nodes.FindSlopeNode(guid);
        nodes.ClearSelection();
        nodes.SelectItem(pNode);
        m_pDoc->m_PlaceSelectMode = PLACEABLE_SELECT_SUBMODE;
        nodes.ShowSelection();
        Pump();
        return pNode;
    }

    // The command of the current history step.
    UndoableCmd& CurrentStep() { return *m_pDoc->GetCurrentHistoryNode()->element; }

    CMedDoc* m_pDoc = nullptr;
};

bool Has(const std::vector<std::u16string>& labels, const char16_t* label)
{
    return std::find(labels.begin(), labels.end(), std::u16string(label)) != labels.end();
}

TEST_F(PropertiesBarTest, RowsFollowTheSelectionOfEachMode)
{
    Editor_Object* pFirst = PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, 20.0f, 20.0f);
    Editor_Object* pSecond = PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, 24.0f, 20.0f);
    Editor_Light* pLight = PlaceLight(30.0f, 30.0f);
    Editor_Marker* pMarker = PlaceMarker(34.0f, 30.0f);
    ASSERT_NE(pLight, nullptr);
    ASSERT_NE(pMarker, nullptr);

    ShowOnly(EDITMODE_OBJECTS, pFirst);
    EXPECT_EQ(Title(), u"Item Properties");
    EXPECT_TRUE(Has(Labels(), u"ScaleX"));
    EXPECT_TRUE(Has(Labels(), u"Enumeration Name"));
    EXPECT_EQ(Text(PROPERTY_ENUMERATION_NAME), u"OBJECT_POST");
    EXPECT_EQ(Text(PROPERTY_POS_X), u"20.0");
    EXPECT_EQ(Text(PROPERTY_HITPOINTS), u"Default - 50");
    const std::string shot = MfcTest::SaveScreen("properties-bar-object");
    EXPECT_FALSE(shot.empty());

    // Another item of the same mode keeps the template's rows and rewrites their values.
    const HPROPERTY posX = Grid().GetRow(PROPERTY_POS_X);
    ShowOnly(EDITMODE_OBJECTS, pSecond);
    EXPECT_EQ(Grid().GetRow(PROPERTY_POS_X), posX);
    EXPECT_EQ(Text(PROPERTY_POS_X), u"24.0");

    ShowOnly(EDITMODE_LIGHTS, pLight);
    EXPECT_EQ(Title(), u"Light Properties");
    EXPECT_EQ(Bar().GetTemplateMode(), static_cast<int32_t>(EDITMODE_LIGHTS));
    EXPECT_TRUE(Has(Labels(), u"Intensity"));
    EXPECT_TRUE(Has(Labels(), u"Reactionary"));
    EXPECT_FALSE(Has(Labels(), u"ScaleX"));
    V_String lightName;
    pLight->GetName(lightName);
    EXPECT_EQ(Text(PROPERTY_NAME), Plain(lightName));

    ShowOnly(EDITMODE_MARKERS, pMarker);
    EXPECT_EQ(Title(), u"Marker Properties");
    EXPECT_TRUE(Has(Labels(), u"PosZ"));
    EXPECT_FALSE(Has(Labels(), u"Intensity"));
    EXPECT_FALSE(Has(Labels(), u"RotX"));

    // Nothing selected empties the grid; the next item builds its mode's rows again.
    m_pDoc->m_MarkerManager.GetSelectedItems().RemoveAll();
    Bar().ShowProperties(m_pDoc->m_MarkerManager.GetSelectedItems());
    EXPECT_EQ(Grid().GetPropertyCount(), 0);
    EXPECT_EQ(Bar().GetTemplateMode(), -1);
    ShowOnly(EDITMODE_MARKERS, pMarker);
    EXPECT_TRUE(Has(Labels(), u"PosX"));
}

// A switch of edit mode shows what the new mode has selected, and nothing of the mode before: no light in the
// Sounds mode, no trap in the Spawns or Cameras modes; in the Cameras mode its selected camera point.
TEST_F(PropertiesBarTest, AModeSwitchShowsOnlyTheNewModesSelection)
{
    Editor_Light* pLight = PlaceLight(30.0f, 30.0f);
    Editor_Trap* pTrap = CreateTrap(0);
    ASSERT_NE(pLight, nullptr);
    ASSERT_NE(pTrap, nullptr);
    auto* pPoint = V_NewObject<Editor_CameraPoint>(V_THIS_FILE, __LINE__);
    pPoint->SetName(m_pDoc->MakeUniqueName(V_String(u"Overlook")));
    m_pDoc->m_CameraWaypoints.AddTail(pPoint);
    const struct
    {
        const char* what;
        EditMode shownMode;
        Editor_Placeable* pShown;
        UINT switchTo;
        bool pointSelected;
        int rows; // after the switch
    } cases[] = {
        {"light, then Sounds", EDITMODE_LIGHTS, pLight, ID_PLACE_SOUNDS, false, 0},
        {"trap, then Spawns", EDITMODE_TRAPS, pTrap, ID_EDIT_MONSTER_SPAWNS, false, 0},
        {"trap, then Cameras", EDITMODE_TRAPS, pTrap, ID_PLACE_CAMERA_PLANES, false, 0},
        {"trap, then Cameras with a point selected", EDITMODE_TRAPS, pTrap, ID_PLACE_CAMERA_PLANES, true, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_TERRAIN);
        Pump();
        ShowOnly(c.shownMode, c.pShown);
        ASSERT_GT(Grid().GetPropertyCount(), 1);
        pPoint->SetSelected(c.pointSelected);
        g_pMainFrame->SendMessage(WM_COMMAND, c.switchTo);
        Pump();
        EXPECT_EQ(Grid().GetPropertyCount(), c.rows);
        if (c.pointSelected)
        {
            EXPECT_EQ(Title(), u"Camera Properties");
            EXPECT_EQ(Text(PROPERTY_NAME), u"Overlook 0");
        }
    }

    // An object's type shows in its Enumeration Name row; a decal, of no such type, leaves that row empty.
    Editor_Object* pPost = PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, 20.0f, 20.0f);
    Editor_Decal* pDecal = m_pDoc->m_EditorObjectManager.m_DecalManager.CreateDecal(0, m_pDoc->TakeNextGUID(),
                                                                                    V_TERRAIN_LAYER_TOP);
    ASSERT_NE(pDecal, nullptr);
    ShowOnly(EDITMODE_OBJECTS, pPost);
    EXPECT_EQ(Text(PROPERTY_ENUMERATION_NAME), u"OBJECT_POST");
    ShowOnly(EDITMODE_OBJECTS, pDecal);
    EXPECT_EQ(Text(PROPERTY_ENUMERATION_NAME), u"");
}

TEST_F(PropertiesBarTest, LightEditsAreOneCommandEachAndUndo)
{
    Editor_Light* pLight = PlaceLight(30.0f, 30.0f);
    Editor_Light* pOther = PlaceLight(40.0f, 30.0f);
    ASSERT_NE(pLight, nullptr);
    ASSERT_NE(pOther, nullptr);
    ShowOnly(EDITMODE_LIGHTS, pLight);
    Editor_LightKeyFrame& frame = pLight->GetKeyFrameList().GetHeadNode()->element;
    const float intensity = frame.m_Intensity;
    m_pDoc->SetModifiedFlag(FALSE);

    CMedDoc::HistoryNode* pBefore = m_pDoc->GetCurrentHistoryNode();
    Edit(PROPERTY_INTENSITY, u"2.5");
    EXPECT_EQ(StepsSince(pBefore), 1u);
    EXPECT_FLOAT_EQ(pLight->GetKeyFrameList().GetHeadNode()->element.m_Intensity, 2.5f);
    EXPECT_EQ(Text(PROPERTY_INTENSITY), u"2.5");
    EXPECT_TRUE(m_pDoc->IsModified());

    // The same text again makes nothing.
    Edit(PROPERTY_INTENSITY, u"2.5");
    EXPECT_EQ(StepsSince(pBefore), 1u);

    // Out of range: stored at the bound.
    Edit(PROPERTY_RADIUS, u"80");
    EXPECT_FLOAT_EQ(pLight->GetKeyFrameList().GetHeadNode()->element.m_Radius, 64.0f);
    EXPECT_EQ(Text(PROPERTY_RADIUS), u"64.0");

    // A height edit undoes to the height over the ground the light had.
    const V_Vector start = pLight->GetPosition();
    const float offset = pLight->GetHeightOffset();
    Edit(PROPERTY_POS_Z, CPropertyControl::FloatText(start.z + 4.0f).GetBuffer());
    EXPECT_NEAR(pLight->GetHeightOffset(), start.z + 4.0f - Ground(start.x, start.y), 1e-4f);
    EXPECT_EQ(StepsSince(pBefore), 3u);
    m_pDoc->Undo();
    EXPECT_NEAR(pLight->GetPosition().z, start.z, 1e-4f);
    EXPECT_EQ(pLight->GetHeightOffset(), offset);

    m_pDoc->Undo();
    m_pDoc->Undo();
    EXPECT_EQ(pLight->GetKeyFrameList().GetHeadNode()->element.m_Intensity, intensity);
}

TEST_F(PropertiesBarTest, NamesInUseAreRefusedAndRenamesFreeTheOldName)
{
    Editor_Light* pLight = PlaceLight(30.0f, 30.0f);
    Editor_Light* pOther = PlaceLight(40.0f, 30.0f);
    ASSERT_NE(pLight, nullptr);
    ASSERT_NE(pOther, nullptr);
    ShowOnly(EDITMODE_LIGHTS, pLight);
    V_String own;
    pLight->GetName(own);
    V_String taken;
    pOther->GetName(taken);
    const uint32_t names = m_pDoc->m_UsedNames.GetSize();
    CMedDoc::HistoryNode* pBefore = m_pDoc->GetCurrentHistoryNode();

    Edit(PROPERTY_NAME, taken.GetBuffer());
    EXPECT_EQ(StepsSince(pBefore), 0u);
    EXPECT_EQ(Text(PROPERTY_NAME), Plain(own));
    EXPECT_EQ(m_pDoc->m_UsedNames.GetSize(), names);

    Edit(PROPERTY_NAME, u"Lantern");
    EXPECT_EQ(StepsSince(pBefore), 1u);
    V_String now;
    pLight->GetName(now);
    EXPECT_EQ(Plain(now), u"Lantern");
    uint32_t index = 0;
    EXPECT_FALSE(m_pDoc->m_UsedNames.Find(own, index));
    EXPECT_TRUE(m_pDoc->m_UsedNames.Find(CPropertyControl::TextOf(u"Lantern"), index));
    EXPECT_EQ(m_pDoc->m_UsedNames.GetSize(), names);

    // An object's rename goes through the same pool.
    Editor_Object* pObject = PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, 20.0f, 20.0f);
    ShowOnly(EDITMODE_OBJECTS, pObject);
    Edit(PROPERTY_NAME, u"Lantern");
    V_String objectName;
    pObject->GetName(objectName);
    EXPECT_NE(Plain(objectName), u"Lantern");
    Edit(PROPERTY_NAME, u"Gate Post");
    pObject->GetName(objectName);
    EXPECT_EQ(Plain(objectName), u"Gate Post");
}

TEST_F(PropertiesBarTest, MarkerHeightEditsKeepTheirOffsetAndUndo)
{
    Editor_Marker* pMarker = PlaceMarker(34.0f, 30.0f);
    ASSERT_NE(pMarker, nullptr);
    ShowOnly(EDITMODE_MARKERS, pMarker);
    const V_Vector start = pMarker->GetPosition();
    const float ground = Ground(start.x, start.y);
    m_pDoc->SetModifiedFlag(FALSE);
    CMedDoc::HistoryNode* pBefore = m_pDoc->GetCurrentHistoryNode();

    V_String below = CPropertyControl::FloatText(ground - 3.0f);
    Edit(PROPERTY_POS_Z, below.GetBuffer());
    EXPECT_EQ(StepsSince(pBefore), 1u);
    EXPECT_NEAR(pMarker->GetHeightOffset(), -3.0f, 1e-4f);
    EXPECT_FALSE(pMarker->FollowsTerrain());
    EXPECT_TRUE(m_pDoc->IsModified());

    // A move along x keeps the marker 3 below the ground at the new spot.
    Edit(PROPERTY_POS_X, u"36");
    EXPECT_NEAR(pMarker->GetPosition().z, Ground(36.0f, start.y) - 3.0f, 1e-3f);
    EXPECT_EQ(StepsSince(pBefore), 2u);

    m_pDoc->Undo();
    EXPECT_NEAR(pMarker->GetPosition().x, start.x, 1e-4f);
    EXPECT_NEAR(pMarker->GetPosition().z, start.z - 3.0f, 1e-4f);
    m_pDoc->Undo();
    EXPECT_NEAR(pMarker->GetPosition().z, start.z, 1e-4f);
    EXPECT_NEAR(pMarker->GetPosition().x, start.x, 1e-4f);
}

TEST_F(PropertiesBarTest, ItemEditsReachEverySelectedItem)
{
    std::vector<Editor_Object*> objects;
    Editor_PlaceableObjectsManager& hub = m_pDoc->m_EditorObjectManager;
    m_pDoc->m_EditMode = EDITMODE_OBJECTS;
    hub.ClearSelection();
    for (float x : {10.0f, 14.0f, 18.0f})
    {
        objects.push_back(PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, x, 12.0f));
        hub.SelectItem(objects.back());
    }
    Bar().ShowProperties(const_cast<V_PointerList<Editor_Placeable>&>(hub.GetSelectedItems()));
    m_pDoc->SetModifiedFlag(FALSE);
    Edit(PROPERTY_SCALE_X, u"2");
    for (Editor_Object* pObject : objects)
    {
        EXPECT_EQ(pObject->GetScale().x, 2.0f);
        EXPECT_EQ(pObject->GetSavedScale()->x, 1.0f);
    }
    EXPECT_TRUE(m_pDoc->IsModified());

    // Hitpoints: a number overrides the type's default, the default choice takes the override away.
    ShowOnly(EDITMODE_OBJECTS, objects[0]);
    Edit(PROPERTY_HITPOINTS, u"40");
    EXPECT_EQ(objects[0]->GetHitpoints(), 40);
    Edit(PROPERTY_HITPOINTS, u"Default - 50");
    EXPECT_EQ(objects[0]->GetHitpoints(), -1);
    EXPECT_EQ(Text(PROPERTY_HITPOINTS), u"Default - 50");

    // A unit's player is a player number: below the first player is the first player.
    Editor_Object* pUnit = PlaceObject(PLACEABLE_OBJECT_TYPE_UNIT, 30.0f, 12.0f);
    ShowOnly(EDITMODE_OBJECTS, pUnit);
    Edit(PROPERTY_PLAYER, u"3");
    EXPECT_EQ(pUnit->GetPlayer(), 3);
    EXPECT_EQ(Text(PROPERTY_PLAYER), u"3");
    Edit(PROPERTY_PLAYER, u"-1");
    EXPECT_EQ(pUnit->GetPlayer(), 0);
}

// Edits of the object rows are change commands: a player edit moves the unit or building between the players'
// counts and undo moves it back; an edit of several items is one history step.
TEST_F(PropertiesBarTest, ItemEditsAreChangesThatUndo)
{
    Editor_PlaceableObjectsManager& hub = m_pDoc->m_EditorObjectManager;
    for (uint32_t kind : {PLACEABLE_OBJECT_TYPE_UNIT, PLACEABLE_OBJECT_TYPE_BUILDING})
    {
        SCOPED_TRACE(kind);
        Editor_Object* pItem = PlaceObject(kind, 30.0f + 4.0f * kind, 20.0f);
        Editor_ObjectManager& manager = *hub.GetObjectTypeManager(kind);
        const uint32_t firstCount = manager.GetPlayerCount(0);
        const uint32_t fourthCount = manager.GetPlayerCount(4);
        ShowOnly(EDITMODE_OBJECTS, pItem);
        CMedDoc::HistoryNode* pBefore = m_pDoc->GetCurrentHistoryNode();

        Edit(PROPERTY_PLAYER, u"4");
        EXPECT_EQ(StepsSince(pBefore), 1u);
        EXPECT_EQ(pItem->GetPlayer(), 4);
        EXPECT_EQ(manager.GetPlayerCount(0), firstCount - 1);
        EXPECT_EQ(manager.GetPlayerCount(4), fourthCount + 1);
        m_pDoc->Undo();
        EXPECT_EQ(pItem->GetPlayer(), 0);
        EXPECT_EQ(manager.GetPlayerCount(0), firstCount);
        EXPECT_EQ(manager.GetPlayerCount(4), fourthCount);
    }

    std::vector<Editor_Object*> objects;
    hub.ClearSelection();
    for (float x : {10.0f, 14.0f})
    {
        objects.push_back(PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, x, 30.0f));
        hub.SelectItem(objects.back());
    }
    Bar().ShowProperties(const_cast<V_PointerList<Editor_Placeable>&>(hub.GetSelectedItems()));
    CMedDoc::HistoryNode* pBefore = m_pDoc->GetCurrentHistoryNode();
    Edit(PROPERTY_HITPOINTS, u"30");
    EXPECT_EQ(StepsSince(pBefore), 1u);
    for (Editor_Object* pObject : objects)
        EXPECT_EQ(pObject->GetHitpoints(), 30);
    m_pDoc->Undo();
    for (Editor_Object* pObject : objects)
        EXPECT_EQ(pObject->GetHitpoints(), -1);
}

// Undo and redo leave the bar showing what is selected then: the rows of a unit whose placing was undone go, its
// redo brings them back, and an undone move shows the position given back.
TEST_F(PropertiesBarTest, UndoAndRedoShowTheSelectionTheyLeave)
{
    Editor_PlaceableObjectsManager& hub = m_pDoc->m_EditorObjectManager;
    ASSERT_NE(PlaceObject(PLACEABLE_OBJECT_TYPE_UNIT, 10.0f, 10.0f), nullptr); // the kind's rows are the posts'
    m_pDoc->m_EditMode = EDITMODE_OBJECTS;
    hub.ClearSelection();
    Bar().ShowCurrentSelection(*m_pDoc);
    auto* pCmd = V_NewObject<PlaceObjectCmd>(V_THIS_FILE, __LINE__);
    pCmd->InitWithType(m_pDoc, V_Vector(20.0f, 20.0f, Ground(20.0f, 20.0f)), 0.0f, 0.0f, 0.0f, V_Vector(1, 1, 1), 0,
                       SampleModelArchives::kBannerModelID, 0, PLACEABLE_OBJECT_TYPE_UNIT, 0);
    ASSERT_TRUE(m_pDoc->ExecuteCommand(pCmd, false));
    ASSERT_EQ(hub.GetSelectedItems().GetSize(), 1u);
    // The click's release shows the new unit.
    Bar().ShowCurrentSelection(*m_pDoc);
    EXPECT_EQ(Text(PROPERTY_POS_X), u"20.0");

    m_pDoc->Undo();
    Pump();
    EXPECT_EQ(hub.GetSelectedItems().GetSize(), 0u);
    EXPECT_EQ(Grid().GetPropertyCount(), 0);
    EXPECT_EQ(Bar().GetTemplateMode(), -1);

    m_pDoc->Redo();
    Pump();
    EXPECT_EQ(Title(), u"Item Properties");
    EXPECT_EQ(Text(PROPERTY_ENUMERATION_NAME), u"OBJECT_POST");
    EXPECT_EQ(Text(PROPERTY_POS_X), u"20.0");

    Edit(PROPERTY_POS_X, u"25");
    EXPECT_EQ(Text(PROPERTY_POS_X), u"25.0");
    m_pDoc->Undo();
    EXPECT_EQ(Text(PROPERTY_POS_X), u"20.0");
}

// A move, turn or resize typed into the bar is a transform command per item, all of one edit one history step; undo
// puts back exactly what each item had, its own scale and place.
TEST_F(PropertiesBarTest, TransformEditsOfSeveralItemsAreOneStepThatUndoesExactly)
{
    Editor_PlaceableObjectsManager& hub = m_pDoc->m_EditorObjectManager;
    m_pDoc->m_EditMode = EDITMODE_OBJECTS;
    hub.ClearSelection();
    std::vector<Editor_Object*> objects;
    const float scales[] = {0.3f, 1.0f, 1.7f};
    for (float scale : scales)
    {
        objects.push_back(PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, 10.0f + 4.0f * scale, 40.0f));
        objects.back()->SetScale(V_Vector(scale, scale * 0.5f, scale));
        hub.SelectItem(objects.back());
    }
    std::vector<V_Vector> before;
    std::vector<V_Vector> placesBefore;
    for (Editor_Object* pObject : objects)
    {
        before.push_back(pObject->GetScale());
        placesBefore.push_back(pObject->GetPosition());
    }
    Bar().ShowProperties(const_cast<V_PointerList<Editor_Placeable>&>(hub.GetSelectedItems()));

    struct Case
    {
        PropertySlot slot;
        const char16_t* text;
        float value;
    };
    for (const Case& c : {Case{PROPERTY_SCALE_X, u"3", 3.0f}, Case{PROPERTY_POS_Y, u"45", 45.0f}})
    {
        SCOPED_TRACE(c.slot);
        CMedDoc::HistoryNode* pBefore = m_pDoc->GetCurrentHistoryNode();
        Edit(c.slot, c.text);
        ASSERT_EQ(StepsSince(pBefore), 1u);
        EXPECT_EQ(m_pDoc->GetCurrentHistoryNode()->element->m_ChildCmds.GetSize(), objects.size() - 1);
        for (Editor_Object* pObject : objects)
            EXPECT_EQ(c.slot == PROPERTY_SCALE_X ? pObject->GetScale().x : pObject->GetPosition().y, c.value);
        m_pDoc->Undo();
        for (size_t i = 0; i < objects.size(); ++i)
        {
            const V_Vector scale = objects[i]->GetScale();
            const V_Vector place = objects[i]->GetPosition();
            EXPECT_EQ(std::memcmp(&scale, &before[i], sizeof(V_Vector)), 0) << i;
            EXPECT_EQ(std::memcmp(&place, &placesBefore[i], sizeof(V_Vector)), 0) << i;
        }
    }
}
} // namespace

// One sound's rows: a path of nodes has no position; a single node's position moves the node (onto the ground at a
// new x or y) or sets its height (never below 0), each as one command that undoes.
TEST_F(PropertiesBarTest, SoundRowsShowAPositionOnlyForASingleNode)
{
    Editor_Sound* pPath = PlaceSound({{20.0f, 20.0f}, {26.0f, 20.0f}});
    Editor_Sound* pPoint = PlaceSound({{40.0f, 30.0f}});
    ASSERT_NE(pPath, nullptr);
    ASSERT_NE(pPoint, nullptr);

    ShowOnly(EDITMODE_SOUNDS, pPath);
    EXPECT_EQ(Title(), u"Sound Properties");
    for (const char16_t* row : {u"PosX", u"PosY", u"PosZ"})
        EXPECT_FALSE(Has(Labels(), row)) << std::string(row, row + 4);
    EXPECT_EQ(Text(PROPERTY_MINIMUM_RANGE), u"20.0");
    EXPECT_EQ(Text(PROPERTY_VOLUME), u"1.0");
    EXPECT_EQ(Text(PROPERTY_GAME_VOLUME_OVERRIDE), u"False");
    CMedDoc::HistoryNode* pBefore = m_pDoc->GetCurrentHistoryNode();
    Edit(PROPERTY_VOLUME, u"0.5");
    EXPECT_FLOAT_EQ(pPath->GetVolume(), 0.5f);
    EXPECT_EQ(StepsSince(pBefore), 1u);
    EXPECT_EQ(Plain(CurrentStep().m_Name), u"Change Sound");
    EXPECT_EQ(CurrentStep().m_ChildCmds.GetSize(), 0u);

    ShowOnly(EDITMODE_SOUNDS, pPoint);
    EXPECT_FALSE(MfcTest::SaveScreen("properties-bar-sound").empty());
    EXPECT_TRUE(Has(Labels(), u"PosX"));
    EXPECT_EQ(Text(PROPERTY_POS_X), u"40.0");
    const Editor_SoundNode& node = pPoint->GetNodeList().GetHeadNode()->element;
    ASSERT_TRUE(pPoint->FollowsTerrain());
    Edit(PROPERTY_POS_Z, u"-3");
    EXPECT_EQ(node.m_Position.z, 0.0f);
    EXPECT_FALSE(pPoint->FollowsTerrain());
    EXPECT_EQ(Plain(CurrentStep().m_Name), u"Change Sound Node Height");

    Edit(PROPERTY_POS_Z, u"5");
    ASSERT_FLOAT_EQ(node.m_Position.z, 5.0f);
    pBefore = m_pDoc->GetCurrentHistoryNode();
    Edit(PROPERTY_POS_X, u"30");
    EXPECT_EQ(node.m_Position.x, 30.0f);
    EXPECT_FLOAT_EQ(node.m_Position.z, Ground(30.0f, 30.0f)) << "on the ground, whatever height it had";
    EXPECT_EQ(Plain(CurrentStep().m_Name), u"Move Sound node");
    EXPECT_EQ(StepsSince(pBefore), 1u);
    m_pDoc->Undo();
    EXPECT_EQ(node.m_Position.x, 40.0f);
    EXPECT_FLOAT_EQ(node.m_Position.z, 5.0f);
}

// An edit of several sounds is one command per node of every sound, all one step.
TEST_F(PropertiesBarTest, SeveralSoundsTakeAnEditAtEveryNodeAsOneStep)
{
    Editor_Sound* pFirst = PlaceSound({{20.0f, 20.0f}, {24.0f, 20.0f}, {28.0f, 20.0f}});
    Editor_Sound* pSecond = PlaceSound({{20.0f, 40.0f}, {24.0f, 40.0f}, {28.0f, 40.0f}});
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    m_pDoc->m_EditMode = EDITMODE_SOUNDS;
    Editor_SoundManager& sounds = m_pDoc->m_SoundManager;
    sounds.DeselectAll();
    sounds.SelectSound(pFirst->GetGUID());
    sounds.SelectSound(pSecond->GetGUID());
    Bar().ShowProperties(sounds.GetSelectedItems());
    EXPECT_EQ(Title(), u"Sound Properties");
    // Several sounds show the template's own texts.
    EXPECT_EQ(Text(PROPERTY_MAXIMUM_RANGE), u"0");

    CMedDoc::HistoryNode* pBefore = m_pDoc->GetCurrentHistoryNode();
    Edit(PROPERTY_MAXIMUM_RANGE, u"60");
    EXPECT_EQ(pFirst->GetMaximumRange(), 60.0f);
    EXPECT_EQ(pSecond->GetMaximumRange(), 60.0f);
    EXPECT_EQ(StepsSince(pBefore), 1u);
    EXPECT_EQ(CurrentStep().m_ChildCmds.GetSize(), 5u) << "six Change Sound commands";
    m_pDoc->Undo();
    EXPECT_EQ(pFirst->GetMaximumRange(), 40.0f);
    EXPECT_EQ(pSecond->GetMaximumRange(), 40.0f);
}

// A trap's rows are rebuilt by its command: the grid shows the value an edit gave and, after undo, the old one. A
// value typed equal to the type's defers to the type again.
TEST_F(PropertiesBarTest, TrapRowsAreRebuiltByTheirCommands)
{
    Editor_Trap* pTrap = CreateTrap(2);
    Editor_Trap* pOther = CreateTrap(0);
    ASSERT_NE(pTrap, nullptr);
    ASSERT_NE(pOther, nullptr);
    ShowOnly(EDITMODE_TRAPS, pTrap);
    EXPECT_EQ(Labels(), (std::vector<std::u16string>{u"Name", u"Skill", u"Intricacy", u"Charges", u"Attack Delay",
                                                      u"Physical Damage", u"Fire Damage", u"Magic Damage",
                                                      u"Poison Damage", u"Freeze Units Duration", u"Player ID"}));
    EXPECT_EQ(Bar().GetTemplateMode(), -1);
    EXPECT_EQ(Text(PROPERTY_SKILL), u"4");
    EXPECT_EQ(Text(PROPERTY_CHARGES), u"2");
    EXPECT_EQ(Text(PROPERTY_FIRE_DAMAGE_TRAP), u"15.0");
    EXPECT_EQ(Text(PROPERTY_PLAYER), u"8");

    Edit(PROPERTY_CHARGES, u"7");
    EXPECT_EQ(pTrap->GetCharges(), 7);
    EXPECT_EQ(Text(PROPERTY_CHARGES), u"7");
    EXPECT_EQ(Plain(CurrentStep().m_Name), u"Modify Trap Parameters");
    m_pDoc->Undo();
    EXPECT_EQ(pTrap->GetCharges(), Editor_Trap::kUseTypeInt);
    EXPECT_EQ(Text(PROPERTY_CHARGES), u"2");

    Edit(PROPERTY_SKILL, u"4");
    EXPECT_EQ(pTrap->GetSkill(), Editor_Trap::kUseTypeInt);
    EXPECT_EQ(Text(PROPERTY_SKILL), u"4");

    // Another trap's name is refused with no step.
    V_String otherName;
    pOther->GetName(otherName);
    CMedDoc::HistoryNode* pBefore = m_pDoc->GetCurrentHistoryNode();
    Edit(PROPERTY_NAME, otherName.GetBuffer());
    EXPECT_EQ(m_pDoc->GetCurrentHistoryNode(), pBefore);
    V_String name;
    pTrap->GetName(name);
    EXPECT_NE(Plain(name), Plain(otherName));
}

// A point's rows follow its function mode; every edit is one step, even one of the Trap Owner row that changes
// nothing, and a name another item holds is refused.
TEST_F(PropertiesBarTest, TrapPointRowsFollowTheFunctionMode)
{
    Editor_Trap* pTrap = CreateTrap(2);
    ASSERT_NE(pTrap, nullptr);
    auto* pCmd = V_NewObject<CreateTrapEntityCommand>(V_THIS_FILE, __LINE__);
    pCmd->Init(m_pDoc, V_Vector(30.0f, 30.0f, Ground(30.0f, 30.0f)), pTrap->GetGUID(),
               V_TRAP_ENTITY_FUNCTION_MODE_BOUNDING_BOX, TRAP_ENTITY_KIND_TRIGGER, V_MAX_ULONG);
    ASSERT_TRUE(m_pDoc->ExecuteCommand(pCmd, false));
    Editor_TrapEntity* pPoint = m_pDoc->m_TrapManager.GetTriggerPoints().GetTailNode()->element;

    ShowOnly(EDITMODE_TRAPS, pPoint);
    EXPECT_FALSE(MfcTest::SaveScreen("properties-bar-trap-point").empty());
    const std::vector<std::u16string> labels = Labels();
    for (const char16_t* row : {u"Name", u"Trap Owner", u"PosX", u"Length", u"Width", u"RotX", u"RotZ"})
        EXPECT_TRUE(Has(labels, row)) << std::string(row, row + 3);
    EXPECT_FALSE(Has(labels, u"Radius"));
    V_String trapName;
    pTrap->GetName(trapName);
    EXPECT_EQ(Text(PROPERTY_TRAP_OWNER), Plain(trapName));

    const V_Vector position = pPoint->GetPosition();
    CMedDoc::HistoryNode* pBefore = m_pDoc->GetCurrentHistoryNode();
    Edit(PROPERTY_TRAP_OWNER, u"Somebody Else");
    EXPECT_EQ(StepsSince(pBefore), 1u);
    EXPECT_EQ(Plain(CurrentStep().m_Name), u"Modify Trap Entity Parameters");
    EXPECT_TRUE(pPoint->GetPosition() == position);
    EXPECT_EQ(Text(PROPERTY_TRAP_OWNER), Plain(trapName));

    pBefore = m_pDoc->GetCurrentHistoryNode();
    Edit(PROPERTY_NAME, trapName.GetBuffer());
    EXPECT_EQ(m_pDoc->GetCurrentHistoryNode(), pBefore);

    const float length = pPoint->GetLength();
    Edit(PROPERTY_LENGTH, u"12");
    EXPECT_EQ(pPoint->GetLength(), 12.0f);
    EXPECT_EQ(Text(PROPERTY_LENGTH), u"12.0");
    m_pDoc->Undo();
    EXPECT_EQ(pPoint->GetLength(), length);
    EXPECT_EQ(Text(PROPERTY_LENGTH), Plain(CPropertyControl::FloatText(length)));
}

// An object tied to a trap point names the trap that owns the point in a row of its own, which edits leave as it
// was; an untied object has no such row.
TEST_F(PropertiesBarTest, AnObjectTiedToATrapPointShowsItsTrapAsTheTrapOwner)
{
    Editor_Trap* pTrap = CreateTrap(2);
    ASSERT_NE(pTrap, nullptr);
    Editor_Object* pTied = PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, 30.0f, 30.0f);
    Editor_Object* pFree = PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, 36.0f, 30.0f);
    ASSERT_NE(pTied, nullptr);
    ASSERT_NE(pFree, nullptr);
    auto* pCmd = V_NewObject<CreateTrapEntityCommand>(V_THIS_FILE, __LINE__);
    pCmd->Init(m_pDoc, pTied->GetPosition(), pTrap->GetGUID(), V_TRAP_ENTITY_FUNCTION_MODE_OBJECT,
               TRAP_ENTITY_KIND_DISARM, pTied->GetGUID());
    ASSERT_TRUE(m_pDoc->ExecuteCommand(pCmd, false));
    ASSERT_NE(pTied->m_TrapEntityGUID, V_MAX_ULONG);

    ShowOnly(EDITMODE_OBJECTS, pTied);
    EXPECT_FALSE(MfcTest::SaveScreen("properties-bar-trap-owner").empty());
    EXPECT_TRUE(Has(Labels(), u"Trap Owner"));
    V_String trapName;
    pTrap->GetName(trapName);
    EXPECT_EQ(Text(PROPERTY_TRAP_OWNER), Plain(trapName));
    CMedDoc::HistoryNode* pBefore = m_pDoc->GetCurrentHistoryNode();
    // The row only shows the owner, as the type's row shows the type: an edit of either leaves it as it was.
    Edit(PROPERTY_TRAP_OWNER, u"Somebody Else");
    EXPECT_EQ(m_pDoc->GetCurrentHistoryNode(), pBefore);
    EXPECT_EQ(Text(PROPERTY_TRAP_OWNER), Plain(trapName));
    Edit(PROPERTY_ENUMERATION_NAME, u"OBJECT_OTHER");
    EXPECT_EQ(m_pDoc->GetCurrentHistoryNode(), pBefore);
    EXPECT_EQ(Text(PROPERTY_ENUMERATION_NAME), u"OBJECT_POST");

    ShowOnly(EDITMODE_OBJECTS, pFree);
    EXPECT_FALSE(Has(Labels(), u"Trap Owner"));
}

// A slope node's rows: its place, its angle in degrees and its width, each edit one command that undoes; nothing
// changes while the terrain mode places nodes.
TEST_F(PropertiesBarTest, SlopeNodeRowsChangeTheNodeOnlyInTheSelectSubMode)
{
    Editor_SlopeNode* pNode = PlaceSlopeNode(V_Vector(20.0f, 24.0f, 3.0f));
    ASSERT_NE(pNode, nullptr);
    pNode->m_SlopeAngle = 0.25f;
    pNode->m_Width = 6.0f;
    g_pMainFrame->m_PropertiesBar.ShowCurrentSelection(*m_pDoc);
    EXPECT_EQ(Title(), u"Slope Node Properties");
    for (const char16_t* row : {u"PosX", u"PosY", u"PosZ", u"Minimum Range", u"Maximum Range", u"Slope Angle",
                                u"Slope Width"})
        EXPECT_TRUE(Has(Labels(), row)) << VorneTest::ToUtf8(row);
    EXPECT_FALSE(Has(Labels(), u"Name"));
    EXPECT_EQ(Text(PROPERTY_POS_Y), u"24.0");
    EXPECT_EQ(Text(PROPERTY_SLOPE_ANGLE), Plain(CPropertyControl::FloatText(0.25f * 57.29578f)));
    EXPECT_EQ(Text(PROPERTY_WIDTH), u"6.0");
    EXPECT_EQ(Text(PROPERTY_MINIMUM_RANGE), u"0");
    EXPECT_FALSE(MfcTest::SaveScreen("properties-bar-slope-node").empty());

    // Placing: the node, the history and the row stay as they were.
    m_pDoc->m_PlaceSelectMode = PLACEABLE_PLACE_SUBMODE;
    CMedDoc::HistoryNode* pBefore = m_pDoc->GetCurrentHistoryNode();
    Edit(PROPERTY_SLOPE_ANGLE, u"30");
    Edit(PROPERTY_POS_X, u"40");
    EXPECT_EQ(pNode->m_SlopeAngle, 0.25f);
    EXPECT_EQ(pNode->GetPosition().x, 20.0f);
    EXPECT_EQ(StepsSince(pBefore), 0u);
    EXPECT_EQ(Text(PROPERTY_POS_X), u"20.0");

    m_pDoc->m_PlaceSelectMode = PLACEABLE_SELECT_SUBMODE;
    const struct
    {
        PropertySlot slot;
        const char16_t* typed;
        const char16_t* shown;
        const char16_t* step;
        float angle, width;
        V_Vector position;
    } cases[] = {
        {PROPERTY_SLOPE_ANGLE, u"30", u"30.0", u"Change Slope Node", 0.5235988f, 6.0f, V_Vector(20, 24, 3)},
        {PROPERTY_SLOPE_ANGLE, u"80", u"75.0", u"Change Slope Node", 75.0f * 0.017453292f, 6.0f, V_Vector(20, 24, 3)},
        {PROPERTY_WIDTH, u"12.5", u"12.5", u"Change Slope Node", 0.25f, 12.5f, V_Vector(20, 24, 3)},
        // Kept at its height: a slope node is not dropped onto the ground.
        {PROPERTY_POS_X, u"31", u"31.0", u"Move Slope Node", 0.25f, 6.0f, V_Vector(31, 24, 3)},
        {PROPERTY_POS_Y, u"", u"0.0", u"Move Slope Node", 0.25f, 6.0f, V_Vector(20, 0, 3)},
        {PROPERTY_POS_Z, u"100", u"60.0", u"Move Slope Node", 0.25f, 6.0f, V_Vector(20, 24, 60)},
        {PROPERTY_POS_Z, u"-75", u"-60.0", u"Move Slope Node", 0.25f, 6.0f, V_Vector(20, 24, -60)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(VorneTest::ToUtf8(c.typed));
        pBefore = m_pDoc->GetCurrentHistoryNode();
        Edit(c.slot, c.typed);
        EXPECT_EQ(Text(c.slot), c.shown);
        EXPECT_NEAR(pNode->m_SlopeAngle, c.angle, 1e-6f);
        EXPECT_EQ(pNode->m_Width, c.width);
        EXPECT_EQ(pNode->GetPosition(), c.position);
        ASSERT_EQ(StepsSince(pBefore), 1u);
        EXPECT_EQ(Plain(CurrentStep().m_Name), c.step);
        m_pDoc->Undo();
        EXPECT_EQ(pNode->m_SlopeAngle, 0.25f);
        EXPECT_EQ(pNode->m_Width, 6.0f);
        EXPECT_EQ(pNode->GetPosition(), V_Vector(20, 24, 3));
        EXPECT_TRUE(pNode->IsSelected());
        g_pMainFrame->m_PropertiesBar.ShowCurrentSelection(*m_pDoc);
    }

    // Two nodes selected: the bar keeps what it showed and an edit changes neither.
    Editor_SlopeNode* pSecond = PlaceSlopeNode(V_Vector(30.0f, 30.0f, 0.0f));
    ASSERT_NE(pSecond, nullptr);
    m_pDoc->m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_TOP)->GetSlopeNodeManager().SelectItem(pNode);
    pBefore = m_pDoc->GetCurrentHistoryNode();
    Edit(PROPERTY_WIDTH, u"9");
    EXPECT_EQ(pNode->m_Width, 6.0f);
    EXPECT_EQ(StepsSince(pBefore), 0u);
}

// A camera point's only row is its name: a name in use is refused; a free one is taken at once, outside the
// history, frees the old name and marks the level changed.
TEST_F(PropertiesBarTest, CameraPointNameTakesOnlyAFreeNameOutsideTheHistory)
{
    g_pMainFrame->SendMessage(WM_COMMAND, ID_PLACE_CAMERA_PLANES);
    Pump();
    auto* pPanel = dynamic_cast<CCameraView*>(g_pMainFrame->m_Splitter.GetPane(0, 0));
    ASSERT_NE(pPanel, nullptr);
    for (int i = 0; i < 2; ++i)
    {
        pPanel->MoveCamera(V_Vector(10.0f + i, 10, 20), V_Vector(30.0f + i, 30, 0));
        pPanel->OnPlaceCameraPoint();
    }
    ASSERT_EQ(pPanel->m_WaypointList.GetCount(), 2);
    Editor_CameraPoint* pFirst = m_pDoc->m_CameraWaypoints.GetHeadNode()->element;
    Editor_CameraPoint* pSecond = m_pDoc->m_CameraWaypoints.GetHeadNode()->next->element;
    V_String firstName, secondName;
    pFirst->GetName(firstName);
    pSecond->GetName(secondName);
    pPanel->m_WaypointList.SetSel(-1, FALSE);
    pPanel->m_WaypointList.SetSel(1, TRUE);
    pPanel->OnSelchangeWaypoints();
    Pump();
    EXPECT_EQ(Title(), u"Camera Properties");
    EXPECT_EQ(Labels(), std::vector<std::u16string>{u"Name"});
    EXPECT_EQ(Text(PROPERTY_NAME), Plain(secondName));

    m_pDoc->SetModifiedFlag(FALSE);
    const uint32_t steps = m_pDoc->m_History.GetSize();
    Edit(PROPERTY_NAME, firstName.GetBuffer());
    EXPECT_EQ(Text(PROPERTY_NAME), Plain(secondName));
    V_String name;
    pSecond->GetName(name);
    EXPECT_EQ(Plain(name), Plain(secondName));
    EXPECT_FALSE(m_pDoc->IsModified());

    Edit(PROPERTY_NAME, u"Overlook");
    pSecond->GetName(name);
    EXPECT_EQ(Plain(name), u"Overlook");
    EXPECT_EQ(Text(PROPERTY_NAME), u"Overlook");
    EXPECT_TRUE(m_pDoc->IsModified());
    EXPECT_EQ(m_pDoc->m_History.GetSize(), steps);
    uint32_t index = 0;
    EXPECT_TRUE(m_pDoc->m_UsedNames.Find(V_String(u"Overlook"), index));
    EXPECT_FALSE(m_pDoc->m_UsedNames.Find(secondName, index)) << "the old name is free again";
    Pump();
    CString listed;
    pPanel->m_WaypointList.GetText(1, listed);
    EXPECT_EQ(std::u16string(listed.GetString()), u"Overlook");
    EXPECT_FALSE(MfcTest::SaveScreen("properties-bar-camera-point").empty());
}
