// Seeds of the model system's fuzz targets: the sample models' skeleton, meshes and weights, and older layouts
// written by the test writers.
#include "FuzzSeedSet.h"

#include "sampledata/models/MeshFileWriter.h"
#include "sampledata/models/SampleModels.h"
#include "sampledata/models/SkeletonFileWriter.h"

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
}
