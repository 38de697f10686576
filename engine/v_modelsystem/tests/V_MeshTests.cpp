/*
 * Checks how a mesh instance turns shared mesh data into the positions, normals, colours and
 * texture coordinates it draws. Small mesh, weight and skeleton files are built in memory and
 * written to a temporary folder, then loaded through the data managers, so the loading path is
 * exercised along with the arithmetic. The cases then set timers, blend factors or joint
 * transforms by hand and compare the results with values worked out from the file contents. Meshes
 * share a fixture's drawer and mesh data manager, and draw into a queue that can be inspected
 * until it is flushed. The last two cases go further, to a rendered frame and to a whole model
 * built from a definition file.
 */
#include "LitTestScene.h"
#include "ModelInstanceFiles.h"
#include "ScriptedMessageBoxes.h"
#include "sampledata/models/MeshFileWriter.h"
#include "sampledata/models/ModelDataFileWriter.h"
#include "sampledata/models/SampleModels.h"
#include "sampledata/models/SkeletonFileWriter.h"
#include "sampledata/models/WeightFileWriter.h"
#include "v_modelsystem/data/V_MeshData.h"
#include "v_modelsystem/data/V_ModelDataManagers.h"
#include "v_modelsystem/data/V_WeightData.h"
#include "v_modelsystem/instance/V_Mesh.h"
#include "v_modelsystem/instance/V_Model.h"
#include "v_modelsystem/instance/V_ModelManager.h"
#include "v_modelsystem/instance/V_Skeleton.h"
#include "v_modelsystem/instance/V_Weight.h"

#include "TestPng.h"
#include "V_Rasterizer/tests/V_RasterizerTestDevice.h"
#include "V_Rasterizer/scene/V_LightManager.h"
#include "V_Rasterizer/rut/V_RUT.h"
#include "V_Rasterizer/scene/V_MeshDrawer.h"
#include "V_Rasterizer/buffers/V_VertexBuffer.h"
#include "V_Standard/math/V_Random.h"
#include "V_Standard/math/V_Vector.h"

#include <gtest/gtest.h>
#include <array>
#include <cstring>
#include <filesystem>
#include <vector>

namespace
{
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;
// One bit per channel: bit 0 is channel 0 (positions) and bit 2 is channel 2 (diffuse), the same
// numbers that index vtp and poolSizes in the builders below.
constexpr uint32_t kPositionFlags = 0x01;
constexpr uint32_t kDiffuseFlags = 0x04;
// Shift counts, not masks. An animation's flag word repeats the channel bits in three fields, so
// positions that change per frame, interpolate and have their own pool give 0x01 | 0x100 | 0x10000
// = 0x10101.
constexpr uint32_t kInterpolated = 8;
constexpr uint32_t kOwnPool = 16;

// Six vertices on four positions (position 0 is shared by vertices 0, 1 and 2), two diffuse colours, one set of
// two coordinates, and two primitives of 3 and 6 indices. Animations:
//   0 "interpolated": positions 0 and 1 per frame over four key frames, entry 0 at (10 f, 0, 0), entry 1 at
//     (0, 10 f, 0) in frame f; 1 "stepped": the same without interpolation; 2 "white" and 3 "black": diffuse
//     entry 0 in that colour; 4 "short": its own pool of position 0 alone, at (100, 0, 0).
std::vector<uint8_t> WaveMesh()
{
    MeshFileWriter mesh;
    mesh.vertexTotal = 6;
    mesh.flags = 0x02;
    // Set 0 is read two floats at a time, so the four floats stored for it below are the two
    // entries (0, 0) and (1, 1).
    mesh.dimensions = {2};
    for (uint32_t p = 0; p < 4; ++p)
        mesh.pools.positions.insert(mesh.pools.positions.end(), {float(p), 0.0f, 0.0f, 1.0f});
    mesh.pools.diffuse = {kBlack, kWhite};
    mesh.pools.sets[0] = {0, 0, 1, 1};
    // Each vtp row has one pool index per vertex: here vertices 0, 1 and 2 take position 0, and
    // vertices 3, 4 and 5 take positions 1, 2 and 3. The expected vertex lists in the cases follow
    // this expansion.
    mesh.vtp[0] = {0, 0, 0, 1, 2, 3};
    mesh.vtp[2] = {0, 0, 0, 1, 1, 1};
    mesh.vtp[4] = {0, 1, 0, 1, 0, 1};
    // Runs are derived once the channel's vtp row is complete. Channel 1 is left out because this
    // mesh has no normals.
    for (uint32_t channel : {0u, 2u, 4u})
        mesh.DeriveRuns(channel);
    mesh.faces = {0, 1, 2, 0, 3, 4, 3, 4, 5};
    // The index lists repeat the faces in order, so the second primitive starts after the first
    // one's three indices. The draw case relies on the resulting start indices 0 and 3.
    mesh.primitives = {{4, 1, {0, 1, 2}}, {4, 2, {0, 3, 4, 3, 4, 5}}};

    // Builds the two animated entries of frame f. In frame 2 entry 0 is (20, 0, 0) and entry 1 is
    // (0, 20, 0), so a wrong frame or a swapped entry shows at once in the numbers.
    auto positionFrame = [](float f)
    {
        MeshFilePools pools;
        pools.positions = {10 * f, 0, 0, 1, 0, 10 * f, 0, 1};
        return pools;
    };
    MeshFileAnimation interpolated;
    // Four alphas go with four key frames: frame 0 sits in ownPools and the other three in frames.
    // A frame more or less needs a change in both places.
    interpolated.alphas = {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f};
    interpolated.flags = kPositionFlags | kPositionFlags << kInterpolated | kPositionFlags << kOwnPool;
    interpolated.poolSizes[0] = 2;
    interpolated.ownPools = positionFrame(0);
    interpolated.frames = {positionFrame(1), positionFrame(2), positionFrame(3)};
    // A copy that differs in the interpolation bit alone, so a different result between animations
    // 0 and 1 can come from nothing else.
    MeshFileAnimation stepped = interpolated;
    stepped.flags = kPositionFlags | kPositionFlags << kOwnPool;

    // Both key frames hold the same colour, so the unblended value does not depend on the timer
    // and the blend case sees the blend factor alone.
    auto colour = [](uint32_t value)
    {
        MeshFileAnimation animation;
        animation.alphas = {0.0f, 1.0f};
        animation.flags = kDiffuseFlags | kDiffuseFlags << kInterpolated | kDiffuseFlags << kOwnPool;
        animation.poolSizes[2] = 1;
        animation.ownPools.diffuse = {value};
        MeshFilePools last;
        last.diffuse = {value};
        animation.frames = {last};
        return animation;
    };
    MeshFileAnimation shortPool;
    shortPool.alphas = {0.0f};
    // The per-frame bit is left clear because there is one key frame and the frames list stays
    // empty; the single position comes from the animation's own pool.
    shortPool.flags = kPositionFlags << kOwnPool;
    shortPool.poolSizes[0] = 1;
    shortPool.ownPools.positions = {100, 0, 0, 1};
    // The order matters: the cases select these by number, 0 to 4.
    mesh.animations = {interpolated, stepped, colour(kWhite), colour(kBlack), shortPool};
    return mesh.Build();
}

// Four positions for the skinning cases, position 0 shared by vertices 0, 1 and 2.
std::vector<uint8_t> SkinMesh()
{
    MeshFileWriter mesh;
    mesh.vertexTotal = 6;
    mesh.flags = 0x01;
    // Positions 0 and 1 have equal coordinates but different weights in SkinWeights, so they
    // separate the handling of a full weight from that of a partial one. Position 3 has three
    // different components so that a mixed-up axis is noticed.
    mesh.pools.positions = {1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3, 1};
    // One normal serves all six vertices, so differences between skinned normals come from the
    // weights alone.
    mesh.pools.normals = {1, 0, 0, 0};
    mesh.vtp[0] = {0, 0, 0, 1, 2, 3};
    mesh.vtp[1] = {0, 0, 0, 0, 0, 0};
    mesh.DeriveRuns(0);
    mesh.DeriveRuns(1);
    mesh.faces = {0, 3, 4, 3, 4, 5};
    mesh.primitives = {{4, 2, {0, 3, 4, 3, 4, 5}}};
    return mesh.Build();
}

// Bind positions (1, 0, 0) and (0, 1, 0); position 0 on joint 0 alone, position 1 on joint 0 with weight 0.25,
// position 2 half on each, position 3 with weights 0.5 and 0.3.
std::vector<uint8_t> SkinWeights()
{
    WeightFileWriter weights;
    weights.AddVertex({{0, 1.0f}});
    // A lone pair with a weight below one. The expected results show it following its joint in
    // full: with joint 0 at its bind position the vertex stays at (1, 0, 0) and is not scaled to
    // (0.25, 0, 0).
    weights.AddVertex({{0, 0.25f}});
    weights.AddVertex({{0, 0.5f}, {1, 0.5f}});
    // The weights add up to 0.8 on purpose. The sums are not divided by the total, which is why
    // (1, 2, 3) with both joints at their bind positions gives (0.8, 1.6, 2.4).
    weights.AddVertex({{0, 0.5f}, {1, 0.3f}});
    weights.bindPositions = {{1, 0, 0, 1}, {0, 1, 0, 1}};
    return weights.Build();
}

// A root and a child with one key each and no rotation. The skinning cases need two joints to
// exist and then write the joint transforms themselves; a joint they leave alone keeps the
// identity.
std::vector<uint8_t> TwoJointSkeleton()
{
    SkeletonFileWriter skeleton;
    SkeletonFileJoint root;
    root.name = u"root";
    SkeletonFileJoint child;
    child.name = u"child";
    child.parent = 0;
    skeleton.joints = {root, child};
    SkeletonFileAnimation still;
    SkeletonFileJointKeys keys;
    keys.alphas = {0.0f};
    keys.rotations = {{1, 0, 0, 0}};
    still.joints = {keys, keys};
    skeleton.animations = {still};
    return skeleton.Build();
}

// Selects the SSE or the scalar form for one scope and puts the former setting back on leaving it.
// The setting belongs to V_Vector as a whole and not to a mesh, so without the restore one case
// would change the form used by those after it.
class SSESwitch
{
public:
    // The former setting is read in the initialiser, before Set changes it in the body.
    explicit SSESwitch(bool sse) : m_Was(V_Vector::IsSSEEnabled()) { Set(sse); }
    ~SSESwitch() { Set(m_Was); }

private:
    static void Set(bool sse)
    {
        if (sse)
            V_Vector::EnableSSE();
        else
            V_Vector::DisableSSE();
    }
    bool m_Was;
};

// Holds what the mesh cases have in common: the temporary folder, a drawer, a mesh data manager
// tied to that drawer, and the written files. Meshes are locals of the test bodies, so they are
// gone before TearDown shuts the manager down.
class MeshFixture : public V_RasterizerTest::RasterizerFixture
{
protected:
    // One texture set. A case that needs a second set builds its own drawer and manager, since the
    // layout is fixed when the drawer is initialised.
    static constexpr DWORD kLayout = V_FVF_XYZ | V_FVF_NORMAL | V_FVF_DIFFUSE | D3DFVF_TEX1;

