/*
 * Implements GDI-style device contexts on top of wxDC. A CDC keeps the selected pen, brush, font,
 * colours and background mode itself and hands them to the wx context just before a drawing call
 * that needs them, so helpers may change the wx pen or brush freely. The wx context comes from
 * CreateCompatibleDC, from the paint in progress that AfxPaintScope registers, or from a new
 * wxClientDC; until one is attached, drawing calls return without drawing. DrawText and the tabbed
 * calls lay text out by measuring runs with GetTextExtent and GetTextMetrics and placing them one
 * by one.
 */
#include "mfc/gdi/CDC.h"

#include "mfc/gdi/AfxGdi.h"
#include "mfc/window/AfxUser32.h"
#include "mfc/window/AfxWindowRecord.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/window.h>

#include <cmath>
#include <memory>
#include <unordered_map>

namespace
{
// Borrows both pointers and owns neither, so the window and its context must outlive the scope
// that registered them.
struct PaintEntry
{
    wxWindow* window;
    wxDC* dc;
};

// A stack with the newest paint at the back. The function-local static is built on first use, so
// it does not depend on the initialisation order of other statics.
std::vector<PaintEntry>& Paints()
{
    static std::vector<PaintEntry> paints;
    return paints;
}

// Owns the contexts handed out by AfxGetWindowDC. The key is the same address the unique_ptr
// holds, which lets a release find its entry from the raw pointer alone.
std::unordered_map<CDC*, std::unique_ptr<CDC>>& WindowDcs()
{
    static std::unordered_map<CDC*, std::unique_ptr<CDC>> dcs;
    return dcs;
}

// Starts with one line, so empty text still gives one empty line and DrawText counts a line height
// for it. Carriage returns are dropped: "a\r\nb" gives "a" and "b", while "a\n" gives "a" and an
// empty line.
std::vector<std::u16string> SplitLines(const std::u16string& text)
{
    std::vector<std::u16string> lines(1);
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == u'\r')
            continue;
        if (text[i] == u'\n')
            lines.emplace_back();
        else
            lines.back() += text[i];
    }
    return lines;
}
} // namespace

AfxPaintScope::AfxPaintScope(wxWindow* window, wxDC* dc)
{
    Paints().push_back({window, dc});
}

// Removes the newest entry without looking whose it is, so scopes must end in the reverse order of
// their creation, as nested locals do.
AfxPaintScope::~AfxPaintScope()
{
    Paints().pop_back();
}

// Searches from the newest entry back, so when paints of one window nest, the inner context wins.
// Null tells the caller that the window is not being painted now.
wxDC* AfxPaintScope::Find(wxWindow* window)
{
    for (auto it = Paints().rbegin(); it != Paints().rend(); ++it)
        if (it->window == window)
            return it->dc;
    return nullptr;
}

// Starts with stock tools selected, so drawing works before the first SelectObject and that call
// has a previous object to return. The handle is the object's own address, which FromHandle turns
// back.
CDC::CDC()
    : m_Pen(GetStockObject(BLACK_PEN)), m_Brush(GetStockObject(WHITE_BRUSH)), m_Font(GetStockObject(SYSTEM_FONT))
{
    m_hDC = reinterpret_cast<HDC>(this);
}

CDC::~CDC()
{
    DeleteDC();
}

// Only a cast, the reverse of what the constructor stores. The handle is good for as long as the
// CDC behind it lives.
CDC* CDC::FromHandle(HDC hDC)
{
    return reinterpret_cast<CDC*>(hDC);
}

// Overwrites the pointer without releasing an earlier context, so call it on a CDC that has none;
// CreateCompatibleDC runs DeleteDC first for this reason. With owned set, DeleteDC will delete the
// context.
void CDC::AttachWx(wxDC* dc, bool owned)
{
    m_pDC = dc;
    m_Owned = owned;
}

// Gives the context up without deleting it, even when it was owned; the caller then holds the only
// pointer. A later DeleteDC finds null and does nothing.
wxDC* CDC::DetachWx()
{
    wxDC* dc = m_pDC;
    m_pDC = nullptr;
    m_Owned = false;
    return dc;
}

// Releases whatever was attached, so one CDC can be reused. The reference context is ignored, and
// the new memory context has no surface until a bitmap is selected into it.
BOOL CDC::CreateCompatibleDC(CDC*)
{
    DeleteDC();
    AttachWx(new wxMemoryDC(), true);
    return TRUE;
}

// Can be called repeatedly: the second call finds no context and returns FALSE. The destructor
// relies on this when the caller has already deleted or detached the context.
BOOL CDC::DeleteDC()
{
    if (m_pDC == nullptr)
        return FALSE;
    // The bitmap has to be taken out of the memory context before that goes away, because wx ties
    // a bitmap to the context it is selected into.
    if (auto* memory = dynamic_cast<wxMemoryDC*>(m_pDC))
        memory->SelectObject(wxNullBitmap);
    if (m_Owned)
        delete m_pDC;
    m_pDC = nullptr;
    m_Owned = false;
    return TRUE;
}

