#pragma once
// The editor's one document: built once at start-up with the game database, the archives and every table, it owns
// the level, the undo history, the edit modes' managers and the user's settings, and is reused by New, Open, Save
// and Close for every level.

#include "editor/cameras/CameraMesh.h"
#include "editor/database/MedDatabase.h"
#include "editor/document/BrushFootprintEntry.h"
#include "editor/document/MedBrush.h"
#include "editor/document/MedPassabilityInputs.h"
#include "editor/document/UndoableCmd.h"
#include "editor/dungeons/DungeonEditRecords.h"
#include "editor/paths/Editor_CameraPoint.h"
#include "game/LevelContentRecords.h"
#include "game/LevelLayers.h"
#include "mfc/app/CDocument.h"

#include "V_Rasterizer/buffers/V_IndexBufferManager.h"
#include "V_Rasterizer/buffers/V_VertexBufferManager.h"
#include "V_Rasterizer/scene/V_ObjectSort.h"
#include "V_Rasterizer/scene/V_VisibilityCuller.h"
#include "V_Standard/containers/V_BitArray.h"
#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/containers/V_OwnedPtr.h"
#include "V_Standard/containers/V_Pool.h"
#include "V_Standard/math/V_Random.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

class CRasterView;
class Editor_CameraBoundary;
class Editor_CameraBoundaryManager;
class Editor_CameraPath;
class Editor_CameraPathManager;
class Editor_CameraPathNode;
class Editor_Dungeon;
class Editor_DungeonRoom;
class Editor_DungeonRoomCap;
class Editor_Effect;
class Editor_Light;
class Editor_LightManager;
class Editor_LitObjectDrawer;
class Editor_MarkerManager;
class Editor_ModelMgr;
class Editor_MonsterSpawnManager;
class Editor_Object;
class Editor_ObjectManager;
class Editor_Placeable;
class Editor_PlaceableObjectsManager;
class Editor_SoundManager;
class Editor_TerrainManager;
class Editor_TrapManager;
class Editor_UnitMovementPathManager;
class Editor_WalkableMeshManager;
class Editor_WaterManager;
class Level;
class MedKeptRecords;
class MedMissingData;
class SkyBox;
class SkyDome;
class V_DecalManager;
class V_EffectManager;
class V_Frustum;
class V_HyperTerrain2;
class V_StringTable;
class V_TerrainInitParams;
struct CameraPathData;
struct CameraPathNodeData;
struct DungeonCapData;
struct DungeonData;
struct EditorObjectData;
struct TrapData;
enum MedSideFileKind : uint32_t;

// What the New Level dialog hands the document: per terrain layer a row of the TerrainSets table (V_MAX_ULONG:
// the bottom layer has none), a default tile and a height, and the map's size.
struct MedNewLevelSettings
{
    uint32_t m_TerrainSet[V_TERRAIN_LAYER_TOTAL] = {0, V_MAX_ULONG};
    uint32_t m_DefaultTile[V_TERRAIN_LAYER_TOTAL] = {};
    float m_Height[V_TERRAIN_LAYER_TOTAL] = {};
    uint32_t m_MapWidth = 0;
    uint32_t m_MapDepth = 0;
};

// Asks the user for a new level's settings; false when the user cancels.
class MedNewLevelSource
{
public:
    virtual ~MedNewLevelSource() = default;
    virtual bool AskNewLevel(MedNewLevelSettings& settings) = 0;
};

// The brush tools, in the order of m_BrushFileNames.
enum MedBrushTool : uint32_t
{
    BRUSH_LAKE,
    BRUSH_RIVER,
    BRUSH_HEIGHT,
    BRUSH_TEXTURE,
    BRUSH_SMOOTH,
    BRUSH_MOVE,
    BRUSH_PAINT,
    BRUSH_PATHDATA,
    BRUSH_SELECT,
    BRUSH_VEGGIE,
    BRUSH_FLATTEN,
    BRUSH_ROUGHEN,
    BRUSH_TOOL_TOTAL
};

// One bit per edit mode; only one is ever set.
enum EditMode : uint32_t
{
    EDITMODE_TERRAIN = 0x1,
    EDITMODE_OBJECTS = 0x100,
    EDITMODE_LAKES = 0x200,
    EDITMODE_MARKERS = 0x800,
    EDITMODE_PASSABILITY = 0x4000,
    EDITMODE_SOUNDS = 0x10000,
    EDITMODE_LIGHTS = 0x20000,
    EDITMODE_CAMERAS = 0x40000,
    EDITMODE_TRAPS = 0x80000,
    EDITMODE_UNITPATHS = 0x100000,
    EDITMODE_SPAWNS = 0x200000,
};

// The terrain panel's tools, kept in m_TerrainTool.
enum TerrainTool : uint32_t
{
    TERRAINTOOL_SELECT = 1,
    TERRAINTOOL_RAISE = 2,
    TERRAINTOOL_LOWER = 4,
    TERRAINTOOL_SMOOTH = 8,
    TERRAINTOOL_ROUGHEN = 16,
    TERRAINTOOL_PUSHPULL = 32,
    TERRAINTOOL_FLATTEN = 64,
    TERRAINTOOL_TEXTURE = 128,
    TERRAINTOOL_VERTEXCOLOR = 256,
    TERRAINTOOL_SMOOTHCOLOR = 512,
    TERRAINTOOL_DROPPER = 1024,
    TERRAINTOOL_SLOPE = 1025,
    TERRAINTOOL_GRASS = 1026,
    TERRAINTOOL_MOW = 1028,
    TERRAINTOOL_SLOPENODES = 1032,
    TERRAINTOOL_HYPER_RAISE = 2048,
    TERRAINTOOL_HYPER_LOWER = 4096,
    TERRAINTOOL_HYPER_SMOOTH = 8192,
    TERRAINTOOL_HYPER_ROUGHEN = 0x4000,
    TERRAINTOOL_HYPER_FLATTEN = 0x8000,
};

