/*
 * Checks four sides of V_Light: its binary record, its setters, the D3DLIGHT9 it fills, and the
 * view and projection it gives. The record tests turn SampleSpot into bytes through
 * LightRecordFile, cut or patch those bytes and read them into another light, which is then
 * compared field by field. The other tests work on lights in memory. A setter's effect depends on
 * the light's type, so SetType comes before the values that belong to a spot or directional light;
 * a light left as constructed acts as a point light.
 */
#include "V_Rasterizer/scene/V_Light.h"

#include "V_Standard/files/V_File.h"
#include "V_Standard/math/V_Math.h"
#include "Win32TestFolder.h"

#include <gtest/gtest.h>
#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{
// Records pass through a real file, as they do inside the level files that hold them.
class LightRecordFile
{
public:
    // Write and Read use the same path, so one object holds one record at a time. The V_File is
    // closed before the stream opens the path, so that the whole record is there to be read back.
    std::vector<uint8_t> Write(const V_Light& light)
    {
        V_File file;
        EXPECT_TRUE(file.OpenForWrite(m_Folder.Path(u"light.bin").c_str()));
        EXPECT_TRUE(light.Write(file));
        EXPECT_TRUE(file.Close());
        std::ifstream in(m_Folder.Native() + "/light.bin", std::ios::binary);
        // Stream buffer iterators hand over raw bytes without skipping whitespace; the empty
        // braces make the end iterator. A stream that failed to open gives an empty vector.
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    bool Read(V_Light& light, const std::vector<uint8_t>& bytes)
    {
        {
            // The inner scope closes the stream, which flushes it, before V_File opens the same
            // path. Truncating matters for cut records: leftover bytes of a longer record would
            // make them look complete.
            std::ofstream out(m_Folder.Native() + "/light.bin", std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        V_File file;
        EXPECT_TRUE(file.OpenForRead(m_Folder.Path(u"light.bin").c_str()));
        // The result goes back to the caller because the bad-record test expects false here, while
        // opening the file must succeed even when it is empty.
        return light.Read(file);
    }

private:
    Win32TestFolder m_Folder;
};

void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    // Lowest byte first: the value 4 at offset 0 becomes 04 00 00 00. The caller must keep at + 3
    // inside the vector, since the index is not checked.
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

float FloatAt(const std::vector<uint8_t>& bytes, size_t at)
{
    // Record fields are not aligned to four bytes (the intensity starts at offset 9), so the bits
    // are gathered byte by byte instead of reading through a float pointer.
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
    return std::bit_cast<float>(bits);
}

// A spot light with every stored field away from its default.
V_Light SampleSpot()
{
    V_Light light;
    // The type has to be set first: a point light ignores SetDirection and SetInnerAngle, so those
    // values would be lost.
    light.SetType(V_LIGHT_TYPE_SPOT);
    light.m_IsEnabled = true;
    light.m_SortKey = 0x80000001u;
    light.SetIntensity(0.75f);
    light.SetDiffuse(0.5f, 0.25f, 1.0f);
    light.SetSpecular(V_Color(0xFF336699u));
    light.SetAmbient(0.1f, 0.2f, 0.3f);
    light.SetPosition(V_Vector(1.0f, 2.0f, 3.0f, 9.0f));
    // Stored as a unit vector, so the record holds a z of -1, not -2.
    light.SetDirection(V_Vector(0.0f, 0.0f, -2.0f));
    light.SetRange(55.0f);
    light.SetAttenuation0(0.5f);
    light.SetAttenuation2(0.25f);
    light.SetInnerAngle(0.4f);
    light.SetOuterAngle(0.9f);
    light.SetFalloff(2.0f);
    light.m_ExtraFlag = true;
    light.m_ExtraValue = 77;
    light.SetCylinderOuter(3.0f);
    light.SetCylinderInner(2.0f);
    return light;
}

// Floats are compared exactly, as storing and loading should not change a bit. m_IsActive and
// m_ColorScale are not compared here.
void ExpectStoredFieldsEqual(const V_Light& a, const V_Light& b)
{
    EXPECT_EQ(a.m_IsEnabled, b.m_IsEnabled);
    EXPECT_EQ(a.m_SortKey, b.m_SortKey);
    EXPECT_EQ(a.m_Intensity, b.m_Intensity);
    EXPECT_EQ(a.m_Type, b.m_Type);
    EXPECT_TRUE(a.m_Diffuse == b.m_Diffuse);
    EXPECT_TRUE(a.m_Specular == b.m_Specular);
    EXPECT_TRUE(a.m_Ambient == b.m_Ambient);
    EXPECT_TRUE(a.m_Position == b.m_Position);
    // The fourth component gets its own check, so the result does not depend on whether the
    // vector's == looks at w.
    EXPECT_EQ(a.m_Position.w, b.m_Position.w);
    EXPECT_TRUE(a.m_Direction == b.m_Direction);
    EXPECT_EQ(a.m_Range, b.m_Range);
    EXPECT_EQ(a.m_Attenuation0, b.m_Attenuation0);
    EXPECT_EQ(a.m_Attenuation1, b.m_Attenuation1);
    EXPECT_EQ(a.m_Attenuation2, b.m_Attenuation2);
    EXPECT_EQ(a.m_InnerAngle, b.m_InnerAngle);
    EXPECT_EQ(a.m_OuterAngle, b.m_OuterAngle);
    EXPECT_EQ(a.m_Falloff, b.m_Falloff);
    EXPECT_EQ(a.m_ExtraFlag, b.m_ExtraFlag);
    EXPECT_EQ(a.m_ExtraValue, b.m_ExtraValue);
    EXPECT_EQ(a.m_CylinderParameters[0], b.m_CylinderParameters[0]);
    EXPECT_EQ(a.m_CylinderParameters[1], b.m_CylinderParameters[1]);
}
} // namespace

TEST(V_Light, VersionThreeRecordRoundTripsWithItsFieldsWhereTheLayoutSays)
{
    LightRecordFile file;
    const V_Light written = SampleSpot();
    const std::vector<uint8_t> bytes = file.Write(written);
    ASSERT_EQ(bytes.size(), V_LIGHT_RECORD_SIZE_V3);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[4], 1);
    EXPECT_EQ(FloatAt(bytes, 9), 0.75f);
    EXPECT_EQ(bytes[13], V_LIGHT_TYPE_SPOT);
    // The lead is followed by the channels with red first, so the diffuse red of 0.5 stands four
    // bytes further on, at 21.
    EXPECT_EQ(FloatAt(bytes, 17), 1.0f) << "each colour record leads with 1.0";
    EXPECT_EQ(FloatAt(bytes, 21), 0.5f);
    EXPECT_EQ(FloatAt(bytes, 89), 9.0f) << "the position's fourth component is carried";
    EXPECT_NEAR(FloatAt(bytes, 101), -1.0f, 1e-5f) << "the direction is kept normalised";
    EXPECT_EQ(FloatAt(bytes, 109), 55.0f);
    EXPECT_EQ(FloatAt(bytes, 133), 2.0f);
    // The flag takes one byte and the value four, which puts the inner cylinder radius at 142 and
    // the outer at 146. The record therefore ends at 150 bytes.
    EXPECT_EQ(bytes[137], 1);
    EXPECT_EQ(bytes[138], 77);
    EXPECT_EQ(FloatAt(bytes, 142), 2.0f);
    EXPECT_EQ(FloatAt(bytes, 146), 3.0f);

    V_Light read;
    ASSERT_TRUE(file.Read(read, bytes));
    ExpectStoredFieldsEqual(read, written);
    EXPECT_FALSE(read.m_IsActive);
}

TEST(V_Light, OlderVersionsLeaveTheirMissingFieldsAtTheDefaults)
{
    LightRecordFile file;
    const std::vector<uint8_t> full = file.Write(SampleSpot());
    struct Case
    {
        uint32_t version;
        uint32_t size;
        bool extra;
    };
    const Case cases[] = {{1, V_LIGHT_RECORD_SIZE_V1, false}, {2, V_LIGHT_RECORD_SIZE_V2, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        // An older record is a prefix of the newer one, so cutting the version 3 bytes and
        // rewriting the version number is enough to make one.
        std::vector<uint8_t> bytes(full.begin(), full.begin() + c.size);
        PutU32(bytes, 0, c.version);
        V_Light light;
        ASSERT_TRUE(file.Read(light, bytes));
        EXPECT_EQ(light.m_Range, 55.0f);
        EXPECT_EQ(light.m_Falloff, 2.0f);
        EXPECT_EQ(light.m_ExtraFlag, c.extra);
        EXPECT_EQ(light.m_ExtraValue, c.extra ? 77u : 0u);
        // Neither older version holds the cylinder pair, so the sample's 2 and 3 must not appear
        // and a new light's 0.5 and 1 stay.
        EXPECT_EQ(light.m_CylinderParameters[0], 0.5f);
        EXPECT_EQ(light.m_CylinderParameters[1], 1.0f);
    }
}

TEST(V_Light, BadRecordIsRefusedAndLeavesTheLightAsItWas)
{
    LightRecordFile file;
    const std::vector<uint8_t> full = file.Write(SampleSpot());
    std::vector<std::vector<uint8_t>> bad;
    // The versions just outside the accepted range of 1 to 3.
    for (uint32_t version : {0u, 4u})
    {
        bad.push_back(full);
        PutU32(bad.back(), 0, version);
    }
    // Cuts of a 150-byte record: nothing at all, inside the version number, inside later fields,
    // and at 149 a single byte short.
    for (size_t cut : {size_t{0}, size_t{3}, size_t{12}, size_t{60}, size_t{136}, size_t{140}, size_t{149}})
        bad.emplace_back(full.begin(), full.begin() + static_cast<ptrdiff_t>(cut));
    for (uint32_t type : {0u, 4u, 0xFFFFFFFFu})
    {
        bad.push_back(full);
        PutU32(bad.back(), 13, type);
    }
    for (size_t i = 0; i < bad.size(); ++i)
    {
        SCOPED_TRACE(i);
        V_Light fresh;
        EXPECT_FALSE(file.Read(fresh, bad[i]));
        ExpectStoredFieldsEqual(fresh, V_Light());

        // A second light with values of its own tells "left untouched" from "reset to defaults",
        // which the fresh light above cannot do.
        V_Light directional;
        directional.SetType(V_LIGHT_TYPE_DIRECTIONAL);
        directional.m_SortKey = 5;
        EXPECT_FALSE(file.Read(directional, bad[i]));
        EXPECT_EQ(directional.m_Type, V_LIGHT_TYPE_DIRECTIONAL);
        EXPECT_EQ(directional.m_SortKey, 5u);
    }
}

TEST(V_Light, SettersKeepTheInvariantsOfEachType)
{
    V_Light directional;
    directional.SetType(V_LIGHT_TYPE_DIRECTIONAL);
    EXPECT_EQ(directional.m_Range, 1.8446743e19f);
    EXPECT_EQ(directional.m_Falloff, 0.0f);
    EXPECT_EQ(directional.m_OuterAngle, 0.0f);
    EXPECT_EQ(directional.m_CylinderParameters[1], 0.0f);
    // A directional light keeps its position at zero and its range at the fixed value, whatever
    // the setters are given.
    directional.SetPosition(V_Vector(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(directional.m_Position.IsZero());
    directional.SetRange(5.0f);
    EXPECT_EQ(directional.m_Range, 1.8446743e19f);
    // A zero vector cannot be normalised; the light ends up with +y, so its direction keeps unit
    // length.
    directional.SetDirection(V_Vector());
    EXPECT_TRUE(directional.m_Direction == V_Vector(0.0f, 1.0f, 0.0f));
    directional.SetDirection(V_Vector(0.0f, 0.0f, 5.0f));
    EXPECT_TRUE(directional.m_Direction.IsEqual(V_Vector(0.0f, 0.0f, 1.0f), 1e-5f));

    V_Light point;
    point.SetDirection(V_Vector(1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(point.m_Direction == V_Vector(0.0f, 1.0f, 0.0f)) << "a point light has no direction";
    point.SetInnerAngle(0.1f);
    EXPECT_EQ(point.m_InnerAngle, V_PI / 16.0f) << "cone angles are a spot light's";
    // Negative ranges and attenuations are clamped to 0, and intensity is capped at 1.
    point.SetRange(-3.0f);
    EXPECT_EQ(point.m_Range, 0.0f);
    point.SetAttenuation1(-1.0f);
    EXPECT_EQ(point.m_Attenuation1, 0.0f);
    point.SetIntensity(1.5f);
    EXPECT_EQ(point.m_Intensity, 1.0f);

    V_Light spot;
    spot.SetType(V_LIGHT_TYPE_SPOT);
    // The inner angle may not exceed the outer one, and the value set last wins: inner 1.0 raises
    // outer to 1.0, and outer 0.5 later pulls inner down to 0.5. The outer angle itself stops at
    // pi.
    spot.SetInnerAngle(1.0f);
    EXPECT_EQ(spot.m_OuterAngle, 1.0f);
    spot.SetOuterAngle(4.0f);
    EXPECT_EQ(spot.m_OuterAngle, V_PI);
    spot.SetOuterAngle(0.5f);
    EXPECT_EQ(spot.m_InnerAngle, 0.5f);
    // The cylinder pair follows the same rule, with inner at index 0 and outer at 1: inner 2 lifts
    // outer from 1 to 2, then outer 0.25 lowers inner to 0.25.
    spot.SetCylinderInner(2.0f);
    EXPECT_EQ(spot.m_CylinderParameters[1], 2.0f);
    spot.SetCylinderOuter(0.25f);
    EXPECT_EQ(spot.m_CylinderParameters[0], 0.25f);

    // Green is 0xFF and red 0x80, which is 128 of 255. The 0xFF alpha is dropped, so the packed
    // colour starts with 00.
    spot.SetDiffuse(V_Color(0xFF80FF00u));
    EXPECT_FLOAT_EQ(spot.m_Diffuse.r, 128.0f / 255.0f);
    EXPECT_EQ(spot.m_Diffuse.a, 0.0f) << "alpha is left alone";
    EXPECT_EQ(spot.GetDiffuse().GetPacked(), 0x0080FF00u);
}

TEST(V_Light, DeviceLightCarriesIntensityAndAttenuation)
{
    V_Light point;
    point.SetAttenuation1(0.0f);
    point.SetIntensity(0.5f);
    point.SetDiffuse(1.0f, 0.5f, 0.0f);
    // Expected red is 1.0 × 0.5 × 2 = 1.0 and green 0.5 × 0.5 × 2 = 0.5.
    point.m_ColorScale = 2.0f;
    D3DLIGHT9 light;
    point.FillDirect3DLight(light);
    EXPECT_EQ(light.Type, D3DLIGHT_POINT);
    EXPECT_EQ(light.Attenuation0, 0.01f) << "no attenuation at all becomes a small constant one";
    EXPECT_EQ(light.Attenuation1, 0.0f);
    EXPECT_EQ(light.Range, 5.0f);
    EXPECT_EQ(light.Diffuse.r, 1.0f);
    EXPECT_EQ(light.Diffuse.g, 0.5f);

    V_Light sun;
    sun.SetType(V_LIGHT_TYPE_DIRECTIONAL);
    sun.SetDirection(V_Vector(0.0f, 0.0f, -1.0f));
    // The same structure is filled again, so the 0.01 left by the point light has to be
    // overwritten with 0; the small constant attenuation is not given to a directional light.
    sun.FillDirect3DLight(light);
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(light.Attenuation0, 0.0f);
    EXPECT_NEAR(light.Direction.z, -1.0f, 1e-5f);
}

TEST(V_Light, ViewAndProjectionOfTheLight)
{
    V_Light spot;
    spot.SetType(V_LIGHT_TYPE_SPOT);
    spot.SetPosition(V_Vector(0.0f, 0.0f, 10.0f));
    V_Vector eye, direction, up;
    for (float z : {1.0f, -1.0f})
    {
        spot.SetDirection(V_Vector(0.0f, 0.0f, z));
        spot.GetViewVectors(eye, direction, up);
        // Up must not be parallel to the direction, so a light along z gets an up along y, with
        // its sign opposite to z.
        EXPECT_TRUE(up == V_Vector(0.0f, -z, 0.0f)) << z;
    }
    V_Matrix view;
    spot.GetViewMatrix(view);
    // The loop left the light at height 10 looking down. A point at height 4 is 6 units ahead, and
    // what lies ahead has negative z in this view space.
    V_Vector below(0.0f, 0.0f, 4.0f);
    below.TransformCoord(view);
    EXPECT_NEAR(below.z, -6.0f, 1e-5f) << "the light looks down its direction";

    V_ProjectionParameters parameters;
    bool isOrthographic = true;
    spot.GetProjectionParameters(parameters, isOrthographic);
    EXPECT_FALSE(isOrthographic);
    EXPECT_EQ(parameters.m_FieldOfView, spot.m_OuterAngle);
    EXPECT_EQ(parameters.m_AspectRatio, 1.0f);
    EXPECT_EQ(parameters.m_Near, 0.1f);
    EXPECT_EQ(parameters.m_Far, 10.0f);

    V_Light sun;
    sun.SetType(V_LIGHT_TYPE_DIRECTIONAL);
    sun.GetProjectionParameters(parameters, isOrthographic);
    EXPECT_TRUE(isOrthographic);
    EXPECT_EQ(parameters.m_Width, 2.0f);

    V_Light point;
    // The three vectors still hold the spot light's values, so zeros here show that the call
    // writes them for a point light too.
    point.GetViewVectors(eye, direction, up);
    EXPECT_TRUE(eye.IsZero() && direction.IsZero() && up.IsZero());
    V_Matrix projection;
    projection.Clear();
    point.GetProjectionMatrix(projection);
    EXPECT_TRUE(projection == V_Matrix());
}