CGdiObject* CDC::SelectStockObject(int index)
{
    return SelectObject(CGdiObject::FromHandle(GetStockObject(index)));
}

// The kind in the record, not the static type of the pointer, picks the slot to replace. The
// former handle's object is returned so that callers can put it back afterwards; null or an
// unknown handle changes nothing and returns null.
CGdiObject* CDC::SelectObject(CGdiObject* pObject)
{
    AfxGdiRecord* record = pObject != nullptr ? AfxGdiOf(pObject->m_hObject) : nullptr;
    if (record == nullptr)
        return nullptr;
    HGDIOBJ previous = nullptr;
    switch (record->kind)
    {
    case AfxGdiRecord::Pen:
        previous = m_Pen;
        m_Pen = pObject->m_hObject;
        break;
    case AfxGdiRecord::Brush:
        previous = m_Brush;
        m_Brush = pObject->m_hObject;
        break;
    case AfxGdiRecord::Font:
        previous = m_Font;
        m_Font = pObject->m_hObject;
        break;
    case AfxGdiRecord::Bitmap:
        previous = m_Bitmap;
        m_Bitmap = pObject->m_hObject;
        // Pens, brushes and fonts wait for the next drawing call, but a bitmap is the surface
        // itself and must go in at once. The old one is released first. On other contexts only the
        // handle is remembered.
        if (auto* memory = dynamic_cast<wxMemoryDC*>(m_pDC))
        {
            memory->SelectObject(wxNullBitmap);
            memory->SelectObject(record->bitmap);
        }
        break;
    // Regions are not selected here; they go through SelectClipRgn.
    default:
        return nullptr;
    }
    return CGdiObject::FromHandle(previous);
}

// The cast rests on the slots: a pen replaces the pen slot, so what comes back is the former pen.
// The brush, font and bitmap overloads work the same way.
CPen* CDC::SelectObject(CPen* pPen)
{
    return static_cast<CPen*>(SelectObject(static_cast<CGdiObject*>(pPen)));
}

CBrush* CDC::SelectObject(CBrush* pBrush)
{
    return static_cast<CBrush*>(SelectObject(static_cast<CGdiObject*>(pBrush)));
}

CFont* CDC::SelectObject(CFont* pFont)
{
    return static_cast<CFont*>(SelectObject(static_cast<CGdiObject*>(pFont)));
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    return static_cast<CBitmap*>(SelectObject(static_cast<CGdiObject*>(pBitmap)));
}

CFont* CDC::GetCurrentFont() const
{
    return CFont::FromHandle(m_Font);
}

CBitmap* CDC::GetCurrentBitmap() const
{
    return CBitmap::FromHandle(m_Bitmap);
}

COLORREF CDC::SetTextColor(COLORREF colour)
{
    const COLORREF previous = m_TextColour;
    // Keeps the 24 colour bits and drops the top byte, so 0x02FF8040 is stored as 0xFF8040. The wx
    // context learns of it in ApplyText.
    m_TextColour = colour & 0xFFFFFF;
    return previous;
}

COLORREF CDC::SetBkColor(COLORREF colour)
{
    const COLORREF previous = m_BackColour;
    m_BackColour = colour & 0xFFFFFF;
    return previous;
}

int CDC::SetBkMode(int mode)
{
    const int previous = m_BackMode;
    m_BackMode = mode;
    return previous;
}

int CDC::SetROP2(int mode)
{
    // The desktop's drawing model has no raster operations; drawing always copies.
    (void)mode;
    return R2_COPYPEN;
}

// Keeps a copy for GetClipBox and GetPixel, which convert between logical and device coordinates
// themselves. Only a context attached at this moment receives the origin.
CPoint CDC::SetWindowOrg(int x, int y)
{
    const CPoint previous = m_WindowOrg;
    m_WindowOrg = CPoint(x, y);
    if (m_pDC != nullptr)
        m_pDC->SetLogicalOrigin(x, y);
    return previous;
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    const CPoint previous = m_ViewportOrg;
    m_ViewportOrg = CPoint(x, y);
    if (m_pDC != nullptr)
        m_pDC->SetDeviceOrigin(x, y);
    return previous;
}

int CDC::GetClipBox(LPRECT lpRect) const
{
    if (lpRect == nullptr)
        return 0;
    if (m_pDC == nullptr)
    {
        *lpRect = {0, 0, 0, 0};
        return 0;
    }
    wxCoord x = 0, y = 0, w = 0, h = 0;
    m_pDC->GetClippingBox(&x, &y, &w, &h);
    // A box without area is taken as no clip, and the whole surface is reported. Device point 0
    // lies at window origin minus viewport origin in logical units: with a window origin of 10 and
    // a viewport origin of 3, the left edge is 7.
    if (w <= 0 || h <= 0)
    {
        const wxSize size = m_pDC->GetSize();
        x = m_WindowOrg.x - m_ViewportOrg.x;
        y = m_WindowOrg.y - m_ViewportOrg.y;
        w = size.x;
        h = size.y;
    }
    *lpRect = {x, y, x + w, y + h};
    return 2;
}

