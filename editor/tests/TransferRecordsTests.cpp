#include "BareGround.h"

#include "sampledata/level/SampleLevel.h"

#include "editor/lights/Editor_GlobalLight.h"
#include "editor/lights/Editor_Light.h"
#include "editor/lights/Editor_LightManager.h"
#include "editor/paths/Editor_CameraPathManager.h"

#include <algorithm>
#include <cfloat>
#include <set>
#include <string>
#include <vector>

using namespace MedTest;

namespace
{
class TransferRecords : public GroundFixture
{
protected:
    void SetUp() override
    {
        GroundFixture::SetUp();
        Doc().m_LightManager.Init();
    }

    // Gives the level's string table these names (sorted, as a saved level has them).
    void SetLevelNames(std::initializer_list<const char16_t*> names)
    {
        V_Pool<V_String> pool(4, 4);
        for (const char16_t* name : names)
        {
            V_String text;
            text = name;
            pool.Add(text, false);
        }
        Doc().m_LevelSystem.m_StringTable = pool;
    }

    uint32_t NameID(const char16_t* name)
    {
        V_String text;
        text = name;
        uint32_t index = V_MAX_ULONG;
        EXPECT_TRUE(Doc().m_LevelSystem.m_StringTable.Find(text, index)) << ToUtf8(text);
        return index;
    }

    static std::string ToUtf8(const V_String& text) { return VorneTest::ToUtf8(Text(text)); }
};

std::vector<float> Times(V_CopyList<LightKeyFrameData>& list)
{
    std::vector<float> times;
    for (const LightKeyFrameData* p = list.GetFirst(); p; p = list.GetNext())
        times.push_back(p->m_Time);
    return times;
}

std::vector<float> Times(V_CopyList<Editor_LightKeyFrame>& list)
{
    std::vector<float> times;
    for (const Editor_LightKeyFrame* p = list.GetFirst(); p; p = list.GetNext())
        times.push_back(p->m_Time);
    return times;
}
} // namespace

TEST(ObjectRecords, ScaleRules)
{
    const float kOld = FLT_MAX;
    const struct
    {
        V_Vector stored, base;
        bool hasBase;
        V_Vector defaultScale, expected;
    } cases[] = {
        // An older record kept the default scale inside its scale.
        {{2, 2, 2}, {kOld, kOld, kOld}, false, {0.5f, 0.5f, 0.5f}, {4, 4, 4}},
        {{2, 3, 4}, {kOld, kOld, kOld}, true, {2, 1, 4}, {1, 3, 1}},
        // A model whose default scale changed since the save keeps the object's size.
        {{2, 2, 2}, {1, 1, 1}, true, {2, 2, 2}, {1, 1, 1}},
        {{2, 2, 2}, {1, 2, 4}, true, {2, 2, 2}, {1, 2, 4}},
        // Without the flag, or with the same default, the stored scale stands.
        {{2, 2, 2}, {1, 1, 1}, false, {2, 2, 2}, {2, 2, 2}},
        {{2, 2, 2}, {0.5f, 0.5f, 0.5f}, true, {0.5f, 0.5f, 0.5f}, {2, 2, 2}},
        // An axis without a default scale keeps its stored value.
        {{3, 3, 3}, {kOld, kOld, kOld}, false, {0, 1, 0.5f}, {3, 3, 6}},
    };
    for (const auto& c : cases)
    {
        ObjectData record;
        record.m_Scale = c.stored;
        record.m_BaseScale = c.base;
        record.m_HasBaseScale = c.hasBase ? 1 : 0;
        const V_Vector scale = CMedDoc::RestoreObjectScale(record, c.defaultScale);
        EXPECT_FLOAT_EQ(scale.x, c.expected.x);
        EXPECT_FLOAT_EQ(scale.y, c.expected.y);
        EXPECT_FLOAT_EQ(scale.z, c.expected.z);
    }
}

