/*
 * Fixes the numbers by which the lighting panel, the shadow dialog, their controls and one menu
 * command are known to both the templates and the code that reads the controls. A control id has
 * to be unique only within its own dialog, since lookups start from a dialog window. The two
 * dialogs do share numbers, so a control must be fetched from the right parent. The registering
 * function is declared here beside the ids it serves.
 */
#pragma once
// The templates of the Lights mode: its panel in the splitter's left pane and the terrain shadow dialog.

#include "win32/Win32Types.h"

// The lighting panel.
inline constexpr UINT IDD_LIGHTVIEW = 346;
inline constexpr UINT IDC_LIGHT_TERRAINLAYERS = 1305;
inline constexpr UINT IDC_LIGHT_SUNCOLOR = 1743;
inline constexpr UINT IDC_LIGHT_SUNINTENSITY = 1696;
inline constexpr UINT IDC_LIGHT_SUNPITCH = 1013;
inline constexpr UINT IDC_LIGHT_SUNHEADING = 1872;
inline constexpr UINT IDC_LIGHT_PITCHVALUE = 1715;
inline constexpr UINT IDC_LIGHT_AMBIENTCOLOR = 1741;
inline constexpr UINT IDC_LIGHT_AMBIENTINTENSITY = 1694;
inline constexpr UINT IDC_LIGHT_RIMCOLOR = 1744;
inline constexpr UINT IDC_LIGHT_RIMINTENSITY = 1695;
inline constexpr UINT IDC_LIGHT_SHADOWCOLOR = 1745;
inline constexpr UINT IDC_LIGHT_SHADOWALPHA = 1697;
inline constexpr UINT IDC_LIGHT_INITIALTIME = 1671;
inline constexpr UINT IDC_LIGHT_INITIALTIMEVALUE = 1670;
inline constexpr UINT IDC_LIGHT_SHADOWLENGTH = 1673;
inline constexpr UINT IDC_LIGHT_SHADOWLENGTHVALUE = 1672;
inline constexpr UINT IDC_LIGHT_POINTLIGHTS = 1674;
inline constexpr UINT IDC_LIGHT_DIFFUSECOLOR = 1742;
inline constexpr UINT IDC_LIGHT_INTENSITY = 1675;
inline constexpr UINT IDC_LIGHT_RADIUS = 1677;
inline constexpr UINT IDC_LIGHT_CONSTANT = 1678;
inline constexpr UINT IDC_LIGHT_LINEAR = 1679;
inline constexpr UINT IDC_LIGHT_QUADRATIC = 1680;
inline constexpr UINT IDC_LIGHT_AUTOSIZE = 1873;
inline constexpr UINT IDC_LIGHT_SHOWCOLLIDINGOBJECTS = 1260;
inline constexpr UINT IDC_LIGHT_SHOWCOLLIDINGLIGHTS = 1792;
inline constexpr UINT IDC_LIGHT_PRESETS = 1687;
inline constexpr UINT IDC_LIGHT_DELETEPRESET = 1688;
inline constexpr UINT IDC_LIGHT_ADDPRESET = 1012;
inline constexpr UINT IDC_LIGHT_SAVEPRESET = 1689;
inline constexpr UINT IDC_LIGHT_RESETSETTINGS = 1698;

// Map > Calculate shadows and its dialog.
inline constexpr UINT ID_CALCULATE_SHADOWS = 361;
// This dialog's control ids overlap the panel's: 1012 is also IDC_LIGHT_ADDPRESET, and 1694 is
// also IDC_LIGHT_AMBIENTINTENSITY. A handler that gets a bare id must know which window sent it.
inline constexpr UINT IDD_SHADOWPROPERTIES = 362;
inline constexpr UINT IDC_SHADOW_STARTCALCULATION = 1012;
inline constexpr UINT IDC_SHADOW_COLOR = 1708;
inline constexpr UINT IDC_SHADOW_SMOOTHINGLEVEL = 1694;
inline constexpr UINT IDC_SHADOW_SMOOTHINGSPIN = 1709;

void RegisterLightDialogResources();
