/*
 * Keeps a light's day cycle as a list of key frames ordered by time, works out what the light
 * shines with at a time of day, and sends the result to the engine light it drives. Lookups walk
 * the list once and rely on ascending times, so code that edits a frame's time directly has to
 * call SortKeyFrames afterwards. The blending getters go through GetKeyFramesAt, which treats the
 * day as a circle, while GetNearestKeyFrame stays within 0 to 1. UpdateEngineLight and
 * ShowNearestKeyFrame differ only in where colour and intensity come from and share SetEngineLight
 * for the rest.
 */
#include "editor/lights/Editor_Light.h"

#include "editor/document/CMedDoc.h"
#include "editor/lights/Editor_ActualLightManager.h"
#include "editor/lights/Editor_LightManager.h"
#include "editor/placeables/Editor_MarkerModel.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/rut/V_RUTSphere.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/system/V_Assert.h"
#include "v_modelsystem/instance/V_Model.h"
#include "win32/Win32Time.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Times closer than this count as the same key frame, so adding there recolours the frame instead
// of inserting a second one.
constexpr float kLightKeyFrameMatch = 0.001f;
// Frames no further apart than this are not divided by their distance when the blend factor is
// worked out.
constexpr float kLightKeyFrameSpan = 0.0001f;
// The sphere that marks a light under the cursor or lighting the chosen object.
constexpr float kLightMarkerRadius = 1.0f;
} // namespace

LightKeyFrameData Editor_LightKeyFrame::ToRecord() const
{
    LightKeyFrameData record;
    record.m_Time = m_Time;
    record.m_Color = m_Color;
    record.m_Intensity = m_Intensity;
    record.m_Radius = m_Radius;
    record.m_IsEnabled = m_IsEnabled;
    record.m_ConstantAttenuation = m_ConstantAttenuation;
    record.m_LinearAttenuation = m_LinearAttenuation;
    record.m_QuadraticAttenuation = m_QuadraticAttenuation;
    record.m_KeyFrameFlag = m_KeyFrameFlag;
    return record;
}

// The record has no second colour, so the frame keeps the default black there.
Editor_LightKeyFrame Editor_LightKeyFrame::FromRecord(const LightKeyFrameData& record)
{
    Editor_LightKeyFrame keyFrame;
    keyFrame.m_Time = record.m_Time;
    keyFrame.m_Color = record.m_Color;
    keyFrame.m_Intensity = record.m_Intensity;
    keyFrame.m_Radius = record.m_Radius;
    keyFrame.m_IsEnabled = record.m_IsEnabled;
    keyFrame.m_ConstantAttenuation = record.m_ConstantAttenuation;
    keyFrame.m_LinearAttenuation = record.m_LinearAttenuation;
    keyFrame.m_QuadraticAttenuation = record.m_QuadraticAttenuation;
    keyFrame.m_KeyFrameFlag = record.m_KeyFrameFlag;
    return keyFrame;
}

// The list starts empty, so AddKeyFrame appends the frame, and the getters have a value to return
// from the start.
Editor_Light::Editor_Light()
{
    m_KeyFrames.Init(1, 1);
    AddKeyFrame(0.0f, V_COLOR_WHITE, V_COLOR_WHITE);
}

Editor_Light::~Editor_Light()
{
    Editor_ActualLightManager::DestroyLight(m_hActualLight);
    Editor_MarkerModel::Destroy(m_pModel);
}

void Editor_Light::Draw()
{
    CMedDoc* pDoc = GetActiveDocument();
    if (pDoc == nullptr || pDoc->m_EditMode != EDITMODE_LIGHTS)
        return;
    V_Matrix world;
    world.SetTranslation(GetPosition());
    // The result is handed to EnableLighting at the end, so the spheres have to be drawn between
    // the two calls, with no early return.
    const bool lighting = Editor_MarkerModel::DrawUnlit(*pDoc, m_pModel, world);
    if (IsHighlighted())
        V_RUTSphere::DrawWire(kLightMarkerRadius, V_COLOR_GREEN, 8, 6, 12);
    if (IsColliding() && pDoc->m_ShowCollidingLights)
        V_RUTSphere::DrawWire(kLightMarkerRadius, V_COLOR_RED, 8, 6, 12);
    if (pDoc->m_ShowLightRanges)
    {
        const Editor_LightKeyFrame* pKeyFrame = GetNearestKeyFrame(0.0f);
        if (pKeyFrame != nullptr)
            V_RUTSphere::DrawWire(pKeyFrame->m_Radius, V_COLOR_LIGHT_GREY, 10, 8, 20);
    }
    V_Rasterizer::EnableLighting(lighting);
}

