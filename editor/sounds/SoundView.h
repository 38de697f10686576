#pragma once
// The Sounds mode's panel, a form view of dialog 335: the sound event the next click places, with its preview, the
// map's sounds kept in step with the 3D view's selection, the minimum range and volume of one selected sound, the
// two mute boxes, and the ambient sounds of the current terrain layer. The sound manager holds every sound; the
// trackbars and the ambient list change the level directly, outside the history.

#include "mfc/Mfc.h"

#include <cstdint>
#include <vector>

class CMedDoc;
class Editor_Sound;

class CSoundView : public CFormView
{
    DECLARE_DYNCREATE(CSoundView)
public:
    CSoundView();
    ~CSoundView() override;

    void OnInitialUpdate() override;
    // The sound commands' codes 27 to 30, the frame's tick 31 and the layer switch 72.
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

    void FillAvailableSounds();
    void FillWorldSounds();
    void FillAmbientSounds();
    // The list selects the manager's selected sounds.
    void SyncWorldSoundSelection();

    void OnMuteWorldSounds();
    void OnMuteAmbientSounds();
    void OnPlay();
    void OnAddAsAmbientSound();
    void OnSelchangeAvailableSounds();
    void OnSelchangeWorldSounds();
    // The camera moves, keeping its offset, to look at the ground under the sound's first node.
    void OnDblclkWorldSounds();
    int OnVKeyToItem(UINT nKey, CListBox* pListBox, UINT nIndex);
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);

    CListBox m_AvailableSoundList;
    CListBox m_WorldSoundList;
    CListBox m_AmbientSoundList;
    CButton m_PlayButton;
    CButton m_MuteWorldSounds;
    CButton m_MuteAmbientSounds;
    CSliderCtrl m_MinimumDistanceSlider;
    CSliderCtrl m_VolumeSlider;

    bool m_IsPreviewing = false;
    // The "SoundEvents" row of each "Available sounds" entry; an entry's item data indexes it.
    std::vector<uint32_t> m_EventMap;
    // The engine's handle of the preview; 0 for none.
    uint32_t m_hPreview = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()

private:
    CMedDoc* GetMedDocument() const;
    // The GUIDs of the world list's selected entries, in list order.
    std::vector<uint32_t> SelectedWorldGUIDs() const;
    void EnableTrackbars(bool enable);
    // Both trackbars show the sound; null after the assertion "pSound".
    void ShowSoundOnTrackbars(const Editor_Sound* pSound);
    // The preview fades out and the button offers Play again.
    void StopPreview();
    void DeleteAmbientSoundAtCaret(CMedDoc& doc);
};
