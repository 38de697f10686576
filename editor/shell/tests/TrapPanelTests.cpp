// The traps mode's panel on the running editor: the type list and Create Trap, the kind and function-mode radios,
// the list of objects a point may be tied to and the tie itself, and the tree of traps with its selection, double
// click and keys. The sample data's trap types are "Spike Pit" (row 0) and "Frost Rune" (row 2), every kind of
// point allowing any object of a trap type.

#include "EditorShellFixture.h"
#include "PanelControls.h"
#include "PostObjects.h"

#include "editor/markup/CreateTrapEntityCommand.h"
#include "editor/markup/Editor_TrapManager.h"
#include "editor/markup/TrapView.h"
#include "editor/resources/TrapPanelResources.h"
#include "editor/shell/RasterView.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/system/V_Limits.h"
#include "win32/Win32Keyboard.h"

#include <string>
#include <vector>

using ShellDialog::ComboTexts;
using ShellDialog::ListTexts;

namespace
{
class TrapPanelTest : public EditorNewLevelTest
{
protected:
    void SetUp() override
    {
        EditorNewLevelTest::SetUp();
        m_pDoc = StartOnLevel();
        ASSERT_NE(m_pDoc, nullptr);
        g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_TRAPS);
        MfcTest::Pump();
        m_pPanel = dynamic_cast<CTrapView*>(g_pMainFrame->m_Splitter.GetPane(0, 0));
        ASSERT_NE(m_pPanel, nullptr);
    }

    Editor_TrapManager& Traps() { return m_pDoc->m_TrapManager; }
    void Press(UINT id) { ShellDialog::Press(m_pPanel, static_cast<int>(id)); }
    bool IsChecked(CButton& button) { return button.GetCheck() == BST_CHECKED; }
    uint32_t HistorySize() { return m_pDoc->m_History.GetSize(); }

    // A trap of the row made through the panel; null when none was made.
    Editor_Trap* CreateTrap(int32_t row)
    {
        Traps().m_CurrentTrapType = row;
        const uint32_t before = Traps().GetTraps().GetSize();
        Press(IDC_TRAP_CREATE);
        return Traps().GetTraps().GetSize() == before + 1 ? Traps().GetTraps().GetTailNode()->element : nullptr;
    }

    // A trigger point of the current trap on the ground at (x, y), placed as the 3D view places one.
    Editor_TrapEntity* PlaceTriggerPoint(float x, float y)
    {
        auto* pCommand = V_NewObject<CreateTrapEntityCommand>(V_THIS_FILE, __LINE__);
        pCommand->Init(m_pDoc, V_Vector(x, y, m_pDoc->m_TerrainManager.GetHeight(V_TERRAIN_LAYER_TOP, x, y)),
                       Traps().m_CurrentTrapGUID, V_TRAP_ENTITY_FUNCTION_MODE_POINT_RADIUS, TRAP_ENTITY_KIND_TRIGGER,
                       V_MAX_ULONG);
        return m_pDoc->ExecuteCommand(pCommand, false) ? Traps().GetTriggerPoints().GetTailNode()->element : nullptr;
    }

    // Objects rows of the tests' own, set before the first object is placed: 0 "Post" is no trap object, 1
    // "Snare" is one.
    Editor_Object* PlaceObject(bool trapObject, float x)
    {
        Editor_ObjectManager& objects = m_pDoc->m_EditorObjectManager.m_ObjectManager;
        if (objects.GetNumObjectDatas() != 2)
        {
            EditorObjectData snare = PostTypeRow();
            snare.m_Name = u"Snare";
            snare.m_IsTrap = true;
            objects.SetTypeData({PostTypeRow(), snare});
        }
        Editor_Object* pObject = PlacePostObject(*m_pDoc, PLACEABLE_OBJECT_TYPE_OBJECT, x, 20.0f);
        if (trapObject)
        {
            pObject->SetTypeIndex(1);
            pObject->SetDataType(PLACEABLE_OBJECT_TYPE_OBJECT, 1);
            pObject->SetTypeData(objects.GetObjectData(1));
        }
        return pObject;
    }

