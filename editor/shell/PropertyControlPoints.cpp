/*
 * Applies Properties rows to the two kinds of points edited here, slope nodes of the terrain and
 * camera points. A slope node is not touched directly: the new values are put into a command, and
 * the row text and views are updated only if the document executes it. A camera point can only be
 * renamed, which is done at once on the point and on the document's name pool, without a command.
 */
#include "editor/shell/PropertyControl.h"

#include "editor/document/CMedDoc.h"
#include "editor/paths/Editor_CameraPoint.h"
#include "editor/shell/RasterView.h"
#include "editor/terrain/ChangeSlopeNodeCmd.h"
#include "editor/terrain/Editor_SlopeNode.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "editor/terrain/MoveSlopeNodeCommand.h"

#include "V_Standard/math/V_Math.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>

void CPropertyControl::ApplySlopeNodeProperty(PropertySlot slot, const V_String& text)
{
    CMedDoc* pDoc = Editor_Placeable::GetActiveDocument();
    // Slope nodes can be edited only in the sub-selection mode, and only when exactly one is
    // selected in the current terrain layer.
    if (pDoc == nullptr || pDoc->m_PlaceSelectMode != PLACEABLE_SELECT_SUBMODE)
        return;
    Editor_Terrain* pTerrain = pDoc->m_TerrainManager.GetEditorTerrain(pDoc->m_CurrentTerrainLayer);
    if (pTerrain == nullptr)
        return;
    V_PointerList<Editor_Placeable>* pSelected = pTerrain->GetSelectedSlopeNodes();
    if (pSelected == nullptr || pSelected->GetSize() != 1)
        return;
    auto* pNode = dynamic_cast<Editor_SlopeNode*>(pSelected->GetHeadNode()->element);
    if (pNode == nullptr)
        return;

    UndoableCmd* pCommand = nullptr;
    // The row normally shows the typed text; only a limited height replaces it.
    V_String shown = text;
    switch (slot)
    {
    case PROPERTY_POS_X:
    case PROPERTY_POS_Y:
    case PROPERTY_POS_Z:
    {
        const V_Vector oldPosition = pNode->GetPosition();
        V_Vector position = oldPosition;
        // A slope node keeps the height it is given; it is not dropped onto the terrain.
        if (slot == PROPERTY_POS_X)
            position.x = text.ToFloat();
        else if (slot == PROPERTY_POS_Y)
            position.y = text.ToFloat();
        else
        {
            // The row shows the height the node took, not the one typed.
            position.z = std::clamp(text.ToFloat(), kSlopeNodeMinZ, kSlopeNodeMaxZ);
            shown = FloatText(position.z);
        }
        auto* pMove = V_NewObject<MoveSlopeNodeCommand>(V_THIS_FILE, __LINE__);
        if (pMove == nullptr)
        {
            V_Assert::RaiseAndBreak(u"pCommand", V_THIS_FILE, __LINE__, u"");
            return;
        }
        // The node has not moved yet. The command gets both places, along with the node's GUID and
        // layer.
        pMove->Init(pDoc, pNode->GetGUID(), pNode->GetTerrainLayer(), oldPosition, position);
        pCommand = pMove;
        break;
    }
    case PROPERTY_SLOPE_ANGLE:
    case PROPERTY_WIDTH:
    {
        // The change runs from a copy, so the node itself only changes through the command.
        Editor_SlopeNode changed;
        changed.CopyFrom(*pNode);
        // The row is in degrees and the node stores radians: 90 typed becomes about 1.571.
        if (slot == PROPERTY_SLOPE_ANGLE)
            changed.m_SlopeAngle = text.ToFloat() * V_DEGREES_TO_RADIANS;
        else
            changed.m_Width = text.ToFloat();
        auto* pChange = V_NewObject<ChangeSlopeNodeCmd>(V_THIS_FILE, __LINE__);
        pChange->Init(pDoc, pNode, &changed);
        pCommand = pChange;
        break;
    }
    // Slots without a command only have their row text updated, and the level is left alone.
    default:
        SetRowText(slot, text);
        return;
    }
    // When the command is refused, the row and the views stay as they were.
    if (!pDoc->ExecuteCommand(pCommand, false))
        return;
    SetRowText(slot, shown);
    ShowChange(*pDoc, kSlopeNodeChangedViewCode);
}

void CPropertyControl::ApplyCameraProperty(PropertySlot slot, const V_String& text)
{
    CMedDoc* pDoc = Editor_Placeable::GetActiveDocument();
    if (pDoc == nullptr || slot != PROPERTY_NAME)
        return;
    Editor_CameraPoint* pPoint = nullptr;
    // Camera points are searched by their own selected flag, and the first selected one is taken.
    for (auto* pNode = pDoc->m_CameraWaypoints.GetHeadNode(); pNode != nullptr && pPoint == nullptr;
         pNode = pNode->next)
        if (pNode->element->IsSelected())
            pPoint = pNode->element;
    if (pPoint == nullptr)
        return;
    uint32_t index = 0;
    // A name already in the pool ends the edit, and that includes the point's own name while the
    // pool holds it.
    if (pDoc->m_UsedNames.Find(text, index))
        return;
    V_String oldName;
    pPoint->GetName(oldName);
    // The pool is changed by hand because no command does it here. The old name is released so
    // that another item can use it, and the new one is entered before the point takes it.
    pDoc->m_UsedNames.Remove(oldName);
    pDoc->m_UsedNames.Add(text, false);
    pPoint->SetName(text);
    // Not a step of the history, but the level changed all the same.
    pDoc->SetModifiedFlag(TRUE);
    SetRowText(slot, text);
    // The hint argument carries a number cast to a pointer, so a receiver must compare it and
    // never follow it.
    pDoc->UpdateAllViews(pDoc->m_pRasterView, RASTERVIEW_HINT_EDIT,
                         reinterpret_cast<CObject*>(kCameraPointRenamedViewCode));
}
