// Static controls draw themselves: text, frames, rectangles, etched lines and bitmaps.

#include "mfc/controls/AfxControls.h"
#include "mfc/controls/CButton.h"
#include "mfc/controls/CStatic.h"
#include "mfc/gdi/AfxGdi.h"
#include "mfc/gdi/CDC.h"
#include "mfc/window/AfxUser32.h"

#include <wx/dc.h>
#include <wx/window.h>

// CStatic only sends messages. The state and the drawing live in AfxStatic, the behaviour object
// AfxMakeStatic returns.
IMPLEMENT_DYNAMIC(CStatic, CWnd)

namespace
{
// Holds the state of one static. CreateNative settles whether it is owner drawn, DefProc changes
// the text or image and asks for a refresh, and Paint redraws the whole client area from the
// current state.
class AfxStatic : public AfxDrawnControl
{
public:
    std::unique_ptr<CWnd> MakeDefaultObject() override { return std::make_unique<CStatic>(); }
    UINT OwnerDrawType() const override { return m_OwnerDraw ? ODT_STATIC : 0; }

    wxWindow* CreateNative(AfxWindowRecord& record, wxWindow* parent, const CREATESTRUCT& cs) override
    {
        // The type is a number in the low style bits, not a set of flags, so it is masked and
        // compared whole. SS_BITMAP (0x0E) shares bits with SS_OWNERDRAW (0x0D), and a plain bit
        // test would mix them up. The answer is kept from creation on; later style changes don't
        // alter it.
        m_OwnerDraw = (static_cast<DWORD>(cs.style) & SS_TYPEMASK) == SS_OWNERDRAW;
        return AfxDrawnControl::CreateNative(record, parent, cs);
    }

    bool DefProc(AfxWindowRecord& record, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override
    {
        switch (message)
        {
        case WM_SETTEXT:
            // A null pointer clears the text.
            record.text = lParam != 0 ? reinterpret_cast<LPCTSTR>(lParam) : u"";
            record.native->Refresh(true);
            result = TRUE;
            return true;
        case STM_SETIMAGE:
            // The sender gets the previous handle back. Neither the old nor the new bitmap is
            // deleted here, so ownership stays with the callers.
            result = reinterpret_cast<LRESULT>(m_Image);
            m_Image = reinterpret_cast<HBITMAP>(lParam);
            record.native->Refresh(true);
            return true;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // Without SS_NOTIFY the click is still consumed, but the parent hears nothing.
            if ((record.style & SS_NOTIFY) != 0)
                AfxNotifyParent(record, message == WM_LBUTTONDOWN ? STN_CLICKED : STN_DBLCLK);
            result = 0;
            return true;
        case WM_GETDLGCODE:
            result = 0;
            return true;
        default:
            return AfxDrawnControl::DefProc(record, message, wParam, lParam, result);
        }
    }

protected:
    void Paint(AfxWindowRecord& record, CDC& dc) override
    {
        CRect client;
        ::GetClientRect(record.handle, &client);
        const DWORD type = record.style & SS_TYPEMASK;
        if (m_OwnerDraw)
        {
            // The parent does all the drawing, on this paint's DC. The early return leaves out the
            // background and the sunken edge too, so the handler must fill the whole rectangle.
            DRAWITEMSTRUCT item = {ODT_STATIC, record.id, 0, ODA_DRAWENTIRE, 0, record.handle, dc.m_hDC, client, 0};
            ::SendMessage(record.parent, WM_DRAWITEM, record.id, reinterpret_cast<LPARAM>(&item));
            return;
        }
        // Frames, etched lines, bitmaps and transparent text leave pixels uncovered, so the face
        // colour goes down first.
        dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
        switch (type)
        {
        case SS_BLACKRECT:
            dc.FillSolidRect(&client, ::GetSysColor(COLOR_WINDOWFRAME));
            break;
        case SS_GRAYRECT:
            dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNSHADOW));
            break;
        case SS_WHITERECT:
            dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNHIGHLIGHT));
            break;
        case SS_BLACKFRAME:
            dc.Draw3dRect(&client, RGB(0, 0, 0), RGB(0, 0, 0));
            break;
        case SS_GRAYFRAME:
            dc.Draw3dRect(&client, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNSHADOW));
            break;
        case SS_WHITEFRAME:
            dc.Draw3dRect(&client, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNHIGHLIGHT));
            break;
        case SS_ETCHEDFRAME:
            dc.Draw3dRect(&client, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
            break;
        case SS_ETCHEDHORZ:
            // With a height of 2 the upper edge is the shadow row and the lower edge the highlight
            // row, which together read as one engraved line.
            dc.Draw3dRect(client.left, client.top, client.Width(), 2, ::GetSysColor(COLOR_BTNSHADOW),
                          ::GetSysColor(COLOR_BTNHIGHLIGHT));
            break;
        case SS_ETCHEDVERT:
            dc.Draw3dRect(client.left, client.top, 2, client.Height(), ::GetSysColor(COLOR_BTNSHADOW),
                          ::GetSysColor(COLOR_BTNHIGHLIGHT));
            break;
        case SS_BITMAP:
        case SS_ICON:
            // With no usable bitmap only the background shows. The image is drawn at its own size
            // from the top left corner, without a mask.
            if (AfxGdiRecord* image = AfxGdiOf(m_Image); image != nullptr && image->bitmap.IsOk())
                dc.WxDC()->DrawBitmap(image->bitmap, 0, 0, false);
            break;
        default:
        {
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextColor(::GetSysColor(record.native->IsThisEnabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
            UINT format = DT_WORDBREAK | DT_EXPANDTABS;
            if (type == SS_CENTER)
                format |= DT_CENTER;
            else if (type == SS_RIGHT)
                format |= DT_RIGHT;
            if ((record.style & SS_NOPREFIX) != 0)
                format |= DT_NOPREFIX;
            // DT_VCENTER works only together with DT_SINGLELINE, so word breaking has to be
            // dropped for centred text.
            if ((record.style & SS_CENTERIMAGE) != 0)
                format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
            dc.DrawText(record.text.c_str(), static_cast<int>(record.text.size()), &client, format);
            break;
        }
        }
        // Drawn last, because the fills above would cover the edge.
        if ((record.style & SS_SUNKEN) != 0)
            dc.Draw3dRect(&client, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    }

private:
    bool m_OwnerDraw = false;
    HBITMAP m_Image = nullptr;
};
} // namespace

std::unique_ptr<AfxWindowBehaviour> AfxMakeStatic(DWORD)
{
    return std::make_unique<AfxStatic>();
}

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::CreateEx(0, u"STATIC", lpszText, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

HBITMAP CStatic::SetBitmap(HBITMAP hBitmap)
{
    return reinterpret_cast<HBITMAP>(::SendMessage(m_hWnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
}

HBITMAP CStatic::GetBitmap() const
{
    // The handle is read by swapping in null, which returns the current image, and then putting
    // that image back. Both messages make the control refresh.
    const HBITMAP image = reinterpret_cast<HBITMAP>(::SendMessage(m_hWnd, STM_SETIMAGE, IMAGE_BITMAP, 0));
    ::SendMessage(m_hWnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(image));
    return image;
}

BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The WM_DRAWITEM that Paint sends to the parent comes back here when the parent reflects it,
    // so a derived class can draw itself in DrawItem.
    if (message == WM_DRAWITEM)
    {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
