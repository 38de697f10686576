/*
 * Connects windows to documents, painting, activation and commands, and adds scrolling and
 * template-built forms on top. A view joins its document in OnCreate and leaves it in its
 * destructor; in between, updates invalidate the window and OnPaint draws it through OnPrepareDC
 * and OnDraw. CScrollView keeps its position in the window's scroll bars alone, so the bars, the
 * drawing origin and the moved pixels must change together. CFormView fills itself from a dialog
 * resource and takes its scroll area from the template's size.
 */
#include "mfc/app/CView.h"

#include <algorithm>

#include "mfc/app/CDocTemplate.h"
#include "mfc/app/CDocument.h"
#include "mfc/app/CFrameWnd.h"
#include "mfc/dialogs/AfxDialogTemplate.h"
#include "mfc/gdi/CDC.h"
#include "mfc/window/AfxResources.h"
#include "mfc/window/AfxUser32.h"

IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CScrollView, CView)
IMPLEMENT_DYNAMIC(CFormView, CScrollView)

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::CView() = default;

CView::~CView()
{
    if (m_pDocument != nullptr)
        m_pDocument->RemoveView(this);
}

BOOL CView::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                   UINT nID, void* pContext)
{
    return CWnd::CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs)
{
    if (cs.lpszClass == nullptr)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
    return TRUE;
}

void CView::PostNcDestroy()
{
    // A view owns itself: it must come from new, and nobody may use it once its window is
    // destroyed.
    delete this;
}

int CView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // The creation parameter travels as a void pointer, so whatever Create gets as pContext must
    // be a CCreateContext or null.
    auto* context = static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams);
    if (context != nullptr && context->m_pCurrentDoc != nullptr)
        context->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy()
{
    // The frame must forget the view here, before PostNcDestroy deletes it.
    if (CFrameWnd* frame = GetParentFrame(); frame != nullptr && frame->GetActiveView() == this)
        frame->SetActiveView(nullptr, FALSE);
    Default();
}

void CView::OnPaint()
{
    CPaintDC dc(this);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM)
{
    OnInitialUpdate();
    return 0;
}

void CView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, CObject*)
{
    Invalidate(TRUE);
}

void CView::OnActivateView(BOOL bActivate, CView*, CView*)
{
    if (!bActivate)
        return;
    // The focus stays where it is when a child of the view already has it; otherwise activating a
    // form would take it from the control in use.
    HWND focus = ::GetFocus();
    CWnd* focused = CWnd::FromHandle(focus);
    if (focus != m_hWnd && (focused == nullptr || !IsChild(focused)))
        SetFocus();
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocument != nullptr && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT CView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A click activates the view in its frame, before the view handles the click.
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN)
    {
        CFrameWnd* frame = GetParentFrame();
        if (frame != nullptr && frame->GetActiveView() != this)
            frame->SetActiveView(this);
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

BEGIN_MESSAGE_MAP(CScrollView, CView)
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

void CScrollView::SetScrollSizes(int, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine)
{
    m_totalLog = sizeTotal;
    m_pageDev = sizePage;
    // Zero means a default: a total height of 600 gives a page of 60 and a line of 6. The line is
    // derived from the finished page and is at least 1, so that small areas still scroll.
    if (m_pageDev.cx == 0)
        m_pageDev.cx = m_totalLog.cx / 10;
    if (m_pageDev.cy == 0)
        m_pageDev.cy = m_totalLog.cy / 10;
    m_lineDev = sizeLine;
    if (m_lineDev.cx == 0)
        m_lineDev.cx = std::max(m_pageDev.cx / 10, 1);
    if (m_lineDev.cy == 0)
        m_lineDev.cy = std::max(m_pageDev.cy / 10, 1);
    UpdateBars();
}

CPoint CScrollView::GetScrollPosition() const
{
    return CPoint(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT));
}

void CScrollView::ScrollToPosition(POINT pt)
{
    const CPoint old = GetScrollPosition();
    SetScrollPos(SB_HORZ, pt.x);
    SetScrollPos(SB_VERT, pt.y);
    // The position is read back because the bar may not accept the one asked for; the pixels must
    // move by the real change.
    const CPoint now = GetScrollPosition();
    if (now != old)
        ScrollWindow(old.x - now.x, old.y - now.y);
}

void CScrollView::OnPrepareDC(CDC* pDC)
{
    const CPoint position = GetScrollPosition();
    // At position 120 the origin is -120, so what OnDraw puts at 120 appears at the window's edge.
    pDC->SetViewportOrg(-position.x, -position.y);
}

