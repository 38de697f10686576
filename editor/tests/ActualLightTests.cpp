/*
 * Tests the editor's table of engine lights and the global and point lights that drive them. The
 * fixture gives the document a culler and object sorts and then starts the table, because new
 * lights enter those structures at once. Tests on the table make lights directly through Create;
 * the others go through the document's light manager and read the engine light behind each handle.
 * Some of them also read the Direct3D device or the finished frame. Teardown goes the other way
 * round: the level's lights, the table, then the document.
 */
#include "MarkupFixture.h"
#include "ExpectVector.h"
#include "TestFrame.h"
#include "TestPng.h"

#include "editor/lights/Editor_ActualLightManager.h"
#include "editor/lights/Editor_GlobalLight.h"
#include "editor/lights/Editor_LightManager.h"
#include "game/LevelContentRecords.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/rut/V_RUT.h"
#include "V_Rasterizer/scene/V_ObjectSort.h"
#include "V_Standard/containers/V_ID.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

using namespace MedTest;

namespace
{
// The document shown by a main frame, its light sorts and culler over a map of 256 units, and the engine's lights
// taken over by the editor's table, as the 3D view starts them.
class ActualLights : public MarkupFixture
{
protected:
    // The base fixture comes first because it provides the document. The culler and the sorts must
    // stand before a light is made, since a point light enters them on creation.
    void SetUp() override
    {
        MarkupFixture::SetUp();
        CMedDoc& doc = Doc();
        doc.m_VisibilityCuller.Init(256.0f, 256.0f, 4);
        for (V_ObjectSort& sort : doc.m_ObjectSorts)
            sort.Init(256.0f, 256.0f, 5.0f, 512, 512);
        ASSERT_TRUE(Editor_ActualLightManager::Init());
    }

    void TearDown() override
    {
        // The level's lights give their engine lights back to the table, so they are freed while
        // it still exists.
        Doc().m_LightManager.Free();
        Editor_ActualLightManager::Shutdown();
        MarkupFixture::TearDown();
    }

    // Makes a light straight from the table and switches it on. The handle is a list node whose
    // element is the light; the cast down relies on the table holding Editor_ActualLight objects.
    // The priority is written into the sort key directly.
    static Editor_ActualLight& Create(V_LIGHT_TYPE type, uint32_t priority = 0)
    {
        const V_LightHandle hLight = Editor_ActualLightManager::CreateLight(type);
        EXPECT_NE(hLight, V_INVALID_HANDLE);
        auto& light = *static_cast<Editor_ActualLight*>(hLight->element);
        light.m_IsEnabled = true;
        light.m_SortKey = priority;
        return light;
    }

    // Collects the indices of the active lights. An index in the table is also the light's ID, and
    // a set lets the tests compare without regard to order.
    static std::set<uint16_t> ActiveLightIDs()
    {
        std::set<uint16_t> active;
        for (uint32_t i = 0; i < Editor_ActualLightManager::GetMaxLights(); ++i)
            if (Editor_ActualLightManager::GetLightByIndex(i)->m_IsActive)
                active.insert(static_cast<uint16_t>(i));
        return active;
    }
};
} // namespace

// Eight lights can be active here. The three directional ones take their places whatever their
// priority, even 1 against a point light's 90, and the five best point lights, 50 to 90, fill the
// rest.
TEST_F(ActualLights, DirectionalLightsComeFirstThenTheMostImportantLightsInView)
{
    std::set<uint16_t> expected;
    for (uint32_t priority : {100u, 1u, 50u})
        expected.insert(Create(V_LIGHT_TYPE_DIRECTIONAL, priority).GetLightID());
    // Nine enabled lights in view of priorities 10 to 90 and one switched off above them all.
    std::vector<uint16_t> byPriority;
    for (uint32_t priority : {30u, 90u, 10u, 70u, 50u, 20u, 80u, 40u, 60u})
    {
        Editor_ActualLight& light = Create(V_LIGHT_TYPE_POINT, priority);
        // The list of visible lights is filled by hand, in mixed order, so no culling pass is
        // needed and the choice has to come from the priorities.
        Editor_ActualLightManager::m_VisibleLights.AddTail(&light);
        if (priority >= 50)
            expected.insert(light.GetLightID());
    }
    Editor_ActualLight& off = Create(V_LIGHT_TYPE_POINT, 200);
    off.m_IsEnabled = false;
    // It stands at the head of the list with the highest priority, so nothing but its being
    // switched off can keep it out.
    Editor_ActualLightManager::m_VisibleLights.AddHead(&off);

    Editor_ActualLightManager::ActivateLights();
    EXPECT_EQ(ActiveLightIDs(), expected);

    // A directional light switched off makes room for the next light in view.
    Editor_ActualLight& low = *Editor_ActualLightManager::GetLight(*expected.begin() + 1);
    // The dereference comes before the + 1, so the line above takes the ID after the smallest
    // expected one, not the second element of the set. This assertion makes sure that it names a
    // directional light.
    ASSERT_EQ(low.m_Type, V_LIGHT_TYPE_DIRECTIONAL);
    low.m_IsEnabled = false;
    Editor_ActualLightManager::ActivateLights();
    EXPECT_FALSE(low.m_IsActive);
    // Two directional lights remain, so six point lights fit, and the total stays at eight.
    EXPECT_EQ(ActiveLightIDs().size(), 8u);
}

