/*
 * Pins down the byte format of the key frame records and the data blocks nested in them: sizes,
 * accepted versions, an older mesh layout and texture lists of varying length. Records are written
 * to byte vectors, sometimes patched or cut, and read back through ReadFromFile. The last test
 * leaves files aside and checks blending and the copying of change flags between records.
 */
#include "ModelTestFiles.h"
#include "RecordFile.h"
#include "sampledata/common/LittleEndianBuffer.h"
#include "v_modelsystem/data/V_KeyFrameData.h"

#include <gtest/gtest.h>
#include <functional>
#include <vector>

using ModelTest::Bytes;

namespace
{
// Reads into a new record and writes that again; equal bytes mean no stored field was lost or
// moved. The order around && matters, because the record has to be filled before it is written.
template <typename Record> bool ReadsBack(const std::vector<uint8_t>& bytes)
{
    Record record;
    return ModelTest::ReadAll(bytes, [&](V_File& f) { return record.ReadFromFile(f); }) && Bytes(record) == bytes;
}

// Fills a block so that neighbouring fields differ: switches alternate 0, 1, 0, 1 and each
// channel's colour is one higher than the last. Two adjacent fields read in the wrong order
// therefore change the bytes. With a base near the top of the range the unsigned sum wraps:
// 0xFFFFFFFF plus channel 1 gives 0.
V_ColorDataBlock Colors(float scalar, uint32_t base)
{
    V_ColorDataBlock block;
    for (uint32_t i = 0; i < V_ColorDataBlock::kSwitchCount; ++i)
        block.Switches()[i] = static_cast<uint8_t>(i % 2);
    for (uint32_t channel = 0; channel < V_COLOR_DATA_CHANNEL_TOTAL; ++channel)
        block.m_Colors[channel] = V_Color(base + channel);
    block.m_Scalar = scalar;
    return block;
}

// Takes the bytes by value, so one good recording can serve many cases without being altered. The
// value is stored lowest byte first, and the vector must already reach offset + 4.
std::vector<uint8_t> WithU32(std::vector<uint8_t> bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    return bytes;
}
} // namespace

TEST(V_KeyFrameData, EveryRecordRoundTripsByteExactAtItsSize)
{
    V_MeshKeyFrameData mesh;
    mesh.m_EnableChanged = 1;
    mesh.m_DetachChanged = 1;
    mesh.m_Detach.m_Detached = 1;
    mesh.m_ColorData = Colors(2.5f, 0x10203040);
    V_ModelKeyFrameData model;
    model.m_DataChanged = 1;
    model.m_ColorData = Colors(-1.0f, 0x01020304);
    V_EffectKeyFrameData effect;
    effect.m_Enable.m_Enabled = 1;
    effect.m_EffectData.m_ColorSwitch1 = 1;
    effect.m_EffectData.m_Scalar = 0.25f;
    V_ClothKeyFrameData cloth;
    cloth.m_DataChanged = 1;
    cloth.m_ColorData = Colors(3.0f, 0x0A0B0C0D);
    V_DecalKeyFrameData decal;
    decal.m_EnableChanged = 1;
    V_SetResourceDataBlock material;
    material.m_ResourceIndex = 3;
    material.m_IsRecursive = 1;
    V_SetTextureDataBlock texture;
    texture.SetStageUsed(2, true);
    texture.SetResourceIndex(2, 9);
    texture.SetRecursive(15, true);

    // The bytes and the read-back result are computed while the table is built; the loop below
    // only reports them under the record's name.
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t size;
        bool readsBack;
    };
    // The texture size follows from its layout: two versions and a stage count take 12 bytes, and
    // 16 stages with a flag, a four-byte index and a second flag take 96, together 108. A decal is
    // 10 bytes and a mesh 56, so a change to a nested block shows up in the records that hold it.
    const Case cases[] = {
        {"colour block", Bytes(Colors(1.5f, 7)), 39, ReadsBack<V_ColorDataBlock>(Bytes(Colors(1.5f, 7)))},
        {"effect block", Bytes(effect.m_EffectData), 21, ReadsBack<V_EffectDataBlock>(Bytes(effect.m_EffectData))},
        {"mesh", Bytes(mesh), 56, ReadsBack<V_MeshKeyFrameData>(Bytes(mesh))},
        {"model", Bytes(model), 56, ReadsBack<V_ModelKeyFrameData>(Bytes(model))},
        {"effect", Bytes(effect), 38, ReadsBack<V_EffectKeyFrameData>(Bytes(effect))},
        {"cloth", Bytes(cloth), 50, ReadsBack<V_ClothKeyFrameData>(Bytes(cloth))},
        {"decal", Bytes(decal), 10, ReadsBack<V_DecalKeyFrameData>(Bytes(decal))},
        {"material", Bytes(material), 13, ReadsBack<V_SetResourceDataBlock>(Bytes(material))},
        {"texture", Bytes(texture), 108, ReadsBack<V_SetTextureDataBlock>(Bytes(texture))},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.bytes.size(), c.size) << c.what;
        EXPECT_TRUE(c.readsBack) << c.what;
    }
}