void Editor_Light::SetPosition(const V_Vector& position)
{
    Editor_Placeable::SetPosition(position);
    if (V_Light* pLight = V_LightManager::GetLight(m_hActualLight))
        pLight->SetPosition(position);
}

// The placeable stores whatever layer it is given, but only a layer below V_TERRAIN_LAYER_TOTAL
// reaches the engine light. The cast relies on the IsHandedOut check before it.
void Editor_Light::SetTerrainLayer(uint32_t terrainLayer)
{
    Editor_Placeable::SetTerrainLayer(terrainLayer);
    if (terrainLayer < V_TERRAIN_LAYER_TOTAL && Editor_ActualLightManager::IsHandedOut(m_hActualLight))
        static_cast<Editor_ActualLight*>(m_hActualLight->element)->SetTerrainLayer(terrainLayer);
}

void Editor_Light::SetPriority(uint8_t priority)
{
    if (!Editor_ActualLightManager::IsHandedOut(m_hActualLight))
        return;
    m_Priority = priority;
    m_hActualLight->element->m_SortKey = priority;
    // The sort key has just changed, so the engine lights have to be put in order again.
    Editor_LightManager::SortEngineLights();
}

// Colour and intensity are blended separately and then multiplied, which is not the same as
// blending the products. Halfway between white at intensity 1 and black at 3 the result is half
// grey times 2, which is full white, where the average of the products would be half grey.
void Editor_Light::UpdateEngineLight(float time)
{
    V_ColorFloat color(GetColor(time));
    color *= GetIntensity(time);
    SetEngineLight(color, time);
}

void Editor_Light::ShowNearestKeyFrame(float time)
{
    const Editor_LightKeyFrame* pKeyFrame = GetNearestKeyFrame(time);
    if (pKeyFrame == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pKeyFrame", V_THIS_FILE, __LINE__, u"");
        return;
    }
    V_ColorFloat color(pKeyFrame->m_Color);
    color *= pKeyFrame->m_Intensity;
    SetEngineLight(color, time);
}

void Editor_Light::SetEngineLight(const V_ColorFloat& diffuse, float time)
{
    V_Light* pLight = V_LightManager::GetLight(m_hActualLight);
    if (pLight == nullptr)
        return;
    pLight->m_Diffuse = diffuse;
    pLight->SetAmbient(V_COLOR_BLACK);
    pLight->SetRange(GetVisibleRadius(time));
    pLight->SetAttenuation0(GetConstantAttenuation(time));
    pLight->SetAttenuation1(GetLinearAttenuation(time));
    pLight->SetAttenuation2(GetQuadraticAttenuation(time));
    // Sent last, once colour, range and attenuations are all written.
    V_LightManager::UpdateLight(m_hActualLight, true);
}

void Editor_Light::AddToVisibleList()
{
    if (CMedDoc* pDoc = GetActiveDocument())
        pDoc->m_LightManager.GetVisibleItems().AddTail(this);
}

// The light takes over the model and destroys the one it held. Passing the model it already holds
// must not destroy it, or the light would keep a dangling pointer.
void Editor_Light::SetModel(V_Model* pModel)
{
    if (pModel != m_pModel)
        Editor_MarkerModel::Destroy(m_pModel);
    m_pModel = pModel;
}

void Editor_Light::UpdateBounds()
{
    const Editor_LightKeyFrame* pKeyFrame = GetNearestKeyFrame(0.0f);
    if (pKeyFrame == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pKeyFrame", V_THIS_FILE, __LINE__, u"");
        return;
    }
    const float r = pKeyFrame->m_Radius;
    const V_Vector& halfDims = GetBoundsHalfDims();
    if (halfDims.x != r || halfDims.y != r || halfDims.z != r)
        SetBoundsHalfDims(V_Vector(r, r, r));
}

