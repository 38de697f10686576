#pragma once
// The small models of the sample data set, tests and fuzz seeds: a static box, a skinned, animated column of two
// joints that bends in its "bend" animation, a flat deck units walk on, and the skeletons of a dungeon room and
// its cap pieces. Each file is returned as the bytes of
// its format.

#include <cstdint>
#include <vector>

namespace SampleModels
{
// A unit box of 8 positions, 24 vertices (a normal per face) and one texture-coordinate set of 2 floats.
std::vector<uint8_t> StaticBoxMesh();
// A column of 8 positions round two joints: flag "skinned", the positions' weights split between the joints.
std::vector<uint8_t> SkinnedColumnMesh();
std::vector<uint8_t> SkinnedColumnWeights();
// Root "base" and child "top"; animation 0 turns "top" a quarter turn and back over two seconds.
std::vector<uint8_t> ColumnSkeleton();
// A dungeon room's skeleton: a root and three doorways half a unit up, 2 units east, west and north, flagged as
// connection joints (bit 27) with no turn.
std::vector<uint8_t> DungeonRoomSkeleton();
// A cap piece's skeleton: one joint at the origin flagged as its attach joint.
std::vector<uint8_t> DungeonCapSkeleton();
// The lights mode's marker of a point light: a lamp-yellow box a third of a unit across, centred on the light.
std::vector<uint8_t> LightMarkerMesh();
// A square of four units round the origin at height 0, two faces flagged walkable (mesh flag 0x4) with face data.
std::vector<uint8_t> WalkableDeckMesh();
} // namespace SampleModels
