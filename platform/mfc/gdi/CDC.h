/*
 * Declares the context classes and the GDI constants they take. CDC carries the drawing state and
 * a pointer to a wx context; CPaintDC and CClientDC differ from it in how they obtain that pointer
 * from a window. AfxPaintScope connects the two sides: it registers the context of a running
 * paint, and the constructors look it up there before making their own. Overloads taking a
 * rectangle, point or CString mostly unpack it and forward to the coordinate form.
 */
#pragma once
// A device context: drawing on a window, a memory bitmap or a paint in progress, with the GDI calls the editor's
// controls make (fills, frames, pixels, lines, shapes, text, blits).

#include "mfc/gdi/CGdiObject.h"

#include <vector>

class wxDC;
class wxWindow;
class CWnd;

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// DT_TOP and DT_LEFT are 0 and cannot be tested with a mask; they are what DrawText does when no
// other alignment bit is set.
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr UINT DT_END_ELLIPSIS = 0x8000;

// BitBlt tells only PATCOPY, BLACKNESS and WHITENESS apart, as fills without a source.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

constexpr int R2_BLACK = 1;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_COPYPEN = 13;

// One bit pair describes the outer ring and one the inner, and DrawEdge tests raised before sunken
// in each. EDGE_ETCHED is 0x2 | 0x4 = 0x6: sunken outside, raised inside.
constexpr UINT BDR_RAISEDOUTER = 0x0001;
constexpr UINT BDR_SUNKENOUTER = 0x0002;
constexpr UINT BDR_RAISEDINNER = 0x0004;
constexpr UINT BDR_SUNKENINNER = 0x0008;
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
constexpr UINT BF_LEFT = 0x1;
constexpr UINT BF_TOP = 0x2;
constexpr UINT BF_RIGHT = 0x4;
constexpr UINT BF_BOTTOM = 0x8;
constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;

// The indices GetDeviceCaps answers; it returns 0 for others.
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;

struct TEXTMETRIC
{
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
};

// CPaintDC fills in hdc and rcPaint; fErase keeps the zero it starts with.
struct PAINTSTRUCT
{
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
};

class CDC : public CObject
{
public:
    // Holds this object's own address, not a system handle, so it must not be kept longer than the
    // object.
    HDC m_hDC = nullptr;

    CDC();
    ~CDC() override;
    // A copy would carry the handle of the original, and both would delete the same owned wx
    // context.
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }
    static CDC* FromHandle(HDC hDC);

    // A memory context for drawing into bitmaps selected into it.
    BOOL CreateCompatibleDC(CDC* pDC);
    BOOL DeleteDC();

    CGdiObject* SelectStockObject(int index);
    // The typed overloads forward to the CGdiObject one and spare callers a cast when they restore
    // the previous object.
    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);
    CFont* SelectObject(CFont* pFont);
    CBitmap* SelectObject(CBitmap* pBitmap);
    CGdiObject* SelectObject(CGdiObject* pObject);
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;

    COLORREF SetTextColor(COLORREF colour);
    COLORREF GetTextColor() const { return m_TextColour; }
    COLORREF SetBkColor(COLORREF colour);
    COLORREF GetBkColor() const { return m_BackColour; }
    int SetBkMode(int mode);
    int GetBkMode() const { return m_BackMode; }
    int SetROP2(int mode);

    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT point) { return SetWindowOrg(point.x, point.y); }
    CPoint GetWindowOrg() const { return m_WindowOrg; }
    CPoint SetViewportOrg(int x, int y);
    CPoint GetViewportOrg() const { return m_ViewportOrg; }
    int GetClipBox(LPRECT lpRect) const;
    int IntersectClipRect(int x1, int y1, int x2, int y2);
    // Reads the rectangle unchecked, so it must not be null; the same holds for the other inline
    // forms that take one.
    int IntersectClipRect(LPCRECT lpRect) { return IntersectClipRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
    int SelectClipRgn(CRgn* pRgn);
    int SaveDC();
    // Takes a number returned by SaveDC, or -1 for the latest save. The restored save and those
    // made after it are discarded.
    BOOL RestoreDC(int nSavedDC);
    int GetDeviceCaps(int nIndex) const;

    void FillSolidRect(LPCRECT lpRect, COLORREF colour);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF colour);
    void FillRect(LPCRECT lpRect, CBrush* pBrush);
    void FrameRect(LPCRECT lpRect, CBrush* pBrush);
    void Draw3dRect(LPCRECT lpRect, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    BOOL DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags);
    void DrawFocusRect(LPCRECT lpRect);
    BOOL Rectangle(int x1, int y1, int x2, int y2);
    BOOL Rectangle(LPCRECT lpRect) { return Rectangle(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
    BOOL RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
    BOOL Ellipse(int x1, int y1, int x2, int y2);
    BOOL Ellipse(LPCRECT lpRect) { return Ellipse(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
    // Counter-clockwise from the radial through ptStart to the radial through ptEnd.
    BOOL Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    BOOL Pie(LPCRECT lpRect, POINT ptStart, POINT ptEnd);
    BOOL Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    BOOL Polygon(const POINT* lpPoints, int nCount);
    BOOL Polyline(const POINT* lpPoints, int nCount);
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT point) { return MoveTo(point.x, point.y); }
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT point) { return LineTo(point.x, point.y); }
    CPoint GetCurrentPosition() const { return m_Position; }
    COLORREF SetPixel(int x, int y, COLORREF colour);
    COLORREF SetPixel(POINT point, COLORREF colour) { return SetPixel(point.x, point.y, colour); }
    BOOL SetPixelV(int x, int y, COLORREF colour);
    COLORREF GetPixel(int x, int y) const;
    COLORREF GetPixel(POINT point) const { return GetPixel(point.x, point.y); }

    BOOL TextOut(int x, int y, LPCTSTR lpszString, int nCount);
    BOOL TextOut(int x, int y, const CString& str) { return TextOut(x, y, str, str.GetLength()); }
    int DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat);
    int DrawText(const CString& str, LPRECT lpRect, UINT nFormat) { return DrawText(str, str.GetLength(), lpRect, nFormat); }
    // Const, although it sets the font of the wx context; the selected font of this object stays
    // the same.
    CSize GetTextExtent(LPCTSTR lpszString, int nCount) const;
    CSize GetTextExtent(const CString& str) const { return GetTextExtent(str, str.GetLength()); }
    CSize GetTabbedTextExtent(LPCTSTR lpszString, int nCount, int nTabPositions, const int* lpnTabStopPositions) const;
    CSize TabbedTextOut(int x, int y, LPCTSTR lpszString, int nCount, int nTabPositions,
                        const int* lpnTabStopPositions, int nTabOrigin);
    BOOL GetTextMetrics(TEXTMETRIC* lpMetrics) const;

    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop);
    BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                    int nSrcHeight, DWORD dwRop);
    BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop);
    BOOL DrawIcon(int x, int y, HICON hIcon);

    // Internal to the layer: the wx context this one draws on.
    wxDC* WxDC() const { return m_pDC; }
    void AttachWx(wxDC* dc, bool owned);
    wxDC* DetachWx();

