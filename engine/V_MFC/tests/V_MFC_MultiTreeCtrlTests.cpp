// The multi-selection tree: several items selected at once, the focus moving without taking selections along,
// the parent hearing (and refusing) every change, the walk of the selection, switching multi-selection off, and
// the mouse's click and Ctrl+click.

#include "MfcTestSupport.h"

#include "V_MFC/V_MFC_MultiTreeCtrl.h"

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
        ASSERT_TRUE(m_Tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_SHOWSELALWAYS,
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

    void Click(HTREEITEM hItem, bool control)
    {
        CRect rect;
        ASSERT_TRUE(m_Tree.GetItemRect(hItem, &rect, TRUE));
        const CPoint centre = rect.CenterPoint();
        m_Tree.SendMessage(WM_LBUTTONDOWN, control ? MK_LBUTTON | MK_CONTROL : MK_LBUTTON,
                           MAKELPARAM(centre.x, centre.y));
        m_Tree.SendMessage(WM_LBUTTONUP, control ? MK_CONTROL : 0, MAKELPARAM(centre.x, centre.y));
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
