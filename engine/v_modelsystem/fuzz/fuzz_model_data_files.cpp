// Reads arbitrary bytes as a skeleton, mesh or weight file, from memory: the first byte picks the reader (0
// skeleton, 1 mesh, 2 weights). Every outcome must be a clean true or false with no report, and what a read
// leaves must free cleanly and answer the getters.
#include "v_modelsystem/data/V_MeshData.h"
#include "v_modelsystem/data/V_SkeletonData.h"
#include "v_modelsystem/data/V_WeightData.h"

#include "V_Standard/files/V_File.h"
#include "V_Standard/fuzz/FuzzEngine.h"

#include <cstddef>
#include <cstdint>

namespace
{
template <typename Data> void ReadAndUse(Data& data, const uint8_t* bytes, size_t size)
{
    // As the loaders do: a failed read leaves a reset object.
    V_File file;
    if (!file.OpenMemoryBytes(bytes, static_cast<uint32_t>(size), u"fuzz.bin") || !data.ReadFromFile(file))
        data.Reset();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Face neighbours are found by comparing each face with those before it; larger inputs only slow the run.
    if (size < 1 || size > 1u << 16)
        return 0;
    FuzzStartEngine();
    switch (data[0] % 3)
    {
    case 0:
    {
        V_SkeletonData skeleton;
        ReadAndUse(skeleton, data + 1, size - 1);
        uint32_t translations = 0;
        uint32_t rotations = 0;
        skeleton.GetKeyFrameCounts(translations, rotations);
        for (uint32_t a = 0; a < skeleton.GetAnimationCount(); ++a)
            for (uint32_t j = 0; j < skeleton.GetJointCount(); ++j)
            {
                V_Vector t;
                V_Quat r;
                skeleton.GetAnimation(a).GetJointData(j)->Sample(0.3f, 1.0f, t, r, false);
            }
        break;
    }
    case 1:
    {
        V_MeshData mesh;
        ReadAndUse(mesh, data + 1, size - 1);
        V_Vector min;
        V_Vector max;
        mesh.GetBoundingBox(min, max);
        mesh.GetMemorySize();
        for (uint32_t a = 0; a < mesh.GetAnimationTotal(); ++a)
            for (uint32_t f = 0; f < mesh.GetFrameTotal(a); ++f)
                for (uint32_t channel = 0; channel < V_MESH_CHANNEL_TOTAL; ++channel)
                    if (mesh.GetPoolSize(channel) > 0)
                        mesh.GetPool(channel, a, f);
        break;
    }
    default:
    {
        V_WeightData weights;
        ReadAndUse(weights, data + 1, size - 1);
        break;
    }
    }
    return 0;
}
