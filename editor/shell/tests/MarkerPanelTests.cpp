// The Markers mode's panel on the running editor: the marker types it offers and the one it opens on, the used
// tree kept in step with placing and deleting, the placing switches, the town grid type, the cylinder list and its
// Delete key, and the Korrin fall resource levels.

#include "EditorShellFixture.h"
#include "PanelControls.h"
#include "ScriptedMessageBoxes.h"

#include "editor/markup/Editor_MarkerManager.h"
#include "editor/markup/MarkerView.h"
#include "editor/markup/MarkupHints.h"
#include "editor/markup/PlaceMarkerCmd.h"
#include "editor/markup/PlaceNexusGridCommand.h"
#include "editor/resources/MarkerPanelResources.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include "V_Standard/system/V_MemoryManager.h"

#include <string>
#include <vector>

using ShellDialog::ComboTexts;
using ShellDialog::ListTexts;

namespace
{
constexpr uint32_t kRallyPoint = 0;
constexpr uint32_t kScriptWaypoint = 1;
constexpr uint32_t kCreatureSpawn = 3;

class MarkerPanelTest : public EditorNewLevelTest
{
protected:
    void SetUp() override
    {
        EditorNewLevelTest::SetUp();
        m_pDoc = StartOnLevel();
        ASSERT_NE(m_pDoc, nullptr);
        g_pMainFrame->SendMessage(WM_COMMAND, ID_PLACE_MARKERS);
        MfcTest::Pump();
        m_pPanel = dynamic_cast<CMarkerView*>(g_pMainFrame->m_Splitter.GetPane(0, 0));
        ASSERT_NE(m_pPanel, nullptr);
    }

    Editor_MarkerManager& Markers() { return m_pDoc->m_MarkerManager; }

    std::u16string ComboSelection(CComboBox& combo)
    {
        CString text;
        if (combo.GetCurSel() >= 0)
            combo.GetLBText(combo.GetCurSel(), text);
        return text.GetString();
    }

    std::u16string TreeText(HTREEITEM hItem) { return m_pPanel->m_UsedMarkerTree.GetItemText(hItem).GetString(); }

    std::vector<std::u16string> TreeChildren(HTREEITEM hParent)
    {
        std::vector<std::u16string> texts;
        CTreeCtrl& tree = m_pPanel->m_UsedMarkerTree;
        for (HTREEITEM hItem = tree.GetNextItem(hParent, hParent == nullptr ? TVGN_ROOT : TVGN_CHILD); hItem != nullptr;
             hItem = tree.GetNextSiblingItem(hItem))
            texts.push_back(TreeText(hItem));
        return texts;
    }