// Fills the table to its last slot, frees one and takes it again. With a single slot free, the
// next light must land in it, which makes the reuse predictable.
TEST_F(ActualLights, TheTableRunsOutAndAReusedLightIsANewLight)
{
    std::vector<V_LightHandle> handles;
    for (uint32_t i = 0; i < Editor_ActualLightManager::GetMaxLights(); ++i)
        handles.push_back(Editor_ActualLightManager::CreateLight(V_LIGHT_TYPE_DIRECTIONAL));
    EXPECT_EQ(std::count(handles.begin(), handles.end(), V_INVALID_HANDLE), 0);
    EXPECT_EQ(Editor_ActualLightManager::m_DirectionalLights.GetSize(), 256u);
    // The limit holds for all lights together: directional lights fill the table, and a point
    // light is refused with an invalid handle, not a failure.
    EXPECT_EQ(Editor_ActualLightManager::CreateLight(V_LIGHT_TYPE_POINT), V_INVALID_HANDLE);

    // The reference stays good after DestroyLight, because the table keeps the object and just
    // marks it as not in use.
    auto& light = *static_cast<Editor_ActualLight*>(handles[7]->element);
    const uint16_t lightID = light.GetLightID();
    const uint32_t firstID = light.GetRawID();
    EXPECT_EQ(Editor_ActualLightManager::GetLightHandle(lightID), handles[7]);
    Editor_ActualLightManager::DestroyLight(handles[7]);
    EXPECT_EQ(Editor_ActualLightManager::m_DirectionalLights.GetSize(), 255u);
    // Lookups by ID know just the lights in use and give nothing now, while GetLightByIndex below
    // still gives the slot itself.
    EXPECT_EQ(Editor_ActualLightManager::GetLight(lightID), nullptr);
    EXPECT_EQ(Editor_ActualLightManager::GetLightHandle(lightID), V_INVALID_HANDLE);
    EXPECT_EQ(Editor_ActualLightManager::GetLightByIndex(lightID), &light);
    // A handle given back twice is no light any more.
    Editor_ActualLightManager::DestroyLight(handles[7]);

    const V_LightHandle hAgain = Editor_ActualLightManager::CreateLight(V_LIGHT_TYPE_POINT);
    ASSERT_NE(hAgain, V_INVALID_HANDLE);
    EXPECT_EQ(hAgain->element, &light);
    // A raw ID joins the slot's index with a count. The index is the old one and the count is not,
    // so an ID kept from the first light can be told from the new light's.
    EXPECT_EQ(V_ID::GetIndex(light.GetRawID()), lightID);
    EXPECT_NE(V_ID::GetCount(light.GetRawID()), V_ID::GetCount(firstID));
    EXPECT_FALSE(light.IsIDInvalid());
}

// Follows one point light through creation, a change of layer and its return, and then shows that
// a directional light is entered in neither structure.
TEST_F(ActualLights, PlacedLightsStandInTheirLayersSortAndTheCuller)
{
    CMedDoc& doc = Doc();
    Editor_ActualLight& point = Create(V_LIGHT_TYPE_POINT);
    EXPECT_TRUE(point.IsInSort(&doc.m_ObjectSorts[V_TERRAIN_LAYER_TOP]));
    EXPECT_TRUE(point.IsInCuller(&doc.m_VisibilityCuller));
    point.SetRange(6.0f);
    point.SetPosition(V_Vector(100.0f, 100.0f, 0.0f));
    EXPECT_EQ(point.GetExtent(), V_Vector(6.0f, 6.0f, 6.0f));
    std::vector<uint32_t> found;
    // The callback is a plain function pointer, so the lambda captures nothing and the vector
    // travels through the void pointer.
    const auto collect = [](uint32_t id, void* pFound) {
        static_cast<std::vector<uint32_t>*>(pFound)->push_back(id);
        return true;
    };
    // The point lies 4 units from the light's centre and within its extent of 6, so the light is
    // found by its reach and not just at its position.
    doc.m_ObjectSorts[V_TERRAIN_LAYER_TOP].FindObjectsAtPoint(collect, &found, 104.0f, 100.0f, false);
    EXPECT_EQ(found, std::vector<uint32_t>{point.GetLightID()});

    // The setter itself moves the light from one sort to the other; nothing has to be refreshed
    // afterwards.
    point.SetTerrainLayer(V_TERRAIN_LAYER_BOTTOM);
    EXPECT_FALSE(point.IsInSort(&doc.m_ObjectSorts[V_TERRAIN_LAYER_TOP]));
    EXPECT_TRUE(point.IsInSort(&doc.m_ObjectSorts[V_TERRAIN_LAYER_BOTTOM]));

    // Given back, it leaves both.
    Editor_ActualLightManager::DestroyLight(V_LightManager::GetUsedLights().FindPtr(&point));
    // The light can still be asked after it was given back because its slot in the table remains.
    EXPECT_FALSE(point.IsInSort(&doc.m_ObjectSorts[V_TERRAIN_LAYER_BOTTOM]));
    EXPECT_EQ(point.GetCuller(), nullptr);

    Editor_ActualLight& sun = Create(V_LIGHT_TYPE_DIRECTIONAL);
    EXPECT_EQ(sun.GetCuller(), nullptr);
    EXPECT_FALSE(sun.IsInSort(&doc.m_ObjectSorts[V_TERRAIN_LAYER_TOP]));
}

