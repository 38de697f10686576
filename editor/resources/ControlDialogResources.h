#pragma once
// The templates of the dialogs and tool windows the edit modes' panels share: the edit-text dialog, the open
// resource dialog, the object and effect preview window and the join object dialog.

#include "win32/Win32Types.h"

// Edit text.
inline constexpr UINT IDD_EDITTEXT = 355;
inline constexpr UINT IDC_EDITTEXT_TEXT = 1689;
inline constexpr UINT IDC_EDITTEXT_LABEL = 1690;

// Open resource.
inline constexpr UINT IDD_OPENRESOURCE = 330;
inline constexpr UINT IDC_RESOURCETREE = 1464;
inline constexpr UINT IDC_RESOURCELIST = 1465;
inline constexpr UINT IDC_CLEARRESOURCE = 1012;
inline constexpr UINT IDB_RESOURCEFOLDERS = 192;

// Object and effect preview.
inline constexpr UINT IDD_PREVIEW = 343;
inline constexpr UINT IDC_PREVIEWAREA = 1655;
inline constexpr UINT IDC_PREVIEWBACKGROUND = 1656;
inline constexpr UINT IDC_PREVIEWZOOM = 1657;
inline constexpr UINT IDC_PREVIEWTILT = 1658;

// Join object.
inline constexpr UINT IDD_JOINOBJECT = 371;
inline constexpr UINT IDC_JOINTLIST = 1687;
inline constexpr UINT IDC_JOINOBJECTLIST = 1686;
inline constexpr UINT IDC_JOINADD = 1012;
inline constexpr UINT IDC_ATTACHEDLIST = 1728;

void RegisterControlDialogResources();
