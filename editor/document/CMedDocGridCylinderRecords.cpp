#include "editor/document/CMedDoc.h"
#include "editor/document/MedKeptRecords.h"
#include "editor/markup/Editor_MarkerManager.h"
#include "game/Level.h"

#include "editor/objects/Editor_Object.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

// The town grids and trans-level cylinders of the marker manager between the editor and the level's records.

void CMedDoc::CollectNexusGridNames(V_Pool<V_String>& pool)
{
    V_String name;
    for (auto* node = m_MarkerManager.GetNexusGrids().GetHeadNode(); node; node = node->next)
    {
        node->element->GetName(name);
        pool.Add(name, false);
        // The grid's object keeps the name it was stored with.
        if (const Editor_Object* pObject = node->element->GetGridObject())
        {
            pObject->GetName(name);
            if (!name.IsEmpty())
                pool.Add(name, false);
        }
    }
}

void CMedDoc::ExportNexusGrids(const V_StringTable& table)
{
    m_LevelSystem.FreeNexusGridData();
    const V_PointerList<Editor_NexusGrid>& grids = m_MarkerManager.GetNexusGrids();
    uint32_t count = 0;
    NexusGridData* pRecords = m_KeptRecords.NewLevelArray<NexusGridData>(grids.GetSize(), table, count);
    if (pRecords == nullptr)
        return;
    uint32_t index = 0;
    V_String name;
    for (auto* node = grids.GetHeadNode(); node && index < grids.GetSize(); node = node->next, ++index)
    {
        Editor_NexusGrid& grid = *node->element;
        NexusGridData& record = pRecords[index];
        record.m_GUID = grid.GetGUID();
        grid.GetName(name);
        record.m_NameID = FindNameID(table, name);
        if (Editor_Object* pNexusGridObject = grid.GetGridObject())
            ObjectToData(*pNexusGridObject, record.m_Object, table);
        else
            V_Assert::RaiseAndBreak(u"pNexusGridObject", V_THIS_FILE, __LINE__, u"");
        record.m_GridType = static_cast<uint32_t>(grid.GetGridType());
    }
    m_LevelSystem.m_pNexusGridData = pRecords;
    m_LevelSystem.m_NumNexusGrids = count;
}

void CMedDoc::ImportNexusGrids()
{
    for (uint32_t i = 0; m_LevelSystem.m_pNexusGridData && i < m_LevelSystem.m_NumNexusGrids; ++i)
    {
        const NexusGridData& record = m_LevelSystem.m_pNexusGridData[i];
        auto* pObject = V_NewObject<Editor_Object>(V_THIS_FILE, __LINE__);
        if (!CanPlaceItemsOnLayer(record.m_Object.m_TerrainLayer) ||
            !DataToObject(nullptr, *pObject, record.m_Object, false))
        {
            // An object of a row the tables lack (or damaged, or of a layer items cannot be placed on) would lose the
            // grid: it is kept as read.
            V_DeleteObject(pObject);
            m_KeptRecords.Keep(record, m_LevelSystem.m_StringTable);
            continue;
        }
        // The object is the grid's alone: it keeps its stored name without claiming it, and the grid's model shows
        // the town without a ground decal.
        pObject->ReleaseDecal(*this);
        V_String objectName;
        if (FindRecordName(record.m_Object.m_NameID, nullptr, objectName))
            pObject->SetName(objectName);
        auto* pNexusGrid = V_NewObject<Editor_NexusGrid>(V_THIS_FILE, __LINE__);
        pNexusGrid->SetGridObject(pObject);
        pNexusGrid->TakeTransformFromGridObject();
        pNexusGrid->SetGUID(record.m_GUID != V_MAX_ULONG ? record.m_GUID : TakeNextGUID());
        pNexusGrid->SetGridType(static_cast<int32_t>(record.m_GridType));
        // A name the table lacks gives the grid a fresh one instead of ending the import.
        pNexusGrid->SetName(RestoreImportedName(record.m_NameID, nullptr, u"Nexus Grid"));
        m_MarkerManager.AddNexusGrid(pNexusGrid);
    }
    m_LevelSystem.FreeNexusGridData();
}

void CMedDoc::ExportTransLevelCylinders()
{
    m_LevelSystem.FreeTransLevelCylinderData();
    const V_PointerList<TransLevelCylinderStruct>& cylinders = m_MarkerManager.GetCylinders();
    uint32_t count = 0;
    V_StringTable noNames;
    auto* pRecords = m_KeptRecords.NewLevelArray<TransLevelCylinderData>(cylinders.GetSize(), noNames, count);
    if (pRecords == nullptr)
        return;
    uint32_t index = 0;
    for (auto* node = cylinders.GetHeadNode(); node && index < cylinders.GetSize(); node = node->next, ++index)
    {
        const TransLevelCylinderStruct& cylinder = *node->element;
        TransLevelCylinderData& record = pRecords[index];
        record.m_Position = cylinder.m_Position;
        record.m_Rotation = cylinder.m_Rotation;
        record.m_Radius = cylinder.m_Radius;
        record.m_Height = cylinder.m_Height;
        record.m_CylinderFlag = cylinder.m_IsBase;
        record.m_CylinderID = cylinder.m_CylinderID;
    }
    m_LevelSystem.m_pTransLevelCylinderData = pRecords;
    m_LevelSystem.m_NumTransLevelCylinders = count;
}

void CMedDoc::ImportTransLevelCylinders()
{
    for (uint32_t i = 0; i < m_LevelSystem.m_NumTransLevelCylinders; ++i)
    {
        const TransLevelCylinderData& record = m_LevelSystem.m_pTransLevelCylinderData[i];
        auto* pCylinder = V_NewObject<TransLevelCylinderStruct>(V_THIS_FILE, __LINE__);
        pCylinder->m_Position = record.m_Position;
        pCylinder->m_Rotation = record.m_Rotation;
        pCylinder->m_Radius = record.m_Radius;
        pCylinder->m_Height = record.m_Height;
        pCylinder->m_IsBase = record.m_CylinderFlag;
        pCylinder->m_CylinderID = record.m_CylinderID;
        // Of two cylinders stored with one identifier the first is the marker manager's; the level keeps the
        // other as read.
        V_PointerList<TransLevelCylinderStruct>::Node* hListed = nullptr;
        if (m_MarkerManager.FindCylinder(*pCylinder, hListed))
        {
            V_DeleteObject(pCylinder);
            m_KeptRecords.Keep(record, m_LevelSystem.m_StringTable);
        }
        else
            m_MarkerManager.AddCylinder(pCylinder);
    }
    m_LevelSystem.FreeTransLevelCylinderData();
}
