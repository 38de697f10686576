#pragma once
// The control styles the mode panels' templates share, so that every panel draws its labels, buttons, trees and
// lists alike.

#include "mfc/core/AfxConstants.h"

inline constexpr DWORD kPanelLabel = WS_VISIBLE | SS_LEFT;
inline constexpr DWORD kPanelGroup = WS_VISIBLE | BS_GROUPBOX;
inline constexpr DWORD kPanelCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
inline constexpr DWORD kPanelButton = WS_VISIBLE | WS_TABSTOP;
inline constexpr DWORD kPanelPushRadio = WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON | BS_PUSHLIKE;
inline constexpr DWORD kPanelDropList = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
inline constexpr DWORD kPanelSortedDropList = kPanelDropList | CBS_SORT;
inline constexpr DWORD kPanelTree =
    WS_VISIBLE | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;
