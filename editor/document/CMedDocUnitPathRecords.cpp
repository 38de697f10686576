#include "editor/document/CMedDoc.h"
#include "editor/paths/Editor_UnitMovementPathManager.h"
#include "game/Level.h"

#include "V_Standard/system/V_MemoryManager.h"

// Unit movement paths between the editor and the level's records. Paths and nodes come back with new IDs; the
// record's second spline carries the path's velocity curve.

void CMedDoc::CollectUnitPathNames(V_Pool<V_String>& pool)
{
    V_PointerList<Editor_UnitMovementPath>& paths = m_UnitMovementPathManager.GetPathList();
    for (auto* hPath = paths.GetHeadNode(); hPath; hPath = hPath->next)
    {
        pool.Add(hPath->element->m_ScriptName, false);
        for (auto* hNode = hPath->element->m_NodeList.GetHeadNode(); hNode; hNode = hNode->next)
            pool.Add(hNode->element->m_ScriptName, false);
    }
}

void CMedDoc::ExportUnitMovementPaths(const V_StringTable& table)
{
    m_LevelSystem.FreeUnitMovementPathData();
    V_PointerList<Editor_UnitMovementPath>& paths = m_UnitMovementPathManager.GetPathList();
    const uint32_t count = paths.GetSize();
    if (count == 0)
        return;
    UnitMovementPathData* pRecords = V_NewArray<UnitMovementPathData>(count, V_THIS_FILE, __LINE__);
    uint32_t i = 0;
    for (auto* hPath = paths.GetHeadNode(); hPath && i < count; hPath = hPath->next, ++i)
    {
        Editor_UnitMovementPath& path = *hPath->element;
        if (path.m_IsDirty)
            path.RebuildSplines(true);
        UnitMovementPathData& record = pRecords[i];
        record.m_UseArcLength = path.m_UseArcLength ? 1 : 0;
        record.m_SplineType = static_cast<uint32_t>(path.m_SplineType);
        record.m_TotalTime = path.m_PositionSpline.GetTotalTime();
        record.m_PositionSpline = path.m_PositionSpline;
        record.m_VelocitySpline = path.m_VelocitySpline;
        record.m_Color = path.m_Color.GetPacked();
        record.m_NameID = FindNameID(table, path.m_ScriptName);
        const uint32_t numNodes = path.m_NodeList.GetSize();
        record.m_NodeList.Reset(numNodes > 0 ? numNodes : 1, 1);
        for (auto* hNode = path.m_NodeList.GetHeadNode(); hNode; hNode = hNode->next)
        {
            const Editor_UnitMovementPathNode& node = *hNode->element;
            UnitPathNodeData nodeRecord;
            nodeRecord.m_NameID = FindNameID(table, node.m_ScriptName);
            nodeRecord.m_Position = node.m_Position;
            nodeRecord.m_Tension = node.m_Tension;
            nodeRecord.m_Continuity = node.m_Continuity;
            nodeRecord.m_Bias = node.m_Bias;
            record.m_NodeList.AddTail(nodeRecord);
        }
    }
    m_LevelSystem.m_pUnitMovementPathData = pRecords;
    m_LevelSystem.m_NumUnitMovementPaths = count;
}

void CMedDoc::ImportUnitMovementPaths()
{
    UnitMovementPathData* pRecords = m_LevelSystem.m_pUnitMovementPathData;
    for (uint32_t i = 0; pRecords && i < m_LevelSystem.m_NumUnitMovementPaths; ++i)
    {
        UnitMovementPathData& record = pRecords[i];
        Editor_UnitMovementPath* pPath = V_NewObject<Editor_UnitMovementPath>(V_THIS_FILE, __LINE__);
        pPath->m_ID = static_cast<int32_t>(TakeNextGUID());
        pPath->m_ScriptName = RestoreImportedName(record.m_NameID, nullptr, u"Unit Movement Path");
        // Paths are always Kochanek-Bartels curves measured by arc length; a record saying otherwise is damaged, and
        // the path keeps the only form it can have rather than stopping the open.
        pPath->CheckSplineType(V_SPLINE_TYPE_KOCHANEK_BARTELS);
        pPath->CheckArcLength(true);
        // A path of no duration cannot be paced; it gets the least time the curves accept.
        pPath->SetTotalTime(record.m_TotalTime > 0 ? record.m_TotalTime : 1);
        pPath->m_Color = V_Color(record.m_Color);
        // The position spline is rebuilt from the nodes below; a record without a velocity curve keeps the
        // constant speed of a new path.
        pPath->TakeVelocityCurve(record.m_VelocitySpline);
        if (!m_UnitMovementPathManager.AddPath(pPath))
        {
            V_DeleteObject(pPath);
            continue;
        }
        pPath->m_NodeList.RemoveAll();
        for (const UnitPathNodeData* pData = record.m_NodeList.GetFirst(); pData; pData = record.m_NodeList.GetNext())
        {
            Editor_UnitMovementPathNode* pNode = V_NewObject<Editor_UnitMovementPathNode>(V_THIS_FILE, __LINE__);
            pNode->m_ID = static_cast<int32_t>(TakeNextGUID());
            pNode->m_ScriptName = RestoreImportedName(pData->m_NameID, nullptr, u"Unit Movement Path Node");
            pNode->m_Position = pData->m_Position;
            pNode->m_Tension = Editor_SplinePath::ClampNodeShape(pData->m_Tension);
            pNode->m_Continuity = Editor_SplinePath::ClampNodeShape(pData->m_Continuity);
            pNode->m_Bias = Editor_SplinePath::ClampNodeShape(pData->m_Bias);
            if (!m_UnitMovementPathManager.AddNode(pNode))
            {
                V_DeleteObject(pNode);
                continue;
            }
            pPath->m_NodeList.AddTail(pNode);
        }
        pPath->RebuildSplines(true);
    }
    m_LevelSystem.FreeUnitMovementPathData();
}
