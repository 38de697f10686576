/*
 * Lights one terrain layer with a directional sun and a rim light, and darkens the sun's stencil
 * shadows. The settings live in members and in the sun's key frames; the setters store a value and
 * pass it on when the engine light exists, so they also work before there is one. Apply makes the
 * engine lights when needed and passes everything on, and Release gives lights, shadow group and
 * buffers back. DrawStencilShadows marks the shadowed pixels and then covers them through the
 * overlay methods.
 */
#include "editor/lights/Editor_GlobalLight.h"

#include "editor/document/CMedDoc.h"
#include "editor/lights/Editor_ActualLightManager.h"
#include "editor/placeables/Editor_Placeable.h"
#include "game/Level.h"

#include "game/GameConstants.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Shadow/V_ModelShadowAdapter.h"
#include "V_Shadow/V_ShadowSystem.h"
#include "V_Standard/math/V_Quat.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_Terrain.h"

#include <algorithm>
#include <cmath>

namespace
{
// The rim light shines back past the camera, turned about the vertical and then about y.
constexpr float kRimTurnAboutZ = 1.3f;
constexpr float kRimTurnAboutY = 0.3f;
constexpr float kRimDistance = 2.0f;

// The shadow overlay: four rows of seven screen vertices, joined row pair by row pair into one strip with two
// degenerate triangles between pairs.
constexpr uint32_t kOverlayColumns = 7;
constexpr uint32_t kOverlayRows = 4;
constexpr uint32_t kOverlayVertices = kOverlayColumns * kOverlayRows;
// Seven columns give 14 indices and the joins add four, so a band takes 18 and the three bands
// take 54. A strip draws two triangles fewer than it has indices, hence 52.
constexpr uint32_t kOverlayIndicesPerBand = 2 * kOverlayColumns + 4;
constexpr uint32_t kOverlayIndices = kOverlayIndicesPerBand * (kOverlayRows - 1);
constexpr uint32_t kOverlayTriangles = kOverlayIndices - 2;
constexpr float kOverlayDepth = 0.0001f;
constexpr float kOverlayReciprocalW = 1.000001f;

// D3DFVF_XYZRHW | D3DFVF_DIFFUSE.
struct GlobalLightOverlayVertex
{
    // Direct3D fixes this order for the vertex format: position, reciprocal w, then the diffuse
    // colour. A new field would need a matching format flag in CreateShadowOverlay.
    float x, y, z, rhw;
    DWORD color;
};

// The packed colour as floats, all four channels scaled.
V_ColorFloat GlobalLightColor(const V_Color& color, float intensity)
{
    V_ColorFloat scaled(color);
    scaled *= intensity;
    return scaled;
}
} // namespace

// The sun casts at most this many shadows.
constexpr uint32_t kSunShadows = 500;

Editor_GlobalLight::Editor_GlobalLight() = default;

// May run after the light table is gone: Editor_ActualLightManager::DestroyLight then recognises
// no handle and does nothing.
Editor_GlobalLight::~Editor_GlobalLight()
{
    Release();
}

// Sets stored values only; the engine lights see them at the next Apply. The sun takes its layer
// from m_TerrainLayer as it stands at this call.
void Editor_GlobalLight::Init()
{
    m_DawnTime = 0.25f;
    m_DuskTime = 0.75f;
    m_DayDuration = 3600.0f;
    m_InitialTime = 0.5f;
    m_TimeOfDayFlag = 0;
    m_NoonSunHeight = 1.0f;
    m_Color = V_Color(DEFAULT_AMBIENT_COLOR);
    m_Intensity = 1.0f;
    m_Position = V_Vector(64.0f, 0.0f, 128.0f);
    m_SecondVector = V_Vector();
    m_RimColor = V_Color(DEFAULT_RIM_COLOR);
    m_RimIntensity = 1.0f;
    m_ExtraColor = V_Color(0x88000000u);
    m_Sun.SetSun(true);
    m_Sun.SetTerrainLayer(m_TerrainLayer);
    // Clearing first leaves exactly one key frame, at time 0, after a repeated Init too.
    // SunKeyFrame needs at least one and asserts without it.
    m_Sun.GetKeyFrameList().Clear();
    m_Sun.AddKeyFrame(0.0f, V_COLOR_WHITE, V_COLOR_WHITE);
}

