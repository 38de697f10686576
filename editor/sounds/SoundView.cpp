/*
 * Runs the sound panel: a list of placeable events with a preview button, the level's placed
 * sounds, the current layer's ambient sounds, two mute boxes and two trackbars. The event chosen
 * in the first list is stored in the document's sound manager, where placing, previewing and
 * adding an ambient sound read it. Selection flows both ways between the world list and the
 * manager: clicks in the list rebuild the manager's selection, and hints reaching OnUpdate mark
 * the list again. The trackbars are enabled only while exactly one world sound is selected.
 */
#include "editor/sounds/SoundView.h"

#include "editor/document/CMedDoc.h"
#include "editor/resources/SoundPanelResources.h"
#include "editor/shell/MainFrame.h"
#include "editor/shell/RasterView.h"
#include "editor/sounds/Editor_Sound.h"
#include "editor/sounds/Editor_SoundManager.h"
#include "editor/sounds/RV_Sounds.h"
#include "editor/sounds/SoundPanelRules.h"
#include "editor/terrain/Editor_Terrain.h"
#include "game/Level.h"

#include "V_Sound/V_SoundEventManager.h"
#include "V_Sound/V_SoundManager.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_Terrain.h"

#include <algorithm>

namespace
{
// OnHScroll acts on codes up to and including this one and passes higher ones to the base class.
constexpr UINT kSoundViewLastScrollCode = 8;
// The frame's code when the edited terrain layer changes.
constexpr uintptr_t kSoundViewLayerSwitched = 72;

// The line is a parameter so that the assertion reports the caller's place and not this helper's.
void SoundViewAssert(const char16_t* expression, int line)
{
    V_Assert::RaiseAndBreak(expression, V_THIS_FILE, line, u"");
}

void RedrawSoundsView(CMedDoc& doc)
{
    if (doc.m_pRasterView != nullptr)
        doc.m_pRasterView->RequestRedraw();
}

void ShowSelectedSoundsInBar(CMedDoc& doc)
{
    // The main frame or its bar may not exist yet or any more; GetSafeHwnd gives null for a bar
    // without a window.
    if (g_pMainFrame != nullptr && g_pMainFrame->m_PropertiesBar.GetSafeHwnd() != nullptr)
        g_pMainFrame->m_PropertiesBar.ShowCurrentSelection(doc);
}

void SetMuteBox(CButton& box, uint32_t soundType)
{
    // The engine holds the mute state, so a panel opened again shows what is really muted.
    box.SetCheck(V_SoundManager::IsSoundTypeMuted(soundType) ? BST_CHECKED : BST_UNCHECKED);
}
} // namespace

IMPLEMENT_DYNCREATE(CSoundView, CFormView)

BEGIN_MESSAGE_MAP(CSoundView, CFormView)
ON_BN_CLICKED(IDC_SOUND_MUTEWORLD, OnMuteWorldSounds)
ON_BN_CLICKED(IDC_SOUND_MUTEAMBIENT, OnMuteAmbientSounds)
ON_BN_CLICKED(IDC_SOUND_PLAY, OnPlay)
ON_BN_CLICKED(IDC_SOUND_ADDAMBIENT, OnAddAsAmbientSound)
ON_LBN_SELCHANGE(IDC_SOUND_AVAILABLE, OnSelchangeAvailableSounds)
ON_LBN_SELCHANGE(IDC_SOUND_WORLD, OnSelchangeWorldSounds)
ON_LBN_DBLCLK(IDC_SOUND_WORLD, OnDblclkWorldSounds)
ON_WM_VKEYTOITEM()
ON_WM_HSCROLL()
END_MESSAGE_MAP()

CSoundView::CSoundView() : CFormView(IDD_SOUNDVIEW) {}

CSoundView::~CSoundView()
{
    // Nothing could stop a looping preview once its button is gone.
    if (m_IsPreviewing && m_hPreview != 0)
        V_SoundEventManager::StopEvent(m_hPreview, SoundPanelRules::kPreviewFade);
}

void CSoundView::DoDataExchange(CDataExchange* pDX)
{
    CFormView::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SOUND_AVAILABLE, m_AvailableSoundList);
    DDX_Control(pDX, IDC_SOUND_WORLD, m_WorldSoundList);
    DDX_Control(pDX, IDC_SOUND_AMBIENT, m_AmbientSoundList);
    DDX_Control(pDX, IDC_SOUND_PLAY, m_PlayButton);
    DDX_Control(pDX, IDC_SOUND_MUTEWORLD, m_MuteWorldSounds);
    DDX_Control(pDX, IDC_SOUND_MUTEAMBIENT, m_MuteAmbientSounds);
    DDX_Control(pDX, IDC_SOUND_MINIMUMDISTANCE, m_MinimumDistanceSlider);
    DDX_Control(pDX, IDC_SOUND_VOLUME, m_VolumeSlider);
}

