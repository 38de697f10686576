#include "editor/document/CMedDoc.h"
#include "V_Effects/V_EffectManager.h"
#include "editor/cameras/Editor_CameraBoundaryManager.h"
#include "editor/database/MedResourceSizing.h"
#include "editor/document/MedKeptRecords.h"
#include "editor/document/MedMissingData.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/lights/Editor_LightManager.h"
#include "editor/lights/Editor_LitObjectDrawer.h"
#include "editor/markup/Editor_MarkerManager.h"
#include "editor/markup/Editor_MonsterSpawnManager.h"
#include "editor/markup/Editor_TrapManager.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/objects/Editor_WalkableMeshManager.h"
#include "editor/paths/Editor_CameraPathManager.h"
#include "editor/paths/Editor_UnitMovementPathManager.h"
#include "editor/placeables/Editor_ModelMgr.h"
#include "editor/sounds/Editor_SoundManager.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/GrassManager.h"
#include "game/Level.h"
#include "game/SkyBox.h"
#include "game/SkyDome.h"
#include "v_decal/V_DecalManager.h"

#include "mfc/window/AfxUser32.h"
#include "win32/Win32Folders.h"
#include "win32/Win32Time.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Resource/V_ToolResource.h"
#include "V_Standard/files/V_PathName.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Fatal.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Standard/system/V_Trace.h"

IMPLEMENT_DYNCREATE(CMedDoc, CDocument)

BEGIN_MESSAGE_MAP(CMedDoc, CDocument)
    ON_COMMAND(ID_FILE_SAVE, OnFileSave)
    ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_MESSAGE_MAP()

namespace
{
constexpr uint32_t kMaxPathChars = 260;

// Windows colours keep red in the lowest byte; the document keeps 0x00RRGGBB.
uint32_t ToRGB(COLORREF color)
{
    return ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
}
} // namespace

// The managers live apart from the document, so that a file using the document reads only the managers it uses;
// they come and go together, in this order.
struct CMedDoc::OwnedParts
{
    Level m_LevelSystem;
    Editor_TerrainManager m_TerrainManager;
    Editor_ModelMgr m_ModelMgr;
    Editor_LitObjectDrawer m_LitObjectDrawer;
    Editor_CameraBoundaryManager m_CameraBoundaryManager;
    Editor_WalkableMeshManager m_WalkableMeshManager;
    Editor_PlaceableObjectsManager m_EditorObjectManager;
    Editor_LightManager m_LightManager;
    Editor_MarkerManager m_MarkerManager;
    Editor_SoundManager m_SoundManager;
    V_EffectManager m_EffectManager;
    V_DecalManager m_DecalManager;
    V_DecalManager m_ObjectDecalManager;
    Editor_WaterManager m_WaterManager;
    Editor_CameraPathManager m_CameraPathManager;
    Editor_UnitMovementPathManager m_UnitMovementPathManager;
    Editor_TrapManager m_TrapManager;
    Editor_MonsterSpawnManager m_MonsterSpawnManager;
    SkyBox m_SkyBox;
    SkyDome m_SkyDome;
    MedKeptRecords m_KeptRecords;
    MedMissingData m_MissingData;
};

CMedDoc::CMedDoc()
    : m_pOwnedParts(new OwnedParts()),
      m_LevelSystem(m_pOwnedParts->m_LevelSystem),
      m_TerrainManager(m_pOwnedParts->m_TerrainManager),
      m_ModelMgr(m_pOwnedParts->m_ModelMgr),
      m_LitObjectDrawer(m_pOwnedParts->m_LitObjectDrawer),
      m_CameraBoundaryManager(m_pOwnedParts->m_CameraBoundaryManager),
      m_WalkableMeshManager(m_pOwnedParts->m_WalkableMeshManager),
      m_EditorObjectManager(m_pOwnedParts->m_EditorObjectManager),
      m_LightManager(m_pOwnedParts->m_LightManager),
      m_MarkerManager(m_pOwnedParts->m_MarkerManager),
      m_SoundManager(m_pOwnedParts->m_SoundManager),
      m_EffectManager(m_pOwnedParts->m_EffectManager),
      m_DecalManager(m_pOwnedParts->m_DecalManager),
      m_ObjectDecalManager(m_pOwnedParts->m_ObjectDecalManager),
      m_WaterManager(m_pOwnedParts->m_WaterManager),
      m_CameraPathManager(m_pOwnedParts->m_CameraPathManager),
      m_UnitMovementPathManager(m_pOwnedParts->m_UnitMovementPathManager),
      m_TrapManager(m_pOwnedParts->m_TrapManager),
      m_MonsterSpawnManager(m_pOwnedParts->m_MonsterSpawnManager),
      m_SkyBox(m_pOwnedParts->m_SkyBox),
      m_SkyDome(m_pOwnedParts->m_SkyDome),
      m_KeptRecords(m_pOwnedParts->m_KeptRecords),
      m_MissingData(m_pOwnedParts->m_MissingData)
{
    m_History.Init(128, 128);
    m_CameraWaypoints.Init(128, 128);
    m_VisibleCameraWaypoints.Init(128, 128);
    m_SelectedVertices.Init(128, 128);
    m_Random.Seed(timeGetTime());
    ClearCameraWaypoints();

    // The database and the archives lie in the current folder, which the application has made the game data
    // folder (the program's folder unless the user named another) before it built the document; it stays current.
    char16_t programPath[kMaxPathChars] = {};
    GetModuleFileNameW(nullptr, programPath, kMaxPathChars);
    m_ProgramFolder = programPath;
    const uint32_t lastSeparator = m_ProgramFolder.FindFromRight(u'\\');
    if (lastSeparator != V_STRING_NOT_FOUND)
        m_ProgramFolder.TruncateAfter(lastSeparator);
    V_PathName::RefreshStartFolder();

    m_UsedNames.Resize(100, 10);

    V_PathName databasePath;
    databasePath = GetDatabasePath(V_PathName::GetStartFolder()).GetBuffer();
    const bool success = V_ToolResource::Initialize(databasePath);
    V_ASSERT(success);

    LoadTerrainSetFileNames();
    if (!OpenArchives())
        V_Fatal::RunExitChainAndExit(u"OpenArchives() failed.\n", u"CMedDoc::CMedDoc", u"" __FILE__, __LINE__);

    // The players' colours come from the team-colour table just loaded.
    ResetPlayers();
    m_WaterPatternTexture = u"waterpattern.tga";
    m_PreviewObjectBackgroundColor = ToRGB(GetSysColor(COLOR_BTNFACE));
    m_PreviewEffectBackgroundColor = m_PreviewObjectBackgroundColor;
    LoadSettings();
    ResetHistory(false);

    m_LightManager.Initialize(this);
    m_CameraBoundaryManager.Init();
    m_CameraBoundaryManager.OnOpen(this);
    // The lake pool needs no device: levels with lakes open before any view is shown.
    m_WaterManager.Init(this);
    m_CameraPathManager.Reset(this);
    m_UnitMovementPathManager.Reset(this);
    m_TrapManager.Reset(this);
    m_MonsterSpawnManager.Reset(this);
    m_SkyBox.SetEnabled(false);
    m_SkyDome.m_IsEnabled = false;
    m_MaxHistorySize = 10;
}

