// The tree control with independent selected states, in the single-selection use the panels make of it: switching
// multi-selection off keeps the caret alone selected, and selecting through it neither notifies nor moves the caret.

#include "MfcTestSupport.h"

#include "V_MFC/V_MFC_MultiTreeCtrl.h"

#include <vector>

using namespace MfcTest;

namespace
{
constexpr UINT IDC_MULTITREE = 3003;

// Counts the tree's selection notifications.
class TreeFrame : public CFrameWnd
{
public:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
        if (pHeader->code == TVN_SELCHANGED || pHeader->code == TVN_SELCHANGING)
            ++m_SelectionNotices;
        return CFrameWnd::OnNotify(wParam, lParam, pResult);
    }
    int m_SelectionNotices = 0;
};

class MultiTreeCtrlTest : public testing::Test
{
protected:
    void SetUp() override
    {
        MFC_REQUIRE_DISPLAY();
        m_Frame = new TreeFrame;
        ASSERT_TRUE(m_Frame->Create(nullptr, u"Tree", WS_OVERLAPPEDWINDOW, CRect(40, 40, 440, 340)));
        m_Frame->ShowWindow(SW_SHOW);
        ASSERT_TRUE(m_Tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_SHOWSELALWAYS,
                                  CRect(10, 10, 300, 250), m_Frame, IDC_MULTITREE));
        m_Root = m_Tree.InsertItem(u"root");
        m_Child = m_Tree.InsertItem(u"child", m_Root);
        m_Other = m_Tree.InsertItem(u"other");
        m_Tree.Expand(m_Root, TVE_EXPAND);
        Pump();
    }

    void TearDown() override
    {
        if (m_Frame != nullptr)
        {
            m_Tree.DestroyWindow();
            m_Frame->DestroyWindow();
        }
        Pump();
    }

    std::vector<HTREEITEM> Selected()
    {
        std::vector<HTREEITEM> items;
        for (HTREEITEM hItem = m_Tree.GetFirstSelectedItem(); hItem != nullptr; hItem = m_Tree.GetNextSelectedItem(hItem))
            items.push_back(hItem);
        return items;
    }

    TreeFrame* m_Frame = nullptr;
    V_MFC_MultiTreeCtrl m_Tree;
    HTREEITEM m_Root = nullptr;
    HTREEITEM m_Child = nullptr;
    HTREEITEM m_Other = nullptr;
};
} // namespace

TEST_F(MultiTreeCtrlTest, SwitchingMultiSelectionOffKeepsOnlyTheSelectedCaret)
{
    EXPECT_TRUE(m_Tree.IsMultiSelect());
    ASSERT_TRUE(m_Tree.SelectItem(m_Child));
    m_Tree.SelectItem(m_Other, TVIS_SELECTED, TVIS_SELECTED);
    m_Tree.SelectItem(m_Root, TVIS_SELECTED, TVIS_SELECTED);
    ASSERT_EQ(Selected(), (std::vector<HTREEITEM>{m_Root, m_Child, m_Other}));

    EXPECT_EQ(m_Tree.SetMultiSelect(FALSE), TRUE);
    EXPECT_FALSE(m_Tree.IsMultiSelect());
    EXPECT_EQ(Selected(), std::vector<HTREEITEM>{m_Child});
    EXPECT_EQ(m_Tree.GetSelectedItem(), m_Child);
}

// Items selected through the control add up, none of them notifies or moves the caret, and clearing them all
// clears the caret's state too; items inside a collapsed parent are not visible and keep theirs.
TEST_F(MultiTreeCtrlTest, SelectingThroughTheControlSetsStatesSilently)
{
    m_Tree.SetMultiSelect(FALSE);
    ASSERT_TRUE(m_Tree.SelectItem(m_Other));
    const int notices = m_Frame->m_SelectionNotices;
    m_Tree.SelectItem(m_Root, TVIS_SELECTED, TVIS_SELECTED);
    m_Tree.SelectItem(m_Child, TVIS_SELECTED, TVIS_SELECTED);
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{m_Root, m_Child, m_Other}));
    EXPECT_EQ(m_Tree.GetSelectedCount(), 3u);
    EXPECT_EQ(m_Tree.GetSelectedItem(), m_Other);

    m_Tree.SelectAllExcept(FALSE, m_Child);
    EXPECT_EQ(Selected(), std::vector<HTREEITEM>{m_Child});
    m_Tree.SelectAll(FALSE);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(m_Tree.GetSelectedItem(), m_Other);
    EXPECT_EQ(m_Frame->m_SelectionNotices, notices);

    m_Tree.SelectItem(m_Child, TVIS_SELECTED, TVIS_SELECTED);
    m_Tree.Expand(m_Root, TVE_COLLAPSE);
    m_Tree.SelectAll(FALSE);
    EXPECT_EQ(m_Tree.GetItemState(m_Child, TVIS_SELECTED), static_cast<UINT>(TVIS_SELECTED));
}
