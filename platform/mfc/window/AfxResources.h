#pragma once
// Resources as C++ data: dialog templates, menus, accelerator tables, string tables and bitmaps, registered by the
// program (the editor's resources/ folder) and found by number as the framework loads them.

#include "mfc/core/AfxTypes.h"

#include <cstdint>
#include <span>
#include <string>

// One control of a dialog template. className is "BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX", "SCROLLBAR" or
// a common-control class (TRACKBAR_CLASS, WC_TREEVIEW, UPDOWN_CLASS, PROGRESS_CLASS); the rectangle is in dialog
// units. WS_CHILD and WS_VISIBLE are the template's to give, as in a resource script.
struct AfxDialogItem
{
    int id;
    const char16_t* className;
    const char16_t* text;
    DWORD style;
    DWORD exStyle;
    short x;
    short y;
    short cx;
    short cy;
};

struct AfxDialogResource
{
    UINT id;
    const char16_t* caption;
    DWORD style;
    DWORD exStyle;
    short x;
    short y;
    short cx;
    short cy;
    const char16_t* fontName;
    WORD pointSize;
    std::span<const AfxDialogItem> items;
};

// A menu as a flat list: depth 0 items are the bar's popups, deeper items belong to the popup above them.
struct AfxMenuItemResource
{
    BYTE depth;
    UINT id;
    const char16_t* text;
    UINT flags;
};

struct AfxMenuResource
{
    UINT id;
    std::span<const AfxMenuItemResource> items;
};

struct ACCEL
{
    BYTE fVirt;
    WORD key;
    WORD cmd;
};

struct AfxAcceleratorResource
{
    UINT id;
    std::span<const ACCEL> entries;
};

struct AfxStringResource
{
    UINT id;
    const char16_t* text;
};

// Pixels are 0x00RRGGBB, rows top to bottom; a bitmap made by code gives fill instead of pixels.
struct AfxBitmapResource
{
    UINT id;
    int width;
    int height;
    const uint32_t* pixels;
    void (*fill)(uint32_t* pixels, int width, int height);
};

struct AfxResourceSet
{
    std::span<const AfxDialogResource> dialogs;
    std::span<const AfxMenuResource> menus;
    std::span<const AfxAcceleratorResource> accelerators;
    std::span<const AfxStringResource> strings;
    std::span<const AfxBitmapResource> bitmaps;
};

// Adds a set of resources; a number registered again replaces the earlier one. The data must outlive its use.
void AfxRegisterResources(const AfxResourceSet& set);
// Forgets every registered resource (tests).
void AfxClearResources();

const AfxDialogResource* AfxFindDialogResource(UINT id);
const AfxMenuResource* AfxFindMenuResource(UINT id);
const AfxAcceleratorResource* AfxFindAcceleratorResource(UINT id);
bool AfxLoadString(UINT id, std::u16string& text);
const AfxBitmapResource* AfxFindBitmapResource(UINT id);

int LoadString(HINSTANCE instance, UINT id, LPTSTR buffer, int bufferMax);

// Dialog units to pixels with the base units of the window's font.
void AfxMapDialogRect(HWND window, RECT* rect);
// The base units (average character width, character height) of a font; null is the default dialog font.
SIZE AfxDialogBaseUnits(HFONT font);
