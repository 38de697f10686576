// The designer's camera in the 3D view: right-drag pans over the ground, middle-drag orbits or looks around, the
// wheel zooms or tilts, and the arrows, Plus and Minus do the same from the keyboard. Every horizontal move keeps
// the target inside the map and at the height it had above the ground, so the camera glides over the terrain.

#include "editor/shell/RasterView.h"

#include "editor/cameras/Editor_CameraBoundaryManager.h"
#include "editor/document/CMedDoc.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/lights/Editor_LightManager.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/Level.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/geometry/V_Frustum.h"
#include "V_Standard/geometry/V_Plane.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_Terrain.h"
#include "win32/Win32Keyboard.h"

#include <algorithm>
#include <cmath>

namespace
{
// Lengths below this count as zero. CameraRotate and CameraGroundAxes use it to avoid turning
// about, or normalising, a vector that has no usable direction.
constexpr float kCameraSmallNumber = 1e-8f;
constexpr float kCameraPitchLimit = 89.0f;

// Raises unconditionally: the caller has already tested the condition, and passes its own __LINE__
// so the report points at the failed check and not at this helper.
void CameraAssert(const char16_t* expression, int32_t line, const char16_t* message = u"")
{
    V_Assert::RaiseAndBreak(expression, V_THIS_FILE, line, message);
}

// Any non-zero result counts, so besides a key held now this also accepts the low bit, which
// reports a press since the previous query. A short tap between two polls is therefore not lost.
bool CameraKeyDown(int virtualKey)
{
    return GetAsyncKeyState(virtualKey) != 0;
}

// v turned about the axis by the angle in degrees; unchanged about no axis.
V_Vector CameraRotate(const V_Vector& v, const V_Vector& axis, float degrees)
{
    // LookAround reaches this when the view is vertical: its side axis then has no length, and the
    // tilt is skipped.
    if (axis.Magnitude() < kCameraSmallNumber)
        return v;
    V_Matrix rotation;
    rotation.SetRotationDegrees(axis, degrees);
    V_Vector turned = v;
    turned.TransformNormal(rotation);
    return turned;
}

// The camera's forward and right directions on the ground plane; normalised again when asked.
void CameraGroundAxes(const V_Camera& camera, bool normalise, V_Vector& forward, V_Vector& right)
{
    // Dropping z leaves only the ground share of each direction, so without normalising, forward
    // gets shorter as the camera looks more steeply down. A vertical view leaves a near-zero
    // forward, which is not normalised.
    camera.GetDirection(forward);
    camera.GetRight(right);
    forward.z = 0.0f;
    right.z = 0.0f;
    if (normalise)
    {
        if (forward.Magnitude() >= kCameraSmallNumber)
            forward.Normalize();
        if (right.Magnitude() >= kCameraSmallNumber)
            right.Normalize();
    }
}
// The step factor of the pans and slides: the eye's distance to the target times the scroll speed over the depth
// the projection covers.
float CameraStepFactor(const V_Camera& camera, float scrollSpeed, const char16_t* check)
{
    // A distant eye gives larger steps, so movement keeps pace with the ground in view. With a
    // distance of 50, a scroll speed of 2 and a near-to-far range of 500, the factor is 50 * 2 /
    // 500 = 0.2. An empty range gives 0, which stops the movement instead of dividing by zero.
    V_Vector eye;
    V_Vector target;
    V_Vector up;
    camera.GetLookAt(eye, target, up);
    const float d = (target - eye).Magnitude();
    if (d < kCameraSmallNumber)
        CameraAssert(check, __LINE__, u"Vector Magnitude is TOO SMALL!");
    const V_ProjectionParameters& projection = camera.GetProjection();
    const float range = projection.m_Far - projection.m_Near;
    return range != 0.0f ? d * scrollSpeed / range : 0.0f;
}
} // namespace

