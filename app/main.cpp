// The editor's entry point: the window framework starts the application object and runs its message loop.

#include "editor/shell/EditorApp.h"

// The one application object, built before main as the framework expects.
CEditorApp theApp;

int main(int argc, char** argv)
{
    return AfxWinMain(argc, argv);
}