    void SetUp() override
    {
        V_RasterizerTest::RasterizerFixture::SetUp();
        m_Drawer.Init(kLayout, 64, false);
        // The manager is given the drawer's address, so the drawer is initialised first and, in
        // TearDown, killed after the manager has shut down.
        m_Manager.Init(&m_Drawer, 256);
        m_Wave = ModelTest::WriteDataFile(m_Folder, "wave.vms", WaveMesh());
        m_Box = ModelTest::WriteDataFile(m_Folder, "box.vms", SampleModels::StaticBoxMesh());
        m_SkinMesh = ModelTest::WriteDataFile(m_Folder, "skin.vms", SkinMesh());
        m_SkinWeights = ModelTest::WriteDataFile(m_Folder, "skin.vwt", SkinWeights());
        m_Skeleton = ModelTest::WriteDataFile(m_Folder, "two.vsk", TwoJointSkeleton());
        // The scene stays open for the whole test body and TearDown closes it. A case that ends
        // the scene early has to begin another before it returns.
        V_Rasterizer::BeginScene();
    }
    void TearDown() override
    {
        V_Rasterizer::EndScene();
        m_Manager.Shutdown();
        m_Drawer.Kill();
        V_RasterizerTest::RasterizerFixture::TearDown();
    }

    // Compares tightly packed triples of floats, vertex by vertex. The length of the expected list
    // decides how much is read, so pActual must hold at least three floats for each entry.
    static void ExpectPositions(const float* pActual, const std::vector<std::array<float, 3>>& expected,
                                float tolerance = 1e-5f)
    {
        for (size_t v = 0; v < expected.size(); ++v)
            for (size_t k = 0; k < 3; ++k)
                EXPECT_NEAR(pActual[3 * v + k], expected[v][k], tolerance) << "vertex " << v << " component " << k;
    }

    Win32TestFolder m_Folder;
    V_MeshDrawer m_Drawer;
    V_MeshDataManager m_Manager;
    V_PathName m_Wave = V_PathName(u"");
    V_PathName m_Box = V_PathName(u"");
    V_PathName m_SkinMesh = V_PathName(u"");
    V_PathName m_SkinWeights = V_PathName(u"");
    V_PathName m_Skeleton = V_PathName(u"");
};
} // namespace

