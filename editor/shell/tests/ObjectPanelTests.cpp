// The objects panel on the running editor: choosing a type to place, the placement options, the used tree's roots
// and counts, its selection and the objects mode's selection following each other, locking, joining and dungeons.

#include "EditorShellFixture.h"
#include "PanelControls.h"
#include "PostObjects.h"

#include "editor/dungeons/Editor_DungeonManager.h"
#include "editor/dungeons/PlaceDungeonRoomCmd.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/objects/ItemChange.h"
#include "editor/objects/JoinObjectDialog.h"
#include "editor/objects/RV_Objects.h"
#include "editor/resources/ObjectPanelResources.h"
#include "editor/resources/TerrainResources.h"
#include "editor/shell/ObjectViewPlace.h"
#include "editor/shell/RasterView.h"

#include "mfc/dialogs/AfxDialogAnswers.h"
#include "win32/Win32Keyboard.h"

#include "V_Standard/system/V_MemoryManager.h"

#include <string>
#include <vector>

using ShellDialog::ComboTexts;

namespace
{
class ObjectPanelTest : public EditorNewLevelTest
{
protected:
    void SetUp() override
    {
        EditorNewLevelTest::SetUp();
        m_pDoc = StartOnLevel();
        ASSERT_NE(m_pDoc, nullptr);
        m_pPanel = dynamic_cast<CObjectViewPlace*>(g_pMainFrame->m_Splitter.GetPane(0, 0));
        ASSERT_NE(m_pPanel, nullptr);
    }

    // What the objects mode's commands and the 3D view tell the views.
    void Tell(uintptr_t code) { m_pDoc->UpdateAllViews(nullptr, 0, reinterpret_cast<CObject*>(code)); }

    std::u16string TextOf(HTREEITEM hItem) { return m_pPanel->m_UsedTree.GetItemText(hItem).GetString(); }

    // The texts of the item's children, in tree order.
    std::vector<std::u16string> Children(HTREEITEM hParent)
    {
        std::vector<std::u16string> texts;
        CTreeCtrl& tree = m_pPanel->m_UsedTree;
        for (HTREEITEM hItem = tree.GetNextItem(hParent, hParent == nullptr ? TVGN_ROOT : TVGN_CHILD);
             hItem != nullptr; hItem = tree.GetNextSiblingItem(hItem))
            texts.push_back(TextOf(hItem));
        return texts;
    }

    // The used tree's item of the placed item.
    HTREEITEM ItemOf(const Editor_Placeable& item)
    {
        CTreeCtrl& tree = m_pPanel->m_UsedTree;
        const HTREEITEM hRoot = m_pPanel->m_UsedRoots[item.GetPlaceableType()];
        for (HTREEITEM hItem = tree.GetChildItem(hRoot); hItem != nullptr; hItem = tree.GetNextSiblingItem(hItem))
            if (tree.GetItemData(hItem) == item.GetGUID())
                return hItem;
        return nullptr;
    }

    bool IsTreeSelected(const Editor_Placeable& item)
    {
        const HTREEITEM hItem = ItemOf(item);
        return hItem != nullptr && (m_pPanel->m_UsedTree.GetItemState(hItem, TVIS_SELECTED) & TVIS_SELECTED) != 0;
    }

    // The available tree's item of the text, depth first; null when none has it.
    HTREEITEM AvailableItem(const std::u16string& text, HTREEITEM hParent = nullptr)
    {
        CTreeCtrl& tree = m_pPanel->m_AvailableTree;
        for (HTREEITEM hItem = hParent == nullptr ? tree.GetRootItem() : tree.GetChildItem(hParent);
             hItem != nullptr; hItem = tree.GetNextSiblingItem(hItem))
        {
            if (tree.GetItemText(hItem).GetString() == text)
                return hItem;
            if (const HTREEITEM hFound = AvailableItem(text, hItem))
                return hFound;
        }
        return nullptr;
    }

    // Chooses the item of the available tree as a click does.
    void Choose(const std::u16string& text)
    {
        const HTREEITEM hItem = AvailableItem(text);
        ASSERT_NE(hItem, nullptr) << std::string(text.begin(), text.end());
        m_pPanel->m_AvailableTree.SelectItem(hItem);
    }

    bool IsEnabled(UINT id) { return m_pPanel->GetDlgItem(static_cast<int>(id))->IsWindowEnabled() != FALSE; }
    UINT BoxState(UINT id) { return m_pPanel->IsDlgButtonChecked(static_cast<int>(id)); }
    std::u16string ControlText(UINT id) { return ShellDialog::DialogText(m_pPanel, id).GetString(); }

    // A press of the 3D view in the place sub-mode puts the temporary object down where it stands, the new item
    // the only one selected.
    void PlaceTempObjectAt(float x, float y)
    {
        Editor_Placeable* pTemp = m_pDoc->m_EditorObjectManager.GetTempObject();
        ASSERT_NE(pTemp, nullptr);
        m_pDoc->m_EditorObjectManager.ClearSelection();
        float angles[3] = {};
        pTemp->GetRotationAngles(angles[0], angles[1], angles[2]);
        const V_Vector position(x, y, m_pDoc->m_TerrainManager.GetHeight(V_TERRAIN_LAYER_TOP, x, y));
        RV_Objects::PlaceObject(*m_pDoc, *m_pDoc->m_pRasterView, position, angles, pTemp->GetScale(),
                                pTemp->GetVariant(), pTemp->GetModelID());
    }

