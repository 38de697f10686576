// The multi-selection tree: several items selected at once, the focus moving without taking selections along,
// the parent hearing (and refusing) every change, the walk of the selection, switching multi-selection off, and
// the user's clicks, ranges, rubber bands, keys and collapses.

#include "MfcTestSupport.h"

#include "V_MFC/V_MFC_MultiTreeCtrl.h"

#include <algorithm>
#include <vector>

using namespace MfcTest;

namespace
{
constexpr UINT IDC_MULTITREE = 3003;

// The tree's parent: records the selection notifications and refuses selection changes while asked to.
class NotifyFrame : public CFrameWnd
{
public:
    struct Heard
    {
        UINT code;
        HTREEITEM hOld;
        HTREEITEM hNew;
        UINT action;
    };

    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
        m_Codes.push_back(pHeader->code);
        if (pHeader->code == TVN_SELCHANGING || pHeader->code == TVN_SELCHANGED)
        {
            const auto* pTree = reinterpret_cast<const NMTREEVIEW*>(lParam);
            m_Heard.push_back({pHeader->code, pTree->itemOld.hItem, pTree->itemNew.hItem, pTree->action});
            *pResult = pHeader->code == TVN_SELCHANGING && m_Refuse ? 1 : 0;
            return TRUE;
        }
        return CFrameWnd::OnNotify(wParam, lParam, pResult);
    }

    std::vector<Heard> m_Heard;
    // Every notification's code, in order.
    std::vector<UINT> m_Codes;
    bool m_Refuse = false;
};

class MultiTreeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        MFC_REQUIRE_DISPLAY();
        m_Frame = new NotifyFrame;
        ASSERT_TRUE(m_Frame->Create(nullptr, u"Tree", WS_OVERLAPPEDWINDOW, CRect(40, 40, 440, 440)));
        m_Frame->ShowWindow(SW_SHOW);
        ASSERT_TRUE(m_Tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                                      TVS_SHOWSELALWAYS,
                                  CRect(10, 10, 300, 300), m_Frame, IDC_MULTITREE));
        m_Root = m_Tree.InsertItem(u"Root");
        for (const char16_t* text : {u"A", u"B", u"C"})
            m_Items.push_back(m_Tree.InsertItem(text, m_Root));
        m_Hidden = m_Tree.InsertItem(u"Hidden");
        m_Tree.InsertItem(u"Inside", m_Hidden);
        m_Tree.Expand(m_Root, TVE_EXPAND);
        Pump();
        m_Frame->m_Heard.clear();
    }

    void TearDown() override
    {
        if (m_Tree.GetSafeHwnd() != nullptr)
            m_Tree.DestroyWindow();
        if (m_Frame != nullptr)
            m_Frame->DestroyWindow();
        Pump();
    }

    std::vector<HTREEITEM> Selected() const
    {
        std::vector<HTREEITEM> items;
        for (HTREEITEM hItem = m_Tree.GetFirstSelectedItem(); hItem != nullptr; hItem = m_Tree.GetNextSelectedItem(hItem))
            items.push_back(hItem);
        return items;
    }

    bool IsSelected(HTREEITEM hItem) const { return (m_Tree.GetItemState(hItem, TVIS_SELECTED) & TVIS_SELECTED) != 0; }

    void Click(HTREEITEM hItem, bool control) { Press(hItem, control ? MK_CONTROL : 0, {}); }

    // A press on the item's label with the keys of the flags; the rest of the gesture (moves to the points, the
    // release) waits in the queue, for the tree holds the mouse until the button goes up.
    void Press(HTREEITEM hItem, UINT keys, const std::vector<CPoint>& moves)
    {
        CRect rect;
        ASSERT_TRUE(m_Tree.GetItemRect(hItem, &rect, TRUE));
        PressAt(rect.CenterPoint(), keys, moves, false);
    }

    void PressAt(CPoint at, UINT keys, const std::vector<CPoint>& moves, bool escape)
    {
        for (const CPoint& move : moves)
            m_Tree.PostMessage(WM_MOUSEMOVE, MK_LBUTTON | keys, MAKELPARAM(move.x, move.y));
        if (escape)
            m_Tree.PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
        const CPoint end = moves.empty() ? at : moves.back();
        m_Tree.PostMessage(WM_LBUTTONUP, keys, MAKELPARAM(end.x, end.y));
        m_Tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(at.x, at.y));
        Pump();
    }

    CRect Row(HTREEITEM hItem) const
    {
        CRect row;
        m_Tree.GetItemRect(hItem, &row, FALSE);
        return row;
    }

    NotifyFrame* m_Frame = nullptr;
    V_MFC_MultiTreeCtrl m_Tree;
    HTREEITEM m_Root = nullptr;
    HTREEITEM m_Hidden = nullptr;
    std::vector<HTREEITEM> m_Items;
};
} // namespace

