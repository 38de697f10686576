// The objects panel and what is placed: the controls that follow the selection, locking the selection and
// identifying locked items, looking at an item of the "Used objects" tree and deleting from it, and joining objects
// to the one selected.

#include "editor/shell/ObjectViewPlace.h"

#include "editor/document/CMedDoc.h"
#include "editor/objects/EditorObjectData.h"
#include "editor/objects/Editor_Object.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/objects/JoinObjectDialog.h"
#include "editor/objects/ObjectPanelRules.h"
#include "editor/resources/EditorResources.h"
#include "editor/resources/ObjectPanelResources.h"
#include "editor/shell/MainFrame.h"
#include "editor/shell/RasterView.h"

#include "V_Standard/system/V_Assert.h"
#include "win32/Win32Cursor.h"

// Brings the panel in line with the document's selection: first the "Used objects" tree, then the
// lock box, then the controls that depend on what is selected.
void CObjectViewPlace::ShowSelectionState()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    SyncUsedTreeSelection();
    ShowLockState(*pDoc);
    EnableForSelection();
}

// Counts the selected and the locked items and lets LockBoxState choose the box's state. For three
// items with one locked it is asked with 3 and 1.
void CObjectViewPlace::ShowLockState(CMedDoc& doc)
{
    uint32_t selected = 0;
    uint32_t locked = 0;
    for (auto* node = doc.m_EditorObjectManager.GetSelectedItems().GetHeadNode(); node; node = node->next)
    {
        ++selected;
        locked += node->element->IsLocked() ? 1u : 0u;
    }
    int state = BST_UNCHECKED;
    switch (ObjectPanelRules::LockBoxState(selected, locked))
    {
    case ObjectPanelRules::LockBox::Checked:
        state = BST_CHECKED;
        break;
    case ObjectPanelRules::LockBox::Mixed:
        state = BST_INDETERMINATE;
        break;
    case ObjectPanelRules::LockBox::Unchecked:
        break;
    }
    CheckDlgButton(static_cast<int>(IDC_LOCKSELECTION), static_cast<UINT>(state));
}

// Joining needs exactly one selected item, an object of a joinable type. Moving works for any
// selection, scaling needs objects alone, and one effect is enough to rule out rotation.
void CObjectViewPlace::EnableForSelection()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    const V_PointerList<Editor_Placeable>& selection = pDoc->m_EditorObjectManager.GetSelectedItems();
    // The head node is read only when the size is 1, so an empty list is never dereferenced.
    const Editor_Placeable* pOnly = selection.GetSize() == 1 ? selection.GetHeadNode()->element : nullptr;
    // The type check comes first because it is what makes the static_cast valid.
    const EditorObjectData* pOnlyType = pOnly != nullptr && pOnly->GetPlaceableType() == PLACEABLE_OBJECT_TYPE_OBJECT
                                            ? static_cast<const Editor_Object*>(pOnly)->GetTypeData()
                                            : nullptr;
    Enable(IDC_JOINOBJECT, pOnlyType != nullptr && pOnlyType->m_IsJoinable);
    // An empty selection must leave here: the loop below would keep allObjects true and scaling
    // would be enabled for nothing.
    if (selection.IsEmpty())
    {
        for (UINT id : {IDC_TRANSLATION, IDC_SCALING, IDC_ROTATION})
            Enable(id, false);
        return;
    }
    // An object with a decal gives allObjects false and anyEffect false, so scaling is off and
    // rotation on. An object with an effect turns both off.
    bool allObjects = true;
    bool anyEffect = false;
    for (auto* node = selection.GetHeadNode(); node; node = node->next)
    {
        allObjects = allObjects && node->element->GetPlaceableType() == PLACEABLE_OBJECT_TYPE_OBJECT;
        anyEffect = anyEffect || node->element->GetPlaceableType() == PLACEABLE_OBJECT_TYPE_EFFECT;
    }
    ShowModelVariant(pDoc->m_ModelVariant);
    Enable(IDC_TRANSLATION, true);
    Enable(IDC_SCALING, allObjects);
    Enable(IDC_ROTATION, !anyEffect);
}

void CObjectViewPlace::OnLockSelectionOfItems()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // Read once before the box is changed, since the loop below still needs the state the click
    // left.
    const UINT state = IsDlgButtonChecked(static_cast<int>(IDC_LOCKSELECTION));
    // A mixed selection is unlocked, and then shows so.
    if (state == BST_INDETERMINATE)
        CheckDlgButton(static_cast<int>(IDC_LOCKSELECTION), BST_UNCHECKED);
    for (auto* node = pDoc->m_EditorObjectManager.GetSelectedItems().GetHeadNode(); node; node = node->next)
        node->element->SetLocked(state == BST_CHECKED);
    RedrawRasterView();
}

// The main frame's command does the switching, and the box is then set from the document's flag.
// SendMessage returns after the command is handled, so the flag read below is up to date.
void CObjectViewPlace::OnIdentifyLockedItems()
{
    if (g_pMainFrame != nullptr)
        g_pMainFrame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_SHOW_LOCKED_ITEMS, 0), 0);
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    CheckDlgButton(static_cast<int>(IDC_IDENTIFYLOCKED), pDoc->m_ShowLockedItems ? BST_CHECKED : BST_UNCHECKED);
}

// Moves the raster view's camera to the item under the mouse; the selection is not changed here.
void CObjectViewPlace::OnDblclkUsedTree(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    CMedDoc* pDoc = GetMedDocument();
    CRasterView* pView = pDoc != nullptr ? pDoc->m_pRasterView : nullptr;
    if (pView == nullptr)
        return;
    // The notification carries no position, so the cursor's is taken and turned from screen to
    // tree coordinates, which HitTest expects.
    CPoint point;
    ::GetCursorPos(&point);
    m_UsedTree.ScreenToClient(&point);
    if (const Editor_Placeable* pItem = PlaceableOf(m_UsedTree.HitTest(point)))
        pView->MoveCameraTarget(pDoc, pItem->GetPosition());
}

void CObjectViewPlace::OnJoinObject()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    CJoinObjectDialog dialog(pDoc, this);
    dialog.DoModal();
}

// Delete in the tree takes the raster view's own deletion path, so without a raster view nothing
// is deleted.
void CObjectViewPlace::OnKeydownUsedTree(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    // NMTVKEYDOWN begins with an NMHDR, which is what allows the cast for this notification.
    if (reinterpret_cast<const NMTVKEYDOWN*>(pNMHDR)->wVKey != VK_DELETE)
        return;
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    if (pDoc->m_pRasterView != nullptr)
        pDoc->m_pRasterView->KeyDeleteObjects(*pDoc);
}
