/*
 * Gives an engine effect a place in the editor: position, turn, scale and opacity are kept here
 * and handed on to the effect behind the handle. Each hand-over goes through GetActualEffect,
 * which gives null without a handle or a document; a move is then dropped, while turn, scale and
 * opacity are still stored for the editor. The engine effect is neither created nor freed here,
 * the handle is only copied or forgotten. Draw shows a handle to pick the effect by eye, and
 * CollectLights gathers the lights its emitters have made.
 */
#include "editor/objects/Editor_Effect.h"

#include "editor/document/CMedDoc.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"

#include "V_Effects/V_Effect.h"
#include "V_Effects/V_EffectEmitter.h"
#include "V_Effects/V_EffectLight.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/rut/V_RUTAxis.h"
#include "V_Rasterizer/rut/V_RUTSphere.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/system/V_Assert.h"
#include "win32/Win32Time.h"

#include <algorithm>
#include <iterator>

namespace
{
// Half a unit each way makes a box one unit wide. The wire sphere below has radius 1 and so
// reaches half a unit beyond it on every side.
const V_Vector kEffectBoundsHalfDims(0.5f, 0.5f, 0.5f);
constexpr float kEffectHandleAxisLength = 2.0f;
constexpr float kEffectHandleRadius = 1.0f;
// The engine's object type of an effect light.
constexpr int32_t kEffectLightObjectType = 5;
const V_Color kEffectHandleLightsColor(1.0f, 0.5f, 0.0f, 1.0f);
const V_Color kEffectHandleColor(0.75f, 0.75f, 0.75f, 1.0f);
} // namespace

Editor_Effect::Editor_Effect()
{
    m_Color = V_COLOR_WHITE;
}

Editor_Effect::~Editor_Effect()
{
    // The qualified name states that this class's Reset runs, as virtual dispatch in a destructor
    // goes no further down.
    Editor_Effect::Reset();
}

void Editor_Effect::AddToVisibleList()
{
    if (CMedDoc* pDoc = GetActiveDocument())
        pDoc->m_EditorObjectManager.AddToVisibleList(this);
}

// Opacity, scale and handle are written directly and not through the setters, so these defaults
// are not passed on to the engine effect.
void Editor_Effect::Reset()
{
    Editor_Placeable::Reset();
    m_EffectIndex = -1;
    m_SecondEffectIndex = -1;
    std::fill(std::begin(m_FurtherEffectValues), std::end(m_FurtherEffectValues), 0u);
    m_hEffect = nullptr;
    m_Color = V_COLOR_WHITE;
    m_Opacity = 1.0f;
    m_EffectScale = 1.0f;
}

V_Effect* Editor_Effect::GetActualEffect() const
{
    // Without a main frame, handle or document the engine effect is left alone, quietly.
    if (m_hEffect == nullptr || FindActiveDocument() == nullptr)
        return nullptr;
    return m_hEffect->element;
}

// Without an engine effect the placeable does not move either, so the two positions cannot drift
// apart.
void Editor_Effect::SetPosition(const V_Vector& position)
{
    V_Effect* pEffect = GetActualEffect();
    if (pEffect == nullptr)
        return;
    Editor_Placeable::SetPosition(position);
    // Passes on the stored position rather than the argument, so the effect gets what the
    // placeable kept. Stop and Start then begin it afresh at the new place, timed from the current
    // tick.
    pEffect->SetPosition(m_Position);
    pEffect->Stop();
    pEffect->Start(GetTickCount());
}

void Editor_Effect::Translate(const V_Vector& delta)
{
    V_Effect* pEffect = GetActualEffect();
    if (pEffect == nullptr)
        return;
    // The placeable's own setter: the effect's would restart it.
    Editor_Placeable::SetPosition(
        V_Vector(m_Position.x + delta.x, m_Position.y + delta.y, m_Position.z + delta.z));
    pEffect->SetPosition(m_Position);
}

void Editor_Effect::SetRotationAngles(float x, float y, float z)
{
    Editor_Placeable::SetRotationAngles(x, y, z);
    if (V_Effect* pEffect = GetActualEffect())
        pEffect->SetOrientation(RotationFromAngles(x, y, z));
}

// The box is fixed: neither the effect's scale nor its particles change it.
void Editor_Effect::UpdateBounds()
{
    SetBoundsHalfDims(kEffectBoundsHalfDims);
    SetBoundsCentre(V_Vector());
}

