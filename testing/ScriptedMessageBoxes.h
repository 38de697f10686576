#pragma once
// Message boxes in tests: every box is recorded; a test says which boxes it expects and what to answer, and a box
// nobody expected fails the running test (it is answered with Ignore for an assertion, else its default button).

#include "win32/Win32MessageBox.h"
#include "win32/Win32MessageBoxHandler.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace VorneTest
{
struct RecordedBox
{
    std::u16string caption;
    std::u16string text;
    UINT flags = 0;
    int answer = 0;
    bool expected = false;
};

class ScriptedMessageBoxes
{
public:
    static ScriptedMessageBoxes& Instance();

    // The next box whose caption equals caption and whose text contains textFragment gets answer.
    void Expect(std::u16string caption, std::u16string textFragment, int answer, std::optional<UINT> flags = {});
    std::vector<RecordedBox> Boxes() const;
    // Expectations not yet met, as readable text; empty when all were met.
    std::vector<std::string> Unmet() const;
    void Reset();

    int Show(const std::u16string& text, const std::u16string& caption, UINT flags);

private:
    struct Expectation
    {
        std::u16string caption;
        std::u16string fragment;
        int answer;
        std::optional<UINT> flags;
    };
    mutable std::mutex m_Lock;
    std::vector<Expectation> m_Expected;
    std::vector<RecordedBox> m_Boxes;
};

inline const char16_t* const kAssertionCaption = u"Vorne Assertion";
inline const char16_t* const kFatalCaption = u"Vorne Fatal";

// Shorthands: an assertion box whose text contains fragment, answered Ignore unless said otherwise.
void ExpectAssertion(std::u16string fragment, int answer = IDIGNORE);
void ExpectBox(std::u16string caption, std::u16string fragment, int answer, std::optional<UINT> flags = {});
std::vector<RecordedBox> Boxes();
size_t CountBoxes(const std::u16string& caption);
std::string ToUtf8(const std::u16string& text);
} // namespace VorneTest
