/*
 * Shows the document's undo history in a list and lets the user step through it, clear it or
 * change its limit. FillList builds the list and stores each history node's pointer as the item
 * data of its line; OnSelChangeHistoryList reads that pointer back to tell the document where to
 * move. The stored pointers are only as good as the nodes behind them, so the handlers that clear
 * or trim the history fill the list again straight afterwards.
 */
#include "editor/shell/HistoryDlg.h"

#include "editor/document/CMedDoc.h"
#include "editor/document/UndoableCmd.h"
#include "editor/shell/MainFrame.h"
#include "editor/shell/RasterView.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/text/V_String.h"


BEGIN_MESSAGE_MAP(CHistoryDlg, CDialog)
ON_LBN_SELCHANGE(IDC_HISTORYLIST, OnSelChangeHistoryList)
ON_BN_CLICKED(IDC_CLEARHISTORY, OnClearHistory)
ON_BN_CLICKED(IDC_APPLYHISTORY, OnApply)
ON_WM_CLOSE()
END_MESSAGE_MAP()

namespace
{
constexpr uint32_t kKilobyte = 1024;
constexpr uint32_t kMegabyte = 1024 * 1024;
// The limits "Apply" takes; anything else puts the current limit back into the edit.
constexpr uint32_t kLeastHistorySize = 2;
constexpr uint32_t kMostHistorySize = 100;


} // namespace

CHistoryDlg::CHistoryDlg() : CDialog(IDD_HISTORY) {}

BOOL CHistoryDlg::CreateToolWindow()
{
    return Create(IDD_HISTORY, nullptr);
}

BOOL CHistoryDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Until the list is attached here it has no window handle, and FillList returns early.
    m_List.SubclassDlgItem(IDC_HISTORYLIST, this);
    m_MaxEdit.SubclassDlgItem(IDC_MAXHISTORY, this);
    CMedDoc* pDoc = FindMainFrameDocument();
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return TRUE;
    }
    ShowLimit(pDoc->m_MaxHistorySize);
    return TRUE;
}

void CHistoryDlg::ShowLimit(uint32_t limit)
{
    V_String text;
    text.Format(u"%d", static_cast<int>(limit));
    m_MaxEdit.SetWindowText(text.GetBuffer());
}

// Traced: 512 gives "History (512)", 1536 gives "History (1.50 Kb)" and 3145728 gives "History
// (3.00 Mb)".
CString CHistoryDlg::FormatCaption(uint32_t totalBytes)
{
    V_String caption;
    if (totalBytes < kKilobyte)
        caption.Format(u"History (%d)", static_cast<int>(totalBytes));
    else if (totalBytes < kMegabyte)
        caption.Format(u"History (%.2f Kb)", static_cast<double>(totalBytes) / kKilobyte);
    else
        caption.Format(u"History (%.2f Mb)", static_cast<double>(totalBytes) / kMegabyte);
    return CString(caption.GetBuffer());
}

void CHistoryDlg::UpdateCaption(uint32_t totalBytes)
{
    SetWindowText(FormatCaption(totalBytes));
}

// A null document empties the list and leaves the caption as it was.
void CHistoryDlg::FillList(CMedDoc* pDoc)
{
    m_List.m_pDoc = pDoc;
    if (m_List.GetSafeHwnd() == nullptr)
        return;
    m_List.ResetContent();
    if (pDoc == nullptr)
        return;
    uint32_t total = 0;
    for (CMedDoc::HistoryNode* pNode = pDoc->m_History.GetHeadNode(); pNode != nullptr; pNode = pNode->next)
    {
        const UndoableCmd* pCmd = pNode->element;
        if (pCmd == nullptr)
            continue;
        total += pCmd->GetTotalMemorySize();
        const int line = m_List.AddString(CString(pCmd->m_Name.GetBuffer()));
        // AddString reports failure with a negative value; the fill stops there, before the
        // caption is updated.
        if (line < 0)
            return;
        m_List.SetItemDataPtr(line, pNode);
        CRect icon;
        if (m_List.m_pImageList != nullptr && pCmd->m_IconIndex != -1 &&
            m_List.m_pImageList->GetImageInfo(pCmd->m_IconIndex, &icon) && icon.Height() != 0)
            m_List.SetItemHeight(line, static_cast<UINT>(icon.Height()));
        if (pNode == pDoc->GetCurrentHistoryNode())
            m_List.SetCurSel(line);
    }
    UpdateCaption(total);
}

void CHistoryDlg::OnSelChangeHistoryList()
{
    CMedDoc* pDoc = FindMainFrameDocument();
    const int line = m_List.GetCurSel();
    if (pDoc == nullptr || line < 0)
        return;
    // The item data is the node FillList stored for this line.
    pDoc->MoveHistoryTo(static_cast<CMedDoc::HistoryNode*>(m_List.GetItemDataPtr(line)));
    // The lines stay the same, only their relation to the current entry changes, so a repaint does
    // instead of a new fill.
    m_List.Invalidate(TRUE);
    if (pDoc->m_pRasterView != nullptr)
        pDoc->m_pRasterView->RequestRedraw();
}

void CHistoryDlg::OnClearHistory()
{
    CMedDoc* pDoc = FindMainFrameDocument();
    if (pDoc == nullptr)
        return;
    pDoc->ResetHistory(false);
    FillList(pDoc);
}

void CHistoryDlg::OnApply()
{
    CMedDoc* pDoc = FindMainFrameDocument();
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    CString text;
    m_MaxEdit.GetWindowText(text);
    // Read as an unsigned number up to the first character that is no digit; an empty text is 0.
    uint32_t limit = 0;
    int i = 0;
    while (i < text.GetLength() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    // Once the value passes 100 it stops growing, so a long number cannot overflow: "1000000" goes
    // 1, 10, 100, 1000 and stays 1000, which the range check turns down. "12abc" reads as 12.
    for (; i < text.GetLength() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        limit = limit > kMostHistorySize ? limit : limit * 10 + static_cast<uint32_t>(text[i] - u'0');
    // An unchanged limit also takes this path, which tidies the edit: "050" becomes "50" when the
    // limit is 50.
    if (limit == pDoc->m_MaxHistorySize || limit < kLeastHistorySize || limit > kMostHistorySize)
    {
        ShowLimit(pDoc->m_MaxHistorySize);
        return;
    }
    // TrimHistory takes no argument, so the new limit has to be stored first.
    pDoc->m_MaxHistorySize = limit;
    pDoc->TrimHistory();
    FillList(pDoc);
}

void CHistoryDlg::OnClose()
{
    // The base handler is not called: the window is only hidden, and its list and controls live
    // on.
    ShowWindow(SW_HIDE);
}
