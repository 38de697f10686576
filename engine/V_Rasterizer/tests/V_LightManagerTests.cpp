/*
 * Checks that three records of which lights are lit stay in step: the flag on the light, the
 * manager's list of active lights and the enable states of the device. A light is created from a
 * pool, takes one of a few device slots when activated and gives it back when deactivated or
 * destroyed. The tests compare the records after ordinary use, after a lost device is restored and
 * after the device has refused a call. The last test runs the manager on a light that it does not
 * own.
 */
#include "V_RasterizerTestDevice.h"

#include "ScriptedMessageBoxes.h"
#include "V_Rasterizer/scene/V_LightManager.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

using V_RasterizerTest::RasterizerFixture;

namespace
{
class LightManagerFixture : public RasterizerFixture
{
protected:
    V_LightHandle Create(V_LIGHT_TYPE type = V_LIGHT_TYPE_POINT)
    {
        V_LightHandle hLight = V_LightManager::CreateLight(type);
        EXPECT_NE(hLight, V_INVALID_HANDLE);
        return hLight;
    }

    // The device's light indices that are switched on.
    std::set<DWORD> DeviceLightsOn()
    {
        std::set<DWORD> on;
        for (DWORD index = 0; index < V_MAX_DEVICE_LIGHTS; ++index)
        {
            BOOL enabled = FALSE;
            // A light index that was never set makes GetLightEnable fail, which counts as off. A
            // BOOL is true for any value but FALSE.
            if (m_pDevice->GetLightEnable(index, &enabled) == D3D_OK && enabled != FALSE)
                on.insert(index);
        }
        return on;
    }

    std::vector<V_LightHandle> Active()
    {
        V_LightHandleList list;
        V_LightManager::GetActiveLights(list);
        std::vector<V_LightHandle> handles;
        // The list keeps its own cursor: GetFirst starts it, GetNext moves it on and a null ends
        // the walk.
        for (V_LightHandle* p = list.GetFirst(); p != nullptr; p = list.GetNext())
            handles.push_back(*p);
        return handles;
    }
};
} // namespace

