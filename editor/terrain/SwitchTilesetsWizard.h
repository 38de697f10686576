#pragma once
// The "Switch Tileset Wizard": the first page names the current layer's terrain set and offers a target set; the
// second maps each used entry of the current set onto a used entry of the target. Finish leaves the target's id and
// the (source type, target type) pairs in the sheet for the main frame to apply.

#include "editor/terrain/Editor_Terrain.h"

#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/text/V_String.h"
#include "game/TerrainSet.h"

#include "mfc/Mfc.h"

#include <cstdint>
#include <memory>
#include <vector>

class CMedDoc;

// One row of the mapping: the source entry's name, an arrow, and the target entries to choose from.
struct TilesetMappingRow
{
    std::unique_ptr<CEdit> m_pEdit;
    std::unique_ptr<CStatic> m_pStatic;
    std::unique_ptr<CComboBox> m_pCombo;
};

class CSwitchTilesetPage1 : public CPropertyPage
{
public:
    CSwitchTilesetPage1();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnSelchangeTargetTileset();
    // Next only while a target is chosen.
    void UpdateButtons();

    CEdit m_SourceName;
    CComboBox m_TargetCombo;
    CMedDoc* m_pDoc = nullptr;

    DECLARE_MESSAGE_MAP()
};

class CSwitchTilesetPage2 : public CPropertyPage
{
public:
    CSwitchTilesetPage2();
    ~CSwitchTilesetPage2() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnWizardFinish() override;
    void OnSelchangeMapping(UINT id);
    // Both sets' used entries loaded again and every row made again with its default choice.
    void Rebuild();
    void BuildMappingRows();
    // Source entry i maps to target entry i by default; a row past the target's entries starts unchosen.
    void FillTargetCombo(uint32_t row);
    // Finish only when every row has its target.
    void UpdateButtons();

    CMedDoc* m_pDoc = nullptr;
    V_String m_SourceTilesetName;
    V_String m_TargetTilesetName;
    uint32_t m_SourceTilesetID = V_MAX_ULONG;
    uint32_t m_TargetTilesetID = V_MAX_ULONG;
    V_CopyList<TerrainSetTile> m_SourceEntries;
    V_CopyList<TerrainSetTile> m_TargetEntries;
    std::vector<TilesetMappingRow> m_MappingRows;
    bool m_bRebuild = true;

private:
    void DeleteMappingRows();

    DECLARE_MESSAGE_MAP()
};

class CSwitchTilesetsPropertySheet : public CPropertySheet
{
public:
    CSwitchTilesetsPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, CMedDoc* pDoc, UINT iSelectPage = 0);

    void OnMove(int x, int y);
    // The set of a row of the terrain-set table, read from the terrain-set archive.
    static bool LoadTerrainSet(CMedDoc& doc, uint32_t terrainSetID, TerrainSet& terrainSet);

    CSwitchTilesetPage1 m_Page1;
    CSwitchTilesetPage2 m_Page2;
    CMedDoc* m_pDoc;
    uint32_t m_TargetTerrainSetID = V_MAX_ULONG;
    V_CopyList<TileTypeMapping> m_TileTypeMapping;

    DECLARE_MESSAGE_MAP()
};
