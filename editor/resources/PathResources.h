#pragma once
// The resources of the path panels: the path tree's four context menus and their commands.

#include "mfc/Mfc.h"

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

void RegisterPathResources();
