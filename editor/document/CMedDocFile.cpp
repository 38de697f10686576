#include "editor/cameras/Editor_CameraBoundaryManager.h"
#include "editor/document/CMedDoc.h"
#include "editor/document/MedKeptRecords.h"
#include "editor/document/MedMissingData.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/lights/Editor_LightManager.h"
#include "editor/markup/Editor_MarkerManager.h"
#include "editor/markup/Editor_MonsterSpawnManager.h"
#include "editor/markup/Editor_TrapManager.h"
#include "editor/objects/Editor_EffectManager.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/paths/Editor_CameraPathManager.h"
#include "editor/paths/Editor_UnitMovementPathManager.h"
#include "editor/placeables/Editor_ModelMgr.h"
#include "editor/sounds/Editor_SoundManager.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/Level.h"
#include "game/SkyBox.h"
#include "game/SkyDome.h"

#include "editor/dungeons/DungeonCmd.h"
#include "editor/shell/MainFrame.h"
#include "editor/shell/RasterView.h"
#include "editor/terrain/Editor_Terrain.h"
#include "game/GameConstants.h"
#include "game/GrassManager.h"
#include "game/TerrainSet.h"
#include "mfc/app/CWinApp.h"

#include "V_Effects/V_EffectHost.h"
#include "V_HyperTerrain/V_HyperTerrain2.h"
#include "V_HyperTerrain/V_HyperTerrain2Layer.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/files/V_File.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Trace.h"
#include "win32/Win32Path.h"

#include <cstring>
#include <vector>

namespace
{
// Placed-object sorts and the culler share the map's extent; the culler's cells are about this wide.
constexpr float kCullerCellSize = 5.0f;
constexpr float kObjectSortSpacing = 5.0f;
constexpr uint32_t kObjectSortLimit = 512;

// Patches of this hyper-terrain type keep to the 8-unit patch grid; an open drops those a level holds off it.
constexpr int32_t kGridBoundPatchType = 8;
constexpr int32_t kPatchGridStep = 8;

void DropOffGridPatches(CMedDoc& doc)
{
    Editor_Terrain* pEditorTerrain = doc.m_TerrainManager.GetEditorTerrain(doc.m_CurrentTerrainLayer);
    if (pEditorTerrain == nullptr)
        return;
    if (pEditorTerrain->GetHyperTerrainLayer() == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pHyperTerrainLayer", V_THIS_FILE, __LINE__, u"");
        return;
    }
    std::vector<V_HyperTerrain2*> offGrid;
    for (uint32_t slot = 0; slot < V_HYPER_TERRAIN_MAX_PATCHES; ++slot)
    {
        V_HyperTerrain2* pPatch = pEditorTerrain->GetPatchInSlot(slot);
        if (pPatch == nullptr || pPatch->GetType() != kGridBoundPatchType)
            continue;
        const auto x = static_cast<int32_t>(pPatch->GetX());
        const auto y = static_cast<int32_t>(pPatch->GetY());
        if (x % kPatchGridStep != 0 || y % kPatchGridStep != 0)
            offGrid.push_back(pPatch);
    }
    for (V_HyperTerrain2* pPatch : offGrid)
        pEditorTerrain->DeleteHyperTerrainPatch(pPatch);
}

// The smallest grid whose cells are no wider than the cell size, within what the culler can build.
uint32_t CullerLevels(float width, float depth)
{
    const float extent = width > depth ? width : depth;
    uint32_t levels = 2;
    while (levels < 7 && extent / static_cast<float>(1u << levels) > kCullerCellSize)
        ++levels;
    return levels;
}

void RestoreDocumentDeviceObjects(uintptr_t context)
{
    if (context == 0)
    {
        V_Assert::RaiseAndBreak(u"pParam", V_THIS_FILE, __LINE__, u"");
        return;
    }
    reinterpret_cast<CMedDoc*>(context)->RestoreDeviceObjects();
}
} // namespace

