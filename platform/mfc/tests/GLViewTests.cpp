// The 3D view's window: a Direct3D device made for it draws into it.

#include "MfcTestSupport.h"

#include "d3d9/D3D9.h"

TEST(GLView, DeviceClearsTheWindowAndPresentsIntoIt)
{
    MFC_REQUIRE_DISPLAY();
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, u"GL view", WS_OVERLAPPEDWINDOW, CRect(40, 40, 360, 300)));
    CWnd view;
    ASSERT_TRUE(view.Create(AfxRegisterWndClass(CS_OWNDC), nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 150), frame,
                            AFX_IDW_PANE_FIRST));
    frame->RecalcLayout();
    frame->ShowWindow(SW_SHOW);
    frame->BringWindowToTop();
    MfcTest::Pump(20);

    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    // Windowed, sized by the window's client area.
    D3DPRESENT_PARAMETERS p = {};
    p.BackBufferFormat = D3DFMT_UNKNOWN;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    p.hDeviceWindow = view.m_hWnd;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, view.m_hWnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
              D3D_OK);
    CRect client;
    view.GetClientRect(&client);
    EXPECT_EQ(p.BackBufferWidth, static_cast<UINT>(client.Width()));
    EXPECT_EQ(p.BackBufferHeight, static_cast<UINT>(client.Height()));
    // The desktop may still paint the window's background over it once: the view shows the frame the device
    // presents after the window settled, as the editor's view draws on every paint.
    MfcTest::Pump(20);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFC02040, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // What shows on the screen there is the view, not another window left over the same place.
    CPoint probe = client.CenterPoint();
    view.ClientToScreen(&probe);
    EXPECT_EQ(::WindowFromPoint(probe), view.m_hWnd);
    CPoint centre = client.CenterPoint();
    view.ClientToScreen(&centre);
    EXPECT_EQ(MfcTest::ScreenPixel(centre.x, centre.y), RGB(0xC0, 0x20, 0x40));
    MfcTest::SaveScreen("glview");
    device->Release();
    d3d->Release();
    frame->DestroyWindow();
    MfcTest::Pump();
}