TEST_F(TransferRecords, DoubledNamesTakeTheirOwnTextAgainAndUnknownOnesAFreshName)
{
    SetLevelNames({u"Gate", u"Tower", u""});
    CMedDoc& doc = Doc();
    const uint32_t gate = NameID(u"Gate");
    EXPECT_EQ(Text(doc.RestoreImportedName(gate, nullptr, u"Marker")), u"Gate");
    EXPECT_EQ(Text(doc.RestoreImportedName(gate, nullptr, u"Marker")), u"GateGate");
    // A third of the name does not share the second's.
    EXPECT_EQ(Text(doc.RestoreImportedName(gate, nullptr, u"Marker")), u"GateGateGate");
    // An empty name already in use cannot grow: it takes a fresh name of its kind.
    doc.m_UsedNames.Add(V_String(u""), false);
    EXPECT_EQ(Text(doc.RestoreImportedName(NameID(u""), nullptr, u"Trap")), u"Trap 0");
    // A name ID past the table keeps the item under a name no other item has.
    V_String taken;
    taken = u"Marker 0";
    doc.m_UsedNames.Add(taken, false);
    EXPECT_EQ(Text(doc.RestoreImportedName(77, nullptr, u"Marker")), u"Marker 1");
    EXPECT_EQ(Text(doc.RestoreImportedName(V_MAX_ULONG, nullptr, u"Marker")), u"Marker 2");
    EXPECT_EQ(Text(doc.RestoreImportedName(V_MAX_ULONG, nullptr, u"Sound")), u"Sound 0");
    uint32_t index = 0;
    V_String claimed;
    claimed = u"Sound 0";
    EXPECT_TRUE(doc.m_UsedNames.Find(claimed, index));

    // A side file's own table is asked instead of the level's, and only within its count.
    V_Pool<V_String> sidePool(4, 4);
    V_String sideName;
    sideName = u"Beacon";
    sidePool.Add(sideName, false);
    V_StringTable sideTable;
    sideTable = sidePool;
    EXPECT_EQ(Text(doc.RestoreImportedName(0, &sideTable, u"Marker")), u"Beacon");
    EXPECT_EQ(Text(doc.RestoreImportedName(1, &sideTable, u"Marker")), u"Marker 3");
}

// A name too long to be appended to itself again (three of 1,366 characters pass a string's 4,096) takes a number
// instead, cut where the number would not fit: every item still gets a name of its own, within the limit.
TEST_F(TransferRecords, LongDoubledNamesTakeANumberWithinTheLengthLimit)
{
    CMedDoc& doc = Doc();
    char16_t letter = u'a';
    for (const uint32_t length : {1366u, 2048u, 4085u, 4090u, V_STRING_ABSOLUTE_LARGEST_STRING_SIZE})
    {
        SCOPED_TRACE(length);
        // A letter of its own per length, so no name of one case is taken by another.
        const std::u16string stored(length, letter++);
        SetLevelNames({stored.c_str()});
        std::set<std::u16string> taken;
        for (int item = 0; item < 4; ++item)
        {
            const std::u16string name = Text(doc.RestoreImportedName(0, nullptr, u"Marker"));
            EXPECT_LE(name.size(), V_STRING_ABSOLUTE_LARGEST_STRING_SIZE);
            EXPECT_TRUE(taken.insert(name).second) << "item " << item << " repeats a name";
        }
        // The first keeps the stored name; once no copy fits, the stored name, cut where needed, takes a number.
        const std::u16string stem = stored.substr(0, std::min<size_t>(length, 4085));
        EXPECT_TRUE(taken.count(stored));
        EXPECT_TRUE(taken.count(stem + u" 0"));
        EXPECT_TRUE(taken.count(stem + u" 1"));
    }
}

