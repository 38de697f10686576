#include "editor/objects/Editor_Decal.h"

#include "editor/document/CMedDoc.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "v_decal/V_DecalManager.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/rut/V_RUTBox.h"
#include "V_Standard/geometry/V_Frustum.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_Terrain.h"

#include <algorithm>
#include <limits>

namespace
{
constexpr uint8_t kDecalDefaultPriority = 50;
// A turn this exact (2π as a float) keeps the unturned footprint, as the engine's coverage does.
constexpr float kDecalFullTurnRadians = 6.2831855f;
constexpr float kDecalHalfDiagonal = 0.70710677f;
// The ground under a decal is sampled this far up, as the engine lifts its decals.
constexpr float kDecalGroundLift = 0.01f;
// The box reaches this far above and below the ground's range, so that it is never flat.
constexpr float kDecalBoxHeightMargin = 0.05f;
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
    if (pDoc == nullptr)
        return nullptr;
    V_Decal* pDecal = pDoc->m_DecalManager.GetDecal(m_hDecal);
    if (pDecal == nullptr)
        V_Assert::RaiseAndBreak(u"pDecal", V_THIS_FILE, __LINE__, u"");
    return pDecal;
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

bool Editor_Decal::GetBoundingBox(V_BBox& box) const
{
    box.Reset();
    box.m_Centre = m_Position;
    const V_Decal* pDecal = GetActualDecal();
    if (pDecal == nullptr)
        return false;
    const V_Terrain* pTerrain = pDecal->m_pTerrain;
    if (pTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pActualTerrain", V_THIS_FILE, __LINE__, u"");
        return false;
    }

    // The range of the ground under the tiles the engine decal covered when it last worked its coverage out. The
    // rectangle is checked against this terrain's grid: the decal may have covered another one.
    float lowest = std::numeric_limits<float>::max();
    float highest = -std::numeric_limits<float>::max();
    const uint64_t across = pTerrain->GetNumVertsAcross();
    const uint64_t deep = pTerrain->GetNumVertsDeep();
    const uint64_t firstRow = pDecal->m_TileStartY;
    const uint64_t firstColumn = pDecal->m_TileStartX;
    const uint64_t rows = pDecal->m_TileCountUp;
    const uint64_t columns = pDecal->m_TileCountAcross;
    for (uint64_t row = firstRow; row < firstRow + rows && row < deep; ++row)
        for (uint64_t column = firstColumn; column < firstColumn + columns && column < across; ++column)
        {
            const float height =
                pTerrain->GetVertexHeight(static_cast<uint32_t>(row * across + column)) + kDecalGroundLift;
            lowest = std::min(lowest, height);
            highest = std::max(highest, height);
        }
    float halfHeight = kDecalBoxHeightMargin;
    if (rows != 0 && columns != 0 && highest >= lowest)
        halfHeight = highest - (highest + lowest) * 0.5f + kDecalBoxHeightMargin;

    const float width = m_Scale.x * pDecal->m_Size[0];
    const float depth = m_Scale.y * pDecal->m_Size[1];
    float halfX = width * 0.5f;
    float halfY = depth * 0.5f;
    if (pDecal->m_Rotation != 0.0f && pDecal->m_Rotation != kDecalFullTurnRadians)
        halfX = halfY = std::max(width, depth) * kDecalHalfDiagonal;
    box.SetHalfDims(V_Vector(std::max(halfX, 0.0f), std::max(halfY, 0.0f), halfHeight));
    return true;
}

bool Editor_Decal::IntersectsSegment(const V_Vector& origin, const V_Vector& direction)
{
    V_BBox box;
    if (!GetBoundingBox(box))
        return false;
    V_Vector hit;
    return box.IntersectsRay(origin, direction, hit, true);
}

void Editor_Decal::UpdateVisibility()
{
    V_Decal* pDecal = GetActualDecal();
    if (pDecal == nullptr)
        return;
    // A placed decal skips the engine's own bounds (it is always drawn): its sphere spans the editor's box instead,
    // or a decal whose middle is out of view would count as hidden however much of it shows.
    V_Vector halfDims = pDecal->m_BoundingBox.m_HalfDims;
    if (halfDims.x == 0.0f && halfDims.y == 0.0f && halfDims.z == 0.0f)
    {
        V_BBox box;
        if (GetBoundingBox(box))
            halfDims = box.m_HalfDims;
    }
    const float radius = V_Vector(halfDims.x * 2.0f, halfDims.y * 2.0f, halfDims.z * 2.0f).Magnitude();
    V_Frustum frustum;
    V_Rasterizer::GetViewFrustum(frustum);
    bool isFullyInside = false;
    m_IsInView = frustum.TestSphere(m_Position, radius, isFullyInside);
    pDecal->m_IsDrawnThisFrame = m_IsInView;
}

void Editor_Decal::DrawInEditor()
{
    if (m_hDecal == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_hDecal", V_THIS_FILE, __LINE__, u"");
        return;
    }
    const CMedDoc* pDoc = GetActiveDocument();
    if (pDoc == nullptr)
        return;
    V_Decal* pDecal = GetActualDecal();
    if (pDecal == nullptr)
        return;
    pDecal->m_IsDrawnThisFrame = true;
    V_BBox box;
    if (!GetBoundingBox(box))
        return;
    if (pDoc->m_EditMode != EDITMODE_OBJECTS || pDoc->m_PlaceSelectMode != PLACEABLE_SELECT_SUBMODE)
        return;
    if (!IsSelected() && !IsHighlighted())
        return;
    const bool lighting = V_Rasterizer::EnableLighting(false);
    V_Rasterizer::SetDefaultMaterial();
    V_Rasterizer::SetWorldMatrix(V_Matrix());
    V_RUTBox::DrawWire(box, IsSelected() ? V_COLOR_WHITE : V_COLOR_GREEN);
    V_Rasterizer::EnableLighting(lighting);
}
