#pragma once
// The daylight of one terrain layer: its day cycle, the sun (key frames over the day and a directional engine
// light), a rim light that follows the camera, the ambient term, and the stencil shadows the sun casts.

#include "editor/lights/Editor_Light.h"

#include "V_Rasterizer/buffers/V_IndexBufferManager.h"
#include "V_Rasterizer/buffers/V_VertexBufferManager.h"
#include "V_Rasterizer/scene/V_LightManager.h"
#include "V_Standard/containers/V_OwnedPtr.h"
#include "V_Standard/containers/V_PoolList.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>

class V_ModelShadowAdapter;
class V_ModelShadowGroup;
class V_ShadowGroup;

// The sun and rim engine lights outrank every point light.
inline constexpr uint32_t GLOBAL_LIGHT_PRIORITY = 100;

class Editor_GlobalLight
{
public:
    Editor_GlobalLight();
    Editor_GlobalLight(const Editor_GlobalLight&) = delete;
    Editor_GlobalLight& operator=(const Editor_GlobalLight&) = delete;
    ~Editor_GlobalLight();

    // The values of a fresh layer: a day of an hour from dawn at a quarter to dusk at three quarters, the default
    // colours, and a sun of one white key frame at time 0. The engine lights stay.
    void Init();
    // The sun and rim engine lights go back to the free lights and the shadow overlay's buffers are freed.
    void Release();
    void SetTerrainLayer(uint32_t terrainLayer) { m_TerrainLayer = terrainLayer; }
    uint32_t GetTerrainLayer() const { return m_TerrainLayer; }

    void SetDawnTime(float alpha) { m_DawnTime = alpha; }
    void SetDuskTime(float alpha) { m_DuskTime = alpha; }
    // The setters below store the value and, once the engine lights exist, write it into them at once, so what
    // the light panel changes shows in the next frame. The ambient term is the sun engine light's.
    void SetColor(V_Color color);
    void SetIntensity(float intensity);
    // The sun vector: the sun engine light's position, and the direction its light travels.
    void SetPositionVector(const V_Vector& position);
    // The rim light's colour is its own colour times its intensity.
    void SetRimColor(V_Color color);
    void SetRimIntensity(float intensity);
    // The sun's colour and intensity are those of its key frame nearest time 0; the sun engine light takes that
    // frame's colour times its intensity.
    void SetSunColor(V_Color color);
    void SetSunIntensity(float intensity);
    V_Color GetSunColor() const;
    float GetSunIntensity() const;
    // The sun engine light takes the colour and intensity of the key frame nearest time 0 again, as the sun
    // setters leave it (after the key frames were replaced).
    void ShowSunKeyFrame();

    // Gives the engine lights (made on first use, once the engine's lights exist) this light's values and
    // enables them for the current layer only.
    void Apply(bool isCurrentLayer);
    // Switches the sun and rim engine lights on or off; a light switched off leaves its device slot.
    void SetEnabled(bool enabled);
    // The time of day, clamped to the day; with update the sun takes its key-frame colour at that time and moves
    // along the top layer, from its far x edge at dawn to 0 at dusk and back through the night.
    void SetInitialTime(float time, bool update);
    // How far through the day (dawn to dusk) or the night (dusk to dawn) the time is; 0 outside it.
    float GetDayAlpha() const;
    float GetNightAlpha() const;
    // Appends "h:mm" of a number of seconds.
    static void FormatTime(float seconds, V_String& text);
    // The direction the sunlight travels: away from the sun vector.
    V_Vector GetSunDirection() const;
    // Places the rim light two units in front of the 3D view's camera, shining back past it at an angle.
    void UpdateSunMarker();
    // Widens the box to hold where the sunlight through the point meets the layer's ground and answers how far
    // that is; a sun that never reaches the ground widens the box to the map's edges it shines towards.
    float ExtendShadowBounds(const V_Vector& point, V_Vector& minimum, V_Vector& maximum) const;

    // The screen-covering grid that darkens the pixels the stencil marks as shadowed, in the shadow colour; it is
    // written again before each draw, so it follows the frame buffer's size. The caller sets the stencil test.
    void DrawShadowOverlay();
    void FillShadowVertices();
    void FillShadowIndices();
    // The pixels inside the shadow group's volumes, darkened by the overlay.
    void DrawStencilShadows();

    Editor_Light* GetSun() { return &m_Sun; }
    const Editor_Light* GetSun() const { return &m_Sun; }
    V_LightHandle GetSunLight() const { return m_hLightSource; }
    V_LightHandle GetRimLight() const { return m_hRimLight; }
    // The stencil-shadow group of the layer's sun, which the models of types that cast shadows join; none until
    // the light mode gives the sun its engine light and its group.
    V_ModelShadowGroup* GetShadowGroup() const { return m_pShadowGroup; }
    void SetShadowGroup(V_ModelShadowGroup* pShadowGroup) { m_pShadowGroup = pShadowGroup; }

    float m_DawnTime = 0.25f;
    float m_DuskTime = 0.75f;
    float m_DayDuration = 3600.0f; // seconds
    float m_InitialTime = 0.5f;
    uint8_t m_TimeOfDayFlag = 0;
    float m_NoonSunHeight = 1.0f;
    V_Color m_Color;
    float m_Intensity = 1.0f;
    V_Vector m_Position;
    V_Vector m_SecondVector;
    V_Color m_RimColor;
    float m_RimIntensity = 1.0f;
    V_Color m_ExtraColor; // the shadow colour

private:
    // The sun's key frame nearest time 0, which the sun setters edit; null (after the assertion) without one.
    Editor_LightKeyFrame* SunKeyFrame();
    const Editor_LightKeyFrame* SunKeyFrame() const;
    // The sun engine light's diffuse (and specular) colour, sent to the device when it is lit.
    void SetSunLightColor(const V_ColorFloat& color);
    void SetRimLightColor();
    void SetAmbientLightColor();
    // The two directional engine lights, when the engine's lights exist; false without them.
    bool CreateEngineLights();

    // The sun's shadow group, once the shadow system runs; null without it.
    V_ShadowGroup* FindSunShadowGroup();
    // The overlay's buffers, once the rasterizer runs; false without them.
    bool CreateShadowOverlay();

    Editor_Light m_Sun;
    uint32_t m_TerrainLayer = 0;
    V_LightHandle m_hLightSource = V_INVALID_HANDLE;
    V_LightHandle m_hRimLight = V_INVALID_HANDLE;
    V_ModelShadowGroup* m_pShadowGroup = nullptr;
    // The sun's own group and what models see of it.
    V_PoolList<V_ShadowGroup>::Node* m_hShadowGroup = nullptr;
    V_OwnedPtr<V_ModelShadowAdapter> m_pShadowAdapter;
    HVVERTEXBUFFER m_hShadowVertexBuffer = V_INVALID_HANDLE;
    HVINDEXBUFFER m_hShadowIndexBuffer = V_INVALID_HANDLE;
};
