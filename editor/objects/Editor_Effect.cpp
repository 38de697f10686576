#include "editor/objects/Editor_Effect.h"

#include "editor/CMedDoc.h"

#include "V_Effects/V_Effect.h"
#include "mfc/app/CFrameWnd.h"
#include "mfc/app/CWinApp.h"
#include "win32/Win32Time.h"

#include <algorithm>

namespace
{
const V_Vector kEffectBoundsHalfDims(0.5f, 0.5f, 0.5f);
} // namespace

Editor_Effect::Editor_Effect()
{
    m_Color = V_COLOR_WHITE;
}

Editor_Effect::~Editor_Effect()
{
    Editor_Effect::Reset();
}

void Editor_Effect::AddToVisibleList()
{
    if (CMedDoc* pDoc = GetActiveDocument())
        pDoc->m_EditorObjectManager.AddToVisibleList(this);
}

void Editor_Effect::Reset()
{
    Editor_Placeable::Reset();
    m_EffectIndex = -1;
    m_SecondEffectIndex = -1;
    m_hEffect = nullptr;
    m_Color = V_COLOR_WHITE;
    m_Opacity = 1.0f;
    m_EffectScale = 1.0f;
}

V_Effect* Editor_Effect::GetActualEffect() const
{
    // Without a main frame, handle or document the engine effect is left alone, quietly.
    if (AfxGetMainWnd() == nullptr || m_hEffect == nullptr)
        return nullptr;
    auto* pFrame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    if (pFrame == nullptr || pFrame->GetActiveDocument() == nullptr)
        return nullptr;
    return m_hEffect->element;
}

void Editor_Effect::SetPosition(const V_Vector& position)
{
    V_Effect* pEffect = GetActualEffect();
    if (pEffect == nullptr)
        return;
    Editor_Placeable::SetPosition(position);
    pEffect->SetPosition(m_Position);
    pEffect->Stop();
    pEffect->Start(GetTickCount());
}

void Editor_Effect::Translate(const V_Vector& delta)
{
    V_Effect* pEffect = GetActualEffect();
    if (pEffect == nullptr)
        return;
    Editor_Placeable::Translate(delta);
    pEffect->SetPosition(m_Position);
}

void Editor_Effect::SetRotationAngles(float x, float y, float z)
{
    Editor_Placeable::SetRotationAngles(x, y, z);
    if (V_Effect* pEffect = GetActualEffect())
        pEffect->SetOrientation(RotationFromAngles(x, y, z));
}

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
    m_hEffect = source.m_hEffect;
    m_Opacity = source.m_Opacity;
    m_Color = source.m_Color;
    return this;
}

void Editor_Effect::SetEffectScale(float scale)
{
    m_EffectScale = scale;
    V_Effect* pEffect = GetActualEffect();
    if (pEffect == nullptr || scale <= 0.0f)
        return;
    pEffect->m_SizeScale = scale;
    pEffect->m_LifeScale = scale;
}

void Editor_Effect::SetOpacity(float opacity)
{
    m_Opacity = opacity;
    if (V_Effect* pEffect = GetActualEffect())
        pEffect->m_Opacity = std::clamp(opacity, 0.0f, 1.0f);
}
