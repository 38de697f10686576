/*
 * Writes a small animated model to disk and loads it through the real manager, so that instance
 * tests cover the whole way from file to V_Model. SetUp enters the test folder, starts the
 * manager, writes the mesh, weight and skeleton files and registers the script recorder. A test
 * then calls Fixture, may change the writer it gets, and passes it to Save before Init loads it by
 * name. Script runs are reported through two globals, and TimeAt turns a position in the animation
 * into a clock time.
 */
#pragma once
// The fixture model of the model-instance tests, built by file name in a test folder on the headless device.

#include "ModelInstanceFiles.h"
#include "ModelTestFiles.h"
#include "RecordFile.h"
#include "ScriptedMessageBoxes.h"
#include "VariantBytes.h"
#include "Win32TestFolder.h"
#include "sampledata/models/ModelDataFileWriter.h"
#include "sampledata/models/SampleModels.h"
#include "v_modelsystem/V_ModelSystem.h"
#include "v_modelsystem/data/V_AnimationData.h"
#include "v_modelsystem/data/V_AnimationState.h"
#include "v_modelsystem/data/V_KeyFrameData.h"
#include "v_modelsystem/data/V_ModelData.h"
#include "v_modelsystem/instance/V_Mesh.h"
#include "v_modelsystem/instance/V_Model.h"
#include "v_modelsystem/instance/V_ModelManager.h"
#include "v_modelsystem/instance/V_Skeleton.h"

#include "V_Rasterizer/tests/V_RasterizerTestDevice.h"
#include "V_Resource/V_ToolScriptExecute.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_PathName.h"
#include "V_Standard/math/V_Random.h"