CMedDoc* CSoundView::GetMedDocument() const
{
    // Gives null when the view has no document or one of another type, which is why the callers
    // check the result.
    return dynamic_cast<CMedDoc*>(GetDocument());
}

void CSoundView::OnInitialUpdate()
{
    // Must come first: it runs the data exchange that ties the control members to the dialog's
    // windows, and the calls below need those windows.
    CFormView::OnInitialUpdate();
    if (GetMedDocument() == nullptr)
        return;
    m_AvailableSoundList.ResetContent();
    SetMuteBox(m_MuteWorldSounds, SoundPanelRules::kWorldSoundType);
    SetMuteBox(m_MuteAmbientSounds, SoundPanelRules::kAmbientSoundType);
    m_MinimumDistanceSlider.SetRange(0, SoundPanelRules::kTrackbarMax);
    m_VolumeSlider.SetRange(0, SoundPanelRules::kTrackbarMax);
    m_MinimumDistanceSlider.SetPos(0);
    m_VolumeSlider.SetPos(SoundPanelRules::kFullVolumePosition);
    EnableTrackbars(false);
    FillAvailableSounds();
    FillWorldSounds();
    FillAmbientSounds();
}

void CSoundView::OnUpdate(CView*, LPARAM, CObject* pHint)
{
    if (GetMedDocument() == nullptr)
        return;
    // The hint pointer carries a small code number and no object, so it is only compared and must
    // not be dereferenced.
    switch (reinterpret_cast<uintptr_t>(pHint))
    {
    case SOUND_HINT_ADDED:
        // Refilling the list drops its selection marks, so they have to be set again afterwards.
        FillWorldSounds();
        SyncWorldSoundSelection();
        break;
    case SOUND_HINT_SELECTION:
        SyncWorldSoundSelection();
        break;
    case SOUND_HINT_DELETED:
    case SOUND_HINT_CHANGED:
        FillWorldSounds();
        break;
    case RASTERVIEW_CODE_SOUNDS_TICK:
        // A preview the engine has forgotten has ended too: the frame's tick recycles a finished event before the
        // panel hears of it.
        if (m_IsPreviewing && m_hPreview != 0 && !V_SoundEventManager::IsEventPlaying(m_hPreview))
        {
            // The state is reset without StopEvent, as the event has already ended.
            m_IsPreviewing = false;
            m_hPreview = 0;
            m_PlayButton.SetWindowText(u"Play");
        }
        break;
    case kSoundViewLayerSwitched:
        FillAmbientSounds();
        break;
    // A level opened or made new while the panel shows: its lists would name the old level's sounds.
    case MEDDOC_VIEW_CODE_LEVEL_LOADED:
        FillWorldSounds();
        SyncWorldSoundSelection();
        FillAmbientSounds();
        break;
    default:
        break;
    }
}

void CSoundView::FillAvailableSounds()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
    {
        SoundViewAssert(u"pDoc", __LINE__);
        return;
    }
    m_AvailableSoundList.ResetContent();
    m_EventMap.clear();
    for (const SoundPanelRules::AvailableSound& sound : SoundPanelRules::AvailableSounds(
             Editor_SoundManager::m_pEditorSoundEventData, Editor_SoundManager::m_NumEditorSoundEventDatas))
    {
        const int entry = m_AvailableSoundList.AddString(sound.m_Text.GetBuffer());
        // The entry keeps an index into m_EventMap, so the choice does not depend on where the
        // list box puts the text. If rows 3 and 7 are placeable, the map holds 3 and 7, and the
        // entry with item data 1 stands for row 7.
        m_AvailableSoundList.SetItemData(entry, m_EventMap.size());
        m_EventMap.push_back(sound.m_Row);
    }
    if (m_EventMap.empty())
        return;
    m_AvailableSoundList.SetCurSel(0);
    // SetCurSel sends no selection message, so OnSelchangeAvailableSounds does not run and the
    // chosen event has to be stored here.
    pDoc->m_SoundManager.m_SoundEventType = m_EventMap[m_AvailableSoundList.GetItemData(0)];
}

