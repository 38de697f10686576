#pragma once
// "Level Settings": the map's name and description, the game types it supports, and the text resources that may
// stand for name and description; it shows the map's size. OK writes the level directly (not through the history).

#include "mfc/Mfc.h"

#include <cstdint>

class CMedDoc;

class CLevelPropsInHouse : public CDialog
{
    DECLARE_DYNAMIC(CLevelPropsInHouse)
public:
    // Game-mode records 0 to 15: the level keeps the supported ones as bits of a 16-bit mask.
    static constexpr uint32_t kMaxGameTypes = 16;

    explicit CLevelPropsInHouse(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnUseTextResources();
    void OnMove(int x, int y);

    CString m_MapName;
    CString m_MapDescription;
    CString m_NameTextID;
    CString m_DescriptionTextID;
    CEdit m_WidthEdit;
    CEdit m_DepthEdit;
    CListBox m_GameTypeList;
    int32_t m_UseTextResources = 0;
    CEdit m_NameTextIDEdit;
    CEdit m_DescriptionTextIDEdit;
    CButton m_UseTextResourcesCheck;
    CStatic m_NameTextIDLabel;
    CStatic m_DescriptionTextIDLabel;

    DECLARE_MESSAGE_MAP()
};