void CMedDoc::ClearDocument()
{
    // Commands refer to the objects of the level being cleared: none may be undone or redone against another.
    ResetHistory(false);
    NoteGroundEdit();
    m_SelectedTiles.ClearAll();
    m_NumBrushFootprint = 0;
    for (BrushFootprintEntry& entry : m_BrushFootprint)
        entry = {};
    m_SelectedVertices.Clear();
    m_SelectedVertexBits.Release();

    // A level whose open failed part way holds data too, so the level is shut down whether or not it loaded. The
    // grass lets go of the terrain's leaves first.
    GrassManager::Shutdown();
    m_LevelSystem.Shutdown();
    m_KeptRecords.Clear();
    // The level keeps the last map's mini-map images through its shutdown; a new level starts without pictures.
    std::memset(m_LevelSystem.m_MiniMapImages, 0, sizeof(m_LevelSystem.m_MiniMapImages));
    m_IsLevelLoaded = false;
    m_TerrainManager.Clear();
    for (uint32_t layer = 0; layer < V_TERRAIN_LAYER_TOTAL; ++layer)
        FreeCameraMesh(layer);
    m_CameraPlanes.Clear();
    ResetPlayers();
    m_UsedNames.Resize(100, 10);
    ClearCameraWaypoints();

    m_EditorObjectManager.Reset();
    m_LightManager.Free();
    m_MarkerManager.Clear();
    m_SoundManager.Reset();
    m_WaterManager.FreeAllLakes();
    if (m_CameraBoundaryManager.IsInitialised())
    {
        m_CameraBoundaryManager.SetUninitialised();
        m_CameraBoundaryManager.Clear();
    }
    m_CameraPathManager.DeleteAll();
    m_CameraPathManager.Clear();
    m_UnitMovementPathManager.DeleteAll();
    m_TrapManager.Clear();
    m_MonsterSpawnManager.Clear();

    m_VisibilityCuller.Kill();
    for (V_ObjectSort& sort : m_ObjectSorts)
        sort.Kill();
    m_SelectedTiles.Release();
    m_NextGUID = 1;
}

void CMedDoc::ResetPlayers()
{
    for (uint32_t i = 0; i < MAX_PLAYERS; ++i)
    {
        PlayerData& player = m_Players[i];
        player.m_Vector = V_Vector();
        player.m_PlayerIndex = V_MAX_ULONG;
        player.m_Clan = 0;
        player.m_Control = 1;
        for (uint32_t& alliance : player.m_Alliances)
            alliance = 2;
        player.m_IsActive = 0;
        // The first usable team colour at or after the player's own number.
        player.m_Color = 0;
        for (uint32_t j = i; j < m_NumEditorTeamColorDatas; ++j)
            if (m_pEditorTeamColorData[j].m_IsValidEntry)
            {
                player.m_Color = j;
                break;
            }
    }
    m_Players[0].m_IsActive = 1;
    m_Players[0].m_Control = 0;
    m_Players[0].m_PlayerIndex = 0;
    m_Players[MAX_PLAYERS - 1].m_IsActive = 1;
    m_Players[MAX_PLAYERS - 1].m_Control = 1;
    m_Players[MAX_PLAYERS - 1].m_PlayerIndex = MAX_PLAYERS - 1;
}

void CMedDoc::ExportPlayers()
{
    uint32_t count = 0;
    for (const PlayerData& player : m_Players)
        if (player.m_IsActive)
            ++count;
    PlayerData* pPlayers = count != 0 ? V_NewArray<PlayerData>(count, u"" __FILE__, __LINE__) : nullptr;
    uint32_t next = 0;
    for (uint32_t i = 0; i < MAX_PLAYERS; ++i)
    {
        if (!m_Players[i].m_IsActive)
            continue;
        pPlayers[next] = m_Players[i];
        pPlayers[next].m_PlayerIndex = i;
        ++next;
    }
    m_LevelSystem.FreePlayerData();
    m_LevelSystem.m_pPlayerData = pPlayers;
    m_LevelSystem.m_NumPlayers = count;
}

void CMedDoc::ImportPlayers()
{
    // The records come from the file: a slot number outside the ten slots is skipped, not trusted.
    for (uint32_t i = 0; i < m_LevelSystem.m_NumPlayers; ++i)
    {
        const PlayerData& stored = m_LevelSystem.m_pPlayerData[i];
        if (stored.m_PlayerIndex >= MAX_PLAYERS)
            continue;
        m_Players[stored.m_PlayerIndex] = stored;
    }
    m_LevelSystem.FreePlayerData();
}

void CMedDoc::SetUpObjectSorts(float width, float depth)
{
    m_VisibilityCuller.Init(width, depth, CullerLevels(width, depth));
    for (V_ObjectSort& sort : m_ObjectSorts)
        sort.Init(width, depth, kObjectSortSpacing, kObjectSortLimit, kObjectSortLimit);
}

void CMedDoc::NotifyViews(uintptr_t code)
{
    UpdateAllViews(nullptr, MEDDOC_HINT_LEVEL, reinterpret_cast<CObject*>(code));
}

void CMedDoc::StartGrass()
{
    // The grass draws through the device; without one (no view yet) there is nothing to draw it with.
    if (m_IsLevelLoaded && V_Rasterizer::IsInitialized())
        GrassManager::Initialize(&m_LevelSystem, m_CurrentTerrainLayer);
}

void CMedDoc::UpdateEffectWind()
{
    V_Vector wind;
    m_LevelSystem.GetWindDirection(m_CurrentTerrainLayer, wind);
    if (wind.x != 0.0f || wind.y != 0.0f || wind.z != 0.0f)
        wind.SetMagnitude(m_LevelSystem.GetWindSpeed(m_CurrentTerrainLayer) * kEffectWindScale);
    V_EffectHost::s_Wind = wind;
}

