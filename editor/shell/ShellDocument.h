#pragma once
// The document the shell runs with until the editor's own document (game database, archives, level, history) is in
// the tree; that document then takes this one's place under the same name, CMedDoc. It carries only what the
// shell reads of the document: the two bar flags of the "ViewOptions" setting, the read-only flag, and the
// settings written when the frame closes.

#include "mfc/Mfc.h"

#include <cstdint>

class CShellDocument : public CDocument
{
    DECLARE_DYNCREATE(CShellDocument)
public:
    CShellDocument();

    // "ViewOptions" in section "Settings"; the bars' bits are kept, every other bit passes through unchanged.
    void LoadSettings();
    void SaveSettings();

    bool m_ShowToolbar = true;
    bool m_ShowProperties = true;
    bool m_IsReadOnly = false;

private:
    uint32_t m_OtherViewOptions = 0;
};

using CMedDoc = CShellDocument;

// Bits of "ViewOptions".
inline constexpr uint32_t VIEWOPTION_SHOW_TOOLBAR = 0x2000000;
inline constexpr uint32_t VIEWOPTION_SHOW_PROPERTIES = 0x4000000;
