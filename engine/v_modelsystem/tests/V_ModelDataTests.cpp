#include "ModelTestFiles.h"
#include "RecordFile.h"
#include "ScriptedMessageBoxes.h"
#include "VariantBytes.h"
#include "Win32TestFolder.h"
#include "sampledata/models/ModelDataFileWriter.h"
#include "v_modelsystem/data/V_ModelData.h"

#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

namespace
{
using ModelTest::kNone;

V_AnimationData Variant(std::vector<uint32_t> toolScripts, uint32_t meshTracks, std::vector<uint32_t> markers = {0},
                        uint32_t clothTracks = 1)
{
    ModelTest::Variant variant;
    variant.meshAnimations = std::vector<uint32_t>(meshTracks, kNone);
    variant.meshAnimations[0] = 1;
    variant.meshTracks = std::vector<ModelTest::Track>(meshTracks);
    variant.meshTracks[0] = {0.0f, 1.0f};
    variant.toolScripts = std::move(toolScripts);
    variant.markers = std::move(markers);
    variant.decalTracks = {{}};
    variant.modelTracks = {{0.5f}};
    variant.effectTracks = {{}};
    variant.clothTracks = std::vector<ModelTest::Track>(clothTracks);
    V_AnimationData data;
    EXPECT_TRUE(ModelTest::ReadAll(variant.Build(), [&](V_File& f) { return data.ReadFromFile(f); }));
    return data;
}

// A definition with every table filled, as a 6.0 file.
ModelDataFileWriter Populated()
{
    ModelDataFileWriter w;
    w.modelClass = 1;
    w.headerFlag = true;
    w.skeletonNames = {u"Skeletons\\a.skl", u""};
    w.jointGroups.resize(1);
    w.jointGroups[0].AddIndex(1);
    w.jointGroups[0].SetName(u"arm");
    w.jointProperties.resize(2);
    w.jointProperties[1].SetParameter2(0.5f);
    w.meshes.resize(2);
    w.meshes[0].AddAssetFileName(V_PathName(u"Meshes\\a.msh"), V_PathName(u"Weights\\a.wgt"));
    w.meshes[0].SetLODCount(2);
    w.meshes[0].SetLODEntry(0, 0);
    w.meshes[1].AddAssetFileName(V_PathName(u"Meshes\\b.msh"), V_PathName(u""));
    w.materials.resize(1);
    w.materials[0].AddAssetFileName(V_PathName(u"Materials\\m.mat"));
    w.textures.resize(1);
    w.textures[0].Init(false, 1);
    w.textures[0].AddAssetFileName(V_PathName(u"Textures\\t.dds"));
    w.textures[0].SetTextureStageUsed(0, true);
    w.decals.resize(1);
    w.states.resize(1);
    w.states[0].SetAnimationStateID(4);
    w.states[0].AddAnimationData(Variant({0}, 2));
    w.lookupTable = {kNone, 0};
    w.models.resize(1);
    w.models[0].SetFileName(V_PathName(u"Models\\sword.mdl"));
    w.effects.resize(1);
    w.effects[0].SetFileName(V_PathName(u"Effects\\fire.eff"));
    w.cloths.resize(1);
    w.cloths[0].SetFileName(V_PathName(u"Cloth\\cape.clo"));
    w.cloths[0].SetRigidBodyGroupIndex(0);
    w.boxes.Init(2);
    w.boxes.AddBox(1, V_LayerBox());
    w.rigidBodyGroups.resize(1);
    w.markers.resize(1);
    w.markers[0].SetEventID(9);
    w.scripts.resize(1);
    w.scripts[0].SetLength(3);
    w.compiledScripts = {1, 2, 3};
    w.meshVisible = {1, 0};
    w.materialIndex = 0;
    w.samplerTextures[3] = 0;
    w.coordinateSets[1] = 3;
    w.lodOnDemand[1] = false;
    w.shaderUsesID = false;
    w.shaderName = u"Shaders\\model.fx";
    return w;
}

std::vector<uint8_t> Bytes(const V_ModelData& data)
{
    return VorneTest::Record([&](V_File& f) { return data.Write(f); });
}

bool Read(V_ModelData& data, const std::vector<uint8_t>& bytes)
{
    return ModelTest::ReadSome(bytes, [&](V_File& f) { return data.Read(f); });
}

uint32_t KnownNames(const V_PathName& name, void* pContext)
{
    const auto* known = static_cast<const std::vector<std::u16string>*>(pContext);
    for (size_t i = 0; i < known->size(); ++i)
        if (V_PathName((*known)[i].c_str()).IsEqual(name))
            return static_cast<uint32_t>(50 + i);
    return kNone;
}
} // namespace