int CDC::IntersectClipRect(int x1, int y1, int x2, int y2)
{
    if (m_pDC == nullptr)
        return 0;
    // wx wants a size instead of a second corner, so 10 to 30 becomes a width of 20. It intersects
    // the rectangle with the clip already set.
    m_pDC->SetClippingRegion(x1, y1, x2 - x1, y2 - y1);
    return 2;
}

int CDC::SelectClipRgn(CRgn* pRgn)
{
    if (m_pDC == nullptr)
        return 0;
    // The old clip must go first, since wx would otherwise intersect the new rectangle with it. A
    // null region stops here and leaves drawing unclipped.
    m_pDC->DestroyClippingRegion();
    if (AfxGdiRecord* record = pRgn != nullptr ? AfxGdiOf(pRgn->m_hObject) : nullptr)
        m_pDC->SetClippingRegion(record->region.left, record->region.top, record->region.right - record->region.left,
                                 record->region.bottom - record->region.top);
    return 2;
}

// Returns the new depth of the stack, so the first save is number 1; RestoreDC takes that number.
// The snapshot holds tools, text colours and background mode, not the bitmap, origins or clip.
int CDC::SaveDC()
{
    m_Saved.push_back({m_Pen, m_Brush, m_Font, m_TextColour, m_BackColour, m_BackMode});
    return static_cast<int>(m_Saved.size());
}

BOOL CDC::RestoreDC(int nSavedDC)
{
    if (m_Saved.empty())
        return FALSE;
    // Numbers start at 1 and the vector at 0. After three saves, RestoreDC(2) uses index 1 and
    // RestoreDC(-1) uses index 2. Zero wraps to a huge index and is refused by the next check.
    const size_t index = nSavedDC < 0 ? m_Saved.size() - 1 : static_cast<size_t>(nSavedDC - 1);
    if (index >= m_Saved.size())
        return FALSE;
    // Copied out because the resize below destroys this entry together with the later ones. In the
    // RestoreDC(2) case one save remains.
    const Saved saved = m_Saved[index];
    m_Saved.resize(index);
    m_Pen = saved.pen, m_Brush = saved.brush, m_Font = saved.font;
    m_TextColour = saved.text, m_BackColour = saved.back, m_BackMode = saved.mode;
    return TRUE;
}

int CDC::GetDeviceCaps(int nIndex) const
{
    switch (nIndex)
    {
    case LOGPIXELSX:
    case LOGPIXELSY:
        // A fixed density, so a 9 point font computed as 9 * 96 / 72 comes to 12 pixels on any
        // screen.
        return 96;
    case HORZRES:
        return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES:
        return GetSystemMetrics(SM_CYSCREEN);
    case BITSPIXEL:
        return 32;
    default:
        return 0;
    }
}

// Needs an attached context; callers test m_pDC first. It runs before each outline because the
// fill helpers leave their own pen in the wx context. A handle without a record draws no outline.
void CDC::ApplyPen(bool enabled) const
{
    AfxGdiRecord* record = AfxGdiOf(m_Pen);
    m_pDC->SetPen(enabled && record != nullptr ? record->pen : *wxTRANSPARENT_PEN);
}

// Same precondition as ApplyPen; a handle without a record leaves shapes unfilled.
void CDC::ApplyBrush(bool enabled) const
{
    AfxGdiRecord* record = AfxGdiOf(m_Brush);
    m_pDC->SetBrush(enabled && record != nullptr ? record->brush : *wxTRANSPARENT_BRUSH);
}

// Passes the stored text state to the attached context. The background colour shows behind the
// glyphs only in OPAQUE mode.
void CDC::ApplyText() const
{
    m_pDC->SetFont(AfxWxFontOf(m_Font));
    m_pDC->SetTextForeground(AfxWxColour(m_TextColour));
    m_pDC->SetTextBackground(AfxWxColour(m_BackColour));
    m_pDC->SetBackgroundMode(m_BackMode == OPAQUE ? wxBRUSHSTYLE_SOLID : wxBRUSHSTYLE_TRANSPARENT);
}

// Reads the rectangle unchecked, so it must not be null, unlike in FillRect and FrameRect.
void CDC::FillSolidRect(LPCRECT lpRect, COLORREF colour)
{
    FillSolidRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, colour);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF colour)
{
    // The background colour becomes the fill colour, as the system's solid fill leaves it.
    m_BackColour = colour & 0xFFFFFF;
    if (m_pDC == nullptr || cx <= 0 || cy <= 0)
        return;
    // Without an outline, the brush alone covers the cx by cy pixels.
    m_pDC->SetPen(*wxTRANSPARENT_PEN);
    m_pDC->SetBrush(wxBrush(AfxWxColour(colour)));
    m_pDC->DrawRectangle(x, y, cx, cy);
}

void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush)
{
    AfxGdiRecord* record = pBrush != nullptr ? AfxGdiOf(pBrush->m_hObject) : nullptr;
    if (m_pDC == nullptr || record == nullptr || lpRect == nullptr)
        return;
    m_pDC->SetPen(*wxTRANSPARENT_PEN);
    m_pDC->SetBrush(record->brush);
    m_pDC->DrawRectangle(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top);
}

