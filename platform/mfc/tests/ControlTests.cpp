// Controls driven from the display's own mouse: a tree item dragged onto another the way the editor's trees drag
// (drag image, capture, drop highlight, drop on release), a right click asking the parent for a context menu, and
// an owner-drawn list box whose owner measures and paints the lines; an image list cut from a bitmap.

#include "MfcTestSupport.h"
#include "TestResources.h"
#include "mfc/window/AfxWindowRecord.h"

#include <wx/app.h>
#include <wx/event.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

using namespace MfcTest;

namespace
{
constexpr UINT IDC_TREE = 2001;
constexpr UINT IDC_OWNERLIST = 2002;
constexpr UINT IDC_WHEELCOMBO = 2003;

// A tree that drags its items: the drag begins on the reflected TVN_BEGINDRAG, follows the mouse while captured,
// highlights the item under it and drops on the left-button release.
class DragTree : public CTreeCtrl
{
public:
    HTREEITEM m_Dragged = nullptr;
    HTREEITEM m_Dropped = nullptr;
    std::vector<HTREEITEM> m_Highlighted;
    int m_BeginDrags = 0;
    bool m_HadDragImage = false;
    bool m_Dragging = false;
    CImageList* m_DragImage = nullptr;

    void OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult)
    {
        const auto* info = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
        *pResult = 0;
        ++m_BeginDrags;
        m_DragImage = CreateDragImage(info->itemNew.hItem);
        if (m_DragImage == nullptr)
            return;
        CRect text;
        GetItemRect(info->itemNew.hItem, &text, TRUE);
        const CPoint drag(info->ptDrag.x, info->ptDrag.y);
        SetCapture();
        m_DragImage->BeginDrag(0, drag - text.TopLeft());
        CImageList::DragEnter(this, drag);
        m_Dragged = info->itemNew.hItem;
        m_Dragging = true;
    }

    void OnMouseMove(UINT nFlags, CPoint point)
    {
        CTreeCtrl::OnMouseMove(nFlags, point);
        if (!m_Dragging)
            return;
        CImageList::DragMove(point);
        m_HadDragImage = m_HadDragImage || !CImageList::GetDragRect().IsRectEmpty();
        UINT flags = 0;
        HTREEITEM target = HitTest(point, &flags);
        CImageList::DragShowNolock(FALSE);
        SelectDropTarget(target);
        CImageList::DragShowNolock(TRUE);
        if (target != nullptr && (m_Highlighted.empty() || m_Highlighted.back() != target))
            m_Highlighted.push_back(target);
    }

    void OnLButtonUp(UINT nFlags, CPoint point)
    {
        CTreeCtrl::OnLButtonUp(nFlags, point);
        if (!m_Dragging)
            return;
        CImageList::DragLeave(this);
        CImageList::EndDrag();
        ReleaseCapture();
        m_Dragging = false;
        SelectDropTarget(nullptr);
        delete m_DragImage;
        m_DragImage = nullptr;
        UINT flags = 0;
        m_Dropped = HitTest(point, &flags);
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DragTree, CTreeCtrl)
ON_NOTIFY_REFLECT(TVN_BEGINDRAG, OnBeginDrag)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

// Lines of two heights, each painted in its own colour, the selected one in the highlight colour; every draw
// request is kept.
class ColourList : public CListBox
{
public:
    static constexpr COLORREF kColours[] = {RGB(200, 0, 0), RGB(0, 160, 0), RGB(0, 0, 200)};
    std::vector<DRAWITEMSTRUCT> m_Draws;
    std::vector<UINT> m_Measured;

    static int HeightOf(UINT item) { return item % 2 == 0 ? 20 : 32; }

    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override
    {
        m_Measured.push_back(lpMeasureItemStruct->itemID);
        lpMeasureItemStruct->itemHeight = static_cast<UINT>(HeightOf(lpMeasureItemStruct->itemID));
    }

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override
    {
        m_Draws.push_back(*lpDrawItemStruct);
        if (static_cast<int>(lpDrawItemStruct->itemID) < 0)
            return;
        CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
        const bool selected = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
        const COLORREF colour =
            selected ? ::GetSysColor(COLOR_HIGHLIGHT) : kColours[lpDrawItemStruct->itemData % std::size(kColours)];
        dc->FillSolidRect(&lpDrawItemStruct->rcItem, colour);
    }
};

// A frame that keeps every context-menu request it hears: the window clicked and the screen point.
class MenuRequestFrame : public CFrameWnd
{
public:
    std::vector<std::pair<HWND, CPoint>> m_Requests;