// Moves the target along the ground axes and carries the eye with it at an unchanged offset, so
// neither viewing angle nor distance changes. KeepHeight applies the move as it is, without the
// map clamp or the ground height; the other seats go through SeatCameraTarget. Only m_ViewCamera
// changes here, so callers follow with SetViewMatrixFromCamera and OnCameraMoved.
void CRasterView::SlideCamera(CMedDoc& doc, float alongRight, float alongForward, bool normaliseAxes, CameraSeat seat)
{
    V_Vector eye;
    V_Vector target;
    V_Vector up;
    m_ViewCamera.GetLookAt(eye, target, up);
    V_Vector forward;
    V_Vector right;
    CameraGroundAxes(m_ViewCamera, normaliseAxes, forward, right);
    // Must be taken before the target moves, since the new eye position is rebuilt from it.
    const V_Vector offset = target - eye;
    target += right * alongRight + forward * alongForward;
    if (seat == CameraSeat::KeepHeight)
        m_ViewCamera.SetLookAt(target - offset, target, up);
    else
        SeatCameraTarget(doc, target, offset, seat == CameraSeat::GroundOrLock);
}

// A negative change brings the eye closer. With keepMinimum the change is cut so that the distance
// ends no lower than kMinimumZoomDistance: if that were 10, a change of -5 at distance 12 would
// become max(10, 7) - 12 = -2. From a distance already below the minimum, the same formula moves
// the eye out to it.
void CRasterView::ZoomCamera(float change, bool keepMinimum)
{
    V_Vector eye;
    V_Vector target;
    V_Vector up;
    m_ViewCamera.GetLookAt(eye, target, up);
    const float d = (target - eye).Magnitude();
    m_ViewCamera.Zoom(keepMinimum ? std::max(kMinimumZoomDistance, d + change) - d : change);
}

void CRasterView::MoveSunMarker(CMedDoc& doc)
{
    if (Editor_GlobalLight* pGlobalLight = doc.m_LightManager.GetGlobalLight(doc.m_CurrentTerrainLayer))
        pGlobalLight->UpdateSunMarker();
    else
        CameraAssert(u"pGlobalLight", __LINE__);
}

// Turns the target around a fixed eye, the opposite of the orbit made by Pitch and Yaw. Rotation
// keeps the length of the view line, so the distance to the target stays the same.
void CRasterView::LookAround(float horizontalDegrees, float verticalDegrees)
{
    V_Vector eye;
    V_Vector target;
    V_Vector up;
    m_ViewCamera.GetLookAt(eye, target, up);
    // The view line turns about the world's z axis, then about its own horizontal side; the eye stays.
    V_Vector v = CameraRotate(target - eye, V_Vector(0.0f, 0.0f, 1.0f), horizontalDegrees);
    // The unit length makes the side axis below depend only on steepness, not on how far away the
    // target is, when CameraRotate compares it with its small limit.
    V_Vector direction = v;
    direction.Normalize();
    v = CameraRotate(v, V_Vector(direction.y, -direction.x, 0.0f), verticalDegrees);
    m_ViewCamera.SetLookAt(eye, eye + v, up);
}

// Clamps the target, gives it a height and puts the eye back at the given offset. The clamp comes
// first because the height has to be read at the final x and y. The target is changed in place.
void CRasterView::SeatCameraTarget(CMedDoc& doc, V_Vector& target, const V_Vector& offset, bool useLock)
{
    const uint32_t layer = doc.m_CurrentTerrainLayer;
    ClampCameraTarget(layer, target);
    if (useLock && doc.m_LockInGameCamera)
    {
        // The locked camera takes an absolute height from the camera mesh, replacing the z that
        // the clamp wrote. The height is remembered so that a later unlocked move starts from the
        // right reference.
        target.z = doc.GetCameraMeshHeight(layer, target.x, target.y);
        m_LastGroundHeight = target.z;
    }
    else
    {
        // Water depth is added, so over a lake the camera follows the water surface and not the
        // bed. Only the change in ground is applied: with a remembered ground of 10 and a target
        // at 13, moving to ground at 14 gives 17, still 3 above.
        const float ground = doc.m_TerrainManager.GetHeight(layer, target.x, target.y) +
                             Editor_WaterManager::GetWaterDepthAt(&doc, target.x, target.y);
        target.z += ground - m_LastGroundHeight;
        m_LastGroundHeight = ground;
    }
    V_Vector eye;
    V_Vector oldTarget;
    V_Vector up;
    // Read only for the up vector; the old eye and target are discarded.
    m_ViewCamera.GetLookAt(eye, oldTarget, up);
    m_ViewCamera.SetLookAt(target - offset, target, up);
}

