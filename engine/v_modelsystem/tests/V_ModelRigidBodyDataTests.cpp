/*
 * Checks how a rigid-body entry of a model file is written, read, retyped and copied. Entry builds
 * a filled entry, EntryRecord turns it into bytes and ReadEntry goes the other way, on whole
 * records as well as damaged ones. Two entries count as equal when their written bytes are the
 * same, which also covers fields without a getter check. No rigid-body manager is started, since
 * each entry owns its shape itself.
 */
#include "RecordFile.h"
#include "ScriptedMessageBoxes.h"
#include "V_RigidBody/V_RigidBox.h"
#include "V_RigidBody/V_RigidCapsule.h"
#include "V_RigidBody/V_RigidCylinder.h"
#include "V_RigidBody/V_RigidSphere.h"
#include "V_Standard/files/V_LittleEndian.h"
#include "V_Standard/geometry/V_BBox.h"
#include "v_modelsystem/data/V_ModelRigidBodyData.h"

#include <gtest/gtest.h>
#include <bit>
#include <vector>

namespace
{
std::vector<uint8_t> EntryRecord(const V_ModelRigidBodyData& entry)
{
    return VorneTest::Record([&](V_File& file) { return entry.Write(file); });
}

bool ReadEntry(const std::vector<uint8_t>& bytes, V_ModelRigidBodyData& entry)
{
    return VorneTest::ReadRecord(bytes, [&](V_File& file) { return entry.Read(file); });
}

// An entry of the kind, named, placed on joint 3, with a shape that differs from the kind's default.
V_ModelRigidBodyData Entry(int32_t type)
{
    V_ModelRigidBodyData entry;
    entry.SetName(u"forearm");
    entry.SetPosition(V_Vector(1.0f, 2.0f, 3.0f, 0.5f));
    entry.SetRotation(V_Quat(0.0f, 0.0f, 1.0f, 0.25f));
    entry.SetParentLink(V_MODEL_RIGID_BODY_PARENT_JOINT, 3);
    entry.SetType(type);
    // Type -1 has no shape, so there is nothing to scale. For the other kinds the scale goes from
    // the default 1 to 2, so a shape that was lost and rebuilt would show.
    if (V_RigidBody* body = entry.GetRigidBody())
        body->SetScale(2.0f);
    return entry;
}

// Header of an entry named "forearm" (string record of 5 bytes and 8 characters with the end): 4 + 4 + 21 + 16 +
// 16 + 4 + 4.
constexpr size_t kHeaderSize = 69;
} // namespace

TEST(V_ModelRigidBodyData, EntriesRoundTripByteExact)
{
    struct Case
    {
        int32_t type;
        size_t shapeSize;
    };
    // Without a shape the record is the 69-byte header alone; a sphere brings it to 69 + 41 = 110
    // bytes, the other kinds to 69 + 69 = 138.
    for (const Case c : {Case{-1, 0}, Case{0, 41}, Case{1, 69}, Case{3, 69}, Case{4, 69}})
    {
        SCOPED_TRACE(c.type);
        const V_ModelRigidBodyData entry = Entry(c.type);
        const std::vector<uint8_t> bytes = EntryRecord(entry);
        ASSERT_EQ(bytes.size(), kHeaderSize + c.shapeSize);
        EXPECT_EQ(std::bit_cast<float>(V_ReadU32(bytes.data())), 1.0f);
        EXPECT_EQ(static_cast<int32_t>(V_ReadU32(bytes.data() + 4)), c.type);

        V_ModelRigidBodyData read;
        ASSERT_TRUE(ReadEntry(bytes, read));
        EXPECT_EQ(read.GetType(), c.type);
        EXPECT_EQ(read.GetRigidBody() != nullptr, c.type != -1);
        EXPECT_EQ(read.GetParentLinkIndex(), 3);
        // Writing the entry again covers what no getter above looks at: name, position with its
        // fourth component, rotation and the scale of the shape.
        EXPECT_EQ(EntryRecord(read), bytes);
    }
}