    void OnContextMenu(CWnd* pWnd, CPoint point)
    {
        m_Requests.emplace_back(pWnd != nullptr ? pWnd->GetSafeHwnd() : nullptr, point);
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(MenuRequestFrame, CFrameWnd)
ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

// A panel that scrolls on the wheel turns it hears, kept here, and counts its combo box's selection changes.
class WheelPanel : public CWnd
{
public:
    std::vector<short> m_Wheels;
    int m_SelectionChanges = 0;

    BOOL OnMouseWheel(UINT, short zDelta, CPoint)
    {
        m_Wheels.push_back(zDelta);
        return TRUE;
    }

    void OnSelectionChange() { ++m_SelectionChanges; }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(WheelPanel, CWnd)
ON_WM_MOUSEWHEEL()
ON_CBN_SELCHANGE(IDC_WHEELCOMBO, OnSelectionChange)
END_MESSAGE_MAP()

// The screen point of a client point of a window.
CPoint OnScreen(CWnd* wnd, CPoint point)
{
    wnd->ClientToScreen(&point);
    return point;
}

class ControlTest : public testing::Test
{
protected:
    void SetUp() override
    {
        MFC_REQUIRE_DISPLAY();
        m_Frame = new CFrameWnd;
        ASSERT_TRUE(m_Frame->Create(nullptr, u"Controls", WS_OVERLAPPEDWINDOW, CRect(40, 40, 540, 400)));
        m_Frame->ShowWindow(SW_SHOW);
        Pump(10);
    }

    void TearDown() override
    {
        if (m_Frame != nullptr)
            m_Frame->DestroyWindow();
        Pump();
    }

    // Moves the display's pointer in small steps, as a hand does.
    void MoveMouse(CPoint from, CPoint to)
    {
        constexpr int kSteps = 6;
        for (int step = 1; step <= kSteps; ++step)
        {
            m_Mouse.MouseMove(from.x + (to.x - from.x) * step / kSteps, from.y + (to.y - from.y) * step / kSteps);
            Pump(2);
        }
    }

    CFrameWnd* m_Frame = nullptr;
    wxUIActionSimulator m_Mouse;
};

// A root with three children; the first child has a child of its own, shown.
struct TreeItems
{
    HTREEITEM root, first, second, third, grandchild;
};

TreeItems FillTree(CTreeCtrl& tree)
{
    TreeItems items = {};
    items.root = tree.InsertItem(u"Root");
    items.first = tree.InsertItem(u"First", items.root);
    items.grandchild = tree.InsertItem(u"Grandchild", items.first);
    items.second = tree.InsertItem(u"Second", items.root);
    items.third = tree.InsertItem(u"Third", items.root);
    tree.Expand(items.root, TVE_EXPAND);
    tree.Expand(items.first, TVE_EXPAND);
    return items;
}

CPoint LabelCentre(CTreeCtrl& tree, HTREEITEM item)
{
    CRect rect;
    tree.GetItemRect(item, &rect, TRUE);
    return rect.CenterPoint();
}
} // namespace

TEST_F(ControlTest, TreeItemDraggedWithTheMouseHighlightsTargetsAndDropsOnTheRelease)
{
    struct Case
    {
        const char* name;
        DWORD extraStyle;
        bool move; // false: pressed and released in place
        bool dragged;
    };
    const Case cases[] = {
        {"drag to another item", 0, true, true},
        {"press and release in place selects, no drag", 0, false, false},
        {"drag and drop disabled", TVS_DISABLEDRAGDROP, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DragTree tree;
        ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                                    TVS_SHOWSELALWAYS | c.extraStyle,
                                CRect(10, 10, 300, 300), m_Frame, IDC_TREE));
        const TreeItems items = FillTree(tree);
        Pump(10);

        const CPoint from = OnScreen(&tree, LabelCentre(tree, items.third));
        const CPoint to = OnScreen(&tree, LabelCentre(tree, items.first));
        MoveMouse(from + CPoint(20, 0), from);
        // The press runs the tree's wait for a drag, which sees the first move (or the release) sent from inside
        // it; the rest of the gesture follows once the drag has begun.
        const CPoint firstMove = from + CPoint(0, -12);
        wxTheApp->CallAfter(
            [&]
            {
                if (c.move)
                    m_Mouse.MouseMove(firstMove.x, firstMove.y);
                else
                    m_Mouse.MouseUp();
            });
        m_Mouse.MouseDown();
        Pump(5);
        if (c.move)
        {
            MoveMouse(firstMove, to);
            m_Mouse.MouseUp();
        }
        Pump(10);

        EXPECT_EQ(tree.m_BeginDrags, c.dragged ? 1 : 0);
        EXPECT_FALSE(tree.m_Dragging) << "every release ends the drag";
        EXPECT_EQ(::GetCapture(), nullptr);
        EXPECT_EQ(tree.GetDropHilightItem(), nullptr) << "the highlight goes with the drag";
        EXPECT_TRUE(CImageList::GetDragRect().IsRectEmpty());
        if (c.dragged)
        {
            EXPECT_EQ(tree.m_Dragged, items.third);
            EXPECT_EQ(tree.m_Dropped, items.first);
            EXPECT_TRUE(tree.m_HadDragImage) << "the drag image followed the mouse";
            // The highlight follows the mouse and ends on the drop target (moves the desktop merges may skip the
            // lines between).
            ASSERT_FALSE(tree.m_Highlighted.empty());
            EXPECT_EQ(tree.m_Highlighted.back(), items.first);
        }
        else
        {
            EXPECT_EQ(tree.m_Dropped, nullptr);
            if (!c.move)
                EXPECT_EQ(tree.GetSelectedItem(), items.third) << "a click selects";
        }
        tree.DestroyWindow();
        Pump();
    }
}

// Heights are asked per line when variable, once for the whole list when fixed; each line is drawn by the owner
// with its data, rectangle and selection state, and what the owner painted is what shows.
void CheckOwnerDrawnList(CFrameWnd* frame, DWORD style, bool variable)
{
    ColourList list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | style,
                            CRect(10, 10, 210, 250), frame, IDC_OWNERLIST));
    for (int i = 0; i < 5; ++i)
    {
        list.AddString(u"line");
        list.SetItemData(i, static_cast<DWORD_PTR>(i));
    }
    list.SetCurSel(2);
    list.RedrawWindow();
    Pump(10);

