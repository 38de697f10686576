#pragma once
// The terrain mode's panel, a form view of dialog 395: the terrain tool the 3D view applies, the texture and colour
// it paints, the flatten, slope and hyper-terrain settings, and the bottom layer's buttons. Every setting lives in
// the document; the panel only writes it there.

#include "editor/terrain/AdjustTerrainHeightDialog.h"
#include "editor/terrain/NewBottomTerrainLayerDialog.h"
#include "editor/terrain/SlopeNodeSetDialog.h"
#include "editor/terrain/TerrainPanelRules.h"
#include "editor/terrain/TileControl.h"

#include "V_MFC/V_MFC_CircleSlider.h"
#include "editor/shell/ColorStatic.h"

#include "mfc/Mfc.h"

#include <cstdint>

class CMedDoc;
class Editor_Terrain;

class CTerrainPanel : public CFormView
{
    DECLARE_DYNCREATE(CTerrainPanel)
public:
    CTerrainPanel();

    void OnInitialUpdate() override;
    // Acts on update codes 54, 65 (texture slots), 68 (paint colour) and 72 (the edited layer changed).
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Unchecks every tool button; the 3D view's keys then check the one they choose and send its command.
    void ReleaseAllToolButtons();
    // Unchecks the tool's button and disables the controls only some tools use.
    void ReleaseToolButton(uint32_t tool);
    void RefreshTextureSlots();
    void RefreshSlopeNodeSetList();
    // The list refilled with its first set chosen as the current one.
    void ResetSlopeNodeSetList();
    // The same through the panel shown in the terrain mode; otherwise the document's current set becomes the first
    // of its current layer all the same, so that it never names a set that is gone.
    static void ResetSlopeNodeSets(CMedDoc& doc);
    void RefreshHyperTerrainControls();
    // Gives the eleven tool buttons that have a picture their picture.
    void LoadToolPictures();
    void AddToolTips();
    // The round slider's change callback.
    static void SetSlopeDirection(V_MFC_CircleSlider* pSlider);

    // Handlers.
    void OnToolButton(UINT id);
    void OnAdvancedSlope();
    void OnConstrainHeightOn();
    void OnKillfocusConstrainHeight();
    void OnKillfocusSlopeAngle();
    void OnKillfocusSlopeWidth();
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnSelchangeSlopeNodeSet();
    void OnInsertAppend() { SetInsertMode(0); }
    void OnInsertBefore() { SetInsertMode(1); }
    void OnInsertAfter() { SetInsertMode(2); }
    void OnNewSlopeNodeSet();
    void OnEditSlopeNodeSet();
    void OnDeleteSlopeNodeSet();
    void OnGenerateSlope();
    void OnPaintColorSwatch();
    void OnToggleHyperTerrain();
    void OnSelchangeComposition();
    void OnKillfocusHyperConstrain();
    void OnHyperConstrainHeight();
    void OnHyperConstrainElevation();
    void OnConformBelowTerrain();
    void OnDeleteAllHyperTerrain();
    void OnNewBelow();
    void OnDeleteBelow();
    void OnAdjustHeight();

    CToolTipCtrl m_ToolTips;
    // The tool buttons' pictures, by the order of TerrainPanelRules::ToolButtons; loaded once, kept while the
    // buttons show them.
    CBitmap m_ToolPictures[19];
    bool m_ToolTipsAdded = false;
    CTileControl m_TextureSlots[TERRAINPANEL_TEXTURE_SLOTS];
    CTileControl* m_pTextureSlots[TERRAINPANEL_TEXTURE_SLOTS] = {};
    CColorStatic m_PaintColorSwatch;
    V_MFC_CircleSlider m_SlopeDirectionDial;
    CSliderCtrl m_ConstrainHeightSlider;
    CSliderCtrl m_SlopeAngleSlider;
    CComboBox m_SlopeNodeSetList;
    CComboBox m_CompositionList;
    CSlopeNodeSetDialog m_SlopeNodeSetDialog;
    CNewBottomTerrainLayerDialog m_NewBottomTerrainLayerDialog;
    CAdjustTerrainHeightDialog m_AdjustTerrainHeightDialog;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()

private:
    CMedDoc* GetMedDocument() const;
    // The document, raising "pDoc" without one.
    CMedDoc* RequireDocument() const;
    // The editor terrain of the current layer, raising "pEditorTerrain" without one.
    static Editor_Terrain* RequireEditorTerrain(CMedDoc& doc);
    void TakeHyperConstraint(UINT id, bool& on, UINT otherId, bool& otherOn);
    void EnableItem(UINT id, bool enable);
    bool IsItemEnabled(UINT id) const;
    void EnableItems(std::initializer_list<UINT> ids, bool enable);
    bool IsChecked(UINT id) const { return IsDlgButtonChecked(static_cast<int>(id)) == BST_CHECKED; }
    void SetChecked(UINT id, bool checked);
    V_String ItemText(UINT id) const;
    void SetItemNumber(UINT id, double value);
    void SetInsertMode(uint32_t mode);
    void UpdateFootprint(CMedDoc& doc, uint32_t mode);
    // The extra controls of a tool chosen at start-up or by its button.
    void EnableToolControls(uint32_t tool);
};
