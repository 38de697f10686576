/*
 * Pins down the bit layout of 32-bit identifiers and how an object moves through setting,
 * validating, renewing and invalidating its identifier. The first tests work on bare integers; the
 * later ones drive the same bits through an object, so a changed layout shows up in both. Refused
 * operations are scripted: the expected assertion text is registered just before the call that
 * raises it. The last test fixes the byte layout of the saved transform, reads it back, and checks
 * that short or wrongly versioned input fails.
 */
#include "MathTestHelpers.h"
#include "ScriptedMessageBoxes.h"
#include "V_Standard/containers/V_ID.h"
#include "V_Standard/files/V_LittleEndian.h"
#include "V_Standard/geometry/V_BaseObject.h"

#include <gtest/gtest.h>

#include <bit>

using VorneTest::ExpectAssertion;

TEST(V_ID, FieldsLandInTheirBits)
{
    // The index fills bits 0 to 15, the count 16 to 19, the invalid flag is bit 20 and the type
    // starts at bit 21. So type 3 gives 0x00600000, the flag adds 0x00100000 and index 5 completes
    // 0x00700005.
    EXPECT_EQ(V_ID::Make(5, 3), 0x00700005u);
    EXPECT_EQ(V_ID::IncrementCount(0x00700005u), 0x00610005u);
    EXPECT_EQ(V_ID::Make(V_ID_MAX_INDEX, V_ID_MAX_TYPE), 0x0FF0FFFFu);

    struct Case
    {
        uint32_t id, count;
    };
    // The count runs 0 to 14 and wraps; the flag is cleared every time.
    for (const Case& c : {Case{V_ID::SetCount(13, 0x00700005u), 14}, Case{V_ID::SetCount(14, 0x00700005u), 0},
                          Case{V_ID::SetCount(0, 0x00700005u), 1}})
    {
        const uint32_t next = V_ID::IncrementCount(c.id);
        EXPECT_EQ(V_ID::GetCount(next), c.count);
        EXPECT_FALSE(V_ID::IsInvalid(next));
        EXPECT_EQ(V_ID::GetIndex(next), 5u);
        EXPECT_EQ(V_ID::GetType(next), 3u);
    }

    // SetIndex takes the identifier first, while SetType and SetCount take it last.
    EXPECT_EQ(V_ID::SetIndex(0x00700005u, 0x1234), 0x00701234u);
    EXPECT_EQ(V_ID::SetType(127, 0x00700005u), 0x0FF00005u);
    // Only bit 20 changes; the count of 1 survives.
    EXPECT_EQ(V_ID::SetInvalid(0x00610005u), 0x00710005u);
    EXPECT_TRUE(V_ID::IsInvalid(V_ID_NONE));
}

TEST(V_ID, OutOfRangeFieldsAreRefused)
{
    ExpectAssertion(u"index <= V_ID_MAX_INDEX");
    // 0x10000 is the first index that needs a seventeenth bit, as 128 is the first type that needs
    // an eighth. Both yield V_ID_NONE instead of spilling into a neighbouring field.
    EXPECT_EQ(V_ID::Make(0x10000, 0), V_ID_NONE);
    ExpectAssertion(u"type <= V_ID_MAX_TYPE");
    EXPECT_EQ(V_ID::Make(1, 128), V_ID_NONE);
    ExpectAssertion(u"count < V_ID_MAX_COUNT");
    V_ID::IncrementCount(V_ID::SetCount(15, 0));
}

