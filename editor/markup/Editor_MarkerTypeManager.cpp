/*
 * Loads the property rows of one marker type into an array that the manager frees itself, and
 * searches and deletes the placed markers of that type. Nothing is unlinked here directly:
 * DeleteItem hands the marker to the document's marker manager, and DeleteAllMarkers runs one
 * command for each match, so both work through m_pDoc. The property table and the marker list are
 * independent, and LoadProperties touches only the table.
 */
#include "editor/markup/Editor_MarkerTypeManager.h"

#include "editor/document/CMedDoc.h"
#include "editor/markup/Editor_MarkerManager.h"

#include "editor/database/MedTableLoader.h"
#include "editor/markup/DeleteMarkerCmd.h"

#include "V_Standard/system/V_Assert.h"

#include <cmath>

// The property array has to be released here because the base class knows nothing of it.
Editor_MarkerTypeManager::~Editor_MarkerTypeManager()
{
    Editor_PlaceableManager::RemoveAll();
    MedTableLoader::Free(m_pEditorPropertyData, m_NumAvailablePropertyDatas, false);
}

bool Editor_MarkerTypeManager::LoadProperties(const EditorMarkerTypeData& entry)
{
    // Without the tool resource the call fails and the table loaded earlier stays as it was.
    if (!V_ToolResource::IsInitialized())
        return false;
    // A type without a table of its own carries no values.
    if (entry.m_PropertiesTable.IsEmpty() || V_ToolResource::GetTableIndex(entry.m_PropertiesTable) == V_MAX_ULONG)
    {
        // A named table that the resource does not hold is treated like an empty name: old rows
        // are dropped and the call succeeds.
        MedTableLoader::Free(m_pEditorPropertyData, m_NumAvailablePropertyDatas, false);
        return true;
    }
    // The order matters: the row callback below reads the values by these positions, 0 for Name up
    // to 4 for DataDefault. A new column also needs m_NumColumns raised.
    static const MedColumn kColumns[] = {{u"Name", u"nameColumnIndex != V_MAX_ULONG"},
                                         {u"DataType", u"dataTypeColumnIndex != V_MAX_ULONG"},
                                         {u"DataMin", u"dataMinColumnIndex != V_MAX_ULONG"},
                                         {u"DataMax", u"dataMaxColumnIndex != V_MAX_ULONG"},
                                         {u"DataDefault", u"dataDefaultColumnIndex != V_MAX_ULONG"}};
    const MedTableLoad load{.m_Table = entry.m_PropertiesTable.GetBuffer(),
                            .m_TableAssertion = u"propertiesTableIndex != V_MAX_ULONG",
                            .m_pColumns = kColumns,
                            .m_NumColumns = 5,
                            .m_ArrayAssertion = u"m_pEditorPropertyData",
                            .m_EntryAssertion = u"entryID < m_NumAvailablePropertyDatas",
                            .m_SourceFile = u"" __FILE__,
                            .m_Line = __LINE__,
                            .m_FailsWithoutCount = true};
    return MedTableLoader::Load(load, m_pEditorPropertyData, m_NumAvailablePropertyDatas,
                                [](EditorPropertyData& property, const MedTableLoader::Row& row)
                                {
                                    property.m_IsValidEntry = true;
                                    property.m_EntryID = row.m_ID;
                                    property.m_EnumName = row.m_EnumName;
                                    property.m_Name = row.m_pColumns[0];
                                    property.m_DataType = row.m_pColumns[1];
                                    // The limits and the default are converted to float whatever
                                    // m_DataType says.
                                    property.m_DataMin = MedToFloat(row.m_pColumns[2]);
                                    property.m_DataMax = MedToFloat(row.m_pColumns[3]);
                                    property.m_DataDefault = MedToFloat(row.m_pColumns[4]);
                                });
}

bool Editor_MarkerTypeManager::IsMarkerAt(const V_Vector& point) const
{
    for (Node* node = m_Items.GetHeadNode(); node; node = node->next)
    {
        const V_Vector& position = node->element->GetPosition();
        // A square test with inclusive edges, not a distance. For a marker at (10, 20), the point
        // (10.5, 19.5) matches and (10.6, 20) does not.
        if (std::fabs(position.x - point.x) <= 0.5f && std::fabs(position.y - point.y) <= 0.5f)
            return true;
    }
    return false;
}

void Editor_MarkerTypeManager::DeleteItem(Editor_Placeable* pItem)
{
    if (m_pDoc == nullptr || pItem == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pMarker", V_THIS_FILE, __LINE__, u"");
        return;
    }
    auto* pMarker = static_cast<Editor_Marker*>(pItem);
    // The type is read before the deletion, since the marker must not be touched afterwards.
    m_pDoc->m_MarkerManager.m_LastRemovedType = pMarker->GetMarkerType();
    m_pDoc->m_MarkerManager.DeleteMarker(pMarker);
}

void Editor_MarkerTypeManager::DeleteAllMarkers(uint32_t terrainLayer)
{
    Node* node = m_Items.GetHeadNode();
    while (node != nullptr)
    {
        // The command takes the marker and its node out of the list.
        Node* next = node->next;
        if (node->element->GetTerrainLayer() == terrainLayer)
        {
            // Each marker gets its own command, which is destroyed before the loop moves on.
            DeleteMarkerCmd deleteMarker;
            deleteMarker.Init(m_pDoc, static_cast<const Editor_Marker*>(node->element));
            deleteMarker.Execute();
        }
        node = next;
    }
}