// The bars show the part of the total size the window does not; a range of max = total - 1 and a page of the
// client size, so that a panel's whole width is the range maximum plus one.
void CScrollView::UpdateBars()
{
    if (m_hWnd == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    const CPoint old = GetScrollPosition();
    const int sizes[2] = {m_totalLog.cx, m_totalLog.cy};
    const int clientSizes[2] = {client.Width(), client.Height()};
    for (int bar = SB_HORZ; bar <= SB_VERT; ++bar)
    {
        // A bar whose content fits gets an empty range. Otherwise a total of 800 in a client width
        // of 300 gives a maximum of 799 and a page of 300, so the furthest position is 799 - 300 +
        // 1 = 500.
        SCROLLINFO info = {sizeof(info), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
        if (sizes[bar] > clientSizes[bar])
        {
            info.nMax = sizes[bar] - 1;
            info.nPage = static_cast<UINT>(std::max(clientSizes[bar], 0));
        }
        SetScrollInfo(bar, &info, TRUE);
    }
    // Growing the window lowers the furthest position, which can pull the current one back; the
    // pixels follow here.
    const CPoint now = GetScrollPosition();
    if (now != old)
        ScrollWindow(old.x - now.x, old.y - now.y);
}

void CScrollView::OnSize(UINT, int, int)
{
    Default();
    UpdateBars();
}

void CScrollView::OnScroll(int bar, UINT code)
{
    const MSG* msg = GetCurrentMessage();
    // The thumb's position is taken from the high word of the message being handled, since the
    // callers do not pass it on.
    const int trackPosition = msg != nullptr ? static_cast<SHORT>(HIWORD(msg->wParam)) : 0;
    const int old = GetScrollPos(bar);
    const int line = bar == SB_HORZ ? m_lineDev.cx : m_lineDev.cy;
    const int page = bar == SB_HORZ ? m_pageDev.cx : m_pageDev.cy;
    int position = old;
    switch (code)
    {
    case SB_LINEUP:
        position -= line;
        break;
    case SB_LINEDOWN:
        position += line;
        break;
    case SB_PAGEUP:
        position -= page;
        break;
    case SB_PAGEDOWN:
        position += page;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        position = trackPosition;
        break;
    case SB_TOP:
        position = 0;
        break;
    case SB_BOTTOM:
        position = GetScrollLimit(bar);
        break;
    default:
        return;
    }
    position = std::clamp(position, 0, GetScrollLimit(bar));
    if (position == old)
        return;
    SetScrollPos(bar, position);
    if (bar == SB_HORZ)
        ScrollWindow(old - position, 0);
    else
        ScrollWindow(0, old - position);
}

void CScrollView::OnHScroll(UINT nSBCode, UINT, CScrollBar* pScrollBar)
{
    // A non-null pScrollBar means a scroll bar control's message, not one from the window's own
    // bars.
    if (pScrollBar != nullptr)
    {
        CWnd::OnHScroll(nSBCode, 0, pScrollBar);
        return;
    }
    OnScroll(SB_HORZ, nSBCode);
}

void CScrollView::OnVScroll(UINT nSBCode, UINT, CScrollBar* pScrollBar)
{
    if (pScrollBar != nullptr)
    {
        CWnd::OnVScroll(nSBCode, 0, pScrollBar);
        return;
    }
    OnScroll(SB_VERT, nSBCode);
}

BOOL CScrollView::OnMouseWheel(UINT, short zDelta, CPoint)
{
    if (GetScrollLimit(SB_VERT) <= 0)
        return FALSE;
    const int old = GetScrollPos(SB_VERT);
    // Three lines per notch: with a line of 8, a delta of 120 moves 120 * 8 * 3 / 120 = 24
    // upwards. Multiplying first keeps smaller deltas: 30 still moves 6.
    const int position = std::clamp(old - zDelta * std::max(m_lineDev.cy, 1) * 3 / WHEEL_DELTA, 0,
                                    GetScrollLimit(SB_VERT));
    SetScrollPos(SB_VERT, position);
    ScrollWindow(0, old - position);
    return TRUE;
}

BEGIN_MESSAGE_MAP(CFormView, CScrollView)
    ON_WM_CREATE()
END_MESSAGE_MAP()

CFormView::CFormView(UINT nIDTemplate) : m_nIDHelp(nIDTemplate) {}

BOOL CFormView::Create(LPCTSTR, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                       void* pContext)
{
    const AfxDialogResource* resource = AfxFindDialogResource(m_nIDHelp);
    if (resource == nullptr)
        return FALSE;
    if (!CWnd::CreateEx(0, AFX_DIALOG_CLASS, lpszWindowName, (dwStyle | WS_CHILD | WS_HSCROLL | WS_VSCROLL) & ~WS_CAPTION, rect,
                        pParentWnd, nID, pContext))
        return FALSE;
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(AfxDialogFont(*resource)), FALSE);
    if (!AfxCreateDialogItems(m_hWnd, *resource))
    {
        // Destroying the window also deletes this view through PostNcDestroy, so no member may be
        // touched afterwards.
        DestroyWindow();
        return FALSE;
    }
    // The template's full size, turned from dialog units into pixels, is the area to scroll.
    const RECT area = AfxDialogPixels(*resource, 0, 0, resource->cx, resource->cy);
    SetScrollSizes(MM_TEXT, CSize(area.right, area.bottom));
    return TRUE;
}

int CFormView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    return CView::OnCreate(lpCreateStruct);
}

void CFormView::OnInitialUpdate()
{
    // The controls are filled from the members before the base class calls OnUpdate.
    UpdateData(FALSE);
    CView::OnInitialUpdate();
}

BOOL CFormView::PreTranslateMessage(MSG* pMsg)
{
    return CView::PreTranslateMessage(pMsg);
}