void CMedDoc::RecordFileTimes(const V_String& path)
{
    // The file on disk is the level as it stands now: a change made to it later is news again.
    m_FileChangedWarned = false;
    V_File::GetModifiedDateString(path.GetBuffer(), 9, m_FileDate);
    V_File::GetModifiedTimeString(path.GetBuffer(), 6, m_FileTime);
}

BOOL CMedDoc::OnNewDocument()
{
    m_IsOpening = false;
    // The framework's New forgets the path and the modified flag; a cancelled New must leave both as they were.
    const CString pathName = m_strPathName;
    const BOOL wasModified = IsModified();
    if (!CDocument::OnNewDocument())
        return FALSE;
    if (m_SkipNextNewDialog)
    {
        // The program started without a file: no level is built.
        m_SkipNextNewDialog = false;
        V_Rasterizer::SetDeviceResetCallback(RestoreDocumentDeviceObjects, reinterpret_cast<uintptr_t>(this));
        SetModifiedFlag(FALSE);
        return TRUE;
    }

    if (RefuseWithoutDevice())
    {
        m_strPathName = pathName;
        SetModifiedFlag(wasModified);
        return FALSE;
    }
    MedNewLevelSettings settings;
    if (m_pNewLevelSource == nullptr || !m_pNewLevelSource->AskNewLevel(settings))
    {
        m_strPathName = pathName;
        SetModifiedFlag(wasModified);
        return FALSE;
    }

    m_IsReadOnly = false;
    m_CheckFileOnFocus = true;
    m_HasNoFile = true;
    ClearDocument();
    const bool leftBottomLayer = LeaveBottomLayer();
    bool success = m_TerrainManager.CreateTerrains(this, V_TERRAIN_LAYER_TOTAL);
    V_ASSERT(success);
    m_TrapManager.Reset(this);
    m_MonsterSpawnManager.Reset(this);

    const float width = static_cast<float>(settings.m_MapWidth);
    const float depth = static_cast<float>(settings.m_MapDepth);
    m_LevelSystem.m_MapWidth = static_cast<uint16_t>(settings.m_MapWidth);
    m_LevelSystem.m_MapDepth = static_cast<uint16_t>(settings.m_MapDepth);
    SetUpObjectSorts(width, depth);

    const bool hasBottom = settings.m_TerrainSet[V_TERRAIN_LAYER_BOTTOM] != V_MAX_ULONG;
    if (hasBottom)
        CreateLayerPassability(V_TERRAIN_LAYER_BOTTOM);
    CreateLayerPassability(V_TERRAIN_LAYER_TOP);

    if (hasBottom)
    {
        CreateTerrainLayer(V_Vector(0.0f, 0.0f, settings.m_Height[V_TERRAIN_LAYER_BOTTOM]), V_TERRAIN_LAYER_BOTTOM,
                           settings.m_TerrainSet[V_TERRAIN_LAYER_BOTTOM], width, depth);
        V_Terrain* pBottomTerrain = m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_BOTTOM);
        V_ASSERT(pBottomTerrain);
        if (pBottomTerrain != nullptr)
        {
            Editor_TerrainManager::TerrainNode* hNewEditorTerrainBottom = m_TerrainManager.SetUpLayer(
                V_TERRAIN_LAYER_BOTTOM, pBottomTerrain, settings.m_DefaultTile[V_TERRAIN_LAYER_BOTTOM]);
            V_ASSERT(hNewEditorTerrainBottom);
            const Editor_Terrain* pBottomEditorTerrain =
                hNewEditorTerrainBottom != nullptr ? hNewEditorTerrainBottom->element : nullptr;
            V_ASSERT(pBottomEditorTerrain);
        }
    }
    CreateTerrainLayer(V_Vector(0.0f, 0.0f, settings.m_Height[V_TERRAIN_LAYER_TOP]), V_TERRAIN_LAYER_TOP,
                       settings.m_TerrainSet[V_TERRAIN_LAYER_TOP], width, depth);
    V_Terrain* pTopTerrain = m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP);
    V_ASSERT(pTopTerrain);
    if (pTopTerrain == nullptr)
    {
        // Without its top layer there is no level: the document stays empty rather than half built.
        ClearDocument();
        return FALSE;
    }
    m_IsLevelLoaded = true;
    Editor_TerrainManager::TerrainNode* hNewEditorTerrain =
        m_TerrainManager.SetUpLayer(V_TERRAIN_LAYER_TOP, pTopTerrain, settings.m_DefaultTile[V_TERRAIN_LAYER_TOP]);
    V_ASSERT(hNewEditorTerrain);
    const Editor_Terrain* pTopEditorTerrain = hNewEditorTerrain != nullptr ? hNewEditorTerrain->element : nullptr;
    V_ASSERT(pTopEditorTerrain);

    m_LevelSystem.InitTerrainLookupData();
    ResetPlayers();
    if (hasBottom)
        CreateLayerPassability(V_TERRAIN_LAYER_BOTTOM);
    CreateLayerPassability(V_TERRAIN_LAYER_TOP);
    m_DisplayPassability = true;
    m_AreRegionsStale = true;

    m_CameraBoundaryManager.OnOpen(this);
    m_CameraPathManager.Reset(this);
    m_UnitMovementPathManager.Reset(this);
    StartGrass();
    RefreshSky();
    m_SkyBox.SetEnabled(true);
    m_SkyDome.m_IsEnabled = false;

    InitDecalManagers();
    SetModifiedFlag(TRUE);
    NotifyViews(MEDDOC_VIEW_CODE_LEVEL_LOADED);
    if (leftBottomLayer)
        ShowTopLayer();
    m_CameraBoundaryManager.CreateDefaults();
    // A new level has the dungeon new rooms go to, as an opened level without dungeons has.
    m_EditorObjectManager.AddDungeon(V_String(u"Default"));
    NotifyViews(DUNGEON_CODE_CHANGED);
    m_LightManager.Init();

    for (uint32_t layer = 0; layer < V_TERRAIN_LAYER_TOTAL; ++layer)
    {
        if (m_TerrainManager.GetEditorTerrain(layer) == nullptr)
            continue;
        if (Editor_GlobalLight* pGlobalLight = m_LightManager.GetGlobalLight(layer))
        {
            pGlobalLight->SetIntensity(1.0f);
            pGlobalLight->SetSunColor(V_Color(DEFAULT_SUN_COLOR));
            // The sun keeps its height: on the horizon it would leave flat new ground lit by the ambient alone.
            V_Vector sun = pGlobalLight->m_Position;
            sun.x = m_LevelSystem.GetTopLayerWidth();
            sun.y = m_LevelSystem.GetTopLayerDepth();
            pGlobalLight->SetPositionVector(sun);
            pGlobalLight->UpdateSunMarker();
        }
        InitCameraMesh(layer);
        BuildCameraMesh(layer);
    }
    m_LightManager.RefreshAllLights();
    ApplyEnvironmentSky();
    UpdateCameraMeshBuffers();
    RebuildMiniMaps();
    if (m_pRasterView != nullptr)
        m_pRasterView->StartMiniMap(*this);
    return TRUE;
}