TEST_F(MeshFixture, InterpolatedPositionsLieBetweenTheKeyFramesRoundTheAlpha)
{
    V_Mesh mesh;
    ASSERT_TRUE(mesh.Init(m_Wave, &m_Manager, nullptr, false));
    EXPECT_EQ(mesh.m_CurrentAnimation, 0);
    // Key frames 2 and 3 lie at 2/3 and 1, so 0.75 is (0.75 - 0.6667) / 0.3333 = 0.25 of the way
    // between them. The timer is checked first so that a wrong position can be told from a wrong
    // key frame.
    mesh.m_VisualTimer.SetAlpha(0.75f);
    ASSERT_EQ(mesh.m_VisualTimer.m_PrecedingKeyFrame, 2u);
    ASSERT_EQ(mesh.m_VisualTimer.m_FollowingKeyFrame, 3u);
    ASSERT_NEAR(mesh.m_VisualTimer.m_KeyFrameAlpha, 0.25f, 1e-5f);

    float positions[18] = {};
    mesh.FillPositions(positions);
    // pool(2) + 0.25 (pool(3) - pool(2)) for the two animated entries, written to every vertex that shares them;
    // the static pool for the rest.
    ExpectPositions(positions, {{22.5f, 0, 0}, {22.5f, 0, 0}, {22.5f, 0, 0}, {0, 22.5f, 0}, {2, 0, 0}, {3, 0, 0}});

    // Stepped: pool(2) until the alpha reaches frame 3.
    mesh.SetAnimation(1, 0, 0.75f, false);
    EXPECT_EQ(mesh.m_CurrentAnimation, 1);
    EXPECT_NEAR(mesh.m_VisualTimer.m_Alpha, 0.75f, 1e-6f);
    mesh.FillPositions(positions);
    ExpectPositions(positions, {{20, 0, 0}, {20, 0, 0}, {20, 0, 0}, {0, 20, 0}, {2, 0, 0}, {3, 0, 0}});
    // At alpha 1 the last key frame itself is reached, so the stepped animation moves on from 20
    // to 30.
    mesh.SetTimersAlpha(1.0f);
    mesh.FillPositions(positions);
    ExpectPositions(positions, {{30, 0, 0}, {30, 0, 0}, {30, 0, 0}, {0, 30, 0}, {2, 0, 0}, {3, 0, 0}});

    // The processor's copy of the shape: one vector per position.
    std::vector<V_Vector> shape(4);
    // This array is indexed by position and not by vertex: shape[1] is what vertex 3 gets in the
    // buffer above, and shape[3] belongs to vertex 5.
    mesh.GetAnimatedPositions(4, shape.data());
    EXPECT_FLOAT_EQ(shape[0].x, 30.0f);
    EXPECT_FLOAT_EQ(shape[1].y, 30.0f);
    EXPECT_FLOAT_EQ(shape[3].x, 3.0f);
}

TEST_F(MeshFixture, AnimationSwitchesFollowTheirAlphaRules)
{
    V_Mesh mesh;
    ASSERT_TRUE(mesh.Init(m_Wave, &m_Manager, nullptr, false));
    mesh.SetTimersAlpha(0.5f);
    // The animation already playing: nothing changes, not even the timers.
    mesh.SetAnimation(0, 0, 0.9f, true);
    EXPECT_FLOAT_EQ(mesh.m_Timer.m_Alpha, 0.5f);
    // With a restart requested the alpha argument is ignored and both timers go to 0; without it,
    // as in the next switch, both take the 0.9.
    mesh.SetAnimation(1, 0, 0.9f, true);
    EXPECT_FLOAT_EQ(mesh.m_Timer.m_Alpha, 0.0f);
    EXPECT_FLOAT_EQ(mesh.m_VisualTimer.m_Alpha, 0.0f);
    mesh.SetAnimation(0, 0, 0.9f, false);
    EXPECT_FLOAT_EQ(mesh.m_Timer.m_Alpha, 0.9f);
    EXPECT_FLOAT_EQ(mesh.m_VisualTimer.m_Alpha, 0.9f);

    // A negative blend time is clamped to zero.
    mesh.SetBlendTime(-2.0f);
    EXPECT_FLOAT_EQ(mesh.m_BlendTime, 0.0f);
    mesh.ResetAnimation();
    EXPECT_EQ(mesh.m_CurrentAnimation, -1);
    EXPECT_EQ(mesh.m_Timer.m_FrameCount, 0u);
    // Resetting again with no animation selected is allowed and leaves the index at -1.
    mesh.ResetAnimation();
    EXPECT_EQ(mesh.m_CurrentAnimation, -1);
}

TEST_F(MeshFixture, ABlendStartsFromThePreviousAnimationAndCountsDown)
{
    V_Mesh mesh;
    ASSERT_TRUE(mesh.Init(m_Wave, &m_Manager, nullptr, false));
    // Starts the timers at time 0, which makes the step times below elapsed milliseconds; the
    // blend time is in seconds.
    mesh.StartTimers(0, true);
    mesh.SetBlendTime(0.5f);
    // StartBlend records the animation playing at that moment as the one to blend from. It
    // therefore has to come before SetAnimation, or the mesh would blend from the new animation.
    mesh.StartBlend();
    EXPECT_EQ(mesh.m_BlendAnimation, 0u);
    mesh.SetAnimation(1, 0, 0.0f, true);
    struct Step
    {
        uint32_t time;
        uint8_t blending;
        float factor;
        float left;
    } steps[] = {{200, 1, 0.0f, 0.3f}, {400, 1, 0.4f, 0.1f}, {600, 1, 0.8f, -0.1f}, {800, 0, 0.8f, -0.1f}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.time);
        mesh.UpdateVisualTimer(step.time);
        EXPECT_EQ(mesh.m_IsBlending, step.blending);
        EXPECT_NEAR(mesh.m_BlendFactor, step.factor, 1e-5f);
        EXPECT_NEAR(mesh.m_BlendTimeLeft, step.left, 1e-5f);
    }
}

TEST_F(MeshFixture, BlendsMixThePreviousValuesIntoTheCurrentOnes)
{
    V_Mesh mesh;
    ASSERT_TRUE(mesh.Init(m_Wave, &m_Manager, nullptr, false));
    // Black is selected first and recorded by StartBlend, then white becomes current. Factor 0
    // therefore shows black and factor 1 shows white.
    mesh.SetAnimation(3, 0, 0.0f, true);
    mesh.SetBlendTime(1.0f);
    mesh.StartBlend();
    mesh.SetAnimation(2, 0, 0.0f, true);
    // Set by hand along with the factor, so each mix is fixed without running a clock.
    mesh.m_IsBlending = 1;

    struct Case
    {
        float factor;
        uint32_t expected;
    } cases[] = {{0.0f, kBlack}, {1.0f, kWhite}, {0.5f, 0xFF7F7F7F}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.factor);
        mesh.m_BlendFactor = c.factor;
        uint32_t diffuse[6] = {};
        // Cleared so that the check after FillDiffuse proves that this very call set it.
        // FillDiffuse supplies the current colours and BlendDiffuse then mixes the previous ones
        // into the same array, so the order cannot be turned round.
        mesh.m_HasIntermediateDiffuse = 0;
        ASSERT_TRUE(mesh.NeedsDiffuseBlend());
        mesh.FillDiffuse(diffuse);
        EXPECT_EQ(mesh.m_HasIntermediateDiffuse, 1);
        mesh.BlendDiffuse(diffuse);
        // Vertices 0 to 2 use the animated diffuse entry 0. Each byte is compared alone with a
        // tolerance of one step, since half of 255 may round to 0x7F or 0x80.
        for (uint32_t v = 0; v < 3; ++v)
            for (uint32_t shift : {0u, 8u, 16u, 24u})
                EXPECT_NEAR(double(diffuse[v] >> shift & 0xFF), double(c.expected >> shift & 0xFF), 1.0) << v;
        // The entry no animation changes keeps the static colour.
        EXPECT_EQ(diffuse[4], kWhite);
    }

    // From a pool of one entry into an animation of two: only the shorter count is blended.
    mesh.SetAnimation(4, 0, 0.0f, true);
    mesh.SetBlendTime(1.0f);
    mesh.StartBlend();
    mesh.SetAnimation(0, 0, 0.0f, true);
    // Switching with a restart set the alpha to 0; the last key frame gives the easy values 30 and
    // 30 for the two animated entries.
    mesh.SetTimersAlpha(1.0f);
    mesh.m_IsBlending = 1;
    mesh.m_BlendFactor = 0.5f;
    mesh.m_HasIntermediatePositions = 0;
    float positions[18] = {};
    mesh.FillPositions(positions);
    mesh.BlendPositions(positions);
    EXPECT_EQ(mesh.m_HasIntermediatePositions, 0);
    // Entry 0 is halfway between 100 and 30, which is 65. Entry 1 has no partner in the one-entry
    // pool and keeps its current 30, and the positions that no animation moves keep their static
    // values.
    ExpectPositions(positions, {{65, 0, 0}, {65, 0, 0}, {65, 0, 0}, {0, 30, 0}, {2, 0, 0}, {3, 0, 0}});
    std::vector<V_Vector> shape(4);
    mesh.GetAnimatedPositions(4, shape.data());
    EXPECT_FLOAT_EQ(shape[0].x, 65.0f);
    EXPECT_FLOAT_EQ(shape[1].y, 30.0f);
    EXPECT_FLOAT_EQ(shape[2].x, 2.0f);
}

