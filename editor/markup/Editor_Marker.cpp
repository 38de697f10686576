/*
 * Holds one marker's model and property values, draws it and copies it. The marker owns both: a
 * new array or a different model frees the one before it, and Reset and the destructor free them
 * too. The active document is fetched at each use, and without one the marker is neither drawn nor
 * listed as visible.
 */
#include "editor/markup/Editor_Marker.h"

#include "editor/document/CMedDoc.h"
#include "editor/markup/Editor_MarkerManager.h"
#include "editor/placeables/Editor_MarkerModel.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/rut/V_RUTSphere.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/system/V_Assert.h"

#include <iterator>

namespace
{
// The properties whose value is a radius the view shows around the marker.
const char16_t* const kMarkerRadiusProperties[] = {
    u"SCRIPTWAYPOINTPROPERTY_RADIUS",  u"CREATURESPAWNPROPERTY_RADIUS",     u"DEFENSIVEOBJECTIVEPROPERTY_RADIUS",
    u"WATERRIPPLEPROPERTY_RADIUS",     u"KORRINFALLHOTSPOTPROPERTY_RADIUS",
};
constexpr float kMarkerHoverRadius = 1.0f;
} // namespace

Editor_Marker::Editor_Marker()
{
    // The class is named because a constructor cannot reach an override of a derived class. The
    // members start out null, so the frees inside Reset find nothing to delete.
    Editor_Marker::Reset();
}

Editor_Marker::~Editor_Marker()
{
    FreeProperties();
    Editor_MarkerModel::Destroy(m_pModel);
}

void Editor_Marker::AddToVisibleList()
{
    if (CMedDoc* pDoc = GetActiveDocument())
        pDoc->m_MarkerManager.AddToVisibleList(this);
}

void Editor_Marker::Draw()
{
    CMedDoc* pDoc = GetActiveDocument();
    if (pDoc == nullptr)
        return;
    V_Matrix world;
    world.SetTranslation(GetPosition());
    // The returned lighting state is put back at the end, after the spheres, so that they are
    // drawn unlit like the model.
    const bool lighting = Editor_MarkerModel::DrawUnlit(*pDoc, m_pModel, world);
    if (IsHighlighted() && pDoc->m_PlaceSelectMode == PLACEABLE_SELECT_SUBMODE)
        V_RUTSphere::DrawWire(kMarkerHoverRadius, V_COLOR_GREEN, 8, 6, 12);
    if (pDoc->m_ShowMarkerRadii)
        if (const EditorMarkerProperty* pRadius = FindRadiusProperty())
            V_RUTSphere::DrawWire(pRadius->m_FloatValue, V_COLOR_RED, 10, 8, 20);
    V_Rasterizer::EnableLighting(lighting);
}

const EditorMarkerProperty* Editor_Marker::FindRadiusProperty() const
{
    // The marker's own values form the outer loop, so with two radius values the one earlier in
    // the marker's array wins, whatever the order of the name list.
    for (uint32_t i = 0; i < m_NumProperties; ++i)
        for (const char16_t* name : kMarkerRadiusProperties)
            if (m_pProperties[i].m_PropertyName == V_String(name))
                return &m_pProperties[i];
    return nullptr;
}

void Editor_Marker::Reset()
{
    Editor_Placeable::Reset();
    FreeProperties();
    Editor_MarkerModel::Destroy(m_pModel);
    m_FollowsTerrain = 0;
    m_MarkerType = 0xFFFFFFFFu;
}

void Editor_Marker::SetModel(V_Model* pModel)
{
    // Handing in the model the marker already holds must not destroy it, or the pointer stored
    // below would be dead.
    if (pModel != m_pModel)
        Editor_MarkerModel::Destroy(m_pModel);
    m_pModel = pModel;
}

void Editor_Marker::UpdateBounds()
{
    Editor_MarkerModel::UpdateBounds(*this, m_pModel);
}

Editor_Marker& Editor_Marker::operator=(const Editor_Marker& other)
{
    // CreateProperties frees this marker's array before the copy, so assigning a marker to itself
    // would read freed values.
    if (&other == this)
        return *this;
    CMedDoc* pDoc = GetActiveDocument();
    CopyPlaceableData(other, *this);
    m_MarkerType = other.m_MarkerType;
    EditorMarkerProperty* pProperties = CreateProperties(other.m_NumProperties);
    for (uint32_t i = 0; i < other.m_NumProperties; ++i)
        pProperties[i] = other.m_pProperties[i];
    Editor_MarkerModel::Destroy(m_pModel);
    m_ModelResourceID = other.m_ModelResourceID;
    V_ASSERT(m_ModelResourceID != V_MAX_ULONG);
    // Without an active document or a valid model ID the copy has its data and values but gets no
    // new model.
    if (pDoc != nullptr && m_ModelResourceID != V_MAX_ULONG)
    {
        m_pModel = Editor_MarkerModel::Create(*pDoc, m_ModelResourceID);
        const bool modelLoaded = m_pModel != nullptr;
        V_ASSERT(modelLoaded);
    }
    return *this;
}

EditorMarkerProperty* Editor_Marker::CreateProperties(uint32_t count)
{
    FreeProperties();
    if (count == 0)
        return nullptr;
    m_pProperties = new EditorMarkerProperty[count];
    m_NumProperties = count;
    return m_pProperties;
}

void Editor_Marker::FreeProperties()
{
    // The pointer and the count are reset together, so a second call deletes null and a loop over
    // the count does not run.
    delete[] m_pProperties;
    m_pProperties = nullptr;
    m_NumProperties = 0;
}