    // Heights: asked per line when variable, once for the whole list when fixed.
    for (int i = 0; i < 5; ++i)
    {
        CRect rect;
        ASSERT_NE(list.GetItemRect(i, &rect), LB_ERR);
        EXPECT_EQ(rect.Height(), variable ? ColourList::HeightOf(static_cast<UINT>(i)) : ColourList::HeightOf(0))
            << "line " << i;
    }
    if (variable)
        EXPECT_EQ(list.m_Measured, (std::vector<UINT>{0, 1, 2, 3, 4}));
    else
        EXPECT_FALSE(list.m_Measured.empty());

    // Every line was drawn whole, with its own data and rectangle; only the current line is selected.
    ASSERT_FALSE(list.m_Draws.empty());
    std::vector<bool> drawn(5, false);
    for (const DRAWITEMSTRUCT& draw : list.m_Draws)
    {
        ASSERT_EQ(draw.CtlType, static_cast<UINT>(ODT_LISTBOX));
        ASSERT_EQ(draw.CtlID, IDC_OWNERLIST);
        ASSERT_LT(draw.itemID, 5u);
        drawn[draw.itemID] = true;
        EXPECT_EQ(draw.itemData, static_cast<DWORD_PTR>(draw.itemID));
        EXPECT_EQ((draw.itemState & ODS_SELECTED) != 0, draw.itemID == 2) << "line " << draw.itemID;
        CRect expected;
        list.GetItemRect(static_cast<int>(draw.itemID), &expected);
        EXPECT_EQ(CRect(draw.rcItem), expected) << "line " << draw.itemID;
    }
    EXPECT_EQ(drawn, std::vector<bool>(5, true));