void CSoundView::FillWorldSounds()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr || m_WorldSoundList.GetSafeHwnd() == nullptr)
    {
        SoundViewAssert(u"worldSoundList", __LINE__);
        return;
    }
    m_WorldSoundList.ResetContent();
    for (auto* node = pDoc->m_SoundManager.GetItems().GetHeadNode(); node; node = node->next)
    {
        V_String name;
        node->element->GetName(name);
        const int entry = m_WorldSoundList.AddString(name.GetBuffer());
        // The GUID ties the entry to its sound; SyncWorldSoundSelection and SelectedWorldGUIDs
        // read it back.
        m_WorldSoundList.SetItemData(entry, node->element->GetGUID());
    }
}

void CSoundView::FillAmbientSounds()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    m_AmbientSoundList.ResetContent();
    const V_CopyList<uint32_t>* pAmbientSounds = pDoc->m_LevelSystem.GetAmbientSounds(pDoc->m_CurrentTerrainLayer);
    if (pAmbientSounds == nullptr)
        return;
    for (auto* node = pAmbientSounds->GetHeadNode(); node; node = node->next)
    {
        // A level may name a row this database lacks; the engine plays nothing for it and there is no name to show.
        const uint32_t row = node->element;
        if (row >= Editor_SoundManager::GetNumSoundEventDatas())
            continue;
        const int entry =
            m_AmbientSoundList.AddString(Editor_SoundManager::m_pEditorSoundEventData[row].m_Name.GetBuffer());
        // The row is kept with the entry because skipped rows make the entry numbers differ from
        // the places in the layer's list.
        m_AmbientSoundList.SetItemData(entry, row);
    }
}

void CSoundView::SyncWorldSoundSelection()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    V_PointerList<Editor_Placeable>& selected = pDoc->m_SoundManager.GetSelectedItems();
    // Index -1 clears the marks of all entries. SetSel sends no selection message, so marking
    // entries here does not call back into OnSelchangeWorldSounds.
    m_WorldSoundList.SetSel(-1, FALSE);
    for (auto* node = selected.GetHeadNode(); node; node = node->next)
    {
        const uint32_t guid = node->element->GetGUID();
        for (int entry = 0; entry < m_WorldSoundList.GetCount(); ++entry)
            if (static_cast<uint32_t>(m_WorldSoundList.GetItemData(entry)) == guid)
            {
                m_WorldSoundList.SetSel(entry, TRUE);
                break;
            }
    }
    // With none or several marked, the trackbars are disabled and keep their last positions.
    const bool one = m_WorldSoundList.GetSelCount() == 1;
    EnableTrackbars(one);
    if (one)
        ShowSoundOnTrackbars(selected.GetTailNode() != nullptr
                                 ? static_cast<const Editor_Sound*>(selected.GetTailNode()->element)
                                 : nullptr);
}

std::vector<uint32_t> CSoundView::SelectedWorldGUIDs() const
{
    std::vector<uint32_t> guids;
    const int count = m_WorldSoundList.GetSelCount();
    // GetSelCount gives -1 on a list box without multiple selection, which counts as nothing
    // selected here.
    if (count <= 0)
        return guids;
    std::vector<int> entries(static_cast<size_t>(count));
    const int found = m_WorldSoundList.GetSelItems(count, entries.data());
    // GetSelItems returns how many entries it wrote, or -1 on an error; the vector is cut to that
    // number, and to 0 for an error.
    entries.resize(static_cast<size_t>(std::max(found, 0)));
    for (int entry : entries)
        guids.push_back(static_cast<uint32_t>(m_WorldSoundList.GetItemData(entry)));
    return guids;
}

void CSoundView::EnableTrackbars(bool enable)
{
    m_MinimumDistanceSlider.EnableWindow(enable ? TRUE : FALSE);
    m_VolumeSlider.EnableWindow(enable ? TRUE : FALSE);
}

void CSoundView::ShowSoundOnTrackbars(const Editor_Sound* pSound)
{
    if (pSound == nullptr)
    {
        SoundViewAssert(u"pSound", __LINE__);
        return;
    }
    // SetPos sends no scroll message, so showing the values does not write them back to the sound.
    // A volume of 0.05 shows as position 5 and a minimum range of 1e-8 as position 0.
    m_MinimumDistanceSlider.SetPos(SoundPanelRules::MinimumRangePosition(pSound->GetMinimumRange()));
    m_VolumeSlider.SetPos(SoundPanelRules::VolumePosition(pSound->GetVolume()));
}

void CSoundView::OnMuteWorldSounds()
{
    // The mute state belongs to the engine and not to the level, so the document is not marked as
    // modified.
    if (GetMedDocument() != nullptr)
        V_SoundManager::SetSoundTypeMuted(SoundPanelRules::kWorldSoundType,
                                          m_MuteWorldSounds.GetCheck() == BST_CHECKED);
}

