/*
 * Lets the user hang objects at the connection joints of the one selected object. Initialisation
 * keeps that object and fills the joint and object lists, each line carrying its joint index or
 * type row as item data; choosing a joint lists what is attached there and enables the other two
 * lists. Adding runs one join for each chosen type and rebuilds the attached list from the
 * object's real joins. The handlers do nothing until the document and the parent object are known.
 */
#include "editor/objects/JoinObjectDialog.h"

#include "editor/document/CMedDoc.h"
#include "editor/objects/Editor_Object.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/objects/RV_Objects.h"
#include "editor/resources/ControlDialogResources.h"
#include "editor/shell/RasterView.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/text/V_String.h"
#include "v_modelsystem/instance/V_Model.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr DWORD_PTR kOriginJoint = static_cast<DWORD_PTR>(-1);
// The attached list's line of an object still being added.
constexpr DWORD_PTR kPendingObject = static_cast<DWORD_PTR>(-1);
constexpr int32_t kNoConnectorGroup = -1;

// Undoes the widening of the stored value: the origin's all-ones item data comes back as -1, and
// joint 5 as 5.
int32_t JointOfEntry(const CListBox& list, int index)
{
    return static_cast<int32_t>(static_cast<intptr_t>(list.GetItemData(index)));
}
} // namespace

BEGIN_MESSAGE_MAP(CJoinObjectDialog, CDialog)
ON_LBN_SELCHANGE(IDC_JOINTLIST, OnSelchangeJointList)
ON_BN_CLICKED(IDC_JOINADD, OnAdd)
ON_WM_MOVE()
END_MESSAGE_MAP()

CJoinObjectDialog::CJoinObjectDialog(CMedDoc* pDoc, CWnd* pParent) : CDialog(IDD_JOINOBJECT, pParent), m_pDoc(pDoc) {}

void CJoinObjectDialog::DoDataExchange(CDataExchange* pDX)
{
    // The list members are bound to their controls by this exchange, so they can be used only once
    // it has run.
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_JOINTLIST, m_JointList);
    DDX_Control(pDX, IDC_JOINOBJECTLIST, m_ObjectList);
    DDX_Control(pDX, IDC_ATTACHEDLIST, m_AttachedList);
}

// Bit n of a joint's flags belongs to row n of the flag table. Flags of 0x5 have bits 0 and 2 set,
// so the joint qualifies if row 0 or row 2 is valid and has a connector group; one such row is
// enough.
bool CJoinObjectDialog::IsConnectionJoint(const CMedDoc& doc, uint64_t jointFlags)
{
    // The limit of 64 keeps the shift below within the width of the flags, even when the table has
    // more rows.
    for (uint32_t bit = 0; bit < doc.m_NumEditorJointFlagDatas && bit < 64; ++bit)
    {
        const EditorJointFlagData& row = doc.m_pEditorJointFlagData[bit];
        if (row.m_IsValidEntry && static_cast<int32_t>(row.m_ConnectorGroup) != kNoConnectorGroup &&
            (jointFlags & (uint64_t{1} << bit)) != 0)
            return true;
    }
    return false;
}

BOOL CJoinObjectDialog::OnInitDialog()
{
    // Runs the data exchange that binds the lists, so it has to come before they are filled.
    CDialog::OnInitDialog();
    if (m_pDoc == nullptr)
        return FALSE;
    Editor_PlaceableObjectsManager& hub = m_pDoc->m_EditorObjectManager;
    const V_PointerList<Editor_Placeable>& selection = hub.GetSelectedItems();
    // Returning FALSE only tells the framework not to set the focus; it does not close the dialog.
    // The parent object then stays unset and the handlers return early. Units and buildings are
    // turned away here although they share the object class.
    if (selection.GetSize() != 1 || selection.GetHeadNode()->element->GetPlaceableType() != PLACEABLE_OBJECT_TYPE_OBJECT)
        return FALSE;
    m_pParentObject = dynamic_cast<Editor_Object*>(selection.GetHeadNode()->element);
    if (m_pParentObject == nullptr)
        return FALSE;

    if (const V_Model* pModel = m_pParentObject->GetModel())
        for (uint32_t joint = 0; joint < pModel->GetJointCount(); ++joint)
        {
            if (!IsConnectionJoint(*m_pDoc, pModel->GetJointFlags(joint)))
                continue;
            V_String name;
            pModel->GetJointName(joint, name);
            const int index = m_JointList.AddString(name.GetBuffer());
            // Stored at the index AddString returned, which in a sorted list need not be the end.
            // The model's joint number is kept because skipped joints make the line number differ
            // from it.
            m_JointList.SetItemData(index, joint);
        }
    // Offered even when the model is missing or has no connection joint. It is the last line
    // added, so no later insertion can shift the index kept here.
    m_OriginIndex = m_JointList.AddString(u"Origin");
    m_JointList.SetItemData(m_OriginIndex, kOriginJoint);

    const uint32_t rows = hub.GetNumObjectDatas(PLACEABLE_OBJECT_TYPE_OBJECT);
    for (uint32_t row = 0; row < rows; ++row)
    {
        const EditorObjectData* pObjectData = hub.GetPlaceableData(row, PLACEABLE_OBJECT_TYPE_OBJECT);
        if (pObjectData == nullptr)
        {
            V_Assert::RaiseAndBreak(u"pObjectData", V_THIS_FILE, __LINE__, u"");
            continue;
        }
        if (!pObjectData->m_IsJoinable)
            continue;
        const int index = m_ObjectList.AddString(pObjectData->m_Name.GetBuffer());
        // Rows that are not joinable are left out, so a line's position is not its row: with row 1
        // left out of an unsorted list, the second line stands for row 2.
        m_ObjectList.SetItemData(index, row);
    }
    // Both lists wait for a joint to be chosen; OnSelchangeJointList enables them.
    m_ObjectList.EnableWindow(FALSE);
    m_AttachedList.EnableWindow(FALSE);
    CenterWindow();
    ShowWindow(SW_SHOW);
    return TRUE;
}

