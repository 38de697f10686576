// The Passability mode's panel on the running editor: the region tree of the current layer and category, its
// highlights and visits, regrouping through the group dialog and by dragging, and Clear All Roadblocks.

#include "EditorShellFixture.h"
#include "ScriptedMessageBoxes.h"

#include "editor/lakes/Editor_WaterManager.h"
#include "editor/markup/PathDataView.h"
#include "editor/resources/PassabilityPanelResources.h"
#include "editor/shell/RasterView.h"
#include "game/pathing/PathingData.h"
#include "game/pathing/Region.h"
#include "game/pathing/Regions.h"

#include "mfc/dialogs/AfxDialogAnswers.h"
#include "win32/Win32Time.h"

#include <string>
#include <vector>

namespace
{
// Category used with the layer in the pathing lookups below. SetUp and the tests share it, so the
// tests read the same regions that SetUp cut in two.
constexpr uint32_t kGround = 0;

// SetUp leaves a level whose two layers both have several regions and whose modified flag is
// clear. A test then calls GroupTwoRegions for a known tree, acts on the panel with the
// notifications the tree control would send it, and compares Shape, the regions' group IDs and the
// document's modified flag.
class PassabilityPanelTest : public EditorNewLevelTest
{
protected:
    void SetUp() override
    {
        EditorNewLevelTest::SetUp();
        m_pDoc = StartOnLevel(true);
        ASSERT_NE(m_pDoc, nullptr);
        g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_PASSABILITY);
        MfcTest::Pump();
        // The cast gives null when the pane holds some other view, so the assertion below stops
        // the test before a wrong pointer is used.
        m_pPanel = dynamic_cast<CPathDataView*>(g_pMainFrame->m_Splitter.GetPane(0, 0));
        ASSERT_NE(m_pPanel, nullptr);
        // This first generation supplies the region data whose tile counts the wall below is
        // measured from.
        ShellDialog::Press(m_pPanel, IDC_GENERATEREGIONS);
        // A roadblock wall down the middle of each layer, so that each has several regions.
        for (uint32_t layer : {V_TERRAIN_LAYER_TOP, V_TERRAIN_LAYER_BOTTOM})
        {
            PathingData* pData = m_pDoc->m_LevelSystem.GetPathingData(layer, kGround);
            ASSERT_TRUE(pData != nullptr && pData->m_pRegions != nullptr && pData->m_pRoadBlockMap != nullptr);
            const uint32_t across = pData->m_pRegions->GetNumTilesAcross();
            const uint32_t deep = pData->m_pRegions->GetNumTilesDeep();
            // Tiles are numbered row by row, so on a map 8 tiles across the wall's tile in row 2
            // is 2 * 8 + 4 = 20. A cleared bit is a roadblock and a set bit an open tile.
            for (uint32_t row = 0; row < deep; ++row)
                pData->m_pRoadBlockMap->SetBit(row * across + across / 2, false);
        }
        // The regions made by the first press know nothing of the wall; only a second generation
        // splits them.
        ShellDialog::Press(m_pPanel, IDC_GENERATEREGIONS);
        // Setup has changed the level itself. With the flag cleared, a later IsModified speaks for
        // the test's own action.
        m_pDoc->SetModifiedFlag(FALSE);
    }

    void TearDown() override
    {
        // A test that stops early can leave its dialog answer armed, so it is dropped before the
        // editor closes.
        AfxRunWhenModal(nullptr);
        EditorNewLevelTest::TearDown();
    }

    CTreeCtrl& Tree() { return m_pPanel->m_RegionTree; }

    // Dereferences without a check: SetUp has already asserted that both layers have pathing data
    // and regions.
    Regions& RegionsOf(uint32_t layer)
    {
        return *m_pDoc->m_LevelSystem.GetPathingData(layer, kGround)->m_pRegions;
    }

    // The tree as text: each item, its children in brackets.
    std::u16string Shape(HTREEITEM hParent = nullptr)
    {
        std::u16string shape;
        // A null parent means the top level. The recursive call passes an existing item, so it
        // can't start at the root again.
        for (HTREEITEM hItem = hParent == nullptr ? Tree().GetRootItem() : Tree().GetChildItem(hParent);
             hItem != nullptr; hItem = Tree().GetNextSiblingItem(hItem))
        {
            if (!shape.empty())
                shape += u' ';
            shape += Tree().GetItemText(hItem).GetString();
            // The check keeps empty brackets off a leaf. Two groups of one region each read
            // "Roadblock Groups(Region Group 5(Region 1) Region Group 7(Region 0))".
            if (Tree().ItemHasChildren(hItem))
                shape += u"(" + Shape(hItem) + u")";
        }
        return shape;
    }