// The two lights exist as a pair or not at all. Further calls return early, so Apply can call this
// every time.
bool Editor_GlobalLight::CreateEngineLights()
{
    if (m_hLightSource != V_INVALID_HANDLE && m_hRimLight != V_INVALID_HANDLE)
        return true;
    if (!Editor_ActualLightManager::IsInitialized())
        return false;
    // Clears away half a pair, if there is one, before both handles are overwritten.
    Release();
    m_hLightSource = Editor_ActualLightManager::CreateLight(V_LIGHT_TYPE_DIRECTIONAL);
    m_hRimLight = Editor_ActualLightManager::CreateLight(V_LIGHT_TYPE_DIRECTIONAL);
    if (m_hLightSource == V_INVALID_HANDLE || m_hRimLight == V_INVALID_HANDLE)
    {
        V_Assert::RaiseAndBreak(m_hLightSource == V_INVALID_HANDLE ? u"m_hLightSource != V_INVALID_HANDLE"
                                                                   : u"m_hRimLight != V_INVALID_HANDLE",
                                V_THIS_FILE, __LINE__, u"");
        // One of the two may have been created; it goes back to the free lights here.
        Release();
        return false;
    }
    for (V_LightHandle hLight : {m_hLightSource, m_hRimLight})
    {
        V_Light* pLight = V_LightManager::GetLight(hLight);
        pLight->m_IsEnabled = true;
        pLight->m_SortKey = GLOBAL_LIGHT_PRIORITY;
    }
    // The sun's stencil shadows are cast by the sun alone.
    V_LightManager::GetLight(m_hLightSource)->m_ExtraFlag = true;
    // The priorities have just been set, so the engine's order has to be made anew.
    V_LightManager::SortLights(false);
    return true;
}

// Safe to repeat, as the handles are reset once their objects are given back. The shadow group is
// freed before the lights because it was created from the sun's handle.
void Editor_GlobalLight::Release()
{
    if (m_hShadowGroup != nullptr)
    {
        // m_pShadowGroup may point at a group set from elsewhere, which is left alone; it is
        // cleared only when it is the adapter about to be deleted.
        if (m_pShadowGroup == m_pShadowAdapter.Get())
            m_pShadowGroup = nullptr;
        // The adapter holds a reference to the group, so it goes before the group does.
        m_pShadowAdapter.Reset();
        FreeShadowGroup(m_hShadowGroup);
        m_hShadowGroup = nullptr;
    }
    // The buffers go with the rasterizer's managers when it stops first.
    if (V_Rasterizer::IsInitialized())
    {
        if (m_hShadowVertexBuffer != V_INVALID_HANDLE)
            V_VertexBufferManager::DestroyVertexBuffer(m_hShadowVertexBuffer);
        if (m_hShadowIndexBuffer != V_INVALID_HANDLE)
            V_IndexBufferManager::DestroyIndexBuffer(m_hShadowIndexBuffer);
    }
    m_hShadowVertexBuffer = V_INVALID_HANDLE;
    m_hShadowIndexBuffer = V_INVALID_HANDLE;
    Editor_ActualLightManager::DestroyLight(m_hLightSource);
    Editor_ActualLightManager::DestroyLight(m_hRimLight);
    m_hLightSource = V_INVALID_HANDLE;
    m_hRimLight = V_INVALID_HANDLE;
}