// Inserting before the first later frame keeps the list ascending. With frames at 0 and 0.5, a
// time of 0.25 goes between them, while 0.9995 matches the frame at 0 and only recolours it. A
// fresh frame has the default intensity, radius and attenuations.
Editor_LightKeyFrame* Editor_Light::AddKeyFrame(float time, V_Color secondColor, V_Color color)
{
    if (Editor_LightKeyFrame* pFound = FindKeyFrameAt(time))
    {
        pFound->m_FurtherColor = secondColor;
        pFound->m_Color = color;
        return pFound;
    }
    Editor_LightKeyFrame keyFrame;
    keyFrame.m_Time = time;
    keyFrame.m_FurtherColor = secondColor;
    keyFrame.m_Color = color;
    for (auto* pNode = m_KeyFrames.GetHeadNode(); pNode; pNode = pNode->next)
        if (pNode->element.m_Time > time)
            return &m_KeyFrames.InsertBefore(keyFrame, pNode)->element;
    return &m_KeyFrames.AddTail(keyFrame)->element;
}

Editor_LightKeyFrame* Editor_Light::FindKeyFrameAt(float time)
{
    for (auto* pNode = m_KeyFrames.GetHeadNode(); pNode; pNode = pNode->next)
    {
        const float frameTime = pNode->element.m_Time;
        // The end of the day is its start.
        if (std::fabs(frameTime - time) < kLightKeyFrameMatch || (frameTime < kLightKeyFrameMatch && time > 0.999f))
            return &pNode->element;
    }
    return nullptr;
}

// The day does not wrap here: with frames at 0 and 0.5, a time of 0.95 gives the frame at 0.5,
// although 0 is closer around midnight. An empty list gives null, which callers have to check.
Editor_LightKeyFrame* Editor_Light::GetNearestKeyFrame(float time)
{
    time = std::clamp(time, 0.0f, 1.0f);
    Editor_LightKeyFrame* pBefore = nullptr;
    Editor_LightKeyFrame* pAfter = nullptr;
    for (auto* pNode = m_KeyFrames.GetHeadNode(); pNode; pNode = pNode->next)
    {
        Editor_LightKeyFrame& frame = pNode->element;
        if (frame.m_Time <= time)
            pBefore = &frame;
        if (frame.m_Time >= time && pAfter == nullptr)
            pAfter = &frame;
    }
    if (pBefore == nullptr || pAfter == nullptr)
        return pBefore != nullptr ? pBefore : pAfter;
    return time - pBefore->m_Time < pAfter->m_Time - time ? pBefore : pAfter;
}

// When this returns false, alpha and both frames are untouched, so callers set them beforehand.
// With frames at 0.25 and 0.75, a time of 0.875 lies between 0.75 and 1.25, giving alpha 0.25; a
// time of 0.125 lies between -0.25 and 0.25, giving 0.75.
bool Editor_Light::GetKeyFramesAt(float time, float& alpha, Editor_LightKeyFrame& left, Editor_LightKeyFrame& right)
{
    if (m_KeyFrames.GetSize() < 2)
        return false;
    const Editor_LightKeyFrame* pLeft = nullptr;
    const Editor_LightKeyFrame* pRight = nullptr;
    for (auto* pNode = m_KeyFrames.GetHeadNode(); pNode; pNode = pNode->next)
    {
        const Editor_LightKeyFrame& frame = pNode->element;
        if (frame.m_Time <= time)
            pLeft = &frame;
        if (frame.m_Time >= time && pRight == nullptr)
            pRight = &frame;
    }
    float leftTime = 0.0f;
    if (pLeft == nullptr)
    {
        // Before the first frame the day wraps back to the last frame, one day earlier.
        pLeft = &m_KeyFrames.GetTailNode()->element;
        leftTime = pLeft->m_Time - 1.0f;
    }
    else
        leftTime = pLeft->m_Time;
    float rightTime = 0.0f;
    if (pRight == nullptr)
    {
        // The day wraps from the last frame to the first, one day later.
        pRight = &m_KeyFrames.GetHeadNode()->element;
        rightTime = pRight->m_Time + 1.0f;
    }
    else
        rightTime = pRight->m_Time;
    left = *pLeft;
    right = *pRight;
    // A time exactly on a frame usually makes left and right the same frame, and the division
    // would be by zero. Alpha then keeps the caller's value.
    if (std::fabs(rightTime - leftTime) > kLightKeyFrameSpan)
        alpha = (time - leftTime) / (rightTime - leftTime);
    return true;
}