protected:
    // The three Apply methods use m_pDC without a check, so test it before calling them.
    void ApplyPen(bool enabled) const;
    void ApplyBrush(bool enabled) const;
    void ApplyText() const;
    // Null until a context is attached and again after DeleteDC or DetachWx; drawing methods must
    // test it.
    wxDC* m_pDC = nullptr;
    // True when DeleteDC has to delete m_pDC, false when it belongs to a paint in progress.
    bool m_Owned = false;
    // The three tools have no initialiser here because the constructor selects stock objects.
    HGDIOBJ m_Pen;
    HGDIOBJ m_Brush;
    HGDIOBJ m_Font;
    // Stays null until the first bitmap is selected.
    HGDIOBJ m_Bitmap = nullptr;
    // Colours hold red in the lowest byte, then green and blue; the setters clear the top byte.
    COLORREF m_TextColour = RGB(0, 0, 0);
    COLORREF m_BackColour = RGB(255, 255, 255);
    int m_BackMode = OPAQUE;
    // Start of the next LineTo, in logical coordinates.
    CPoint m_Position;
    // Device position is logical minus window origin plus viewport origin: with origins of 10 and
    // 3, logical 12 is device 5.
    CPoint m_WindowOrg;
    CPoint m_ViewportOrg;
    // Holds handles, not objects, so a save does not keep a pen, brush or font alive.
    struct Saved
    {
        HGDIOBJ pen, brush, font;
        COLORREF text, back;
        int mode;
    };
    // A stack: the entry at index 0 is save number 1.
    std::vector<Saved> m_Saved;
};

// The paint of a window's WM_PAINT: valid only inside OnPaint.
class CPaintDC : public CDC
{
public:
    explicit CPaintDC(CWnd* pWnd);
    // Detaches a borrowed context, so that the paint which owns it can go on using it.
    ~CPaintDC() override;
    PAINTSTRUCT m_ps = {};
    HWND m_hWnd = nullptr;
};

// Drawing on a window outside its paint; it shows until the next paint covers it.
class CClientDC : public CDC
{
public:
    explicit CClientDC(CWnd* pWnd);
    HWND m_hWnd = nullptr;
};

// Adds nothing to CClientDC: it has the same surface and the same coordinates.
class CWindowDC : public CClientDC
{
public:
    explicit CWindowDC(CWnd* pWnd) : CClientDC(pWnd) {}
};

// Internal to the layer: the paint DC of the window whose WM_PAINT runs.
class AfxPaintScope
{
public:
    // Create it as a local around the paint handler, so that entries are removed in reverse order
    // even when the handler leaves early.
    AfxPaintScope(wxWindow* window, wxDC* dc);
    ~AfxPaintScope();
    AfxPaintScope(const AfxPaintScope&) = delete;
    AfxPaintScope& operator=(const AfxPaintScope&) = delete;
    static wxDC* Find(wxWindow* window);
};

// The result belongs to an internal table: give it back with AfxReleaseWindowDC and do not delete
// it.
CDC* AfxGetWindowDC(HWND window);
int AfxReleaseWindowDC(CDC* dc);
