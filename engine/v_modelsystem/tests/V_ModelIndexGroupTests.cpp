/*
 * Checks the index list behind V_ModelIndexGroup: its edits, its copies, its 64 flag bits and its
 * file records, including those of the two derived groups that add a version number of their own
 * before or after the shared record. AppendGroup builds the expected bytes of a record by hand, so
 * what Write produces is compared with an independent source. The derived groups go through write,
 * read and write again, and must give the same bytes both times. The reader tests then feed
 * hand-built bytes in older, current and unknown framings, where a refused read ends the case.
 */
#include "ModelTestFiles.h"
#include "RecordFile.h"
#include "sampledata/common/LittleEndianBuffer.h"
#include "v_modelsystem/data/V_ModelIndexGroup.h"

#include <gtest/gtest.h>
#include <bit>
#include <vector>

namespace
{
// An empty group gives a null pointer and a count of 0, so both ends of the range are null and the
// result is an empty vector.
std::vector<uint32_t> Indices(const V_ModelIndexGroup& group)
{
    return std::vector<uint32_t>(group.GetIndices(), group.GetIndices() + group.GetIndexCount());
}

V_ModelIndexGroup Group(const std::vector<uint32_t>& indices)
{
    V_ModelIndexGroup group;
    for (uint32_t index : indices)
        group.AddIndex(index);
    return group;
}

// The index-group record of the given version, with a name and flags from 1.1 on.
void AppendGroup(LittleEndianBuffer& out, float version, const std::vector<uint32_t>& indices)
{
    out.AppendF32(version);
    out.AppendU32(static_cast<uint32_t>(indices.size()));
    for (uint32_t index : indices)
        out.AppendU32(index);
    // 1.1 has no exact float, so it is given by its bit pattern, the same one the callers pass in;
    // the comparison then holds exactly. A 1.0 record ends after the indices.
    if (version >= std::bit_cast<float>(0x3F8CCCCDu))
    {
        out.AppendString(u"spine");
        // Bits 63 and 0 are set together, so flags cut to 32 bits on the way would not compare
        // equal.
        out.AppendU64(0x8000000000000001ull);
    }
}
} // namespace

TEST(V_ModelIndexGroup, EditsKeepTheArrayExactlyAsLongAsTheCount)
{
    struct Case
    {
        const char* what;
        std::vector<uint32_t> before;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*edit)(V_ModelIndexGroup&);
        std::vector<uint32_t> after;
    };
    // The value comes first and the position second: InsertIndex(9, 2) on {4, 5, 6} puts 9 at
    // position 2 and moves 6 up, and SetIndex(8, 1) on {4, 5} gives {4, 8}. Position 7 in a list
    // of one appends instead of leaving a gap, and removing from an empty list does nothing.
    const Case cases[] = {
        {"insert in the middle", {4, 5, 6}, [](V_ModelIndexGroup& g) { g.InsertIndex(9, 2); }, {4, 5, 9, 6}},
        {"insert at the front", {4, 5, 6}, [](V_ModelIndexGroup& g) { g.InsertIndex(9, 0); }, {9, 4, 5, 6}},
        {"insert at the end", {4, 5, 6}, [](V_ModelIndexGroup& g) { g.InsertIndex(9, 3); }, {4, 5, 6, 9}},
        {"insert past the end appends", {4}, [](V_ModelIndexGroup& g) { g.InsertIndex(9, 7); }, {4, 9}},
        {"remove the middle", {4, 5, 6}, [](V_ModelIndexGroup& g) { g.RemoveIndex(1); }, {4, 6}},
        {"remove the only", {4}, [](V_ModelIndexGroup& g) { g.RemoveIndex(0); }, {}},
        {"remove from empty", {}, [](V_ModelIndexGroup& g) { g.RemoveIndex(0); }, {}},
        {"swap", {4, 5, 6}, [](V_ModelIndexGroup& g) { g.SwapIndices(0, 2); }, {6, 5, 4}},
        {"set", {4, 5}, [](V_ModelIndexGroup& g) { g.SetIndex(8, 1); }, {4, 8}},
    };
    for (const Case& c : cases)
    {
        V_ModelIndexGroup group = Group(c.before);
        c.edit(group);
        EXPECT_EQ(Indices(group), c.after) << c.what;
        // The pointer is null exactly when no index is left, so removing the only index must leave
        // null and not an empty array.
        EXPECT_EQ(group.GetIndices() == nullptr, c.after.empty()) << c.what;
    }
}

TEST(V_ModelIndexGroup, FlagsAndCopies)
{
    V_ModelIndexGroup group = Group({1, 2});
    // Asking for no flags succeeds even when none are set. Otherwise all the asked bits must be
    // present: with bits 63 and 4 set, asking for bit 63 succeeds, but asking for bits 63, 4 and 0
    // fails.
    EXPECT_TRUE(group.HasFlags(0));
    group.SetFlags(0x8000000000000010ull, true);
    EXPECT_TRUE(group.HasFlags(0x8000000000000000ull));
    EXPECT_FALSE(group.HasFlags(0x8000000000000011ull));
    group.SetFlags(0x10, false);
    EXPECT_FALSE(group.HasFlags(0x10));
    group.SetName(u"arm");
    V_ModelIndexGroup copy(group);
    // The original becomes {7, 2} after the copy was made; the copy still reads {1, 2}, so the two
    // do not share an array.
    group.SetIndex(7, 0);
    EXPECT_EQ(Indices(copy), (std::vector<uint32_t>{1, 2}));
    V_String32 name;
    copy.GetName(name);
    EXPECT_TRUE(name.IsEqual(V_String32(u"arm")));
    EXPECT_TRUE(copy.HasFlags(0x8000000000000000ull));
    EXPECT_EQ(V_ModelIndexGroup::GetFlagCount(), 64u);
}