    // What the owner painted is what shows.
    SaveScreen(variable ? "ownerdraw-variable" : "ownerdraw-fixed");
    for (int i = 0; i < 5; ++i)
    {
        CRect rect;
        list.GetItemRect(i, &rect);
        const CPoint centre = OnScreen(&list, rect.CenterPoint());
        const COLORREF want = i == 2 ? ::GetSysColor(COLOR_HIGHLIGHT) : ColourList::kColours[i % 3];
        EXPECT_EQ(ScreenPixel(centre.x, centre.y), want) << "line " << i;
    }

    // A click on a line selects it and repaints it selected.
    list.m_Draws.clear();
    CRect fourth;
    list.GetItemRect(4, &fourth);
    const CPoint click = OnScreen(&list, fourth.CenterPoint());
    wxUIActionSimulator mouse;
    mouse.MouseMove(click.x, click.y);
    Pump(2);
    mouse.MouseClick();
    Pump(10);
    EXPECT_EQ(list.GetCurSel(), 4);
    EXPECT_NE(std::find_if(list.m_Draws.begin(), list.m_Draws.end(),
                           [](const DRAWITEMSTRUCT& d) { return d.itemID == 4 && (d.itemState & ODS_SELECTED); }),
              list.m_Draws.end());
    list.DestroyWindow();
    Pump();
}

// A real click on the expand button drawn on an item's row opens the item and a second one closes it again, as
// the keyboard's Right and Left do, with or without item images; the click leaves the caret alone.
TEST_F(ControlTest, AClickOnATreeItemsButtonExpandsAndCollapsesIt)
{
    RegisterTestResources();
    for (bool withImages : {false, true})
    {
        SCOPED_TRACE(withImages ? "with images" : "without images");
        CTreeCtrl tree;
        ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                                    TVS_SHOWSELALWAYS,
                                CRect(10, 10, 300, 300), m_Frame, IDC_TREE));
        CImageList images;
        if (withImages)
        {
            ASSERT_TRUE(images.Create(IDB_ODDSTRIP, 17, 1, RGB(255, 255, 255)));
            tree.SetImageList(&images, TVSIL_NORMAL);
        }
        const TreeItems items = FillTree(tree);
        tree.Expand(items.first, TVE_COLLAPSE);
        ASSERT_TRUE(tree.SelectItem(items.third));
        Pump(10);
        SaveScreen(withImages ? "tree-button-images" : "tree-button");

        const CPoint drawn = TreeButtonPoint(tree, items.first);
        ASSERT_GE(drawn.x, 0) << "no button drawn on the row";
        const CPoint button = OnScreen(&tree, drawn);
        auto isExpanded = [&] { return (tree.GetItemState(items.first, TVIS_EXPANDED) & TVIS_EXPANDED) != 0; };
        for (bool expanded : {true, false})
        {
            MoveMouse(button + CPoint(0, 30), button);
            m_Mouse.MouseClick();
            Pump(10);
            EXPECT_EQ(isExpanded(), expanded);
            EXPECT_EQ(tree.GetSelectedItem(), items.third);
        }
        tree.DestroyWindow();
        Pump();
    }
}

TEST_F(ControlTest, MovingATreesCaretLeavesOnlyTheNewItemSelected)
{
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_SHOWSELALWAYS, CRect(5, 5, 200, 200), m_Frame, 4100));
    const HTREEITEM items[] = {tree.InsertItem(u"one"), tree.InsertItem(u"two"), tree.InsertItem(u"three")};
    Pump();
    for (HTREEITEM caret : {items[0], items[2], items[1], items[0]})
    {
        ASSERT_TRUE(tree.SelectItem(caret));
        Pump();
        EXPECT_EQ(tree.GetSelectedItem(), caret);
        for (HTREEITEM item : items)
            EXPECT_EQ(tree.GetItemState(item, TVIS_SELECTED), item == caret ? static_cast<UINT>(TVIS_SELECTED) : 0u)
                << "caret " << (caret == items[0] ? 0 : caret == items[1] ? 1 : 2);
    }
    tree.DestroyWindow();
    Pump();
}

