/*
 * The tests build model definition files in memory, read them into a V_ModelData, edit it through
 * its own methods and check that tables, indices and written bytes still agree. A
 * ModelDataFileWriter supplies the starting file, Read turns its bytes into a definition, and
 * Bytes records what the definition writes, so two definitions can be compared byte for byte.
 * Tables refer to each other by index, so an insert, swap or removal in one must renumber
 * references held in others and in the animation variants. Two pieces of state are process-wide:
 * the error code and the lookup table of V_ModelManager. A test that creates that table frees it
 * before it ends.
 */
#include "ModelTestFiles.h"
#include "RecordFile.h"
#include "ScriptedMessageBoxes.h"
#include "VariantBytes.h"
#include "V_RigidBody/V_RigidBody.h"
#include "Win32TestFolder.h"
#include "sampledata/models/ModelDataFileWriter.h"
#include "v_modelsystem/data/V_ModelData.h"
#include "v_modelsystem/instance/V_ModelManager.h"

#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

namespace
{
using ModelTest::kNone;

// Makes a variant by serialising a ModelTest::Variant and reading it back, so it passes through
// the same reader as a file. The track counts must match the definition the variant goes into: the
// single decal, model and effect tracks fit Populated(), while meshes and cloths are left to the
// caller. meshTracks must be at least 1, because element 0 is written without a check.
V_AnimationData VariantOf(std::vector<uint32_t> toolScripts, uint32_t meshTracks, std::vector<uint32_t> markers = {0},
                        uint32_t clothTracks = 1)
{
    ModelTest::Variant variant;
    // The parentheses matter: they ask for meshTracks elements of value kNone, where braces would
    // make a list of two numbers. Only mesh 0 then gets an animation index and key times; the
    // other tracks stay empty.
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
    // The check is an EXPECT because a fatal ASSERT cannot be used in a function that returns a
    // value. A failed read is therefore reported, but the function still returns the variant.
    EXPECT_TRUE(ModelTest::ReadAll(variant.Build(), [&](V_File& f) { return data.ReadFromFile(f); }));
    return data;
}

// A definition with every table filled, as a 6.0 file.
ModelDataFileWriter Populated()
{
    // Other tests depend on these exact counts and indices, and the damage cases each step just
    // past one of them, so a new entry here can turn a refused file into a valid one.
    ModelDataFileWriter w;
    w.modelClass = 1;
    w.headerFlag = true;
    // The second name is empty on purpose: it stands for a skeleton slot without a file, which
    // must survive reading and later convert to kNone instead of stopping the conversion.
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
    // The variant names script 0, the only one, and has two mesh tracks for the two meshes. With
    // three tracks the reader refuses the file.
    w.states[0].AddAnimationData(VariantOf({0}, 2));
    // Entry 1 leads to state 0 although that state carries identifier 4. A test that looks states
    // up by identifier must first rebuild the table, after which entry 4 leads to state 0.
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
    w.rigidBodies.resize(2);
    w.rigidBodies[0].SetType(V_RIGID_BODY_TYPE_CAPSULE);
    w.rigidBodies[0].SetParentLink(V_MODEL_RIGID_BODY_PARENT_JOINT, 0);
    w.rigidBodies[1].SetType(V_RIGID_BODY_TYPE_SPHERE);
    w.rigidBodyGroups.resize(1);
    // The bodies are listed in the order 1, 0, so that renumbering can be told apart from sorting
    // or refilling the group.
    w.rigidBodyGroups[0].AddIndex(1);
    w.rigidBodyGroups[0].AddIndex(0);
    w.markers.resize(1);
    w.markers[0].SetEventID(9);
    w.scripts.resize(1);
    // The script covers bytes 0 to 2, which is the whole compiled buffer of three bytes. Moving
    // its offset to 1 would make it end at 4 and no longer fit.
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

// Returns the bytes a definition writes. Comparing these covers fields for which a test has no
// separate getter check.
std::vector<uint8_t> Bytes(const V_ModelData& data)
{
    return VorneTest::Record([&](V_File& f) { return data.Write(f); });
}

// Hands the reader's result back instead of asserting it, because the same helper serves the tests
// that expect a refusal.
bool Read(V_ModelData& data, const std::vector<uint8_t>& bytes)
{
    return ModelTest::ReadSome(bytes, [&](V_File& f) { return data.Read(f); });
}

// Name lookup callback for ConvertToIDs. The context points to a vector of known names and the
// identifier is 50 plus the position of the first match, so the name at position 8 becomes 58. A
// name that is not listed gives kNone, which the conversion treats as unknown.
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
    // Init is deliberately not called, so the values checked are those the constructor alone
    // leaves behind.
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
    // These bytes are the reference for the whole test: the definition must write them again after
    // reading from memory, and once more after a trip through a file on disk.
    const std::vector<uint8_t> bytes = Populated().Build();
    V_ModelData data;
    ASSERT_TRUE(Read(data, bytes));
    EXPECT_EQ(Bytes(data), bytes);
    EXPECT_EQ(data.GetAnimationStateAt(0).GetAnimation(0)->GetMeshAnimationIndex(0), 1u);
    EXPECT_EQ(data.GetAnimationLookupEntry(1), 0u);
    // The table has two entries, so index 2 lies just past its end. The getter answers kNone
    // there, the same value as for an entry without a state.
    EXPECT_EQ(data.GetAnimationLookupEntry(2), kNone);
    EXPECT_TRUE(data.GetMeshVisibility(0));
    EXPECT_FALSE(data.GetMeshVisibility(1));
    EXPECT_EQ(data.GetTextureCoordinateSet(1), 3u);
    // Element 1 of the writer's lodOnDemand array is the material flag; element 0 is the texture
    // flag, as the test of older versions shows.
    EXPECT_FALSE(data.IsMaterialLODOnDemand());
    V_PathName name;
    data.GetShaderFileName(name);
    EXPECT_TRUE(name.IsEqual(V_PathName(u"Shaders\\model.fx")));
    data.GetSkeletonName(0, name);
    EXPECT_TRUE(name.IsEqual(V_PathName(u"Skeletons\\a.skl")));
    EXPECT_EQ(data.GetToolScriptCompiledBuffer()[2], 3);
    ASSERT_EQ(data.GetRigidBodyCount(), 2u);
    EXPECT_EQ(data.GetRigidBody(0).GetType(), int32_t{V_RIGID_BODY_TYPE_CAPSULE});
    EXPECT_EQ(data.GetRigidBody(0).GetParentLinkType(), V_MODEL_RIGID_BODY_PARENT_JOINT);
    EXPECT_NE(data.GetRigidBody(1).GetRigidBody(), nullptr);

    // The second round trip goes through SaveToFile and LoadFromFile with a real path, and the
    // loaded copy is again compared by its bytes.
    Win32TestFolder folder;
    const std::u16string path = folder.Path(u"model.mdl");
    ASSERT_TRUE(data.SaveToFile(path.c_str()));
    V_ModelData loaded;
    ASSERT_TRUE(loaded.LoadFromFile(path.c_str()));
    EXPECT_EQ(Bytes(loaded), bytes);

    // The second Reset runs on a definition that is already empty, so a release that does not
    // clear its pointers and counts would show up here.
    data.Reset();
    data.Reset();
    EXPECT_EQ(data.GetMeshResourceCount(), 0u);
    EXPECT_EQ(data.GetShaderID(), kNone);
}

// Each case gives the writer the same content and changes only the version. A field the version
// does not carry must come out with its default, so the expected columns show between which
// versions a field appears.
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
    // Reading down the columns, materials arrive with 1.1, mesh visibility is there by 1.2, joint
    // groups and coordinate sets by 1.6, and the texture LOD flag somewhere after 1.7 and no later
    // than 4.0.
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
        // The values from here on differ from what an older file yields: visible against hidden,
        // set 3 against 0, and false against true. A field that is read can thus not be mistaken
        // for one that is defaulted.
        w.meshVisible = {1};
        w.coordinateSets[0] = 3;
        w.lodOnDemand[0] = false;
        // None of the listed versions takes the shader from the file, so the flag must stay at its
        // default of true even though the writer is told false and given a name.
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

// Each case breaks one rule of an otherwise valid file, which ties a refusal to that rule. A
// refused read must also leave the definition empty.
TEST(V_ModelData, FilesThatDoNotFitTheirTablesAreRefused)
{
    struct Case
    {
        const char* what;
        std::function<void(ModelDataFileWriter&)> damage;
    };
    // Most of the damaged indices equal the count of their table, the smallest value that is
    // wrong: lookup entry 1 with one state, script 1 with one script, body 2 with two bodies. This
    // catches a comparison that lets the count itself pass.
    const Case cases[] = {
        {"version 6.5", [](ModelDataFileWriter& w) { w.version = 6.5f; }},
        {"version 0.9", [](ModelDataFileWriter& w) { w.version = 0.9f; }},
        {"lookup entry beyond the states", [](ModelDataFileWriter& w) { w.lookupTable[0] = 1; }},
        {"script beyond the compiled buffer", [](ModelDataFileWriter& w) { w.scripts[0].SetOffset(1); }},
        {"scripts without compiled code", [](ModelDataFileWriter& w) { w.compiledScripts.clear(); }},
        {"variant names a missing script", [](ModelDataFileWriter& w)
         { w.states[0].SetAnimationData(0, VariantOf({1}, 2)); }},
        {"variant with a track too many", [](ModelDataFileWriter& w)
         { w.states[0].SetAnimationData(0, VariantOf({0}, 3)); }},
        {"model material beyond the table", [](ModelDataFileWriter& w) { w.materialIndex = 1; }},
        {"sampler texture beyond the table", [](ModelDataFileWriter& w) { w.samplerTextures[5] = 7; }},
        {"coordinate set 8", [](ModelDataFileWriter& w) { w.coordinateSets[2] = 8; }},
        {"cloth on a missing group", [](ModelDataFileWriter& w) { w.cloths[0].SetRigidBodyGroupIndex(1); }},
        {"group of missing bodies", [](ModelDataFileWriter& w) { w.rigidBodyGroups[0].AddIndex(2); }},
        {"skeleton outside the data roots", [](ModelDataFileWriter& w) { w.skeletonNames[1] = u"..\\x.skl"; }},
    };
    for (const Case& c : cases)
    {
        // Every case starts from a fresh writer, since the damage changes it and would otherwise
        // add up from case to case.
        ModelDataFileWriter w = Populated();
        c.damage(w);
        V_ModelData data;
        EXPECT_FALSE(Read(data, w.Build())) << c.what;
        // Populated() has two meshes, so a count other than zero would mean that tables read
        // before the failure were left behind.
        EXPECT_EQ(data.GetMeshResourceCount(), 0u) << c.what;
    }

    // Changing a single byte near the start of an otherwise valid file must be enough to have it
    // refused.
    std::vector<uint8_t> foreign = Populated().Build();
    foreign[4] = 'X';
    V_ModelData data;
    EXPECT_FALSE(Read(data, foreign));
    const std::vector<uint8_t> bytes = Populated().Build();
    // Cuts the file at every third length from 0 up to, but not including, the full size, so the
    // end of data falls inside many different tables. The same definition is reused, which also
    // checks that a failed read leaves it fit for the next one.
    for (size_t size = 0; size < bytes.size(); size += 3)
        EXPECT_FALSE(Read(data, ModelTest::Prefix(bytes, size))) << size;
}

// The conversion is not undone on failure. With the skeleton name unknown, the shader already has
// its identifier 58 while the skeleton still has its name and IsUsingIDs stays false. A second
// call with the full list then finishes the work.
TEST(V_ModelData, ConvertToIDsReplacesEveryNameOrStopsAtTheFirstUnknown)
{
    const std::vector<std::u16string> everything = {
        u"Meshes\\a.msh", u"Weights\\a.wgt", u"Meshes\\b.msh", u"Materials\\m.mat", u"Textures\\t.dds",
        u"Models\\sword.mdl", u"Effects\\fire.eff", u"Cloth\\cape.clo", u"Shaders\\model.fx", u"Skeletons\\a.skl"};
    V_ModelData data;
    ASSERT_TRUE(Read(data, Populated().Build()));
    // Drops the last name, the skeleton. Since the shader is found converted afterwards, skeletons
    // must be handled after the shader.
    std::vector<std::u16string> withoutSkeleton(everything.begin(), everything.end() - 1);
    EXPECT_FALSE(data.ConvertToIDs(KnownNames, &withoutSkeleton));
    EXPECT_FALSE(data.IsUsingIDs());
    V_PathName name;
    data.GetSkeletonName(0, name);
    EXPECT_FALSE(name.IsEmpty());
    EXPECT_EQ(data.GetShaderID(), 58u);

    // A non-const copy is needed because the callback context is a plain void pointer, which the
    // const list does not convert to.
    auto all = everything;
    ASSERT_TRUE(data.ConvertToIDs(KnownNames, &all));
    EXPECT_TRUE(data.IsUsingIDs());
    EXPECT_EQ(data.GetSkeletonID(0), 59u);
    // An empty name has nothing to look up: it becomes kNone and the conversion still succeeds,
    // although KnownNames would also answer kNone for it.
    EXPECT_EQ(data.GetSkeletonID(1), kNone);
    EXPECT_EQ(data.GetMeshResource(0).GetResourceID(0), 50u);
    EXPECT_EQ(data.GetModelAttachment(0).GetResourceID(), 55u);

    // A definition that works with identifiers from the start has no names to replace, so the call
    // reports success.
    V_ModelData empty;
    empty.Init(0, true);
    EXPECT_TRUE(empty.ConvertToIDs(KnownNames, &all));
}

TEST(V_ModelData, RemovingScriptsAndMarkersRenumbersTheVariants)
{
    ModelDataFileWriter w = Populated();
    w.scripts.resize(3);
    // The three scripts lie back to back: bytes 0 to 9, 10 to 15 and 16 to 19. Removing the middle
    // one must close a gap of six bytes.
    const uint32_t ranges[3][2] = {{0, 10}, {10, 6}, {16, 4}};
    for (uint32_t i = 0; i < 3; ++i)
    {
        w.scripts[i].SetOffset(ranges[i][0]);
        w.scripts[i].SetLength(ranges[i][1]);
    }
    w.compiledScripts.resize(20);
    // Each byte holds its own position, so after a move its value tells where it came from.
    for (uint8_t i = 0; i < 20; ++i)
        w.compiledScripts[i] = i;
    w.markers.resize(4);
    w.states[0].SetAnimationData(0, VariantOf({2, 0}, 2, {3, 1, 0}));
    V_ModelData data;
    ASSERT_TRUE(Read(data, w.Build()));

    // The buffer shrinks from 20 to 14 bytes. The old script 2 becomes script 1 and its offset
    // falls from 16 to 10, where byte value 16 is now found. The variant's list {2, 0} becomes {1,
    // 0}, while script 0 lies before the gap and keeps its offset.
    data.RemoveToolScript(1);
    EXPECT_EQ(data.GetToolScriptCount(), 2u);
    EXPECT_EQ(data.GetToolScriptCompiledBufferSize(), 14u);
    EXPECT_EQ(data.GetToolScript(0).GetOffset(), 0u);
    EXPECT_EQ(data.GetToolScript(1).GetOffset(), 10u);
    EXPECT_EQ(data.GetToolScriptCompiledBuffer()[10], 16);
    const V_AnimationData& variant = *data.GetAnimationStateAt(0).GetAnimation(0);
    EXPECT_EQ(variant.GetToolScriptIndex(0), 1u);
    EXPECT_EQ(variant.GetToolScriptIndex(1), 0u);

    // The variant stops listing the removed marker.
    data.RemoveEventMarker(1);
    EXPECT_EQ(data.GetEventMarkerCount(), 3u);
    ASSERT_EQ(variant.GetEventMarkerCount(), 2u);
    // The variant listed markers {3, 1, 0}. Entry 1 is dropped and 3 moves down to 2, which leaves
    // {2, 0} in the same order.
    EXPECT_EQ(variant.GetEventMarkerIndex(0), 2u);
    EXPECT_EQ(variant.GetEventMarkerIndex(1), 0u);

    uint8_t code[10] = {};
    // Ten bytes are asked for from offset 10, but the buffer ends at 14, so four are copied and
    // the count returned is 4.
    EXPECT_EQ(data.GetToolScriptCode(10, 10, code, 10), 4u);
    EXPECT_EQ(code[0], 16);
    // The room given must cover the requested length, not just the bytes available: with space for
    // 8 and a request for 10 nothing is returned, although only four bytes remain.
    EXPECT_EQ(data.GetToolScriptCode(10, 10, code, 8), 0u);
    uint32_t offset = 0;
    const uint8_t more[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Appending nothing is refused. A real append reports the old end of the buffer as the offset,
    // here 14, and the size grows to 22.
    EXPECT_FALSE(data.AppendToolScriptCode(more, 0, offset));
    ASSERT_TRUE(data.AppendToolScriptCode(more, 8, offset));
    EXPECT_EQ(offset, 14u);
    EXPECT_EQ(data.GetToolScriptCompiledBufferSize(), 22u);
    // The expected assertion has to be announced before the call that raises it. The range 4 + 20
    // ends at 24, past the 22 bytes, so nothing is removed.
    VorneTest::ExpectAssertion(u"( offset + length ) <= m_ToolScriptCompiledBufferSize");
    data.RemoveToolScriptCode(4, 20);
    EXPECT_EQ(data.GetToolScriptCompiledBufferSize(), 22u);

    V_ModelData single;
    ModelDataFileWriter one = Populated();
    one.states[0].SetAnimationData(0, VariantOf({}, 2, {0}));
    ASSERT_TRUE(Read(single, one.Build()));
    // Removing the only script takes the buffer down to no bytes, and the pointer then becomes
    // null instead of pointing to an empty block. A script can still be added afterwards without
    // any code.
    single.RemoveToolScript(0);
    EXPECT_EQ(single.GetToolScriptCount(), 0u);
    EXPECT_EQ(single.GetToolScriptCompiledBufferSize(), 0u);
    EXPECT_EQ(single.GetToolScriptCompiledBuffer(), nullptr);
    V_ToolScriptEvent added;
    added.SetUserValue(5);
    single.AddToolScript(added);
    EXPECT_EQ(single.GetToolScript(0).GetUserValue(), 5);
}

// A cloth refers to a joint group by m_ParentLinkIndex. Whenever the group table changes, the link
// must follow its group, or become kNone when that group is gone.
TEST(V_ModelData, JointGroupChangesKeepTheClothLinks)
{
    struct Case
    {
        const char* what;
        void (*edit)(V_ModelData&);
        std::vector<uint32_t> links;
        uint32_t groups;
    };
    // For the removal of group 1 the links {0, 1, 2, none} become {0, none, 1, none}: the first is
    // below the gap, the second loses its group and the third moves down. Clearing the skeletons
    // takes the joint groups along, so it ends like clearing the groups.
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
        // One cloth per group and one without any. The last must stay kNone in each case, so the
        // renumbering may not treat kNone as a large index to be shifted.
        const uint32_t links[4] = {0, 1, 2, kNone};
        for (uint32_t i = 0; i < 4; ++i)
            w.cloths[i].m_ParentLinkIndex = links[i];
        // The file now has four cloths, so the variant is replaced by one with four cloth tracks.
        w.states[0].SetAnimationData(0, VariantOf({0}, 2, {0}, 4));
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
    // Goes between the two names already there; removing it again must bring c.skl back to
    // position 1.
    data.InsertSkeletonName(1, V_PathName(u"b.skl"));
    data.RemoveSkeleton(1);
    V_PathName name;
    data.GetSkeletonName(1, name);
    EXPECT_TRUE(name.IsEqual(V_PathName(u"c.skl")));
    data.SwapSkeletons(0, 1);
    data.GetSkeletonName(0, name);
    EXPECT_TRUE(name.IsEqual(V_PathName(u"c.skl")));
    // A definition holds either names or identifiers, as chosen in Init. Inserting a name into one
    // that uses identifiers asserts and adds nothing, while inserting an identifier works.
    VorneTest::ExpectAssertion(u"!m_IsUsingIDs");
    V_ModelData ids;
    ids.Init(0, true);
    ids.InsertSkeletonName(0, V_PathName(u"x.skl"));
    EXPECT_EQ(ids.GetSkeletonCount(), 0u);
    ids.InsertSkeletonID(0, 7);
    ids.RemoveSkeleton(0);
    EXPECT_EQ(ids.GetSkeletonCount(), 0u);

    // The marked value 5 is followed through the edits: set at 2, swapped to 0, removed there so
    // that two entries remain, then inserted at 1 to make three again.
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

namespace
{
// Makes a variant sized for the definition by InitAnimationData, with a key frame that names one
// material and another that names one texture. Both resources must already exist in the
// definition. Each inserted frame ends up at index 1, where the renumbering test reads it.
V_AnimationData KeyFramedVariant(const V_ModelData& data, uint32_t material, uint32_t texture)
{
    V_AnimationData variant;
    data.InitAnimationData(variant);
    variant.SetSkeletonAnimation(0, kNone, kNone);
    V_SetResourceDataBlock materialFrame;
    materialFrame.m_ResourceIndex = material;
    EXPECT_TRUE(variant.InsertMaterialKeyFrame(0.5f, materialFrame));
    V_SetTextureDataBlock textureFrame;
    textureFrame.SetStageUsed(0, true);
    textureFrame.SetResourceIndex(0, texture);
    EXPECT_TRUE(variant.InsertTextureKeyFrame(0.25f, textureFrame));
    return variant;
}

// The populated definition grown by its own operations: three meshes, materials, cloths and rigid-body groups,
// four textures, two model attachments, two states (identifiers 4 and 6) whose variants name materials, textures,
// scripts and markers, and a lookup table of eight entries.
void MakeEditable(V_ModelData& data)
{
    ModelDataFileWriter w = Populated();
    w.jointGroups.resize(2);
    w.cloths.resize(3);
    w.cloths[1].m_ParentLinkIndex = 1;
    w.cloths[1].SetRigidBodyGroupIndex(1);
    w.cloths[2].m_ParentLinkIndex = 0;
    w.cloths[2].SetRigidBodyGroupIndex(-1);
    w.rigidBodyGroups.resize(3);
    // The replacement has three cloth tracks for the three cloths but still two mesh tracks,
    // because the third mesh is added only after reading.
    w.states[0].SetAnimationData(0, VariantOf({0}, 2, {0}, 3));
    ASSERT_TRUE(Read(data, w.Build()));
    // This must come before the variants are added: it makes entry 4 lead to the existing state,
    // so that AddAnimation(4) extends that state. Eight entries also leave room for identifier 6.
    ASSERT_TRUE(data.BuildAnimationLookupTable(8));
    data.AddMeshResource(V_MeshResource());
    for (uint32_t i = 0; i < 2; ++i)
        data.AddMaterialResource(data.GetMaterialResource(0));
    for (uint32_t i = 0; i < 3; ++i)
        data.AddTextureResource(data.GetTextureResource(0));
    data.AddModelAttachment(data.GetModelAttachment(0));
    data.AddEventMarker(V_EventMarker());
    data.SetMaterialIndex(2);
    data.SetSamplerTextureIndex(0, 1);
    data.SetSamplerTextureIndex(1, 3);
    // Built only after the resources have been added, because InitAnimationData takes its counts
    // from the definition and the key frames name material 2 and texture 3, the last of each
    // table.
    V_AnimationData variant = KeyFramedVariant(data, 2, 3);
    variant.AddToolScript(0);
    variant.AddEventMarker(1);
    // State 4 already exists, so this becomes its variant 1. The next call finds no state 6 and
    // creates it, with its variant at index 0.
    data.AddAnimation(4, variant);
    data.AddAnimation(6, KeyFramedVariant(data, 0, 1));
}

// What the file reader demands holds after the edit, and the definition writes a file that reads back the same.
void ExpectConsistent(const V_ModelData& data, const char* what)
{
    EXPECT_TRUE(data.AreIndicesInRange()) << what;
    const std::vector<uint8_t> bytes = Bytes(data);
    V_ModelData copy;
    ASSERT_TRUE(Read(copy, bytes)) << what;
    EXPECT_EQ(Bytes(copy), bytes) << what;
}
} // namespace

TEST(V_ModelData, EveryEditKeepsTheTablesAndTheVariantsInStep)
{
    struct Case
    {
        const char* what;
        std::function<void(V_ModelData&)> edit;
    };
    // The edits aim at entries that others refer to: material 2 is the model material, texture 3
    // is named by sampler stage 1 and a key frame, and script 0 is named by two variants. The
    // effect swap first adds an effect because there is only one, and the case with fewer states
    // rebuilds the lookup table because cutting the count empties it.
    const Case cases[] = {
        {"nothing", [](V_ModelData&) {}},
        {"set mesh", [](V_ModelData& d) { d.SetMeshResource(1, d.GetMeshResource(0)); }},
        {"swap meshes", [](V_ModelData& d) { d.SwapMeshResources(0, 2); }},
        {"remove mesh", [](V_ModelData& d) { d.RemoveMeshResource(0); }},
        {"add mesh", [](V_ModelData& d) { d.AddMeshResource(V_MeshResource()); }},
        {"set material", [](V_ModelData& d) { d.SetMaterialResource(2, d.GetMaterialResource(0)); }},
        {"swap materials", [](V_ModelData& d) { d.SwapMaterialResources(0, 2); }},
        {"remove material", [](V_ModelData& d) { d.RemoveMaterialResource(2); }},
        {"remove first material", [](V_ModelData& d) { d.RemoveMaterialResource(0); }},
        {"add material", [](V_ModelData& d) { d.AddMaterialResource(V_MaterialResource()); }},
        {"set texture", [](V_ModelData& d) { d.SetTextureResource(0, d.GetTextureResource(3)); }},
        {"swap textures", [](V_ModelData& d) { d.SwapTextureResources(1, 3); }},
        {"remove texture", [](V_ModelData& d) { d.RemoveTextureResource(3); }},
        {"add texture", [](V_ModelData& d) { d.AddTextureResource(d.GetTextureResource(0)); }},
        {"set model", [](V_ModelData& d) { d.SetModelAttachment(1, d.GetModelAttachment(0)); }},
        {"swap models", [](V_ModelData& d) { d.SwapModelAttachments(0, 1); }},
        {"remove model", [](V_ModelData& d) { d.RemoveModelAttachment(0); }},
        {"add model", [](V_ModelData& d) { d.AddModelAttachment(d.GetModelAttachment(0)); }},
        {"set effect", [](V_ModelData& d) { d.SetEffectAttachment(0, d.GetEffectAttachment(0)); }},
        {"remove effect", [](V_ModelData& d) { d.RemoveEffectAttachment(0); }},
        {"add effect", [](V_ModelData& d) { d.AddEffectAttachment(d.GetEffectAttachment(0)); }},
        {"swap effects", [](V_ModelData& d) { d.AddEffectAttachment(V_EffectAttachment()), d.SwapEffectAttachments(0, 1); }},
        {"set cloth", [](V_ModelData& d) { d.SetClothAttachment(0, d.GetClothAttachment(2)); }},
        {"swap cloths", [](V_ModelData& d) { d.SwapClothAttachments(0, 2); }},
        {"remove cloth", [](V_ModelData& d) { d.RemoveClothAttachment(1); }},
        {"add cloth", [](V_ModelData& d) { d.AddClothAttachment(d.GetClothAttachment(1)); }},
        {"set rigid-body group", [](V_ModelData& d) { d.SetRigidBodyGroup(0, d.GetRigidBodyGroup(1)); }},
        {"swap rigid-body groups", [](V_ModelData& d) { d.SwapRigidBodyGroups(0, 2); }},
        {"remove rigid-body group", [](V_ModelData& d) { d.RemoveRigidBodyGroup(0); }},
        {"insert rigid-body group", [](V_ModelData& d) { d.InsertRigidBodyGroup(1, V_ModelRigidBodyGroup()); }},
        {"add rigid-body group", [](V_ModelData& d) { d.AddRigidBodyGroup(V_ModelRigidBodyGroup()); }},
        {"clear rigid-body groups", [](V_ModelData& d) { d.ClearRigidBodyGroups(); }},
        {"remove joint group", [](V_ModelData& d) { d.RemoveJointGroup(0); }},
        {"insert joint group", [](V_ModelData& d) { d.InsertJointGroup(0, V_JointGroup()); }},
        {"clear skeletons", [](V_ModelData& d) { d.ClearSkeletons(); }},
        {"remove script", [](V_ModelData& d) { d.RemoveToolScript(0); }},
        {"remove marker", [](V_ModelData& d) { d.RemoveEventMarker(0); }},
        {"add variant", [](V_ModelData& d) { d.AddAnimation(6, KeyFramedVariant(d, 1, 2)); }},
        {"add state", [](V_ModelData& d) { d.AddAnimation(0, KeyFramedVariant(d, 1, 2)); }},
        {"set variant", [](V_ModelData& d) { d.SetAnimation(4, 1, KeyFramedVariant(d, 0, 0)); }},
        {"remove variant", [](V_ModelData& d) { d.RemoveAnimation(0, 1); }},
        {"remove state", [](V_ModelData& d) { d.RemoveAnimationState(0); }},
        {"remove by lookup", [](V_ModelData& d) { d.RemoveAnimationByLookup(6, 0); }},
        {"remove state by lookup", [](V_ModelData& d) { d.RemoveAnimationStateByLookup(4); }},
        {"fewer states", [](V_ModelData& d) { d.SetAnimationStateCount(1), d.BuildAnimationLookupTable(8); }},
        {"clear states", [](V_ModelData& d) { d.ClearAnimationStates(); }},
    };
    for (const Case& c : cases)
    {
        // A fresh definition per edit keeps the cases independent; the first case, which edits
        // nothing, shows that the starting point itself is consistent.
        V_ModelData data;
        MakeEditable(data);
        c.edit(data);
        ExpectConsistent(data, c.what);
    }
}

TEST(V_ModelData, TablesRenumberTheReferencesTheyHold)
{
    V_ModelData data;
    MakeEditable(data);
    data.SetMeshVisibility(0, true);
    data.SetMeshVisibility(1, true);
    // Held across the edits below to check that variants are changed in place: the same address
    // must still be returned at the end, so callers may keep such a reference through resource
    // edits.
    const V_AnimationData& firstVariant = *data.GetAnimationVariant(4, 1);

    data.AddMeshResource(V_MeshResource());
    ASSERT_EQ(data.GetMeshResourceCount(), 4u);
    EXPECT_FALSE(data.GetMeshVisibility(3));
    EXPECT_TRUE(data.GetMeshVisibility(1));
    EXPECT_EQ(data.GetAnimationVariant(4, 1)->GetMeshCount(), 4u);
    // Visibility belongs to the mesh and not to the slot. The new hidden mesh comes to 0 and the
    // visible one goes to 3.
    data.SwapMeshResources(0, 3);
    EXPECT_FALSE(data.GetMeshVisibility(0));
    EXPECT_TRUE(data.GetMeshVisibility(3));

    // Model material 2 and key frames naming 2 follow a swap of 0 and 2; sampler stages 1 and 3 of 1 and 3.
    data.SwapMaterialResources(0, 2);
    EXPECT_EQ(data.GetMaterialIndex(), 0u);
    EXPECT_EQ(data.GetAnimationVariant(4, 1)->GetMaterialKeyFrameData()[1].m_ResourceIndex, 0u);
    // Neither index is the model material's, so the reference at 0 must not move.
    data.SwapMaterialResources(1, 2);
    EXPECT_EQ(data.GetMaterialIndex(), 0u);
    data.SwapTextureResources(1, 3);
    EXPECT_EQ(data.GetSamplerTextureIndex(0), 3u);
    EXPECT_EQ(data.GetSamplerTextureIndex(1), 1u);
    EXPECT_EQ(data.GetAnimationVariant(6, 0)->GetTextureKeyFrameData()[1].GetResourceIndex(0), 3u);

    // Removing the model material leaves none; a later one moves down.
    data.RemoveMaterialResource(0);
    EXPECT_EQ(data.GetMaterialIndex(), kNone);
    // Stages 0 and 1 name textures 3 and 1 at this point. Removing texture 0 lowers both, to 2 and
    // 0.
    data.RemoveTextureResource(0);
    EXPECT_EQ(data.GetSamplerTextureIndex(0), 2u);
    EXPECT_EQ(data.GetSamplerTextureIndex(1), 0u);
    EXPECT_EQ(&firstVariant, data.GetAnimationVariant(4, 1));

    // Removing the only mesh is the limit case: the table becomes empty and the indices must still
    // count as valid.
    V_ModelData single;
    single.Init(0, true);
    single.AddMeshResource(V_MeshResource());
    single.RemoveMeshResource(0);
    EXPECT_EQ(single.GetMeshResourceCount(), 0u);
    EXPECT_TRUE(single.AreIndicesInRange());
}

TEST(V_ModelData, AttachmentsAndGroupsKeepTheirLinks)
{
    V_ModelData data;
    MakeEditable(data);
    V_ClothAttachment hidden = data.GetClothAttachment(0);
    hidden.m_IsEnabledByDefault = false;
    data.AddClothAttachment(hidden);
    // Existing variants show the new cloth; a new variant takes every cloth's default.
    EXPECT_TRUE(data.GetAnimationVariant(4, 0)->IsClothEnabled(3));
    std::vector<bool> defaults = {true, false, true, false};
    for (uint32_t cloth = 0; cloth < 4; ++cloth)
    {
        V_ClothAttachment attachment = data.GetClothAttachment(cloth);
        attachment.m_IsEnabledByDefault = defaults[cloth];
        // Defaults are changed before the new variant is initialised, because InitAnimationData
        // takes them from the attachments at that moment. The mixed pattern shows that each cloth
        // gets its own flag.
        data.SetClothAttachment(cloth, attachment);
    }
    V_AnimationData variant;
    data.InitAnimationData(variant);
    ASSERT_EQ(variant.GetClothCount(), 4u);
    for (uint32_t cloth = 0; cloth < 4; ++cloth)
        EXPECT_EQ(variant.IsClothEnabled(cloth), defaults[cloth]) << cloth;
    EXPECT_EQ(variant.GetMeshCount(), data.GetMeshResourceCount());
    EXPECT_EQ(variant.GetModelCount(), data.GetModelAttachmentCount());

    auto rigidLinks = [&]()
    {
        std::vector<int32_t> links;
        for (uint32_t cloth = 0; cloth < data.GetClothAttachmentCount(); ++cloth)
            links.push_back(data.GetClothAttachment(cloth).GetRigidBodyGroupIndex());
        return links;
    };
    // The added cloth was copied from cloth 0 and shares its link to group 0. From here the links
    // can be followed by hand: inserting at 1 turns 1 into 2, swapping 0 and 2 exchanges those
    // values, and removing group 2 sets its two cloths to -1, the value for no group.
    EXPECT_EQ(rigidLinks(), (std::vector<int32_t>{0, 1, -1, 0}));
    data.InsertRigidBodyGroup(1, V_ModelRigidBodyGroup());
    EXPECT_EQ(rigidLinks(), (std::vector<int32_t>{0, 2, -1, 0}));
    data.SwapRigidBodyGroups(0, 2);
    EXPECT_EQ(rigidLinks(), (std::vector<int32_t>{2, 0, -1, 2}));
    data.RemoveRigidBodyGroup(2);
    EXPECT_EQ(rigidLinks(), (std::vector<int32_t>{-1, 0, -1, -1}));
    data.ClearRigidBodyGroups();
    EXPECT_EQ(rigidLinks(), (std::vector<int32_t>{-1, -1, -1, -1}));

    data.RemoveClothAttachment(0);
    EXPECT_EQ(data.GetAnimationVariant(6, 0)->GetClothCount(), 3u);
    // The variant drops the entry of the removed cloth and the flags behind it move down, so
    // position 0 now shows the state of what was cloth 1.
    EXPECT_FALSE(data.GetAnimationVariant(6, 0)->IsClothEnabled(0));
    EXPECT_TRUE(data.AreIndicesInRange());

    V_ModelData empty;
    empty.RemoveClothAttachment(0);
    // Announced only for the effect call. Removing a cloth from an empty definition just before is
    // expected to pass without an assertion.
    VorneTest::ExpectAssertion(u"index < m_EffectAttachmentCount");
    empty.RemoveEffectAttachment(0);
    EXPECT_EQ(empty.GetEffectAttachmentCount(), 0u);
}

// Found by fuzzing: states stored without a lookup table read back without one, and without an assertion.
TEST(V_ModelData, RigidBodyChangesKeepTheGroupEntries)
{
    // Groups hold rigid bodies by index, so edits to the body table must be carried into each
    // group, including one that lists a body twice and one that has an entry without a body.
    V_ModelData data;
    ASSERT_TRUE(Read(data, Populated().Build()));
    V_ModelRigidBodyData box;
    box.SetType(V_RIGID_BODY_TYPE_BOX);
    // Bodies capsule, sphere; groups {1, 0}, {0, 1, none}, {1, 1}.
    V_ModelRigidBodyGroup group;
    group.AddIndex(0);
    group.AddIndex(1);
    group.AddIndex(V_MAX_ULONG);
    data.AddRigidBodyGroup(group);
    V_ModelRigidBodyGroup twice;
    twice.AddIndex(1);
    twice.AddIndex(1);
    data.AddRigidBodyGroup(twice);
    // Copies the index lists of the groups, in order, so that a single comparison covers them
    // after each edit.
    auto entries = [&]()
    {
        std::vector<std::vector<uint32_t>> all;
        for (uint32_t g = 0; g < data.GetRigidBodyGroupCount(); ++g)
        {
            const V_ModelRigidBodyGroup& one = data.GetRigidBodyGroup(g);
            all.emplace_back(one.GetIndices(), one.GetIndices() + one.GetIndexCount());
        }
        return all;
    };
    using Entries = std::vector<std::vector<uint32_t>>;

    // The new body takes index 1, so the sphere moves from 1 to 2 and each 1 in the groups becomes
    // 2; index 0 and the empty entry stay as they are.
    data.InsertRigidBody(1, box);
    EXPECT_EQ(entries(), (Entries{{2, 0}, {0, 2, kNone}, {2, 2}}));
    EXPECT_EQ(data.GetRigidBody(1).GetType(), int32_t{V_RIGID_BODY_TYPE_BOX});
    data.SwapRigidBodies(0, 2);
    EXPECT_EQ(entries(), (Entries{{0, 2}, {2, 0, kNone}, {0, 0}}));
    EXPECT_EQ(data.GetRigidBody(0).GetType(), int32_t{V_RIGID_BODY_TYPE_SPHERE});
    // Entries of the removed body disappear instead of becoming kNone, and the entry that was
    // already kNone goes with them. Thus {2, 0, none} shrinks to {1} and {0, 0} to an empty group.
    data.RemoveRigidBody(0);
    EXPECT_EQ(entries(), (Entries{{1}, {1}, {}}));
    data.SetRigidBody(0, data.GetRigidBody(1));
    EXPECT_EQ(data.GetRigidBody(0).GetType(), int32_t{V_RIGID_BODY_TYPE_CAPSULE});
    // Setting a body from another one copies the settings but gives the target its own rigid body
    // object; a shared pointer would tie the two entries together.
    EXPECT_NE(data.GetRigidBody(0).GetRigidBody(), data.GetRigidBody(1).GetRigidBody());
    data.AddRigidBody(box);
    EXPECT_EQ(data.GetRigidBodyCount(), 3u);
    EXPECT_TRUE(data.AreIndicesInRange());
    // Without bodies no group names any, so the definition still writes a file it can read.
    data.ClearRigidBodies();
    EXPECT_EQ(entries(), (Entries{{}, {}, {}}));
    V_ModelData reread;
    EXPECT_TRUE(Read(reread, Bytes(data)));
}

TEST(V_ModelData, StatesWithoutALookupTableReadBack)
{
    V_ModelData data;
    // Gives the definition a state while no lookup table has been built, so the file carries
    // states and an empty table.
    data.SetAnimationStateCount(1);
    V_ModelData back;
    ASSERT_TRUE(Read(back, Bytes(data)));
    EXPECT_EQ(back.GetAnimationStatesCount(), 1u);
}

namespace
{
// States with the given identifiers, one variant each, in a definition without a lookup table.
void AddStates(V_ModelData& data, const std::vector<uint32_t>& ids)
{
    // The table is indexed by identifier, so 256 entries cover the small identifiers the tests
    // use. Building it again on a definition that has states gives these their entries back.
    ASSERT_TRUE(data.BuildAnimationLookupTable(256));
    for (uint32_t id : ids)
    {
        V_AnimationData variant;
        data.InitAnimationData(variant);
        // The skeleton animation is what makes the variant animate something. Without it
        // AddAnimation would create the state but keep no variant.
        variant.SetSkeletonAnimation(id, kNone, kNone);
        data.AddAnimation(id, variant);
    }
}

// Lists the identifiers in the order in which the states are stored, which shows how states move
// up after a removal.
std::vector<uint32_t> StateIDs(const V_ModelData& data)
{
    std::vector<uint32_t> ids;
    for (uint32_t state = 0; state < data.GetAnimationStatesCount(); ++state)
        ids.push_back(data.GetAnimationStateAt(state).GetAnimationStateID());
    return ids;
}
} // namespace

TEST(V_ModelData, LookupTableBuildFailsWithCodeFive)
{
    struct Case
    {
        const char* what;
        std::vector<uint32_t> ids;
        uint32_t size;
        bool built;
    };
    // A table needs one entry more than its highest identifier: 7 fits in 8 entries but not in 7.
    // Two states with one identifier would compete for the same entry, and a state without an
    // identifier has none, so both fail. No states with size 0 is still a success.
    const Case cases[] = {
        {"fits", {3, 7}, 8, true},
        {"second state beyond the table", {3, 7}, 7, false},
        {"shared identifier", {3, 3}, 8, false},
        {"no identifier", {3, kNone}, 8, false},
        {"no states", {}, 0, true},
    };
    for (const Case& c : cases)
    {
        V_ModelData data;
        data.Init(0, true);
        data.SetAnimationStateCount(static_cast<uint32_t>(c.ids.size()));
        // The getter gives only const access. The definition itself is not const, so writing
        // through the cast is permitted by the language.
        for (uint32_t state = 0; state < c.ids.size(); ++state)
            const_cast<V_AnimationState&>(data.GetAnimationStateAt(state)).SetAnimationStateID(c.ids[state]);
        // The error code is global and a successful build is expected to leave it alone, so it is
        // cleared here to keep a failure from the previous case out of this one.
        g_ModelErrorCode = V_MODEL_ERROR_NONE;
        EXPECT_EQ(data.BuildAnimationLookupTable(c.size), c.built) << c.what;
        EXPECT_EQ(g_ModelErrorCode, c.built ? V_MODEL_ERROR_NONE : V_MODEL_ERROR_ANIMATION_LOOKUP_TABLE) << c.what;
    }

    V_ModelData data;
    data.Init(0, true);
    data.SetAnimationStateCount(2);
    const_cast<V_AnimationState&>(data.GetAnimationStateAt(0)).SetAnimationStateID(3);
    const_cast<V_AnimationState&>(data.GetAnimationStateAt(1)).SetAnimationStateID(7);
    ASSERT_TRUE(data.BuildAnimationLookupTable(8));
    for (uint32_t entry = 0; entry < 8; ++entry)
        EXPECT_EQ(data.GetAnimationLookupEntry(entry), entry == 3 ? 0u : entry == 7 ? 1u : kNone) << entry;
    EXPECT_EQ(data.GetFirstAnimationStateID(), 3u);
    // Identifiers 8 and 9 lie past the eight entries. They count as having no state, giving zero
    // variants and a null pointer, and do not assert.
    EXPECT_EQ(data.GetAnimationVariantCount(8), 0u);
    EXPECT_EQ(data.GetAnimationState(9), nullptr);

    // Through a class row of the process-wide table: identifier 12 has no entry in class 1.
    ASSERT_TRUE(V_ModelManager::CreateAnimationLookupTable(2, 16));
    data.SetModelClassIndex(1);
    data.SetAnimationStateCount(1);
    const_cast<V_AnimationState&>(data.GetAnimationStateAt(0)).SetAnimationStateID(12);
    EXPECT_FALSE(data.BuildAnimationLookupTable(8));
    // The same state that failed with size 8 builds with this large size, and identifier 12 then
    // finds state 0.
    EXPECT_TRUE(data.BuildAnimationLookupTable(0x10000));
    EXPECT_EQ(data.GetAnimationStateIndex(12), 0u);
    // The table is shared by the whole process and would otherwise still be there for tests that
    // run later.
    V_ModelManager::FreeAnimationLookupTable();
}

TEST(V_ModelData, AnimationStatesAreAddedAndRemovedWithTheirLookupEntries)
{
    V_ModelData data;
    data.Init(0, true);
    // The second 20 finds its state through the lookup table and becomes another variant of it, so
    // four additions make three states.
    AddStates(data, {10, 20, 30, 20});
    EXPECT_EQ(StateIDs(data), (std::vector<uint32_t>{10, 20, 30}));
    EXPECT_EQ(data.GetAnimationVariantCount(20), 2u);

    // Removes the only variant of state 10, and an empty state is not kept. The states behind it
    // move up by one, and the lookup entries of 20 and 30 must drop to 0 and 1.
    data.RemoveAnimation(0, 0);
    EXPECT_EQ(StateIDs(data), (std::vector<uint32_t>{20, 30}));
    EXPECT_EQ(data.GetAnimationStateIndex(10), kNone);
    EXPECT_EQ(data.GetAnimationStateIndex(20), 0u);
    EXPECT_EQ(data.GetAnimationStateIndex(30), 1u);
    EXPECT_FALSE(data.HasAnimationState(10));

    // A variant that animates nothing still makes its state and lookup entry.
    V_AnimationData still;
    data.InitAnimationData(still);
    data.AddAnimation(40, still);
    EXPECT_TRUE(data.HasAnimationState(40));
    EXPECT_EQ(data.GetAnimationVariantCount(40), 0u);

    data.RemoveAnimationStateByLookup(20);
    EXPECT_EQ(StateIDs(data), (std::vector<uint32_t>{30, 40}));
    data.RemoveAnimationStateByLookup(40);
    EXPECT_EQ(StateIDs(data), (std::vector<uint32_t>{30}));
    data.AddAnimation(40, still);
    EXPECT_EQ(data.GetAnimationStateIndex(40), 1u);

    AddStates(data, {50});
    // Keeps the first two states but discards the lookup entries, so even the surviving state 30
    // is not found until the table is rebuilt.
    data.SetAnimationStateCount(2);
    EXPECT_EQ(StateIDs(data), (std::vector<uint32_t>{30, 40}));
    EXPECT_EQ(data.GetAnimationStateIndex(30), kNone);
    ASSERT_TRUE(data.BuildAnimationLookupTable(64));
    EXPECT_EQ(data.GetAnimationStateIndex(30), 0u);

    // Only classes the process-wide table knows keep their states.
    EXPECT_FALSE(data.RemoveAnimationStatesNotInClass(0));
    ASSERT_TRUE(V_ModelManager::CreateAnimationLookupTable(1, 64));
    EXPECT_TRUE(data.RemoveAnimationStatesNotInClass(0));
    EXPECT_EQ(data.GetAnimationStatesCount(), 0u);
    V_ModelManager::FreeAnimationLookupTable();
}

TEST(V_ModelData, RemovingAVariantRemovesItsScriptsAndMarkersHighestFirst)
{
    // Six scripts of three bytes each; the user value records the original index, so the survivors
    // can be named after the renumbering.
    ModelDataFileWriter w = Populated();
    w.scripts.resize(6);
    w.compiledScripts.resize(18);
    for (uint32_t i = 0; i < 6; ++i)
    {
        w.scripts[i].SetOffset(i * 3);
        w.scripts[i].SetLength(3);
        w.scripts[i].SetUserValue(static_cast<int32_t>(i));
    }
    w.markers.resize(3);
    // The variant owns scripts 2 and 5 and markers 0 and 2. Removing script 2 first would turn 5
    // into 4, and the remembered 5 would then point past the end; starting from the highest keeps
    // the lower indices valid.
    w.states[0].SetAnimationData(0, VariantOf({2, 5}, 2, {0, 2}));
    V_ModelData data;
    ASSERT_TRUE(Read(data, w.Build()));
    ASSERT_TRUE(data.BuildAnimationLookupTable(8));
    // Copied from the existing variant to get matching track counts, then given its own script 4
    // and marker 1, so that it shares none of those about to be removed.
    V_AnimationData other = *data.GetAnimationStateAt(0).GetAnimation(0);
    other.ClearToolScripts();
    other.AddToolScript(4);
    other.ClearEventMarkers();
    other.AddEventMarker(1);
    data.AddAnimation(4, other);

    // Scripts 0, 1, 3 and 4 remain, with 18 - 6 = 12 bytes of code. The other variant becomes
    // variant 0 of the state; its script 4 drops to 3 because only script 2 lay below it, and its
    // marker 1 drops to 0.
    data.RemoveAnimation(0, 0);
    std::vector<int32_t> kept;
    for (uint32_t script = 0; script < data.GetToolScriptCount(); ++script)
        kept.push_back(data.GetToolScript(script).GetUserValue());
    EXPECT_EQ(kept, (std::vector<int32_t>{0, 1, 3, 4}));
    EXPECT_EQ(data.GetToolScriptCompiledBufferSize(), 12u);
    EXPECT_EQ(data.GetEventMarkerCount(), 1u);
    const V_AnimationData& left = *data.GetAnimationVariant(4, 0);
    EXPECT_EQ(left.GetToolScriptIndex(0), 3u);
    EXPECT_EQ(left.GetEventMarkerIndex(0), 0u);
    EXPECT_TRUE(data.AreIndicesInRange());
}
