// The rasterizer's viewing parameters: the world, view and projection matrices and the viewport it keeps and sends,
// and what it derives from them (camera axes, screen positions, pick rays, the view frustum).

#include "V_Rasterizer/V_Rasterizer.h"

#include "V_Rasterizer/V_SwapChainManager.h"
#include "V_Rasterizer/materials/V_ShaderEffectManager.h"
#include "V_Rasterizer/scene/V_SwivelCamera.h"
#include "V_Standard/geometry/V_AABBox.h"
#include "V_Standard/geometry/V_BBox.h"
#include "V_Standard/system/V_Assert.h"
#include "d3d9/D3DX9Math.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Holds the matrix as it goes to the device: while reflection is on, this is the mirrored
// placement and not the one the caller passed in.
V_Matrix V_Rasterizer::m_WorldMatrix;
V_Matrix V_Rasterizer::m_ViewMatrix;
V_Matrix V_Rasterizer::m_ProjectionMatrix;
V_Vector V_Rasterizer::m_Eye;
V_Vector V_Rasterizer::m_Target;
V_Vector V_Rasterizer::m_Up;
// The parameters of the last accepted projection, of either kind. SetViewMatrix takes its minimum
// eye-to-target distance from m_Near here.
V_ProjectionParameters V_Rasterizer::m_ProjectionParameters;
// Both kinds of projection share m_ProjectionParameters, so this flag is what tells
// RestoreMatrices which setter to call again.
bool V_Rasterizer::m_IsProjectionOrthographic = false;
V_Viewport V_Rasterizer::m_Viewport;
// Half the near plane's size in view-space units. The frustum, the screen positions and the pick
// rays all work from this pair, so it has to change together with the projection.
float V_Rasterizer::m_NearPlaneHalfWidth = 1.0f;
float V_Rasterizer::m_NearPlaneHalfHeight = 1.0f;
V_Frustum V_Rasterizer::m_ViewFrustum;
// The camera axes are refreshed at the end of SetViewMatrix; a view rejected there leaves them
// matching the old matrix.
V_Vector V_Rasterizer::m_CameraRight;
V_Vector V_Rasterizer::m_CameraForward;
V_Vector V_Rasterizer::m_CameraUp;
bool V_Rasterizer::m_IsReflectionEnabled = false;
V_Plane V_Rasterizer::m_ReflectionPlane;

namespace
{
// Both keep sixteen floats row by row for row vectors.
D3DMATRIX ToDevice(const V_Matrix& matrix)
{
    D3DMATRIX out;
    std::memcpy(&out.m[0][0], matrix.m, sizeof(matrix.m));
    return out;
}

// D3DXMATRIX derives from D3DMATRIX, so the results of the D3DX builders can be passed in
// directly.
V_Matrix FromDevice(const D3DMATRIX& matrix)
{
    V_Matrix out;
    std::memcpy(out.m, &matrix.m[0][0], sizeof(out.m));
    return out;
}

D3DXVECTOR3 ToD3DX(const V_Vector& v)
{
    return {v.x, v.y, v.z};
}
} // namespace

void V_Rasterizer::InitMatrices()
{
    // A second start begins from the first one's values, so that the default view passes the near-plane test.
    m_ProjectionParameters = V_ProjectionParameters();
    m_IsProjectionOrthographic = false;
    // The starting mirror is the plane z = 0 through the origin.
    m_ReflectionPlane.Set(V_VECTOR_Z_AXIS, V_Vector());
    SetWorldMatrix(V_Matrix());
    SetViewMatrix(V_Vector(0.0f, 0.0f, 0.0f), V_Vector(0.0f, 1.0f, 0.0f), V_Vector(0.0f, 0.0f, 1.0f));
    SetProjectionMatrix(V_ProjectionParameters());
    // Without a device the matrices, axes and frustum above are still kept; what is left out is
    // the viewport, which is read back from the device and not sent to it.
    V_ASSERT(m_pDirect3DDevice);
    if (m_pDirect3DDevice == nullptr)
        return;
    D3DVIEWPORT9 viewport = {};
    const HRESULT result = m_pDirect3DDevice->GetViewport(&viewport);
    if (FAILED(result))
    {
        ReportError(39, result);
        return;
    }
    m_Viewport.m_X = viewport.X;
    m_Viewport.m_Y = viewport.Y;
    m_Viewport.m_Width = viewport.Width;
    m_Viewport.m_Height = viewport.Height;
    m_Viewport.m_MinZ = viewport.MinZ;
    m_Viewport.m_MaxZ = viewport.MaxZ;
}

