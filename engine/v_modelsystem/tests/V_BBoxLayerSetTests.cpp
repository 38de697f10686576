/*
 * Exercises a set of box layers through its recorded bytes and through its editing calls. Most
 * checks start from the same three-layer set, so the expected numbers below all trace back to the
 * half widths 1.0, 2.0 and 3.0 given there. Recording goes through WriteToFile, reading through
 * ReadFromFile, and damaged input is made by patching or cutting a good recording.
 */
#include "ModelTestFiles.h"
#include "RecordFile.h"
#include "sampledata/common/LittleEndianBuffer.h"
#include "v_modelsystem/data/V_BBoxLayerSet.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
V_LayerBox Box(float halfX, int32_t joint)
{
    // A negative joint leaves the parent link as the box's constructor set it; zero is a valid
    // joint and sets the link.
    V_LayerBox box;
    box.m_Box.Set(V_Vector(1.0f, 2.0f, 3.0f), V_Vector(halfX, 1.0f, 1.0f));
    if (joint >= 0)
    {
        box.SetParentLink(1, joint);
        box.SetFollowJointRotation(true);
    }
    return box;
}

// Layer 0: two boxes; layer 1: empty; layer 2: one box on joint 4.
V_BBoxLayerSet ThreeLayers()
{
    V_BBoxLayerSet set;
    set.Init(3);
    set.AddBox(0, Box(1.0f, -1));
    set.AddBox(0, Box(2.0f, -1));
    set.AddBox(2, Box(3.0f, 4));
    return set;
}

std::vector<uint8_t> Bytes(const V_BBoxLayerSet& set)
{
    return VorneTest::Record([&](V_File& f) { return set.WriteToFile(f); });
}
} // namespace

TEST(V_BBoxLayerSet, SetRoundTripsByteExactAndEmptySetIsEightBytes)
{
    const V_BBoxLayerSet set = ThreeLayers();
    const std::vector<uint8_t> bytes = Bytes(set);
    // Version and layer count take 8 bytes, the three box counts 12, and three boxes of 61 bytes
    // 183, which makes 203.
    EXPECT_EQ(bytes.size(), 8u + 3 * 4 + 3 * 61);
    V_BBoxLayerSet read;
    ASSERT_TRUE(ModelTest::ReadAll(bytes, [&](V_File& f) { return read.ReadFromFile(f); }));
    // Recording the set again and comparing bytes covers every field that is written, without
    // comparing members one by one.
    EXPECT_EQ(Bytes(read), bytes);
    EXPECT_EQ(read.GetBox(2, 0).m_ParentLinkIndex, 4);
    EXPECT_EQ(read.GetBox(2, 0).m_FollowJointRotation, 1);

    V_BBoxLayerSet empty;
    EXPECT_EQ(Bytes(empty).size(), 8u);
    // The target still holds three layers here, so reading an empty set has to replace the old
    // content rather than add to it.
    ASSERT_TRUE(ModelTest::ReadAll(Bytes(empty), [&](V_File& f) { return read.ReadFromFile(f); }));
    EXPECT_EQ(read.GetLayerCount(), 0u);
}

TEST(V_BBoxLayerSet, WrongVersionsAndShortRecordsAreRefused)
{
    const std::vector<uint8_t> bytes = Bytes(ThreeLayers());
    struct Case
    {
        const char* what;
        size_t offset;
        uint32_t value;
    };
    // The box counts of all three layers stand before the first box, so its version begins at byte
    // 20.
    const size_t firstBox = 8 + 12;
    const Case cases[] = {
        {"set version 99", 0, 99}, {"set version 101", 0, 101}, {"box version 100", firstBox, 100},
        {"box version 102", firstBox, 102}, {"box count beyond the file", 8, 1000}, {"layer count beyond", 4, 100000},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> patched = bytes;
        // Lowest byte first: 1000 becomes E8 03 00 00.
        for (int i = 0; i < 4; ++i)
            patched[c.offset + i] = static_cast<uint8_t>(c.value >> (8 * i));
        V_BBoxLayerSet set;
        EXPECT_FALSE(ModelTest::ReadSome(patched, [&](V_File& f) { return set.ReadFromFile(f); })) << c.what;
        // Whatever was kept stays consistent: every counted box can be reached.
        for (uint32_t layer = 0; layer < set.GetLayerCount(); ++layer)
            for (uint32_t box = 0; box < set.GetBoxCount(layer); ++box)
                (void)set.GetBox(layer, box).m_ParentLinkType;
    }
    // Lengths run 0, 7, 14 up to 196; the full 203 bytes are 29 steps of 7 and stay outside the
    // loop.
    for (size_t size = 0; size < bytes.size(); size += 7)
    {
        V_BBoxLayerSet set;
        EXPECT_FALSE(ModelTest::ReadSome(ModelTest::Prefix(bytes, size), [&](V_File& f) { return set.ReadFromFile(f); }))
            << size;
    }
}

TEST(V_BBoxLayerSet, EditingLayersAndBoxes)
{
    V_BBoxLayerSet set = ThreeLayers();
    set.RemoveBox(2, 0);
    EXPECT_EQ(set.GetBoxCount(2), 0u);
    set.AddBox(2, Box(5.0f, -1));
    EXPECT_EQ(set.GetBox(2, 0).m_Box.m_HalfDims.x, 5.0f);

    // Layer 0 goes from 1.0, 2.0 to 2.0, 1.0; removing the first box then moves 1.0 down to index
    // 0.
    set.SwapBoxes(0, 0, 1);
    EXPECT_EQ(set.GetBox(0, 0).m_Box.m_HalfDims.x, 2.0f);
    set.RemoveBox(0, 0);
    EXPECT_EQ(set.GetBoxCount(0), 1u);
    EXPECT_EQ(set.GetBox(0, 0).m_Box.m_HalfDims.x, 1.0f);

    V_BBoxLayerSet copy(set);
    set.SetLayerCount(2);
    EXPECT_EQ(set.GetLayerCount(), 2u);
    EXPECT_EQ(set.GetBoxCount(0), 1u);
    EXPECT_EQ(set.GetBoxCount(1), 0u);
    // Growing back to three layers must not bring back the dropped box, while the copy taken
    // earlier keeps its own.
    set.SetLayerCount(3);
    EXPECT_EQ(set.GetBoxCount(2), 0u);
    EXPECT_EQ(copy.GetBoxCount(2), 1u);

    V_LayerBox out;
    copy.CopyBox(2, 0, out);
    EXPECT_EQ(out.m_Box.m_HalfDims.x, 5.0f);
    copy.SetBox(2, 0, Box(6.0f, 2));
    EXPECT_EQ(copy.GetBox(2, 0).m_ParentLinkIndex, 2);
    copy.SetLayerCount(0);
    EXPECT_EQ(copy.GetLayerCount(), 0u);
}
