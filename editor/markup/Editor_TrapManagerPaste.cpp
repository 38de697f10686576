// The trap manager's paste: the copied trap made again at the cursor through the trap and object commands, so that
// one undo takes the trap, its points and the objects copied for them away together.

#include "editor/markup/Editor_TrapManager.h"

#include "editor/document/CMedDoc.h"
#include "editor/markup/CreateTrapCommand.h"
#include "editor/markup/CreateTrapEntityCommand.h"
#include "editor/markup/ModifyTrapEntityParametersCommand.h"
#include "editor/markup/ModifyTrapParametersCommand.h"
#include "editor/objects/Editor_Object.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/objects/PlaceObjectCmd.h"
#include "editor/placeables/Editor_PlaceableManager.h"
#include "editor/shell/RasterView.h"

#include "V_Standard/system/V_MemoryManager.h"

void Editor_TrapManager::PasteTraps()
{
    auto* node = m_pDoc != nullptr ? FindTrap(m_CopiedTrapGUID) : nullptr;
    if (node == nullptr || m_pDoc->m_pRasterView == nullptr)
        return;
    const Editor_Trap& copied = *node->element;
    // Without ground under the paste nothing is made.
    const V_Terrain* pTerrain = Editor_PlaceableManager::GetPasteTerrain(*m_pDoc);
    if (pTerrain == nullptr)
        return;
    ClearSelection();
    auto* pCreate = V_NewObject<CreateTrapCommand>(V_THIS_FILE, __LINE__);
    pCreate->Init(m_pDoc, static_cast<int32_t>(copied.GetTypeIndex()));
    const uint32_t trapGUID = pCreate->m_TrapGUID;
    if (!m_pDoc->ExecuteCommand(pCreate, false))
        return;
    // The copy keeps its own name and owner and takes the copied trap's values.
    TrapParameters values;
    copied.GetParameters(values);
    values.m_Name.Clear();
    auto* pValues = V_NewObject<ModifyTrapParametersCommand>(V_THIS_FILE, __LINE__);
    pValues->Init(m_pDoc, trapGUID, values);
    m_pDoc->ExecuteCommand(pValues, true);

    V_Vector centre;
    GetTrapCenter(copied.GetGUID(), centre);
    const V_Vector pickPoint = m_pDoc->m_pRasterView->m_LastPickPoint;
    PastePoints(copied.GetDisarmPoints(), TRAP_ENTITY_KIND_DISARM, trapGUID, *pTerrain, centre, pickPoint);
    PastePoints(copied.GetTriggerPoints(), TRAP_ENTITY_KIND_TRIGGER, trapGUID, *pTerrain, centre, pickPoint);
    PastePoints(copied.GetEffectPoints(), TRAP_ENTITY_KIND_EFFECT, trapGUID, *pTerrain, centre, pickPoint);
}

template <typename Point>
void Editor_TrapManager::PastePoints(const V_PointerList<Point>& points, int32_t kind, uint32_t trapGUID,
                                     const V_Terrain& terrain, const V_Vector& centre, const V_Vector& pickPoint)
{
    for (auto* node = points.GetHeadNode(); node != nullptr; node = node->next)
    {
        const Editor_TrapEntity& source = *node->element;
        const V_Vector position =
            Editor_PlaceableManager::GetPastePosition(terrain, source.GetPosition(), centre, pickPoint);
        const int32_t mode = source.GetFunctionMode();
        auto* pCreate = V_NewObject<CreateTrapEntityCommand>(V_THIS_FILE, __LINE__);
        if (mode != V_TRAP_ENTITY_FUNCTION_MODE_OBJECT)
            pCreate->Init(m_pDoc, position, trapGUID, mode, kind, V_MAX_ULONG);
        else
        {
            // A point whose object is gone is left out; the object's copy is turned by the point's angles below.
            const Editor_Object* pObject =
                source.GetEditorObjectGUID() != V_MAX_ULONG
                    ? m_pDoc->m_EditorObjectManager.m_ObjectManager.FindObject(source.GetEditorObjectGUID())
                    : nullptr;
            auto* pPlace = pObject != nullptr ? V_NewObject<PlaceObjectCmd>(V_THIS_FILE, __LINE__) : nullptr;
            if (pPlace != nullptr)
            {
                pPlace->InitWithType(m_pDoc, position, 0.0f, 0.0f, 0.0f, pObject->GetScale(), pObject->GetVariant(),
                                     pObject->GetModelID(), pObject->GetPlayer(), pObject->GetPlaceableType(),
                                     pObject->GetTypeIndex());
            }
            const uint32_t objectGUID = pPlace != nullptr ? pPlace->GetGUID() : V_MAX_ULONG;
            if (pPlace == nullptr || !m_pDoc->ExecuteCommand(pPlace, true))
            {
                V_DeleteObject(pCreate);
                continue;
            }
            pCreate->Init(m_pDoc, V_Vector(0.0f, 0.0f, 0.0f), trapGUID, mode, kind, objectGUID);
        }
        const uint32_t entityGUID = pCreate->m_EntityGUID;
        if (!m_pDoc->ExecuteCommand(pCreate, true))
            continue;
        const Editor_TrapEntity* pPasted = FindEntityForObject(entityGUID);
        if (pPasted == nullptr)
            continue;
        // The copy takes the source's sizes and angles and keeps its own name and place.
        TrapEntityParameters parameters;
        source.GetParameters(parameters);
        pPasted->GetName(parameters.m_Name);
        parameters.m_Position = pPasted->GetPosition();
        auto* pModify = V_NewObject<ModifyTrapEntityParametersCommand>(V_THIS_FILE, __LINE__);
        pModify->Init(m_pDoc, entityGUID, parameters);
        m_pDoc->ExecuteCommand(pModify, true);
    }
}