// The hints the views receive after New and Open.
inline constexpr LPARAM MEDDOC_HINT_LEVEL = 1;
inline constexpr uintptr_t MEDDOC_VIEW_CODE_LEVEL_LOADED = 54;
inline constexpr uintptr_t MEDDOC_VIEW_CODE_OPEN_FAILED = 3;

// The history holds at most this many bytes, counted as GetTotalMemorySize counts them, before its oldest command
// goes.
inline constexpr uint32_t MEDDOC_HISTORY_MEMORY_LIMIT = 20971520;

class CMedDoc : public CDocument, public MedDatabase
{
    DECLARE_DYNCREATE(CMedDoc)
public:
    using HistoryNode = V_PointerList<UndoableCmd>::Node;

    CMedDoc();
    ~CMedDoc() override;

    // Undo history.
    // Runs the command and hands it to the history; a command whose Execute fails is destroyed instead. False then.
    bool ExecuteCommand(UndoableCmd* pCmd, bool asChild);
    // Takes ownership of a command that has been executed. A child joins the current command's stroke.
    void AddCommand(UndoableCmd* pCmd, bool asChild);
    // Deletes every command; unless noStart is set, the history starts again with "Start History".
    void ResetHistory(bool noStart);
    void Undo();
    void Redo();
    // Undoes or redoes one command at a time until the node is current.
    void MoveHistoryTo(HistoryNode* pTarget);
    void DeleteRedoCommands();
    // Applies a lowered m_MaxHistorySize.
    void TrimHistory();
    bool IsAtOrBeforeCurrent(HistoryNode* pNode) const;
    HistoryNode* GetCurrentHistoryNode() const { return m_pCurrentHistoryNode; }

    // Registry settings. A save that fails says so (ReportSettingsNotSaved) unless a batch around it saves later.
    void LoadSettings();
    void SaveSettings();
    // Tells the user that the application's settings file is refused (too large, unreadable): read as empty and
    // never written. Called once at start-up.
    static void ReportRefusedSettingsFile();
    // Tells the user that the settings could not be saved (the file keeps what it had).
    static void ReportSettingsNotSaved();

    // Framework overrides: the level file is read and written by the document itself.
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
    void OnCloseDocument() override;
    BOOL SaveModified() override;
    void SetTitle(LPCTSTR lpszTitle) override;
    virtual void Serialize() {}
    virtual void OnFileSave();
    virtual void OnFileSaveAs();

    bool CanBeSaved();
    void ClearDocument();
    // Markers, sounds and lights show models of the model manager: they are freed first, then the manager goes.
    // Whatever stops the models (the document's end, the 3D view's end) stops them here, so no marker outlives the
    // model data it reads as it is destroyed.
    void ShutdownModels();
    void ResetPlayers();
    void ExportPlayers();
    void ImportPlayers();
    void ClearCameraWaypoints();
    // The game database's pack under the start folder, with exactly one separator before "Database".
    static V_String GetDatabasePath(const V_String& startFolder);
    // The backup a save keeps of the level with Back Up Map on: the extension replaced by ".bak".
    static V_String GetBackupPath(const V_String& path);
    // Whether the backup path names the level itself (a .bak opened and saved again), which then has no backup.
    static bool IsOwnBackup(const V_String& path, const V_String& backup);
    // Whether a backup may take the name: nothing has it, or a level does (the backup of an earlier save). Any other
    // file of that name is the user's, and stays.
    static bool IsBackupNameFree(const V_String& backup);
    // Tells the user of every save in place of an earlier run that did not finish, and where the level as it was
    // before that save is kept. Called once at start-up.
    static void ReportUnfinishedSaves();
    // The path without the extension of its file's name ('.' after the last '\\' or '/').
    static V_String WithoutExtension(const V_String& path);

    // Where New asks for the new level's settings: the New Level dialog in the editor, a script in tests.
    void SetNewLevelSource(MedNewLevelSource* pSource) { m_pNewLevelSource = pSource; }