// After a reset: the kept world matrix as it stands (it is already mirrored when reflection is on), the view and
// the projection of the same kind from their kept parameters, and the kept viewport over the whole new frame buffer.
void V_Rasterizer::RestoreMatrices()
{
    // Sent directly, because SetWorldMatrix would mirror the kept matrix a second time while
    // reflection is on.
    const D3DMATRIX world = ToDevice(m_WorldMatrix);
    const HRESULT result = m_pDirect3DDevice->SetTransform(D3DTS_WORLD, &world);
    if (FAILED(result))
        ReportError(40, result);
    SetViewMatrix(m_Eye, m_Target, m_Up);
    if (m_IsProjectionOrthographic)
        SetOrthographicProjectionMatrix(m_ProjectionParameters);
    else
        SetProjectionMatrix(m_ProjectionParameters);
    // Only the size is replaced. The corner stays, and SetViewport cuts the size again if needed:
    // with m_X = 24 on a surface 1024 wide, a width of 1024 becomes 1000.
    V_Viewport viewport = m_Viewport;
    GetFrameBufferSize(viewport.m_Width, viewport.m_Height);
    SetViewport(viewport);
}

// Reports a failed call under the given error number and returns false, also when there is no
// device. The setters store their matrix in a member whatever the result, so the kept state can be
// ahead of the device until RestoreMatrices sends it again.
bool V_Rasterizer::SendTransform(D3DTRANSFORMSTATETYPE state, const V_Matrix& matrix, V_RASTERIZER_ERROR error)
{
    V_ASSERT(m_pDirect3DDevice);
    if (m_pDirect3DDevice == nullptr)
        return false;
    const D3DMATRIX deviceMatrix = ToDevice(matrix);
    const HRESULT result = m_pDirect3DDevice->SetTransform(state, &deviceMatrix);
    if (FAILED(result))
        ReportError(error, result);
    return SUCCEEDED(result);
}

// The reflection flag and plane are read at the time of the call. Changing either later does not
// alter the kept matrix until the next placement is set.
void V_Rasterizer::SetWorldMatrix(const V_Matrix& matrix)
{
    if (m_IsReflectionEnabled)
    {
        // The mirror image of the placement: the reflection with the mirrored translation, turned by the rotation.
        const V_Vector& n = m_ReflectionPlane.m_Normal;
        const D3DXPLANE plane = {n.x, n.y, n.z, m_ReflectionPlane.d};
        D3DXMATRIX reflection;
        D3DXMatrixReflect(&reflection, &plane);
        V_Matrix mirrored = FromDevice(reflection);
        V_Vector translation;
        matrix.GetTranslation(translation);
        m_ReflectionPlane.Reflect(translation);
        // The mirrored position takes the place of the translation that the reflection matrix got
        // from the plane's distance. With the plane z = 0, a placement at (1, 2, 3) ends up at (1,
        // 2, -3).
        mirrored.SetTranslation(translation);
        V_Quat rotation;
        matrix.GetRotation(rotation);
        mirrored.Rotate(rotation);
        m_WorldMatrix = mirrored;
    }
    else
    {
        m_WorldMatrix = matrix;
    }
    SendTransform(D3DTS_WORLD, m_WorldMatrix, 40);
    V_ShaderEffectManager::WorldTransformChanged();
}

