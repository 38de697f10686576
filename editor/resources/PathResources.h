#pragma once
// The resources of the path panels: the path tree's four context menus and their commands, and the property
// dialogs of camera and unit movement paths and their nodes.

#include "win32/Win32Types.h"

// The path tree's context menus: the root, a scene, a path and a node.
inline constexpr UINT IDR_CAMERAROOTPOPUP = 426;
inline constexpr UINT IDR_CAMERASCENEPOPUP = 427;
inline constexpr UINT IDR_CAMERAPATHPOPUP = 298;
inline constexpr UINT IDR_CAMERAPATHNODEPOPUP = 299;

// Their commands.
inline constexpr UINT ID_CAMERAPATH_INSERTNODEATEND = 32848;
inline constexpr UINT ID_CAMERAPATH_INSERTNODEATFRONT = 32849;
inline constexpr UINT ID_CAMERAPATH_PREVIEWPATH = 32850;
inline constexpr UINT ID_CAMERAPATH_DELETEPATH = 32851;
inline constexpr UINT ID_CAMERAPATH_PROPERTIES = 32852;
inline constexpr UINT ID_CAMERAPATHNODE_INSERTNODEAFTER = 32853;
inline constexpr UINT ID_CAMERAPATHNODE_MOVEUP = 32854;
inline constexpr UINT ID_CAMERAPATHNODE_MOVEDOWN = 32855;
inline constexpr UINT ID_CAMERAPATHNODE_MOVENODETOCAMERA = 32856;
inline constexpr UINT ID_CAMERAPATHNODE_DELETENODE = 32857;
inline constexpr UINT ID_CAMERAPATHNODE_PROPERTIES = 32858;
inline constexpr UINT ID_CAMERAPATHNODE_RENAMENODE = 32917;
inline constexpr UINT ID_CAMERAPATH_TOGGLEVISIBILITY = 32918;
inline constexpr UINT ID_CAMERAROOT_NEWPATH = 32944;
inline constexpr UINT ID_CAMERAROOT_NEWSCENE = 32945;
inline constexpr UINT ID_CAMERASCENE_NEWPATH = 32947;
inline constexpr UINT ID_CAMERAROOT_HIDEALL = 32948;
inline constexpr UINT ID_CAMERAROOT_SHOWALL = 32949;
inline constexpr UINT ID_CAMERAPATH_HIDEALLOTHERS = 32950;
inline constexpr UINT ID_CAMERASCENE_PREVIEWSCENE = 32952;

// What the path tree sends its panel after a node was dropped.
inline constexpr UINT ID_PATHTREE_NODEDROPPED = 16;

// The path and node property dialogs.
inline constexpr UINT IDD_CAMERAPATHPROPS = 300;
inline constexpr UINT IDD_CAMERAPATHNODEPROPS = 301;
inline constexpr UINT IDD_UNITMOVEMENTPATHPROPS = 427;
inline constexpr UINT IDD_UNITMOVEMENTPATHNODEPROPS = 428;
inline constexpr UINT IDC_PATHPROPS_DEFAULTVELOCITY = 1012;
inline constexpr UINT IDC_PATHPROPS_EYEBASED = 1260;
inline constexpr UINT IDC_PATHPROPS_TARGETBASED = 1261;
inline constexpr UINT IDC_PATHPROPS_NAME = 1296;
inline constexpr UINT IDC_PATHPROPS_TOTALTIME = 1420;
inline constexpr UINT IDC_PATHPROPS_EYECOLOR = 1422;
inline constexpr UINT IDC_PATHPROPS_VELOCITY = 1423;
inline constexpr UINT IDC_PATHPROPS_TARGETCOLOR = 1424;
inline constexpr UINT IDC_NODEPROPS_EYEDEFAULTS = 1012;
inline constexpr UINT IDC_NODEPROPS_EYETENSION = 1013;
inline constexpr UINT IDC_NODEPROPS_EYECONTINUITY = 1014;
inline constexpr UINT IDC_NODEPROPS_EYEBIAS = 1015;
inline constexpr UINT IDC_NODEPROPS_TARGETTENSION = 1016;
inline constexpr UINT IDC_NODEPROPS_TARGETCONTINUITY = 1017;
inline constexpr UINT IDC_NODEPROPS_TARGETBIAS = 1018;
inline constexpr UINT IDC_NODEPROPS_TARGETDEFAULTS = 1019;
inline constexpr UINT IDC_NODEPROPS_NAME = 1296;
inline constexpr UINT IDC_NODEPROPS_ROLL = 1694;

void RegisterPathResources();