// Unlocked, the target may go anywhere on the map's top layer and its z is untouched. Locked, it
// is held inside the terrain, set to the terrain height, and then kept away from the active
// boundary's margins by half the visible ground width.
void CRasterView::ClampCameraTarget(uint32_t terrainLayer, V_Vector& target)
{
    CMedDoc* pDoc = GetMedDoc();
    if (pDoc == nullptr)
        return;
    if (!pDoc->m_LockInGameCamera)
    {
        // The inner max keeps the upper bound from falling below 0, because std::clamp requires
        // its bounds to be in order.
        target.x = std::clamp(target.x, 0.0f, std::max(0.0f, pDoc->m_LevelSystem.GetTopLayerWidth()));
        target.y = std::clamp(target.y, 0.0f, std::max(0.0f, pDoc->m_LevelSystem.GetTopLayerDepth()));
        return;
    }
    Editor_Terrain* pEditorTerrain = pDoc->m_TerrainManager.GetEditorTerrain(terrainLayer);
    if (pEditorTerrain == nullptr)
    {
        CameraAssert(u"pEditorTerrain", __LINE__);
        return;
    }
    const V_Terrain* pTerrain = pEditorTerrain->GetTerrain();
    if (pTerrain == nullptr)
    {
        CameraAssert(u"pTerrain", __LINE__);
        return;
    }
    const float width = pTerrain->GetWorldWidth();
    const float depth = pTerrain->GetWorldDepth();
    // The 0.01 keeps the target just short of the far edges, so the height below is sampled inside
    // the terrain.
    target.x = std::clamp(target.x, 0.0f, std::max(0.0f, width - 0.01f));
    target.y = std::clamp(target.y, 0.0f, std::max(0.0f, depth - 0.01f));
    target.z = pTerrain->GetHeightAt(target.x, target.y);

    // Half the width of ground the camera sees at the target's height.
    V_Frustum frustum;
    // The rasterizer still holds the view from before this move, as callers update it only after
    // the slide. Its frustum is therefore shifted by the distance between its target and the
    // proposed one.
    V_Rasterizer::GetViewFrustum(frustum);
    V_Vector eye;
    V_Vector viewTarget;
    V_Vector up;
    V_Rasterizer::GetViewMatrixParameters(eye, viewTarget, up);
    const V_Vector shift = target - viewTarget;
    V_Vector c[8];
    for (int i = 0; i < 8; ++i)
        c[i] = frustum.m_Corners[i] + shift;
    // With an upward normal, the plane z = target.z has d = -target.z.
    V_Plane ground;
    ground.m_Normal = V_Vector(0.0f, 0.0f, 1.0f);
    ground.d = -target.z;
    // Each ray runs midway between two frustum edges, on opposite sides of the view. If either
    // misses the ground plane there is no width to measure, and the target keeps just the terrain
    // clamp from above.
    const V_Vector start1 = (c[0] + c[2]) * 0.5f;
    const V_Vector start2 = (c[6] + c[4]) * 0.5f;
    V_Vector p1;
    V_Vector p2;
    if (!V_Plane::IntersectRay((c[1] + c[3]) * 0.5f - start1, ground, start1, p1) ||
        !V_Plane::IntersectRay((c[7] + c[5]) * 0.5f - start2, ground, start2, p2))
        return;
    // Ground hits at (0, 0) and (60, 80) are 100 apart, which gives 50.
    const float s = 0.5f * std::sqrt((p1.x - p2.x) * (p1.x - p2.x) + (p1.y - p2.y) * (p1.y - p2.y));
    const Editor_CameraBoundary* pActiveCameraBoundary =
        pDoc->m_CameraBoundaryManager.GetActiveBoundary(terrainLayer);
    if (pActiveCameraBoundary == nullptr)
    {
        CameraAssert(u"pActiveCameraBoundary", __LINE__);
        return;
    }
    const float* margin = pActiveCameraBoundary->m_CameraRect;
    // Top is measured back from the far y edge and right from the far x edge; bottom and left
    // start at 0. With a width of 1000, a right margin of 50 and s of 40, x is held at 910 or
    // less.
    if (target.y > depth - margin[CAMERA_BOUNDARY_TOP] - s)
        target.y = depth - margin[CAMERA_BOUNDARY_TOP] - s;
    else if (target.y < margin[CAMERA_BOUNDARY_BOTTOM] + s)
        target.y = margin[CAMERA_BOUNDARY_BOTTOM] + s;
    if (target.x > width - margin[CAMERA_BOUNDARY_RIGHT] - s)
        target.x = width - margin[CAMERA_BOUNDARY_RIGHT] - s;
    else if (target.x < margin[CAMERA_BOUNDARY_LEFT] + s)
        target.x = margin[CAMERA_BOUNDARY_LEFT] + s;
}