    // The texts of the item's children, in tree order.
    std::vector<std::u16string> Children(HTREEITEM hParent)
    {
        std::vector<std::u16string> texts;
        CTreeCtrl& tree = m_pPanel->m_TrapTree;
        for (HTREEITEM hItem = hParent == nullptr ? tree.GetRootItem() : tree.GetChildItem(hParent); hItem != nullptr;
             hItem = tree.GetNextSiblingItem(hItem))
            texts.push_back(tree.GetItemText(hItem).GetString());
        return texts;
    }

    // The tree's item of the trap or point.
    HTREEITEM ItemOf(const Editor_Placeable& item)
    {
        CTreeCtrl& tree = m_pPanel->m_TrapTree;
        for (HTREEITEM hItem = tree.GetRootItem(); hItem != nullptr; hItem = NextInTree(hItem))
            if (tree.GetItemData(hItem) == item.GetGUID())
                return hItem;
        return nullptr;
    }

    HTREEITEM NextInTree(HTREEITEM hItem)
    {
        CTreeCtrl& tree = m_pPanel->m_TrapTree;
        if (HTREEITEM hChild = tree.GetChildItem(hItem))
            return hChild;
        for (; hItem != nullptr; hItem = tree.GetParentItem(hItem))
            if (HTREEITEM hNext = tree.GetNextSiblingItem(hItem))
                return hNext;
        return nullptr;
    }

    std::vector<HTREEITEM> SelectedTreeItems()
    {
        std::vector<HTREEITEM> items;
        for (HTREEITEM hItem = m_pPanel->m_TrapTree.GetFirstSelectedItem(); hItem != nullptr;
             hItem = m_pPanel->m_TrapTree.GetNextSelectedItem(hItem))
            items.push_back(hItem);
        return items;
    }

    std::vector<Editor_Placeable*> Selection()
    {
        std::vector<Editor_Placeable*> items;
        for (auto* node = Traps().GetSelectedItems().GetHeadNode(); node; node = node->next)
            items.push_back(node->element);
        return items;
    }

    CMedDoc* m_pDoc = nullptr;
    CTrapView* m_pPanel = nullptr;
};
} // namespace

// The types stand sorted by name with the current row chosen; choosing one makes its row current, and Create Trap
// makes a trap of that row, which the tree shows with its three empty folders.
TEST_F(TrapPanelTest, TypeListChoosesTheRowCreateTrapUses)
{
    Traps().m_CurrentTrapType = 0;
    m_pPanel->FillTrapTypeList();
    EXPECT_EQ(ListTexts(m_pPanel->m_TrapTypeList), (std::vector<std::u16string>{u"Frost Rune", u"Spike Pit"}));
    EXPECT_EQ(m_pPanel->m_TrapTypeList.GetCurSel(), 1);

    m_pPanel->m_TrapTypeList.SetCurSel(0);
    m_pPanel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TRAP_TYPES, LBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(m_pPanel->m_TrapTypeList.m_hWnd));
    EXPECT_EQ(Traps().m_CurrentTrapType, 2);
    const uint32_t steps = HistorySize();
    Press(IDC_TRAP_CREATE);
    ASSERT_EQ(Traps().GetTraps().GetSize(), 1u);
    const Editor_Trap& trap = *Traps().GetTraps().GetHeadNode()->element;
    EXPECT_EQ(trap.GetTypeIndex(), 2u);
    EXPECT_EQ(HistorySize(), steps + 1);

    V_String name;
    trap.GetName(name);
    EXPECT_EQ(Children(nullptr), std::vector<std::u16string>{name.GetBuffer()});
    EXPECT_EQ(Children(ItemOf(trap)),
              (std::vector<std::u16string>{u"Disarm Points", u"Trigger Points", u"Effect Points"}));
    CTreeCtrl& tree = m_pPanel->m_TrapTree;
    for (HTREEITEM hFolder = tree.GetChildItem(ItemOf(trap)); hFolder != nullptr;
         hFolder = tree.GetNextSiblingItem(hFolder))
        EXPECT_TRUE(Children(hFolder).empty());
}

