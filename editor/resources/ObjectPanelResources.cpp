/*
 * Lays out the objects panel as one table of controls, wraps it in a child dialog template and
 * registers that. Item order gives the tab order, and positions are absolute, so making one row
 * taller means moving those below it and raising the template's height. The spin button beside the
 * model variant has neither UDS_AUTOBUDDY nor UDS_SETBUDDYINT, so the template alone does not tie
 * it to the edit box: the pairing and the copying of the number are left to code. The join button
 * starts disabled and has to be enabled at run time.
 */
#include "editor/resources/ObjectPanelResources.h"

#include "editor/resources/EditorResources.h"
#include "editor/resources/PanelStyles.h"

#include "mfc/core/AfxConstants.h"
#include "mfc/window/AfxResources.h"

namespace
{
// The desktop's combo boxes stand taller than the system's: their rows are 22 units apart, and the panel is
// taller for them.
const AfxDialogItem kObjectPanelItems[] = {
    {IDC_AVAILABLELABEL, u"STATIC", u"Available objects", kPanelLabel, 0, 7, 7, 114, 8},
    {IDC_AVAILABLETREE, u"SysTreeView32", u"", kPanelTree, 0, 7, 17, 114, 170},
    {IDC_USEDLABEL, u"STATIC", u"Used objects", kPanelLabel, 0, 7, 193, 114, 8},
    {IDC_USEDTREE, u"SysTreeView32", u"", kPanelTree, 0, 7, 203, 114, 170},
    {IDC_PLACEMENTGROUP, u"BUTTON", u"Placement options", kPanelGroup, 0, 4, 379, 120, 198},
    {IDC_RANDOMROTATION, u"BUTTON", u"Use random rotation", kPanelCheck, 0, 9, 391, 110, 10},
    {IDC_RANDOMSCALE, u"BUTTON", u"Use random scale", kPanelCheck, 0, 9, 403, 110, 10},
    {IDC_RANDOMVARIANT, u"BUTTON", u"Use random model variant", kPanelCheck, 0, 9, 415, 110, 10},
    {IDC_MODELVARIANTLABEL, u"STATIC", u"Model variant :", kPanelLabel, 0, 9, 431, 50, 8},
    {IDC_MODELVARIANT, u"EDIT", u"", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_NUMBER, 0, 62, 429, 30, 12},
    {IDC_MODELVARIANTSPIN, u"msctls_updown32", u"", WS_VISIBLE | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 0, 92, 429, 10,
     12},
    {IDC_STATIC, u"STATIC", u"Player ID :", kPanelLabel, 0, 9, 450, 50, 8},
    {IDC_PLAYERID, u"COMBOBOX", u"", kPanelDropList, 0, 62, 445, 56, 120},
    {IDC_IGNOREBOUNDINGBOXES, u"BUTTON", u"Ignore bounding boxes", kPanelCheck, 0, 9, 469, 110, 10},
    // Three states: a selection of locked and unlocked items shows neither.
    {IDC_LOCKSELECTION, u"BUTTON", u"Lock selection of items", WS_VISIBLE | WS_TABSTOP | BS_AUTO3STATE, 0, 9, 481,
     110, 10},
    {IDC_IDENTIFYLOCKED, u"BUTTON", u"Identify locked items", kPanelCheck, 0, 9, 493, 110, 10},
    {IDC_STATIC, u"STATIC", u"Translation", kPanelLabel, 0, 9, 512, 44, 8},
    {IDC_TRANSLATION, u"COMBOBOX", u"", kPanelSortedDropList, 0, 54, 507, 65, 80},
    {IDC_STATIC, u"STATIC", u"Rotation", kPanelLabel, 0, 9, 534, 44, 8},
    {IDC_ROTATION, u"COMBOBOX", u"", kPanelSortedDropList, 0, 54, 529, 65, 80},
    {IDC_STATIC, u"STATIC", u"Scaling", kPanelLabel, 0, 9, 556, 44, 8},
    {IDC_SCALING, u"COMBOBOX", u"", kPanelSortedDropList, 0, 54, 551, 65, 120},
    {IDC_STATIC, u"BUTTON", u"Dungeons", kPanelGroup, 0, 4, 581, 120, 100},
    {IDC_DISABLEROOMSELECTION, u"BUTTON", u"Disable Room Selection", kPanelCheck, 0, 9, 593, 110, 10},
    {IDC_DRAWROOMWALLS, u"BUTTON", u"Draw Room Walls", kPanelCheck, 0, 9, 605, 110, 10},
    {IDC_DRAWROOMROOFS, u"BUTTON", u"Draw Room Roofs", kPanelCheck, 0, 9, 617, 110, 10},
    {IDC_NEWDUNGEON, u"BUTTON", u"New", kPanelButton, 0, 9, 631, 34, 14},
    {IDC_EDITDUNGEON, u"BUTTON", u"Edit", kPanelButton, 0, 47, 631, 34, 14},
    {IDC_DELETEDUNGEON, u"BUTTON", u"Delete", kPanelButton, 0, 85, 631, 34, 14},
    {IDC_DUNGEONS, u"COMBOBOX", u"", kPanelSortedDropList, 0, 9, 651, 110, 100},
    {IDC_SHOWCOLLIDINGOBJECTS, u"BUTTON", u"Show Colliding Objects", kPanelCheck, 0, 9, 687, 110, 10},
    {IDC_SHOWCOLLIDINGLIGHTS, u"BUTTON", u"Show Colliding Lights", kPanelCheck, 0, 9, 699, 110, 10},
    {IDC_JOINOBJECT, u"BUTTON", u"Join Object", kPanelButton | WS_DISABLED, 0, 7, 713, 114, 14},
};

// The height has to cover the last row: the join button ends at 713 + 14 = 727, which leaves 5
// units below it. The group boxes are the widest reach, 4 + 120 = 124 of the 128 units. As a child
// without WS_VISIBLE, the panel needs a parent window and is shown separately.
const AfxDialogResource kObjectPanelDialogs[] = {
    {IDD_OBJECTVIEWPLACE, nullptr, WS_CHILD, 0, 0, 0, 128, 732, u"MS Sans Serif", 8, kObjectPanelItems},
};

// The slots are positional: dialogs come first, and the empty braces stand for kinds of resource
// this panel does not bring.
const AfxResourceSet kObjectPanelResources = {kObjectPanelDialogs, {}, {}, {}, {}};
} // namespace

// The tables have internal linkage, so this function is the one way to them from other source
// files.
void RegisterObjectPanelResources()
{
    AfxRegisterResources(kObjectPanelResources);
}
