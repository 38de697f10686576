#pragma once
// View > Camera Boundaries: the camera boundaries of each terrain layer and the layer's passability margins. Every
// change applies at once and is kept however the dialog closes; nothing here goes through the history.

#include "mfc/Mfc.h"

#include <cstdint>

class CMedDoc;
class Editor_CameraBoundary;
class V_String;

class CCameraBoundaryDialog : public CDialog
{
    DECLARE_DYNAMIC(CCameraBoundaryDialog)
public:
    // The dialog's edges, in the order of its rows of controls.
    enum Edge : uint32_t
    {
        EDGE_LEFT,
        EDGE_RIGHT,
        EDGE_TOP,
        EDGE_BOTTOM,
        EDGE_COUNT
    };

    explicit CCameraBoundaryDialog(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    // The layer's boundaries in both lists; its active boundary selected, made the dialog's boundary and shown.
    void FillBoundaryControls(int32_t terrainLayer);

    void OnDeltaposCameraLeft(NMHDR* pNMHDR, LRESULT* pResult) { StepCameraEdge(EDGE_LEFT, pNMHDR, pResult); }
    void OnDeltaposCameraRight(NMHDR* pNMHDR, LRESULT* pResult) { StepCameraEdge(EDGE_RIGHT, pNMHDR, pResult); }
    void OnDeltaposCameraTop(NMHDR* pNMHDR, LRESULT* pResult) { StepCameraEdge(EDGE_TOP, pNMHDR, pResult); }
    void OnDeltaposCameraBottom(NMHDR* pNMHDR, LRESULT* pResult) { StepCameraEdge(EDGE_BOTTOM, pNMHDR, pResult); }
    void OnDeltaposPassabilityLeft(NMHDR* pNMHDR, LRESULT* pResult) { StepPassabilityEdge(EDGE_LEFT, pNMHDR, pResult); }
    void OnDeltaposPassabilityRight(NMHDR* pNMHDR, LRESULT* pResult)
    {
        StepPassabilityEdge(EDGE_RIGHT, pNMHDR, pResult);
    }
    void OnDeltaposPassabilityTop(NMHDR* pNMHDR, LRESULT* pResult) { StepPassabilityEdge(EDGE_TOP, pNMHDR, pResult); }
    void OnDeltaposPassabilityBottom(NMHDR* pNMHDR, LRESULT* pResult)
    {
        StepPassabilityEdge(EDGE_BOTTOM, pNMHDR, pResult);
    }
    void OnKillfocusCameraLeft() { TypeCameraEdge(EDGE_LEFT); }
    void OnKillfocusCameraRight() { TypeCameraEdge(EDGE_RIGHT); }
    void OnKillfocusCameraTop() { TypeCameraEdge(EDGE_TOP); }
    void OnKillfocusCameraBottom() { TypeCameraEdge(EDGE_BOTTOM); }
    void OnKillfocusPassabilityLeft() { TypePassabilityEdge(EDGE_LEFT); }
    void OnKillfocusPassabilityRight() { TypePassabilityEdge(EDGE_RIGHT); }
    void OnKillfocusPassabilityTop() { TypePassabilityEdge(EDGE_TOP); }
    void OnKillfocusPassabilityBottom() { TypePassabilityEdge(EDGE_BOTTOM); }

    void OnAdd();
    // Renaming to the boundary's own name does nothing; another letter case is another name.
    void OnRename();
    void OnDelete();
    void OnSelchangeActiveBoundary();
    void OnChangeName();
    void OnSelchangeBoundaryList();
    void OnSelchangeTerrainLayer();
    void OnDefault();
    // The boundary's mini-map picture as a TGA file where the save dialog says.
    void OnExportMinimapTga();
    void OnMove(int x, int y);

    // The top layer's tiles across (left, right) or deep (top, bottom), and the largest step of the edge's up-down.
    static uint32_t EdgeTiles(const CMedDoc& doc, Edge edge);
    static uint32_t EdgeLimit(const CMedDoc& doc, Edge edge);

    CComboBox m_TerrainLayerCombo;
    CEdit m_NameEdit;
    CListBox m_BoundaryList;
    CButton m_AddButton;
    CButton m_RenameButton;
    CButton m_DeleteButton;
    CButton m_DefaultCheck;
    CComboBox m_ActiveBoundaryCombo;
    CEdit m_CameraEdits[EDGE_COUNT];
    CSpinButtonCtrl m_CameraSpins[EDGE_COUNT];
    CEdit m_PassabilityEdits[EDGE_COUNT];
    CSpinButtonCtrl m_PassabilitySpins[EDGE_COUNT];
    int32_t m_TerrainLayer = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()

private:
    void StepCameraEdge(Edge edge, NMHDR* pNMHDR, LRESULT* pResult);
    void StepPassabilityEdge(Edge edge, NMHDR* pNMHDR, LRESULT* pResult);
    void TypeCameraEdge(Edge edge);
    void TypePassabilityEdge(Edge edge);
    // The new position of an up-down's step; false, the step refused, past the edge's limit or below 0.
    static bool StepEdge(const CMedDoc& doc, Edge edge, const NMHDR* pNMHDR, uint32_t& position);
    // The edit's number, kept within 0 and the edge's limit, shown again.
    static float ReadEdge(const CMedDoc& doc, Edge edge, CEdit& edit);
    // Stores the layer's passability margin and rebuilds every pathing category's map of the layer.
    void StorePassabilityEdge(CMedDoc& doc, Edge edge, float value);
    // The name edit's text, warned about when another script name already has it.
    bool ReadNewName(const CMedDoc& doc, V_String& name);
    void AddBoundaryEntry(const Editor_CameraBoundary& boundary);
    void ShowEdges(const CMedDoc& doc, const Editor_CameraBoundary& boundary);
};
