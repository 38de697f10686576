#pragma once
// The engine's light: a point, spot or directional light with colours, intensity, placement, range, attenuation and
// cone. A value object whose virtual operations the editor's and the effects' own lights override; it fills the
// device light of the fixed-function pipeline, gives the view and projection of projected effects, and is stored
// as a versioned record inside other files.

#include "V_Rasterizer/scene/V_ViewingParameters.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/math/V_Vector.h"
#include "d3d9/D3D9Types.h"

#include <cstdint>

class V_File;

using V_LIGHT_TYPE = uint32_t;
constexpr V_LIGHT_TYPE V_LIGHT_TYPE_POINT = 1;
constexpr V_LIGHT_TYPE V_LIGHT_TYPE_SPOT = 2;
constexpr V_LIGHT_TYPE V_LIGHT_TYPE_DIRECTIONAL = 3;

// The version written; 1 and 2 are read too.
constexpr uint32_t V_LIGHT_RECORD_VERSION = 3;
constexpr uint32_t V_LIGHT_RECORD_SIZE_V1 = 137;
constexpr uint32_t V_LIGHT_RECORD_SIZE_V2 = 142;
constexpr uint32_t V_LIGHT_RECORD_SIZE_V3 = 150;

class V_Light
{
public:
    V_Light();
    V_Light(const V_Light&) = default;
    V_Light& operator=(const V_Light&) = default;
    // Virtual, so that the editor's and the effects' lights may be deleted through this class.
    virtual ~V_Light();

    virtual bool SetType(V_LIGHT_TYPE type);
    virtual void SetDefaults();
    virtual bool Write(V_File& file) const;
    virtual bool Read(V_File& file);
    virtual void SetPosition(const V_Vector& position);
    virtual void SetDirection(const V_Vector& direction);
    virtual void SetRange(float range);
    // Lights order by their sort keys, as unsigned numbers.
    virtual bool operator!=(const V_Light& other) const;
    virtual bool operator==(const V_Light& other) const;
    virtual bool operator<(const V_Light& other) const;
    virtual bool operator>(const V_Light& other) const;

    void SetAttenuation0(float value);
    void SetAttenuation1(float value);
    void SetAttenuation2(float value);
    // Spot lights only; full cone angles in radians, kept within 0 to pi with inner <= outer.
    void SetInnerAngle(float radians);
    void SetOuterAngle(float radians);
    void SetFalloff(float falloff);
    // Spot lights only; the pair stays ordered.
    void SetCylinderInner(float value);
    void SetCylinderOuter(float value);
    void SetIntensity(float intensity);
    void SetDiffuse(float red, float green, float blue) { SetRgb(m_Diffuse, red, green, blue); }
    void SetDiffuse(const V_Color& color) { SetRgb(m_Diffuse, color); }
    void SetSpecular(float red, float green, float blue) { SetRgb(m_Specular, red, green, blue); }
    void SetSpecular(const V_Color& color) { SetRgb(m_Specular, color); }
    void SetAmbient(float red, float green, float blue) { SetRgb(m_Ambient, red, green, blue); }
    void SetAmbient(const V_Color& color) { SetRgb(m_Ambient, color); }
    void GetDiffuse(float& red, float& green, float& blue) const { GetRgb(m_Diffuse, red, green, blue); }
    V_Color GetDiffuse() const { return GetRgb(m_Diffuse); }
    void GetSpecular(float& red, float& green, float& blue) const { GetRgb(m_Specular, red, green, blue); }
    V_Color GetSpecular() const { return GetRgb(m_Specular); }
    void GetAmbient(float& red, float& green, float& blue) const { GetRgb(m_Ambient, red, green, blue); }
    V_Color GetAmbient() const { return GetRgb(m_Ambient); }

    void FillDirect3DLight(D3DLIGHT9& light) const;
    void GetViewVectors(V_Vector& eye, V_Vector& direction, V_Vector& up) const;
    void GetViewMatrix(V_Matrix& view) const;
    void GetProjectionParameters(V_ProjectionParameters& parameters, bool& isOrthographic) const;
    void GetProjectionMatrix(V_Matrix& projection) const;

    bool m_IsEnabled;
    // Kept by the light manager while the light holds a device slot.
    bool m_IsActive;
    bool m_ExtraFlag;
    bool m_AuxFlag;
    bool m_IsPrimary;
    uint32_t m_SortKey;
    float m_Intensity;
    V_LIGHT_TYPE m_Type;
    V_ColorFloat m_Diffuse;
    V_ColorFloat m_Specular;
    V_ColorFloat m_Ambient;
    V_Vector m_Position;
    V_Vector m_Direction;
    float m_Range;
    uint32_t m_ExtraValue;
    float m_Attenuation0;
    float m_Attenuation1;
    float m_Attenuation2;
    float m_InnerAngle;
    float m_OuterAngle;
    float m_Falloff;
    float m_CylinderParameters[2];
    float m_ColorScale;

private:
    static void SetRgb(V_ColorFloat& color, float red, float green, float blue);
    static void SetRgb(V_ColorFloat& color, const V_Color& packed);
    static void GetRgb(const V_ColorFloat& color, float& red, float& green, float& blue);
    static V_Color GetRgb(const V_ColorFloat& color);
    bool ReadFields(V_File& file);
};
