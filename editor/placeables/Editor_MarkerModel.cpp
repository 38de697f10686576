/*
 * Creates, draws and deletes the models that stand for markers in the 3D view. Create builds and
 * starts a model, Give hands one to an item, and Destroy is the counterpart that also serves as
 * Create's cleanup. DrawUnlit changes the rasterizer's state and returns the earlier lighting
 * state, which the caller has to put back.
 */
#include "editor/placeables/Editor_MarkerModel.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/scene/V_CullableObject.h"
#include "V_Standard/math/V_Matrix.h"
#include "editor/document/CMedDoc.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/placeables/Editor_ModelMgr.h"
#include "editor/placeables/Editor_Placeable.h"
#include "mfc/app/CWinApp.h"
#include "win32/Win32Time.h"

#include "V_Standard/system/V_Assert.h"
#include "v_modelsystem/data/V_ModelData.h"
#include "v_modelsystem/instance/V_Model.h"

V_Model* Editor_MarkerModel::Create(CMedDoc& doc, uint32_t modelResourceID)
{
    V_Model* pModel = new V_Model();
    // On failure Destroy also nulls pModel, which it takes by reference, so the return below
    // yields null.
    if (!Editor_PlaceableObjectsManager::StartModel(*pModel, modelResourceID, doc))
        Destroy(pModel);
    return pModel;
}

bool Editor_MarkerModel::Give(CMedDoc& doc, Editor_Placeable& item, uint32_t modelResourceID, bool reportFailure)
{
    V_Model* pModel = Create(doc, modelResourceID);
    if (pModel == nullptr)
    {
        if (reportFailure)
            ReportNotLoaded();
        return false;
    }
    // The item is touched only once the model has started, so a failed load leaves its model and
    // ID as they were.
    item.SetModel(pModel);
    item.SetModelID(modelResourceID);
    return true;
}

void Editor_MarkerModel::Destroy(V_Model*& pModel)
{
    if (pModel == nullptr)
        return;
    pModel->Destroy();
    pModel->SetDefaults();
    delete pModel;
    pModel = nullptr;
}

void Editor_MarkerModel::UpdateBounds(V_CullableObject& object, const V_Model* pModel)
{
    if (pModel == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pModel", V_THIS_FILE, __LINE__, u"");
        return;
    }
    const V_ModelData* pModelData = pModel->GetModelData();
    if (pModelData == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pModelData", V_THIS_FILE, __LINE__, u"");
        return;
    }
    constexpr uint32_t kMarkerBoxLayer = 2;
    const V_BBoxLayerSet& boxes = pModelData->GetBoxLayerSet();
    // Layer 2 exists only from three layers up, so the layer count is tested before the box count
    // of that layer is read.
    if (boxes.GetLayerCount() <= kMarkerBoxLayer || boxes.GetBoxCount(kMarkerBoxLayer) == 0)
        return;
    const V_BBox& box = boxes.GetBox(kMarkerBoxLayer, 0).m_Box;
    object.SetBoundsHalfDims(box.m_HalfDims);
    object.SetBoundsCentre(box.m_Centre);
}

bool Editor_MarkerModel::DrawUnlit(CMedDoc& doc, V_Model* pModel, const V_Matrix& world)
{
    V_Rasterizer::SetWorldMatrix(world);
    const bool lighting = V_Rasterizer::EnableLighting(false);
    V_Rasterizer::SetDefaultMaterial();
    // The transform, lighting and material are already set at this point, so a caller without a
    // model can still draw its own shapes.
    if (pModel == nullptr)
        return lighting;
    pModel->UpdateEx(GetTickCount(), world, false);
    pModel->Draw();
    doc.m_ModelMgr.FlushDrawer();
    // The model's drawing leaves its own transform and material behind.
    V_Rasterizer::SetWorldMatrix(world);
    // The result is ignored here: it would be the state left by the model's drawing, while the
    // caller needs the one saved at the start.
    V_Rasterizer::EnableLighting(false);
    V_Rasterizer::SetDefaultMaterial();
    return lighting;
}

void Editor_MarkerModel::ReportNotLoaded()
{
    AfxMessageBox(u"Sorry, the model did not load.", MB_OK);
}
