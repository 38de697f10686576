/*
 * Builds a small map with two terrain layers and fixed content in memory, ready to be saved. The
 * layers are made first, because positions and the camera mesh read their ground; after that one
 * fill step per kind of record allocates an array, stores it in the level together with its count
 * and sets the fields. Records refer to each other by GUID, to their names by index into the
 * string table and to their types by row numbers, so a changed number usually has a partner
 * elsewhere that must change with it.
 */
#include "SampleEditorLevel.h"

#include "SampleModelArchives.h"

#include "game/TerrainSet.h"
#include "game/pathing/PathingData.h"

#include "V_HyperTerrain/V_HyperTerrain2Manager.h"
#include "V_Standard/containers/V_Pool.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainInitParams.h"

#include <bit>
#include <cmath>
#include <iterator>

namespace
{
// Every name the level stores, each once: the string table holds exactly these.
constexpr const char16_t* kSampleLevelNames[] = {
    u"Knight Captain", u"Old Keep",       u"Watchtower",   u"Signal Flag",  u"Pine Grove",    u"Camp Fire",
    u"Cave Sparks",    u"Campfire Scorch", u"Cave Shadow",  u"Rally North",  u"Waypoint A",    u"Wolf Den",
    u"Waterfall Roar", u"Torch Glow",     u"Overlook",     u"Valley Tour",  u"Tour Start",    u"Tour End",
    u"Intro Scene",    u"North Edge",     u"Inner Ring",   u"Cavern Edge",  u"Deep Ring",     u"Ridge Slope",
    u"Ridge Foot",     u"Ridge Top",      u"Lost Crypt",   u"Crypt Hall",   u"Crypt Pillar",  u"Crypt Door",
    u"Crypt Lintel",   u"Market Grid",    u"Market Stall", u"Spike Pit",    u"Pit Edge",      u"Pit Lever",
    u"Pit Blades",     u"Patrol Route",   u"Route Gate",   u"Route Bridge", u"Wolf Pack",     u"Den Mouth",
    u"Pack Leaders",   u"Alpha Wolf",     u"Den Guard",    u"Crypt Drip",   u"Crypt Torch",
};

// The hall of the sample dungeon, on the bottom layer: the sparks, the shadow, the drip and the torch lie in it.
constexpr uint32_t kCryptHallGUID = 221;
// The height is the -40 at which MakeLayer places the bottom layer. The hall's room, its drip and
// its torch all take their place from this point, so moving it moves them together; the sparks and
// the shadow have coordinates of their own.
const V_Vector kCryptHallPosition(30.0f, 30.0f, -40.0f);
// Rows of the sample tables the hall is built of, and its model's east doorway joint.
constexpr uint32_t kRuinedHallVariant = 2;
// These two rows have to match the entries of type 2 in ObjectTypes: 3 is the Crypt Room and 4 the
// Crypt Wall.
constexpr uint32_t kCryptRoomObjectRow = 3;
constexpr uint32_t kCryptWallObjectRow = 4;
constexpr uint32_t kRuinWallCapRow = 3;
constexpr uint32_t kEastDoorwayJoint = 1;
// Added to the hall's position as it stands, so it fits a hall that is neither turned nor scaled.
const V_Vector kEastDoorwayOffset(2.0f, 0.0f, 0.5f);
constexpr uint32_t kClosedCap = 1;

template <typename T> T* NewArray(uint32_t count)
{
    // __LINE__ expands here, so allocations made through this helper are all recorded under this
    // line and not under the caller's.
    return V_NewArray<T>(count, V_THIS_FILE, __LINE__);
}

// A point where the editor seats an item of the layer: on its ground at x, y, raised by the item's height offset.
// Items stored anywhere else move the first time the editor seats them, after any height stroke, undo or redo.
V_Vector OnGround(const Level& level, uint32_t layer, float x, float y, float heightOffset = 0.0f)
{
    // Reads the height from the layer's terrain, which therefore has to exist already.
    return V_Vector(x, y, level.GetTerrain(layer)->GetHeightAt(x, y) + heightOffset);
}

// Finds a name's index in the level's string table, so FillStrings must have run. A name missing
// from kSampleLevelNames raises no error: the record gets V_MAX_ULONG, so a new name has to be
// added to that list first.
uint32_t NameID(const Level& level, const char16_t* name)
{
    V_String text;
    text = name;
    uint32_t index = V_MAX_ULONG;
    return level.m_StringTable.Find(text, index) ? index : V_MAX_ULONG;
}

V_String Text(const char16_t* text)
{
    V_String value;
    value = text;
    return value;
}

// The ground of the layers: rolling hills, a pond of lake 3 on the top layer.
constexpr uint32_t kPondLakeID = SampleEditorLevel::kPondLakeID;
// The limits are inclusive and describe the inner vertices. The shore is a ring one vertex wide
// outside them.
constexpr uint32_t kPondMinX = SampleEditorLevel::kPondMinX, kPondMaxX = SampleEditorLevel::kPondMaxX;
constexpr uint32_t kPondMinY = SampleEditorLevel::kPondMinY, kPondMaxY = SampleEditorLevel::kPondMaxY;
// A lake's ID is kept in the upper half of its vertices' application flags, with 1 for an edge vertex and 2 for
// one inside.
constexpr uint32_t kLakeIDShift = 16;
constexpr uint32_t kLakeEdge = 1, kLakeInterior = 2;
// Bits 8 to 15 hold how opaque the water over the vertex is: the pond is clearer at its shore.
constexpr uint32_t kLakeTranslucencyShift = 8;
constexpr uint32_t kPondShoreTranslucency = 127, kPondTranslucency = 200;
// Every other vertex has the translucency the editor gives new ground, so a lake painted there shows its water.
constexpr uint32_t kGroundTranslucency = 127;

// Loads the layer's terrain set, creates the terrain from a description, shapes and colours each
// vertex, and then attaches a hyper-terrain layer. It gives up with false at the first step that
// fails and does not take back what earlier steps put into the level.
bool MakeLayer(Level& level, uint32_t layer, V_ArkHandle hTerrainSets)
{
    // Indexed by the layer number, like kTerrainSetRows, so both need an entry for each layer.
    const char16_t* const kSetFiles[] = {u"Grassland.tst", u"Cavern.tst"};
    TerrainSet terrainSet;
    if (!terrainSet.Load(kSetFiles[layer], hTerrainSets))
        return false;

    V_TerrainInitParams params;
    // The layout the editor gives a new layer.
    TerrainSet::DescribeNewLayer(params, SampleEditorLevel::kSize, SampleEditorLevel::kSize,
                                 V_Vector(0.0f, 0.0f, layer == V_TERRAIN_LAYER_TOP ? 0.0f : -40.0f));
    // The layout has to be in the description before the tiles are added to it, and the row must
    // be the one the record stores in m_TerrainValue below.
    terrainSet.DescribeTiles(params, SampleEditorLevel::kTerrainSetRows[layer]);
    if (!level.CreateTerrainFromDescription(layer, params))
        return false;

    V_Terrain& terrain = *level.GetTerrain(layer);
    const uint32_t across = terrain.GetNumVertsAcross();
    for (uint32_t i = 0; i < across * terrain.GetNumVertsDeep(); ++i)
    {
        // Vertices are stored row after row: with 65 across, vertex 70 is x = 5, y = 1.
        const uint32_t x = i % across, y = i / across;
        V_TerrainVertex& vertex = *terrain.GetVertex(i);
        // The hills stay within 2 units of the layer's base. Adding the layer number to the sine's
        // argument shifts the waves, so the two layers do not have the same shape.
        vertex.m_Height = 2.0f * std::sin(static_cast<float>(x) * 0.2f + static_cast<float>(layer)) *
                          std::cos(static_cast<float>(y) * 0.15f);
        // The product is formed before the shift, so green rises by 3 a column and blue by 2 a
        // row: x = 10, y = 10 turns 0x406020 into 0x407E34.
        vertex.m_DiffuseColor = V_Color(0xFF000000u | (0x406020u + (x * 3 << 8) + y * 2));
        vertex.m_ApplicationFlags = kGroundTranslucency << kLakeTranslucencyShift;
        // Takes in the pond and its ring of shore. Adding 1 to x and y, instead of taking 1 from
        // the lower limits, keeps the unsigned arithmetic from wrapping if a limit were 0.
        const bool inPond = layer == V_TERRAIN_LAYER_TOP && x + 1 >= kPondMinX && x <= kPondMaxX + 1 &&
                            y + 1 >= kPondMinY && y <= kPondMaxY + 1;
        if (!inPond)
            continue;
        const bool interior = x >= kPondMinX && x <= kPondMaxX && y >= kPondMinY && y <= kPondMaxY;
        // Replaces the hill height, so the shore is level at -0.5 all round and the floor lies
        // flat at -3.
        vertex.m_Height = interior ? -3.0f : -0.5f;
        // With lake 3 an inner vertex gets 3 << 16 | 200 << 8 | 2 = 0x3C802 and a shore vertex 3
        // << 16 | 127 << 8 | 1 = 0x37F01. The whole word is replaced, so the ground's translucency
        // set above does not mix in.
        vertex.m_ApplicationFlags = kPondLakeID << kLakeIDShift |
                                    (interior ? kPondTranslucency : kPondShoreTranslucency) << kLakeTranslucencyShift |
                                    (interior ? kLakeInterior : kLakeEdge);
    }
    // The loop wrote straight into the vertices, so the surface is rebuilt once after all of them
    // are final and before the hyper-terrain layer is created on it.
    terrain.RebuildSurface();
    TerrainObjectStruct& record = level.m_TerrainObjects[layer];
    record.m_TerrainValue = SampleEditorLevel::kTerrainSetRows[layer];
    record.m_CloudsEnabled = static_cast<uint8_t>(layer == V_TERRAIN_LAYER_TOP);
    record.m_hHyperTerrainLayer = V_HyperTerrain2Manager::CreateLayer(&terrain);
    // The record keeps both the handle and the pointer it leads to. The null test on the pointer
    // below also covers a layer that could not be created.
    record.m_pHyperTerrainLayer = V_HyperTerrain2Manager::GetLayer(record.m_hHyperTerrainLayer);
    return record.m_pHyperTerrainLayer != nullptr;
}

void FillHeader(Level& level)
{
    level.m_MapName = u"Sample Valley";
    level.m_MapDescription = u"Two layers of ground and something of every kind a map holds.";
    level.m_MapWidth = static_cast<uint16_t>(SampleEditorLevel::kSize);
    level.m_MapDepth = static_cast<uint16_t>(SampleEditorLevel::kSize);
    level.m_MarkerType1Count = 1;
    level.m_GameTypes = 1;
    level.m_NumMiniMaps = MAX_TERRAIN_LEVELS_PER_MAP;
    // Fills every image the level has room for, not just the two counted above. The factor map + 3
    // gives each image its own pattern: in map 0, pixel 257 is 1 + 771 = 772, stored as 4.
    for (uint32_t map = 0; map < Level::kMaxMiniMaps; ++map)
        for (uint32_t i = 0; i < Level::kMiniMapImageSize; ++i)
            level.m_MiniMapImages[map][i] = static_cast<uint8_t>(i / 256 + i * (map + 3));
    // The highest GUID handed out in this file is 244. An item added with a higher one needs this
    // constant raised with it.
    level.m_LastUniqueID = SampleEditorLevel::kLastUniqueID;
}

LightKeyFrameData KeyFrame(float time, uint32_t color, float intensity, uint8_t enabled)
{
    LightKeyFrameData key;
    key.m_Time = time;
    key.m_Color = V_Color(color);
    key.m_Intensity = intensity;
    key.m_IsEnabled = enabled;
    // The sun keeps no radius, attenuation or flag of its own: a stored one has what its key frames are given.
    key.m_KeyFrameFlag = 100;
    return key;
}

void FillEnvironment(Level& level)
{
    for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
    {
        // Many values below depend on the layer number, so settings of the two layers that got
        // swapped would be noticed.
        const float f = static_cast<float>(layer);
        level.m_MiniMapRects[layer] = V_Rect(1.0f + f, 2.0f + f, 62.0f - f, 61.0f - f);
        level.m_PassabilityMargins[layer] = V_Rect(2.0f, 3.0f + f, 2.0f, 3.0f);

        EnvironmentObjectStruct& environment = level.m_EnvironmentObjects[layer];
        environment.m_UseSkyBox = static_cast<uint8_t>(layer == V_TERRAIN_LAYER_TOP);
        environment.m_SkyID = 0;
        environment.m_Humidity = 40.0f + 10.0f * f;
        environment.m_WindSpeed = 20.0f;
        environment.m_FogOfWarValue = 0.4f;
        environment.m_EnvironmentMapID = 0;
        environment.m_AudioPresetID = layer;
        environment.m_EnvironmentIDList.AddTail(layer + 1);

        // A day of twenty minutes from dawn at a fifth to dusk at four fifths; the key frames stand latest first,
        // as the editor stores them.
        TimeOfDayData& day = level.m_TimeOfDayData[layer];
        day.m_DawnTimeAlpha = 0.2f;
        day.m_DuskTimeAlpha = 0.8f;
        day.m_DayDuration = 1200.0f;
        // The alphas are fractions of the 1200 seconds: dawn comes at 240 and dusk at 960, and
        // play starts at 420 on the first layer and at 540 on the second.
        day.m_InitialDayTimeAlpha = 0.35f + 0.1f * f;
        day.m_TimeOfDayFlag = 1;
        day.m_NoonSunHeightAlpha = 0.9f;
        day.m_Color = V_Color(0xFF303848u);
        day.m_Intensity = 0.8f;
        day.m_PositionVector = V_Vector(32.0f, 16.0f, 100.0f);
        day.m_SecondVector = V_Vector(0.25f, 0.5f, 0.75f + f);
        day.m_ExtraColor1 = V_Color(0xFFC0C8FFu);
        day.m_ExtraValue = 0.6f;
        day.m_ExtraColor2 = V_Color(0x88000000u);
        // Empties the list first, so it ends up with exactly the three key frames below whatever
        // it held before.
        day.m_KeyFrameList.FreeAll();
        day.m_KeyFrameList.AddTail(KeyFrame(0.75f, 0xFFFF8040u, 0.7f, 1));
        day.m_KeyFrameList.AddTail(KeyFrame(0.5f, 0xFFFFFFF0u, 1.0f, 0));
        day.m_KeyFrameList.AddTail(KeyFrame(0.25f, 0xFFFFC080u, 0.6f, 1));
        // Taken from the list after the last insertion, so the stored count cannot disagree with
        // it.
        day.m_NumberOfKeyFrames = day.m_KeyFrameList.GetSize();

        GrassSettingsStruct& grass = level.m_GrassSettings[layer];
        grass.m_UVAnimationID = 1;
        grass.m_Density = 3 + layer;
        grass.m_Height = 0.75f;
        grass.m_Tint = V_Color(0xFF30A030u);
    }
    level.m_NumTimeOfDayDatas = MAX_TERRAIN_LEVELS_PER_MAP;
}

void FillStrings(Level& level)
{
    V_Pool<V_String> names(64, 16);
    for (const char16_t* name : kSampleLevelNames)
        names.Add(Text(name), false);
    level.m_StringTable = names;
    // The string buffer is made from the table, so the table has to be assigned first. Both must
    // be in place before the first call of NameID.
    level.SetStringBuffer(level.m_StringTable);
}

void FillPlayers(Level& level)
{
    // The slots a new level has active (0 the human, 9 the computer) and one more computer player.
    const uint32_t slots[] = {0, 3, 9};
    level.m_NumPlayers = std::size(slots);
    level.m_pPlayerData = NewArray<PlayerData>(level.m_NumPlayers);
    for (uint32_t i = 0; i < level.m_NumPlayers; ++i)
    {
        PlayerData& player = level.m_pPlayerData[i];
        player.m_PlayerIndex = slots[i];
        player.m_Vector = V_Vector(8.0f * static_cast<float>(i + 1), 10.0f, 0.0f);
        player.m_Clan = i % 2;
        player.m_Color = slots[i];
        player.m_Control = slots[i] == 0 ? 0 : 1;
        // The slot number doubles as the player's index, its colour and its own place among the
        // alliances, where it is entered with 0. Slot 0 is the one with control 0; the other two
        // get 1.
        player.m_Alliances[slots[i]] = 0;
        player.m_IsActive = 1;
    }
}

// An object record as the editor stores the item it makes of it: its own group master unless joined, the model's
// default scale as its base scale, and no room, extra identifier or jump link.
ObjectData Object(const Level& level, const char16_t* name, uint32_t placeableType, uint32_t row, uint32_t guid,
                  const V_Vector& position)
{
    ObjectData object;
    object.m_NameID = NameID(level, name);
    object.m_PlaceableType = placeableType;
    object.m_TypeIndex = row;
    object.m_ModelVariant = 1;
    object.m_Position = position;
    object.m_Scale = V_Vector(1.0f, 1.0f, 1.0f);
    object.m_BaseScale = V_Vector(1.0f, 1.0f, 1.0f);
    object.m_HasBaseScale = 1;
    object.m_RotationAngles[2] = 30.0f;
    object.m_Player = 3;
    object.m_IsGroupMaster = 1;
    object.m_GroupMasterGUID = guid;
    // The layer, the 30 degree turn and owner 3 are starting values. Callers overwrite them where
    // an object stands in the crypt, sits on a joint or belongs to someone else.
    object.m_TerrainLayer = V_TERRAIN_LAYER_TOP;
    object.m_GUID = guid;
    object.m_ExtraValue2 = 0;
    object.m_ExtraValue3 = 0;
    return object;
}

void FillObjects(Level& level)
{
    // Has to equal the number of entries assigned below, as the array gets exactly this size.
    level.m_NumObjects = 5;
    level.m_pObjectData = NewArray<ObjectData>(level.m_NumObjects);
    ObjectData* objects = level.m_pObjectData;
    // Used both to raise the knight's position and as the stored offset. The two have to agree, or
    // the knight would move when the editor seats it.
    constexpr float kKnightHeight = 0.5f;
    // The two numbers after the name are a type and a row that ObjectTypes must list: 0 and 0 is
    // the knight, 1 and 0 the keep, and 2 with rows 0, 1 and 2 the tower, the flag and the forest.
    objects[0] = Object(level, u"Knight Captain", 0, 0, 101, OnGround(level, V_TERRAIN_LAYER_TOP, 20.0f, 20.0f,
                                                                       kKnightHeight));
    objects[0].m_Hitpoints = 400;
    objects[0].m_HeightOffset = kKnightHeight;
    objects[0].m_ExtraFlag2 = 1;
    objects[1] = Object(level, u"Old Keep", 1, 0, 102, OnGround(level, V_TERRAIN_LAYER_TOP, 40.0f, 24.0f));
    objects[1].m_Player = 9;
    objects[1].m_Hitpoints = 1500;
    objects[1].m_IsPositionLocked = 1;
    // A tower with a flag at its joint 2; the flag is the group's master.
    const V_Vector tower = OnGround(level, V_TERRAIN_LAYER_TOP, 30.0f, 30.0f);
    objects[2] = Object(level, u"Watchtower", 2, 0, 103, tower);
    objects[3] = Object(level, u"Signal Flag", 2, 1, 104, tower + V_Vector(0.0f, 0.0f, 6.0f));
    for (uint32_t i : {2u, 3u})
    {
        objects[i].m_Player = 0;
        // Object made each of them its own master. Here the tower loses that mark and both carry
        // the flag's GUID, 104.
        objects[i].m_IsGroupMaster = i == 3 ? 1 : 0;
        objects[i].m_GroupMasterGUID = 104;
        // The joint arrays must be allocated before the two lines below write into them. Each
        // object stores the name of its partner, so the link can be followed from both sides.
        objects[i].AllocateJoints(1);
        objects[i].m_JointIndices[0] = 2;
        objects[i].m_ScriptNameIDs[0] = NameID(level, i == 2 ? u"Signal Flag" : u"Watchtower");
    }
    objects[3].m_BaseScale = V_Vector(0.5f, 0.5f, 0.5f);
    objects[3].m_Scale = V_Vector(2.0f, 3.0f, 4.0f);
    objects[3].m_RotationAngles[2] = 0.0f;
    // The components are the sine and cosine of 22.5 degrees, a turn of 45 degrees about the z
    // axis. The angle is set to 0 above, so the turn is held by the quaternion alone.
    objects[3].m_Rotation = V_Quat::FromComponents(0.0f, 0.0f, 0.38268343f, 0.9238795f);
    objects[3].m_HasQuaternion = 1;
    objects[3].m_IsLocked = 1;
    objects[3].m_ExtraFlag1 = 1;
    objects[3].m_ObjectValues[1] = 0xABCD;
    // A grove of the forest event's second variant.
    objects[4] = Object(level, u"Pine Grove", 2, 2, 105, OnGround(level, V_TERRAIN_LAYER_TOP, 12.0f, 44.0f));
    objects[4].m_ModelVariant = 2;
    objects[4].m_BaseScale = V_Vector(0.5f, 0.5f, 0.5f);
    objects[4].m_Player = 0;
    // Tied to the trap's lever (the disarm point 232), which stands where the grove does.
    objects[4].m_ExtraValue1 = 232;
}

void FillEffectsAndDecals(Level& level)
{
    constexpr float kEffectHeight = 0.25f;
    // A room of V_MAX_ULONG means the item stands in no room. The ones with the hall's GUID have
    // to lie on the bottom layer, as the hall does.
    const struct
    {
        const char16_t* name;
        uint32_t effect, layer, guid, room;
        float x, y;
        float scale;
    } effects[] = {
        {u"Camp Fire", 0, V_TERRAIN_LAYER_TOP, 110, V_MAX_ULONG, 22.0f, 18.0f, 1.5f},
        {u"Cave Sparks", 2, V_TERRAIN_LAYER_BOTTOM, 111, kCryptHallGUID, 28.0f, 31.0f, 0.5f},
    };
    level.m_NumEffects = std::size(effects);
    level.m_pEffectData = NewArray<EffectData>(level.m_NumEffects);
    for (uint32_t i = 0; i < level.m_NumEffects; ++i)
    {
        EffectData& effect = level.m_pEffectData[i];
        effect.m_NameID = NameID(level, effects[i].name);
        // The same height goes into the position and into m_HeightOffset below, for the reason
        // given at OnGround.
        effect.m_Position = OnGround(level, effects[i].layer, effects[i].x, effects[i].y, kEffectHeight);
        effect.m_Scale = V_Vector(effects[i].scale, effects[i].scale, effects[i].scale);
        effect.m_RotationAngles[2] = 15.0f * static_cast<float>(i + 1);
        effect.m_EffectDataID = effects[i].effect;
        effect.m_EffectValues[0] = i == 0 ? 1 : V_MAX_ULONG;
        effect.m_EffectValues[1] = 5 * i;
        effect.m_EffectValues[2] = 6 + i;
        effect.m_HeightOffset = kEffectHeight;
        effect.m_IsLocked = static_cast<uint8_t>(i);
        effect.m_TerrainLayer = effects[i].layer;
        effect.m_GUID = effects[i].guid;
        effect.m_RoomGUID = effects[i].room;
    }

    const struct
    {
        const char16_t* name;
        uint32_t row, layer, guid, room;
        float x, y;
    } decals[] = {
        {u"Campfire Scorch", 0, V_TERRAIN_LAYER_TOP, 112, V_MAX_ULONG, 22.0f, 18.0f},
        {u"Cave Shadow", 1, V_TERRAIN_LAYER_BOTTOM, 113, kCryptHallGUID, 31.0f, 28.0f},
    };
    level.m_NumDecals = std::size(decals);
    level.m_pDecalData = NewArray<DecalData>(level.m_NumDecals);
    for (uint32_t i = 0; i < level.m_NumDecals; ++i)
    {
        DecalData& decal = level.m_pDecalData[i];
        decal.m_TypeIndex = decals[i].row;
        decal.m_NameID = NameID(level, decals[i].name);
        // A decal has no height offset, so it lies directly on the ground. The scorch shares x and
        // y with the camp fire above, so the two need moving together.
        decal.m_Position = OnGround(level, decals[i].layer, decals[i].x, decals[i].y);
        decal.m_Scale = V_Vector(2.0f, 1.5f, 1.0f);
        decal.m_RotationAngles[2] = 45.0f;
        decal.m_DecalValue = 7 + i;
        decal.m_Opacity = 0.75f;
        decal.m_Priority = 4;
        decal.m_DecalFlag = static_cast<uint8_t>(i);
        decal.m_TerrainLayer = decals[i].layer;
        decal.m_GUID = decals[i].guid;
        decal.m_RoomGUID = decals[i].room;
    }
}

void FillMarkersSoundsAndLights(Level& level)
{
    // A rally point (no properties), a script waypoint (two) and a creature spawn (six, of which a record keeps
    // five), grouped by type as the editor stores them.
    const struct
    {
        const char16_t* name;
        uint32_t type, properties, layer, guid;
        V_Vector position;
    } markers[] = {
        {u"Rally North", 0, 0, V_TERRAIN_LAYER_TOP, 120, V_Vector(32.0f, 56.0f, 1.0f)},
        {u"Waypoint A", 1, 2, V_TERRAIN_LAYER_TOP, 121, V_Vector(16.0f, 32.0f, 2.0f)},
        {u"Wolf Den", 3, 5, V_TERRAIN_LAYER_BOTTOM, 122, V_Vector(48.0f, 8.0f, -38.0f)},
    };
    level.m_NumMarkers = std::size(markers);
    level.m_pMarkerDataVersion2 = NewArray<MarkerData>(level.m_NumMarkers);
    for (uint32_t i = 0; i < level.m_NumMarkers; ++i)
    {
        MarkerData& marker = level.m_pMarkerDataVersion2[i];
        marker.m_TypeIndex = markers[i].type;
        marker.m_NameID = NameID(level, markers[i].name);
        marker.m_Position = markers[i].position;
        marker.m_NumProperties = markers[i].properties;
        marker.m_TerrainLayer = markers[i].layer;
        marker.m_GUID = markers[i].guid;
        // The first value names marker and property, the second holds the bits of a float: the
        // waypoint, at index 1, stores 20 with 0.5 and 21 with 1.0. The table's property counts
        // must fit into the record's m_Properties.
        for (uint32_t p = 0; p < marker.m_NumProperties; ++p)
        {
            marker.m_Properties[p].m_PropertyIndex = p;
            marker.m_Properties[p].m_PropertyValue[0] = 10 * (i + 1) + p;
            marker.m_Properties[p].m_PropertyValue[1] = std::bit_cast<uint32_t>(0.5f * static_cast<float>(p + 1));
        }
    }

    // A waterfall heard along two nodes on the pond's north shore and a drip in the crypt's hall. Each node stands
    // its own height over the ground, the sound where its first node stands.
    const struct
    {
        const char16_t* name;
        uint32_t layer, guid, room, nodes;
        float x, y, height;
        uint8_t overridesGameVolume;
    } sounds[] = {
        {u"Waterfall Roar", V_TERRAIN_LAYER_TOP, 130, V_MAX_ULONG, 2, 24.0f, 48.0f, 1.5f, 1},
        {u"Crypt Drip", V_TERRAIN_LAYER_BOTTOM, 136, kCryptHallGUID, 1, kCryptHallPosition.x, kCryptHallPosition.y,
         0.5f, 0},
    };
    level.m_NumSounds = std::size(sounds);
    level.m_pSoundData = NewArray<SoundData>(level.m_NumSounds);
    for (uint32_t s = 0; s < level.m_NumSounds; ++s)
    {
        SoundData& sound = level.m_pSoundData[s];
        sound.m_NameID = NameID(level, sounds[s].name);
        // The repeating clicks: a placed sound must go on playing, and the editor says so of one that ends.
        sound.m_SoundEventIndex = 2;
        // Gives 0.7 for the waterfall and 0.5 for the drip; with this formula a fourth sound would
        // be down to 0.1.
        sound.m_Volume = 0.7f - 0.2f * static_cast<float>(s);
        sound.m_SoundValue1 = 4.0f;
        sound.m_SoundValue2 = 20.0f;
        sound.m_HeightOffset = sounds[s].height;
        sound.m_TerrainLayer = sounds[s].layer;
        sound.m_GUID = sounds[s].guid;
        sound.m_RoomGUID = sounds[s].room;
        sound.m_NumSoundNodes = sounds[s].nodes;
        sound.m_pSoundNodes = NewArray<SoundNodeData>(sound.m_NumSoundNodes);
        for (uint32_t n = 0; n < sound.m_NumSoundNodes; ++n)
        {
            const float height = sounds[s].height + 0.25f * static_cast<float>(n);
            // The waterfall's nodes stand at x = 24 and x = 28, raised 1.5 and 1.75 over the
            // ground below each of them, so they follow the terrain separately.
            sound.m_pSoundNodes[n].m_Position =
                OnGround(level, sounds[s].layer, sounds[s].x + 4.0f * static_cast<float>(n), sounds[s].y, height);
            // Nodes take the GUIDs right after their sound's: 131 and 132 for the waterfall, 137
            // for the drip. These must stay free, which is why the torches use 135 and 138;
            // another node on the drip would collide with the second torch.
            sound.m_pSoundNodes[n].m_GUID = sounds[s].guid + 1 + n;
            // A node's word is its height offset.
            sound.m_pSoundNodes[n].m_NodeFlag = std::bit_cast<uint32_t>(height);
        }
        sound.m_SoundFlag = sounds[s].overridesGameVolume;
    }

    // A torch beside the camp fire, off its scorch, and one in the crypt's hall; bright enough that the ground
    // around them shows their light under the level's sun.
    constexpr float kTorchHeight = 2.0f;
    const struct
    {
        const char16_t* name;
        uint32_t layer, guid, room;
        float x, y;
    } lights[] = {
        {u"Torch Glow", V_TERRAIN_LAYER_TOP, 135, V_MAX_ULONG, 26.0f, 22.0f},
        {u"Crypt Torch", V_TERRAIN_LAYER_BOTTOM, 138, kCryptHallGUID, kCryptHallPosition.x,
         kCryptHallPosition.y + 2.0f},
    };
    level.m_NumLights = std::size(lights);
    level.m_pLightData = NewArray<LightData>(level.m_NumLights);
    for (uint32_t l = 0; l < level.m_NumLights; ++l)
    {
        LightData& light = level.m_pLightData[l];
        light.m_Position = OnGround(level, lights[l].layer, lights[l].x, lights[l].y, kTorchHeight);
        light.m_NameID = NameID(level, lights[l].name);
        light.m_HeightOffset = kTorchHeight;
        // Latest first, as the editor stores a light's key frames.
        for (float time : {0.6f, 0.1f})
        {
            // The time sets the rest of the key: 0.6 gives intensity 1.8 and radius 6.6, and 0.1
            // gives 1.3 and 6.1, each with its own colour.
            LightKeyFrameData key;
            key.m_Time = time;
            key.m_Color = V_Color(time > 0.5f ? 0xFFFF9020u : 0xFFFFC060u);
            key.m_Intensity = time + 1.2f;
            key.m_Radius = 6.0f + time;
            key.m_LinearAttenuation = 0.5f;
            key.m_KeyFrameFlag = 3;
            light.m_KeyFrameList.AddTail(key);
        }
        light.m_NumKeyFrames = light.m_KeyFrameList.GetSize();
        light.m_TerrainLayer = lights[l].layer;
        light.m_GUID = lights[l].guid;
        light.m_RoomGUID = lights[l].room;
        light.m_LightFlag = static_cast<uint8_t>(l == 0);
    }
}

void FillLakes(Level& level)
{
    level.m_NumLakeStructs = 1;
    level.m_pLakeData = NewArray<LakeData>(1);
    LakeData& lake = level.m_pLakeData[0];
    // Must be the ID that MakeLayer wrote into the pond's vertex flags, since that is what ties
    // these settings to the ground.
    lake.m_LakeID = kPondLakeID;
    lake.m_LakeValue = V_TERRAIN_LAYER_TOP;
    lake.m_Name = u"Still Pond";
    lake.m_LakeFloat = SampleEditorLevel::kPondWaterLevel;
    lake.m_SurfaceAnimationID = 0;
    lake.m_BumpAnimationID = 0;
    // Blue enough to stay blue under the sample sun's warm light.
    lake.m_Color = V_Color(0xC04080FFu);
    lake.m_Angle = 45.0f;
    lake.m_Fraction = 0.4f;
    lake.m_LakeFloat2 = 1.5f;
    lake.m_LakeFlag = 1;
    // The record keeps its values as plain 32-bit words, so floats go in by their bits and a cast
    // to an integer would lose them. The order of the entries is their meaning.
    const uint32_t values[NUM_LAKE_VALUES] = {0xFFFFFFFFu,
                                              0xFF26805Fu,
                                              std::bit_cast<uint32_t>(0.5f),
                                              std::bit_cast<uint32_t>(4.0f),
                                              0xFF406080u,
                                              0xFF102030u,
                                              std::bit_cast<uint32_t>(1.0f),
                                              std::bit_cast<uint32_t>(6.0f),
                                              0,
                                              3,
                                              4};
    std::copy(std::begin(values), std::end(values), lake.m_LakeValues);
    level.m_LakeSectionValue = 5;
}

void FillCameras(Level& level)
{
    level.m_NumCamWayPts = 1;
    level.m_pCamWayPtData = NewArray<CamWayPtData>(1);
    level.m_pCamWayPtData[0].m_NameID = NameID(level, u"Overlook");
    level.m_pCamWayPtData[0].m_Vector = V_Vector(0.0f, 1.0f, -0.5f);
    level.m_pCamWayPtData[0].m_Position = V_Vector(32.0f, 4.0f, 30.0f);

    level.m_NumCameraPaths = 1;
    level.m_pCameraPathData = NewArray<CameraPathData>(1);
    CameraPathData& path = level.m_pCameraPathData[0];
    path.m_NameID = NameID(level, u"Valley Tour");
    path.m_UseArcLength = 1;
    path.m_SplineType = V_SPLINE_TYPE_KOCHANEK_BARTELS;
    path.m_TotalTime = 8000;
    path.m_PathFlags[0] = 1;
    path.m_PathFlags[1] = 0;
    path.m_PathValues[0] = 0xFFFF0000u;
    path.m_PathValues[1] = 0xFF00FF00u;
    path.m_FurtherValue = 12;
    const struct
    {
        const char16_t* name;
        V_Vector eye, target;
    } nodes[] = {
        {u"Tour Start", V_Vector(8.0f, 8.0f, 20.0f), V_Vector(32.0f, 32.0f, 0.0f)},
        {u"Tour End", V_Vector(56.0f, 16.0f, 24.0f), V_Vector(30.0f, 44.0f, 0.0f)},
    };
    for (const auto& stored : nodes)
    {
        CameraPathNodeData node;
        node.m_NameID = NameID(level, stored.name);
        node.m_Eye = stored.eye;
        node.m_Target = stored.target;
        node.m_Roll = 0.1f;
        node.m_EyeTension = 0.25f;
        node.m_TargetBias = -0.5f;
        node.m_FurtherValue = std::bit_cast<uint32_t>(2.5f); // the node's radius
        // The node and the control points of the two splines are added in the same round, so node
        // n belongs to control point n in both. Adding to one of the three alone would break that.
        path.m_NodeList.AddTail(node);
        path.m_EyeSpline.AddControlPoint(stored.eye);
        path.m_TargetSpline.AddControlPoint(stored.target);
    }

    level.m_NumCameraScenes = 1;
    level.m_pCameraSceneData = NewArray<CameraSceneData>(1);
    level.m_pCameraSceneData[0].m_SceneID = 12;
    level.m_pCameraSceneData[0].m_NameID = NameID(level, u"Intro Scene");

    // Per layer a mesh of the heights the camera keeps above the ground, at every second vertex.
    for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
    {
        const V_Terrain& terrain = *level.GetTerrain(layer);
        // Halving and adding 1 includes the last vertex when the count is odd: 65 vertices give 33
        // samples, the last at vertex 64. With an even count the last sample would fall outside
        // the terrain.
        const uint32_t across = terrain.GetNumVertsAcross() / 2 + 1;
        const uint32_t deep = terrain.GetNumVertsDeep() / 2 + 1;
        float* pHeights = NewArray<float>(across * deep);
        for (uint32_t j = 0; j < deep; ++j)
            for (uint32_t i = 0; i < across; ++i)
                pHeights[j * across + i] = terrain.GetVertexHeight(2 * i, 2 * j) + 4.0f;
        level.SetCameraMeshData(layer, terrain.GetWorldWidth(), terrain.GetWorldDepth(), terrain.GetNumVertsAcross(),
                                terrain.GetNumVertsDeep(), pHeights);
    }

    // Two boundaries a layer, the first of each the layer's default.
    const struct
    {
        const char16_t* name;
        uint32_t layer;
        uint8_t isDefault;
        float left, right, top, bottom;
    } boundaries[] = {
        {u"North Edge", V_TERRAIN_LAYER_TOP, 1, 4.0f, 5.0f, 6.0f, 7.0f},
        {u"Inner Ring", V_TERRAIN_LAYER_TOP, 0, 10.0f, 11.0f, 12.0f, 13.0f},
        {u"Cavern Edge", V_TERRAIN_LAYER_BOTTOM, 1, 2.0f, 3.0f, 1.0f, 8.0f},
        {u"Deep Ring", V_TERRAIN_LAYER_BOTTOM, 0, 14.0f, 9.0f, 16.0f, 15.0f},
    };
    level.m_NumCameraBoundaries = std::size(boundaries);
    level.m_pCameraBoundaryData = NewArray<CameraBoundaryData>(level.m_NumCameraBoundaries);
    for (uint32_t b = 0; b < level.m_NumCameraBoundaries; ++b)
    {
        CameraBoundaryData& boundary = level.m_pCameraBoundaryData[b];
        boundary.m_TerrainLayer = boundaries[b].layer;
        boundary.m_IsDefault = boundaries[b].isDefault;
        boundary.m_NameID = NameID(level, boundaries[b].name);
        // Stored by named index, so the order of the columns in the table above does not depend on
        // the order of the record's rectangle.
        boundary.m_CameraRect[CAMERA_RECT_LEFT] = boundaries[b].left;
        boundary.m_CameraRect[CAMERA_RECT_RIGHT] = boundaries[b].right;
        boundary.m_CameraRect[CAMERA_RECT_TOP] = boundaries[b].top;
        boundary.m_CameraRect[CAMERA_RECT_BOTTOM] = boundaries[b].bottom;
        // The factor b + 5 gives each boundary its own picture: for the second one, pixel 128 is
        // 768 + 1 = 769, stored as 1.
        for (uint32_t i = 0; i < CAMERA_BOUNDARY_IMAGE_SIZE; ++i)
            boundary.m_MiniMapImage[i] = static_cast<uint8_t>(i * (b + 5) + i / 128);
    }
}

// The kinds whose edit modes are still to come.
void FillMarkup(Level& level)
{
    level.m_NumSlopeNodeSets = 1;
    level.m_pSlopeNodeSetData = NewArray<SlopeNodeSetData>(1);
    SlopeNodeSetData& slope = level.m_pSlopeNodeSetData[0];
    slope.m_NameID = NameID(level, u"Ridge Slope");
    // One more than the two nodes added below; raise it when nodes are added.
    slope.m_UniqueIDForNextNode = 3;
    slope.m_TerrainLayer = V_TERRAIN_LAYER_TOP;
    for (uint32_t n = 0; n < 2; ++n)
    {
        SlopeNodeData node;
        node.m_NameID = NameID(level, n == 0 ? u"Ridge Foot" : u"Ridge Top");
        node.m_SlopeWidth = 3.0f;
        node.m_SlopeAngle = 0.3f;
        node.m_Position = V_Vector(50.0f, 40.0f + 6.0f * static_cast<float>(n), 0.0f);
        node.m_GUID = 201 + n;
        slope.m_NodeList.AddTail(node);
    }

    level.m_NumUnitMovementPaths = 1;
    level.m_pUnitMovementPathData = NewArray<UnitMovementPathData>(1);
    UnitMovementPathData& route = level.m_pUnitMovementPathData[0];
    route.m_NameID = NameID(level, u"Patrol Route");
    for (uint32_t n = 0; n < 2; ++n)
    {
        UnitPathNodeData node;
        node.m_NameID = NameID(level, n == 0 ? u"Route Gate" : u"Route Bridge");
        node.m_Position = V_Vector(10.0f + 30.0f * static_cast<float>(n), 50.0f, 0.0f);
        node.m_Tension = 0.5f;
        route.m_NodeList.AddTail(node);
        // List and spline grow together, so each node has its control point at the same index.
        route.m_PositionSpline.AddControlPoint(node.m_Position);
    }
    // m_TotalTime is not set here, so the spline takes over the record's own default and the two
    // agree.
    route.m_PositionSpline.SetTotalTime(route.m_TotalTime);
    route.m_Color = 0xFF00FFFFu;
    // The units slow down towards the bridge.
    for (const V_Vector& point : {V_Vector(0.0f, 0.0f, 0.0f), V_Vector(0.5f, 0.7f, 0.0f), V_Vector(1.0f, 1.0f, 0.0f)})
        route.m_VelocitySpline.AddControlPoint(point);
    // Comes after the last point, since tangents depend on the neighbouring points.
    route.m_VelocitySpline.ComputeTangents(true);

    level.m_NumTransLevelCylinders = 2;
    level.m_pTransLevelCylinderData = NewArray<TransLevelCylinderData>(2);
    for (uint32_t c = 0; c < 2; ++c)
    {
        TransLevelCylinderData& cylinder = level.m_pTransLevelCylinderData[c];
        // The first cylinder stands at x = 6 and height 0, on the top layer's base; the second at
        // x = 56 and -40, the base of the bottom layer.
        cylinder.m_Position = V_Vector(6.0f + 50.0f * static_cast<float>(c), 6.0f, -40.0f * static_cast<float>(c));
        cylinder.m_Radius = 1.5f;
        cylinder.m_Height = 3.0f;
        cylinder.m_CylinderFlag = static_cast<uint8_t>(c);
        cylinder.m_CylinderID = 4 + c;
    }

    level.m_NumNexusGrids = 1;
    level.m_pNexusGridData = NewArray<NexusGridData>(1);
    NexusGridData& grid = level.m_pNexusGridData[0];
    grid.m_NameID = NameID(level, u"Market Grid");
    grid.m_GUID = 210;
    // The object inside the grid is a record in its own right and has its own GUID, 211, beside
    // the grid's 210.
    grid.m_Object = Object(level, u"Market Stall", 2, 0, 211, V_Vector(44.0f, 48.0f, 0.0f));
    grid.m_GridType = 1;
}

void FillDungeonsTrapsAndSpawns(Level& level)
{
    level.m_NumDungeons = 1;
    level.m_pDungeonData = NewArray<DungeonData>(1);
    DungeonData& dungeon = level.m_pDungeonData[0];
    dungeon.m_GUID = 220;
    dungeon.m_NameID = NameID(level, u"Lost Crypt");
    dungeon.m_NumRooms = 1;
    dungeon.m_pRooms = NewArray<DungeonRoomData>(1);
    DungeonRoomData& room = dungeon.m_pRooms[0];
    // The GUID that the cave's effect, decal, sound and light store as their room. Without this
    // room those links would lead nowhere.
    room.m_GUID = kCryptHallGUID;
    room.m_NameID = NameID(level, u"Crypt Hall");
    room.m_TerrainLayer = V_TERRAIN_LAYER_BOTTOM;
    room.m_Position = kCryptHallPosition;
    room.m_Scale = V_Vector(1.0f, 1.0f, 1.0f);
    // The ruined hall: its object is the variant's Crypt Room row, whose model carries the doorway joints.
    room.m_RoomValues[0] = kRuinedHallVariant;
    room.m_Object = Object(level, u"Crypt Pillar", 2, kCryptRoomObjectRow, 222, room.m_Position);
    // Object starts with the top layer and a turn of 30 degrees. Both are reset, since the hall
    // lies below and the doorway offset holds for an unturned hall.
    room.m_Object.m_TerrainLayer = V_TERRAIN_LAYER_BOTTOM;
    room.m_Object.m_RotationAngles[2] = 0.0f;
    // One free doorway, the east one, closed by the ruined style's wall piece standing on the joint.
    room.m_NumCaps = 1;
    room.m_pCaps = NewArray<DungeonCapData>(1);
    DungeonCapData& cap = room.m_pCaps[0];
    cap.m_GUID = 223;
    cap.m_NameID = NameID(level, u"Crypt Door");
    cap.m_TerrainLayer = V_TERRAIN_LAYER_BOTTOM;
    // Works out to (32, 30, -39.5). The cap's object takes the same point, so the wall piece and
    // its cap record cannot come apart.
    cap.m_Position = kCryptHallPosition + kEastDoorwayOffset;
    cap.m_Scale = V_Vector(1.0f, 1.0f, 1.0f);
    // The slots are known by position: the variant, then after one slot without a value the
    // doorway joint, the row of the cap and its state.
    cap.m_CapValues[0] = kRuinedHallVariant;
    cap.m_CapValues[1] = V_MAX_ULONG;
    cap.m_CapValues[2] = kEastDoorwayJoint;
    cap.m_CapValues[3] = kRuinWallCapRow;
    cap.m_CapValues[4] = kClosedCap;
    cap.m_HasObject = 1;
    cap.m_Object = Object(level, u"Crypt Lintel", 2, kCryptWallObjectRow, 224, cap.m_Position);
    cap.m_Object.m_TerrainLayer = V_TERRAIN_LAYER_BOTTOM;
    cap.m_Object.m_RotationAngles[2] = 0.0f;

    // Makes a trap point on the top layer with common sizes; the mode differs with the list it
    // goes into: 0 for the trigger, 2 for the lever and 3 for the blades.
    const auto point = [&level](const char16_t* name, uint32_t guid, const V_Vector& position, uint32_t mode)
    {
        TrapPointData p;
        p.m_GUID = guid;
        p.m_NameID = NameID(level, name);
        p.m_Position = position;
        p.m_TerrainLayer = V_TERRAIN_LAYER_TOP;
        p.m_FunctionMode = mode;
        p.m_Radius = 2.0f;
        // Sizes inside the range the editor keeps them in.
        p.m_Width = 4.0f;
        p.m_Length = 6.0f;
        return p;
    };
    level.m_NumTraps = 1;
    level.m_pTrapData = NewArray<TrapData>(1);
    TrapData& trap = level.m_pTrapData[0];
    trap.m_GUID = 230;
    trap.m_NameID = NameID(level, u"Spike Pit");
    trap.m_TypeIndex = 0;
    trap.m_TriggerPoints.AddTail(point(u"Pit Edge", 231, V_Vector(14.0f, 14.0f, 0.0f), 0));
    TrapPointData lever = point(u"Pit Lever", 232, V_Vector(12.0f, 44.0f, 0.0f), 2);
    // Set before the point is added, because the list keeps its own copy of the local. The
    // position has the x and y of the grove, object 105, to which the lever is tied.
    lever.m_EditorObjectGUID = 105;
    trap.m_DisarmPoints.AddTail(lever);
    trap.m_EffectPoints.AddTail(point(u"Pit Blades", 233, V_Vector(14.0f, 13.0f, 0.0f), 3));
    trap.m_Charges = 3;
    trap.m_PhysicalDamage = 25.0f;
    trap.m_Player = 9;

    level.m_NumMonsterSpawns = 1;
    level.m_pMonsterSpawnData = NewArray<MonsterSpawnData>(1);
    MonsterSpawnData& spawn = level.m_pMonsterSpawnData[0];
    spawn.m_GUID = 240;
    spawn.m_NameID = NameID(level, u"Wolf Pack");
    spawn.m_SpawnFlag = 1;
    spawn.m_Charges = 2;
    SpawnPointData trigger;
    trigger.m_GUID = 241;
    trigger.m_ParentGUID = spawn.m_GUID;
    trigger.m_NameID = NameID(level, u"Den Mouth");
    trigger.m_TerrainLayer = V_TERRAIN_LAYER_BOTTOM;
    trigger.m_Position = V_Vector(46.0f, 10.0f, -40.0f);
    trigger.m_Radius = 5.0f;
    spawn.m_Triggers.AddTail(trigger);
    // The spawn is put together from the inside out: the entry and the guard go into the group,
    // and the finished group goes into the spawn. The lists outlive these locals and hold copies,
    // so a change made after AddTail would be lost.
    MonsterSpawnSubData group;
    group.m_GUID = 242;
    group.m_SpawnGUID = spawn.m_GUID;
    group.m_NameID = NameID(level, u"Pack Leaders");
    group.m_IsTethered = 1;
    SpawnEntryData entry;
    entry.m_GUID = 243;
    // Children point back at their parents by GUID: the trigger and the group at the spawn, 240,
    // the entry and the guard at the group, 242.
    entry.m_GroupGUID = group.m_GUID;
    entry.m_NameID = NameID(level, u"Alpha Wolf");
    entry.m_TerrainLayer = V_TERRAIN_LAYER_BOTTOM;
    entry.m_Position = V_Vector(48.0f, 9.0f, -40.0f);
    entry.m_Scale = V_Vector(1.0f, 1.0f, 1.0f);
    entry.m_Player = 9;
    entry.m_UnitType = 0;
    group.m_SpawnPoints.AddTail(entry);
    // The copy passes on the layer, position and radius. Its GUID, parent and name have to be
    // replaced, or two points would carry the same identity.
    SpawnPointData guard = trigger;
    guard.m_GUID = 244;
    guard.m_ParentGUID = group.m_GUID;
    guard.m_NameID = NameID(level, u"Den Guard");
    group.m_GuardPoints.AddTail(guard);
    spawn.m_Groups.AddTail(group);
}
// Passability and regions of both layers for the sample PathingCategories rows, the pond too deep for the large.
float PondDepth(float x, float y)
{
    // Covers the pond's inner vertices, limits included. The ring of shore that MakeLayer lowers
    // to -0.5 lies outside and counts as dry.
    const bool inPond = x >= static_cast<float>(kPondMinX) && x <= static_cast<float>(kPondMaxX) &&
                        y >= static_cast<float>(kPondMinY) && y <= static_cast<float>(kPondMaxY);
    return inPond ? 2.0f : 0.0f;
}

void FillPathData(Level& level)
{
    const PathingCategory categories[] = {
        {Text(u"PATHING_CATEGORY_GROUND"), 0, 1.5f, 45.0f, true, 64, true},
        {Text(u"PATHING_CATEGORY_LARGE"), 1, 0.5f, 30.0f, false, 0, true},
    };
    // Both layers need their path data before the passability maps are built, and the regions are
    // built last, after the maps.
    for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
        level.CreatePathData(layer, categories, std::size(categories));
    level.BuildAllPassabilityMaps(PondDepth, false);
    level.BuildRegions(PondDepth, 0);
}
} // namespace

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. The first two values of an entry are the type and the row that object records use, which
// ties this list to the numbers passed to Object. Rows may have gaps, as 6, 308 and 578 show, so
// an entry's place in the list is not its row.
const std::vector<SampleEditorLevel::ObjectType>& SampleEditorLevel::ObjectTypes()
{
    static const std::vector<ObjectType> types = {
        {0, 0, u"Sample Knight", u"UNIT_SAMPLE_KNIGHT", SampleModelArchives::kBannerModelID, V_MAX_ULONG, 1, true, 500},
        {1, 0, u"Sample Keep", u"BUILDING_SAMPLE_KEEP", SampleModelArchives::kBannerModelID, V_MAX_ULONG, 0, false, 2000},
        {2, 0, u"Sample Tower", u"OBJECT_SAMPLE_TOWER", SampleModelArchives::kBannerModelID, V_MAX_ULONG, V_MAX_ULONG, false, 0},
        {2, 1, u"Sample Flag", u"OBJECT_SAMPLE_FLAG", 1, V_MAX_ULONG, V_MAX_ULONG, false, 0, true},
        {2, 2, u"Sample Forest", u"OBJECT_SAMPLE_FOREST", V_MAX_ULONG, 0, V_MAX_ULONG, false, 0},
        {2, 3, u"Crypt Room", u"OBJECT_CRYPT_ROOM", SampleModelArchives::kDungeonRoomModelID, V_MAX_ULONG, V_MAX_ULONG, false, 0},
        {2, 4, u"Crypt Wall", u"OBJECT_CRYPT_WALL", SampleModelArchives::kDungeonWallModelID, V_MAX_ULONG, V_MAX_ULONG, false, 0},
        {2, 5, u"Crypt Arch", u"OBJECT_CRYPT_ARCH", SampleModelArchives::kDungeonArchModelID, V_MAX_ULONG, V_MAX_ULONG, false, 0},
        {2, 6, u"Cloud Stone", u"OBJECT_CLOUD_STONE", SampleModelArchives::kCloudStoneModelID, V_MAX_ULONG, V_MAX_ULONG, false, 0, false, true},
        // The town grids' objects: the Markers mode makes its grids and its placement preview of these rows.
        {2, 308, u"Town Grid", u"OBJECT_TOWN_GRID", SampleModelArchives::kBannerModelID, V_MAX_ULONG, V_MAX_ULONG, false, 0},
        {2, 578, u"Expansion Town Grid", u"OBJECT_EXPANSION_TOWN_GRID", SampleModelArchives::kBannerModelID, V_MAX_ULONG, V_MAX_ULONG, false, 0},
    };
    return types;
}

bool SampleEditorLevel::Build(Level& level, V_ArkHandle hTerrainSetsArchive)
{
    // If a layer fails, nothing else is filled in and the level is left incomplete; the caller
    // should not save it.
    for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
        if (!MakeLayer(level, layer, hTerrainSetsArchive))
            return false;
    FillPathData(level);
    FillHeader(level);
    FillEnvironment(level);
    // Has to stay ahead of every step that calls NameID, the first of which is FillObjects. The
    // three steps before it store no indices into the table.
    FillStrings(level);
    FillPlayers(level);
    FillObjects(level);
    FillEffectsAndDecals(level);
    FillMarkersSoundsAndLights(level);
    FillLakes(level);
    FillCameras(level);
    FillMarkup(level);
    FillDungeonsTrapsAndSpawns(level);
    return true;
}
