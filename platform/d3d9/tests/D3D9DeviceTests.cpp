/*
 * Drives a Direct3D 9 device through its public interface and checks what comes out: pixels read
 * back, return codes, reference counts, and the state that arrives in GL. The tests share a
 * fixture that supplies m_pD3D and a headless device in m_pDevice, and some create further devices
 * or reset the fixture's to another size or format. Loss, failed calls and failed creations are
 * forced through testing hooks, and presentation is checked through test windows registered under
 * made-up handles. Two rules shape the order of calls: back buffer references are given back
 * before a Reset, and windows stay registered while their devices live.
 */
#include "D3D9TestDevice.h"

#include "d3d9/D3D9Failure.h"
#include "d3d9/D3D9Testing.h"
#include "d3d9/D3D9WindowSurface.h"

#include <gtest/gtest.h>
#include <bit>
#include <vector>

using D3D9Test::DeviceFixture;

namespace
{
using D3D9Test::kRed;
using D3D9Test::kBlue;
} // namespace

TEST_F(DeviceFixture, ClearsToColourAndReadsItBackAsBgraBytes)
{
    ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0x80336699, 1.0f, 0),
              D3D_OK);

    IDirect3DSurface9* backBuffer = nullptr;
    IDirect3DSurface9* copy = nullptr;
    ASSERT_EQ(m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    // GetRenderTargetData copies into a system memory surface of the same size and format as the
    // render target, hence the exact 64 × 48 and X8R8G8B8.
    ASSERT_EQ(m_pDevice->CreateOffscreenPlainSurface(64, 48, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    ASSERT_EQ(m_pDevice->GetRenderTargetData(backBuffer, copy), D3D_OK);
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(locked.Pitch, 64 * 4);
    const uint8_t* bytes = static_cast<const uint8_t*>(locked.pBits);
    // Blue, green, red, then the unused byte, which an X8 format reads as opaque.
    EXPECT_EQ(bytes[0], 0x99);
    EXPECT_EQ(bytes[1], 0x66);
    EXPECT_EQ(bytes[2], 0x33);
    EXPECT_EQ(bytes[3], 0xFF);
    // The last pixel of the last row: 47 × 256 + 63 × 4 = 12284, the final four bytes of the
    // 12288. It shows that the clear and the copy reach the far corner.
    const uint8_t* last = bytes + 47 * locked.Pitch + 63 * 4;
    EXPECT_EQ(last[0], 0x99);
    EXPECT_EQ(copy->UnlockRect(), D3D_OK);
    copy->Release();
    backBuffer->Release();
}

TEST_F(DeviceFixture, ClearOfOneRectangleChangesOnlyThatRectangle)
{
    ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0), D3D_OK);
    // Left, top, right, bottom, with right and bottom exclusive: columns 10 to 19 and rows 5 to
    // 14. If rows were counted from the bottom, the blue would land in rows 33 to 42 and the probe
    // at (10, 5) would read red.
    const D3DRECT rect = {10, 5, 20, 15};
    ASSERT_EQ(m_pDevice->Clear(1, &rect, D3DCLEAR_TARGET, kBlue, 1.0f, 0), D3D_OK);

    struct Probe
    {
        UINT x, y;
        DWORD colour;
    };
    // Corners inside, and the neighbours just outside each edge: rows count from the top.
    const Probe probes[] = {{10, 5, kBlue}, {19, 14, kBlue}, {9, 5, kRed},  {20, 5, kRed},
                            {10, 4, kRed},  {10, 15, kRed},  {0, 47, kRed}, {63, 0, kRed}};
    for (const Probe& probe : probes)
        EXPECT_EQ(ReadPixel(probe.x, probe.y), probe.colour) << probe.x << "," << probe.y;
}

