/*
 * Converts camera scenes, waypoints and paths between the editor's objects and the plain record
 * arrays of m_LevelSystem. For saving, the Collect functions gather the names and the Fill
 * functions write records that refer to those names by ID in a string table. For loading, the
 * Import functions make editor objects from the records and then free them. Paths have two stored
 * forms: the present one carries a target for each node, while the old one carries an orientation
 * from which a target has to be worked out.
 */
#include "editor/document/CMedDoc.h"
#include "editor/paths/Editor_CameraPathManager.h"
#include "editor/shell/RasterView.h"
#include "game/Level.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_TerrainManager.h"

#include <bit>
#include <cmath>

// Camera paths, scenes and waypoints between the editor and the level's records. Paths, their nodes and waypoints
// come back with new IDs.

void CMedDoc::CollectCameraSceneNames(V_Pool<V_String>& pool)
{
    for (const Editor_CameraScene& scene : m_CameraPathManager.GetScenes())
        pool.Add(scene.m_Name, false);
}

void CMedDoc::CollectCamWayPtNames(V_Pool<V_String>& pool)
{
    V_String name;
    for (auto* hNode = m_CameraWaypoints.GetHeadNode(); hNode; hNode = hNode->next)
    {
        hNode->element->GetName(name);
        pool.Add(name, false);
    }
}

// The old records are freed before the count is looked at, so a document without scenes leaves
// none behind from an earlier save.
void CMedDoc::FillCameraSceneData(const V_StringTable& table)
{
    m_LevelSystem.FreeCameraSceneData();
    const std::vector<Editor_CameraScene>& scenes = m_CameraPathManager.GetScenes();
    if (scenes.empty())
        return;
    const uint32_t count = static_cast<uint32_t>(scenes.size());
    CameraSceneData* pRecords = V_NewArray<CameraSceneData>(count, V_THIS_FILE, __LINE__);
    for (uint32_t i = 0; i < count; ++i)
    {
        pRecords[i].m_SceneID = scenes[i].m_SceneID;
        pRecords[i].m_NameID = FindNameID(table, scenes[i].m_Name);
    }
    // The array now belongs to the level, and the pointer and count are set together because the
    // import loops rely on both.
    m_LevelSystem.m_pCameraSceneData = pRecords;
    m_LevelSystem.m_NumCameraScenes = count;
}

void CMedDoc::ImportCameraSceneData()
{
    const CameraSceneData* pRecords = m_LevelSystem.m_pCameraSceneData;
    for (uint32_t i = 0; pRecords && i < m_LevelSystem.m_NumCameraScenes; ++i)
    {
        Editor_CameraScene scene;
        scene.m_Name = RestoreImportedName(pRecords[i].m_NameID, nullptr, u"Scene");
        scene.m_SceneID = pRecords[i].m_SceneID;
        // The first scene of a name is kept and later ones are dropped. The test comes before an
        // ID is drawn, so a dropped scene uses none up.
        if (m_CameraPathManager.FindScene(scene.m_Name) != nullptr)
            continue;
        // A stored scene ID is kept, unlike the IDs of paths and waypoints, because path records
        // name their scene by it. The largest value stands for a scene without an ID, which gets a
        // new one.
        if (scene.m_SceneID == V_MAX_ULONG)
            scene.m_SceneID = TakeNextGUID();
        m_CameraPathManager.InsertScene(scene);
    }
    m_LevelSystem.FreeCameraSceneData();
}

void CMedDoc::FillCamWayPtData(const V_StringTable& table)
{
    m_LevelSystem.FreeCamWayPtData();
    const uint32_t count = m_CameraWaypoints.GetSize();
    if (count == 0)
        return;
    CamWayPtData* pRecords = V_NewArray<CamWayPtData>(count, V_THIS_FILE, __LINE__);
    uint32_t i = 0;
    V_String name;
    // The second condition keeps the writes inside the array, which was sized from the list's
    // count beforehand.
    for (auto* hNode = m_CameraWaypoints.GetHeadNode(); hNode && i < count; hNode = hNode->next, ++i)
    {
        const Editor_CameraPoint& waypoint = *hNode->element;
        waypoint.GetName(name);
        pRecords[i].m_NameID = FindNameID(table, name);
        pRecords[i].m_Vector = waypoint.GetVector();
        pRecords[i].m_Position = waypoint.GetPosition();
    }
    m_LevelSystem.m_pCamWayPtData = pRecords;
    m_LevelSystem.m_NumCamWayPts = count;
}