TEST(V_BaseObject, IdentifierLifecycle)
{
    V_BaseObject object;
    EXPECT_EQ(object.GetRawID(), V_ID_NONE);
    ExpectAssertion(u"!( V_ID::IsInvalid( m_ID ) )");
    // GetID asserts on an invalid identifier but still returns it; GetRawID reads it without the
    // check.
    EXPECT_EQ(object.GetID(), V_ID_NONE);

    object.SetID(5, 3);
    EXPECT_TRUE(object.IsIDInvalid());
    object.ValidateID();
    // Validation clears the flag and raises the count from 0 to 1.
    EXPECT_EQ(object.GetID(), 0x00610005u);
    object.RenewID();
    EXPECT_EQ(object.GetID(), 0x00620005u);
    EXPECT_EQ(object.GetIDType(), 3u);

    // Validating a valid identifier is refused: references to it stay good.
    ExpectAssertion(u"V_ID::IsInvalid( m_ID )");
    object.ValidateID();
    EXPECT_EQ(object.GetID(), 0x00620005u);

    object.SetPosition(V_Vector(1, 2, 3));
    object.SetScale(V_Vector(2, 2, 2));
    object.SetRotation(V_Quat(0, 0, 1, 1.0f));
    object.InvalidateID();
    // Invalidation keeps the count at 2, so validating the slot again moves on to 3 and differs
    // from the earlier identifiers. The transform goes back to its defaults.
    EXPECT_EQ(object.GetRawID(), 0x00720005u);
    EXPECT_TRUE(object.GetPosition().IsZero());
    EXPECT_EQ(object.GetRotation(), V_Quat());
    EXPECT_EQ(object.GetScale(), V_Vector(1, 1, 1));
    EXPECT_EQ(object.GetSecondScale(), V_Vector(1, 1, 1));

    // An invalid identifier is neither renewed nor invalidated again.
    ExpectAssertion(u"!V_ID::IsInvalid( m_ID )");
    object.RenewID();
    ExpectAssertion(u"!V_ID::IsInvalid( m_ID )");
    object.InvalidateID();
    EXPECT_EQ(object.GetRawID(), 0x00720005u);

    object.ValidateID(); // the slot is reused
    EXPECT_EQ(object.GetID(), 0x00630005u);
}

TEST(V_BaseObject, TransformRecordIs68BytesAndRoundTrips)
{
    V_BaseObject object;
    object.SetID(7, 2);
    object.ValidateID();
    object.SetPosition(V_Vector(1, 2, 3, 4));
    object.SetRotation(V_Quat(0, 0, 1, 0.5f));
    object.SetScale(V_Vector(2, 3, 4));
    const std::vector<uint8_t> record = MathTest::Record([&](V_File& f) { return object.WriteTransform(f); });
    ASSERT_EQ(record.size(), 68u);
    EXPECT_EQ(record[12], 0x00); // the position's fourth float, 4.0f = 0x40800000
    EXPECT_EQ(record[15], 0x40);
    // The identifier closes the record in little-endian order: type 2, count 1 and index 7 make
    // 0x00410007.
    EXPECT_EQ((std::vector<uint8_t>(record.end() - 4, record.end())), (std::vector<uint8_t>{0x07, 0x00, 0x41, 0x00}));
    // The rotation follows the position w first, then x, y, z.
    EXPECT_EQ(std::bit_cast<float>(V_ReadU32(&record[16])), object.GetRotation().w);
    EXPECT_EQ(std::bit_cast<float>(V_ReadU32(&record[28])), object.GetRotation().z);

    V_BaseObject back;
    EXPECT_TRUE(MathTest::ReadRecord(record, [&](V_File& f) { return back.ReadTransform(f); }));
    EXPECT_EQ(back.GetRawID(), object.GetRawID());
    EXPECT_EQ(back.GetPosition(), object.GetPosition());
    EXPECT_EQ(back.GetPosition().w, 4.0f);
    EXPECT_EQ(back.GetRotation(), object.GetRotation());
    EXPECT_EQ(back.GetScale(), object.GetScale());

    // One byte short, so the cut falls inside the identifier at the very end.
    const std::vector<uint8_t> cut(record.begin(), record.begin() + 67);
    EXPECT_FALSE(MathTest::ReadRecord(cut, [&](V_File& f) { return back.ReadTransform(f); }));

    const std::vector<uint8_t> version = MathTest::Record([](V_File& f) { return V_BaseObject::WriteVersion(f); });
    EXPECT_EQ(version, (std::vector<uint8_t>{1, 0, 0, 0}));
    EXPECT_TRUE(MathTest::ReadRecord(version, [](V_File& f) { return V_BaseObject::ReadVersion(f); }));
    // Another version number is refused, and so is a version cut to two bytes.
    EXPECT_FALSE(MathTest::ReadRecord({2, 0, 0, 0}, [](V_File& f) { return V_BaseObject::ReadVersion(f); }));
    EXPECT_FALSE(MathTest::ReadRecord({1, 0}, [](V_File& f) { return V_BaseObject::ReadVersion(f); }));
}
