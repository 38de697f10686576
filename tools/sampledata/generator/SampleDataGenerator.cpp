/*
 * Produces the sample game data as files: the database, then the asset archives, then the tile
 * sets, each step running only if the one before succeeded. For the archives a list of names
 * drives the work, and a chain of name tests picks the code that fills each one. The sample level
 * is a separate, later step, because it opens archives that the first step wrote and needs a
 * running engine around it. Failure is reported as false, and files already written stay in place.
 */
#include "SampleDataGenerator.h"

#include "SampleEditorLevel.h"
#include "SampleEditorTables.h"
#include "SampleModelArchives.h"
#include "SampleSounds.h"
#include "SampleTerrainSets.h"
#include "SampleTextureAssets.h"

#include "V_HyperTerrain/V_HyperTerrain2Manager.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Standard/text/V_String.h"
#include "V_Terrain/V_TerrainManager.h"
#include "sampledata/ark/ArkWriter.h"
#include "sampledata/effects/SampleEffects.h"
#include "sampledata/effects/SampleShaderEffects.h"
#include "sampledata/ResourcePackWriter.h"
#include "sampledata/TableFileWriter.h"

#include <vector>

namespace
{
// The effects in the rows' order (the resource identifiers), then the files they include, found by name.
void AddBytes(ArkWriter& writer, const char16_t* name, const std::vector<uint8_t>& bytes)
{
    writer.AddFile(name, bytes.data(), static_cast<uint32_t>(bytes.size()), true);
}

// Entries in the order of the Effects table's rows, each written by the engine's own save.
void AddEffects(ArkWriter& writer)
{
    // An entry's position is its identifier: Campfire 0, Lightning 1, Fireworks 2. New effects go
    // at the end, or the identifiers stored elsewhere would point at other files.
    AddBytes(writer, u"Campfire.eft", SampleEffects::CampfireFile());
    AddBytes(writer, u"Lightning.eft", SampleEffects::LightningFile());
    AddBytes(writer, u"Fireworks.eft", SampleEffects::FireworksFile());
}

// Entries at the rows' identifiers: the grass of a layer that names no animation sways with row 322, and a new
// level's grass with row 547.
void AddUVAnimations(ArkWriter& writer)
{
    // These two take entries 0 and 1. The sample level's grass settings name animation 1, the
    // grass sway.
    AddBytes(writer, u"WaterBump.uvad", SampleEffects::WaterBumpUVAFile());
    AddBytes(writer, u"GrassSway.uvad", SampleEffects::GrassSwayUVAFile());
    const struct
    {
        uint32_t id;
        const char16_t* name;
    } grass[] = {{322, u"GrassDefault.uvad"}, {547, u"GrassNewLevel.uvad"}};
    for (const auto& g : grass)
    {
        // Pads with empty slots until the next free position is the wanted one. With 0 and 1
        // taken, slots 2 to 321 are filled and the file lands at 322; the next round fills 323 to
        // 546. At least one slot is added each time, so the list must ascend and leave a gap
        // before each identifier.
        while (writer.AddEmptySlot() + 1 < g.id)
        {
        }
        AddBytes(writer, g.name, SampleEffects::GrassSwayUVAFile());
    }
}

void AddShaderEffects(ArkWriter& writer)
{
    // The effects come first so that they keep the identifiers from 0 on; includes are looked up
    // by name and can follow in any number.
    for (const SampleShaderEffect& effect : SampleShaderEffects::Effects())
        writer.AddFile(effect.m_FileName, std::string(effect.m_Source), true);
    for (const SampleShaderEffect& include : SampleShaderEffects::Includes())
        writer.AddFile(include.m_FileName, std::string(include.m_Source), true);
}

V_String PathOf(const std::u16string& text)
{
    V_String path;
    path = text.c_str(); // assigned, not formatted: a folder name may hold '%'
    return path;
}
} // namespace

const char16_t* const SampleDataGenerator::kArchiveNames[14] = {
    u"Materials",    u"Models",      u"Meshes",      u"Skeletons",     u"Weights",
    u"Effects",      u"Textures",    u"TerrainSets", u"UVAs",          u"TextureAnimations",
    u"SoundEffects", u"SoundEvents", u"Cloths",      u"ShaderEffects",
};

bool SampleDataGenerator::Write(const std::u16string& root)
{
    return WriteDatabase(root) && WriteArchives(root) && SampleTerrainSets::WriteTileSets(root);
}

