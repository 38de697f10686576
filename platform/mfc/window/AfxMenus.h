#pragma once
// Internal to the window layer: the wx menus behind menu handles.

#include "mfc/window/CMenu.h"

#include <wx/menu.h>

// wx takes item numbers below 0x7FFF and keeps some of its own; each framework command number gets a wx number of
// its own above those, for menus and tool bars alike.
int AfxWxIdOfCommand(UINT command);
// The command of a wx number; 0 for a number that is not a command's.
UINT AfxCommandOfWxId(int wxId);

wxMenuBar* AfxMenuBarOf(HMENU menu);
wxMenu* AfxMenuOf(HMENU menu);
HMENU AfxHandleOfMenu(wxMenu* menu);
HMENU AfxHandleOfMenuBar(wxMenuBar* bar);
// A menu bar or popup now belongs to a window (or no longer does); a menu that belongs to nobody is destroyed with
// its last CMenu.
void AfxSetMenuOwned(HMENU menu, bool ownedByWindow);
bool AfxSetWindowMenu(HWND window, HMENU menu);
// A menu bar and its popups went with their window: their handles are forgotten.
void AfxForgetMenu(HMENU menu);
