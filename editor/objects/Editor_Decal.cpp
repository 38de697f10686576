#include "editor/objects/Editor_Decal.h"

#include "editor/CMedDoc.h"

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
