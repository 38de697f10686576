/*
 * Creates, selects, pastes and deletes the map's sounds and starts their engine events, together
 * with the ambient sounds of the current layer. Initialize has to run first: it gives the manager
 * its document and fills the two static row tables that CreateItem and the lookups read. A sound
 * holds the handle of its own event, while ambient handles are kept here, so RemoveAll and a
 * change of layer deal with both. Selection lives on two levels, the nodes of a sound and the list
 * of selected sounds, and the selecting methods keep the two in step. Paste works through the
 * document's command history, whereas DeleteSoundsOnLayer bypasses it.
 */
#include "editor/sounds/Editor_SoundManager.h"

#include "editor/database/MedTableLoader.h"
#include "editor/document/CMedDoc.h"
#include "editor/placeables/Editor_MarkerModel.h"
#include "editor/shell/RasterView.h"
#include "editor/sounds/DeleteSoundCmd.h"
#include "editor/sounds/PlaceSoundCmd.h"
#include "editor/sounds/PlaceSoundNodeCmd.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/Level.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Sound/V_Sound.h"
#include "V_Sound/V_SoundEffect.h"
#include "V_Sound/V_SoundEffectManager.h"
#include "V_Sound/V_SoundEventData.h"
#include "V_Sound/V_SoundEventManager.h"
#include "V_Sound/V_SoundManager.h"
#include "V_Standard/geometry/V_Frustum.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
// The event type every placed sound plays as.
constexpr uint32_t kPlacedSoundType = 256;
// The event type of the ambient sounds of a layer.
constexpr uint32_t kAmbientSoundType = 512;
// The fade of an effect that becomes audible or inaudible.
constexpr float kSoundAudibilityFade = 0.75f;
// The radius round a node that a selection rectangle must meet.
constexpr float kSoundNodeSelectRadius = 1.0f;

// Stops the events behind the handles without a fade and empties the list. It may be called when
// the engine's sound events are already down, as happens in Shutdown; the handles are then simply
// forgotten.
void StopSoundEvents(V_CopyList<uint32_t>& handles)
{
    // An event can have ended by itself since its handle was stored, so the handle is looked up
    // before it is stopped.
    for (auto* node = handles.GetHeadNode(); node; node = node->next)
        if (V_SoundEventManager::IsInitialized() && V_SoundEventManager::FindEvent(node->element) != nullptr)
            V_SoundEventManager::StopEvent(node->element, 0.0f);
    handles.Clear();
}

// Shared description of a two-column table, used by both loaders. pColumns is stored as a pointer,
// so the array must outlive the result; the callers therefore pass static arrays. The line is a
// parameter so that a failed load is reported at the calling loader rather than here.
MedTableLoad SoundRowLoad(const char16_t* table, const char16_t* tableAssertion, const MedColumn* pColumns,
                          const char16_t* arrayAssertion, const char16_t* entryAssertion, int32_t line)
{
    // The empty u"" literal in front of __FILE__ turns the joined path into a char16_t string,
    // which the field needs.
    return MedTableLoad{.m_Table = table,
                        .m_TableAssertion = tableAssertion,
                        .m_pColumns = pColumns,
                        .m_NumColumns = 2,
                        .m_ArrayAssertion = arrayAssertion,
                        .m_EntryAssertion = entryAssertion,
                        .m_SourceFile = u"" __FILE__,
                        .m_Line = line};
}

// Copies one table entry into its row, for both tables. Column 0 must be the file name and column
// 1 the flag, so the order here is tied to the kColumns arrays of the loaders.
void FillSoundRow(SoundEventRow& row, const MedTableLoader::Row& source)
{
    // Rows start with this flag false, so a row index that no table entry filled can be told from
    // a loaded one.
    row.m_IsValidEntry = true;
    row.m_Name = source.m_EnumName;
    row.m_FileName = source.m_pColumns[0];
    row.m_Flag = MedToSignedFlag(source.m_pColumns[1]);
}
} // namespace

// The tables are static and thus shared by all instances: the static PlaySound and
// GetSoundEffectData read them without a manager, and freeing them in one manager frees them for
// all.
SoundEventRow* Editor_SoundManager::m_pEditorSoundEventData = nullptr;
uint32_t Editor_SoundManager::m_NumEditorSoundEventDatas = 0;
SoundEventRow* Editor_SoundManager::m_pEditorSoundData = nullptr;
uint32_t Editor_SoundManager::m_NumEditorSoundDatas = 0;

