#pragma once
// Hangs new objects at a joint of the one selected object: its connection joints (and its origin), the joinable
// object types, and for the chosen joint what already hangs there. Each "Add ->" is one history step per type.

#include "mfc/Mfc.h"

#include <cstdint>

class CMedDoc;
class Editor_Object;

class CJoinObjectDialog : public CDialog
{
public:
    // Run modally: the parent is the hub's selection when the dialog opens.
    explicit CJoinObjectDialog(CMedDoc* pDoc, CWnd* pParent = nullptr);

    void DoDataExchange(CDataExchange* pDX) override;
    // False, with empty lists, unless exactly one object is selected.
    BOOL OnInitDialog() override;
    // "Exit": the parent ends selected alone.
    void OnOK() override;
    void OnSelchangeJointList();
    void OnAdd();
    void OnMove(int x, int y);

    // Whether the joint flags carry a bit the JointFlags table names a connector.
    static bool IsConnectionJoint(const CMedDoc& doc, uint64_t jointFlags);

    CListBox m_JointList;
    CListBox m_ObjectList;
    CListBox m_AttachedList;
    CMedDoc* m_pDoc = nullptr;
    Editor_Object* m_pParentObject = nullptr;
    int m_OriginIndex = -1;

private:
    void RedrawView();

    DECLARE_MESSAGE_MAP()
};
