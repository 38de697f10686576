#include "MfcTestSupport.h"
#include "mfc/window/AfxKeys.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/uiaction.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace MfcTest
{
bool Start()
{
    static int started = -1;
    if (started < 0)
    {
        static char name[] = "platform_mfc_tests";
        static char* argv[] = {name, nullptr};
        started = AfxInitialize(1, argv) ? 1 : 0;
    }
    return started == 1;
}

void Pump(int rounds)
{
    for (int i = 0; i < rounds; ++i)
    {
        AfxPumpMessages();
        wxMilliSleep(5);
    }
}

namespace
{
// Taken when the program starts: a test may leave the current folder in a temporary one it has since removed.
const std::filesystem::path g_StartFolder = std::filesystem::current_path();

// The screen as the X server holds it now, read on a connection of its own: what the toolkit drew and flushed,
// never a copy it kept.
wxImage ReadScreen(int x, int y, int width, int height)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return wxImage();
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes = {};
    XGetWindowAttributes(display, root, &attributes);
    if (width <= 0)
        width = attributes.width;
    if (height <= 0)
        height = attributes.height;
    wxImage image(width, height);
    if (XImage* pixels = XGetImage(display, root, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                   AllPlanes, ZPixmap))
    {
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
            {
                const unsigned long pixel = XGetPixel(pixels, column, row);
                image.SetRGB(column, row, static_cast<unsigned char>((pixel >> 16) & 0xFF),
                             static_cast<unsigned char>((pixel >> 8) & 0xFF), static_cast<unsigned char>(pixel & 0xFF));
            }
        XDestroyImage(pixels);
    }
    XCloseDisplay(display);
    return image;
}
} // namespace

std::string SaveScreen(const std::string& name)
{
    const char* folder = std::getenv("MFC_TEST_OUTPUT");
    const std::filesystem::path directory = folder != nullptr ? folder : g_StartFolder / "mfc-screens";
    std::filesystem::create_directories(directory);
    Pump();
    const std::string path = (directory / (name + ".png")).string();
    ReadScreen(0, 0, 0, 0).SaveFile(path, wxBITMAP_TYPE_PNG);
    return path;
}

COLORREF ScreenPixel(int x, int y)
{
    const wxImage image = ReadScreen(x, y, 1, 1);
    if (!image.IsOk())
        return 0xFFFFFFFF;
    return RGB(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0));
}

std::vector<COLORREF> ScreenPixels(const RECT& rect)
{
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    std::vector<COLORREF> pixels;
    if (width <= 0 || height <= 0)
        return pixels;
    const wxImage image = ReadScreen(rect.left, rect.top, width, height);
    if (!image.IsOk())
        return pixels;
    pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(RGB(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)));
    return pixels;
}

CPoint TreeButtonPoint(const CTreeCtrl& tree, HTREEITEM hItem)
{
    CRect label;
    if (!tree.GetItemRect(hItem, &label, TRUE) || label.left <= 0)
        return CPoint(-1, -1);
    const int y = label.CenterPoint().y;
    CPoint rowStart(0, y);
    tree.ClientToScreen(&rowStart);
    const std::vector<COLORREF> row = ScreenPixels(CRect(rowStart, CSize(label.left, 1)));
    // The button is the dark grey mark on the row; the lines are light, the images coloured.
    int left = -1, right = -1;
    for (int x = 0; x < static_cast<int>(row.size()); ++x)
    {
        const COLORREF pixel = row[static_cast<size_t>(x)];
        if (std::abs(GetRValue(pixel) - GetBValue(pixel)) < 16 && GetRValue(pixel) < 0x80)
        {
            left = left < 0 ? x : left;
            right = x;
        }
    }
    return left < 0 ? CPoint(-1, -1) : CPoint((left + right) / 2, y);
}

void MoveMouseTo(int x, int y)
{
    wxUIActionSimulator mouse;
    // In steps, as a hand does, so the desktop sees the pointer arrive before a click.
    for (int step = 3; step >= 0; --step)
    {
        mouse.MouseMove(x, y + step * 10);
        Pump(2);
    }
}

void ClickAt(int x, int y)
{
    // The desktop takes a second click near the first within its double-click time as a double click: a test's
    // two clicks on one button would toggle it twice or not at all, as the machine's speed decides.
    static std::chrono::steady_clock::time_point lastTime;
    static wxPoint lastPoint(-100, -100);
    const wxPoint point(x, y);
    const auto doubleClickTime = std::chrono::milliseconds(std::max(0, wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC)));
    const auto since = std::chrono::steady_clock::now() - lastTime;
    if (std::abs(point.x - lastPoint.x) <= 8 && std::abs(point.y - lastPoint.y) <= 8 && since <= doubleClickTime)
        std::this_thread::sleep_for(doubleClickTime - since + std::chrono::milliseconds(50));
    MoveMouseTo(x, y);
    wxUIActionSimulator mouse;
    mouse.MouseClick();
    lastTime = std::chrono::steady_clock::now();
    lastPoint = point;
    Pump(10);
}

void CentreMouse()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return;
    const Screen* screen = DefaultScreenOfDisplay(display);
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, WidthOfScreen(screen) / 2,
                 HeightOfScreen(screen) / 2);
    XSync(display, False);
    XCloseDisplay(display);
}

namespace
{
// A loaded machine can hold a simulated key down past the server's repeat delay, typing it twice.
void TurnKeyRepeatOff()
{
    static const bool repeatOff = []
    {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr)
            return false;
        XAutoRepeatOff(display);
        XCloseDisplay(display);
        return true;
    }();
    (void)repeatOff;
}
} // namespace

void PressKey(int virtualKey, bool control)
{
    TurnKeyRepeatOff();
    wxUIActionSimulator simulator;
    simulator.Char(AfxWxKeyFromVirtualKey(virtualKey), control ? wxMOD_CONTROL : wxMOD_NONE);
    Pump(10);
}

void HoldKey(int virtualKey, bool down)
{
    TurnKeyRepeatOff();
    wxUIActionSimulator simulator;
    if (down)
        simulator.KeyDown(AfxWxKeyFromVirtualKey(virtualKey));
    else
        simulator.KeyUp(AfxWxKeyFromVirtualKey(virtualKey));
    Pump(10);
}
} // namespace MfcTest
