// Image lists over wx's, and the one drag image of the program, a borderless popup that follows the mouse.

#include "mfc/controls/AfxControls.h"
#include "mfc/controls/CImageList.h"
#include "mfc/gdi/AfxGdi.h"
#include "mfc/window/AfxResources.h"
#include "mfc/window/AfxUser32.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/popupwin.h>

#include <map>
#include <memory>

namespace
{
// What stands behind one HIMAGELIST. It owns the wx list and repeats the image size, so the size
// can be answered without asking wx.
struct ImageListRecord
{
    std::unique_ptr<wxImageList> list;
    int width = 0;
    int height = 0;
    // CLR_NONE means no background: Draw then leaves what is under the transparent pixels.
    COLORREF background = CLR_NONE;
};

// The registry that owns the lists, by handle. A handle missing here is treated as invalid by Find
// and so by every method that uses it.
std::map<HIMAGELIST, std::unique_ptr<ImageListRecord>>& Lists()
{
    static std::map<HIMAGELIST, std::unique_ptr<ImageListRecord>> lists;
    return lists;
}

// Wrapper objects made by FromHandle, one for each handle. They refer to a list and do not own it.
std::map<HIMAGELIST, std::unique_ptr<CImageList>>& Temporaries()
{
    static std::map<HIMAGELIST, std::unique_ptr<CImageList>> temporaries;
    return temporaries;
}

// Which list a window was given, by window and kind. Only handles are kept, so DeleteImageList has
// to remove the entries of a deleted list.
std::map<std::pair<HWND, int>, HIMAGELIST>& Remembered()
{
    static std::map<std::pair<HWND, int>, HIMAGELIST> remembered;
    return remembered;
}

// Handles are plain numbers, not addresses: 0x40000, then 0x40010 and so on. The counter only goes
// up, so a new list does not get the handle of a deleted one.
uintptr_t s_NextList = 0x40000;

ImageListRecord* Find(HIMAGELIST list)
{
    auto found = Lists().find(list);
    return found == Lists().end() ? nullptr : found->second.get();
}

// The image with the mask colour's pixels transparent.
wxBitmap Masked(const wxBitmap& source, COLORREF mask)
{
    // With no mask colour the bitmap is returned as it is, including any mask it already has.
    if (mask == CLR_NONE || mask == CLR_DEFAULT)
        return source;
    wxImage image = source.ConvertToImage();
    image.SetMaskColour(GetRValue(mask), GetGValue(mask), GetBValue(mask));
    return wxBitmap(image);
}

// Half the image, half the selection colour, as a selected item's icon shows.
wxBitmap Blended(const wxBitmap& source)
{
    wxImage image = source.ConvertToImage();
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const bool masked = image.HasMask();
    const unsigned char mr = image.GetMaskRed(), mg = image.GetMaskGreen(), mb = image.GetMaskBlue();
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
        {
            const unsigned char r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
            // Pixels in the mask colour are left alone; blending them would change their colour
            // and make them visible.
            if (masked && r == mr && g == mg && b == mb)
                continue;
            // Each channel is the mean, rounded down: 200 with a highlight of 101 gives 150.
            image.SetRGB(x, y, static_cast<unsigned char>((r + GetRValue(highlight)) / 2),
                         static_cast<unsigned char>((g + GetGValue(highlight)) / 2),
                         static_cast<unsigned char>((b + GetBValue(highlight)) / 2));
        }
    return wxBitmap(image);
}

// State of the single drag in progress, shared by all CImageList objects. BeginDrag fills in the
// image and hot spot, DragEnter adds the window and popup, and EndDrag puts everything back to the
// defaults.
struct DragState
{
    wxBitmap image;
    CPoint hotSpot;
    wxPopupWindow* popup = nullptr;
    // The window whose client coordinates position is in; with null, position is in screen
    // coordinates.
    HWND lock = nullptr;
    CPoint position;
    bool shown = false;
};

DragState& Drag()
{
    static DragState drag;
    return drag;
}

// Brings the popup in line with the drag state. The methods that change position or visibility set
// the state first and then call this; before DragEnter has made a popup it does nothing.
void PlaceDrag()
{
    DragState& drag = Drag();
    if (drag.popup == nullptr)
        return;
    POINT screen = drag.position;
    if (drag.lock != nullptr)
        ::ClientToScreen(drag.lock, &screen);
    // The hot spot stays under the mouse: for a mouse at (300, 200) and a hot spot of (5, 8) the
    // popup goes to (295, 192).
    drag.popup->Move(screen.x - drag.hotSpot.x, screen.y - drag.hotSpot.y);
    drag.popup->Show(drag.shown);
    // Paints at once, so the image keeps up with the mouse instead of waiting for the next idle
    // paint.
    drag.popup->Update();
}
} // namespace