    // The used tree's selected items, in tree order.
    std::vector<std::u16string> SelectedUsedItems()
    {
        std::vector<std::u16string> texts;
        CTreeCtrl& tree = m_pPanel->m_UsedTree;
        for (HTREEITEM hRoot : m_pPanel->m_UsedRoots)
            for (HTREEITEM hItem = hRoot != nullptr ? tree.GetChildItem(hRoot) : nullptr; hItem != nullptr;
                 hItem = tree.GetNextSiblingItem(hItem))
                if ((tree.GetItemState(hItem, TVIS_SELECTED) & TVIS_SELECTED) != 0)
                    texts.push_back(TextOf(hItem));
        return texts;
    }

    CMedDoc* m_pDoc = nullptr;
    CObjectViewPlace* m_pPanel = nullptr;
};
} // namespace

// Each kind has its root, showing its count; the dungeon pieces stand under "Dungeons". Placing and renaming
// rebuild the tree.
TEST_F(ObjectPanelTest, RootsShowTheirCounts)
{
    EXPECT_EQ(Children(nullptr), (std::vector<std::u16string>{u"Buildings (0)", u"Objects (0)", u"Units (0)",
                                                              u"Effects (0)", u"Decals (0)", u"Dungeons"}));
    EXPECT_EQ(Children(m_pPanel->m_UsedRoots[PLACEABLE_OBJECT_TYPE_SLOPE_NODE]),
              (std::vector<std::u16string>{u"Entrances (0)", u"Rooms (0)"}));

    Editor_Object* pFirst = PlacePostObject(*m_pDoc, PLACEABLE_OBJECT_TYPE_OBJECT, 20.0f, 20.0f);
    PlacePostObject(*m_pDoc, PLACEABLE_OBJECT_TYPE_OBJECT, 24.0f, 20.0f);
    PlacePostObject(*m_pDoc, PLACEABLE_OBJECT_TYPE_UNIT, 28.0f, 20.0f);
    Tell(PLACEABLE_CODE_OBJECT_ADDED);
    EXPECT_EQ(Children(nullptr), (std::vector<std::u16string>{u"Buildings (0)", u"Objects (2)", u"Units (1)",
                                                              u"Effects (0)", u"Decals (0)", u"Dungeons"}));
    EXPECT_EQ(Children(m_pPanel->m_UsedRoots[PLACEABLE_OBJECT_TYPE_OBJECT]),
              (std::vector<std::u16string>{u"Post 0", u"Post 1"}));

    // A rename through the Properties bar's command reaches the tree.
    Editor_Placeable* pBefore = ItemChange::CopyOf(*pFirst);
    pFirst->SetName(V_String(u"Gate Post"));
    ASSERT_TRUE(m_pDoc->ExecuteCommand(ItemChange::MakeCommand(*m_pDoc, *pBefore, *pFirst), false));
    V_DeleteObject(pBefore);
    EXPECT_EQ(Children(m_pPanel->m_UsedRoots[PLACEABLE_OBJECT_TYPE_OBJECT]),
              (std::vector<std::u16string>{u"Gate Post", u"Post 1"}));
}

// Selecting in the 3D view selects and reveals the tree item; selecting a tree item selects its placeable and lets
// go of the one the tree lost.
TEST_F(ObjectPanelTest, UsedTreeAndSelectionFollowEachOther)
{
    Editor_PlaceableObjectsManager& hub = m_pDoc->m_EditorObjectManager;
    Editor_Object* pFirst = PlacePostObject(*m_pDoc, PLACEABLE_OBJECT_TYPE_OBJECT, 20.0f, 20.0f);
    Editor_Object* pSecond = PlacePostObject(*m_pDoc, PLACEABLE_OBJECT_TYPE_OBJECT, 24.0f, 20.0f);
    Tell(PLACEABLE_CODE_OBJECT_ADDED);

    hub.SelectItem(pSecond);
    Tell(PLACEABLE_CODE_SELECTION_CHANGED);
    EXPECT_TRUE(IsTreeSelected(*pSecond));
    EXPECT_FALSE(IsTreeSelected(*pFirst));

    hub.ClearSelection();
    Tell(PLACEABLE_CODE_SELECTION_CHANGED);
    EXPECT_FALSE(IsTreeSelected(*pSecond));

    m_pPanel->m_UsedTree.SelectItem(ItemOf(*pFirst));
    ASSERT_EQ(hub.GetSelectedItems().GetSize(), 1u);
    EXPECT_EQ(hub.GetSelectedItems().GetHeadNode()->element, pFirst);
    m_pPanel->m_UsedTree.SelectItem(ItemOf(*pSecond));
    ASSERT_EQ(hub.GetSelectedItems().GetSize(), 1u);
    EXPECT_EQ(hub.GetSelectedItems().GetHeadNode()->element, pSecond);

    // A root is no placeable: choosing it changes no selection.
    m_pPanel->m_UsedTree.SelectItem(m_pPanel->m_UsedRoots[PLACEABLE_OBJECT_TYPE_OBJECT]);
    EXPECT_TRUE(hub.GetSelectedItems().IsEmpty());
}