TEST_F(MeshFixture, SkinnedPositionsMatchTheCaseTableInBothForms)
{
    // The mesh is given plain pointers to the weight data and the skeleton. Declared after them,
    // it is destroyed before them, so those pointers stay valid for its whole life.
    V_SkeletonDataManager skeletons;
    V_Skeleton skeleton;
    ASSERT_TRUE(skeleton.InitFromFile(m_Skeleton, &skeletons));
    V_WeightDataManager weightManager;
    V_Weight weight;
    ASSERT_TRUE(weight.LoadFromFile(m_SkinWeights, &weightManager));
    V_Mesh mesh;
    ASSERT_TRUE(mesh.Init(m_SkinMesh, &m_Manager, weight.m_pWeightData, true));
    mesh.m_pDeformationSkeleton = &skeleton;
    ASSERT_TRUE(mesh.IsDeformed());

    auto translation = [](float x, float y, float z)
    {
        V_Matrix m;
        m.SetTranslation(x, y, z);
        return m;
    };
    // The expected values need both parts: the translation is set after the rotation and leaves it
    // in place.
    V_Matrix quarterTurn;
    quarterTurn.SetRotationZDegrees(90.0f);
    quarterTurn.SetTranslation(1, 0, 0);
    // For each pair a position has its joint's bind position subtracted, goes through the joint
    // transform and is scaled by the weight; the results are added. For position 3 with identities
    // this is 0.5 (0, 2, 3) + 0.3 (1, 1, 3) = (0.3, 1.3, 2.4).
    struct Case
    {
        const char* what;
        V_Matrix joint0;
        V_Matrix joint1;
        std::vector<std::array<float, 3>> positions;
    } cases[] = {
        {"joint 0 at its bind position, joint 1 too",
         translation(1, 0, 0),
         translation(0, 1, 0),
         {{1, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0.8f, 1.6f, 2.4f}}},
        {"identities", V_Matrix(), V_Matrix(), {{0, 0, 0}, {0, 0, 0}, {-0.5f, -0.5f, 0}, {0.3f, 1.3f, 2.4f}}},
        {"joint 1 moved by (2, 0, 0)",
         translation(1, 0, 0),
         translation(2, 1, 0),
         {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1.4f, 1.6f, 2.4f}}},
        {"joint 0 turned a quarter about z",
         quarterTurn,
         translation(0, 1, 0),
         {{1, 0, 0}, {1, 0, 0}, {0.5f, -0.5f, 0}, {-0.2f, 0.6f, 2.4f}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Written straight into the skeleton with no Update afterwards, so the mesh sees exactly
        // these matrices and no animated pose.
        skeleton.m_pTransforms[0] = c.joint0;
        skeleton.m_pTransforms[1] = c.joint1;
        std::vector<float> forms[2];
        for (bool sse : {true, false})
        {
            SCOPED_TRACE(sse ? "SSE" : "scalar");
            SSESwitch use(sse);
            std::vector<V_Vector> shape(4);
            mesh.GetAnimatedPositions(4, shape.data());
            for (uint32_t p = 0; p < 4; ++p)
                for (uint32_t k = 0; k < 3; ++k)
                    EXPECT_NEAR((&shape[p].x)[k], c.positions[p][k], 1e-5f) << "position " << p;
            float buffer[18] = {};
            mesh.SkinPositions(buffer);
            // A position shared by three vertices is written to all three.
            ExpectPositions(buffer, {c.positions[0], c.positions[0], c.positions[0], c.positions[1], c.positions[2],
                                     c.positions[3]});
            // The bool serves as the index: forms[0] is the scalar result and forms[1] the SSE
            // one. They are compared with each other below as well as with the table.
            forms[sse].assign(buffer, buffer + 18);
        }
        for (size_t i = 0; i < 18; ++i)
            EXPECT_NEAR(forms[0][i], forms[1][i], 1e-5f);
    }
}

// A mesh beyond the case table's size: 43 positions on zero to five pairs each, some used by no vertex and some by
// two, none in step with the four or eight lanes. The four-lane forms follow the scalar form, which is the
// reference, into the vertex buffer and into an array.
TEST_F(MeshFixture, TheFourLaneFormsFollowTheScalarFormOnEveryPositionOfALargerMesh)
{
    constexpr uint32_t kPositions = 43;
    MeshFileWriter meshFile;
    meshFile.flags = 0x01;
    WeightFileWriter weightFile;
    for (uint32_t p = 0; p < kPositions; ++p)
    {
        meshFile.pools.positions.insert(meshFile.pools.positions.end(),
                                        {0.5f * float(p % 7) - 1.0f, float(p % 5), 0.25f * float(p), 1.0f});
        // Zero, one or two vertices per position in turn. Fourteen full rounds and one position
        // with none give 42 vertices for the 43 positions.
        for (uint32_t v = 0; v < p % 3; ++v)
            meshFile.vtp[0].push_back(p);
        std::vector<WeightFileWriter::Pair> pairs;
        // Neighbouring pairs alternate between the two joints and the weights grow from 0.1 in
        // steps of 0.15, so a pair that is dropped, repeated or given to the wrong joint changes
        // the sum.
        for (uint32_t k = 0; k < p % 6; ++k)
            pairs.push_back({(p + k) % 2, 0.1f + 0.15f * float(k)});
        weightFile.AddVertex(pairs);
    }
    // The count is known once the loop has filled the vtp row, so it and the runs are set here and
    // not before.
    meshFile.vertexTotal = static_cast<uint32_t>(meshFile.vtp[0].size());
    meshFile.DeriveRuns(0);
    meshFile.faces = {0, 1, 2};
    meshFile.primitives = {{4, 1, {0, 1, 2}}};
    weightFile.bindPositions = {{1, 0, 0, 1}, {0, 1, -2, 1}};
    V_SkeletonDataManager skeletons;
    V_Skeleton skeleton;
    ASSERT_TRUE(skeleton.InitFromFile(m_Skeleton, &skeletons));
    skeleton.m_pTransforms[0].SetRotationZDegrees(30.0f);
    skeleton.m_pTransforms[0].SetTranslation(2, -1, 0.5f);
    skeleton.m_pTransforms[1].SetRotationZDegrees(-75.0f);
    skeleton.m_pTransforms[1].SetTranslation(-3, 4, 1);
    V_WeightDataManager weightManager;
    V_Weight weight;
    ASSERT_TRUE(
        weight.LoadFromFile(ModelTest::WriteDataFile(m_Folder, "many.vwt", weightFile.Build()), &weightManager));
    V_Mesh mesh;
    ASSERT_TRUE(mesh.Init(ModelTest::WriteDataFile(m_Folder, "many.vms", meshFile.Build()), &m_Manager,
                          weight.m_pWeightData, true));
    mesh.m_pDeformationSkeleton = &skeleton;
    ASSERT_TRUE(mesh.IsDeformed());

    const size_t floats = 3 * meshFile.vtp[0].size();
    std::vector<float> buffers[2];
    std::vector<V_Vector> arrays[2];
    for (bool sse : {false, true})
    {
        SSESwitch use(sse);
        // Both outputs start from values that the skinning should replace or leave alone. A vertex
        // written by one form but not the other shows up as a difference from -7, and the 3 in the
        // fourth component reveals a four-lane store that spills over.
        buffers[sse].assign(floats, -7.0f);
        mesh.SkinPositions(buffers[sse].data());
        arrays[sse].assign(kPositions, V_Vector(0, 0, 0, 3.0f));
        mesh.SkinPositionArray(arrays[sse].data());
    }
    for (size_t i = 0; i < floats; ++i)
        EXPECT_NEAR(buffers[1][i], buffers[0][i], 1e-5f) << "vertex " << i / 3 << " component " << i % 3;
    for (uint32_t p = 0; p < kPositions; ++p)
    {
        const float* lanes = &arrays[1][p].x;
        const float* scalar = &arrays[0][p].x;
        for (uint32_t k = 0; k < 4; ++k)
            EXPECT_NEAR(lanes[k], scalar[k], 1e-5f) << "position " << p << " component " << k;
    }
    // No pair: the origin, and the fourth component is left as it was.
    EXPECT_EQ(arrays[1][0].x, 0.0f);
    EXPECT_EQ(arrays[1][0].z, 0.0f);
    EXPECT_EQ(arrays[1][0].w, 3.0f);
    EXPECT_EQ(arrays[1][5].w, 3.0f);
}

TEST_F(MeshFixture, SkinnedNormalsFollowTheRotationOnlyWhenSwitchedOn)
{
    V_SkeletonDataManager skeletons;
    V_Skeleton skeleton;
    ASSERT_TRUE(skeleton.InitFromFile(m_Skeleton, &skeletons));
    skeleton.m_pTransforms[0].SetRotationZDegrees(90.0f);
    // A large translation, so that a normal treated like a position would be off by up to 5 and
    // could not pass.
    skeleton.m_pTransforms[0].SetTranslation(5, 5, 5);
    V_WeightDataManager weightManager;
    V_Weight weight;
    ASSERT_TRUE(weight.LoadFromFile(m_SkinWeights, &weightManager));
    {
        // Off (the editor's setting): the mesh data shares its normals and nothing deforms them.
        EXPECT_FALSE(V_Mesh::IsNormalSkinningSystemEnabled());
        V_Mesh mesh;
        ASSERT_TRUE(mesh.Init(m_SkinMesh, &m_Manager, weight.m_pWeightData, true));
        mesh.m_pDeformationSkeleton = &skeleton;
        mesh.EnsureNormalBuffer();
        EXPECT_EQ(mesh.m_hNormalBuffer, V_INVALID_HANDLE);
        EXPECT_EQ(mesh.m_SkinNormals, 0);
        EXPECT_FALSE(mesh.AreNormalsDeformed());
    }
    // The mesh data reads the switch when it makes its buffers: a second file loads afresh.
    V_Mesh::SetNormalSkinningSystemEnabled(true);
    {
        V_Mesh mesh;
        // The contents equal those of the first file, but the new name keeps the manager from
        // handing back data already loaded with the switch off.
        ASSERT_TRUE(mesh.Init(ModelTest::WriteDataFile(m_Folder, "lit.vms", SkinMesh()), &m_Manager,
                              weight.m_pWeightData, true));
        mesh.m_pDeformationSkeleton = &skeleton;
        mesh.EnsureNormalBuffer();
        EXPECT_NE(mesh.m_hNormalBuffer, V_INVALID_HANDLE);
        EXPECT_EQ(mesh.m_SkinNormals, 1);
        float normals[18] = {};
        // A local array stands in for the locked normal buffer. The pointer is cleared before this
        // scope ends, so the mesh is not destroyed while still pointing at an array that is gone.
        mesh.m_pLockedNormals = normals;
        EXPECT_TRUE(mesh.AreNormalsDeformed());
        for (bool sse : {true, false})
        {
            SCOPED_TRACE(sse ? "SSE" : "scalar");
            SSESwitch use(sse);
            mesh.SkinNormals(normals);
            // The rotation without the translation; several pairs are summed and not renormalised.
            ExpectPositions(normals, {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0.5f, 0.5f, 0}, {0.3f, 0.5f, 0}});
        }
        mesh.m_pLockedNormals = nullptr;
    }
    V_Mesh::SetNormalSkinningSystemEnabled(false);
}

