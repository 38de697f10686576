#pragma once
// "Name": asks for one name (of a new slope node set, or the new name of a set or a path node); the callers judge it.

#include "V_Standard/text/V_String.h"

#include "mfc/Mfc.h"

class CSlopeNodeSetDialog : public CDialog
{
    DECLARE_DYNAMIC(CSlopeNodeSetDialog)
public:
    explicit CSlopeNodeSetDialog(CWnd* pParent = nullptr);

    void SetName(const V_String& name);
    BOOL OnInitDialog() override;
    void OnOK() override;

    // The text entered, blanks included; kept from run to run unless the owner sets it.
    CString m_Name;
};