TEST_F(LightManagerFixture, EightLightsFillTheSlotsAndANinthIsRefused)
{
    std::vector<V_LightHandle> lights;
    for (int i = 0; i < 9; ++i)
        lights.push_back(Create());
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(V_LightManager::ActivateLight(lights[i])) << i;
    EXPECT_EQ(DeviceLightsOn(), (std::set<DWORD>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_FALSE(V_LightManager::ActivateLight(lights[8]));
    EXPECT_FALSE(V_LightManager::GetLight(lights[8])->m_IsActive);

    // An active light is only updated in its slot.
    const UINT enables = m_pCalls->Calls(D3D9CALL_LightEnable);
    EXPECT_TRUE(V_LightManager::ActivateLight(lights[3]));
    EXPECT_EQ(m_pCalls->Calls(D3D9CALL_LightEnable), enables);

    // One slot given back is enough for the ninth light, whichever slot it was.
    V_LightManager::DeactivateLight(lights[3]);
    EXPECT_FALSE(V_LightManager::GetLight(lights[3])->m_IsActive);
    EXPECT_EQ(DeviceLightsOn().size(), 7u);
    EXPECT_TRUE(V_LightManager::ActivateLight(lights[8]));
    EXPECT_EQ(DeviceLightsOn().size(), 8u);
}

TEST_F(LightManagerFixture, ActiveLightsAreSavedAndRestoredAroundOtherLighting)
{
    const V_LightHandle a = Create();
    const V_LightHandle b = Create(V_LIGHT_TYPE_DIRECTIONAL);
    const V_LightHandle c = Create(V_LIGHT_TYPE_SPOT);
    V_LightManager::ActivateLight(a);
    V_LightManager::ActivateLight(b);
    V_LightHandleList saved;
    V_LightManager::GetActiveLights(saved);
    EXPECT_EQ(saved.GetSize(), 2u);

    V_LightHandleList objectLights;
    objectLights.AddTail(c);
    // The new list replaces the old set: a and b go off without being named.
    V_LightManager::SetActiveLights(objectLights);
    EXPECT_EQ(Active(), std::vector<V_LightHandle>{c});
    EXPECT_FALSE(V_LightManager::GetLight(a)->m_IsActive);

    V_LightManager::SetActiveLights(saved);
    const std::vector<V_LightHandle> restored = Active();
    // Compared as sets, so the order of the lights after restoring does not matter.
    EXPECT_EQ(std::set<V_LightHandle>(restored.begin(), restored.end()), (std::set<V_LightHandle>{a, b}));
    EXPECT_TRUE(V_LightManager::GetLight(b)->m_IsActive);
    EXPECT_FALSE(V_LightManager::GetLight(c)->m_IsActive);
    EXPECT_EQ(DeviceLightsOn().size(), 2u);
}

TEST_F(LightManagerFixture, DestroyingAnActiveLightSwitchesItOffFirst)
{
    const V_LightHandle hLight = Create(V_LIGHT_TYPE_SPOT);
    V_Light* pLight = V_LightManager::GetLight(hLight);
    // The key and the spot type both differ from the defaults, so the checks below can see the
    // light being put back.
    pLight->m_SortKey = 9;
    ASSERT_TRUE(V_LightManager::ActivateLight(hLight));
    const uint32_t available = V_LightManager::GetAvailableLights().GetSize();
    V_LightManager::DestroyLight(hLight);
    EXPECT_TRUE(DeviceLightsOn().empty());
    // The light goes back to the available list instead of being freed, so the pointer may still
    // be read here.
    EXPECT_FALSE(pLight->m_IsActive);
    EXPECT_EQ(pLight->m_SortKey, 0u) << "back to its defaults";
    EXPECT_EQ(pLight->m_Type, V_LIGHT_TYPE_POINT);
    EXPECT_EQ(V_LightManager::GetAvailableLights().GetSize(), available + 1);
    EXPECT_EQ(V_LightManager::GetUsedLights().GetSize(), 0u);
}

TEST_F(LightManagerFixture, EnabledLightsActivateAndTheResetPutsThemBack)
{
    const V_LightHandle on = Create();
    const V_LightHandle off = Create();
    // m_IsEnabled marks a light as wanted, while m_IsActive says that it holds a device slot.
    // ActivateEnabledLights turns the first into the second and passes over the other light.
    V_LightManager::GetLight(on)->m_IsEnabled = true;
    V_LightManager::ActivateEnabledLights();
    EXPECT_TRUE(V_LightManager::GetLight(on)->m_IsActive);
    EXPECT_FALSE(V_LightManager::GetLight(off)->m_IsActive);
    const std::set<DWORD> before = DeviceLightsOn();
    // The first element is dereferenced below, so an empty set must stop the test here.
    ASSERT_EQ(before.size(), 1u);

    D3D9ForceDeviceLost(m_pDevice);
    // A Direct3D 9 reset drops the device's light states, so the manager has to send the enable
    // and the light's properties again. The type read back stands for the properties.
    ASSERT_TRUE(V_Rasterizer::RestoreLostDevice());
    EXPECT_EQ(DeviceLightsOn(), before);
    D3DLIGHT9 light = {};
    ASSERT_EQ(m_pDevice->GetLight(*before.begin(), &light), D3D_OK);
    EXPECT_EQ(light.Type, D3DLIGHT_POINT);
}

TEST_F(LightManagerFixture, PrimaryLightIsUniqueAndSortingOrdersByKey)
{
    const V_LightHandle a = Create();
    const V_LightHandle b = Create();
    const V_LightHandle c = Create();
    V_LightManager::SetPrimaryLight(a);
    V_LightManager::SetPrimaryLight(c);
    EXPECT_FALSE(V_LightManager::GetLight(a)->m_IsPrimary);
    EXPECT_EQ(V_LightManager::GetPrimaryLight(), c);

    V_LightManager::GetLight(a)->m_SortKey = 30;
    V_LightManager::GetLight(b)->m_SortKey = 10;
    V_LightManager::GetLight(c)->m_SortKey = 20;
    V_LightManager::SortLights(true);
    std::vector<uint32_t> keys;
    for (V_Light* p = V_LightManager::GetUsedLights().GetFirst(); p != nullptr;
         p = V_LightManager::GetUsedLights().GetNext())
        keys.push_back(p->m_SortKey);
    EXPECT_EQ(keys, (std::vector<uint32_t>{10, 20, 30}));

    // A negative result puts x first: keys 30 and 10 give 10 - 30 = -20, so the larger key leads.
    // The casts come before the subtraction, as unsigned values would wrap. The function serves
    // this one sort, and the list holds none afterwards.
    V_LightManager::SortLights([](const V_Light* x, const V_Light* y)
                               { return static_cast<int32_t>(y->m_SortKey) - static_cast<int32_t>(x->m_SortKey); },
                               true);
    EXPECT_EQ(V_LightManager::GetUsedLights().GetFirst()->m_SortKey, 30u);
    EXPECT_EQ(V_LightManager::GetUsedLights().GetCompareFunc(), nullptr);
}

TEST_F(LightManagerFixture, DeviceFailuresAreReportedAndUndone)
{
    const V_LightHandle hLight = Create();
    struct Case
    {
        D3D9CALL call;
        const char16_t* message;
    };
    // Activation depends on two device calls. Each is refused in turn, and either way the light
    // must end without a slot, or the next attempt would start from a false state.
    const Case activation[] = {{D3D9CALL_SetLight, u"V_LightManager::EnableLight -- SetLight() failed."},
                               {D3D9CALL_LightEnable, u"V_LightManager::ActivateLight -- LightEnable() failed."}};
    for (const Case& c : activation)
    {
        D3D9FailNextCall(m_pDevice, c.call, D3DERR_INVALIDCALL);
        VorneTest::ExpectBox(u"V_Rasterizer Error", c.message, IDOK);
        EXPECT_FALSE(V_LightManager::ActivateLight(hLight));
        EXPECT_FALSE(V_LightManager::GetLight(hLight)->m_IsActive);
        EXPECT_TRUE(Active().empty()) << "the slot is given back";
    }

    ASSERT_TRUE(V_LightManager::ActivateLight(hLight));
    // The light is still on in the device after a refusal, so its flag and slot stay and a later
    // call can try again.
    D3D9FailNextCall(m_pDevice, D3D9CALL_LightEnable, D3DERR_INVALIDCALL);
    VorneTest::ExpectBox(u"V_Rasterizer Error", u"V_LightManager::DeactivateLight -- LightEnable() failed.", IDOK);
    V_LightManager::DeactivateLight(hLight);
    EXPECT_TRUE(V_LightManager::GetLight(hLight)->m_IsActive) << "a refused switch-off keeps the slot";

    D3D9FailNextCall(m_pDevice, D3D9CALL_SetLight, D3DERR_INVALIDCALL);
    VorneTest::ExpectBox(u"V_Rasterizer Error", u"V_LightManager::UpdateLight -- SetLight() failed.", IDOK);
    V_LightManager::UpdateLight(hLight, true);

    D3D9FailNextCall(m_pDevice, D3D9CALL_LightEnable, D3DERR_INVALIDCALL);
    VorneTest::ExpectBox(u"V_Rasterizer Error", u"V_LightManager::DeactivateAllLights -- LightEnable() failed.", IDOK);
    // The one active light cannot be switched off and stays in the list. The failure is then
    // spent, so the second call clears it.
    V_LightManager::DeactivateAllLights();
    EXPECT_EQ(Active().size(), 1u);
    V_LightManager::DeactivateAllLights();
    EXPECT_TRUE(Active().empty());
}

TEST_F(LightManagerFixture, ReflectionMirrorsTheDeviceLights)
{
    const V_LightHandle hLight = Create(V_LIGHT_TYPE_SPOT);
    V_Light* pLight = V_LightManager::GetLight(hLight);
    pLight->SetPosition(V_Vector(1.0f, 2.0f, 3.0f));
    pLight->SetDirection(V_Vector(0.0f, 1.0f, -1.0f));
    ASSERT_TRUE(V_LightManager::ActivateLight(hLight));
    // The answer is the former setting. The active light is sent again at once, mirrored in the
    // plane z = 0: its height goes from 3 to -3, y stays 2 and the downward direction turns up.
    EXPECT_FALSE(V_LightManager::SetLightReflection(true));
    const DWORD index = *DeviceLightsOn().begin();
    D3DLIGHT9 light = {};
    ASSERT_EQ(m_pDevice->GetLight(index, &light), D3D_OK);
    EXPECT_EQ(light.Position.z, -3.0f);
    EXPECT_EQ(light.Position.y, 2.0f);
    EXPECT_GT(light.Direction.z, 0.0f);
    EXPECT_TRUE(V_LightManager::SetLightReflection(false));
    ASSERT_EQ(m_pDevice->GetLight(index, &light), D3D_OK);
    EXPECT_EQ(light.Position.z, 3.0f);
}

TEST_F(LightManagerFixture, OwnedPoolRunsOutAndAManagerOfOthersLightsTakesThem)
{
    std::vector<V_LightHandle> lights;
    // Lights are handed out until the pool of 256 is empty; the invalid handle that follows ends
    // the loop.
    for (V_LightHandle h = V_LightManager::CreateLight(V_LIGHT_TYPE_POINT); h != V_INVALID_HANDLE;
         h = V_LightManager::CreateLight(V_LIGHT_TYPE_POINT))
        lights.push_back(h);
    EXPECT_EQ(lights.size(), 256u);
    EXPECT_GT(V_Rasterizer::GetMemorySize(), 256u * 160u);

    // Started without a pool, the manager has nothing to create from until AddLight lends it a
    // light.
    V_LightManager::Init(false);
    EXPECT_EQ(V_LightManager::CreateLight(V_LIGHT_TYPE_POINT), V_INVALID_HANDLE);
    V_Light own;
    EXPECT_TRUE(V_LightManager::AddLight(&own));
    const V_LightHandle hOwn = V_LightManager::CreateLight(V_LIGHT_TYPE_DIRECTIONAL);
    ASSERT_NE(hOwn, V_INVALID_HANDLE);
    // The manager works on the lent light itself and not on a copy, so the light has to live until
    // Kill, which still writes the defaults to it.
    EXPECT_EQ(V_LightManager::GetLight(hOwn), &own);
    EXPECT_EQ(own.m_Type, V_LIGHT_TYPE_DIRECTIONAL);
    V_LightManager::Kill();
    EXPECT_EQ(own.m_Type, V_LIGHT_TYPE_POINT) << "the manager hands back its used lights at their defaults";
    // Kill ended the manager; this starts it again with its own pool before the test is over.
    V_LightManager::Init(true);
}
