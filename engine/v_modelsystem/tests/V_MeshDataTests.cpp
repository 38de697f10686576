/*
 * Loads mesh files built in memory and checks what the mesh makes of them: primitives, pools,
 * animations, face neighbours and the rasterizer buffers. A writer object describes the file, so a
 * test can alter one property before it is turned into bytes and loaded. Vertices refer to pool
 * entries, and runs list the vertices of each entry the other way round; the loader needs both to
 * agree. Tests that look into buffers use a fixture with a rasterizer device, and the others only
 * query the loaded mesh.
 */
#include "ModelTestFiles.h"
#include "ScriptedMessageBoxes.h"
#include "Win32TestFolder.h"
#include "sampledata/models/MeshFileWriter.h"
#include "sampledata/models/SampleModels.h"
#include "v_modelsystem/data/V_MeshData.h"

#include "V_Rasterizer/tests/V_RasterizerTestDevice.h"
#include "V_Rasterizer/buffers/V_IndexBuffer.h"
#include "V_Rasterizer/buffers/V_VertexBuffer.h"
#include "V_Rasterizer/buffers/V_VertexHelper.h"

#include <gtest/gtest.h>
#include <bit>

namespace
{
// Ten triangles over twelve vertices of six positions (vertex v at position v / 2), with diffuse colours on
// positions and one texture set of 2 floats.
MeshFileWriter TenFaces(float version)
{
    MeshFileWriter mesh;
    mesh.version = version;
    mesh.vertexTotal = 12;
    mesh.dimensions = {2};
    // Four floats per position, with z alternating between 0 and 1 so that the bounding box has
    // depth.
    for (uint32_t p = 0; p < 6; ++p)
        mesh.pools.positions.insert(mesh.pools.positions.end(), {float(p), 0.0f, float(p % 2), 1.0f});
    mesh.pools.diffuse = {0xFF000001, 0xFF000002, 0xFF000003};
    mesh.pools.sets[0] = {0, 0, 1, 1};
    // Each channel spreads the vertices over its pool in its own pattern: position v / 2, colour v
    // % 3, texture coordinate v % 2. Vertex 7 thus uses position 3, colour 1 and coordinate 1, and
    // mixed-up channels give wrong values.
    for (uint32_t v = 0; v < 12; ++v)
    {
        mesh.vtp[0].push_back(v / 2);
        mesh.vtp[2].push_back(v % 3);
        mesh.vtp[4].push_back(v % 2);
    }
    // The runs are derived from the vertex references filled in above, so this has to come after
    // that loop.
    for (uint32_t channel : {0u, 2u, 4u})
        mesh.DeriveRuns(channel);
    // The last face is 9, 10, 11, which just reaches the twelfth vertex.
    for (uint16_t f = 0; f < 10; ++f)
        mesh.faces.insert(mesh.faces.end(), {f, uint16_t(f + 1), uint16_t(f + 2)});
    // Five triangles in two primitives, fewer than the ten faces, so a test can tell whether the
    // primitives or the faces were used.
    mesh.primitives = {{4, 2, {0, 1, 2, 3, 4, 5}}, {4, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}}};
    return mesh;
}

bool Load(V_MeshData& mesh, const MeshFileWriter& writer)
{
    return ModelTest::Read(mesh, writer.Build());
}
} // namespace