void CDC::FrameRect(LPCRECT lpRect, CBrush* pBrush)
{
    AfxGdiRecord* record = pBrush != nullptr ? AfxGdiOf(pBrush->m_hObject) : nullptr;
    if (m_pDC == nullptr || record == nullptr || lpRect == nullptr)
        return;
    // The frame is an outline one pixel wide in the brush's colour; the transparent brush keeps
    // the inside as it was.
    m_pDC->SetPen(wxPen(record->brush.GetColour(), 1));
    m_pDC->SetBrush(*wxTRANSPARENT_BRUSH);
    m_pDC->DrawRectangle(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top);
}

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF topLeft, COLORREF bottomRight)
{
    Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, topLeft,
               bottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight)
{
    // FillSolidRect replaces the background colour, so it is saved here and put back; otherwise a
    // border would change the colour behind later text.
    const COLORREF back = m_BackColour;
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx, y, -1, cy, bottomRight);
    FillSolidRect(x + cx - 1, y, 1, cy, bottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, bottomRight);
    m_BackColour = back;
}

BOOL CDC::DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags)
{
    if (lpRect == nullptr)
        return FALSE;
    const COLORREF light = GetSysColor(COLOR_3DHIGHLIGHT);
    const COLORREF shadow = GetSysColor(COLOR_3DSHADOW);
    const COLORREF dark = GetSysColor(COLOR_3DDKSHADOW);
    const COLORREF face = GetSysColor(COLOR_3DLIGHT);
    // Works on a copy: each ring shrinks it by one pixel so the second fits inside the first, and
    // the caller's rectangle stays as passed.
    CRect rect(*lpRect);
    auto ring = [&](COLORREF topLeft, COLORREF bottomRight) {
        if ((nFlags & BF_RECT) == BF_RECT)
            Draw3dRect(&rect, topLeft, bottomRight);
        rect.DeflateRect(1, 1);
    };
    // The outer ring has to come before the inner one. EDGE_RAISED draws face over dark outside,
    // then light over shadow inside; EDGE_SUNKEN draws shadow over light, then dark over face.
    if ((nEdge & BDR_RAISEDOUTER) != 0)
        ring(face, dark);
    else if ((nEdge & BDR_SUNKENOUTER) != 0)
        ring(shadow, light);
    if ((nEdge & BDR_RAISEDINNER) != 0)
        ring(light, shadow);
    else if ((nEdge & BDR_SUNKENINNER) != 0)
        ring(dark, face);
    return TRUE;
}

void CDC::DrawFocusRect(LPCRECT lpRect)
{
    if (m_pDC == nullptr || lpRect == nullptr)
        return;
    m_pDC->SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_DOT));
    m_pDC->SetBrush(*wxTRANSPARENT_BRUSH);
    m_pDC->DrawRectangle(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top);
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2)
{
    if (m_pDC == nullptr)
        return FALSE;
    ApplyPen(true);
    ApplyBrush(true);
    m_pDC->DrawRectangle(x1, y1, x2 - x1, y2 - y1);
    return TRUE;
}

BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int)
{
    if (m_pDC == nullptr)
        return FALSE;
    ApplyPen(true);
    ApplyBrush(true);
    // x3 is the full width of the corner ellipse, while wx takes a radius: 10 gives 5.0. The
    // corners are circular, so the corner height is not used.
    m_pDC->DrawRoundedRectangle(x1, y1, x2 - x1, y2 - y1, x3 / 2.0);
    return TRUE;
}

BOOL CDC::Ellipse(int x1, int y1, int x2, int y2)
{
    if (m_pDC == nullptr)
        return FALSE;
    ApplyPen(true);
    ApplyBrush(true);
    m_pDC->DrawEllipse(x1, y1, x2 - x1, y2 - y1);
    return TRUE;
}

namespace
{
// The points of an elliptic arc inside the box, counter-clockwise (screen y downwards) from the angle of the
// start radial to the angle of the end radial; equal radials make a whole ellipse.
std::vector<wxPoint> ArcPoints(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    const double cx = (x1 + x2) / 2.0;
    const double cy = (y1 + y2) / 2.0;
    const double rx = (x2 - x1) / 2.0;
    const double ry = (y2 - y1) / 2.0;
    // Screen y grows downwards, so it is negated to make angles grow counter-clockwise. In a box
    // from 0,0 to 100,100, a radial through 100,50 is angle 0 and one through 50,0 is a quarter
    // turn.
    double start = std::atan2(-(y3 - cy), x3 - cx);
    double end = std::atan2(-(y4 - cy), x4 - cx);
    // atan2 answers between minus pi and pi, so an end at or before the start is moved on by one
    // turn. Equal angles therefore give a full turn.
    if (end <= start)
        end += 2 * M_PI;
    // About one step for every two pixels of arc, and at least 8 for tiny shapes. A quarter turn
    // at radius 50 is about 78.5 pixels long, which gives 39 steps and 40 points.
    const int steps = std::max(8, static_cast<int>((end - start) * std::max(rx, ry) / 2));
    std::vector<wxPoint> points;
    for (int i = 0; i <= steps; ++i)
    {
        const double a = start + (end - start) * i / steps;
        points.emplace_back(static_cast<int>(std::lround(cx + rx * std::cos(a))),
                            static_cast<int>(std::lround(cy - ry * std::sin(a))));
    }
    return points;
}
} // namespace