TEST_F(TransferRecords, SunKeyFramesAreStoredReversedAndComeBackSortedWithTheirOwnValues)
{
    GiveGround(V_TERRAIN_LAYER_TOP, 16.0f, [](float, float) { return 0.0f; });
    CMedDoc& doc = Doc();
    Editor_GlobalLight& light = *doc.m_LightManager.GetGlobalLight(V_TERRAIN_LAYER_TOP);
    light.m_DawnTime = 0.2f;
    light.m_DuskTime = 0.8f;
    light.m_DayDuration = 600.0f;
    light.m_InitialTime = 0.3f;
    light.m_SecondVector = V_Vector(4.0f, 5.0f, 6.0f);
    light.m_TimeOfDayFlag = 3;
    light.m_NoonSunHeight = 0.7f;
    light.SetColor(V_Color(0xFF102030u));
    light.SetIntensity(0.6f);
    light.SetPositionVector(V_Vector(1.0f, 2.0f, 3.0f));
    light.SetRimColor(V_Color(0xFF405060u));
    light.SetRimIntensity(0.3f);
    light.m_ExtraColor = V_Color(0x11223344u);
    V_CopyList<Editor_LightKeyFrame>& sunKeys = light.GetSun()->GetKeyFrameList();
    sunKeys.Clear();
    const uint32_t colors[] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};
    for (uint32_t k = 0; k < 3; ++k)
    {
        Editor_LightKeyFrame key;
        key.m_Time = 0.25f * static_cast<float>(k);
        key.m_Color = V_Color(colors[k]);
        key.m_Intensity = 0.5f + static_cast<float>(k);
        key.m_Radius = 20.0f;
        key.m_IsEnabled = k == 1 ? 0 : 1;
        key.m_LinearAttenuation = 0.25f;
        key.m_KeyFrameFlag = 7;
        sunKeys.AddTail(key);
    }

    doc.FillTimeOfDayData();
    Level& level = doc.m_LevelSystem;
    // Only the top layer has ground: one record.
    ASSERT_EQ(level.m_NumTimeOfDayDatas, 1u);
    TimeOfDayData& record = level.m_TimeOfDayData[V_TERRAIN_LAYER_TOP];
    EXPECT_EQ(Times(record.m_KeyFrameList), (std::vector<float>{0.5f, 0.25f, 0.0f}));
    EXPECT_EQ(record.m_NumberOfKeyFrames, 3u);
    EXPECT_EQ(record.m_DayDuration, 600.0f);
    EXPECT_EQ(record.m_ExtraColor1.GetPacked(), 0xFF405060u);
    EXPECT_EQ(record.m_ExtraValue, 0.3f);
    EXPECT_EQ(record.m_KeyFrameList.GetFirst()->m_Radius, 20.0f);

    // The light is reset (a fresh level), then the record is applied again.
    light.Init();
    doc.ImportTimeOfDayData();
    EXPECT_EQ(light.m_DawnTime, 0.2f);
    EXPECT_EQ(light.m_DuskTime, 0.8f);
    EXPECT_EQ(light.m_DayDuration, 600.0f);
    EXPECT_EQ(light.m_InitialTime, 0.3f);
    EXPECT_EQ(light.m_SecondVector.z, 6.0f);
    EXPECT_EQ(light.m_TimeOfDayFlag, 3);
    EXPECT_EQ(light.m_NoonSunHeight, 0.7f);
    EXPECT_EQ(light.m_Color.GetPacked(), 0xFF102030u);
    EXPECT_EQ(light.m_Intensity, 0.6f);
    EXPECT_EQ(light.m_Position.y, 2.0f);
    EXPECT_EQ(light.m_RimColor.GetPacked(), 0xFF405060u);
    EXPECT_EQ(light.m_RimIntensity, 0.3f);
    EXPECT_EQ(light.m_ExtraColor.GetPacked(), 0x11223344u);
    EXPECT_EQ(Times(sunKeys), (std::vector<float>{0.0f, 0.25f, 0.5f}));
    uint32_t k = 0;
    for (const Editor_LightKeyFrame* key = sunKeys.GetFirst(); key; key = sunKeys.GetNext(), ++k)
    {
        EXPECT_EQ(key->m_Color.GetPacked(), colors[k]);
        EXPECT_EQ(key->m_Intensity, 0.5f + static_cast<float>(k));
        EXPECT_EQ(key->m_IsEnabled, k == 1 ? 0 : 1);
        // What the sun does not use is a fresh key frame's.
        EXPECT_EQ(key->m_Radius, 8.0f);
        EXPECT_EQ(key->m_LinearAttenuation, 1.0f);
        EXPECT_EQ(key->m_KeyFrameFlag, 100);
    }
    // The sun's colour is its first key frame's, the frame nearest time 0.
    EXPECT_EQ(light.GetSunColor().GetPacked(), colors[0]);
    EXPECT_EQ(light.GetSunIntensity(), 0.5f);
}

TEST_F(TransferRecords, EveryLayerWithGroundHasARecordAndAnEmptyDayGetsThePaleSun)
{
    GiveGround(V_TERRAIN_LAYER_TOP, 16.0f, [](float, float) { return 0.0f; });
    GiveGround(V_TERRAIN_LAYER_BOTTOM, 16.0f, [](float, float) { return 0.0f; }, V_Vector(0.0f, 0.0f, -40.0f));
    CMedDoc& doc = Doc();
    doc.FillTimeOfDayData();
    ASSERT_EQ(doc.m_LevelSystem.m_NumTimeOfDayDatas, 2u);

    doc.m_LevelSystem.m_TimeOfDayData[V_TERRAIN_LAYER_BOTTOM].m_KeyFrameList.FreeAll();
    doc.ImportTimeOfDayData();
    V_CopyList<Editor_LightKeyFrame>& keys =
        doc.m_LightManager.GetGlobalLight(V_TERRAIN_LAYER_BOTTOM)->GetSun()->GetKeyFrameList();
    ASSERT_EQ(keys.GetSize(), 1u);
    EXPECT_EQ(keys.GetFirst()->m_Time, 0.0f);
    EXPECT_EQ(keys.GetFirst()->m_Color.GetPacked(), V_Color(1.0f, 1.0f, 0.8353f, 1.0f).GetPacked());
}