TEST_F(MultiTreeTest, SeveralItemsStaySelectedAndTheWalkFindsThemInTreeOrder)
{
    EXPECT_TRUE(m_Tree.SelectItem(m_Items[2], TVIS_SELECTED, TVIS_SELECTED));
    EXPECT_TRUE(m_Tree.SelectItem(m_Items[0], TVIS_SELECTED, TVIS_SELECTED));
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{m_Items[0], m_Items[2]}));
    EXPECT_EQ(m_Tree.GetSelectedCount(), 2u);
    // Each change is announced as the item in the new part (selected) or the old part (unselected).
    ASSERT_EQ(m_Frame->m_Heard.size(), 4u);
    EXPECT_EQ(m_Frame->m_Heard[1].code, static_cast<UINT>(TVN_SELCHANGED));
    EXPECT_EQ(m_Frame->m_Heard[1].hNew, m_Items[2]);
    EXPECT_EQ(m_Frame->m_Heard[1].hOld, nullptr);

    m_Frame->m_Heard.clear();
    EXPECT_TRUE(m_Tree.SelectItem(m_Items[2], 0, TVIS_SELECTED));
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{m_Items[0]}));
    ASSERT_EQ(m_Frame->m_Heard.size(), 2u);
    EXPECT_EQ(m_Frame->m_Heard[1].hOld, m_Items[2]);
    EXPECT_EQ(m_Frame->m_Heard[1].hNew, nullptr);
}

TEST_F(MultiTreeTest, AParentThatRefusesKeepsTheSelectionAsItWas)
{
    ASSERT_TRUE(m_Tree.SelectItem(m_Items[1], TVIS_SELECTED, TVIS_SELECTED));
    m_Frame->m_Refuse = true;
    EXPECT_FALSE(m_Tree.SelectItem(m_Items[0], TVIS_SELECTED, TVIS_SELECTED));
    EXPECT_FALSE(m_Tree.SelectItem(m_Items[1], 0, TVIS_SELECTED));
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{m_Items[1]}));
}

TEST_F(MultiTreeTest, TheFocusMovesWithoutTakingOrGivingSelections)
{
    constexpr UINT kBoth = TVIS_SELECTED | TVIS_FOCUSED;
    ASSERT_TRUE(m_Tree.SelectItem(m_Items[0], kBoth, kBoth));
    ASSERT_TRUE(m_Tree.SelectItem(m_Items[1], kBoth, kBoth));
    // The item the focus left stays selected.
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{m_Items[0], m_Items[1]}));
    EXPECT_EQ(m_Tree.GetItemState(m_Items[1], TVIS_FOCUSED), static_cast<UINT>(TVIS_FOCUSED));
    EXPECT_EQ(m_Tree.GetItemState(m_Items[0], TVIS_FOCUSED), 0u);

    // The focus alone on an unselected item leaves it unselected.
    m_Tree.SetFocusItem(m_Items[2]);
    EXPECT_EQ(m_Tree.GetSelectedItem(), m_Items[2]);
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{m_Items[0], m_Items[1]}));

    // Taking the focus away keeps the selection.
    m_Tree.SetFocusItem(m_Items[1]);
    m_Tree.SetFocusItem(nullptr);
    EXPECT_EQ(m_Tree.GetSelectedItem(), nullptr);
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{m_Items[0], m_Items[1]}));
}

TEST_F(MultiTreeTest, SelectAllReachesTheVisibleItemsOnly)
{
    m_Tree.SelectAll(TRUE);
    EXPECT_EQ(m_Tree.GetSelectedCount(), 5u); // root, A, B, C, Hidden; not the collapsed "Inside"
    EXPECT_FALSE(IsSelected(m_Tree.GetChildItem(m_Hidden)));
    m_Tree.SelectAllExcept(FALSE, m_Items[1]);
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{m_Items[1]}));
    m_Tree.SelectAll(FALSE);
    EXPECT_EQ(m_Tree.GetFirstSelectedItem(), nullptr);
}