// Each record becomes a new waypoint at the tail, so the list has the order of the records. The
// records are freed at the end and cannot be imported twice.
void CMedDoc::ImportCamWayPtData(const V_StringTable* pNameTable)
{
    const CamWayPtData* pRecords = m_LevelSystem.m_pCamWayPtData;
    for (uint32_t i = 0; pRecords && i < m_LevelSystem.m_NumCamWayPts; ++i)
    {
        Editor_CameraPoint* pWaypoint = V_NewObject<Editor_CameraPoint>(V_THIS_FILE, __LINE__);
        pWaypoint->SetGUID(TakeNextGUID());
        pWaypoint->SetName(RestoreImportedName(pRecords[i].m_NameID, pNameTable, u"Waypoint"));
        pWaypoint->SetVector(pRecords[i].m_Vector);
        pWaypoint->SetPosition(pRecords[i].m_Position);
        m_CameraWaypoints.AddTail(pWaypoint);
    }
    m_LevelSystem.FreeCamWayPtData();
}

// Nodes have names of their own, and FillCameraPathData looks up both kinds, so both must go into
// the pool.
void CMedDoc::CollectCameraPathNames(V_Pool<V_String>& pool)
{
    V_PointerList<Editor_CameraPath>& paths = m_CameraPathManager.GetPathList();
    for (auto* hPath = paths.GetHeadNode(); hPath; hPath = hPath->next)
    {
        pool.Add(hPath->element->m_ScriptName, false);
        for (auto* hNode = hPath->element->m_NodeList.GetHeadNode(); hNode; hNode = hNode->next)
            pool.Add(hNode->element->m_ScriptName, false);
    }
}

namespace
{
// The record's one further word of a node carries the node's radius.
uint32_t CameraNodeRadiusWord(float radius)
{
    // The bits are kept as they are, not converted to an integer: a radius of 1.0 is stored as
    // 0x3F800000, and fractions survive.
    return std::bit_cast<uint32_t>(radius);
}

// A word that does not decode to a finite radius above zero, such as a plain 0, gives the radius a
// newly made node has.
float CameraNodeRadius(uint32_t word)
{
    const float radius = std::bit_cast<float>(word);
    return std::isfinite(radius) && radius > 0.0f ? radius : Editor_CameraPathNode().m_Radius;
}

void FillCameraPathNodeData(const Editor_CameraPathNode& node, const V_StringTable& table, CameraPathNodeData& record)
{
    record.m_NameID = CMedDoc::FindNameID(table, node.m_ScriptName);
    record.m_Eye = node.m_Eye;
    record.m_Target = node.m_Target;
    // A node's view is stored as target and roll, so these two fields get neutral values. Only the
    // conversion of old paths reads the orientation, and the present form's import reads neither.
    record.m_Vector = V_Vector();
    record.m_Orientation.SetIdentity();
    record.m_Roll = node.m_Roll;
    record.m_EyeTension = node.m_EyeTension;
    record.m_EyeContinuity = node.m_EyeContinuity;
    record.m_EyeBias = node.m_EyeBias;
    record.m_TargetTension = node.m_TargetTension;
    record.m_TargetContinuity = node.m_TargetContinuity;
    record.m_TargetBias = node.m_TargetBias;
    record.m_FurtherValue = CameraNodeRadiusWord(node.m_Radius);
}
} // namespace