// The used tree selects several placed items at once and the hub follows every change: a click takes one item,
// Ctrl+click adds and toggles, Shift+click takes the range, Down moves the selection, a band over empty space takes
// the rows it covers, and collapsing the root lets go of everything under it.
TEST_F(ObjectPanelTest, TheUsedTreeSelectsSeveralItemsAndTheHubFollows)
{
    Editor_PlaceableObjectsManager& hub = m_pDoc->m_EditorObjectManager;
    std::vector<Editor_Object*> posts;
    for (int i = 0; i < 4; ++i)
        posts.push_back(
            PlacePostObject(*m_pDoc, PLACEABLE_OBJECT_TYPE_OBJECT, 20.0f + 4.0f * static_cast<float>(i), 20.0f));
    Tell(PLACEABLE_CODE_OBJECT_ADDED);
    V_MFC_MultiTreeCtrl& tree = m_pPanel->m_UsedTree;
    const HTREEITEM hRoot = m_pPanel->m_UsedRoots[PLACEABLE_OBJECT_TYPE_OBJECT];
    tree.Expand(hRoot, TVE_EXPAND);
    MfcTest::Pump();

    // A press with the keys, the release waiting in the queue: the tree holds the mouse until the button goes up.
    const auto pressAt = [&](CPoint at, UINT keys, CPoint end)
    {
        if (end != at)
            tree.PostMessage(WM_MOUSEMOVE, MK_LBUTTON | keys, MAKELPARAM(end.x, end.y));
        tree.PostMessage(WM_LBUTTONUP, keys, MAKELPARAM(end.x, end.y));
        tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(at.x, at.y));
        MfcTest::Pump();
    };
    const auto label = [&](int post)
    {
        CRect rect;
        tree.GetItemRect(ItemOf(*posts[static_cast<size_t>(post)]), &rect, TRUE);
        return rect;
    };
    const auto selected = [&]
    {
        std::vector<int> indices;
        for (int i = 0; i < 4; ++i)
            if (posts[static_cast<size_t>(i)]->IsSelected() &&
                hub.GetSelectedItems().FindPtr(posts[static_cast<size_t>(i)]) != nullptr)
                indices.push_back(i);
        EXPECT_EQ(hub.GetSelectedItems().GetSize(), indices.size());
        return indices;
    };

    pressAt(label(0).CenterPoint(), 0, label(0).CenterPoint());
    EXPECT_EQ(selected(), (std::vector<int>{0}));
    EXPECT_EQ(std::u16string(g_pMainFrame->m_PropertiesBar.GetGrid().GetRowText(PROPERTY_NAME).GetBuffer()),
              TextOf(ItemOf(*posts[0])))
        << "the Properties bar shows the item";
    pressAt(label(2).CenterPoint(), MK_CONTROL, label(2).CenterPoint());
    EXPECT_EQ(selected(), (std::vector<int>{0, 2}));
    pressAt(label(0).CenterPoint(), MK_CONTROL, label(0).CenterPoint());
    EXPECT_EQ(selected(), (std::vector<int>{2}));
    // The range runs from the item of the last click, selected or not.
    pressAt(label(3).CenterPoint(), MK_SHIFT, label(3).CenterPoint());
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2, 3}));
    pressAt(label(1).CenterPoint(), 0, label(1).CenterPoint());
    Win32ResetKeyStates();
    tree.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    MfcTest::Pump();
    EXPECT_EQ(selected(), (std::vector<int>{2}));

    // A band from beside the first row down to the third.
    CRect client;
    tree.GetClientRect(&client);
    pressAt(CPoint(client.right - 4, label(0).bottom - 2), 0, CPoint(client.right - 40, label(2).CenterPoint().y));
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2}));

    const CPoint button = MfcTest::TreeButtonPoint(tree, hRoot);
    ASSERT_GE(button.x, 0);
    pressAt(button, 0, button);
    EXPECT_TRUE(hub.GetSelectedItems().IsEmpty());
    EXPECT_EQ(selected(), (std::vector<int>{}));
}

