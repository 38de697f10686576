/*
 * Supplies fixed names, paths, extensions, colours and numbers to whatever source file includes
 * it, plus the way into one shared table. The numeric and packed-colour constants are compile-time
 * values, while the text and path constants are objects built separately for each including file.
 * The light colours and team colours live in GameConstants.cpp instead, so those are shared by the
 * whole program. Team colours are the one part that changes at run time: SetTeamColor fills an
 * entry and GetTeamColor returns a copy, so a caller that kept an earlier copy does not see a
 * later change.
 */
#pragma once
// The named constants the level code shares with the game, the three default light colours and the table of team
// colours. Only GAME_MULTIPLAYER_LEVELS_FOLDER is read by the editor (the level loader's second attempt).

#include "V_Standard/files/V_PathName.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/text/V_StringFixed.h"

#include <cstdint>

// Each source file holds its own copy; text constants are built from their texts, which hold no '%'.
inline constexpr float GAME_FLOAT_1 = 0.125f;
// Because these are static, the same constant has a different address in each source file; compare
// the texts, never the addresses.
static const V_String8 GAME_SHORT_NAME("ZYN");
static const V_String8 GAME_INI_FILE_NAME("ZYN.ini");
static const V_String32 GAME_TITLE("Halvenmoor");
// A doubled backslash is one character in the text: this one reads Database\ZYN.vrp, with no
// leading separator.
static const V_PathName GAME_DATABASE_PATH("Database\\ZYN.vrp");
// The folder texts carry a backslash at both ends, so code that joins them has to allow for
// separators that are already there.
static const V_PathName GAME_LEVELS_FOLDER("\\Levels\\");
// Spelled out in full rather than built from GAME_LEVELS_FOLDER, so a change to that folder has to
// be repeated here.
static const V_PathName GAME_MULTIPLAYER_LEVELS_FOLDER("\\Levels\\Multiplayer\\");
static const V_PathName GAME_SCRIPTS_FOLDER("\\Scripts\\");
static const V_PathName GAME_DEBUG_SCRIPTS_FOLDER("\\..\\Code\\Scripts\\Debug\\");
// This and the next two paths repeat the text of GAME_TITLE; changing the title alone does not
// move the folders.
static const V_PathName GAME_PROFILES_FOLDER("\\My Games\\Halvenmoor\\Profiles\\");
static const V_PathName GAME_SAVES_FOLDER("\\My Games\\Halvenmoor\\Saves\\");
static const V_PathName GAME_REPLAYS_FOLDER("\\My Games\\Halvenmoor\\Replays\\");
// The extensions are stored without their dot.
static const V_String4 GAME_LEVEL_EXTENSION("hvm");
static const V_String4 GAME_DLL_EXTENSION("dll");
static const V_String4 GAME_PDB_EXTENSION("pdb");
static const V_String4 GAME_PROFILE_EXTENSION("prf");
static const V_String4 GAME_SAVE_EXTENSION("sav");
static const V_String4 GAME_REPLAY_EXTENSION("rpl");
static const V_String4 GAME_VSF_EXTENSION("vsf");
static const V_String4 GAME_MARKER_FILE_EXTENSION("vmk");
static const V_String4 GAME_CAMERA_PATH_FILE_EXTENSION("vcp");
static const V_PathName GAME_ARCHIVE_REPORT_FILE("ZYN_ArchiveReport.txt");
static const V_PathName GAME_INSTALLER_ARCHIVE_REPORT_FILE("ZYN_ArchiveReportInstaller.txt");
static const V_String8 GAME_SHORT_TITLE("hvmoor");
// The packed value holds alpha in the top byte, then red, green and blue: 0xFF00FF00 is alpha 255,
// red 0, green 255, blue 0.
inline constexpr V_Color GAME_COLOR_GREEN(0xFF00FF00u);
inline constexpr V_Color GAME_COLOR_RED(0xFFFF0000u);
inline constexpr V_Color GAME_COLOR_WHITE(0xFFFFFFFFu);
inline constexpr float GAME_FLOAT_2 = 0.1f;
// The divisions are written with float operands because 1 / 15 in integers would be 0. Several of
// these constants are equal, such as this one, GAME_FLOAT_10 and GAME_FLOAT_13, but each is
// independent, so changing one leaves the others as they were.
inline constexpr float GAME_FLOAT_3 = 1.0f / 15.0f;
inline constexpr float GAME_FLOAT_4 = 256.0f;
inline constexpr float GAME_FLOAT_5 = 1024.0f;
inline constexpr float GAME_FLOAT_6 = 400.0f;
inline constexpr float GAME_FLOAT_7 = 1.0f;
static const V_String32 GAME_GRID_LOCATION_NAME("J_Grid_Location_01");
inline constexpr float GAME_FLOAT_8 = 1.0f / 60.0f;
inline constexpr float GAME_FLOAT_9 = 1.0f / 30.0f;
inline constexpr float GAME_FLOAT_10 = 1.0f / 15.0f;
inline constexpr float GAME_FLOAT_11 = 1.0f / 60.0f;
inline constexpr float GAME_FLOAT_12 = 1.0f / 30.0f;
inline constexpr float GAME_FLOAT_13 = 1.0f / 15.0f;
// The spelling of these names is not uniform: some run their words together and others, such as
// "Clock Group One", contain spaces. Keep each one exactly as written.
static const V_String GAME_UI_CONTROL_GROUP_ACTIONS("ControlGroupActions");
static const V_String GAME_UI_CONTROL_GROUP_RADIAL("ControlGroupRadial");
static const V_String GAME_UI_CONTROL_GROUP_BUILD_KEEP("ControlGroupBuildKeep");
static const V_String GAME_UI_CONTROL_GROUP_RADIAL_KEEP_DEMOLISH_CONFIRM("ControlGroupRadialKeepDemolishConfirm");
static const V_String GAME_UI_CONTROL_GROUP_RADIAL_UNIT_PRODUCTION("ControlGroupRadialUnitProduction");
static const V_String GAME_UI_CONTROL_GROUP_RADIAL_UNIT_PRODUCTION_DEMOLISH_CONFIRM(
    "ControlGroupRadialUnitProductionDemolishConfirm");