void CSoundView::OnMuteAmbientSounds()
{
    if (GetMedDocument() != nullptr)
        V_SoundManager::SetSoundTypeMuted(SoundPanelRules::kAmbientSoundType,
                                          m_MuteAmbientSounds.GetCheck() == BST_CHECKED);
}

void CSoundView::OnPlay()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    // The one button both starts and stops: while a preview runs, a click ends it and starts
    // nothing new.
    if (m_IsPreviewing)
    {
        if (m_hPreview != 0)
            StopPreview();
        return;
    }
    const uint32_t eventType = pDoc->m_SoundManager.m_SoundEventType;
    if (eventType == 0xFFFFFFFFu)
        return;
    V_SoundEventStart start;
    start.m_VolumeOverride = 1.0f;
    start.m_ChanceOverride = 1.0f;
    const uint32_t handle = V_SoundEventManager::PlayEvent(static_cast<int32_t>(eventType), start, nullptr, 0,
                                                           SoundPanelRules::kPreviewSoundType, 0);
    // Handle 0 means that no event was started, so the button keeps its text and no preview is
    // recorded.
    if (handle == 0)
        return;
    m_PlayButton.SetWindowText(u"Stop");
    m_IsPreviewing = true;
    m_hPreview = handle;
}

// Callers make sure that a handle is held. Clearing it afterwards keeps the tick and the
// destructor from acting on an event that was already stopped.
void CSoundView::StopPreview()
{
    m_PlayButton.SetWindowText(u"Play");
    V_SoundEventManager::StopEvent(m_hPreview, SoundPanelRules::kPreviewFade);
    m_IsPreviewing = false;
    m_hPreview = 0;
}

void CSoundView::OnSelchangeAvailableSounds()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    const int entry = m_AvailableSoundList.GetCurSel();
    // GetCurSel gives -1 when no entry is selected; the event chosen before then stays.
    if (entry >= 0)
    {
        const size_t index = m_AvailableSoundList.GetItemData(entry);
        if (index < m_EventMap.size())
            pDoc->m_SoundManager.m_SoundEventType = m_EventMap[index];
    }
    // Choosing another sound ends the running preview but does not start one for the new choice.
    if (m_IsPreviewing && m_hPreview != 0)
        StopPreview();
}

void CSoundView::OnAddAsAmbientSound()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    const uint32_t eventType = pDoc->m_SoundManager.m_SoundEventType;
    V_CopyList<uint32_t>* pAmbientSounds = pDoc->m_LevelSystem.GetAmbientSounds(pDoc->m_CurrentTerrainLayer);
    // The range check also turns down 0xFFFFFFFF, the value that stands for no chosen event.
    if (eventType >= Editor_SoundManager::GetNumSoundEventDatas() || pAmbientSounds == nullptr)
        return;
    // The layer's list is changed directly and not through a command, so this makes no undo step
    // and the document has to be marked as modified by hand. The same sound may be added more than
    // once.
    pAmbientSounds->AddTail(eventType);
    pDoc->SetModifiedFlag(TRUE);
    FillAmbientSounds();
    pDoc->m_SoundManager.RestartAmbientSounds();
}

void CSoundView::OnSelchangeWorldSounds()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    // An edit open in the property grid is ended while the sounds it belongs to are still
    // selected, before the selection changes below.
    if (g_pMainFrame != nullptr && g_pMainFrame->m_PropertiesBar.GetSafeHwnd() != nullptr)
        g_pMainFrame->m_PropertiesBar.GetGrid().EndEdit();
    Editor_SoundManager& sounds = pDoc->m_SoundManager;
    // The manager's selection is rebuilt from the list as a whole, so entries the user has just
    // deselected drop out too.
    sounds.DeselectAll();
    const std::vector<uint32_t> guids = SelectedWorldGUIDs();
    for (uint32_t guid : guids)
        sounds.SelectSound(guid);
    EnableTrackbars(guids.size() == 1);
    if (guids.size() == 1)
        ShowSoundOnTrackbars(sounds.FindSound(guids.front()));
    ShowSelectedSoundsInBar(*pDoc);
    RedrawSoundsView(*pDoc);
}