TEST(V_ModelRigidBodyData, BrokenRecordsAreRefused)
{
    const std::vector<uint8_t> bytes = EntryRecord(Entry(V_RIGID_BODY_TYPE_CAPSULE));
    V_ModelRigidBodyData read;
    // A capsule record has 138 bytes, so lengths 0 to 137 are tried; the full length is left out
    // because that record is valid.
    for (size_t length = 0; length < bytes.size(); ++length)
        EXPECT_FALSE(ReadEntry(std::vector<uint8_t>(bytes.begin(), bytes.begin() + length), read)) << length;
    // One version above 1.0 and one below, so the reader must ask for exactly 1.0 and not for a
    // minimum or a maximum.
    for (const float version : {1.1f, 0.9f})
    {
        std::vector<uint8_t> wrong = bytes;
        V_WriteU32(wrong.data(), std::bit_cast<uint32_t>(version));
        EXPECT_FALSE(ReadEntry(wrong, read)) << version;
    }
    // The plane and kinds beyond the table are not model shapes; no report, only a refusal.
    for (const int32_t type : {2, 5, -2})
    {
        std::vector<uint8_t> wrong = bytes;
        V_WriteU32(wrong.data() + 4, static_cast<uint32_t>(type));
        EXPECT_FALSE(ReadEntry(wrong, read)) << type;
    }
    // The shape record must be of the entry's kind.
    std::vector<uint8_t> otherKind = bytes;
    // The shape stored here is a capsule's. A cylinder's takes 69 bytes too, so the length gives
    // nothing away and the kind inside the shape record has to be compared.
    V_WriteU32(otherKind.data() + 4, V_RIGID_BODY_TYPE_CYLINDER);
    EXPECT_TRUE(ReadEntry(otherKind, read) == false);
}

TEST(V_ModelRigidBodyData, SetTypeGivesAFreshDefaultShape)
{
    V_ModelRigidBodyData entry = Entry(V_RIGID_BODY_TYPE_SPHERE);
    const V_RigidBody* before = entry.GetRigidBody();
    ASSERT_NE(before, nullptr);
    // Setting the type it already has still replaces the shape: the scale of 2 from Entry is gone.
    entry.SetType(V_RIGID_BODY_TYPE_SPHERE);
    const auto* sphere = static_cast<const V_RigidSphere*>(entry.GetRigidBody());
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->m_Radius, 1.0f);
    EXPECT_EQ(sphere->m_Scale, 1.0f);
    EXPECT_EQ(sphere->m_IsCreated, 1);

    entry.SetType(-1);
    EXPECT_EQ(entry.GetRigidBody(), nullptr);
}

TEST(V_ModelRigidBodyData, UnsupportedTypeIsReportedAndKeepsNoShape)
{
    V_ModelRigidBodyData entry = Entry(V_RIGID_BODY_TYPE_BOX);
    VorneTest::ExpectAssertion(u"Unsupported rigid body type");
    entry.SetType(V_RIGID_BODY_TYPE_PLANE);
    // The refused type does not leave the old box behind either.
    EXPECT_EQ(entry.GetType(), -1);
    EXPECT_EQ(entry.GetRigidBody(), nullptr);
    // Nothing is left that could not be written.
    const std::vector<uint8_t> bytes = EntryRecord(entry);
    EXPECT_EQ(bytes.size(), kHeaderSize);
}

TEST(V_ModelRigidBodyData, CopiesOwnTheirShape)
{
    const V_ModelRigidBodyData none = Entry(-1);
    V_ModelRigidBodyData copyOfNone(none);
    EXPECT_EQ(copyOfNone.GetRigidBody(), nullptr);
    EXPECT_EQ(EntryRecord(copyOfNone), EntryRecord(none));

    const V_ModelRigidBodyData capsule = Entry(V_RIGID_BODY_TYPE_CAPSULE);
    V_ModelRigidBodyData copy;
    copy = capsule;
    ASSERT_NE(copy.GetRigidBody(), nullptr);
    EXPECT_NE(copy.GetRigidBody(), capsule.GetRigidBody());
    EXPECT_EQ(EntryRecord(copy), EntryRecord(capsule));
    const V_ModelRigidBodyData& same = copy;
    // An assignment that freed its own shape before copying would read the freed source here.
    copy = same;
    EXPECT_EQ(EntryRecord(copy), EntryRecord(capsule));

    copy.Clear();
    EXPECT_EQ(copy.GetType(), -1);
    EXPECT_EQ(copy.GetRigidBody(), nullptr);
    EXPECT_EQ(copy.GetParentLinkType(), -1);
    // Starts away from the default, so the comparison holds only if GetRotation writes the cleared
    // value.
    V_Quat rotation(0.0f, 0.0f, 1.0f, 1.0f);
    copy.GetRotation(rotation);
    EXPECT_EQ(rotation, V_Quat());
}
