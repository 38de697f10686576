#pragma once
// A named point placed in the level that is drawn as spheres rather than a model: the camera waypoints derive from
// it. Its position is the placeable's; the height offset lifts it only while its height is not absolute.

#include "editor/placeables/Editor_Placeable.h"

#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class V_Frustum;

class Editor_CameraPointBase : public Editor_Placeable
{
public:
    // The radius of the base point's solid sphere, of its view test and of a camera point's pick sphere.
    static constexpr float kPointRadius = 1.0f;

    // Only the offset: a point never follows the terrain.
    void SetHeightOffset(float heightOffset) override { m_HeightOffset = heightOffset; }
    // Everything that makes the point what it is: group, position, colour, name, height offset, pick radius, the
    // in-view, selected, reserved, highlighted and absolute-height flags, and the GUID.
    void CopyFrom(const Editor_CameraPointBase& source);
    // The position, raised by the height offset unless the height is absolute.
    V_Vector GetCentre() const;
    // White under the cursor, else magenta when selected, else the point's own colour.
    V_Color GetStateColor() const;

    // A solid sphere at the centre in the state colour inside a grey wire sphere of the pick radius.
    virtual void DrawPoint();
    // Whether the view sees the point; the in-view flag keeps the answer. Without a frustum, the rasterizer's view.
    bool UpdateInView();
    virtual bool UpdateInView(const V_Frustum& frustum);
    bool IsInView() const { return m_IsInView; }

    // Double-clicking a point selects every point of its group; -1 is none.
    int32_t m_Group = -1;
    V_Color m_Color = V_COLOR_WHITE;
    float m_PickRadius = kPointRadius;
    uint8_t m_ReservedFlag = 0;
    // Nothing in the editor clears it, so the height offset never moves a point.
    bool m_IsAbsoluteHeight = true;

protected:
    bool m_IsInView = false;
};