// Writes each path with its finished curves as well as its nodes. Import takes over only the
// velocity curve and the nodes and computes the other curves again.
void CMedDoc::FillCameraPathData(const V_StringTable& table)
{
    m_LevelSystem.FreeCameraPathData();
    V_PointerList<Editor_CameraPath>& paths = m_CameraPathManager.GetPathList();
    const uint32_t count = paths.GetSize();
    if (count == 0)
        return;
    CameraPathData* pRecords = V_NewArray<CameraPathData>(count, V_THIS_FILE, __LINE__);
    uint32_t i = 0;
    for (auto* hPath = paths.GetHeadNode(); hPath && i < count; hPath = hPath->next, ++i)
    {
        Editor_CameraPath& path = *hPath->element;
        // A path edited since its last rebuild still has the curves of its former nodes; they must
        // be brought up to date before the copies below are taken.
        if (path.m_IsDirty)
            path.RebuildSplines(true);
        CameraPathData& record = pRecords[i];
        record.m_UseArcLength = path.m_UseArcLength ? 1 : 0;
        record.m_SplineType = static_cast<uint32_t>(path.m_SplineType);
        record.m_TotalTime = path.m_EyeSpline.GetTotalTime();
        record.m_EyeSpline = path.m_EyeSpline;
        record.m_TargetSpline = path.m_TargetSpline;
        record.m_VelocitySpline = path.m_VelocitySpline;
        record.m_EyeRollSpline = path.m_EyeRollSpline;
        record.m_PathValues[0] = path.m_EyeColor.GetPacked();
        record.m_PathValues[1] = path.m_TargetColor.GetPacked();
        record.m_PathFlags[0] = path.m_VelocityBasedOnEye ? 1 : 0;
        record.m_PathFlags[1] = path.m_VelocityBasedOnTarget ? 1 : 0;
        // The scene ID travels as an unsigned word and is cast back on import, so a negative one
        // survives: -1 is stored as 0xFFFFFFFF and read as -1 again.
        record.m_FurtherValue = static_cast<uint32_t>(path.m_SceneID);
        record.m_NameID = FindNameID(table, path.m_ScriptName);
        const uint32_t numNodes = path.m_NodeList.GetSize();
        // The list is asked for room for at least one record, even for a path without nodes.
        record.m_NodeList.Reset(numNodes > 0 ? numNodes : 1, 1);
        for (auto* hNode = path.m_NodeList.GetHeadNode(); hNode; hNode = hNode->next)
        {
            CameraPathNodeData nodeRecord;
            FillCameraPathNodeData(*hNode->element, table, nodeRecord);
            record.m_NodeList.AddTail(nodeRecord);
        }
    }
    m_LevelSystem.m_pCameraPathData = pRecords;
    m_LevelSystem.m_NumCameraPaths = count;
}

// Sets up what both stored forms have in common. The path is not yet known to the manager: the
// caller must either add it there or delete it.
Editor_CameraPath* CMedDoc::NewImportedCameraPath(const CameraPathData& record, const V_StringTable* pNameTable)
{
    Editor_CameraPath* pPath = V_NewObject<Editor_CameraPath>(V_THIS_FILE, __LINE__);
    pPath->m_ID = static_cast<int32_t>(TakeNextGUID());
    pPath->m_ScriptName = RestoreImportedName(record.m_NameID, pNameTable, u"Camera Path");
    // Paths are always Kochanek-Bartels curves measured by arc length; a record saying otherwise is damaged, and
    // the path keeps the only form it can have rather than stopping the open.
    pPath->CheckSplineType(V_SPLINE_TYPE_KOCHANEK_BARTELS);
    pPath->CheckArcLength(true);
    // A path of no duration cannot be played or paced; it gets the least time the curves accept.
    pPath->SetTotalTime(record.m_TotalTime > 0 ? record.m_TotalTime : 1);
    return pPath;
}

// Fills the fields both forms share and leaves target, radius and orientation to the caller. The
// shape values are clamped because they come straight from the file. The node belongs to the
// caller until AdoptImportedCameraNode takes it.
Editor_CameraPathNode* CMedDoc::NewImportedCameraNode(const CameraPathNodeData& record,
                                                     const V_StringTable* pNameTable)
{
    Editor_CameraPathNode* pNode = V_NewObject<Editor_CameraPathNode>(V_THIS_FILE, __LINE__);
    pNode->m_ID = static_cast<int32_t>(TakeNextGUID());
    pNode->m_ScriptName = RestoreImportedName(record.m_NameID, pNameTable, u"Camera Path Node");
    pNode->m_Eye = record.m_Eye;
    pNode->m_Roll = record.m_Roll;
    pNode->m_EyeTension = Editor_SplinePath::ClampNodeShape(record.m_EyeTension);
    pNode->m_EyeContinuity = Editor_SplinePath::ClampNodeShape(record.m_EyeContinuity);
    pNode->m_EyeBias = Editor_SplinePath::ClampNodeShape(record.m_EyeBias);
    return pNode;
}

