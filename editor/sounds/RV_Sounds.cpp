/*
 * Turns mouse input in the Sounds mode into selection changes and undoable commands. OnSoundsInput
 * receives each input and passes it on by sub-mode: placing reacts to presses alone, selecting to
 * press, movement and release. A drag moves the nodes directly while the mouse moves, and the
 * release then records the whole distance in commands. The gesture's state lives between calls in
 * the sound manager's drag flag and the view's band flag, and the highlighted node of the hovered
 * sound is what a press grabs.
 */
#include "editor/sounds/RV_Sounds.h"

#include "editor/document/CMedDoc.h"
#include "editor/shell/RasterView.h"
#include "editor/sounds/DeleteSoundCmd.h"
#include "editor/sounds/DeleteSoundNodeCmd.h"
#include "editor/sounds/Editor_SoundManager.h"
#include "editor/sounds/MoveSoundNodeCmd.h"
#include "editor/sounds/PlaceSoundCmd.h"
#include "editor/sounds/PlaceSoundNodeCmd.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>

namespace
{
// How far the hover pick reaches along the cursor ray.
constexpr float kSoundPickReach = 10000.0f;
} // namespace

void RV_Sounds::PlaceSound(CMedDoc& doc, CRasterView& view, const V_Vector& position)
{
    // Until a sound is chosen in the panel a click has nothing to place.
    if (doc.m_SoundManager.m_SoundEventType == V_MAX_ULONG)
        return;
    // With 63 sounds on the map one more is placed; with 64 the click is refused. The limit is
    // checked here and not in PlaceSoundCmd.
    if (doc.m_SoundManager.GetNumItems() >= MAX_SOUNDS_PER_MAP)
    {
        view.MessageBox(u"You have reached the maximum number of sounds allowed on a map.", nullptr, MB_OK);
        return;
    }
    auto* pCmd = V_NewObject<PlaceSoundCmd>(V_THIS_FILE, __LINE__);
    pCmd->Init(&doc, position);
    // A sound that cannot be made has told the designer why ("Sorry, the model did not load.").
    doc.ExecuteCommand(pCmd, false);
}

void RV_Sounds::PlaceNode(CMedDoc& doc, Editor_Sound& sound, const V_Vector& position)
{
    auto* pCmd = V_NewObject<PlaceSoundNodeCmd>(V_THIS_FILE, __LINE__);
    pCmd->Init(&doc, &sound, position);
    doc.ExecuteCommand(pCmd, false);
}

void RV_Sounds::OnPlacePress(CMedDoc& doc, CRasterView& view, const RV_InputState& input)
{
    Editor_SoundManager& sounds = doc.m_SoundManager;
    if (view.m_SoundShiftHeld)
    {
        // With several sounds selected, the node goes to the first one in the selection list.
        if (auto* pHead = sounds.GetSelectedItems().GetHeadNode())
        {
            auto* pSound = static_cast<Editor_Sound*>(pHead->element);
            PlaceNode(doc, *pSound, input.m_PickPoint);
            pSound->SelectNode(input.m_PickPoint);
            return;
        }
        PlaceSound(doc, view, input.m_PickPoint);
        // The new sound's node goes through the click selection with Shift held, which deselects it again: the next
        // Shift-click places a sound of its own.
        Editor_Sound* pNewest = sounds.GetCurrentItem();
        if (pNewest == nullptr || pNewest->GetNodeList().GetHeadNode() == nullptr)
            return;
        sounds.SetHoveredSound(pNewest);
        sounds.SelectNode(&pNewest->GetNodeList().GetHeadNode()->element, true, input.m_Ctrl);
        return;
    }
    // Cleared before placing, so the sound that the command selects does not join an earlier
    // selection. The selection is gone even if PlaceSound then places nothing.
    sounds.DeselectAll();
    PlaceSound(doc, view, view.GetWalkablePlacePoint(doc, input));
}