// Builds a right-handed view and refreshes what depends on it: the effects' view state, the
// frustum and the camera axes. A rejected view changes nothing, neither the kept values nor the
// device.
void V_Rasterizer::SetViewMatrix(const V_Vector& eye, const V_Vector& target, const V_Vector& up)
{
    const float nearDistance = m_ProjectionParameters.m_Near;
    // Compares squares to avoid a root: with a near distance of 0.5, the squared distance must be
    // at least 0.25. For a positive near distance this also keeps out eye == target, which has no
    // viewing direction.
    if (eye.GetDistanceSquared(target) < nearDistance * nearDistance)
        return;
    const D3DXVECTOR3 deviceEye = ToD3DX(eye);
    const D3DXVECTOR3 deviceTarget = ToD3DX(target);
    const D3DXVECTOR3 deviceUp = ToD3DX(up);
    D3DXMATRIX view;
    D3DXMatrixLookAtRH(&view, &deviceEye, &deviceTarget, &deviceUp);
    m_ViewMatrix = FromDevice(view);
    SendTransform(D3DTS_VIEW, m_ViewMatrix, 46);
    m_Eye = eye;
    m_Target = target;
    m_Up = up;
    V_ShaderEffectManager::ViewTransformChanged();
    // Has to come after m_ViewMatrix and m_Eye are stored, since the frustum is built from both.
    UpdateViewFrustum();
    GetCameraUp(m_ViewMatrix, m_CameraUp);
    GetCameraDirection(m_ViewMatrix, m_CameraForward);
    // Uses the up axis from the matrix, which is perpendicular to the view direction; m_Up stays
    // as the caller gave it and may be tilted.
    m_CameraRight.Cross(m_CameraForward, m_CameraUp);
}

// Sends a view without keeping it: m_ViewMatrix, the axes and the frustum still describe the
// camera, so visibility tests and screen positions do not follow the cube map face. The device
// keeps this view until another is sent, for example by SetViewMatrix.
void V_Rasterizer::SetCubeMapViewMatrix(const V_Matrix& matrix)
{
    SendTransform(D3DTS_VIEW, matrix, 47);
    V_ShaderEffectManager::ViewTransformChanged();
}

void V_Rasterizer::BuildProjectionMatrix(const V_ProjectionParameters& parameters, V_Matrix& matrix)
{
    D3DXMATRIX projection;
    const float aspect = parameters.m_AspectRatio;
    D3DXMatrixPerspectiveFovRH(&projection, parameters.m_FieldOfView, aspect, parameters.m_Near, parameters.m_Far);
    // The field of view is horizontal: the utility library's is vertical.
    projection._11 *= aspect;
    // The library gives _22 = cot(fov / 2) and _11 = _22 / aspect. Multiplying both by the aspect
    // makes the angle span the width: for 90 degrees and an aspect of 4/3, _11 becomes 1 and _22
    // about 1.333.
    projection._22 *= aspect;
    matrix = FromDevice(projection);
}

void V_Rasterizer::BuildOrthographicProjectionMatrix(const V_ProjectionParameters& parameters, V_Matrix& matrix)
{
    D3DXMATRIX projection;
    const float aspect = parameters.m_AspectRatio;
    D3DXMatrixOrthoRH(&projection, parameters.m_Width, parameters.m_Height, parameters.m_Near, parameters.m_Far);
    projection._11 *= aspect;
    projection._22 *= aspect;
    matrix = FromDevice(projection);
}