// A row the list lacks (none chosen) creates nothing.
TEST_F(TrapPanelTest, CreateTrapWithoutChosenTypeDoesNothing)
{
    Traps().m_CurrentTrapType = -1;
    const uint32_t steps = HistorySize();
    Press(IDC_TRAP_CREATE);
    EXPECT_TRUE(Traps().GetTraps().IsEmpty());
    EXPECT_EQ(HistorySize(), steps);
}

// Only effect points have an orientation: Disarm and Trigger turn Point Orientation off and disable it, Effect
// enables it; Object alone enables the object list and Link button.
TEST_F(TrapPanelTest, KindRadiosOfferPointOrientationToEffectsOnly)
{
    Press(IDC_TRAP_EFFECT);
    Press(IDC_TRAP_POINTORIENTATION);
    EXPECT_EQ(Traps().m_CurrentFunctionMode, V_TRAP_ENTITY_FUNCTION_MODE_POINT_ORIENTATION);
    EXPECT_TRUE(IsChecked(m_pPanel->m_PointOrientationRadio));

    const struct
    {
        UINT radio;
        int32_t kind;
        bool orientationEnabled;
    } cases[] = {{IDC_TRAP_DISARM, TRAP_ENTITY_KIND_DISARM, false},
                 {IDC_TRAP_EFFECT, TRAP_ENTITY_KIND_EFFECT, true},
                 {IDC_TRAP_TRIGGER, TRAP_ENTITY_KIND_TRIGGER, false}};
    for (const auto& c : cases)
    {
        Press(c.radio);
        EXPECT_EQ(Traps().m_CurrentEntityKind, c.kind) << c.radio;
        EXPECT_EQ(m_pPanel->m_PointOrientationRadio.IsWindowEnabled() != FALSE, c.orientationEnabled) << c.radio;
    }
    EXPECT_EQ(Traps().m_CurrentFunctionMode, V_TRAP_ENTITY_FUNCTION_MODE_POINT_RADIUS);
    EXPECT_TRUE(IsChecked(m_pPanel->m_PointRadiusRadio));
    EXPECT_FALSE(IsChecked(m_pPanel->m_PointOrientationRadio));
    EXPECT_TRUE(IsChecked(m_pPanel->m_TriggerRadio));
    EXPECT_FALSE(IsChecked(m_pPanel->m_DisarmRadio));

    const struct
    {
        UINT radio;
        int32_t mode;
        bool objectControls;
    } modes[] = {{IDC_TRAP_OBJECTMODE, V_TRAP_ENTITY_FUNCTION_MODE_OBJECT, true},
                 {IDC_TRAP_BOUNDINGBOX, V_TRAP_ENTITY_FUNCTION_MODE_BOUNDING_BOX, false}};
    for (const auto& m : modes)
    {
        Press(m.radio);
        EXPECT_EQ(Traps().m_CurrentFunctionMode, m.mode) << m.radio;
        EXPECT_EQ(m_pPanel->m_ObjectCombo.IsWindowEnabled() != FALSE, m.objectControls) << m.radio;
        EXPECT_EQ(m_pPanel->m_LinkObjectButton.IsWindowEnabled() != FALSE, m.objectControls) << m.radio;
    }
}

