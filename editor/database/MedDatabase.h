#pragma once
// The document's share of the game database: the fourteen asset archives, the engine's resource managers sized from
// the tables' totals, and a copy of every table the edit modes read, as arrays of records indexed by row ID. The
// document derives from it; its managers join the load chain through the hooks below.

#include "editor/database/MedDatabaseRecords.h"
#include "editor/database/MedResourceSizing.h"

#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/system/V_Limits.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>
#include <string>

// The asset archives, open from the document's construction to its destruction; null while not open.
extern V_ArkHandle g_hMaterialsArchive;
extern V_ArkHandle g_hModelsArchive;
extern V_ArkHandle g_hMeshesArchive;
extern V_ArkHandle g_hSkeletonsArchive;
extern V_ArkHandle g_hWeightsArchive;
extern V_ArkHandle g_hEffectsArchive;
extern V_ArkHandle g_hTexturesArchive;
extern V_ArkHandle g_hTerrainSetsArchive;
extern V_ArkHandle g_hUVAsArchive;
extern V_ArkHandle g_hTextureAnimationsArchive;
extern V_ArkHandle g_hSoundEffectsArchive;
extern V_ArkHandle g_hSoundEventsArchive;
extern V_ArkHandle g_hClothsArchive;
extern V_ArkHandle g_hShaderEffectsArchive;

// What the terrain-set list sends to a combo box: CB_ADDSTRING, then CB_SETITEMDATA on the item it made.
class MedComboBoxItems
{
public:
    virtual ~MedComboBoxItems() = default;
    virtual int32_t AddString(const char16_t* text) = 0;
    virtual int32_t SetItemData(int32_t index, uintptr_t data) = 0;
};

// The game database's resource pack, inside the game data folder.
inline constexpr char16_t MEDDATABASE_PACK_FILE[] = u"Database\\ZYN.vrp";

class MedDatabase
{
public:
    MedDatabase();
    virtual ~MedDatabase();
    MedDatabase(const MedDatabase&) = delete;
    MedDatabase& operator=(const MedDatabase&) = delete;

    // Opens the archives, sizes the resource managers, sets up the tool-script table and runs the load chain;
    // false when an archive is missing or a step of the chain failed. Run once, by the document's constructor.
    bool OpenArchives();
    // The first file of the game data the editor opens at start-up (the database's resource pack, then the
    // archives) that the folder lacks, as its path inside the folder; empty when the folder holds them all.
    static std::u16string FindMissingDataFile(const std::u16string& folder);
    // Drops the document's reference of each archive it opened and frees what the load chain built elsewhere.
    void CloseArchives();
    // Destroys every table array and zeroes its count.
    void FreeTables();

    // The table loaders, in the order of the load chain.
    bool LoadPathingCategories();
    bool LoadModels();
    bool LoadModelEvents();
    bool LoadModelClasses();
    bool LoadClans();
    bool LoadTeamColors();
    bool LoadRenderStates();
    bool LoadJointFlags();
    bool LoadDecals();
    bool LoadGameResources();
    bool LoadMultiplayerGameModes();
    bool LoadSkyBoxes();
    bool LoadSkyDomes();
    bool LoadTerrainSets();
    bool LoadMaterials();
    bool LoadHyperTerrainTypes();
    bool LoadHyperTerrainLODLevels();
    bool LoadEnvironmentMaps();
    bool LoadSoundEnvironments();
    bool LoadUVAs();
    bool LoadTextureAnimations();
    bool LoadGrassUVAs();
    bool LoadTextures();
    bool LoadGameCameraSettings();
    bool LoadUnitObjectDrops();
    bool LoadUnitOverrideParameters();
    bool LoadResourceLevels();

    // Rebuilds m_TerrainSetFileNames and, when a combo box is given, lists each file name without its extension
    // with the row ID as the item's data.
    void LoadTerrainSetFileNames(MedComboBoxItems* pComboBox = nullptr);
    // The file of a TerrainSets row (the names stand in the table's row order); null past them.
    const V_String* GetTerrainSetFileName(uint32_t terrainSetID) const;
    // What a person sees of a TerrainSets row: the name its set file gives it, or the row's own name where the file
    // names none or cannot be read.
    V_String GetTerrainSetTitle(uint32_t terrainSetID) const;

    // The first record whose enum name matches without regard to case, or -1 (V_INVALID_RESOURCE_ID).
    int32_t FindTextureAnimationIndex(const V_String& name) const;
    int32_t FindTextureIndex(const V_String& name) const;
    int32_t FindMaterialIndex(const V_String& name) const;

    // The GameCameraSettings row of a terrain layer (0 above ground, 1 below), read from WorldVariables at each
    // call; V_MAX_ULONG when there is none or the row is not one of the loaded camera settings.
    uint32_t GetGameCameraSettingForLayer(uint32_t layer) const;