TEST_F(DeviceFixture, ClearReachesOnlyTheViewport)
{
    ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0), D3D_OK);
    // The right half of the 64 columns. No rectangle is passed to the second Clear, so the
    // viewport alone bounds it, and column 31 keeps the first colour.
    const D3DVIEWPORT9 right = {32, 0, 32, 48, 0.0f, 1.0f};
    ASSERT_EQ(m_pDevice->SetViewport(&right), D3D_OK);
    ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0), D3D_OK);
    EXPECT_EQ(ReadPixel(31, 10), kRed);
    EXPECT_EQ(ReadPixel(32, 10), kBlue);
}

TEST_F(DeviceFixture, ClearRefusesBuffersTheDeviceLacks)
{
    // D16 has depth but no stencil, so a stencil clear has nothing to act on and is refused, while
    // a depth clear works.
    D3DPRESENT_PARAMETERS p = D3D9Test::Presentation(16, 16, D3DFMT_D16);
    IDirect3DDevice9* depthOnly = nullptr;
    ASSERT_EQ(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &depthOnly),
              D3D_OK);
    EXPECT_EQ(depthOnly->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(depthOnly->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    // Two malformed calls: no buffer named at all, and a count of one rectangle with no array to
    // take it from.
    EXPECT_EQ(depthOnly->Clear(0, nullptr, 0, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(depthOnly->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    // A count of zero shows that the refused calls left no reference behind.
    EXPECT_EQ(depthOnly->Release(), 0u);
}

TEST_F(DeviceFixture, ForcedLossGivesLostThenNotResetUntilReset)
{
    // A value other than the default, so that the check after the Reset can tell a restored
    // default from a state that was merely kept.
    m_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // The 2 is how many times TestCooperativeLevel answers DEVICELOST before it turns to
    // DEVICENOTRESET. The Present in between uses none of them up: lost, Present, lost, then not
    // reset for good until a Reset succeeds.
    D3D9ForceDeviceLost(m_pDevice, 2);
    EXPECT_EQ(m_pDevice->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(m_pDevice->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(m_pDevice->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(m_pDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(m_pDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Drawing goes on without effect while lost.
    EXPECT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0), D3D_OK);

    // A reset needs every reference to the device's buffers given back first.
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    D3DPRESENT_PARAMETERS p = D3D9Test::Presentation(32, 16);
    // The refusal changes nothing: the device still waits for a reset, and the same parameters
    // succeed once the back buffer is released.
    EXPECT_EQ(m_pDevice->Reset(&p), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_pDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    backBuffer->Release();

    ASSERT_EQ(m_pDevice->Reset(&p), D3D_OK);
    EXPECT_EQ(m_pDevice->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(m_pDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    // The reset device has the new size and Direct3D's default state again.
    ASSERT_EQ(m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    D3DSURFACE_DESC desc = {};
    backBuffer->GetDesc(&desc);
    backBuffer->Release();
    EXPECT_EQ(desc.Width, 32u);
    EXPECT_EQ(desc.Height, 16u);
    D3DVIEWPORT9 viewport = {};
    m_pDevice->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 32u);
    EXPECT_EQ(viewport.Height, 16u);
    DWORD cull = 0;
    m_pDevice->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_CCW));
    ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0), D3D_OK);
    // The last pixel of the new 32 × 16 buffer, so both the clear and the read have to follow the
    // new size.
    EXPECT_EQ(ReadPixel(31, 15), kBlue);
}

TEST_F(DeviceFixture, ErrorLeftByAStateDoesNotFailTheNextReset)
{
    // GL refuses a negative fog density and keeps the error until someone asks.
    ASSERT_EQ(m_pDevice->SetRenderState(D3DRS_FOGDENSITY, std::bit_cast<DWORD>(-1.0f)), D3D_OK);
    D3DPRESENT_PARAMETERS p = D3D9Test::Presentation(32, 16);
    // GL's error flag outlives the call that raised it, so a Reset that judges its own work by
    // that flag would fail here if it took the earlier error for one of its own.
    ASSERT_EQ(m_pDevice->Reset(&p), D3D_OK);
    EXPECT_EQ(m_pDevice->TestCooperativeLevel(), D3D_OK);
}

TEST_F(DeviceFixture, FailedResetLeavesTheDeviceWaitingForAnotherReset)
{
    // Forces one failure only: the second Reset below goes through with the same parameters.
    D3D9FailNextCall(m_pDevice, D3D9CALL_Reset, D3DERR_DEVICELOST);
    D3DPRESENT_PARAMETERS p = D3D9Test::Presentation(64, 48);
    EXPECT_EQ(m_pDevice->Reset(&p), D3DERR_DEVICELOST);
    // The device was never lost here, yet a failed Reset puts it in the same state as a loss that
    // has ended. Present reports DEVICELOST in that state, not DEVICENOTRESET.
    EXPECT_EQ(m_pDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(m_pDevice->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(m_pDevice->Reset(&p), D3D_OK);
    EXPECT_EQ(m_pDevice->TestCooperativeLevel(), D3D_OK);
}

TEST_F(DeviceFixture, SurfacesCountOnTheDevice)
{
    // An implicit buffer's references are the device's; a created surface holds the device until it goes.
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(m_pDevice->GetRenderTarget(0, &backBuffer), D3D_OK);
    // The count goes from the test's own 1 to 2 through GetRenderTarget and to 3 through AddRef.
    // Releasing the back buffer returns what is left on the device, 1, as the buffer has no count
    // apart from it.
    EXPECT_EQ(m_pDevice->AddRef(), 3u);
    EXPECT_EQ(m_pDevice->Release(), 2u);
    EXPECT_EQ(backBuffer->Release(), 1u);

    IDirect3DSurface9* plain = nullptr;
    ASSERT_EQ(m_pDevice->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &plain, nullptr),
              D3D_OK);
    // The test's own reference goes first, and the 1 that remains is the surface's. The device
    // therefore still answers GetDevice, which adds a reference that is handed back at once.
    EXPECT_EQ(m_pDevice->Release(), 1u);
    IDirect3DDevice9* owner = nullptr;
    ASSERT_EQ(plain->GetDevice(&owner), D3D_OK);
    EXPECT_EQ(owner->Release(), 1u);
    // The 0 is the surface's own count. With it goes the last reference to the device, so
    // m_pDevice is cleared to keep the fixture from using a device that is gone.
    EXPECT_EQ(plain->Release(), 0u);
    m_pDevice = nullptr;
}

TEST_F(DeviceFixture, SceneBracketsMustPair)
{
    EXPECT_EQ(m_pDevice->EndScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_pDevice->BeginScene(), D3D_OK);
    // A nested BeginScene is refused without closing the open scene, so the EndScene after it
    // still finds its partner.
    EXPECT_EQ(m_pDevice->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_pDevice->EndScene(), D3D_OK);
    EXPECT_EQ(m_pDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(DeviceFixture, GammaRampStartsLinearAndKeepsWhatIsSet)
{
    D3DGAMMARAMP ramp = {};
    m_pDevice->GetGammaRamp(0, &ramp);
    EXPECT_EQ(ramp.red[0], 0);
    // Multiplying by 257 spreads 8 bits evenly over 16: 0 stays 0, 128 becomes 32896 and 255
    // becomes exactly 65535.
    EXPECT_EQ(ramp.green[128], 128 * 257);
    EXPECT_EQ(ramp.blue[255], 65535);
    ramp.red[10] = 1234;
    m_pDevice->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &ramp);
    D3DGAMMARAMP back = {};
    m_pDevice->GetGammaRamp(0, &back);
    EXPECT_EQ(back.red[10], 1234);
}

TEST_F(DeviceFixture, LockableBackBufferWritesReachTheTarget)
{
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    D3DLOCKED_RECT locked = {};
    // Without the lockable flag a back buffer refuses the lock. The reference is then released, as
    // the Reset that adds the flag would be refused while it is held.
    EXPECT_EQ(backBuffer->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
    backBuffer->Release();

    D3DPRESENT_PARAMETERS p = D3D9Test::Presentation(16, 8);
    p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    ASSERT_EQ(m_pDevice->Reset(&p), D3D_OK);
    ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    // Right and bottom are exclusive, so this is the single pixel (3, 2), and pBits points
    // straight at it and not at the start of the surface.
    const RECT one = {3, 2, 4, 3};
    ASSERT_EQ(backBuffer->LockRect(&locked, &one, 0), D3D_OK);
    auto* pixel = static_cast<uint8_t*>(locked.pBits);
    // Byte 2 is red, in the order blue, green, red. Swapping bytes 0 and 2 turns the pixel blue,
    // and the neighbour at (4, 2) shows that unlocking wrote back no more than the locked
    // rectangle.
    EXPECT_EQ(pixel[2], 0xFF);
    pixel[0] = 0xFF;
    pixel[2] = 0x00;
    ASSERT_EQ(backBuffer->UnlockRect(), D3D_OK);
    backBuffer->Release();
    EXPECT_EQ(ReadPixel(3, 2), kBlue);
    EXPECT_EQ(ReadPixel(4, 2), kRed);
}

TEST_F(DeviceFixture, MultisampledBackBufferIsResolvedWhenRead)
{
    DWORD levels = 0;
    // Multisampling depends on the driver, so the test is skipped where two samples are not
    // offered and does not fail there.
    if (m_pD3D->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, D3DMULTISAMPLE_2_SAMPLES,
                                           &levels) != D3D_OK)
        GTEST_SKIP() << "no multisampling on this driver";
    EXPECT_EQ(levels, 1u);
    D3DPRESENT_PARAMETERS p = D3D9Test::Presentation(16, 16);
    p.MultiSampleType = D3DMULTISAMPLE_2_SAMPLES;
    ASSERT_EQ(m_pDevice->Reset(&p), D3D_OK);
    ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlue, 1.0f, 0), D3D_OK);
    EXPECT_EQ(ReadPixel(5, 5), kBlue);
    // The kept resolve buffer serves the next read as well.
    ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0), D3D_OK);
    EXPECT_EQ(ReadPixel(5, 5), kRed);

    // A larger back buffer is resolved whole: the resolve buffer follows it through the reset.
    p = D3D9Test::Presentation(24, 20);
    p.MultiSampleType = D3DMULTISAMPLE_2_SAMPLES;
    ASSERT_EQ(m_pDevice->Reset(&p), D3D_OK);
    ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kRed, 1.0f, 0), D3D_OK);
    // (23, 19) is the last pixel of the new buffer and lies outside the former 16 × 16, so a
    // resolve buffer kept at its old size could not deliver it.
    EXPECT_EQ(ReadPixel(23, 19), kRed);

    // Multisampling and a lockable back buffer exclude each other.
    p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    EXPECT_EQ(m_pDevice->Reset(&p), D3DERR_INVALIDCALL);
}

TEST_F(DeviceFixture, ViewportAndScissorRectangleReachGLFromTheTop)
{
    // X, Y, width, height, then the depth range. GL counts rows from the bottom of a window, so a
    // translation that turned the rows over would give 48 - 4 - 8 = 36 for the Y checked below.
    const D3DVIEWPORT9 viewport = {8, 4, 16, 8, 0.25f, 0.75f};
    ASSERT_EQ(m_pDevice->SetViewport(&viewport), D3D_OK);
    int32_t box[4] = {};
    ASSERT_TRUE(D3D9GetGLIntegers(m_pDevice, 0x0BA2 /* GL_VIEWPORT */, box));
    EXPECT_EQ(box[0], 8);
    EXPECT_EQ(box[1], 4) << "rows count from the top, as the colour buffers hold them";
    EXPECT_EQ(box[2], 16);
    EXPECT_EQ(box[3], 8);
    float range[2] = {};
    ASSERT_TRUE(D3D9GetGLFloats(m_pDevice, 0x0B70 /* GL_DEPTH_RANGE */, range));
    EXPECT_FLOAT_EQ(range[0], 0.25f);
    EXPECT_FLOAT_EQ(range[1], 0.75f);

    // Direct3D gives edges and GL wants an origin and a size: top 5 and bottom 25 become y = 5 and
    // height 20. With rows turned over, y would be 48 - 25 = 23.
    const RECT scissor = {10, 5, 30, 25};
    ASSERT_EQ(m_pDevice->SetScissorRect(&scissor), D3D_OK);
    ASSERT_TRUE(D3D9GetGLIntegers(m_pDevice, 0x0C10 /* GL_SCISSOR_BOX */, box));
    EXPECT_EQ(box[1], 5);
    EXPECT_EQ(box[3], 20);
    RECT back = {};
    m_pDevice->GetScissorRect(&back);
    EXPECT_EQ(back.right, 30);

    // One fault each: 60 + 8 reaches past the 64 columns, the width is zero, and the near depth is
    // greater than the far one.
    const D3DVIEWPORT9 outside[] = {{60, 0, 8, 8, 0.0f, 1.0f}, {0, 0, 0, 8, 0.0f, 1.0f}, {0, 0, 8, 8, 0.5f, 0.25f}};
    for (const D3DVIEWPORT9& bad : outside)
        EXPECT_EQ(m_pDevice->SetViewport(&bad), D3DERR_INVALIDCALL);
    // A refused viewport must leave the earlier one in force, so X is still 8.
    D3DVIEWPORT9 kept = {};
    m_pDevice->GetViewport(&kept);
    EXPECT_EQ(kept.X, 8u);
}

TEST_F(DeviceFixture, TransformsAreKeptAndWorldViewReachesTheModelView)
{
    D3DMATRIX world = {};
    world._11 = world._22 = world._33 = world._44 = 1.0f;
    world._41 = 5.0f; // translation sits in the last row of a row-vector matrix
    D3DMATRIX view = {};
    view._11 = view._33 = view._44 = 1.0f;
    view._22 = 2.0f;
    ASSERT_EQ(m_pDevice->SetTransform(D3DTS_WORLD, &world), D3D_OK);
    ASSERT_EQ(m_pDevice->SetTransform(D3DTS_VIEW, &view), D3D_OK);
    D3DMATRIX back = {};
    ASSERT_EQ(m_pDevice->GetTransform(D3DTS_WORLD, &back), D3D_OK);
    EXPECT_EQ(back._41, 5.0f);
    // Direct3D's row vectors stored by rows and GL's column vectors stored by columns put the same
    // sixteen floats in the same places. World times view therefore arrives without a transpose:
    // _41 is element 12, and the view's _22 is element 5.
    float modelView[16] = {};
    ASSERT_TRUE(D3D9GetGLFloats(m_pDevice, 0x0BA6 /* GL_MODELVIEW_MATRIX */, modelView));
    EXPECT_FLOAT_EQ(modelView[12], 5.0f); // GL's column-major translation
    EXPECT_FLOAT_EQ(modelView[5], 2.0f);
    // 1 names no transform, as D3DTS_VIEW is 2, so the call has to be refused and not stored
    // somewhere.
    EXPECT_EQ(m_pDevice->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(1), &world), D3DERR_INVALIDCALL);
}

TEST_F(DeviceFixture, DeviceOfARegisteredWindowTakesItsSizeAndPresentsThere)
{
    D3D9TestWindow window(40, 30);
    // The handle is only a key under which the surface is registered and later found; no real
    // window stands behind it.
    HWND handle = reinterpret_cast<HWND>(0x1234);
    D3D9RegisterWindowSurface(handle, &window);
    // Zero sizes and an unknown format ask the device to choose. It takes the client area's 40 ×
    // 30 and writes its choices back into p, where they are checked below.
    D3DPRESENT_PARAMETERS p = D3D9Test::Presentation(0, 0);
    p.hDeviceWindow = handle;
    p.BackBufferFormat = D3DFMT_UNKNOWN;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, handle, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
              D3D_OK);
    EXPECT_EQ(p.BackBufferWidth, 40u);
    EXPECT_EQ(p.BackBufferHeight, 30u);
    EXPECT_EQ(p.BackBufferFormat, D3DFMT_X8R8G8B8);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0), D3D_OK);
    const D3DRECT topRows = {0, 0, 40, 5};
    ASSERT_EQ(device->Clear(1, &topRows, D3DCLEAR_TARGET, kRed, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(window.Swaps(), 1);
    EXPECT_EQ(window.ReadPixel(39, 0), kRed) << "the back buffer's first rows show at the top of the window";
    EXPECT_EQ(window.ReadPixel(39, 29), kBlue);

    // A smaller, multisampled back buffer is resolved and stretched over the client area.
    DWORD levels = 0;
    if (m_pD3D->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, D3DMULTISAMPLE_2_SAMPLES,
                                           &levels) == D3D_OK)
    {
        // 20 × 10 is shown on 40 × 30, so a pixel grows to 2 × 3. The blue 10 × 5 corner covers 20
        // × 15 of the window: (2, 2) falls inside it, while (37, 2) and (37, 27) fall outside.
        p = D3D9Test::Presentation(20, 10);
        p.hDeviceWindow = handle;
        p.MultiSampleType = D3DMULTISAMPLE_2_SAMPLES;
        ASSERT_EQ(device->Reset(&p), D3D_OK);
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0), D3D_OK);
        const D3DRECT topLeft = {0, 0, 10, 5};
        ASSERT_EQ(device->Clear(1, &topLeft, D3DCLEAR_TARGET, kBlue, 1.0f, 0), D3D_OK);
        EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        EXPECT_EQ(window.Swaps(), 2);
        // The back buffer's top-left quarter covers the client area's top-left quarter.
        EXPECT_EQ(window.ReadPixel(2, 2), kBlue);
        EXPECT_EQ(window.ReadPixel(37, 27), kRed);
        EXPECT_EQ(window.ReadPixel(37, 2), kRed);
    }
    // The device goes before its window is unregistered, and the window object on the stack
    // outlives both. Registering null under a handle removes the entry.
    EXPECT_EQ(device->Release(), 0u);
    D3D9RegisterWindowSurface(handle, nullptr);
    EXPECT_EQ(D3D9FindWindowSurface(handle), nullptr);
}