TEST(V_ModelData, NewDefinitionHasTheDefaults)
{
    V_ModelData data;
    EXPECT_EQ(data.GetMeshResourceCount(), 0u);
    EXPECT_EQ(data.GetMaterialIndex(), kNone);
    for (uint32_t stage = 0; stage < 16; ++stage)
    {
        EXPECT_EQ(data.GetSamplerTextureIndex(stage), kNone);
        EXPECT_EQ(data.GetTextureCoordinateSet(stage), 0u);
    }
    EXPECT_TRUE(data.IsTextureLODOnDemand() && data.IsMaterialLODOnDemand() && data.IsMeshLODOnDemand());
    EXPECT_TRUE(data.IsShaderUsingID());
    EXPECT_EQ(data.GetShaderID(), kNone);
    EXPECT_EQ(data.GetResourceID(), kNone);
}

TEST(V_ModelData, PopulatedDefinitionReadsAndWritesBackTheSameFile)
{
    const std::vector<uint8_t> bytes = Populated().Build();
    V_ModelData data;
    ASSERT_TRUE(Read(data, bytes));
    EXPECT_EQ(Bytes(data), bytes);
    EXPECT_EQ(data.GetAnimationStateAt(0).GetAnimation(0)->GetMeshAnimationIndex(0), 1u);
    EXPECT_EQ(data.GetAnimationLookupEntry(1), 0u);
    EXPECT_EQ(data.GetAnimationLookupEntry(2), kNone);
    EXPECT_TRUE(data.GetMeshVisibility(0));
    EXPECT_FALSE(data.GetMeshVisibility(1));
    EXPECT_EQ(data.GetTextureCoordinateSet(1), 3u);
    EXPECT_FALSE(data.IsMaterialLODOnDemand());
    V_PathName name;
    data.GetShaderFileName(name);
    EXPECT_TRUE(name.IsEqual(V_PathName(u"Shaders\\model.fx")));
    data.GetSkeletonName(0, name);
    EXPECT_TRUE(name.IsEqual(V_PathName(u"Skeletons\\a.skl")));
    EXPECT_EQ(data.GetToolScriptCompiledBuffer()[2], 3);

    Win32TestFolder folder;
    const std::u16string path = folder.Path(u"model.mdl");
    ASSERT_TRUE(data.SaveToFile(path.c_str()));
    V_ModelData loaded;
    ASSERT_TRUE(loaded.LoadFromFile(path.c_str()));
    EXPECT_EQ(Bytes(loaded), bytes);

    data.Reset();
    data.Reset();
    EXPECT_EQ(data.GetMeshResourceCount(), 0u);
    EXPECT_EQ(data.GetShaderID(), kNone);
}

TEST(V_ModelData, OlderVersionsReadWithTheirDefaults)
{
    struct Case
    {
        float version;
        uint32_t materials;
        uint32_t jointGroups;
        bool meshVisible;
        uint32_t coordinateSet;
        bool textureLODOnDemand;
    };
    const Case cases[] = {
        {1.0f, 0, 0, false, 0, true}, {1.1f, 1, 0, false, 0, true}, {1.2f, 1, 0, true, 0, true},
        {1.6f, 1, 1, true, 3, true},  {1.7f, 1, 1, true, 3, true},  {4.0f, 1, 1, true, 3, false},
    };
    for (const Case& c : cases)
    {
        ModelDataFileWriter w;
        w.version = c.version;
        w.meshes.resize(1);
        w.materials.resize(1);
        w.jointGroups.resize(1);
        w.meshVisible = {1};
        w.coordinateSets[0] = 3;
        w.lodOnDemand[0] = false;
        w.shaderUsesID = false;
        w.shaderName = u"never.fx";
        V_ModelData data;
        ASSERT_TRUE(Read(data, w.Build())) << c.version;
        EXPECT_EQ(data.GetMaterialResourceCount(), c.materials) << c.version;
        EXPECT_EQ(data.GetJointGroupCount(), c.jointGroups) << c.version;
        EXPECT_EQ(data.GetMeshVisibility(0), c.meshVisible) << c.version;
        EXPECT_EQ(data.GetTextureCoordinateSet(0), c.coordinateSet) << c.version;
        EXPECT_EQ(data.IsTextureLODOnDemand(), c.textureLODOnDemand) << c.version;
        EXPECT_TRUE(data.IsShaderUsingID()) << c.version;
    }
}