// Creates the group on the first call that finds a sun engine light, and returns the same one
// until Release. Null means there is no sun light yet or the group could not be had; the next call
// tries again.
V_ShadowGroup* Editor_GlobalLight::FindSunShadowGroup()
{
    if (m_hShadowGroup == nullptr && m_hLightSource != V_INVALID_HANDLE)
    {
        m_hShadowGroup = CreateShadowGroup(m_hLightSource, kSunShadows);
        if (m_hShadowGroup == nullptr)
            return nullptr;
        m_pShadowAdapter.Reset(new V_ModelShadowAdapter(*::GetShadowGroup(m_hShadowGroup)));
        // A shadow group that is already set keeps its place.
        if (m_pShadowGroup == nullptr)
            m_pShadowGroup = m_pShadowAdapter.Get();
    }
    return m_hShadowGroup != nullptr ? ::GetShadowGroup(m_hShadowGroup) : nullptr;
}

// The engine lights come first, since the shadow group needs the sun's handle and the setters pass
// nothing on without lights. CreateEngineLights leaves new lights enabled, so SetEnabled closes
// the sequence and switches them off for a layer that is not current.
void Editor_GlobalLight::Apply(bool isCurrentLayer)
{
    if (!CreateEngineLights())
        return;
    FindSunShadowGroup();
    // As the sun setters leave it: applying the lights again must not change the sun's colour.
    ShowSunKeyFrame();
    SetAmbientLightColor();
    SetPositionVector(m_Position);
    SetRimLightColor();
    UpdateSunMarker();
    SetEnabled(isCurrentLayer);
}

void Editor_GlobalLight::SetColor(V_Color color)
{
    m_Color = color;
    SetAmbientLightColor();
}

void Editor_GlobalLight::SetIntensity(float intensity)
{
    m_Intensity = intensity;
    SetAmbientLightColor();
}

// The layer's ambient light travels as the ambient part of the sun's engine light, so it goes out
// together with the sun when SetEnabled turns the layer off.
void Editor_GlobalLight::SetAmbientLightColor()
{
    if (V_Light* pSun = V_LightManager::GetLight(m_hLightSource))
    {
        pSun->m_Ambient = GlobalLightColor(m_Color, m_Intensity);
        V_LightManager::UpdateLight(m_hLightSource, true);
    }
}

// The direction is derived from m_Position, so the member has to be stored before GetSunDirection
// is called.
void Editor_GlobalLight::SetPositionVector(const V_Vector& position)
{
    m_Position = position;
    if (V_Light* pSun = V_LightManager::GetLight(m_hLightSource))
    {
        // A directional light keeps the position only as where it is placed.
        pSun->SetPosition(m_Position);
        pSun->SetDirection(GetSunDirection());
        V_LightManager::UpdateLight(m_hLightSource, true);
    }
}

void Editor_GlobalLight::SetRimColor(V_Color color)
{
    m_RimColor = color;
    SetRimLightColor();
}

void Editor_GlobalLight::SetRimIntensity(float intensity)
{
    m_RimIntensity = intensity;
    SetRimLightColor();
}

// Diffuse and specular share one colour, as they do for the sun.
void Editor_GlobalLight::SetRimLightColor()
{
    if (V_Light* pRim = V_LightManager::GetLight(m_hRimLight))
    {
        pRim->m_Diffuse = GlobalLightColor(m_RimColor, m_RimIntensity);
        pRim->m_Specular = pRim->m_Diffuse;
        V_LightManager::UpdateLight(m_hRimLight, true);
    }
}

// The sun's colour and intensity setters edit the key frame nearest time 0, whatever m_InitialTime
// is. Null comes back after the assertion when the list is empty, and the callers handle it.
Editor_LightKeyFrame* Editor_GlobalLight::SunKeyFrame()
{
    Editor_LightKeyFrame* pKeyFrame = m_Sun.GetNearestKeyFrame(0.0f);
    if (pKeyFrame == nullptr)
        V_Assert::RaiseAndBreak(u"pKeyFrame", V_THIS_FILE, __LINE__, u"");
    return pKeyFrame;
}

