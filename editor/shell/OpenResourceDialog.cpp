/*
 * Lets the user pick one resource of a table by browsing folders. The folders exist only in the
 * "Filename" column: its backslashes are split into a tree, and the list shows the files lying
 * directly in the selected folder. Each selection in the tree queries the table again to refill
 * the list. The choice is kept in m_SelectedResource as the enum value of the row, with -1 for
 * none. m_TableName has to be set before the dialog opens.
 */
#include "editor/shell/OpenResourceDialog.h"

#include "editor/resources/ControlDialogResources.h"

#include "V_Resource/V_ToolResource.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Limits.h"

namespace
{
constexpr char16_t kResourceFolderSeparator = u'\\';

V_String OpenResourceText(const char16_t* text)
{
    V_String result;
    result = text; // assigned, not formatted: names may hold '%'
    return result;
}

// The table's index and its "Filename" column, or false (with the reason told when asked).
bool OpenResourceFindTable(const V_String& tableName, uint32_t& tableIndex, uint32_t& columnIndex, bool tell)
{
    tableIndex = V_ToolResource::GetTableIndex(tableName);
    if (tableIndex == V_MAX_ULONG)
    {
        if (tell)
            AfxMessageBox(u"Unable to locate the specified resource table", MB_OK);
        return false;
    }
    if (tell && !(V_ToolResource::IsInitialized() && V_ToolResource::HasResource(tableIndex)))
    {
        AfxMessageBox(u"The specified table does not refer to a resource!", MB_OK);
        return false;
    }
    columnIndex = V_ToolResource::GetColumnIndex(tableIndex, OpenResourceText(u"Filename"));
    if (columnIndex == V_MAX_ULONG)
    {
        if (tell)
            AfxMessageBox(u"Unable to locate the filename column of the specified table", MB_OK);
        return false;
    }
    return true;
}
} // namespace

IMPLEMENT_DYNAMIC(COpenResourceDialog, CDialog)

BEGIN_MESSAGE_MAP(COpenResourceDialog, CDialog)
ON_NOTIFY(TVN_SELCHANGED, IDC_RESOURCETREE, OnSelchangedTree)
ON_LBN_SELCHANGE(IDC_RESOURCELIST, OnSelchangeList)
ON_LBN_DBLCLK(IDC_RESOURCELIST, OnDblclkList)
ON_BN_CLICKED(IDC_CLEARRESOURCE, OnClearResource)
END_MESSAGE_MAP()

COpenResourceDialog::COpenResourceDialog(CWnd* pParent) : CDialog(IDD_OPENRESOURCE, pParent) {}

// DDX_Control attaches the members to their controls, and CDialog::OnInitDialog triggers it, so
// the tree and list can be used only after that call.
void COpenResourceDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_RESOURCETREE, m_Tree);
    DDX_Control(pDX, IDC_RESOURCELIST, m_List);
    DDX_Control(pDX, IDC_CLEARRESOURCE, m_ClearButton);
}

// Drops one closing lower-case "s" to make a singular: the table "Textures" gives "Open a
// Texture".
V_String COpenResourceDialog::CaptionFor(const V_String& tableName)
{
    V_String name = tableName;
    if (!name.IsEmpty() && name[name.GetSize() - 1] == u's')
        name.Delete(name.GetSize() - 1, 1);
    V_String caption = OpenResourceText(u"Open a ");
    caption += name;
    return caption;
}

// Gives the folders from the outermost inwards and leaves out the file itself, since nothing is
// added after the last separator. "a\b\c.x" has separators at 1 and 3 and gives "a" and "b"; a
// name without a separator gives an empty list.
std::vector<V_String> COpenResourceDialog::FoldersOf(const V_String& fileName)
{
    std::vector<V_String> folders;
    const char16_t* text = fileName.GetBuffer();
    const uint32_t size = fileName.GetSize();
    uint32_t start = 0;
    for (uint32_t i = 0; i < size; ++i)
    {
        if (text[i] != kResourceFolderSeparator)
            continue;
        V_String folder = fileName;
        // Mid cuts the string itself down, which is why it works on a copy of the file name.
        folder.Mid(start, i - start);
        folders.push_back(folder);
        start = i + 1;
    }
    return folders;
}

// True only for files directly in the folder. With the folder "a\", the file "a\c.x" is shown as
// "c.x", while "a\b\c.x" leaves "b\c.x", whose separator rules it out. An empty folder path stands
// for the root. The comparison is exact, including case, and shownName counts only when the result
// is true.
bool COpenResourceDialog::IsFileInFolder(const V_String& fileName, const V_String& folderPath, V_String& shownName)
{
    const uint32_t prefix = folderPath.GetSize();
    // Keeps the loop below from reading past the end of a shorter file name.
    if (fileName.GetSize() < prefix)
        return false;
    for (uint32_t i = 0; i < prefix; ++i)
        if (fileName[i] != folderPath[i])
            return false;
    shownName = fileName;
    if (prefix > 0)
        shownName.Delete(0, prefix);
    for (uint32_t i = 0; i < shownName.GetSize(); ++i)
        if (shownName[i] == kResourceFolderSeparator)
            return false;
    return true;
}

// Climbs from the item to the root and puts each folder in front: for b under a, first "b\", then
// "a\b\". The root holds the table's name and is left out, so it gives an empty path. The closing
// separator keeps the folder "a" from matching files under "ab".
V_String COpenResourceDialog::FolderPathOf(HTREEITEM hItem) const
{
    V_String path;
    for (HTREEITEM h = hItem; h != nullptr && m_Tree.GetParentItem(h) != nullptr; h = m_Tree.GetParentItem(h))
    {
        V_String part = OpenResourceText(m_Tree.GetItemText(h).GetString());
        part += V_String(kResourceFolderSeparator);
        part += path;
        path = part;
    }
    return path;
}