namespace
{
// A window whose context the window system refuses.
class RefusingWindow : public D3D9TestWindow
{
public:
    using D3D9TestWindow::D3D9TestWindow;
    // The refusal that makes CreateDevice fail. The two strings below are what the failure
    // description must repeat as the answer and the display.
    bool MakeCurrent() override { return false; }
    std::string DescribeFailure() override { return "no visual for the window"; }
    std::string DisplayName() override { return "X display :7"; }
};
} // namespace

// A device that cannot be made tells why in the machine's terms: the OpenGL asked for, the driver's (or window
// system's) answer and the display. The next device made forgets it.
TEST_F(DeviceFixture, ADeviceThatCannotBeMadeSaysWhatWasAskedWhatWasAnsweredAndWhere)
{
    RefusingWindow window(16, 8);
    const HWND handle = reinterpret_cast<HWND>(0x1251);
    D3D9RegisterWindowSurface(handle, &window);
    D3DPRESENT_PARAMETERS p = D3D9Test::Presentation(0, 0);
    p.hDeviceWindow = handle;
    IDirect3DDevice9* device = nullptr;
    EXPECT_EQ(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, handle, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
              D3DERR_NOTAVAILABLE);
    // A failed creation leaves the caller's pointer null, so there is nothing to release.
    EXPECT_EQ(device, nullptr);
    D3D9RegisterWindowSurface(handle, nullptr);
    EXPECT_EQ(D3D9DescribeLastFailure(), u"OpenGL wanted: 4.5, compatibility profile (3.0 at the least)\n"
                                         u"The driver answered: no visual for the window\n"
                                         u"Display: X display :7");

    // A creation forced to fail by a test says what the test gave, as the view's tests need.
    D3D9FailNextDeviceCreation("the test's answer");
    p = D3D9Test::Presentation(16, 8);
    EXPECT_EQ(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
              D3DERR_NOTAVAILABLE);
    EXPECT_NE(D3D9DescribeLastFailure().find(u"The driver answered: the test's answer"), std::u16string::npos);

    p = D3D9Test::Presentation(16, 8);
    ASSERT_EQ(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
              D3D_OK);
    // A successful creation empties the description, so a text found there belongs to the latest
    // attempt.
    EXPECT_EQ(D3D9DescribeLastFailure(), u"");
    EXPECT_EQ(device->Release(), 0u);
}

