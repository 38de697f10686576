/*
 * Builds the passability panel, the roadblock group dialog, a confirmation text and three button
 * pictures, and registers them as one set. The pictures are not stored as images: each bitmap
 * entry names a drawing function that fills a pixel buffer. Those functions share one helper that
 * paints the rim and asks a small lambda for the colour of each inner pixel.
 */
#include "editor/resources/PassabilityPanelResources.h"

#include "mfc/core/AfxConstants.h"
#include "mfc/window/AfxResources.h"

namespace
{
constexpr DWORD kPassabilityLabel = WS_VISIBLE | SS_LEFT;
constexpr DWORD kPassabilityCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
// No button type is given, and the zero type is BS_PUSHBUTTON, so this is a plain push button.
constexpr DWORD kPassabilityButton = WS_VISIBLE | WS_TABSTOP;
// The three paint buttons are one radio group, across both group boxes.
constexpr DWORD kPaintButton = WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON | BS_PUSHLIKE | BS_BITMAP;

// WS_GROUP on the first paint button opens the radio group, and WS_GROUP on the Display Roadblocks
// check box closes it, so the three paint buttons must stay between the two in this table. With
// BS_BITMAP the button shows its picture rather than its caption. The slope lines have ids of
// their own, unlike the fixed labels, so their text can be replaced at run time. The category list
// is unsorted and keeps the order in which it is filled.
const AfxDialogItem kPathDataItems[] = {
    {IDC_STATIC, u"STATIC", u"Passability Panel", kPassabilityLabel, 0, 35, 7, 60, 8},
    {IDC_STATIC, u"BUTTON", u"Passability", WS_VISIBLE | BS_GROUPBOX, 0, 7, 20, 114, 176},
    {IDC_DISPLAYUSERPASSABILITY, u"BUTTON", u"Display User Passability", kPassabilityCheck, 0, 14, 32, 100, 10},
    {IDC_PATHINGCATEGORY, u"COMBOBOX", u"", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 14, 46, 100,
     100},
    {IDC_PAINTIMPASSABILITY, u"BUTTON", u"PAINTIMPASSABILITY", kPaintButton | WS_GROUP, 0, 20, 64, 28, 26},
    {IDC_PAINTPASSABILITY, u"BUTTON", u"PAINTPASSABILITY", kPaintButton, 0, 66, 64, 28, 26},
    {IDC_CLEARUSERIMPASSABILITY, u"BUTTON", u"Clear User Impassability", kPassabilityButton, 0, 14, 98, 100, 14},
    {IDC_CLEARUSERPASSABILITY, u"BUTTON", u"Clear User Passability", kPassabilityButton, 0, 14, 116, 100, 14},
    {IDC_WALKABLESLOPE, u"STATIC", u"Walkable Slope <= 30 degrees", kPassabilityLabel, 0, 14, 140, 100, 8},
    {IDC_BUILDABLESLOPE, u"STATIC", u"Buildable Slope <= 10 degrees", kPassabilityLabel, 0, 14, 152, 100, 8},
    {IDC_ROADBLOCKSGROUP, u"BUTTON", u"Roadblocks", WS_VISIBLE | BS_GROUPBOX, 0, 7, 202, 114, 256},
    {IDC_PAINTROADBLOCKS, u"BUTTON", u"PAINTROADBLOCKS", kPaintButton, 0, 14, 214, 28, 26},
    {IDC_DISPLAYROADBLOCKS, u"BUTTON", u"Display Roadblocks", kPassabilityCheck | WS_GROUP, 0, 48, 222, 70, 10},
    {IDC_REGIONTREE, u"SysTreeView32", u"",
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, 0, 14,
     246, 100, 168},
    {IDC_GENERATEREGIONS, u"BUTTON", u"Generate Regions", kPassabilityButton, 0, 14, 420, 100, 14},
    {IDC_CLEARALLROADBLOCKS, u"BUTTON", u"Clear All Roadblocks", kPassabilityButton, 0, 14, 438, 100, 14},
};

// BS_DEFPUSHBUTTON makes Enter act as OK. The edit box has no ES_NUMBER style, so it accepts
// characters other than digits.
const AfxDialogItem kRoadblockRegionPropsItems[] = {
    {IDC_STATIC, u"STATIC", u"Roadblock Region Group ID", kPassabilityLabel, 0, 7, 9, 92, 8},
    {IDC_ROADBLOCKGROUPID, u"EDIT", u"", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 102, 7, 40, 14},
    {IDOK, u"BUTTON", u"OK", kPassabilityButton | WS_GROUP | BS_DEFPUSHBUTTON, 0, 26, 30, 50, 14},
    {IDCANCEL, u"BUTTON", u"Cancel", kPassabilityButton, 0, 82, 30, 50, 14},
};

// The panel is a child without a caption, while the group dialog is a popup with a title bar and a
// modal frame.
const AfxDialogResource kPassabilityDialogs[] = {
    {IDD_PATHDATAVIEW, nullptr, WS_CHILD, 0, 0, 0, 128, 465, u"MS Sans Serif", 8, kPathDataItems},
    {IDD_ROADBLOCKREGIONPROPS, u"Roadblock Region Props", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0,
     150, 51, u"MS Sans Serif", 8, kRoadblockRegionPropsItems},
};

const AfxStringResource kPassabilityStrings[] = {
    {IDS_CLEAR_ALL_ROADBLOCKS, u"Are you sure you want to clear all roadblocks?"},
};

// A 36 by 36 button face: grey with a dark rim, and the tool's mark drawn by the given function.
template <typename Mark> void DrawPaintButton(uint32_t* pixels, int width, int height, Mark mark)
{
    // Writes the buffer row by row with no padding between rows, so it must hold width * height
    // pixels.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // The rim is two pixels thick: at a width of 36 it covers columns 0, 1, 34 and 35, and
            // the same rows. The mark is not asked about these pixels, so it cannot paint over the
            // rim.
            const bool rim = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
            pixels[y * width + x] = rim ? 0x505050 : mark(x, y);
        }
}

