/*
 * Draws the objects that one batch serves: membership is decided by the object's combination
 * handle, the batch's lights go on once, the objects are drawn and taken off the list, and what
 * they queued is flushed before anything can change the lights.
 */
#include "editor/lights/Editor_LitObjectBatch.h"

#include "editor/document/CMedDoc.h"
#include "editor/objects/Editor_Object.h"
#include "editor/placeables/Editor_LitPlaceable.h"
#include "editor/placeables/Editor_ModelMgr.h"

#include "V_Cloth/V_ClothManager.h"
#include "V_Standard/system/V_Assert.h"

bool Editor_LitObjectBatch::Contains(const Editor_LitPlaceable* pLitObject) const
{
    if (pLitObject == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pLitObject", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    const V_LightCombinationHandle hLightCombination = pLitObject->GetLightCombination();
    return hLightCombination != V_INVALID_HANDLE && m_Batch.HasLightCombination(hLightCombination);
}

void Editor_LitObjectBatch::DrawObjects(V_PointerList<Editor_Object>& objects, CMedDoc* pDoc) const
{
    std::vector<V_PointerList<Editor_Object>::Node*> nodes;
    // The nodes are gathered before anything is drawn, because drawing removes them and the walk
    // could not go on from a removed node.
    for (auto* hNode = objects.GetHeadNode(); hNode != nullptr; hNode = hNode->next)
        if (Contains(hNode->element))
            nodes.push_back(hNode);
    DrawObjects(objects, nodes, pDoc);
}

void Editor_LitObjectBatch::DrawObjects(V_PointerList<Editor_Object>& objects,
                                        const std::vector<V_PointerList<Editor_Object>::Node*>& nodes,
                                        CMedDoc* pDoc) const
{
    m_Batch.ActivateLights();
    for (auto* hNode : nodes)
    {
        hNode->element->Draw();
        objects.RemoveAt(hNode);
    }
    // Queued meshes take the lights that are on when they are flushed, so this cannot wait until
    // the next batch has switched them.
    FlushDrawn(pDoc);
}

void Editor_LitObjectBatch::FlushDrawn(CMedDoc* pDoc)
{
    if (pDoc == nullptr || !pDoc->m_ShowObjectModels)
        return;
    pDoc->m_ModelMgr.FlushDrawer();
    if (pDoc->m_ShowCloth)
        V_ClothManager::DrawCloths();
}
