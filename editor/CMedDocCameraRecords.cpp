/*
 * Carries camera scenes and waypoints out to the level's flat record arrays and back. On the way
 * out, the Collect methods put the names into a pool, and the Fill methods then store each name as
 * an ID found in a string table, so the table must already hold those names. On the way in, the
 * Import methods restore names from the IDs, add editor objects and free the records, which makes
 * an import a one-time step.
 */
#include "editor/CMedDoc.h"

#include "V_Standard/V_MemoryManager.h"

// Camera scenes and waypoints between the editor and the level's records. Waypoints come back with new GUIDs.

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

void CMedDoc::FillCameraSceneData(const V_StringTable& table)
{
    // Freed before the empty check, so a document whose scenes were all deleted doesn't keep its
    // earlier records.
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
    // The level holds the array from here on; pointer and count are set together because the
    // import reads both.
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
        // The first scene of a name wins: a later record with that name is dropped before it can
        // use up a GUID.
        if (m_CameraPathManager.FindScene(scene.m_Name) != nullptr)
            continue;
        // V_MAX_ULONG marks a record without an ID; other IDs are kept as stored.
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
    // The array is sized from GetSize, so the index bounds the walk as well as the links.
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

void CMedDoc::ImportCamWayPtData()
{
    const CamWayPtData* pRecords = m_LevelSystem.m_pCamWayPtData;
    for (uint32_t i = 0; pRecords && i < m_LevelSystem.m_NumCamWayPts; ++i)
    {
        Editor_CameraPoint* pWaypoint = V_NewObject<Editor_CameraPoint>(V_THIS_FILE, __LINE__);
        pWaypoint->SetGUID(TakeNextGUID());
        pWaypoint->SetName(RestoreImportedName(pRecords[i].m_NameID, nullptr, u"Waypoint"));
        pWaypoint->SetVector(pRecords[i].m_Vector);
        pWaypoint->SetPosition(pRecords[i].m_Position);
        // Unlike scenes, waypoints are appended without a check for duplicate names.
        m_CameraWaypoints.AddTail(pWaypoint);
    }
    m_LevelSystem.FreeCamWayPtData();
}