// Without a current trap the object list stays empty and Link does nothing; with one whose type allows any trap
// object, the list holds the placed objects of every trap-object type, the last one added chosen.
TEST_F(TrapPanelTest, ObjectListHoldsTheObjectsTheTypeAllows)
{
    PlaceObject(false, 10.0f);
    PlaceObject(true, 14.0f);
    Editor_Object* pSecondSnare = PlaceObject(true, 18.0f);
    Press(IDC_TRAP_TRIGGER);
    Press(IDC_TRAP_OBJECTMODE);
    EXPECT_EQ(m_pPanel->m_ObjectCombo.GetCount(), 0);
    const uint32_t steps = HistorySize();
    Press(IDC_TRAP_LINKOBJECT);
    EXPECT_EQ(HistorySize(), steps);

    ASSERT_NE(CreateTrap(0), nullptr);
    ASSERT_EQ(Traps().GetTrapData(0)->m_AllowedTriggerObject, -1);
    EXPECT_EQ(ComboTexts(m_pPanel->m_ObjectCombo), (std::vector<std::u16string>{u"Post 1", u"Post 2"}));
    const int chosen = m_pPanel->m_ObjectCombo.GetCurSel();
    ASSERT_NE(chosen, CB_ERR);
    EXPECT_EQ(m_pPanel->m_ObjectCombo.GetItemData(chosen), pSecondSnare->GetGUID());
}

// Linking ties the chosen object to a new point of the current trap; linking a tied object again asks first, and
// No changes nothing.
TEST_F(TrapPanelTest, LinkingATiedObjectAsksFirst)
{
    Editor_Object* pSnare = PlaceObject(true, 14.0f);
    Press(IDC_TRAP_TRIGGER);
    Press(IDC_TRAP_OBJECTMODE);
    Editor_Trap* pTrap = CreateTrap(0);
    ASSERT_NE(pTrap, nullptr);
    ASSERT_EQ(ComboTexts(m_pPanel->m_ObjectCombo).size(), 1u);

    Press(IDC_TRAP_LINKOBJECT);
    ASSERT_EQ(pTrap->GetTriggerPoints().GetSize(), 1u);
    const uint32_t pointGUID = pTrap->GetTriggerPoints().GetHeadNode()->element->GetGUID();
    EXPECT_EQ(pSnare->m_TrapEntityGUID, pointGUID);
    // The tree was rebuilt by the command's notification.
    EXPECT_NE(ItemOf(*pTrap->GetTriggerPoints().GetHeadNode()->element), nullptr);

    const uint32_t steps = HistorySize();
    VorneTest::ExpectBox(u"ZYNEditor", u"This object is already linked to a trap.  Replace the previous linkage?", IDNO);
    Press(IDC_TRAP_LINKOBJECT);
    EXPECT_TRUE(VorneTest::ScriptedMessageBoxes::Instance().Unmet().empty());
    EXPECT_EQ(HistorySize(), steps);
    EXPECT_EQ(pSnare->m_TrapEntityGUID, pointGUID);
    EXPECT_EQ(pTrap->GetTriggerPoints().GetSize(), 1u);

    VorneTest::ExpectBox(u"ZYNEditor", u"Replace the previous linkage?", IDYES);
    Press(IDC_TRAP_LINKOBJECT);
    EXPECT_EQ(HistorySize(), steps + 1);
    EXPECT_NE(pSnare->m_TrapEntityGUID, pointGUID);
}

// An undo that takes the current trap away leaves the object list as it was; linking then does nothing.
TEST_F(TrapPanelTest, LinkAfterTheTrapWasUndoneDoesNothing)
{
    Editor_Object* pSnare = PlaceObject(true, 14.0f);
    Press(IDC_TRAP_TRIGGER);
    Press(IDC_TRAP_OBJECTMODE);
    ASSERT_NE(CreateTrap(0), nullptr);
    m_pDoc->Undo();
    ASSERT_TRUE(Traps().GetTraps().IsEmpty());
    ASSERT_EQ(ComboTexts(m_pPanel->m_ObjectCombo).size(), 1u);
    const uint32_t steps = HistorySize();
    Press(IDC_TRAP_LINKOBJECT);
    EXPECT_EQ(HistorySize(), steps);
    EXPECT_EQ(pSnare->m_TrapEntityGUID, V_MAX_ULONG);
}

