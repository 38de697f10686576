#pragma once
// A view that only carries the document, so that placeables find it through the main frame.

#include "mfc/app/CFrameWnd.h"
#include "mfc/app/CView.h"
#include "mfc/app/CWinApp.h"

namespace MedTest
{
class DocumentView : public CView
{
public:
    void OnDraw(CDC*) override {}
};

// The main frame shows the document while this lives, and shows nothing once it goes, even after a failed assertion.
class MainFrameShowsDocument
{
public:
    explicit MainFrameShowsDocument(CDocument& doc)
    {
        m_View.m_pDocument = &doc;
        m_Frame.SetActiveView(&m_View, FALSE);
        AfxGetApp()->m_pMainWnd = &m_Frame;
    }
    ~MainFrameShowsDocument()
    {
        AfxGetApp()->m_pMainWnd = nullptr;
        m_Frame.SetActiveView(nullptr, FALSE);
    }
    MainFrameShowsDocument(const MainFrameShowsDocument&) = delete;
    MainFrameShowsDocument& operator=(const MainFrameShowsDocument&) = delete;

private:
    CFrameWnd m_Frame;
    DocumentView m_View;
};
} // namespace MedTest
