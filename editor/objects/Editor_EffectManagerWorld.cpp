// The effect manager's answers to the engine's effects about the world of the level being edited.
#include "editor/objects/Editor_EffectManager.h"

#include "editor/document/CMedDoc.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/lights/Editor_ActualLightManager.h"
#include "editor/lights/Editor_LightManager.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/Level.h"

#include "V_Standard/geometry/V_Ray.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainManager.h"
#include "V_Terrain/water/V_WaterManager.h"

#include <algorithm>

namespace
{
// The surface is measured this far below a point, and points off the map this far inside its edge.
constexpr float kSurfaceEpsilon = 0.01f;

// The active document when it has a level with ground; null after the assertion that fails.
CMedDoc* FindWorldDocument()
{
    CMedDoc* pDoc = Editor_Placeable::FindActiveDocument();
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    if (!pDoc->m_LevelSystem.DoesTerrainExist())
    {
        V_Assert::RaiseAndBreak(u"pDoc->m_LevelSystem.DoesTerrainExist()", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    return pDoc;
}

// Takes each coordinate into the range from 0 to the map size less kSurfaceEpsilon, so a lookup
// never lands on the far edge itself: on a map 256 wide, x = 300 becomes 255.99 and x = -5 becomes
// 0. The inner max keeps the upper limit from falling below the lower one, which std::clamp does
// not allow.
void ClampIntoMap(const CMedDoc& doc, float& x, float& y)
{
    x = std::clamp(x, 0.0f, std::max(0.0f, doc.m_LevelSystem.GetTopLayerWidth() - kSurfaceEpsilon));
    y = std::clamp(y, 0.0f, std::max(0.0f, doc.m_LevelSystem.GetTopLayerDepth() - kSurfaceEpsilon));
}

// The engine ground of the layer being edited; null without one.
const V_Terrain* FindCurrentGround(CMedDoc& doc)
{
    const Editor_Terrain* pEditorTerrain = doc.m_TerrainManager.GetEditorTerrain(doc.m_CurrentTerrainLayer);
    return pEditorTerrain != nullptr ? pEditorTerrain->GetTerrain() : nullptr;
}
} // namespace

bool Editor_EffectManager::CollideCallback(CollisionQuery& query)
{
    const V_Vector& start = query.m_Start;
    const V_Vector& end = query.m_End;
    // A point that has not moved reports no hit, even if it rests in a surface. Past this test at
    // least one axis differs, which the division for the fraction relies on.
    if (end.x == start.x && end.y == start.y && end.z == start.z)
        return false;
    CMedDoc* pDoc = FindWorldDocument();
    if (pDoc == nullptr)
        return false;

    V_Vector groundContact, groundNormal, waterContact, waterNormal;
    // The end position is tried first, as a sphere of the query's radius, and the path is traced
    // only when that touches neither surface.
    bool hitsGround = V_TerrainManager::IntersectSphere(end, query.m_Radius, groundContact, &groundNormal);
    bool hitsWater = V_WaterManager::IntersectSphere(end, query.m_Radius, waterContact, &waterNormal);
    const bool endTouches = hitsGround || hitsWater;
    if (!endTouches)
    {
        const V_Segment move(start, end);
        hitsGround = V_TerrainManager::IntersectLineSegment(move, groundContact, &groundNormal);
        hitsWater = V_WaterManager::IntersectLineSegment(move, waterContact, &waterNormal);
        if (!hitsGround && !hitsWater)
            return false;
    }

    // With both surfaces hit, the contact nearer the start wins and a tie goes to the water.
    // Squared distances sort in the same order as plain ones and save the roots.
    const bool onWater =
        hitsWater && (!hitsGround || waterContact.GetDistanceSquared(start) <= groundContact.GetDistanceSquared(start));
    if (onWater)
    {
        query.m_SurfaceCode = kWaterSurfaceCode;
        query.m_Contact = waterContact;
        query.m_Normal = waterNormal;
    }
    else
    {
        // The ground's surface code is read from the terrain under the contact, so a ground hit
        // cannot be reported without one. The query is still unwritten at the return below.
        const V_Terrain* pActualTerrain = FindCurrentGround(*pDoc);
        if (pActualTerrain == nullptr)
        {
            V_Assert::RaiseAndBreak(u"pActualTerrain", V_THIS_FILE, __LINE__, u"");
            return false;
        }
        query.m_SurfaceCode = pActualTerrain->GetCompositionTypeValueAt(groundContact.x, groundContact.y);
        query.m_Contact = groundContact;
        query.m_Normal = groundNormal;
    }

    // The fraction is the share of the move done at the contact. Any axis that changes gives the
    // same ratio, so the first of z, y and x that does is used, which avoids dividing by 0: from z
    // = 10 to z = 2 with the contact at z = 4 it is -6 / -8 = 0.75.
    if (endTouches)
        query.m_Fraction = 1.0f;
    else if (end.z != start.z)
        query.m_Fraction = (query.m_Contact.z - start.z) / (end.z - start.z);
    else if (end.y != start.y)
        query.m_Fraction = (query.m_Contact.y - start.y) / (end.y - start.y);
    else
        query.m_Fraction = (query.m_Contact.x - start.x) / (end.x - start.x);

    // Moves the contact out along the unit normal by the radius, to where the centre of a sphere
    // resting on the surface would be. This must follow the fraction, which needs the contact
    // before it is moved. Only the copy is normalized, so m_Normal stays as the surface gave it.
    V_Vector push = query.m_Normal;
    push.Normalize();
    query.m_Contact.x += push.x * query.m_Radius;
    query.m_Contact.y += push.y * query.m_Radius;
    query.m_Contact.z += push.z * query.m_Radius;
    return true;
}

// Carries the engine's test into a CollisionQuery and the answer back. The result fields of the
// test are written only on a hit.
bool Editor_EffectManager::EngineCollisionHook(V_EffectCollisionTest& test)
{
    // The engine's moving points have no extent.
    CollisionQuery query;
    query.m_Start = test.m_PreviousPosition;
    query.m_End = test.m_NewPosition;
    if (!CollideCallback(query))
        return false;
    test.m_HitPoint = query.m_Contact;
    test.m_Normal = query.m_Normal;
    test.m_HitFraction = query.m_Fraction;
    test.m_CompositionKey = static_cast<int32_t>(query.m_SurfaceCode);
    return true;
}

// Returns the clearance over the surface, counting water as part of the ground: z = 12, offset 1,
// ground 8 and water 2 give 12 - 1 - 8 - 0.01 - 2 = 0.99. Below the surface it is negative, and
// without a document with ground it is 0.
float Editor_EffectManager::HeightCallback(const V_Vector& point, float offset, uint32_t)
{
    CMedDoc* pDoc = FindWorldDocument();
    if (pDoc == nullptr)
        return 0.0f;
    float x = point.x, y = point.y;
    ClampIntoMap(*pDoc, x, y);
    return (point.z - offset) - pDoc->m_TerrainManager.GetHeight(pDoc->m_CurrentTerrainLayer, x, y) -
           kSurfaceEpsilon - Editor_WaterManager::GetWaterDepthAt(pDoc, x, y);
}

void Editor_EffectManager::GroundNormalCallback(const V_Vector& point, V_Vector& normal, uint32_t)
{
    // Straight up is set first, so it stands as the answer for every early return, water over the
    // ground included.
    normal = V_Vector(0.0f, 0.0f, 1.0f);
    CMedDoc* pDoc = FindWorldDocument();
    if (pDoc == nullptr)
        return;
    float x = point.x, y = point.y;
    ClampIntoMap(*pDoc, x, y);
    if (Editor_WaterManager::GetWaterDepthAt(pDoc, x, y) > 0.0f ||
        pDoc->m_TerrainManager.GetEditorTerrain(pDoc->m_CurrentTerrainLayer) == nullptr)
        return;
    const V_Terrain* pActualTerrain = FindCurrentGround(*pDoc);
    if (pActualTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pActualTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    pActualTerrain->GetNormalAt(x, y, normal);
}

void Editor_EffectManager::WindCallback(const V_Vector&, V_Vector& wind, uint32_t)
{
    wind = V_Vector();
    CMedDoc* pDoc = Editor_Placeable::FindActiveDocument();
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    const uint32_t layer = pDoc->m_CurrentTerrainLayer;
    pDoc->m_LevelSystem.GetWindDirection(layer, wind);
    // A zero vector has no direction that could be stretched to the wind speed, so still air stays
    // at zero.
    if (wind.x != 0.0f || wind.y != 0.0f || wind.z != 0.0f)
        wind.SetMagnitude(pDoc->m_LevelSystem.GetWindSpeed(layer));
    wind.x *= kEffectWindScale;
    wind.y *= kEffectWindScale;
    wind.z *= kEffectWindScale;
}

void Editor_EffectManager::SunLightCallback(V_Vector& direction, V_Color& color)
{
    color = V_COLOR_WHITE;
    CMedDoc* pDoc = Editor_Placeable::FindActiveDocument();
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    const Editor_GlobalLight* pLight = pDoc->m_LightManager.GetGlobalLight(V_TERRAIN_LAYER_TOP);
    if (pLight == nullptr)
        return;
    const V_Vector& sun = pLight->m_Position;
    // The light's position is read as a vector from the origin, and its negation points away from
    // the light: (0, 0, 50) gives (0, 0, -1). The w is copied last, so normalizing cannot alter
    // it.
    direction = V_Vector(-sun.x, -sun.y, -sun.z);
    direction.Normalize();
    direction.w = sun.w;
}

bool Editor_EffectManager::PointQueryCallback(const V_Vector&)
{
    return false;
}

void Editor_EffectManager::LightLayerCallback(uint32_t terrainLayer, V_LightHandle hLight)
{
    // An effect's light is filed with the placed lights of its layer, where lit objects and the ground find it.
    if (terrainLayer < V_TERRAIN_LAYER_TOTAL && Editor_ActualLightManager::IsHandedOut(hLight))
        static_cast<Editor_ActualLight*>(hLight->element)->SetTerrainLayer(terrainLayer);
}

// The hooks are static, so one installation serves every effect. Callbacks that need the document
// look it up on each call, so a change of document needs no new installation.
void Editor_EffectManager::InstallWorldCallbacks()
{
    V_EffectHost::s_pCollision = EngineCollisionHook;
    V_EffectHost::s_pClearance = HeightCallback;
    V_EffectHost::s_pSurfaceNormal = GroundNormalCallback;
    V_EffectHost::s_pLocalWind = WindCallback;
    V_EffectHost::s_pGlintLight = SunLightCallback;
    V_EffectHost::s_pFadeTest = PointQueryCallback;
    V_EffectHost::s_pLight = LightLayerCallback;
    V_EffectHost::s_pImpact = nullptr;
}