TEST_F(MultiTreeTest, SwitchingMultiSelectionOffKeepsOnlyTheSelectedFocusItem)
{
    constexpr UINT kBoth = TVIS_SELECTED | TVIS_FOCUSED;
    m_Tree.SelectItem(m_Items[0], TVIS_SELECTED, TVIS_SELECTED);
    m_Tree.SelectItem(m_Items[2], kBoth, kBoth);
    EXPECT_TRUE(m_Tree.SetMultiSelect(FALSE));
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{m_Items[2]}));
    EXPECT_EQ(m_Tree.GetSelectedItem(), m_Items[2]);
    EXPECT_FALSE(m_Tree.SetMultiSelect(TRUE));
}

// The user's clicks carry the mouse as their action, so a panel can tell them from its own changes.
TEST_F(MultiTreeTest, AClickSelectsTheItemAloneAndCtrlClickTogglesIt)
{
    m_Tree.SelectItem(m_Items[0], TVIS_SELECTED, TVIS_SELECTED);
    m_Tree.SelectItem(m_Items[1], TVIS_SELECTED, TVIS_SELECTED);
    m_Frame->m_Heard.clear();
    Click(m_Items[2], false);
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{m_Items[2]}));
    bool heardMouseDeselection = false;
    for (const NotifyFrame::Heard& heard : m_Frame->m_Heard)
        if (heard.code == TVN_SELCHANGED && heard.hOld == m_Items[0] && heard.hNew == nullptr)
            heardMouseDeselection = heard.action == TVC_BYMOUSE;
    EXPECT_TRUE(heardMouseDeselection);

    Click(m_Items[0], true);
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{m_Items[0], m_Items[2]}));
    EXPECT_EQ(m_Tree.GetSelectedItem(), m_Items[0]);
    Click(m_Items[2], true);
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{m_Items[0]}));
}