    // The document services that their edit modes complete.
    // The layer's pathing categories made afresh and their passability maps built over its ground.
    void CreateLayerPassability(uint32_t terrainLayer);
    virtual void RebuildAllPassability();
    virtual void RebuildPassability(uint32_t terrainLayer, uint32_t pathingCategory);
    // Every pathing category's map of the layer, after its ground changed.
    void RebuildLayerPassability(uint32_t terrainLayer);
    // Every change to the ground or the water (a command done, undone or redone, lakes made, moved or freed, a
    // layer made or removed) counts here: passability maps built at the same count over the same painted maps
    // and limits are not built again.
    void NoteGroundEdit() { ++m_GroundEdits; }
    // Every layer's passability maps and the regions over them, as open and save leave them; maps whose inputs did
    // not change are kept.
    void RebuildPassabilityAndRegions();
    // The passability maps alone, for a save that builds the regions while it exports.
    void RebuildLevelPassability();
    // Objects, buildings, units, decals, effects, sounds, lights and markers onto the ground of their layers.
    virtual void DropAllPlaceablesToTerrain();
    // The "Delete Below" button: the layer's ground and everything on it go (the edited layer moves off it first).
    void DeleteTerrainLayer(uint32_t terrainLayer);
    // The "Adjust Height" button: what is placed on the layer follows the base height the user asks for, by the
    // whole units of the difference; the ground itself stays.
    void OffsetLayerHeight(uint32_t terrainLayer, float newHeight);
    // "Save Object Stats...": asks for a text file, proposing the level's name, and writes the statistics.
    void SaveObjectStats();
    // The object statistics text into the file; false (after telling the user) when it cannot be written.
    bool WriteObjectStats(const V_String& path);
    // The edit menu's Copy: the current mode's selection kept for Paste.
    void CopySelection();
    // The edit menu's Paste: what Copy kept, made again at the 3D view's pick point as one history step.
    void PasteSelection();
    // The terrain set of a TerrainSets row (its ID, name and tile composition types) into the parameters.
    bool SwitchTerrainSet(V_TerrainInitParams& initParams, uint32_t terrainSetID);
    // A new engine terrain for the layer at the position, of the map's size, with the set of the row.
    bool CreateTerrainLayer(const V_Vector& position, uint32_t terrainLayer, uint32_t terrainSetID, float width,
                            float depth);
    // The view's side of the document (CMedDocViewServices.cpp): the device-reset callback, the edited layer's sky
    // and the per-frame camera waypoint, camera path and overlay work of the 3D view.
    void RestoreDeviceObjects();
    void ApplyEnvironmentSky();
    // The first usable record of the sky-box (or the sky-dome) table; V_MAX_ULONG without one.
    uint32_t FirstValidSkyRecord(bool skyBox) const;
    // The effects blow with the layer's initial wind direction at a twentieth of its wind speed.
    void UpdateEffectWind();
    // The grass of the level's current layer, once a level is made or read or its grass settings change.
    void StartGrass();
    // A new or opened level's sky box and sky dome made afresh.
    void RefreshSky();
    void UpdateVisibleCameraWaypoints();
    void UpdateVisibleCameraWaypoints(const V_Frustum& frustum);
    void DrawVisibleCameraWaypoints();
    void UpdateCameraPaths();
    void DrawCameraBoundaries();
    void DrawHyperTerrainOutlines();
    // The model resource of a variant of the model event chosen at random by weight; -1 when none can be.
    int32_t PickModelVariant(const EditorModelEventData* pModelEventData);
    // The variant whose share of the cumulative weights holds r (1 to the sum); -1 past the last.
    static int32_t ChooseModelVariant(const EditorModelEventData& modelEvent, uint32_t r);
    // Camera mesh (CMedDocCameraMesh.cpp): the heights of a layer's mesh from its terrain and camera planes, the
    // drawing data from the heights, height queries, and drawing through one shared pair of dynamic buffers.
    void InitCameraMesh(uint32_t terrainLayer);
    void BuildCameraMesh(uint32_t terrainLayer);
    // The same after heights changed only in the area given.
    void BuildCameraMesh(uint32_t terrainLayer, const CameraMeshArea& area);
    // Heights changed in the area: the planes and normals round it are made again before the mesh is next drawn, so
    // the ticks of a stroke between two frames cost one rebuild.
    void MarkCameraMeshChanged(uint32_t terrainLayer, const CameraMeshArea& area);
    void BuildChangedCameraMesh(uint32_t terrainLayer);
    // A point off the mesh takes the height at the nearest point of its edge; 0 for a layer without a mesh.
    float GetCameraMeshHeight(uint32_t terrainLayer, float x, float y) const;
    void UpdateCameraMeshBuffers();
    void DrawCameraMesh(uint32_t terrainLayer);
    void FreeCameraMesh(uint32_t terrainLayer);
    // The camera mesh records: the heights into the level, and back (a stored mesh that does not fit the layer's
    // terrain is made again from the terrain).
    void FillCameraMeshData(uint32_t terrainLayer);
    void ImportCameraMeshData();

    // Camera scenes and waypoints to and from the level's records (CMedDocCameraRecords.cpp); imported waypoints
    // take new GUIDs, and a scene whose name is already known is left out.
    void CollectCameraSceneNames(V_Pool<V_String>& pool);
    void CollectCamWayPtNames(V_Pool<V_String>& pool);
    void FillCameraSceneData(const V_StringTable& table);
    void FillCamWayPtData(const V_StringTable& table);
    void ImportCameraSceneData();
    void ImportCamWayPtData(const V_StringTable* pNameTable = nullptr);
    // Camera paths with their nodes; paths and nodes take new IDs, and a name already taken drops the later one.
    // Older records (orientations in place of targets) are converted: each node looks at the ground it faced.
    void CollectCameraPathNames(V_Pool<V_String>& pool);
    void FillCameraPathData(const V_StringTable& table);
    void ImportCameraPathData(const V_StringTable* pNameTable = nullptr);
    void ConvertOldCameraPaths(const V_StringTable* pNameTable = nullptr);
    Editor_CameraPath* NewImportedCameraPath(const CameraPathData& record, const V_StringTable* pNameTable);
    // A node with a new ID, its restored name and what both record forms carry: eye, roll and the eye's shape.
    Editor_CameraPathNode* NewImportedCameraNode(const CameraPathNodeData& record, const V_StringTable* pNameTable);
    // Files the node with the manager and the path; a node whose name is taken is deleted (null).
    Editor_CameraPathNode* AdoptImportedCameraNode(Editor_CameraPath& path, Editor_CameraPathNode* pNode);
    void FindOldCameraPathTargets(Editor_CameraPath& path);
    // The day cycle of every layer's global light into the level's time-of-day records, and back.
    void FillTimeOfDayData();
    void ImportTimeOfDayData();

