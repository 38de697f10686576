/*
 * Defines the values that pass between windows and their handlers: packed message parameters with
 * their unpacking, geometry, text, and the records that messages point to. The geometry classes
 * add methods to the plain structs but no fields or virtual functions, so one can stand wherever
 * its base is expected. Text lives in a std::u16string, and the string methods that take a pointer
 * treat null as empty text. Handles point to distinct incomplete types, so the compiler rejects
 * mix-ups except among those sharing a type, such as fonts and brushes.
 */
#pragma once
// The window framework's plain types: handles, message records, points, sizes, rectangles and the string class,
// with the Windows widths and layouts the editor's code relies on.

#include "win32/Win32Types.h"

#include <cstdint>
#include <string>
#include <utility>

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using COLORREF = uint32_t;
using ATOM = uint16_t;

using HMENU = struct HMENU__*;
using HACCEL = struct HACCEL__*;
using HGDIOBJ = struct HGDIOBJ__*;
using HFONT = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HPEN = HGDIOBJ;
using HBITMAP = HGDIOBJ;
using HICON = struct HICON__*;
using HCURSOR = HICON;
using HDC = struct HDC__*;
using HIMAGELIST = struct HIMAGELIST__*;
using HTREEITEM = struct HTREEITEM__*;
using HDROP = struct HDROP__*;
using LPCTSTR = const char16_t*;
using LPTSTR = char16_t*;
using TCHAR = char16_t;

constexpr WORD LOWORD(uintptr_t value) { return static_cast<WORD>(value & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t value) { return static_cast<WORD>((value >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(uintptr_t value) { return static_cast<BYTE>(value & 0xFF); }
// The halves are joined as unsigned DWORDs, because shifting a promoted WORD of 0x8000 or more
// would reach the sign bit of int. Low 2 and high 1 give 0x00010002.
constexpr LONG MAKELONG(WORD low, WORD high) { return static_cast<LONG>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16)); }
// Passing through DWORD stops sign extension where WPARAM is 64 bits wide: a high word of 0x8000
// gives 0x80000000, while MAKELPARAM keeps the sign and gives a negative value.
constexpr WPARAM MAKEWPARAM(WORD low, WORD high) { return static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(low, high))); }
constexpr LPARAM MAKELPARAM(WORD low, WORD high) { return static_cast<LPARAM>(MAKELONG(low, high)); }
// The cast to SHORT restores the sign, so 0xFFF6 reads as -10; plain LOWORD would give 65526 for a
// point left of the origin.
constexpr int GET_X_LPARAM(LPARAM value) { return static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(value))); }
constexpr int GET_Y_LPARAM(LPARAM value) { return static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(value))); }
constexpr short GET_WHEEL_DELTA_WPARAM(WPARAM value) { return static_cast<short>(HIWORD(value)); }

constexpr COLORREF RGB(int r, int g, int b)
{
    // Red sits in the lowest byte, the reverse of the usual web order: RGB(255, 128, 0) is
    // 0x000080FF. Masking drops excess bits and does not clamp, so 256 becomes 0.
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

constexpr int WHEEL_DELTA = 120;

// A resource named by number, as the templates, menus, bitmaps and strings are.
inline LPCTSTR MAKEINTRESOURCE(UINT id) { return reinterpret_cast<LPCTSTR>(static_cast<uintptr_t>(id)); }
// Numbers fit in the low 16 bits, so a pointer with higher bits set is real text. Test with this
// before reading a name as a string.
inline bool IS_INTRESOURCE(LPCTSTR name) { return (reinterpret_cast<uintptr_t>(name) >> 16) == 0; }

struct SIZE
{
    LONG cx;
    LONG cy;
};

class CSize : public SIZE
{
public:
    CSize() : SIZE{0, 0} {}
    CSize(int x, int y) : SIZE{x, y} {}
    CSize(SIZE s) : SIZE(s) {}
    friend bool operator==(const CSize& a, const CSize& b) { return a.cx == b.cx && a.cy == b.cy; }
    CSize operator+(SIZE o) const { return CSize(cx + o.cx, cy + o.cy); }
    CSize operator-(SIZE o) const { return CSize(cx - o.cx, cy - o.cy); }
};

class CPoint : public POINT
{
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int x_, int y_) : POINT{x_, y_} {}
    CPoint(POINT p) : POINT(p) {}
    // Explicit, so that a bare integer cannot silently turn into a point. For 0x0014FFF6 it gives
    // x -10 and y 20.
    explicit CPoint(LPARAM value) : POINT{GET_X_LPARAM(value), GET_Y_LPARAM(value)} {}
    void Offset(int dx, int dy) { x += dx, y += dy; }
    friend bool operator==(const CPoint& a, const CPoint& b) { return a.x == b.x && a.y == b.y; }
    CPoint operator+(POINT o) const { return CPoint(x + o.x, y + o.y); }
    CPoint operator-(POINT o) const { return CPoint(x - o.x, y - o.y); }
    CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
    CPoint& operator+=(POINT o) { x += o.x, y += o.y; return *this; }
    CPoint& operator-=(POINT o) { x -= o.x, y -= o.y; return *this; }
};