TEST(V_KeyFrameData, VersionsAcceptedAndRefused)
{
    const std::vector<uint8_t> color = Bytes(Colors(1.0f, 1));
    const std::vector<uint8_t> enable = Bytes(V_EnableDataBlock());
    const std::vector<uint8_t> detach = Bytes(V_DetachDataBlock());
    const std::vector<uint8_t> material = Bytes(V_SetResourceDataBlock());
    const std::vector<uint8_t> decal = Bytes(V_DecalKeyFrameData());
    const std::vector<uint8_t> model = Bytes(V_ModelKeyFrameData());
    const std::vector<uint8_t> mesh = Bytes(V_MeshKeyFrameData());
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        // Every lambda has a type of its own, so std::function is what lets them share one table
        // column.
        std::function<bool(V_File&)> read;
        bool accepted;
    };
    // These objects are reused by several cases and may hold leftovers of a refused read. That
    // does no harm here because only the returned result is compared.
    V_ColorDataBlock colorBlock;
    V_EnableDataBlock enableBlock;
    V_DetachDataBlock detachBlock;
    V_SetResourceDataBlock resourceBlock;
    V_DecalKeyFrameData decalRecord;
    V_ModelKeyFrameData modelRecord;
    V_MeshKeyFrameData meshRecord;
    auto readColor = [&](V_File& f) { return colorBlock.ReadFromFile(f); };
    auto readEnable = [&](V_File& f) { return enableBlock.ReadFromFile(f); };
    auto readDetach = [&](V_File& f) { return detachBlock.ReadFromFile(f); };
    auto readResource = [&](V_File& f) { return resourceBlock.ReadFromFile(f); };
    auto readDecal = [&](V_File& f) { return decalRecord.ReadFromFile(f); };
    auto readModel = [&](V_File& f) { return modelRecord.ReadFromFile(f); };
    auto readMesh = [&](V_File& f) { return meshRecord.ReadFromFile(f); };
    // Version 0 is not treated alike everywhere: enable and resource blocks take it, colour and
    // detach blocks do not. A resource record carries two versions, the key frame's at byte 0 and
    // the block's at byte 4, so each is patched separately. The last case drops just the final
    // byte of the 39-byte colour block.
    const Case cases[] = {
        {"colour block 0", WithU32(color, 0, 0), readColor, false},
        {"colour block 2", WithU32(color, 0, 2), readColor, false},
        {"enable block 0", WithU32(enable, 0, 0), readEnable, true},
        {"enable block 2", WithU32(enable, 0, 2), readEnable, false},
        {"detach block 0", WithU32(detach, 0, 0), readDetach, false},
        {"resource block 0", WithU32(material, 4, 0), readResource, true},
        {"resource block 2", WithU32(material, 4, 2), readResource, false},
        {"material key frame 0", WithU32(material, 0, 0), readResource, false},
        {"decal 2", WithU32(decal, 0, 2), readDecal, false},
        {"model 2", WithU32(model, 0, 2), readModel, false},
        {"mesh 3", WithU32(mesh, 0, 3), readMesh, false},
        {"mesh 0", WithU32(mesh, 0, 0), readMesh, false},
        {"short colour block", ModelTest::Prefix(color, 38), readColor, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModelTest::ReadAll(c.bytes, c.read), c.accepted) << c.what;
}

TEST(V_KeyFrameData, MeshVersionOneIsFiftyBytesWithoutDetach)
{
    V_MeshKeyFrameData first;
    first.m_EnableChanged = 1;
    first.m_ColorData = Colors(4.0f, 0x55);
    // The detach fields are the last six of the 56 bytes, so cutting at 50 and writing version 1
    // at the front yields an older record.
    std::vector<uint8_t> bytes = WithU32(ModelTest::Prefix(Bytes(first), 50), 0, 1);
    V_MeshKeyFrameData second;
    second.m_DetachChanged = 1;
    second.m_Detach.m_Detached = 1;
    const std::vector<uint8_t> next = Bytes(second);
    // A current record follows directly. If the version 1 read consumed 56 bytes instead of 50,
    // this one would be entered six bytes late and its version would not match.
    bytes.insert(bytes.end(), next.begin(), next.end());

    V_MeshKeyFrameData readFirst;
    V_MeshKeyFrameData readSecond;
    // Set by hand so that the check below does not depend on what the constructor leaves in a
    // field the older record lacks.
    readFirst.m_DetachChanged = 0;
    ASSERT_TRUE(ModelTest::ReadAll(
        bytes, [&](V_File& f) { return readFirst.ReadFromFile(f) && readSecond.ReadFromFile(f); }));
    EXPECT_EQ(readFirst.m_EnableChanged, 1);
    EXPECT_EQ(readFirst.m_DetachChanged, 0);
    EXPECT_EQ(readFirst.m_Detach.m_Detached, 0);
    EXPECT_EQ(readFirst.m_ColorData.m_Scalar, 4.0f);
    EXPECT_EQ(readSecond.m_Detach.m_Detached, 1);
}

