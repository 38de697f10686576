#pragma once
// "New Level": the terrain set, default tile and height of the top layer and, optionally, of the bottom layer, and
// the map's size, for File New. It reads the document's terrain-set table and the terrain-set files and changes
// nothing in the document.

#include "editor/document/CMedDoc.h"

#include "mfc/Mfc.h"

#include <cstdint>

class TerrainSet;

class CFileNewDialog : public CDialog
{
    DECLARE_DYNAMIC(CFileNewDialog)
public:
    explicit CFileNewDialog(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnSelchangeTerrainSet();
    void OnCustomSize();
    void FillTerrainSets();
    void FillDefaultTiles();
    // What OK chose, in the form the document's New takes it.
    MedNewLevelSettings GetSettings() const;

    CMedDoc* m_pDoc = nullptr;
    CComboBox m_TopTerrainSetList;
    CComboBox m_TopDefaultTileList;
    CComboBox m_BottomTerrainSetList;
    CComboBox m_BottomDefaultTileList;
    CEdit m_TopHeightEdit;
    CEdit m_BottomHeightEdit;
    CComboBox m_MapSizeList;
    CButton m_CustomSizeCheck;
    CEdit m_WidthEdit;
    CEdit m_HeightEdit;
    uint32_t m_ChosenTerrainSetID = 0;
    int32_t m_ChosenDefaultCellIndex = 0;
    int32_t m_ChosenBottomTerrainSetID = V_INVALID_RESOURCE_ID;
    int32_t m_ChosenBottomDefaultCellIndex = 0;
    int32_t m_ChosenTopInitialHeight = 0;
    int32_t m_ChosenBottomInitialHeight = 0;
    uint32_t m_ChosenMapWidth = 0;
    uint32_t m_ChosenMapHeight = 0;

    // The tiles in use of a loaded terrain set into a default tile list, the slot number as item data; the first
    // in the list's order is selected.
    static void FillTileList(CComboBox& list, const TerrainSet& terrainSet);
    // The terrain set of a TerrainSets row read from the sets' archive; a set that cannot be read is reported
    // ("TerrainSet failed to load!") and answers false.
    static bool LoadTerrainSet(CMedDoc& doc, uint32_t row, TerrainSet& terrainSet);

private:

    DECLARE_MESSAGE_MAP()
};

// File New's source of new-level settings: the dialog above, run modally on the document.
class CFileNewLevelSource : public MedNewLevelSource
{
public:
    bool AskNewLevel(MedNewLevelSettings& settings) override;

    CMedDoc* m_pDoc = nullptr;
};
