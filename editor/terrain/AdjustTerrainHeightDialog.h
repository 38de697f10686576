#pragma once
// "Adjust Terrain Height": a new base height for the current terrain layer, as a whole number.

#include "mfc/Mfc.h"

#include <cstdint>

class CAdjustTerrainHeightDialog : public CDialog
{
    DECLARE_DYNAMIC(CAdjustTerrainHeightDialog)
public:
    explicit CAdjustTerrainHeightDialog(CWnd* pParent = nullptr);

    // Opens on the layer's base height.
    BOOL OnInitDialog() override;
    // The text's whole-number prefix (12.9 gives 12, an empty text 0); no range.
    void OnOK() override;

    int32_t m_Height = 0;
};
