#include "SampleDataGenerator.h"

#include "V_Standard/V_String.h"
#include "sampledata/ark/ArkWriter.h"
#include "sampledata/ResourcePackWriter.h"
#include "sampledata/TableFileWriter.h"
#include "SampleTextureAssets.h"

#include <vector>

namespace
{
// A table of the database, with the rows the system looks up by name.
struct SampleTable
{
    const char16_t* name;
    const char16_t* enumPrefix;
    std::vector<const char16_t*> rows;
};

// Every table the editor sizes its resource managers from or loads, with the rows looked up by name. Each loader
// that joins the system adds its columns and rows here.
const std::vector<SampleTable>& Tables()
{
    static const std::vector<SampleTable> tables = {
        {u"Materials", u"MATERIAL_", SampleTextureAssets::MaterialRows()},
        {u"Textures", u"TEXTURE_", SampleTextureAssets::TextureRows()},
        {u"TextureAnimations", u"TEXTURE_ANIMATION_", {u"TEXTURE_ANIMATION_STILL_WATER_01"}},
        {u"UVAs", u"UVA_", {}},
        {u"Models", u"MODEL_", {}},
        {u"ModelEvents", u"MODEL_EVENT_", {}},
        {u"ModelClasses", u"MODEL_CLASS_", {}},
        {u"Decals", u"DECAL_", {}},
        {u"SoundEffects", u"SOUND_EFFECT_", {}},
        {u"SoundEvents", u"SOUND_EVENT_", {}},
        {u"SoundEnvironments", u"SOUND_ENVIRONMENT_", {}},
        {u"Clans", u"CLAN_", {}},
        {u"TeamColors", u"TEAM_COLOR_", {}},
        {u"RenderStates", u"RENDER_STATE_", {}},
        {u"JointFlags", u"JOINT_FLAG_", {}},
        {u"TerrainSets", u"TERRAIN_SET_", {}},
        {u"PathingCategories", u"PATHING_CATEGORY_", {}},
        {u"SkyBoxes", u"SKY_BOX_", {}},
        {u"SkyDomes", u"SKY_DOME_", {}},
        {u"EnvironmentMaps", u"ENVIRONMENT_MAP_", {}},
        {u"GrassUVAs", u"GRASS_UVA_", {}},
        {u"HyperTerrainTypes", u"HYPER_TERRAIN_TYPE_", {}},
        {u"HyperTerrainLODLevels", u"HYPER_TERRAIN_LOD_LEVEL_", {}},
        {u"GameCameraSettings", u"GAME_CAMERA_SETTING_", {}},
        {u"GameResources", u"GAME_RESOURCE_", {}},
        {u"ResourceLevels", u"RESOURCE_LEVEL_", {}},
        {u"MultiplayerGameModes", u"MULTIPLAYER_GAME_MODE_", {}},
        {u"UnitObjectDrops", u"UNIT_OBJECT_DROP_", {}},
        {u"UnitOverrideParameters", u"UNIT_OVERRIDE_PARAMETER_", {}},
    };
    return tables;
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
    return WriteDatabase(root) && WriteArchives(root);
}

bool SampleDataGenerator::WriteArchives(const std::u16string& root)
{
    // Each loader that joins the system adds what it reads; the other archives stay empty.
    const std::u16string folder = root + u"\\Archives\\";
    if (!SampleTextureAssets::Write(folder))
        return false;
    for (const char16_t* name : kArchiveNames)
    {
        if (std::u16string(name) == u"Textures" || std::u16string(name) == u"Materials")
            continue;
        ArkWriter writer;
        if (!writer.Write((folder + name + u".Ark").c_str()))
            return false;
    }
    return true;
}

bool SampleDataGenerator::WriteDatabase(const std::u16string& root)
{
    const std::u16string folder = root + u"\\Database\\";
    ResourcePackWriter pack;
    pack.m_Languages = {0};
    for (const SampleTable& table : Tables())
        pack.m_TableNames.push_back(table.name);
    if (!pack.WriteToFile(PathOf(folder + u"ZYN.vrp")))
        return false;

    for (const SampleTable& table : Tables())
    {
        TableFileWriter writer;
        writer.m_EnumPrefix = table.enumPrefix;
        uint32_t id = 0;
        for (const char16_t* row : table.rows)
            writer.m_Rows.push_back({id++, row, {}});
        if (!writer.WriteToFile(PathOf(folder + table.name + u".vqr")))
            return false;
    }
    return true;
}