// A type item of the available tree becomes the hub's current choice and its temporary object, with the options
// that suit its kind; a root or a hierarchy item changes nothing.
TEST_F(ObjectPanelTest, ChoosingATypeMakesItsTemporaryObject)
{
    Editor_PlaceableObjectsManager& hub = m_pDoc->m_EditorObjectManager;
    const struct
    {
        const char16_t* item;
        uint32_t type, row;
        bool variants, rotation;
    } cases[] = {
        {u"Sample Tower", PLACEABLE_OBJECT_TYPE_OBJECT, 0, true, true},
        {u"Sample Knight", PLACEABLE_OBJECT_TYPE_UNIT, 0, false, true},
        {u"Sample Keep", PLACEABLE_OBJECT_TYPE_BUILDING, 0, false, true},
        {u"Campfire", PLACEABLE_OBJECT_TYPE_EFFECT, 0, false, false},
        {u"Scorch", PLACEABLE_OBJECT_TYPE_DECAL, 0, false, true},
        {u"Crypt Stair", PLACEABLE_OBJECT_TYPE_DUNGEON_ENTRANCE, 0, false, true},
        {u"Crypt Hall", PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM, 0, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.item, c.item + std::char_traits<char16_t>::length(c.item)));
        Choose(c.item);
        EXPECT_EQ(hub.m_CurrentType, c.type);
        EXPECT_EQ(hub.m_CurrentTypeIndex, c.row);
        const Editor_Placeable* pTemp = hub.GetTempObject();
        ASSERT_NE(pTemp, nullptr);
        EXPECT_EQ(pTemp->GetPlaceableType(), c.type);
        EXPECT_EQ(pTemp->GetTypeIndex(), c.row);
        for (UINT id : {IDC_MODELVARIANT, IDC_MODELVARIANTSPIN, IDC_RANDOMVARIANT, IDC_RANDOMSCALE})
            EXPECT_EQ(IsEnabled(id), c.variants) << id;
        EXPECT_EQ(IsEnabled(IDC_RANDOMROTATION), c.rotation);
    }

    const Editor_Placeable* pTemp = hub.GetTempObject();
    for (const char16_t* item : {u"Objects", u"Scenery", u"Dungeons"})
    {
        Choose(item);
        EXPECT_EQ(hub.GetTempObject(), pTemp);
        EXPECT_EQ(hub.m_CurrentType, PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM);
    }
}

// A press in the 3D view places the chosen type; the new item is the only selected item of the tree, under its
// opened root, and the next item to place gets a new variant of the type's model event.
TEST_F(ObjectPanelTest, APlacementIsTheOnlySelectedItemAndRenewsTheTemporaryObject)
{
    Editor_PlaceableObjectsManager& hub = m_pDoc->m_EditorObjectManager;
    Choose(u"Sample Forest");
    EXPECT_EQ(BoxState(IDC_RANDOMVARIANT), static_cast<UINT>(BST_CHECKED));
    const Editor_Placeable* pTemp = hub.GetTempObject();
    ASSERT_NE(pTemp, nullptr);
    EXPECT_GE(pTemp->GetVariant(), 1u);
    EXPECT_LE(pTemp->GetVariant(), 2u);
    EXPECT_EQ(m_pDoc->m_ModelVariant, static_cast<int32_t>(pTemp->GetVariant()));
    EXPECT_EQ(ControlText(IDC_MODELVARIANT), std::u16string(1, static_cast<char16_t>(u'0' + pTemp->GetVariant())));

    for (float x : {20.0f, 30.0f})
    {
        const uint32_t variant = hub.GetTempObject()->GetVariant();
        PlaceTempObjectAt(x, 20.0f);
        const Editor_Placeable* pPlaced = hub.GetLastCreatedItem();
        ASSERT_NE(pPlaced, nullptr);
        EXPECT_EQ(pPlaced->GetVariant(), variant);
        V_String name;
        pPlaced->GetName(name);
        EXPECT_EQ(SelectedUsedItems(), std::vector<std::u16string>{name.GetBuffer()});
        EXPECT_NE(m_pPanel->m_UsedTree.GetItemState(m_pPanel->m_UsedRoots[PLACEABLE_OBJECT_TYPE_OBJECT], TVIS_EXPANDED) &
                      TVIS_EXPANDED,
                  0u);
        ASSERT_NE(hub.GetTempObject(), nullptr);
        EXPECT_NE(hub.GetTempObject(), pPlaced);
        EXPECT_GE(hub.GetTempObject()->GetVariant(), 1u);
        EXPECT_LE(hub.GetTempObject()->GetVariant(), 2u);
    }
    EXPECT_EQ(TextOf(m_pPanel->m_UsedRoots[PLACEABLE_OBJECT_TYPE_OBJECT]), u"Objects (2)");
}

