#include "editor/objects/Editor_Decal.h"

#include "editor/document/CMedDoc.h"

namespace
{
constexpr uint8_t kDecalDefaultPriority = 50;
} // namespace

Editor_Decal::Editor_Decal()
{
    m_Color = V_COLOR_WHITE;
}

Editor_Decal::~Editor_Decal()
{
    Editor_Decal::Reset();
}

void Editor_Decal::AddToVisibleList()
{
    if (CMedDoc* pDoc = GetActiveDocument())
        pDoc->m_EditorObjectManager.AddToVisibleList(this);
}

void Editor_Decal::Reset()
{
    Editor_Placeable::Reset();
    m_Opacity = 0.0f;
    m_Color = V_COLOR_WHITE;
    m_Priority = kDecalDefaultPriority;
    m_IsAdditive = false;
    m_IsInView = false;
}

V_Decal* Editor_Decal::GetActualDecal() const
{
    if (m_hDecal == nullptr)
        return nullptr;
    CMedDoc* pDoc = FindActiveDocument();
    return pDoc != nullptr ? pDoc->m_DecalManager.GetDecal(m_hDecal) : nullptr;
}

Editor_Decal* Editor_Decal::CopyFrom(const Editor_Decal& source)
{
    CopyPlaceableData(source, *this);
    // The lock is one of the properties a snapshot restores.
    m_IsLocked = source.m_IsLocked;
    m_hDecal = source.m_hDecal;
    m_Opacity = source.m_Opacity;
    m_Color = source.m_Color;
    m_Priority = source.m_Priority;
    return this;
}

void Editor_Decal::SetColor(const V_Color& color)
{
    m_Color = color;
    if (V_Decal* pDecal = GetActualDecal())
        pDecal->m_DiffuseColor = color;
}

void Editor_Decal::SetOpacity(float opacity)
{
    m_Opacity = opacity;
    if (V_Decal* pDecal = GetActualDecal())
        pDecal->SetAlpha(opacity, 0.0f);
}

void Editor_Decal::SetPriority(uint8_t priority)
{
    m_Priority = priority;
    if (V_Decal* pDecal = GetActualDecal())
        pDecal->m_Priority = priority;
}

void Editor_Decal::SetAdditive(bool additive)
{
    m_IsAdditive = additive;
    if (V_Decal* pDecal = GetActualDecal())
        pDecal->m_IsAdditive = additive;
}

void Editor_Decal::SetPosition(const V_Vector& position)
{
    if (V_Decal* pDecal = GetActualDecal())
        pDecal->SetPosition(position);
    Editor_Placeable::SetPosition(position);
}

void Editor_Decal::SetScale(const V_Vector& scale)
{
    Editor_Placeable::SetScale(scale);
    // The engine refuses a decal of no size; a stored scale of 0 stays in the placeable.
    V_Decal* pDecal = GetActualDecal();
    if (pDecal != nullptr && m_Scale.x > 0.0f && m_Scale.y > 0.0f)
        pDecal->SetScale(m_Scale);
}

void Editor_Decal::SetRotationAngles(float x, float y, float z)
{
    Editor_Placeable::SetRotationAngles(x, y, z);
    if (V_Decal* pDecal = GetActualDecal())
        pDecal->SetRotation(z * PLACEABLE_DEGREES_TO_RADIANS);
}

void Editor_Decal::Translate(const V_Vector& delta)
{
    V_Decal* pDecal = GetActualDecal();
    if (pDecal == nullptr)
        return;
    Editor_Placeable::Translate(delta);
    pDecal->SetPosition(m_Position);
}

void Editor_Decal::UpdateBounds()
{
    const V_Decal* pDecal = GetActualDecal();
    if (pDecal == nullptr)
        return;
    SetBoundsHalfDims(V_Vector(pDecal->m_Size[0] * 0.5f, pDecal->m_Size[1] * 0.5f, pDecal->m_HalfHeight));
    SetBoundsCentre(V_Vector());
}