    bool IsExpanded(HTREEITEM hItem)
    {
        return (m_pPanel->m_UsedMarkerTree.GetItemState(hItem, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    }

    std::u16string EditText(CEdit& edit)
    {
        CString text;
        edit.GetWindowText(text);
        return text.GetString();
    }

    Editor_Marker* PlaceMarker(uint32_t type, float x, float y)
    {
        Markers().m_CurrentMarkerType = type;
        auto* pCmd = V_NewObject<PlaceMarkerCmd>(V_THIS_FILE, __LINE__);
        pCmd->Init(m_pDoc, V_Vector(x, y, m_pDoc->m_TerrainManager.GetHeight(V_TERRAIN_LAYER_TOP, x, y)));
        const uint32_t guid = pCmd->GetGUID();
        return m_pDoc->ExecuteCommand(pCmd, false) ? Markers().FindMarker(guid) : nullptr;
    }

    void Click(UINT id) { ShellDialog::Press(m_pPanel, static_cast<int>(id)); }

    void AddCylinder(uint32_t cylinderID)
    {
        auto* pCylinder = V_NewObject<TransLevelCylinderStruct>(V_THIS_FILE, __LINE__);
        pCylinder->m_CylinderID = cylinderID;
        pCylinder->m_Position = V_Vector(10.0f + static_cast<float>(cylinderID), 10.0f, 0.0f);
        Markers().AddCylinder(pCylinder);
    }

    void Tell(uintptr_t code) { m_pDoc->UpdateAllViews(nullptr, MARKUP_HINT_EDIT, reinterpret_cast<CObject*>(code)); }

    CMedDoc* m_pDoc = nullptr;
    CMarkerView* m_pPanel = nullptr;
};
} // namespace

// Types whose entry is not loaded (the table has no row 2) get neither an entry nor a root; the panel opens on
// "Script Waypoint".
TEST_F(MarkerPanelTest, OpensOnScriptWaypointWithEntriesAndRootsForLoadedTypesOnly)
{
    EXPECT_EQ(ComboTexts(m_pPanel->m_MarkerTypeCombo),
              (std::vector<std::u16string>{u"Creature Spawn", u"Rally Point", u"Script Waypoint"}));
    EXPECT_EQ(ComboSelection(m_pPanel->m_MarkerTypeCombo), u"Script Waypoint");
    EXPECT_EQ(Markers().m_CurrentMarkerType, kScriptWaypoint);
    EXPECT_EQ(TreeChildren(nullptr),
              (std::vector<std::u16string>{u"Rally Point (0)", u"Script Waypoint (0)", u"Creature Spawn (0)"}));
    ASSERT_EQ(m_pPanel->m_TypeRoots.size(), 4u);
    EXPECT_EQ(m_pPanel->m_TypeRoots[2], nullptr);
    EXPECT_EQ(ComboTexts(m_pPanel->m_GridTypeCombo), (std::vector<std::u16string>{u"Expansion", u"Normal"}));
    EXPECT_EQ(ComboSelection(m_pPanel->m_GridTypeCombo), u"Normal");
}

TEST_F(MarkerPanelTest, WithoutAScriptWaypointTypeTheCurrentTypeStaysAndNothingIsChosen)
{
    auto& waypoint = const_cast<EditorMarkerTypeData&>(*Markers().GetMarkerTypeData(kScriptWaypoint));
    const V_String name = waypoint.m_Name;
    waypoint.m_Name = V_String(u"Script Marker");
    Markers().m_CurrentMarkerType = kCreatureSpawn;
    m_pPanel->FillMarkerTypeCombo();
    waypoint.m_Name = name;
    EXPECT_EQ(Markers().m_CurrentMarkerType, kCreatureSpawn);
    EXPECT_EQ(m_pPanel->m_MarkerTypeCombo.GetCurSel(), -1);
    EXPECT_EQ(m_pPanel->m_MarkerTypeCombo.GetCount(), 3);
}

// A placed marker appears selected under its type's root; after a deletion the tree is rebuilt with the branch of
// the type the marker was removed from expanded.
TEST_F(MarkerPanelTest, TheTreeFollowsPlacingAndIsRebuiltAfterDeletionsWithTheLastTypeExpanded)
{
    Editor_Marker* pFirst = PlaceMarker(kScriptWaypoint, 20.0f, 20.0f);
    ASSERT_NE(pFirst, nullptr);
    Editor_Marker* pSecond = PlaceMarker(kScriptWaypoint, 30.0f, 20.0f);
    ASSERT_NE(pSecond, nullptr);
    const HTREEITEM hRoot = m_pPanel->m_TypeRoots[kScriptWaypoint];
    EXPECT_EQ(TreeText(hRoot), u"Script Waypoint (2)");
    EXPECT_EQ(TreeChildren(hRoot), (std::vector<std::u16string>{u"Script Waypoint 0", u"Script Waypoint 1"}));
    EXPECT_TRUE(IsExpanded(hRoot));
    const HTREEITEM hSecond = m_pPanel->m_UsedMarkerTree.GetFirstSelectedItem();
    ASSERT_NE(hSecond, nullptr);
    EXPECT_EQ(m_pPanel->m_UsedMarkerTree.GetItemData(hSecond), pSecond->GetGUID());

    // The tree's Delete removes what the manager has selected; the rebuilt tree shows the type's branch.
    Markers().ClearSelection();
    Markers().SelectItem(pFirst);
    m_pPanel->m_UsedMarkerTree.Expand(hRoot, TVE_COLLAPSE);
    const int steps = static_cast<int>(m_pDoc->m_History.GetSize());
    m_pPanel->m_UsedMarkerTree.SetFocus();
    m_pPanel->m_UsedMarkerTree.SendMessage(WM_KEYDOWN, VK_DELETE);
    EXPECT_EQ(static_cast<int>(m_pDoc->m_History.GetSize()), steps + 1);
    const HTREEITEM hRebuilt = m_pPanel->m_TypeRoots[kScriptWaypoint];
    EXPECT_EQ(TreeText(hRebuilt), u"Script Waypoint (1)");
    EXPECT_EQ(TreeChildren(hRebuilt), (std::vector<std::u16string>{u"Script Waypoint 1"}));
    EXPECT_TRUE(IsExpanded(hRebuilt));
    EXPECT_FALSE(IsExpanded(m_pPanel->m_TypeRoots[kRallyPoint]));
}

// The tree's selection is the manager's: a click selects the marker alone, Ctrl+click adds another.
TEST_F(MarkerPanelTest, ClicksInTheTreeSelectTheirMarkers)
{
    Editor_Marker* pFirst = PlaceMarker(kScriptWaypoint, 20.0f, 20.0f);
    Editor_Marker* pSecond = PlaceMarker(kScriptWaypoint, 30.0f, 20.0f);
    ASSERT_TRUE(pFirst != nullptr && pSecond != nullptr);
    CTreeCtrl& tree = m_pPanel->m_UsedMarkerTree;
    const HTREEITEM hFirst = tree.GetChildItem(m_pPanel->m_TypeRoots[kScriptWaypoint]);
    const HTREEITEM hSecond = tree.GetNextSiblingItem(hFirst);
    auto click = [&](HTREEITEM hItem, bool control)
    {
        CRect rect;
        ASSERT_TRUE(tree.GetItemRect(hItem, &rect, TRUE));
        const CPoint centre = rect.CenterPoint();
        // The tree holds the mouse from the press until the release, which waits in the queue.
        tree.PostMessage(WM_LBUTTONUP, control ? MK_CONTROL : 0, MAKELPARAM(centre.x, centre.y));
        tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | (control ? MK_CONTROL : 0), MAKELPARAM(centre.x, centre.y));
    };
    click(hFirst, false);
    EXPECT_TRUE(pFirst->IsSelected());
    EXPECT_FALSE(pSecond->IsSelected());
    click(hSecond, true);
    EXPECT_TRUE(pFirst->IsSelected());
    EXPECT_TRUE(pSecond->IsSelected());
    click(hSecond, false);
    EXPECT_FALSE(pFirst->IsSelected());
    EXPECT_TRUE(pSecond->IsSelected());
    EXPECT_EQ(Markers().GetSelectedItems().GetSize(), 1u);
}

// The placing switches after each click; choosing a marker type turns both off, so the next click places a marker.
TEST_F(MarkerPanelTest, PlaceGridAndPlaceCylExcludeEachOtherAndChoosingATypeClearsBoth)
{
    struct Step
    {
        UINT click;
        bool grid;
        bool cylinder;
    };
    const Step steps[] = {
        {IDC_PLACEGRID, true, false},     {IDC_PLACECYLINDER, false, true}, {IDC_PLACEGRID, true, false},
        {IDC_PLACEGRID, false, false},    {IDC_PLACECYLINDER, false, true}, {IDC_PLACECYLINDER, false, false},
        {IDC_PLACECYLINDER, false, true}, {IDC_MARKERTYPE, false, false},
    };
    for (const Step& step : steps)
    {
        if (step.click == IDC_MARKERTYPE)
            ShellDialog::Choose(m_pPanel, IDC_MARKERTYPE, u"Rally Point");
        else
        {
            CButton& button = step.click == IDC_PLACEGRID ? m_pPanel->m_PlaceGridButton : m_pPanel->m_PlaceCylinderButton;
            button.SetCheck(button.GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
            Click(step.click);
        }
        SCOPED_TRACE(step.click);
        EXPECT_EQ(Markers().m_PlaceGrid, step.grid);
        EXPECT_EQ(Markers().m_PlaceCylinder, step.cylinder);
        EXPECT_EQ(m_pPanel->m_PlaceGridButton.GetCheck() == BST_CHECKED, step.grid);
        EXPECT_EQ(m_pPanel->m_PlaceCylinderButton.GetCheck() == BST_CHECKED, step.cylinder);
    }
    EXPECT_EQ(Markers().m_CurrentMarkerType, kRallyPoint);
}

// The list sorts as text; Delete removes the current cylinder at once, outside the history, and marks the level
// modified; a second Delete finds no current cylinder and does nothing.
TEST_F(MarkerPanelTest, CylinderListSortsAsTextAndDeleteRemovesTheCurrentCylinderOnce)
{
    AddCylinder(9);
    AddCylinder(12);
    Tell(MARKUP_CODE_CYLINDERS_CHANGED);
    CListBox& list = m_pPanel->m_CylinderList;
    EXPECT_EQ(ListTexts(list), (std::vector<std::u16string>{u"Cylinder 12", u"Cylinder 9"}));

    list.SetCurSel(1);
    m_pPanel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CYLINDERLIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list.m_hWnd));
    EXPECT_EQ(Markers().GetCurrentCylinderID(), 9u);
    m_pDoc->SetModifiedFlag(FALSE);
    const int steps = static_cast<int>(m_pDoc->m_History.GetSize());
    list.SetFocus();
    list.SendMessage(WM_KEYDOWN, VK_DELETE);
    EXPECT_EQ(ListTexts(list), (std::vector<std::u16string>{u"Cylinder 12"}));
    EXPECT_EQ(Markers().GetCylinder(9), nullptr);
    EXPECT_EQ(Markers().GetCurrentCylinderID(), V_MAX_ULONG);
    EXPECT_TRUE(m_pDoc->IsModified());
    EXPECT_EQ(static_cast<int>(m_pDoc->m_History.GetSize()), steps);