    // Markers, sounds and point lights (CMedDocMarkupRecords.cpp). The marker and sound importers give new GUIDs
    // when keepGUIDs is false (side files); a name table is a side file's own.
    void CollectMarkerNames(V_Pool<V_String>& pool);
    void CollectSoundNames(V_Pool<V_String>& pool);
    void CollectLightNames(V_Pool<V_String>& pool);
    void FillMarkerData(const V_StringTable& table);
    void FillSoundData(const V_StringTable& table);
    void FillLightData(const V_StringTable& table);
    // Both give the number of records not placed: kept as read from a level, skipped from a side file.
    uint32_t ImportMarkerData(bool keepGUIDs, const V_StringTable* pNameTable = nullptr);
    uint32_t ImportSoundData(bool keepGUIDs, const V_StringTable* pNameTable = nullptr);
    void ImportLightData();
    // A point light of the record with its marker model; false (the light is not placed) when the model does not
    // load.
    bool LightDataToLight(const LightData& record, Editor_Light& light);

    // The level transfer (CMedDocTransfer.cpp).
    // The text a record's name ID names: in the caller's table when given (side files), else the level's.
    bool FindRecordName(uint32_t nameID, const V_StringTable* pNameTable, V_String& name) const;
    // The index of the name in the export's table; -1 when the table does not hold it.
    static uint32_t FindNameID(const V_StringTable& table, const V_String& name);
    // The name an imported item takes, claimed in m_UsedNames: the stored name with its own text appended once
    // when already in use (where that would run past a string's length, the stored name with a number), or for an
    // ID that names nothing a new unique name of the base ("Marker 0").
    V_String RestoreImportedName(uint32_t nameID, const V_StringTable* pNameTable, const char16_t* unresolvedBase);
    // Whether an imported item can be placed on the layer: a layer the map can have, in a level whose top layer has
    // the ground the culler and the sorts every placed item joins span. A record of any other layer, or of a level
    // without that ground, is kept as read (a side file's is skipped).
    bool CanPlaceItemsOnLayer(uint32_t terrainLayer) const;
    // Whether every value is a coordinate, scale or angle (in degrees) the transforms can take: a number, and no
    // larger than any map, scale or turn a level holds. A record with any other is damaged and is not placed.
    static bool ArePlaceableValues(std::initializer_list<float> values);
    // The same for an object record's position, scales, angles, turn and height offset, and a kind of placeable and
    // a layer the editor has.
    static bool HasPlaceableObjectValues(const ObjectData& data);
    // The scale an object takes from its record with its model's default scale of today.
    static V_Vector RestoreObjectScale(const ObjectData& record, const V_Vector& defaultScale);
    // Units, buildings and objects to and from the level's object records (CMedDocObjectRecords.cpp). An imported
    // object whose stored name names nothing is kept under a new name of its type; false means the caller
    // deletes the object.
    void CollectObjectNames(V_Pool<V_String>& pool);
    void ObjectToData(Editor_Object& object, ObjectData& data, const V_StringTable& table);
    bool DataToObject(const V_StringTable* pNameTable, Editor_Object& object, const ObjectData& data, bool restoreName);
    // The Models row an object of the type shows in the stored variant; -1 when it has none.
    uint32_t ModelResourceOf(const EditorObjectData& type, uint32_t variant) const;
    void FillObjectData(const V_StringTable& table);
    // Files every stored object, then resolves their joins by name; an object that cannot be built is kept as read.
    void ImportObjectData();
    // Placed effects and decals to and from the level's records (CMedDocEffectDecalRecords.cpp). A decal record of
    // no type, of a row that is no decal or on a layer without ground is kept as read.
    void CollectEffectNames(V_Pool<V_String>& pool);
    void CollectDecalNames(V_Pool<V_String>& pool);
    void FillEffectData(const V_StringTable& table);
    void FillDecalData(const V_StringTable& table);
    void ImportEffectData();
    void ImportDecalData();
    // Both decal managers afresh, for a level being made or opened.
    void InitDecalManagers();
    // The engine effect of a stored effect, placed at the record's position and started now.
    void StartImportedEngineEffect(Editor_Effect& effect, const EffectData& record);
    // The managers whose items are stored as object records, in their stored order.
    std::array<Editor_ObjectManager*, 3> ObjectRecordManagers();
    void ExportToLevel();
    // Lakes (CMedDocLakeRecords.cpp): the used lakes (and the kept ones) into the level's lake records, lending each
    // record its lake's water surface until the save gives it back; and the lakes again from the records and the
    // terrain's flags, keeping as read a lake of a foreign layer, of an ID taken or of animations the tables lack.
    void ExportLakes();
    void ReturnExportedLakeWater();
    void ImportFromLevel();
    void ImportLakes();
    // The marker manager's town grids and trans-level cylinders into the level's records, and back
    // (CMedDocGridCylinderRecords.cpp). A grid's object keeps its stored name, outside the pool of names in use; a
    // grid whose object cannot be built is kept as read. Of stored cylinders with one identifier the first becomes
    // the marker manager's, the others are kept as read.
    void CollectNexusGridNames(V_Pool<V_String>& pool);
    void ExportNexusGrids(const V_StringTable& table);
    void ImportNexusGrids();
    void ExportTransLevelCylinders();
    void ImportTransLevelCylinders();
    // Unit movement paths into the level's records, and back (CMedDocUnitPathRecords.cpp); the velocity curve
    // travels in the record's second spline.
    void CollectUnitPathNames(V_Pool<V_String>& pool);
    void ExportUnitMovementPaths(const V_StringTable& table);
    void ImportUnitMovementPaths();
    // Traps with their points (CMedDocTrapRecords.cpp); a trap the editor cannot hold as stored is kept as read.
    void CollectTrapNames(V_Pool<V_String>& pool);
    void FillTrapData(const V_StringTable& table);
    bool CanPlaceTrap(const TrapData& record) const;
    void ImportTrapData();
    // Monster spawns with their groups and entities (CMedDocSpawnRecords.cpp); a spawn the editor cannot hold as
    // stored is kept as read.
    void CollectMonsterSpawnNames(V_Pool<V_String>& pool);
    void FillMonsterSpawnData(const V_StringTable& table);
    void ImportMonsterSpawnData();
    // The slope node sets of both layers (CMedDocSlopeNodeRecords.cpp).
    void CollectSlopeNodeSetNames(V_Pool<V_String>& pool);
    void ExportSlopeNodeSets(const V_StringTable& table);
    // A set of a layer the level lacks is dropped; afterwards the top layer's first set is the current one.
    void ImportSlopeNodeSets();
    // After an open (CMedDocKeptRecords.cpp): one message naming every kind of which records could not be placed and
    // are kept as read, and every resource the level names that the game data lacks.
    void ReportKeptRecords();
    // While the open imports the level, records that cannot be placed are counted for ReportKeptRecords instead of
    // each showing its own message.
    bool IsImportingLevel() const { return m_IsImportingLevel; }
    // Whether a stored animation names a usable row of its table.
    static bool IsUsableLakeAnimation(uint32_t stored, const EditorFileResourceData* pTable, uint32_t count);
    // The level's string table from every name the export stores, handed to the level.
    void BuildLevelStringTable(V_StringTable& table);
    // Camera boundaries to and from the level's records: the rectangle by meaning, the record's flag as the layer's
    // active boundary, and the stored picture kept; a boundary of a layer above the last is kept as read.
    void CollectCameraBoundaryNames(V_Pool<V_String>& pool);
    void ExportCameraBoundariesToLevel(const V_StringTable& table);
    void ImportCameraBoundariesFromLevel(const V_StringTable* pNameTable = nullptr);
    // Every camera boundary's picture drawn again over its rectangle (New and Open); without the engine the
    // pictures stay as they were.
    void RebuildMiniMaps();
    // The boundary's picture drawn unless it shows its rectangle of the level as it stands; false without one.
    bool BuildBoundaryImage(Editor_CameraBoundary& boundary);
    // The record's picture: the boundary's drawn one in R5G6B5 (true), else the one its level stored, else zeros.
    bool FillBoundaryImage(Editor_CameraBoundary& boundary, uint8_t* pImage);