TEST(V_ModelIndexGroup, RecordsRoundTripByteExact)
{
    V_ModelIndexGroup group = Group({3, 1, 4});
    group.SetName(u"spine");
    group.SetFlags(0x8000000000000001ull, true);
    LittleEndianBuffer expected;
    AppendGroup(expected, std::bit_cast<float>(0x3F8CCCCDu), {3, 1, 4});
    EXPECT_EQ(VorneTest::Record([&](V_File& f) { return group.Write(f); }), expected.GetBytes());

    // Assigning through the base reference fills only the shared part and leaves what the derived
    // type adds as it was constructed.
    V_JointGroup joint;
    static_cast<V_ModelIndexGroup&>(joint) = group;
    const std::vector<uint8_t> jointBytes = VorneTest::Record([&](V_File& f) { return joint.Write(f); });
    V_JointGroup jointRead;
    ASSERT_TRUE(ModelTest::ReadAll(jointBytes, [&](V_File& f) { return jointRead.Read(f); }));
    EXPECT_EQ(VorneTest::Record([&](V_File& f) { return jointRead.Write(f); }), jointBytes);

    V_ModelRigidBodyGroup bodies;
    static_cast<V_ModelIndexGroup&>(bodies) = group;
    const std::vector<uint8_t> bodyBytes = VorneTest::Record([&](V_File& f) { return bodies.Write(f); });
    V_ModelRigidBodyGroup bodiesRead;
    ASSERT_TRUE(ModelTest::ReadAll(bodyBytes, [&](V_File& f) { return bodiesRead.Read(f); }));
    EXPECT_EQ(VorneTest::Record([&](V_File& f) { return bodiesRead.Write(f); }), bodyBytes);
}

TEST(V_ModelIndexGroup, ReadersTakeTheOlderFramingsAndRefuseOthers)
{
    struct Case
    {
        const char* what;
        float prefix;       // joint-group prefix, 0 for none
        float version;      // index-group version
        float suffix;       // rigid-body suffix, 0 for a joint group
        bool accepted;
        bool hasName;
    };
    const float v11 = std::bit_cast<float>(0x3F8CCCCDu);
    // A joint group starts either with 2.0 or directly with the version of the index record, so
    // the first float decides: 1.0 and 1.1 begin the record, 1.5 is refused. A rigid-body group
    // carries its 1.0 after the complete record instead.
    const Case cases[] = {
        {"joint group with prefix", 2.0f, v11, 0.0f, true, true},
        {"joint group without prefix (older file)", 0.0f, v11, 0.0f, true, true},
        {"joint group 1.0 without prefix", 0.0f, 1.0f, 0.0f, true, false},
        {"joint group prefix 1.5", 1.5f, v11, 0.0f, false, false},
        {"joint group record 1.2", 2.0f, 1.2f, 0.0f, false, false},
        {"rigid-body group", 0.0f, v11, 1.0f, true, true},
        {"rigid-body group 1.0", 0.0f, 1.0f, 1.0f, true, false},
        {"rigid-body group suffix 1.5", 0.0f, v11, 1.5f, false, true},
    };
    for (const Case& c : cases)
    {
        LittleEndianBuffer bytes;
        if (c.prefix != 0.0f)
            bytes.AppendF32(c.prefix);
        AppendGroup(bytes, c.version, {5, 6});
        if (c.suffix != 0.0f)
            bytes.AppendF32(c.suffix);
        V_JointGroup joint;
        V_ModelRigidBodyGroup bodies;
        // Casting one branch to the base gives both branches a common type, so the reference binds
        // to the group that is read and not to a copy.
        V_ModelIndexGroup& group = c.suffix != 0.0f ? static_cast<V_ModelIndexGroup&>(bodies) : joint;
        const bool read = ModelTest::ReadAll(bytes.GetBytes(), [&](V_File& f)
                                             { return c.suffix != 0.0f ? bodies.Read(f) : joint.Read(f); });
        EXPECT_EQ(read, c.accepted) << c.what;
        // What a refused read leaves in the group is not checked, so hasName has no effect for
        // those rows.
        if (!c.accepted)
            continue;
        EXPECT_EQ(Indices(group), (std::vector<uint32_t>{5, 6})) << c.what;
        V_String32 name;
        group.GetName(name);
        // A 1.0 record brings neither name nor flags, so both keep their defaults, and hasName
        // decides this check and the next.
        EXPECT_EQ(name.IsEmpty(), !c.hasName) << c.what;
        EXPECT_EQ(group.HasFlags(0x8000000000000001ull), c.hasName) << c.what;
    }
}

TEST(V_ModelIndexGroup, CountsBeyondTheFileAreRefused)
{
    LittleEndianBuffer bytes;
    bytes.AppendF32(1.0f);
    // 0x40000000 indices of 4 bytes need 2^32 bytes, which is 0 in 32-bit arithmetic, while only
    // one index follows in the data. The read fails and the count stays 0.
    bytes.AppendU32(0x40000000u);
    bytes.AppendU32(1);
    V_ModelIndexGroup group;
    EXPECT_FALSE(ModelTest::ReadSome(bytes.GetBytes(), [&](V_File& f) { return group.Read(f); }));
    EXPECT_EQ(group.GetIndexCount(), 0u);
}
