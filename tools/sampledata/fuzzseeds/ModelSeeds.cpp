// Seeds of the model system's fuzz targets: the sample models' skeleton, meshes and weights, older layouts written
// by the test writers, model data files, playback state records, and whole models of the sample column with trees
// of attached models.
#include "FuzzSeedSet.h"

#include "sampledata/common/LittleEndianBuffer.h"
#include "sampledata/models/MeshFileWriter.h"
#include "sampledata/models/ModelDataFileWriter.h"
#include "sampledata/models/SampleModels.h"
#include "sampledata/models/SkeletonFileWriter.h"

namespace
{
// The model-build target's input: attachments per level and levels below the model, the sizes of the skeleton and
// mesh files, then the skeleton, mesh and weight files.
std::vector<uint8_t> ModelBuild(uint8_t attachments, uint8_t levels, const std::vector<uint8_t>& skeleton,
                                const std::vector<uint8_t>& mesh, const std::vector<uint8_t>& weights)
{
    LittleEndianBuffer out;
    out.AppendU8(attachments);
    out.AppendU8(levels);
    out.AppendU16(static_cast<uint16_t>(skeleton.size()));
    out.AppendU16(static_cast<uint16_t>(mesh.size()));
    for (const std::vector<uint8_t>* pFile : {&skeleton, &mesh, &weights})
        out.AppendBytes(pFile->data(), pFile->size());
    return out.TakeBytes();
}
} // namespace

void AddModelSeeds(FuzzSeedSet& seeds)
{
    const std::string files = "fuzz_model_data_files";
    seeds.AddWithSelector(files, 0, SampleModels::ColumnSkeleton());
    SkeletonFileWriter old;
    old.version = 1.0f;
    old.legacyValues = {1};
    old.joints.resize(3);
    old.joints[2].parent = 0;
    SkeletonFileAnimation animation;
    animation.joints.resize(3);
    animation.joints[1].alphas = {0.0f, 1.0f};
    animation.joints[1].translations = {{0, 0, 0, 1}, {1, 0, 0, 1}};
    old.animations = {animation};
    seeds.AddWithSelector(files, 0, old.Build());

    seeds.AddWithSelector(files, 1, SampleModels::StaticBoxMesh());
    seeds.AddWithSelector(files, 1, SampleModels::SkinnedColumnMesh());
    MeshFileWriter animated;
    animated.version = 1.5f;
    animated.vertexTotal = 3;
    animated.pools.positions = {0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1};
    animated.vtp[0] = {0, 1, 2};
    animated.DeriveRuns(0);
    animated.faces = {0, 1, 2};
    animated.legacyAnimatedSizes[0] = 2;
    animated.animations[0].flags = 0x0101;
    animated.animations[0].alphas = {0.0f, 1.0f};
    animated.animations[0].frames.resize(1);
    animated.animations[0].frames[0].positions = {0, 0, 1, 1, 1, 0, 1, 1};
    seeds.AddWithSelector(files, 1, animated.Build());

    seeds.AddWithSelector(files, 2, SampleModels::SkinnedColumnWeights());

    // Model data files: a definition with most tables, and the oldest layout.
    const std::string definitions = "fuzz_model_data";
    ModelDataFileWriter model;
    model.skeletonNames = {u"Skeletons\\a.skl"};
    model.jointGroups.resize(1);
    model.jointGroups[0].AddIndex(0);
    model.jointProperties.resize(1);
    model.meshes.resize(1);
    model.meshes[0].AddAssetFileName(V_PathName(u"Meshes\\a.msh"), V_PathName(u"Weights\\a.wgt"));
    model.materials.resize(1);
    model.textures.resize(1);
    model.textures[0].Init(true, 1);
    model.models.resize(1);
    model.effects.resize(1);
    model.cloths.resize(1);
    model.boxes.Init(1);
    model.boxes.AddBox(0, V_LayerBox());
    model.rigidBodies.resize(4);
    model.rigidBodies[0].SetType(0);
    model.rigidBodies[1].SetType(1);
    model.rigidBodies[2].SetType(3);
    model.rigidBodies[3].SetType(4);
    model.rigidBodyGroups.resize(1);
    model.rigidBodyGroups[0].AddIndex(2);
    model.markers.resize(1);
    model.scripts.resize(1);
    model.scripts[0].SetLength(2);
    model.compiledScripts = {7, 8};
    model.meshVisible = {1};
    seeds.Add(definitions, model.Build());
    model.version = 1.0f;
    seeds.Add(definitions, model.Build());

    // Playback state records of a model with one attached model: the current layout and the oldest.
    const std::string state = "fuzz_model_state";
    for (uint32_t version : {3u, 1u})
    {
        LittleEndianBuffer out;
        out.AppendU32(version);
        for (uint8_t value : {0, 1, 0, 1, 1, 1, 0})
            out.AppendU8(value);
        out.AppendF32(0.25f);
        out.AppendU32(1000);
        if (version >= 2)
            out.AppendU32(1200);
        out.AppendU32(0);
        out.AppendU32(0);
        out.AppendF32(1.0f);
        out.AppendF32(0.25f);
        out.AppendU8(1);
        out.AppendU8(0);
        // The attachment layer of one model, and the empty effect and cloth layers.
        for (uint32_t bits : {1u, 0u, 0u})
        {
            out.AppendU32(bits);
            out.AppendU32(bits);
            if (bits > 0)
                out.AppendU32(1);
        }
        for (float value : {1.0f, 0.0f, 0.0f, 0.0f, 2.0f, 3.0f, 4.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f})
            out.AppendF32(value);
        if (version >= 3)
            out.AppendU8(1);
        seeds.Add(state, out.TakeBytes());
    }

    // The column alone, the column with two of itself attached on two levels, the static box without weights, and the
    // largest tree the target builds, two attachments on three levels (15 models; the tree limit has its unit test).
    const std::string build = "fuzz_model_build";
    const std::vector<uint8_t> skeleton = SampleModels::ColumnSkeleton();
    const std::vector<uint8_t> column = SampleModels::SkinnedColumnMesh();
    const std::vector<uint8_t> weights = SampleModels::SkinnedColumnWeights();
    seeds.Add(build, ModelBuild(0, 0, skeleton, column, weights));
    seeds.Add(build, ModelBuild(2, 2, skeleton, column, weights));
    seeds.Add(build, ModelBuild(1, 0, skeleton, SampleModels::StaticBoxMesh(), {}));
    seeds.Add(build, ModelBuild(2, 3, skeleton, column, weights));
}