// Selection states set directly add up, with or without a caret, and setting one never moves the caret; the caret
// may be unselected.
TEST_F(ControlTest, TreeSelectionStatesSetDirectlyAddUp)
{
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_SHOWSELALWAYS, CRect(5, 5, 200, 200), m_Frame, 4101));
    const HTREEITEM items[] = {tree.InsertItem(u"one"), tree.InsertItem(u"two"), tree.InsertItem(u"three")};
    Pump();
    for (HTREEITEM caret : {static_cast<HTREEITEM>(nullptr), items[2]})
    {
        if (caret != nullptr)
            ASSERT_TRUE(tree.SelectItem(caret));
        for (HTREEITEM item : {items[0], items[1]})
            tree.SetItemState(item, TVIS_SELECTED, TVIS_SELECTED);
        Pump();
        EXPECT_EQ(tree.GetSelectedItem(), caret);
        for (HTREEITEM item : items)
            EXPECT_EQ(tree.GetItemState(item, TVIS_SELECTED), static_cast<UINT>(item != items[2] || caret ? TVIS_SELECTED : 0))
                << (caret ? "with a caret" : "without a caret");
        tree.SetItemState(items[0], 0, TVIS_SELECTED);
        EXPECT_EQ(tree.GetItemState(items[0], TVIS_SELECTED), 0u);
        EXPECT_EQ(tree.GetItemState(items[1], TVIS_SELECTED), static_cast<UINT>(TVIS_SELECTED));
    }
    // The caret itself can lose its selected state and stays the caret.
    tree.SetItemState(items[2], 0, TVIS_SELECTED);
    Pump();
    EXPECT_EQ(tree.GetItemState(items[2], TVIS_SELECTED), 0u);
    EXPECT_EQ(tree.GetSelectedItem(), items[2]);
    tree.DestroyWindow();
    Pump();
}

TEST_F(ControlTest, ImageListCutsABitmapOfOddWidthsAndMasksEachImage)
{
    RegisterTestResources();
    CImageList images;
    ASSERT_TRUE(images.Create(IDB_ODDSTRIP, 17, 1, RGB(255, 255, 255)));
    EXPECT_EQ(images.GetImageCount(), 2);
    EXPECT_EQ(images.GetImageSize(), CSize(17, 16));
    // The second image over green: blue inside, green where the white corner is masked.
    {
        CClientDC dc(m_Frame);
        dc.FillSolidRect(CRect(0, 0, 60, 40), RGB(0, 160, 0));
        images.Draw(&dc, 1, CPoint(10, 10), ILD_TRANSPARENT);
    }
    Pump();
    const CPoint inside = OnScreen(m_Frame, CPoint(10 + 8, 10 + 8));
    const CPoint corner = OnScreen(m_Frame, CPoint(10 + 1, 10 + 1));
    EXPECT_EQ(ScreenPixel(inside.x, inside.y), RGB(0, 0, 192));
    EXPECT_EQ(ScreenPixel(corner.x, corner.y), RGB(0, 160, 0));
}