// A room placed with the Crypt Hall chosen shows in the used tree at once: the "Dungeons" group and its "Rooms" root
// open on it, as a placed object's root does.
TEST_F(ObjectPanelTest, APlacedRoomShowsUnderTheOpenedDungeonsGroup)
{
    Editor_PlaceableObjectsManager& hub = m_pDoc->m_EditorObjectManager;
    Choose(u"Crypt Hall");
    ASSERT_EQ(hub.m_CurrentType, static_cast<uint32_t>(PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM));
    const Editor_DungeonManager& dungeons = hub.m_DungeonManager;
    uint32_t variant = V_MAX_ULONG;
    for (uint32_t row = 0; row < dungeons.GetTotalDungeonRoomVariantsDatas() && variant == V_MAX_ULONG; ++row)
        if (dungeons.GetVariantRow(row)->m_DungeonRoomObject == hub.m_CurrentTypeIndex)
            variant = row;
    ASSERT_NE(variant, V_MAX_ULONG);
    auto* pCmd = V_NewObject<PlaceDungeonRoomCmd>(V_THIS_FILE, __LINE__);
    ASSERT_TRUE(pCmd->Init(m_pDoc, V_Vector(20.0f, 20.0f, 0.0f), 0.0f, 0.0f, 0.0f, V_MAX_ULONG, V_MAX_ULONG,
                           V_MAX_ULONG, variant, 0));
    ASSERT_TRUE(m_pDoc->ExecuteCommand(pCmd, false));

    CTreeCtrl& tree = m_pPanel->m_UsedTree;
    const HTREEITEM hRooms = m_pPanel->m_UsedRoots[PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM];
    const HTREEITEM hDungeons = m_pPanel->m_UsedRoots[PLACEABLE_OBJECT_TYPE_SLOPE_NODE];
    EXPECT_EQ(TextOf(hRooms), u"Rooms (1)");
    V_String name;
    dungeons.GetAllRooms().GetHeadNode()->element->GetName(name);
    EXPECT_EQ(Children(hRooms), std::vector<std::u16string>{name.GetBuffer()});
    EXPECT_NE(tree.GetItemState(hDungeons, TVIS_EXPANDED) & TVIS_EXPANDED, 0u) << "the group";
    EXPECT_NE(tree.GetItemState(hRooms, TVIS_EXPANDED) & TVIS_EXPANDED, 0u) << "the rooms";
}

// The up-down steps the variant within the model event's two; at a limit nothing changes and nothing is reloaded.
TEST_F(ObjectPanelTest, VariantUpDownStaysWithinTheModelEvent)
{
    Editor_PlaceableObjectsManager& hub = m_pDoc->m_EditorObjectManager;
    Choose(u"Sample Forest");
    const auto step = [&](int delta)
    {
        NMUPDOWN change = {{m_pPanel->m_ModelVariantSpin.GetSafeHwnd(), IDC_MODELVARIANTSPIN, UDN_DELTAPOS},
                           m_pPanel->m_ModelVariantSpin.GetPos(), delta};
        return m_pPanel->SendMessage(WM_NOTIFY, IDC_MODELVARIANTSPIN, reinterpret_cast<LPARAM>(&change));
    };
    // Down to the first variant, whichever the choice drew.
    step(1);
    ASSERT_EQ(hub.GetTempObject()->GetVariant(), 1u);
    const struct
    {
        int delta;
        uint32_t variant;
        uint32_t modelID;
        bool reloaded;
    } cases[] = {
        {1, 1, 0, false}, {-1, 2, 1, true}, {-1, 2, 1, false}, {-5, 2, 1, false}, {1, 1, 0, true},
    };
    for (const auto& c : cases)
    {
        const V_Model* pBefore = hub.GetTempObject()->GetModel();
        EXPECT_NE(step(c.delta), 0) << "the panel moves the up-down itself";
        const Editor_Placeable* pTemp = hub.GetTempObject();
        EXPECT_EQ(pTemp->GetVariant(), c.variant) << c.delta;
        EXPECT_EQ(pTemp->GetModelID(), c.modelID) << c.delta;
        EXPECT_EQ(pTemp->GetModel() != pBefore, c.reloaded) << c.delta;
        EXPECT_EQ(m_pDoc->m_ModelVariant, static_cast<int32_t>(c.variant));
        EXPECT_EQ(m_pPanel->m_ModelVariantSpin.GetPos(), static_cast<int>(c.variant));
    }
}

// The lists start at their defaults and write the document's settings; the switches write their flags.
TEST_F(ObjectPanelTest, PlacementOptionsWriteTheDocument)
{
    EXPECT_EQ(ControlText(IDC_TRANSLATION), u"Follow terrain");
    EXPECT_EQ(ControlText(IDC_ROTATION), u"Z-Axis");
    EXPECT_EQ(ControlText(IDC_SCALING), u"X-Y-Z-Axis");
    EXPECT_EQ(BoxState(IDC_RANDOMROTATION), static_cast<UINT>(BST_CHECKED));
    EXPECT_FALSE(IsEnabled(IDC_JOINOBJECT));

    ShellDialog::Choose(m_pPanel, IDC_TRANSLATION, u"Z-Axis");
    EXPECT_EQ(m_pDoc->m_TranslationMode, 2);
    ShellDialog::Choose(m_pPanel, IDC_ROTATION, u"X-Axis");
    EXPECT_EQ(m_pDoc->m_RotationAxis, 0);
    ShellDialog::Choose(m_pPanel, IDC_SCALING, u"X-Z-Axis");
    EXPECT_EQ(m_pDoc->m_EditorObjectManager.m_ScaleAxes, 4u);
    ShellDialog::Choose(m_pPanel, IDC_PLAYERID, u"7");
    EXPECT_EQ(m_pDoc->m_PlacementPlayer, 7);

    const struct
    {
        UINT id;
        bool* pFlag;
    } switches[] = {
        {IDC_IGNOREBOUNDINGBOXES, &m_pDoc->m_IgnoreBoundingBoxes},
        {IDC_DISABLEROOMSELECTION, &m_pDoc->m_EditorObjectManager.m_DungeonManager.m_DisableRoomSelection},
        {IDC_DRAWROOMWALLS, &m_pDoc->m_DrawRoomWalls},
        {IDC_DRAWROOMROOFS, &m_pDoc->m_DrawRoomRoofs},
        {IDC_SHOWCOLLIDINGOBJECTS, &m_pDoc->m_ShowCollidingObjects},
        {IDC_SHOWCOLLIDINGLIGHTS, &m_pDoc->m_ShowCollidingLights},
    };
    for (const auto& box : switches)
    {
        const bool before = *box.pFlag;
        m_pPanel->GetDlgItem(static_cast<int>(box.id))->SendMessage(BM_CLICK);
        EXPECT_EQ(*box.pFlag, !before) << box.id;
        EXPECT_EQ(BoxState(box.id), static_cast<UINT>(*box.pFlag ? BST_CHECKED : BST_UNCHECKED)) << box.id;
    }

    // The frame's "Show Locked Items" and the identify box show the same.
    m_pPanel->GetDlgItem(static_cast<int>(IDC_IDENTIFYLOCKED))->SendMessage(BM_CLICK);
    EXPECT_TRUE(m_pDoc->m_ShowLockedItems);
    EXPECT_EQ(BoxState(IDC_IDENTIFYLOCKED), static_cast<UINT>(BST_CHECKED));
    g_pMainFrame->SendMessage(WM_COMMAND, ID_SHOW_LOCKED_ITEMS);
    EXPECT_FALSE(m_pDoc->m_ShowLockedItems);
    EXPECT_EQ(BoxState(IDC_IDENTIFYLOCKED), static_cast<UINT>(BST_UNCHECKED));
}

