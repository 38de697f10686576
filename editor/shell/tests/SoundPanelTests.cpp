// The Sounds mode's panel on the running editor: the offered sound events and their preview, the list of the map's
// sounds with its selection, trackbars, double click and Delete key, the mute boxes and the ambient sounds of the
// layer. The sample data's events are "SOUND_EVENT_SILENCE" (row 0, not placeable), "SOUND_EVENT_TONE" (row 1, plays
// once) and "SOUND_EVENT_CLICKS" (row 2, repeats).

#include "EditorShellFixture.h"
#include "PanelControls.h"

#include "editor/resources/SoundPanelResources.h"
#include "editor/shell/RasterView.h"
#include "editor/sounds/Editor_Sound.h"
#include "editor/sounds/Editor_SoundManager.h"
#include "editor/sounds/RV_Sounds.h"
#include "editor/sounds/SoundView.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include "V_Sound/V_SoundEffect.h"
#include "V_Sound/V_SoundEffectManager.h"
#include "V_Sound/V_SoundEventManager.h"
#include "V_Sound/V_SoundManager.h"
#include "V_Standard/system/V_Limits.h"

#include <string>
#include <vector>

using namespace ShellDialog;

namespace
{
constexpr uint32_t kPanelToneRow = 1;
constexpr uint32_t kPanelClicksRow = 2;

class SoundPanelTest : public EditorNewLevelTest
{
protected:
    void SetUp() override
    {
        EditorNewLevelTest::SetUp();
        m_pDoc = StartOnLevel();
        ASSERT_NE(m_pDoc, nullptr);
    }

    void TearDown() override
    {
        V_SoundManager::SetSoundTypeMuted(256, false);
        V_SoundManager::SetSoundTypeMuted(512, false);
        EditorNewLevelTest::TearDown();
    }

    // The Sounds mode with its panel, made as the mode is chosen.
    void ChooseSounds()
    {
        g_pMainFrame->SendMessage(WM_COMMAND, ID_PLACE_SOUNDS);
        MfcTest::Pump();
        m_pPanel = dynamic_cast<CSoundView*>(g_pMainFrame->m_Splitter.GetPane(0, 0));
        ASSERT_NE(m_pPanel, nullptr);
    }

    Editor_SoundManager& Sounds() { return m_pDoc->m_SoundManager; }
    void Press(UINT id) { ShellDialog::Press(m_pPanel, static_cast<int>(id)); }
    void Tell(uintptr_t code) { m_pDoc->UpdateAllViews(nullptr, 0, reinterpret_cast<CObject*>(code)); }
    std::u16string PlayText() { return DialogText(m_pPanel, IDC_SOUND_PLAY).GetString(); }

    // A sound of the event on the ground at (x, y), placed as a click in the 3D view places one.
    Editor_Sound* PlaceSound(uint32_t row, float x, float y)
    {
        Sounds().m_SoundEventType = row;
        const uint32_t before = Sounds().GetNumItems();
        RV_Sounds::PlaceSound(*m_pDoc, *m_pDoc->m_pRasterView,
                              V_Vector(x, y, m_pDoc->m_TerrainManager.GetHeight(V_TERRAIN_LAYER_TOP, x, y)));
        return Sounds().GetNumItems() == before + 1 ? Sounds().GetCurrentItem() : nullptr;
    }