const Editor_LightKeyFrame* Editor_GlobalLight::SunKeyFrame() const
{
    const Editor_LightKeyFrame* pKeyFrame = m_Sun.GetNearestKeyFrame(0.0f);
    if (pKeyFrame == nullptr)
        V_Assert::RaiseAndBreak(u"pKeyFrame", V_THIS_FILE, __LINE__, u"");
    return pKeyFrame;
}

V_Color Editor_GlobalLight::GetSunColor() const
{
    const Editor_LightKeyFrame* pKeyFrame = SunKeyFrame();
    return pKeyFrame != nullptr ? pKeyFrame->m_Color : V_Color(DEFAULT_SUN_COLOR);
}

float Editor_GlobalLight::GetSunIntensity() const
{
    const Editor_LightKeyFrame* pKeyFrame = SunKeyFrame();
    return pKeyFrame != nullptr ? pKeyFrame->m_Intensity : 1.0f;
}

void Editor_GlobalLight::SetSunColor(V_Color color)
{
    if (Editor_LightKeyFrame* pKeyFrame = SunKeyFrame())
        pKeyFrame->m_Color = color;
    ShowSunKeyFrame();
}

void Editor_GlobalLight::SetSunIntensity(float intensity)
{
    if (Editor_LightKeyFrame* pKeyFrame = SunKeyFrame())
        pKeyFrame->m_Intensity = intensity;
    ShowSunKeyFrame();
}

// Shows the key frame nearest time 0, whereas SetInitialTime shows the colour for its own time;
// the later of the two calls decides what the engine light has.
void Editor_GlobalLight::ShowSunKeyFrame()
{
    if (const Editor_LightKeyFrame* pKeyFrame = SunKeyFrame())
        SetSunLightColor(GlobalLightColor(pKeyFrame->m_Color, pKeyFrame->m_Intensity));
}

void Editor_GlobalLight::SetSunLightColor(const V_ColorFloat& color)
{
    if (V_Light* pSun = V_LightManager::GetLight(m_hLightSource))
    {
        pSun->m_Diffuse = color;
        pSun->m_Specular = color;
        V_LightManager::UpdateLight(m_hLightSource, true);
    }
}

// Enabling only sets the flag, and the light reaches the device when Editor_ActualLightManager
// next activates its lists. Disabling also takes it off the device at once.
void Editor_GlobalLight::SetEnabled(bool enabled)
{
    for (V_LightHandle hLight : {m_hLightSource, m_hRimLight})
    {
        V_Light* pLight = V_LightManager::GetLight(hLight);
        if (pLight == nullptr)
            continue;
        pLight->m_IsEnabled = enabled;
        if (!enabled)
            V_LightManager::DeactivateLight(hLight);
    }
}

// Times are fractions of a day, so 0.5 is the middle, and values outside 0 to 1 are clamped.
// Without update only the time is stored, and colour, position and direction stay as they were.
void Editor_GlobalLight::SetInitialTime(float time, bool update)
{
    m_InitialTime = std::clamp(time, 0.0f, 1.0f);
    if (!update)
        return;
    const float t = m_InitialTime;
    SetSunLightColor(GlobalLightColor(m_Sun.GetColor(t), m_Sun.GetIntensity(t)));
    CMedDoc* pDoc = Editor_Placeable::FindActiveDocument();
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    const float width = pDoc->m_LevelSystem.GetTopLayerWidth();
    const float depth = pDoc->m_LevelSystem.GetTopLayerDepth();
    const bool isDay = m_DawnTime <= t && t < m_DuskTime;
    // By day x runs from the map's width at dawn down to 0 at dusk, and by night it runs back up,
    // so it does not jump at either change. With dawn 0.25 and dusk 0.75, time 0.5 gives a day
    // alpha of 0.5 and half the width.
    m_Position.x = isDay ? width - GetDayAlpha() * width : GetNightAlpha() * width;
    m_Position.y = 0.0f;
    m_Position.z = depth;
    // The sun engine light keeps where it was placed; only the direction of its light follows the sun.
    if (V_Light* pSun = V_LightManager::GetLight(m_hLightSource))
    {
        pSun->SetDirection(GetSunDirection());
        V_LightManager::UpdateLight(m_hLightSource, true);
    }
}