// Jumps to a given target with the eye's offset kept, and with a new up vector if pUp is given.
// The target is used exactly as passed: no clamp and no ground height, so the caller chooses a
// valid point. The view goes straight to the rasterizer.
void CRasterView::MoveCameraTarget(CMedDoc* pDoc, const V_Vector& target, const V_Vector* pUp)
{
    V_Vector eye;
    V_Vector oldTarget;
    V_Vector up;
    m_ViewCamera.GetLookAt(eye, oldTarget, up);
    eye = eye - oldTarget + target;
    if (pUp != nullptr)
        up = *pUp;
    m_ViewCamera.SetLookAt(eye, target, up);
    V_Rasterizer::SetViewMatrix(eye, target, up);
    OnCameraMoved(pDoc);
    RequestRedraw();
}

void CRasterView::MouseCameraControl(const RV_InputState& input)
{
    CMedDoc* pDoc = GetMedDoc();
    const CSize size = GetViewSize();
    // The size is a divisor below, so a view with no area is left alone.
    if (pDoc == nullptr || size.cx <= 0 || size.cy <= 0)
        return;
    const float w = static_cast<float>(size.cx);
    const float h = static_cast<float>(size.cy);
    const float dx = static_cast<float>(input.m_MouseDeltaX);
    const float dy = static_cast<float>(input.m_MouseDeltaY);

    if (input.m_RightButton)
    {
        // The ground follows the cursor: dragging right moves the camera left, dragging down moves it forward.
        const float k = CameraStepFactor(m_ViewCamera, pDoc->m_ScrollSpeed, u"distance >= V_SMALL_NUMBER");
        // The axes are normalised, so a drag covers the same ground at any tilt. With k = 1 and a
        // view 800 wide, dragging 8 pixels right gives -8 * 360 / 800 * 0.4 = -1.44 along the
        // right axis.
        SlideCamera(*pDoc, k * -dx * 360.0f / w * 0.4f, k * dy * 180.0f / h * 0.75f, true, CameraSeat::GroundOrLock);
    }
    else if (input.m_MiddleButton && !pDoc->m_LockInGameCamera)
    {
        // The limits stay in the camera between calls and the wheel sets a narrower maximum, so
        // each way of turning sets its own first. A drag across the full width is 360 degrees, and
        // one over the full height 180.
        m_ViewCamera.SetMinimumPitch(-kCameraPitchLimit);
        m_ViewCamera.SetMaximumPitch(kCameraPitchLimit);
        if (input.m_Shift)
            LookAround(-dx * 360.0f / w, -dy * 180.0f / h);
        else
        {
            m_ViewCamera.Pitch(-dy * 180.0f / h);
            m_ViewCamera.Yaw(-dx * 360.0f / w);
        }
    }
    else
        return;
    SetViewMatrixFromCamera();
    OnCameraMoved(pDoc);
    MoveSunMarker(*pDoc);
}

