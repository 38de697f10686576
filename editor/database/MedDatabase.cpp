/*
 * Opens the asset archives, brings up the resource managers and copies the game tables into
 * memory, then looks records up by name and releases it all again. One table of archive slots
 * drives opening, checking and closing, and one table of member pointers drives loading, so the
 * order of both lives in data. OpenArchives does the whole start-up and stops at the first
 * failure, leaving what it already opened or loaded in place. Release is in two separate parts:
 * CloseArchives for the handles and the placeable objects, FreeTables for the records.
 */
#include "editor/database/MedDatabase.h"

#include "editor/database/MedTableLoader.h"

#include "V_Resource/V_ToolScriptExecute.h"
#include "V_Standard/files/V_Ark.h"
#include "win32/Win32File.h"
#include "win32/Win32FileSystem.h"

// These handles are shared by the whole program. OpenArchives fills them and CloseArchives sets
// them back to null, both through the pointers in kArchives, so a new archive needs a slot there
// as well as a variable here.
V_ArkHandle g_hMaterialsArchive = nullptr;
V_ArkHandle g_hModelsArchive = nullptr;
V_ArkHandle g_hMeshesArchive = nullptr;
V_ArkHandle g_hSkeletonsArchive = nullptr;
V_ArkHandle g_hWeightsArchive = nullptr;
V_ArkHandle g_hEffectsArchive = nullptr;
V_ArkHandle g_hTexturesArchive = nullptr;
V_ArkHandle g_hTerrainSetsArchive = nullptr;
V_ArkHandle g_hUVAsArchive = nullptr;
V_ArkHandle g_hTextureAnimationsArchive = nullptr;
V_ArkHandle g_hSoundEffectsArchive = nullptr;
V_ArkHandle g_hSoundEventsArchive = nullptr;
V_ArkHandle g_hClothsArchive = nullptr;
V_ArkHandle g_hShaderEffectsArchive = nullptr;

namespace
{
// Ties a global handle to its archive file and to the folder of loose files that may override it.
// The handle is held by address, because the loops have to write the global itself.
struct ArchiveSlot
{
    V_ArkHandle* m_pHandle;
    const char16_t* m_File;
    const char16_t* m_LooseFolder;
};

// In the order every step visits them.
const ArchiveSlot kArchives[] = {
    {&g_hMaterialsArchive, u"Archives\\Materials.Ark", u"Archives\\Materials"},
    {&g_hModelsArchive, u"Archives\\Models.Ark", u"Archives\\Models"},
    {&g_hMeshesArchive, u"Archives\\Meshes.Ark", u"Archives\\Meshes"},
    {&g_hSkeletonsArchive, u"Archives\\Skeletons.Ark", u"Archives\\Skeletons"},
    {&g_hWeightsArchive, u"Archives\\Weights.Ark", u"Archives\\Weights"},
    {&g_hEffectsArchive, u"Archives\\Effects.Ark", u"Archives\\Effects"},
    {&g_hTexturesArchive, u"Archives\\Textures.Ark", u"Archives\\Textures"},
    {&g_hTerrainSetsArchive, u"Archives\\TerrainSets.Ark", u"Archives\\TerrainSets"},
    {&g_hUVAsArchive, u"Archives\\UVAs.Ark", u"Archives\\UVAs"},
    {&g_hTextureAnimationsArchive, u"Archives\\TextureAnimations.Ark", u"Archives\\TextureAnimations"},
    {&g_hSoundEffectsArchive, u"Archives\\SoundEffects.Ark", u"Archives\\SoundEffects"},
    {&g_hSoundEventsArchive, u"Archives\\SoundEvents.Ark", u"Archives\\SoundEvents"},
    {&g_hClothsArchive, u"Archives\\Cloths.Ark", u"Archives\\Cloths"},
    {&g_hShaderEffectsArchive, u"Archives\\ShaderEffects.Ark", u"Archives\\ShaderEffects"},
};

using LoadStep = bool (MedDatabase::*)();

// The load chain: it stops at the first step that fails. Textures come late, so no earlier step may rely on them.
const LoadStep kLoadChain[] = {
    &MedDatabase::LoadPathingCategories,
    &MedDatabase::LoadModels,
    &MedDatabase::LoadModelEvents,
    &MedDatabase::LoadModelClasses,
    &MedDatabase::LoadClans,
    &MedDatabase::LoadTeamColors,
    &MedDatabase::LoadRenderStates,
    &MedDatabase::LoadJointFlags,
    &MedDatabase::LoadDecals,
    &MedDatabase::LoadGameResources,
    &MedDatabase::LoadMultiplayerGameModes,
    &MedDatabase::LoadSkyBoxes,
    &MedDatabase::LoadSkyDomes,
    &MedDatabase::LoadTerrainSets,
    &MedDatabase::LoadMaterials,
    &MedDatabase::LoadHyperTerrainTypes,
    &MedDatabase::LoadHyperTerrainLODLevels,
    &MedDatabase::LoadEnvironmentMaps,
    &MedDatabase::LoadSoundEnvironments,
    nullptr, // the document's managers: see RunLoadChain
    &MedDatabase::LoadUVAs,
    &MedDatabase::LoadTextureAnimations,
    &MedDatabase::LoadGrassUVAs,
    &MedDatabase::LoadTextures,
    &MedDatabase::LoadGameCameraSettings,
    &MedDatabase::LoadUnitObjectDrops,
    &MedDatabase::LoadUnitOverrideParameters,
    &MedDatabase::LoadResourceLevels,
};

// Scans from the start, so the lowest index wins among equal names. The index returned is also the
// row ID, since record i holds row i.
template <typename T> int32_t FindByEnumName(const T* pRecords, uint32_t count, const V_String& name)
{
    // A table pointer is null until its loader has run, so a lookup made too early finds nothing
    // instead of failing.
    if (!pRecords)
        return V_INVALID_RESOURCE_ID;
    for (uint32_t i = 0; i < count; ++i)
        if (pRecords[i].m_EnumName.Compare(name, false) == 0)
            return static_cast<int32_t>(i);
    return V_INVALID_RESOURCE_ID;
}
} // namespace