void CJoinObjectDialog::OnSelchangeJointList()
{
    const int selected = m_JointList.GetCurSel();
    // GetCurSel gives -1 when no line is selected.
    if (m_pDoc == nullptr || m_pParentObject == nullptr || selected < 0)
        return;
    const int32_t joint = JointOfEntry(m_JointList, selected);
    // Rebuilt from nothing on each call, which also lets OnAdd use this handler as its refresh.
    m_AttachedList.ResetContent();
    const Editor_PlaceableObjectsManager& hub = m_pDoc->m_EditorObjectManager;
    for (auto* node = m_pParentObject->GetJoins().GetHeadNode(); node != nullptr; node = node->next)
    {
        if (node->element.m_JointIndex != joint)
            continue;
        const Editor_Placeable* pObject = hub.FindItem(node->element.m_GUID);
        if (pObject == nullptr)
        {
            V_Assert::RaiseAndBreak(u"pObject", V_THIS_FILE, __LINE__, u"");
            continue;
        }
        V_String name;
        pObject->GetName(name);
        const int index = m_AttachedList.AddString(name.GetBuffer());
        m_AttachedList.SetItemData(index, node->element.m_GUID);
    }
    m_ObjectList.EnableWindow(TRUE);
    m_AttachedList.EnableWindow(TRUE);
}

void CJoinObjectDialog::OnAdd()
{
    const int joint = m_JointList.GetCurSel();
    if (m_pDoc == nullptr || m_pParentObject == nullptr || m_pDoc->m_pRasterView == nullptr || joint < 0)
        return;
    // GetSelCount returns -1 for a list that allows only one selection; raising it to 0 keeps the
    // conversion to an unsigned size from becoming huge.
    std::vector<int> chosen(static_cast<size_t>(std::max(m_ObjectList.GetSelCount(), 0)));
    // The chosen lines are copied out before the first join, so the loop does not depend on the
    // selection staying as it was.
    if (!chosen.empty())
        m_ObjectList.GetSelItems(static_cast<int>(chosen.size()), chosen.data());
    for (const int entry : chosen)
    {
        CString name;
        m_ObjectList.GetText(entry, name);
        CString pending(u"*");
        pending += name;
        pending += u"*";
        // A name such as Lamp shows as *Lamp* while its join is running. The line's item data is
        // no GUID, and the rebuild below removes the line.
        m_AttachedList.SetItemData(m_AttachedList.AddString(pending), kPendingObject);
        RV_Objects::JoinObject(*m_pDoc, *m_pDoc->m_pRasterView, *m_pParentObject, JointOfEntry(m_JointList, joint),
                               static_cast<uint32_t>(m_ObjectList.GetItemData(entry)));
        // Reads the joins back from the parent, so a join that did not take place leaves no line
        // behind.
        OnSelchangeJointList();
        RedrawView();
    }
}

void CJoinObjectDialog::OnOK()
{
    RedrawView();
    if (m_pDoc != nullptr && m_pParentObject != nullptr)
    {
        Editor_PlaceableObjectsManager& hub = m_pDoc->m_EditorObjectManager;
        // Clearing first leaves the parent as the only selected item when the dialog closes
        // through OK.
        hub.ClearSelection();
        hub.SelectItem(m_pParentObject);
    }
    CDialog::OnOK();
}

void CJoinObjectDialog::OnMove(int x, int y)
{
    CDialog::OnMove(x, y);
    // Moving the dialog can uncover part of the view behind it, which is then drawn again.
    RedrawView();
}

void CJoinObjectDialog::RedrawView()
{
    if (m_pDoc == nullptr || m_pDoc->m_pRasterView == nullptr)
        return;
    // The flag is set before the window is invalidated, so that it is already in place when the
    // paint message arrives. Invalidate only marks the area, so calls close together can end in a
    // single paint.
    m_pDoc->m_pRasterView->m_bRedraw = true;
    m_pDoc->m_pRasterView->Invalidate();
}