Editor_Effect* Editor_Effect::CopyFrom(const Editor_Effect& source)
{
    CopyPlaceableData(source, *this);
    // The lock is one of the properties a snapshot restores.
    m_IsLocked = source.m_IsLocked;
    m_EffectScale = source.m_EffectScale;
    m_EffectIndex = source.m_EffectIndex;
    m_SecondEffectIndex = source.m_SecondEffectIndex;
    std::copy(std::begin(source.m_FurtherEffectValues), std::end(source.m_FurtherEffectValues),
              m_FurtherEffectValues);
    // Both objects now refer to the same engine effect. The values around this line are assigned
    // without the setters, so copying does not alter that effect; a caller who wants them applied
    // has to use the setters.
    m_hEffect = source.m_hEffect;
    m_Opacity = source.m_Opacity;
    m_Color = source.m_Color;
    return this;
}

// One factor drives both size and lifetime: a scale of 2 is passed on as 2 for each.
void Editor_Effect::SetEffectScale(float scale)
{
    m_EffectScale = scale;
    if (V_Effect* pEffect = GetActualEffect())
    {
        pEffect->SetSizeScale(scale);
        pEffect->SetLifeScale(scale);
    }
}

void Editor_Effect::SetOpacity(float opacity)
{
    m_Opacity = opacity;
    if (V_Effect* pEffect = GetActualEffect())
        pEffect->SetOpacity(opacity);
}

void Editor_Effect::Draw()
{
    const CMedDoc* pDoc = GetActiveDocument();
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    if (!pDoc->m_ShowEffectHandles || pDoc->m_EditMode != EDITMODE_OBJECTS ||
        pDoc->m_PlaceSelectMode != PLACEABLE_SELECT_SUBMODE)
        return;
    // Turned about z, then y, then x, at the effect's position.
    V_Matrix world, turn;
    // The stored angles are in degrees and are converted for the matrix: 90 about z becomes half
    // of pi. The translation is set last, so the turns do not swing the handle away from the
    // effect's position.
    world.SetRotationZ(m_RotationAngles[2] * V_DEGREES_TO_RADIANS);
    turn.SetRotationY(m_RotationAngles[1] * V_DEGREES_TO_RADIANS);
    world *= turn;
    turn.SetRotationX(m_RotationAngles[0] * V_DEGREES_TO_RADIANS);
    world *= turn;
    world.SetTranslation(m_Position);
    V_Rasterizer::SetWorldMatrix(world);
    // The previous lighting state is kept and put back at the end, so that later drawing is not
    // affected.
    const bool lighting = V_Rasterizer::EnableLighting(false);
    V_Rasterizer::SetDefaultMaterial();
    V_RUTAxis::Draw(kEffectHandleAxisLength);
    // The first match wins: a selected effect is yellow even while hovered, and the lights colour
    // shows only when it is neither.
    const V_Color& color = IsSelected()      ? V_COLOR_YELLOW
                           : IsHighlighted() ? V_COLOR_GREEN
                           : m_LightsSelected ? kEffectHandleLightsColor
                                              : kEffectHandleColor;
    V_RUTSphere::DrawWire(kEffectHandleRadius, color, 8, 6, 12);
    V_Rasterizer::EnableLighting(lighting);
}

void Editor_Effect::CollectLights(V_CopyList<V_Light*>& lights) const
{
    // Cleared before any early return, so the caller gets an empty list, never an old one, when
    // there is no document or effect.
    lights.Clear();
    if (GetActiveDocument() == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    V_Effect* pEffect = GetActualEffect();
    if (pEffect == nullptr)
        return;
    for (auto* emitter = pEffect->GetEmitters().GetHeadNode(); emitter; emitter = emitter->next)
    {
        // The type test is what makes the cast to V_EffectLight below valid. Effect lights that
        // have no light handle yet are left out.
        if (emitter->element->GetObjectType() != kEffectLightObjectType)
            continue;
        for (auto* object = emitter->element->GetObjects().GetHeadNode(); object; object = object->next)
        {
            const auto* pLight = static_cast<const V_EffectLight*>(object->element);
            if (const V_LightHandle hLight = pLight->GetLightHandle())
                lights.AddTail(hLight->element);
        }
    }
}