BOOL CMedDoc::OnOpenDocument(LPCTSTR lpszPathName)
{
    if (RefuseWithoutDevice())
        return FALSE;
    V_String path;
    path = lpszPathName;
    // The file is read before anything of the open level is let go: one that is no level leaves the document as it
    // was, and says so.
    if (!Level::IsLevelFile(path))
    {
        V_String message;
        message = Win32ToDisplayPath(lpszPathName).c_str();
        message.AppendWide(u"\nis not a level file, or could not be read. Nothing was opened.");
        AfxMessageBox(message.GetBuffer(), MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (!CDocument::OnOpenDocument(lpszPathName))
        return FALSE;
    m_IsOpening = true;

    bool result = true;
    bool leftBottomLayer = false;
    if (!V_Rasterizer::IsInitialized())
        // A file named on the command line: the 3D view opens it once the rasterizer runs.
        m_PendingOpenPath = path;
    else
    {
        leftBottomLayer = LeaveBottomLayer();
        result = OpenLevel(path);
    }

    if (leftBottomLayer)
        ShowTopLayer();
    m_EditorObjectManager.OnTerrainLayerChanged();
    m_SoundManager.ActivateCurrentLayerSounds();
    UpdateEffectWind();
    m_IsOpening = false;
    UpdateCameraMeshBuffers();
    if (result && m_LevelSystem.DoesTerrainExist())
        DropOffGridPatches(*this);
    // The level is as its file has it: closing it now asks nothing. The start-up's New that builds no level is
    // behind us: the next New is the user's.
    if (result)
    {
        SetModifiedFlag(FALSE);
        m_SkipNextNewDialog = false;
    }
    return result ? TRUE : FALSE;
}

bool CMedDoc::RefuseWithoutDevice()
{
    if (!m_HasNoDevice)
        return false;
    AfxMessageBox(u"The 3D view could not create its OpenGL device, so no level can be made or opened.",
                  MB_ICONEXCLAMATION);
    return true;
}

bool CMedDoc::LeaveBottomLayer()
{
    // The new level may have no bottom layer: nothing of it may be built on, or looked up in, the old level's layer.
    if (m_CurrentTerrainLayer != V_TERRAIN_LAYER_BOTTOM)
        return false;
    m_CurrentTerrainLayer = V_TERRAIN_LAYER_TOP;
    m_LevelSystem.m_ActiveTerrainLayer = V_TERRAIN_LAYER_TOP;
    return true;
}

void CMedDoc::ShowTopLayer()
{
    if (g_pMainFrame != nullptr && m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_TOP) != nullptr)
        g_pMainFrame->SwitchTerrainLayer(V_TERRAIN_LAYER_BOTTOM, V_TERRAIN_LAYER_TOP);
}

bool CMedDoc::OpenLevel(const V_String& path)
{
    SetModifiedFlag(TRUE);
    ClearDocument();
    m_MissingData.Clear();
    bool success = m_TerrainManager.CreateTerrains(this, V_TERRAIN_LAYER_TOTAL);
    V_ASSERT(success);
    m_CameraBoundaryManager.OnOpen(this);
    m_CameraPathManager.Reset(this);
    m_UnitMovementPathManager.Reset(this);
    m_TrapManager.Reset(this);
    m_MonsterSpawnManager.Reset(this);
    CreateLevelPathData(V_TERRAIN_LAYER_TOP);
    CreateLevelPathData(V_TERRAIN_LAYER_BOTTOM);

    // The document then holds no level of that file, nor any longer the one it had: it keeps no path, date or
    // read-only state of either.
    const auto refuse = [&](const char16_t* why)
    {
        ClearDocument();
        m_FilePath.Clear();
        m_HasNoFile = true;
        m_IsReadOnly = false;
        m_SkipNextNewDialog = true;
        NotifyViews(MEDDOC_VIEW_CODE_OPEN_FAILED);
        V_String message;
        message = Win32ToDisplayPath(path.GetBuffer()).c_str();
        message.AppendWide(why);
        AfxMessageBox(message.GetBuffer(), MB_ICONEXCLAMATION);
        return false;
    };
    if (!m_LevelSystem.Load(path))
        return refuse(u"\ncould not be read to its end: the level is damaged.");
    // A layer's ground is drawn with its terrain set's textures: one of a set the game data lacks cannot be shown.
    for (uint32_t layer = 0; layer < V_TERRAIN_LAYER_TOTAL; ++layer)
    {
        const V_Terrain* pTerrain = m_LevelSystem.GetTerrain(layer);
        const uint32_t set = pTerrain != nullptr ? pTerrain->GetTerrainSetID() : 0;
        if (pTerrain != nullptr && (set >= m_NumEditorTerrainSetDatas || !m_pEditorTerrainSetData[set].m_IsValidEntry ||
                                    GetTerrainSetFileName(set) == nullptr))
            return refuse(u"\nuses a terrain set the game data does not have: the level cannot be opened.");
        if (pTerrain != nullptr && !Editor_Terrain::CanShow(*pTerrain))
            return refuse(u"\nhas ground not laid out as the editor lays out a layer: the level cannot be opened.");
    }

    m_NextGUID = m_LevelSystem.m_LastUniqueID;
    // The culler and the sorts span the top layer; a level without it has no ground to place anything on.
    if (m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP) != nullptr)
        SetUpObjectSorts(m_LevelSystem.GetTopLayerWidth(), m_LevelSystem.GetTopLayerDepth());
    for (uint32_t layer = 0; layer < V_TERRAIN_LAYER_TOTAL; ++layer)
    {
        V_Terrain* pTerrain = m_LevelSystem.GetTerrain(layer);
        if (pTerrain == nullptr)
            continue;
        Editor_TerrainManager::TerrainNode* hEditorTerrain = m_TerrainManager.SetUpLayer(layer, pTerrain, V_MAX_ULONG);
        Editor_Terrain* pEditorTerrain = hEditorTerrain != nullptr ? hEditorTerrain->element : nullptr;
        V_ASSERT(pEditorTerrain);
        if (pEditorTerrain == nullptr)
            continue;
        pEditorTerrain->RebuildAllBuffers();
        pEditorTerrain->GetCloudMap().SetEnabled(m_LevelSystem.GetCloudsEnabled(layer));
    }

    // A level read without ground has no terrain to look coordinates up for.
    if (m_LevelSystem.DoesTerrainExist())
        m_LevelSystem.InitTerrainLookupData();
    InitDecalManagers();
    m_LightManager.Init();
    ImportPlayers();
    ImportFromLevel();
    ImportLakes();
    m_LightManager.ApplyGlobalLights();
    m_MaxLakeDepth = 32.0f;

    if (m_LevelSystem.DoesTerrainExist())
    {
        m_IsLevelLoaded = true;
        RebuildPassabilityAndRegions();
        m_AreRegionsStale = false;
        if (m_pRasterView != nullptr && !m_Force4To3AspectRatio)
            m_pRasterView->ResizeSwapChain();
        m_DisplayPassability = false;
        m_WaterManager.SetWaterQualityLevel(2);
        RefreshSky();
        ApplyEnvironmentSky();
    }
    else
        m_IsLevelLoaded = false;
    StartGrass();
    if (m_IsLevelLoaded && GrassManager::GetMissingUVAnimation() != V_MAX_ULONG)
        m_MissingData.Note(MedMissingData::kGrassUVAnimation, GrassManager::GetMissingUVAnimation());
    ReportKeptRecords();
    if (m_IsLevelLoaded)
        RebuildMiniMaps();
    if (m_pRasterView != nullptr)
        m_pRasterView->StartMiniMap(*this);
    NotifyViews(MEDDOC_VIEW_CODE_LEVEL_LOADED);

    if (V_File::IsWritable(path.GetBuffer()))
        m_IsReadOnly = false;
    else
    {
        m_IsReadOnly = true;
        AfxMessageBox(u"Warning - This map is read-only.  \nYou can not save changes to this map.", MB_ICONEXCLAMATION);
        SetModifiedFlag(FALSE);
    }
    m_CheckFileOnFocus = true;
    m_HasNoFile = false;
    m_FilePath = path;
    RecordFileTimes(path);
    return true;
}