TEST_F(MeshFixture, DrawQueuesOneRecordPerPrimitiveWithItsStartIndex)
{
    V_Mesh mesh;
    ASSERT_TRUE(mesh.Init(m_Wave, &m_Manager, nullptr, false));
    V_Material material;
    V_Matrix world;
    world.SetTranslation(5, 6, 7);
    V_MeshDrawParams params;
    // The matrix, colour and flags given here have to turn up in every queued record, so each has
    // a value that is unlikely to be a default.
    params.pDrawMatrix = &world;
    params.pMaterial = &material;
    params.drawFlags = 0x24;
    params.color = V_Color(0x80402010u);
    params.updateBuffers = 1;
    mesh.Draw(params);
    ASSERT_EQ(m_Drawer.GetNumDrawings(), 2u);
    const V_VertexHelper& layout = m_Drawer.GetVertexHelper();
    const V_MeshData& data = *mesh.m_pMeshData;
    struct Expected
    {
        uint32_t primitives;
        uint32_t start;
    } expected[] = {{1, 0}, {2, 3}};
    for (uint32_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const V_MeshDrawing* pDrawing = m_Drawer.GetDrawing(i);
        ASSERT_NE(pDrawing, nullptr);
        EXPECT_EQ(pDrawing->m_PrimitiveType, 4u);
        EXPECT_EQ(pDrawing->m_PrimitiveCount, expected[i].primitives);
        EXPECT_EQ(pDrawing->m_StartIndex, expected[i].start);
        EXPECT_EQ(pDrawing->m_DrawFlags, 0x24u);
        EXPECT_EQ(pDrawing->m_TextureFactor, 0x80402010u);
        EXPECT_EQ(pDrawing->m_Deformation, 0u);
        EXPECT_EQ(pDrawing->m_hIndexBuffer, data.GetIndexBuffer());
        // Element 13 is the y part of the translation, since the matrix keeps its translation in
        // the last four elements.
        EXPECT_FLOAT_EQ(pDrawing->m_WorldMatrix.m[13], 6.0f);
        const V_StreamSet& streams = pDrawing->m_StreamSet;
        // Animated positions come from the instance, the rest from the shared buffers.
        EXPECT_NE(mesh.m_hPositionBuffer, V_INVALID_HANDLE);
        EXPECT_EQ(streams.m_hVertexBufferStreams[layout.m_ComponentSlots[V_VERTEX_COMPONENT_POSITION]],
                  mesh.m_hPositionBuffer);
        EXPECT_EQ(streams.m_hVertexBufferStreams[layout.m_ComponentSlots[V_VERTEX_COMPONENT_NORMAL]],
                  data.GetNormalBuffer());
        EXPECT_EQ(streams.m_hVertexBufferStreams[layout.m_ComponentSlots[V_VERTEX_COMPONENT_DIFFUSE]],
                  mesh.m_hDiffuseBuffer);
        EXPECT_EQ(streams.m_hVertexBufferStreams[layout.m_TextureSetSlots[0]],
                  data.GetBuffer(V_MESH_CHANNEL_TEXTURE_0));
        // The entry after the last component in use holds an invalid handle, which marks the end
        // of the stream list.
        EXPECT_EQ(streams.m_hVertexBufferStreams[layout.m_NumComponents], V_INVALID_HANDLE);
    }
    // Draw has filled the animated positions, and the buffer must not stay locked once it returns.
    EXPECT_EQ(mesh.m_pLockedPositions, nullptr);
    m_Drawer.Flush();
}

