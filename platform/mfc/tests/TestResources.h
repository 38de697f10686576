#pragma once
// The resources of the test application: a document template (menu, accelerators, document string), the status
// panes, a tool bar bitmap and dialog templates, registered as the editor registers its own.

#include "mfc/Mfc.h"

namespace MfcTest
{
constexpr UINT IDR_TESTFRAME = 128;
constexpr UINT IDB_TOOLBAR = 280;
// Two images 17 pixels wide on white, the first red, the second blue.
constexpr UINT IDB_ODDSTRIP = 281;
constexpr UINT IDS_PANE1 = 61207;
constexpr UINT IDS_PANE2 = 1;
constexpr UINT IDS_PANE3 = 61208;
constexpr UINT ID_TEST_SHARED = 32801;
constexpr UINT ID_TEST_DOCUMENT = 32802;
constexpr UINT ID_TEST_GREY = 32803;
constexpr UINT ID_TEST_CHECK = 32804;
constexpr UINT ID_TEST_ACCELERATED = 32805;
constexpr UINT ID_TEST_FRAME = 32806;
constexpr UINT ID_TEST_TEXT = 32807;
constexpr UINT IDD_TESTPANEL = 320;
constexpr UINT IDD_TESTDIALOG = 200;
// A tool window without controls.
constexpr UINT IDD_TESTPICTURE = 201;
constexpr UINT IDC_NAME = 1001;
constexpr UINT IDC_COUNT = 1002;
constexpr UINT IDC_ENABLED = 1003;
constexpr UINT IDC_RADIO_A = 1004;
constexpr UINT IDC_RADIO_B = 1005;
constexpr UINT IDC_RADIO_C = 1006;
constexpr UINT IDC_LEVEL = 1007;
constexpr UINT IDC_CHOICE = 1008;
constexpr UINT IDC_LIST = 1009;
constexpr UINT IDC_PANEL_BUTTON = 1010;

// Registers the test resources (once; later calls do nothing).
void RegisterTestResources();
} // namespace MfcTest