BOOL CDC::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    if (m_pDC == nullptr)
        return FALSE;
    std::vector<wxPoint> points = ArcPoints(x1, y1, x2, y2, x3, y3, x4, y4);
    // The centre comes last, so closing the polygon draws both straight sides of the slice.
    points.emplace_back((x1 + x2) / 2, (y1 + y2) / 2);
    ApplyPen(true);
    ApplyBrush(true);
    m_pDC->DrawPolygon(static_cast<int>(points.size()), points.data());
    return TRUE;
}

BOOL CDC::Pie(LPCRECT lpRect, POINT ptStart, POINT ptEnd)
{
    return Pie(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom, ptStart.x, ptStart.y, ptEnd.x, ptEnd.y);
}

BOOL CDC::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    if (m_pDC == nullptr)
        return FALSE;
    std::vector<wxPoint> points = ArcPoints(x1, y1, x2, y2, x3, y3, x4, y4);
    // An arc is an open line, so no brush is applied.
    ApplyPen(true);
    m_pDC->DrawLines(static_cast<int>(points.size()), points.data());
    return TRUE;
}

BOOL CDC::Polygon(const POINT* lpPoints, int nCount)
{
    if (m_pDC == nullptr || lpPoints == nullptr || nCount < 2)
        return FALSE;
    std::vector<wxPoint> points;
    for (int i = 0; i < nCount; ++i)
        points.emplace_back(lpPoints[i].x, lpPoints[i].y);
    ApplyPen(true);
    ApplyBrush(true);
    m_pDC->DrawPolygon(nCount, points.data());
    return TRUE;
}

BOOL CDC::Polyline(const POINT* lpPoints, int nCount)
{
    if (m_pDC == nullptr || lpPoints == nullptr || nCount < 2)
        return FALSE;
    std::vector<wxPoint> points;
    for (int i = 0; i < nCount; ++i)
        points.emplace_back(lpPoints[i].x, lpPoints[i].y);
    ApplyPen(true);
    m_pDC->DrawLines(nCount, points.data());
    return TRUE;
}

// Draws nothing; it only sets where the next LineTo starts and returns the former position.
CPoint CDC::MoveTo(int x, int y)
{
    const CPoint previous = m_Position;
    m_Position = CPoint(x, y);
    return previous;
}

BOOL CDC::LineTo(int x, int y)
{
    if (m_pDC != nullptr)
    {
        ApplyPen(true);
        m_pDC->DrawLine(m_Position.x, m_Position.y, x, y);
    }
    // The position moves even without a context, so a chain of LineTo calls keeps its place.
    m_Position = CPoint(x, y);
    return TRUE;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF colour)
{
    SetPixelV(x, y, colour);
    return colour & 0xFFFFFF;
}

BOOL CDC::SetPixelV(int x, int y, COLORREF colour)
{
    if (m_pDC == nullptr)
        return FALSE;
    // wx draws points with the pen, so the colour goes there. The selected pen is not lost, as
    // ApplyPen sets it again when needed.
    m_pDC->SetPen(wxPen(AfxWxColour(colour), 1));
    m_pDC->DrawPoint(x, y);
    return TRUE;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    if (m_pDC == nullptr)
        return 0xFFFFFFFF;
    // Memory contexts answer from their bitmap; the desktop lets nobody read a window's pixels back this way.
    if (auto* memory = dynamic_cast<wxMemoryDC*>(m_pDC))
    {
        const wxBitmap& bitmap = memory->GetSelectedBitmap();
        // The bitmap is addressed in device pixels, so the origins are applied by hand: with a
        // window origin of 10 and a viewport origin of 0, x = 12 reads column 2.
        const int px = x - m_WindowOrg.x + m_ViewportOrg.x;
        const int py = y - m_WindowOrg.y + m_ViewportOrg.y;
        // The failure value has its top byte set, which RGB leaves zero, so no colour read from
        // the bitmap can be mistaken for it.
        if (!bitmap.IsOk() || px < 0 || py < 0 || px >= bitmap.GetWidth() || py >= bitmap.GetHeight())
            return 0xFFFFFFFF;
        // Cuts out the one pixel first, so that a large bitmap is not converted to an image for
        // each read.
        const wxImage image = bitmap.GetSubBitmap(wxRect(px, py, 1, 1)).ConvertToImage();
        return RGB(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0));
    }
    wxColour colour;
    if (!m_pDC->GetPixel(x, y, &colour))
        return 0xFFFFFFFF;
    return AfxColorRef(colour);
}

