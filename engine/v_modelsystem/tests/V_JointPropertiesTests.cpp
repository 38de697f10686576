/*
 * Checks the value ranges that the joint property setters enforce, then the fixed-size records of
 * joint properties and event markers. Each record is written, read into a fresh object and
 * compared by getter, after which one byte near its start is changed and the same read has to
 * fail.
 */
#include "ModelTestFiles.h"
#include "RecordFile.h"
#include "v_modelsystem/data/V_EventMarker.h"
#include "v_modelsystem/data/V_JointProperties.h"

#include <gtest/gtest.h>
#include <vector>

TEST(V_JointProperties, SettersClampToEachRange)
{
    struct Case
    {
        int parameter;
        float value;
        float stored;
    };
    // For parameter 0 exactly -1 passes unchanged, while -0.5 is raised to 0 and 150 lowered to
    // 100. Parameter 2 is capped at 1, and parameter 3 is held between 0.1 and 10.
    const Case cases[] = {
        {0, -1.0f, -1.0f}, {0, -0.5f, 0.0f}, {0, 150.0f, 100.0f}, {0, 100.0f, 100.0f}, {1, -3.0f, 0.0f},
        {1, 42.0f, 42.0f}, {2, 1.5f, 1.0f},  {2, 0.25f, 0.25f},   {3, 0.0f, 0.1f},     {3, 11.0f, 10.0f},
    };
    for (const Case& c : cases)
    {
        // A new object for each case keeps an earlier stored value from hiding a setter that does
        // nothing.
        V_JointProperties properties;
        float stored = 0.0f;
        switch (c.parameter)
        {
        case 0: properties.SetParameter0(c.value); stored = properties.GetParameter0(); break;
        case 1: properties.SetParameter1(c.value); stored = properties.GetParameter1(); break;
        case 2: properties.SetParameter2(c.value); stored = properties.GetParameter2(); break;
        default: properties.SetParameter3(c.value); stored = properties.GetParameter3(); break;
        }
        EXPECT_EQ(stored, c.stored) << c.parameter << " " << c.value;
    }
}

TEST(V_JointProperties, RecordsRoundTripAndRefuseOtherVersions)
{
    V_JointProperties properties;
    properties.SetParameter1(7.0f);
    const std::vector<uint8_t> bytes = VorneTest::Record([&](V_File& f) { return properties.Write(f); });
    ASSERT_EQ(bytes.size(), 20u);
    V_JointProperties read;
    ASSERT_TRUE(ModelTest::ReadAll(bytes, [&](V_File& f) { return read.Read(f); }));
    EXPECT_EQ(read.GetParameter1(), 7.0f);
    // Parameter 0 was not set before writing, so this also shows that its default of -1 survives
    // the record.
    EXPECT_EQ(read.GetParameter0(), -1.0f);
    std::vector<uint8_t> other = bytes;
    other[3] = 0x40; // 2.0
    EXPECT_FALSE(ModelTest::ReadSome(other, [&](V_File& f) { return read.Read(f); }));

    V_EventMarker marker;
    // A marker that was given no event reports all bits set, which keeps it apart from event 0.
    EXPECT_EQ(marker.GetEventID(), 0xFFFFFFFFu);
    marker.SetEventID(3);
    marker.SetValue(0.5f);
    const std::vector<uint8_t> markerBytes = VorneTest::Record([&](V_File& f) { return marker.Write(f); });
    ASSERT_EQ(markerBytes.size(), 12u);
    V_EventMarker readMarker;
    ASSERT_TRUE(ModelTest::ReadAll(markerBytes, [&](V_File& f) { return readMarker.Read(f); }));
    EXPECT_EQ(readMarker.GetEventID(), 3u);
    EXPECT_EQ(readMarker.GetValue(), 0.5f);
    std::vector<uint8_t> wrong = markerBytes;
    wrong[0] = 101;
    EXPECT_FALSE(ModelTest::ReadSome(wrong, [&](V_File& f) { return readMarker.Read(f); }));
}