TEST(V_KeyFrameData, TextureBlockTakesShortAndLongStageLists)
{
    // Builds a texture record with any number of stages. The stages are stored as three separate
    // arrays, first all used flags, then all indices, then all recursive flags, so a reader has to
    // know the count to find the later two. Stage i gets index 100 + i, and odd stages are
    // recursive.
    auto record = [](uint32_t count)
    {
        LittleEndianBuffer bytes;
        bytes.AppendU32(1);
        bytes.AppendU32(1);
        bytes.AppendU32(count);
        for (uint32_t i = 0; i < count; ++i)
            bytes.AppendU8(1);
        for (uint32_t i = 0; i < count; ++i)
            bytes.AppendU32(100 + i);
        for (uint32_t i = 0; i < count; ++i)
            bytes.AppendU8(static_cast<uint8_t>(i % 2));
        return bytes.TakeBytes();
    };
    V_SetTextureDataBlock block;
    ASSERT_TRUE(ModelTest::ReadAll(record(3), [&](V_File& f) { return block.ReadFromFile(f); }));
    EXPECT_TRUE(block.IsStageUsed(2));
    EXPECT_EQ(block.GetResourceIndex(2), 102u);
    // Stages beyond the three in the file read as unused, with V_MAX_ULONG as their index.
    EXPECT_FALSE(block.IsStageUsed(3));
    EXPECT_EQ(block.GetResourceIndex(3), V_MAX_ULONG);
    EXPECT_FALSE(block.IsRecursive(15));

    // Twenty stages are more than the block keeps. The surplus entries of each array must still be
    // skipped, or index 15 would not come out as 115.
    ASSERT_TRUE(ModelTest::ReadAll(record(20), [&](V_File& f) { return block.ReadFromFile(f); }));
    EXPECT_TRUE(block.IsStageUsed(15));
    EXPECT_EQ(block.GetResourceIndex(15), 115u);
    EXPECT_TRUE(block.IsRecursive(15));

    // The block still has its stages from the previous read, so a list of zero entries has to
    // clear them.
    ASSERT_TRUE(ModelTest::ReadAll(record(0), [&](V_File& f) { return block.ReadFromFile(f); }));
    EXPECT_FALSE(block.IsStageUsed(2));

    // The count sits at bytes 8 to 11. Turning 01 00 00 00 into FF FF FF 00 claims 16777215 stages
    // in a record that holds one, and the read has to fail.
    std::vector<uint8_t> huge = record(1);
    huge[8] = 0xFF;
    huge[9] = 0xFF;
    huge[10] = 0xFF;
    EXPECT_FALSE(ModelTest::ReadSome(huge, [&](V_File& f) { return block.ReadFromFile(f); }));
}

TEST(V_KeyFrameData, LerpAndChangeFlags)
{
    V_ColorDataBlock first = Colors(1.0f, 0xFF000000);
    V_ColorDataBlock second = Colors(3.0f, 0xFFFFFFFF);
    second.m_ScalarSwitch = 1;
    V_ColorDataBlock out;
    // A factor above 1 treats the parts differently. The scalar runs on past the second block, 1 +
    // (3 - 1) * 1.5 = 4, while the colour stops at the second block's value. Switches are not
    // blended but match the first block.
    V_ColorDataBlock::Lerp(first, second, 1.5f, out);
    EXPECT_EQ(out.m_Colors[0], second.m_Colors[0]);
    EXPECT_FLOAT_EQ(out.m_Scalar, 4.0f);
    EXPECT_EQ(out.m_ScalarSwitch, first.m_ScalarSwitch);

    V_EffectDataBlock a;
    V_EffectDataBlock b;
    a.m_Scalar = 0.0f;
    b.m_Scalar = 2.0f;
    V_EffectDataBlock blended;
    V_EffectDataBlock::Lerp(a, b, 0.25f, blended);
    EXPECT_FLOAT_EQ(blended.m_Scalar, 0.5f);

    V_MeshKeyFrameData source;
    source.m_DataChanged = 1;
    source.m_ColorData.m_AlphaSwitch3 = 1;
    source.m_Enable.m_Enabled = 1;
    V_MeshKeyFrameData target;
    target.m_ColorData.m_Scalar = 9.0f;
    EXPECT_TRUE(target.HasNoChanges());
    // Copies which things change, not what they change to: the data flag and the colour switches
    // arrive in the target, but its enabled state and its scalar of 9 stay.
    V_MeshKeyFrameData::CopyChangeFlags(source, target);
    EXPECT_FALSE(target.HasNoChanges());
    EXPECT_EQ(target.m_ColorData.m_AlphaSwitch3, 1);
    EXPECT_EQ(target.m_Enable.m_Enabled, 0);
    EXPECT_EQ(target.m_ColorData.m_Scalar, 9.0f);

    V_DecalKeyFrameData decal;
    EXPECT_TRUE(decal.HasNoChanges());
    V_ClothKeyFrameData cloth;
    // One raised flag is enough for the record to count as changed, even with its colour data
    // untouched.
    cloth.m_DataChanged = 1;
    EXPECT_FALSE(cloth.HasNoChanges());
}
