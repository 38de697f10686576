#include "editor/objects/Editor_BuildingManager.h"

#include "editor/database/MedTableLoader.h"
#include "editor/document/CMedDoc.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "game/LevelContentRecords.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "mfc/app/CWinApp.h"
#include "v_modelsystem/instance/V_Model.h"

#include <iterator>

namespace
{
// The columns of the Buildings table, in binding order; every one is optional.
enum BuildingColumn : uint32_t
{
    kBuildingName,
    kHierarchyPosition,
    kModelEvent,
    kIsEditorPlaceable,
    kRenderState,
    kIsAnimating,
    kCreatesRoadblock,
    kCreatesImpassable,
    kAllowObjectColor,
    kRotationRandomDefault,
    kRotationRandomX, // then Y and Z
    kRotationMaxX = kRotationRandomX + 3,
    kScaleRandomDefault = kRotationMaxX + 3,
    kScaleRandomUpX,
    kScaleRandomDownX = kScaleRandomUpX + 3,
    kScaleMaxX = kScaleRandomDownX + 3,
    kScaleMinX = kScaleMaxX + 3,
    kModel = kScaleMinX + 3,
    kKeepRatio,
    kBibDecal, // the first of these three the table has names the ground decal
    kSpotShadowDecal,
    kDecal,
    kSpotShadowHeight,
    kSpotShadowWidth,
    kMaxHealth,
    kUseStencilShadows,
};

const MedColumn kBuildingColumns[] = {
    {u"Name", nullptr},
    {u"Editor_ObjectHierarchyPosition", nullptr},
    {u"ModelEvent", nullptr},
    {u"IsEditorPlaceable", nullptr},
    {u"RenderState", nullptr},
    {u"IsAnimating", nullptr},
    {u"Editor_CreatesRoadblock", nullptr},
    {u"Editor_CreatesImpassable", nullptr},
    {u"Editor_AllowObjectColor", nullptr},
    {u"Editor_RotationRandomDefault", nullptr},
    {u"Editor_RotationRandomX", nullptr},
    {u"Editor_RotationRandomY", nullptr},
    {u"Editor_RotationRandomZ", nullptr},
    {u"Editor_RotationMaxX", nullptr},
    {u"Editor_RotationMaxY", nullptr},
    {u"Editor_RotationMaxZ", nullptr},
    {u"Editor_ScaleRandomDefault", nullptr},
    {u"Editor_ScaleRandomUpX", nullptr},
    {u"Editor_ScaleRandomUpY", nullptr},
    {u"Editor_ScaleRandomUpZ", nullptr},
    {u"Editor_ScaleRandomDownX", nullptr},
    {u"Editor_ScaleRandomDownY", nullptr},
    {u"Editor_ScaleRandomDownZ", nullptr},
    {u"Editor_ScaleMaxX", nullptr},
    {u"Editor_ScaleMaxY", nullptr},
    {u"Editor_ScaleMaxZ", nullptr},
    {u"Editor_ScaleMinX", nullptr},
    {u"Editor_ScaleMinY", nullptr},
    {u"Editor_ScaleMinZ", nullptr},
    {u"Model", nullptr},
    {u"Editor_KeepRatio", nullptr},
    {u"BibDecal", nullptr},
    {u"SpotShadowDecal", nullptr},
    {u"Decal", nullptr},
    {u"SpotShadowHeight", nullptr},
    {u"SpotShadowWidth", nullptr},
    {u"MaxHealth", nullptr},
    {u"UseStencilShadows", nullptr},
};
static_assert(std::size(kBuildingColumns) == kUseStencilShadows + 1);

// The text of a column the row's table has, converted into the field; a missing column keeps the default.
class BuildingRowReader
{
public:
    explicit BuildingRowReader(const MedTableLoader::Row& row) : m_Row(row) {}