TEST_F(MeshFixture, AStaticMeshDrawsFromTheSharedBuffersUnlessAColourIsOverridden)
{
    V_Mesh mesh;
    ASSERT_TRUE(mesh.Init(m_Box, &m_Manager, nullptr, false));
    const V_MeshData& data = *mesh.m_pMeshData;
    EXPECT_TRUE(data.IsStatic());
    // With nothing animated the instance needs no buffers of its own and draws from those of the
    // mesh data.
    EXPECT_EQ(mesh.m_hPositionBuffer, V_INVALID_HANDLE);
    EXPECT_EQ(mesh.m_hDiffuseBuffer, V_INVALID_HANDLE);
    const V_VertexHelper& layout = m_Drawer.GetVertexHelper();
    const uint32_t diffuseSlot = layout.m_ComponentSlots[V_VERTEX_COMPONENT_DIFFUSE];
    V_MeshDrawParams params;
    mesh.Draw(params);
    ASSERT_EQ(m_Drawer.GetNumDrawings(), 1u);
    EXPECT_EQ(m_Drawer.GetDrawing(0)->m_StreamSet.m_hVertexBufferStreams[0], data.GetPositionBuffer());
    EXPECT_EQ(m_Drawer.GetDrawing(0)->m_StreamSet.m_hVertexBufferStreams[diffuseSlot], data.GetDiffuseBuffer());
    // Flushing empties the queue, so the next drawing is again number 0. Without it the checks
    // below would look at the earlier record.
    m_Drawer.Flush();

    // Creating the colours provides both the array and the buffer but does not select them; the
    // override flag does that, as clearing it further down shows.
    mesh.CreateDiffuseColors();
    ASSERT_NE(mesh.m_pDiffuseColors, nullptr);
    ASSERT_NE(mesh.m_hDiffuseBuffer, V_INVALID_HANDLE);
    for (uint32_t v = 0; v < data.GetVertexTotal(); ++v)
        mesh.m_pDiffuseColors[v] = 0xFF123456;
    mesh.m_IsDiffuseOverridden = 1;
    params.updateBuffers = 1;
    mesh.Draw(params);
    EXPECT_EQ(m_Drawer.GetDrawing(0)->m_StreamSet.m_hVertexBufferStreams[diffuseSlot], mesh.m_hDiffuseBuffer);
    V_VertexBuffer* pBuffer = V_VertexBufferManager::GetVertexBuffer(mesh.m_hDiffuseBuffer);
    ASSERT_NE(pBuffer, nullptr);
    m_Drawer.Flush();

    mesh.m_IsDiffuseOverridden = 0;
    mesh.Draw(params);
    EXPECT_EQ(m_Drawer.GetDrawing(0)->m_StreamSet.m_hVertexBufferStreams[diffuseSlot], data.GetDiffuseBuffer());
    m_Drawer.Flush();
    // Unlike clearing the flag, this gives up the array and the buffer. The buffer can go because
    // the mesh data has a diffuse buffer to fall back on.
    mesh.DestroyDiffuseColors();
    EXPECT_EQ(mesh.m_pDiffuseColors, nullptr);
    EXPECT_EQ(mesh.m_hDiffuseBuffer, V_INVALID_HANDLE);
}

// Coordinates the model writes into a set the mesh data lacks reach the set's buffer at the next draw of a static
// mesh, which refills nothing else; a write not marked dirty waits, and a copy uploads its own.
TEST_F(MeshFixture, AStaticMeshUploadsItsWrittenCoordinatesAtTheDrawAfterTheyAreMarked)
{
    V_MeshDrawer drawer;
    // The number of texture sets is a field in the format word and not a set of separate bits. It
    // has to be cleared first, because 0x100 for one set combined with 0x200 for two would read as
    // three.
    drawer.Init((kLayout & ~D3DFVF_TEXCOUNT_MASK) | D3DFVF_TEX2, 64, false);
    V_MeshDataManager manager;
    manager.Init(&drawer, 256);
    {
        V_Mesh mesh;
        ASSERT_TRUE(mesh.Init(m_Box, &manager, nullptr, false));
        const uint32_t vertices = mesh.m_pMeshData->GetVertexTotal();
        // A write is refused while the set has no array. The two refusals further down cover the
        // first vertex past the end and a set that was not created.
        EXPECT_FALSE(mesh.SetTextureCoordinates(1, 0, 1.0f, 1.0f));
        mesh.CreateTextureCoordinates(1);
        ASSERT_NE(mesh.m_hTextureMappingBuffer[1], V_INVALID_HANDLE);
        for (uint32_t v = 0; v < vertices; ++v)
            EXPECT_TRUE(mesh.SetTextureCoordinates(1, v, static_cast<float>(v), 0.5f * static_cast<float>(v)));
        EXPECT_FALSE(mesh.SetTextureCoordinates(1, vertices, 0.0f, 0.0f));
        EXPECT_FALSE(mesh.SetTextureCoordinates(2, 0, 0.0f, 0.0f));

        // Draws the mesh, checks that the record uses the instance's own buffer for set 1, and
        // returns what that buffer holds. The flush keeps each call's record at number 0. Values
        // come back as pairs, so vertex 5 is at 2 * 5 and 2 * 5 + 1.
        auto drawAndRead = [&](V_Mesh& drawn)
        {
            V_MeshDrawParams params;
            drawn.Draw(params);
            EXPECT_EQ(
                drawer.GetDrawing(0)->m_StreamSet.m_hVertexBufferStreams[drawer.GetVertexHelper().m_TextureSetSlots[1]],
                drawn.m_hTextureMappingBuffer[1]);
            drawer.Flush();
            V_VertexBuffer* pBuffer = V_VertexBufferManager::GetVertexBuffer(drawn.m_hTextureMappingBuffer[1]);
            std::vector<float> uploaded(2 * vertices);
            if (pBuffer != nullptr)
            {
                std::memcpy(uploaded.data(), pBuffer->LockAll(D3DLOCK_READONLY), uploaded.size() * sizeof(float));
                pBuffer->Unlock();
            }
            return uploaded;
        };
        mesh.MarkTextureCoordinatesDirty(1);
        std::vector<float> uploaded = drawAndRead(mesh);
        EXPECT_FLOAT_EQ(uploaded[2 * 5], 5.0f);
        EXPECT_FLOAT_EQ(uploaded[2 * 5 + 1], 2.5f);

        mesh.SetTextureCoordinates(1, 5, 9.0f, 9.0f);
        // The new value is in the array but not yet marked, so the draw still finds the old 5 in
        // the buffer. The same draw after marking uploads the 9.
        EXPECT_FLOAT_EQ(drawAndRead(mesh)[2 * 5], 5.0f);
        mesh.MarkTextureCoordinatesDirty(1);
        EXPECT_FLOAT_EQ(drawAndRead(mesh)[2 * 5], 9.0f);

        V_Mesh copy(mesh);
        ASSERT_NE(copy.m_hTextureMappingBuffer[1], mesh.m_hTextureMappingBuffer[1]);
        // The copy was not marked dirty by the caller, yet its separate buffer holds the written
        // coordinates after its first draw.
        EXPECT_FLOAT_EQ(drawAndRead(copy)[2 * 5 + 1], 9.0f);
    }
    manager.Shutdown();
    drawer.Kill();
}

