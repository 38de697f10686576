/*
 * Turns a dialog template into child windows. The template's font comes first, because its size
 * fixes how dialog units become pixels; then each item is placed, created and given that font.
 */
#include "mfc/dialogs/AfxDialogTemplate.h"

#include "mfc/gdi/CGdiObject.h"
#include "mfc/window/AfxUser32.h"
#include "mfc/window/AfxWindowRecord.h"

#include <map>
#include <memory>
#include <string>

HFONT AfxDialogFont(const AfxDialogResource& resource)
{
    // Holds the fonts until the program ends, so the handles given to controls stay valid after a
    // dialog closes.
    static std::map<std::pair<std::u16string, WORD>, std::unique_ptr<CFont>> fonts;
    const std::u16string face = resource.fontName != nullptr ? resource.fontName : u"";
    auto& font = fonts[{face, resource.pointSize}];
    if (font == nullptr)
    {
        // CreatePointFont takes tenths of a point, hence the factor of 10 below: size 8 is passed
        // as 80.
        font = std::make_unique<CFont>();
        // Template faces of the original desktop are not installed here; the desktop's face at the template's
        // size keeps the layout close to the template's.
        if (resource.pointSize == 0)
            font->Attach(GetStockObject(DEFAULT_GUI_FONT));
        else
            font->CreatePointFont(resource.pointSize * 10, nullptr);
    }
    return static_cast<HFONT>(font->m_hObject);
}

RECT AfxDialogPixels(const AfxDialogResource& resource, short x, short y, short cx, short cy)
{
    const SIZE units = AfxDialogBaseUnits(AfxDialogFont(resource));
    // The far edges are converted from x + cx, so neighbouring items meet without rounding gaps.
    // With a base width of 7, x 1 and cx 1 give 1 and 3, a width of 2, where 1 * 7 / 4 alone would
    // give 1.
    return {x * units.cx / 4, y * units.cy / 8, (x + cx) * units.cx / 4, (y + cy) * units.cy / 8};
}

bool AfxCreateDialogItems(HWND dialog, const AfxDialogResource& resource)
{
    const HFONT font = AfxDialogFont(resource);
    for (const AfxDialogItem& item : resource.items)
    {
        const RECT rect = AfxDialogPixels(resource, item.x, item.y, item.cx, item.cy);
        CREATESTRUCT cs = {};
        cs.style = static_cast<LONG>(item.style | WS_CHILD);
        cs.dwExStyle = item.exStyle;
        cs.lpszClass = item.className;
        cs.lpszName = item.text;
        cs.x = rect.left;
        cs.y = rect.top;
        cs.cx = rect.right - rect.left;
        cs.cy = rect.bottom - rect.top;
        cs.hwndParent = dialog;
        // A child window passes its id in the menu field. It is cut to 16 bits, so -1 becomes
        // 65535.
        cs.hMenu = reinterpret_cast<HMENU>(static_cast<uintptr_t>(static_cast<UINT>(item.id) & 0xFFFF));
        const HWND control = AfxCreateWindow(nullptr, AfxBehaviourForClass(item.className, item.style), cs);
        if (control == nullptr)
            return false;
        ::SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    return true;
}