TEST(V_ModelData, FilesThatDoNotFitTheirTablesAreRefused)
{
    struct Case
    {
        const char* what;
        std::function<void(ModelDataFileWriter&)> damage;
    };
    const Case cases[] = {
        {"version 6.5", [](ModelDataFileWriter& w) { w.version = 6.5f; }},
        {"version 0.9", [](ModelDataFileWriter& w) { w.version = 0.9f; }},
        {"lookup entry beyond the states", [](ModelDataFileWriter& w) { w.lookupTable[0] = 1; }},
        {"script beyond the compiled buffer", [](ModelDataFileWriter& w) { w.scripts[0].SetOffset(1); }},
        {"scripts without compiled code", [](ModelDataFileWriter& w) { w.compiledScripts.clear(); }},
        {"variant names a missing script", [](ModelDataFileWriter& w)
         { w.states[0].SetAnimationData(0, Variant({1}, 2)); }},
        {"variant with a track too many", [](ModelDataFileWriter& w)
         { w.states[0].SetAnimationData(0, Variant({0}, 3)); }},
        {"model material beyond the table", [](ModelDataFileWriter& w) { w.materialIndex = 1; }},
        {"sampler texture beyond the table", [](ModelDataFileWriter& w) { w.samplerTextures[5] = 7; }},
        {"coordinate set 8", [](ModelDataFileWriter& w) { w.coordinateSets[2] = 8; }},
        {"cloth on a missing group", [](ModelDataFileWriter& w) { w.cloths[0].SetRigidBodyGroupIndex(1); }},
        {"group of missing bodies", [](ModelDataFileWriter& w) { w.rigidBodyGroups[0].AddIndex(0); }},
        {"skeleton outside the data roots", [](ModelDataFileWriter& w) { w.skeletonNames[1] = u"..\\x.skl"; }},
    };
    for (const Case& c : cases)
    {
        ModelDataFileWriter w = Populated();
        c.damage(w);
        V_ModelData data;
        EXPECT_FALSE(Read(data, w.Build())) << c.what;
        EXPECT_EQ(data.GetMeshResourceCount(), 0u) << c.what;
    }

    std::vector<uint8_t> foreign = Populated().Build();
    foreign[4] = 'X';
    V_ModelData data;
    EXPECT_FALSE(Read(data, foreign));
    const std::vector<uint8_t> bytes = Populated().Build();
    for (size_t size = 0; size < bytes.size(); size += 3)
        EXPECT_FALSE(Read(data, ModelTest::Prefix(bytes, size))) << size;
}

TEST(V_ModelData, ConvertToIDsReplacesEveryNameOrStopsAtTheFirstUnknown)
{
    const std::vector<std::u16string> everything = {
        u"Meshes\\a.msh", u"Weights\\a.wgt", u"Meshes\\b.msh", u"Materials\\m.mat", u"Textures\\t.dds",
        u"Models\\sword.mdl", u"Effects\\fire.eff", u"Cloth\\cape.clo", u"Shaders\\model.fx", u"Skeletons\\a.skl"};
    V_ModelData data;
    ASSERT_TRUE(Read(data, Populated().Build()));
    std::vector<std::u16string> withoutSkeleton(everything.begin(), everything.end() - 1);
    EXPECT_FALSE(data.ConvertToIDs(KnownNames, &withoutSkeleton));
    EXPECT_FALSE(data.IsUsingIDs());
    V_PathName name;
    data.GetSkeletonName(0, name);
    EXPECT_FALSE(name.IsEmpty());
    EXPECT_EQ(data.GetShaderID(), 58u);

    auto all = everything;
    ASSERT_TRUE(data.ConvertToIDs(KnownNames, &all));
    EXPECT_TRUE(data.IsUsingIDs());
    EXPECT_EQ(data.GetSkeletonID(0), 59u);
    EXPECT_EQ(data.GetSkeletonID(1), kNone);
    EXPECT_EQ(data.GetMeshResource(0).GetResourceID(0), 50u);
    EXPECT_EQ(data.GetModelAttachment(0).GetResourceID(), 55u);

    V_ModelData empty;
    empty.Init(0, true);
    EXPECT_TRUE(empty.ConvertToIDs(KnownNames, &all));
}

