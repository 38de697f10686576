/*
 * Turns mouse input on decals into history steps. A press reads the preview's angles, lets
 * RV_Objects choose the point and ends in PlaceDecal, which checks the limit and runs a
 * PlaceDecalCmd. A finished drag comes in through TransformDecal, one decal at a time, and is
 * recorded through RV_Objects.
 */
#include "editor/objects/RV_Decals.h"

#include "editor/document/CMedDoc.h"
#include "editor/objects/Editor_Decal.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/objects/PlaceDecalCmd.h"
#include "editor/objects/RV_Objects.h"
#include "editor/objects/TransformDecalCmd.h"
#include "editor/shell/RasterView.h"
#include "game/Level.h"
#include "v_decal/V_DecalManager.h"

#include "V_Standard/system/V_MemoryManager.h"

void RV_Decals::OnDecalsPlace(CMedDoc& doc, CRasterView& view, const RV_InputState& input)
{
    Editor_PlaceableObjectsManager& hub = doc.m_EditorObjectManager;
    Editor_Placeable* pTemp = RV_Objects::GetPlacementPreview(doc);
    if (pTemp == nullptr)
        return;
    float angles[3] = {};
    pTemp->GetRotationAngles(angles[0], angles[1], angles[2]);
    V_Vector position;
    // The fit is tested on the preview where it now stands, so the preview must have followed the
    // cursor before this call.
    if (RV_Objects::ChooseItemPoint(doc, view, input, hub.IsPlacementFree(pTemp), position))
        PlaceDecal(doc, view, position, angles);
}

void RV_Decals::PlaceDecal(CMedDoc& doc, CRasterView& view, const V_Vector& position, const float angles[3])
{
    // With 249 decals one more is placed; with 250 the step is refused before a command is made.
    if (doc.m_EditorObjectManager.m_DecalManager.GetNumItems() >= MAX_DECALS_PER_MAP)
    {
        view.MessageBox(u"You have reached the maximum number of pre-placed decals allowed on a map.", nullptr, MB_OK);
        return;
    }
    auto* pCmd = V_NewObject<PlaceDecalCmd>(V_THIS_FILE, __LINE__);
    pCmd->Init(&doc, position, angles[0], angles[1], angles[2]);
    doc.ExecuteCommand(pCmd, false);
}

bool RV_Decals::TransformDecal(CMedDoc& doc, CRasterView& view, Editor_Decal& decal, bool asChild)
{
    if (!doc.m_LevelSystem.DoesTerrainExist())
        return false;
    auto* pCmd = V_NewObject<TransformDecalCmd>(V_THIS_FILE, __LINE__);
    pCmd->Init(&decal, &doc);
    // With asChild set, the move joins the history step already recorded for the same drag.
    return RV_Objects::RecordTransform(doc, view, pCmd, asChild, u"Decals cannot be moved outside of dungeon rooms");
}
