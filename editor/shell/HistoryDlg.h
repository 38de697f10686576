#pragma once
// The "History" tool window: the document's undo history, oldest first from "Start History", the current entry
// highlighted and the undone ones greyed. Choosing a line moves the history there; the window also clears the
// history and sets its limit, and its caption tells the memory the history holds.

#include "editor/shell/ColorListBox.h"

#include "editor/resources/ToolWindowResources.h"

#include "mfc/Mfc.h"

#include <cstdint>

class CMedDoc;

class CHistoryDlg : public CDialog
{
public:
    CHistoryDlg();

    // Made hidden, without a parent.
    BOOL CreateToolWindow();
    BOOL OnInitDialog() override;
    // The list again from the document's history, the current entry selected, and the caption.
    void FillList(CMedDoc* pDoc);
    // "History (n)" in bytes below 1 KB, then in Kb and from 1 MB on in Mb, with two decimals.
    void UpdateCaption(uint32_t totalBytes);
    static CString FormatCaption(uint32_t totalBytes);
    // The history limit into the "Max Undo/Redo" edit.
    void ShowLimit(uint32_t limit);
    void OnSelChangeHistoryList();
    void OnClearHistory();
    void OnApply();
    void OnClose();

    CColorListBox m_List;
    CEdit m_MaxEdit;

    DECLARE_MESSAGE_MAP()
};
