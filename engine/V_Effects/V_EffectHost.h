#pragma once
// What the effect system asks of the application that hosts it: the ground, water and wind around an effect, a
// collision test, the particles' fade test and glint light, and the registration of effect lights. Each hook is a
// function pointer the host installs; an absent hook switches its behaviour off. The global wind and a second
// global force act on every flight path.

#include "V_Rasterizer/scene/V_LightManager.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>

// One step of a moving point for the host's collision test: the two positions in, the hit out.
struct V_EffectCollisionTest
{
    V_Vector m_PreviousPosition;
    V_Vector m_NewPosition;
    uint32_t m_HostGroup = 0;
    float m_TimeStep = 0.0f;
    V_Vector m_HitPoint;
    V_Vector m_Normal;
    // Fraction 0..1 of the step at which the point hit.
    float m_HitFraction = 0.0f;
    int32_t m_CompositionKey = -1;
};

class V_EffectHost
{
public:
    // Height of the point above the terrain-or-water surface, less the radius and 0.01.
    using ClearanceHook = float (*)(const V_Vector& position, float radius, uint32_t hostGroup);
    // The up vector over water, else the terrain normal.
    using SurfaceNormalHook = void (*)(const V_Vector& position, V_Vector& normal, uint32_t hostGroup);
    using LocalWindHook = void (*)(const V_Vector& position, V_Vector& wind, uint32_t hostGroup);
    using CollisionHook = bool (*)(V_EffectCollisionTest& test);
    // While it answers true a particle that fades fades out.
    using FadeTestHook = bool (*)(const V_Vector& position);
    // The light a glinting particle reflects: its direction and colour.
    using GlintLightHook = void (*)(V_Vector& direction, V_Color& color);
    // Tells the host of an effect light's engine light (null when none could be made).
    using LightHook = void (*)(uint32_t hostGroup, V_LightHandle hLight);
    // An object whose event is the host hook reached its impact.
    using ImpactHook = void (*)(int32_t hookID, const V_Vector& position, const V_Vector& normal, uint32_t hostGroup);

    V_EffectHost() = delete;

    static constexpr float kGravity = -9.8f;

    static ClearanceHook s_pClearance;
    static SurfaceNormalHook s_pSurfaceNormal;
    static LocalWindHook s_pLocalWind;
    static CollisionHook s_pCollision;
    static FadeTestHook s_pFadeTest;
    static GlintLightHook s_pGlintLight;
    static LightHook s_pLight;
    static ImpactHook s_pImpact;
    static V_Vector s_Wind;
    static V_Vector s_SecondForce;

    // Every hook uninstalled, no wind and no second force.
    static void ClearAll();
};
