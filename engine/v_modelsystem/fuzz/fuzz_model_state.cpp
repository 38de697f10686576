// Reads arbitrary bytes as a model's playback state record (V_Model::ReadState) into a copy of a built model: a
// column skeleton with one looping state and an attached model, built once from files written at start-up. Every
// outcome must be a clean true or false with no report; a refused record leaves the copy as it was, and a model
// that took one must update, write its state again and free cleanly.
#include "sampledata/models/ModelDataFileWriter.h"
#include "sampledata/models/SampleModels.h"
#include "v_modelsystem/data/V_AnimationData.h"
#include "v_modelsystem/instance/V_Model.h"
#include "v_modelsystem/instance/V_ModelManager.h"

#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_PathName.h"
#include "V_Standard/fuzz/FuzzEngine.h"
#include "V_Standard/math/V_Random.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace
{
void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The column's skeleton and one looping state playing its "bend", with a track for each of modelCount attachments.
ModelDataFileWriter StateDefinition(uint32_t modelCount)
{
    ModelDataFileWriter w;
    w.skeletonNames = {u"column.vsk"};
    V_AnimationData bend;
    bend.SetModelCount(modelCount);
    bend.SetAllModelEnabled(true);
    bend.SetSkeletonAnimation(0, V_MAX_ULONG, V_MAX_ULONG);
    V_AnimationState state;
    state.SetAnimationStateID(0);
    state.SetFlags(V_ANIMATION_STATE_FLAG_LOOPING);
    state.AddAnimationData(bend);
    w.states = {state};
    w.lookupTable = {0};
    return w;
}

// The pristine model every input is read into a copy of; the files are written once to a folder of their own.
V_Model& Pristine()
{
    static V_Random random;
    static V_ModelManager manager;
    static V_Model* pModel = []
    {
        FuzzStartEngine();
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() /
            ("fuzz_model_state_" + std::to_string(std::random_device()()) + "_" +
             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::filesystem::create_directories(folder);
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        WriteFile("column.vsk", SampleModels::ColumnSkeleton());
        WriteFile("leaf.mdl", StateDefinition(0).Build());
        ModelDataFileWriter tree = StateDefinition(1);
        V_ModelAttachment attachment;
        attachment.Init(1, false);
        attachment.SetFileName(V_PathName(u"leaf.mdl"));
        attachment.m_LODBits.SetBit(0, true);
        attachment.m_ParentLinkType = V_MODEL_LINK_TYPE_JOINT;
        attachment.m_ParentLinkIndex = 1;
        attachment.m_SelfLinkType = V_MODEL_LINK_TYPE_NONE;
        tree.models = {attachment};
        WriteFile("tree.mdl", tree.Build());
        random.Seed(1);
        const V_ArkHandle archives[V_MODEL_ARCHIVE_TOTAL] = {};
        if (!manager.Init(&random, &random, true, archives, 0x252, 6100, 1))
            __builtin_trap();
        V_Model* pBuilt = new V_Model;
        if (!pBuilt->Init(V_PathName(u"tree.mdl"), &manager, 0, false, nullptr, 0, 0, 0))
            __builtin_trap();
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
        return pBuilt;
    }();
    return *pModel;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1u << 12)
        return 0;
    V_Model model(Pristine());
    V_File file;
    if (!file.OpenMemoryBytes(data, static_cast<uint32_t>(size), u"fuzz.state") || !model.ReadState(file))
    {
        if (model.GetCurrentAnimationState() != -1 || model.GetAnimationSpeed() != 1.0f || !model.IsVisible())
            __builtin_trap();
        return 0;
    }
    V_Matrix world;
    model.Update(100000, world);
    V_File out;
    if (!out.OpenMemoryForWrite(u"out.state") || !model.WriteState(out))
        __builtin_trap();
    out.AbandonWriting();
    return 0;
}