    list.SendMessage(WM_KEYDOWN, VK_DELETE);
    EXPECT_EQ(ListTexts(list), (std::vector<std::u16string>{u"Cylinder 12"}));
    EXPECT_NE(Markers().GetCylinder(12), nullptr);
}

// "Expansion" changes the preview grid and the grids placed after it; a grid placed before keeps its type.
TEST_F(MarkerPanelTest, ExpansionAppliesToThePreviewAndToNewGridsOnly)
{
    auto placeGrid = [&](float x)
    {
        auto* pCmd = V_NewObject<PlaceNexusGridCommand>(V_THIS_FILE, __LINE__);
        pCmd->Init(m_pDoc, V_Vector(x, 30.0f, m_pDoc->m_TerrainManager.GetHeight(V_TERRAIN_LAYER_TOP, x, 30.0f)), 0.0f,
                   0.0f, 0.0f, 9);
        const uint32_t guid = pCmd->GetGUID();
        return m_pDoc->ExecuteCommand(pCmd, false) ? Markers().FindNexusGrid(guid) : nullptr;
    };
    Editor_NexusGrid* pOld = placeGrid(20.0f);
    ASSERT_NE(pOld, nullptr);
    const Editor_Object* pNormalPreview = Markers().GetPlacementGridObject();
    ShellDialog::Choose(m_pPanel, IDC_GRIDTYPE, u"Expansion");
    EXPECT_EQ(Markers().m_GridType, Editor_NexusGrid::GRID_TYPE_EXPANSION);
    EXPECT_NE(Markers().GetPlacementGridObject(), nullptr);
    EXPECT_NE(Markers().GetPlacementGridObject(), pNormalPreview);
    Editor_NexusGrid* pNew = placeGrid(40.0f);
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(pNew->GetGridType(), Editor_NexusGrid::GRID_TYPE_EXPANSION);
    EXPECT_EQ(pOld->GetGridType(), Editor_NexusGrid::GRID_TYPE_NORMAL);
    EXPECT_EQ(ListTexts(m_pPanel->m_GridList).size(), 2u);
}