Editor_SoundManager::Editor_SoundManager()
{
    m_AmbientHandles.Init(16, 16);
}

// Can be called again for a new document: the old tables are freed before the loaders fill the
// same pointers. If the events fail to load, the effects are not tried and their table stays
// empty.
bool Editor_SoundManager::Initialize(CMedDoc* pDoc)
{
    Editor_PlaceableManager::Initialize(pDoc);
    FreeTables();
    m_AmbientHandles.Clear();
    return LoadSoundEvents() && LoadSoundEffects();
}

// The engine parts go down first and the sounds after them, so the handles of ambient events
// outlive the event manager for a moment; StopSoundEvents allows for that with its own test. The
// engine is left alone when this manager was not initialised, but the sounds and tables are
// cleared in either case.
bool Editor_SoundManager::Shutdown()
{
    // The engine's sound system, which the 3D view started, goes down with the manager.
    if (IsInitialized())
    {
        if (V_SoundEventManager::IsInitialized())
            V_SoundEventManager::Shutdown();
        if (V_SoundEffectManager::IsInitialized())
            V_SoundEffectManager::Shutdown();
        if (V_SoundManager::IsInitialized())
            V_SoundManager::Shutdown();
        if (V_Sound::IsInitialized())
            V_Sound::Shutdown();
    }
    RemoveAll();
    FreeTables();
    Editor_PlaceableManager::Shutdown();
    m_SoundEventType = 0xFFFFFFFFu;
    return true;
}

void Editor_SoundManager::RemoveAll()
{
    // The sounds are stopped while they are still in the list, since the base's RemoveAll takes
    // them away and with them the handles of their events.
    for (Node* node = m_Items.GetHeadNode(); node; node = node->next)
        static_cast<Editor_Sound*>(node->element)->Stop();
    Editor_PlaceableManager::RemoveAll();
    StopSoundEvents(m_AmbientHandles);
}