// The lock box shows the selection's lock state, indeterminate for a mixed one; Alt+X in the 3D view then unlocks
// them all, and a click locks them.
TEST_F(ObjectPanelTest, LockBoxShowsMixedSelectionsAndAltXUnlocksThem)
{
    Editor_PlaceableObjectsManager& hub = m_pDoc->m_EditorObjectManager;
    Editor_Object* pFirst = PlacePostObject(*m_pDoc, PLACEABLE_OBJECT_TYPE_OBJECT, 20.0f, 20.0f);
    Editor_Object* pSecond = PlacePostObject(*m_pDoc, PLACEABLE_OBJECT_TYPE_OBJECT, 24.0f, 20.0f);
    Tell(PLACEABLE_CODE_OBJECT_ADDED);
    pFirst->SetLocked(true);

    hub.SelectItem(pFirst);
    Tell(PLACEABLE_CODE_SELECTION_CHANGED);
    EXPECT_EQ(BoxState(IDC_LOCKSELECTION), static_cast<UINT>(BST_CHECKED));
    hub.SelectItem(pSecond);
    Tell(PLACEABLE_CODE_SELECTION_CHANGED);
    EXPECT_EQ(BoxState(IDC_LOCKSELECTION), static_cast<UINT>(BST_INDETERMINATE));

    m_pDoc->m_pRasterView->KeyLockSelection(*m_pDoc);
    EXPECT_EQ(BoxState(IDC_LOCKSELECTION), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_FALSE(pFirst->IsLocked());
    EXPECT_FALSE(pSecond->IsLocked());

    m_pPanel->GetDlgItem(static_cast<int>(IDC_LOCKSELECTION))->SendMessage(BM_CLICK);
    EXPECT_EQ(BoxState(IDC_LOCKSELECTION), static_cast<UINT>(BST_CHECKED));
    EXPECT_TRUE(pFirst->IsLocked());
    EXPECT_TRUE(pSecond->IsLocked());

    hub.ClearSelection();
    Tell(PLACEABLE_CODE_SELECTION_CHANGED);
    EXPECT_EQ(BoxState(IDC_LOCKSELECTION), static_cast<UINT>(BST_UNCHECKED));
}

// The Delete key in the used tree deletes the selected placeables as the 3D view's Delete does; other keys nothing.
TEST_F(ObjectPanelTest, DeleteKeyInTheUsedTreeDeletesTheSelection)
{
    Editor_PlaceableObjectsManager& hub = m_pDoc->m_EditorObjectManager;
    Editor_Object* pFirst = PlacePostObject(*m_pDoc, PLACEABLE_OBJECT_TYPE_OBJECT, 20.0f, 20.0f);
    PlacePostObject(*m_pDoc, PLACEABLE_OBJECT_TYPE_OBJECT, 24.0f, 20.0f);
    Tell(PLACEABLE_CODE_OBJECT_ADDED);
    hub.SelectItem(pFirst);
    const auto press = [&](WORD key)
    {
        NMTVKEYDOWN down = {{m_pPanel->m_UsedTree.GetSafeHwnd(), IDC_USEDTREE, TVN_KEYDOWN}, key, 0};
        m_pPanel->SendMessage(WM_NOTIFY, IDC_USEDTREE, reinterpret_cast<LPARAM>(&down));
    };
    press('A');
    EXPECT_EQ(hub.GetItemCount(PLACEABLE_OBJECT_TYPE_OBJECT), 2u);
    press(VK_DELETE);
    EXPECT_EQ(hub.GetItemCount(PLACEABLE_OBJECT_TYPE_OBJECT), 1u);
    EXPECT_EQ(TextOf(m_pPanel->m_UsedRoots[PLACEABLE_OBJECT_TYPE_OBJECT]), u"Objects (1)");
    EXPECT_EQ(Children(m_pPanel->m_UsedRoots[PLACEABLE_OBJECT_TYPE_OBJECT]), std::vector<std::u16string>{u"Post 1"});
}

// "Join Object" is enabled for exactly one selected object whose type can be joined, and opens the join dialog.
TEST_F(ObjectPanelTest, TheJoinButtonServesOneJoinableObject)
{
    Editor_PlaceableObjectsManager& hub = m_pDoc->m_EditorObjectManager;
    EditorObjectData joinable = PostTypeRow();
    joinable.m_IsJoinable = true;
    hub.GetObjectTypeManager(PLACEABLE_OBJECT_TYPE_OBJECT)->SetTypeData({joinable});
    Editor_Object* pFirst = PlacePostObject(*m_pDoc, PLACEABLE_OBJECT_TYPE_OBJECT, 20.0f, 20.0f);
    Editor_Object* pSecond = PlacePostObject(*m_pDoc, PLACEABLE_OBJECT_TYPE_OBJECT, 24.0f, 20.0f);
    Editor_Object* pUnit = PlacePostObject(*m_pDoc, PLACEABLE_OBJECT_TYPE_UNIT, 28.0f, 20.0f);
    Tell(PLACEABLE_CODE_OBJECT_ADDED);

    const struct
    {
        const char* name;
        std::vector<Editor_Object*> selected;
        bool enabled;
    } cases[] = {
        {"nothing", {}, false},
        {"one joinable object", {pFirst}, true},
        {"two objects", {pFirst, pSecond}, false},
        {"a unit", {pUnit}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        hub.ClearSelection();
        for (Editor_Object* pObject : c.selected)
            hub.SelectItem(pObject);
        Tell(PLACEABLE_CODE_SELECTION_CHANGED);
        EXPECT_EQ(IsEnabled(IDC_JOINOBJECT), c.enabled);
    }

    hub.ClearSelection();
    hub.SelectItem(pFirst);
    Tell(PLACEABLE_CODE_SELECTION_CHANGED);
    bool opened = false;
    AfxRunWhenModal(
        [&](CWnd* pWnd)
        {
            opened = dynamic_cast<CJoinObjectDialog*>(pWnd) != nullptr;
            pWnd->SendMessage(WM_COMMAND, IDOK, 0);
        });
    m_pPanel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_JOINOBJECT, BN_CLICKED), 0);
    EXPECT_TRUE(opened);
}