// A zero aspect ratio is refused before anything is stored, because both the matrix and the near
// plane's half height divide by it. The previous projection then stays in force.
void V_Rasterizer::SetProjectionMatrix(const V_ProjectionParameters& parameters)
{
    V_ASSERT_MSG(parameters.m_AspectRatio != 0.0f, u"projectionParamters.m_AspectRatio != 0.0f");
    if (parameters.m_AspectRatio == 0.0f)
        return;
    BuildProjectionMatrix(parameters, m_ProjectionMatrix);
    SendTransform(D3DTS_PROJECTION, m_ProjectionMatrix, 49);
    m_ProjectionParameters = parameters;
    m_IsProjectionOrthographic = false;
    // Matches the horizontal field of view in BuildProjectionMatrix: near 1, 90 degrees and an
    // aspect of 4/3 give a half width of 1 and a half height of 0.75.
    m_NearPlaneHalfWidth = parameters.m_Near * std::tan(parameters.m_FieldOfView * 0.5f);
    m_NearPlaneHalfHeight = m_NearPlaneHalfWidth / parameters.m_AspectRatio;
    V_ShaderEffectManager::ProjectionTransformChanged();
    UpdateViewFrustum();
}

void V_Rasterizer::SetOrthographicProjectionMatrix(const V_ProjectionParameters& parameters)
{
    V_ASSERT_MSG(parameters.m_AspectRatio != 0.0f, u"projectionParamters.m_AspectRatio != 0.0f");
    if (parameters.m_AspectRatio == 0.0f)
        return;
    BuildOrthographicProjectionMatrix(parameters, m_ProjectionMatrix);
    SendTransform(D3DTS_PROJECTION, m_ProjectionMatrix, 49);
    m_ProjectionParameters = parameters;
    m_IsProjectionOrthographic = true;
    // The near plane's size comes straight from the parameters here, as an orthographic projection
    // has no field of view to derive it from.
    m_NearPlaneHalfWidth = parameters.m_Width * 0.5f;
    m_NearPlaneHalfHeight = parameters.m_Height * 0.5f;
    V_ShaderEffectManager::ProjectionTransformChanged();
}

void V_Rasterizer::UpdateViewFrustum()
{
    m_ViewFrustum.Build(m_ViewMatrix, m_Eye, m_ProjectionParameters.m_Near, m_ProjectionParameters.m_Far,
                        m_NearPlaneHalfWidth, m_NearPlaneHalfHeight);
}

// No reference is added to the returned surface, so callers must not release it.
IDirect3DSurface9* V_Rasterizer::GetCurrentRenderSurface()
{
    return m_pRenderTargetSurface != nullptr ? m_pRenderTargetSurface : m_pRenderDefaultSurface;
}

void V_Rasterizer::SetViewport(const V_Viewport& viewport)
{
    // Stored before any check, so the request is kept even if the device or surface is not
    // available. A zero size is raised to 1.
    m_Viewport = viewport;
    if (m_Viewport.m_Width == 0)
        m_Viewport.m_Width = 1;
    if (m_Viewport.m_Height == 0)
        m_Viewport.m_Height = 1;
    // A current handle whose swap chain no longer exists leaves no surface to measure against; the
    // viewport is kept but not sent.
    if (m_hCurrentSwapChain != V_INVALID_HANDLE && V_SwapChainManager::GetSwapChain(m_hCurrentSwapChain) == nullptr)
        return;
    V_ASSERT(m_pDirect3DDevice);
    IDirect3DSurface9* pCurrentRenderSurface = GetCurrentRenderSurface();
    V_ASSERT(pCurrentRenderSurface);
    if (m_pDirect3DDevice == nullptr || pCurrentRenderSurface == nullptr)
        return;
    D3DSURFACE_DESC desc = {};
    HRESULT result = pCurrentRenderSurface->GetDesc(&desc);
    if (FAILED(result))
    {
        ReportError(50, result);
        return;
    }
    // Cut to what lies on the surface from the viewport's corner on: the device refuses a viewport that reaches
    // past the surface's edge.
    m_Viewport.m_Width = std::min(m_Viewport.m_Width, desc.Width - std::min(m_Viewport.m_X, desc.Width - 1));
    // On a surface 600 high, m_Y = 500 and a height of 200 give min(200, 600 - 500) = 100. The
    // inner minimum stops the unsigned subtraction from wrapping round when the corner lies beyond
    // the edge.
    m_Viewport.m_Height = std::min(m_Viewport.m_Height, desc.Height - std::min(m_Viewport.m_Y, desc.Height - 1));
    const D3DVIEWPORT9 deviceViewport = {m_Viewport.m_X,      m_Viewport.m_Y,    m_Viewport.m_Width,
                                         m_Viewport.m_Height, m_Viewport.m_MinZ, m_Viewport.m_MaxZ};
    result = m_pDirect3DDevice->SetViewport(&deviceViewport);
    if (FAILED(result))
        ReportError(50, result);
}