#include <gtest/gtest.h>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace ModelTest
{
// SetUp registers RecordScript under this number and the script in Fixture begins with it, so the
// two must agree.
constexpr uint32_t kRecordCommand = 7;
constexpr int32_t kState = 0;
// The column's "bend" lasts two seconds.
constexpr uint32_t kPass = 2000;
constexpr uint32_t kStart = 10000;

// Globals, because RecordScript is a plain function without a context of its own. They outlive a
// test, so SetUp clears them.
inline int g_ScriptRuns = 0;
inline V_Model* g_pScriptModel = nullptr;

inline int32_t RecordScript(V_Model* pModel, const uint8_t*, uint32_t, uintptr_t)
{
    ++g_ScriptRuns;
    g_pScriptModel = pModel;
    return 0;
}

inline void ExpectNear(const V_Vector& actual, const V_Vector& expected, const char* what)
{
    // EXPECT goes on after a failure, so one call reports each component that is off.
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// Clock time of a position within a given pass, cut to whole milliseconds. TimeAt(0.5f, 1) is
// 10000 + 1 * 2000 + 1000 = 13000.
inline uint32_t TimeAt(float alpha, uint32_t pass = 0)
{
    return kStart + pass * kPass + static_cast<uint32_t>(alpha * kPass);
}

// The fixture model, by file name: the column's skeleton, its skinned mesh and a static box, an attached box model
// hanging on the column's top joint, and one state (looping, random) of two variants that both play "bend" and run
// the one tool-script event at alpha 0.5.
class ModelInstanceTest : public V_RasterizerTest::RasterizerFixture
{
protected:
    void SetUp() override
    {
        V_RasterizerTest::RasterizerFixture::SetUp();
        // Definitions name their files relative to the current folder.
        m_PreviousFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_Folder.Native());
        // A fixed seed makes the random choices repeat from run to run. The manager gets this one
        // generator for both of its random arguments.
        m_Random.Seed(5);
        const V_ArkHandle archives[V_MODEL_ARCHIVE_TOTAL] = {};
        // A failed ASSERT in SetUp skips the test body, but TearDown still runs; the previous
        // folder is already stored by then.
        ASSERT_TRUE(m_Manager.Init(&m_Random, &m_Random, false, archives, 0x252, 6100, 64));
        // These names must match m_Column, m_Weights, m_Skeleton and m_Box, which the model
        // definitions refer to.
        ModelTest::WriteDataFile(m_Folder, "column.vms", SampleModels::SkinnedColumnMesh());
        ModelTest::WriteDataFile(m_Folder, "column.vwt", SampleModels::SkinnedColumnWeights());
        ModelTest::WriteDataFile(m_Folder, "column.vsk", SampleModels::ColumnSkeleton());
        ModelTest::WriteDataFile(m_Folder, "box.vms", SampleModels::StaticBoxMesh());
        ASSERT_TRUE(V_ToolScriptExecute::Initialize(16));
        V_ToolScriptExecute::RegisterFunction(kRecordCommand, RecordScript);
        g_ScriptRuns = 0;
        g_pScriptModel = nullptr;
    }
    void TearDown() override
    {
        V_ToolScriptExecute::Shutdown();
        // The current folder belongs to the whole process, so without this the next test would
        // start in this test's folder.
        std::filesystem::current_path(m_PreviousFolder);
        // Emptied before the base fixture takes down what it set up, in the reverse order of
        // SetUp.
        m_Manager.Reset();
        V_RasterizerTest::RasterizerFixture::TearDown();
    }

    static std::u16string Wide(const V_PathName& path) { return std::u16string(path.GetBuffer()); }

    static V_MeshResource MeshResource(const V_PathName& mesh, const V_PathName& weights)
    {
        V_MeshResource resource;
        resource.Init(false, 1);
        resource.AddAssetFileName(mesh, weights);
        resource.SetLODEntry(0, 0);
        return resource;
    }

    // A variant as the state holds it: weight, the skeleton's "bend", every mesh shown, every attachment enabled.
    static V_AnimationData Variant(const ModelDataFileWriter& writer, uint32_t weight,
                                   const std::function<void(V_AnimationData&)>& edit = {})
    {
        V_AnimationData variant;
        // The counts come from the writer's tables, so its meshes, models, effects and scripts
        // must be filled in before this is called.
        variant.SetModelCount(static_cast<uint32_t>(writer.models.size()));
        variant.SetMeshCount(static_cast<uint32_t>(writer.meshes.size()));
        variant.SetSkeletonAnimation(0, kNone, kNone);
        for (uint32_t mesh = 0; mesh < writer.meshes.size(); ++mesh)
            variant.SetMeshAnimationIndex(mesh, 0, kNone, kNone, 0);
        variant.SetAllModelEnabled(true);
        variant.SetEffectCount(static_cast<uint32_t>(writer.effects.size()));
        variant.SetAllEffectEnabled(true);
        for (uint32_t script = 0; script < writer.scripts.size(); ++script)
            variant.AddToolScript(script);
        // Runs after the defaults, so it can override them; the weight is patched in later.
        if (edit)
            edit(variant);
        // The weight is a field of the record only.
        std::vector<uint8_t> record = VorneTest::Record([&](V_File& f) { return variant.WriteToFile(f); });
        // Byte 4 is the low byte of the weight, after the four bytes of the version, so weights
        // must stay below 256.
        record[4] = static_cast<uint8_t>(weight);
        V_AnimationData weighted;
        // ASSERT cannot be used in a function that returns a value, so a failed read is reported
        // and the variant is still returned.
        EXPECT_TRUE(ModelTest::ReadAll(record, [&](V_File& f) { return weighted.ReadFromFile(f); }));
        return weighted;
    }

    // Replaces the writer's states instead of appending, so a second call leaves only its own
    // state. A variant that animates nothing is refused and fails the EXPECT.
    static void AddState(ModelDataFileWriter& writer, uint32_t flags, std::vector<V_AnimationData> variants)
    {
        V_AnimationState state;
        state.SetAnimationStateID(kState);
        state.SetFlags(flags);
        for (const V_AnimationData& variant : variants)
            EXPECT_TRUE(state.AddAnimationData(variant));
        writer.states = {state};
        writer.lookupTable = {0};
    }

    // The attached box: the column's skeleton (so it can play "bend") and the box mesh.
    ModelDataFileWriter Leaf()
    {
        ModelDataFileWriter leaf;
        leaf.skeletonNames = {Wide(m_Skeleton)};
        leaf.meshes = {MeshResource(m_Box, V_PathName(u""))};
        leaf.meshVisible = {1};
        leaf.effects = m_LeafEffects;
        AddState(leaf, V_ANIMATION_STATE_FLAG_LOOPING, {Variant(leaf, 1)});
        return leaf;
    }

    // An attachment hung on joint 1 of its parent, with only its bit for LOD 0 set here. The
    // independent flag is passed through for tests of both settings.
    static V_ModelAttachment Attachment(const std::u16string& file, bool independent)
    {
        V_ModelAttachment attachment;
        attachment.Init(1, false);
        attachment.SetFileName(V_PathName(file.c_str()));
        attachment.m_LODBits.SetBit(0, true);
        attachment.m_ParentLinkType = V_MODEL_LINK_TYPE_JOINT;
        attachment.m_ParentLinkIndex = 1;
        attachment.m_SelfLinkType = V_MODEL_LINK_TYPE_NONE;
        attachment.m_IsAnimationIndependent = independent;
        return attachment;
    }

    // Saves leaf.mdl at once, because the attachment names that file, but returns the main model
    // unsaved. Both effect lists must be filled before the call, as they are copied here and in
    // Leaf.
    ModelDataFileWriter Fixture(const std::function<void(V_AnimationData&)>& edit = {})
    {
        Save(u"leaf.mdl", Leaf());
        ModelDataFileWriter w;
        w.skeletonNames = {Wide(m_Skeleton)};
        w.meshes = {MeshResource(m_Column, m_Weights), MeshResource(m_Box, V_PathName(u""))};
        w.meshVisible = {1, 1};
        w.models = {Attachment(u"leaf.mdl", false)};
        w.effects = m_Effects;
        V_ToolScriptEvent event;
        // Half of the 2000 ms pass: the event is due at TimeAt(0.5f), which is 11000.
        event.SetTriggerAlpha(0.5f);
        event.SetOffset(0);
        // Offset 0 and length 4 cover all four entries of compiledScripts below.
        event.SetLength(4);
        w.scripts = {event};
        w.compiledScripts = {kRecordCommand, 0, 0, 0};
        // Both variants get the same edit and weight, so the outcome does not depend on which one
        // the random choice takes.
        AddState(w, V_ANIMATION_STATE_FLAG_LOOPING | V_ANIMATION_STATE_FLAG_RANDOM,
                 {Variant(w, 1, edit), Variant(w, 1, edit)});
        return w;
    }

    void Save(const std::u16string& name, const ModelDataFileWriter& writer)
    {
        // Each character is cut to one byte, so file names must be plain ASCII.
        const std::string narrow(name.begin(), name.end());
        ModelTest::WriteDataFile(m_Folder, narrow, writer.Build());
    }

    bool Init(V_Model& model, const std::u16string& name)
    {
        // The model itself is opened by its full path; the names inside it are relative and need
        // the current folder set in SetUp.
        return model.Init(V_PathName(m_Folder.Path(name).c_str()), &m_Manager, 0, true, nullptr, 0, 0, 0);
    }

    // Objects held per manager, in the order model, skeleton, mesh, weight. Comparing two calls
    // shows whether data is shared or left behind.
    std::vector<uint32_t> ManagerCounts()
    {
        return {m_Manager.GetModelDataManager().GetObjectCount(), m_Manager.GetSkeletonDataManager().GetObjectCount(),
                m_Manager.GetMeshDataManager().GetObjectCount(), m_Manager.GetWeightDataManager().GetObjectCount()};
    }

    static void ExpectTranslation(const V_Matrix& m, float x, float y, float z, const char* what)
    {
        EXPECT_NEAR(m.m[12], x, 1e-4f) << what;
        EXPECT_NEAR(m.m[13], y, 1e-4f) << what;
        EXPECT_NEAR(m.m[14], z, 1e-4f) << what;
    }

    // The effect attachments of the fixture and of its attached box.
    std::vector<V_EffectAttachment> m_Effects;
    std::vector<V_EffectAttachment> m_LeafEffects;
    Win32TestFolder m_Folder;
    V_Random m_Random;
    // Declared after m_Random, whose address it is given in SetUp, so it is destroyed first.
    V_ModelManager m_Manager;
    std::filesystem::path m_PreviousFolder;
    const V_PathName m_Column = V_PathName(u"column.vms");
    const V_PathName m_Weights = V_PathName(u"column.vwt");
    const V_PathName m_Skeleton = V_PathName(u"column.vsk");
    const V_PathName m_Box = V_PathName(u"box.vms");
};
} // namespace ModelTest
