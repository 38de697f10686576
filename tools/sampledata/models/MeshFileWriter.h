#pragma once
// Writes mesh files ("0VMS") of any version the engine reads, from pools, tables, primitives and vertex animations
// described in plain containers. The engine has no mesh writer; tests, fuzz seeds and the sample data use this.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The channels in file order: positions, normals, diffuse, specular, then texture-coordinate sets 0 to 7.
inline constexpr uint32_t kMeshFileChannels = 12;

// Pools as they lie in the file: four floats per position or normal, one u32 per colour, the set's dimension of
// floats per texture coordinate.
struct MeshFilePools
{
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<uint32_t> diffuse;
    std::vector<uint32_t> specular;
    std::array<std::vector<float>, 8> sets;
};

struct MeshFileAnimation
{
    std::u16string name;
    uint32_t flags = 0;
    float length = 1.0f;
    std::vector<float> alphas = {0.0f};
    uint32_t animatedSets = 0;
    uint32_t interpolatedSets = 0;
    uint32_t ownSets = 0;
    std::array<uint32_t, kMeshFileChannels> poolSizes = {};
    MeshFilePools ownPools;
    // One per key frame after the first.
    std::vector<MeshFilePools> frames;
    // The tool-data block's size from 3.0: the bytes that follow it (filled with zeros), or a size alone.
    int64_t toolBlockSize = 0;
};

struct MeshFilePrimitive
{
    uint32_t type = 4;
    uint32_t count = 0;
    std::vector<uint16_t> indices;
};

class MeshFileWriter
{
public:
    float version = 3.1f;
    uint32_t vertexTotal = 0;
    uint32_t flags = 0;
    std::u16string name = u"mesh";
    std::vector<uint32_t> dimensions;
    std::vector<MeshFilePrimitive> primitives;
    // Written before 2.0 only: the animated pool sizes every animation takes.
    std::array<uint32_t, kMeshFileChannels> legacyAnimatedSizes = {};
    MeshFilePools pools;
    std::vector<uint16_t> faces;
    // Per channel with a pool: the pool entry of every vertex; the runs are derived from it unless set.
    std::array<std::vector<uint32_t>, kMeshFileChannels> vtp;
    std::array<std::vector<uint32_t>, kMeshFileChannels> ptvCounts;
    std::array<std::vector<uint32_t>, kMeshFileChannels> ptvIndices;
    std::vector<MeshFileAnimation> animations = {MeshFileAnimation()};
    bool hasFaceData = false;
    std::vector<uint32_t> faceValues;

    uint32_t PoolSize(uint32_t channel) const;
    // The runs of a channel from its vertex-to-pool table: per entry the vertices that use it, in vertex order.
    void DeriveRuns(uint32_t channel);
    std::vector<uint8_t> Build() const;
};
