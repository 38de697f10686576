#pragma once
// The template of the Cameras mode's panel: the camera's eye and target, the camera waypoints, the camera path tree,
// scrolling through a path, the game camera's distance and angle, and the camera mesh tools.

#include "win32/Win32Types.h"

inline constexpr UINT IDD_CAMERAVIEW = 101;
inline constexpr UINT IDC_CAMERA_PLACEPOINT = 1012;
inline constexpr UINT IDC_CAMERA_UPDATEPOINT = 1013;
inline constexpr UINT IDC_CAMERA_RAISE = 1014;
inline constexpr UINT IDC_CAMERA_CONSTRAINSLIDER = 1015;
inline constexpr UINT IDC_CAMERA_SLOPEANGLESLIDER = 1016;
inline constexpr UINT IDC_CAMERA_THIRDPERSON = 1260;
inline constexpr UINT IDC_CAMERA_CONSTRAIN = 1261;
inline constexpr UINT IDC_CAMERA_EYEX = 1293;
inline constexpr UINT IDC_CAMERA_EYEY = 1294;
inline constexpr UINT IDC_CAMERA_EYEZ = 1295;
inline constexpr UINT IDC_CAMERA_TARGETX = 1296;
inline constexpr UINT IDC_CAMERA_TARGETY = 1297;
inline constexpr UINT IDC_CAMERA_TARGETZ = 1298;
inline constexpr UINT IDC_CAMERA_UPDATECAMERA = 1336;
inline constexpr UINT IDC_CAMERA_DEFAULTMESH = 1337;
inline constexpr UINT IDC_CAMERA_ADJUSTGAMECAMERA = 1338;
inline constexpr UINT IDC_CAMERA_WAYPOINTS = 1370;
inline constexpr UINT IDC_CAMERA_PATHTREE = 1413;
inline constexpr UINT IDC_CAMERA_NEWPATH = 1414;
inline constexpr UINT IDC_CAMERA_PLANELIST = 1686;
inline constexpr UINT IDC_CAMERA_DISTANCE = 1694;
inline constexpr UINT IDC_CAMERA_CONSTRAINHEIGHT = 1695;
inline constexpr UINT IDC_CAMERA_SLOPEANGLE = 1696;
inline constexpr UINT IDC_CAMERA_ANGLE = 1712;
inline constexpr UINT IDC_CAMERA_SCROLLPATH = 1752;
inline constexpr UINT IDC_CAMERA_SLOPEDIRECTION = 1753;
inline constexpr UINT IDC_CAMERA_LOWER = 1863;
inline constexpr UINT IDC_CAMERA_SMOOTH = 1864;
inline constexpr UINT IDC_CAMERA_FLATTEN = 1865;
inline constexpr UINT IDC_CAMERA_SLOPE = 1866;

void RegisterCameraPanelResources();