// Choosing a folder clears the tree's highlight and changes nothing; choosing a point marks it and its trap, makes
// the trap current and selects the point alone; choosing a trap selects the trap.
TEST_F(TrapPanelTest, TreeSelectionFollowsToTheManager)
{
    Editor_Trap* pFirst = CreateTrap(0);
    Editor_Trap* pSecond = CreateTrap(2);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    ASSERT_EQ(Traps().m_CurrentTrapGUID, pSecond->GetGUID());
    Editor_TrapEntity* pPoint = PlaceTriggerPoint(20.0f, 20.0f);
    ASSERT_NE(pPoint, nullptr);
    EXPECT_EQ(Selection(), std::vector<Editor_Placeable*>{pPoint});
    V_MFC_MultiTreeCtrl& tree = m_pPanel->m_TrapTree;

    tree.SelectItem(ItemOf(*pFirst));
    EXPECT_EQ(Traps().m_CurrentTrapGUID, pFirst->GetGUID());
    EXPECT_EQ(Selection(), std::vector<Editor_Placeable*>{pFirst});
    EXPECT_EQ(SelectedTreeItems(), std::vector<HTREEITEM>{ItemOf(*pFirst)});

    const HTREEITEM hFolder = tree.GetChildItem(ItemOf(*pSecond));
    tree.SelectItem(hFolder);
    EXPECT_TRUE(SelectedTreeItems().empty());
    EXPECT_EQ(Traps().m_CurrentTrapGUID, pFirst->GetGUID());
    EXPECT_EQ(Selection(), std::vector<Editor_Placeable*>{pFirst});

    tree.SelectItem(ItemOf(*pPoint));
    EXPECT_EQ(Traps().m_CurrentTrapGUID, pSecond->GetGUID());
    EXPECT_EQ(Selection(), std::vector<Editor_Placeable*>{pPoint});
    EXPECT_EQ(SelectedTreeItems(), (std::vector<HTREEITEM>{ItemOf(*pSecond), ItemOf(*pPoint)}));

    // A rebuild keeps the current trap and the selection, and marks both again.
    m_pDoc->UpdateAllViews(nullptr, 5, reinterpret_cast<CObject*>(TRAP_HINT_TREE));
    EXPECT_EQ(Traps().m_CurrentTrapGUID, pSecond->GetGUID());
    EXPECT_EQ(Selection(), std::vector<Editor_Placeable*>{pPoint});
    EXPECT_EQ(SelectedTreeItems(), (std::vector<HTREEITEM>{ItemOf(*pSecond), ItemOf(*pPoint)}));
}

