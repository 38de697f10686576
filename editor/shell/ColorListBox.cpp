/*
 * Paints the rows of an owner-drawn list of undo history. A row's item data is a history node, and
 * the document is asked whether that node is done and whether it is the current one; those two
 * answers pick all the colours and the icon style. The owner therefore has to set the document
 * before the first row is drawn.
 */
#include "editor/shell/ColorListBox.h"

#include "editor/document/CMedDoc.h"
#include "editor/document/UndoableCmd.h"

#include "V_Standard/system/V_Assert.h"

void CColorListBox::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    lpMeasureItemStruct->itemHeight = static_cast<UINT>(::GetSystemMetrics(SM_CYMENUCHECK));
}

void CColorListBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    // Windows passes item -1 when an empty list needs its focus drawn; there is no node to read
    // then.
    if (static_cast<int>(lpDrawItemStruct->itemID) < 0)
        return;
    if (m_pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    auto* pNode = reinterpret_cast<CMedDoc::HistoryNode*>(lpDrawItemStruct->itemData);
    const UndoableCmd* pCmd = pNode != nullptr ? pNode->element : nullptr;
    if (pCmd == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pCmd", V_THIS_FILE, __LINE__, u"");
        return;
    }
    const bool done = m_pDoc->IsAtOrBeforeCurrent(pNode);
    const bool current = pNode == m_pDoc->GetCurrentHistoryNode();
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    CRect item(lpDrawItemStruct->rcItem);
    const int background = done ? (current ? COLOR_HIGHLIGHT : COLOR_BTNHIGHLIGHT) : COLOR_BTNFACE;
    pDC->FillSolidRect(&item, ::GetSysColor(background));

    CRect text = item;
    if (m_pImageList != nullptr && pCmd->m_IconIndex != -1)
    {
        pDC->SetBkColor(::GetSysColor(background));
        m_pImageList->Draw(pDC, pCmd->m_IconIndex, CPoint(item.left + 1, item.top),
                           done ? ILD_TRANSPARENT : ILD_BLEND50);
        CRect icon;
        // The text starts after the icon: a 16 pixel wide icon moves it 21 pixels right, leaving a
        // 4 pixel gap because the icon itself starts 1 pixel in.
        if (m_pImageList->GetImageInfo(pCmd->m_IconIndex, &icon))
            text.left += icon.Width() + 5;
    }
    CBrush frame(current ? ::GetSysColor(COLOR_BTNHIGHLIGHT) : RGB(0, 0, 0));
    pDC->FrameRect(&item, &frame);

    const COLORREF oldColour = pDC->SetTextColor(
        ::GetSysColor(!done ? COLOR_GRAYTEXT : current ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT));
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    const CString name(pCmd->m_Name.GetBuffer());
    pDC->DrawText(name, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    pDC->SetTextColor(oldColour);
    pDC->SetBkMode(oldMode);
}
