#pragma once
// "Switch Tilesets...": a terrain set by name and one of its tile types as the default tile. The main frame shows
// it and reads nothing back; the switch itself is the wizard's.

#include "V_Standard/text/V_String.h"

#include "mfc/Mfc.h"

#include <cstdint>

class CMedDoc;

class CSwitchTilesetsDialog : public CDialog
{
public:
    explicit CSwitchTilesetsDialog(CMedDoc* pDoc, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    // The document's terrain-set files again, each without its extension; the combo sorts them.
    void FillTilesetCombo();
    // The tile types of the named set; after a failed read the list stays empty and the default tile as it was.
    void FillDefaultTileList(const V_String& tilesetName);
    void OnCloseupTilesetType();
    void OnSelchangeDefaultTile();

    CMedDoc* m_pDoc;
    CListBox m_DefaultTileList;
    CComboBox m_TilesetCombo;
    V_String m_TilesetName;
    uint8_t m_DefaultTileType = 0;

    DECLARE_MESSAGE_MAP()
};
