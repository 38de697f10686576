#pragma once
// The sample level of the data set (Levels\Sample.hvm): two layers of ground made from the sample terrain sets, and
// records of every kind a level file holds, each naming rows the sample tables hold and with values the editor
// keeps as they are, so that opening and saving the level in the editor gives it back. Of the Units, Buildings and
// Objects tables only Buildings is in the data set yet: the object records name the type rows ObjectTypes
// describes.

#include "game/Level.h"

#include "V_Standard/files/V_File.h"

#include <cstdint>
#include <string>
#include <vector>

class SampleEditorLevel
{
public:
    static constexpr const char16_t* kPath = u"Levels\\Sample.hvm";
    static constexpr float kSize = 64.0f;
    // The TerrainSets rows of the two layers.
    static constexpr uint32_t kTerrainSetRows[MAX_TERRAIN_LEVELS_PER_MAP] = {0, 1};
    // The pond of the top layer: lake 3, its interior vertices in these columns and rows (a vertex a unit), its
    // water 1 below the layer's origin and its shore one vertex round it.
    static constexpr uint32_t kPondLakeID = 3;
    static constexpr uint32_t kPondMinX = 20, kPondMaxX = 28, kPondMinY = 40, kPondMaxY = 46;
    static constexpr float kPondWaterLevel = -1.0f;
    // The value every GUID of the level is below, and the level's counter.
    static constexpr uint32_t kLastUniqueID = 1000;

    // A row of the Units, Buildings or Objects table as the object records expect it.
    struct ObjectType
    {
        uint32_t placeableType;
        uint32_t row;
        const char16_t* name;
        const char16_t* enumName;
        uint32_t modelID;      // a Models row, or -1 for a model event
        uint32_t modelEventID; // a ModelEvents row, or -1
        uint32_t decalRow;     // the ground decal's Decals row, or -1
        bool castsShadows;
        uint32_t maxHealth; // 0: the type has no health
        bool joinable = false; // hangs at the joints of placed objects
        bool showsClouds = false; // its model shows the clouds of the ground (objects only)
    };
    static const std::vector<ObjectType>& ObjectTypes();

    // Fills the level: its two terrains (made in the running terrain and hyper-terrain managers from the terrain
    // sets of the archive), the header, environments, day cycles and grass, the string table and every storage
    // array. False when a terrain set or a terrain cannot be made.
    static bool Build(Level& level, V_ArkHandle hTerrainSetsArchive);
};
