/*
 * Checks the tables that tie a model's detail levels to its assets, and the records for attached
 * models, effects and cloth, both in memory and as bytes. A table holds either file names or
 * numeric IDs, and its level entries are indices into the assets, so removing or converting assets
 * has to keep both sides in step. Round trips compare what Write produces before and after a Read.
 * Older, unknown or malformed records are put together byte by byte with the helpers at the top,
 * whose field order must therefore match what the Read methods expect.
 */
#include "ModelTestFiles.h"
#include "RecordFile.h"
#include "VariantBytes.h"
#include "ScriptedMessageBoxes.h"
#include "sampledata/common/LittleEndianBuffer.h"
#include "v_modelsystem/data/V_ClothAttachment.h"
#include "v_modelsystem/data/V_ModelAssetAttachment.h"
#include "v_modelsystem/data/V_ModelAssetResource.h"

#include "V_Standard/system/V_Limits.h"

#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

using ModelTest::kNone;

namespace
{
// Collects the asset index of every level in order, with kNone for a level that has no asset, so a
// whole table can be compared at once.
std::vector<uint32_t> Levels(const V_ModelAssetResource& resource)
{
    std::vector<uint32_t> levels;
    for (uint32_t level = 0; level < resource.GetLODCount(); ++level)
        levels.push_back(resource.GetLODEntry(level));
    return levels;
}

// Collects the IDs in asset order. It is meant for tables that hold IDs, not file names.
std::vector<uint32_t> IDs(const V_ModelAssetResource& resource)
{
    std::vector<uint32_t> ids;
    for (uint32_t asset = 0; asset < resource.GetAssetCount(); ++asset)
        ids.push_back(resource.GetResourceID(asset));
    return ids;
}

// Assets 10, 11, 12 with levels {0, 1, 2, none}.
V_ModelAssetResource ThreeIDs()
{
    V_ModelAssetResource resource;
    for (uint32_t id : {10u, 11u, 12u})
        resource.AddResourceID(id);
    // The new entries start as none and the loop fills only the first three. The open fourth one
    // shows that an unset level stays unset when assets are removed.
    resource.SetLODCount(4);
    for (uint32_t level = 0; level < 3; ++level)
        resource.SetLODEntry(level, level);
    return resource;
}

// The lookup handed to ConvertToIDs. The context is the list of known names, and a name's ID is
// 100 plus its position, so the second entry gives 101. V_MAX_ULONG reports an unknown name.
uint32_t NameToID(const V_PathName& name, void* pContext)
{
    const auto* known = static_cast<const std::vector<std::u16string>*>(pContext);
    for (size_t i = 0; i < known->size(); ++i)
        if (V_PathName((*known)[i].c_str()).IsEqual(name))
            return static_cast<uint32_t>(100 + i);
    return V_MAX_ULONG;
}

template <typename Record> std::vector<uint8_t> AssetBytes(const Record& record)
{
    return VorneTest::Record([&](V_File& f) { return record.Write(f); });
}

// Writes the record, reads it into a default one and writes that again. Comparing bytes needs no
// equality operator, but a field that Write leaves out would go unnoticed. The second write
// happens only if the read succeeded.
template <typename Record> bool RoundTrips(const Record& record)
{
    const std::vector<uint8_t> bytes = AssetBytes(record);
    Record read;
    return ModelTest::ReadAll(bytes, [&](V_File& f) { return read.Read(f); }) && AssetBytes(read) == bytes;
}

// Appends the part that the resource records share. Both counts come before both lists and are
// taken from the list sizes, so the lengths always agree; a level can still name an asset that is
// not there. The derived record's version has to follow.
void AppendResourceBase(LittleEndianBuffer& out, uint32_t version, bool usesIDs, std::vector<uint32_t> levels,
                        std::vector<uint32_t> ids)
{
    out.AppendU32(version);
    out.AppendU8(usesIDs ? 1 : 0);
    out.AppendU32(static_cast<uint32_t>(levels.size()));
    out.AppendU32(static_cast<uint32_t>(ids.size()));
    for (uint32_t level : levels)
        out.AppendU32(level);
    for (uint32_t id : ids)
        out.AppendU32(id);
    out.AppendU32(0x11);
    out.AppendU32(0x22);
}

// Appends the part that the attachment records share. An empty name does not write an empty
// string: it switches the record to the ID form, with ID 77.
void AppendAttachmentBase(LittleEndianBuffer& out, uint32_t version, const std::u16string& name)
{
    out.AppendU32(version);
    out.AppendU8(name.empty() ? 1 : 0);
    if (name.empty())
        out.AppendU32(77);
    else
        out.AppendString(name);
    out.AppendU32(1);
    out.AppendU32(5);
    out.AppendU8(1);
    out.AppendU32(1); // presence bits: one of two set (bit 1)
    out.AppendU32(2);
    out.AppendU32(2);
    out.AppendU32(0x4);
    out.AppendU32(0);
    // From version 106 on, a rotation of four floats and a position of four follow. The position
    // is (3, 4, 5, 1), which is where the 4 expected later for y comes from.
    if (version >= 106)
    {
        for (float f : {0.0f, 1.0f, 0.0f, 0.0f, 3.0f, 4.0f, 5.0f, 1.0f})
            out.AppendF32(f);
    }
}
} // namespace