TEST(V_MeshData, PrimitivesComeFromTheFileOrFromTheFacesOfOlderFiles)
{
    V_MeshData current;
    ASSERT_TRUE(Load(current, TenFaces(3.1f)));
    ASSERT_EQ(current.GetPrimitiveTotal(), 2u);
    EXPECT_EQ(current.GetPrimitive(0).m_IndexCount, 6u);
    EXPECT_EQ(current.GetPrimitive(1).m_IndexCount, 9u);
    EXPECT_EQ(current.GetPrimitive(1).m_pIndices[8], 9u);

    // For these versions the loader makes a single primitive from the face list: 10 triangles, 30
    // indices in face order. The two primitives set in the writer must not appear.
    for (float version : {3.0f, 2.0f, 1.5f, 1.0f})
    {
        SCOPED_TRACE(version);
        V_MeshData old;
        ASSERT_TRUE(Load(old, TenFaces(version)));
        ASSERT_EQ(old.GetPrimitiveTotal(), 1u);
        const V_MeshDataPrimitive& primitive = old.GetPrimitive(0);
        EXPECT_EQ(primitive.m_Type, 4u);
        EXPECT_EQ(primitive.m_PrimitiveCount, 10u);
        ASSERT_EQ(primitive.m_IndexCount, 30u);
        for (uint32_t i = 0; i < 30; ++i)
            EXPECT_EQ(primitive.m_pIndices[i], old.GetFaces()[i]);
        EXPECT_EQ(old.GetPositionPoolSize(), 6u);
        // Position 3 is shared by vertices 6 and 7, so its run has two entries.
        EXPECT_EQ(old.GetPositionPTVCounts()[3], 2u);
    }
}