// Builds the sound completely before it becomes known to the manager. The name is made and the
// sound listed only after the marker model has loaded, so a failure has nothing to undo but the
// object itself.
Editor_Placeable* Editor_SoundManager::CreateItem(uint32_t eventIndex, uint32_t guid)
{
    const SoundEventRow* pSoundEventData = GetSoundEventData(eventIndex);
    // A missing document ends here too, under the same assertion, because both the model and the
    // unique name come from it.
    if (pSoundEventData == nullptr || m_pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pSoundEventData", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    Editor_Sound* pSound = V_NewObject<Editor_Sound>(V_THIS_FILE, __LINE__);
    pSound->SetGUID(guid);
    pSound->SetSoundEventIndex(eventIndex);
    // Starting values of a new sound: full volume, fading with distance between 20 and 40.
    // PlaceSoundCmd is given the copied sound's own values when pasting.
    pSound->SetVolume(1.0f);
    pSound->SetMinimumRange(20.0f);
    pSound->SetMaximumRange(40.0f);
    if (!Editor_MarkerModel::Give(*m_pDoc, *pSound, SOUND_MARKER_MODEL_ID))
    {
        V_DeleteObject(pSound);
        return nullptr;
    }
    pSound->SetName(m_pDoc->MakeUniqueName(pSoundEventData->m_Name));
    AddItem(pSound);
    // This is what GetCurrentItem returns.
    m_pLastCreatedItem = pSound;
    return pSound;
}

void Editor_SoundManager::DeleteItem(Editor_Placeable* pItem)
{
    if (pItem == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pSoundToDelete", V_THIS_FILE, __LINE__, u"");
        return;
    }
    DeleteNamedItem(pItem);
}

bool Editor_SoundManager::LoadSoundEvents()
{
    // Static because the load description below is built once, on the first call, and keeps a
    // pointer to this array. The order of the columns is the one FillSoundRow reads.
    static const MedColumn kColumns[] = {{u"Filename", u"fileNameColumnIndex != V_MAX_ULONG"},
                                         {u"IsEditorPlaceable", u"editorPlaceableColumnIndex != V_MAX_ULONG"}};
    static const MedTableLoad load =
        SoundRowLoad(u"SoundEvents", u"soundEventsTableIndex != V_MAX_ULONG", kColumns, u"m_pEditorSoundEventData",
                     u"entryID < m_NumEditorSoundEventDatas", __LINE__);
    return MedTableLoader::Load(load, m_pEditorSoundEventData, m_NumEditorSoundEventDatas, FillSoundRow);
}

bool Editor_SoundManager::LoadSoundEffects()
{
    static const MedColumn kColumns[] = {{u"Filename", u"fileNameColumnIndex != V_MAX_ULONG"},
                                         {u"Conversion", u"conversionColumnIndex != V_MAX_ULONG"}};
    static const MedTableLoad load = SoundRowLoad(u"SoundEffects", u"soundEffectsTableIndex != V_MAX_ULONG", kColumns,
                                                  u"m_pEditorSoundData", u"entryID < m_NumEditorSoundDatas", __LINE__);
    return MedTableLoader::Load(load, m_pEditorSoundData, m_NumEditorSoundDatas, FillSoundRow);
}

void Editor_SoundManager::FreeTables()
{
    MedTableLoader::Free(m_pEditorSoundEventData, m_NumEditorSoundEventDatas, false);
    MedTableLoader::Free(m_pEditorSoundData, m_NumEditorSoundDatas, false);
}

// Raises an assertion for an index outside the table, including the 0xFFFFFFFF that stands for no
// event. GetSoundEffectData returns null silently in the same case.
const SoundEventRow* Editor_SoundManager::GetSoundEventData(uint32_t soundEventIndex) const
{
    if (soundEventIndex >= m_NumEditorSoundEventDatas)
    {
        V_Assert::RaiseAndBreak(u"soundEventIndex < m_NumEditorSoundEventDatas", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    return &m_pEditorSoundEventData[soundEventIndex];
}

const SoundEventRow* Editor_SoundManager::GetSoundEffectData(uint32_t index)
{
    return index < m_NumEditorSoundDatas ? &m_pEditorSoundData[index] : nullptr;
}

// Starts the event at one point and then checks that its data suits a placed sound. The check only
// reports: the handle is returned whether or not the event loops or repeats. The flags have no
// effect.
uint32_t Editor_SoundManager::PlaySound(const V_Vector& position, uint32_t eventIndex, uint32_t flags, float volume,
                                        float minDistance, float maxDistance)
{
    if (eventIndex == 0xFFFFFFFFu || !V_SoundEventManager::IsInitialized())
        return 0;
    V_SoundEventStart start;
    start.m_VolumeOverride = volume;
    (void)flags;
    const uint32_t handle = V_SoundEventManager::PlayEvent3D(
        static_cast<int32_t>(eventIndex), start, position, V_Vector(), minDistance, maxDistance, 360, 360,
        V_Vector(0.0f, 0.0f, 1.0f), 0.0f, nullptr, 0, kPlacedSoundType, 0);
    if (const V_SoundEvent* pEvent = handle != 0 ? V_SoundEventManager::FindEvent(handle) : nullptr)
    {
        // A placed sound must go on playing; one that ends by itself still plays, and the designer is told.
        const V_SoundEventData* pSoundEventData = pEvent->GetData();
        if (pSoundEventData == nullptr)
            V_Assert::RaiseAndBreak(u"pSoundEventData", V_THIS_FILE, __LINE__, u"");
        else if (!pSoundEventData->m_Loop && !pSoundEventData->m_Repeat)
        {
            // The table is read directly because GetSoundEventData is not static and would raise
            // an assertion of its own; an index beyond the table still gets the message, without a
            // name.
            const SoundEventRow* pRow =
                eventIndex < m_NumEditorSoundEventDatas ? &m_pEditorSoundEventData[eventIndex] : nullptr;
            V_String message;
            message.Format(u"%s must be either a looping or persistent sound effect to work as a placeable sound.",
                           pRow != nullptr ? pRow->m_Name.GetBuffer() : u"");
            V_Assert::RaiseAndBreak(u"", V_THIS_FILE, __LINE__, message.GetBuffer());
        }
    }
    return handle;
}

// The counterpart of PlaySound for several nodes, with the same two reasons to return 0. It does
// not check whether the event loops or repeats.
uint32_t Editor_SoundManager::PlaySoundPath(uint32_t eventIndex, const V_Vector* pPositions, uint32_t count,
                                            uint32_t flags, float volume, float minDistance, float maxDistance)
{
    if (eventIndex == 0xFFFFFFFFu || !V_SoundEventManager::IsInitialized())
        return 0;
    V_SoundEventStart start;
    start.m_VolumeOverride = volume;
    (void)flags;
    return V_SoundEventManager::PlayEventOnPath(static_cast<int32_t>(eventIndex), start, count, pPositions, minDistance,
                                                maxDistance, nullptr, 0, kPlacedSoundType, 0);
}

void Editor_SoundManager::UpdateListener()
{
    V_Vector eye, target, up;
    V_Rasterizer::GetViewMatrixParameters(eye, target, up);
    // Mixes two points of the camera: with the eye at (0, 0, 50) and the target at (30, 40, 0) the
    // listener stands at (30, 40, 50). Sounds are thus loudest round the spot being looked at, not
    // round the camera.
    V_Sound::Set3DListenerPosition(V_Vector(target.x, target.y, eye.z), true);
    const V_Matrix& view = V_Rasterizer::GetViewMatrix();
    // The view looks along its negative z axis, so the third column of the matrix is negated to
    // get the front; the second column is the up direction as it is.
    const V_Vector front(-view.m[2], -view.m[6], -view.m[10]);
    const V_Vector top(view.m[1], view.m[5], view.m[9]);
    V_Sound::SetListenerOrientation(front, top, true);
    // The position and orientation above are passed as deferred settings and take effect together
    // here.
    V_Sound::CommitDeferredSettings();
}

// Changes volume, pan and fade in place. Distance is measured in x and y alone, so the height of
// the source or of the listener makes no difference to the volume.
void Editor_SoundManager::AttenuationCallback(V_SoundEffect* pEffect, void*, V_Vector& position, float& volume,
                                              float& pan, float& fade)
{
    const V_SoundProperties& properties = pEffect->GetProperties();
    const V_Vector& listener = V_Sound::Get3DListenerPosition();
    const float dx = position.x - listener.x;
    const float dy = position.y - listener.y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    const float minimum = properties.m_MinDistance;
    const float maximum = properties.m_MaxDistance;
    // With a range of 20 to 40, a source at distance 15 keeps its volume, one at 30 has half of it
    // and one at 45 is silent. The order of the tests also prevents a division by zero: when both
    // distances are equal, anything beyond them is caught by the first test.
    if (distance > maximum)
        volume = 0.0f;
    else if (distance > minimum)
        volume *= 1.0f - (distance - minimum) / (maximum - minimum);

    if ((properties.m_Type & V_SOUND_TYPE_3D) == 0)
    {
        V_Vector front, top;
        V_Sound::GetListenerOrientation(front, top);
        // The front is flattened and normalised again so that the pan stays a matter of x and y
        // when the camera looks down at an angle.
        front.z = 0.0f;
        front.Normalize();
        // The distance of the source from the line of view.
        const float along = dx * front.x + dy * front.y;
        // Projects the source onto the line of view and takes the vector from the source to that
        // point; its length is the sideways distance.
        const float offX = along * front.x - dx;
        const float offY = along * front.y - dy;
        const float off = std::sqrt(offX * offX + offY * offY);
        // Pan grows with the sideways distance up to the minimum distance and is full beyond it:
        // with a minimum of 20, a source 5 off the line gets 0.25. A minimum of 0 never reaches
        // the division, because the sideways distance cannot be below 0.
        pan = off < minimum ? 1.0f - (minimum - off) / minimum : 1.0f;
        // The sign of the cross product tells the side: a source counter-clockwise from the front,
        // seen in the x-y plane, gets a negative pan.
        if (front.x * dy - front.y * dx > 0.0f)
            pan = -pan;
    }

    // The fade is asked for only when volume and state disagree, that is, at the moment of
    // crossing the range. While they agree it is 0, so a volume that changes with distance follows
    // at once.
    const uint32_t state = pEffect->GetState();
    const bool becomesAudible = volume > 0.0f && state == V_SOUND_EFFECT_STATE_INAUDIBLE;
    const bool becomesInaudible =
        volume <= 0.0f && (state == V_SOUND_EFFECT_STATE_PLAYING || state == V_SOUND_EFFECT_STATE_STOPPING);
    fade = becomesAudible || becomesInaudible ? kSoundAudibilityFade : 0.0f;
}

// To be called after the document's current layer has changed, since that member decides which
// sounds are stopped and which are started.
void Editor_SoundManager::ActivateCurrentLayerSounds()
{
    if (m_pDoc == nullptr)
        return;
    for (Node* node = m_Items.GetHeadNode(); node; node = node->next)
    {
        Editor_Sound* pSound = static_cast<Editor_Sound*>(node->element);
        if (pSound->GetTerrainLayer() != m_pDoc->m_CurrentTerrainLayer)
            pSound->Stop();
        else
            pSound->Play();
    }
    RestartAmbientSounds();
}

void Editor_SoundManager::RestartAmbientSounds()
{
    // The old ambient sounds stop before anything is checked, so a layer without ambient sounds,
    // or a manager without a document, ends up silent.
    StopSoundEvents(m_AmbientHandles);
    const V_CopyList<uint32_t>* pAmbientSounds =
        m_pDoc != nullptr ? m_pDoc->m_LevelSystem.GetAmbientSounds(m_pDoc->m_CurrentTerrainLayer) : nullptr;
    if (pAmbientSounds == nullptr || !V_SoundEventManager::IsInitialized())
        return;
    for (auto* node = pAmbientSounds->GetHeadNode(); node; node = node->next)
    {
        const uint32_t handle = V_SoundEventManager::PlayEvent(static_cast<int32_t>(node->element), V_SoundEventStart(),
                                                               nullptr, 0, kAmbientSoundType, 0);
        // A handle of 0 means that nothing started, so it is not kept.
        if (handle != 0)
            m_AmbientHandles.AddTail(handle);
    }
}

// pSound is written in every case: it is null when the sound is gone, but still set when only the
// node is missing. Callers must therefore test the returned node, not just the sound.
Editor_SoundNode* Editor_SoundManager::FindSoundNode(uint32_t soundGUID, uint32_t nodeGUID, Editor_Sound*& pSound) const
{
    pSound = FindSound(soundGUID);
    if (pSound == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pSound", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    Editor_SoundNode* pNode = pSound->FindNode(nodeGUID);
    if (pNode == nullptr)
        V_Assert::RaiseAndBreak(u"pNode", V_THIS_FILE, __LINE__, u"");
    return pNode;
}

void Editor_SoundManager::NotifyViews(uintptr_t hint, uintptr_t code) const
{
    // UpdateAllViews skips the view given as the sender, which is why the 3D view is passed. The
    // code travels as a plain number inside the hint pointer, so a receiver must cast it back and
    // never dereference it.
    if (m_pDoc != nullptr)
        m_pDoc->UpdateAllViews(m_pDoc->m_pRasterView, static_cast<LPARAM>(hint), reinterpret_cast<CObject*>(code));
}

// Selects the sound as a whole, with all its nodes. A GUID without a sound leaves the selection
// unchanged, and other selected sounds stay selected.
void Editor_SoundManager::SelectSound(uint32_t guid)
{
    Editor_Sound* pSound = static_cast<Editor_Sound*>(FindItem(guid));
    if (pSound == nullptr)
        return;
    pSound->SelectAllNodes();
    m_SelectedItems.AddTail(pSound);
}

void Editor_SoundManager::DeselectAll()
{
    // The nodes are deselected first because the list is the only record here of which sounds to
    // visit.
    for (Node* node = m_SelectedItems.GetHeadNode(); node; node = node->next)
        static_cast<Editor_Sound*>(node->element)->DeselectAllNodes();
    m_SelectedItems.RemoveAll();
}

// pNode must belong to the hovered sound, as the selection is changed through that sound by the
// node's position.
bool Editor_SoundManager::SelectNode(Editor_SoundNode* pNode, bool shift, bool ctrl)
{
    auto* pSound = static_cast<Editor_Sound*>(m_pHoveredItem);
    // This comes before the test for a node, so a plain click on empty ground clears the
    // selection. A plain click on a sound already selected keeps the others.
    if (!shift && !ctrl && (pSound == nullptr || !pSound->IsSelected()))
        DeselectAll();
    if (pNode == nullptr)
        return false;
    if (pSound == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pSound", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    if (shift && pNode->m_IsSelected)
    {
        pSound->DeselectNode(pNode->m_Position);
        // A sound stays in the selected list as long as one of its nodes is selected.
        if (pSound->GetNumSelectedNodes() == 0)
            DeselectItem(pSound);
    }
    else
    {
        pSound->SelectNode(pNode->m_Position);
        SelectItem(pSound);
    }
    return true;
}

void Editor_SoundManager::SelectInRectangle(const RECT& rect, bool shift, bool ctrl)
{
    if (!shift && !ctrl)
        DeselectAll();
    V_Frustum frustum;
    V_Rasterizer::GetSelectionFrustum(rect, frustum);
    for (Node* node = m_VisibleItems.GetHeadNode(); node; node = node->next)
    {
        auto* pSound = static_cast<Editor_Sound*>(node->element);
        // Sounds of other layers are passed over completely, so with Shift or Ctrl held they keep
        // the selection they had.
        if (!IsOnCurrentLayer(pSound))
            continue;
        for (auto* pNode = pSound->GetNodeList().GetHeadNode(); pNode; pNode = pNode->next)
        {
            const V_Vector& position = pNode->element.m_Position;
            // A node counts as inside when its sphere touches the frustum, so one just outside the
            // edge of the rectangle can still be selected.
            if (frustum.IntersectsSphere(position, kSoundNodeSelectRadius))
                pSound->SelectNode(position);
            else
                pSound->DeselectNode(position);
        }
        if (pSound->GetNumSelectedNodes() != 0)
            SelectItem(pSound);
        else
            DeselectItem(pSound);
    }
}

// Places each copied sound through a command of its own, joined into one history step. Nothing is
// deselected or placed unless the current layer has both its editor and its engine terrain.
void Editor_SoundManager::Paste()
{
    if (m_pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    const uint32_t layer = m_pDoc->m_CurrentTerrainLayer;
    if (m_pDoc->m_TerrainManager.GetEditorTerrain(layer) == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pEditorTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    const V_Terrain* pTerrain = m_pDoc->m_LevelSystem.GetTerrain(layer);
    if (pTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    DeselectAll();
    // Without a 3D view the sounds are pasted round a default vector instead of a pick point.
    const V_Vector target = m_pDoc->m_pRasterView != nullptr ? m_pDoc->m_pRasterView->m_LastPickPoint : V_Vector();
    V_Vector centre;
    GetListCenter(centre);
    bool hasStep = false;
    for (Node* node = m_CopiedItems.GetHeadNode(); node; node = node->next)
    {
        const auto* pCopied = static_cast<const Editor_Sound*>(node->element);
        V_Vector position = pCopied->GetPosition();
        // Keeps the sound's offset from the centre: a copy at x 110 with the centre at 100 goes to
        // 60 when the target is at 50. The clamp then holds it on the terrain, so near an edge the
        // sounds can move closer together.
        position.x = std::clamp(position.x - centre.x + target.x, 0.0f, pTerrain->GetWorldWidth() - 1.0f);
        position.y = std::clamp(position.y - centre.y + target.y, 0.0f, pTerrain->GetWorldDepth() - 1.0f);
        // The height is read after the clamp, at the final x and y; the height of the copied sound
        // is not carried over.
        position.z = pTerrain->GetNearestVertexHeight(position.x, position.y);
        auto* pCmd = V_NewObject<PlaceSoundCmd>(V_THIS_FILE, __LINE__);
        pCmd->InitForPaste(m_pDoc, position, pCopied->GetSoundEventIndex(), pCopied->GetMinimumRange(),
                           pCopied->GetMaximumRange(), pCopied->GetVolume(), layer);
        // The GUID is read before the command is handed to the document, and pCmd is not used
        // after that.
        const uint32_t pastedGUID = pCmd->GetSoundGUID();
        // The whole paste, the further nodes too, is one step of the history.
        if (!m_pDoc->ExecuteCommand(pCmd, hasStep))
            continue;
        // Set only after a success, so if the first command fails, the next sound opens the
        // history step instead of joining one that does not exist.
        hasStep = true;
        const Editor_Sound* pPasted = FindSound(pastedGUID);
        if (pPasted == nullptr)
            V_Assert::RaiseAndBreak(u"pNewlyCreatedSound", V_THIS_FILE, __LINE__, u"");
        else if (pCopied->GetNumNodes() >= 2)
            PasteNodes(*pCopied, *pPasted);
    }
}

// Adds the copied nodes from the second on, since the first corresponds to the position of the
// pasted sound itself.
void Editor_SoundManager::PasteNodes(const Editor_Sound& copied, const Editor_Sound& pasted)
{
    if (m_pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    const uint32_t layer = m_pDoc->m_CurrentTerrainLayer;
    const V_Terrain* pTerrain =
        m_pDoc->m_TerrainManager.GetEditorTerrain(layer) != nullptr ? m_pDoc->m_LevelSystem.GetTerrain(layer) : nullptr;
    const auto* pFirst = copied.GetNodeList().GetHeadNode();
    if (pTerrain == nullptr || pFirst == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    for (auto* pNode = pFirst->next; pNode; pNode = pNode->next)
    {
        // The shape of the path is kept relative to its first node: with nodes at x 10 and 14 and
        // the sound pasted at 60, the second node goes to 64.
        V_Vector position = pNode->element.m_Position - pFirst->element.m_Position + pasted.GetPosition();
        position.x = std::clamp(position.x, 0.0f, pTerrain->GetWorldWidth());
        position.y = std::clamp(position.y, 0.0f, pTerrain->GetWorldDepth());
        position.z = pTerrain->GetNearestVertexHeight(position.x, position.y);
        auto* pCmd = V_NewObject<PlaceSoundNodeCmd>(V_THIS_FILE, __LINE__);
        pCmd->Init(m_pDoc, &pasted, position);
        // Passing true joins the step that Paste has already opened, so this must follow a
        // successful placing of the sound.
        m_pDoc->ExecuteCommand(pCmd, true);
    }
}

// The height is subtracted: a height of 5 takes a sound from z 12 to 7, and a negative height
// raises it. Sounds are moved one by one, so one that has to stay does not hold back the rest.
void Editor_SoundManager::ShiftLayerHeight(uint32_t terrainLayer, float height)
{
    for (Node* node = m_Items.GetHeadNode(); node; node = node->next)
        if (node->element->GetTerrainLayer() == terrainLayer)
            static_cast<Editor_Sound*>(node->element)->MoveBy(V_Vector(0.0f, 0.0f, -height));
}

void Editor_SoundManager::DeleteSoundsOnLayer(uint32_t terrainLayer)
{
    Node* node = m_Items.GetHeadNode();
    while (node != nullptr)
    {
        // Taken before the command runs, because deleting the sound also removes its list node.
        Node* next = node->next;
        auto* pSound = static_cast<Editor_Sound*>(node->element);
        if (pSound->GetTerrainLayer() == terrainLayer)
        {
            // The command lives on the stack and is executed directly instead of through the
            // document's ExecuteCommand, which is what keeps the deletion out of the history.
            DeleteSoundCmd deleteSound;
            deleteSound.Init(m_pDoc, pSound);
            deleteSound.Execute();
        }
        node = next;
    }
}

void Editor_SoundManager::DropAllToTerrain()
{
    if (m_pDoc == nullptr)
        return;
    for (Node* node = m_Items.GetHeadNode(); node; node = node->next)
    {
        Editor_Sound* pSound = static_cast<Editor_Sound*>(node->element);
        // The terrain is looked up per sound because the list holds sounds of all layers; a layer
        // without terrain is reported and skipped, and the remaining sounds are still seated.
        const V_Terrain* pTerrain = m_pDoc->m_LevelSystem.GetTerrain(pSound->GetTerrainLayer());
        if (pTerrain == nullptr)
        {
            V_Assert::RaiseAndBreak(u"pTerrain", V_THIS_FILE, __LINE__, u"");
            continue;
        }
        // Every node keeps its own height over the ground: a node raised in the Properties bar stays raised on a
        // sound that otherwise follows the terrain.
        pSound->SeatOnTerrain(*pTerrain);
    }
}