void CSoundView::OnDblclkWorldSounds()
{
    CMedDoc* pDoc = GetMedDocument();
    const std::vector<uint32_t> guids = SelectedWorldGUIDs();
    if (pDoc == nullptr || guids.empty() || pDoc->m_pRasterView == nullptr)
        return;
    // With several entries selected, the camera goes to the first of them.
    Editor_Sound* pSound = pDoc->m_SoundManager.FindSound(guids.front());
    const auto* pFirstNode = pSound != nullptr ? pSound->GetNodeList().GetHeadNode() : nullptr;
    if (pFirstNode == nullptr)
        return;
    Editor_Terrain* pEditorTerrain = pSound->GetEditorTerrain();
    V_Terrain* pActualTerrain = pEditorTerrain != nullptr ? pEditorTerrain->GetTerrain() : nullptr;
    if (pActualTerrain == nullptr)
    {
        SoundViewAssert(pEditorTerrain == nullptr ? u"pEditorTerrain" : u"pActualTerrain", __LINE__);
        return;
    }
    const V_Vector& node = pFirstNode->element.m_Position;
    // The target's height comes from the terrain and not from the node, so the camera aims at the
    // ground even below a raised node.
    pDoc->m_pRasterView->MoveCameraTarget(pDoc, V_Vector(node.x, node.y, pActualTerrain->GetHeightAt(node.x, node.y)));
}

// Windows sends this for list boxes that have the LBS_WANTKEYBOARDINPUT style. Returning -1 leaves
// the key to the list box's default handling; -2 says that it has been dealt with completely.
int CSoundView::OnVKeyToItem(UINT nKey, CListBox* pListBox, UINT)
{
    CMedDoc* pDoc = FindMainFrameDocument();
    if (nKey != VK_DELETE || pDoc == nullptr || pListBox == nullptr)
        return -1;
    // Compared by window handle, which identifies the list box whichever object wraps it.
    if (pListBox->m_hWnd == m_WorldSoundList.m_hWnd)
    {
        RV_Sounds::DeleteSelected(*pDoc);
        RedrawSoundsView(*pDoc);
        return -2;
    }
    if (pListBox->m_hWnd == m_AmbientSoundList.m_hWnd)
    {
        DeleteAmbientSoundAtCaret(*pDoc);
        return -2;
    }
    return -1;
}

void CSoundView::DeleteAmbientSoundAtCaret(CMedDoc& doc)
{
    const int entry = m_AmbientSoundList.GetCaretIndex();
    V_CopyList<uint32_t>* pAmbientSounds = doc.m_LevelSystem.GetAmbientSounds(doc.m_CurrentTerrainLayer);
    if (entry < 0 || entry >= m_AmbientSoundList.GetCount() || pAmbientSounds == nullptr)
        return;
    // Read before DeleteString, because the item data goes away with the entry.
    const auto row = static_cast<uint32_t>(m_AmbientSoundList.GetItemData(entry));
    m_AmbientSoundList.DeleteString(static_cast<UINT>(entry));
    // One entry stands for one occurrence: the same sound added twice plays twice.
    if (auto* pNode = pAmbientSounds->Find(row))
        pAmbientSounds->Remove(pNode);
    doc.SetModifiedFlag(TRUE);
    doc.m_SoundManager.RestartAmbientSounds();
}

void CSoundView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CMedDoc* pDoc = GetMedDocument();
    // The form's own scroll bar arrives as a null pointer and gets id 0, which matches neither
    // trackbar, so its messages reach the base class and the form still scrolls.
    const int id = pScrollBar != nullptr ? pScrollBar->GetDlgCtrlID() : 0;
    const bool fromTrackbar =
        id == static_cast<int>(IDC_SOUND_MINIMUMDISTANCE) || id == static_cast<int>(IDC_SOUND_VOLUME);
    if (pDoc == nullptr || !fromTrackbar || nSBCode > kSoundViewLastScrollCode)
    {
        CFormView::OnHScroll(nSBCode, nPos, pScrollBar);
        return;
    }
    // The trackbars are enabled only for a single selected sound, so the head of the list is the
    // one they show.
    const auto* pFirst = pDoc->m_SoundManager.GetSelectedItems().GetHeadNode();
    if (pFirst == nullptr)
    {
        SoundViewAssert(u"pSelectedItems", __LINE__);
        return;
    }
    auto* pSound = static_cast<Editor_Sound*>(pFirst->element);
    // The range slider's position 40 sets a minimum range of 40, and position 0 sets 1e-8; the
    // volume slider's position 40 sets 0.4.
    if (id == static_cast<int>(IDC_SOUND_MINIMUMDISTANCE))
        pSound->SetMinimumRange(SoundPanelRules::MinimumRangeOf(m_MinimumDistanceSlider.GetPos()));
    else
        pSound->SetVolume(SoundPanelRules::VolumeOf(m_VolumeSlider.GetPos()));
    // Restarted after the new value is set, so the sound plays with it at once.
    pSound->Stop();
    pSound->Play();
    // The value was set on the sound directly, without a command, so the document does not learn
    // of the change by itself.
    pDoc->SetModifiedFlag(TRUE);
    ShowSelectedSoundsInBar(*pDoc);
}
