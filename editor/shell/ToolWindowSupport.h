#pragma once
// What the 3D view's picture tool windows share. They draw through swap chains of their own on the view's device,
// inside their paint handlers: a frame there must leave the device as the view had it (its swap chain, the default
// target and its camera).

#include "editor/document/CMedDoc.h"
#include "editor/shell/RasterView.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/V_SwapChainManager.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Vector.h"

#include "mfc/Mfc.h"

// One cleared frame into the swap chain, drawn by draw(), presented; the clear colour goes back to black.
template <typename Draw> void DrawToolWindowFrame(CMedDoc& doc, HVSWAPCHAIN hSwapChain, const V_Color& clear, Draw draw)
{
    V_Rasterizer::SetSwapChain(hSwapChain);
    V_Vector eye;
    V_Vector target;
    V_Vector up;
    V_Rasterizer::GetViewMatrixParameters(eye, target, up);
    V_Rasterizer::SetClearColor(clear);
    V_Rasterizer::BeginScene();
    V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
    draw();
    V_Rasterizer::EndScene();
    V_Rasterizer::PresentScene();
    V_Rasterizer::SetClearColor(V_COLOR_BLACK);
    if (doc.m_pRasterView != nullptr)
        V_Rasterizer::SetSwapChain(doc.m_pRasterView->m_hSwapChain);
    V_Rasterizer::RestoreRenderTarget();
    V_Rasterizer::SetViewMatrix(eye, target, up);
}

// The 3D view drawn again whole, erased first: after a window was dragged over it, or a level-wide change.
void RedrawViewWhole(CMedDoc* pDoc);

// The close box hides the window, clears its document option and the check of its menu item. The main window and
// its menu are asserted ("pFrameWnd", "pTempMenu").
void CloseToolWindow(CWnd& window, CMedDoc* pDoc, bool CMedDoc::*pShown, UINT command);
