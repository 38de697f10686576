/*
 * Constant tables describe a small test application, and one registration call hands them over as
 * a single set. The tables build from the bottom up: item rows first, then the menu, accelerator
 * and dialog records that refer to them, then the set that gathers everything. IDR_TESTFRAME is
 * the key that ties together the menu, the accelerators and the document string of one frame. The
 * bitmaps have no stored pixels; each names a function that paints its image.
 */
#include "TestResources.h"

namespace MfcTest
{
namespace
{
// The IDR_TESTFRAME string is a document string whose fields are found by counting newlines, so
// the empty second field must stay or the later ones shift. In the command strings the part before
// the newline is the status bar prompt and the part after it the tool tip.
const AfxStringResource kStrings[] = {
    {AFX_IDS_APP_TITLE, u"MfcTestApp"},
    {AFX_IDS_IDLEMESSAGE, u"Ready"},
    {IDR_TESTFRAME, u"Test Application\n\nTestDoc\nTest Files (*.tst)\n.tst\nTest.Document\nTest Document"},
    {IDS_PANE1, u"\tMODE: SELECT VERTS"},
    {IDS_PANE2, u"\tWater Depth: 888.88"},
    {IDS_PANE3, u"\tmmmmmmmmmm"},
    {ID_TEST_SHARED, u"Shared command\nShared"},
    {ID_TEST_DOCUMENT, u"Document command\nDocument"},
    {ID_TEST_GREY, u"Greyed command\nGrey"},
    {ID_TEST_CHECK, u"Checked command\nCheck"},
    {ID_TEST_FRAME, u"Frame command\nFrame"},
};

// The first number is the nesting depth: a popup row at 0 owns the rows at 1 that follow it, so
// order is structure. The text after a tab is only a label; the key itself comes from
// kAccelerators, as with Ctrl+T.
const AfxMenuItemResource kMenuItems[] = {
    {0, 0, u"&File", MF_POPUP},
    {1, ID_FILE_NEW, u"&New\tCtrl+N", 0},
    {1, ID_FILE_OPEN, u"&Open...\tCtrl+O", 0},
    {1, 0, nullptr, MF_SEPARATOR},
    {1, ID_FILE_MRU_FILE1, u"Recent File", MF_GRAYED},
    {1, 0, nullptr, MF_SEPARATOR},
    {1, ID_APP_EXIT, u"E&xit", 0},
    {0, 0, u"&Test", MF_POPUP},
    {1, ID_TEST_SHARED, u"&Shared\tCtrl+T", 0},
    {1, ID_TEST_DOCUMENT, u"&Document", 0},
    {1, ID_TEST_GREY, u"&Grey", 0},
    {1, ID_TEST_CHECK, u"&Check", 0},
    {1, ID_TEST_FRAME, u"&Frame", 0},
    {1, ID_TEST_TEXT, u"&Text", 0},
};

const AfxMenuResource kMenus[] = {{IDR_TESTFRAME, kMenuItems}};

// Rows with FVIRTKEY match a virtual key, while the backslash row matches the typed character.
// ID_TEST_ACCELERATED has no menu row and is reached by F4.
const ACCEL kAccelerators[] = {
    {FVIRTKEY | FCONTROL, 'T', ID_TEST_SHARED},
    {FVIRTKEY, VK_F4, ID_TEST_ACCELERATED},
    {FVIRTKEY | FCONTROL, 'N', ID_FILE_NEW},
    {0, '\\', ID_TEST_FRAME},
};

const AfxAcceleratorResource kAcceleratorTables[] = {{IDR_TESTFRAME, kAccelerators}};

// Three tool images of 16 by 15: red, green, blue squares.
void FillToolbar(uint32_t* pixels, int width, int height)
{
    const uint32_t colours[] = {0xC00000, 0x00A000, 0x0000C0};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Column 20 gives image 1, its column 4.
            const int image = x / 16;
            // Both sides of a seam are edge, so columns 15 and 16 form a dark line two pixels
            // wide.
            const bool edge = x % 16 == 0 || x % 16 == 15 || y == 0 || y == height - 1;
            pixels[y * width + x] = edge ? 0x404040 : colours[image % 3];
        }
}

void FillOddStrip(uint32_t* pixels, int width, int height)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // The white 3 by 3 corner repeats per image: x = 18, y = 1 gives 18 % 17 = 1, inside
            // the second image's corner.
            const bool corner = x % 17 < 3 && y < 3;
            pixels[y * width + x] = corner ? 0xFFFFFF : (x < 17 ? 0xC00000 : 0x0000C0);
        }
}

