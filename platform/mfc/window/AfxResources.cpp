/*
 * Keeps the program's registered resources in one table per kind, found by number, and turns them
 * into what callers need: text, bitmaps and pixel rectangles. Registration stores pointers into
 * the caller's data, so that data must stay in place while lookups can reach it. Sets are
 * registered before anything is loaded from them; a number that is not found gives null, false,
 * zero or an empty bitmap. Dialog rectangles are scaled by units measured from a font and cached
 * per font handle.
 */
#include "mfc/window/AfxResources.h"

#include "mfc/gdi/AfxGdi.h"
#include "mfc/window/AfxWindowRecord.h"

#include <wx/dcmemory.h>
#include <wx/image.h>

#include <map>
#include <vector>

namespace
{
struct Registry
{
    std::map<UINT, const AfxDialogResource*> dialogs;
    std::map<UINT, const AfxMenuResource*> menus;
    std::map<UINT, const AfxAcceleratorResource*> accelerators;
    std::map<UINT, const char16_t*> strings;
    std::map<UINT, const AfxBitmapResource*> bitmaps;
};

// Built on first use, so registration works even from another file's static initialiser.
Registry& Resources()
{
    static Registry registry;
    return registry;
}
} // namespace

void AfxRegisterResources(const AfxResourceSet& set)
{
    Registry& r = Resources();
    for (const AfxDialogResource& d : set.dialogs)
        r.dialogs[d.id] = &d;
    for (const AfxMenuResource& m : set.menus)
        r.menus[m.id] = &m;
    for (const AfxAcceleratorResource& a : set.accelerators)
        r.accelerators[a.id] = &a;
    for (const AfxStringResource& s : set.strings)
        r.strings[s.id] = s.text;
    for (const AfxBitmapResource& b : set.bitmaps)
        r.bitmaps[b.id] = &b;
}

// Drops the pointers only; the resource data belongs to whoever registered it.
void AfxClearResources()
{
    Resources() = Registry();
}

const AfxDialogResource* AfxFindDialogResource(UINT id)
{
    auto found = Resources().dialogs.find(id);
    return found == Resources().dialogs.end() ? nullptr : found->second;
}

const AfxMenuResource* AfxFindMenuResource(UINT id)
{
    auto found = Resources().menus.find(id);
    return found == Resources().menus.end() ? nullptr : found->second;
}

const AfxAcceleratorResource* AfxFindAcceleratorResource(UINT id)
{
    auto found = Resources().accelerators.find(id);
    return found == Resources().accelerators.end() ? nullptr : found->second;
}

bool AfxLoadString(UINT id, std::u16string& text)
{
    auto found = Resources().strings.find(id);
    // A string registered with null text counts as not found, and the caller's text is then left
    // as it was.
    if (found == Resources().strings.end() || found->second == nullptr)
        return false;
    text = found->second;
    return true;
}

const AfxBitmapResource* AfxFindBitmapResource(UINT id)
{
    auto found = Resources().bitmaps.find(id);
    return found == Resources().bitmaps.end() ? nullptr : found->second;
}

int LoadString(HINSTANCE, UINT id, LPTSTR buffer, int bufferMax)
{
    std::u16string text;
    if (buffer == nullptr || bufferMax <= 0)
        return 0;
    // Emptied before the lookup, so a caller that ignores the result 0 still reads a valid empty
    // string.
    buffer[0] = 0;
    if (!AfxLoadString(id, text))
        return 0;
    const size_t count = std::min<size_t>(text.size(), static_cast<size_t>(bufferMax - 1));
    std::copy_n(text.begin(), count, buffer);
    buffer[count] = 0;
    return static_cast<int>(count);
}

wxBitmap AfxLoadBitmapResource(UINT id)
{
    const AfxBitmapResource* resource = AfxFindBitmapResource(id);
    if (resource == nullptr || resource->width <= 0 || resource->height <= 0)
        return wxBitmap();
    std::vector<uint32_t> filled;
    const uint32_t* pixels = resource->pixels;
    // Given pixels win over fill. The buffer for fill starts at zero, so pixels it leaves alone
    // come out black, and it must live until the copy below is done.
    if (pixels == nullptr)
    {
        if (resource->fill == nullptr)
            return wxBitmap();
        filled.assign(static_cast<size_t>(resource->width) * static_cast<size_t>(resource->height), 0);
        resource->fill(filled.data(), resource->width, resource->height);
        pixels = filled.data();
    }
    wxImage image(resource->width, resource->height);
    unsigned char* data = image.GetData();
    for (size_t i = 0; i < static_cast<size_t>(resource->width) * static_cast<size_t>(resource->height); ++i)
    {
        // The image wants separate red, green and blue bytes: 0x00FF8000 becomes FF, 80, 00. The
        // top byte is ignored.
        data[i * 3 + 0] = static_cast<unsigned char>((pixels[i] >> 16) & 0xFF);
        data[i * 3 + 1] = static_cast<unsigned char>((pixels[i] >> 8) & 0xFF);
        data[i * 3 + 2] = static_cast<unsigned char>(pixels[i] & 0xFF);
    }
    return wxBitmap(image, 24);
}

SIZE AfxDialogBaseUnits(HFONT font)
{
    static std::map<HFONT, SIZE> cache;
    auto found = cache.find(font);
    if (found != cache.end())
        return found->second;
    wxBitmap scratch(8, 8);
    wxMemoryDC dc(scratch);
    dc.SetFont(AfxWxFontOf(font));
    wxCoord width = 0, height = 0;
    dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", &width, &height);
    // The text has 52 letters, so width / 26 is twice the average; adding 1 before halving rounds
    // it. A width of 364 gives 14, then 15 / 2 = 7.
    const SIZE units = {static_cast<LONG>((width / 26 + 1) / 2), static_cast<LONG>(height)};
    cache[font] = units;
    return units;
}

void AfxMapDialogRect(HWND window, RECT* rect)
{
    if (rect == nullptr)
        return;
    AfxWindowRecord* record = AfxFindRecord(window);
    // An unknown window is measured with the null font, like one that has no font set.
    const SIZE units = AfxDialogBaseUnits(record != nullptr ? record->font : nullptr);
    // Multiplied before dividing to keep the fraction: with cx = 7, 3 units give 21 / 4 = 5, not
    // 3. Each edge is rounded by itself, so edges 1 and 3 become 1 and 5, a width of 4, while a
    // width of 2 alone would give 3.
    rect->left = rect->left * units.cx / 4;
    rect->right = rect->right * units.cx / 4;
    rect->top = rect->top * units.cy / 8;
    rect->bottom = rect->bottom * units.cy / 8;
}