V_String CMedDoc::WithoutExtension(const V_String& path)
{
    V_String stem;
    stem = path;
    const uint32_t backslash = stem.FindFromRight(u'\\');
    const uint32_t slash = stem.FindFromRight(u'/');
    uint32_t separator = backslash;
    if (slash != V_STRING_NOT_FOUND && (separator == V_STRING_NOT_FOUND || slash > separator))
        separator = slash;
    const uint32_t dot = stem.FindFromRight(u'.');
    // Only a '.' in the file's own name starts its extension.
    const bool hasExtension = dot != V_STRING_NOT_FOUND && (separator == V_STRING_NOT_FOUND || dot > separator);
    if (hasExtension)
    {
        if (dot == 0)
            stem.Clear();
        else
            stem.TruncateAfter(dot - 1);
    }
    return stem;
}

V_String CMedDoc::GetBackupPath(const V_String& path)
{
    V_String backup = WithoutExtension(path);
    backup.AppendWide(u".bak");
    return backup;
}

bool CMedDoc::IsOwnBackup(const V_String& path, const V_String& backup)
{
    return path.Compare(backup, false) == 0 || V_File::IsSameFile(path.GetBuffer(), backup.GetBuffer());
}

bool CMedDoc::IsBackupNameFree(const V_String& backup)
{
    if (!V_File::FileExists(backup.GetBuffer()))
        return true;
    return !V_File::IsFolder(backup.GetBuffer()) && Level::IsLevelFile(backup);
}

