/*
 * Loads the unit tables and draws placed units in three buckets under a sun that is white for the
 * length of each draw. Initialisation runs the base class first, so that the document is kept, and
 * then the type rows before the hierarchy rows. DrawItems fills the buckets and draws the opaque
 * one; the blended and alpha-tested draws do not refill them, so they show what the last fill
 * left.
 */
#include "editor/objects/Editor_UnitManager.h"

#include "editor/document/CMedDoc.h"
#include "editor/lights/Editor_LightManager.h"
#include "editor/lights/Editor_LitObjectDrawer.h"

#include "V_Standard/system/V_Assert.h"

bool Editor_UnitManager::Initialize(CMedDoc* pDoc)
{
    Editor_PlaceableManager::Initialize(pDoc);
    if (!LoadUnitTable())
        V_Assert::RaiseAndBreak(u"result", V_THIS_FILE, __LINE__, u"");
    if (!LoadHierarchyTable())
        V_Assert::RaiseAndBreak(u"result", V_THIS_FILE, __LINE__, u"");
    // One zeroed count for each player from 0 to MAX_PLAYERS - 1; a repeated call wipes earlier
    // counts.
    m_PlayerCounts.assign(MAX_PLAYERS, 0);
    return true;
}

bool Editor_UnitManager::LoadUnitTable()
{
    return LoadTypeRows({u"Units", PLACEABLE_OBJECT_TYPE_UNIT, EditorObjectTypeLoader::UnitColumns(), true, false});
}

bool Editor_UnitManager::LoadHierarchyTable()
{
    return LoadHierarchyRows(u"Editor_UnitHierarchies");
}

Editor_Object* Editor_UnitManager::CreateUnit(uint32_t typeIndex, uint32_t guid, uint32_t modelVariant,
                                              uint32_t modelResourceID, int32_t player)
{
    return CreatePlayerObject(PLACEABLE_OBJECT_TYPE_UNIT, typeIndex, guid, modelVariant, modelResourceID, player);
}

void Editor_UnitManager::DrawLit(Editor_LitObjectDrawer& drawer, V_PointerList<Editor_Object>& items)
{
    drawer.DrawLitUnits(items);
}

Editor_ObjectManager::ObjectBucket Editor_UnitManager::BucketOf(const Editor_Object& unit) const
{
    // Blending is asked first: a unit that uses the alpha test without blending still lands in the
    // opaque bucket.
    if (!unit.UsesAlphaBlend())
        return kOpaqueBucket;
    return unit.UsesAlphaTest() ? kAlphaTestedBucket : kBlendedBucket;
}

void Editor_UnitManager::DrawItems()
{
    FillBuckets();
    DrawUnderWhiteSun(kOpaqueBucket);
}

void Editor_UnitManager::DrawUnderWhiteSun(ObjectBucket bucket)
{
    Editor_GlobalLight* pGlobalLight =
        m_pDoc != nullptr ? m_pDoc->m_LightManager.GetGlobalLight(m_pDoc->m_CurrentTerrainLayer) : nullptr;
    if (pGlobalLight == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pGlobalLight", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // Held by value, because the setters below overwrite what the light stores.
    const V_Color color = pGlobalLight->GetSunColor();
    const float intensity = pGlobalLight->GetSunIntensity();
    pGlobalLight->SetSunIntensity(1.0f);
    pGlobalLight->SetSunColor(V_Color(1.0f, 1.0f, 1.0f, 1.0f));
    DrawBucket(bucket);
    // The light belongs to the document, so a return added between the override and this point
    // would leave the layer's sun white for whatever reads it next.
    pGlobalLight->SetSunIntensity(intensity);
    pGlobalLight->SetSunColor(color);
}