TEST_F(MeshFixture, DestroyingColoursKeepsTheAnimatedColourBuffer)
{
    V_Mesh mesh;
    ASSERT_TRUE(mesh.Init(m_Wave, &m_Manager, nullptr, false));
    // The mesh data offers no shared diffuse buffer here, as animations change the colours. The
    // instance's buffer therefore serves both animated and overridden colours.
    ASSERT_EQ(mesh.m_pMeshData->GetDiffuseBuffer(), V_INVALID_HANDLE);
    const HVVERTEXBUFFER hAnimated = mesh.m_hDiffuseBuffer;
    ASSERT_NE(hAnimated, V_INVALID_HANDLE);
    mesh.CreateDiffuseColors();
    EXPECT_EQ(mesh.m_hDiffuseBuffer, hAnimated);
    mesh.m_IsDiffuseOverridden = 1;
    // Drops the override but not the buffer, which the animated colours still need. This is the
    // opposite of the static box, whose buffer goes away with its colours.
    mesh.DestroyDiffuseColors();
    EXPECT_EQ(mesh.m_hDiffuseBuffer, hAnimated);
    EXPECT_EQ(mesh.m_IsDiffuseOverridden, 0);
}

TEST_F(MeshFixture, ACopyOwnsItsArraysAndBuffersAndSharesTheData)
{
    V_Mesh mesh;
    ASSERT_TRUE(mesh.Init(m_Wave, &m_Manager, nullptr, false));
    mesh.CreateDiffuseColors();
    mesh.m_pDiffuseColors[4] = 0xFF00FF00;
    // A joint and a transform that differ from the defaults, to show that a copy does not take
    // over where the original is placed: it starts with joint -1 and the identity.
    mesh.m_JointIndex = 3;
    mesh.m_Transform.SetTranslation(1, 2, 3);
    V_Mesh* pCopy = new V_Mesh(mesh);
    // Heap objects need the 16-byte boundary too, as aligned SSE loads and stores fault on other
    // addresses.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pCopy) % 16, 0u);
    EXPECT_EQ(pCopy->m_pMeshData, mesh.m_pMeshData);
    EXPECT_EQ(m_Manager.GetReferenceCount(mesh.m_pMeshData), 2u);
    ASSERT_NE(pCopy->m_pDiffuseColors, nullptr);
    EXPECT_NE(pCopy->m_pDiffuseColors, mesh.m_pDiffuseColors);
    EXPECT_EQ(pCopy->m_pDiffuseColors[4], 0xFF00FF00u);
    EXPECT_NE(pCopy->m_hPositionBuffer, mesh.m_hPositionBuffer);
    EXPECT_NE(pCopy->m_hDiffuseBuffer, mesh.m_hDiffuseBuffer);
    EXPECT_EQ(pCopy->m_JointIndex, -1);
    EXPECT_EQ(pCopy->m_Transform, V_Matrix());
    // The copy holds a reference of its own to the shared data, so deleting it brings the count
    // from 2 back to 1 and leaves the original usable.
    delete pCopy;
    EXPECT_EQ(m_Manager.GetReferenceCount(mesh.m_pMeshData), 1u);
}

TEST_F(MeshFixture, AnAnimatedShapeNeedsRoomForEveryPosition)
{
    V_Mesh mesh;
    ASSERT_TRUE(mesh.Init(m_Wave, &m_Manager, nullptr, false));
    std::vector<V_Vector> shape(4, V_Vector(-1, -1, -1));
    // The expected assertion is announced before the call that raises it. The array does have four
    // entries; passing 3 as its size is what trips the check, and the untouched -1 shows that
    // nothing was written before it.
    VorneTest::ExpectAssertion(u"bufferSize >= m_pMeshData->GetPositionPoolSize()");
    mesh.GetAnimatedPositions(3, shape.data());
    EXPECT_FLOAT_EQ(shape[0].x, -1.0f);
}

// Init returns false and keeps no link to the manager, so a mesh that failed to load can be
// destroyed without releasing any data.
TEST_F(MeshFixture, AMissingFileLeavesTheMeshAtItsDefaults)
{
    V_Mesh mesh;
    EXPECT_FALSE(mesh.Init(V_PathName(m_Folder.Path(u"none.vms").c_str()), &m_Manager, nullptr, false));
    EXPECT_EQ(mesh.m_IsInitialized, 0);
    EXPECT_EQ(mesh.m_pMeshData, nullptr);
    EXPECT_EQ(mesh.m_pManager, nullptr);
}

