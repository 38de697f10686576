// The tree whose leaves are dragged between top-level groups: scripted drags (begin, hover, release) with the drop
// target each hover gives and the tree each release leaves, the press-time rule and who may be dragged.

#include "MfcTestSupport.h"

#include "editor/shell/DragDropTreeCtrl.h"

#include "win32/Win32Time.h"

#include <map>
#include <string>

using MfcTest::Pump;

namespace
{
// Builds a small real tree in a frame window and drives its drag handling with sent messages
// rather than a live mouse. A test begins a drag through the notification, hovers and releases by
// window messages, then compares the drop target, the selection and a text form of the tree with
// what it expects. Handles are looked up by item text in a map that is filled as the tree is
// built, and the same map's size numbers the items. Messages are sent, not posted, so the
// control's state can be read straight after each call.
constexpr UINT IDC_DRAGTREE = 3200;

class DragDropTreeTest : public testing::Test
{
protected:
    // Also called from inside a test to rebuild the tree, so everything a drag can change has to
    // be set again here, the drop count included.
    void SetUp() override
    {
        MFC_REQUIRE_DISPLAY();
        m_Frame = new CFrameWnd;
        ASSERT_TRUE(m_Frame->Create(nullptr, u"Tree", WS_OVERLAPPEDWINDOW, CRect(50, 50, 350, 450)));
        ASSERT_TRUE(m_Tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASLINES | TVS_HASBUTTONS | TVS_SHOWSELALWAYS,
                                  CRect(5, 5, 280, 380), m_Frame, IDC_DRAGTREE));
        m_Frame->ShowWindow(SW_SHOW);
        // First, Roads with r1; Gate with a1 (holding a1x) and a2; Bridge with b1.
        Add(u"First", nullptr);
        Add(u"r1", u"First");
        Add(u"Gate", nullptr);
        Add(u"a1", u"Gate");
        Add(u"a1x", u"a1");
        Add(u"a2", u"Gate");
        Add(u"Bridge", nullptr);
        Add(u"b1", u"Bridge");
        // Collapsed children have no rectangle, so Middle could not aim at a1x or b1 unless their
        // parents were open.
        for (const char16_t* group : {u"First", u"Gate", u"a1", u"Bridge"})
            m_Tree.Expand(m_Items[group], TVE_EXPAND);
        Pump(10);
        m_Drops = 0;
        // A lambda without captures becomes a plain function pointer, so the counter reaches it
        // through the user data pointer.
        m_Tree.m_pfnOnDrop = [](void* pUserData) { ++*static_cast<int*>(pUserData); };
        m_Tree.m_pOnDropUserData = &m_Drops;
    }

    void TearDown() override
    {
        // The frame is still null if SetUp stopped before creating it. There is no delete because
        // an MFC frame window deletes itself once its window is destroyed, and the child tree's
        // window goes with it.
        if (m_Frame != nullptr)
            m_Frame->DestroyWindow();
        Pump();
    }

    void Add(const char16_t* text, const char16_t* parent)
    {
        // The parent must have been added before: looking up an unknown name would insert a null
        // handle, put the item at the root and shift the numbering.
        const HTREEITEM hItem = m_Tree.InsertItem(text, 0, 0, parent ? m_Items[parent] : TVI_ROOT);
        // The size is read before this item enters the map, so First gets 100, r1 gets 101 and b1,
        // the eighth, gets 107.
        m_Tree.SetItemData(hItem, 100 + m_Items.size());
        m_Items[text] = hItem;
    }

    CPoint Middle(HTREEITEM hItem)
    {
        // TRUE asks for the rectangle of the text alone, so the point lies on the label and not on
        // the indent or the button.
        CRect rect;
        m_Tree.GetItemRect(hItem, &rect, TRUE);
        return rect.CenterPoint();
    }

    // The drag notification of the item, as the tree sends it to its parent, which reflects it back.
    void BeginDrag(HTREEITEM hItem)
    {
        NMTREEVIEW notice = {};
        notice.hdr.hwndFrom = m_Tree.m_hWnd;
        notice.hdr.idFrom = IDC_DRAGTREE;
        notice.hdr.code = TVN_BEGINDRAG;
        notice.itemNew.hItem = hItem;
        notice.ptDrag = Middle(hItem);
        m_Frame->SendMessage(WM_NOTIFY, IDC_DRAGTREE, reinterpret_cast<LPARAM>(&notice));
    }

    void Hover(HTREEITEM hItem)
    {
        const CPoint at = Middle(hItem);
        m_Tree.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    }

    void Release(HTREEITEM hItem)
    {
        const CPoint at = Middle(hItem);
        m_Tree.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    }