BOOL COpenResourceDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    V_ASSERT(V_ToolResource::IsInitialized());
    if (!V_ToolResource::IsInitialized())
        return FALSE;
    V_ASSERT(!m_TableName.IsEmpty());
    if (m_TableName.IsEmpty())
        return FALSE;
    m_ImageList.Create(IDB_RESOURCEFOLDERS, 17, 1, RGB(255, 255, 255));
    m_Tree.SetImageList(&m_ImageList, TVSIL_NORMAL);
    SetWindowText(CaptionFor(m_TableName).GetBuffer());
    // The tree comes first because FillList works on the item selected in it.
    FillTree();
    FillList();
    CenterWindow();
    ShowWindow(SW_SHOW);
    return TRUE;
}

void COpenResourceDialog::FillTree()
{
    V_ASSERT(V_ToolResource::IsInitialized());
    V_ASSERT(!m_TableName.IsEmpty());
    m_Tree.DeleteAllItems();
    uint32_t tableIndex = 0;
    uint32_t columnIndex = 0;
    if (!OpenResourceFindTable(m_TableName, tableIndex, columnIndex, true))
        return;
    V_String fileName;
    // FetchRow writes each row's value into the bound fileName, so the variable has to live until
    // EndQuery.
    if (!V_ToolResource::BeginQuery(tableIndex) || !V_ToolResource::BindColumn(columnIndex, &fileName))
    {
        V_ToolResource::EndQuery();
        return;
    }
    const HTREEITEM hRoot = m_Tree.InsertItem(m_TableName.GetBuffer(), 1, 0, TVI_ROOT, TVI_LAST);
    m_Tree.SetItemData(hRoot, static_cast<DWORD_PTR>(-1));
    while (V_ToolResource::FetchRow())
    {
        HTREEITEM hCurrentParent = hRoot;
        V_ASSERT(hCurrentParent);
        // Walks down from the root, reusing a folder that is already there, so "a\b\x" and "a\c\y"
        // share one "a". New folders are appended in the order in which the table first names
        // them.
        for (const V_String& folder : FoldersOf(fileName))
        {
            const CString text(folder.GetBuffer());
            HTREEITEM hFound = nullptr;
            for (HTREEITEM h = m_Tree.GetChildItem(hCurrentParent); h != nullptr; h = m_Tree.GetNextSiblingItem(h))
                if (m_Tree.GetItemText(h) == text)
                {
                    hFound = h;
                    break;
                }
            if (hFound == nullptr)
                hFound = m_Tree.InsertItem(text, 1, 0, hCurrentParent, TVI_LAST);
            hCurrentParent = hFound;
        }
    }
    V_ToolResource::EndQuery();
    // Selecting makes the tree notify OnSelchangedTree, whose FillList opens a query of its own,
    // so the query here is ended first.
    m_Tree.SelectItem(hRoot);
}

void COpenResourceDialog::FillList()
{
    m_List.ResetContent();
    // Cleared before the early returns, so that a list that could not be filled leaves no old
    // choice behind.
    m_SelectedResource = -1;
    const HTREEITEM hSelected = m_Tree.GetSelectedItem();
    if (hSelected == nullptr)
        return;
    const V_String folderPath = FolderPathOf(hSelected);
    uint32_t tableIndex = 0;
    uint32_t columnIndex = 0;
    if (!OpenResourceFindTable(m_TableName, tableIndex, columnIndex, false))
        return;
    V_String fileName;
    V_String enumName;
    if (!V_ToolResource::BeginQuery(tableIndex) || !V_ToolResource::BindColumn(columnIndex, &fileName) ||
        !V_ToolResource::BindEnumName(&enumName))
    {
        V_ToolResource::EndQuery();
        return;
    }
    while (V_ToolResource::FetchRow())
    {
        V_String shownName;
        if (!IsFileInFolder(fileName, folderPath, shownName))
            continue;
        uint32_t value = static_cast<uint32_t>(-1);
        const bool success = V_ToolResource::GetEnumValue(tableIndex, enumName, value);
        V_ASSERT(success);
        // The value is attached at the index AddString returns, because a sorted list may put the
        // name anywhere; a negative index reports a failure.
        const int index = m_List.AddString(shownName.GetBuffer());
        if (index >= 0)
            m_List.SetItemData(index, value);
    }
    V_ToolResource::EndQuery();
    if (m_List.GetCount() > 0)
    {
        // SetCurSel sends no LBN_SELCHANGE, so the first entry's value is stored by hand.
        m_List.SetCurSel(0);
        m_SelectedResource = static_cast<int32_t>(m_List.GetItemData(0));
    }
}

void COpenResourceDialog::OnSelchangedTree(NMHDR*, LRESULT* pResult)
{
    FillList();
    *pResult = 0;
}

void COpenResourceDialog::OnSelchangeList()
{
    const int selected = m_List.GetCurSel();
    m_SelectedResource = selected < 0 ? -1 : static_cast<int32_t>(m_List.GetItemData(selected));
}

// The list reports the selection change before the double click, so m_SelectedResource already
// holds the clicked entry.
void COpenResourceDialog::OnDblclkList()
{
    OnOK();
}

// Closes with OK and -1, so the caller can tell a cleared resource from a cancelled dialog.
void COpenResourceDialog::OnClearResource()
{
    m_SelectedResource = -1;
    OnOK();
}