namespace
{
// A test window that counts how often its context is made current.
class CountingWindow : public D3D9TestWindow
{
public:
    using D3D9TestWindow::D3D9TestWindow;
    bool MakeCurrent() override
    {
        // Counted before the base class tries, so the number is of requests, whether or not they
        // succeed.
        ++m_Makes;
        return D3D9TestWindow::MakeCurrent();
    }
    int Makes() const { return m_Makes; }

private:
    int m_Makes = 0;
};
} // namespace

// A device's window is made current once for a run of calls, and again whenever another context (another
// window's, a headless device's) was current in between or the window was registered anew; each draws into its
// own window throughout.
TEST_F(DeviceFixture, WindowDevicesMakeTheirWindowCurrentOnlyWhenAnotherWasCurrent)
{
    CountingWindow windows[2] = {CountingWindow(16, 8), CountingWindow(16, 8)};
    const HWND handles[2] = {reinterpret_cast<HWND>(0x1241), reinterpret_cast<HWND>(0x1242)};
    IDirect3DDevice9* devices[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        // Registered before the device is created, since creation looks the surface up by its
        // handle and takes the back buffer's size from it.
        D3D9RegisterWindowSurface(handles[i], &windows[i]);
        D3DPRESENT_PARAMETERS p = D3D9Test::Presentation(0, 0);
        p.hDeviceWindow = handles[i];
        ASSERT_EQ(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, handles[i], D3DCREATE_HARDWARE_VERTEXPROCESSING, &p,
                                       &devices[i]),
                  D3D_OK);
    }
    const DWORD colours[2] = {kRed, kBlue};
    // An ASSERT in here returns from the lambda only, so after a failure the test goes on to its
    // later checks.
    const auto clearAndPresent = [&](int i)
    {
        ASSERT_EQ(devices[i]->Clear(0, nullptr, D3DCLEAR_TARGET, colours[i], 1.0f, 0), D3D_OK);
        ASSERT_EQ(devices[i]->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    };

    clearAndPresent(0);
    // The baseline is read after the first clear and present, so the calls of creation do not
    // count. Five transforms and another frame must then add nothing.
    int makes = windows[0].Makes();
    D3DMATRIX world = {};
    world._11 = world._22 = world._33 = world._44 = 1.0f;
    for (int call = 0; call < 5; ++call)
        ASSERT_EQ(devices[0]->SetTransform(D3DTS_WORLD, &world), D3D_OK);
    clearAndPresent(0);
    EXPECT_EQ(windows[0].Makes(), makes) << "nothing else was current in between";

    clearAndPresent(1);
    // Read again once device 1 has drawn. From here each interruption costs window 0 exactly one
    // more call, so the expected totals run makes + 1, + 2 and + 3.
    makes = windows[0].Makes();
    ASSERT_EQ(devices[0]->SetTransform(D3DTS_WORLD, &world), D3D_OK);
    EXPECT_EQ(windows[0].Makes(), makes + 1) << "the other window's device was current";

    ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0), D3D_OK);
    ASSERT_EQ(devices[0]->SetTransform(D3DTS_WORLD, &world), D3D_OK);
    EXPECT_EQ(windows[0].Makes(), makes + 2) << "the headless device was current";

    // Window 1 is the one registered anew, yet device 0 has to make its own window current again
    // too: after any registration, what was current is no longer relied on.
    D3D9RegisterWindowSurface(handles[1], nullptr);
    D3D9RegisterWindowSurface(handles[1], &windows[1]);
    ASSERT_EQ(devices[0]->SetTransform(D3DTS_WORLD, &world), D3D_OK);
    EXPECT_EQ(windows[0].Makes(), makes + 3) << "a window was registered in between";

    // Alternating twice makes each device take over from the other. (15, 7) is the last pixel of a
    // 16 × 8 window, and a draw that went to the wrong window would show the other colour there.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 2; ++i)
        {
            clearAndPresent(i);
            EXPECT_EQ(windows[i].ReadPixel(15, 7), colours[i]) << "window " << i << ", round " << round;
        }
    // Read after both devices have finished, so window 0 is checked while the other device was the
    // last to draw.
    EXPECT_EQ(windows[1].ReadPixel(0, 0), kBlue);
    EXPECT_EQ(windows[0].ReadPixel(0, 0), kRed);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(devices[i]->Release(), 0u);
        D3D9RegisterWindowSurface(handles[i], nullptr);
    }
}