    void ChooseAvailable(int entry)
    {
        m_pPanel->m_AvailableSoundList.SetCurSel(entry);
        m_pPanel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SOUND_AVAILABLE, LBN_SELCHANGE),
                              reinterpret_cast<LPARAM>(m_pPanel->m_AvailableSoundList.m_hWnd));
    }

    void SelectWorldEntries(std::vector<int> entries)
    {
        SelectListEntries(*m_pPanel, m_pPanel->m_WorldSoundList, IDC_SOUND_WORLD, entries);
    }

    // Moves a trackbar as a drag does: the new position, then the panel's scroll message.
    void Drag(CSliderCtrl& slider, int position)
    {
        slider.SetPos(position);
        m_pPanel->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, position),
                              reinterpret_cast<LPARAM>(slider.m_hWnd));
    }

    std::vector<bool> TrackbarsEnabled()
    {
        return {m_pPanel->m_MinimumDistanceSlider.IsWindowEnabled() != FALSE,
                m_pPanel->m_VolumeSlider.IsWindowEnabled() != FALSE};
    }

    std::vector<uint32_t> LayerAmbientRows()
    {
        std::vector<uint32_t> rows;
        for (auto* node = m_pDoc->m_LevelSystem.GetAmbientSounds(V_TERRAIN_LAYER_TOP)->GetHeadNode(); node;
             node = node->next)
            rows.push_back(node->element);
        return rows;
    }

    CMedDoc* m_pDoc = nullptr;
    CSoundView* m_pPanel = nullptr;
};
} // namespace

// The placeable events are offered by their short names, sorted, the first chosen for the next placed sound.
TEST_F(SoundPanelTest, OffersThePlaceableEventsAndChoosesTheFirst)
{
    ChooseSounds();
    EXPECT_EQ(ListTexts(m_pPanel->m_AvailableSoundList), (std::vector<std::u16string>{u"CLICKS", u"TONE"}));
    EXPECT_EQ(m_pPanel->m_AvailableSoundList.GetCurSel(), 0);
    EXPECT_EQ(Sounds().m_SoundEventType, kPanelClicksRow);
    ChooseAvailable(1);
    EXPECT_EQ(Sounds().m_SoundEventType, kPanelToneRow);
    EXPECT_EQ(PlayText(), u"Play");
    EXPECT_EQ(TrackbarsEnabled(), (std::vector<bool>{false, false}));
    EXPECT_EQ(m_pPanel->m_VolumeSlider.GetPos(), 100);
    EXPECT_EQ(m_pPanel->m_MinimumDistanceSlider.GetRangeMax(), 100);
}

TEST_F(SoundPanelTest, WithoutPlaceableEventsTheListIsEmptyAndPlayDoesNothing)
{
    std::vector<SoundEventRow> rows(2);
    rows[0].m_Name = u"SOUND_EVENT_SILENCE";
    rows[1].m_Name = u"SOUND_EVENT_TONE";
    for (SoundEventRow& row : rows)
        row.m_IsValidEntry = true;
    ScopedTable table(Editor_SoundManager::m_pEditorSoundEventData, Editor_SoundManager::m_NumEditorSoundEventDatas,
                      rows);
    Sounds().m_SoundEventType = V_MAX_ULONG;
    ChooseSounds();
    EXPECT_EQ(m_pPanel->m_AvailableSoundList.GetCount(), 0);
    EXPECT_EQ(Sounds().m_SoundEventType, V_MAX_ULONG);
    const uint32_t eventsBefore = V_SoundEventManager::GetNumActiveEvents();
    Press(IDC_SOUND_PLAY);
    EXPECT_FALSE(m_pPanel->m_IsPreviewing);
    EXPECT_EQ(PlayText(), u"Play");
    EXPECT_EQ(V_SoundEventManager::GetNumActiveEvents(), eventsBefore);
    // Nor is there a sound to add to the layer.
    Press(IDC_SOUND_ADDAMBIENT);
    EXPECT_EQ(m_pPanel->m_AmbientSoundList.GetCount(), 0);
}