// A right click on a control that shows no menu of its own asks its parent for one, naming the control and the
// point clicked on the screen, as the system's default handling of the button's release does; a left click asks
// for none.
TEST_F(ControlTest, ARightClickOnAListBoxAsksItsParentForAContextMenu)
{
    auto* frame = new MenuRequestFrame;
    ASSERT_TRUE(frame->Create(nullptr, u"Menus", WS_OVERLAPPEDWINDOW, CRect(60, 60, 460, 360)));
    frame->ShowWindow(SW_SHOW);
    CListBox list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOTIFY, CRect(10, 10, 210, 200), frame,
                            IDC_OWNERLIST));
    for (const char16_t* line : {u"First", u"Second", u"Third"})
        list.AddString(line);
    Pump(10);

    const CPoint at = OnScreen(&list, CPoint(40, 12));
    MoveMouse(at + CPoint(0, 40), at);
    m_Mouse.MouseClick(wxMOUSE_BTN_LEFT);
    Pump(10);
    EXPECT_TRUE(frame->m_Requests.empty());
    m_Mouse.MouseClick(wxMOUSE_BTN_RIGHT);
    Pump(10);
    ASSERT_EQ(frame->m_Requests.size(), 1u);
    EXPECT_EQ(frame->m_Requests[0].first, list.GetSafeHwnd());
    EXPECT_EQ(frame->m_Requests[0].second, at);
    list.DestroyWindow();
    frame->DestroyWindow();
    Pump();
}

TEST_F(ControlTest, OwnerDrawnListBoxOfVariableHeightsAsksAndPaintsEachLine)
{
    CheckOwnerDrawnList(m_Frame, LBS_OWNERDRAWVARIABLE, true);
}

TEST_F(ControlTest, OwnerDrawnListBoxOfFixedHeightAsksOnceAndPaintsEachLine)
{
    CheckOwnerDrawnList(m_Frame, LBS_OWNERDRAWFIXED, false);
}

// One wheel turn does one thing: over a combo box without the focus it scrolls the panel and leaves the choice alone;
// a combo box with the focus steps its selection and the panel stays put.
TEST_F(ControlTest, AWheelTurnOverAComboBoxScrollsThePanelUnlessTheComboHasTheFocus)
{
    CentreMouse();
    const struct
    {
        const char* what;
        DWORD style;
        bool focused;
        short delta;
        int selection;
    } kCases[] = {
        {"list, panel focused, down", CBS_DROPDOWNLIST, false, -WHEEL_DELTA, 2},
        {"list, panel focused, up", CBS_DROPDOWNLIST, false, WHEEL_DELTA, 2},
        {"list, combo focused, down", CBS_DROPDOWNLIST, true, -WHEEL_DELTA, 3},
        {"list, combo focused, up", CBS_DROPDOWNLIST, true, WHEEL_DELTA, 1},
        {"list, combo focused, two notches down", CBS_DROPDOWNLIST, true, -2 * WHEEL_DELTA, 4},
        {"list, combo focused, past the last", CBS_DROPDOWNLIST, true, -4 * WHEEL_DELTA, 4},
        {"editable, panel focused, down", CBS_DROPDOWN, false, -WHEEL_DELTA, 2},
        {"editable, combo focused, up", CBS_DROPDOWN, true, WHEEL_DELTA, 1},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        WheelPanel panel;
        ASSERT_TRUE(panel.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 300, 200), m_Frame,
                                 1));
        CComboBox combo;
        ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | c.style, CRect(10, 10, 200, 150),
                                 &panel, IDC_WHEELCOMBO));
        for (const char16_t* item : {u"Zero", u"One", u"Two", u"Three", u"Four"})
            combo.AddString(item);
        combo.SetCurSel(2);
        Pump(10);
        (c.focused ? static_cast<CWnd&>(combo) : panel).SetFocus();
        Pump(10);
        ASSERT_EQ(CWnd::GetFocus() == &combo, c.focused);

        // The turn as the display reports it, over the combo's widget.
        wxWindow* native = AfxNativeOf(combo.m_hWnd);
        ASSERT_NE(native, nullptr);
        wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
        wheel.m_wheelRotation = c.delta;
        wheel.m_wheelDelta = WHEEL_DELTA;
        wheel.m_linesPerAction = 3;
        wheel.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
        wheel.SetEventObject(native);
        native->GetEventHandler()->ProcessEvent(wheel);
        Pump(10);

        EXPECT_EQ(combo.GetCurSel(), c.selection);
        EXPECT_EQ(panel.m_SelectionChanges, c.selection != 2 ? 1 : 0);
        EXPECT_EQ(panel.m_Wheels, c.focused ? std::vector<short>{} : std::vector<short>{c.delta});
        panel.DestroyWindow();
    }
}
