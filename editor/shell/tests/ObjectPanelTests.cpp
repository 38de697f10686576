// The objects panel on the running editor: the used tree's roots and counts, and its selection and the objects
// mode's selection following each other.

#include "EditorShellFixture.h"
#include "PostObjects.h"

#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/objects/ItemChange.h"
#include "editor/shell/ObjectViewPlace.h"

#include <string>
#include <vector>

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