bool SampleDataGenerator::WriteArchives(const std::u16string& root)
{
    // Each loader that joins the system adds what it reads; the textures and materials come from a device.
    const std::u16string folder = root + u"\\Archives\\";
    if (!SampleTextureAssets::Write(folder))
        return false;
    for (const char16_t* name : kArchiveNames)
    {
        // Both archives were written by SampleTextureAssets above. Going on here would replace
        // them with empty ones.
        if (std::u16string(name) == u"Textures" || std::u16string(name) == u"Materials")
            continue;
        // A new writer for each archive, so entry positions start over. A name without a branch
        // below, such as Cloths, still results in an archive file, with no entries.
        ArkWriter writer;
        if (std::u16string(name) == u"SoundEffects")
            SampleSounds::AddSoundEffects(writer);
        else if (std::u16string(name) == u"SoundEvents")
            SampleSounds::AddSoundEvents(writer);
        else if (std::u16string(name) == u"TerrainSets")
            SampleTerrainSets::AddTerrainSets(writer);
        else if (std::u16string(name) == u"Meshes")
            SampleModelArchives::AddMeshes(writer);
        else if (std::u16string(name) == u"Skeletons")
            SampleModelArchives::AddSkeletons(writer);
        else if (std::u16string(name) == u"Weights")
            SampleModelArchives::AddWeights(writer);
        else if (std::u16string(name) == u"Models")
            SampleModelArchives::AddModels(writer);
        else if (std::u16string(name) == u"ShaderEffects")
            AddShaderEffects(writer);
        else if (std::u16string(name) == u"Effects")
            AddEffects(writer);
        else if (std::u16string(name) == u"UVAs")
            AddUVAnimations(writer);
        else if (std::u16string(name) == u"TextureAnimations")
            AddBytes(writer, u"StillWater01.tanm", SampleEffects::StillWaterTextureAnimationFile());
        if (!writer.Write((folder + name + u".Ark").c_str()))
            return false;
    }
    return true;
}

bool SampleDataGenerator::WriteSampleLevel(const std::u16string& root)
{
    const std::u16string archives = root + u"\\Archives\\";
    V_ArkHandle hTextures = V_File::OpenArchive((archives + u"Textures.Ark").c_str(), false, false);
    V_ArkHandle hMaterials = V_File::OpenArchive((archives + u"Materials.Ark").c_str(), false, false);
    V_ArkHandle hTerrainSets = V_File::OpenArchive((archives + u"TerrainSets.Ark").c_str(), false, false);
    // A missing archive does not end the function here: the engine part is skipped, and the
    // handles that did open are closed at the end.
    bool ok = hTextures != nullptr && hMaterials != nullptr && hTerrainSets != nullptr;
    V_RasterizerInitParams params;
    params.m_Resolution = 2;
    // Not a window the device layer knows: the device runs offscreen.
    const bool rasterizer = ok && V_Rasterizer::Init(params, reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5A4D)));
    if (rasterizer)
    {
        // Room for every resource identifier of the sample tables.
        constexpr uint32_t kResources = 1024;
        V_TextureManager::Init(kResources, kResources, hTextures);
        V_MaterialResourceManager::Initialize(kResources, kResources, V_File::GetArchive(hMaterials));
        V_TerrainArchives terrainArchives;
        terrainArchives.hTextureArchive = hTextures;
        terrainArchives.hTerrainSetArchive = hTerrainSets;
        ok = V_TerrainManager::Init(MAX_TERRAIN_LEVELS_PER_MAP, terrainArchives) && V_HyperTerrain2Manager::Init();
        {
            // The block ends the level's life before the managers shut down, because the level
            // refers to terrains and hyper-terrain layers that they made.
            Level level;
            // A folder already there is as good as a new one; the save tells whether the file could be written.
            V_File::CreateFolder((root + u"\\Levels").c_str());
            ok = ok && SampleEditorLevel::Build(level, hTerrainSets) &&
                 level.Save(PathOf(root + u"\\" + SampleEditorLevel::kPath));
        }
        // Stops the parts in the reverse of the order in which they were started, the device last.
        V_HyperTerrain2Manager::Shutdown();
        V_TerrainManager::Shutdown();
        V_MaterialResourceManager::Kill();
        V_TextureManager::Kill();
        V_Rasterizer::Kill();
    }
    // The managers were given these handles, so the archives are closed only after the managers
    // are gone.
    for (V_ArkHandle hArchive : {hTextures, hMaterials, hTerrainSets})
        if (hArchive != nullptr)
            V_File::CloseArchive(hArchive);
    // A device that failed to start leaves ok true, so it is tested separately; otherwise the
    // caller would be told of a level that was never built.
    return ok && rasterizer;
}

bool SampleDataGenerator::WriteDatabase(const std::u16string& root)
{
    const std::u16string folder = root + u"\\Database\\";
    ResourcePackWriter pack;
    pack.m_Languages = {0};
    const std::vector<SampleTableFile> editorTables = SampleEditorTables::Build();
    // The pack names every table, and the loop below writes one file for each from the same list,
    // so names in the pack and file names cannot drift apart.
    for (const SampleTableFile& table : editorTables)
        pack.m_TableNames.push_back(table.m_Name);
    if (!pack.WriteToFile(PathOf(folder + u"ZYN.vrp")))
        return false;
    for (const SampleTableFile& table : editorTables)
        if (!table.m_Writer.WriteToFile(PathOf(folder + table.m_Name + u".vqr")))
            return false;
    return true;
}