// A double click on a point moves the camera's target to it, keeping the direction and distance; on a trap it does
// nothing.
TEST_F(TrapPanelTest, DoubleClickOnAPointMovesTheCameraWithoutTurningIt)
{
    ASSERT_NE(CreateTrap(0), nullptr);
    Editor_Trap* pTrap = Traps().GetTraps().GetHeadNode()->element;
    Editor_TrapEntity* pPoint = PlaceTriggerPoint(40.0f, 30.0f);
    ASSERT_NE(pPoint, nullptr);
    CRasterView& view = *m_pDoc->m_pRasterView;
    V_MFC_MultiTreeCtrl& tree = m_pPanel->m_TrapTree;
    // Screen positions need the frame on the screen.
    g_pMainFrame->ShowWindow(SW_SHOW);
    MfcTest::Pump();
    const auto doubleClick = [&](HTREEITEM hItem)
    {
        tree.EnsureVisible(hItem);
        MfcTest::Pump();
        CRect rect;
        ASSERT_TRUE(tree.GetItemRect(hItem, &rect, TRUE));
        // Long labels run past the tree's right edge.
        const CPoint at(rect.left + 4, rect.CenterPoint().y);
        CPoint screen = at;
        tree.ClientToScreen(&screen);
        ::SetCursorPos(screen.x, screen.y);
        tree.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    };
    V_Vector eye;
    V_Vector target;
    V_Vector up;
    view.m_ViewCamera.GetLookAt(eye, target, up);

    doubleClick(ItemOf(*pTrap));
    V_Vector afterEye;
    V_Vector afterTarget;
    V_Vector afterUp;
    view.m_ViewCamera.GetLookAt(afterEye, afterTarget, afterUp);
    EXPECT_FLOAT_EQ(afterTarget.x, target.x);
    EXPECT_FLOAT_EQ(afterTarget.y, target.y);

    doubleClick(ItemOf(*pPoint));
    view.m_ViewCamera.GetLookAt(afterEye, afterTarget, afterUp);
    const V_Vector position = pPoint->GetPosition();
    EXPECT_NEAR(afterTarget.x, position.x, 1e-4f);
    EXPECT_NEAR(afterTarget.y, position.y, 1e-4f);
    EXPECT_NEAR(afterTarget.z, position.z, 1e-4f);
    const V_Vector offset = target - eye;
    const V_Vector afterOffset = afterTarget - afterEye;
    EXPECT_NEAR(afterOffset.x, offset.x, 1e-3f);
    EXPECT_NEAR(afterOffset.y, offset.y, 1e-3f);
    EXPECT_NEAR(afterOffset.z, offset.z, 1e-3f);
    EXPECT_NEAR(afterUp.z, up.z, 1e-6f);
    V_Vector rasterEye;
    V_Vector rasterTarget;
    V_Vector rasterUp;
    V_Rasterizer::GetViewMatrixParameters(rasterEye, rasterTarget, rasterUp);
    EXPECT_NEAR(rasterTarget.x, position.x, 1e-3f);
}

// Ctrl+C in the tree copies the trap the panel works on; a Ctrl let go before the C copies nothing.
TEST_F(TrapPanelTest, CtrlCInTheTreeCopiesTheTrapOnlyWhileCtrlIsHeld)
{
    Editor_Trap* pTrap = CreateTrap(0);
    ASSERT_NE(pTrap, nullptr);
    m_pDoc->m_EditMode = EDITMODE_TRAPS;
    Traps().m_CopiedTrapGUID = V_MAX_ULONG;
    Win32ResetKeyStates();
    Win32SetKeyState(VK_CONTROL, true);
    Win32SetKeyState(VK_CONTROL, false);
    m_pPanel->m_TrapTree.SendMessage(WM_KEYDOWN, 'C', 0);
    EXPECT_EQ(Traps().m_CopiedTrapGUID, V_MAX_ULONG);
    Win32SetKeyState(VK_CONTROL, true);
    m_pPanel->m_TrapTree.SendMessage(WM_KEYDOWN, 'C', 0);
    Win32ResetKeyStates();
    EXPECT_EQ(Traps().m_CopiedTrapGUID, pTrap->GetGUID());
}

// Delete in the tree deletes the selected point through the 3D view, as one step.
TEST_F(TrapPanelTest, DeleteKeyInTheTreeDeletesTheSelection)
{
    Editor_Trap* pTrap = CreateTrap(0);
    ASSERT_NE(pTrap, nullptr);
    Editor_TrapEntity* pPoint = PlaceTriggerPoint(20.0f, 20.0f);
    ASSERT_NE(pPoint, nullptr);
    m_pPanel->m_TrapTree.SelectItem(ItemOf(*pPoint));
    const uint32_t steps = HistorySize();
    m_pPanel->m_TrapTree.SendMessage(WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(pTrap->GetTriggerPoints().GetSize(), 0u);
    EXPECT_EQ(Traps().GetTraps().GetSize(), 1u);
    EXPECT_EQ(HistorySize(), steps + 1);
}