using LPRECT = RECT*;
using LPCRECT = const RECT*;
using LPPOINT = POINT*;
using LPINT = int*;
using INT_PTR = intptr_t;

// Edges are stored as given, so right may be less than left; width and height then come out
// negative until NormalizeRect swaps the edges.
class CRect : public RECT
{
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}
    CRect(POINT topLeft, SIZE size) : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}
    CRect(POINT topLeft, POINT bottomRight) : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Division truncates toward zero, so edges -3 and 0 give -1 rather than -2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    // A zero or negative extent in either direction is enough, so the rectangle 5, 5, 5, 9 is
    // empty although IsRectNull denies it.
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // Left and top edges inside, right and bottom outside, as the system tests points.
    bool PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void SetRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void OffsetRect(int dx, int dy) { left += dx, right += dx, top += dy, bottom += dy; }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    // Both sides move, so the width grows by twice dx. Deflating a rectangle 10 wide by 6 leaves a
    // width of -2, with the edges crossed.
    void InflateRect(int dx, int dy) { left -= dx, right += dx, top -= dy, bottom += dy; }
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void NormalizeRect();
    bool IntersectRect(const RECT& a, const RECT& b);
    bool UnionRect(const RECT& a, const RECT& b);
    void MoveToXY(int x, int y) { OffsetRect(x - left, y - top); }
    friend bool operator==(const CRect& a, const CRect& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
    // Lets a CRect go straight to functions taking a rectangle pointer; it points at this object,
    // so writes through it change the rectangle.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
};

// The framework's string: UTF-16 text with the operations the editor's dialogs use.
class CString
{
public:
    CString() = default;
    CString(const char16_t* text) : m_Text(text ? text : u"") {}
    CString(const std::u16string& text) : m_Text(text) {}
    CString(std::u16string&& text) : m_Text(std::move(text)) {}
    // A negative count cast to size_t would ask for a huge string, so it becomes 0 first.
    CString(char16_t c, int count) : m_Text(static_cast<size_t>(count > 0 ? count : 0), c) {}

    int GetLength() const { return static_cast<int>(m_Text.size()); }
    bool IsEmpty() const { return m_Text.empty(); }
    void Empty() { m_Text.clear(); }
    // The index is not checked, so test the result of a search for -1 before passing it here.
    char16_t GetAt(int i) const { return m_Text[static_cast<size_t>(i)]; }
    void SetAt(int i, char16_t c) { m_Text[static_cast<size_t>(i)] = c; }
    char16_t operator[](int i) const { return GetAt(i); }
    // The pointer belongs to this string and holds good until the text changes or the object goes
    // away.
    operator const char16_t*() const { return m_Text.c_str(); }
    const char16_t* GetString() const { return m_Text.c_str(); }
    const std::u16string& Str() const { return m_Text; }
    std::u16string& Str() { return m_Text; }