// The sample column bent by its skeleton halfway through "bend", beside the static box, lit from the upper left,
// with the column's skeleton drawn over it: for a person to look at.
TEST_F(MeshFixture, TheSkinnedColumnDrawsBentBesideTheStaticBox)
{
    const V_PathName columnMesh = ModelTest::WriteDataFile(m_Folder, "column.vms", SampleModels::SkinnedColumnMesh());
    const V_PathName columnWeights =
        ModelTest::WriteDataFile(m_Folder, "column.vwt", SampleModels::SkinnedColumnWeights());
    const V_PathName columnSkeleton = ModelTest::WriteDataFile(m_Folder, "column.vsk", SampleModels::ColumnSkeleton());
    V_SkeletonDataManager skeletons;
    V_Skeleton skeleton;
    ASSERT_TRUE(skeleton.InitFromFile(columnSkeleton, &skeletons));
    skeleton.SetAlpha(0.5f);
    // SetAlpha picks the pose and Update then works out the joint transforms, which the mesh reads
    // when it is skinned. This has to come before the buffers are filled.
    skeleton.Update(0, true);
    V_WeightDataManager weightManager;
    V_Weight weight;
    ASSERT_TRUE(weight.LoadFromFile(columnWeights, &weightManager));
    V_Mesh column;
    ASSERT_TRUE(column.Init(columnMesh, &m_Manager, weight.m_pWeightData, true));
    column.m_pDeformationSkeleton = &skeleton;
    V_Mesh box;
    ASSERT_TRUE(box.Init(m_Box, &m_Manager, nullptr, false));
    column.UpdateBuffers();
    EXPECT_EQ(column.m_AreBuffersUpdated, 1);

    // The top of the column leans over to -y, a quarter turn about x round the upper joint at height 1.
    std::vector<V_Vector> shape(8);
    column.GetAnimatedPositions(8, shape.data());
    // The starting limits lie outside the column, so the first position replaces them. Unbent, the
    // column reaches a height of 2, so a top below 1.5 together with a y below -0.5 shows that it
    // really leaned over.
    float lowest = 10.0f, highest = -10.0f, leftmost = 10.0f;
    for (const V_Vector& p : shape)
    {
        lowest = std::min(lowest, p.z);
        highest = std::max(highest, p.z);
        leftmost = std::min(leftmost, p.y);
    }
    EXPECT_NEAR(lowest, 0.0f, 1e-4f);
    EXPECT_LT(highest, 1.5f);
    EXPECT_LT(leftmost, -0.5f);

    const V_LightHandle hSun =
        ModelTest::BeginLitTestScene(V_Vector(2.4f, -1.8f, 1.6f), V_Vector(0.0f, 0.4f, 0.7f));

    V_Material material;
    material.SetMaterialColorOnly();
    // Takes the diffuse colour from the material and not from the vertices, so the pixel counts
    // below can rely on the two chosen colours.
    material.m_DiffuseSource = D3DMCS_MATERIAL;
    material.m_Diffuse = V_ColorFloat(0.9f, 0.6f, 0.2f, 1.0f);
    V_Matrix columnWorld;
    V_MeshDrawParams params;
    params.pDrawMatrix = &columnWorld;
    params.pMaterial = &material;
    params.color = V_COLOR_WHITE;
    column.Draw(params);
    // A second material object, because the column's drawing is still queued and its own material
    // should keep its values until the flush.
    V_Material boxMaterial = material;
    boxMaterial.m_Diffuse = V_ColorFloat(0.3f, 0.6f, 0.9f, 1.0f);
    V_Matrix boxWorld;
    boxWorld.SetTranslation(0.0f, 1.5f, 0.5f);
    params.pDrawMatrix = &boxWorld;
    params.pMaterial = &boxMaterial;
    box.Draw(params);
    m_Drawer.Flush();
    // The skeleton lies inside the column, so depth testing would hide it. The meshes have to be
    // flushed before this for the lines to end up on top.
    V_Rasterizer::EnableZBuffer(false);
    skeleton.DrawSkeleton(columnWorld, 0.08f, true, false, false);
    // The scene is closed so that the finished frame can be read back; a new one is begun at the
    // end to match the EndScene in TearDown.
    V_Rasterizer::EndScene();

    UINT width = 0;
    UINT height = 0;
    const std::vector<DWORD> frame = V_RasterizerTest::FrameBufferPixels(m_pDevice, width, height);
    VorneTest::SaveFramePng("skinned-column", width, height, reinterpret_cast<const uint8_t*>(frame.data()),
                            static_cast<size_t>(width) * 4);
    // Pixels are sorted by which of red and blue leads by more than 40, so shading may darken a
    // surface without losing its hue. Each colour must cover more than half a percent of the
    // frame.
    size_t orange = 0, blue = 0;
    for (DWORD pixel : frame)
    {
        const uint32_t r = pixel >> 16 & 0xFF, b = pixel & 0xFF;
        orange += r > b + 40 && r > 60;
        blue += b > r + 40 && b > 100;
    }
    EXPECT_GT(orange, frame.size() / 200) << "the column is drawn";
    EXPECT_GT(blue, frame.size() / 200) << "the box is drawn";
    V_Rasterizer::BeginScene();
    V_LightManager::DestroyLight(hSun);
}

// Weights are written for one mesh and one skeleton. A definition may pair them otherwise: weights of a mesh with
// another number of positions, or naming a joint its skeleton lacks. The model refuses such a pairing when it is
// built, and that mesh keeps its bind pose, so neither skinning nor bounds read past what the mesh and skeleton hold.
TEST_F(MeshFixture, WeightsThatDoNotFitTheirMeshOrSkeletonAreRefusedWhenTheModelIsBuilt)
{
    WeightFileWriter farJoint;
    for (uint32_t c = 0; c < 8; ++c)
        farJoint.AddVertex({{5, 1.0f}});
    // Six bind positions give joint 5 an entry, and there are eight vertices for the column's
    // eight positions. The file thus agrees with itself and with the mesh, and the two-joint
    // skeleton is the one thing it does not fit.
    farJoint.bindPositions.assign(6, {0.0f, 0.0f, 0.0f, 1.0f});
    ModelTest::WriteDataFile(m_Folder, "column.vms", SampleModels::SkinnedColumnMesh());
    ModelTest::WriteDataFile(m_Folder, "column.vwt", SampleModels::SkinnedColumnWeights());
    ModelTest::WriteDataFile(m_Folder, "column.vsk", SampleModels::ColumnSkeleton());
    ModelTest::WriteDataFile(m_Folder, "fourpositions.vwt", SkinWeights());
    ModelTest::WriteDataFile(m_Folder, "farjoint.vwt", farJoint.Build());
    ModelDataFileWriter definition;
    definition.skeletonNames = {u"column.vsk"};
    // The same mesh three times, with fitting weights first. Mesh 0 shows that a proper pairing
    // still deforms, so the two refusals are not simply a model without skinning.
    for (const char16_t* weights : {u"column.vwt", u"fourpositions.vwt", u"farjoint.vwt"})
    {
        V_MeshResource mesh;
        mesh.Init(false, 1);
        mesh.AddAssetFileName(V_PathName(u"column.vms"), V_PathName(weights));
        mesh.SetLODEntry(0, 0);
        definition.meshes.push_back(mesh);
    }
    definition.meshVisible.assign(3, 1);
    ModelTest::WriteDataFile(m_Folder, "columns.mdl", definition.Build());

    // Asset names are relative to the current folder.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(m_Folder.Native());
    V_Random random;
    random.Seed(3);
    V_ModelManager manager;
    const V_ArkHandle archives[V_MODEL_ARCHIVE_TOTAL] = {};
    ASSERT_TRUE(manager.Init(&random, &random, true, archives, 0x252, 6100, 1));
    {
        V_Model model;
        ASSERT_TRUE(model.Init(V_PathName(u"columns.mdl"), &manager, 0, true, nullptr, 0, 0, 0));
        ASSERT_EQ(model.GetMeshCount(), 3u);
        EXPECT_TRUE(model.GetMesh(0)->IsDeformed());
        EXPECT_EQ(model.GetMesh(1)->m_pWeightData, nullptr) << "weights of a mesh of four positions";
        EXPECT_FALSE(model.GetMesh(1)->IsDeformed());
        EXPECT_FALSE(model.GetMesh(2)->IsDeformed()) << "weights naming joint 5 of two";

        V_Matrix world;
        // Moves the animation on so that joints leave their bind pose. A mesh that still followed
        // its weights would then no longer reach the height of 2 checked below.
        model.Update(500, world);
        V_Vector low, high;
        EXPECT_TRUE(model.GetAnimatedBounds(low, high, false));
        std::vector<V_Vector> shape(8);
        model.GetMesh(2)->GetAnimatedPositions(8, shape.data());
        EXPECT_NEAR(shape[7].z, 2.0f, 1e-4f) << "the refused mesh stands in its bind pose";
    }
    manager.Reset();
    // Put back before the fixture goes away, since Windows does not remove a folder that is a
    // process's current one, and later cases would otherwise resolve relative names there.
    std::filesystem::current_path(previous);
}