CMedDoc::~CMedDoc()
{
    // The 3D view empties the history when it goes; without a view the commands would outlive the document.
    ResetHistory(true);
    // The grass holds the leaves of this level's terrains.
    GrassManager::Shutdown();
    ClearCameraWaypoints();
    V_Trace::Write(u"~CMedDoc exiting ClearLightList\n.", u"CMedDoc::~CMedDoc", u"" __FILE__, __LINE__);

    for (uint32_t layer = 0; layer < V_TERRAIN_LAYER_TOTAL; ++layer)
        FreeCameraMesh(layer);
    // Lakes hold animation data of the resource managers, which go with the archives; the sky holds their
    // textures and materials.
    m_WaterManager.Free();
    m_KeptRecords.Clear();
    m_SkyDome.Reset();
    m_SkyDome.m_IsEnabled = false;
    m_SkyBox.Destroy();
    if (V_Rasterizer::IsInitialized())
    {
        V_VertexBufferManager::DestroyVertexBuffer(m_hCameraMeshVertexBuffer);
        V_IndexBufferManager::DestroyIndexBuffer(m_hCameraMeshIndexBuffer);
    }

    FreeTables();
    // Placed effects give their engine effects back here.
    m_EditorObjectManager.Free();
    // Markers, sounds and lights hold models of the model manager, which goes first.
    m_MarkerManager.Clear();
    m_LightManager.Free();
    m_SoundManager.Free();
    // Models give back the effects they play, and effects the effect data they hold, before the data managers go.
    m_ModelMgr.Shutdown();
    m_EffectManager.RemoveAll();
    // Engine decals hold textures and materials, which go with the resource managers.
    m_DecalManager.Shutdown();
    m_ObjectDecalManager.Shutdown();
    MedResourceSizing::ReleaseManagers();
    V_ToolResource::Shutdown();

    m_CameraBoundaryManager.Free();

    CloseArchives();
    V_Trace::Write(u"~CMedDoc: Close Archives\n.", u"CMedDoc::~CMedDoc", u"" __FILE__, __LINE__);
}

bool CMedDoc::InitPlaceableObjects()
{
    return m_EditorObjectManager.Init(this);
}

bool CMedDoc::InitWalkableMeshes()
{
    return m_WalkableMeshManager.Init();
}

bool CMedDoc::LoadMarkerDatabase()
{
    return m_MarkerManager.LoadDatabase(this);
}

bool CMedDoc::InitializeSoundManager()
{
    return m_SoundManager.Initialize(this);
}

void CMedDoc::FreePlaceableObjects()
{
    m_EditorObjectManager.Free();
}

V_String CMedDoc::GetDatabasePath(const V_String& startFolder)
{
    V_String path;
    path = startFolder;
    if (path.IsEmpty() || path[path.GetSize() - 1] != u'\\')
        path.AppendWide(u"\\");
    path.AppendWide(MEDDATABASE_PACK_FILE);
    return path;
}

void CMedDoc::ClearCameraWaypoints()
{
    while (Editor_CameraPoint* waypoint = m_CameraWaypoints.RemoveHead())
        V_DeleteObject(waypoint);
    m_VisibleCameraWaypoints.RemoveAll();
}
