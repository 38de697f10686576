#include "sampledata/models/SampleModels.h"

#include "sampledata/models/MeshFileWriter.h"
#include "sampledata/models/SkeletonFileWriter.h"
#include "sampledata/models/WeightFileWriter.h"

#include <array>
#include <cmath>
#include <numbers>

namespace
{
// Corner c of a box of half size h, centred at the origin: bit 0 x, bit 1 y, bit 2 z.
std::array<float, 4> Corner(uint32_t c, float h, float zLow, float zHigh)
{
    return {(c & 1) ? h : -h, (c & 2) ? h : -h, (c & 4) ? zHigh : zLow, 1.0f};
}

// The six faces of a box as corner quads, wound counter-clockwise seen from outside.
constexpr uint32_t kQuads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
constexpr float kNormals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};

// A box mesh: 4 vertices per face sharing the 8 corner positions, one normal per face, one colour, a 0..1 square of
// texture coordinates per face, two triangles per face in one triangle-list primitive.
MeshFileWriter BoxMesh(float h, float zLow, float zHigh)
{
    MeshFileWriter mesh;
    mesh.version = 3.1f;
    mesh.vertexTotal = 24;
    mesh.dimensions = {2};
    for (uint32_t c = 0; c < 8; ++c)
    {
        const std::array<float, 4> p = Corner(c, h, zLow, zHigh);
        mesh.pools.positions.insert(mesh.pools.positions.end(), p.begin(), p.end());
    }
    for (const auto& n : kNormals)
        mesh.pools.normals.insert(mesh.pools.normals.end(), {n[0], n[1], n[2], 0.0f});
    // Opaque white vertex colours: a layout with colours reads a mesh without them as transparent black.
    mesh.pools.diffuse = {0xFFFFFFFFu};
    mesh.pools.sets[0] = {0, 0, 1, 0, 1, 1, 0, 1};
    MeshFilePrimitive primitive;
    for (uint32_t face = 0; face < 6; ++face)
    {
        for (uint32_t k = 0; k < 4; ++k)
        {
            mesh.vtp[0].push_back(kQuads[face][k]);
            mesh.vtp[1].push_back(face);
            mesh.vtp[2].push_back(0);
            mesh.vtp[4].push_back(k);
        }
        const uint16_t v = static_cast<uint16_t>(4 * face);
        for (uint16_t index : {v, uint16_t(v + 1), uint16_t(v + 2), v, uint16_t(v + 2), uint16_t(v + 3)})
        {
            mesh.faces.push_back(index);
            primitive.indices.push_back(index);
        }
    }
    primitive.count = 12;
    mesh.primitives = {primitive};
    for (uint32_t channel : {0u, 1u, 2u, 4u})
        mesh.DeriveRuns(channel);
    mesh.hasFaceData = true;
    return mesh;
}
} // namespace

std::vector<uint8_t> SampleModels::StaticBoxMesh()
{
    MeshFileWriter mesh = BoxMesh(0.5f, -0.5f, 0.5f);
    mesh.name = u"box";
    return mesh.Build();
}

std::vector<uint8_t> SampleModels::SkinnedColumnMesh()
{
    MeshFileWriter mesh = BoxMesh(0.25f, 0.0f, 2.0f);
    mesh.name = u"column";
    mesh.flags = 0x01;
    return mesh.Build();
}

std::vector<uint8_t> SampleModels::WalkableDeckMesh()
{
    MeshFileWriter mesh;
    mesh.name = u"deck";
    mesh.flags = 0x04;
    mesh.vertexTotal = 4;
    for (const std::array<float, 4>& p : {std::array<float, 4>{-2.0f, -2.0f, 0.0f, 1.0f}, {2.0f, -2.0f, 0.0f, 1.0f},
                                          {-2.0f, 2.0f, 0.0f, 1.0f}, {2.0f, 2.0f, 0.0f, 1.0f}})
        mesh.pools.positions.insert(mesh.pools.positions.end(), p.begin(), p.end());
    mesh.vtp[0] = {0, 1, 2, 3};
    mesh.DeriveRuns(0);
    mesh.faces = {0, 1, 3, 0, 3, 2};
    mesh.faceValues = {1, 1};
    mesh.primitives = {{4, 2, mesh.faces}};
    mesh.hasFaceData = true;
    return mesh.Build();
}

