#pragma once
// The 3D view's input record of one tick: the ray through the cursor and what it hit, the mouse buttons with the
// left button's state on the previous tick, the cursor's movement and the modifier and axis keys. The view's
// polling writes it; the edit modes' handlers read it and turn its edges into press, drag and release actions.

#include "V_Standard/math/V_Vector.h"

#include <cstdint>

struct RV_InputState
{
    // Unit direction, in world space, from the camera eye through the cursor.
    V_Vector m_RayDirection;
    V_Vector m_PickPoint;
    // The pick point minus the one before it.
    V_Vector m_PickDelta;
    bool m_Picked = false;
    bool m_LeftButton = false;
    bool m_MiddleButton = false;
    bool m_RightButton = false;
    bool m_LeftButtonLastTick = false;
    // Client pixels since the previous polled tick; y grows downwards.
    int32_t m_MouseDeltaX = 0;
    int32_t m_MouseDeltaY = 0;
    bool m_Ctrl = false;
    bool m_Shift = false;
    bool m_Alt = false;
    // Axis constraints of the drag handlers.
    bool m_KeyX = false;
    bool m_KeyY = false;
    bool m_KeyZ = false;

    bool IsPress() const { return m_LeftButton && !m_LeftButtonLastTick; }
    bool IsHeld() const { return m_LeftButton && m_LeftButtonLastTick; }
    bool IsRelease() const { return !m_LeftButton && m_LeftButtonLastTick; }
    bool HasMoved() const { return m_MouseDeltaX != 0 || m_MouseDeltaY != 0; }
};

// What one tick reads of the system before the record is made: the buttons and keys (down now, or pressed since the
// previous reading), whether the view may take input at all, and the cursor in the view's client pixels.
struct RV_InputSample
{
    bool m_LeftButton = false;
    bool m_MiddleButton = false;
    bool m_RightButton = false;
    bool m_Ctrl = false;
    bool m_Shift = false;
    bool m_Alt = false;
    bool m_KeyX = false;
    bool m_KeyY = false;
    bool m_KeyZ = false;
    // The view has the keyboard focus, no other window holds the mouse capture, and no menu or modal dialog is open.
    bool m_ViewTakesInput = false;
    int32_t m_CursorX = 0;
    int32_t m_CursorY = 0;
    // The client rectangle's right and bottom; a point on them still counts as inside.
    int32_t m_ClientRight = 0;
    int32_t m_ClientBottom = 0;
};
