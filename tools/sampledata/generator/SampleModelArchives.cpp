#include "SampleModelArchives.h"

#include "sampledata/ark/ArkWriter.h"
#include "sampledata/models/SampleModels.h"

#include <vector>

namespace
{
void Add(ArkWriter& writer, const char16_t* name, const std::vector<uint8_t>& bytes, bool compress)
{
    writer.AddFile(name, bytes.data(), static_cast<uint32_t>(bytes.size()), compress);
}
} // namespace

void SampleModelArchives::AddMeshes(ArkWriter& writer)
{
    Add(writer, u"Box.msh", SampleModels::StaticBoxMesh(), false);
    Add(writer, u"Column.msh", SampleModels::SkinnedColumnMesh(), true);
}

void SampleModelArchives::AddSkeletons(ArkWriter& writer)
{
    Add(writer, u"Column.skl", SampleModels::ColumnSkeleton(), false);
}

void SampleModelArchives::AddWeights(ArkWriter& writer)
{
    Add(writer, u"Column.wgt", SampleModels::SkinnedColumnWeights(), false);
}
