#include "editor/resources/LevelDialogResources.h"

namespace
{
constexpr DWORD kLevelDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
constexpr DWORD kDropList = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
constexpr DWORD kSortedDropList = kDropList | CBS_SORT;
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;
constexpr DWORD kGroup = WS_VISIBLE | BS_GROUPBOX;

const AfxDialogItem kFileNewItems[] = {
    {IDC_STATIC, u"BUTTON", u"Top Layer", kGroup, 0, 7, 7, 155, 72},
    {IDC_STATIC, u"STATIC", u"Texture Set", kLabel, 0, 14, 21, 44, 8},
    {IDC_TOPTERRAINSET, u"COMBOBOX", u"", kSortedDropList, 0, 60, 19, 95, 100},
    {IDC_STATIC, u"STATIC", u"Default Tile", kLabel, 0, 14, 39, 44, 8},
    {IDC_TOPDEFAULTTILE, u"COMBOBOX", u"", kSortedDropList, 0, 60, 37, 95, 100},
    {IDC_STATIC, u"STATIC", u"Height", kLabel, 0, 14, 57, 44, 8},
    {IDC_TOPHEIGHT, u"EDIT", u"", kEdit, 0, 60, 55, 30, 13},
    {IDC_STATIC, u"STATIC", u"( 0 to 50 )", kLabel, 0, 95, 57, 60, 8},
    {IDC_STATIC, u"BUTTON", u"Bottom Layer", kGroup, 0, 169, 7, 155, 72},
    {IDC_STATIC, u"STATIC", u"Texture Set", kLabel, 0, 176, 21, 44, 8},
    {IDC_BOTTOMTERRAINSET, u"COMBOBOX", u"", kSortedDropList, 0, 222, 19, 95, 100},
    {IDC_STATIC, u"STATIC", u"Default Tile", kLabel, 0, 176, 39, 44, 8},
    {IDC_BOTTOMDEFAULTTILE, u"COMBOBOX", u"", kSortedDropList, 0, 222, 37, 95, 100},
    {IDC_STATIC, u"STATIC", u"Height", kLabel, 0, 176, 57, 44, 8},
    {IDC_BOTTOMHEIGHT, u"EDIT", u"", kEdit, 0, 222, 55, 30, 13},
    {IDC_STATIC, u"STATIC", u"( -60 to -10 )", kLabel, 0, 257, 57, 62, 8},
    {IDC_STATIC, u"STATIC", u"Map Size", kLabel, 0, 7, 90, 40, 8},
    {IDC_MAPSIZE, u"COMBOBOX", u"", kDropList, 0, 50, 88, 130, 80},
    {IDC_CUSTOMSIZE, u"BUTTON", u"Custom Size", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 7, 108, 60, 10},
    {IDC_STATIC, u"STATIC", u"( Units are in Meters )", kLabel, 0, 70, 109, 100, 8},
    {IDC_STATIC, u"STATIC", u"W:", kLabel, 0, 7, 129, 12, 8},
    {IDC_CUSTOMWIDTH, u"EDIT", u"", kEdit | ES_NUMBER, 0, 20, 127, 40, 13},
    {IDC_STATIC, u"STATIC", u"H:", kLabel, 0, 70, 129, 12, 8},
    {IDC_CUSTOMHEIGHT, u"EDIT", u"", kEdit | ES_NUMBER, 0, 83, 127, 40, 13},
    {IDOK, u"BUTTON", u"OK", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 274, 112, 50, 14},
    {IDCANCEL, u"BUTTON", u"Cancel", WS_VISIBLE | WS_TABSTOP, 0, 274, 131, 50, 14},
};

const AfxDialogResource kLevelDialogs[] = {
    {IDD_FILENEW, u"New Level", kLevelDialogStyle, 0, 0, 0, 331, 153, u"MS Sans Serif", 8, kFileNewItems},
};

const AfxStringResource kLevelDialogStrings[] = {
    {IDS_CUSTOMSIZE_TOOSMALL, u"Custom values must be at least 100 in each dimension."},
    {IDS_CUSTOMSIZE_TOOLARGE, u"Custom values must be no more than 512 in each dimension"},
    {IDS_CUSTOMSIZE_NOTBY4, u"Custom values must be divisble by 4."},
};

const AfxResourceSet kLevelDialogResources = {kLevelDialogs, {}, {}, kLevelDialogStrings, {}};
} // namespace

void RegisterLevelDialogResources()
{
    AfxRegisterResources(kLevelDialogResources);
}