// The Dungeons group: the combo lists the dungeons sorted and names the current one; New and Edit ask for a name and
// refuse an empty or a taken one (another dungeon's, letter for letter); Delete is one history step, and its undo
// lists the dungeon again.
TEST_F(ObjectPanelTest, TheDungeonComboCreatesRenamesAndDeletesDungeons)
{
    Editor_DungeonManager& dungeons = m_pDoc->m_EditorObjectManager.m_DungeonManager;
    CComboBox& combo = m_pPanel->m_DungeonCombo;
    const auto names = [&] { return ComboTexts(combo); };
    const auto current = [&]() -> std::u16string
    {
        const Editor_Dungeon* pDungeon = dungeons.FindDungeon(dungeons.m_CurrentDungeon);
        return pDungeon != nullptr ? pDungeon->m_Name.GetBuffer() : u"";
    };
    // The button's press with a name typed into the "Name" dialog.
    const auto press = [&](UINT button, const char16_t* typed)
    {
        AfxRunWhenModal(
            [typed](CWnd* pWnd)
            {
                pWnd->SetDlgItemText(static_cast<int>(IDC_SLOPENODESETNAME), typed);
                pWnd->SendMessage(WM_COMMAND, IDOK, 0);
            });
        m_pPanel->SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    };
    EXPECT_EQ(names(), std::vector<std::u16string>{u"Default"});
    EXPECT_EQ(current(), u"Default");

    press(IDC_NEWDUNGEON, u"Crypt");
    EXPECT_EQ(names(), (std::vector<std::u16string>{u"Crypt", u"Default"}));
    EXPECT_EQ(current(), u"Crypt");

    // The panel's own box has no caption of its own: the window system's "Error".
    const struct
    {
        UINT button;
        const char16_t* typed;
        const char16_t* caption;
        const char16_t* box;
    } refused[] = {
        {IDC_NEWDUNGEON, u"", u"ZYNEditor", u"Please enter a name for the new dungeon."},
        {IDC_NEWDUNGEON, u"Crypt", u"ZYNEditor", u"This name is already in use, please try again."},
        {IDC_EDITDUNGEON, u"Default", u"Error", u"This name is already taken"},
    };
    for (const auto& r : refused)
    {
        VorneTest::ExpectBox(r.caption, r.box, IDOK);
        press(r.button, r.typed);
        EXPECT_EQ(names(), (std::vector<std::u16string>{u"Crypt", u"Default"}));
    }

    // The current dungeon's own name again is accepted; another letter case is another name.
    press(IDC_EDITDUNGEON, u"Crypt");
    EXPECT_EQ(names(), (std::vector<std::u16string>{u"Crypt", u"Default"}));
    press(IDC_EDITDUNGEON, u"CRYPT");
    EXPECT_NE(dungeons.FindDungeonByName(V_String(u"CRYPT")), nullptr);
    EXPECT_EQ(dungeons.FindDungeonByName(V_String(u"Crypt")), nullptr);

    // Choosing in the combo makes that dungeon current.
    combo.SetCurSel(combo.FindStringExact(-1, u"Default"));
    m_pPanel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DUNGEONS, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo.m_hWnd));
    EXPECT_EQ(current(), u"Default");

    const uint32_t steps = m_pDoc->m_History.GetSize();
    m_pPanel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DELETEDUNGEON, BN_CLICKED), 0);
    EXPECT_EQ(names(), std::vector<std::u16string>{u"CRYPT"});
    EXPECT_EQ(current(), u"CRYPT");
    EXPECT_EQ(m_pDoc->m_History.GetSize(), steps + 1);
    m_pDoc->Undo();
    EXPECT_EQ(names().size(), 2u);
    EXPECT_NE(dungeons.FindDungeonByName(V_String(u"Default")), nullptr);
}

