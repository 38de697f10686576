#pragma once
// What the window-layer tests share: the window system started once for the whole run, a pump that lets pending
// events through, and screenshots of the virtual display for the eye.

#include "mfc/Mfc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace MfcTest
{
// Starts the window system once per process; false without a display.
bool Start();
// Lets every waiting event through, several rounds, so layouts and paints settle.
void Pump(int rounds = 5);
// Saves the whole screen as a PNG under $MFC_TEST_OUTPUT (the build folder's mfc-screens) and returns its path.
std::string SaveScreen(const std::string& name);
// The colour of a screen pixel.
COLORREF ScreenPixel(int x, int y);
// The colours of a rectangle of the screen, row by row.
std::vector<COLORREF> ScreenPixels(const RECT& rect);
// The centre of the expand button drawn on a tree item's row, in the tree's client area, read from the screen;
// (-1, -1) when the row shows none.
CPoint TreeButtonPoint(const CTreeCtrl& tree, HTREEITEM hItem);
// The display's mouse moved to a screen point, in steps as a hand moves it.
void MoveMouseTo(int x, int y);
// A left click of the display's mouse at a screen point.
void ClickAt(int x, int y);
// The display's pointer back in the middle of the screen, where a fresh display has it. Without a window manager the
// pointer's window takes the keyboard focus: a dialog an earlier test's click left the pointer over took it, and its
// edit then saw a focus change the test did not make.
void CentreMouse();
// A key pressed and released on the keyboard of the display; the window with the focus gets it.
void PressKey(int virtualKey, bool control = false);
// A key of the display's keyboard pressed (and left down) or released.
void HoldKey(int virtualKey, bool down);
} // namespace MfcTest

// A window test needs its display: one that cannot start (a broken CI display) fails the test, never skips it.
#define MFC_REQUIRE_DISPLAY()                                                                                       \
    do                                                                                                              \
    {                                                                                                               \
        ASSERT_TRUE(MfcTest::Start()) << "the display did not start (DISPLAY is \""                               \
                                      << (getenv("DISPLAY") ? getenv("DISPLAY") : "") << "\")";                    \
    } while (false)