// The widths are whole numbers of images, 3 * 16 and 2 * 17, and must agree with the divisors in
// the fill functions.
const AfxBitmapResource kBitmaps[] = {{IDB_TOOLBAR, 48, 15, nullptr, FillToolbar},
                                      {IDB_ODDSTRIP, 34, 16, nullptr, FillOddStrip}};

const AfxDialogItem kPanelItems[] = {
    {IDC_STATIC, u"STATIC", u"Panel", WS_VISIBLE | SS_LEFT, 0, 7, 7, 80, 8},
    {IDC_PANEL_BUTTON, u"BUTTON", u"&Press", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 7, 20, 60, 14},
    {IDC_LIST, u"LISTBOX", nullptr, WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 0, 7, 40, 100, 60},
};

// Row order is also tab order and radio grouping. WS_GROUP on IDC_RADIO_A opens the group and
// WS_GROUP on IDC_LEVEL closes it, so a button placed between them joins the group.
const AfxDialogItem kDialogItems[] = {
    {IDC_STATIC, u"STATIC", u"Name:", WS_VISIBLE, 0, 7, 9, 30, 8},
    {IDC_NAME, u"EDIT", nullptr, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 40, 7, 100, 12},
    {IDC_STATIC, u"STATIC", u"Count:", WS_VISIBLE, 0, 7, 25, 30, 8},
    {IDC_COUNT, u"EDIT", nullptr, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0, 40, 23, 40, 12},
    {IDC_ENABLED, u"BUTTON", u"&Enabled", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 7, 40, 60, 10},
    {IDC_RADIO_A, u"BUTTON", u"A", WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 0, 7, 55, 30, 10},
    {IDC_RADIO_B, u"BUTTON", u"B", WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 40, 55, 30, 10},
    {IDC_RADIO_C, u"BUTTON", u"C", WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 73, 55, 30, 10},
    {IDC_LEVEL, TRACKBAR_CLASS, nullptr, WS_VISIBLE | WS_GROUP | WS_TABSTOP | TBS_AUTOTICKS, 0, 7, 70, 100, 15},
    {IDC_CHOICE, u"COMBOBOX", nullptr, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 7, 90, 100, 60},
    {IDOK, u"BUTTON", u"OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 60, 110, 40, 14},
    {IDCANCEL, u"BUTTON", u"Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 105, 110, 40, 14},
};

const AfxDialogResource kDialogs[] = {
    {IDD_TESTPANEL, nullptr, WS_CHILD, 0, 0, 0, 120, 110, u"MS Sans Serif", 8, kPanelItems},
    {IDD_TESTDIALOG, u"Test Dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 0, 0, 0, 150, 130,
     u"MS Sans Serif", 8, kDialogItems},
    {IDD_TESTPICTURE, u"Picture", WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW, 0, 0, 120, 90,
     u"MS Sans Serif", 8, {}},
};

const AfxResourceSet kResources = {kDialogs, kMenus, kAcceleratorTables, kStrings, kBitmaps};
} // namespace

void RegisterTestResources()
{
    // The flag lives as long as the process, so several tests can each ask for the resources.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    AfxRegisterResources(kResources);
}
} // namespace MfcTest
