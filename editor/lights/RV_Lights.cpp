/*
 * Turns each mouse sample of the lights mode into a placed light, a selection, a drag or a hover
 * pick. OnLightsInput chooses the sub-mode and hands presses, releases and movement on in that
 * order. A press in the select sub-mode sets the document's drag flag, chooses an object or sets
 * the view's band flag, and later movement acts on whichever flag it finds. During a drag the
 * lights are moved directly; only the release turns the result into commands.
 */
#include "editor/lights/RV_Lights.h"

#include "editor/document/CMedDoc.h"
#include "editor/lights/Editor_LightManager.h"
#include "editor/lights/MoveLightCmd.h"
#include "editor/lights/PlaceLightCmd.h"
#include "editor/shell/RasterView.h"
#include "game/Level.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>

namespace
{
// How far the selection and hover picks reach along the cursor ray.
constexpr float kLightPickReach = 10000.0f;

void LightsNotifySelection(CMedDoc& doc, CRasterView& view)
{
    // UpdateAllViews skips the view it is given, so that view has to be redrawn by its own caller.
    // The last argument is an integer code carried in a pointer parameter and must not be
    // dereferenced.
    doc.UpdateAllViews(&view, RASTERVIEW_HINT_EDIT, reinterpret_cast<CObject*>(LIGHT_CODE_SELECTION));
}

void LightsMark(CMedDoc& doc)
{
    doc.m_LightManager.MarkObjectsLitBySelection();
    doc.m_LightManager.MarkLightsOfChosenObject();
}
} // namespace

void RV_Lights::OnLightsPlace(CMedDoc& doc, CRasterView& view, const RV_InputState& input)
{
    // The selection is cleared before PlaceLight can refuse, so it is gone even when no light gets
    // placed.
    doc.m_LightManager.ClearSelection();
    PlaceLight(doc, view, view.GetWalkablePlacePoint(doc, input));
    view.RequestRedraw();
}

