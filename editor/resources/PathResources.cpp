#include "editor/resources/PathResources.h"

namespace
{
const AfxMenuItemResource kCameraRootMenu[] = {
    {0, 0, u"CAMERAROOTPOPUP", MF_POPUP},         {1, ID_CAMERAROOT_NEWPATH, u"New Path", 0},
    {1, ID_CAMERAROOT_NEWSCENE, u"New Scene", 0}, {1, ID_CAMERAROOT_HIDEALL, u"Hide All", 0},
    {1, ID_CAMERAROOT_SHOWALL, u"Show All", 0},
};

const AfxMenuItemResource kCameraSceneMenu[] = {
    {0, 0, u"", MF_POPUP},
    {1, ID_CAMERASCENE_NEWPATH, u"New Path", 0},
    {1, ID_CAMERASCENE_PREVIEWSCENE, u"Preview Scene", 0},
};

const AfxMenuItemResource kCameraPathMenu[] = {
    {0, 0, u"CAMERAPATHPOPUP", MF_POPUP},
    {1, ID_CAMERAPATH_INSERTNODEATEND, u"Insert Node At &End", 0},
    {1, ID_CAMERAPATH_INSERTNODEATFRONT, u"Insert Node At &Front", 0},
    {1, ID_CAMERAPATH_PREVIEWPATH, u"&Preview Path", 0},
    {1, ID_CAMERAPATH_DELETEPATH, u"&Delete Path", 0},
    {1, ID_CAMERAPATH_TOGGLEVISIBILITY, u"Toggle Path Visibility", 0},
    {1, ID_CAMERAPATH_HIDEALLOTHERS, u"Hide All Other Paths", 0},
    {1, 0, nullptr, MF_SEPARATOR},
    {1, ID_CAMERAPATH_PROPERTIES, u"Properties", 0},
};

const AfxMenuItemResource kCameraPathNodeMenu[] = {
    {0, 0, u"CAMERAPATHNODEPOPUP", MF_POPUP},
    {1, ID_CAMERAPATHNODE_INSERTNODEAFTER, u"Insert Node After", 0},
    {1, ID_CAMERAPATHNODE_MOVEUP, u"Move Up", 0},
    {1, ID_CAMERAPATHNODE_MOVEDOWN, u"Move Down", 0},
    {1, ID_CAMERAPATHNODE_MOVENODETOCAMERA, u"Move Node To Camera", 0},
    {1, ID_CAMERAPATHNODE_RENAMENODE, u"Rename Node", 0},
    {1, ID_CAMERAPATHNODE_DELETENODE, u"Delete Node", 0},
    {1, 0, nullptr, MF_SEPARATOR},
    {1, ID_CAMERAPATHNODE_PROPERTIES, u"Properties", 0},
};

const AfxMenuResource kPathMenus[] = {
    {IDR_CAMERAROOTPOPUP, kCameraRootMenu},
    {IDR_CAMERASCENEPOPUP, kCameraSceneMenu},
    {IDR_CAMERAPATHPOPUP, kCameraPathMenu},
    {IDR_CAMERAPATHNODEPOPUP, kCameraPathNodeMenu},
};

// The status-bar prompts of the path and node commands.
const AfxStringResource kPathStrings[] = {
    {ID_CAMERAPATH_INSERTNODEATEND, u"Insert a new Camera Node At the end of the list\n Insert Node At End"},
    {ID_CAMERAPATH_INSERTNODEATFRONT, u"Insert a new camera node at the front of the list\n Insert Node At Front"},
    {ID_CAMERAPATH_PREVIEWPATH, u"Preview the selected camera path\n Preview Path"},
    {ID_CAMERAPATH_DELETEPATH, u"Delete the selected camera path\n Delete Path"},
    {ID_CAMERAPATH_PROPERTIES, u"Review the properties of the selected camera path\n Properties"},
    {ID_CAMERAPATHNODE_INSERTNODEAFTER, u"Insert a new camera path node after the selected node\n Insert Node After"},
    {ID_CAMERAPATHNODE_MOVEUP, u"Move the selected camera path node closer to the front of the list\n Move Up"},
    {ID_CAMERAPATHNODE_MOVEDOWN, u"Move the selected camera path node closer to the back of the list\n Move Down"},
    {ID_CAMERAPATHNODE_MOVENODETOCAMERA,
     u"Adjust the node so that its position is the same as that of the current camera position\n Move Node To Camera"},
    {ID_CAMERAPATHNODE_DELETENODE, u"Delete the selected camera path node\n Delete Node"},
    {ID_CAMERAPATHNODE_PROPERTIES, u"Review the properties of the selected camera path node\n Properties"},
    {ID_CAMERAPATHNODE_RENAMENODE, u"Rename the selected camera path node"},
};

const AfxResourceSet kPathResources = {{}, kPathMenus, {}, kPathStrings, {}};
} // namespace

void RegisterPathResources()
{
    AfxRegisterResources(kPathResources);
}