// Play starts the chosen event as a preview and the button offers Stop; Stop, or another choice while it plays,
// fades it out over half a second.
TEST_F(SoundPanelTest, AnotherChoiceStopsThePreviewWithAFade)
{
    ASSERT_TRUE(V_SoundEventManager::IsInitialized());
    ChooseSounds();
    const int toneEntry = m_pPanel->m_AvailableSoundList.FindStringExact(-1, u"TONE");
    ASSERT_GE(toneEntry, 0);
    const struct
    {
        const char* what;
        bool byChoice;
    } stops[] = {{"Stop pressed", false}, {"another sound chosen", true}};
    for (const auto& stop : stops)
    {
        SCOPED_TRACE(stop.what);
        ChooseAvailable(toneEntry);
        Press(IDC_SOUND_PLAY);
        ASSERT_TRUE(m_pPanel->m_IsPreviewing);
        EXPECT_EQ(PlayText(), u"Stop");
        const uint32_t handle = m_pPanel->m_hPreview;
        V_SoundEvent* pEvent = V_SoundEventManager::FindEvent(handle);
        ASSERT_NE(pEvent, nullptr);
        EXPECT_EQ(pEvent->GetEventID(), static_cast<int32_t>(kPanelToneRow));
        const uint32_t hEffect = pEvent->GetEffect();
        ASSERT_NE(hEffect, 0u);

        if (stop.byChoice)
            ChooseAvailable(1 - toneEntry);
        else
            Press(IDC_SOUND_PLAY);
        EXPECT_FALSE(m_pPanel->m_IsPreviewing);
        EXPECT_EQ(m_pPanel->m_hPreview, 0u);
        EXPECT_EQ(PlayText(), u"Play");
        EXPECT_TRUE(pEvent->IsStopped());
        const V_SoundEffect* pEffect = V_SoundEffectManager::FindEffect(hEffect);
        ASSERT_NE(pEffect, nullptr);
        EXPECT_EQ(pEffect->m_State, V_SOUND_EFFECT_STATE_STOPPING) << "fading, not cut off";
    }
}

// The frame's tick resets the button once the preview has ended, whether the engine still holds the event or has
// already recycled it; a preview that plays keeps its Stop.
TEST_F(SoundPanelTest, AStoppedPreviewResetsItsButtonOnTheTick)
{
    ASSERT_TRUE(V_SoundEventManager::IsInitialized());
    ChooseSounds();
    ASSERT_EQ(Sounds().m_SoundEventType, kPanelClicksRow);
    for (bool recycled : {false, true})
    {
        SCOPED_TRACE(recycled ? "recycled" : "held");
        Press(IDC_SOUND_PLAY);
        ASSERT_TRUE(m_pPanel->m_IsPreviewing);
        const uint32_t handle = m_pPanel->m_hPreview;
        Tell(RASTERVIEW_CODE_SOUNDS_TICK);
        EXPECT_EQ(PlayText(), u"Stop");

        // The engine ends the clicks on its own.
        V_SoundEventManager::StopEvent(handle, 0.0f);
        for (int tick = 0; recycled && tick < 100 && V_SoundEventManager::FindEvent(handle) != nullptr; ++tick)
        {
            V_SoundEffectManager::Update();
            V_SoundEventManager::Update();
        }
        ASSERT_EQ(V_SoundEventManager::FindEvent(handle) != nullptr, !recycled);
        Tell(RASTERVIEW_CODE_SOUNDS_TICK);
        EXPECT_FALSE(m_pPanel->m_IsPreviewing);
        EXPECT_EQ(m_pPanel->m_hPreview, 0u);
        EXPECT_EQ(PlayText(), u"Play");
    }
}

