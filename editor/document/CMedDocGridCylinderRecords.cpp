#include "editor/document/CMedDoc.h"

#include "V_Standard/system/V_MemoryManager.h"

// The town grids and trans-level cylinders of the marker manager between the editor and the level's records. The
// town grids join with their editor class.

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