template <typename Value> Value Editor_Light::Blend(float time, Value (*get)(const Editor_LightKeyFrame&))
{
    // GetKeyFramesAt refuses a single frame, so that case is answered here; its result can then be
    // ignored below, as an empty list leaves two equal default frames.
    if (m_KeyFrames.GetSize() == 1)
        return get(m_KeyFrames.GetHeadNode()->element);
    Editor_LightKeyFrame left, right;
    float alpha = 0.0f;
    GetKeyFramesAt(time, alpha, left, right);
    return get(left) + (get(right) - get(left)) * alpha;
}

// Follows the same steps as Blend, but colours are mixed by V_Color's own Lerp.
V_Color Editor_Light::GetColor(float time)
{
    if (m_KeyFrames.GetSize() == 1)
        return m_KeyFrames.GetHeadNode()->element.m_Color;
    Editor_LightKeyFrame left, right;
    float alpha = 0.0f;
    GetKeyFramesAt(time, alpha, left, right);
    V_Color color;
    color.Lerp(left.m_Color, right.m_Color, alpha);
    return color;
}

float Editor_Light::GetVisibleRadius(float time)
{
    return Blend<float>(time, [](const Editor_LightKeyFrame& f) { return f.m_Radius; });
}

float Editor_Light::GetConstantAttenuation(float time)
{
    return Blend<float>(time, [](const Editor_LightKeyFrame& f) { return f.m_ConstantAttenuation; });
}

float Editor_Light::GetLinearAttenuation(float time)
{
    return Blend<float>(time, [](const Editor_LightKeyFrame& f) { return f.m_LinearAttenuation; });
}

float Editor_Light::GetQuadraticAttenuation(float time)
{
    return Blend<float>(time, [](const Editor_LightKeyFrame& f) { return f.m_QuadraticAttenuation; });
}

float Editor_Light::GetIntensity(float time)
{
    return Blend<float>(time, [](const Editor_LightKeyFrame& f) { return f.m_Intensity; });
}

uint8_t Editor_Light::GetPriority(float time)
{
    // Blended as a float and then cut to a whole number: halfway between 2 and 5 is 3.5, which
    // gives 3.
    const float blended =
        Blend<float>(time, [](const Editor_LightKeyFrame& f) { return static_cast<float>(f.m_KeyFrameFlag); });
    return static_cast<uint8_t>(static_cast<int32_t>(blended) & 0xFF);
}

// Before the first frame the flag is that of the last frame, since the day wraps.
uint8_t Editor_Light::GetFlag(float time)
{
    if (m_KeyFrames.GetSize() == 1)
        return m_KeyFrames.GetHeadNode()->element.m_IsEnabled;
    Editor_LightKeyFrame left, right;
    left.m_IsEnabled = 0;
    float alpha = 0.0f;
    GetKeyFramesAt(time, alpha, left, right);
    return left.m_IsEnabled;
}

// The list is emptied and filled again from sorted copies, so frame pointers obtained earlier have
// to be fetched again.
void Editor_Light::SortKeyFrames()
{
    std::vector<Editor_LightKeyFrame> keyFrames;
    for (const Editor_LightKeyFrame* pKeyFrame = m_KeyFrames.GetFirst(); pKeyFrame; pKeyFrame = m_KeyFrames.GetNext())
        keyFrames.push_back(*pKeyFrame);
    std::stable_sort(keyFrames.begin(), keyFrames.end(),
                     [](const Editor_LightKeyFrame& a, const Editor_LightKeyFrame& b) { return a.m_Time < b.m_Time; });
    m_KeyFrames.Clear();
    for (const Editor_LightKeyFrame& keyFrame : keyFrames)
        m_KeyFrames.AddTail(keyFrame);
}

// The source must be another light, because this list is cleared before the source's is read.
// Copying the frames sends nothing to the engine light; its colour and range follow with the next
// UpdateEngineLight or ShowNearestKeyFrame.
void Editor_Light::CopyFrom(const Editor_Light& source)
{
    CopyPlaceableData(source, *this);
    m_KeyFrames.Clear();
    for (auto* pNode = source.m_KeyFrames.GetHeadNode(); pNode; pNode = pNode->next)
        m_KeyFrames.AddTail(pNode->element);
    SortKeyFrames();
    m_IsReactionary = source.m_IsReactionary;
}