void RV_Sounds::OnSelectPress(CMedDoc& doc, CRasterView& view, const RV_InputState& input)
{
    Editor_SoundManager& sounds = doc.m_SoundManager;
    auto* pHovered = static_cast<Editor_Sound*>(sounds.GetHoveredItem());
    Editor_SoundNode* pNode = pHovered != nullptr ? pHovered->GetFirstHighlightedNode() : nullptr;
    if (pNode != nullptr)
    {
        sounds.m_IsDraggingNode = true;
        // Recorded for the grabbed node alone: OnRelease derives the drag's distance from it and
        // applies that to the other selected nodes as well.
        pNode->m_PreviousPosition = pNode->m_Position;
    }
    else
    {
        view.m_SoundBandAnchor = view.m_CursorPos;
        view.m_IsBoxSelecting[SOUNDS_BOX_SELECT] = true;
    }
    // Also called with a null node when the press hit none, so the manager sees the press and its
    // modifier keys either way.
    sounds.SelectNode(pNode, input.m_Shift, input.m_Ctrl);
    sounds.NotifyViews(SOUND_HINT_EDIT, SOUND_HINT_SELECTION);
}

void RV_Sounds::OnMouseMove(CMedDoc& doc, CRasterView& view, const RV_InputState& input)
{
    Editor_SoundManager& sounds = doc.m_SoundManager;
    if (sounds.m_IsDraggingNode)
    {
        // The nodes are moved here without any command, so the drag shows at once and the history
        // gets nothing until OnRelease.
        for (auto* node = sounds.GetSelectedItems().GetHeadNode(); node; node = node->next)
        {
            auto* pSound = static_cast<Editor_Sound*>(node->element);
            auto* pFirst = pSound->GetNodeList().GetHeadNode();
            if (pFirst == nullptr)
            {
                V_Assert::RaiseAndBreak(u"pFirstSoundNode", V_THIS_FILE, __LINE__, u"");
                continue;
            }
            V_Vector delta = input.m_PickDelta;
            // With Z held the horizontal movement is dropped and the nodes only go up or down. The
            // sound stops following the terrain, and releasing Z does not turn that back on here.
            if (input.m_KeyZ)
            {
                delta = V_Vector(0.0f, 0.0f, view.GetMouseRaise(input));
                pSound->SetFollowsTerrain(false);
            }
            for (auto* pNode = pFirst; pNode; pNode = pNode->next)
            {
                Editor_SoundNode& soundNode = pNode->element;
                if (!soundNode.m_IsSelected)
                    continue;
                soundNode.m_Position = soundNode.m_Position + delta;
                // For a sound that does not follow the terrain, the offset is derived from the new
                // place on each movement: a node at z 12.5 over ground at 10 gets 2.5.
                if (!pSound->FollowsTerrain())
                    soundNode.m_HeightOffset =
                        soundNode.m_Position.z - doc.m_TerrainManager.GetHeight(pSound->GetTerrainLayer(),
                                                                                soundNode.m_Position.x,
                                                                                soundNode.m_Position.y);
                // The sound's own position is that of its first node, so it changes only when that
                // node is among the selected ones.
                if (pNode == pFirst)
                    pSound->SetPosition(soundNode.m_Position);
            }
            pSound->DropToTerrain();
        }
        return;
    }
    if (view.m_IsBoxSelecting[SOUNDS_BOX_SELECT])
    {
        // The rectangle is spanned anew from the anchor to the cursor on each movement, so the
        // selection is updated while the band is still being drawn.
        sounds.SelectInRectangle(view.SpanDragRect(view.m_SoundBandAnchor), input.m_Shift, input.m_Ctrl);
        sounds.NotifyViews(SOUND_HINT_EDIT, SOUND_HINT_SELECTION);
        return;
    }
    // The drag and band branches return before this point. The hover pick therefore does not run
    // during a drag, and OnRelease can still look up the grabbed node as the highlighted one.
    const V_Vector eye = view.GetCameraEye();
    sounds.PickClosest(eye, eye + input.m_RayDirection * kSoundPickReach);
}

