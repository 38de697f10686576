// Skinning of a mesh of 10,000 positions, each on four joints of a 32-joint skeleton, in the four-lane form (fused
// multiply-adds where the processor has them) and in the scalar form: into the locked position buffer (a vertex per
// position) and into a caller's array.

#include "sampledata/models/MeshFileWriter.h"
#include "sampledata/models/SkeletonFileWriter.h"
#include "sampledata/models/WeightFileWriter.h"
#include "v_modelsystem/data/V_MeshData.h"
#include "v_modelsystem/data/V_SkeletonData.h"
#include "v_modelsystem/data/V_WeightData.h"
#include "v_modelsystem/instance/V_Mesh.h"
#include "v_modelsystem/instance/V_Skeleton.h"

#include "V_Standard/V_Standard.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/math/V_Vector.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr uint32_t kPositions = 10000;
constexpr uint32_t kJoints = 32;

// False when either the opening or the parsing fails. The bytes have to stay alive for the call,
// which a temporary passed as the argument does.
template <typename Data> bool ReadBytes(Data& data, const std::vector<uint8_t>& bytes)
{
    V_File file;
    return file.OpenMemoryBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), u"bench.bin") &&
           data.ReadFromFile(file);
}

// The shared data and the instances, wired together by hand: no rasterizer and no managers.
struct SkinningScene
{
    // The shared data is declared before the skeleton and the mesh that point to it, so it is
    // destroyed after them.
    V_MeshData meshData;
    V_WeightData weights;
    V_SkeletonData skeletonData;
    V_Skeleton skeleton;
    V_Mesh mesh;
    // Three floats for each position, 30,000 in all, standing in for a locked vertex buffer.
    std::vector<float> buffer = std::vector<float>(3 * kPositions);
    std::vector<V_Vector> shape = std::vector<V_Vector>(kPositions);
    // Stays false when a read fails or the mesh does not count as deformed; the benchmarks then
    // report an error instead of timing nothing.
    bool ready = false;

    SkinningScene()
    {
        V_Standard::Init();
        MeshFileWriter meshFile;
        meshFile.vertexTotal = kPositions;
        meshFile.flags = 0x01;
        WeightFileWriter weightFile;
        for (uint32_t p = 0; p < kPositions; ++p)
        {
            meshFile.pools.positions.insert(meshFile.pools.positions.end(),
                                            {std::sin(float(p)), std::cos(float(p)), float(p % 100) * 0.01f, 1.0f});
            meshFile.vtp[0].push_back(p);
            // The offsets 0, 1, 7 and 13 differ modulo 32, so each position has four different
            // joints, and the weights add up to 1. Position 31, for example, takes joints 31, 0, 6
            // and 12.
            weightFile.AddVertex({{p % kJoints, 0.4f},
                                  {(p + 1) % kJoints, 0.3f},
                                  {(p + 7) % kJoints, 0.2f},
                                  {(p + 13) % kJoints, 0.1f}});
        }
        meshFile.DeriveRuns(0);
        meshFile.faces = {0, 1, 2};
        meshFile.primitives = {{4, 1, {0, 1, 2}}};
        SkeletonFileWriter skeletonFile;
        for (uint32_t j = 0; j < kJoints; ++j)
        {
            SkeletonFileJoint joint;
            joint.name = u"joint";
            // The joints form one chain: joint 0 is the root and each other joint hangs on the one
            // before it.
            joint.parent = j == 0 ? -1 : int32_t(j - 1);
            skeletonFile.joints.push_back(joint);
            weightFile.bindPositions.push_back({0.0f, 0.0f, float(j) * 0.1f, 1.0f});
        }
        SkeletonFileAnimation still;
        SkeletonFileJointKeys keys;
        keys.alphas = {0.0f};
        keys.rotations = {{1, 0, 0, 0}};
        still.joints = {keys};
        skeletonFile.animations = {still};
        if (!ReadBytes(meshData, meshFile.Build()) || !ReadBytes(weights, weightFile.Build()) ||
            !ReadBytes(skeletonData, skeletonFile.Build()))
            return;
        skeleton.m_pSkeletonData = &skeletonData;
        // Has to come before the loop, which writes into m_pTransforms.
        skeleton.InitBuffers();
        for (uint32_t j = 0; j < kJoints; ++j)
        {
            // The transforms are set directly, without playing the animation. Each joint gets its
            // own, up to 93 degrees for joint 31, so that blending four of them is real work.
            skeleton.m_pTransforms[j].SetRotationZDegrees(float(j) * 3.0f);
            skeleton.m_pTransforms[j].SetTranslation(float(j), 0.5f, -float(j));
        }
        mesh.m_pMeshData = &meshData;
        mesh.m_pWeightData = &weights;
        mesh.m_pDeformationSkeleton = &skeleton;
        mesh.m_IsInitialized = 1;
        ready = mesh.IsDeformed();
    }
    ~SkinningScene()
    {
        // Nothing here came from a manager, so nothing goes back to one.
        mesh.m_pMeshData = nullptr;
        skeleton.m_pSkeletonData = nullptr;
    }
};

SkinningScene& Scene()
{
    // Built on the first call and shared by both benchmarks; the call stands before their timing
    // loops, so the building is not measured.
    static SkinningScene scene;
    return scene;
}

// The switch is static in V_Vector and stays as it was last set, so each benchmark sets it before
// its loop.
void UseSSE(bool sse)
{
    if (sse)
        V_Vector::EnableSSE();
    else
        V_Vector::DisableSSE();
}

void BM_SkinPositions(benchmark::State& state)
{
    SkinningScene& scene = Scene();
    if (!scene.ready)
    {
        state.SkipWithError("scene not built");
        return;
    }
    UseSSE(state.range(0) != 0);
    for (auto _ : state)
    {
        scene.mesh.SkinPositions(scene.buffer.data());
        // Keeps the compiler from dropping the skinning, whose result nothing reads.
        benchmark::DoNotOptimize(scene.buffer.data());
    }
    // Counted in 64 bits, since iterations times 10,000 can pass the 32-bit range.
    state.SetItemsProcessed(int64_t(state.iterations()) * kPositions);
}
// The four-lane form runs first (1), then the scalar form (0).
BENCHMARK(BM_SkinPositions)->ArgName("sse")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_SkinPositionArray(benchmark::State& state)
{
    SkinningScene& scene = Scene();
    if (!scene.ready)
    {
        state.SkipWithError("scene not built");
        return;
    }
    UseSSE(state.range(0) != 0);
    for (auto _ : state)
    {
        // Fills V_Vector elements instead of the packed floats of the other benchmark, with the
        // same scene and weights.
        scene.mesh.SkinPositionArray(scene.shape.data());
        benchmark::DoNotOptimize(scene.shape.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPositions);
}
BENCHMARK(BM_SkinPositionArray)->ArgName("sse")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
} // namespace