    // Dungeons with their rooms and caps to and from the level's records (CMedDocDungeonRecords.cpp); a dungeon the
    // editor cannot rebuild whole is kept as read. A load without dungeons gives one named "Default".
    void CollectDungeonNames(V_Pool<V_String>& pool);
    void CollectDungeonRoomNames(const Editor_DungeonRoom& room, V_Pool<V_String>& pool);
    void ExportDungeons(const V_StringTable& table);
    void DungeonToRecord(DungeonData& record, Editor_Dungeon& dungeon, const V_StringTable& table);
    void ImportDungeons();
    // Fills the dungeon with the record's rooms and caps, filed with the dungeon manager; names from the table when
    // given, else the level's.
    void DungeonFromRecord(const DungeonData& record, Editor_Dungeon& dungeon, const V_StringTable* pNameTable);
    bool CanBuildDungeon(const DungeonData& record) const;
    // Whether each room's model has the joints its caps stand on: a room without them could neither draw its
    // doorways nor take new caps.
    bool RoomModelsHoldTheirCaps(const DungeonData& record);
    // The GUID of the room an exported item stands in: the room whose footprint holds it, else the room the level
    // gave it while that room is still held (built or kept as read); -1 for none.
    uint32_t RoomOfItem(const Editor_Placeable& item) const;
    Editor_DungeonRoomCap* CapFromRecord(const DungeonCapData& record, uint32_t roomGuid,
                                         const V_StringTable* pNameTable);

    // The Import/Export menu's side files (CMedDocSideFiles.cpp): each asks for a file, proposing the level's name
    // with the kind's extension. An import asks whether the kind's items already placed go first.
    void ExportMarkers();
    void ExportCameraPaths();
    void ExportSounds();
    void ExportCameraBoundaries();
    void ImportMarkers();
    void ImportCameraPaths();
    void ImportSounds();
    void ImportCameraBoundaries();
    void ExportSideFile(MedSideFileKind kind);
    void ImportSideFile(MedSideFileKind kind);
    // The kind's names into a table of their own, handed to the level, and its items into the level's storage.
    void FillSideFileStorage(MedSideFileKind kind);
    // False, after telling the user, when the file cannot be written; it is then left as it was or not made.
    bool WriteSideFile(MedSideFileKind kind, const V_String& path);
    // False when the file cannot be opened, or (after telling the user) is not whole; nothing is changed then.
    bool ReadSideFile(MedSideFileKind kind, const V_String& path);
    void RemoveSideFileItems(MedSideFileKind kind);