void CMedDoc::ReportUnfinishedSaves()
{
    V_String file;
    V_String copy;
    while (V_File::TakeUnfinishedSave(file, copy))
    {
        V_String message;
        message.Format(u"A save of\n%s\ndid not finish, and the map may be damaged.\nThe map as it was before that "
                       u"save is kept in\n%s",
                       Win32ToDisplayPath(file.GetBuffer()).c_str(), Win32ToDisplayPath(copy.GetBuffer()).c_str());
        AfxMessageBox(message.GetBuffer(), MB_ICONEXCLAMATION);
    }
}

BOOL CMedDoc::OnSaveDocument(LPCTSTR lpszPathName)
{
    if (!m_LevelSystem.DoesTerrainExist())
        return FALSE;
    V_String path;
    path = lpszPathName;
    if (m_IsReadOnly)
    {
        if (path.Compare(m_FilePath, false) == 0)
        {
            AfxMessageBox(u"This map is read-only and therefore can not overwrite itself.", MB_ICONEXCLAMATION);
            return FALSE;
        }
        m_IsReadOnly = false;
    }

    WarnAboutJumpLinks();
    if (m_LevelSystem.m_MapName.IsEmpty() && m_LevelSystem.m_MapNameTextID == 0)
    {
        AfxMessageBox(u"The map is not named. \nPlease name the map in the level properties and try again.",
                      MB_ICONEXCLAMATION);
        m_LevelSystem.m_GameTypes = 0;
    }
    m_LevelSystem.m_LastUniqueID = m_NextGUID;
    WarnAboutStartPoints();

    // The vertex blocks pack while the regions are built; the save takes them if the ground is still what they hold.
    m_LevelSystem.StartPackingTerrainVertexBlocks();
    const uint32_t selectedRegion = m_SelectedRegion;
    RebuildLevelPassability();
    // The regions are built while the level is exported and written up to its path data, where the save waits for
    // them. Nothing meanwhile may touch the pathing records, or show a box while whatever draws might read them.
    m_LevelSystem.StartBuildingRegionsOfMaps(0);
    m_SelectedRegion = selectedRegion;
    if (!FindLayerTerrainSets())
    {
        m_LevelSystem.FinishBuildingRegions();
        V_Assert::RaiseAndBreak(u"success", V_THIS_FILE, __LINE__, u"");
        AfxMessageBox(u"TerrainSet failed to load!", MB_ICONSTOP);
        return FALSE;
    }

    const int32_t waterQuality = m_WaterManager.GetWaterQualityLevel();
    m_WaterManager.SetWaterQualityLevel(0);
    ExportToLevel();
    ExportLakes();
    ExportPlayers();
    m_LevelSystem.m_MarkerType1Count = 0;
    if (m_MarkerManager.GetNumMarkerTypes() > 1)
        if (Editor_MarkerTypeManager* pType1 = m_MarkerManager.GetMarkerTypeManager(1))
            m_LevelSystem.m_MarkerType1Count = pType1->GetNumMarkers();
    // Markers kept as read are the level's markers too.
    for (const MedKeptRecord<MarkerData>& kept : m_KeptRecords.Get<MarkerData>())
        if (kept.m_Record.m_TypeIndex == 1)
            ++m_LevelSystem.m_MarkerType1Count;
    m_LevelSystem.m_NumMiniMaps = m_TerrainManager.GetNumEditorTerrains();

    // With Back Up Map on, the level as it was waits in a hidden copy beside it while the save runs and becomes its
    // backup once the save is good; a failed save leaves the old level itself, and no copy. A first save has nothing
    // to copy. A level saved under its own backup's name has no backup: the copy would be the level itself.
    const V_String backup = GetBackupPath(path);
    const bool keepsBackup = m_BackUpMap && !backup.IsEmpty() && !IsOwnBackup(path, backup);
    const bool hadFile = V_File::FileExists(path.GetBuffer()) && !V_File::IsFolder(path.GetBuffer());
    V_FileCopy previous;
    if (keepsBackup && hadFile)
        previous.Make(path.GetBuffer(), backup.GetBuffer());
    const bool result = m_LevelSystem.Save(path);
    ReturnExportedLakeWater();
    m_LevelSystem.ClearStorage();
    m_WaterManager.SetWaterQualityLevel(waterQuality == -1 ? 2 : waterQuality);

    if (result)
    {
        SetModifiedFlag(FALSE);
        m_HasNoFile = false;
        m_FilePath = path;
        RecordFileTimes(path);
        if (keepsBackup && hadFile && !(IsBackupNameFree(backup) && previous.KeepAs(backup.GetBuffer())))
        {
            V_String message;
            message.Format(u"The map was saved, but the map as it was before could not be kept in\n%s",
                           Win32ToDisplayPath(backup.GetBuffer()).c_str());
            AfxMessageBox(message.GetBuffer(), MB_ICONEXCLAMATION);
        }
    }
    else
    {
        // The old file is untouched and the level stays modified; the user must know the changes are not on disk.
        V_String message;
        message.Format(u"The map could not be saved to\n%s", Win32ToDisplayPath(path.GetBuffer()).c_str());
        AfxMessageBox(message.GetBuffer(), MB_ICONSTOP);
    }

    m_LightManager.RefreshAllLights();
    m_LightManager.ApplyGlobalLights();
    Editor_GlobalLight* pGlobalLight = m_LightManager.GetGlobalLight(m_CurrentTerrainLayer);
    V_ASSERT(pGlobalLight);
    if (pGlobalLight != nullptr)
        pGlobalLight->UpdateSunMarker();
    return result ? TRUE : FALSE;
}