// Takes over the node in every case. If the manager already has a node of that name, on this path
// or another, the new one is deleted and null is returned, so callers must set all fields
// beforehand and not touch the node afterwards.
Editor_CameraPathNode* CMedDoc::AdoptImportedCameraNode(Editor_CameraPath& path, Editor_CameraPathNode* pNode)
{
    V_PointerList<Editor_CameraPathNode>::Node* hFound = nullptr;
    if (m_CameraPathManager.FindNodeSorted(pNode->m_ScriptName, hFound))
    {
        V_DeleteObject(pNode);
        return nullptr;
    }
    // The node is now in two lists: the manager's, sorted for finding names, and the path's, whose
    // order is the order of travel.
    m_CameraPathManager.InsertNodeSorted(pNode);
    path.m_NodeList.AddTail(pNode);
    return pNode;
}

void CMedDoc::ImportCameraPathData(const V_StringTable* pNameTable)
{
    CameraPathData* pRecords = m_LevelSystem.m_pCameraPathData;
    const uint32_t count = m_LevelSystem.m_NumCameraPaths;
    if (!pRecords || count == 0)
        return;
    // The first record decides the form for all of them. The conversion frees the records itself,
    // so nothing is left to do on return.
    if (pRecords[0].m_IsOldForm)
    {
        ConvertOldCameraPaths(pNameTable);
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        CameraPathData& record = pRecords[i];
        Editor_CameraPath* pPath = NewImportedCameraPath(record, pNameTable);
        pPath->m_EyeColor = V_Color(record.m_PathValues[0]);
        pPath->m_TargetColor = V_Color(record.m_PathValues[1]);
        pPath->m_VelocityBasedOnEye = record.m_PathFlags[0] != 0;
        pPath->m_VelocityBasedOnTarget = record.m_PathFlags[1] != 0;
        pPath->m_SceneID = static_cast<int32_t>(record.m_FurtherValue);
        // The node-built splines are rebuilt from the nodes below.
        pPath->TakeVelocityCurve(record.m_VelocitySpline);
        // A path the manager refuses is deleted along with its turn in the loop, so its nodes are
        // not made and take no names.
        if (!m_CameraPathManager.AddPath(pPath))
        {
            V_DeleteObject(pPath);
            continue;
        }
        pPath->m_NodeList.RemoveAll();
        for (const CameraPathNodeData* pData = record.m_NodeList.GetFirst(); pData; pData = record.m_NodeList.GetNext())
        {
            Editor_CameraPathNode* pNode = NewImportedCameraNode(*pData, pNameTable);
            pNode->m_Target = pData->m_Target;
            pNode->m_TargetTension = Editor_SplinePath::ClampNodeShape(pData->m_TargetTension);
            pNode->m_TargetContinuity = Editor_SplinePath::ClampNodeShape(pData->m_TargetContinuity);
            pNode->m_TargetBias = Editor_SplinePath::ClampNodeShape(pData->m_TargetBias);
            pNode->m_Radius = CameraNodeRadius(pData->m_FurtherValue);
            AdoptImportedCameraNode(*pPath, pNode);
        }
        // The curves depend on the complete node list, so this waits until the last node has been
        // adopted or dropped.
        pPath->RebuildSplines(true);
    }
    m_LevelSystem.FreeCameraPathData();
}