    // The framework's modified flag stays a plain stored bool; these are its framework shapes.
    using CDocument::IsModified;
    using CDocument::SetModifiedFlag;

    // Identity of new items: a new GUID is the counter plus one; a new name is "<base> <n>" with the smallest n
    // from 0 whose name is not yet in m_UsedNames, and joins it.
    uint32_t TakeNextGUID() { return ++m_NextGUID; }
    V_String MakeUniqueName(const V_String& base);
    // A placed item takes the new name: the old one leaves m_UsedNames and the new one joins it. False when the old
    // name was not in use.
    bool RenameItem(Editor_Placeable& item, const V_String& oldName, const V_String& newName);

    uint32_t m_NextGUID = 1;
    // The dungeon input's snap of a room being placed and its pending merge of a dragged dungeon.
    DungeonRoomSnap m_RoomSnap;
    DungeonMergeContact m_PendingMerge;
    V_PointerList<UndoableCmd> m_History;
    HistoryNode* m_pCurrentHistoryNode = nullptr;
    CRasterView* m_pRasterView = nullptr;
    V_Random m_Random;
    uint32_t m_MaxHistorySize = 10;

    // The vertices or grid points under the current brush, filled by the 3D view; the first m_NumBrushFootprint
    // are valid.
    static constexpr uint32_t kMaxBrushFootprint = 8100;
    BrushFootprintEntry m_BrushFootprint[kMaxBrushFootprint] = {};
    uint32_t m_NumBrushFootprint = 0;
    uint32_t m_BrushFootprintMode = 0;
    // The terrain vertices chosen with the vertex selection tool: the entries and a bit per vertex of the layer.
    V_CopyList<BrushFootprintEntry> m_SelectedVertices;
    V_BitArray m_SelectedVertexBits;

    bool m_IsLevelLoaded = false;
    V_String m_ProgramFolder;
    V_String m_BrushFileNames[BRUSH_TOOL_TOTAL];
    V_String m_VDFPath;
    MedBrush m_CurrentBrush{1};

    // Edit state.
    EditMode m_EditMode = EDITMODE_OBJECTS;
    uint32_t m_TerrainTool = 128;
    uint32_t m_PassabilityTool = 1;
    // 1 place, 2 select.
    uint32_t m_PlaceSelectMode = 1;
    // The lake panel's tool: 0 paint water, 1 paint, 2 smooth and 3 roughen the surface's translucency.
    uint32_t m_LakeTool = 0;
    // The camera panel's tool: 0 raise, 1 lower, 2 smooth, 3 flatten and 4 slope the camera mesh.
    uint32_t m_CameraTool = 0;
    // The camera panel's flatten constraint: while it is on, the flatten tool keeps to the height.
    bool m_bCameraMeshConstrain = false;
    float m_CameraMeshConstrainHeight = 0.0f;
    uint32_t m_CurrentTerrainLayer = V_TERRAIN_LAYER_TOP;
    // The vertex colour tools' paint colour, red in the lowest byte.
    uint32_t m_PaintColor = 0xFFFFFFFF;
    // The texture slot the texture brush paints.
    uint8_t m_CurrentTexture = 0;
    // The light panel's marks: the objects the selected lights reach, and the lights that reach the chosen object.
    bool m_ShowCollidingObjects = false;
    bool m_ShowCollidingLights = false;
    // The press that began the Lights mode's drag hit a light and saved the selected lights' positions.
    bool m_LightDragStarted = false;
    // A drag of a placed item is under way (the Markers mode's press began it; its release ends it).
    bool m_bDragging = false;
    // The objects panel's placement settings: translation 0 follow terrain, 1 X-Y axes, 2 Z axis; rotation axis 0 X,
    // 1 Y, 2 Z; the player new units and buildings belong to; whether items may overlap.
    int32_t m_TranslationMode = 0;
    int32_t m_RotationAxis = 2;
    int32_t m_PlacementPlayer = 0;
    bool m_IgnoreBoundingBoxes = false;
    // The panel's model variant of the item to place, from 1.
    int32_t m_ModelVariant = 1;
    bool m_DrawRoomWalls = true;
    bool m_DrawRoomRoofs = true;
    // The Objects mode's press saved the selection for a drag, and with Ctrl made it a turn; the release ends both.
    bool m_ObjectDragStarted = false;
    bool m_ObjectRotating = false;
    // The hyper-terrain patch selected in the terrain mode; none while the mode has not selected one.
    V_HyperTerrain2* m_pSelectedPatch = nullptr;
    // The HyperTerrainTypes row new patches take; -1 before the terrain panel chose one.
    int32_t m_CurrentHyperTerrainType = -1;
    // The patch the terrain mode's select press took, with where it stood then; none between drags.
    V_HyperTerrain2* m_pDraggedPatch = nullptr;
    V_Vector m_PatchDragStart;
    // The terrain panel's flatten settings: the flatten tool keeps to m_ConstrainHeight while the switch is on; the
    // hyper-terrain flatten keeps to its value above the terrain (height) or as a height of its own (elevation).
    bool m_ConstrainHeightOn = false;
    float m_ConstrainHeight = 0.0f;
    float m_HyperTerrainConstrainValue = 0.0f;
    bool m_HyperTerrainConstrainToHeight = false;
    bool m_HyperTerrainConstrainToElevation = false;
    // Where a new slope node goes in its set: 0 at the end, 1 before and 2 after the selected node.
    uint32_t m_SlopeNodeInsertMode = 0;
    bool m_DisplayPassability = false;
    // The passability overlay's highlights: a region of the current layer and category (its index there) and a
    // roadblock group; -1 for none.
    uint32_t m_SelectedRegion = V_MAX_ULONG;
    int32_t m_SelectedRoadblockGroup = -1;
    bool m_DisplayRoadblocks = false;