void RV_Lights::PlaceLight(CMedDoc& doc, CRasterView& view, const V_Vector& position)
{
    if (!doc.m_LevelSystem.DoesTerrainExist())
    {
        V_Assert::RaiseAndBreak(u"pDoc->m_LevelSystem.DoesTerrainExist()", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // The limit is tested before the command is allocated: at one below the maximum a last light
    // still goes in, at the maximum none does.
    if (doc.m_LightManager.GetNumItems() >= MAX_LIGHTS_PER_MAP)
    {
        view.MessageBox(u"You have reached the maximum number of lights allowed on a map.", nullptr, MB_OK);
        return;
    }
    auto* pCmd = V_NewObject<PlaceLightCmd>(V_THIS_FILE, __LINE__);
    pCmd->Init(&doc, position);
    // A light that cannot be made has told the designer why ("Sorry, the model did not load.").
    doc.ExecuteCommand(pCmd, false);
}

void RV_Lights::MoveLight(CMedDoc& doc, Editor_Light& light, bool asChild)
{
    if (!doc.m_LevelSystem.DoesTerrainExist())
    {
        V_Assert::RaiseAndBreak(u"pDoc->m_LevelSystem.DoesTerrainExist()", V_THIS_FILE, __LINE__, u"");
        return;
    }
    auto* pCmd = V_NewObject<MoveLightCmd>(V_THIS_FILE, __LINE__);
    pCmd->Init(&light, &doc);
    doc.ExecuteCommand(pCmd, asChild);
}

void RV_Lights::OnLightsSelect(CMedDoc& doc, CRasterView& view, const RV_InputState& input)
{
    Editor_LightManager& lights = doc.m_LightManager;
    const V_Vector eye = view.GetCameraEye();
    if (lights.SelectAt(eye, eye + input.m_RayDirection * kLightPickReach, input.m_Shift, input.m_Ctrl))
    {
        // The saved positions are taken once per drag. A further press while the flag is still set
        // keeps them, so the release measures from where the drag began.
        if (!doc.m_LightDragStarted)
        {
            doc.m_LightDragStarted = true;
            for (auto* node = lights.GetSelectedItems().GetHeadNode(); node; node = node->next)
                node->element->SetSavedPosition(node->element->GetPosition());
        }
    }
    else if (!(doc.m_ShowCollidingLights && lights.ChooseHoveredObject()))
    {
        // A band starts only when neither a light was hit nor a hovered object chosen. With
        // colliding lights not shown, ChooseHoveredObject is not even called.
        view.m_IsBoxSelecting[LIGHTS_BOX_SELECT] = true;
        view.m_LightBandAnchor = view.m_CursorPos;
    }
    view.RequestRedraw();
    LightsMark(doc);
    LightsNotifySelection(doc, view);
}

void RV_Lights::OnLightsRelease(CMedDoc& doc)
{
    // Only a drag that began on a light has saved positions to go back to; a band or an empty click has none.
    const bool wasDragging = doc.m_LightDragStarted;
    doc.m_LightDragStarted = false;
    if (wasDragging)
    {
        // Only the first command opens a history step. With three selected lights asChild runs
        // false, true, true, so one undo covers them all.
        bool asChild = false;
        for (auto* node = doc.m_LightManager.GetSelectedItems().GetHeadNode(); node; node = node->next)
        {
            // The whole drag is one step.
            MoveLight(doc, *static_cast<Editor_Light*>(node->element), asChild);
            asChild = true;
        }
    }
    LightsMark(doc);
}

void RV_Lights::OnLightsDrag(CMedDoc& doc, CRasterView& view, const RV_InputState& input)
{
    Editor_LightManager& lights = doc.m_LightManager;
    // The band is tested first, so while it is open no light is dragged and no hover pick is made.
    if (view.m_IsBoxSelecting[LIGHTS_BOX_SELECT])
    {
        if (input.m_LeftButton)
        {
            // The selection is made anew on each movement, from the rectangle between the anchor
            // and the cursor.
            lights.SelectInFrustum(view.SpanDragRect(view.m_LightBandAnchor));
            LightsNotifySelection(doc, view);
        }
        else
        {
            // OnLightsRelease has no view to work on, so the band is closed here, on the first
            // movement with the button up.
            std::fill(std::begin(view.m_DragRect), std::end(view.m_DragRect), 0);
            view.m_IsBoxSelecting[LIGHTS_BOX_SELECT] = false;
        }
        view.RequestRedraw();
    }
    else if (input.m_LeftButton && doc.m_LightDragStarted && !lights.GetSelectedItems().IsEmpty())
    {
        // Lights move only in a drag whose start they can be taken back to.
        const float maxX = doc.m_LevelSystem.GetTopLayerWidth() - 1.0f;
        const float maxY = doc.m_LevelSystem.GetTopLayerDepth() - 1.0f;
        // With Z held the step has no x or y part, so the lights rise or sink in place.
        const V_Vector delta = input.m_KeyZ ? V_Vector(0.0f, 0.0f, view.GetMouseRaise(input)) : input.m_PickDelta;
        for (auto* node = lights.GetSelectedItems().GetHeadNode(); node; node = node->next)
        {
            auto* pLight = static_cast<Editor_Light*>(node->element);
            V_Vector position = pLight->GetPosition() + delta;
            // The inner max keeps the upper bound from falling below the lower one, which
            // std::clamp does not allow: a width of 0 would give -1. Each light is clamped by
            // itself, so a group can close up at the edge: with width 256 and a step of 10, lights
            // at 250 and 254 both end at 255.
            position.x = std::clamp(position.x, 0.0f, std::max(maxX, 0.0f));
            position.y = std::clamp(position.y, 0.0f, std::max(maxY, 0.0f));
            lights.MoveLightTo(*pLight, position);
        }
    }
    else
    {
        const V_Vector eye = view.GetCameraEye();
        lights.PickClosest(eye, eye + input.m_RayDirection * kLightPickReach);
        if (doc.m_ShowCollidingLights)
            lights.PickObject(eye, input.m_RayDirection);
    }
    LightsMark(doc);
}

void CRasterView::OnLightsInput(const RV_InputState& input)
{
    CMedDoc* pDoc = GetMedDoc();
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    if (pDoc->m_PlaceSelectMode == 1)
    {
        if (input.IsPress())
            RV_Lights::OnLightsPlace(*pDoc, *this, input);
        return;
    }
    // The press comes before the movement so that a drag finds its flag and saved positions ready.
    // The release also comes before it, so movement in the same sample cannot shift lights whose
    // commands have just been made.
    if (input.IsPress())
        RV_Lights::OnLightsSelect(*pDoc, *this, input);
    if (input.IsRelease())
        RV_Lights::OnLightsRelease(*pDoc);
    if (input.HasMoved())
        RV_Lights::OnLightsDrag(*pDoc, *this, input);
}