void RV_Sounds::OnRelease(CMedDoc& doc, CRasterView& view)
{
    Editor_SoundManager& sounds = doc.m_SoundManager;
    if (sounds.m_IsDraggingNode)
    {
        auto* pHovered = static_cast<Editor_Sound*>(sounds.GetHoveredItem());
        const Editor_SoundNode* pGrabbed = pHovered != nullptr ? pHovered->GetFirstHighlightedNode() : nullptr;
        if (pGrabbed == nullptr)
            V_Assert::RaiseAndBreak(u"pNode", V_THIS_FILE, __LINE__, u"");
        else
        {
            // One distance serves all the dragged nodes. If the grabbed node went from x 10 to x
            // 14, the delta is 4, and another selected node now at x 24 is recorded as coming from
            // x 20.
            const V_Vector delta = pGrabbed->m_Position - pGrabbed->m_PreviousPosition;
            bool hasStep = false;
            for (auto* node = sounds.GetSelectedItems().GetHeadNode(); node; node = node->next)
            {
                auto* pSound = static_cast<Editor_Sound*>(node->element);
                V_PointerList<Editor_SoundNode> selected;
                selected.Init(16, 16);
                pSound->GetSelectedNodes(&selected);
                for (auto* pNode = selected.GetHeadNode(); pNode; pNode = pNode->next)
                {
                    auto* pCmd = V_NewObject<MoveSoundNodeCmd>(V_THIS_FILE, __LINE__);
                    // The node already stands at its new place, which Init reads from it; the old
                    // place is worked out by taking the delta back off.
                    pCmd->Init(&doc, pSound, pNode->element, pNode->element->m_Position - delta);
                    // The whole drag is one step.
                    hasStep = doc.ExecuteCommand(pCmd, hasStep) || hasStep;
                }
                selected.FreeAll();
            }
        }
    }
    // Cleared even when no grabbed node was found, so the next movement does not go on dragging.
    sounds.m_IsDraggingNode = false;
    view.RequestRedraw();
}

void RV_Sounds::DeleteSelected(CMedDoc& doc)
{
    Editor_SoundManager& sounds = doc.m_SoundManager;
    bool hasStep = false;
    bool firstSound = true;
    V_PointerList<Editor_Placeable>& selectedSounds = sounds.GetSelectedItems();
    // Each sound leaves the selection before its command runs. The loop so ends even if a command
    // fails, and no deleted sound stays in the list.
    while (auto* pHead = selectedSounds.GetHeadNode())
    {
        auto* pSound = static_cast<Editor_Sound*>(pHead->element);
        selectedSounds.RemoveAt(pHead);
        // A sound with three nodes goes whole when all three are selected; with two selected it
        // stays and loses those two.
        if (pSound->GetNumSelectedNodes() == pSound->GetNumNodes())
        {
            auto* pCmd = V_NewObject<DeleteSoundCmd>(V_THIS_FILE, __LINE__);
            pCmd->Init(&doc, pSound);
            hasStep = doc.ExecuteCommand(pCmd, hasStep) || hasStep;
        }
        else
        {
            // The selected nodes go one by one, each gathered afresh after the one before went: those of the first
            // sound each as a step of their own, those of later sounds joining the deletion's step.
            V_PointerList<Editor_SoundNode> selected;
            selected.Init(16, 16);
            for (pSound->GetSelectedNodes(&selected); selected.GetHeadNode() != nullptr;
                 pSound->GetSelectedNodes(&selected))
            {
                // Copied before the command runs, because the node it comes from is about to be
                // deleted.
                const V_Vector position = selected.GetHeadNode()->element->m_Position;
                selected.RemoveAll();
                auto* pCmd = V_NewObject<DeleteSoundNodeCmd>(V_THIS_FILE, __LINE__);
                pCmd->Init(&doc, pSound, position);
                // Stops on failure, since the node would still be selected and the loop would
                // gather it again without end.
                if (!doc.ExecuteCommand(pCmd, !firstSound && hasStep))
                    break;
                hasStep = true;
            }
            selected.FreeAll();
            // The sound was taken out of the selection list above, so its own flag has to be
            // cleared to match.
            pSound->SetSelected(false);
        }
        firstSound = false;
    }
}

void CRasterView::OnSoundsInput(const RV_InputState& input)
{
    CMedDoc* pDoc = GetMedDoc();
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // Shift held makes a click add nodes, as the key's own messages say.
    m_SoundShiftHeld = input.m_Shift;
    if (pDoc->m_PlaceSelectMode == 1)
    {
        if (input.IsPress())
            RV_Sounds::OnPlacePress(*pDoc, *this, input);
        return;
    }
    if (input.IsPress())
        RV_Sounds::OnSelectPress(*pDoc, *this, input);
    else if (input.IsRelease())
        RV_Sounds::OnRelease(*pDoc, *this);
    // Handled after the press or release: movement that comes with a press already drags, and
    // movement that comes with a release no longer does.
    if (input.HasMoved())
        RV_Sounds::OnMouseMove(*pDoc, *this, input);
}
