#pragma once
// Meshes for the shadow tests, built through the mesh file writer and read as the engine reads a mesh file, and
// the casters' stand-ins for the model instance and its mesh.

#include "V_Shadow/V_ShadowCaster.h"
#include "V_Standard/files/V_File.h"
#include "sampledata/models/MeshFileWriter.h"
#include "v_modelsystem/data/V_MeshData.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ShadowTest
{
inline bool Load(V_MeshData& mesh, const MeshFileWriter& writer)
{
    const std::vector<uint8_t> bytes = writer.Build();
    V_File file;
    return file.OpenMemoryBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), u"mesh.bin") &&
           mesh.ReadFromFile(file);
}

// Triangles over positions, with a vertex of its own for every corner (split, as for normals) unless shared.
inline MeshFileWriter Mesh(const std::vector<V_Vector>& positions, const std::vector<uint16_t>& corners,
                           bool splitVertices)
{
    MeshFileWriter mesh;
    for (const V_Vector& p : positions)
        mesh.pools.positions.insert(mesh.pools.positions.end(), {p.x, p.y, p.z, 1.0f});
    if (splitVertices)
    {
        for (size_t i = 0; i < corners.size(); ++i)
        {
            mesh.vtp[0].push_back(corners[i]);
            mesh.faces.push_back(static_cast<uint16_t>(i));
        }
    }
    else
    {
        for (size_t i = 0; i < positions.size(); ++i)
            mesh.vtp[0].push_back(static_cast<uint32_t>(i));
        mesh.faces = corners;
    }
    mesh.vertexTotal = static_cast<uint32_t>(mesh.vtp[0].size());
    mesh.DeriveRuns(0);
    mesh.primitives = {{4, static_cast<uint32_t>(mesh.faces.size() / 3), mesh.faces}};
    return mesh;
}

// Corner i of the cube of half size h around centre: x from bit 0, y from bit 1, z from bit 2 (set = plus).
inline std::vector<V_Vector> CubeCorners(float h = 1.0f, const V_Vector& centre = V_Vector())
{
    std::vector<V_Vector> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back(centre + V_Vector(i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h));
    return corners;
}

// Twelve triangles, counter-clockwise seen from outside.
inline std::vector<uint16_t> CubeFaces()
{
    const std::array<std::array<uint16_t, 4>, 6> quads = {
        {{4, 5, 7, 6}, {0, 2, 3, 1}, {1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3}, {0, 1, 5, 4}}};
    std::vector<uint16_t> faces;
    for (const auto& q : quads)
        faces.insert(faces.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
    return faces;
}

inline MeshFileWriter SplitCube()
{
    return Mesh(CubeCorners(), CubeFaces(), true);
}

inline MeshFileWriter Quad()
{
    return Mesh({V_Vector(-1, -1, 0), V_Vector(1, -1, 0), V_Vector(1, 1, 0), V_Vector(-1, 1, 0)}, {0, 1, 2, 0, 2, 3},
                false);
}

// Separate triangles, each with three positions of its own: an open mesh of 3 boundary edges per triangle.
inline MeshFileWriter Scatter(uint32_t triangles)
{
    std::vector<V_Vector> positions;
    std::vector<uint16_t> corners;
    for (uint32_t t = 0; t < triangles; ++t)
    {
        const float x = static_cast<float>(t % 40) * 0.1f;
        const float y = static_cast<float>(t / 40) * 0.1f;
        for (const V_Vector& p : {V_Vector(x, y, 0), V_Vector(x + 0.05f, y, 0), V_Vector(x, y + 0.05f, 0)})
        {
            corners.push_back(static_cast<uint16_t>(positions.size()));
            positions.push_back(p);
        }
    }
    return Mesh(positions, corners, false);
}

class FakeModel : public V_ShadowCasterModel
{
public:
    bool IsPoseChanged() const override { return m_IsPoseChanged; }
    float GetCurrentAnimationTime() const override { return m_Time; }
    int32_t GetCurrentAnimationState() const override { return m_State; }

    bool m_IsPoseChanged = false;
    float m_Time = 0.0f;
    int32_t m_State = 0;
};

// Gives the mesh's static positions, moved by an offset.
class FakeMesh : public V_ShadowCasterMesh
{
public:
    explicit FakeMesh(const V_MeshData& mesh) : m_Mesh(mesh) {}
    void GetAnimatedPositions(uint32_t bufferSize, V_Vector* pBuffer) override
    {
        ++m_Reads;
        for (uint32_t i = 0; i < bufferSize && i < m_Mesh.GetPositionPoolSize(); ++i)
            pBuffer[i] = m_Mesh.GetStaticPositionPool()[i] + m_Offset;
    }

    const V_MeshData& m_Mesh;
    V_Vector m_Offset;
    uint32_t m_Reads = 0;
};
} // namespace ShadowTest