TEST_F(TransferRecords, TooShortADayIsReportedWhenSaving)
{
    GiveGround(V_TERRAIN_LAYER_TOP, 16.0f, [](float, float) { return 0.0f; });
    Doc().m_LightManager.GetGlobalLight(V_TERRAIN_LAYER_TOP)->m_DayDuration = 30.0f;
    VorneTest::ExpectAssertion(u"m_DayDuration >= 60.0f");
    Doc().FillTimeOfDayData();
    EXPECT_EQ(Doc().m_LevelSystem.m_TimeOfDayData[V_TERRAIN_LAYER_TOP].m_DayDuration, 30.0f);
}

TEST_F(TransferRecords, ScenesAndWaypointsGoThroughTheLevelFile)
{
    CMedDoc& doc = Doc();
    const struct
    {
        uint32_t id;
        const char16_t* name;
    } scenes[] = {{9, u"battle"}, {5, u"Intro"}, {V_MAX_ULONG, u"Outro"}};
    for (const auto& s : scenes)
    {
        Editor_CameraScene scene;
        scene.m_SceneID = s.id;
        scene.m_Name = s.name;
        doc.m_CameraPathManager.InsertScene(scene);
    }
    for (uint32_t i = 0; i < 2; ++i)
    {
        Editor_CameraPoint* pWaypoint = V_NewObject<Editor_CameraPoint>(V_THIS_FILE, __LINE__);
        V_String name;
        name = i == 0 ? u"Overlook" : u"Gate";
        pWaypoint->SetName(name);
        pWaypoint->SetGUID(40 + i);
        pWaypoint->SetPosition(V_Vector(10.0f * i, 2.0f, 30.0f));
        pWaypoint->SetVector(V_Vector(1.0f, 2.0f + i, 3.0f));
        doc.m_CameraWaypoints.AddTail(pWaypoint);
    }
    // Scenes are kept by name, by character code: capitals first.
    ASSERT_EQ(doc.m_CameraPathManager.GetScenes().size(), 3u);
    EXPECT_EQ(Text(doc.m_CameraPathManager.GetScenes()[0].m_Name), u"Intro");
    EXPECT_EQ(Text(doc.m_CameraPathManager.GetScenes()[2].m_Name), u"battle");

    ReopenThroughLevelFile(100,
                           [](CMedDoc& reopened)
                           {
                               reopened.ClearCameraWaypoints();
                               reopened.m_CameraPathManager.Clear();
                           });

    const std::vector<Editor_CameraScene>& back = doc.m_CameraPathManager.GetScenes();
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(Text(back[2].m_Name), u"battle");
    EXPECT_EQ(back[2].m_SceneID, 9u);
    EXPECT_EQ(Text(back[0].m_Name), u"Intro");
    EXPECT_EQ(back[0].m_SceneID, 5u);
    // A scene stored without an ID takes a new one.
    EXPECT_EQ(Text(back[1].m_Name), u"Outro");
    EXPECT_GT(back[1].m_SceneID, 100u);

    ASSERT_EQ(doc.m_CameraWaypoints.GetSize(), 2u);
    const Editor_CameraPoint* pFirst = doc.m_CameraWaypoints.GetHeadNode()->element;
    const Editor_CameraPoint* pSecond = doc.m_CameraWaypoints.GetHeadNode()->next->element;
    V_String name;
    pFirst->GetName(name);
    EXPECT_EQ(Text(name), u"Overlook");
    pSecond->GetName(name);
    EXPECT_EQ(Text(name), u"Gate");
    EXPECT_EQ(pSecond->GetPosition().x, 10.0f);
    EXPECT_EQ(pSecond->GetVector().y, 3.0f);
    // Waypoints always come back with new GUIDs.
    EXPECT_GT(pFirst->GetGUID(), 100u);
    EXPECT_NE(pFirst->GetGUID(), pSecond->GetGUID());
    EXPECT_EQ(doc.m_LevelSystem.m_pCamWayPtData, nullptr);
    EXPECT_EQ(doc.m_LevelSystem.m_NumCameraScenes, 0u);
}
