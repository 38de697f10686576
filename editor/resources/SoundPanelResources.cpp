/*
 * Lays out the sound panel as constant data and registers it. The control table feeds the dialog
 * entry, the dialog entry feeds the resource set, and RegisterSoundPanelResources passes that set
 * on. The last four numbers of a control are its left, top, width and height in dialog units.
 */
#include "editor/resources/SoundPanelResources.h"

#include "editor/resources/PanelStyles.h"

#include "mfc/core/AfxConstants.h"
#include "mfc/window/AfxResources.h"

namespace
{
// LBS_SORT orders entries by text, so an entry's index does not tell when it was added.
// LBS_NOINTEGRALHEIGHT keeps the exact height instead of trimming it to whole rows.
constexpr DWORD kSoundList =
    WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
constexpr DWORD kSoundSlider = WS_VISIBLE | WS_TABSTOP | TBS_HORZ | TBS_NOTICKS;

// Table order is also tab order. The world list adds LBS_EXTENDEDSEL for selecting several sounds;
// the ambient list takes one at a time.
const AfxDialogItem kSoundPanelItems[] = {
    {IDC_STATIC, u"STATIC", u"Sound Panel", kPanelLabel, 0, 43, 7, 42, 8},
    {IDC_STATIC, u"STATIC", u"Available sounds", kPanelLabel, 0, 10, 21, 60, 8},
    {IDC_SOUND_AVAILABLE, u"LISTBOX", u"", kSoundList, 0, 7, 31, 114, 100},
    {IDC_SOUND_PLAY, u"BUTTON", u"Play", kPanelButton, 0, 7, 135, 30, 14},
    {IDC_SOUND_ADDAMBIENT, u"BUTTON", u"Add As Ambient Sound", kPanelButton, 0, 41, 135, 80, 14},
    {IDC_STATIC, u"STATIC", u"World sounds", kPanelLabel, 0, 10, 157, 50, 8},
    {IDC_SOUND_WORLD, u"LISTBOX", u"", kSoundList | LBS_EXTENDEDSEL | LBS_WANTKEYBOARDINPUT, 0, 7, 167, 114, 100},
    {IDC_SOUND_MUTEWORLD, u"BUTTON", u"Mute world sounds", kPanelCheck, 0, 10, 271, 100, 10},
    {IDC_STATIC, u"BUTTON", u"Selected World Sound Settings", kPanelGroup, 0, 7, 286, 114, 62},
    {IDC_STATIC, u"STATIC", u"Minimum Distance", kPanelLabel, 0, 13, 298, 60, 8},
    {IDC_SOUND_MINIMUMDISTANCE, u"msctls_trackbar32", u"", kSoundSlider, 0, 11, 307, 106, 12},
    {IDC_STATIC, u"STATIC", u"Volume", kPanelLabel, 0, 13, 322, 30, 8},
    {IDC_SOUND_VOLUME, u"msctls_trackbar32", u"", kSoundSlider, 0, 11, 331, 106, 12},
    {IDC_STATIC, u"STATIC", u"Ambient sounds", kPanelLabel, 0, 10, 354, 55, 8},
    {IDC_SOUND_AMBIENT, u"LISTBOX", u"", kSoundList | LBS_WANTKEYBOARDINPUT, 0, 7, 364, 114, 66},
    {IDC_SOUND_MUTEAMBIENT, u"BUTTON", u"Mute ambient sounds", kPanelCheck, 0, 10, 434, 100, 10},
};

// The height of 450 must hold the lowest control, which ends at 434 + 10 = 444.
const AfxDialogResource kSoundPanels[] = {
    {IDD_SOUNDVIEW, u"Sound Panel", WS_CHILD, 0, 0, 0, 128, 450, u"MS Shell Dlg", 8, kSoundPanelItems},
};

const AfxResourceSet kSoundPanelResources = {kSoundPanels, {}, {}, {}, {}};
} // namespace

void RegisterSoundPanelResources()
{
    AfxRegisterResources(kSoundPanelResources);
}
