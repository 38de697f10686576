#pragma once
// The "MiniMap View" tool window: the picture of the current terrain layer seen from above, through a swap chain of
// its own on the 3D view's device. A click or a drag over it moves the view's camera there. The 3D view makes it
// once; the document builds its picture for each new or opened level, and the frame and the tools refresh it
// after changes to the ground while it is shown.

#include "editor/cameras/Editor_MiniMap.h"

#include "V_Rasterizer/V_SwapChainManager.h"
#include "V_Rasterizer/materials/V_Material.h"

#include "mfc/Mfc.h"

class CMedDoc;

class CMiniMapWindow : public CDialog
{
public:
    CMiniMapWindow();
    ~CMiniMapWindow() override;

    // Made hidden, without a parent.
    BOOL CreateToolWindow();
    // The first call makes the swap chain, the repaint timer and the material; every call builds the picture of
    // the document's current layer again.
    bool Initialize(CMedDoc* pDoc);
    // Draws the current layer's picture again.
    void Refresh();
    // Shows the picture the last initialisation built, as a refresh right after it would show it, without drawing it
    // a second time.
    void ShowBuiltPicture();
    // The map position of a client point of the window (black strips go to the map's edge), as the camera goes there.
    void MoveCameraTo(CPoint point);

    void OnPaint();
    void OnTimer(UINT_PTR nIDEvent);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnMove(int x, int y);
    void OnClose();
    void OnDestroy();
    // Enter and Escape would end the dialog and leave its menu check and option claiming it shown: the window goes
    // only through its close box or its menu item.
    void OnOK() override {}
    void OnCancel() override {}

    bool m_IsInitialized = false;
    HVSWAPCHAIN m_hSwapChain = V_INVALID_HANDLE;
    CMedDoc* m_pDoc = nullptr;
    Editor_MiniMap m_MiniMap;
    HVMATERIAL m_hMaterial = nullptr;
    HVTEXTURE m_hShownTexture = nullptr;

    // Where the 3D view's camera shows in the picture (u right, v down): the point it looks at and the direction
    // it looks in.
    struct CameraMarker
    {
        bool m_Shown = false;
        float m_TargetU = 0.0f;
        float m_TargetV = 0.0f;
        float m_LookU = 0.0f;
        float m_LookV = 0.0f;
        bool operator==(const CameraMarker&) const = default;
    };
    CameraMarker GetCameraMarker() const;
    // The marker as the last paint drew it.
    CameraMarker m_DrawnCamera;

private:
    // A document, a swap chain and a built picture: until then the window paints nothing and takes no clicks.
    bool IsReady() const;
    static void DrawCameraMarker(const CameraMarker& marker, float width, float height);

    DECLARE_MESSAGE_MAP()
};
