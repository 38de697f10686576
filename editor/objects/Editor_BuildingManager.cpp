#include "editor/objects/Editor_BuildingManager.h"

#include "editor/database/MedTableLoader.h"
#include "editor/document/CMedDoc.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "game/LevelContentRecords.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "mfc/app/CWinApp.h"
#include "v_modelsystem/instance/V_Model.h"

bool Editor_BuildingManager::Initialize(CMedDoc* pDoc)
{
    Editor_PlaceableManager::Initialize(pDoc);
    if (!LoadBuildingTable())
        V_Assert::RaiseAndBreak(u"result", V_THIS_FILE, __LINE__, u"");
    const bool result = LoadHierarchyTable();
    if (!result)
        V_Assert::RaiseAndBreak(u"result", V_THIS_FILE, __LINE__, u"");
    m_PlayerCounts.assign(MAX_PLAYERS, 0);
    return result;
}

bool Editor_BuildingManager::LoadBuildingTable()
{
    return LoadTypeRows(
        {u"Buildings", PLACEABLE_OBJECT_TYPE_BUILDING, EditorObjectTypeLoader::BuildingColumns(), true, false});
}

bool Editor_BuildingManager::LoadHierarchyTable()
{
    return LoadHierarchyRows(u"Editor_BuildingHierarchies");
}

Editor_Object* Editor_BuildingManager::CreateBuilding(uint32_t typeIndex, uint32_t guid, uint32_t modelVariant,
                                                      uint32_t modelResourceID, uint32_t playerID)
{
    if (typeIndex == V_MAX_ULONG)
        return nullptr;
    const EditorObjectData* pType = GetObjectData(typeIndex);
    if (pType == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pObjectData", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    if (pType->m_ModelEventID == V_MAX_ULONG && pType->m_ModelID == V_MAX_ULONG)
    {
        V_Assert::RaiseAndBreak(u"pObjectData->m_ModelEventID != V_MAX_ULONG || pObjectData->m_ModelID != V_MAX_ULONG",
                                V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    if (m_pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    CMedDoc& doc = *m_pDoc;
    uint32_t numVariants = 0;
    if (pType->m_ModelEventID != V_MAX_ULONG)
    {
        if (pType->m_ModelEventID >= doc.m_NumEditorModelEventDatas)
        {
            V_Assert::RaiseAndBreak(u"pModelEventData", V_THIS_FILE, __LINE__, u"");
            return nullptr;
        }
        numVariants = doc.m_pEditorModelEventData[pType->m_ModelEventID].m_NumModelResources;
    }

    auto* pBuilding = V_NewObject<Editor_Object>(V_THIS_FILE, __LINE__);
    pBuilding->SetDataType(PLACEABLE_OBJECT_TYPE_BUILDING, typeIndex);
    pBuilding->SetPlaceableType(PLACEABLE_OBJECT_TYPE_BUILDING);
    pBuilding->SetTypeIndex(typeIndex);
    if (modelResourceID < doc.m_NumEditorModelDatas)
    {
        const EditorModelData& model = doc.m_pEditorModelData[modelResourceID];
        pBuilding->SetSecondScale(V_Vector(model.m_ScaleX, model.m_ScaleY, model.m_ScaleZ));
    }
    pBuilding->SetGUID(guid);
    pBuilding->SetNumVariants(numVariants);
    auto* pModel = V_NewObject<V_Model>(V_THIS_FILE, __LINE__);
    pBuilding->SetModel(pModel);
    pBuilding->SetModelID(modelResourceID);
    pBuilding->SetVariant(modelVariant);
    if (!Editor_PlaceableObjectsManager::StartModel(*pModel, modelResourceID, doc))
    {
        V_DeleteObject(pBuilding);
        AfxMessageBox(u"Sorry, the model did not load.", MB_OK);
        return nullptr;
    }
    if (!doc.m_AnimateWorld)
        pModel->ResetAnimation(false);
    pBuilding->SetTypeData(pType);
    pBuilding->SetHitpoints(-1);
    pBuilding->SetName(doc.MakeUniqueName(pType->m_Name));
    if (playerID >= MAX_PLAYERS)
    {
        V_Assert::RaiseAndBreak(u"playerID < MAX_PLAYERS", V_THIS_FILE, __LINE__, u"");
        playerID = MAX_PLAYERS - 1;
    }
    pBuilding->SetPlayer(static_cast<int32_t>(playerID));
    pBuilding->UpdateTeamColor();
    AddItem(pBuilding);
    ChangePlayerCount(static_cast<int32_t>(playerID), 1);
    return pBuilding;
}