// The pointer still belongs to the registry and dies when the list is deleted, so callers should
// keep the handle and ask again.
wxImageList* AfxWxImageListOf(HIMAGELIST list)
{
    ImageListRecord* record = Find(list);
    return record == nullptr ? nullptr : record->list.get();
}

void AfxRememberImageList(HWND window, int type, HIMAGELIST list)
{
    Remembered()[{window, type}] = list;
}

HIMAGELIST AfxRememberedImageList(HWND window, int type)
{
    auto found = Remembered().find({window, type});
    return found == Remembered().end() ? nullptr : found->second;
}

// Deletes the list too, unless Detach has taken the handle away or this object is a FromHandle
// wrapper.
CImageList::~CImageList()
{
    DeleteImageList();
}

// Repeated calls for one handle share a wrapper, which belongs to the map; the caller must not
// delete it. An unknown handle gives null and makes no entry.
CImageList* CImageList::FromHandle(HIMAGELIST hImageList)
{
    if (Find(hImageList) == nullptr)
        return nullptr;
    auto& temporary = Temporaries()[hImageList];
    if (temporary == nullptr)
    {
        temporary = std::make_unique<CImageList>();
        temporary->m_hImageList = hImageList;
    }
    return temporary.get();
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int, int)
{
    // The former list goes first, so it is lost even when the new size is then refused.
    DeleteImageList();
    if (cx <= 0 || cy <= 0)
        return FALSE;
    auto record = std::make_unique<ImageListRecord>();
    // The initial and grow counts are not used, since a wx list grows by itself as images are
    // added.
    record->list = std::make_unique<wxImageList>(cx, cy, (nFlags & ILC_MASK) != 0);
    record->width = cx;
    record->height = cy;
    m_hImageList = reinterpret_cast<HIMAGELIST>(s_NextList);
    s_NextList += 0x10;
    Lists()[m_hImageList] = std::move(record);
    return TRUE;
}

// Makes a list from a strip of images side by side: cx is the width of one, and the height comes
// from the bitmap. The bitmap is loaded before the old list is dropped, so a missing resource
// leaves that list in place.
BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask)
{
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(nBitmapID))
        return FALSE;
    const CSize size = bitmap.GetBitmapDimension();
    if (!Create(cx, size.cy, ILC_COLOR24 | (crMask != CLR_NONE ? ILC_MASK : 0), 0, nGrow))
        return FALSE;
    return Add(&bitmap, crMask) >= 0;
}

BOOL CImageList::DeleteImageList()
{
    if (m_hImageList == nullptr)
        return FALSE;
    // The handle is cleared before anything else, so a second call, or the destructor after an
    // explicit delete, stops at the null test.
    const HIMAGELIST handle = m_hImageList;
    m_hImageList = nullptr;
    // A stand-in never owns its list.
    auto temporary = Temporaries().find(handle);
    if (temporary != Temporaries().end() && temporary->second.get() == this)
        return TRUE;
    Temporaries().erase(handle);
    // Otherwise AfxRememberedImageList would go on returning a handle with no list behind it.
    // erase returns the next iterator, which keeps the walk valid.
    for (auto it = Remembered().begin(); it != Remembered().end();)
        it = it->second == handle ? Remembered().erase(it) : std::next(it);
    // Frees the record and the wx list inside it; from here on Find gives null for this handle.
    Lists().erase(handle);
    return TRUE;
}

// Takes over a registered list, which this object's destructor will then delete. An object that
// already has a list refuses, so the old one is not lost.
BOOL CImageList::Attach(HIMAGELIST hImageList)
{
    if (m_hImageList != nullptr || Find(hImageList) == nullptr)
        return FALSE;
    m_hImageList = hImageList;
    return TRUE;
}

// The list stays registered after this. Whoever takes the handle has to attach it to an object
// again for it to be deleted.
HIMAGELIST CImageList::Detach()
{
    const HIMAGELIST handle = m_hImageList;
    m_hImageList = nullptr;
    return handle;
}

int CImageList::GetImageCount() const
{
    ImageListRecord* record = Find(m_hImageList);
    return record == nullptr ? 0 : record->list->GetImageCount();
}