// The world list follows the sounds and the selection both ways; the trackbars work on exactly one selected sound,
// and change it directly, as a change the level must save but no history step.
TEST_F(SoundPanelTest, TheTrackbarsEditExactlyOneSelectedSound)
{
    ChooseSounds();
    Editor_Sound* pFirst = PlaceSound(kPanelClicksRow, 20.0f, 20.0f);
    Editor_Sound* pClicks = PlaceSound(kPanelClicksRow, 40.0f, 20.0f);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pClicks, nullptr);
    V_String firstName;
    pFirst->GetName(firstName);
    ASSERT_EQ(m_pPanel->m_WorldSoundList.GetCount(), 2);
    const int firstEntry = m_pPanel->m_WorldSoundList.FindStringExact(-1, firstName.GetBuffer());
    ASSERT_GE(firstEntry, 0);
    EXPECT_EQ(m_pPanel->m_WorldSoundList.GetItemData(firstEntry), pFirst->GetGUID());

    SelectWorldEntries({0, 1});
    EXPECT_EQ(Sounds().GetSelectedItems().GetSize(), 2u);
    EXPECT_EQ(TrackbarsEnabled(), (std::vector<bool>{false, false}));
    m_pPanel->m_VolumeSlider.SetPos(3);
    m_pPanel->m_MinimumDistanceSlider.SetPos(3);
    SelectWorldEntries({firstEntry});
    ASSERT_EQ(Sounds().GetSelectedItems().GetSize(), 1u);
    EXPECT_EQ(Sounds().GetSelectedItems().GetHeadNode()->element, pFirst);
    EXPECT_EQ(TrackbarsEnabled(), (std::vector<bool>{true, true}));
    EXPECT_EQ(m_pPanel->m_MinimumDistanceSlider.GetPos(), 20);
    EXPECT_EQ(m_pPanel->m_VolumeSlider.GetPos(), 100);

    const uint32_t historyBefore = m_pDoc->m_History.GetSize();
    m_pDoc->SetModifiedFlag(FALSE);
    Drag(m_pPanel->m_MinimumDistanceSlider, 0);
    EXPECT_EQ(pFirst->GetMinimumRange(), 1e-8f);
    Drag(m_pPanel->m_VolumeSlider, 40);
    EXPECT_FLOAT_EQ(pFirst->GetVolume(), 0.4f);
    EXPECT_EQ(pClicks->GetVolume(), 1.0f);
    EXPECT_EQ(m_pDoc->m_History.GetSize(), historyBefore);
    EXPECT_TRUE(m_pDoc->IsModified());

    // A selection made in the 3D view shows in the list.
    Sounds().DeselectAll();
    Sounds().SelectSound(pClicks->GetGUID());
    Tell(SOUND_HINT_SELECTION);
    EXPECT_EQ(m_pPanel->m_WorldSoundList.GetSelCount(), 1);
    EXPECT_EQ(m_pPanel->m_WorldSoundList.GetSel(firstEntry), 0);
    EXPECT_EQ(TrackbarsEnabled(), (std::vector<bool>{true, true}));
    EXPECT_EQ(m_pPanel->m_VolumeSlider.GetPos(), 100);
}

// Delete on the world list deletes the selected sounds as one step; a double click looks at the sound's ground
// from where the camera stood.
TEST_F(SoundPanelTest, DeleteAndDoubleClickOnTheWorldList)
{
    ChooseSounds();
    Editor_Sound* pSound = PlaceSound(kPanelClicksRow, 30.0f, 12.0f);
    ASSERT_NE(pSound, nullptr);
    ASSERT_NE(PlaceSound(kPanelClicksRow, 10.0f, 10.0f), nullptr);
    const int entry = static_cast<int>(m_pPanel->m_WorldSoundList.GetItemData(0) == pSound->GetGUID() ? 0 : 1);
    SelectWorldEntries({entry});

    CRasterView* pView = m_pDoc->m_pRasterView;
    V_Vector eye, target, up;
    pView->m_ViewCamera.GetLookAt(eye, target, up);
    m_pPanel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SOUND_WORLD, LBN_DBLCLK),
                          reinterpret_cast<LPARAM>(m_pPanel->m_WorldSoundList.m_hWnd));
    V_Vector newEye, newTarget, newUp;
    pView->m_ViewCamera.GetLookAt(newEye, newTarget, newUp);
    EXPECT_FLOAT_EQ(newTarget.x, 30.0f);
    EXPECT_FLOAT_EQ(newTarget.y, 12.0f);
    EXPECT_FLOAT_EQ(newTarget.z, m_pDoc->m_TerrainManager.GetHeight(V_TERRAIN_LAYER_TOP, 30.0f, 12.0f));
    const V_Vector offset = target - eye;
    const V_Vector newOffset = newTarget - newEye;
    EXPECT_NEAR(newOffset.x, offset.x, 1e-3f);
    EXPECT_NEAR(newOffset.y, offset.y, 1e-3f);
    EXPECT_NEAR(newOffset.z, offset.z, 1e-3f);

    CMedDoc::HistoryNode* pBefore = m_pDoc->GetCurrentHistoryNode();
    m_pPanel->m_WorldSoundList.SendMessage(WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(Sounds().GetNumItems(), 1u);
    EXPECT_EQ(m_pPanel->m_WorldSoundList.GetCount(), 1);
    EXPECT_EQ(m_pDoc->GetCurrentHistoryNode()->prev, pBefore);
    m_pDoc->Undo();
    EXPECT_EQ(Sounds().GetNumItems(), 2u);
    EXPECT_EQ(m_pPanel->m_WorldSoundList.GetCount(), 2);
}