    // Settings the registry may override.
    float m_BackClipPlane = 300.0f;
    float m_NearClipPlane = 1.0f;
    float m_ScrollSpeed = 2.0f;
    float m_ZoomSpeed = 0.5f;
    float m_RotateSpeed = 200.0f;
    bool m_BackUpMap = false;
    bool m_MuteSounds = false;
    // Tool-window positions; -1 means the window has not been placed yet.
    int32_t m_StatWindowX = -1, m_StatWindowY = -1;
    int32_t m_PreviewWindowX = -1, m_PreviewWindowY = -1;
    int32_t m_HistoryDialogX = -1, m_HistoryDialogY = -1;
    int32_t m_BrushesDialogX = -1, m_BrushesDialogY = -1;
    int32_t m_MiniMapDialogX = -1, m_MiniMapDialogY = -1;
    int32_t m_CameraPathNodeDialogX = -1, m_CameraPathNodeDialogY = -1;
    int32_t m_PropertySheetX = -1, m_PropertySheetY = -1;
    // 0x00RRGGBB.
    uint32_t m_PreviewObjectBackgroundColor = 0;
    uint32_t m_PreviewEffectBackgroundColor = 0;
    uint32_t m_CustomColors[16] = {};

    // The View menu's switches, one bit each of the "ViewOptions" setting.
    bool m_ShowObjectModels = true;
    // Editor-only marks (such as the joint spheres of dungeon rooms) are drawn; off while the mini map renders.
    bool m_DrawsEditorOverlay = true;
    bool m_ShowClouds = true;
    bool m_ShowEffects = true;
    bool m_Force4To3AspectRatio = false;
    bool m_ShowBrushesWindow = true;
    bool m_ShowSoundPoints = true;
    bool m_ShowMarkers = true;
    bool m_ShowWater = true;
    bool m_ViewOption8 = false; // toggled by a command without a menu entry
    bool m_ShowSoundRanges = true;
    bool m_ShowNormals = false;
    bool m_ShowGrid = false;
    bool m_AnimateWorld = true;
    bool m_ShowCameraPaths = true;
    bool m_ShowCameraBoundaries = true;
    bool m_ShowPreviewWindow = true;
    bool m_ShowEffectHandles = true;
    bool m_ShowGrass = true;
    bool m_ShowWalkableMeshes = false;
    bool m_ShowCameraMesh = true;
    bool m_ShowObjectDecals = true;
    bool m_ShowStencilShadows = true;
    bool m_ShowMiniMapWindow = true;
    bool m_ShowToolbar = true;
    bool m_ShowProperties = true;
    bool m_ShowLightRanges = false;
    bool m_ShowMarkerRadii = true;
    bool m_ShowCloth = true;
    bool m_ShowTraps = true;
    bool m_ShowSpawns = true;
    // Not kept with the settings.
    bool m_ShowHyperTerrainBorders = false;
    bool m_ShowHyperTerrain = false;
    bool m_ShowSky = true;
    bool m_LetterboxMode = false;
    bool m_DrawCameraMeshWireframe = false;
    bool m_DrawTerrainWireframe = false;
    bool m_LockInGameCamera = false;
    bool m_ShowLockedItems = false;
    bool m_ShowTransLevelCylinders = true;
    bool m_RippleWaterWithMouse = false;
    bool m_ShowTerrainQuadTree = false;
    // The fill mode the 3D view draws with: 3 solid, 2 wireframe.
    uint32_t m_FillMode = 3;
    // The slope node set the terrain panel works on; a layer switch leaves none.
    V_String m_CurrentSlopeNodeSetName;

    // The 3D view's state as the rest of the editor reads it: the window it draws in, whether the application is
    // active (not minimised), whether its swap chain may be resized now, and the frame being moved or sized.
    HWND m_hRenderWindow = nullptr;
    bool m_IsAppActive = false;
    bool m_AllowSwapChainResize = false;
    bool m_InSizeMove = false;
    // The 3D view could not make its device: the editor runs without its picture, and no level can be built.
    bool m_HasNoDevice = false;
    // The regions do not show the passability any more (a new level, a new bottom layer).
    bool m_AreRegionsStale = false;
    uint64_t m_GroundEdits = 0;
    // By layer, then by pathing category.
    std::vector<MedPassabilityInputs> m_PassabilityInputs;

    // Panel state.
    // Radians: the rise of the slope tool and of new slope nodes, and the direction it rises toward.
    float m_SlopeAngle = 0.2617994f;
    float m_SlopeDirection = 1.5707964f;
    float m_SlopeWidth = 5.0f;
    float m_CameraSlopeDirection = 1.5707964f;
    float m_CameraSlopeAngle = 0.2617994f;
    float m_MaxLakeDepth = 32.0f;
    float m_RoughenAmount = 0.5f;
    int32_t m_WaterPointDensity = 80;
    bool m_UseFixedLakeAlpha = false;
    float m_FixedLakeAlpha = 0.4f;
    float m_LakeRoughenRange = 0.2f;