void CMedDoc::WarnAboutJumpLinks()
{
    for (uint32_t category = 0; category < m_NumEditorPathingCategoryDatas; ++category)
    {
        V_PointerList<Editor_Object> jumpLinks;
        m_EditorObjectManager.m_ObjectManager.CollectJumpLinks(jumpLinks, category);
        for (auto* node = jumpLinks.GetHeadNode(); node; node = node->next)
        {
            if (m_EditorObjectManager.m_ObjectManager.FindItem(node->element->GetJumpLinkTarget()) != nullptr)
                continue;
            V_String message;
            node->element->GetName(message);
            message.AppendWide(u" - This jump link does not have a valid target.");
            AfxMessageBox(message.GetBuffer(), MB_ICONEXCLAMATION);
        }
    }
}

void CMedDoc::WarnAboutStartPoints()
{
    uint32_t activePlayers = 0;
    for (const PlayerData& player : m_Players)
        if (player.m_IsActive)
            ++activePlayers;
    const uint32_t needed = activePlayers > 0 ? activePlayers - 1 : 0;
    std::vector<Editor_MarkerTypeManager*> startPoints;
    for (uint32_t type = 0; type < m_MarkerManager.GetNumMarkerTypes(); ++type)
    {
        const EditorMarkerTypeData* pType = m_MarkerManager.GetMarkerTypeData(type);
        Editor_MarkerTypeManager* pMarkers = m_MarkerManager.GetMarkerTypeManager(type);
        if (pType == nullptr || pMarkers == nullptr || !pType->m_Name.IsEqual(V_String(u"Start Point")))
            continue;
        startPoints.push_back(pMarkers);
        if (needed > pMarkers->GetNumMarkers())
        {
            AfxMessageBox(u"Warning! There are not enough start points on the map.");
            m_LevelSystem.m_GameTypes = 0;
        }
    }
    // One message for all start points under water.
    for (Editor_MarkerTypeManager* pMarkers : startPoints)
        for (auto* node = pMarkers->GetItems().GetHeadNode(); node; node = node->next)
        {
            const V_Vector& position = node->element->GetPosition();
            if (Editor_WaterManager::GetWaterDepthAt(this, position.x, position.y) > 0.0f)
            {
                AfxMessageBox(u"Warning! There are one or more start points underwater!");
                m_LevelSystem.m_GameTypes = 0;
                return;
            }
        }
}

