// The 3D view's window: a Direct3D device made for it draws into it.

#include "MfcTestSupport.h"
#include "TestResources.h"

#include "d3d9/D3D9.h"
#include "d3d9/D3D9WindowSurface.h"

#include <wx/uiaction.h>

#include <vector>

namespace
{
// A windowed device on the view with one back buffer, for the tests that draw elsewhere too; null when refused.
IDirect3DDevice9* CreateViewDevice(IDirect3D9& d3d, CWnd& view)
{
    D3DPRESENT_PARAMETERS p = {};
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    p.hDeviceWindow = view.m_hWnd;
    IDirect3DDevice9* device = nullptr;
    EXPECT_EQ(d3d.CreateDevice(0, D3DDEVTYPE_HAL, view.m_hWnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
              D3D_OK);
    return device;
}

// A shown frame whose pane is the view, as the editor's 3D view stands in its frame; null when either is refused.
CFrameWnd* ShowViewInFrame(CWnd& view)
{
    auto* frame = new CFrameWnd;
    if (!frame->Create(nullptr, u"GL view", WS_OVERLAPPEDWINDOW, CRect(40, 40, 360, 300)))
        return nullptr;
    if (!view.Create(AfxRegisterWndClass(CS_OWNDC), nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 150), frame,
                     AFX_IDW_PANE_FIRST))
    {
        frame->DestroyWindow();
        return nullptr;
    }
    frame->RecalcLayout();
    frame->ShowWindow(SW_SHOW);
    return frame;
}
} // namespace

TEST(GLView, DeviceClearsTheWindowAndPresentsIntoIt)
{
    MFC_REQUIRE_DISPLAY();
    CWnd view;
    CFrameWnd* frame = ShowViewInFrame(view);
    ASSERT_NE(frame, nullptr);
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

// A second picture on the same device: a swap chain made on a static control of another top-level window shows its
// back buffer there, and Present into it while that window is hidden shows nothing and does not show the window.
TEST(GLView, ASwapChainPresentsIntoAStaticControlOfAnotherWindow)
{
    MFC_REQUIRE_DISPLAY();
    CWnd view;
    CFrameWnd* frame = ShowViewInFrame(view);
    ASSERT_NE(frame, nullptr);
    auto* tool = new CFrameWnd;
    ASSERT_TRUE(tool->Create(nullptr, u"Tool", WS_OVERLAPPEDWINDOW, CRect(420, 60, 620, 260)));
    CStatic area;
    ASSERT_TRUE(area.Create(u"", WS_CHILD | WS_VISIBLE | SS_ETCHEDFRAME, CRect(20, 20, 140, 110), tool, 1655));
    tool->ShowWindow(SW_SHOW);
    MfcTest::Pump(20);

    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    IDirect3DDevice9* device = CreateViewDevice(*d3d, view);
    ASSERT_NE(device, nullptr);
    D3DPRESENT_PARAMETERS q = {};
    q.SwapEffect = D3DSWAPEFFECT_DISCARD;
    q.Windowed = TRUE;
    q.hDeviceWindow = area.m_hWnd;
    IDirect3DSwapChain9* chain = nullptr;
    ASSERT_EQ(device->CreateAdditionalSwapChain(&q, &chain), D3D_OK);
    CRect client;
    area.GetClientRect(&client);
    EXPECT_EQ(q.BackBufferWidth, static_cast<UINT>(client.Width()));
    EXPECT_EQ(q.BackBufferHeight, static_cast<UINT>(client.Height()));

    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    auto presentColour = [&](D3DCOLOR colour)
    {
        IDirect3DSurface9* viewTarget = nullptr;
        ASSERT_EQ(device->GetRenderTarget(0, &viewTarget), D3D_OK);
        ASSERT_EQ(device->SetRenderTarget(0, backBuffer), D3D_OK);
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0), D3D_OK);
        EXPECT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
        ASSERT_EQ(device->SetRenderTarget(0, viewTarget), D3D_OK);
        viewTarget->Release();
    };
    MfcTest::Pump(20);
    presentColour(0xFF20C040);
    CPoint centre = client.CenterPoint();
    area.ClientToScreen(&centre);
    EXPECT_EQ(MfcTest::ScreenPixel(centre.x, centre.y), RGB(0x20, 0xC0, 0x40));
    // The control keeps its place among the window's controls; the picture follows its size.
    EXPECT_EQ(::WindowFromPoint(centre), area.m_hWnd);
    MfcTest::SaveScreen("glview-swapchain");

    // The device's own window still gets its frames.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFC02040, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    CRect viewClient;
    view.GetClientRect(&viewClient);
    CPoint viewCentre = viewClient.CenterPoint();
    view.ClientToScreen(&viewCentre);
    EXPECT_EQ(MfcTest::ScreenPixel(viewCentre.x, viewCentre.y), RGB(0xC0, 0x20, 0x40));

    tool->ShowWindow(SW_HIDE);
    MfcTest::Pump(5);
    presentColour(0xFF0000FF);
    EXPECT_FALSE(tool->IsWindowVisible());

    backBuffer->Release();
    chain->Release();
    device->Release();
    d3d->Release();
    tool->DestroyWindow();
    frame->DestroyWindow();
    MfcTest::Pump();
}