    // Searches depth first and returns the first item whose whole text matches, or null: "Region
    // 1" doesn't find "Region 12". The tests look items up anew for each action, because
    // regrouping can rebuild the tree and end the life of older handles.
    HTREEITEM Find(const std::u16string& text, HTREEITEM hParent = nullptr)
    {
        for (HTREEITEM hItem = hParent == nullptr ? Tree().GetRootItem() : Tree().GetChildItem(hParent);
             hItem != nullptr; hItem = Tree().GetNextSiblingItem(hItem))
        {
            if (text == Tree().GetItemText(hItem).GetString())
                return hItem;
            if (HTREEITEM hFound = Find(text, hItem))
                return hFound;
        }
        return nullptr;
    }

    static std::u16string RegionText(const Region& region) { return u"Region " + Decimal(region.m_RegionID); }
    // The result is a copy of the characters, so it outlives the local string they were formatted
    // in.
    static std::u16string Decimal(uint32_t value)
    {
        V_String text;
        text.AppendUnsigned(value);
        return text.GetBuffer();
    }

    // The first two regions of the layer in groups 7 and 5 and the others in none, shown on the tree of that layer.
    void GroupTwoRegions(uint32_t layer)
    {
        Regions& regions = RegionsOf(layer);
        // A failed assertion leaves only this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_GE(regions.GetNumRegions(), 2u);
        for (uint32_t index = 0; index < regions.GetNumRegions(); ++index)
            regions.GetRegion(index)->m_RoadblockGroupID = -1;
        // The higher group goes to the earlier region, so a tree sorted by group ID can be told
        // from one in region order.
        regions.GetRegion(0)->m_RoadblockGroupID = 7;
        regions.GetRegion(1)->m_RoadblockGroupID = 5;
        m_pDoc->m_CurrentTerrainLayer = layer;
        // The IDs were written straight into the regions, so the views must be told. The null
        // sender leaves no view out, and the last argument is a plain number in pointer form, not
        // an object to follow.
        m_pDoc->UpdateAllViews(nullptr, 0, reinterpret_cast<CObject*>(static_cast<uintptr_t>(72)));
        m_pDoc->SetModifiedFlag(FALSE);
    }

    // Right-clicks the tree and answers the group dialog, if one opens, with the given ID and OK.
    // A null item keeps the selection as it is, and pOpened is set only when a dialog really came
    // up.
    void RightClick(HTREEITEM hSelected, int answer, bool* pOpened = nullptr)
    {
        if (hSelected != nullptr)
            Tree().SelectItem(hSelected);
        // The answer is armed before the click is sent, since a modal dialog would hold up
        // SendMessage until it closes.
        AfxRunWhenModal(
            [answer, pOpened](CWnd* dialog)
            {
                if (pOpened != nullptr)
                    *pOpened = true;
                dialog->SetDlgItemInt(IDC_ROADBLOCKGROUPID, static_cast<UINT>(answer));
                dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            });
        NMHDR click = {Tree().m_hWnd, IDC_REGIONTREE, NM_RCLICK};
        m_pPanel->SendMessage(WM_NOTIFY, IDC_REGIONTREE, reinterpret_cast<LPARAM>(&click));
        MfcTest::Pump();
        // Where no dialog opened the answer is still waiting; left there, it would be given to the
        // next dialog and write through a pOpened that may be gone.
        AfxRunWhenModal(nullptr);
    }

    CMedDoc* m_pDoc = nullptr;
    CPathDataView* m_pPanel = nullptr;
};
} // namespace

// Reads the number after the prefix: text without digits gives 0, the same as "Region 0", reading
// stops at the first character that is no digit, and a number too large for 32 bits is held at
// 4294967295.
TEST(PathDataViewRules, ARegionItemsTextNamesItsRegion)
{
    const struct
    {
        const char16_t* text;
        uint32_t id;
    } cases[] = {
        {u"Region 0", 0}, {u"Region 17", 17}, {u"Region ", 0}, {u"", 0}, {u"Region 4294967295", 4294967295u},
        {u"Region 99999999999", 4294967295u}, {u"Region 12x", 12},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPathDataView::RegionIDFromText(c.text), c.id) << std::string(c.text, c.text + std::u16string(c.text).size());
}