TEST(V_ModelAssetResource, RemoveAssetRenumbersTheLevels)
{
    struct Case
    {
        const char* what;
        V_ModelAssetResource resource;
        uint32_t remove;
        bool result;
        std::vector<uint32_t> levels;
        std::vector<uint32_t> ids;
    };
    V_ModelAssetResource one;
    one.AddResourceID(5);
    one.SetLODCount(2);
    one.SetLODEntry(0, 0);
    // Levels that pointed at the removed asset become none, and higher indices drop by one.
    // Removing asset 1 from {0, 1, 2, none} gives {0, none, 1, none}.
    Case cases[] = {
        {"middle of three", ThreeIDs(), 1, true, {0, kNone, 1, kNone}, {10, 12}},
        {"first of three", ThreeIDs(), 0, true, {kNone, 0, 1, kNone}, {11, 12}},
        {"only asset", one, 0, true, {kNone, kNone}, {}},
        {"empty table", V_ModelAssetResource(), 0, false, {}, {}},
    };
    // Not const, because RemoveAsset changes the table inside the case.
    for (Case& c : cases)
    {
        // Index 0 is already out of range in an empty table. That raises an assertion and returns
        // false, so the assertion is announced first.
        if (!c.result)
            VorneTest::ExpectAssertion(u"assetIndex < m_AssetCount");
        EXPECT_EQ(c.resource.RemoveAsset(c.remove), c.result) << c.what;
        EXPECT_EQ(Levels(c.resource), c.levels) << c.what;
        EXPECT_EQ(IDs(c.resource), c.ids) << c.what;
    }
}

TEST(V_ModelAssetResource, ConvertToIDsIsAllOrNothing)
{
    const std::vector<std::u16string> known = {u"Meshes\\a.msh", u"Meshes\\b.msh"};
    struct Case
    {
        const char* what;
        std::vector<std::u16string> names;
        bool result;
        std::vector<uint32_t> ids;
    };
    // The IDs follow the asset order and not the order of the known list, so b before a gives
    // {101, 100}. An empty name counts as "no asset" and becomes kNone without failing the
    // conversion.
    const Case cases[] = {
        {"all known", {u"Meshes\\b.msh", u"Meshes\\a.msh"}, true, {101, 100}},
        {"empty name", {u"Meshes\\a.msh", u""}, true, {100, kNone}},
        {"second unknown", {u"Meshes\\a.msh", u"Meshes\\c.msh"}, false, {}},
        {"no assets", {}, true, {}},
    };
    for (const Case& c : cases)
    {
        V_ModelAssetResource resource;
        // Makes the table hold names from the start, so the case without assets also has something
        // to switch over.
        resource.Init(false);
        for (const std::u16string& name : c.names)
            resource.AddAssetFileName(V_PathName(name.c_str()));
        // The cast is needed only because the context is a plain void pointer; NameToID does not
        // write to the list.
        EXPECT_EQ(resource.ConvertToIDs(NameToID, const_cast<std::vector<std::u16string>*>(&known)), c.result)
            << c.what;
        EXPECT_EQ(resource.IsUsingIDs(), c.result) << c.what;
        if (c.result)
            EXPECT_EQ(IDs(resource), c.ids) << c.what;
        else
            EXPECT_EQ(resource.GetAssetCount(), c.names.size()) << c.what;
    }

    V_MeshResource mesh;
    // The mesh name is known and the weight name is not. One unknown weight is enough to refuse
    // the whole conversion.
    mesh.AddAssetFileName(V_PathName(u"Meshes\\a.msh"), V_PathName(u"Meshes\\unknown.wgt"));
    EXPECT_FALSE(mesh.ConvertToIDs(NameToID, const_cast<std::vector<std::u16string>*>(&known)));
    EXPECT_FALSE(mesh.IsUsingIDs());
    // An empty weight name means "no weight", so the same table now converts and the mesh simply
    // ends up without one.
    mesh.SetWeightFileName(0, V_PathName(u""));
    ASSERT_TRUE(mesh.ConvertToIDs(NameToID, const_cast<std::vector<std::u16string>*>(&known)));
    EXPECT_EQ(mesh.GetResourceID(0), 100u);
    EXPECT_FALSE(mesh.HasWeight(0));
}