// A negative count is treated as 0 here and in GetTextExtent, so it does not mean zero-terminated
// text as it does in DrawText.
BOOL CDC::TextOut(int x, int y, LPCTSTR lpszString, int nCount)
{
    if (m_pDC == nullptr || lpszString == nullptr)
        return FALSE;
    ApplyText();
    m_pDC->DrawText(AfxToWx(std::u16string(lpszString, static_cast<size_t>(std::max(nCount, 0)))), x, y);
    return TRUE;
}

CSize CDC::GetTextExtent(LPCTSTR lpszString, int nCount) const
{
    if (m_pDC == nullptr || lpszString == nullptr)
        return CSize();
    m_pDC->SetFont(AfxWxFontOf(m_Font));
    const std::u16string text(lpszString, static_cast<size_t>(std::max(nCount, 0)));
    wxCoord w = 0, h = 0;
    // Empty text is measured as a space to get a usable height, and its width is then reported as
    // 0. Blank lines and empty runs between tabs depend on that.
    m_pDC->GetTextExtent(AfxToWx(text.empty() ? u" " : text), &w, &h);
    return CSize(text.empty() ? 0 : w, h);
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* lpMetrics) const
{
    if (m_pDC == nullptr || lpMetrics == nullptr)
        return FALSE;
    m_pDC->SetFont(AfxWxFontOf(m_Font));
    const wxFontMetrics metrics = m_pDC->GetFontMetrics();
    *lpMetrics = {};
    lpMetrics->tmHeight = metrics.height;
    lpMetrics->tmAscent = metrics.ascent;
    lpMetrics->tmDescent = metrics.descent;
    lpMetrics->tmInternalLeading = metrics.internalLeading;
    lpMetrics->tmExternalLeading = metrics.externalLeading;
    lpMetrics->tmAveCharWidth = metrics.averageWidth;
    // An estimate, as wx reports only the average width: 7 gives 14.
    lpMetrics->tmMaxCharWidth = metrics.averageWidth * 2;
    return TRUE;
}

namespace
{
// Tab stops in pixels: none means every eight average characters; one means every that many pixels.
int NextTabStop(int x, int origin, int nTabPositions, const int* stops, int averageWidth)
{
    // Stops are measured from the origin, not from the left edge of the context.
    const int relative = x - origin;
    if (nTabPositions <= 0 || stops == nullptr)
    {
        // With an average width of 7 the step is 56: from x = 60 the next stop is 112. Standing
        // exactly on 56 also moves on to 112, so a tab has some width. The lower bound of 1
        // prevents a division by zero.
        const int step = std::max(averageWidth * 8, 1);
        return origin + (relative / step + 1) * step;
    }
    if (nTabPositions == 1)
    {
        const int step = std::max(stops[0], 1);
        return origin + (relative / step + 1) * step;
    }
    // Takes the first stop beyond the position, so the list must be in ascending order. Past the
    // last stop the tab adds no width.
    for (int i = 0; i < nTabPositions; ++i)
        if (stops[i] > relative)
            return origin + stops[i];
    return x;
}
} // namespace

CSize CDC::GetTabbedTextExtent(LPCTSTR lpszString, int nCount, int nTabPositions,
                               const int* lpnTabStopPositions) const
{
    if (m_pDC == nullptr || lpszString == nullptr)
        return CSize();
    TEXTMETRIC metrics = {};
    GetTextMetrics(&metrics);
    int x = 0;
    std::u16string run;
    const std::u16string text(lpszString, static_cast<size_t>(std::max(nCount, 0)));
    // Text is measured in runs between tabs, since the width of a tab depends on where the run
    // before it ends. Stops count from 0, the start of the text.
    for (char16_t c : text)
    {
        if (c == u'\t')
        {
            x += GetTextExtent(run.c_str(), static_cast<int>(run.size())).cx;
            run.clear();
            x = NextTabStop(x, 0, nTabPositions, lpnTabStopPositions, metrics.tmAveCharWidth);
        }
        else
            run += c;
    }
    // The run after the last tab has no tab to end it, so it is added here.
    x += GetTextExtent(run.c_str(), static_cast<int>(run.size())).cx;
    return CSize(x, metrics.tmHeight);
}

CSize CDC::TabbedTextOut(int x, int y, LPCTSTR lpszString, int nCount, int nTabPositions,
                         const int* lpnTabStopPositions, int nTabOrigin)
{
    if (m_pDC == nullptr || lpszString == nullptr)
        return CSize();
    TEXTMETRIC metrics = {};
    GetTextMetrics(&metrics);
    int cursor = x;
    std::u16string run;
    const std::u16string text(lpszString, static_cast<size_t>(std::max(nCount, 0)));
    // Draws the pending run and moves the cursor by its measured width; clearing the run keeps it
    // from being drawn again at the next tab.
    auto flush = [&] {
        TextOut(cursor, y, run.c_str(), static_cast<int>(run.size()));
        cursor += GetTextExtent(run.c_str(), static_cast<int>(run.size())).cx;
        run.clear();
    };
    for (char16_t c : text)
    {
        if (c == u'\t')
        {
            flush();
            cursor = NextTabStop(cursor, nTabOrigin, nTabPositions, lpnTabStopPositions, metrics.tmAveCharWidth);
        }
        else
            run += c;
    }
    flush();
    // The width is the distance travelled from x, tabs included; the height is that of one line.
    return CSize(cursor - x, metrics.tmHeight);
}