// Dawn counts as day and dusk as night, the same test SetInitialTime makes. Passing it means dusk
// lies after dawn, so the divisor is above zero.
float Editor_GlobalLight::GetDayAlpha() const
{
    if (m_DawnTime <= m_InitialTime && m_InitialTime < m_DuskTime)
        return (m_InitialTime - m_DawnTime) / (m_DuskTime - m_DawnTime);
    return 0.0f;
}

float Editor_GlobalLight::GetNightAlpha() const
{
    if (m_DawnTime <= m_InitialTime && m_InitialTime < m_DuskTime)
        return 0.0f;
    const float night = m_DawnTime + (1.0f - m_DuskTime);
    // A day that fills the whole range leaves no night to divide by.
    if (!(night > 0.0f))
        return 0.0f;
    if (m_InitialTime >= m_DuskTime)
        return (m_InitialTime - m_DuskTime) / night;
    return ((1.0f - m_DuskTime) + m_InitialTime) / night;
}

// Appends to the text and does not replace it. Both parts are cut off, not rounded: 3905 seconds
// is 1 hour and 305 seconds over, which is 5 whole minutes, so "1:05" is added.
void Editor_GlobalLight::FormatTime(float seconds, V_String& text)
{
    const auto hours = static_cast<int32_t>(seconds / 3600.0f);
    const auto minutes = static_cast<int32_t>(std::fmod(seconds, 3600.0f) / 60.0f);
    V_String formatted;
    formatted.Format(u"%d:%s%d", hours, minutes < 10 ? u"0" : u"", minutes);
    text.Append(formatted);
}

// Sunlight runs from m_Position towards the origin, as a unit vector: (64, 0, 128) gives about
// (-0.447, 0, -0.894). A position at the origin has no direction to give, so the light falls
// straight down.
V_Vector Editor_GlobalLight::GetSunDirection() const
{
    V_Vector direction(-m_Position.x, -m_Position.y, -m_Position.z);
    if (direction.IsZero())
        return V_Vector(0.0f, 0.0f, -1.0f);
    direction.Normalize();
    return direction;
}

// Places the rim light from the current view: two units ahead of the eye, with the reversed view
// direction turned twice. The result holds for the camera as it is now, so a moved camera needs
// another call.
void Editor_GlobalLight::UpdateSunMarker()
{
    V_Light* pRim = V_LightManager::GetLight(m_hRimLight);
    if (pRim == nullptr)
        return;
    V_Vector eye;
    V_Vector target;
    V_Vector up;
    V_Rasterizer::GetViewMatrixParameters(eye, target, up);
    V_Vector forward = target - eye;
    // Eye and target in one place give no direction, and the rim light keeps its last placement.
    if (forward.IsZero())
        return;
    forward.NormalizeFast();
    V_Vector back(-forward.x, -forward.y, -forward.z);
    // The two turns do not commute, so swapping these lines would change the light's direction.
    V_Quat(0.0f, 0.0f, 1.0f, kRimTurnAboutZ).RotateVector(back);
    V_Quat(0.0f, 1.0f, 0.0f, kRimTurnAboutY).RotateVector(back);
    pRim->SetPosition(eye + forward * kRimDistance);
    pRim->SetDirection(back);
    V_LightManager::UpdateLight(m_hRimLight, true);
}

