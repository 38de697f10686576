#pragma once
// The mouse and the Delete key of the Objects edit mode in the 3D view, for units, buildings and objects (effects and
// decals through RV_Effects and RV_Decals): the temporary object follows the cursor and a press places it, a held
// button paints further items where they fit; a press selects, a held button drags, lifts or turns the selection,
// the release records the drag as one history step of Transform commands; the map's limits are told in messages.

#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class CMedDoc;
class CRasterView;
class Editor_Object;
class Editor_Placeable;
class UndoableCmd;
struct RV_InputState;

// The view's box-selection flag of the Objects mode.
inline constexpr uint32_t OBJECTS_BOX_SELECT = 0;

// The limits of a map.
inline constexpr uint32_t MAX_UNITS_PER_MAP = 1000;
inline constexpr uint32_t MAX_UNITS_PER_PLAYER = 200;
inline constexpr uint32_t MAX_BUILDINGS_PER_MAP = 250;
inline constexpr uint32_t MAX_BUILDINGS_PER_PLAYER = 25;
inline constexpr uint32_t MAX_OBJECTS_PER_MAP = 1800;

class RV_Objects
{
public:
    RV_Objects() = delete;

    // The place sub-mode's press, by the hub's current kind.
    static void OnObjectsPlace(CMedDoc& doc, CRasterView& view, const RV_InputState& input);
    // A unit, building or object where the temporary object stands, when it fits (or on a walkable surface).
    static void OnObjectsPlaceObject(CMedDoc& doc, CRasterView& view, const RV_InputState& input);
    // The temporary object follows the cursor and shows whether it fits; a held button paints.
    static void OnObjectsMoveCursor(CMedDoc& doc, CRasterView& view, const RV_InputState& input);
    // A unit, building or object of the panel's choice and player as a history step, unless the map's limits for
    // the kind are reached (the view tells which).
    static void PlaceObject(CMedDoc& doc, CRasterView& view, const V_Vector& position, const float angles[3],
                            const V_Vector& scale, uint32_t modelVariant, uint32_t modelResourceID);
    // A new object of the Objects row hung at the parent's joint (-1: its origin) as one history step, unless the
    // map's object limit is reached or the joint stands off the map (each told in a message).
    static void JoinObject(CMedDoc& doc, CRasterView& view, Editor_Object& parent, int32_t jointIndex,
                           uint32_t objectRow);
    // The temporary object of the panel's current row; null without a row, and after the assertion "pTempObject"
    // without a temporary object.
    static Editor_Placeable* GetPlacementPreview(CMedDoc& doc);
    // Placed objects + dungeon rooms + 2 x dungeon entrances: what the object limit counts.
    static uint32_t CountMapObjects(const CMedDoc& doc);

    // The select sub-mode: press, held button and release.
    static void OnObjectsSelect(CMedDoc& doc, CRasterView& view, const RV_InputState& input);
    static void OnObjectsDrag(CMedDoc& doc, CRasterView& view, const RV_InputState& input);
    static void OnObjectsRelease(CMedDoc& doc, CRasterView& view);
    // The move of a unit, building or object recorded (as a child of the step under way when asked); refused with
    // a message when it left the dungeon rooms. True when recorded.
    static bool TransformObject(CMedDoc& doc, CRasterView& view, Editor_Placeable& item, bool asChild);
    // The selection deleted as one history step.
    static void OnObjectsDelete(CMedDoc& doc, CRasterView& view);

    // Where an effect or decal pressed at the cursor goes: on a walkable surface under the cursor, else on the
    // ground at the pick point when it fits there or bounding boxes are ignored. False when it goes nowhere.
    static bool ChooseItemPoint(CMedDoc& doc, CRasterView& view, const RV_InputState& input, bool free,
                                V_Vector& position);
    // The Transform command of a moved item run and recorded; when it fails, the message and nothing recorded.
    static bool RecordTransform(CMedDoc& doc, CRasterView& view, UndoableCmd* pCmd, bool asChild,
                                const char16_t* refusal);
};
