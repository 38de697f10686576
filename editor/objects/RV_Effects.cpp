/*
 * Turns mouse input on effects into history steps. A press takes the point RV_Objects chooses and
 * ends in PlaceEffect, which checks the limit and runs a PlaceEffectCmd; no angles are passed, as
 * the command keeps none. TransformEffect records one dragged effect through RV_Objects.
 */
#include "editor/objects/RV_Effects.h"

#include "V_Effects/V_EffectManager.h"
#include "editor/document/CMedDoc.h"
#include "editor/objects/Editor_Effect.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/objects/PlaceEffectCmd.h"
#include "editor/objects/RV_Objects.h"
#include "editor/objects/TransformEffectCmd.h"
#include "editor/shell/RasterView.h"
#include "game/Level.h"

#include "V_Standard/system/V_MemoryManager.h"

void RV_Effects::OnEffectsPlace(CMedDoc& doc, CRasterView& view, const RV_InputState& input)
{
    Editor_PlaceableObjectsManager& hub = doc.m_EditorObjectManager;
    Editor_Placeable* pTemp = RV_Objects::GetPlacementPreview(doc);
    if (pTemp == nullptr)
        return;
    V_Vector position;
    // The preview is tested where the cursor last put it, so the move must be handled before the
    // press.
    if (RV_Objects::ChooseItemPoint(doc, view, input, hub.IsPlacementFree(pTemp), position))
        PlaceEffect(doc, view, position);
}

void RV_Effects::PlaceEffect(CMedDoc& doc, CRasterView& view, const V_Vector& position)
{
    // The 250th effect is still placed, as the count is 249 then; the next is refused before a
    // command is made.
    if (doc.m_EditorObjectManager.m_EffectManager.GetNumItems() >= MAX_EFFECTS_PER_MAP)
    {
        view.MessageBox(u"You have reached the maximum number of pre-placed effects allowed on a map.", nullptr, MB_OK);
        return;
    }
    auto* pCmd = V_NewObject<PlaceEffectCmd>(V_THIS_FILE, __LINE__);
    pCmd->Init(&doc, position);
    doc.ExecuteCommand(pCmd, false);
}

bool RV_Effects::TransformEffect(CMedDoc& doc, CRasterView& view, Editor_Effect& effect, bool asChild)
{
    if (!doc.m_LevelSystem.DoesTerrainExist())
        return false;
    auto* pCmd = V_NewObject<TransformEffectCmd>(V_THIS_FILE, __LINE__);
    // The command is set up after the drag has already moved the effect.
    pCmd->Init(&effect, &doc);
    return RV_Objects::RecordTransform(doc, view, pCmd, asChild, u"Effects cannot be moved outside of dungeon rooms");
}