// One designer's session: each gesture starts from the selection the one before left.
TEST_F(MultiTreeTest, ClicksRangesBandsKeysAndCollapsesSelectAsTheUserMeansIt)
{
    enum class Gesture
    {
        Click,      // a press and release on the item's label
        Drag,       // a press on the item's label and a move past the drag distance
        Band,       // a press right of the row of item, moved through the rows of path, released
        BandEscape, // the same, ended with Escape
        Key,        // Up or Down with the modifiers
        Button,     // a click on the item's expand button
    };
    // Items: 0 Root, 1 A, 2 B, 3 C, 4 Hidden (collapsed, with one child).
    const std::vector<HTREEITEM> items = {m_Root, m_Items[0], m_Items[1], m_Items[2], m_Hidden};
    constexpr int kNone = -1;
    struct Step
    {
        const char* what;
        Gesture gesture;
        int item;            // the item pressed, or the row where the band starts
        UINT keys;           // MK_CONTROL and MK_SHIFT; for keys, the virtual key in the low byte
        std::vector<int> path;
        bool refuse;         // the parent refuses every selection change
        std::vector<int> selected;
        int focus;
        UINT heard;          // a notification the parent hears; 0 for none in particular
    };
    const UINT down = VK_DOWN, up = VK_UP;
    const Step steps[] = {
        {"click", Gesture::Click, 1, 0, {}, false, {1}, 1, NM_CLICK},
        {"Ctrl adds", Gesture::Click, 3, MK_CONTROL, {}, false, {1, 3}, 3, NM_CLICK},
        {"Shift ranges from the focus", Gesture::Click, 1, MK_SHIFT, {}, false, {1, 2, 3}, 1, NM_CLICK},
        {"Shift keeps its anchor", Gesture::Click, 4, MK_SHIFT, {}, false, {3, 4}, 4, NM_CLICK},
        {"Ctrl+Shift adds the range", Gesture::Click, 1, MK_CONTROL | MK_SHIFT, {}, false, {1, 2, 3, 4}, 1, NM_CLICK},
        {"Ctrl toggles off", Gesture::Click, 2, MK_CONTROL, {}, false, {1, 3, 4}, 2, NM_CLICK},
        {"click in a selection leaves it alone", Gesture::Click, 3, 0, {}, false, {3}, 3, NM_CLICK},
        {"Down moves the selection", Gesture::Key, kNone, down, {}, false, {4}, 4, 0},
        {"Shift+Up extends", Gesture::Key, kNone, up | (MK_SHIFT << 8), {}, false, {3, 4}, 3, 0},
        {"Shift+Up further", Gesture::Key, kNone, up | (MK_SHIFT << 8), {}, false, {2, 3, 4}, 2, 0},
        {"Shift+Down shrinks", Gesture::Key, kNone, down | (MK_SHIFT << 8), {}, false, {3, 4}, 3, 0},
        {"Ctrl+Up moves the focus alone", Gesture::Key, kNone, up | (MK_CONTROL << 8), {}, false, {3, 4}, 2, 0},
        {"band over three rows", Gesture::Band, 1, 0, {3}, false, {1, 2, 3}, 2, NM_CLICK},
        {"press beside the rows, no move", Gesture::Band, 2, 0, {}, false, {}, 2, NM_CLICK},
        {"click", Gesture::Click, 1, 0, {}, false, {1}, 1, NM_CLICK},
        {"Ctrl band adds what it covers", Gesture::Band, 3, MK_CONTROL, {2}, false, {1, 2, 3}, 1, NM_CLICK},
        {"Ctrl band deselects what it covers and restores what it uncovers", Gesture::Band, 3, MK_CONTROL, {2, 3},
         false, {1, 2}, 1, NM_CLICK},
        {"Escape ends a band with nothing", Gesture::BandEscape, 1, 0, {3}, false, {}, 1, 0},
        {"a drag selects and begins", Gesture::Drag, 2, 0, {}, false, {2}, 2, TVN_BEGINDRAG},
        {"Ctrl adds", Gesture::Click, 3, MK_CONTROL, {}, false, {2, 3}, 3, NM_CLICK},
        {"a refused click changes nothing", Gesture::Click, 1, 0, {}, true, {2, 3}, 3, NM_CLICK},
        {"a refused Ctrl click changes nothing", Gesture::Click, 3, MK_CONTROL, {}, true, {2, 3}, 3, NM_CLICK},
        {"collapsing hides and deselects", Gesture::Button, 0, 0, {}, false, {}, kNone, 0},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        m_Frame->m_Refuse = step.refuse;
        m_Frame->m_Codes.clear();
        const CRect start = step.item != kNone ? Row(items[static_cast<size_t>(step.item)]) : CRect();
        CRect client;
        m_Tree.GetClientRect(&client);
        std::vector<CPoint> path;
        for (int row : step.path)
            path.push_back(CPoint(5, Row(items[static_cast<size_t>(row)]).CenterPoint().y));
        switch (step.gesture)
        {
        case Gesture::Click:
            Press(items[static_cast<size_t>(step.item)], step.keys, {});
            break;
        case Gesture::Drag:
        {
            CRect label;
            m_Tree.GetItemRect(items[static_cast<size_t>(step.item)], &label, TRUE);
            Press(items[static_cast<size_t>(step.item)], step.keys, {label.CenterPoint() + CPoint(0, 20)});
            break;
        }
        case Gesture::Band:
        case Gesture::BandEscape:
            // Started low in its row, so a band back to the row's middle covers that row alone.
            PressAt(CPoint(client.right - 10, start.bottom - 3), step.keys, path, step.gesture == Gesture::BandEscape);
            break;
        case Gesture::Key:
        {
            const UINT keys = step.keys >> 8;
            Win32SetKeyState(VK_CONTROL, (keys & MK_CONTROL) != 0);
            Win32SetKeyState(VK_SHIFT, (keys & MK_SHIFT) != 0);
            m_Tree.SendMessage(WM_KEYDOWN, step.keys & 0xFF, 0);
            Win32ResetKeyStates();
            Pump();
            break;
        }
        case Gesture::Button:
        {
            const CPoint button = TreeButtonPoint(m_Tree, items[static_cast<size_t>(step.item)]);
            ASSERT_GE(button.x, 0);
            PressAt(button, 0, {}, false);
            break;
        }
        }
        std::vector<HTREEITEM> expected;
        for (int index : step.selected)
            expected.push_back(items[static_cast<size_t>(index)]);
        EXPECT_EQ(Selected(), expected);
        EXPECT_EQ(m_Tree.GetSelectedItem(), step.focus != kNone ? items[static_cast<size_t>(step.focus)] : nullptr);
        if (step.heard != 0)
            EXPECT_NE(std::find(m_Frame->m_Codes.begin(), m_Frame->m_Codes.end(), step.heard), m_Frame->m_Codes.end());
    }
    // The collapse left the hidden children unselected, not just unseen.
    for (HTREEITEM hItem : m_Items)
        EXPECT_FALSE(IsSelected(hItem));
    EXPECT_EQ(::GetCapture(), nullptr);
}
