/*
 * Ids by which other code finds the panel and its controls, with the call that registers the
 * template.
 */
#pragma once
// The template of the sounds mode's panel.

#include "win32/Win32Types.h"

inline constexpr UINT IDD_SOUNDVIEW = 335;
// 1012 also names a button on the spawn and terrain panels; control ids need to be unique within
// one dialog.
inline constexpr UINT IDC_SOUND_PLAY = 1012;
inline constexpr UINT IDC_SOUND_VOLUME = 1013;
inline constexpr UINT IDC_SOUND_ADDAMBIENT = 1015;
inline constexpr UINT IDC_SOUND_MUTEWORLD = 1260;
inline constexpr UINT IDC_SOUND_MUTEAMBIENT = 1261;
inline constexpr UINT IDC_SOUND_AVAILABLE = 1580;
inline constexpr UINT IDC_SOUND_WORLD = 1581;
inline constexpr UINT IDC_SOUND_AMBIENT = 1585;
inline constexpr UINT IDC_SOUND_MINIMUMDISTANCE = 1802;

void RegisterSoundPanelResources();
