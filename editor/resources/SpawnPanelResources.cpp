/*
 * Lays out the spawn panel as constant data and registers it together with one message string. The
 * controls stand in four group boxes below the tree: the spawn, its groups, its points and the
 * selected entity's values follow one another down a single column. RegisterSpawnPanelResources
 * passes on the set that ties the dialog and the string together.
 */
#include "editor/resources/SpawnPanelResources.h"

#include "editor/resources/PanelStyles.h"

#include "mfc/core/AfxConstants.h"
#include "mfc/window/AfxResources.h"

namespace
{
// The priority edit adds ES_NUMBER, which limits typing to digits; the other edits accept any
// text, so whoever reads them has to parse and check it. The "( 0 - 100 )" beside the priority is
// a label and enforces nothing.
constexpr DWORD kSpawnEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
// CBS_DROPDOWN lets the user type text that is not in the list, so a combo can hold text with no
// selected index. CBS_SORT orders the entries by text, so an index does not follow the order of
// adding.
constexpr DWORD kSpawnCombo = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_SORT;

// The radius set and the unit type share the top of the Entity box; one of them is shown at a time.
const AfxDialogItem kSpawnPanelItems[] = {
    {IDC_STATIC, u"STATIC", u"Unit Spawn Panel", kPanelLabel, 0, 34, 7, 60, 8},
    {IDC_SPAWN_CREATE, u"BUTTON", u"Create Spawn", kPanelButton, 0, 7, 19, 60, 14},
    {IDC_SPAWN_TREE, u"SysTreeView32", u"", kPanelTree, 0, 7, 37, 114, 150},
    {IDC_STATIC, u"BUTTON", u"Spawn", kPanelGroup, 0, 4, 192, 120, 64},
    {IDC_SPAWN_NAME, u"EDIT", u"", kSpawnEdit, 0, 10, 204, 90, 13},
    {IDC_SPAWN_SHOWN, u"BUTTON", u"", kPanelCheck, 0, 104, 204, 14, 12},
    {IDC_SPAWN_NEWGROUP, u"BUTTON", u"New Group", kPanelButton, 0, 10, 221, 52, 14},
    {IDC_SPAWN_PLACETRIGGER, u"BUTTON", u"Trigger", kPanelPushRadio | WS_GROUP, 0, 66, 221, 52, 14},
    {IDC_STATIC, u"STATIC", u"Charges", kPanelLabel, 0, 10, 241, 34, 8},
    {IDC_SPAWN_CHARGES, u"COMBOBOX", u"", kSpawnCombo, 0, 48, 239, 70, 60},
    {IDC_STATIC, u"BUTTON", u"Groups", kPanelGroup, 0, 4, 260, 120, 104},
    {IDC_SPAWN_GROUPNAME, u"EDIT", u"", kSpawnEdit, 0, 10, 272, 90, 13},
    {IDC_SPAWN_GROUPSHOWN, u"BUTTON", u"", kPanelCheck, 0, 104, 272, 14, 12},
    {IDC_STATIC, u"STATIC", u"Priority", kPanelLabel, 0, 10, 291, 34, 8},
    {IDC_SPAWN_PRIORITY, u"EDIT", u"", kSpawnEdit | ES_NUMBER, 0, 48, 289, 30, 13},
    {IDC_STATIC, u"STATIC", u"( 0 - 100 )", kPanelLabel, 0, 82, 291, 38, 8},
    {IDC_STATIC, u"STATIC", u"Delay Until Next Spawn", kPanelLabel, 0, 10, 306, 100, 8},
    {IDC_SPAWN_DELAY, u"EDIT", u"", kSpawnEdit, 0, 10, 316, 40, 13},
    {IDC_STATIC, u"STATIC", u"Seconds", kPanelLabel, 0, 54, 318, 40, 8},
    {IDC_SPAWN_PLACESPAWNPOINT, u"BUTTON", u"Spawn Point", kPanelPushRadio, 0, 10, 334, 52, 14},
    {IDC_SPAWN_PLACEGUARDPOINT, u"BUTTON", u"Guard Point", kPanelPushRadio, 0, 66, 334, 52, 14},
    {IDC_SPAWN_TETHER, u"BUTTON", u"Tether", kPanelCheck, 0, 10, 351, 50, 10},
    {IDC_STATIC, u"BUTTON", u"Entity", kPanelGroup, 0, 4, 368, 120, 200},
    {IDC_SPAWN_ENTITYNAME, u"EDIT", u"", kSpawnEdit, 0, 10, 380, 108, 13},
    {IDC_SPAWN_RADIUSLABEL, u"STATIC", u"Radius", kPanelLabel, 0, 10, 400, 30, 8},
    {IDC_SPAWN_RADIUS, u"msctls_trackbar32", u"", WS_VISIBLE | WS_TABSTOP | TBS_HORZ | TBS_NOTICKS, 0, 40, 398, 52,
     14},
    {IDC_SPAWN_RADIUSTEXT, u"EDIT", u"", kSpawnEdit, 0, 94, 398, 24, 13},
    {IDC_SPAWN_UNITTYPELABEL, u"STATIC", u"Unit Type", kPanelLabel, 0, 10, 400, 36, 8},
    {IDC_SPAWN_UNITTYPE, u"COMBOBOX", u"", kSpawnCombo, 0, 48, 398, 70, 80},
    {IDC_SPAWN_OBJECTTYPELABEL, u"STATIC", u"Object Type", kPanelLabel, 0, 10, 418, 38, 8},
    {IDC_SPAWN_OBJECTTYPE, u"COMBOBOX", u"", kSpawnCombo, 0, 48, 416, 70, 80},
    {IDC_SPAWN_STAGGERLABEL, u"STATIC", u"Spawn Stagger Offset", kPanelLabel, 0, 10, 434, 90, 8},
    {IDC_SPAWN_STAGGER, u"EDIT", u"", kSpawnEdit, 0, 10, 444, 40, 13},
    {IDC_SPAWN_STAGGERUNIT, u"STATIC", u"Seconds", kPanelLabel, 0, 54, 446, 40, 8},
    {IDC_SPAWN_SCALELABEL, u"STATIC", u"Scale", kPanelLabel, 0, 10, 464, 34, 8},
    {IDC_SPAWN_SCALE, u"EDIT", u"", kSpawnEdit, 0, 48, 462, 30, 13},
    {IDC_SPAWN_SCALEUNIT, u"STATIC", u"Percent", kPanelLabel, 0, 82, 464, 36, 8},
    {IDC_SPAWN_PLAYERLABEL, u"STATIC", u"Player", kPanelLabel, 0, 10, 482, 34, 8},
    {IDC_SPAWN_PLAYER, u"COMBOBOX", u"", kSpawnCombo, 0, 48, 480, 70, 80},
    {IDC_SPAWN_DROPLABEL, u"STATIC", u"Object Drop", kPanelLabel, 0, 10, 500, 38, 8},
    {IDC_SPAWN_DROP, u"COMBOBOX", u"", kSpawnCombo, 0, 48, 498, 70, 80},
    {IDC_SPAWN_EXPERIENCELABEL, u"STATIC", u"Experience", kPanelLabel, 0, 10, 518, 38, 8},
    {IDC_SPAWN_EXPERIENCE, u"EDIT", u"", kSpawnEdit, 0, 48, 516, 40, 13},
    {IDC_SPAWN_EXPERIENCEUNIT, u"STATIC", u"Points", kPanelLabel, 0, 92, 518, 26, 8},
    {IDC_SPAWN_OVERRIDELABEL, u"STATIC", u"Unit Override Parameters", kPanelLabel, 0, 10, 536, 100, 8},
    {IDC_SPAWN_OVERRIDE, u"COMBOBOX", u"", kSpawnCombo, 0, 10, 546, 108, 80},
};

// A combo box's template height includes its dropped list: the override combo at 546 with height
// 80 reaches 626, past the Entity box's end at 568 but within the panel's 665. WS_GROUP on the
// Trigger button opens a radio group that the Spawn Point and Guard Point buttons further down
// share, as long as no control between them starts another.
const AfxDialogResource kSpawnPanels[] = {
    {IDD_MONSTERSPAWNVIEW, u"Unit Spawn Panel", WS_CHILD, 0, 0, 0, 128, 665, u"MS Sans Serif", 8, kSpawnPanelItems},
};

// The text begins with a space because it continues a sentence that starts with the refused name.
const AfxStringResource kSpawnPanelStrings[] = {
    {IDS_NAME_IN_USE, u" is already being used, please enter another."},
};

// Dialogs go in the first slot and strings in the fourth; the empty braces leave the other kinds
// out.
const AfxResourceSet kSpawnPanelResources = {kSpawnPanels, {}, {}, kSpawnPanelStrings, {}};
} // namespace

void RegisterSpawnPanelResources()
{
    AfxRegisterResources(kSpawnPanelResources);
}
