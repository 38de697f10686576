/*
 * Holds the one shared set of host hooks and global forces; the hooks start null, so the host can
 * install just those it supports.
 */
#include "V_Effects/V_EffectHost.h"

V_EffectHost::ClearanceHook V_EffectHost::s_pClearance = nullptr;
V_EffectHost::SurfaceNormalHook V_EffectHost::s_pSurfaceNormal = nullptr;
V_EffectHost::LocalWindHook V_EffectHost::s_pLocalWind = nullptr;
V_EffectHost::CollisionHook V_EffectHost::s_pCollision = nullptr;
V_EffectHost::FadeTestHook V_EffectHost::s_pFadeTest = nullptr;
V_EffectHost::GlintLightHook V_EffectHost::s_pGlintLight = nullptr;
V_EffectHost::LightHook V_EffectHost::s_pLight = nullptr;
V_EffectHost::ImpactHook V_EffectHost::s_pImpact = nullptr;
V_Vector V_EffectHost::s_Wind;
V_Vector V_EffectHost::s_SecondForce;

// V_EffectLight tests its hook again at each use, so clearing takes hold at a live light's next
// update.
void V_EffectHost::ClearAll()
{
    s_pClearance = nullptr;
    s_pSurfaceNormal = nullptr;
    s_pLocalWind = nullptr;
    s_pCollision = nullptr;
    s_pFadeTest = nullptr;
    s_pGlintLight = nullptr;
    s_pLight = nullptr;
    s_pImpact = nullptr;
    s_Wind.Clear();
    s_SecondForce.Clear();
}
