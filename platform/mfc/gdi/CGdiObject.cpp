/*
 * Keeps pens, brushes, fonts, bitmaps and regions as records in a process-wide table and hands out
 * made-up handles as its keys. A typical Create method releases the object's old handle, takes a
 * new one from AfxNewGdi, points the record back at the object and fills in the value. FromHandle
 * follows that back pointer, or makes a temporary object when there is none. Stock objects are
 * records made on first request and flagged so that deletion refuses them. The tables have no
 * locking, so calls must not run at the same time on several threads.
 */
#include "mfc/gdi/CGdiObject.h"

#include "mfc/gdi/AfxGdi.h"
#include "mfc/gdi/CDC.h"
#include "mfc/window/AfxResources.h"
#include "mfc/window/AfxUser32.h"
#include "mfc/window/AfxWindowRecord.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/rawbmp.h>
#include <wx/settings.h>

#include <memory>
#include <unordered_map>

namespace
{
std::unordered_map<HGDIOBJ, std::unique_ptr<AfxGdiRecord>>& Objects()
{
    // Records sit behind unique_ptr, so a pointer from AfxGdiOf stays valid while the map grows,
    // until its handle is deleted.
    static std::unordered_map<HGDIOBJ, std::unique_ptr<AfxGdiRecord>> objects;
    return objects;
}

// Handles count up in steps of 0x10 (0x20000, then 0x20010) and are not reused, so a deleted
// handle is simply not found instead of naming a newer object.
uintptr_t s_NextGdi = 0x20000;

// Temporary objects made by FromHandle, at most one per handle, kept until the handle is deleted.
std::unordered_map<HGDIOBJ, std::unique_ptr<CGdiObject>>& Wrappers()
{
    static std::unordered_map<HGDIOBJ, std::unique_ptr<CGdiObject>> wrappers;
    return wrappers;
}

// The low two bits hold the pitch and the high four the family: 0x31 passes both tests and gives
// teletype, 0x22 passes neither and gives swiss.
wxFontFamily FamilyOf(BYTE pitchAndFamily)
{
    if ((pitchAndFamily & 0x3) == FIXED_PITCH || (pitchAndFamily & 0xF0) == FF_MODERN)
        return wxFONTFAMILY_TELETYPE;
    return wxFONTFAMILY_SWISS;
}
} // namespace

// Null and unknown handles both give null, so an empty object's handle can be passed without a
// check first.
AfxGdiRecord* AfxGdiOf(HGDIOBJ object)
{
    auto found = Objects().find(object);
    return found == Objects().end() ? nullptr : found->second.get();
}

// Only the kind is set here; the caller fills in the value and, if it owns the handle, the back
// pointer.
HGDIOBJ AfxNewGdi(AfxGdiRecord::Kind kind)
{
    const HGDIOBJ handle = reinterpret_cast<HGDIOBJ>(s_NextGdi);
    s_NextGdi += 0x10;
    auto record = std::make_unique<AfxGdiRecord>();
    record->kind = kind;
    Objects()[handle] = std::move(record);
    return handle;
}