// The projection follows the view, so the frustum rebuilt in SetProjectionMatrix combines the new
// view with the new near plane.
void V_Rasterizer::SetViewingParameters(const V_ViewingParameters& parameters)
{
    SetViewMatrix(parameters.m_Eye, parameters.m_Target, parameters.m_Up);
    SetProjectionMatrix(parameters.m_Projection);
    SetViewport(parameters.m_Viewport);
}

void V_Rasterizer::SetOrthographicViewingParameters(const V_ViewingParameters& parameters)
{
    SetViewMatrix(parameters.m_Eye, parameters.m_Target, parameters.m_Up);
    SetOrthographicProjectionMatrix(parameters.m_Projection);
    SetViewport(parameters.m_Viewport);
}

void V_Rasterizer::SetSwivelCameraView(const V_SwivelCamera& camera)
{
    V_Vector eye;
    camera.GetEye(eye);
    SetViewMatrix(eye, camera.GetTarget(), camera.GetUp());
    SetProjectionMatrix(camera.GetProjection());
    SetViewport(camera.GetViewport());
}

void V_Rasterizer::SetOrthographicSwivelCameraView(const V_SwivelCamera& camera)
{
    V_Vector eye;
    camera.GetEye(eye);
    SetViewMatrix(eye, camera.GetTarget(), camera.GetUp());
    SetOrthographicProjectionMatrix(camera.GetProjection());
    SetViewport(camera.GetViewport());
}

void V_Rasterizer::SetViewDirection(const V_Vector& eye, const V_Vector& direction, const V_Vector& up)
{
    if (direction.IsZero())
        return;
    V_Vector step = direction;
    // A length of near + 1 is above the minimum distance that SetViewMatrix demands, so a short
    // direction is not rejected. The kept target is therefore this derived point.
    step.SetMagnitude(m_ProjectionParameters.m_Near + 1.0f);
    SetViewMatrix(eye, eye + step, up);
}

// Only switches the flag, and returns the old value so that the caller can put it back. Set the
// world matrix again afterwards for the change to show.
bool V_Rasterizer::EnableReflection(bool enable)
{
    const bool previous = m_IsReflectionEnabled;
    m_IsReflectionEnabled = enable;
    return previous;
}

void V_Rasterizer::GetViewMatrixParameters(V_Vector& eye, V_Vector& target, V_Vector& up)
{
    eye = m_Eye;
    target = m_Target;
    up = m_Up;
}

void V_Rasterizer::GetViewingParameters(V_ViewingParameters& parameters)
{
    parameters.m_Eye = m_Eye;
    parameters.m_Target = m_Target;
    parameters.m_Up = m_Up;
    parameters.m_Projection = m_ProjectionParameters;
    parameters.m_Viewport = m_Viewport;
}

void V_Rasterizer::GetViewport(V_Viewport& viewport)
{
    viewport = m_Viewport;
}

void V_Rasterizer::GetCameraRight(const V_Matrix& view, V_Vector& right)
{
    right.Set(view.m[0], view.m[4], view.m[8]);
}

void V_Rasterizer::GetCameraUp(const V_Matrix& view, V_Vector& up)
{
    up.Set(view.m[1], view.m[5], view.m[9]);
}