TEST_F(DeviceFixture, BackBufferFormatsReadBackInTheirDirect3DLayout)
{
    struct Case
    {
        D3DFORMAT format;
        D3DCOLOR colour;
        // The expected bytes of one pixel; their number also serves as the pixel size in the pitch
        // check.
        std::vector<uint8_t> bytes;
    };
    // The 16-bit formats are little-endian words: red in R5G6B5 is 0xF800, stored as 00 F8, and
    // opaque green in A1R5G5B5 is 0x8000 | 0x03E0 = 0x83E0, stored as E0 83. The first two cases
    // differ in format alone: X8 reads back 0xFF where A8 keeps the 0x80 it was cleared to.
    const Case cases[] = {
        {D3DFMT_X8R8G8B8, 0x80102030, {0x30, 0x20, 0x10, 0xFF}},
        {D3DFMT_A8R8G8B8, 0x80102030, {0x30, 0x20, 0x10, 0x80}},
        {D3DFMT_R5G6B5, 0xFFFF0000, {0x00, 0xF8}},
        {D3DFMT_R5G6B5, 0xFF0000FF, {0x1F, 0x00}},
        {D3DFMT_A1R5G5B5, 0xFF00FF00, {0xE0, 0x83}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        D3DPRESENT_PARAMETERS p = D3D9Test::Presentation(8, 4);
        p.BackBufferFormat = c.format;
        ASSERT_EQ(m_pDevice->Reset(&p), D3D_OK);
        ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, c.colour, 1.0f, 0), D3D_OK);
        IDirect3DSurface9* backBuffer = nullptr;
        IDirect3DSurface9* copy = nullptr;
        ASSERT_EQ(m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
        ASSERT_EQ(m_pDevice->CreateOffscreenPlainSurface(8, 4, c.format, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
        ASSERT_EQ(m_pDevice->GetRenderTargetData(backBuffer, copy), D3D_OK);
        D3DLOCKED_RECT locked = {};
        ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        // Eight pixels a row, 32 bytes in the 32-bit formats and 16 in the others, with no padding
        // expected.
        EXPECT_EQ(locked.Pitch, static_cast<INT>(8 * c.bytes.size()));
        // The first pixel of the last row, so a wrong row step in the copy would show.
        const auto* bytes = static_cast<const uint8_t*>(locked.pBits) + 3 * locked.Pitch;
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + c.bytes.size()), c.bytes);
        copy->UnlockRect();
        copy->Release();
        // Has to happen within the loop: the next case starts with a Reset, which is refused while
        // a back buffer reference is held.
        backBuffer->Release();
    }
}