// Update code 71 makes the temporary object of the current type again; without a current type it only redraws.
TEST_F(ObjectPanelTest, CodeSeventyOneRenewsTheTemporaryObject)
{
    Editor_PlaceableObjectsManager& hub = m_pDoc->m_EditorObjectManager;
    Choose(u"Sample Tower");
    Editor_Placeable* pTemp = hub.GetTempObject();
    ASSERT_NE(pTemp, nullptr);
    pTemp->SetScale(V_Vector(3.0f, 3.0f, 3.0f));
    Tell(PLACEABLE_CODE_RENEW_TEMP_OBJECT);
    ASSERT_NE(hub.GetTempObject(), nullptr);
    EXPECT_EQ(hub.GetTempObject()->GetPlaceableType(), PLACEABLE_OBJECT_TYPE_OBJECT);
    EXPECT_FLOAT_EQ(hub.GetTempObject()->GetScale().x, 1.0f) << "made again, not the one scaled";

    hub.m_CurrentType = V_MAX_ULONG;
    m_pDoc->m_pRasterView->m_bRedraw = false;
    Tell(PLACEABLE_CODE_RENEW_TEMP_OBJECT);
    EXPECT_TRUE(m_pDoc->m_pRasterView->m_bRedraw);
}

// A double click on a placed item of the used tree looks at it from the camera's offset; on a root nothing moves.
TEST_F(ObjectPanelTest, ADoubleClickOnAPlacedItemLooksAtIt)
{
    Editor_Object* pPost = PlacePostObject(*m_pDoc, PLACEABLE_OBJECT_TYPE_OBJECT, 20.0f, 30.0f);
    Tell(PLACEABLE_CODE_OBJECT_ADDED);
    CRasterView* pView = m_pDoc->m_pRasterView;
    CTreeCtrl& tree = m_pPanel->m_UsedTree;
    const auto doubleClick = [&](HTREEITEM hItem)
    {
        CRect rect;
        tree.GetItemRect(hItem, &rect, TRUE);
        CPoint at = rect.CenterPoint();
        tree.ClientToScreen(&at);
        ::SetCursorPos(at.x, at.y);
        NMHDR header = {tree.m_hWnd, static_cast<UINT_PTR>(IDC_USEDTREE), NM_DBLCLK};
        m_pPanel->SendMessage(WM_NOTIFY, IDC_USEDTREE, reinterpret_cast<LPARAM>(&header));
    };
    V_Vector eye, target, up;
    pView->m_ViewCamera.GetLookAt(eye, target, up);

    doubleClick(m_pPanel->m_UsedRoots[PLACEABLE_OBJECT_TYPE_OBJECT]);
    V_Vector rootEye, rootTarget, rootUp;
    pView->m_ViewCamera.GetLookAt(rootEye, rootTarget, rootUp);
    EXPECT_NEAR(rootTarget.x, target.x, 1e-4f);
    EXPECT_NEAR(rootTarget.y, target.y, 1e-4f);

    tree.Expand(m_pPanel->m_UsedRoots[PLACEABLE_OBJECT_TYPE_OBJECT], TVE_EXPAND);
    doubleClick(ItemOf(*pPost));
    V_Vector newEye, newTarget, newUp;
    pView->m_ViewCamera.GetLookAt(newEye, newTarget, newUp);
    const V_Vector position = pPost->GetPosition();
    EXPECT_NEAR(newTarget.x, position.x, 1e-3f);
    EXPECT_NEAR(newTarget.y, position.y, 1e-3f);
    EXPECT_NEAR(newTarget.z, position.z, 1e-3f);
    EXPECT_NEAR((newEye - newTarget).x, (eye - target).x, 1e-3f);
    EXPECT_NEAR((newEye - newTarget).y, (eye - target).y, 1e-3f);
    EXPECT_NEAR((newEye - newTarget).z, (eye - target).z, 1e-3f);
}