TEST_F(ActualLights, DirectionRangeAndBoundsFollowTheType)
{
    // A zero direction leaves the default, +y, and other directions are brought to length 1. For
    // the first spot light, reach 8 gives a box centred 4 ahead with half size 4, so it spans 0 to
    // 8 along y. A negative range becomes 0 and the box shrinks to a point. A directional light
    // ignores the range given and keeps one fixed, very large value.
    const struct
    {
        V_LIGHT_TYPE type;
        V_Vector direction;
        float range;
        V_Vector expectedDirection;
        float expectedRange;
        V_Vector boundsCentre;
        V_Vector boundsHalf;
    } cases[] = {
        // A spot light's box covers the half of its reach ahead of it.
        {V_LIGHT_TYPE_SPOT, V_Vector(0, 0, 0), 8.0f, V_Vector(0, 1, 0), 8.0f, V_Vector(0, 4, 0), V_Vector(4, 4, 4)},
        {V_LIGHT_TYPE_SPOT, V_Vector(0, 0, -3), -2.0f, V_Vector(0, 0, -1), 0.0f, V_Vector(), V_Vector()},
        // A point light has no direction.
        {V_LIGHT_TYPE_POINT, V_Vector(1, 0, 0), 5.0f, V_Vector(0, 1, 0), 5.0f, V_Vector(), V_Vector(5, 5, 5)},
        {V_LIGHT_TYPE_DIRECTIONAL, V_Vector(0, 0, -2), 5.0f, V_Vector(0, 0, -1), 1.8446743e19f, V_Vector(),
         V_Vector(1.8446743e19f, 1.8446743e19f, 1.8446743e19f)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        Editor_ActualLight& light = Create(c.type);
        // Direction and range are both set before the bounds are read, since a spot light's box
        // depends on the two together.
        light.SetDirection(c.direction);
        light.SetRange(c.range);
        VorneTest::ExpectVector(light.m_Direction, c.expectedDirection);
        EXPECT_EQ(light.m_Range, c.expectedRange);
        VorneTest::ExpectVector(light.GetBoundsCentre(), c.boundsCentre);
        EXPECT_EQ(light.GetBoundsHalfDims(), c.boundsHalf);
    }
}

// Each layer has a global light with a sun and a rim light of its own, so four engine lights exist
// while just the current layer's two may shine.
TEST_F(ActualLights, GlobalLightsLightTheCurrentLayerOnly)
{
    CMedDoc& doc = Doc();
    doc.m_LightManager.Init();
    // The layer is chosen before the refresh, which is what switches the lights on or off for it.
    doc.m_CurrentTerrainLayer = V_TERRAIN_LAYER_BOTTOM;
    doc.m_LightManager.RefreshAllLights();
    for (uint32_t layer : {V_TERRAIN_LAYER_TOP, V_TERRAIN_LAYER_BOTTOM})
    {
        Editor_GlobalLight& global = *doc.m_LightManager.GetGlobalLight(layer);
        const bool current = layer == V_TERRAIN_LAYER_BOTTOM;
        for (V_LightHandle hLight : {global.GetSunLight(), global.GetRimLight()})
        {
            const V_Light* pLight = V_LightManager::GetLight(hLight);
            ASSERT_NE(pLight, nullptr);
            EXPECT_EQ(pLight->m_Type, V_LIGHT_TYPE_DIRECTIONAL);
            EXPECT_EQ(pLight->m_SortKey, GLOBAL_LIGHT_PRIORITY);
            EXPECT_EQ(pLight->m_IsEnabled, current) << layer;
            // Being active is checked as well as being enabled: the refresh also has to hand the
            // lights to the engine.
            EXPECT_EQ(pLight->m_IsActive, current) << layer;
        }
    }
    // The sun shines away from its vector with the sun colour times its intensity and the ambient term.
    Editor_GlobalLight& global = *doc.m_LightManager.GetGlobalLight(V_TERRAIN_LAYER_BOTTOM);
    // The vector points to the sun and has length 5. Turned round and divided by 5 it gives the
    // light's direction, (0, -0.6, -0.8).
    global.SetPositionVector(V_Vector(0.0f, 3.0f, 4.0f));
    global.SetSunColor(V_Color(1.0f, 0.5f, 0.0f));
    global.SetSunIntensity(0.5f);
    global.SetColor(V_Color(0.2f, 0.2f, 0.2f));
    global.SetIntensity(2.0f);
    doc.m_LightManager.ApplyGlobalLights();
    const V_Light& sun = *V_LightManager::GetLight(global.GetSunLight());
    VorneTest::ExpectVector(sun.m_Direction, V_Vector(0.0f, -0.6f, -0.8f));
    // Red is 1.0 * 0.5 and green 0.5 * 0.5. The ambient term has its own intensity: 0.2 * 2 = 0.4,
    // untouched by the sun's 0.5.
    EXPECT_NEAR(sun.m_Diffuse.r, 0.5f, 0.01f);
    EXPECT_NEAR(sun.m_Diffuse.g, 0.25f, 0.01f);
    EXPECT_NEAR(sun.m_Ambient.b, 0.4f, 0.01f);

    // The engine lights go back with the level's lights, and no light is left used.
    doc.m_LightManager.Free();
    EXPECT_EQ(V_LightManager::GetUsedLights().GetSize(), 0u);
    EXPECT_EQ(Editor_ActualLightManager::m_DirectionalLights.GetSize(), 0u);
}

// Each setter of the global light writes its engine light, and a lit engine light reaches the device at once: the
// light panel's changes show in the next frame without anything else applying the global lights. The sun's
// colour and intensity are those of its key frame nearest time 0, which the level saves.
TEST_F(ActualLights, GlobalLightSettersWriteTheEngineLightsAtOnce)
{
    CMedDoc& doc = Doc();
    doc.m_LightManager.Init();
    doc.m_LightManager.RefreshAllLights();
    Editor_GlobalLight& global = *doc.m_LightManager.GetGlobalLight(V_TERRAIN_LAYER_TOP);
    // These references point at the engine lights themselves, so the table below reads the values
    // as each setter leaves them.
    const V_Light& sun = *V_LightManager::GetLight(global.GetSunLight());
    const V_Light& rim = *V_LightManager::GetLight(global.GetRimLight());
    // Both must be active from the start, since the checks below look for them on the device.
    ASSERT_TRUE(sun.m_IsActive && rim.m_IsActive);
    // Whether a device light holds exactly what the engine light says.
    const auto onDevice = [](const V_Light& light)
    {
        // The device slot of a light is not known here, so each supported slot is compared with
        // what the light would send. D3DLIGHT9 consists of four-byte members without gaps, which
        // allows comparing the memory.
        D3DLIGHT9 expected;
        light.FillDirect3DLight(expected);
        for (DWORD index = 0; index < V_Rasterizer::GetMaxActiveLightsSupported(); ++index)
        {
            D3DLIGHT9 held;
            if (SUCCEEDED(V_Rasterizer::GetDirect3DDevice()->GetLight(index, &held)) &&
                std::memcmp(&held, &expected, sizeof(held)) == 0)
                return true;
        }
        return false;
    };
    // The cases build on each other and their order matters. The sun intensity of 0.5 halves the
    // colour set just before it to (0.5, 0.25, 0), and the ambient and rim intensities likewise
    // scale the colours set before them. The first case expects the colour unchanged because the
    // sun's intensity is still 1.
    const struct
    {
        const char* name;
        std::function<void()> set;
        const V_Light& light;
        std::function<V_Vector()> value;
        V_Vector expected;
    } cases[] = {
        {"sun colour", [&] { global.SetSunColor(V_Color(1.0f, 0.5f, 0.0f)); }, sun,
         [&] { return V_Vector(sun.m_Diffuse.r, sun.m_Diffuse.g, sun.m_Diffuse.b); }, V_Vector(1.0f, 0.5f, 0.0f)},
        {"sun intensity", [&] { global.SetSunIntensity(0.5f); }, sun,
         [&] { return V_Vector(sun.m_Diffuse.r, sun.m_Diffuse.g, sun.m_Diffuse.b); }, V_Vector(0.5f, 0.25f, 0.0f)},
        {"ambient colour", [&] { global.SetColor(V_Color(0.2f, 0.4f, 0.2f)); }, sun,
         [&] { return V_Vector(sun.m_Ambient.r, sun.m_Ambient.g, sun.m_Ambient.b); }, V_Vector(0.2f, 0.4f, 0.2f)},
        {"ambient intensity", [&] { global.SetIntensity(2.0f); }, sun,
         [&] { return V_Vector(sun.m_Ambient.r, sun.m_Ambient.g, sun.m_Ambient.b); }, V_Vector(0.4f, 0.8f, 0.4f)},
        {"rim colour", [&] { global.SetRimColor(V_Color(0.0f, 0.6f, 1.0f)); }, rim,
         [&] { return V_Vector(rim.m_Diffuse.r, rim.m_Diffuse.g, rim.m_Diffuse.b); }, V_Vector(0.0f, 0.6f, 1.0f)},
        {"rim intensity", [&] { global.SetRimIntensity(0.5f); }, rim,
         [&] { return V_Vector(rim.m_Diffuse.r, rim.m_Diffuse.g, rim.m_Diffuse.b); }, V_Vector(0.0f, 0.3f, 0.5f)},
        {"sun vector", [&] { global.SetPositionVector(V_Vector(0.0f, 3.0f, 4.0f)); }, sun,
         [&] { return sun.m_Direction; }, V_Vector(0.0f, -0.6f, -0.8f)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Nothing applies the lights between the setter and the two checks, so the setter alone
        // must have reached the engine light and the device.
        c.set();
        VorneTest::ExpectVector(c.value(), c.expected, 0.01f);
        EXPECT_TRUE(onDevice(c.light)) << "the device light follows";
    }
    // The setters change the existing key frame and add none. It keeps the colour unscaled: the
    // intensity is stored apart and multiplied in just for the engine light.
    EXPECT_EQ(global.GetSun()->GetKeyFrameList().GetSize(), 1u);
    EXPECT_EQ(global.GetSun()->GetNearestKeyFrame(0.0f)->m_Color.GetPacked(), V_Color(1.0f, 0.5f, 0.0f).GetPacked());
    EXPECT_EQ(global.GetSunIntensity(), 0.5f);

    // Units are drawn under a white sun of intensity 1; the sun's own values come back after them.
    global.SetSunIntensity(1.0f);
    global.SetSunColor(V_COLOR_WHITE);
    VorneTest::ExpectVector(V_Vector(sun.m_Diffuse.r, sun.m_Diffuse.g, sun.m_Diffuse.b), V_Vector(1, 1, 1), 0.01f);
    EXPECT_TRUE(onDevice(sun));
    // The engine light holds the product of both values, so both have to be put back before it is
    // right again; after the first of these calls it is still white at half strength.
    global.SetSunIntensity(0.5f);
    global.SetSunColor(V_Color(1.0f, 0.5f, 0.0f));
    VorneTest::ExpectVector(V_Vector(sun.m_Diffuse.r, sun.m_Diffuse.g, sun.m_Diffuse.b), V_Vector(0.5f, 0.25f, 0.0f),
                            0.01f);

    // Applying the lights again, as every frame that draws units does, keeps the sun the setters left, also in a day
    // of several key frames that starts at another one.
    global.GetSun()->AddKeyFrame(0.5f, V_COLOR_BLUE, V_COLOR_BLUE);
    // The day now starts at the blue key frame. Applying the lights must still use the frame
    // nearest time 0, so the expected colour has no blue.
    global.SetInitialTime(0.5f, false);
    global.Apply(true);
    VorneTest::ExpectVector(V_Vector(sun.m_Diffuse.r, sun.m_Diffuse.g, sun.m_Diffuse.b), V_Vector(0.5f, 0.25f, 0.0f),
                            0.01f);
}

// Time runs from 0 to 1 over a day, with dawn at 0.25 and dusk at 0.75. The alphas tell how far
// the day or the night has come, not how bright it is.
TEST_F(ActualLights, TheDayAndTheNightRunBetweenDawnAndDusk)
{
    Editor_GlobalLight global;
    global.Init();
    // Noon is halfway through the day, 0.5. The night starts at 0.75 and runs over midnight: 0.875
    // is a quarter of it, 0 is half and 0.125 is three quarters. At dawn and dusk themselves both
    // values are 0.
    const struct
    {
        float time;
        float day;
        float night;
    } cases[] = {
        {0.5f, 0.5f, 0.0f}, {0.25f, 0.0f, 0.0f},  {0.75f, 0.0f, 0.0f},
        {0.125f, 0.0f, 0.75f}, {0.875f, 0.0f, 0.25f}, {0.0f, 0.0f, 0.5f},
    };
    for (const auto& c : cases)
    {
        global.SetInitialTime(c.time, false);
        EXPECT_FLOAT_EQ(global.GetDayAlpha(), c.day) << c.time;
        EXPECT_FLOAT_EQ(global.GetNightAlpha(), c.night) << c.time;
    }
    // A time beyond the day is held at its end, not wrapped round.
    global.SetInitialTime(7.0f, false);
    EXPECT_EQ(global.m_InitialTime, 1.0f);

    // The hour has no leading zero and the minutes have two digits. 3660 seconds are one hour and
    // one minute; 86399 gives 23:59, as the seconds left over are dropped and not rounded up.
    const struct
    {
        float seconds;
        const char16_t* text;
    } times[] = {{43200.0f, u"12:00"}, {3660.0f, u"1:01"}, {0.0f, u"0:00"}, {86399.0f, u"23:59"}, {600.0f, u"0:10"}};
    for (const auto& t : times)
    {
        V_String text;
        // The text starts with a word of its own to show that FormatTime appends and leaves what
        // is there.
        text = u"at ";
        Editor_GlobalLight::FormatTime(t.seconds, text);
        EXPECT_EQ(Text(text), std::u16string(u"at ") + t.text) << t.seconds;
    }
}

TEST_F(ActualLights, TheSunMovesOverTheTopLayerThroughTheDay)
{
    // The level needs its ground first, because the expected positions are measured by the top
    // layer's width and depth.
    GiveFlatGround();
    Editor_GlobalLight& global = *Doc().m_LightManager.GetGlobalLight(V_TERRAIN_LAYER_TOP);
    const float width = Doc().m_LevelSystem.GetTopLayerWidth();
    const float depth = Doc().m_LevelSystem.GetTopLayerDepth();
    // x is a share of the layer's width. The sun starts the day at the far edge, 1, passes the
    // middle at noon and reaches 0 at dusk. At 0.125, three quarters through the night, it stands
    // at 0.75 on its way back to 1.
    const struct
    {
        float time;
        float x;
    } cases[] = {{0.5f, 0.5f}, {0.25f, 1.0f}, {0.75f, 0.0f}, {0.125f, 0.75f}};
    for (const auto& c : cases)
    {
        global.SetInitialTime(c.time, true);
        VorneTest::ExpectVector(global.m_Position, V_Vector(c.x * width, 0.0f, depth));
    }
}

TEST_F(ActualLights, ShadowBoundsReachWhereTheSunMeetsTheGround)
{
    GiveFlatGround();
    Editor_GlobalLight& global = *Doc().m_LightManager.GetGlobalLight(V_TERRAIN_LAYER_TOP);
    const float width = Doc().m_LevelSystem.GetTopLayerWidth();
    // The light runs against the sun vector. The distance is what ExtendShadowBounds returns: how
    // far the point is from the ground along the light, or 0 when the light does not reach it on
    // the map. In the second case it moves 100 along x for each unit down, so falling 3 would take
    // it 300 to the side.
    const struct
    {
        V_Vector sun;
        V_Vector point;
        float distance;
        V_Vector minimum;
        V_Vector maximum;
    } cases[] = {
        // Straight down from 3 above the ground.
        {V_Vector(0, 0, 1), V_Vector(8, 8, kMarkupGround + 3), 3.0f, V_Vector(5, 5, 0), V_Vector(9, 9, 9)},
        // Low light towards +x that leaves the map before reaching the ground widens the box to that edge.
        {V_Vector(-100, 0, 1), V_Vector(15, 8, kMarkupGround + 3), 0.0f, V_Vector(5, 5, 0), V_Vector(width, 9, 9)},
        // Light that rises leaves the box alone.
        {V_Vector(0, 0, -1), V_Vector(8, 8, kMarkupGround + 3), 0.0f, V_Vector(5, 5, 0), V_Vector(9, 9, 9)},
    };
    for (const auto& c : cases)
    {
        global.SetPositionVector(c.sun);
        // Set anew for each case, because the call widens the box it is given in place.
        V_Vector minimum(5, 5, 0);
        V_Vector maximum(9, 9, 9);
        EXPECT_NEAR(global.ExtendShadowBounds(c.point, minimum, maximum), c.distance, 0.01f);
        VorneTest::ExpectVector(minimum, c.minimum);
        VorneTest::ExpectVector(maximum, c.maximum);
    }
}

// Follows an editor light through its life: the engine light takes over the key frame, the
// position, the layer and the priority, and goes back to the table at the end.
TEST_F(ActualLights, APointLightDrivesAnEngineLightOnItsLayer)
{
    CMedDoc& doc = Doc();
    doc.m_LightManager.Init();
    Editor_Light* pLight = doc.m_LightManager.CreatePointLight(5, V_TERRAIN_LAYER_TOP);
    ASSERT_NE(pLight, nullptr);
    // A new point light already has one key frame. This is a reference to it, so the changes below
    // land in the light, but the engine light sees them just after UpdateEngineLight.
    Editor_LightKeyFrame& frame = pLight->GetKeyFrameList().GetHeadNode()->element;
    frame.m_Color = V_Color(1.0f, 0.5f, 0.0f);
    frame.m_Intensity = 0.5f;
    frame.m_Radius = 12.0f;
    frame.m_LinearAttenuation = -1.0f;
    pLight->UpdateEngineLight(0.5f);
    ASSERT_TRUE(Editor_ActualLightManager::IsHandedOut(pLight->GetActualLight()));
    auto& engine = *static_cast<Editor_ActualLight*>(pLight->GetActualLight()->element);
    EXPECT_EQ(engine.m_Type, V_LIGHT_TYPE_POINT);
    EXPECT_NEAR(engine.m_Diffuse.r, 0.5f, 0.01f);
    EXPECT_NEAR(engine.m_Diffuse.g, 0.25f, 0.01f);
    EXPECT_EQ(engine.m_Range, 12.0f);
    EXPECT_EQ(engine.m_Attenuation1, 0.0f) << "attenuations below 0 reach the engine as 0";
    // The limit is applied on the way to the engine; the key frame keeps the value that was
    // entered.
    EXPECT_EQ(frame.m_LinearAttenuation, -1.0f);

    pLight->SetPosition(V_Vector(40.0f, 50.0f, 3.0f));
    // The class name picks the position in the V_Light base, the one the engine uses.
    VorneTest::ExpectVector(engine.V_Light::m_Position, V_Vector(40.0f, 50.0f, 3.0f));
    pLight->SetTerrainLayer(V_TERRAIN_LAYER_BOTTOM);
    EXPECT_TRUE(engine.IsInSort(&doc.m_ObjectSorts[V_TERRAIN_LAYER_BOTTOM]));

    // Higher priorities go first in the engine's list.
    Editor_Light* pOther = doc.m_LightManager.CreatePointLight(6, V_TERRAIN_LAYER_TOP);
    ASSERT_NE(pOther, nullptr);
    // The second light was made last and gets the higher priority, 9 against 3, so the list is
    // ordered by priority here.
    pOther->SetPriority(9);
    pLight->SetPriority(3);
    EXPECT_EQ(V_LightManager::GetUsedLights().GetFirst(), pOther->GetActualLight()->element);
    Editor_Light copy;
    copy.SetPriority(4);
    EXPECT_EQ(copy.GetStoredPriority(), 0) << "a copy without an engine light keeps nothing";

    // Only the current layer's point lights are on after a refresh.
    doc.m_CurrentTerrainLayer = V_TERRAIN_LAYER_TOP;
    doc.m_LightManager.RefreshAllLights();
    // The first light was moved to the bottom layer above, so the refresh for the top layer
    // switches it off and leaves the other on.
    EXPECT_FALSE(engine.m_IsEnabled);
    EXPECT_TRUE(pOther->GetActualLight()->element->m_IsEnabled);

    // Deleting the light gives its engine light back.
    const uint16_t lightID = engine.GetLightID();
    doc.m_LightManager.DeleteItem(pLight);
    EXPECT_EQ(Editor_ActualLightManager::GetLight(lightID), nullptr);
}

// Builds the record a level file would hold and turns it into an editor light, without adding it
// to the light manager.
TEST_F(ActualLights, AnImportedPointLightHasItsEngineLightOnItsLayer)
{
    CMedDoc& doc = Doc();
    doc.m_LightManager.Init();
    LightData record;
    record.m_TerrainLayer = V_TERRAIN_LAYER_BOTTOM;
    record.m_Position = V_Vector(20.0f, 30.0f, 1.0f);
    record.m_GUID = 44;
    LightKeyFrameData keyFrame;
    keyFrame.m_Color = V_Color(0.0f, 1.0f, 0.0f);
    keyFrame.m_Intensity = 1.0f;
    keyFrame.m_Radius = 9.0f;
    record.m_KeyFrameList.AddTail(keyFrame);
    // The record carries its count apart from the list, so it is set to match the one key frame
    // added.
    record.m_NumKeyFrames = 1;
    Editor_Light light;
    ASSERT_TRUE(doc.LightDataToLight(record, light));
    // The import alone has to make the engine light; the test never calls UpdateEngineLight.
    ASSERT_TRUE(Editor_ActualLightManager::IsHandedOut(light.GetActualLight()));
    auto& engine = *static_cast<Editor_ActualLight*>(light.GetActualLight()->element);
    EXPECT_EQ(engine.GetTerrainLayer(), V_TERRAIN_LAYER_BOTTOM);
    EXPECT_TRUE(engine.IsInSort(&doc.m_ObjectSorts[V_TERRAIN_LAYER_BOTTOM]));
    EXPECT_EQ(engine.m_Range, 9.0f);
    EXPECT_NEAR(engine.m_Diffuse.g, 1.0f, 0.01f);
    // Compared with the imported light's own position rather than the record's: what counts here
    // is that the two lights agree.
    VorneTest::ExpectVector(engine.V_Light::m_Position, light.GetPosition());
}

TEST_F(ActualLights, TheShadowOverlayCoversTheWholeFrameAfterAResize)
{
    Editor_GlobalLight& global = *Doc().m_LightManager.GetGlobalLight(V_TERRAIN_LAYER_TOP);
    // Two sizes in a row show that the overlay follows the new frame and does not keep the size it
    // had before the reset.
    for (V_RESOLUTION resolution : {2u, 3u})
    {
        SCOPED_TRACE(resolution);
        ASSERT_TRUE(V_Rasterizer::ResetDevice(resolution, D3DFMT_X8R8G8B8));
        // On a white ground a pixel the overlay misses stays at 0xFF and stands out.
        V_Rasterizer::SetClearColor(V_Color(V_COLOR_WHITE));
        V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
        V_Rasterizer::BeginScene();
        global.DrawShadowOverlay();
        V_Rasterizer::EndScene();
        UINT width = 0;
        UINT height = 0;
        const std::vector<DWORD> frame =
            VorneTest::FrameBufferPixels(V_Rasterizer::GetDirect3DDevice(), width, height);
        VorneTest::SaveFramePng(resolution == 2 ? "shadow-overlay-small" : "shadow-overlay-large", width, height,
                                reinterpret_cast<const uint8_t*>(frame.data()), width * 4);
        // Counts pixels by their blue byte. Covered ones lie near 0x77, below the limit of 0x80,
        // so a single uncovered strip makes the count rise.
        uint32_t bright = 0;
        for (DWORD pixel : frame)
            if ((pixel & 0xFF) > 0x80)
                ++bright;
        // The shadow colour, black at 0x88 alpha, leaves white at 0x77.
        EXPECT_EQ(bright, 0u) << width << " x " << height;
        // A pixel from the middle of the first row. White keeps 255 - 136 = 119, or 0x77; an
        // overlay drawn twice would leave about 0x38, which the count above would not notice.
        EXPECT_NEAR(static_cast<int>(frame[width / 2] & 0xFF), 0x77, 2);
    }
}

// Calls the light's Draw directly in two edit modes, so the decision whether to show the marker
// has to be made in Draw itself.
TEST_F(ActualLights, LightsShowOnlyInTheLightMode)
{
    CMedDoc& doc = Doc();
    doc.m_LightManager.Init();
    Editor_Light* pLight = doc.m_LightManager.CreatePointLight(5, V_TERRAIN_LAYER_TOP);
    ASSERT_NE(pLight, nullptr);
    pLight->SetPosition(V_Vector(0.0f, 0.0f, 0.0f));
    pLight->SetHighlighted(true);
    ASSERT_TRUE(V_RUT::CreateBuffers());
    // The camera stands 6 units in front of the light, looks straight at it and has z as its up
    // direction, so a drawn marker must be in view.
    V_Rasterizer::SetViewMatrix(V_Vector(0.0f, -6.0f, 0.0f), V_Vector(), V_Vector(0.0f, 0.0f, 1.0f));
    const struct
    {
        EditMode mode;
        bool drawn;
    } cases[] = {{EDITMODE_OBJECTS, false}, {EDITMODE_LIGHTS, true}};
    for (const auto& c : cases)
    {
        doc.m_EditMode = c.mode;
        V_Rasterizer::SetClearColor(V_Color(V_COLOR_BLACK));
        V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
        V_Rasterizer::BeginScene();
        pLight->Draw();
        V_Rasterizer::EndScene();
        UINT width = 0;
        UINT height = 0;
        const std::vector<DWORD> frame =
            VorneTest::FrameBufferPixels(V_Rasterizer::GetDirect3DDevice(), width, height);
        // Just the green byte is tested, and it must be full. The frame was cleared to black, so
        // such a pixel can come from nothing but the marker.
        const bool green = std::any_of(frame.begin(), frame.end(), [](DWORD p) { return (p & 0x00FF00u) == 0x00FF00u; });
        EXPECT_EQ(green, c.drawn) << c.mode;
        if (c.drawn)
            VorneTest::SaveFramePng("light-marker", width, height, reinterpret_cast<const uint8_t*>(frame.data()),
                                    width * 4);
    }
}
