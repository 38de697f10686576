// Builds a model from arbitrary skeleton, mesh and weight files, from memory, with a tree of attached models of the
// same files, on a headless device started once. The input is
//   byte 0      attachments per level (its remainder of 3),
//   byte 1      levels below the model (its remainder of 4),
//   bytes 2-5   the sizes of the skeleton and mesh files (two 16-bit numbers),
//   the rest    the skeleton file, the mesh file, and the weight file in what is left.
// No input may crash, read out of range, raise a report or ask for a gigabyte: a model that builds is updated and
// measured (skinning every mesh), and everything an input built is freed with the model.
#include "sampledata/models/ModelDataFileWriter.h"
#include "v_modelsystem/instance/V_Model.h"
#include "v_modelsystem/instance/V_ModelManager.h"

#include "V_Rasterizer/fuzz/FuzzHeadlessRasterizer.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_LittleEndian.h"
#include "V_Standard/files/V_PathName.h"
#include "V_Standard/math/V_Random.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kHeaderSize = 6;
// Trees of up to three levels below the model and two attachments a level (15 models): every level and sibling is
// reached, where the up to 4,681 models of eight a level on four levels only built the same files again (the tree
// limit has its unit test).
constexpr uint32_t kMostAttachments = 2;
constexpr uint32_t kMostLevels = 3;

V_ModelManager& Manager()
{
    static V_Random s_Random;
    static V_ModelManager* s_pManager = []
    {
        FuzzStartHeadlessRasterizer();
        s_Random.Seed(1);
        const V_ArkHandle archives[V_MODEL_ARCHIVE_TOTAL] = {};
        V_ModelManager* pManager = new V_ModelManager;
        if (!pManager->Init(&s_Random, &s_Random, false, archives, 0x252, 6100, 1))
            std::abort();
        return pManager;
    }();
    return *s_pManager;
}

std::u16string LevelFile(uint32_t level)
{
    return u"level" + std::u16string(1, static_cast<char16_t>(u'0' + level)) + u".mdl";
}

// Level k's definition: the three files, and the attachments of level k + 1 unless it is the last.
std::vector<uint8_t> LevelDefinition(uint32_t level, uint32_t levels, uint32_t attachments)
{
    ModelDataFileWriter definition;
    definition.skeletonNames = {u"fuzz.vsk"};
    V_MeshResource mesh;
    mesh.Init(false, 1);
    mesh.AddAssetFileName(V_PathName(u"fuzz.vms"), V_PathName(u"fuzz.vwt"));
    mesh.SetLODEntry(0, 0);
    definition.meshes = {mesh};
    definition.meshVisible = {1};
    for (uint32_t i = 0; level < levels && i < attachments; ++i)
    {
        V_ModelAttachment attachment;
        attachment.Init(1, false);
        attachment.SetFileName(V_PathName(LevelFile(level + 1).c_str()));
        attachment.m_LODBits.SetBit(0, true);
        definition.models.push_back(attachment);
    }
    return definition.Build();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    V_ModelManager& manager = Manager();
    if (size < kHeaderSize || size > 1u << 16)
        return 0;
    const uint32_t attachments = data[0] % (kMostAttachments + 1);
    const uint32_t levels = data[1] % (kMostLevels + 1);
    const uint32_t skeletonSize = V_ReadU16(data + 2);
    const uint32_t meshSize = V_ReadU16(data + 4);
    const uint8_t* pFiles = data + kHeaderSize;
    const size_t filesSize = size - kHeaderSize;
    if (uint64_t{skeletonSize} + meshSize > filesSize)
        return 0;

    std::vector<std::vector<uint8_t>> definitions;
    for (uint32_t level = 0; level <= levels; ++level)
        definitions.push_back(LevelDefinition(level, levels, attachments));
    for (uint32_t level = 0; level <= levels; ++level)
        V_File::SetMemoryFile(LevelFile(level).c_str(), definitions[level].data(),
                              static_cast<uint32_t>(definitions[level].size()));
    V_File::SetMemoryFile(u"fuzz.vsk", pFiles, skeletonSize);
    V_File::SetMemoryFile(u"fuzz.vms", pFiles + skeletonSize, meshSize);
    V_File::SetMemoryFile(u"fuzz.vwt", pFiles + skeletonSize + meshSize,
                          static_cast<uint32_t>(filesSize - skeletonSize - meshSize));
    {
        V_Model model;
        if (model.Init(V_PathName(LevelFile(0).c_str()), &manager, 0, true, nullptr, 0, 0, 0))
        {
            V_Matrix world;
            model.Update(100, world);
            model.Update(1100, world);
            V_Vector low, high;
            model.GetAnimatedBounds(low, high, true);
        }
    }
    for (const char16_t* file : {u"fuzz.vsk", u"fuzz.vms", u"fuzz.vwt"})
        V_File::SetMemoryFile(file, nullptr, 0);
    for (uint32_t level = 0; level <= levels; ++level)
        V_File::SetMemoryFile(LevelFile(level).c_str(), nullptr, 0);
    return 0;
}