TEST(V_ModelAssetResource, AddingTheOtherKindStartsAFreshTable)
{
    V_ModelAssetResource resource;
    resource.Init(false, 2);
    resource.AddAssetFileName(V_PathName(u"a"));
    resource.SetLODEntry(1, 0);
    // The table holds names at this point, and the two kinds cannot be mixed. Adding an ID drops
    // the name and both levels and begins again with the ID alone.
    resource.AddResourceID(9);
    EXPECT_TRUE(resource.IsUsingIDs());
    EXPECT_EQ(resource.GetLODCount(), 0u);
    EXPECT_EQ(IDs(resource), (std::vector<uint32_t>{9}));

    V_ModelAssetResource levels = ThreeIDs();
    // Going through zero discards the old entries. If they survived, the two levels would read {0,
    // 1} again and not none. The assets themselves are untouched, so ID 12 is still found at index
    // 2.
    levels.SetLODCount(0);
    levels.SetLODCount(2);
    EXPECT_EQ(Levels(levels), (std::vector<uint32_t>{kNone, kNone}));
    EXPECT_EQ(levels.FindResourceID(12), 2u);
    EXPECT_EQ(levels.FindResourceID(13), kNone);
}

TEST(V_ModelAssetResource, RecordsRoundTripByteExact)
{
    V_MeshResource meshes;
    meshes.AddAssetFileName(V_PathName(u"Meshes\\a.msh"), V_PathName(u"Weights\\a.wgt"));
    meshes.AddAssetFileName(V_PathName(u"Meshes\\b.msh"), V_PathName(u""));
    meshes.SetLODCount(2);
    meshes.SetLODEntry(1, 1);
    // Sets bit 0 and bit 32, so a record that kept only the lower half of the 64-bit flags would
    // not come back the same.
    meshes.SetFlags(0x100000001ull, true);
    V_MeshResource meshIDs;
    meshIDs.AddResourceID(4, 5);
    V_TextureResource textures;
    textures.Init(true, 1);
    textures.AddResourceID(3);
    textures.SetTextureStageUsed(4, true);
    V_MaterialResource materials;
    materials.AddResourceID(8);
    // Left at its defaults, so that an empty table is written and read as well.
    V_DecalResource decals;

    // The attachments get values that differ from their defaults. A field that Read skipped would
    // fall back to its default and change the second set of bytes.
    V_ModelAttachment model;
    model.Init(3, false);
    model.SetFileName(V_PathName(u"Models\\sword.mdl"));
    model.m_LODBits.SetBit(2, true);
    model.m_OffsetRotation.Set(0.0f, 1.0f, 0.0f, 0.0f);
    model.m_OffsetPosition = V_Vector(1.0f, 2.0f, 3.0f, 1.0f);
    model.m_SelfLinkType = 1;
    model.m_IsSkeletonShared = true;
    V_EffectAttachment effect;
    effect.SetResourceID(12);
    effect.SetHasTarget(true);
    effect.SetTargetLink(1, 6);
    V_ClothAttachment cloth;
    cloth.SetRigidBodyGroupIndex(2);

    EXPECT_TRUE(RoundTrips(meshes));
    EXPECT_TRUE(RoundTrips(meshIDs));
    EXPECT_TRUE(RoundTrips(textures));
    EXPECT_TRUE(RoundTrips(materials));
    EXPECT_TRUE(RoundTrips(decals));
    EXPECT_TRUE(RoundTrips(model));
    EXPECT_TRUE(RoundTrips(effect));
    EXPECT_TRUE(RoundTrips(cloth));

    // The copies are checked through their getters. The name, the level bit and the cloth's group
    // index must arrive; a fresh cloth attachment has -1, so the 2 can only come from the source.
    V_ModelAttachment copy(model);
    V_PathName name;
    copy.GetFileName(name);
    EXPECT_TRUE(name.IsEqual(V_PathName(u"Models\\sword.mdl")));
    EXPECT_TRUE(copy.IsInLOD(2));
    V_ClothAttachment clothCopy(cloth);
    EXPECT_EQ(clothCopy.GetRigidBodyGroupIndex(), 2);
    EXPECT_EQ(V_ClothAttachment().GetRigidBodyGroupIndex(), -1);
}