// The bottom layer's region IDs run on from the top layer's: the tree names them by ID, the highlight and the
// visit take the region at the ID's place in the layer's own array.
TEST_F(PassabilityPanelTest, ARegionOfTheSecondLayerIsHighlightedAndVisitedByItsOwnIndex)
{
    ASSERT_NO_FATAL_FAILURE(GroupTwoRegions(V_TERRAIN_LAYER_BOTTOM));
    const uint32_t start = m_pDoc->m_LevelSystem.GetStartRegionID(V_TERRAIN_LAYER_BOTTOM, kGround);
    // With a start of 0 an ID and an index would be the same number and the test could not tell
    // them apart. With a start of 6, the second region has ID 7 but index 1.
    ASSERT_GT(start, 0u);
    const Region& second = *RegionsOf(V_TERRAIN_LAYER_BOTTOM).GetRegion(1);
    EXPECT_EQ(Shape(), u"Roadblock Groups(Region Group 5(" + RegionText(second) + u") Region Group 7(" +
                           RegionText(*RegionsOf(V_TERRAIN_LAYER_BOTTOM).GetRegion(0)) + u"))");

    Tree().SelectItem(Find(RegionText(second)));
    EXPECT_EQ(m_pDoc->m_SelectedRegion, 1u);
    EXPECT_EQ(m_pDoc->m_SelectedRoadblockGroup, -1);
    // The notification carries no item, only the control and the code; the region selected above
    // is the one the camera is expected to visit.
    NMHDR doubleClick = {Tree().m_hWnd, IDC_REGIONTREE, NM_DBLCLK};
    m_pPanel->SendMessage(WM_NOTIFY, IDC_REGIONTREE, reinterpret_cast<LPARAM>(&doubleClick));
    V_Vector eye;
    V_Vector target;
    V_Vector up;
    m_pDoc->m_pRasterView->m_ViewCamera.GetLookAt(eye, target, up);
    EXPECT_FLOAT_EQ(target.x, second.m_Center.x);
    EXPECT_FLOAT_EQ(target.y, second.m_Center.y);

    // Choosing a folder replaces the region highlight: V_MAX_ULONG stands for no region, as -1
    // above stands for no group.
    Tree().SelectItem(Find(u"Region Group 7"));
    EXPECT_EQ(m_pDoc->m_SelectedRoadblockGroup, 7);
    EXPECT_EQ(m_pDoc->m_SelectedRegion, V_MAX_ULONG);
}

TEST_F(PassabilityPanelTest, ARightClickWithoutASelectionOrOnTheRootOpensNothing)
{
    ASSERT_NO_FATAL_FAILURE(GroupTwoRegions(V_TERRAIN_LAYER_TOP));
    const std::u16string before = Shape();
    // The pass without a selection has to come first, because RightClick with a null item leaves
    // the root selected once it has been.
    for (const bool onRoot : {false, true})
    {
        if (onRoot)
            Tree().SelectItem(Tree().GetRootItem());
        bool opened = false;
        // Neither group has ID 9, so a dialog that did open and take the answer would also show in
        // the tree's text.
        RightClick(nullptr, 9, &opened);
        EXPECT_FALSE(opened) << onRoot;
    }
    EXPECT_EQ(Shape(), before);
    EXPECT_FALSE(m_pDoc->IsModified());
}

// A folder given another folder's ID merges into it; its own ID changes nothing; a region's ID moves it alone.
TEST_F(PassabilityPanelTest, TheGroupDialogRegroupsFoldersAndRegions)
{
    ASSERT_NO_FATAL_FAILURE(GroupTwoRegions(V_TERRAIN_LAYER_TOP));
    Regions& regions = RegionsOf(V_TERRAIN_LAYER_TOP);
    const std::u16string first = RegionText(*regions.GetRegion(0));
    const std::u16string second = RegionText(*regions.GetRegion(1));

    RightClick(Find(u"Region Group 7"), 7);
    EXPECT_EQ(Shape(), u"Roadblock Groups(Region Group 5(" + second + u") Region Group 7(" + first + u"))");
    EXPECT_FALSE(m_pDoc->IsModified());

    // Group 7 loses its only region, so its folder goes as well.
    RightClick(Find(u"Region Group 7"), 5);
    EXPECT_EQ(Shape(), u"Roadblock Groups(Region Group 5(" + first + u" " + second + u"))");
    EXPECT_EQ(regions.GetRegion(0)->m_RoadblockGroupID, 5);
    EXPECT_TRUE(m_pDoc->IsModified());

    // Only the chosen region changes group; the one that shared its folder stays in group 5.
    RightClick(Find(second), 2);
    EXPECT_EQ(Shape(), u"Roadblock Groups(Region Group 2(" + second + u") Region Group 5(" + first + u"))");
    EXPECT_EQ(regions.GetRegion(1)->m_RoadblockGroupID, 2);
}

