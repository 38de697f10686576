/*
 * Marks the 3D view for a full redraw, and hides tool windows while keeping option and menu check
 * in agreement.
 */
#include "editor/shell/ToolWindowSupport.h"

#include "editor/shell/MainFrame.h"

#include "V_Standard/system/V_Assert.h"

void RedrawViewWhole(CMedDoc* pDoc)
{
    CRasterView* pView = pDoc != nullptr ? pDoc->m_pRasterView : nullptr;
    if (pView == nullptr)
        return;
    pView->m_bRedraw = true;
    if (pView->GetSafeHwnd() != nullptr)
        pView->Invalidate(TRUE);
}

// Without a frame or menu it returns before changing anything, so the window stays shown and its
// option set. pShown selects which document flag is cleared; a null document skips only that step.
void CloseToolWindow(CWnd& window, CMedDoc* pDoc, bool CMedDoc::*pShown, UINT command)
{
    CMenu* pTempMenu = g_pMainFrame != nullptr ? g_pMainFrame->GetMenu() : nullptr;
    if (pTempMenu == nullptr)
    {
        V_Assert::RaiseAndBreak(g_pMainFrame == nullptr ? u"pFrameWnd" : u"pTempMenu", V_THIS_FILE, __LINE__, u"");
        return;
    }
    if (pDoc != nullptr)
        pDoc->*pShown = false;
    pTempMenu->CheckMenuItem(command, MF_BYCOMMAND | MF_UNCHECKED);
    // Hidden, not destroyed: the menu item shows it again where it was.
    window.ShowWindow(SW_HIDE);
}
