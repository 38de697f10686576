/*
 * Builds the rows of every sample table in memory: each Add function appends its tables to one
 * shared vector, and Build calls them in turn and hands the vector back. A small Table helper does
 * the appending, taking columns first and then rows whose cells stand in column order. Tables
 * refer to each other by plain row numbers or by table names held as text, and no step here looks
 * those references up, so a changed ID or name must be followed by hand through the other tables.
 * The object types, model IDs, sound rows and shader effects come from the other sample classes,
 * which keeps those rows in step with them.
 */
#include "SampleEditorTables.h"

#include "SampleEditorLevel.h"
#include "SampleModelArchives.h"
#include "SampleSounds.h"

#include "sampledata/effects/SampleShaderEffects.h"

#include <initializer_list>

namespace
{
// Column type codes of the table files.
constexpr uint32_t kInt = 0;
constexpr uint32_t kReal = 1;
constexpr uint32_t kText = 2;
// Flag columns have no cell helper of their own: their cells are made with I(0) or I(1).
constexpr uint32_t kFlag = 3;

// Takes a signed value, so callers holding an unsigned ID cast it first; an ID of 0xFFFFFFFF then
// arrives as -1, the value these tables use for no row.
TableCell I(int32_t value)
{
    return TableCell::Integer(value);
}
TableCell R(float value)
{
    return TableCell::Real(value);
}
TableCell T(const char16_t* text)
{
    return TableCell::Text(text);
}

// Builds one table: its columns, then rows of {ID, enum name, values in column order}.
class Table
{
public:
    // Appends the new file and remembers its place. m_Index is read from the size before the
    // append, so with three tables present the new one is number 3. A Table is often a temporary
    // that dies at the end of its statement; what it built stays in the vector.
    Table(std::vector<SampleTableFile>& tables, const char16_t* name, const char16_t* prefix,
          std::initializer_list<TableColumn> columns)
        : m_Tables(tables), m_Index(tables.size())
    {
        // This reference holds only until the vector next grows, so it is used inside the
        // constructor and not kept.
        SampleTableFile& file = tables.emplace_back();
        file.m_Name = name;
        file.m_Writer.m_EnumPrefix = prefix;
        file.m_Writer.m_Columns = columns;
    }
    // Adds to the columns the constructor was given and leaves them in front, so a table can mix
    // fixed columns with numbered runs. The order of the calls is the order in which Row's cells
    // must stand.
    Table& Columns(const std::vector<TableColumn>& columns)
    {
        std::vector<TableColumn>& all = m_Tables[m_Index].m_Writer.m_Columns;
        all.insert(all.end(), columns.begin(), columns.end());
        return *this;
    }
    // Neither the number of cells nor the ID is checked: the caller must give one cell per column,
    // in column order, and an ID not yet used in the table. IDs are stated rather than counted,
    // which is what allows gaps such as 2 to 18 in Materials. Returns the table so that rows can
    // be chained.
    Table& Row(uint32_t id, const char16_t* name, std::vector<TableCell> values = {})
    {
        m_Tables[m_Index].m_Writer.m_Rows.push_back({id, name, std::move(values)});
        return *this;
    }

private:
    // Not owned: the vector must outlive the Table.
    std::vector<SampleTableFile>& m_Tables;
    // An index rather than a pointer to the file, because another Table appended to the same
    // vector may move its elements.
    size_t m_Index;
};

// Columns named before1after to before<count>after.
std::vector<TableColumn> Numbered(const char16_t* before, const char16_t* after, uint32_t count, uint32_t type)
{
    // Counting starts at 1, so the number text is never empty; a count of 0 gives no columns.
    std::vector<TableColumn> columns;
    for (uint32_t i = 1; i <= count; ++i)
    {
        std::u16string number;
        // Takes the digits from the last to the first and puts each in front: for 10 it inserts 0,
        // then 1 before it, giving 10.
        for (uint32_t n = i; n > 0; n /= 10)
            number.insert(number.begin(), char16_t(u'0' + n % 10));
        columns.push_back({before + number + after, type});
    }
    return columns;
}

void AddResourceTables(std::vector<SampleTableFile>& tables)
{
    // Row IDs are archive resource IDs; the named rows are the ones the editor finds by name.
    Table(tables, u"Materials", u"MATERIAL_", {{u"Filename", kText}})
        .Row(0, u"MATERIAL_TERRAIN_DEFAULT", {T(u"TerrainDefault.vmt")})
        .Row(1, u"MATERIAL_DECAL_SCORCH", {T(u"DecalScorch.vmt")})
        .Row(2, u"MATERIAL_OBJECT_CLOUDS", {T(u"ObjectClouds.vmt")})
        .Row(18, u"MATERIAL_SKY_DOME", {T(u"SkyDome.vmt")});
    // Other tables point at these IDs by number: the sky box and sky dome use 1, the dome's clouds
    // 2, the environment map 0 and both decals 3. Renumbering a row here means changing those
    // cells too.
    Table(tables, u"Textures", u"TEXTURE_", {{u"Filename", kText}})
        .Row(0, u"TEXTURE_STAR_CUBEMAP", {T(u"StarCubemap.dds")})
        .Row(1, u"TEXTURE_SKYBOX_TILED02", {T(u"SkyboxTiled02.dds")})
        .Row(2, u"TEXTURE_CLOUDS", {T(u"Clouds.tga")})
        .Row(3, u"TEXTURE_DECAL_SCORCH", {T(u"DecalScorch.tga")})
        .Row(197, u"TEXTURE_CLOUD_MAP_BASE", {T(u"CloudMapBase.tga")})
        .Row(877, u"TEXTURE_SKY_DEFAULT", {T(u"SkyDefault.tga")});
    Table(tables, u"TextureAnimations", u"TEXTURE_ANIMATION_", {{u"Filename", kText}})
        .Row(0, u"TEXTURE_ANIMATION_STILL_WATER_01", {T(u"StillWater01.tanm")});
    // The IDs are sparse on purpose of the lookup by resource ID, so they must not be closed up
    // into a run.
    Table(tables, u"UVAs", u"UVA_", {{u"Filename", kText}})
        .Row(0, u"UVA_WATER_BUMP", {T(u"WaterBump.uvad")})
        .Row(1, u"UVA_GRASS_SWAY", {T(u"GrassSway.uvad")})
        .Row(322, u"UVA_GRASS_DEFAULT", {T(u"GrassDefault.uvad")})
        .Row(547, u"UVA_GRASS_NEW_LEVEL", {T(u"GrassNewLevel.uvad")});
    // The UVA cell is a row of the table above: 1 is UVA_GRASS_SWAY.
    Table(tables, u"GrassUVAs", u"GRASS_UVA_", {{u"UVA", kInt}, {u"Name", kText}})
        .Row(0, u"GRASS_UVA_SWAY", {I(1), T(u"Gentle Sway")});
    // The two placeable effects may be scaled from 0.5 to 2; the fireworks are the contrasting
    // row, not placeable, mature and with both scale limits at 1.
    Table(tables, u"Effects", u"EFFECT_",
          {{u"Filename", kText},
           {u"Name", kText},
           {u"EditorPlaceable", kFlag},
           {u"IsMature", kFlag},
           {u"Editor_ScaleMin", kReal},
           {u"Editor_ScaleMax", kReal}})
        .Row(0, u"EFFECT_CAMPFIRE", {T(u"Campfire.eft"), T(u"Campfire"), I(1), I(0), R(0.5f), R(2.0f)})
        .Row(1, u"EFFECT_LIGHTNING", {T(u"Lightning.eft"), T(u"Lightning"), I(1), I(0), R(0.5f), R(2.0f)})
        .Row(2, u"EFFECT_FIREWORKS", {T(u"Fireworks.eft"), T(u"Fireworks"), I(0), I(1), R(1.0f), R(1.0f)});
    // Kept as a named table because its rows come from a loop. The IDs count up from 0 in the
    // order of Effects(), so reordering that list renumbers the rows.
    Table shaderEffects(tables, u"ShaderEffects", u"SHADER_EFFECT_", {{u"Filename", kText}});
    uint32_t shaderEffect = 0;
    for (const SampleShaderEffect& effect : SampleShaderEffects::Effects())
        shaderEffects.Row(shaderEffect++, effect.m_Row, {T(effect.m_FileName)});
}

// The type rows of one kind of the sample level's objects, and its hierarchy of one top-level node.
void AddTypeTable(std::vector<SampleTableFile>& tables, uint32_t placeableType, const char16_t* name,
                  const char16_t* prefix, const char16_t* stencilColumn, const char16_t* hierarchyName,
                  const char16_t* groupEnum, const char16_t* groupName)
{
    // Only objects show the clouds of the ground.
    const bool objects = placeableType == 2;
    // The cells built in the loop below follow this order exactly: nine columns for each kind, and
    // a tenth for objects. The stencil column is passed in because its name differs between the
    // tables.
    std::vector<TableColumn> columns = {{u"Name", kText},           {u"Editor_ObjectHierarchyPosition", kInt},
                                        {u"Model", kInt},           {u"ModelEvent", kInt},
                                        {u"BibDecal", kInt},        {stencilColumn, kFlag},
                                        {u"MaxHealth", kInt},       {u"Editor_RotationMaxZ", kReal},
                                        {u"Editor_Joinable", kFlag}};
    // The same condition guards the matching cell in the loop; both must change together, or the
    // rows and the columns of one kind no longer agree in number.
    if (objects)
        columns.push_back({u"ShowsClouds", kFlag});
    // Starts without columns, since the constructor takes only a braced list and these were
    // gathered at run time; Columns must therefore come before the table is of use.
    Table types(tables, name, prefix, {});
    types.Columns(columns);
    // Picks this kind's types out of the one shared list. A kind without types still gets its
    // table, with columns and no rows.
    for (const SampleEditorLevel::ObjectType& type : SampleEditorLevel::ObjectTypes())
        if (type.placeableType == placeableType)
        {
            // The I(0) after the name puts each type under row 0 of the hierarchy table made
            // below. The casts turn the unsigned -1 of a type without model, model event or decal
            // back into a signed -1.
            std::vector<TableCell> cells = {T(type.name),
                                            I(0),
                                            I(static_cast<int32_t>(type.modelID)),
                                            I(static_cast<int32_t>(type.modelEventID)),
                                            I(static_cast<int32_t>(type.decalRow)),
                                            I(type.castsShadows ? 1 : 0),
                                            I(static_cast<int32_t>(type.maxHealth)),
                                            R(180.0f),
                                            I(type.joinable ? 1 : 0)};
            if (objects)
                cells.push_back(I(type.showsClouds ? 1 : 0));
            // Keeps the row number the type itself states rather than its position in the list, as
            // the level's object records refer to types by that number.
            types.Row(type.row, type.enumName, cells);
        }
    // Extends the kind's own prefix, so UNIT_ becomes UNIT_HIERARCHY_, the start of the group name
    // passed in, UNIT_HIERARCHY_KNIGHTS. A new kind needs a groupEnum that begins the same way.
    const std::u16string hierarchyPrefix = std::u16string(prefix) + u"HIERARCHY_";
    // A Parent of -1 makes the node top-level.
    Table(tables, hierarchyName, hierarchyPrefix.c_str(), {{u"Name", kText}, {u"Parent", kInt}})
        .Row(0, groupEnum, {T(groupName), I(-1)});
}

void AddObjectTables(std::vector<SampleTableFile>& tables)
{
    // Rows past the first two take their IDs from SampleModelArchives, so they follow the archives
    // when a model is renumbered there. Those constants must stay clear of 0 and 1, which the oak
    // and the rock hold. Only these two have a scale other than 1.
    Table(tables, u"Models", u"MODEL_",
          {{u"Filename", kText}, {u"ScaleX", kReal}, {u"ScaleY", kReal}, {u"ScaleZ", kReal}})
        .Row(0, u"MODEL_TREE_OAK", {T(u"TreeOak.vmd"), R(1.0f), R(1.0f), R(1.25f)})
        .Row(1, u"MODEL_ROCK", {T(u"Rock.vmd"), R(0.5f), R(0.5f), R(0.5f)})
        .Row(SampleModelArchives::kBannerModelID, u"MODEL_BANNER", {T(u"Banner.vmd"), R(1.0f), R(1.0f), R(1.0f)})
        .Row(SampleModelArchives::kDeckModelID, u"MODEL_DECK", {T(u"Deck.vmd"), R(1.0f), R(1.0f), R(1.0f)})
        .Row(SampleModelArchives::kDungeonRoomModelID, u"MODEL_CRYPT_ROOM",
             {T(u"CryptRoom.vmd"), R(1.0f), R(1.0f), R(1.0f)})
        .Row(SampleModelArchives::kDungeonWallModelID, u"MODEL_CRYPT_WALL",
             {T(u"CryptWall.vmd"), R(1.0f), R(1.0f), R(1.0f)})
        .Row(SampleModelArchives::kDungeonArchModelID, u"MODEL_CRYPT_ARCH",
             {T(u"CryptArch.vmd"), R(1.0f), R(1.0f), R(1.0f)})
        .Row(SampleModelArchives::kCloudStoneModelID, u"MODEL_CLOUD_STONE",
             {T(u"CloudStone.vmd"), R(1.0f), R(1.0f), R(1.0f)})
        .Row(SampleModelArchives::kEmberModelID, u"MODEL_EMBER", {T(u"Ember.vmd"), R(1.0f), R(1.0f), R(1.0f)})
        .Row(SampleModelArchives::kSlopeNodeModelID, u"MODEL_SLOPE_NODE",
             {T(u"SlopeNode.vmd"), R(1.0f), R(1.0f), R(1.0f)})
        .Row(SampleModelArchives::kLightMarkerModelID, u"MODEL_LIGHT_MARKER",
             {T(u"LightMarker.vmd"), R(1.0f), R(1.0f), R(1.0f)})
        .Row(SampleModelArchives::kGameplayMarkerModelID, u"MODEL_GAMEPLAY_MARKER",
             {T(u"GameplayMarker.vmd"), R(1.0f), R(1.0f), R(1.0f)})
        .Row(SampleModelArchives::kSoundMarkerModelID, u"MODEL_SOUND_MARKER",
             {T(u"SoundMarker.vmd"), R(1.0f), R(1.0f), R(1.0f)});

    // Ten model slots, then their ten weights; unused slots hold -1.
    std::vector<TableCell> forest = {I(0), I(1)};
    // Two models are set, so this appends eight cells of -1. With the ten weights pushed next the
    // row has 20 cells, one for each column of the two numbered runs below; the weights 3 and 1
    // belong to models 0 and 1.
    forest.resize(10, I(-1));
    for (int32_t weight : {3, 1, 0, 0, 0, 0, 0, 0, 0, 0})
        forest.push_back(I(weight));
    // The runs give AssociatedModelResource1 to 10 and then AssociatedModelResource1Weight to
    // 10Weight. All models come before all weights, not in pairs, and the row is laid out the same
    // way.
    Table(tables, u"ModelEvents", u"MODEL_EVENT_", {})
        .Columns(Numbered(u"AssociatedModelResource", u"", 10, kInt))
        .Columns(Numbered(u"AssociatedModelResource", u"Weight", 10, kInt))
        .Row(0, u"MODEL_EVENT_FOREST", forest);

    // AnimationLookupTable holds the name of a table added below as text, so the two spellings
    // must stay equal. The swaying class starts in state 12, the sway row of AnimationStates.
    Table(tables, u"ModelClasses", u"MODEL_CLASS_",
          {{u"Name", kText},
           {u"DefaultAnimationState", kInt},
           {u"AnimationStateTable", kText},
           {u"AnimationLookupTable", kText}})
        .Row(0, u"MODEL_CLASS_STATIC", {T(u"Static"), I(0), T(u"StaticStates"), T(u"StaticAnimationLookup")})
        .Row(1, u"MODEL_CLASS_SWAYING", {T(u"Swaying"), I(12), T(u"SwayStates"), T(u"SwayAnimationLookup")});

    // The game's animation states, and per model class the rows its models play them by: a later row naming the
    // same state wins, a state beyond the table names nothing.
    Table(tables, u"AnimationStates", u"ANIMATION_STATE_", {{u"Name", kText}})
        .Row(0, u"ANIMATION_STATE_IDLE", {T(u"Idle")})
        .Row(12, u"ANIMATION_STATE_SWAY", {T(u"Sway")})
        .Row(13, u"ANIMATION_STATE_FALL", {T(u"Fall")});
    Table(tables, u"StaticAnimationLookup", u"STATIC_ANIMATION_", {{u"AnimationState", kInt}})
        .Row(0, u"STATIC_ANIMATION_IDLE", {I(0)});
    // Covers both cases of the rule above: rows 1 and 2 both name state 12, so row 2 wins, and
    // state 40 lies beyond the last state, 13.
    Table(tables, u"SwayAnimationLookup", u"SWAY_ANIMATION_", {{u"AnimationState", kInt}})
        .Row(0, u"SWAY_ANIMATION_IDLE", {I(0)})
        .Row(1, u"SWAY_ANIMATION_SWAY", {I(12)})
        .Row(2, u"SWAY_ANIMATION_GUST", {I(12)})
        .Row(3, u"SWAY_ANIMATION_UNKNOWN", {I(40)});

    // Eighteen columns, so a cell left out shifts all that follow it. Scorch uses material 1 and
    // texture 3, can be placed and grows from 4 by 4 to 6 by 6. Spot Shadow shares the texture but
    // has no material row, sits on layer 1, cannot be placed and keeps its size of 2.
    Table(tables, u"Decals", u"DECAL_",
          {{u"Name", kText},
           {u"IsEditorPlaceable", kFlag},
           {u"Material", kInt},
           {u"Layer", kInt},
           {u"FirstStageTexture", kInt},
           {u"Alpha", kReal},
           {u"AlphaVariation", kReal},
           {u"Priority", kInt},
           {u"IsRotatedRandomly", kFlag},
           {u"BlendsWithTerrainDiffuse", kFlag},
           {u"BlendsWithClouds", kFlag},
           {u"CanPlacementBeOnWater", kFlag},
           {u"IsDrawnOnWaterSurface", kFlag},
           {u"IsMature", kFlag},
           {u"StartWidth", kReal},
           {u"StartHeight", kReal},
           {u"EndWidth", kReal},
           {u"EndHeight", kReal}})
        .Row(0, u"DECAL_SCORCH",
             {T(u"Scorch"), I(1), I(1), I(0), I(3), R(0.8f), R(0.1f), I(2), I(1), I(1), I(0), I(0), I(0), I(0), R(4.0f),
              R(4.0f), R(6.0f), R(6.0f)})
        .Row(1, u"DECAL_SPOT_SHADOW",
             {T(u"Spot Shadow"), I(0), I(-1), I(1), I(3), R(0.5f), R(0.0f), I(1), I(0), I(1), I(1), I(0), I(0), I(0),
              R(2.0f), R(2.0f), R(2.0f), R(2.0f)});

    // One row for each way of treating alpha: opaque uses neither test nor blend, foliage tests
    // against 0.5, glass blends. The other flags are the same in all three.
    Table(tables, u"RenderStates", u"RENDER_STATE_",
          {{u"Name", kText},
           {u"EnableAlphaBlend", kFlag},
           {u"EnableAlphaTest", kFlag},
           {u"AlphaTestCompareValue", kReal},
           {u"EnableZWrites", kFlag},
           {u"EnableStencilBuffer", kFlag},
           {u"EnableEnvironmentMap", kFlag}})
        .Row(0, u"RENDER_STATE_OPAQUE", {T(u"Opaque"), I(0), I(0), R(0.0f), I(1), I(1), I(0)})
        .Row(1, u"RENDER_STATE_FOLIAGE", {T(u"Foliage"), I(0), I(1), R(0.5f), I(1), I(1), I(0)})
        .Row(2, u"RENDER_STATE_GLASS", {T(u"Glass"), I(1), I(0), R(0.0f), I(1), I(1), I(0)});

    // The sample level's unit, building and object types; each kind's hierarchy lists them under one top-level
    // node. The Units table names its stencil-shadow flag in the singular.
    AddTypeTable(tables, 0, u"Units", u"UNIT_", u"UseStencilShadow", u"Editor_UnitHierarchies",
                 u"UNIT_HIERARCHY_KNIGHTS", u"Knights");
    // The number selects the entries of ObjectTypes() by their placeableType; the 2 of the next
    // call also brings in the ShowsClouds column.
    AddTypeTable(tables, 1, u"Buildings", u"BUILDING_", u"UseStencilShadows", u"Editor_BuildingHierarchies",
                 u"BUILDING_HIERARCHY_CASTLES", u"Castles");
    AddTypeTable(tables, 2, u"Objects", u"OBJECT_", u"UseStencilShadows", u"Editor_ObjectHierarchies",
                 u"OBJECT_HIERARCHY_SCENERY", u"Scenery");

    // Each flag is the bit numbered by the row's ID, written as hexadecimal text: row 27 holds
    // 0x8000000, which is 1 shifted left by 27. A new row has to keep ID and bit in step.
    Table(tables, u"JointFlags", u"JOINT_FLAG_", {{u"Name", kText}, {u"Flag", kText}, {u"ConnectorGroup", kInt}})
        .Row(0, u"JOINT_FLAG_WALL", {T(u"Wall"), T(u"0x1"), I(0)})
        .Row(1, u"JOINT_FLAG_GATE", {T(u"Gate"), T(u"0x2"), I(-1)})
        .Row(27, u"JOINT_FLAG_DOORWAY", {T(u"Doorway"), T(u"0x8000000"), I(1)});
}

void AddPlayerTables(std::vector<SampleTableFile>& tables)
{
    Table(tables, u"Clans", u"CLAN_", {{u"Name", kText}})
        .Row(0, u"CLAN_HUMANS", {T(u"Humans")})
        .Row(1, u"CLAN_BEASTS", {T(u"Beasts")});

    // One colour for each of the ten players.
    Table colors(tables, u"TeamColors", u"TEAM_COLOR_", {{u"Red", kInt}, {u"Green", kInt}, {u"Blue", kInt}});
    // The position in this list becomes the row ID, so the order matters: purple, the fifth entry,
    // is row 4.
    const struct
    {
        const char16_t* name;
        int32_t red, green, blue;
    } kColors[] = {
        {u"TEAM_COLOR_RED", 200, 30, 30},     {u"TEAM_COLOR_BLUE", 30, 60, 200},
        {u"TEAM_COLOR_GREEN", 40, 160, 40},   {u"TEAM_COLOR_YELLOW", 220, 200, 40},
        {u"TEAM_COLOR_PURPLE", 130, 40, 160}, {u"TEAM_COLOR_ORANGE", 230, 120, 20},
        {u"TEAM_COLOR_TEAL", 30, 160, 160},   {u"TEAM_COLOR_PINK", 230, 110, 170},
        {u"TEAM_COLOR_WHITE", 235, 235, 235}, {u"TEAM_COLOR_BLACK", 30, 30, 30},
    };
    uint32_t id = 0;
    for (const auto& color : kColors)
        colors.Row(id++, color.name, {I(color.red), I(color.green), I(color.blue)});
}

void AddGroundTables(std::vector<SampleTableFile>& tables)
{
    // The large category has no regions, and its region size is 0 to match; the ground category
    // has them, up to a size of 64.
    Table(tables, u"PathingCategories", u"PATHING_CATEGORY_",
          {{u"Name", kText},
           {u"MaxSlope", kReal},
           {u"MaxWaterDepth", kReal},
           {u"HasRegions", kFlag},
           {u"MaxRegionSize", kInt}})
        .Row(0, u"PATHING_CATEGORY_GROUND", {T(u"Ground"), R(45.0f), R(1.5f), I(1), I(64)})
        .Row(1, u"PATHING_CATEGORY_LARGE", {T(u"Large"), R(30.0f), R(0.5f), I(0), I(0)});
    // The sample level's kTerrainSetRows names rows 0 and 1, so its first layer is made from the
    // grassland and its second from the cavern.
    Table(tables, u"TerrainSets", u"TERRAIN_SET_", {{u"Filename", kText}})
        .Row(0, u"TERRAIN_SET_GRASSLAND", {T(u"Grassland.tst")})
        .Row(1, u"TERRAIN_SET_CAVERN", {T(u"Cavern.tst")});
}

void AddEnvironmentTables(std::vector<SampleTableFile>& tables)
{
    // Five sides share texture 1, the tiled sky; the bottom has -1, no texture.
    Table(tables, u"SkyBoxes", u"SKY_BOX_",
          {{u"Name", kText},
           {u"FrontTexture", kInt},
           {u"RightTexture", kInt},
           {u"BackTexture", kInt},
           {u"LeftTexture", kInt},
           {u"TopTexture", kInt},
           {u"BottomTexture", kInt}})
        .Row(0, u"SKY_BOX_TILED02", {T(u"Tiled Sky"), I(1), I(1), I(1), I(1), I(1), I(-1)});
    Table(tables, u"SkyDomes", u"SKY_DOME_", {{u"Name", kText}, {u"BaseTexture", kInt}, {u"CloudTexture", kInt}})
        .Row(0, u"SKY_DOME_OVERCAST", {T(u"Overcast"), I(1), I(2)});
    Table(tables, u"EnvironmentMaps", u"ENVIRONMENT_MAP_", {{u"Name", kText}, {u"EnvironmentMapTexture", kInt}})
        .Row(0, u"ENVIRONMENT_MAP_STARS", {T(u"Stars"), I(0)});
    Table(tables, u"SoundEnvironments", u"SOUND_ENVIRONMENT_", {{u"Name", kText}})
        .Row(0, u"SOUND_ENVIRONMENT_GENERIC", {T(u"Generic")})
        .Row(1, u"SOUND_ENVIRONMENT_CAVE", {T(u"Cave")});

    // The name and two texture variants come first; the resize then fills up to nine cells, the
    // name and eight slots, with -1.
    std::vector<TableCell> rubble = {T(u"Rubble"), I(2), I(3)};
    rubble.resize(9, I(-1));
    for (int32_t weight : {2, 1, 0, 0, 0, 0, 0, 0})
        rubble.push_back(I(weight));
    // The last two cells are ReGrowRate and LowestDepressionIndex. They bring the row to 19 cells:
    // one name, eight variants, eight weights and these two, in the order the columns are added
    // below.
    rubble.push_back(I(5));
    rubble.push_back(I(0));
    Table(tables, u"HyperTerrainTypes", u"HYPER_TERRAIN_TYPE_", {{u"Name", kText}})
        .Columns(Numbered(u"TextureVariant", u"", 8, kInt))
        .Columns(Numbered(u"Variant", u"Weight", 8, kInt))
        .Columns({{u"ReGrowRate", kInt}, {u"LowestDepressionIndex", kInt}})
        .Row(0, u"HYPER_TERRAIN_TYPE_RUBBLE", rubble);

    Table(tables, u"HyperTerrainLODLevels", u"HYPER_TERRAIN_LOD_LEVEL_", {{u"Name", kText}, {u"LODLevel", kInt}})
        .Row(0, u"HYPER_TERRAIN_LOD_LEVEL_NEAR", {T(u"Near"), I(0)})
        .Row(1, u"HYPER_TERRAIN_LOD_LEVEL_FAR", {T(u"Far"), I(1)});
}

void AddGameplayTables(std::vector<SampleTableFile>& tables)
{
    Table(tables, u"GameResources", u"GAME_RESOURCE_", {{u"Name", kText}})
        .Row(0, u"GAME_RESOURCE_GOLD", {T(u"Gold")})
        .Row(1, u"GAME_RESOURCE_KORRIN", {T(u"Korrin")});
    Table(tables, u"MultiplayerGameModes", u"MULTIPLAYER_GAME_MODE_", {{u"Name", kText}})
        .Row(0, u"MULTIPLAYER_GAME_MODE_SKIRMISH", {T(u"Skirmish")});
    Table(tables, u"UnitObjectDrops", u"UNIT_OBJECT_DROP_", {{u"Name", kText}})
        .Row(0, u"UNIT_OBJECT_DROP_POTION", {T(u"Potion")});
    Table(tables, u"UnitOverrideParameters", u"UNIT_OVERRIDE_PARAMETER_", {{u"Name", kText}})
        .Row(0, u"UNIT_OVERRIDE_PARAMETER_ELITE", {T(u"Elite")});
    Table(tables, u"ResourceLevels", u"RESOURCE_LEVEL_",
          {{u"Name", kText}, {u"KorrinThreshold", kInt}, {u"KorrinCountMinimum", kInt}, {u"KorrinCountMaximum", kInt}})
        .Row(0, u"RESOURCE_LEVEL_LOW", {T(u"Low"), I(100), I(1), I(3)})
        .Row(1, u"RESOURCE_LEVEL_HIGH", {T(u"High"), I(400), I(3), I(-1)});

    // Row 0 above ground, row 1 below ground, as WorldVariables names them.
    Table(tables, u"GameCameraSettings", u"GAME_CAMERA_SETTING_",
          {{u"DefaultTilt", kReal}, {u"DefaultDistance", kReal}, {u"DefaultFieldOfView", kReal}})
        .Row(0, u"GAME_CAMERA_SETTING_SURFACE", {R(55.0f), R(42.0f), R(45.0f)})
        .Row(1, u"GAME_CAMERA_SETTING_UNDERGROUND", {R(65.0f), R(30.0f), R(50.0f)});
    // Both cells are row IDs of GameCameraSettings, so 0 selects the surface camera and 1 the
    // underground one.
    Table(tables, u"WorldVariables", u"WORLD_VARIABLE_",
          {{u"GameCameraSettings", kInt}, {u"GameCameraSettingsBelowGround", kInt}})
        .Row(0, u"WORLD_VARIABLE_DEFAULT", {I(0), I(1)});
}

// Rows named by the sound and effect files of the archives, in the same order.
void AddSoundTables(std::vector<SampleTableFile>& tables)
{
    // Runs parallel to SoundEffectRows(): entry n is the file of row n. The loop below is bounded
    // by those rows and not by this array, so a row added there needs its file added here.
    const char16_t* const kEffectFiles[] = {u"Sounds\\ToneMono.wav", u"Sounds\\ToneStereo.wav", u"Sounds\\Click.wav"};
    Table effects(tables, u"SoundEffects", u"SOUND_EFFECT_", {{u"Filename", kText}, {u"Conversion", kFlag}});
    uint32_t id = 0;
    for (const char16_t* row : SampleSounds::SoundEffectRows())
    {
        // Only row 1, the stereo tone, has Conversion set.
        effects.Row(id, row, {T(kEffectFiles[id]), I(id == 1 ? 1 : 0)});
        ++id;
    }
    Table events(tables, u"SoundEvents", u"SOUND_EVENT_", {{u"Filename", kText}, {u"IsEditorPlaceable", kFlag}});
    // Event IDs start again at 0, as they number the rows of a different table.
    id = 0;
    for (const char16_t* row : SampleSounds::SoundEventRows())
    {
        // The file is named after the row itself, with .snev added. The string is held in a
        // variable so that the pointer taken from it stays valid through the Row call.
        const std::u16string file = std::u16string(row) + u".snev";
        // The first event is the one that cannot be placed; the later ones can.
        events.Row(id, row, {T(file.c_str()), I(id == 0 ? 0 : 1)});
        ++id;
    }
}

// Three marker types with a gap at ID 2: one without properties, one of two, one of six (more than a stored marker
// carries).
void AddMarkerTables(std::vector<SampleTableFile>& tables)
{
    // All three marker types show the same model; the cast is for I, which takes a signed value.
    const int32_t model = static_cast<int32_t>(SampleModelArchives::kGameplayMarkerModelID);
    // PropertiesTable holds the name of another table as text; the two tables added next carry
    // exactly the names given in rows 1 and 3, and a rename has to touch both places.
    Table(tables, u"TessaranMarkerTypes", u"MARKER_TYPE_",
          {{u"Name", kText},
           {u"Model", kInt},
           {u"PropertiesTable", kText},
           {u"HiddenInFinalRelease", kFlag},
           {u"TiedToGround", kFlag},
           {u"LimitToPassableTerrain", kFlag},
           {u"LimitToLand", kFlag},
           {u"LimitToWater", kFlag},
           {u"MinWaterDepth", kReal},
           {u"MaxWaterDepth", kReal},
           {u"BillboardTexture", kInt},
           {u"MaxMarkers", kInt},
           {u"Color_Red", kInt},
           {u"Color_Green", kInt},
           {u"Color_Blue", kInt}})
        .Row(0, u"MARKER_TYPE_RALLY_POINT",
             {T(u"Rally Point"), I(model), T(u""), I(0), I(1), I(1), I(1), I(0), R(0.0f), R(0.0f), I(-1), I(10), I(0),
              I(200), I(0)})
        .Row(1, u"MARKER_TYPE_SCRIPT_WAYPOINT",
             {T(u"Script Waypoint"), I(model), T(u"ScriptWaypointProperties"), I(1), I(0), I(0), I(0), I(0), R(0.0f),
              R(0.0f), I(-1), I(-1), I(255), I(255), I(0)})
        .Row(3, u"MARKER_TYPE_CREATURE_SPAWN",
             {T(u"Creature Spawn"), I(model), T(u"CreatureSpawnProperties"), I(0), I(1), I(0), I(0), I(1), R(0.5f),
              R(0.0f), I(2), I(64), I(300), I(0), I(128)});
    // DataType is text, while minimum, maximum and default are real columns whatever the type, so
    // the default of a long is also held as a real, here 2.7.
    Table(tables, u"ScriptWaypointProperties", u"SCRIPTWAYPOINTPROPERTY_",
          {{u"Name", kText}, {u"DataType", kText}, {u"DataMin", kReal}, {u"DataMax", kReal}, {u"DataDefault", kReal}})
        .Row(0, u"SCRIPTWAYPOINTPROPERTY_RADIUS", {T(u"Radius"), T(u"radius"), R(0.0f), R(100.0f), R(5.5f)})
        .Row(1, u"SCRIPTWAYPOINTPROPERTY_ORDER", {T(u"Order"), T(u"long"), R(0.0f), R(10.0f), R(2.7f)});
    // Same columns as the table above. Its bool properties hold their range and default as the
    // reals 0 and 1.
    Table(tables, u"CreatureSpawnProperties", u"CREATURESPAWNPROPERTY_",
          {{u"Name", kText}, {u"DataType", kText}, {u"DataMin", kReal}, {u"DataMax", kReal}, {u"DataDefault", kReal}})
        .Row(0, u"CREATURESPAWNPROPERTY_RADIUS", {T(u"Radius"), T(u"float"), R(0.0f), R(50.0f), R(8.0f)})
        .Row(1, u"CREATURESPAWNPROPERTY_COUNT", {T(u"Count"), T(u"long"), R(1.0f), R(20.0f), R(-2.7f)})
        .Row(2, u"CREATURESPAWNPROPERTY_RESPAWNS", {T(u"Respawns"), T(u"bool"), R(0.0f), R(1.0f), R(1.0f)})
        .Row(3, u"CREATURESPAWNPROPERTY_DELAY", {T(u"Delay"), T(u"float"), R(0.0f), R(600.0f), R(30.0f)})
        .Row(4, u"CREATURESPAWNPROPERTY_KIND", {T(u"Kind"), T(u"creature"), R(0.0f), R(9.0f), R(1.0f)})
        .Row(5, u"CREATURESPAWNPROPERTY_WANDER", {T(u"Wander"), T(u"bool"), R(0.0f), R(1.0f), R(0.0f)});
    // Two trap types with a gap at ID 1; the sample level's trap overrides values of type 0.
    Table(tables, u"Traps", u"TRAP_",
          {{u"Name", kText},
           {u"AllowedDisarmObject", kInt},
           {u"AllowedTriggerObject", kInt},
           {u"AllowedEffectObject", kInt},
           {u"Skill", kInt},
           {u"Intricacy", kInt},
           {u"Charges", kInt},
           {u"AttackDelay", kInt},
           {u"PhysicalDamage", kReal},
           {u"FireDamage", kReal},
           {u"MagicDamage", kReal},
           {u"PoisonDamage", kReal},
           {u"FreezeUnitsDuration", kReal}})
        .Row(0, u"TRAP_SPIKE_PIT",
             {T(u"Spike Pit"), I(-1), I(-1), I(-1), I(2), I(1), I(1), I(500), R(40.0f), R(0.0f), R(0.0f), R(0.0f),
              R(0.0f)})
        .Row(2, u"TRAP_FROST_RUNE",
             {T(u"Frost Rune"), I(-1), I(-1), I(-1), I(4), I(3), I(2), I(1500), R(0.0f), R(15.0f), R(10.0f), R(0.0f),
              R(4.5f)});
    Table(tables, u"AmbientLife", u"AMBIENT_LIFE_", {{u"Name", kText}})
        .Row(0, u"AMBIENT_LIFE_BIRDS", {T(u"Birds")})
        .Row(1, u"AMBIENT_LIFE_FISH", {T(u"Fish")});
}
// Dungeons built of the crypt's Objects rows: a hall and an entrance's stairwell, two styles of cap pieces.
void AddDungeonTables(std::vector<SampleTableFile>& tables)
{
    // The object cells here and in the tables below are row numbers of the Objects table, fixed as
    // 0, 3, 4 and 5. Renumbering those types in ObjectTypes() means changing them here as well.
    Table(tables, u"DungeonEntrances", u"DUNGEON_ENTRANCE_",
          {{u"Name", kText}, {u"ObjectAboveGround", kInt}, {u"ObjectBelowGround", kInt}})
        .Row(0, u"DUNGEON_ENTRANCE_CRYPT_STAIR", {T(u"Crypt Stair"), I(0), I(3)});
    // Hall and stairwell use the same object, 3, and differ only in name and IsEntrance.
    Table(tables, u"DungeonRoomObjects", u"DUNGEON_ROOM_OBJECT_",
          {{u"Name", kText}, {u"Object", kInt}, {u"IsEntrance", kFlag}})
        .Row(0, u"DUNGEON_ROOM_OBJECT_CRYPT_HALL", {T(u"Crypt Hall"), I(3), I(0)})
        .Row(1, u"DUNGEON_ROOM_OBJECT_CRYPT_STAIRWELL", {T(u"Crypt Stairwell"), I(3), I(1)});
    // DungeonRoomObject is a row of the table above, not of Objects. Rows 0 and 2 are the same
    // hall in style 0 and style 1, which is how one room object serves several styles.
    Table(
        tables, u"DungeonRoomVariants", u"DUNGEON_ROOM_VARIANT_",
        {{u"DungeonRoomObject", kInt}, {u"DungeonStyleVariant", kInt}, {u"FloorTexture", kInt}, {u"WallTexture", kInt}})
        .Row(0, u"DUNGEON_ROOM_VARIANT_CRYPT_HALL", {I(0), I(0), I(-1), I(-1)})
        .Row(1, u"DUNGEON_ROOM_VARIANT_CRYPT_STAIRWELL", {I(1), I(0), I(-1), I(-1)})
        .Row(2, u"DUNGEON_ROOM_VARIANT_RUINED_HALL", {I(0), I(1), I(-1), I(-1)});
    // Each row sets exactly one of IsWall, IsArch and IsDoor. The door uses object 5 like the
    // arch, so the flags, not the object, tell them apart. Style 0 has all three pieces, style 1 a
    // wall and an arch.
    Table(tables, u"DungeonCapObjects", u"DUNGEON_CAP_OBJECT_",
          {{u"Name", kText},
           {u"Object", kInt},
           {u"DungeonStyleVariant", kInt},
           {u"IsWall", kFlag},
           {u"IsArch", kFlag},
           {u"IsDoor", kFlag}})
        .Row(0, u"DUNGEON_CAP_OBJECT_CRYPT_WALL", {T(u"Crypt Wall"), I(4), I(0), I(1), I(0), I(0)})
        .Row(1, u"DUNGEON_CAP_OBJECT_CRYPT_ARCH", {T(u"Crypt Arch"), I(5), I(0), I(0), I(1), I(0)})
        .Row(2, u"DUNGEON_CAP_OBJECT_CRYPT_DOOR", {T(u"Crypt Door"), I(5), I(0), I(0), I(0), I(1)})
        .Row(3, u"DUNGEON_CAP_OBJECT_RUIN_WALL", {T(u"Ruin Wall"), I(4), I(1), I(1), I(0), I(0)})
        .Row(4, u"DUNGEON_CAP_OBJECT_RUIN_ARCH", {T(u"Ruin Arch"), I(5), I(1), I(0), I(1), I(0)});
}
} // namespace

// Makes a fresh set on each call and returns it by value. The order of the calls sets the order of
// the tables in the result; references between tables are written as numbers and names, so no call
// needs another to have run before it.
std::vector<SampleTableFile> SampleEditorTables::Build()
{
    std::vector<SampleTableFile> tables;
    AddResourceTables(tables);
    AddObjectTables(tables);
    AddPlayerTables(tables);
    AddGroundTables(tables);
    AddEnvironmentTables(tables);
    AddGameplayTables(tables);
    AddSoundTables(tables);
    AddMarkerTables(tables);
    AddDungeonTables(tables);
    return tables;
}