// Both drags end on the same region of group 5, so the different outcome comes from what is
// dragged: a folder or a region.
TEST_F(PassabilityPanelTest, AFolderCannotBeDraggedAndARegionDroppedOnAnotherFoldersRegionJoinsThatGroup)
{
    ASSERT_NO_FATAL_FAILURE(GroupTwoRegions(V_TERRAIN_LAYER_TOP));
    Regions& regions = RegionsOf(V_TERRAIN_LAYER_TOP);
    CDragDropTreeCtrl& tree = m_pPanel->m_RegionTree;
    // Plays a whole drag: the begin notice to the panel, then the move and the button release to
    // the tree, which follows the mouse from there.
    auto drag = [&](HTREEITEM hDragged, HTREEITEM hTarget)
    {
        // No real button press comes before the notice, so the press time is written by hand, one
        // second back.
        tree.m_LastLButtonDownTime = ::GetTickCount() - 1000;
        CRect rect;
        tree.GetItemRect(hDragged, &rect, TRUE);
        NMTREEVIEW notice = {};
        notice.hdr = {tree.m_hWnd, IDC_REGIONTREE, TVN_BEGINDRAG};
        notice.itemNew.hItem = hDragged;
        notice.ptDrag = rect.CenterPoint();
        m_pPanel->SendMessage(WM_NOTIFY, IDC_REGIONTREE, reinterpret_cast<LPARAM>(&notice));
        tree.GetItemRect(hTarget, &rect, TRUE);
        const CPoint at = rect.CenterPoint();
        tree.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        tree.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    };
    const std::u16string first = RegionText(*regions.GetRegion(0));
    const std::u16string second = RegionText(*regions.GetRegion(1));

    drag(Find(u"Region Group 7"), Find(second));
    // A completed drag clears this flag too, so it is the unchanged tree and modified flag that
    // show the folder stayed put.
    EXPECT_EQ(tree.m_bDragging, 0u);
    EXPECT_EQ(Shape(), u"Roadblock Groups(Region Group 5(" + second + u") Region Group 7(" + first + u"))");
    EXPECT_FALSE(m_pDoc->IsModified());

    drag(Find(first), Find(second));
    EXPECT_EQ(regions.GetRegion(0)->m_RoadblockGroupID, 5);
    EXPECT_TRUE(m_pDoc->IsModified());
    EXPECT_EQ(Tree().GetItemText(Tree().GetParentItem(Find(first))).GetString(), std::u16string(u"Region Group 5"));
}

// Cancel keeps the roadblocks but still builds the regions again and the tree anew; OK opens every tile first.
TEST_F(PassabilityPanelTest, ClearAllRoadblocksRegeneratesTheRegionsWhateverTheAnswer)
{
    PathingData& data = *m_pDoc->m_LevelSystem.GetPathingData(V_TERRAIN_LAYER_TOP, kGround);
    // Row 5, column 5: on a map 64 tiles across this is 5 * 64 + 5 = 325.
    const uint32_t tile = 5 * data.m_pRegions->GetNumTilesAcross() + 5;
    // Written past the panel, so the inputs of the last generation no longer match the map. They
    // can agree again only after a new generation, which is what the comparison after Cancel
    // relies on.
    data.m_pRoadBlockMap->SetBit(tile, false);
    // An item that no rebuild would put there; its absence later proves the tree was filled anew.
    Tree().InsertItem(u"stale", Tree().GetRootItem());
    VorneTest::ExpectBox(u"ZYNEditor", u"Are you sure you want to clear all roadblocks?", IDCANCEL);
    ShellDialog::Press(m_pPanel, IDC_CLEARALLROADBLOCKS);
    EXPECT_EQ(Find(u"stale"), nullptr);
    EXPECT_FALSE(data.m_pRoadBlockMap->IsBitSet(tile));
    EXPECT_TRUE(data.m_RegionInputs.m_RoadBlockMap == *data.m_pRoadBlockMap);
    EXPECT_FALSE(m_pDoc->IsModified());

    VorneTest::ExpectBox(u"ZYNEditor", u"Are you sure you want to clear all roadblocks?", IDOK);
    ShellDialog::Press(m_pPanel, IDC_CLEARALLROADBLOCKS);
    EXPECT_TRUE(data.m_pRoadBlockMap->IsBitSet(tile));
    EXPECT_TRUE(data.m_RegionInputs.m_RoadBlockMap == *data.m_pRoadBlockMap);
    EXPECT_TRUE(m_pDoc->IsModified());
}