int CDC::DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat)
{
    if (m_pDC == nullptr || lpszString == nullptr || lpRect == nullptr)
        return 0;
    // A negative count means the text ends at its zero character.
    std::u16string text = nCount < 0 ? std::u16string(lpszString)
                                     : std::u16string(lpszString, static_cast<size_t>(nCount));
    if ((nFormat & DT_NOPREFIX) == 0)
        text = AfxWithoutMnemonics(text);
    std::vector<std::u16string> lines;
    if ((nFormat & DT_SINGLELINE) != 0)
    {
        // Line breaks become spaces instead of being removed, so the words on either side stay
        // apart.
        for (char16_t& c : text)
            if (c == u'\n' || c == u'\r')
                c = u' ';
        lines.push_back(text);
    }
    else
        lines = SplitLines(text);
    const int width = lpRect->right - lpRect->left;
    if ((nFormat & DT_WORDBREAK) != 0 && width > 0)
    {
        std::vector<std::u16string> wrapped;
        for (const std::u16string& line : lines)
        {
            std::u16string current;
            size_t i = 0;
            // Running up to and including the size lets an empty line pass once, so blank lines
            // survive wrapping. After the last word, i is size + 1 and the loop ends.
            while (i <= line.size())
            {
                size_t next = line.find(u' ', i);
                if (next == std::u16string::npos)
                    next = line.size();
                const std::u16string word = line.substr(i, next - i);
                const std::u16string candidate = current.empty() ? word : current + u" " + word;
                // Greedy wrapping: words join the line while it still fits. The check for an empty
                // line keeps a word wider than the rectangle whole on its own line, with no empty
                // line before it.
                if (!current.empty() && GetTextExtent(candidate.c_str(), static_cast<int>(candidate.size())).cx > width)
                {
                    wrapped.push_back(current);
                    current = word;
                }
                else
                    current = candidate;
                i = next + 1;
            }
            wrapped.push_back(current);
        }
        lines = wrapped;
    }
    TEXTMETRIC metrics = {};
    GetTextMetrics(&metrics);
    const int lineHeight = metrics.tmHeight;
    int widest = 0;
    for (const std::u16string& line : lines)
        widest = std::max(widest, static_cast<int>(GetTextExtent(line.c_str(), static_cast<int>(line.size())).cx));
    const int total = lineHeight * static_cast<int>(lines.size());
    // Measuring mode returns before anything is drawn and writes the size back, with left and top
    // kept. Because wrapping has already run, the height fits the width passed in: three lines of
    // 16 pixels give 48.
    if ((nFormat & DT_CALCRECT) != 0)
    {
        lpRect->right = lpRect->left + widest;
        lpRect->bottom = lpRect->top + total;
        return total;
    }
    int y = lpRect->top;
    // Vertical placement applies to single-line text only. With a top of 10, a bottom of 40 and a
    // line height of 16, y is 10 + (30 - 16) / 2 = 17.
    if ((nFormat & DT_SINGLELINE) != 0 && (nFormat & DT_VCENTER) != 0)
        y = lpRect->top + (lpRect->bottom - lpRect->top - lineHeight) / 2;
    else if ((nFormat & DT_SINGLELINE) != 0 && (nFormat & DT_BOTTOM) != 0)
        y = lpRect->bottom - lineHeight;
    const bool clip = (nFormat & DT_NOCLIP) == 0;
    if (clip)
        m_pDC->SetClippingRegion(lpRect->left, lpRect->top, width, lpRect->bottom - lpRect->top);
    // Takes a copy of each line, because the ellipsis step below shortens it.
    for (std::u16string line : lines)
    {
        int lineWidth = GetTextExtent(line.c_str(), static_cast<int>(line.size())).cx;
        if ((nFormat & DT_END_ELLIPSIS) != 0 && lineWidth > width)
        {
            // Drops characters from the end until the rest fits together with the dots. If nothing
            // fits, the dots alone remain. The width is measured again afterwards so that centring
            // and right alignment use the shortened text.
            while (!line.empty() && GetTextExtent((line + u"...").c_str(), static_cast<int>(line.size() + 3)).cx > width)
                line.pop_back();
            line += u"...";
            lineWidth = GetTextExtent(line.c_str(), static_cast<int>(line.size())).cx;
        }
        int x = lpRect->left;
        if ((nFormat & DT_CENTER) != 0)
            x = lpRect->left + (width - lineWidth) / 2;
        else if ((nFormat & DT_RIGHT) != 0)
            x = lpRect->right - lineWidth;
        // Default tab stops count from the line's own left edge, so a centred line keeps the same
        // spacing as a left-aligned one.
        if ((nFormat & DT_EXPANDTABS) != 0)
            TabbedTextOut(x, y, line.c_str(), static_cast<int>(line.size()), 0, nullptr, x);
        else
            TextOut(x, y, line.c_str(), static_cast<int>(line.size()));
        y += lineHeight;
    }
    if (clip)
        m_pDC->DestroyClippingRegion();
    return total;
}

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop)
{
    if (m_pDC == nullptr)
        return FALSE;
    // These three codes need no source, so they are handled before the source is checked, and
    // callers may pass null for it.
    if (dwRop == BLACKNESS || dwRop == WHITENESS || dwRop == PATCOPY)
        return PatBlt(x, y, nWidth, nHeight, dwRop);
    if (pSrcDC == nullptr || pSrcDC->m_pDC == nullptr)
        return FALSE;
    // The other raster codes do not reach wx; the pixels are copied.
    return m_pDC->Blit(x, y, nWidth, nHeight, pSrcDC->m_pDC, xSrc, ySrc) ? TRUE : FALSE;
}