// A resource-level row shows its three values in edits that cannot be typed into; choosing one is a change of the
// level.
TEST_F(MarkerPanelTest, AResourceLevelRowShowsItsThreeValuesReadOnly)
{
    EXPECT_EQ(ComboTexts(m_pPanel->m_KorrinFallCombo), (std::vector<std::u16string>{u"High", u"Low"}));
    EXPECT_EQ(ComboSelection(m_pPanel->m_KorrinFallCombo), u"Low");
    EXPECT_EQ(EditText(m_pPanel->m_KorrinThreshold), u"100");
    m_pDoc->SetModifiedFlag(FALSE);
    ShellDialog::Choose(m_pPanel, IDC_KORRINFALL, u"High");
    EXPECT_EQ(m_pDoc->m_LevelSystem.m_ResourceLevel, 1);
    EXPECT_TRUE(m_pDoc->IsModified());
    EXPECT_EQ(EditText(m_pPanel->m_KorrinThreshold), u"400");
    EXPECT_EQ(EditText(m_pPanel->m_KorrinCountMinimum), u"3");
    EXPECT_EQ(EditText(m_pPanel->m_KorrinCountMaximum), u"4294967295");
    for (CEdit* pEdit : {&m_pPanel->m_KorrinThreshold, &m_pPanel->m_KorrinCountMinimum, &m_pPanel->m_KorrinCountMaximum})
        EXPECT_FALSE(pEdit->IsWindowEnabled());
}