    CString Left(int n) const { return m_Text.substr(0, static_cast<size_t>(n < 0 ? 0 : n)); }
    CString Right(int n) const;
    CString Mid(int first, int count = -1) const;
    int Find(char16_t c, int start = 0) const;
    int Find(const char16_t* text, int start = 0) const;
    int ReverseFind(char16_t c) const;
    // Compares code units, so case matters and "Z" sorts before "a". Use the sign of the answer,
    // not its size.
    int Compare(const char16_t* text) const { return m_Text.compare(text ? text : u""); }
    int CompareNoCase(const char16_t* text) const;
    void MakeUpper();
    void MakeLower();
    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim() { return TrimRight().TrimLeft(); }
    int Replace(char16_t from, char16_t to);
    // Loads a string of the registered string table; false when it has none of that number.
    bool LoadString(UINT id);

    CString& operator=(const char16_t* text) { m_Text = text ? text : u""; return *this; }
    CString& operator+=(const CString& o) { m_Text += o.m_Text; return *this; }
    CString& operator+=(const char16_t* text) { m_Text += text ? text : u""; return *this; }
    CString& operator+=(char16_t c) { m_Text += c; return *this; }
    friend CString operator+(const CString& a, const CString& b) { return a.m_Text + b.m_Text; }
    friend CString operator+(const CString& a, const char16_t* b) { return a.m_Text + (b ? b : u""); }
    friend CString operator+(const char16_t* a, const CString& b) { return (a ? a : u"") + b.m_Text; }
    friend bool operator==(const CString& a, const CString& b) { return a.m_Text == b.m_Text; }
    friend bool operator<(const CString& a, const CString& b) { return a.m_Text < b.m_Text; }

private:
    std::u16string m_Text;
};

// Text helpers the controls share: ASCII case folding as the system's list searches use it, the text of a label
// without its '&' marks, and a copy into a caller's buffer of so many characters (answering the count copied).
int AfxCompareNoCase(const std::u16string& a, const std::u16string& b);
bool AfxStartsWithNoCase(const std::u16string& text, const std::u16string& prefix);
std::u16string AfxWithoutMnemonics(const std::u16string& text);
LRESULT AfxCopyText(const std::u16string& text, WPARAM bufferChars, LPARAM buffer);

struct MSG
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using LPMSG = MSG*;

// Heights come before widths and y before x, the Windows order, so fill the fields by name rather
// than by position.
struct CREATESTRUCT
{
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCTSTR lpszName;
    LPCTSTR lpszClass;
    DWORD dwExStyle;
};
using LPCREATESTRUCT = CREATESTRUCT*;

struct WINDOWPOS
{
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};

struct WINDOWPLACEMENT
{
    // By Windows convention the caller stores sizeof(WINDOWPLACEMENT) here before passing the
    // record on.
    UINT length;
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};

struct MINMAXINFO
{
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

// Stands first in the larger notification records, so a handler can read code through this type
// before casting to the full one.
struct NMHDR
{
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
using LPNMHDR = NMHDR*;

// A request to paint one owner-drawn item: itemAction tells what changed, itemState how the item
// should look, and drawing belongs within rcItem on hDC.
struct DRAWITEMSTRUCT
{
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    uintptr_t itemData;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

struct MEASUREITEMSTRUCT
{
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    uintptr_t itemData;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;

// Asks the owner to order two items of a sorted owner-drawn list; the message result carries the
// answer as negative, zero or positive.
struct COMPAREITEMSTRUCT
{
    UINT CtlType;
    UINT CtlID;
    HWND hwndItem;
    UINT itemID1;
    uintptr_t itemData1;
    UINT itemID2;
    uintptr_t itemData2;
    DWORD dwLocaleId;
};
using LPCOMPAREITEMSTRUCT = COMPAREITEMSTRUCT*;

struct DELETEITEMSTRUCT
{
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    HWND hwndItem;
    uintptr_t itemData;
};
using LPDELETEITEMSTRUCT = DELETEITEMSTRUCT*;

struct SCROLLINFO
{
    UINT cbSize;
    // Flags choosing which of the fields below take part in a call.
    UINT fMask;
    int nMin;
    int nMax;
    // nMax is inclusive, so with a range of 0 to 99 and a page of 10 the last position a user can
    // scroll to is 99 - 10 + 1 = 90.
    UINT nPage;
    int nPos;
    int nTrackPos;
};
using LPSCROLLINFO = SCROLLINFO*;
