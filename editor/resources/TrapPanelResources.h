/*
 * Gives the numbers that tie the trap panel's template to the code that creates the panel and
 * looks up its controls.
 */
#pragma once
// The template of the traps mode's panel.

#include "win32/Win32Types.h"

inline constexpr UINT IDD_TRAPVIEW = 425;
// Control numbers have to be unique only within one dialog: 1012 is also IDC_CLEARHISTORY, in
// another window.
inline constexpr UINT IDC_TRAP_CREATE = 1012;
inline constexpr UINT IDC_TRAP_TREE = 1554;
inline constexpr UINT IDC_TRAP_OBJECTS = 1620;
inline constexpr UINT IDC_TRAP_OBJECTMODE = 1781;
inline constexpr UINT IDC_TRAP_DISARM = 1851;
inline constexpr UINT IDC_TRAP_TRIGGER = 1852;
inline constexpr UINT IDC_TRAP_EFFECT = 1853;
inline constexpr UINT IDC_TRAP_TYPES = 1854;
inline constexpr UINT IDC_TRAP_POINTRADIUS = 1855;
inline constexpr UINT IDC_TRAP_BOUNDINGBOX = 1856;
inline constexpr UINT IDC_TRAP_LINKOBJECT = 1857;
inline constexpr UINT IDC_TRAP_POINTORIENTATION = 1858;

void RegisterTrapPanelResources();