wxColour AfxWxColour(COLORREF colour)
{
    return wxColour(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

COLORREF AfxColorRef(const wxColour& colour)
{
    return RGB(colour.Red(), colour.Green(), colour.Blue());
}

// The system settings need the toolkit running, so before the app object exists the result is an
// invalid font; CreateFont tests for that.
wxFont AfxDefaultGuiFont()
{
    if (wxTheApp == nullptr)
        return wxFont();
    return wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
}

// An unknown handle, another kind of object or an invalid font falls back to the default font.
// This also covers a stock font first requested before the app existed.
wxFont AfxWxFontOf(HFONT font)
{
    AfxGdiRecord* record = AfxGdiOf(font);
    if (record == nullptr || record->kind != AfxGdiRecord::Font || !record->font.IsOk())
        return AfxDefaultGuiFont();
    return record->font;
}

// Each known index gets one handle, made on first request and shared by later callers. An unknown
// index returns null and caches nothing.
HGDIOBJ GetStockObject(int index)
{
    static std::unordered_map<int, HGDIOBJ> stock;
    auto found = stock.find(index);
    if (found != stock.end())
        return found->second;
    HGDIOBJ handle = nullptr;
    AfxGdiRecord* record = nullptr;
    auto make = [&](AfxGdiRecord::Kind kind) {
        handle = AfxNewGdi(kind);
        record = AfxGdiOf(handle);
        record->stock = true;
    };
    switch (index)
    {
    case WHITE_BRUSH:
    case LTGRAY_BRUSH:
    case GRAY_BRUSH:
    case DKGRAY_BRUSH:
    case BLACK_BRUSH:
    {
        // Indexed by the constant itself, as the five brushes run from 0 to 4 in this order:
        // GRAY_BRUSH is 2 and picks RGB(128, 128, 128).
        static const COLORREF colours[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                           RGB(64, 64, 64), RGB(0, 0, 0)};
        make(AfxGdiRecord::Brush);
        record->brush = wxBrush(AfxWxColour(colours[index]));
        break;
    }
    case NULL_BRUSH:
        make(AfxGdiRecord::Brush);
        record->brush = *wxTRANSPARENT_BRUSH;
        break;
    case WHITE_PEN:
        make(AfxGdiRecord::Pen);
        record->pen = wxPen(*wxWHITE, 1);
        break;
    case BLACK_PEN:
        make(AfxGdiRecord::Pen);
        record->pen = wxPen(*wxBLACK, 1);
        break;
    case NULL_PEN:
        make(AfxGdiRecord::Pen);
        record->pen = *wxTRANSPARENT_PEN;
        break;
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT:
        make(AfxGdiRecord::Font);
        record->font = AfxDefaultGuiFont();
        break;
    default:
        return nullptr;
    }
    stock[index] = handle;
    return handle;
}

// Returns FALSE for stock and unknown handles. An object still holding the handle is not told; its
// own later delete finds no record and returns FALSE.
BOOL DeleteObject(HGDIOBJ object)
{
    AfxGdiRecord* record = AfxGdiOf(object);
    if (record == nullptr || record->stock)
        return FALSE;
    Wrappers().erase(object);
    Objects().erase(object);
    return TRUE;
}

CGdiObject::~CGdiObject()
{
    DeleteObject();
}

BOOL CGdiObject::DeleteObject()
{
    if (m_hObject == nullptr)
        return FALSE;
    const HGDIOBJ handle = m_hObject;
    m_hObject = nullptr;
    AfxGdiRecord* record = AfxGdiOf(handle);
    // A stock record outlives this call, so a back pointer left in it would lead FromHandle to a
    // dead object. Another object's claim is left alone.
    if (record != nullptr && record->object == this)
        record->object = nullptr;
    return ::DeleteObject(handle);
}

// Fails when a handle is already held, which would otherwise be lost. On success this object
// answers FromHandle for the handle and deletes it when destroyed, unless it is a stock one.
BOOL CGdiObject::Attach(HGDIOBJ object)
{
    AfxGdiRecord* record = AfxGdiOf(object);
    if (record == nullptr || m_hObject != nullptr)
        return FALSE;
    m_hObject = object;
    record->object = this;
    return TRUE;
}

// The record stays in the table, so the caller now has to delete the handle. An empty object
// returns null.
HGDIOBJ CGdiObject::Detach()
{
    const HGDIOBJ handle = m_hObject;
    if (AfxGdiRecord* record = AfxGdiOf(handle); record != nullptr && record->object == this)
        record->object = nullptr;
    m_hObject = nullptr;
    return handle;
}

BOOL CGdiObject::CreateStockObject(int index)
{
    DeleteObject();
    // The back pointer is left unset because a stock handle is shared and several objects may hold
    // it. An unknown index leaves this object empty.
    m_hObject = GetStockObject(index);
    return m_hObject != nullptr;
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ object)
{
    AfxGdiRecord* record = AfxGdiOf(object);
    if (record == nullptr)
        return nullptr;
    if (record->object != nullptr)
        return record->object;
    // A temporary object that stands for the handle without owning it.
    auto& wrapper = Wrappers()[object];
    if (wrapper == nullptr)
    {
        // The class must fit the record's kind, since the typed FromHandle methods cast down
        // without a check.
        switch (record->kind)
        {
        case AfxGdiRecord::Pen:
            wrapper = std::make_unique<CPen>();
            break;
        case AfxGdiRecord::Brush:
            wrapper = std::make_unique<CBrush>();
            break;
        case AfxGdiRecord::Font:
            wrapper = std::make_unique<CFont>();
            break;
        case AfxGdiRecord::Bitmap:
            wrapper = std::make_unique<CBitmap>();
            break;
        default:
            wrapper = std::make_unique<CRgn>();
            break;
        }
        // Set directly, as Attach would fill the back pointer and make the temporary object count
        // as the owner.
        wrapper->m_hObject = object;
    }
    return wrapper.get();
}

BOOL CPen::CreatePen(int style, int width, COLORREF colour)
{
    DeleteObject();
    m_hObject = AfxNewGdi(AfxGdiRecord::Pen);
    AfxGdiRecord* record = AfxGdiOf(m_hObject);
    record->object = this;
    // Styles without a branch below, such as PS_INSIDEFRAME, stay solid.
    wxPenStyle penStyle = wxPENSTYLE_SOLID;
    if (style == PS_NULL)
        penStyle = wxPENSTYLE_TRANSPARENT;
    else if (style == PS_DASH)
        penStyle = wxPENSTYLE_SHORT_DASH;
    else if (style == PS_DOT)
        penStyle = wxPENSTYLE_DOT;
    else if (style == PS_DASHDOT)
        penStyle = wxPENSTYLE_DOT_DASH;
    // A width of 0 or less becomes 1.
    record->pen = wxPen(AfxWxColour(colour), std::max(width, 1), penStyle);
    return TRUE;
}

BOOL CBrush::CreateSolidBrush(COLORREF colour)
{
    DeleteObject();
    m_hObject = AfxNewGdi(AfxGdiRecord::Brush);
    AfxGdiRecord* record = AfxGdiOf(m_hObject);
    record->object = this;
    record->brush = wxBrush(AfxWxColour(colour));
    return TRUE;
}

BOOL CBrush::CreateSysColorBrush(int index)
{
    return CreateSolidBrush(::GetSysColor(index));
}

// Starts from the default font and changes only size, weight, slant, underline and face. The
// unnamed parameters have no effect, and the pitch and family count only when there is no valid
// default font.
BOOL CFont::CreateFont(int nHeight, int, int, int, int nWeight, BYTE bItalic, BYTE bUnderline, BYTE, BYTE, BYTE,
                       BYTE, BYTE, BYTE nPitchAndFamily, LPCTSTR lpszFacename)
{
    DeleteObject();
    m_hObject = AfxNewGdi(AfxGdiRecord::Font);
    AfxGdiRecord* record = AfxGdiOf(m_hObject);
    record->object = this;
    wxFont font = AfxDefaultGuiFont();
    if (!font.IsOk())
        font = wxFont(wxFontInfo(9).Family(FamilyOf(nPitchAndFamily)));
    // The sign is dropped, so -16 and 16 both ask for 16 pixels; 0 keeps the starting size.
    if (nHeight != 0)
        font.SetPixelSize(wxSize(0, nHeight < 0 ? -nHeight : nHeight));
    font.SetWeight(nWeight >= FW_BOLD ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
    font.SetStyle(bItalic ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL);
    font.SetUnderlined(bUnderline != 0);
    if (lpszFacename != nullptr && *lpszFacename != 0)
    {
        // Keep the default face when the named one is not installed.
        wxFont named = font;
        // A failed SetFaceName invalidates the font it is called on, hence the trial on a copy.
        if (named.SetFaceName(AfxToWx(lpszFacename)))
            font = named;
    }
    record->font = font;
    return TRUE;
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lf)
{
    if (lf == nullptr)
        return FALSE;
    return CreateFont(lf->lfHeight, lf->lfWidth, lf->lfEscapement, lf->lfOrientation, lf->lfWeight, lf->lfItalic,
                      lf->lfUnderline, lf->lfStrikeOut, lf->lfCharSet, lf->lfOutPrecision, lf->lfClipPrecision,
                      lf->lfQuality, lf->lfPitchAndFamily, lf->lfFaceName);
}

// Adding 360, half of 720, rounds to the nearest pixel: 80 (8 points) gives (7680 + 360) / 720 =
// 11. The size is passed on as a negative height.
BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC*)
{
    // 96 pixels to the inch, as the desktop here reports.
    const int pixels = (nPointSize * 96 + 360) / 720;
    return CreateFont(-pixels, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      DEFAULT_QUALITY, DEFAULT_PITCH, lpszFaceName);
}

int CFont::GetLogFont(LOGFONT* lf)
{
    AfxGdiRecord* record = AfxGdiOf(m_hObject);
    if (lf == nullptr || record == nullptr)
        return 0;
    *lf = {};
    lf->lfHeight = -record->font.GetPixelSize().y;
    lf->lfWeight = record->font.GetWeight() == wxFONTWEIGHT_BOLD ? FW_BOLD : FW_NORMAL;
    lf->lfItalic = record->font.GetStyle() == wxFONTSTYLE_ITALIC ? 1 : 0;
    lf->lfUnderline = record->font.GetUnderlined() ? 1 : 0;
    // At most 31 units are copied, so the last of the 32 elements keeps its zero and ends the
    // name.
    const std::u16string face = AfxFromWx(record->font.GetFaceName()).substr(0, 31);
    std::copy(face.begin(), face.end(), lf->lfFaceName);
    return static_cast<int>(sizeof(LOGFONT));
}

BOOL CBitmap::LoadBitmap(UINT nIDResource)
{
    // Loaded before the old handle is released, so a failed load leaves the object as it was.
    wxBitmap bitmap = AfxLoadBitmapResource(nIDResource);
    if (!bitmap.IsOk())
        return FALSE;
    DeleteObject();
    m_hObject = AfxNewGdi(AfxGdiRecord::Bitmap);
    AfxGdiRecord* record = AfxGdiOf(m_hObject);
    record->object = this;
    record->bitmap = bitmap;
    return TRUE;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC*, int nWidth, int nHeight)
{
    if (nWidth <= 0 || nHeight <= 0)
        return FALSE;
    DeleteObject();
    m_hObject = AfxNewGdi(AfxGdiRecord::Bitmap);
    AfxGdiRecord* record = AfxGdiOf(m_hObject);
    record->object = this;
    record->bitmap = wxBitmap(nWidth, nHeight, 24);
    return TRUE;
}

// Pixel data must be 32-bit with no padding between rows; without data the bit count is not
// checked and the picture starts black. Bad arguments leave the held bitmap in place.
BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT, UINT nBitcount, const void* lpBits)
{
    if (nWidth <= 0 || nHeight <= 0 || (lpBits != nullptr && nBitcount != 32))
        return FALSE;
    wxImage image(nWidth, nHeight);
    if (lpBits != nullptr)
    {
        const BYTE* source = static_cast<const BYTE*>(lpBits);
        unsigned char* target = image.GetData();
        for (int i = 0; i < nWidth * nHeight; ++i)
        {
            // Swaps blue and red and drops the fourth byte: 10, 20, 30, 0 becomes 30, 20, 10.
            target[i * 3 + 0] = source[i * 4 + 2];
            target[i * 3 + 1] = source[i * 4 + 1];
            target[i * 3 + 2] = source[i * 4 + 0];
        }
    }
    DeleteObject();
    m_hObject = AfxNewGdi(AfxGdiRecord::Bitmap);
    AfxGdiRecord* record = AfxGdiOf(m_hObject);
    record->object = this;
    record->bitmap = wxBitmap(image, 24);
    return TRUE;
}

int CBitmap::GetBitmap(BITMAP* pBitMap)
{
    AfxGdiRecord* record = AfxGdiOf(m_hObject);
    if (pBitMap == nullptr || record == nullptr || !record->bitmap.IsOk())
        return 0;
    *pBitMap = {};
    pBitMap->bmWidth = record->bitmap.GetWidth();
    pBitMap->bmHeight = record->bitmap.GetHeight();
    pBitMap->bmBitsPixel = 24;
    pBitMap->bmPlanes = 1;
    // Rows are rounded up to a multiple of 4 bytes: a width of 5 needs 15 and reports 16.
    pBitMap->bmWidthBytes = ((pBitMap->bmWidth * 3 + 3) / 4) * 4;
    return static_cast<int>(sizeof(BITMAP));
}

CSize CBitmap::GetBitmapDimension() const
{
    AfxGdiRecord* record = AfxGdiOf(m_hObject);
    if (record == nullptr || !record->bitmap.IsOk())
        return CSize();
    return CSize(record->bitmap.GetWidth(), record->bitmap.GetHeight());
}

BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2)
{
    DeleteObject();
    m_hObject = AfxNewGdi(AfxGdiRecord::Region);
    AfxGdiRecord* record = AfxGdiOf(m_hObject);
    record->object = this;
    record->region = {x1, y1, x2, y2};
    return TRUE;
}