// Follows the sunlight from the point to the ground and widens the bounds to take in the spot it
// strikes. The return value is the distance to that spot, or 0 when the terrain is not hit.
float Editor_GlobalLight::ExtendShadowBounds(const V_Vector& point, V_Vector& minimum, V_Vector& maximum) const
{
    CMedDoc* pDoc = Editor_Placeable::FindActiveDocument();
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return 0.0f;
    }
    const V_Vector direction = GetSunDirection();
    const V_Terrain* pTerrain = pDoc->m_LevelSystem.GetTerrain(m_TerrainLayer);
    V_Vector hit;
    if (pTerrain != nullptr && pTerrain->IntersectRay(point, direction, hit))
    {
        V_Vector::Min(hit, minimum, minimum);
        V_Vector::Max(hit, maximum, maximum);
        return point.Distance(hit);
    }
    // Sunlight that rises never comes down on the map.
    if (direction.z >= 0.0f)
        return 0.0f;
    // The ray missed the terrain, so the bounds run to the map's edge on the side the light heads
    // for. Direction (-0.447, 0, -0.894) sets minimum.x to 0 and leaves both y bounds alone; z is
    // not touched.
    if (direction.x > 0.0f)
        maximum.x = pDoc->m_LevelSystem.GetTopLayerWidth();
    else if (direction.x < 0.0f)
        minimum.x = 0.0f;
    if (direction.y > 0.0f)
        maximum.y = pDoc->m_LevelSystem.GetTopLayerDepth();
    else if (direction.y < 0.0f)
        minimum.y = 0.0f;
    return 0.0f;
}

bool Editor_GlobalLight::CreateShadowOverlay()
{
    if (m_hShadowVertexBuffer != V_INVALID_HANDLE && m_hShadowIndexBuffer != V_INVALID_HANDLE)
        return true;
    if (!V_Rasterizer::IsInitialized())
        return false;
    m_hShadowVertexBuffer = V_VertexBufferManager::CreateVertexBuffer(
        D3DFVF_XYZRHW | D3DFVF_DIFFUSE, sizeof(GlobalLightOverlayVertex), kOverlayVertices, true);
    m_hShadowIndexBuffer = V_IndexBufferManager::CreateIndexBuffer(kOverlayIndices, true);
    if (m_hShadowVertexBuffer == V_INVALID_HANDLE || m_hShadowIndexBuffer == V_INVALID_HANDLE)
    {
        V_Assert::RaiseAndBreak(m_hShadowVertexBuffer == V_INVALID_HANDLE
                                    ? u"m_hShadowVertexBuffer != V_INVALID_HANDLE"
                                    : u"m_hShadowIndexBuffer != V_INVALID_HANDLE",
                                V_THIS_FILE, __LINE__, u"");
        return false;
    }
    return true;
}

void Editor_GlobalLight::FillShadowVertices()
{
    V_VertexBuffer* pVertexBuffer = V_VertexBufferManager::GetVertexBuffer(m_hShadowVertexBuffer);
    if (pVertexBuffer == nullptr)
        return;
    // The discarding lock gives up the old contents, so all 28 vertices have to be written below.
    auto* pVertex = static_cast<GlobalLightOverlayVertex*>(pVertexBuffer->LockAll(D3DLOCK_DISCARD));
    if (pVertex == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pVertex", V_THIS_FILE, __LINE__, u"");
        return;
    }
    uint32_t width = 0;
    uint32_t height = 0;
    V_Rasterizer::GetFrameBufferSize(width, height);
    const DWORD color = m_ExtraColor.GetPacked();
    // Multiplying before dividing puts the last column and row exactly on the frame's edge. At
    // 1200 by 900 the columns stand 200 apart, from 0 to 1200, and the rows 300 apart, from 0 to
    // 900.
    for (uint32_t row = 0; row < kOverlayRows; ++row)
    {
        for (uint32_t column = 0; column < kOverlayColumns; ++column)
        {
            *pVertex++ = {static_cast<float>(column * width) / static_cast<float>(kOverlayColumns - 1),
                          static_cast<float>(row * height) / static_cast<float>(kOverlayRows - 1), kOverlayDepth,
                          kOverlayReciprocalW, color};
        }
    }
    pVertexBuffer->Unlock();
}

