/*
 * Holds a slope node's data and its marker model. A node owns its model outright: the destructor,
 * Reset and SetModel free it, and CopyFrom loads a new one rather than sharing the source's. The
 * node puts itself into the visible list of its terrain layer's slope node manager; Draw shows the
 * marker and, in the select sub-mode, a wire sphere.
 */
#include "editor/terrain/Editor_SlopeNode.h"

#include "editor/document/CMedDoc.h"
#include "editor/placeables/Editor_MarkerModel.h"
#include "editor/terrain/Editor_Terrain.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/rut/V_RUTSphere.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/system/V_Assert.h"

namespace
{
constexpr float kSlopeNodeSphereRadius = 1.0f;
} // namespace

Editor_SlopeNode::Editor_SlopeNode()
{
    SetPlaceableType(PLACEABLE_OBJECT_TYPE_SLOPE_NODE);
}

Editor_SlopeNode::~Editor_SlopeNode()
{
    Editor_MarkerModel::Destroy(m_pModel);
}

void Editor_SlopeNode::AddToVisibleList()
{
    if (Editor_Terrain* pEditorTerrain = GetEditorTerrain())
        pEditorTerrain->GetSlopeNodeManager().GetVisibleItems().AddTail(this);
}

void Editor_SlopeNode::Reset()
{
    Editor_MarkerModel::Destroy(m_pModel);
    m_Width = V_MAX_FLOAT;
    m_SlopeAngle = V_MAX_FLOAT;
    m_Name.Clear();
}

void Editor_SlopeNode::SetModel(V_Model* pModel)
{
    // Setting the model the node already has must not free it, or m_pModel would be left on a
    // destroyed model.
    if (pModel != m_pModel)
        Editor_MarkerModel::Destroy(m_pModel);
    m_pModel = pModel;
}

void Editor_SlopeNode::UpdateBounds()
{
    Editor_MarkerModel::UpdateBounds(*this, m_pModel);
}

void Editor_SlopeNode::CopyFrom(const Editor_SlopeNode& source)
{
    if (&source == this)
        return;
    CopyPlaceableData(source, *this);
    m_Width = source.m_Width;
    m_SlopeAngle = source.m_SlopeAngle;
    Editor_MarkerModel::Destroy(m_pModel);
    m_ModelResourceID = source.m_ModelResourceID;
    if (m_ModelResourceID == V_MAX_ULONG)
    {
        V_Assert::RaiseAndBreak(u"m_ModelResourceID != V_MAX_ULONG", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // Without an active document the copy ends with no new model and raises no assertion.
    if (CMedDoc* pDoc = FindActiveDocument())
    {
        m_pModel = Editor_MarkerModel::Create(*pDoc, m_ModelResourceID);
        if (m_pModel == nullptr)
            V_Assert::RaiseAndBreak(u"modelLoaded", V_THIS_FILE, __LINE__, u"");
    }
}

void Editor_SlopeNode::Draw()
{
    CMedDoc* pDoc = GetActiveDocument();
    if (pDoc == nullptr || pDoc->m_EditMode != EDITMODE_TERRAIN)
        return;
    // The marker never turns.
    V_Matrix world;
    world.SetTranslation(GetPosition());
    const bool lighting = Editor_MarkerModel::DrawUnlit(*pDoc, m_pModel, world);
    if (pDoc->m_PlaceSelectMode == PLACEABLE_SELECT_SUBMODE)
    {
        // Highlighted wins over selected: a node with both flags gets the green sphere alone.
        if (IsHighlighted())
            V_RUTSphere::DrawWire(kSlopeNodeSphereRadius, V_COLOR_GREEN, 8, 6, 12);
        else if (IsSelected())
            V_RUTSphere::DrawWire(kSlopeNodeSphereRadius, V_COLOR_YELLOW, 8, 6, 12);
    }
    // Lighting is put back after the spheres, so they are drawn in the same state as the marker.
    V_Rasterizer::EnableLighting(lighting);
}
