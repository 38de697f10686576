/*
 * Places one unit, building or object as an undoable command. The three public set-up methods
 * differ in where the kind and row come from and in how the rotation is given; they all go through
 * InitObject, which stores the rest and copies the lake lists. Execute then makes, sets up and
 * selects the item from stored values alone, and UnExecute deletes it by GUID.
 */
#include "editor/objects/PlaceObjectCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/shell/RasterView.h"
#include "editor/terrain/TerrainBrushCmd.h"

namespace
{
constexpr int32_t kPlaceObjectIcon = 11;
constexpr uint32_t kLakeListBlockSize = 128;
// The command's own fields in the 32-bit layout the history's limit counts.
constexpr uint32_t kPlaceObjectFixedSize = 100;
constexpr uint32_t kLakeIDSize = 12;
} // namespace

PlaceObjectCmd::PlaceObjectCmd() : PlaceItemCmd(u"Place Object", kPlaceObjectIcon)
{
    m_Scale = V_Vector(0.0f, 0.0f, 0.0f);
    m_LakeIDs.Init(kLakeListBlockSize, kLakeListBlockSize);
}

void PlaceObjectCmd::Init(CMedDoc* pDoc, const V_Vector& position, float rotationX, float rotationY, float rotationZ,
                          const V_Vector& scale, uint32_t modelVariant, uint32_t modelResourceID, int32_t player)
{
    // The hub is a member of the document, so its address may be taken only when there is a
    // document; a null one goes on to InitPlacement, which asserts.
    const Editor_PlaceableObjectsManager* pHub = pDoc != nullptr ? &pDoc->m_EditorObjectManager : nullptr;
    InitWithType(pDoc, position, rotationX, rotationY, rotationZ, scale, modelVariant, modelResourceID, player,
                 pHub != nullptr ? pHub->m_CurrentType : V_MAX_ULONG,
                 pHub != nullptr ? pHub->m_CurrentTypeIndex : V_MAX_ULONG);
}

void PlaceObjectCmd::InitWithType(CMedDoc* pDoc, const V_Vector& position, float rotationX, float rotationY,
                                  float rotationZ, const V_Vector& scale, uint32_t modelVariant,
                                  uint32_t modelResourceID, int32_t player, uint32_t placeableType, uint32_t typeIndex)
{
    InitObject(pDoc, position, scale, modelVariant, modelResourceID, player, placeableType, typeIndex);
    m_Angles[0] = rotationX;
    m_Angles[1] = rotationY;
    m_Angles[2] = rotationZ;
    // Makes Execute pass no quaternion, so that the angles count.
    m_HasQuaternionRotation = false;
}

void PlaceObjectCmd::InitAttached(CMedDoc* pDoc, const V_Vector& position, const V_Quat& rotation,
                                  const V_Vector& scale, uint32_t modelVariant, uint32_t modelResourceID,
                                  int32_t player)
{
    const Editor_PlaceableObjectsManager* pHub = pDoc != nullptr ? &pDoc->m_EditorObjectManager : nullptr;
    InitObject(pDoc, position, scale, modelVariant, modelResourceID, player,
               pHub != nullptr ? pHub->m_CurrentType : V_MAX_ULONG,
               pHub != nullptr ? pHub->m_CurrentTypeIndex : V_MAX_ULONG);
    // The angles are still handed to SetUpPlacedItem along with the quaternion, so they are zeroed
    // and not left over from an earlier set-up.
    m_Angles[0] = m_Angles[1] = m_Angles[2] = 0.0f;
    m_Rotation = rotation;
    m_HasQuaternionRotation = true;
}

void PlaceObjectCmd::InitObject(CMedDoc* pDoc, const V_Vector& position, const V_Vector& scale, uint32_t modelVariant,
                                uint32_t modelResourceID, int32_t player, uint32_t placeableType, uint32_t typeIndex)
{
    // Also guards the copy below, which reads through the document's 3D view. After a failure the
    // kind and row of a fresh command stay -1, which Execute refuses.
    if (!InitPlacement(pDoc, position))
        return;
    m_Scale = scale;
    m_ModelVariant = modelVariant;
    m_ModelResourceID = modelResourceID;
    m_Player = player;
    m_PlaceableType = placeableType;
    m_TypeIndex = typeIndex;
    m_LakeIDs.CopyFrom(pDoc->m_pRasterView->m_TouchedLakeIDs);
    pDoc->m_WaterManager.SaveLakeStates(m_LakeStates);
}

bool PlaceObjectCmd::Execute()
{
    if (!CheckDocument(true))
        return false;
    // Refused without an assertion, unlike an item that could not be made.
    if (m_PlaceableType == V_MAX_ULONG || m_TypeIndex == V_MAX_ULONG)
        return false;
    Editor_PlaceableObjectsManager& hub = m_pDoc->m_EditorObjectManager;
    // The cast gives null both when nothing was made and when the item is no Editor_Object; Found
    // covers the two cases.
    auto* pObject = dynamic_cast<Editor_Object*>(hub.CreateItem(m_GUID, m_TypeIndex, m_PlaceableType, m_Player,
                                                                m_ModelResourceID, m_ModelVariant, m_TerrainLayer));
    if (!Found(pObject, u"pObject"))
        return false;
    // Position, rotation and scale are set before the impassability is written, since that depends
    // on where and how the item stands.
    hub.SetUpPlacedItem(*pObject, m_TerrainLayer, m_Position, m_Angles, m_Scale,
                        m_HasQuaternionRotation ? &m_Rotation : nullptr);
    hub.SelectItem(pObject);
    pObject->ApplyImpassability(true, 0);
    NotifyViews(PLACEABLE_HINT_PLACED, PLACEABLE_CODE_OBJECT_ADDED);
    return ExecuteChildren();
}

bool PlaceObjectCmd::UnExecute()
{
    // No kind is named, so the search by GUID runs over the whole hub.
    return UndoPlacement(PLACEABLE_OBJECT_TYPE_INVALID, u"pObjectToDelete", PLACEABLE_CODE_OBJECT_REMOVED);
}

uint32_t PlaceObjectCmd::GetMemorySize() const
{
    // Two children make 100 + 8 = 108 bytes before the lake IDs and lake states are added.
    return kPlaceObjectFixedSize + 4 * m_ChildCmds.GetSize() + BrushCmdListSize(m_LakeIDs, kLakeIDSize) +
           Editor_WaterManager::GetLakeStatesSize(m_LakeStates);
}