// The rectangle gives the size only: it starts at (0, 0) for every image.
BOOL CImageList::GetImageInfo(int nImage, RECT* lpRect) const
{
    ImageListRecord* record = Find(m_hImageList);
    if (record == nullptr || lpRect == nullptr || nImage < 0 || nImage >= GetImageCount())
        return FALSE;
    *lpRect = {0, 0, record->width, record->height};
    return TRUE;
}

CSize CImageList::GetImageSize() const
{
    ImageListRecord* record = Find(m_hImageList);
    return record == nullptr ? CSize() : CSize(record->width, record->height);
}

// Cuts the bitmap into images of the list's width and appends them, with crMask transparent in
// each. The result is the index of the first new image, or -1 if there is no list or bitmap.
int CImageList::Add(CBitmap* pbmImage, COLORREF crMask)
{
    ImageListRecord* record = Find(m_hImageList);
    AfxGdiRecord* bitmap = pbmImage != nullptr ? AfxGdiOf(pbmImage->m_hObject) : nullptr;
    if (record == nullptr || bitmap == nullptr || !bitmap->bitmap.IsOk())
        return -1;
    const int first = record->list->GetImageCount();
    // Cut as images, then mask each: a masked bitmap's sub-bitmap at an odd offset reads past its mask's rows.
    const wxImage whole = bitmap->bitmap.ConvertToImage();
    // A strip 70 wide in a list of 16 gives 4 images, and the last 6 columns are ignored. A bitmap
    // narrower than one image still counts as one.
    const int count = std::max(whole.GetWidth() / record->width, 1);
    for (int i = 0; i < count; ++i)
    {
        wxBitmap image(record->width, record->height, 24);
        if (whole.GetWidth() >= (i + 1) * record->width && whole.GetHeight() >= record->height)
            image = Masked(wxBitmap(whole.GetSubImage(wxRect(i * record->width, 0, record->width, record->height))),
                           crMask);
        record->list->Add(image);
    }
    return first;
}

// Turns the mask bitmap into a mask colour: masked pixels are painted magenta, and the other Add
// then makes magenta transparent. Without a usable mask the images are added with no mask colour.
int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask)
{
    AfxGdiRecord* mask = pbmMask != nullptr ? AfxGdiOf(pbmMask->m_hObject) : nullptr;
    if (mask == nullptr || !mask->bitmap.IsOk())
        return Add(pbmImage, CLR_NONE);
    // A mask bitmap's white pixels are the transparent ones.
    AfxGdiRecord* image = pbmImage != nullptr ? AfxGdiOf(pbmImage->m_hObject) : nullptr;
    if (image == nullptr || !image->bitmap.IsOk())
        return -1;
    wxImage pixels = image->bitmap.ConvertToImage();
    const wxImage masks = mask->bitmap.ConvertToImage();
    pixels.SetMaskColour(255, 0, 255);
    // The two bitmaps may differ in size; only the part they share is masked.
    for (int y = 0; y < std::min(pixels.GetHeight(), masks.GetHeight()); ++y)
        for (int x = 0; x < std::min(pixels.GetWidth(), masks.GetWidth()); ++x)
            if (masks.GetRed(x, y) > 127)
                pixels.SetRGB(x, y, 255, 0, 255);
    CBitmap combined;
    // The 1 by 1 bitmap only provides a GDI record, whose bitmap is then replaced by the prepared
    // pixels, because the other Add takes a CBitmap.
    combined.CreateBitmap(1, 1, 1, 32, nullptr);
    AfxGdiOf(combined.m_hObject)->bitmap = wxBitmap(pixels);
    return Add(&combined, RGB(255, 0, 255));
}

BOOL CImageList::Replace(int nImage, CBitmap* pbmImage, CBitmap*)
{
    ImageListRecord* record = Find(m_hImageList);
    AfxGdiRecord* bitmap = pbmImage != nullptr ? AfxGdiOf(pbmImage->m_hObject) : nullptr;
    if (record == nullptr || bitmap == nullptr || nImage < 0 || nImage >= GetImageCount())
        return FALSE;
    return record->list->Replace(nImage, bitmap->bitmap) ? TRUE : FALSE;
}

BOOL CImageList::Remove(int nImage)
{
    ImageListRecord* record = Find(m_hImageList);
    if (record == nullptr)
        return FALSE;
    // A negative index empties the list, but the list and its handle remain.
    if (nImage < 0)
        return record->list->RemoveAll() ? TRUE : FALSE;
    return record->list->Remove(nImage) ? TRUE : FALSE;
}