MedDatabase::MedDatabase()
{
    m_TerrainSetFileNames.Init(16, 16);
}

MedDatabase::~MedDatabase()
{
    // Only the tables are freed here. CloseArchives has to be called earlier, while the derived
    // document still exists: from this destructor its virtual FreePlaceableObjects would no longer
    // reach the document's override.
    FreeTables();
}

// Must not move into this class's own constructor: the load chain calls virtual hooks, and there
// they would run the base versions instead of the document's.
bool MedDatabase::OpenArchives()
{
    // Every archive is opened before any result is looked at, so one missing file does not hide another.
    for (const ArchiveSlot& slot : kArchives)
        *slot.m_pHandle = V_File::OpenArchive(slot.m_File, true, true);
    for (const ArchiveSlot& slot : kArchives)
        if (!*slot.m_pHandle)
            return false;
    // A missing loose-file folder is normal: that archive keeps no override folder.
    for (const ArchiveSlot& slot : kArchives)
        if (V_Ark* pArchive = V_File::GetArchive(*slot.m_pHandle))
            pArchive->SetOverrideFolder(slot.m_LooseFolder);

    m_ResourceTotals = MedResourceSizing::SizeManagers();
    if (!V_ToolScriptExecute::Initialize(MedResourceSizing::kNumToolScriptCommands))
        return false;
    return RunLoadChain();
}

// Only asks whether the files exist and opens nothing, so it can run before any database object is
// made. For the folder "Data" it tests "Data\Archives\Models.Ark" but would return
// "Archives\Models.Ark".
std::u16string MedDatabase::FindMissingDataFile(const std::u16string& folder)
{
    std::u16string prefix = folder;
    // An empty folder gets no backslash, which keeps the paths relative to the current directory
    // instead of the drive's root.
    if (!prefix.empty() && prefix.back() != u'\\')
        prefix += u'\\';
    // Any failure to read the attributes counts as missing, not just an absent file.
    const auto missing = [&](const char16_t* file)
    { return GetFileAttributesW((prefix + file).c_str()) == INVALID_FILE_ATTRIBUTES; };
    if (missing(MEDDATABASE_PACK_FILE))
        return MEDDATABASE_PACK_FILE;
    for (const ArchiveSlot& slot : kArchives)
        if (missing(slot.m_File))
            return slot.m_File;
    return {};
}

// Walks kLoadChain in order. Its null entry is not an end mark but the place where the document's
// hooks run, after the sound environments and before the UVAs.
bool MedDatabase::RunLoadChain()
{
    for (LoadStep step : kLoadChain)
    {
        if (step)
        {
            if (!(this->*step)())
                return false;
            continue;
        }
        // The hooks run from left to right, and the first one to fail keeps the rest, and all
        // later loaders, from running.
        if (!InitPlaceableObjects() || !InitWalkableMeshes() || !LoadMarkerDatabase() || !InitializeSoundManager())
            return false;
    }
    return true;
}

// Copes with a start-up that failed halfway: slots that never opened are skipped, and handles set
// to null are not closed twice. The table records stay valid until FreeTables.
void MedDatabase::CloseArchives()
{
    for (const ArchiveSlot& slot : kArchives)
    {
        if (*slot.m_pHandle)
            V_File::CloseArchive(*slot.m_pHandle);
        *slot.m_pHandle = nullptr;
    }
    // The archive handles are already null at this point, so an override of this hook cannot read
    // from the archives through them.
    FreePlaceableObjects();
    MedResourceSizing::ShutdownUVAnimations();
}

