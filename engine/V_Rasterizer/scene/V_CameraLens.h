#pragma once
// The projection and the viewport a camera carries, with the setters that keep them consistent: near before far,
// min z before max z, and an aspect ratio that follows the viewport's size. Both camera records build on it.

#include "V_Rasterizer/scene/V_ViewingParameters.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class V_CameraLens
{
public:
    void SetProjection(const V_ProjectionParameters& projection) { m_Projection = projection; }
    const V_ProjectionParameters& GetProjection() const { return m_Projection; }
    void SetFieldOfView(float radians) { m_Projection.m_FieldOfView = radians; }
    void SetAspectRatio(float aspect) { m_Projection.m_AspectRatio = aspect; }
    void SetOrthographicWidth(float width) { m_Projection.m_Width = width; }
    void SetOrthographicHeight(float height) { m_Projection.m_Height = height; }
    void SetNear(float nearDistance);
    void SetFar(float farDistance);

    void SetViewport(const V_Viewport& viewport);
    const V_Viewport& GetViewport() const { return m_Viewport; }
    void SetViewportSize(uint32_t width, uint32_t height);
    void SetViewportWidth(uint32_t width);
    void SetViewportHeight(uint32_t height);
    void SetViewportPosition(uint32_t x, uint32_t y);
    void SetViewportX(uint32_t x) { m_Viewport.m_X = x; }
    void SetViewportY(uint32_t y) { m_Viewport.m_Y = y; }
    void GetViewportSize(uint32_t& width, uint32_t& height) const;
    void GetViewportPosition(uint32_t& x, uint32_t& y) const;
    void SetMinZ(float minZ);
    void SetMaxZ(float maxZ);

protected:
    // Bytes of the projection and viewport fields in a camera record.
    static constexpr uint32_t kLensRecordBytes = 48;

    // The default projection, and a viewport over the whole frame buffer.
    void SetLensDefaults();
    void WriteLens(uint8_t*& p) const;
    void ReadLens(const uint8_t*& p);

    // Little-endian record fields, each moving the cursor past itself.
    static void PutF32(uint8_t*& p, float value);
    static void PutVector(uint8_t*& p, const V_Vector& v);
    static float TakeF32(const uint8_t*& p);
    static V_Vector TakeVector(const uint8_t*& p);

    V_ProjectionParameters m_Projection;
    V_Viewport m_Viewport;

private:
    void UpdateAspectRatio();
};
