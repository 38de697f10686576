#pragma once
// A disarm, trigger or effect point of a trap. Its function mode says what area it stands for: a sphere around its
// position, an oriented box with four resize handles, the placed object it is tied to, or a position with a facing
// direction. The trap manager owns the points and draws them; the three kinds differ only in placeable type and
// colour.

#include "editor/placeables/Editor_Placeable.h"

#include "V_Standard/geometry/V_BBox.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Standard/text/V_String.h"

#include <cfloat>
#include <cstdint>

class CMedDoc;
class Editor_Object;

enum V_TRAP_ENTITY_FUNCTION_MODE : int32_t
{
    V_TRAP_ENTITY_FUNCTION_MODE_INVALID = -1,
    V_TRAP_ENTITY_FUNCTION_MODE_POINT_RADIUS = 0,
    V_TRAP_ENTITY_FUNCTION_MODE_BOUNDING_BOX = 1,
    V_TRAP_ENTITY_FUNCTION_MODE_OBJECT = 2,
    V_TRAP_ENTITY_FUNCTION_MODE_POINT_ORIENTATION = 3,
};

// The kind of a point as the trap manager, the commands and the panel count it.
enum TrapEntityKind : int32_t
{
    TRAP_ENTITY_KIND_DISARM = 0,
    TRAP_ENTITY_KIND_TRIGGER = 1,
    TRAP_ENTITY_KIND_EFFECT = 2,
};

// A resize handle of a box point: 0 on the -x face, 1 on +x (the width), 2 on +y, 3 on -y (the length).
struct TrapEntityHandle
{
    bool m_IsHovered = false;
    bool m_IsGrabbed = false;
    V_Vector m_Position;
};

// What the commands and the Properties bar exchange about a point; FLT_MAX means not given.
struct TrapEntityParameters
{
    V_String m_Name;
    V_Vector m_Position;
    float m_Radius = FLT_MAX;
    float m_Length = FLT_MAX;
    float m_Width = FLT_MAX;
    float m_RotationAngles[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
};

class Editor_TrapEntity : public Editor_Placeable
{
public:
    static constexpr uint32_t kNumHandles = 4;
    static constexpr float kMinSize = 1.0f;
    static constexpr float kMaxSize = 40.0f;

    Editor_TrapEntity();

    // Back to a new point: no mode, no sizes, no tied object, idle handles; the saved sizes and the handle radius
    // stay.
    void Reset() override;
    // Files the point in the trap manager's in-view list of its kind.
    void AddToVisibleList() override;
    // The ray from the origin along the unit direction against the mode's shape: the sphere of the radius, the
    // handles then the box, the tied object, or a sphere of 1 for an oriented point.
    bool IntersectsSegment(const V_Vector& origin, const V_Vector& direction) override;
    // Every handle's hovered flag: whether the ray meets its sphere.
    void UpdateHandleHover(const V_Vector& origin, const V_Vector& direction);
    // The kinds draw through DrawInColour with their own colour.
    void Draw() override {}
    void UpdateBounds() override;
    void SetSelected(bool selected) override;
    void SetRotationAngles(float x, float y, float z) override;
    // A box point moves its box and handles; an object point moves its object.
    void SetPosition(const V_Vector& position) override;
    // What the tied object calls when it moves or turns: the point follows without moving the object again.
    void SetPositionFromObject(const V_Vector& position);
    void SetRotationFromObject(float x, float y, float z);

    // Switching the mode gives the mode's default sizes (radius 5, or a box of 5 by 5).
    void SetFunctionMode(int32_t functionMode);
    int32_t GetFunctionMode() const { return m_FunctionMode; }
    // Sizes are clamped to kMinSize .. kMaxSize; the length and width rebuild the box and its handles.
    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    void SetLength(float length);
    float GetLength() const { return m_Length; }
    void SetWidth(float width);
    float GetWidth() const { return m_Width; }
    // The snapshots a drag takes before it starts; restoring copies them back as they are.
    void SaveLength() { m_SavedLength = m_Length; }
    void SaveWidth() { m_SavedWidth = m_Width; }
    void RestoreLength() { m_Length = m_SavedLength; }
    void RestoreWidth() { m_Width = m_SavedWidth; }
    float GetSavedLength() const { return m_SavedLength; }
    float GetSavedWidth() const { return m_SavedWidth; }
    // Every snapshot at once: position, angles, length and width as they are now. A drag and a change of the
    // point's values are undone to these.
    void SaveState();
    // Sizes a command kept, put back as they were (a size the point's mode does not use may be 0): not clamped.
    void RestoreSizes(float radius, float length, float width);
    void GetBoundingBox(V_BBox& box) const { box = m_BoundingBox; }
    void SetEditorObjectGUID(uint32_t guid) { m_EditorObjectGUID = guid; }
    uint32_t GetEditorObjectGUID() const { return m_EditorObjectGUID; }
    float GetHandleRadius() const { return m_HandleRadius; }

    bool IsHandleHovered(uint32_t handle) const { return handle < kNumHandles && m_Handles[handle].m_IsHovered; }
    bool IsHandleGrabbed(uint32_t handle) const { return handle < kNumHandles && m_Handles[handle].m_IsGrabbed; }
    void SetHandleGrabbed(uint32_t handle, bool grabbed);
    V_Vector GetHandlePosition(uint32_t handle) const;

    // The box of half sizes (width / 2, length / 2, 1) at the position, turned with the point.
    void UpdateBoundingBox();
    // The handles on the box's faces one unit above the position, and their radius (a twentieth of the larger size).
    void UpdateHandles();
    void ClearHandleStates();

    void GetParameters(TrapEntityParameters& parameters) const;

protected:
    // Draws the point's shape in its colour, or in the highlight colour while hovered in the select sub-mode.
    void DrawInColour(const V_Color& colour);

private:
    // The placed object the point is tied to; null when there is none (or no document to look in).
    Editor_Object* FindTiedObject() const;
    // The tied object for an edit that needs it: its absence is a fault of the caller, reported.
    Editor_Object* RequireTiedObject() const;
    void DrawPointRadius(CMedDoc& doc, const V_Color& colour);
    void DrawBoundingBox(CMedDoc& doc, const V_Color& colour);
    void DrawObject(CMedDoc& doc, const V_Color& colour);
    void DrawPointOrientation(CMedDoc& doc, const V_Color& colour);
    void SetCullingBounds(const V_Vector& halfDims, const V_Vector& centre);

    int32_t m_FunctionMode = V_TRAP_ENTITY_FUNCTION_MODE_INVALID;
    float m_Radius = 0.0f;
    V_BBox m_BoundingBox;
    float m_Length = 0.0f;
    float m_Width = 0.0f;
    float m_SavedLength = 0.0f;
    float m_SavedWidth = 0.0f;
    TrapEntityHandle m_Handles[kNumHandles];
    float m_HandleRadius = 0.0f;
    uint32_t m_EditorObjectGUID = 0xFFFFFFFFu;
};
