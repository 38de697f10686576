#pragma once
// The traps mode's panel, a form view of dialog 425: the trap type for new traps, the kind and function mode of the
// points the 3D view places, the tie of a placed object to the current trap, and a tree of the traps with their
// points. It keeps no trap state: the trap manager holds it and the trap commands change it.

#include "V_MFC/V_MFC_MultiTreeCtrl.h"

#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/containers/V_PointerList.h"

#include "mfc/Mfc.h"

#include <cstdint>

class CMedDoc;
class Editor_Object;
class Editor_TrapEntity;

// What a trap or point item of the tree stands for; the tree's item data is the GUID.
struct TrapTreeItem
{
    uint32_t m_GUID = 0;
    // The placeable type: 10 trap, 11 disarm, 12 trigger, 13 effect point.
    int32_t m_Type = 0;

    bool operator==(const TrapTreeItem& other) const { return m_GUID == other.m_GUID; }
    bool operator<(const TrapTreeItem& other) const { return m_GUID < other.m_GUID; }
    bool operator>(const TrapTreeItem& other) const { return m_GUID > other.m_GUID; }
};

class CTrapView : public CFormView
{
    DECLARE_DYNCREATE(CTrapView)
public:
    CTrapView();
    ~CTrapView() override;

    void OnInitialUpdate() override;
    // The trap commands' hint 74 rebuilds the tree.
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

    void UpdateEntityRadios();
    void UpdateFunctionModeRadios();
    void FillTrapTypeList();
    // The placed objects the current trap's type allows for points of the current kind.
    void FillObjectCombo();
    void FillTrapTree();

    void OnCreateTrap();
    void OnDisarm();
    void OnTrigger();
    void OnEffect();
    void OnPointRadius();
    void OnBoundingBox();
    void OnObjectMode();
    void OnPointOrientation();
    void OnSelchangeObjects() {}
    void OnSelchangeTrapTypes();
    void OnLinkObjectToTrap();
    void OnSelchangedTrapTree(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDblclkTrapTree(NMHDR* pNMHDR, LRESULT* pResult);
    void OnKeydownTrapTree(NMHDR* pNMHDR, LRESULT* pResult);

    CButton m_CreateTrapButton;
    CButton m_DisarmRadio;
    CButton m_TriggerRadio;
    CButton m_EffectRadio;
    CButton m_PointRadiusRadio;
    CButton m_PointOrientationRadio;
    CButton m_BoundingBoxRadio;
    CButton m_ObjectRadio;
    CComboBox m_ObjectCombo;
    CButton m_LinkObjectButton;
    CListBox m_TrapTypeList;
    V_MFC_MultiTreeCtrl m_TrapTree;
    V_CopyList<TrapTreeItem> m_TrapTreeItems;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()

private:
    // The document, or null after the assertion "pDoc".
    CMedDoc* RequireDocument() const;
    // Marks the item selected without a notification and brings it into view.
    void MarkSelected(HTREEITEM hItem);
    // The item's entry of m_TrapTreeItems; false after the assertion "hFoundStruct" when it has none.
    bool FindTreeItem(HTREEITEM hItem, TrapTreeItem& found) const;
    // The point of the placeable type with the GUID; null when the manager has none.
    Editor_TrapEntity* FindEntity(const CMedDoc& doc, int32_t type, uint32_t guid) const;
    template <typename Point>
    void AddEntityItems(HTREEITEM hTrap, const char16_t* folder, const V_PointerList<Point>& points, int32_t type,
                        uint32_t markedGUID);
};
