/*
 * Makes one owned Editor_Object act as a placeable: the setters update the base and pass the same
 * value to the object when there is one, while drawing and hit tests use the object alone.
 * TakeTransformFromGridObject carries the transform the other way. Replacing, copying over,
 * resetting and destroying a grid all release the held object through DestroyGridObject.
 */
#include "editor/markup/Editor_NexusGrid.h"

#include "editor/document/CMedDoc.h"
#include "editor/markup/Editor_MarkerManager.h"
#include "editor/objects/Editor_Object.h"
#include "editor/placeables/Editor_MarkerModel.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

Editor_NexusGrid::Editor_NexusGrid()
{
    m_PlaceableType = PLACEABLE_OBJECT_TYPE_NEXUS_GRID;
}

Editor_NexusGrid::~Editor_NexusGrid()
{
    DestroyGridObject();
}

void Editor_NexusGrid::AddToVisibleList()
{
    if (CMedDoc* pDoc = GetActiveDocument())
        pDoc->m_MarkerManager.AddToVisibleList(this);
}

void Editor_NexusGrid::Reset()
{
    Editor_Placeable::Reset();
    // Set again after the base reset, which is not relied on to keep the type.
    m_PlaceableType = PLACEABLE_OBJECT_TYPE_NEXUS_GRID;
    DestroyGridObject();
    m_GridType = GRID_TYPE_NORMAL;
}

void Editor_NexusGrid::Draw()
{
    if (m_pGridObject == nullptr)
        return;
    CMedDoc* pDoc = GetActiveDocument();
    if (pDoc == nullptr)
        return;
    const V_Matrix world(m_pGridObject->GetPosition(), m_pGridObject->GetRotation());
    // The value returned here goes back to EnableLighting after the drawing, so no return may come
    // between the two lines.
    const bool lighting = Editor_MarkerModel::DrawUnlit(*pDoc, m_pGridObject->GetModel(), world);
    V_Rasterizer::EnableLighting(lighting);
}

bool Editor_NexusGrid::IntersectsSegment(const V_Vector& start, const V_Vector& end)
{
    return m_pGridObject != nullptr && m_pGridObject->IntersectsSegment(start, end);
}

void Editor_NexusGrid::SetRotationAngles(float x, float y, float z)
{
    Editor_Placeable::SetRotationAngles(x, y, z);
    if (m_pGridObject != nullptr)
        m_pGridObject->SetRotationAngles(x, y, z);
}

void Editor_NexusGrid::SetSelected(bool selected)
{
    if (m_pGridObject != nullptr)
        m_pGridObject->SetSelected(selected);
    Editor_Placeable::SetSelected(selected);
}

void Editor_NexusGrid::SetHighlighted(bool highlighted)
{
    if (m_pGridObject != nullptr)
        m_pGridObject->SetHighlighted(highlighted);
    Editor_Placeable::SetHighlighted(highlighted);
}

void Editor_NexusGrid::SetTerrainLayer(uint32_t terrainLayer)
{
    Editor_Placeable::SetTerrainLayer(terrainLayer);
    if (m_pGridObject != nullptr)
        m_pGridObject->SetTerrainLayer(terrainLayer);
}

void Editor_NexusGrid::SetPosition(const V_Vector& position)
{
    Editor_Placeable::SetPosition(position);
    if (m_pGridObject != nullptr)
        m_pGridObject->SetPosition(position);
}

void Editor_NexusGrid::UpdateBounds()
{
    if (m_pGridObject != nullptr)
        Editor_MarkerModel::UpdateBounds(*this, m_pGridObject->GetModel());
}

void Editor_NexusGrid::SetGridObject(Editor_Object* pGridObject)
{
    // A null is refused before anything is deleted, so the grid keeps the object it has.
    if (pGridObject == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pNexusGridObject", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // Without this test the held object would be deleted and its dangling pointer stored again.
    if (pGridObject == m_pGridObject)
        return;
    DestroyGridObject();
    m_pGridObject = pGridObject;
}

void Editor_NexusGrid::ApplyObjectImpassability(bool impassable)
{
    if (m_pGridObject == nullptr)
        return;
    // The place is saved only when marking, before the tiles change; clearing leaves the saved one
    // alone.
    if (impassable)
        m_pGridObject->SetSavedPosition2(m_pGridObject->GetPosition());
    m_pGridObject->ApplyImpassability(impassable, 0);
}

void Editor_NexusGrid::TakeTransformFromGridObject()
{
    if (m_pGridObject == nullptr)
        return;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    m_pGridObject->GetRotationAngles(x, y, z);
    // The qualified calls bypass this class's overrides, which would write each value back into
    // the object.
    Editor_Placeable::SetRotationAngles(x, y, z);
    Editor_Placeable::SetTerrainLayer(m_pGridObject->GetTerrainLayer());
    Editor_Placeable::SetPosition(m_pGridObject->GetPosition());
}

void Editor_NexusGrid::CopyTo(Editor_NexusGrid& destination) const
{
    // A self-copy would delete the very object it is about to copy.
    if (&destination == this)
        return;
    CopyPlaceableData(*this, destination);
    destination.m_GridType = m_GridType;
    // Done before the null test, so copying a grid without an object leaves the destination
    // without one too.
    destination.DestroyGridObject();
    if (m_pGridObject == nullptr)
        return;
    auto* pCopy = V_NewObject<Editor_Object>(V_THIS_FILE, __LINE__);
    pCopy->CopyFrom(*m_pGridObject);
    destination.m_pGridObject = pCopy;
}

void Editor_NexusGrid::DestroyGridObject()
{
    if (m_pGridObject == nullptr)
        return;
    V_DeleteObject(m_pGridObject);
    // Cleared so that a later call, such as the destructor's after Reset, finds nothing to delete.
    m_pGridObject = nullptr;
}