TEST(V_ModelAssetResource, OlderVersionsReadWithDefaultsAndOthersAreRefused)
{
    // Builds a texture record on a valid base. Only version 101 carries a stage list: a count,
    // then one byte per stage, with stages 2 and 17 switched on where the count reaches them.
    auto texture = [](uint32_t version, uint32_t stages)
    {
        LittleEndianBuffer bytes;
        AppendResourceBase(bytes, 102, true, {0}, {3});
        bytes.AppendU32(version);
        if (version == 101)
        {
            bytes.AppendU32(stages);
            for (uint32_t i = 0; i < stages; ++i)
                bytes.AppendU8(i == 2 || i == 17 ? 1 : 0);
        }
        return bytes.TakeBytes();
    };
    // Builds an attachment record with separate versions for the shared and the derived part. Kind
    // 0 is a model, 1 an effect and 2 a cloth; only the model is given a file name, the others get
    // the ID form.
    auto attachment = [](uint32_t baseVersion, uint32_t derivedVersion, int kind)
    {
        LittleEndianBuffer bytes;
        AppendAttachmentBase(bytes, baseVersion, kind == 0 ? u"Models\\a.mdl" : u"");
        bytes.AppendU32(derivedVersion);
        if (kind == 0)
        {
            bytes.AppendU32(1);
            bytes.AppendU32(2);
            bytes.AppendU32(3);
            bytes.AppendU8(1);
            bytes.AppendU8(0);
            // The flag for a shared skeleton exists only from version 101 on, so a version 100
            // record ends one byte earlier.
            if (derivedVersion >= 101)
                bytes.AppendU8(1);
        }
        else if (kind == 1 && derivedVersion >= 101)
        {
            bytes.AppendU8(1);
            bytes.AppendU32(1);
            bytes.AppendU32(4);
        }
        else if (kind == 2 && derivedVersion >= 101)
            bytes.AppendI32(3);
        return bytes.TakeBytes();
    };

    V_TextureResource textures;
    ASSERT_TRUE(ModelTest::ReadAll(texture(100, 0), [&](V_File& f) { return textures.Read(f); }));
    // Version 100 has no stage list, so reading falls back to sixteen stages, none of them used.
    EXPECT_EQ(textures.GetTextureStageCount(), 16u);
    for (uint32_t stage = 0; stage < 16; ++stage)
        EXPECT_FALSE(textures.IsTextureStageUsed(stage));
    // Twenty stored stages are more than the default sixteen. The record must still be read to its
    // end, and stage 17 being on must not show up at stage 15.
    ASSERT_TRUE(ModelTest::ReadAll(texture(101, 20), [&](V_File& f) { return textures.Read(f); }));
    EXPECT_TRUE(textures.IsTextureStageUsed(2));
    EXPECT_FALSE(textures.IsTextureStageUsed(15));
    // With three stored stages, the ones that the record does not mention count as unused.
    ASSERT_TRUE(ModelTest::ReadAll(texture(101, 3), [&](V_File& f) { return textures.Read(f); }));
    EXPECT_TRUE(textures.IsTextureStageUsed(2));
    EXPECT_FALSE(textures.IsTextureStageUsed(10));

    V_ModelAttachment model;
    // Both parts are at their oldest accepted version: without the offset floats the rotation and
    // position keep their defaults, and the skeleton is not shared.
    ASSERT_TRUE(ModelTest::ReadAll(attachment(105, 100, 0), [&](V_File& f) { return model.Read(f); }));
    EXPECT_FALSE(model.m_IsSkeletonShared);
    EXPECT_TRUE(model.m_IsAnimationIndependent);
    EXPECT_EQ(model.m_FallbackAnimationState, 3u);
    EXPECT_EQ(model.m_OffsetRotation, V_Quat());
    EXPECT_EQ(model.m_OffsetPosition.x, 0.0f);
    EXPECT_TRUE(model.IsInLOD(1));
    EXPECT_TRUE(model.HasFlags(0x4));
    ASSERT_TRUE(ModelTest::ReadAll(attachment(106, 101, 0), [&](V_File& f) { return model.Read(f); }));
    EXPECT_TRUE(model.m_IsSkeletonShared);
    EXPECT_EQ(model.m_OffsetPosition.y, 4.0f);

    V_EffectAttachment effect;
    ASSERT_TRUE(ModelTest::ReadAll(attachment(106, 100, 1), [&](V_File& f) { return effect.Read(f); }));
    // Both start at 9, a value not expected back, so a GetTargetLink that wrote nothing would be
    // noticed.
    uint32_t type = 9;
    uint32_t index = 9;
    effect.GetTargetLink(type, index);
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(index, kNone);
    EXPECT_EQ(effect.GetResourceID(), 77u);

    V_ClothAttachment cloth;
    ASSERT_TRUE(ModelTest::ReadAll(attachment(106, 100, 2), [&](V_File& f) { return cloth.Read(f); }));
    EXPECT_EQ(cloth.GetRigidBodyGroupIndex(), -1);
    ASSERT_TRUE(ModelTest::ReadAll(attachment(106, 101, 2), [&](V_File& f) { return cloth.Read(f); }));
    EXPECT_EQ(cloth.GetRigidBodyGroupIndex(), 3);

    // One record that must be refused, with the reader for it. The readers refer to the objects
    // declared in this test, which outlive the loop.
    struct Refused
    {
        const char* what;
        std::vector<uint8_t> bytes;
        std::function<bool(V_File&)> read;
    };
    V_MeshResource meshes;
    V_MaterialResource materials;
    LittleEndianBuffer base101;
    // Well formed apart from the base version, so the refusal can only come from that number.
    AppendResourceBase(base101, 101, true, {}, {});
    base101.AppendU32(100);
    LittleEndianBuffer badLevel;
    // One level pointing at asset 1 in a table with a single asset, where 0 is the only valid
    // index.
    AppendResourceBase(badLevel, 102, true, {1}, {3});
    badLevel.AppendU32(100);
    LittleEndianBuffer mesh101;
    AppendResourceBase(mesh101, 102, true, {}, {});
    mesh101.AppendU32(101);
    // The version numbers sit just outside what is accepted: 99 and 102 around the texture's 100
    // and 101, 104 and 107 around the attachment's 105 and 106. A new version has to move these
    // limits along.
    const Refused refused[] = {
        {"texture 99", texture(99, 0), [&](V_File& f) { return textures.Read(f); }},
        {"texture 102", texture(102, 0), [&](V_File& f) { return textures.Read(f); }},
        {"resource 101", base101.GetBytes(), [&](V_File& f) { return materials.Read(f); }},
        {"level beyond the assets", badLevel.GetBytes(), [&](V_File& f) { return materials.Read(f); }},
        {"mesh 101", mesh101.GetBytes(), [&](V_File& f) { return meshes.Read(f); }},
        {"attachment 104", attachment(104, 101, 0), [&](V_File& f) { return model.Read(f); }},
        {"attachment 107", attachment(107, 101, 0), [&](V_File& f) { return model.Read(f); }},
        {"model 102", attachment(106, 102, 0), [&](V_File& f) { return model.Read(f); }},
        {"effect 99", attachment(106, 99, 1), [&](V_File& f) { return effect.Read(f); }},
        {"cloth 102", attachment(106, 102, 2), [&](V_File& f) { return cloth.Read(f); }},
    };
    for (const Refused& r : refused)
        EXPECT_FALSE(ModelTest::ReadSome(r.bytes, r.read)) << r.what;
}

