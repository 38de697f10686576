#pragma once
// "New Bottom Terrain Layer": the terrain set, default tile and height (-60 to -10) of the layer under the top one.
// The dialog only checks what is chosen; the terrain panel makes the layer.

#include "mfc/Mfc.h"

#include <cstdint>

class CMedDoc;

class CNewBottomTerrainLayerDialog : public CDialog
{
    DECLARE_DYNAMIC(CNewBottomTerrainLayerDialog)
public:
    explicit CNewBottomTerrainLayerDialog(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Every defined row of the document's TerrainSets table, the row as item data; the first selected.
    void FillTerrainSetList();
    // The tiles in use of the chosen set, the slot as item data; empty when the set cannot be read.
    void FillDefaultTileList();
    void OnSelchangeTerrainSet() { FillDefaultTileList(); }
    // Refuses, with its message and the dialog left open, a missing set or tile or a height outside -60 to -10.
    void OnOK() override;

    CMedDoc* m_pDoc = nullptr;
    CComboBox m_TerrainSetList;
    CComboBox m_DefaultTileList;
    CEdit m_HeightEdit;
    int32_t m_ChosenBottomTerrainSetID = 0;
    int32_t m_ChosenBottomDefaultCellIndex = 0;
    int32_t m_ChosenBottomHeight = 0;

    DECLARE_MESSAGE_MAP()
};