    template <typename T> void Take(uint32_t column, T& field, T (*convert)(const V_String&)) const
    {
        if (m_Row.HasColumn(column))
            field = convert(m_Row.m_pColumns[column]);
    }
    void Flag(uint32_t column, bool& field) const { Take(column, field, MedToSignedFlag); }
    void Unsigned(uint32_t column, uint32_t& field) const { Take(column, field, MedToUnsigned); }
    void Signed(uint32_t column, int32_t& field) const { Take(column, field, MedToSigned); }
    void Float(uint32_t column, float& field) const { Take(column, field, MedToFloat); }
    void Floats(uint32_t firstColumn, float (&fields)[3]) const
    {
        for (uint32_t axis = 0; axis < 3; ++axis)
            Float(firstColumn + axis, fields[axis]);
    }

private:
    const MedTableLoader::Row& m_Row;
};

void FillBuilding(EditorObjectData& record, const MedTableLoader::Row& row)
{
    const BuildingRowReader read(row);
    record.m_IsPresent = true;
    record.m_EnumName = row.m_EnumName;
    if (row.HasColumn(kBuildingName))
        record.m_Name = row.m_pColumns[kBuildingName];
    read.Signed(kHierarchyPosition, record.m_HierarchyPosition);
    read.Unsigned(kModelEvent, record.m_ModelEventID);
    record.m_IsEditorPlaceable = true;
    read.Flag(kIsEditorPlaceable, record.m_IsEditorPlaceable);
    read.Unsigned(kRenderState, record.m_RenderState);
    read.Flag(kIsAnimating, record.m_IsAnimating);
    read.Flag(kCreatesRoadblock, record.m_CreatesRoadblock);
    read.Flag(kCreatesImpassable, record.m_CreatesImpassable);
    read.Flag(kAllowObjectColor, record.m_AllowsObjectColor);
    read.Flag(kRotationRandomDefault, record.m_RotatesRandomlyByDefault);
    read.Floats(kRotationRandomX, record.m_RandomRotation);
    // One limit per axis, taken both ways; past a half turn the whole circle is allowed.
    float limits[3] = {record.m_RotationMax[0], record.m_RotationMax[1], record.m_RotationMax[2]};
    read.Floats(kRotationMaxX, limits);
    for (uint32_t axis = 0; axis < 3; ++axis)
        if (row.HasColumn(kRotationMaxX + axis))
        {
            const float limit = limits[axis] > 180.0f ? 180.0f : limits[axis];
            record.m_RotationMax[axis] = limit;
            record.m_RotationMin[axis] = -limit;
        }
    read.Flag(kScaleRandomDefault, record.m_ScalesRandomlyByDefault);
    read.Floats(kScaleRandomUpX, record.m_RandomScaleUp);
    read.Floats(kScaleRandomDownX, record.m_RandomScaleDown);
    read.Floats(kScaleMaxX, record.m_ScaleMax);
    read.Floats(kScaleMinX, record.m_ScaleMin);
    int32_t model = static_cast<int32_t>(record.m_ModelID);
    read.Signed(kModel, model);
    record.m_ModelID = static_cast<uint32_t>(model);
    read.Flag(kKeepRatio, record.m_KeepsRatio);
    // Only the first decal column the table has is read, even when its text is empty.
    for (uint32_t column : {kBibDecal, kSpotShadowDecal, kDecal})
        if (row.HasColumn(column))
        {
            read.Unsigned(column, record.m_DecalID);
            break;
        }
    read.Float(kSpotShadowHeight, record.m_SpotShadowHeight);
    read.Float(kSpotShadowWidth, record.m_SpotShadowWidth);
    read.Unsigned(kMaxHealth, record.m_MaxHealth);
    read.Flag(kUseStencilShadows, record.m_UsesStencilShadows);
}
} // namespace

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
    static const MedTableLoad load{.m_Table = u"Buildings",
                                   .m_TableAssertion = u"objectTableIndex != V_MAX_ULONG",
                                   .m_pColumns = kBuildingColumns,
                                   .m_NumColumns = std::size(kBuildingColumns),
                                   .m_ArrayAssertion = u"m_pEditorObjectData",
                                   .m_EntryAssertion = u"entryID < m_NumAvailableObjectDatas",
                                   .m_SourceFile = u"" __FILE__,
                                   .m_Line = __LINE__};
    m_TreeItems.clear();
    const bool loaded = MedTableLoader::Load(load, m_TypeData, FillBuilding);
    m_TreeItems.resize(m_TypeData.size());
    for (uint32_t row = 0; row < m_TreeItems.size(); ++row)
        m_TreeItems[row] = {PLACEABLE_OBJECT_TYPE_BUILDING, row};
    return loaded;
}

bool Editor_BuildingManager::LoadHierarchyTable()
{
    static const MedColumn columns[] = {{u"Name", u"nameColumnIndex != V_MAX_ULONG"},
                                        {u"Parent", u"parentColumnIndex != V_MAX_ULONG"}};
    static const MedTableLoad load{.m_Table = u"Editor_BuildingHierarchies",
                                   .m_TableAssertion = u"objectHierarchiesTableIndex != V_MAX_ULONG",
                                   .m_pColumns = columns,
                                   .m_NumColumns = std::size(columns),
                                   .m_ArrayAssertion = u"m_pEditorObjectHierarchyData",
                                   .m_EntryAssertion = u"entryID < m_NumObjectHierarchyDatas",
                                   .m_SourceFile = u"" __FILE__,
                                   .m_Line = __LINE__};
    // An empty Parent is row 0: a top-level node names -1.
    return MedTableLoader::Load(load, m_HierarchyData,
                                [](EditorObjectHierarchyData& record, const MedTableLoader::Row& row)
                                {
                                    record.m_IsPresent = true;
                                    record.m_EnumName = row.m_EnumName;
                                    record.m_Name = row.m_pColumns[0];
                                    record.m_Parent = MedToSigned(row.m_pColumns[1]);
                                });
}

const EditorObjectHierarchyData* Editor_BuildingManager::GetHierarchyData(uint32_t row) const
{
    return row < m_HierarchyData.size() ? &m_HierarchyData[row] : nullptr;
}

const EditorObjectKey* Editor_BuildingManager::GetTreeItem(uint32_t row) const
{
    return row < m_TreeItems.size() ? &m_TreeItems[row] : nullptr;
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