namespace
{
class ClickedDialog : public CDialog
{
public:
    void OnLButtonDown(UINT, CPoint point) { m_Clicks.push_back(point); }
    std::vector<CPoint> m_Clicks;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ClickedDialog, CDialog)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()
} // namespace

// A tool window without controls is all picture: a swap chain made on the top-level dialog itself shows there, and a
// click on the picture is the dialog's, at its client point. A dialog with controls keeps its face.
TEST(GLView, ASwapChainCoversATopLevelDialogOnlyWhenItHasNoControls)
{
    MFC_REQUIRE_DISPLAY();
    MfcTest::RegisterTestResources();
    CWnd view;
    CFrameWnd* frame = ShowViewInFrame(view);
    ASSERT_NE(frame, nullptr);
    ClickedDialog picture;
    ASSERT_TRUE(picture.Create(MfcTest::IDD_TESTPICTURE, nullptr));
    picture.SetWindowPos(nullptr, 420, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    picture.ShowWindow(SW_SHOW);
    CDialog controls;
    ASSERT_TRUE(controls.Create(MfcTest::IDD_TESTDIALOG, nullptr));
    controls.ShowWindow(SW_SHOW);
    MfcTest::Pump(20);

    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    IDirect3DDevice9* device = CreateViewDevice(*d3d, view);
    ASSERT_NE(device, nullptr);
    IDirect3DSwapChain9* chains[2] = {};
    CDialog* hosts[2] = {&picture, &controls};
    for (int i = 0; i < 2; ++i)
    {
        D3DPRESENT_PARAMETERS q = {};
        q.SwapEffect = D3DSWAPEFFECT_DISCARD;
        q.Windowed = TRUE;
        q.hDeviceWindow = hosts[i]->m_hWnd;
        // A window without a picture has no size to take.
        if (hosts[i] == &controls)
            q.BackBufferWidth = q.BackBufferHeight = 64;
        ASSERT_EQ(device->CreateAdditionalSwapChain(&q, &chains[i]), D3D_OK);
    }
    EXPECT_NE(D3D9FindWindowSurface(picture.m_hWnd), nullptr);
    EXPECT_EQ(D3D9FindWindowSurface(controls.m_hWnd), nullptr) << "a dialog's controls stay visible";
    MfcTest::Pump(20);

    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(chains[0]->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    IDirect3DSurface9* viewTarget = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &viewTarget), D3D_OK);
    ASSERT_EQ(device->SetRenderTarget(0, backBuffer), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF2040C0, 1.0f, 0), D3D_OK);
    EXPECT_EQ(chains[0]->Present(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
    ASSERT_EQ(device->SetRenderTarget(0, viewTarget), D3D_OK);
    viewTarget->Release();
    backBuffer->Release();

    CRect client;
    picture.GetClientRect(&client);
    const CPoint inside(client.Width() / 4, client.Height() / 3);
    CPoint onScreen = inside;
    picture.ClientToScreen(&onScreen);
    EXPECT_EQ(MfcTest::ScreenPixel(onScreen.x, onScreen.y), RGB(0x20, 0x40, 0xC0));
    MfcTest::SaveScreen("glview-dialog-picture");
    wxUIActionSimulator mouse;
    mouse.MouseMove(onScreen.x, onScreen.y);
    MfcTest::Pump(2);
    mouse.MouseClick();
    MfcTest::Pump(10);
    ASSERT_EQ(picture.m_Clicks.size(), 1u);
    EXPECT_NEAR(picture.m_Clicks[0].x, inside.x, 1);
    EXPECT_NEAR(picture.m_Clicks[0].y, inside.y, 1);

    for (IDirect3DSwapChain9* chain : chains)
        chain->Release();
    device->Release();
    d3d->Release();
    picture.DestroyWindow();
    controls.DestroyWindow();
    frame->DestroyWindow();
    MfcTest::Pump();
}
