#include "editor/placeables/Editor_ModelMgr.h"

#include "editor/database/MedDatabase.h"

#include "V_Resource/V_ToolResource.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Limits.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "v_modelsystem/instance/V_Model.h"

namespace
{
// The drawers' vertex layouts, vertices per mesh and draw records: the editor draws its models one at a time with
// two coordinate sets; effects' models batch up to fifty with one.
constexpr DWORD kEditorModelFVF = 0x252;
constexpr uint32_t kEditorModelVerticesPerMesh = 6100;
constexpr uint32_t kEditorModelDrawRecords = 1;
constexpr DWORD kEffectModelFVF = 0x112;
constexpr uint32_t kEffectModelVerticesPerMesh = 2000;
constexpr uint32_t kEffectModelDrawRecords = 50;

void ModelMgrAssert(const char16_t* text, int32_t line)
{
    V_Assert::RaiseAndBreak(text, V_THIS_FILE, line, u"");
}
} // namespace

Editor_ModelMgr::~Editor_ModelMgr()
{
    FreeModelInfo();
}

V_EffectModels& Editor_ModelMgr::GetEffectModels()
{
    static V_EffectModels s_EffectModels;
    return s_EffectModels;
}

V_ModelManager& Editor_ModelMgr::GetEffectModelManager()
{
    return GetEffectModels().GetModelManager();
}

void Editor_ModelMgr::ShutdownEffectModels()
{
    GetEffectModels().Uninstall();
    GetEffectModels().KillModelManager();
}

bool Editor_ModelMgr::Initialize()
{
    FreeModelInfo();
    if (!V_ModelManager::LoadAnimationLookupTable())
        V_Assert::RaiseAndBreak(u"false", V_THIS_FILE, __LINE__, u"Could not initialize animation lookup tables");

    const V_ArkHandle archives[V_MODEL_ARCHIVE_TOTAL] = {g_hModelsArchive,   g_hSkeletonsArchive, g_hMeshesArchive,
                                                         g_hWeightsArchive,  g_hTexturesArchive,  g_hEffectsArchive,
                                                         g_hMaterialsArchive, nullptr};
    Init(&m_Random, &m_Random, false, archives, kEditorModelFVF, kEditorModelVerticesPerMesh,
         kEditorModelDrawRecords);
    // Model particles build their models in the effects' own manager; without the models archive there is nothing
    // to build them from, and the particles show no model.
    GetEffectModels().InitModelManager(archives, kEffectModelFVF, kEffectModelVerticesPerMesh, kEffectModelDrawRecords);
    if (g_hModelsArchive != nullptr)
        GetEffectModels().Install();
    else
        GetEffectModels().Uninstall();
    ReadModelTable();
    return true;
}

void Editor_ModelMgr::ReadModelTable()
{
    const uint32_t modelsTableIndex = V_ToolResource::GetTableIndex(V_String(u"Models"));
    if (modelsTableIndex == V_MAX_ULONG)
    {
        ModelMgrAssert(u"modelsTableIndex != V_MAX_ULONG", __LINE__);
        return;
    }
    const uint32_t numRows = V_ToolResource::GetNumRows(modelsTableIndex);
    if (numRows == 0)
        return;
    m_pModelInfo = V_NewArray<Editor_ModelInfo>(numRows, V_THIS_FILE, __LINE__);
    m_NumModelInfos = numRows;

    const uint32_t fileNameColumnIndex = V_ToolResource::GetColumnIndex(modelsTableIndex, V_String(u"Filename"));
    if (fileNameColumnIndex == V_MAX_ULONG)
    {
        ModelMgrAssert(u"fileNameColumnIndex != V_MAX_ULONG", __LINE__);
        return;
    }
    V_String enumName;
    V_String fileName;
    if (!V_ToolResource::BeginQuery(modelsTableIndex) || !V_ToolResource::BindEnumName(&enumName) ||
        !V_ToolResource::BindColumn(fileNameColumnIndex, &fileName))
    {
        ModelMgrAssert(u"success", __LINE__);
        V_ToolResource::EndQuery();
        return;
    }
    if (!V_ToolResource::RewindQuery())
        ModelMgrAssert(u"success", __LINE__);
    // Records follow the rows in query order; a table that yields more rows than it counted keeps the first ones.
    for (uint32_t record = 0; record < m_NumModelInfos && V_ToolResource::FetchRow(); ++record)
    {
        Editor_ModelInfo& info = m_pModelInfo[record];
        if (!V_ToolResource::GetEnumValue(modelsTableIndex, enumName, info.m_ID))
        {
            ModelMgrAssert(u"success", __LINE__);
            info.m_ID = V_MAX_ULONG;
        }
        info.m_FileName = fileName;
    }
    V_ToolResource::EndQuery();
}

void Editor_ModelMgr::FreeModelInfo()
{
    if (m_pModelInfo != nullptr)
    {
        for (uint32_t record = 0; record < m_NumModelInfos; ++record)
            if (V_Model* pModel = m_pModelInfo[record].m_pModel)
            {
                pModel->Destroy();
                V_DeleteObject(pModel);
            }
        V_FreeArray(m_pModelInfo);
    }
    // Reset also empties the effect manager the models play their effects in, when the 3D view gave one.
    Reset();
    m_NumModelInfos = 0;
}

void Editor_ModelMgr::Shutdown()
{
    FreeModelInfo();
    DestroyAll();
}

uint32_t Editor_ModelData::GetResourceID(uint32_t kind) const
{
    const uint32_t resourceID = kind >= 1 && kind <= kNumResourceKinds ? m_ResourceIDs[kind - 1] : V_MAX_ULONG;
    if (resourceID == V_MAX_ULONG)
        V_Assert::RaiseAndBreak(u"resourceID != V_MAX_ULONG", V_THIS_FILE, __LINE__, u"");
    return resourceID;
}

void Editor_ModelData::SetResourceID(uint32_t kind, uint32_t resourceID)
{
    if (kind >= 1 && kind <= kNumResourceKinds)
        m_ResourceIDs[kind - 1] = resourceID;
}
