#pragma once
// Picks one row of a game-database table whose rows name resource files: the rows' file names as a folder tree on
// the left, the files of the selected folder on the right. OK gives the chosen row's identifier; "Clear Resource"
// gives -1 for no resource.

#include "V_Standard/text/V_String.h"

#include "mfc/Mfc.h"

#include <cstdint>
#include <vector>

class COpenResourceDialog : public CDialog
{
    DECLARE_DYNAMIC(COpenResourceDialog)
public:
    explicit COpenResourceDialog(CWnd* pParent = nullptr);

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnSelchangedTree(NMHDR* pNMHDR, LRESULT* pResult);
    void OnSelchangeList();
    void OnDblclkList();
    void OnClearResource();

    // The folders of the table's rows, below a root item named as the table.
    void FillTree();
    // The files directly in the selected folder, each with its row's identifier as item data.
    void FillList();

    // "Open a " and the table name without one final lower-case s.
    static V_String CaptionFor(const V_String& tableName);
    // The folders a row's file name lies in, outermost first (split at backslashes; the last part is the file).
    static std::vector<V_String> FoldersOf(const V_String& fileName);
    // Whether the file lies directly in the folder path (empty, or folders each followed by a backslash; compared
    // with case), and its name there.
    static bool IsFileInFolder(const V_String& fileName, const V_String& folderPath, V_String& shownName);
    // The folder path of a tree item: empty for the root item.
    V_String FolderPathOf(HTREEITEM hItem) const;

    CTreeCtrl m_Tree;
    CListBox m_List;
    CButton m_ClearButton;
    // Set by the caller before the dialog runs.
    V_String m_TableName;
    CImageList m_ImageList;
    int32_t m_SelectedResource = -1;

    DECLARE_MESSAGE_MAP()
};