// Only stores the colour; the images are not changed, and Draw fills with it later.
COLORREF CImageList::SetBkColor(COLORREF cr)
{
    ImageListRecord* record = Find(m_hImageList);
    if (record == nullptr)
        return CLR_NONE;
    const COLORREF previous = record->background;
    record->background = cr;
    return previous;
}

COLORREF CImageList::GetBkColor() const
{
    ImageListRecord* record = Find(m_hImageList);
    return record == nullptr ? CLR_NONE : record->background;
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle)
{
    ImageListRecord* record = Find(m_hImageList);
    if (record == nullptr || pDC == nullptr || pDC->WxDC() == nullptr || nImage < 0 || nImage >= GetImageCount())
        return FALSE;
    wxBitmap image = record->list->GetBitmap(nImage);
    if ((nStyle & ILD_BLEND50) != 0)
        image = Blended(image);
    // The fill has to come before the image, whose transparent pixels then show the background
    // colour. ILD_TRANSPARENT leaves the fill out.
    if (record->background != CLR_NONE && (nStyle & ILD_TRANSPARENT) == 0)
        pDC->FillSolidRect(pt.x, pt.y, record->width, record->height, record->background);
    pDC->WxDC()->DrawBitmap(image, pt.x, pt.y, true);
    return TRUE;
}

BOOL CImageList::BeginDrag(int nImage, CPoint ptHotSpot)
{
    ImageListRecord* record = Find(m_hImageList);
    if (record == nullptr || nImage < 0 || nImage >= GetImageCount())
        return FALSE;
    // Ends a drag still in progress. It must come before the image is set, because EndDrag resets
    // the whole state.
    EndDrag();
    DragState& drag = Drag();
    drag.image = record->list->GetBitmap(nImage);
    drag.hotSpot = ptHotSpot;
    return TRUE;
}

// Shows the drag image over a window, or anywhere on the screen when pWndLock is null. It needs an
// image from BeginDrag and fails without one.
BOOL CImageList::DragEnter(CWnd* pWndLock, CPoint point)
{
    DragState& drag = Drag();
    if (!drag.image.IsOk())
        return FALSE;
    drag.lock = pWndLock != nullptr ? pWndLock->m_hWnd : nullptr;
    drag.position = point;
    // The popup is made on the first entry and reused for later windows. Its size can stay fixed,
    // since a new image comes only through BeginDrag, which destroys the popup.
    if (drag.popup == nullptr)
    {
        drag.popup = new wxPopupWindow(wxTheApp->GetTopWindow(), wxBORDER_NONE);
        drag.popup->SetClientSize(drag.image.GetWidth(), drag.image.GetHeight());
        drag.popup->Bind(wxEVT_PAINT, [](wxPaintEvent&) {
            DragState& d = Drag();
            wxPaintDC dc(d.popup);
            dc.DrawBitmap(d.image, 0, 0, true);
        });
    }
    drag.shown = true;
    PlaceDrag();
    return TRUE;
}

// The point is relative to the window given to DragEnter, or to the screen if there was none.
BOOL CImageList::DragMove(CPoint pt)
{
    DragState& drag = Drag();
    if (drag.popup == nullptr)
        return FALSE;
    drag.position = pt;
    PlaceDrag();
    return TRUE;
}

// Hides the popup but keeps it and the image, so the next DragEnter can show them again.
BOOL CImageList::DragLeave(CWnd*)
{
    DragState& drag = Drag();
    drag.shown = false;
    PlaceDrag();
    return TRUE;
}

void CImageList::EndDrag()
{
    DragState& drag = Drag();
    // The state holds a plain pointer, so the popup has to be destroyed before the reset forgets
    // it.
    if (drag.popup != nullptr)
        drag.popup->Destroy();
    drag = DragState();
}

BOOL CImageList::DragShowNolock(BOOL bShow)
{
    DragState& drag = Drag();
    drag.shown = bShow != FALSE;
    PlaceDrag();
    return TRUE;
}

// In screen coordinates; empty when there is no popup or it is hidden.
CRect CImageList::GetDragRect()
{
    DragState& drag = Drag();
    if (drag.popup == nullptr || !drag.popup->IsShown())
        return CRect();
    const wxRect rect = drag.popup->GetScreenRect();
    return CRect(rect.x, rect.y, rect.x + rect.width, rect.y + rect.height);
}