// A red cross: the ground made impassable.
void DrawPaintImpassability(uint32_t* pixels, int width, int height)
{
    DrawPaintButton(pixels, width, height,
                    [](int x, int y)
                    {
                        // Two diagonal bands, each five pixels wide along a row. The falling one
                        // centres on x = y, the rising one on x + y = 35, the other diagonal of a
                        // 36 pixel square. So (10, 10) and (10, 25) are on the cross, and (10, 18)
                        // is on neither.
                        const bool cross = (x - y >= -2 && x - y <= 2) || (x + y >= 33 && x + y <= 37);
                        // Cuts the arms off at 7 to 28 both ways, which leaves a grey margin: (5,
                        // 5) is on the diagonal but stays grey.
                        return cross && x > 6 && x < 29 && y > 6 && y < 29 ? 0xD02020u : 0xC0C0C0u;
                    });
}

// A green disc: the ground forced passable.
void DrawPaintPassability(uint32_t* pixels, int width, int height)
{
    DrawPaintButton(pixels, width, height,
                    [](int x, int y)
                    {
                        const int dx = x - 18;
                        const int dy = y - 18;
                        // Compares squares, so no root is needed, for a radius of 10. At (26, 24)
                        // the sum is 64 + 36 = 100, still green; at (27, 24) it is 117, grey.
                        return dx * dx + dy * dy <= 100 ? 0x20A020u : 0xC0C0C0u;
                    });
}

// A striped barrier: a roadblock.
void DrawPaintRoadblocks(uint32_t* pixels, int width, int height)
{
    DrawPaintButton(pixels, width, height,
                    [](int x, int y)
                    {
                        // The board fills columns 5 to 30 and rows 13 to 22. Outside it, two posts
                        // one pixel wide run from row 23 to row 30 at columns 8 and 27; the rest
                        // is background.
                        if (y < 13 || y > 22 || x < 5 || x > 30)
                            return (x == 8 || x == 27) && y > 22 && y < 31 ? 0x404040u : 0xC0C0C0u;
                        // The sum x + y makes the stripes slant, and the division makes them four
                        // pixels wide. In row 13, column 5 gives 18 / 4 = 4, orange, and column 7
                        // gives 20 / 4 = 5, pale.
                        return ((x + y) / 4) % 2 == 0 ? 0xE08020u : 0xF0F0F0u;
                    });
}

// The rim follows the size given here, but the marks use fixed coordinates meant for 36 by 36, so
// a new size needs new numbers in the lambdas too.
const AfxBitmapResource kPassabilityBitmaps[] = {
    {IDB_PAINTIMPASSABILITYU, 36, 36, nullptr, DrawPaintImpassability},
    {IDB_PAINTPASSABILITYU, 36, 36, nullptr, DrawPaintPassability},
    {IDB_PAINTROADBLOCKSU, 36, 36, nullptr, DrawPaintRoadblocks},
};

const AfxResourceSet kPassabilityResources = {kPassabilityDialogs, {}, {}, kPassabilityStrings, kPassabilityBitmaps};
} // namespace

void RegisterPassabilityPanelResources()
{
    AfxRegisterResources(kPassabilityResources);
}