    // The tree as text: each item with its item data, children in brackets.
    std::u16string Shape(HTREEITEM hParent = TVI_ROOT)
    {
        std::u16string shape;
        // The top level is asked for with a null handle; the recursion below passes real items.
        for (HTREEITEM h = m_Tree.GetChildItem(hParent == TVI_ROOT ? nullptr : hParent); h != nullptr;
             h = m_Tree.GetNextSiblingItem(h))
        {
            if (!shape.empty())
                shape += u' ';
            shape += m_Tree.GetItemText(h).GetString();
            shape += u':';
            // One character per item: data 103 becomes '3'. Digits last for ten items; the fixture
            // has eight.
            shape += std::u16string(1, static_cast<char16_t>(u'0' + m_Tree.GetItemData(h) - 100));
            if (m_Tree.ItemHasChildren(h))
                shape += u"(" + Shape(h) + u")";
        }
        return shape;
    }

    CFrameWnd* m_Frame = nullptr;
    CDragDropTreeCtrl m_Tree;
    std::map<std::u16string, HTREEITEM> m_Items;
    int m_Drops = 0;
};

std::string Utf8Of(const std::u16string& text)
{
    // Narrows unit by unit, which is right only for ASCII, as the item names here are.
    return std::string(text.begin(), text.end());
}
} // namespace

TEST_F(DragDropTreeTest, ScriptedDragsGiveTheirTargetsAndMoves)
{
    // The digits show that a moved item keeps its data: a1 is still a1:3 when it stands under
    // Bridge.
    const std::u16string start = u"First:0(r1:1) Gate:2(a1:3(a1x:4) a2:5) Bridge:6(b1:7)";
    ASSERT_EQ(Utf8Of(Shape()), Utf8Of(start));
    struct Case
    {
        const char* name;
        const char16_t* dragged;
        const char16_t* hovered;
        const char16_t* target; // null: none
        const char16_t* after;  // the tree after the release
    };
    const Case cases[] = {
        {"a sibling gives no target", u"a1", u"a2", nullptr, start.c_str()},
        {"the item itself gives no target", u"a1", u"a1", nullptr, start.c_str()},
        {"the first top-level item gives no target", u"a1", u"First", nullptr, start.c_str()},
        {"the own group is a target but the drop changes nothing", u"a1", u"Gate", u"Gate", start.c_str()},
        {"the item's own child gives the own group", u"a1", u"a1x", u"a1", start.c_str()},
        {"a child of another group targets that group", u"a1", u"b1", u"Bridge",
         u"First:0(r1:1) Gate:2(a2:5) Bridge:6(a1:3 b1:7)"},
        {"another group itself", u"a2", u"Bridge", u"Bridge", u"First:0(r1:1) Gate:2(a1:3(a1x:4)) Bridge:6(a2:5 b1:7)"},
        {"a child of the first group targets it", u"b1", u"r1", u"First",
         u"First:0(b1:7 r1:1) Gate:2(a1:3(a1x:4) a2:5) Bridge:6"},
        {"a group dragged onto another group moves nothing", u"Gate", u"b1", u"Bridge", start.c_str()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Utf8Of(Shape()), Utf8Of(start));
        BeginDrag(m_Items[c.dragged]);
        ASSERT_TRUE(m_Tree.m_bDragging);
        EXPECT_EQ(m_Tree.GetSelectedItem(), m_Items[c.dragged]);
        EXPECT_EQ(CWnd::GetCapture(), &m_Tree);
        Hover(m_Items[c.hovered]);
        // Target and highlight differ by design: over b1 the target is its group Bridge, while b1
        // itself is highlighted.
        EXPECT_EQ(m_Tree.m_hDropTarget, c.target ? m_Items[c.target] : nullptr);
        EXPECT_EQ(m_Tree.GetDropHilightItem(), m_Items[c.hovered]) << "the hovered item is highlighted";
        // Derived from the expected tree, so a case with a target but an unchanged tree, such as
        // a1 on Gate, must also leave the drop callback uncalled.
        const bool moves = Utf8Of(c.after) != Utf8Of(start);
        Release(m_Items[c.hovered]);
        EXPECT_FALSE(m_Tree.m_bDragging);
        EXPECT_EQ(m_Tree.m_pDragImage, nullptr);
        EXPECT_EQ(m_Tree.GetDropHilightItem(), nullptr);
        EXPECT_NE(CWnd::GetCapture(), &m_Tree);
        EXPECT_EQ(Utf8Of(Shape()), Utf8Of(c.after));
        EXPECT_EQ(m_Drops, moves ? 1 : 0);
        if (moves)
        {
            // A tree control cannot give an item a new parent, so a moved item gets a new handle
            // and its entry in m_Items no longer serves. The selection leads to it, and its text
            // identifies it.
            const HTREEITEM hMoved = m_Tree.GetSelectedItem();
            ASSERT_NE(hMoved, nullptr);
            EXPECT_EQ(m_Tree.GetItemText(hMoved), CString(c.dragged)) << "the moved item is selected";
            EXPECT_EQ(m_Tree.GetChildItem(m_Items[c.target]), hMoved) << "as its new group's first child";
        }
        // A fresh tree for the next drag.
        TearDown();
        // Left filled, the map would stay at size 8 while the names are added again, and every
        // item would get data 108.
        m_Items.clear();
        SetUp();
    }
}