BOOL CRasterView::OnMouseWheel(UINT, short zDelta, CPoint)
{
    // Tests only the high bit, unlike CameraKeyDown: the modifier has to be down now, and an
    // earlier tap does not count.
    WheelCamera(zDelta, (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0, (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0);
    return TRUE;
}

void CRasterView::WheelCamera(short zDelta, bool shift, bool ctrl)
{
    CMedDoc* pDoc = GetMedDoc();
    if (pDoc == nullptr || !pDoc->m_LevelSystem.DoesTerrainExist() || pDoc->m_LockInGameCamera ||
        m_PlayingCameraPath)
        return;
    // One notch (120) is 5 units or degrees; rolling away from the user gives a negative amount.
    const float a = -static_cast<float>(zDelta) / 120.0f * 5.0f;
    V_Vector eye;
    V_Vector target;
    V_Vector up;
    m_ViewCamera.GetLookAt(eye, target, up);
    if (shift && ctrl)
    {
        // Eye and target rise or sink together by one unit a notch. m_LastGroundHeight is left
        // alone, so later slides over the ground keep the new height.
        eye.z += a * 0.2f;
        target.z += a * 0.2f;
        m_ViewCamera.SetLookAt(eye, target, up);
    }
    else if (shift || ctrl)
    {
        // The view direction stays at least a degree below the horizon.
        m_ViewCamera.SetMinimumPitch(-kCameraPitchLimit);
        m_ViewCamera.SetMaximumPitch(-1.0f);
        m_ViewCamera.Pitch(a);
    }
    else
        ZoomCamera(a, true);
    SetViewMatrixFromCamera();
    OnCameraMoved(pDoc);
    RequestRedraw();
}

// Polls the keys and applies one step per call, so movement lasts as long as a key is held. Arrows
// can combine with Plus or Minus in the same call, except with a locked camera, where the arrow
// branch returns early.
void CRasterView::UpdateKeyboardCamera()
{
    CMedDoc* pDoc = GetMedDoc();
    if (pDoc == nullptr || !pDoc->m_LevelSystem.DoesTerrainExist())
        return;
    // All keys are read before TakesInput is asked. This uses up their pressed-since-last-query
    // bits, so a tap made while the view takes no input does not act later.
    const bool keyUp = CameraKeyDown(VK_UP);
    const bool keyDown = CameraKeyDown(VK_DOWN);
    const bool keyLeft = CameraKeyDown(VK_LEFT);
    const bool keyRight = CameraKeyDown(VK_RIGHT);
    const bool space = CameraKeyDown(VK_SPACE);
    const bool del = CameraKeyDown(VK_DELETE);
    const bool shift = CameraKeyDown(VK_SHIFT);
    const bool ctrl = CameraKeyDown(VK_CONTROL);
    const bool alt = CameraKeyDown(VK_MENU);
    const bool escape = CameraKeyDown(VK_ESCAPE);
    const bool plus = CameraKeyDown(VK_ADD) || CameraKeyDown(VK_OEM_PLUS);
    const bool minus = CameraKeyDown(VK_SUBTRACT) || CameraKeyDown(VK_OEM_MINUS);
    if (!TakesInput())
        return;
    // During a path preview only Escape has an effect. After stopping the preview the call goes
    // on, so other keys held with it still act.
    if (m_PlayingCameraPath)
    {
        if (!escape)
            return;
        StopPathPreview();
    }
    if (!keyUp && !keyDown && !keyLeft && !keyRight && !space && !del && !plus && !minus)
        return;
    if (del)
        RunKeys(*pDoc, RasterViewKeyEvent::Held, VK_DELETE);
    // Ctrl turns Plus and Minus into scaling, and the zoom step further down excludes Ctrl so that
    // one press does not do both. If both keys are down, Plus wins.
    if (ctrl && (plus || minus) && pDoc->m_EditMode == EDITMODE_OBJECTS && pDoc->m_PlaceSelectMode == 2)
        ScaleSelection(*pDoc, (plus ? 0.01f : -0.01f) * pDoc->m_ScrollSpeed);

    const CSize size = GetViewSize();
    if (size.cx <= 0 || size.cy <= 0)
        return;
    const float w = static_cast<float>(size.cx);
    const float h = static_cast<float>(size.cy);
    const float scroll = pDoc->m_ScrollSpeed;
    if (keyUp || keyDown || keyLeft || keyRight)
    {
        // Opposite arrows cancel out: left and right together give 1 - 1 = 0.
        const float lr = static_cast<float>(keyRight) - static_cast<float>(keyLeft);
        const float ud = static_cast<float>(keyUp) - static_cast<float>(keyDown);
        float k = CameraStepFactor(m_ViewCamera, scroll, u"length >= V_SMALL_NUMBER");
        // k is captured by reference, so the Shift reduction made below still reaches the slide.
        // With k = 0.2 and a view 800 wide, one step is 0.2 * 360 / 800 * 10 = 0.9 along the right
        // axis, whose length is not normalised here.
        const auto slide = [&](CameraSeat seat)
        { SlideCamera(*pDoc, lr * k * 360.0f / w * 10.0f, ud * k * 180.0f / h * 20.0f, false, seat); };
        if (pDoc->m_LockInGameCamera)
        {
            if (shift)
                k *= 0.25f;
            slide(CameraSeat::GroundOrLock);
            SetViewMatrixFromCamera();
            OnCameraMoved(pDoc);
            return;
        }
        if (ctrl)
        {
            m_ViewCamera.SetMinimumPitch(-kCameraPitchLimit);
            m_ViewCamera.SetMaximumPitch(kCameraPitchLimit);
            // Here opposite arrows do not cancel: Down wins over Up, and Right over Left.
            if (keyDown)
                m_ViewCamera.Pitch(2.0f * scroll * 180.0f / h);
            else if (keyUp)
                m_ViewCamera.Pitch(-2.0f * scroll * 180.0f / h);
            if (keyRight)
                m_ViewCamera.Yaw(2.0f * scroll * 360.0f / w);
            else if (keyLeft)
                m_ViewCamera.Yaw(-2.0f * scroll * 360.0f / w);
        }
        else if (shift)
        {
            m_ViewCamera.SetMinimumPitch(-kCameraPitchLimit);
            m_ViewCamera.SetMaximumPitch(kCameraPitchLimit);
            const float vertical = keyDown ? -2.0f * scroll * 180.0f / h : keyUp ? 2.0f * scroll * 180.0f / h : 0.0f;
            const float horizontal =
                keyRight ? -2.0f * scroll * 360.0f / w : keyLeft ? 2.0f * scroll * 360.0f / w : 0.0f;
            LookAround(horizontal, vertical);
        }
        else
            slide(alt ? CameraSeat::KeepHeight : CameraSeat::GroundOrLock);
        SetViewMatrixFromCamera();
        OnCameraMoved(pDoc);
        MoveSunMarker(*pDoc);
    }

    if (!ctrl && !pDoc->m_LockInGameCamera && (plus || minus))
    {
        // A zoom speed of 5 in a view 600 high gives 4 * 5 * 180 / 600 = 6 units. Only Plus needs
        // the minimum distance, since Minus moves the eye away.
        const float step = 4.0f * pDoc->m_ZoomSpeed * 180.0f / h;
        ZoomCamera(plus ? -step : step, plus);
        SetViewMatrixFromCamera();
        OnCameraMoved(pDoc);
    }
    RequestRedraw();
}

void CRasterView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    // Other scroll codes leave steps at 0, yet ScrollCamera still runs and seats the camera again.
    // The 10 and 360 match the arrow keys, so one line step equals one keyboard step.
    float steps = 0.0f;
    if (nSBCode == SB_LINELEFT)
        steps = -10.0f;
    else if (nSBCode == SB_LINERIGHT || (nSBCode == SB_THUMBTRACK && static_cast<int>(nPos) > 0))
        steps = 10.0f;
    ScrollCamera(steps * 360.0f, 0.0f);
}

void CRasterView::OnVScroll(UINT nSBCode, UINT, CScrollBar*)
{
    float steps = 0.0f;
    if (nSBCode == SB_LINEUP)
        steps = 20.0f;
    else if (nSBCode == SB_LINEDOWN)
        steps = -20.0f;
    ScrollCamera(0.0f, steps * 180.0f);
}

// Both amounts are already multiplied by their angle and step count; only the step factor and the
// view size are applied here. CameraSeat::Ground means the height comes from terrain and water,
// not from the camera mesh.
void CRasterView::ScrollCamera(float across, float ahead)
{
    CMedDoc* pDoc = GetMedDoc();
    const CSize size = GetViewSize();
    if (pDoc == nullptr || size.cx <= 0 || size.cy <= 0)
        return;
    const float k = CameraStepFactor(m_ViewCamera, pDoc->m_ScrollSpeed, u"length >= V_SMALL_NUMBER");
    SlideCamera(*pDoc, k * across / static_cast<float>(size.cx), k * ahead / static_cast<float>(size.cy), false,
                CameraSeat::Ground);
    SetViewMatrixFromCamera();
    OnCameraMoved(pDoc);
}
