// The editor's entry point: the engine's core library starts, then the window framework starts the application
// object and runs its message loop.

#include "editor/shell/EditorApp.h"

#include "V_Standard/V_Standard.h"
#include "win32/Win32Heap.h"

// The one application object, built before main as the framework expects.
CEditorApp theApp;

int main(int argc, char** argv)
{
    Win32KeepLargeFreedBlocks();
    V_Standard::Init();
    const int result = AfxWinMain(argc, argv);
    V_Standard::Shutdown();
    return result;
}
