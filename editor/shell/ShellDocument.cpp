/*
 * Unpacks the two bar flags from one stored integer at construction and packs them again on
 * saving, with the remaining bits held in between.
 */
#include "editor/shell/ShellDocument.h"

IMPLEMENT_DYNCREATE(CShellDocument, CDocument)

namespace
{
constexpr const char16_t* kSettings = u"Settings";
constexpr const char16_t* kViewOptions = u"ViewOptions";
constexpr uint32_t kBarBits = VIEWOPTION_SHOW_TOOLBAR | VIEWOPTION_SHOW_PROPERTIES;
} // namespace

CShellDocument::CShellDocument()
{
    LoadSettings();
}

void CShellDocument::LoadSettings()
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return;
    // With no stored value every bit reads as set, so both bars start shown.
    const uint32_t options = app->GetProfileInt(kSettings, kViewOptions, static_cast<int>(0xFFFFFFFFu));
    m_ShowToolbar = (options & VIEWOPTION_SHOW_TOOLBAR) != 0;
    m_ShowProperties = (options & VIEWOPTION_SHOW_PROPERTIES) != 0;
    m_OtherViewOptions = options & ~kBarBits;
}

void CShellDocument::SaveSettings()
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return;
    // Starting from the held bits keeps options this class does not know from being erased.
    uint32_t options = m_OtherViewOptions;
    if (m_ShowToolbar)
        options |= VIEWOPTION_SHOW_TOOLBAR;
    if (m_ShowProperties)
        options |= VIEWOPTION_SHOW_PROPERTIES;
    app->WriteProfileInt(kSettings, kViewOptions, static_cast<int>(options));
}
