#pragma once
// The templates and messages of the Map menu's level dialogs and of File New's New Level dialog.

#include "mfc/Mfc.h"

// New Level.
inline constexpr UINT IDD_FILENEW = 139;
inline constexpr UINT IDC_MAPSIZE = 1015;
inline constexpr UINT IDC_CUSTOMSIZE = 1016;
inline constexpr UINT IDC_CUSTOMWIDTH = 1017;
inline constexpr UINT IDC_CUSTOMHEIGHT = 1018;
inline constexpr UINT IDC_TOPHEIGHT = 1021;
inline constexpr UINT IDC_BOTTOMHEIGHT = 1022;
inline constexpr UINT IDC_TOPTERRAINSET = 1274;
inline constexpr UINT IDC_TOPDEFAULTTILE = 1275;
inline constexpr UINT IDC_BOTTOMTERRAINSET = 1277;
inline constexpr UINT IDC_BOTTOMDEFAULTTILE = 1278;
inline constexpr UINT IDS_CUSTOMSIZE_TOOSMALL = 61261;
inline constexpr UINT IDS_CUSTOMSIZE_TOOLARGE = 61264;
inline constexpr UINT IDS_CUSTOMSIZE_NOTBY4 = 61239;

// Registers the templates and strings above with the window framework.
void RegisterLevelDialogResources();