// The third column points backwards in a right-handed view, hence the signs. For the default view
// from the origin to (0, 1, 0) it holds (0, -1, 0), which gives the direction (0, 1, 0).
void V_Rasterizer::GetCameraDirection(const V_Matrix& view, V_Vector& direction)
{
    direction.Set(-view.m[2], -view.m[6], -view.m[10]);
}

void V_Rasterizer::TransformToViewSpace(const V_Vector& point, V_Vector& viewPoint)
{
    viewPoint = point;
    viewPoint.TransformCoord(m_ViewMatrix);
}

// Projects a world point to pixels counted from the viewport's corner; m_X and m_Y are not added.
// A depth of exactly zero cannot be divided by and gives (0, 0).
void V_Rasterizer::GetScreenPosition(const V_Vector& point, int32_t& x, int32_t& y)
{
    V_Vector v;
    TransformToViewSpace(point, v);
    if (v.z == 0.0f)
    {
        x = 0;
        y = 0;
        return;
    }
    const int32_t halfViewportWidth = static_cast<int32_t>(m_Viewport.m_Width / 2);
    const int32_t halfViewportHeight = static_cast<int32_t>(m_Viewport.m_Height / 2);
    V_ASSERT(halfViewportWidth);
    V_ASSERT(halfViewportHeight);
    const float n = m_ProjectionParameters.m_Near;
    const float inverseDepth = 1.0f / v.z;
    const float offsetX = inverseDepth * (n / m_NearPlaneHalfWidth * v.x) * static_cast<float>(halfViewportWidth);
    const float offsetY = inverseDepth * (n / m_NearPlaneHalfHeight * v.y) * static_cast<float>(halfViewportHeight);
    // Depth is negative in front of the camera, so subtracting moves right and adding moves up.
    // With an 800 by 600 viewport, near 1 and half sizes 1 and 0.75, the view-space point (4, 3,
    // -8) has offsets -200 and -150 and lands on (600, 150).
    x = halfViewportWidth - static_cast<int32_t>(offsetX);
    y = halfViewportHeight + static_cast<int32_t>(offsetY);
}

// The reverse of GetScreenPosition for a perspective view. The rectangle supplies only its size,
// so x and y must be relative to its top left corner.
void V_Rasterizer::GetPickRayDirection(const RECT& rect, int32_t x, int32_t y, V_Vector& direction)
{
    const float halfWidth = static_cast<float>(rect.right - rect.left) * 0.5f;
    const float halfHeight = static_cast<float>(rect.bottom - rect.top) * 0.5f;
    // An empty rectangle has no offsets: its ray is the view direction.
    const float cx = halfWidth != 0.0f ? m_NearPlaneHalfWidth * (static_cast<float>(x) - halfWidth) / halfWidth : 0.0f;
    const float cy =
        halfHeight != 0.0f ? m_NearPlaneHalfHeight * -((static_cast<float>(y) - halfHeight) / halfHeight) : 0.0f;
    V_Vector forward;
    V_Vector right;
    V_Vector up;
    GetCameraDirection(m_ViewMatrix, forward);
    GetCameraRight(m_ViewMatrix, right);
    GetCameraUp(m_ViewMatrix, up);
    // A point on the near plane, seen from the eye. Pixel (600, 150) in an 800 by 600 rectangle,
    // with half sizes 1 and 0.75, gives cx = 0.5 and cy = 0.375.
    direction = forward * m_ProjectionParameters.m_Near + right * cx + up * cy;
    direction.Normalize();
}