TEST(V_ModelAssetResource, AssetNamesThatLeaveTheDataRootsAreRefused)
{
    struct Case
    {
        std::u16string name;
        bool accepted;
    };
    // Refused are names that begin with a separator or a drive letter, and names with ".." as a
    // whole path part, at the start, in the middle or at the end, with either kind of slash. Dots
    // inside a longer part, as in "a..b", are allowed, and so is an empty name.
    const Case cases[] = {
        {u"Models\\a.mdl", true},     {u"", true},           {u"a..b\\c.mdl", true},
        {u"\\etc\\passwd", false},    {u"/etc/passwd", false}, {u"C:\\x.mdl", false},
        {u"..\\x.mdl", false},        {u"Models\\..\\..\\x", false}, {u"Models/../x", false},
        {u"Models\\..", false},
    };
    for (const Case& c : cases)
    {
        // Written out by hand because AppendResourceBase can only append IDs. The 0 byte selects
        // names, followed by no levels and one asset; the closing 100 is the derived version.
        LittleEndianBuffer record;
        record.AppendU32(102);
        record.AppendU8(0);
        record.AppendU32(0);
        record.AppendU32(1);
        record.AppendString(c.name);
        record.AppendU32(0);
        record.AppendU32(0);
        record.AppendU32(100);
        V_MaterialResource resource;
        EXPECT_EQ(ModelTest::ReadAll(record.GetBytes(), [&](V_File& f) { return resource.Read(f); }), c.accepted);

        V_ModelAttachment attachment;
        LittleEndianBuffer attached;
        // An empty name would make the helper write an ID instead, so "x" takes its place. Both
        // are accepted, and the expected result stays the same.
        AppendAttachmentBase(attached, 106, c.name.empty() ? u"x" : c.name);
        // Derived version 100, so the record ends after three numbers and two flag bytes, without
        // the shared skeleton flag.
        attached.AppendU32(100);
        attached.AppendU32(0);
        attached.AppendU32(0);
        attached.AppendU32(0);
        attached.AppendU8(0);
        attached.AppendU8(0);
        EXPECT_EQ(ModelTest::ReadAll(attached.GetBytes(), [&](V_File& f) { return attachment.Read(f); }),
                  c.accepted);
    }
}

