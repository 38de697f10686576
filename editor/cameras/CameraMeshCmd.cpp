/*
 * Applies one tick of a camera mesh brush stroke to the layer's vertex heights and takes it back
 * again. InitTick captures the footprint and sizes the two arrays that run parallel to it, one for
 * overwritten heights and one for vertex indices. Execute fills both arrays while it asks
 * NewHeight for the new heights, and UnExecute writes the heights back through the indices. Both
 * then report the changed rectangle to the document.
 */
#include "editor/cameras/CameraMeshCmd.h"

#include "editor/document/CMedDoc.h"

CameraMeshCmd::CameraMeshCmd(const char16_t* name, int32_t iconIndex, bool keepsBrush)
    : TerrainBrushCmd(name, iconIndex), m_KeepsBrush(keepsBrush)
{
}

void CameraMeshCmd::InitTick(CMedDoc* pDoc)
{
    if (!InitFrame(pDoc, true))
        return;
    if (m_KeepsBrush)
        m_Brush = pDoc->m_CurrentBrush;
    // Sized here already, so GetNumKeptHeights gives the tick's count before the first Execute;
    // the values themselves are filled in by Execute.
    m_OldHeights.assign(m_NumFootprintEntries, 0.0f);
    m_VertexIndices.assign(m_NumFootprintEntries, kNoVertex);
}

bool CameraMeshCmd::Execute()
{
    if (!CheckDocument(true))
        return false;
    PutFootprintBack();
    if (m_NumFootprintEntries == 0 || Layer() >= V_TERRAIN_LAYER_TOTAL)
        return false;
    CameraMeshVertex* pMesh = m_pDoc->m_pCameraMeshVertexData[Layer()];
    const uint32_t across = m_pDoc->m_CameraMeshVertsAcross[Layer()];
    const uint32_t deep = m_pDoc->m_CameraMeshVertsDeep[Layer()];
    if (pMesh == nullptr || !BeginTick())
        return false;
    m_OldHeights.resize(m_NumFootprintEntries);
    m_VertexIndices.resize(m_NumFootprintEntries);
    m_ChangedArea = CameraMeshArea();
    for (uint32_t i = 0; i < m_NumFootprintEntries; ++i)
    {
        const BrushFootprintEntry& entry = m_Footprint[i];
        // The view lays the footprint over the mesh it shows; an entry off this mesh changes nothing.
        if (entry.m_VertexIndex >= across * deep)
        {
            m_VertexIndices[i] = kNoVertex;
            continue;
        }
        float& height = pMesh[entry.m_VertexIndex].m_Height;
        m_OldHeights[i] = height;
        m_VertexIndices[i] = entry.m_VertexIndex;
        // Vertices are stored row after row: with 5 across, index 13 is column 3, row 2.
        const uint32_t column = entry.m_VertexIndex % across, row = entry.m_VertexIndex / across;
        m_ChangedArea.Add(column, row);
        height = NewHeight(pMesh, across, deep, column, row, entry.m_Weight, height);
    }
    m_pDoc->MarkCameraMeshChanged(Layer(), m_ChangedArea);
    ExecuteChildren();
    return true;
}

bool CameraMeshCmd::UnExecute()
{
    // Execute runs the children last, so they are undone first.
    if (!UnExecuteChildren() || !CheckDocument(true))
        return false;
    PutFootprintBack();
    if (Layer() < V_TERRAIN_LAYER_TOTAL)
        if (CameraMeshVertex* pMesh = m_pDoc->m_pCameraMeshVertexData[Layer()])
        {
            const uint32_t count = m_pDoc->m_CameraMeshVertsAcross[Layer()] * m_pDoc->m_CameraMeshVertsDeep[Layer()];
            // kNoVertex is the largest uint32_t and so fails this test, which skips the entries
            // Execute left alone.
            for (uint32_t i = 0; i < m_VertexIndices.size(); ++i)
                if (m_VertexIndices[i] < count)
                    pMesh[m_VertexIndices[i]].m_Height = m_OldHeights[i];
            m_pDoc->MarkCameraMeshChanged(Layer(), m_ChangedArea);
        }
    if (m_KeepsBrush)
        m_pDoc->m_CurrentBrush = m_Brush;
    return true;
}