// Works on the arguments alone and leaves the kept camera untouched. A zero direction leaves the
// caller's matrix as it was, so it should hold a usable value beforehand.
void V_Rasterizer::BuildViewMatrix(const V_Vector& direction, V_Matrix& view, const V_Vector& eye, const V_Vector& up)
{
    if (direction.IsZero())
        return;
    V_Vector unit = direction;
    unit.Normalize();
    const D3DXVECTOR3 deviceEye = ToD3DX(eye);
    const D3DXVECTOR3 deviceTarget = ToD3DX(eye + unit);
    const D3DXVECTOR3 deviceUp = ToD3DX(up);
    D3DXMATRIX matrix;
    D3DXMatrixLookAtRH(&matrix, &deviceEye, &deviceTarget, &deviceUp);
    view = FromDevice(matrix);
}

void V_Rasterizer::GetViewFrustum(V_Frustum& frustum)
{
    frustum = m_ViewFrustum;
}

void V_Rasterizer::GetViewFrustumPlane(int32_t index, V_Plane& plane)
{
    m_ViewFrustum.GetPlane(index, plane);
}

// The rectangle is measured against the whole frame buffer, not the viewport. The result goes to
// the caller; m_ViewFrustum is unchanged.
void V_Rasterizer::GetSelectionFrustum(const RECT& rect, V_Frustum& frustum)
{
    uint32_t width = 0;
    uint32_t height = 0;
    GetFrameBufferSize(width, height);
    frustum.BuildFromRect(m_ViewMatrix, rect.left, rect.top, rect.right, rect.bottom, width, height, m_Eye,
                          m_ProjectionParameters.m_Near, m_ProjectionParameters.m_Far, m_NearPlaneHalfWidth,
                          m_NearPlaneHalfHeight);
}

bool V_Rasterizer::IsPointVisible(const V_Vector& point)
{
    return m_ViewFrustum.ContainsPoint(point);
}

bool V_Rasterizer::IsSphereVisible(const V_Vector& centre, float radius)
{
    return m_ViewFrustum.IntersectsSphere(centre, radius);
}

bool V_Rasterizer::TestSphere(const V_Vector& centre, float radius, bool& isFullyInside)
{
    return m_ViewFrustum.TestSphere(centre, radius, isFullyInside);
}

bool V_Rasterizer::IsBBoxVisible(const V_BBox& box)
{
    return m_ViewFrustum.IntersectsBBoxSphere(box);
}

bool V_Rasterizer::IsAABBoxVisible(const V_AABBox& box)
{
    return m_ViewFrustum.IntersectsAABBox(box);
}

void V_Rasterizer::ReflectPoint(V_Vector& point)
{
    m_ReflectionPlane.Reflect(point);
}

// The reflected tests mirror the object instead of the frustum, and do so whether or not
// EnableReflection is on.
bool V_Rasterizer::IsPointVisibleReflected(const V_Vector& point)
{
    V_Vector mirrored = point;
    ReflectPoint(mirrored);
    return IsPointVisible(mirrored);
}

// A reflection preserves distances, so the radius carries over unchanged.
bool V_Rasterizer::IsSphereVisibleReflected(const V_Vector& centre, float radius)
{
    V_Vector mirrored = centre;
    ReflectPoint(mirrored);
    return IsSphereVisible(mirrored, radius);
}

bool V_Rasterizer::TestSphereReflected(const V_Vector& centre, float radius, bool& isFullyInside)
{
    V_Vector mirrored = centre;
    ReflectPoint(mirrored);
    return TestSphere(mirrored, radius, isFullyInside);
}

bool V_Rasterizer::IsBBoxVisibleReflected(const V_BBox& box)
{
    V_BBox mirrored = box;
    ReflectPoint(mirrored.m_Centre);
    return IsBBoxVisible(mirrored);
}

// Only the centre of the copy is mirrored. For a plane perpendicular to an axis, such as z = 0,
// the extents are the same on both sides.
bool V_Rasterizer::IsAABBoxVisibleReflected(const V_AABBox& box)
{
    V_AABBox mirrored = box;
    ReflectPoint(mirrored.m_Centre);
    return IsAABBoxVisible(mirrored);
}
