#pragma once
// The model files of the sample data set: the Meshes archive holds a static box (entry 0), a skinned column (entry
// 1) and a walkable deck (entry 2), the Skeletons archive the column's skeleton (entry 0), the Weights archive its
// weights (entry 0). The Models archive holds the definitions of the Models table's rows at their IDs: three models
// of the static class whose one box (layer 0) stands half a unit each way around (0, 0, 1) and that show the static
// box mesh (the oak and the rock of the forest's model event, 0 and 1, and the banner, 2), a fourth that carries
// the deck (3), a dungeon room on the deck with three flagged doorway joints facing out of it (4), a wall (5) and an
// arch (6) piece showing the box on a flagged attach joint, a stone (7) showing the box in a material of its own
// whose second stage takes the ground's clouds, the camp fire's embers (8, a bare model of the static class), then
// the editor's marker models (bare models of the static class with one looping state) at 80 (slope nodes), 1478,
// 1480 and 1481.
// The Skeletons archive holds the room's (entry 1) and the pieces' (entry 2) skeletons.

class ArkWriter;

class SampleModelArchives
{
public:
    static constexpr unsigned kBoxMeshID = 0;
    static constexpr unsigned kColumnMeshID = 1;
    static constexpr unsigned kDeckMeshID = 2;
    static constexpr unsigned kColumnSkeletonID = 0;
    static constexpr unsigned kColumnWeightsID = 0;
    static constexpr unsigned kBannerModelID = 2;
    static constexpr unsigned kDeckModelID = 3;
    static constexpr unsigned kDungeonRoomModelID = 4;
    static constexpr unsigned kDungeonWallModelID = 5;
    static constexpr unsigned kDungeonArchModelID = 6;
    static constexpr unsigned kCloudStoneModelID = 7;
    // The Materials archive's entry of the stone's material.
    static constexpr unsigned kObjectCloudsMaterialID = 2;
    static constexpr unsigned kEmberModelID = 8;
    static constexpr unsigned kDungeonRoomSkeletonID = 1;
    static constexpr unsigned kDungeonCapSkeletonID = 2;
    static constexpr unsigned kSlopeNodeModelID = 80;
    static constexpr unsigned kLightMarkerModelID = 1478;
    static constexpr unsigned kGameplayMarkerModelID = 1480;
    static constexpr unsigned kSoundMarkerModelID = 1481;

    static void AddModels(ArkWriter& writer);
    static void AddMeshes(ArkWriter& writer);
    static void AddSkeletons(ArkWriter& writer);
    static void AddWeights(ArkWriter& writer);

private:
    static void AddMarkerModels(ArkWriter& writer);
};