BOOL CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, DWORD)
{
    if (m_pDC == nullptr || pSrcDC == nullptr || pSrcDC->m_pDC == nullptr)
        return FALSE;
    return m_pDC->StretchBlit(x, y, nWidth, nHeight, pSrcDC->m_pDC, xSrc, ySrc, nSrcWidth, nSrcHeight) ? TRUE
                                                                                                      : FALSE;
}

BOOL CDC::PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop)
{
    if (m_pDC == nullptr)
        return FALSE;
    if (dwRop == BLACKNESS)
        FillSolidRect(x, y, nWidth, nHeight, RGB(0, 0, 0));
    else if (dwRop == WHITENESS)
        FillSolidRect(x, y, nWidth, nHeight, RGB(255, 255, 255));
    else
    {
        // The fill uses the selected brush and no outline, so it covers exactly the given size.
        m_pDC->SetPen(*wxTRANSPARENT_PEN);
        ApplyBrush(true);
        m_pDC->DrawRectangle(x, y, nWidth, nHeight);
    }
    return TRUE;
}

BOOL CDC::DrawIcon(int, int, HICON)
{
    return FALSE;
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd != nullptr ? pWnd->m_hWnd : nullptr)
{
    wxWindow* native = AfxNativeOf(m_hWnd);
    // Set before the early return, so the paint structure carries a handle even when nothing can
    // be drawn.
    m_ps.hdc = m_hDC;
    AfxWindowRecord* record = AfxFindRecord(m_hWnd);
    // Leaves the context unattached for windows that do not draw through this layer; their drawing
    // calls then return without effect.
    if (native == nullptr || record == nullptr || !record->behaviour->DrawsWithGdi())
        return;
    // Inside a paint the running context is borrowed. Outside one, a client context is made, and
    // this object must delete it.
    if (wxDC* paint = AfxPaintScope::Find(native))
        AttachWx(paint, false);
    else
        AttachWx(new wxClientDC(native), true);
    RECT client = {0, 0, 0, 0};
    ::GetClientRect(m_hWnd, &client);
    // The client area is the default; a non-empty update region narrows it to its bounding box. wx
    // gives a size and RECT wants edges, so x = 5 with width 20 becomes 5 to 25.
    m_ps.rcPaint = client;
    const wxRegion& update = native->GetUpdateRegion();
    if (!update.IsEmpty())
    {
        const wxRect box = update.GetBox();
        m_ps.rcPaint = {box.x, box.y, box.x + box.width, box.y + box.height};
    }
    // Text then starts in the window's own font. If it has none, SelectObject ignores the null and
    // the stock font stays.
    if (CWnd* wnd = CWnd::FromHandle(m_hWnd))
        SelectObject(wnd->GetFont());
}

// Lets go of a borrowed context before the base destructor runs DeleteDC, which would otherwise
// clear the bitmap of a memory context the paint still uses. An owned one is left for DeleteDC to
// delete.
CPaintDC::~CPaintDC()
{
    if (!m_Owned)
        DetachWx();
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd != nullptr ? pWnd->m_hWnd : nullptr)
{
    wxWindow* native = AfxNativeOf(m_hWnd);
    if (native == nullptr)
        return;
    // Code that asks for a client context during the window's paint draws into that same paint, so
    // its output lands with the rest.
    if (wxDC* paint = AfxPaintScope::Find(native))
        AttachWx(paint, false);
    else
        AttachWx(new wxClientDC(native), true);
    if (CWnd* wnd = CWnd::FromHandle(m_hWnd))
        SelectObject(wnd->GetFont());
}

// The table keeps the context alive after return, so each successful call needs a matching
// AfxReleaseWindowDC. Null means there is no window object for the handle.
CDC* AfxGetWindowDC(HWND window)
{
    CWnd* wnd = CWnd::FromHandle(window);
    if (wnd == nullptr)
        return nullptr;
    auto dc = std::make_unique<CClientDC>(wnd);
    CDC* raw = dc.get();
    WindowDcs()[raw] = std::move(dc);
    return raw;
}

// Erasing the entry destroys the context, so the pointer must not be used afterwards. An unknown
// or already released pointer returns 0.
int AfxReleaseWindowDC(CDC* dc)
{
    return WindowDcs().erase(dc) != 0 ? 1 : 0;
}
