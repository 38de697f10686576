/*
 * Keeps a camera's projection and viewport consistent and converts them to and from bytes. The
 * range setters go through SetLow and SetHigh, and the viewport size setters end in
 * UpdateAspectRatio. The Put and Take helpers move a caller's cursor through a little-endian
 * record; they do not check for its end, so the caller provides a buffer large enough. WriteLens
 * and ReadLens must list the same fields in the same order.
 */
#include "V_Rasterizer/scene/V_CameraLens.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/files/V_LittleEndian.h"

#include <algorithm>
#include <bit>

namespace
{
// One end of a range is set; the other moves with it rather than cross it.
void SetLow(float& low, float& high, float value)
{
    // The value being set wins: with near 0.1 and far 100, setting near to 200 makes both 200.
    low = value;
    high = std::max(high, value);
}

void SetHigh(float& low, float& high, float value)
{
    high = value;
    low = std::min(low, value);
}
} // namespace

void V_CameraLens::SetNear(float nearDistance)
{
    SetLow(m_Projection.m_Near, m_Projection.m_Far, nearDistance);
}

void V_CameraLens::SetFar(float farDistance)
{
    SetHigh(m_Projection.m_Near, m_Projection.m_Far, farDistance);
}

// A viewport of no height keeps the aspect ratio it had: the ratio must never become infinite or 0.
void V_CameraLens::UpdateAspectRatio()
{
    // A width of 0 keeps the old ratio as well. The casts matter, since 1920 / 1080 in integers
    // would be 1 instead of about 1.78.
    if (m_Viewport.m_Height != 0 && m_Viewport.m_Width != 0)
        m_Projection.m_AspectRatio = static_cast<float>(m_Viewport.m_Width) / static_cast<float>(m_Viewport.m_Height);
}

void V_CameraLens::SetViewport(const V_Viewport& viewport)
{
    // The depth range is taken as given here; the ordering of min z and max z is enforced in
    // SetMinZ and SetMaxZ.
    m_Viewport = viewport;
    UpdateAspectRatio();
}

void V_CameraLens::SetViewportSize(uint32_t width, uint32_t height)
{
    m_Viewport.m_Width = width;
    m_Viewport.m_Height = height;
    UpdateAspectRatio();
}

void V_CameraLens::SetViewportWidth(uint32_t width)
{
    // When width and height are set one after the other, the ratio is briefly that of the new
    // width and the old height; the second call settles it. A ratio given through SetAspectRatio
    // is replaced in the same way.
    m_Viewport.m_Width = width;
    UpdateAspectRatio();
}

void V_CameraLens::SetViewportHeight(uint32_t height)
{
    m_Viewport.m_Height = height;
    UpdateAspectRatio();
}

void V_CameraLens::SetViewportPosition(uint32_t x, uint32_t y)
{
    m_Viewport.m_X = x;
    m_Viewport.m_Y = y;
}

void V_CameraLens::GetViewportSize(uint32_t& width, uint32_t& height) const
{
    width = m_Viewport.m_Width;
    height = m_Viewport.m_Height;
}

void V_CameraLens::GetViewportPosition(uint32_t& x, uint32_t& y) const
{
    x = m_Viewport.m_X;
    y = m_Viewport.m_Y;
}

void V_CameraLens::SetMinZ(float minZ)
{
    SetLow(m_Viewport.m_MinZ, m_Viewport.m_MaxZ, minZ);
}

void V_CameraLens::SetMaxZ(float maxZ)
{
    SetHigh(m_Viewport.m_MinZ, m_Viewport.m_MaxZ, maxZ);
}

void V_CameraLens::SetLensDefaults()
{
    m_Projection = V_ProjectionParameters();
    // Before the rasterizer runs there is no frame buffer: the viewport keeps its own default size.
    m_Viewport = V_Viewport();
    V_Rasterizer::GetFrameBufferSize(m_Viewport.m_Width, m_Viewport.m_Height);
}

void V_CameraLens::PutF32(uint8_t*& p, float value)
{
    // The bits are stored unchanged, so special values such as the FLT_MAX that means no pitch
    // limit come back exactly.
    V_WriteU32(p, std::bit_cast<uint32_t>(value));
    p += 4;
}

void V_CameraLens::PutVector(uint8_t*& p, const V_Vector& v)
{
    PutF32(p, v.x);
    PutF32(p, v.y);
    PutF32(p, v.z);
    // The fourth float is stored too, which makes a vector 16 bytes in the record.
    PutF32(p, v.w);
}

float V_CameraLens::TakeF32(const uint8_t*& p)
{
    const float value = std::bit_cast<float>(V_ReadU32(p));
    p += 4;
    return value;
}

V_Vector V_CameraLens::TakeVector(const uint8_t*& p)
{
    V_Vector v;
    v.x = TakeF32(p);
    v.y = TakeF32(p);
    v.z = TakeF32(p);
    v.w = TakeF32(p);
    return v;
}

void V_CameraLens::WriteLens(uint8_t*& p) const
{
    // Six floats, four integers and two floats make 24 + 16 + 8 = 48 bytes, the size
    // kLensRecordBytes states.
    PutF32(p, m_Projection.m_FieldOfView);
    PutF32(p, m_Projection.m_AspectRatio);
    PutF32(p, m_Projection.m_Near);
    PutF32(p, m_Projection.m_Far);
    PutF32(p, m_Projection.m_Width);
    PutF32(p, m_Projection.m_Height);
    const uint32_t position[4] = {m_Viewport.m_X, m_Viewport.m_Y, m_Viewport.m_Width, m_Viewport.m_Height};
    for (uint32_t value : position)
    {
        V_WriteU32(p, value);
        p += 4;
    }
    PutF32(p, m_Viewport.m_MinZ);
    PutF32(p, m_Viewport.m_MaxZ);
}

void V_CameraLens::ReadLens(const uint8_t*& p)
{
    // The fields are set directly rather than through the setters, so the stored aspect ratio is
    // restored as it was and not worked out again from the viewport.
    m_Projection.m_FieldOfView = TakeF32(p);
    m_Projection.m_AspectRatio = TakeF32(p);
    m_Projection.m_Near = TakeF32(p);
    m_Projection.m_Far = TakeF32(p);
    m_Projection.m_Width = TakeF32(p);
    m_Projection.m_Height = TakeF32(p);
    uint32_t* position[4] = {&m_Viewport.m_X, &m_Viewport.m_Y, &m_Viewport.m_Width, &m_Viewport.m_Height};
    for (uint32_t* value : position)
    {
        *value = V_ReadU32(p);
        p += 4;
    }
    m_Viewport.m_MinZ = TakeF32(p);
    m_Viewport.m_MaxZ = TakeF32(p);
}
