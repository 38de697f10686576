#include "editor/objects/PlaceObjectCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"

namespace
{
// The history's icon of object placement.
constexpr int32_t kPlaceObjectIcon = 3;
} // namespace

PlaceObjectCmd::PlaceObjectCmd()
{
    m_Name = u"Place Object";
    m_IconIndex = kPlaceObjectIcon;
}

void PlaceObjectCmd::InitWithType(CMedDoc* pDoc, const V_Vector& position, const float angles[3],
                                  const V_Vector& scale, uint32_t modelVariant, uint32_t modelResourceID,
                                  int32_t player, uint32_t placeableType, uint32_t typeIndex)
{
    m_pDoc = pDoc;
    m_Position = position;
    for (uint32_t axis = 0; axis < 3; ++axis)
        m_Angles[axis] = angles[axis];
    m_Scale = scale;
    m_ModelVariant = modelVariant;
    m_ModelResourceID = modelResourceID;
    m_Player = player;
    m_PlaceableType = placeableType;
    m_TypeIndex = typeIndex;
    m_TerrainLayer = pDoc != nullptr ? pDoc->m_CurrentTerrainLayer : 0;
}

bool PlaceObjectCmd::Execute()
{
    if (m_pDoc == nullptr)
        return false;
    Editor_PlaceableObjectsManager& hub = m_pDoc->m_EditorObjectManager;
    const uint32_t guid = m_GUID != V_MAX_ULONG ? m_GUID : m_pDoc->TakeNextGUID();
    Editor_Placeable* pItem =
        hub.CreateItem(guid, m_TypeIndex, m_PlaceableType, m_Player, m_ModelResourceID, m_ModelVariant, m_TerrainLayer);
    if (pItem == nullptr)
        return false;
    m_GUID = guid;
    hub.SetUpPlacedItem(*pItem, m_TerrainLayer, m_Position, m_Angles, m_Scale);
    hub.SelectItem(pItem);
    return ExecuteChildren();
}

bool PlaceObjectCmd::UnExecute()
{
    if (!UnExecuteChildren() || m_pDoc == nullptr)
        return false;
    Editor_PlaceableObjectsManager& hub = m_pDoc->m_EditorObjectManager;
    Editor_Placeable* pItem = hub.FindItem(m_GUID);
    if (pItem == nullptr)
        return false;
    hub.DeletePlacedItem(pItem);
    return true;
}

uint32_t PlaceObjectCmd::GetMemorySize() const
{
    // Position and scale (16 bytes each), three angles, and seven words of the item.
    return UndoableCmd::GetMemorySize() + 16 + 12 + 16 + 7 * 4;
}