TEST(V_ModelData, RemovingScriptsAndMarkersRenumbersTheVariants)
{
    ModelDataFileWriter w = Populated();
    w.scripts.resize(3);
    const uint32_t ranges[3][2] = {{0, 10}, {10, 6}, {16, 4}};
    for (uint32_t i = 0; i < 3; ++i)
    {
        w.scripts[i].SetOffset(ranges[i][0]);
        w.scripts[i].SetLength(ranges[i][1]);
    }
    w.compiledScripts.resize(20);
    for (uint8_t i = 0; i < 20; ++i)
        w.compiledScripts[i] = i;
    w.markers.resize(4);
    w.states[0].SetAnimationData(0, Variant({2, 0}, 2, {3, 1, 0}));
    V_ModelData data;
    ASSERT_TRUE(Read(data, w.Build()));

    data.RemoveToolScript(1);
    EXPECT_EQ(data.GetToolScriptCount(), 2u);
    EXPECT_EQ(data.GetToolScriptCompiledBufferSize(), 14u);
    EXPECT_EQ(data.GetToolScript(0).GetOffset(), 0u);
    EXPECT_EQ(data.GetToolScript(1).GetOffset(), 10u);
    EXPECT_EQ(data.GetToolScriptCompiledBuffer()[10], 16);
    const V_AnimationData& variant = *data.GetAnimationStateAt(0).GetAnimation(0);
    EXPECT_EQ(variant.GetToolScriptIndex(0), 1u);
    EXPECT_EQ(variant.GetToolScriptIndex(1), 0u);

    data.RemoveEventMarker(1);
    EXPECT_EQ(data.GetEventMarkerCount(), 3u);
    EXPECT_EQ(variant.GetEventMarkerIndex(0), 2u);
    EXPECT_EQ(variant.GetEventMarkerIndex(1), 1u);
    EXPECT_EQ(variant.GetEventMarkerIndex(2), 0u);

    uint8_t code[10] = {};
    EXPECT_EQ(data.GetToolScriptCode(10, 10, code, 10), 4u);
    EXPECT_EQ(code[0], 16);
    EXPECT_EQ(data.GetToolScriptCode(10, 10, code, 8), 0u);
    uint32_t offset = 0;
    const uint8_t more[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_FALSE(data.AppendToolScriptCode(more, 0, offset));
    ASSERT_TRUE(data.AppendToolScriptCode(more, 8, offset));
    EXPECT_EQ(offset, 14u);
    EXPECT_EQ(data.GetToolScriptCompiledBufferSize(), 22u);
    VorneTest::ExpectAssertion(u"( offset + length ) <= m_ToolScriptCompiledBufferSize");
    data.RemoveToolScriptCode(4, 20);
    EXPECT_EQ(data.GetToolScriptCompiledBufferSize(), 22u);

    V_ModelData single;
    ModelDataFileWriter one = Populated();
    one.states[0].SetAnimationData(0, Variant({}, 2, {0}));
    ASSERT_TRUE(Read(single, one.Build()));
    single.RemoveToolScript(0);
    EXPECT_EQ(single.GetToolScriptCount(), 0u);
    EXPECT_EQ(single.GetToolScriptCompiledBufferSize(), 0u);
    EXPECT_EQ(single.GetToolScriptCompiledBuffer(), nullptr);
    V_ToolScriptEvent added;
    added.SetUserValue(5);
    single.AddToolScript(added);
    EXPECT_EQ(single.GetToolScript(0).GetUserValue(), 5);
}

TEST(V_ModelData, JointGroupChangesKeepTheClothLinks)
{
    struct Case
    {
        const char* what;
        void (*edit)(V_ModelData&);
        std::vector<uint32_t> links;
        uint32_t groups;
    };
    const Case cases[] = {
        {"remove group 1", [](V_ModelData& d) { d.RemoveJointGroup(1); }, {0, kNone, 1, kNone}, 2},
        {"insert at 0", [](V_ModelData& d) { d.InsertJointGroup(0, V_JointGroup()); }, {1, 2, 3, kNone}, 4},
        {"swap 0 and 2", [](V_ModelData& d) { d.SwapJointGroups(0, 2); }, {2, 1, 0, kNone}, 3},
        {"add", [](V_ModelData& d) { d.AddJointGroup(V_JointGroup()); }, {0, 1, 2, kNone}, 4},
        {"clear groups", [](V_ModelData& d) { d.ClearJointGroups(); }, {kNone, kNone, kNone, kNone}, 0},
        {"clear skeletons", [](V_ModelData& d) { d.ClearSkeletons(); }, {kNone, kNone, kNone, kNone}, 0},
    };
    for (const Case& c : cases)
    {
        ModelDataFileWriter w = Populated();
        w.jointGroups.resize(3);
        w.cloths.resize(4);
        const uint32_t links[4] = {0, 1, 2, kNone};
        for (uint32_t i = 0; i < 4; ++i)
            w.cloths[i].m_ParentLinkIndex = links[i];
        w.states[0].SetAnimationData(0, Variant({0}, 2, {0}, 4));
        V_ModelData data;
        ASSERT_TRUE(Read(data, w.Build())) << c.what;
        c.edit(data);
        std::vector<uint32_t> after;
        for (uint32_t i = 0; i < data.GetClothAttachmentCount(); ++i)
            after.push_back(data.GetClothAttachment(i).m_ParentLinkIndex);
        EXPECT_EQ(after, c.links) << c.what;
        EXPECT_EQ(data.GetJointGroupCount(), c.groups) << c.what;
    }
}

TEST(V_ModelData, SkeletonsAndJointPropertiesFollowTheArrayRule)
{
    V_ModelData data;
    data.Init(0, false);
    for (const char16_t* name : {u"a.skl", u"c.skl"})
        data.InsertSkeletonName(data.GetSkeletonCount(), V_PathName(name));
    data.InsertSkeletonName(1, V_PathName(u"b.skl"));
    data.RemoveSkeleton(1);
    V_PathName name;
    data.GetSkeletonName(1, name);
    EXPECT_TRUE(name.IsEqual(V_PathName(u"c.skl")));
    data.SwapSkeletons(0, 1);
    data.GetSkeletonName(0, name);
    EXPECT_TRUE(name.IsEqual(V_PathName(u"c.skl")));
    VorneTest::ExpectAssertion(u"!m_IsUsingIDs");
    V_ModelData ids;
    ids.Init(0, true);
    ids.InsertSkeletonName(0, V_PathName(u"x.skl"));
    EXPECT_EQ(ids.GetSkeletonCount(), 0u);
    ids.InsertSkeletonID(0, 7);
    ids.RemoveSkeleton(0);
    EXPECT_EQ(ids.GetSkeletonCount(), 0u);

    data.SetJointPropertiesCount(3);
    V_JointProperties properties;
    properties.SetParameter1(5.0f);
    data.SetJointProperties(2, properties);
    data.SwapJointProperties(0, 2);
    EXPECT_EQ(data.GetJointProperties(0).GetParameter1(), 5.0f);
    data.RemoveJointProperties(0);
    data.InsertJointProperties(1, properties);
    EXPECT_EQ(data.GetJointPropertiesCount(), 3u);
    EXPECT_EQ(data.GetJointProperties(1).GetParameter1(), 5.0f);
    data.ClearJointProperties();
    EXPECT_EQ(data.GetJointPropertiesCount(), 0u);
    data.AddJointProperties(properties);
    EXPECT_EQ(data.GetJointPropertiesCount(), 1u);
}
