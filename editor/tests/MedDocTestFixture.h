#pragma once
// The document as the editor builds it at start-up: the sample data set beside a program file of that folder, an
// application object whose profile settings live in an INI file under a fresh configuration folder, and the
// document constructed there.

#include "MedTestDatabase.h"

#include "editor/document/CMedDoc.h"
#include "mfc/app/CWinApp.h"
#include "win32/Win32Folders.h"

#include "ScriptedMessageBoxes.h"
#include "StringText.h"
#include "Win32TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace MedTest
{
using VorneTest::Text;

// A V_String holding the text as it stands (assigned, not formatted: a path may hold '%').
inline V_String PathText(const std::u16string& text)
{
    V_String path;
    path = text.c_str();
    return path;
}

// The terrain's two layers.
inline constexpr uint32_t kTop = V_TERRAIN_LAYER_TOP;
inline constexpr uint32_t kBottom = V_TERRAIN_LAYER_BOTTOM;

inline constexpr const char16_t* kRegistryKey = u"Vorne Entertainment\\Ashen Crown";
inline constexpr const char16_t* kApplicationName = u"ZYNEditor";

class DocumentFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const char* previous = std::getenv("XDG_CONFIG_HOME"))
            m_PreviousConfigHome = previous;
        setenv("XDG_CONFIG_HOME", m_ConfigHome.Native().c_str(), 1);
        m_Data = std::make_unique<SampleDataFolder>();
        ASSERT_TRUE(m_Data->IsWritten());
        m_App = std::make_unique<CWinApp>(kApplicationName);
        m_App->SetRegistryKey(kRegistryKey);
        Win32SetTestModuleFileName(m_Data->Folder().Path(u"ZYNEditor").c_str());
    }

    void TearDown() override
    {
        m_Doc.reset();
        Win32SetTestModuleFileName(nullptr);
        m_App.reset();
        m_Data.reset();
        V_PathName::RefreshStartFolder();
        if (m_PreviousConfigHome)
            setenv("XDG_CONFIG_HOME", m_PreviousConfigHome->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    // The one document, constructed on first use; the framework must not delete it when it closes.
    CMedDoc& Doc()
    {
        if (!m_Doc)
        {
            m_Doc = std::make_unique<CMedDoc>();
            m_Doc->m_bAutoDelete = FALSE;
        }
        return *m_Doc;
    }

    // The INI file that stands for the application's registry key.
    std::string ProfileFile() const
    {
        return m_ConfigHome.Native() + "/Vorne Entertainment/Ashen Crown/ZYNEditor.ini";
    }

    const Win32TestFolder& DataFolder() const { return m_Data->Folder(); }

    Win32TestFolder m_ConfigHome;
    std::optional<std::string> m_PreviousConfigHome;
    std::unique_ptr<SampleDataFolder> m_Data;
    std::unique_ptr<CWinApp> m_App;
    std::unique_ptr<CMedDoc> m_Doc;
};
} // namespace MedTest