TEST_F(DragDropTreeTest, AFlickWithinEightyMillisecondsOfThePressDoesNotDrag)
{
    // On a busy machine the press may age past the delay before the drag is asked for: only a try that stayed
    // within it tells anything.
    bool judged = false;
    for (int attempt = 0; attempt < 50 && !judged; ++attempt)
    {
        const uint32_t pressed = ::GetTickCount();
        m_Tree.m_LastLButtonDownTime = pressed;
        BeginDrag(m_Items[u"a1"]);
        // Measured after the drag was asked for, so an age below the delay here proves that the
        // control saw one no greater. The unsigned difference stays right when the tick count
        // wraps.
        if (::GetTickCount() - pressed >= CDragDropTreeCtrl::kMinDragDelay)
        {
            // A late try may have started a drag, which must end before the next one. Releasing
            // over the dragged item moves nothing, so a1's handle stays valid.
            if (m_Tree.m_bDragging)
                Release(m_Items[u"a1"]);
            continue;
        }
        judged = true;
        EXPECT_FALSE(m_Tree.m_bDragging);
        EXPECT_EQ(m_Tree.m_pDragImage, nullptr);
    }
    EXPECT_TRUE(judged) << "no try stayed within the delay";
    // The press is now at least the whole delay old, the youngest age at which a drag has to
    // start.
    m_Tree.m_LastLButtonDownTime = ::GetTickCount() - CDragDropTreeCtrl::kMinDragDelay;
    BeginDrag(m_Items[u"a1"]);
    EXPECT_TRUE(m_Tree.m_bDragging);
    Release(m_Items[u"a1"]);
    EXPECT_FALSE(m_Tree.m_bDragging);
}

TEST_F(DragDropTreeTest, WhoMayBeDraggedAndDroppedOn)
{
    struct Case
    {
        const char* name;
        int image, selectedImage;
        int canDrag; // -1 no callback, else its answer
        bool dragging;
    };
    // Without a callback only the pair 1 and 1 blocks the drag; with one, its answer decides, even
    // for that pair.
    const Case cases[] = {
        {"images 1 and 1 without a callback", 1, 1, -1, false},
        {"image 1 only", 1, 0, -1, true},
        {"selected image 1 only", 0, 1, -1, true},
        {"images 1 and 1 with a callback that allows it", 1, 1, 1, true},
        {"a callback that refuses", 0, 0, 0, false},
    };
    // Static because a callback passed as a function pointer cannot capture the loop's case.
    static int s_Answer = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Tree.SetItemImage(m_Items[u"a1"], c.image, c.selectedImage);
        s_Answer = c.canDrag;
        // The plus turns the lambda into a function pointer; otherwise it and nullptr would have
        // no common type in the conditional.
        m_Tree.m_pfnCanDrag = c.canDrag < 0 ? nullptr : +[](HTREEITEM, int, int, void*) { return s_Answer != 0; };
        BeginDrag(m_Items[u"a1"]);
        EXPECT_EQ(m_Tree.m_bDragging != 0, c.dragging);
        EXPECT_EQ(m_Tree.GetSelectedItem(), m_Items[u"a1"]) << "selected either way";
        Release(m_Items[u"a1"]);
    }

    // A can-drop callback that refuses leaves no target where there would be one.
    m_Tree.m_pfnCanDrag = nullptr;
    // With the callback gone the images decide again, so they must not both be 1.
    m_Tree.SetItemImage(m_Items[u"a1"], 0, 0);
    // Refuses b1 but not Bridge. The null target expected over b1 therefore needs the callback to
    // be asked about the hovered item, not just the group it leads to.
    m_Tree.m_pfnCanDrop = [](CTreeCtrl* pTree, HTREEITEM hItem, void*)
    { return !(pTree->GetItemText(hItem) == CString(u"b1")); };
    BeginDrag(m_Items[u"a1"]);
    Hover(m_Items[u"b1"]);
    EXPECT_EQ(m_Tree.m_hDropTarget, nullptr);
    Hover(m_Items[u"Bridge"]);
    EXPECT_EQ(m_Tree.m_hDropTarget, m_Items[u"Bridge"]);
    Release(m_Items[u"Bridge"]);
    // Two hovers and one release count as a single drop.
    EXPECT_EQ(m_Drops, 1);
}