void Editor_GlobalLight::FillShadowIndices()
{
    V_IndexBuffer* pIndexBuffer = V_IndexBufferManager::GetIndexBuffer(m_hShadowIndexBuffer);
    if (pIndexBuffer == nullptr)
        return;
    auto* pIndices = static_cast<uint16_t*>(pIndexBuffer->LockAll(D3DLOCK_DISCARD));
    if (pIndices == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pIndices", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // Each band joins a row of vertices to the row below it, so there is one band fewer than rows.
    // The first band pairs 0 with 7, 1 with 8 and so on up to 6 with 13. It then writes 13, 13, 7,
    // 7, and the next band starts at 7.
    for (uint32_t band = 0; band + 1 < kOverlayRows; ++band)
    {
        const auto top = static_cast<uint16_t>(band * kOverlayColumns);
        const auto bottom = static_cast<uint16_t>(top + kOverlayColumns);
        for (uint16_t column = 0; column < kOverlayColumns; ++column)
        {
            *pIndices++ = static_cast<uint16_t>(top + column);
            *pIndices++ = static_cast<uint16_t>(bottom + column);
        }
        // Degenerate triangles carry the strip from the end of this band to the start of the next.
        const auto last = static_cast<uint16_t>(bottom + kOverlayColumns - 1);
        *pIndices++ = last;
        *pIndices++ = last;
        *pIndices++ = bottom;
        *pIndices++ = bottom;
    }
    pIndexBuffer->Unlock();
}

void Editor_GlobalLight::DrawShadowOverlay()
{
    if (!CreateShadowOverlay())
        return;
    // Both are written again each time: the grid follows the frame buffer, and a device reset may have emptied
    // the buffers.
    FillShadowVertices();
    FillShadowIndices();
    V_Rasterizer::SetMaterial(V_INVALID_HANDLE);
    // These calls return the state they replace, which is put back in reverse order after the
    // draw. The material is not restored.
    const bool lighting = V_Rasterizer::EnableLighting(false);
    const bool blend = V_Rasterizer::EnableAlphaBlend(true);
    // The overlay has to cover marked pixels whatever the depth of the scene there, so depth is
    // left out.
    const bool zBuffer = V_Rasterizer::EnableZBuffer(false);
    // The degenerate joins turn the strip's winding: no side is culled.
    const DWORD cull = V_Rasterizer::SetCullMode(D3DCULL_NONE);
    V_Rasterizer::DrawTriangleStrip(m_hShadowVertexBuffer, m_hShadowIndexBuffer, 0, kOverlayTriangles);
    V_Rasterizer::SetCullMode(cull);
    V_Rasterizer::EnableZBuffer(zBuffer);
    V_Rasterizer::EnableAlphaBlend(blend);
    V_Rasterizer::EnableLighting(lighting);
}

// With no shadows to cast it returns before the stencil is cleared or the overlay drawn. Otherwise
// the order matters: the group is updated, the stencil cleared, the volumes drawn into it, and
// only then is the overlay laid over the result.
void Editor_GlobalLight::DrawStencilShadows()
{
    V_ShadowGroup* pGroup = FindSunShadowGroup();
    if (pGroup == nullptr || pGroup->GetShadowCount() == 0)
        return;
    pGroup->Update();
    V_Rasterizer::ClearBuffers(D3DCLEAR_STENCIL);
    pGroup->Draw();
    // Only the pixels the volumes left marked are darkened.
    const bool stencil = V_Rasterizer::EnableStencilBuffer(true);
    // With reference 0 and a not-equal test, the overlay passes where the stencil holds anything
    // but 0. Keeping the value on a pass leaves the marks as the volumes made them.
    const DWORD reference = V_Rasterizer::SetStencilRef(0);
    const DWORD compare = V_Rasterizer::SetStencilCompare(D3DCMP_NOTEQUAL);
    const DWORD pass = V_Rasterizer::SetOnStencilPassMode(D3DSTENCILOP_KEEP);
    DrawShadowOverlay();
    V_Rasterizer::SetOnStencilPassMode(pass);
    V_Rasterizer::SetStencilCompare(compare);
    V_Rasterizer::SetStencilRef(reference);
    V_Rasterizer::EnableStencilBuffer(stencil);
}
