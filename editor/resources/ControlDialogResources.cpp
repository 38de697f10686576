/*
 * Describes four dialogs shared by the edit modes and draws the small picture strip that goes with
 * them. Each item table feeds a row of the dialog table, and the dialogs and the strip are
 * registered together as one resource set. The strip is not stored as data: its row in the bitmap
 * table names a drawing function, which fills a pixel buffer of the size given there.
 */
#include "editor/resources/ControlDialogResources.h"

#include "mfc/core/AfxConstants.h"
#include "mfc/window/AfxResources.h"

namespace
{
constexpr DWORD kControlDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kControlLabel = WS_VISIBLE | SS_LEFT;
constexpr DWORD kControlButton = WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kControlSlider = WS_VISIBLE | WS_TABSTOP | TBS_HORZ | TBS_NOTICKS;

// The label has an id of its own and not IDC_STATIC, so the dialog's code can find it and set the
// prompt.
const AfxDialogItem kEditTextItems[] = {
    {IDC_EDITTEXT_LABEL, u"STATIC", u"Static", kControlLabel, 0, 7, 7, 172, 8},
    {IDC_EDITTEXT_TEXT, u"EDIT", u"", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 7, 19, 172, 14},
    {IDOK, u"BUTTON", u"OK", kControlButton | WS_GROUP | BS_DEFPUSHBUTTON, 0, 68, 45, 50, 14},
};

const AfxDialogItem kOpenResourceItems[] = {
    {IDC_RESOURCETREE, u"SysTreeView32", u"",
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, 0, 7, 7,
     120, 198},
    {IDC_RESOURCELIST, u"LISTBOX", u"",
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0, 133, 7, 170,
     198},
    {IDC_CLEARRESOURCE, u"BUTTON", u"Clear Resource", kControlButton, 0, 7, 213, 70, 14},
    {IDOK, u"BUTTON", u"OK", kControlButton | WS_GROUP | BS_DEFPUSHBUTTON, 0, 199, 213, 50, 14},
    {IDCANCEL, u"BUTTON", u"Cancel", kControlButton, 0, 253, 213, 50, 14},
};

// SS_NOTIFY makes the colour field report clicks to its parent, which a plain static does not do.
const AfxDialogItem kPreviewItems[] = {
    {IDC_PREVIEWAREA, u"STATIC", u"", WS_VISIBLE | SS_ETCHEDFRAME, 0, 8, 7, 112, 83},
    {IDC_STATIC, u"BUTTON", u"Preview options", WS_VISIBLE | BS_GROUPBOX, 0, 4, 94, 120, 62},
    {IDC_STATIC, u"STATIC", u"Background color :", kControlLabel, 0, 10, 107, 64, 8},
    {IDC_PREVIEWBACKGROUND, u"STATIC", u"", WS_VISIBLE | SS_NOTIFY | WS_BORDER, 0, 78, 105, 38, 12},
    {IDC_STATIC, u"STATIC", u"Zoom", kControlLabel, 0, 10, 123, 24, 8},
    {IDC_PREVIEWZOOM, u"msctls_trackbar32", u"", kControlSlider, 0, 36, 121, 82, 14},
    {IDC_STATIC, u"STATIC", u"Tilt", kControlLabel, 0, 10, 139, 24, 8},
    {IDC_PREVIEWTILT, u"msctls_trackbar32", u"", kControlSlider, 0, 36, 137, 82, 14},
};

// Leaves out sorting and the selection mode, which the rows add as they need them.
constexpr DWORD kControlList = WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;

// The object list has no LBS_SORT, unlike its two neighbours, so its rows stay in the order they
// are added. Both object lists allow several selected rows; the joint list allows one. Exit comes
// first in the table, and so first in the tab order, although it sits at the bottom right.
const AfxDialogItem kJoinObjectItems[] = {
    {IDOK, u"BUTTON", u"Exit", kControlButton | WS_GROUP | BS_DEFPUSHBUTTON, 0, 423, 213, 50, 14},
    {IDC_STATIC, u"STATIC", u"Select the joint to attach to:", kControlLabel, 0, 7, 7, 140, 8},
    {IDC_JOINTLIST, u"LISTBOX", u"", kControlList | LBS_SORT, 0, 7, 18, 140, 188},
    {IDC_STATIC, u"STATIC", u"Select the object to attach to this joint:", kControlLabel, 0, 153, 7, 150, 8},
    {IDC_JOINOBJECTLIST, u"LISTBOX", u"", kControlList | LBS_EXTENDEDSEL, 0, 153, 18, 140, 188},
    {IDC_JOINADD, u"BUTTON", u"Add ->", kControlButton, 0, 299, 105, 40, 14},
    {IDC_STATIC, u"STATIC", u"Attached objects:", kControlLabel, 0, 345, 7, 128, 8},
    {IDC_ATTACHEDLIST, u"LISTBOX", u"", kControlList | LBS_SORT | LBS_EXTENDEDSEL, 0, 345, 18, 128, 188},
};

const AfxDialogResource kControlDialogs[] = {
    {IDD_EDITTEXT, u"Dialog", kControlDialogStyle, 0, 0, 0, 186, 69, u"MS Shell Dlg", 8, kEditTextItems},
    {IDD_OPENRESOURCE, u"Open Resource", kControlDialogStyle, 0, 0, 0, 310, 234, u"MS Sans Serif", 8,
     kOpenResourceItems},
    {IDD_PREVIEW, u"Dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW, 0, 0, 128, 161, u"MS Sans Serif", 8,
     kPreviewItems},
    {IDD_JOINOBJECT, u"Join Object", kControlDialogStyle, 0, 0, 0, 480, 234, u"MS Shell Dlg", 8, kJoinObjectItems},
};

// Fifteen pictures of 17 by 16 on white: image 0 an open folder (selected), image 1 a closed one, image 2 a patch
// of ground (the passability panel's region), image 8 a blue dot (a path's node); the others are left white.
void DrawResourceFolders(uint32_t* pixels, int width, int height)
{
    // Colours are 0xRRGGBB with blue in the low byte, as the blue dot's 0x2040FF shows.
    constexpr uint32_t kWhite = 0xFFFFFF;
    constexpr uint32_t kEdge = 0x806000;
    constexpr uint32_t kFace = 0xF0D060;
    constexpr uint32_t kOpenFace = 0xFFF0A0;
    for (int i = 0; i < width * height; ++i)
        pixels[i] = kWhite;
    for (int image = 0; image < 2; ++image)
    {
        const int left = image * 17;
        // Takes coordinates within one picture and drops those outside its 17 columns, so a folder
        // cannot spill into its neighbour. For image 1 in a strip 255 wide, (3, 3) lands at 3 *
        // 255 + 17 + 3 = 785.
        auto put = [&](int x, int y, uint32_t colour)
        {
            if (x >= 0 && x < 17 && y >= 0 && y < height)
                pixels[y * width + left + x] = colour;
        };
        // The tab, then the body.
        for (int x = 1; x <= 6; ++x)
            put(x, 3, kEdge);
        for (int y = 4; y <= 13; ++y)
            for (int x = 1; x <= 15; ++x)
            {
                const bool edge = y == 4 || y == 13 || x == 1 || x == 15;
                // The open folder is paler from row 8 down, which reads as its front flap.
                put(x, y, edge ? kEdge : (image == 0 && y >= 8 ? kOpenFace : kFace));
            }
        // Runs after the body, or the body would paint over this line, the flap's upper edge.
        if (image == 0)
            for (int x = 3; x <= 15; ++x)
                put(x, 8, kEdge);
    }
    constexpr uint32_t kGround = 0x40A040;
    constexpr uint32_t kGroundEdge = 0x206020;
    for (int y = 3; y <= 13; ++y)
        for (int x = 3; x <= 13; ++x)
            if (2 * 17 + x < width)
                pixels[y * width + 2 * 17 + x] = (y == 3 || y == 13 || x == 3 || x == 13) ? kGroundEdge : kGround;
    constexpr int kDotLeft = 8 * 17;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 17; ++x)
        {
            const int dx = x - 8;
            const int dy = y - 8;
            // Squared distances avoid a root: the dot has radius 4, since 4 * 4 = 16. At dx 3, dy
            // 0 the sum is 9 and the pixel is bright; at dx 3, dy 1 it is 10 and falls in the dark
            // rim; at dx 3, dy 3 it is 18 and stays white.
            if (dx * dx + dy * dy <= 16)
                pixels[y * width + kDotLeft + x] = dx * dx + dy * dy >= 10 ? 0x000080 : 0x2040FF;
        }
}

// The width has to stay a multiple of 17, the cell width the drawing function assumes, and reach
// past image 8, which ends at 9 * 17 = 153.
const AfxBitmapResource kControlBitmaps[] = {{IDB_RESOURCEFOLDERS, 15 * 17, 16, nullptr, DrawResourceFolders}};

const AfxResourceSet kControlDialogResources = {kControlDialogs, {}, {}, {}, kControlBitmaps};
} // namespace

void RegisterControlDialogResources()
{
    AfxRegisterResources(kControlDialogResources);
}