std::vector<uint8_t> SampleModels::SkinnedColumnWeights()
{
    WeightFileWriter weights;
    // The low corners follow the base; the high corners are shared by both joints.
    for (uint32_t c = 0; c < 8; ++c)
    {
        if (c & 4)
            weights.AddVertex({{0, 0.25f}, {1, 0.75f}});
        else
            weights.AddVertex({{0, 1.0f}});
    }
    weights.bindPositions = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}};
    return weights.Build();
}

std::vector<uint8_t> SampleModels::ColumnSkeleton()
{
    SkeletonFileWriter skeleton;
    skeleton.version = 4.0f;
    SkeletonFileJoint base;
    base.name = u"base";
    SkeletonFileJoint top;
    top.name = u"top";
    top.parent = 0;
    top.normalizedTranslation = {0.0f, 0.0f, 1.0f, 1.0f};
    top.originalTranslation = {0.0f, 0.0f, 1.0f, 1.0f};
    skeleton.joints = {base, top};

    SkeletonFileAnimation bend;
    bend.length = 2.0f;
    SkeletonFileJointKeys baseKeys;
    baseKeys.alphas = {0.0f, 1.0f};
    baseKeys.rotations = {{1, 0, 0, 0}, {1, 0, 0, 0}};
    SkeletonFileJointKeys topKeys;
    topKeys.alphas = {0.0f, 0.5f, 1.0f};
    const float half = std::sqrt(0.5f);
    topKeys.rotations = {{1, 0, 0, 0}, {half, half, 0, 0}, {1, 0, 0, 0}};
    topKeys.translations = {{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}};
    bend.joints = {baseKeys, topKeys};
    skeleton.animations = {bend};
    return skeleton.Build();
}

namespace
{
constexpr uint64_t kConnectionJointFlag = 0x8000000ull;

// A joint flagged as a doorway, turned by the angle (radians) about the vertical: its +y faces that way.
SkeletonFileJoint FlaggedJoint(const char16_t* name, float x, float y, float z, float turn = 0.0f)
{
    SkeletonFileJoint joint;
    joint.name = name;
    joint.flags = kConnectionJointFlag;
    joint.normalizedTranslation = {x, y, z, 1.0f};
    joint.originalTranslation = {x, y, z, 1.0f};
    joint.rotation = {std::cos(turn * 0.5f), 0.0f, 0.0f, std::sin(turn * 0.5f)};
    return joint;
}
} // namespace

std::vector<uint8_t> SampleModels::DungeonRoomSkeleton()
{
    // Each doorway faces out of the room: the editor turns a room it snaps to a doorway so that the two face each
    // other, which puts the new room beside the old one.
    const float quarter = std::numbers::pi_v<float> * 0.5f;
    SkeletonFileWriter skeleton;
    SkeletonFileJoint root;
    root.name = u"root";
    skeleton.joints = {root, FlaggedJoint(u"east", 2.0f, 0.0f, 0.5f, -quarter),
                       FlaggedJoint(u"west", -2.0f, 0.0f, 0.5f, quarter), FlaggedJoint(u"north", 0.0f, 2.0f, 0.5f)};
    return skeleton.Build();
}

std::vector<uint8_t> SampleModels::DungeonCapSkeleton()
{
    SkeletonFileWriter skeleton;
    skeleton.joints = {FlaggedJoint(u"attach", 0.0f, 0.0f, 0.0f)};
    return skeleton.Build();
}
