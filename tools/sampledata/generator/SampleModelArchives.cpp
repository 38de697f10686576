#include "SampleModelArchives.h"

#include "sampledata/ark/ArkWriter.h"
#include "sampledata/models/ModelDataFileWriter.h"
#include "sampledata/models/SampleModels.h"

#include <vector>

namespace
{
void Add(ArkWriter& writer, const char16_t* name, const std::vector<uint8_t>& bytes, bool compress)
{
    writer.AddFile(name, bytes.data(), static_cast<uint32_t>(bytes.size()), compress);
}
} // namespace

void SampleModelArchives::AddModels(ArkWriter& writer)
{
    ModelDataFileWriter model;
    model.modelClass = 0;
    V_LayerBox box;
    box.m_Box.m_HalfDims = V_Vector(0.5f, 0.5f, 0.5f);
    box.m_Box.m_Centre = V_Vector(0.0f, 0.0f, 1.0f);
    model.boxes.Init(1);
    model.boxes.AddBox(0, box);
    const std::vector<uint8_t> bytes = model.Build();
    Add(writer, u"TreeOak.vmd", bytes, false);
    Add(writer, u"Rock.vmd", bytes, false);
}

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