// Brings paths of the old form to the present one: the nodes are read first, the curves are made
// from them, the targets are found along the curves, and the curves are then built once more with
// the targets.
void CMedDoc::ConvertOldCameraPaths(const V_StringTable* pNameTable)
{
    CameraPathData* pRecords = m_LevelSystem.m_pCameraPathData;
    for (uint32_t i = 0; pRecords && i < m_LevelSystem.m_NumCameraPaths; ++i)
    {
        CameraPathData& record = pRecords[i];
        Editor_CameraPath* pPath = NewImportedCameraPath(record, pNameTable);
        pPath->m_OldFlag = record.m_OldFlag != 0;
        // The eye spline is rebuilt from the nodes below.
        pPath->TakeVelocityCurve(record.m_VelocitySpline);
        V_PointerList<Editor_CameraPath>::Node* hFound = nullptr;
        // The first path of a name is kept. A later one is deleted before its nodes are read.
        if (m_CameraPathManager.FindPathSorted(pPath->m_ScriptName, hFound))
        {
            V_DeleteObject(pPath);
            continue;
        }
        m_CameraPathManager.InsertPathSorted(pPath);
        // Set for each path kept, so the last one converted ends up as the current path.
        m_CameraPathManager.m_CurrentPathID = pPath->m_ID;

        for (const CameraPathNodeData* pData = record.m_NodeList.GetFirst(); pData; pData = record.m_NodeList.GetNext())
        {
            Editor_CameraPathNode* pNode = NewImportedCameraNode(*pData, pNameTable);
            pNode->m_Orientation = pData->m_Orientation;
            AdoptImportedCameraNode(*pPath, pNode);
        }
        // The stored quaternion keys are the nodes' orientations: the path builds its eye and orientation curves
        // from its nodes.
        pPath->CreateFromLevelData(true);
        // Needs the eye curve just created, and must run before the rebuild, which takes in the
        // targets it sets.
        FindOldCameraPathTargets(*pPath);
        pPath->RebuildSplines(true);
    }
    m_LevelSystem.FreeCameraPathData();
}

// Gives each node a target by sending a ray from the eye in the direction the node faces and
// taking the point where it meets the terrain. The target curve's shape values are taken from the
// eye's.
void CMedDoc::FindOldCameraPathTargets(Editor_CameraPath& path)
{
    path.m_EyeRollSpline.Reset();
    path.m_EyeRollSpline.SetSplineType(V_SPLINE_TYPE_KOCHANEK_BARTELS);
    path.m_EyeRollSpline.SetTotalTime(path.m_TotalTime);
    // Old paths bring no roll curve, so one is made with a zero point for each control point of
    // the eye curve, which keeps the two the same length.
    for (uint32_t k = 0; k < path.m_EyeSpline.GetNumControlPoints(); ++k)
        path.m_EyeRollSpline.AddControlPoint(V_Vector(0.0f, 0.0f, 0.0f));
    const uint32_t n = path.m_NodeList.GetSize();
    uint32_t i = 0;
    for (auto* hNode = path.m_NodeList.GetHeadNode(); hNode; hNode = hNode->next, ++i)
    {
        Editor_CameraPathNode& node = *hNode->element;
        // Nodes are spread evenly by their number: the third of five gets 2 / 4 = 0.5. A single
        // node gets 0, as the division would otherwise be by zero.
        const float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
        V_Vector eye = node.m_Eye;
        V_Quat orientation = node.m_Orientation;
        // The eye and orientation passed here are copies, so whatever the call does to them
        // affects only the ray and not the node.
        path.LoadVelocitySpline(t, eye, orientation);
        // The unrotated direction of view is along y, and the orientation turns it to where the
        // node faces.
        V_Vector direction(0.0f, 1.0f, 0.0f);
        orientation.RotateVector(direction);
        direction.Normalize();
        // A path flagged old looks at the point the 3D view's camera holds; without a view, at the ground it faced.
        V_Vector hit;
        if (V_TerrainManager::IntersectRay(eye, direction, hit))
        {
            node.m_Target = hit;
            if (path.m_OldFlag && m_pRasterView != nullptr)
            {
                V_Vector viewEye, viewUp;
                // Only the look-at point is wanted; it replaces the ground point just stored, and
                // the other two results are dropped.
                m_pRasterView->m_ViewCamera.GetLookAt(viewEye, node.m_Target, viewUp);
            }
        }
        else
        {
            V_WARNING(u"Error converting camera path");
            // A ray that misses the terrain, such as one aimed at the sky, leaves no point to look
            // at; the world's origin is used so the path can still be built.
            node.m_Target = V_Vector(0.0f, 0.0f, 0.0f);
        }
        node.m_TargetTension = Editor_SplinePath::ClampNodeShape(node.m_EyeTension);
        node.m_TargetContinuity = Editor_SplinePath::ClampNodeShape(node.m_EyeContinuity);
        node.m_TargetBias = Editor_SplinePath::ClampNodeShape(node.m_EyeBias);
    }
}
