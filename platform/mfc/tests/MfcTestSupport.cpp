#include "MfcTestSupport.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>

#include <cstdlib>
#include <filesystem>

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

std::string SaveScreen(const std::string& name)
{
    const char* folder = std::getenv("MFC_TEST_OUTPUT");
    const std::filesystem::path directory = folder != nullptr ? folder : "mfc-screens";
    std::filesystem::create_directories(directory);
    Pump();
    wxScreenDC screen;
    const wxSize size = screen.GetSize();
    wxBitmap bitmap(size.x, size.y, 24);
    {
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    }
    const std::string path = (directory / (name + ".png")).string();
    bitmap.ConvertToImage().SaveFile(path, wxBITMAP_TYPE_PNG);
    return path;
}

COLORREF ScreenPixel(int x, int y)
{
    wxScreenDC screen;
    wxBitmap bitmap(1, 1, 24);
    {
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, 1, 1, &screen, x, y);
    }
    const wxImage image = bitmap.ConvertToImage();
    return RGB(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0));
}
} // namespace MfcTest