bool CMedDoc::FindLayerTerrainSets()
{
    for (uint32_t layer = 0; layer < V_TERRAIN_LAYER_TOTAL; ++layer)
    {
        Editor_Terrain* pEditorTerrain = m_TerrainManager.GetEditorTerrain(layer);
        if (pEditorTerrain == nullptr || pEditorTerrain->GetTerrain() == nullptr)
            continue;
        const V_String& layerSetName = pEditorTerrain->GetTerrain()->GetTerrainSetName();
        uint32_t row = 0;
        for (const V_String* pFileName = m_TerrainSetFileNames.GetFirst();
             pFileName != nullptr && row < m_NumEditorTerrainSetDatas;
             pFileName = m_TerrainSetFileNames.GetNext(), ++row)
        {
            if (!m_pEditorTerrainSetData[row].m_IsValidEntry)
                continue;
            TerrainSet terrainSet;
            if (!terrainSet.Load(pFileName->GetBuffer(), g_hTerrainSetsArchive))
                return false;
            if (terrainSet.m_Name.IsEqual(layerSetName))
            {
                m_LevelSystem.m_TerrainObjects[layer].m_TerrainValue = row;
                break;
            }
        }
    }
    return true;
}

BOOL CMedDoc::SaveModified()
{
    // Without a level there is nothing to save, and nothing to ask about.
    if (!m_IsLevelLoaded)
        SetModifiedFlag(FALSE);
    return CDocument::SaveModified();
}

void CMedDoc::SetTitle(LPCTSTR lpszTitle)
{
    CDocument::SetTitle(lpszTitle);
}

bool CMedDoc::CanBeSaved()
{
    if (!m_LevelSystem.DoesTerrainExist())
    {
        AfxMessageBox(u"This map is empty and therefore can not be saved.", MB_ICONEXCLAMATION);
        return false;
    }
    if (m_IsReadOnly)
    {
        AfxMessageBox(u"This map is read-only and therefore can not be saved.", MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

void CMedDoc::OnFileSave()
{
    if (!m_HasNoFile)
    {
        V_String date;
        V_String time;
        V_File::GetModifiedDateString(m_FilePath.GetBuffer(), 9, date);
        V_File::GetModifiedTimeString(m_FilePath.GetBuffer(), 6, time);
        if (!date.IsEqual(m_FileDate) || !time.IsEqual(m_FileTime))
        {
            m_FileChangedWarned = true;
            const int answer = AfxMessageBox(
                u"Warning - The currently loaded map has been modified in the background. \nIt is recommended that "
                u"you reload the file. \nClick yes to reload the file, click no to simply cancel the save",
                MB_YESNO | MB_ICONSTOP);
            if (answer == IDYES)
                OnOpenDocument(m_FilePath.GetBuffer());
            return;
        }
    }
    if (CanBeSaved())
        CDocument::OnFileSave();
}

void CMedDoc::OnFileSaveAs()
{
    CDocument::OnFileSaveAs();
}

void CMedDoc::OnCloseDocument()
{
    V_Trace::Write(u"CloseDoc: Deleteing Selected Tile List\n.", u"CMedDoc::OnCloseDocument", u"" __FILE__, __LINE__);
    m_SelectedTiles.Release();
    ClearDocument();
    // The level's models are gone with it; the table and the engine's manager go too.
    m_ModelMgr.FreeModelInfo();
    SetModifiedFlag(FALSE);
    CDocument::OnCloseDocument();
}