TEST(V_ModelAssetResource, MeshWeightsFollowTheAssets)
{
    V_MeshResource meshes;
    meshes.AddResourceID(1, 11);
    meshes.AddResourceID(2, kNone);
    meshes.AddResourceID(3, 13);
    EXPECT_TRUE(meshes.HasWeight(0));
    EXPECT_FALSE(meshes.HasWeight(1));
    meshes.RemoveAsset(0);
    // Weights are stored by asset index and must move up with their assets: the third mesh's 13 is
    // now found at index 1.
    EXPECT_EQ(meshes.GetWeightID(1), 13u);
    meshes.ClearWeight(1);
    EXPECT_FALSE(meshes.HasWeight(1));
    // Index 0 is now the former second mesh, which had no weight. Replacing its ID sets the weight
    // along with it.
    meshes.SetResourceID(0, 7, 17);
    EXPECT_EQ(meshes.GetWeightID(0), 17u);
    // Adding a name to a table of IDs starts it over, as with the plain resource, so one asset is
    // left.
    meshes.AddAssetFileName(V_PathName(u"m"), V_PathName(u"w"));
    EXPECT_EQ(meshes.GetAssetCount(), 1u);
    V_PathName weight;
    meshes.GetWeightFileName(0, weight);
    EXPECT_TRUE(weight.IsEqual(V_PathName(u"w")));
    V_MeshResource copy(meshes);
    // The copy must own its names: renaming the weight in the source leaves "w" in the copy.
    meshes.SetWeightFileName(0, V_PathName(u"other"));
    copy.GetWeightFileName(0, weight);
    EXPECT_TRUE(weight.IsEqual(V_PathName(u"w")));
}