    EditorPathingCategoryData* m_pEditorPathingCategoryData = nullptr;
    uint32_t m_NumEditorPathingCategoryDatas = 0;
    EditorModelData* m_pEditorModelData = nullptr;
    uint32_t m_NumEditorModelDatas = 0;
    EditorModelEventData* m_pEditorModelEventData = nullptr;
    uint32_t m_NumEditorModelEventDatas = 0;
    EditorModelClassData* m_pEditorModelClassData = nullptr;
    uint32_t m_NumEditorModelClassDatas = 0;
    EditorClanData* m_pEditorClanData = nullptr;
    uint32_t m_NumEditorClanDatas = 0;
    EditorTeamColorData* m_pEditorTeamColorData = nullptr;
    uint32_t m_NumEditorTeamColorDatas = 0;
    EditorRenderStateData* m_pEditorRenderStateData = nullptr;
    uint32_t m_NumEditorRenderStateDatas = 0;
    EditorJointFlagData* m_pEditorJointFlagData = nullptr;
    uint32_t m_NumEditorJointFlagDatas = 0;
    EditorDecalData* m_pEditorDecalData = nullptr;
    uint32_t m_NumEditorDecalDatas = 0;
    EditorResourceData* m_pEditorResourceData = nullptr;
    uint32_t m_NumEditorResourceDatas = 0;
    EditorMultiplayerGameModeData* m_pEditorMultiplayerGameModeData = nullptr;
    uint32_t m_NumEditorMultiplayerGameModeDatas = 0;
    EditorSkyBoxData* m_pEditorSkyBoxData = nullptr;
    uint32_t m_NumEditorSkyBoxDatas = 0;
    EditorSkyDomeData* m_pEditorSkyDomeData = nullptr;
    uint32_t m_NumEditorSkyDomeDatas = 0;
    EditorTerrainSetData* m_pEditorTerrainSetData = nullptr;
    uint32_t m_NumEditorTerrainSetDatas = 0;
    EditorMaterialData* m_pEditorMaterialData = nullptr;
    uint32_t m_NumEditorMaterialDatas = 0;
    EditorHyperTerrainTypeData* m_pEditorHyperTerrainTypeData = nullptr;
    uint32_t m_NumEditorHyperTerrainTypeDatas = 0;
    EditorHyperTerrainLODLevelData* m_pEditorHyperTerrainLODLevelData = nullptr;
    uint32_t m_NumEditorHyperTerrainLODLevelDatas = 0;
    EditorEnvironmentMapData* m_pEditorEnvironmentMapData = nullptr;
    uint32_t m_NumEditorEnvironmentMapDatas = 0;
    EditorEnvironmentAudioData* m_pEditorEnvironmentAudioData = nullptr;
    uint32_t m_NumEditorEnvironmentAudioDatas = 0;
    EditorUVAData* m_pEditorUVAData = nullptr;
    uint32_t m_NumEditorUVADatas = 0;
    EditorTextureAnimData* m_pEditorTextureAnimData = nullptr;
    uint32_t m_NumEditorTextureAnimDatas = 0;
    EditorGrassUVAData* m_pEditorGrassUVAData = nullptr;
    uint32_t m_NumEditorGrassUVADatas = 0;
    EditorTextureData* m_pEditorTextureData = nullptr;
    uint32_t m_NumEditorTextureDatas = 0;
    EditorGameCameraData* m_pEditorGameCameraData = nullptr;
    uint32_t m_NumEditorGameCameraDatas = 0;
    EditorUnitObjectDropData* m_pEditorUnitObjectDropData = nullptr;
    uint32_t m_NumEditorUnitObjectDropDatas = 0;
    EditorUnitOverrideParameterData* m_pEditorUnitOverrideParameterData = nullptr;
    uint32_t m_NumEditorUnitOverrideParameterDatas = 0;
    EditorResourceLevelData* m_pEditorResourceLevelData = nullptr;
    uint32_t m_NumEditorResourceLevelDatas = 0;

    // Column "Filename" of TerrainSets, one entry per row in query order.
    V_CopyList<V_String> m_TerrainSetFileNames;

    // The passability mode's state, reset whenever the pathing categories are loaded.
    uint32_t m_CurrentPathingCategory = V_MAX_ULONG;
    bool m_DisplayUserPassability = false;
    bool m_IsPaintingImpassability = false;
    bool m_IsPaintingPassability = false;

    // The totals the resource managers were sized with.
    MedResourceTotals m_ResourceTotals;

protected:
    // Where the load chain reaches the document's managers and level. Until they exist, each succeeds and does
    // nothing.
    // Level::CreatePathData of one terrain layer with m_pEditorPathingCategoryData.
    virtual void CreateLevelPathData(uint32_t layer);
    // Editor_PlaceableObjectsManager::Init on the placeable-object hub: the placeable object types' tables.
    virtual bool InitPlaceableObjects();
    // Editor_WalkableMeshManager::Init: its lists emptied and its 64 walkable-mesh slots made.
    virtual bool InitWalkableMeshes();
    // Editor_MarkerManager::LoadDatabase: the marker type and ambient life tables.
    virtual bool LoadMarkerDatabase();
    // Editor_SoundManager::Initialize: the SoundEvents and SoundEffects tables.
    virtual bool InitializeSoundManager();
    // Editor_PlaceableObjectsManager::Free on the hub, when the archives close.
    virtual void FreePlaceableObjects();

private:
    bool RunLoadChain();
};