    PlayerData m_Players[MAX_PLAYERS];
    // The level and the managers are held apart, in one block, so that a file reading this header reads none of
    // their headers and instantiates one owner; each is used through its reference.
    struct OwnedParts;
    V_OwnedPtr<OwnedParts> m_pOwnedParts;
    Level& m_LevelSystem;
    Editor_TerrainManager& m_TerrainManager;
    // Initialised by the 3D view once the rasterizer runs.
    Editor_ModelMgr& m_ModelMgr;
    V_String m_WaterPatternTexture;
    V_Pool<V_String> m_UsedNames;
    V_VisibilityCuller m_VisibilityCuller;
    V_ObjectSort m_ObjectSorts[2];
    Editor_LitObjectDrawer& m_LitObjectDrawer;
    Editor_CameraBoundaryManager& m_CameraBoundaryManager;
    Editor_WalkableMeshManager& m_WalkableMeshManager;
    Editor_PlaceableObjectsManager& m_EditorObjectManager;
    Editor_LightManager& m_LightManager;
    Editor_MarkerManager& m_MarkerManager;
    Editor_SoundManager& m_SoundManager;
    // The engine effects of the placed effects (and of models that play effects in it).
    V_EffectManager& m_EffectManager;
    // The engine decals of placed decals, and those of objects' ground decals; set up with each new or opened level.
    V_DecalManager& m_DecalManager;
    V_DecalManager& m_ObjectDecalManager;
    Editor_WaterManager& m_WaterManager;
    CameraMeshVertex* m_pCameraMeshVertexData[V_TERRAIN_LAYER_TOTAL] = {};
    uint32_t m_CameraMeshVertsAcross[V_TERRAIN_LAYER_TOTAL] = {};
    uint32_t m_CameraMeshVertsDeep[V_TERRAIN_LAYER_TOTAL] = {};
    CameraMeshArea m_ChangedCameraMesh[V_TERRAIN_LAYER_TOTAL];
    V_CopyList<CameraPlane> m_CameraPlanes;
    HVVERTEXBUFFER m_hCameraMeshVertexBuffer = V_INVALID_HANDLE;
    HVINDEXBUFFER m_hCameraMeshIndexBuffer = V_INVALID_HANDLE;
    uint32_t m_NumCameraMeshVertices = 0;
    uint32_t m_NumCameraMeshIndices = 0;
    V_PointerList<Editor_CameraPoint> m_CameraWaypoints;
    V_PointerList<Editor_CameraPoint> m_VisibleCameraWaypoints;
    Editor_CameraPathManager& m_CameraPathManager;
    Editor_UnitMovementPathManager& m_UnitMovementPathManager;
    Editor_TrapManager& m_TrapManager;
    Editor_MonsterSpawnManager& m_MonsterSpawnManager;
    SkyBox& m_SkyBox;
    SkyDome& m_SkyDome;
    // What the level holds that no editor item stands for; written back by every save.
    MedKeptRecords& m_KeptRecords;
    // What the level being opened names that the game data lacks.
    MedMissingData& m_MissingData;

    // File state.
    bool m_IsReadOnly = false;
    bool m_HasNoFile = false;
    bool m_CheckFileOnFocus = false;
    bool m_IsOpening = false;
    bool m_FileChangedWarned = false;
    V_String m_FilePath;
    V_String m_FileDate;
    V_String m_FileTime;
    V_String m_PendingOpenPath;
    bool m_SkipNextNewDialog = true;
    V_BitArray m_SelectedTiles;

protected:
    // The load chain's hooks, answered by the document's own managers and level.
    bool InitPlaceableObjects() override;
    bool InitWalkableMeshes() override;
    bool LoadMarkerDatabase() override;
    bool InitializeSoundManager() override;
    void FreePlaceableObjects() override;
    // The level's pathing categories of the layer, from the PathingCategories rows.
    void CreateLevelPathData(uint32_t terrainLayer) override;

    DECLARE_MESSAGE_MAP()

private:
    // Appends a top-level command, first removing the oldest one when the history is full.
    void AppendToHistory(UndoableCmd* pCmd);
    // Removes the oldest command after the head.
    void RemoveOldestCommand();
    // What the history window and the 3D view show after the history changed.
    void RefreshHistoryWindow();
    void RedrawView();
    // Tool windows report where they stand before the settings are written.
    void CaptureToolWindowPositions();

    // Open's work once the rasterizer runs: the level read and the editor rebuilt from it.
    bool OpenLevel(const V_String& path);
    // New and Open say that no level can be built without the 3D view's device; true when refused.
    bool RefuseWithoutDevice();
    // A new or opened level is edited from its surface: the level about to be built is worked on as its top layer,
    // and, once built, the frame follows. True when the bottom layer was the edited one.
    bool LeaveBottomLayer();
    void ShowTopLayer();
    bool IsHistoryWindowVisible() const;
    void SetUpObjectSorts(float width, float depth);
    void RecordFileTimes(const V_String& path);
    // The save's checks that only warn; each may leave the map without a game type.
    void WarnAboutJumpLinks();
    void WarnAboutStartPoints();
    bool FindLayerTerrainSets();
    void NotifyViews(uintptr_t code);
    MedPassabilityInputs::Margins PassabilityMargins(uint32_t terrainLayer) const;
    // The category's maps of the layer were built (or kept) by the passability rebuild over the inputs they have now.
    bool IsPassabilityCurrent(uint32_t terrainLayer, uint32_t pathingCategory) const;

    MedNewLevelSource* m_pNewLevelSource = nullptr;
    bool m_IsImportingLevel = false;
};