// The arrays that their loaders announce to the allocation registry are withdrawn from it here as well.
void MedDatabase::FreeTables()
{
    // The last argument marks the tables whose arrays are registered with the allocation registry.
    // It has to agree with what that table's loader does, so change the two together.
    MedTableLoader::Free(m_pEditorPathingCategoryData, m_NumEditorPathingCategoryDatas, true);
    MedTableLoader::Free(m_pEditorModelData, m_NumEditorModelDatas, true);
    MedTableLoader::Free(m_pEditorModelEventData, m_NumEditorModelEventDatas, false);
    MedTableLoader::Free(m_pEditorModelClassData, m_NumEditorModelClassDatas, false);
    MedTableLoader::Free(m_pEditorClanData, m_NumEditorClanDatas, false);
    MedTableLoader::Free(m_pEditorTeamColorData, m_NumEditorTeamColorDatas, false);
    MedTableLoader::Free(m_pEditorRenderStateData, m_NumEditorRenderStateDatas, false);
    MedTableLoader::Free(m_pEditorJointFlagData, m_NumEditorJointFlagDatas, false);
    MedTableLoader::Free(m_pEditorDecalData, m_NumEditorDecalDatas, false);
    MedTableLoader::Free(m_pEditorResourceData, m_NumEditorResourceDatas, false);
    MedTableLoader::Free(m_pEditorMultiplayerGameModeData, m_NumEditorMultiplayerGameModeDatas, false);
    MedTableLoader::Free(m_pEditorSkyBoxData, m_NumEditorSkyBoxDatas, false);
    MedTableLoader::Free(m_pEditorSkyDomeData, m_NumEditorSkyDomeDatas, false);
    MedTableLoader::Free(m_pEditorTerrainSetData, m_NumEditorTerrainSetDatas, false);
    MedTableLoader::Free(m_pEditorMaterialData, m_NumEditorMaterialDatas, false);
    MedTableLoader::Free(m_pEditorHyperTerrainTypeData, m_NumEditorHyperTerrainTypeDatas, false);
    MedTableLoader::Free(m_pEditorHyperTerrainLODLevelData, m_NumEditorHyperTerrainLODLevelDatas, false);
    MedTableLoader::Free(m_pEditorEnvironmentMapData, m_NumEditorEnvironmentMapDatas, true);
    MedTableLoader::Free(m_pEditorEnvironmentAudioData, m_NumEditorEnvironmentAudioDatas, true);
    MedTableLoader::Free(m_pEditorUVAData, m_NumEditorUVADatas, false);
    MedTableLoader::Free(m_pEditorTextureAnimData, m_NumEditorTextureAnimDatas, false);
    MedTableLoader::Free(m_pEditorGrassUVAData, m_NumEditorGrassUVADatas, false);
    MedTableLoader::Free(m_pEditorTextureData, m_NumEditorTextureDatas, false);
    MedTableLoader::Free(m_pEditorGameCameraData, m_NumEditorGameCameraDatas, true);
    MedTableLoader::Free(m_pEditorUnitObjectDropData, m_NumEditorUnitObjectDropDatas, true);
    MedTableLoader::Free(m_pEditorUnitOverrideParameterData, m_NumEditorUnitOverrideParameterDatas, true);
    MedTableLoader::Free(m_pEditorResourceLevelData, m_NumEditorResourceLevelDatas, true);
}

int32_t MedDatabase::FindTextureAnimationIndex(const V_String& name) const
{
    return FindByEnumName(m_pEditorTextureAnimData, m_NumEditorTextureAnimDatas, name);
}

// Gives -1 for every name until LoadTextures has run, which is near the end of the load chain.
int32_t MedDatabase::FindTextureIndex(const V_String& name) const
{
    return FindByEnumName(m_pEditorTextureData, m_NumEditorTextureDatas, name);
}

int32_t MedDatabase::FindMaterialIndex(const V_String& name) const
{
    return FindByEnumName(m_pEditorMaterialData, m_NumEditorMaterialDatas, name);
}

// Returns nothing, so unlike the bool hooks below it cannot stop the load chain.
void MedDatabase::CreateLevelPathData(uint32_t) {}

// The default has to return true: false would end RunLoadChain before the UVAs, the textures and
// the other tables after the hooks.
bool MedDatabase::InitPlaceableObjects()
{
    return true;
}

bool MedDatabase::InitWalkableMeshes()
{
    return true;
}

bool MedDatabase::LoadMarkerDatabase()
{
    return true;
}

bool MedDatabase::InitializeSoundManager()
{
    return true;
}

// CloseArchives calls this even if the load chain never reached InitPlaceableObjects, so an
// override must cope with having nothing to free.
void MedDatabase::FreePlaceableObjects() {}