// The same ambient sound added twice is listed and played twice; Delete on one entry removes one occurrence. Both
// are changes of the level outside the history.
TEST_F(SoundPanelTest, AnAmbientSoundAddedTwicePlaysTwiceAndOneDeletionRemovesOne)
{
    ASSERT_TRUE(V_SoundEventManager::IsInitialized());
    ChooseSounds();
    ChooseAvailable(1);
    m_pDoc->SetModifiedFlag(FALSE);
    const uint32_t historyBefore = m_pDoc->m_History.GetSize();
    Press(IDC_SOUND_ADDAMBIENT);
    Press(IDC_SOUND_ADDAMBIENT);
    EXPECT_EQ(ListTexts(m_pPanel->m_AmbientSoundList),
              (std::vector<std::u16string>{u"SOUND_EVENT_TONE", u"SOUND_EVENT_TONE"}));
    EXPECT_EQ(LayerAmbientRows(), (std::vector<uint32_t>{kPanelToneRow, kPanelToneRow}));
    EXPECT_EQ(Sounds().GetAmbientHandles().GetSize(), 2u);
    EXPECT_TRUE(m_pDoc->IsModified());

    m_pDoc->SetModifiedFlag(FALSE);
    m_pPanel->m_AmbientSoundList.SetCaretIndex(1);
    m_pPanel->m_AmbientSoundList.SendMessage(WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(m_pPanel->m_AmbientSoundList.GetCount(), 1);
    EXPECT_EQ(LayerAmbientRows(), (std::vector<uint32_t>{kPanelToneRow}));
    EXPECT_EQ(Sounds().GetAmbientHandles().GetSize(), 1u);
    EXPECT_TRUE(m_pDoc->IsModified());
    EXPECT_EQ(m_pDoc->m_History.GetSize(), historyBefore);

    // A new level shows its own ambient sounds; a row this database lacks has no name to show.
    m_pDoc->m_LevelSystem.GetAmbientSounds(V_TERRAIN_LAYER_TOP)->Clear();
    m_pDoc->m_LevelSystem.GetAmbientSounds(V_TERRAIN_LAYER_TOP)->AddTail(99);
    Tell(MEDDOC_VIEW_CODE_LEVEL_LOADED);
    EXPECT_EQ(m_pPanel->m_AmbientSoundList.GetCount(), 0);
}

TEST_F(SoundPanelTest, TheMuteBoxesMuteWorldAndAmbientSounds)
{
    V_SoundManager::SetSoundTypeMuted(512, true);
    ChooseSounds();
    EXPECT_EQ(m_pPanel->m_MuteWorldSounds.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(m_pPanel->m_MuteAmbientSounds.GetCheck(), BST_CHECKED);
    m_pPanel->m_MuteWorldSounds.SetCheck(BST_CHECKED);
    Press(IDC_SOUND_MUTEWORLD);
    m_pPanel->m_MuteAmbientSounds.SetCheck(BST_UNCHECKED);
    Press(IDC_SOUND_MUTEAMBIENT);
    EXPECT_TRUE(V_SoundManager::IsSoundTypeMuted(256));
    EXPECT_FALSE(V_SoundManager::IsSoundTypeMuted(512));
}
