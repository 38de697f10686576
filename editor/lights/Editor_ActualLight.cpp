/*
 * Keeps one engine light in step with the document's culler and the light sort of its terrain
 * layer. SetType puts the light in use and enters it in both, and SetDefaults takes it out again.
 * In between, the position, direction, range and layer setters refresh those entries.
 * m_pObjectSort and m_SortIndex change together: the light is in one sort at most, or has no sort
 * and an invalid index.
 */
#include "editor/lights/Editor_ActualLight.h"

#include "editor/document/CMedDoc.h"
#include "editor/lights/Editor_ActualLightManager.h"
#include "editor/placeables/Editor_Placeable.h"
#include "game/Level.h"

#include "V_Rasterizer/scene/V_ObjectSort.h"
#include "V_Rasterizer/scene/V_VisibilityCuller.h"
#include "V_Standard/system/V_Assert.h"

Editor_ActualLight::~Editor_ActualLight()
{
    Editor_ActualLight::SetDefaults();
}

void Editor_ActualLight::SetLightID(uint16_t lightID)
{
    m_LightID = lightID;
    SetID(lightID, ACTUAL_LIGHT_ID_TYPE);
}

// Null is an ordinary answer here: SetType then skips the sort but still joins the culler.
V_ObjectSort* Editor_ActualLight::GetLayerSort(CMedDoc* pDoc) const
{
    if (pDoc == nullptr || m_TerrainLayer >= V_TERRAIN_LAYER_TOTAL)
        return nullptr;
    return &pDoc->m_ObjectSorts[m_TerrainLayer];
}

bool Editor_ActualLight::SetType(V_LIGHT_TYPE type)
{
    if (!V_Light::SetType(type))
        return false;
    m_IsInUse = true;
    ValidateID();
    m_SortKey = 0;
    UpdateBounds();
    if (!IsPlaced())
        return true;
    // Without a document (no level shown) there is nothing to be found in; the light still lights.
    CMedDoc* pDoc = Editor_Placeable::FindActiveDocument();
    if (pDoc == nullptr)
        return true;
    // A missing sort is no failure, but a sort that refuses the light is: the light is reset so
    // that it does not stay half in use.
    if (V_ObjectSort* pSort = GetLayerSort(pDoc); pSort != nullptr && !AddToSort(pSort, m_LightID))
    {
        SetDefaults();
        return false;
    }
    AddToCuller(&pDoc->m_VisibilityCuller);
    return true;
}

// Each step tests its own state, so a repeated call does no harm. m_LightID is kept, as it is the
// light's index in the table.
void Editor_ActualLight::SetDefaults()
{
    if (GetCuller() != nullptr)
        RemoveFromCuller();
    if (m_pObjectSort != nullptr)
        RemoveFromSort(m_pObjectSort);
    if (!IsIDInvalid())
        InvalidateID();
    m_IsInUse = false;
    V_Light::SetDefaults();
}

void Editor_ActualLight::SetPosition(const V_Vector& position)
{
    V_Light::SetPosition(position);
    V_BaseObject::m_Position = position;
    UpdateCuller();
    UpdateSorts();
}

void Editor_ActualLight::SetDirection(const V_Vector& direction)
{
    V_Light::SetDirection(direction);
    UpdateBounds();
}

void Editor_ActualLight::SetRange(float range)
{
    V_Light::SetRange(range);
    UpdateBounds();
}

// A point light's box reaches the full range on every side. For a spot light of range 10 shining
// along x, the centre moves 5 ahead and the half-size is 5, so the box spans x from 0 to 10 and y
// and z from -5 to 5. The sort extent stays 10 in both cases.
void Editor_ActualLight::UpdateBounds()
{
    const float range = m_Range;
    SetExtent(V_Vector(range, range, range));
    if (m_Type == V_LIGHT_TYPE_SPOT)
    {
        V_Vector direction = m_Direction;
        direction.Normalize();
        const float half = 0.5f * range;
        SetBoundsCentre(direction * half);
        SetBoundsHalfDims(V_Vector(half, half, half));
        return;
    }
    SetBoundsCentre(V_Vector());
    SetBoundsHalfDims(V_Vector(range, range, range));
}

void Editor_ActualLight::SetTerrainLayer(uint32_t terrainLayer)
{
    if (terrainLayer == V_TERRAIN_LAYER_INVALID)
    {
        V_Assert::RaiseAndBreak(u"terrainLayer != V_TERRAIN_LAYER_INVALID", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // With no sort entry to move, the layer is only noted; SetType reads it when the light is next
    // placed.
    if (!IsPlaced() || !m_IsInUse)
    {
        m_TerrainLayer = terrainLayer;
        return;
    }
    // The old sort must be left first, because AddToSort refuses a light that still has one.
    if (m_pObjectSort != nullptr)
        RemoveFromSort(m_pObjectSort);
    m_TerrainLayer = terrainLayer;
    if (V_ObjectSort* pSort = GetLayerSort(Editor_Placeable::FindActiveDocument()))
        AddToSort(pSort, m_LightID);
}

void Editor_ActualLight::AddToVisibleList()
{
    Editor_ActualLightManager::m_VisibleLights.AddTail(this);
}

bool Editor_ActualLight::AddToSort(V_ObjectSort* pSort, uint32_t id)
{
    if (pSort == nullptr || m_pObjectSort != nullptr)
    {
        V_Assert::RaiseAndBreak(pSort == nullptr ? u"pSort" : u"NULL == m_pObjectSort", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    m_pObjectSort = pSort;
    m_SortIndex = pSort->AddObject(id, this);
    if (m_SortIndex == V_OBJECT_SORT_INVALID_HANDLE)
        m_pObjectSort = nullptr;
    return m_SortIndex != V_OBJECT_SORT_INVALID_HANDLE;
}

void Editor_ActualLight::RemoveFromSortAt(uint32_t)
{
    if (m_pObjectSort != nullptr)
        RemoveFromSort(m_pObjectSort);
}

void Editor_ActualLight::RemoveFromSort(V_ObjectSort* pSort)
{
    if (pSort == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pSort", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // Being asked to leave a sort the light is not in changes nothing.
    if (pSort != m_pObjectSort)
        return;
    // GetSortHandle gives the live index only while m_pObjectSort is set, so both members are
    // cleared after the removal.
    pSort->RemoveObject(this);
    m_pObjectSort = nullptr;
    m_SortIndex = V_OBJECT_SORT_INVALID_HANDLE;
}

uint16_t Editor_ActualLight::GetSortHandleAt(uint32_t) const
{
    return m_SortIndex;
}

uint16_t Editor_ActualLight::GetSortHandle(const V_ObjectSort* pSort) const
{
    return pSort == m_pObjectSort ? m_SortIndex : V_OBJECT_SORT_INVALID_HANDLE;
}