static const V_String GAME_UI_CONTROL_GROUP_RADIAL_CITY_PRODUCTION("ControlGroupRadialCityProduction");
static const V_String GAME_UI_CONTROL_GROUP_BUILDING_RADIAL("ControlGroupBuildingRadial");
static const V_String GAME_UI_CONTROL_GROUP_REPAIR_ALL_WALLS("ControlGroupRepairAllWalls");
static const V_String GAME_UI_CONTROL_GROUP_RADIAL_BACKGROUND("ControlGroupRadialBackground");
static const V_String GAME_UI_CONTROL_GROUP_DETAIL_PANEL("ControlGroupDetailPanel");
static const V_String GAME_UI_CONTROL_GROUP_SELECTION_LIST("ControlGroupSelectionList");
static const V_String GAME_UI_SELECTION_TOP("SelectionTop");
static const V_String GAME_UI_SELECTION_BOTTOM("SelectionBottom");
static const V_String GAME_UI_MINIMAP_LEFT("MinimapLeft");
static const V_String GAME_UI_MINIMAP_RIGHT("MinimapRight");
static const V_String GAME_UI_MINIMAP_CENTER_AND_RIGHT("MinimapCenterAndRight");
static const V_String GAME_UI_CLOCK_GROUP_ONE("Clock Group One");
static const V_String GAME_UI_CLOCK_GROUP_TWO("Clock Group Two");
static const V_String GAME_UI_SCRIPT_PROGRESS_BAR_GROUP("Script Progress Bar Group");
static const V_String GAME_UI_REPLAY_GROUP("Replay Group");
static const V_String GAME_UI_SEAL_OF_LIGHT("Seal Of Light");
static const V_String GAME_UI_TOOLTIPS("Tooltips");
static const V_String GAME_UI_TOOLTIPS_COMMON("TooltipsCommon");
static const V_String GAME_UI_TOOLTIPS_ABILITY("TooltipsAbility");
static const V_String GAME_UI_TOOLTIPS_ABILITY_BOTTOM("TooltipsAbilityBottom");
static const V_String GAME_UI_TOOLTIPS_UNIT("TooltipsUnit");
static const V_String GAME_UI_TOOLTIPS_BUILDING("TooltipsBuilding");
static const V_String GAME_UI_TOOLTIPS_BUILDING_BOTTOM_HALF("TooltipsBuildingBottomHalf");
static const V_String GAME_UI_TOOLTIPS_UPGRADE("TooltipsUpgrade");
static const V_String GAME_UI_TOOLTIPS_UPGRADE_BOTTOM("TooltipsUpgradeBottom");
static const V_String GAME_UI_TOOLTIPS_WALL_UPGRADE("TooltipsWallUpgrade");
static const V_String GAME_UI_TOOLTIPS_GENERAL("TooltipsGeneral");
static const V_String GAME_UI_TOOLTIPS_NODE("TooltipsNode");
static const V_String GAME_UI_RESISTANCE_TOOLTIP("ResistanceTooltip");
static const V_String GAME_UI_SEAL_OF_LIGHT_TOOLTIP("Seal Of Light Tooltip");

// The default light colours, one definition for the program.
extern const V_ColorFloat DEFAULT_SUN_COLOR;
// The extern here also covers the definitions in GameConstants.cpp, which includes this header; a
// plain namespace-scope const would otherwise be private to its own source file.
extern const V_ColorFloat DEFAULT_AMBIENT_COLOR;
extern const V_ColorFloat DEFAULT_RIM_COLOR;

// The colours of the team-colour indices a player record holds.
inline constexpr uint32_t GAME_NUM_TEAM_COLORS = 8;
// A copy of entry index, or the colour 0 past the table.
V_Color GetTeamColor(uint32_t index);
// Filled from the game database's TeamColors rows when the editor loads them; index past the table does nothing.
void SetTeamColor(uint32_t index, V_Color color);