TEST(V_MeshData, DamagedFilesAreRefusedAndLeaveTheMeshEmpty)
{
    struct Case
    {
        const char* what;
        std::function<void(MeshFileWriter&)> damage;
    };
    // Each entry breaks one rule of an otherwise good file, mostly by the smallest step: index 12
    // with vertices 0 to 11, pool entry 6 in a pool of 6. Where a change would upset a second
    // size, that size is adjusted too, as with the ten floats that make two entries of dimension
    // 5. Shortening the second colour run from 4 to 3 leaves only 11 of 12 vertices covered.
    const Case cases[] = {
        {"no vertices", [](MeshFileWriter& m) { m.vertexTotal = 0; }},
        {"no faces", [](MeshFileWriter& m) { m.faces.clear(); }},
        {"no primitives", [](MeshFileWriter& m) { m.primitives.clear(); }},
        {"no animations", [](MeshFileWriter& m) { m.animations.clear(); }},
        {"nine texture sets", [](MeshFileWriter& m) { m.dimensions.resize(9, 0); }},
        {"a dimension of 5", [](MeshFileWriter& m) { m.dimensions = {5}; m.pools.sets[0].resize(10); }},
        {"a primitive index past the vertices", [](MeshFileWriter& m) { m.primitives[0].indices[3] = 12; }},
        {"a face index past the vertices", [](MeshFileWriter& m) { m.faces[4] = 40; }},
        {"a vertex naming a pool entry past the pool", [](MeshFileWriter& m) { m.vtp[0][5] = 6; }},
        {"runs covering too few vertices", [](MeshFileWriter& m) { m.ptvCounts[2][1] -= 1; }},
        {"a run naming a vertex past the vertices", [](MeshFileWriter& m) { m.ptvIndices[0][3] = 12; }},
        {"a frame total of 0", [](MeshFileWriter& m) { m.animations[0].alphas.clear(); }},
        {"alphas that do not rise", [](MeshFileWriter& m) {
             // Two key frames need one entry in frames, since the first key frame is not stored
             // there; the size therefore fits and the repeated time is what gets refused.
             m.animations[0].alphas = {0.0f, 0.0f};
             m.animations[0].frames.resize(1);
         }},
        {"an animated pool larger than the static pool", [](MeshFileWriter& m) {
             // Seven positions of four floats are 28 floats, so the pool agrees with its own size
             // but exceeds the six static positions.
             m.animations[0].flags = 0x10000 * 0x01;
             m.animations[0].poolSizes[0] = 7;
             m.animations[0].ownPools.positions.resize(28);
         }},
        {"a flagged pool of no entries", [](MeshFileWriter& m) { m.animations[0].flags = 0x01; }},
        {"a negative tool block", [](MeshFileWriter& m) { m.animations[0].toolBlockSize = -8; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MeshFileWriter writer = TenFaces(3.1f);
        c.damage(writer);
        V_MeshData mesh;
        Win32TestFolder folder;
        const std::u16string path = folder.Path(u"bad.msh");
        const std::vector<uint8_t> bytes = writer.Build();
        V_File::WriteFileFromBuffer(path.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size()));
        // A refused load must not leave a half-filled mesh, so the totals have to read zero as
        // well as the loaded state being false.
        EXPECT_FALSE(mesh.LoadFromFile(path.c_str(), nullptr, false));
        EXPECT_FALSE(mesh.IsLoaded());
        EXPECT_EQ(mesh.GetVertexTotal(), 0u);
        EXPECT_EQ(mesh.GetAnimationTotal(), 0u);
    }
    // Eight texture sets are the most a file may have, and sets of dimension 0 are allowed among
    // them.
    MeshFileWriter eight = TenFaces(3.1f);
    eight.dimensions.resize(8, 0);
    V_MeshData mesh;
    EXPECT_TRUE(Load(mesh, eight));

    const std::vector<uint8_t> bytes = TenFaces(3.1f).Build();
    // Every shorter length is tried, from an empty file to one lacking its last byte, so each read
    // in the loader runs out of data at some point.
    for (size_t size = 0; size < bytes.size(); ++size)
    {
        V_MeshData cut;
        EXPECT_FALSE(ModelTest::Read(cut, ModelTest::Prefix(bytes, size))) << size;
    }
}

namespace
{
// Animation with positions per frame over three key frames, its own first-frame positions, interpolated.
MeshFileAnimation MovingPositions(uint32_t count)
{
    // Entry i of a key frame has x = base + i, so a value names both its frame and its entry: 31
    // is entry 1 of the third key frame.
    MeshFileAnimation animation;
    animation.flags = 0x01 | 0x0100 | 0x010000;
    animation.alphas = {0.0f, 0.5f, 1.0f};
    animation.poolSizes[0] = count;
    for (float base : {10.0f, 20.0f, 30.0f})
    {
        MeshFilePools pools;
        for (uint32_t i = 0; i < count; ++i)
            pools.positions.insert(pools.positions.end(), {base + float(i), 0.0f, 0.0f, 1.0f});
        // The first key frame goes into the animation's own pools and only the later two into
        // frames, which is why three times come with two frame entries.
        if (base == 10.0f)
            animation.ownPools = std::move(pools);
        else
            animation.frames.push_back(std::move(pools));
    }
    return animation;
}
} // namespace

TEST(V_MeshData, PoolGettersChooseFrameThenOwnThenStaticPools)
{
    MeshFileWriter writer = TenFaces(3.1f);
    MeshFileAnimation still;
    // Animation 0 moves two of the six positions; animation 1 has no pools of its own and must
    // fall back to the mesh.
    writer.animations = {MovingPositions(2), still};
    V_MeshData mesh;
    ASSERT_TRUE(Load(mesh, writer));
    EXPECT_TRUE(mesh.HasAnimatingPositions(0));
    EXPECT_TRUE(mesh.IsPositionInterpolated(0));
    EXPECT_TRUE(mesh.HasOwnPositionPool(0));
    EXPECT_EQ(mesh.GetAnimatedPositionCount(0), 2u);
    // Frame 0 comes from the animation's own pool, and frames 1 and 2 from the per-frame pools.
    EXPECT_EQ(mesh.GetPositionPool(0, 0)[1].x, 11.0f);
    EXPECT_EQ(mesh.GetPositionPool(0, 1)[0].x, 20.0f);
    EXPECT_EQ(mesh.GetPositionPool(0, 2)[1].x, 31.0f);
    // Pointers are compared here: without animated data the getter hands out the static pool
    // itself, and that is decided per channel, as the colours of animation 0 show.
    EXPECT_EQ(mesh.GetPositionPool(1, 0), mesh.GetStaticPositionPool());
    EXPECT_EQ(mesh.GetDiffusePool(0, 2), mesh.GetStaticDiffusePool());
    EXPECT_EQ(mesh.GetTextureCoordinatePool(1, 0, 0), mesh.GetStaticTextureCoordinatePool(0));

    V_Vector min;
    V_Vector max;
    // The box spans static and animated positions together: the smallest x of 0 and the z of 1
    // come from the static pool, the largest x of 31 from the last key frame.
    mesh.GetBoundingBox(min, max);
    EXPECT_EQ(min.x, 0.0f);
    EXPECT_EQ(max.x, 31.0f);
    EXPECT_EQ(max.z, 1.0f);
}

TEST(V_MeshData, OlderAnimationsTakeTheirPoolSizesAndSetMasksFromTheMesh)
{
    MeshFileWriter writer = TenFaces(1.5f);
    // In this version the animated pool sizes stand in the mesh and not in each animation, so they
    // have to match the pools the animation supplies, here two positions and below one texture
    // coordinate.
    writer.legacyAnimatedSizes[0] = 2;
    // Bit 3 of each group stands for every texture set; this mesh has one.
    MeshFileAnimation animation = MovingPositions(2);
    animation.flags |= 0x08 | 0x0800;
    writer.animations = {animation};
    for (MeshFilePools& frame : writer.animations[0].frames)
        frame.sets[0] = {0.5f, 0.5f};
    writer.legacyAnimatedSizes[4] = 1;
    V_MeshData mesh;
    ASSERT_TRUE(Load(mesh, writer));
    EXPECT_EQ(mesh.GetAnimatedPositionCount(0), 2u);
    EXPECT_EQ(mesh.GetAnimatedTextureCoordinateCount(0, 0), 1u);
    EXPECT_TRUE(mesh.HasAnimatingTextureMapping(0, 0));
    // The one bit answers for set 7 too, although the mesh has just set 0.
    EXPECT_TRUE(mesh.HasAnimatingTextureMapping(0, 7));
    EXPECT_TRUE(mesh.IsTextureCoordinateSetInterpolated(0, 3));
    // The animation sets the texture bit in the two lower flag groups but not in the third, so
    // there is no own pool and frame 0 has no coordinates of its own.
    EXPECT_FALSE(mesh.HasOwnTextureCoordinatePool(0, 0));
    EXPECT_EQ(mesh.GetTextureCoordinatePool(0, 1, 0)[0], 0.5f);
}

TEST(V_MeshData, NeighboursShareAnEdgeRunTheOtherWayByPosition)
{
    struct Case
    {
        const char* what;
        std::vector<uint16_t> faces;
        std::vector<uint32_t> positionOf;
        uint32_t face0Side1;
        uint32_t face1Side0;
    };
    // Side 1 of face 0 runs from vertex 1 to vertex 2. In the first case side 0 of the other face
    // runs from 2 to 1, so they are neighbours; in the second it also runs from 1 to 2 and neither
    // face gets one. In the third the faces have no vertex in common, but vertices 4 and 5 lie at
    // positions 2 and 1, which shows that positions decide.
    const Case cases[] = {
        {"opposite winding", {0, 1, 2, 2, 1, 3}, {0, 1, 2, 3}, 1, 0},
        {"the same winding", {0, 1, 2, 1, 2, 3}, {0, 1, 2, 3}, V_MAX_ULONG, V_MAX_ULONG},
        {"vertices that share positions", {0, 1, 2, 4, 5, 3}, {0, 1, 2, 3, 2, 1}, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MeshFileWriter writer;
        writer.vertexTotal = static_cast<uint32_t>(c.positionOf.size());
        // Points on a parabola: no three lie on one line, so every triangle has an area.
        for (uint32_t p = 0; p < 4; ++p)
            writer.pools.positions.insert(writer.pools.positions.end(), {float(p), float(p * p), 0.0f, 1.0f});
        writer.vtp[0] = c.positionOf;
        writer.DeriveRuns(0);
        writer.faces = c.faces;
        writer.primitives = {{4, 2, c.faces}};
        writer.hasFaceData = true;
        writer.faceValues = {7, 8};
        V_MeshData mesh;
        ASSERT_TRUE(Load(mesh, writer));
        const V_MeshFaceData* faces = mesh.GetFaceData();
        ASSERT_NE(faces, nullptr);
        EXPECT_EQ(faces[0].GetNeighbor(1), c.face0Side1);
        EXPECT_EQ(faces[1].GetNeighbor(0), c.face1Side0);
        // Side 0 of face 0 is an outer edge in all cases, and V_MAX_ULONG marks a side without
        // neighbour.
        EXPECT_EQ(faces[0].GetNeighbor(0), V_MAX_ULONG);
        EXPECT_EQ(faces[1].GetFaceValue(), 8u);
        EXPECT_EQ(faces[0].GetNeighborCount(), c.face0Side1 == V_MAX_ULONG ? 0u : 1u);
        // The centroid of face 0: positions 0, 1 and 2 are (0, 0), (1, 1), (2, 4).
        EXPECT_NEAR(faces[0].GetCentroid().x, 1.0f, 1e-5f);
        EXPECT_NEAR(faces[0].GetCentroid().y, 5.0f / 3.0f, 1e-5f);
        EXPECT_EQ(faces[0].GetCentroid().w, 0.0f);
    }
}

namespace
{
class V_MeshDataBufferTest : public V_RasterizerTest::RasterizerFixture
{
};

// Copies the first count values of a buffer. The count is in values of T, not vertices, so twelve
// positions need 36 floats, and it must not exceed what the buffer holds. The copy is made before
// Unlock because the locked pointer may not be used afterwards.
template <typename T> std::vector<T> Contents(HVVERTEXBUFFER handle, uint32_t count)
{
    V_VertexBuffer* buffer = V_VertexBufferManager::GetVertexBuffer(handle);
    EXPECT_NE(buffer, nullptr);
    // EXPECT_NE reports a missing buffer but lets the function go on, so this return keeps the
    // null pointer from being used.
    if (!buffer)
        return {};
    const auto* data = static_cast<const T*>(buffer->Lock(0, buffer->GetNumVertices(), 0));
    std::vector<T> values(data, data + count);
    buffer->Unlock();
    return values;
}
} // namespace

TEST_F(V_MeshDataBufferTest, FillBuffersWritesEveryPoolEntryToEachVertexOfItsRun)
{
    const V_VertexHelper layout(V_FVF_XYZ | V_FVF_NORMAL | V_FVF_DIFFUSE | V_FVF_SPECULAR | D3DFVF_TEX1);
    V_MeshData mesh;
    {
        // The folder's scope ends before the buffers are examined, so their contents cannot depend
        // on the file still being there.
        Win32TestFolder folder;
        const std::u16string path = folder.Path(u"ten.msh");
        const std::vector<uint8_t> bytes = TenFaces(3.1f).Build();
        V_File::WriteFileFromBuffer(path.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_TRUE(mesh.LoadFromFile(path.c_str(), &layout, false));
    }
    // Each pool entry has to reach all vertices of its run: vertices 6 and 7 both get x = 3. The w
    // of the pool is dropped, which leaves three floats per vertex.
    const std::vector<float> positions = Contents<float>(mesh.GetPositionBuffer(), 36);
    for (uint32_t v = 0; v < 12; ++v)
        EXPECT_EQ(positions[3 * v], float(v / 2)) << v;
    const std::vector<uint32_t> diffuse = Contents<uint32_t>(mesh.GetDiffuseBuffer(), 12);
    for (uint32_t v = 0; v < 12; ++v)
        EXPECT_EQ(diffuse[v], 0xFF000001u + v % 3) << v;
    // Pools of no entries give zeros: the normals and the specular colours.
    for (float normal : Contents<float>(mesh.GetNormalBuffer(), 36))
        EXPECT_EQ(normal, 0.0f);
    for (uint32_t specular : Contents<uint32_t>(mesh.GetSpecularBuffer(), 12))
        EXPECT_EQ(specular, 0u);
    const std::vector<float> coordinates = Contents<float>(mesh.GetBuffer(V_MESH_CHANNEL_TEXTURE_0), 24);
    // Vertex 3 is odd and takes pool entry 1, which is (1, 1); vertex 4 is even and takes entry 0.
    EXPECT_EQ(coordinates[2 * 3], 1.0f);
    EXPECT_EQ(coordinates[2 * 4], 0.0f);

    V_IndexBuffer* indices = V_IndexBufferManager::GetIndexBuffer(mesh.GetIndexBuffer());
    ASSERT_NE(indices, nullptr);
    const auto* data = static_cast<const uint16_t*>(indices->Lock(0, 15, 0));
    // The primitives lie one after another in a single index buffer, six indices and then nine.
    // Their values are copied unchanged, so the second still starts with vertex 1.
    const std::vector<uint16_t> expected = {0, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(std::vector<uint16_t>(data, data + 15), expected);
    indices->Unlock();
}

TEST_F(V_MeshDataBufferTest, SkinnedAndHiddenMeshesGetFewerBuffers)
{
    const V_VertexHelper layout(V_FVF_XYZ | V_FVF_NORMAL);
    struct Case
    {
        uint32_t flags;
        bool position;
        bool normal;
        bool index;
    };
    // Flag 0x01 removes only the shared position buffer, and 0x10 leaves the mesh without any
    // buffers.
    const Case cases[] = {{0x00, true, true, true}, {0x01, false, true, true}, {0x10, false, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        MeshFileWriter writer = TenFaces(3.1f);
        writer.flags = c.flags;
        V_MeshData mesh;
        ASSERT_TRUE(Load(mesh, writer));
        mesh.CreateBuffers(&layout, true);
        // Filling must also cope with meshes for which some or all buffers were not created.
        mesh.FillBuffers();
        EXPECT_EQ(mesh.GetPositionBuffer() != V_INVALID_HANDLE, c.position);
        EXPECT_EQ(mesh.GetNormalBuffer() != V_INVALID_HANDLE, c.normal);
        EXPECT_EQ(mesh.GetIndexBuffer() != V_INVALID_HANDLE, c.index);
        // The layout names no diffuse colour, so there is no such buffer even though the mesh has
        // a colour pool.
        EXPECT_EQ(mesh.GetDiffuseBuffer(), V_INVALID_HANDLE);
    }
    // Positions animated per frame are not shared.
    MeshFileWriter writer = TenFaces(3.1f);
    // All six positions are animated here, and the position buffer is left out although the layout
    // asks for positions and no mesh flag is set.
    writer.animations = {MovingPositions(6)};
    V_MeshData mesh;
    ASSERT_TRUE(Load(mesh, writer));
    mesh.CreateBuffers(&layout, false);
    EXPECT_EQ(mesh.GetPositionBuffer(), V_INVALID_HANDLE);
}

TEST(V_MeshData, SampleModelsLoad)
{
    V_MeshData box;
    ASSERT_TRUE(ModelTest::Read(box, SampleModels::StaticBoxMesh()));
    EXPECT_TRUE(box.IsStatic());
    EXPECT_EQ(box.GetFaceTotal(), 12u);
    ASSERT_NE(box.GetFaceData(), nullptr);
    // A closed box: every side of every face has a neighbour.
    for (uint32_t face = 0; face < 12; ++face)
        EXPECT_EQ(box.GetFaceData()[face].GetNeighborCount(), 3u) << face;
    V_MeshData column;
    ASSERT_TRUE(ModelTest::Read(column, SampleModels::SkinnedColumnMesh()));
    EXPECT_TRUE(column.IsSkinned());
}
