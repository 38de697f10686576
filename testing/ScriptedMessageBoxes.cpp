/*
 * Answers message boxes from a script that the test sets up beforehand. Expect adds to a list of
 * expectations, Show takes the matching one out and records the box, and Boxes and Unmet report
 * what was shown and what is still waiting. Both lists belong to one instance shared by the whole
 * process, guarded by a mutex, and they last until Reset.
 */
#include "ScriptedMessageBoxes.h"

#include "win32/Win32CodePage.h"

#include <gtest/gtest.h>

namespace VorneTest
{
ScriptedMessageBoxes& ScriptedMessageBoxes::Instance()
{
    static ScriptedMessageBoxes instance;
    return instance;
}

void ScriptedMessageBoxes::Expect(std::u16string caption, std::u16string textFragment, int answer,
                                  std::optional<UINT> flags)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Expected.push_back({std::move(caption), std::move(textFragment), answer, flags});
}

std::vector<RecordedBox> ScriptedMessageBoxes::Boxes() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Boxes;
}

std::vector<std::string> ScriptedMessageBoxes::Unmet() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    std::vector<std::string> out;
    for (const Expectation& e : m_Expected)
        out.push_back("[" + ToUtf8(e.caption) + "] containing \"" + ToUtf8(e.fragment) + "\"");
    return out;
}

void ScriptedMessageBoxes::Reset()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Expected.clear();
    m_Boxes.clear();
}

int ScriptedMessageBoxes::Show(const std::u16string& text, const std::u16string& caption, UINT flags)
{
    RecordedBox box{caption, text, flags, GetDefaultMessageBoxAnswer(flags), false};
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // The earliest added match wins and is used up: two equal expectations answer two boxes,
        // and a third such box is unexpected. An expectation that does not match is passed over,
        // so boxes may come in another order.
        for (auto it = m_Expected.begin(); it != m_Expected.end(); ++it)
        {
            // An empty fragment matches whatever the text, and an expectation without flags
            // accepts whichever the box has.
            if (it->caption == caption && text.find(it->fragment) != std::u16string::npos &&
                (!it->flags || *it->flags == flags))
            {
                box.answer = it->answer;
                box.expected = true;
                m_Expected.erase(it);
                break;
            }
        }
        if (!box.expected && caption == kAssertionCaption)
            box.answer = IDIGNORE;
        m_Boxes.push_back(box);
    }
    // Reported after the lock is released, as the mutex is not recursive: a listener for failures
    // that called Boxes would otherwise block.
    if (!box.expected)
        ADD_FAILURE() << "Unexpected message box [" << ToUtf8(caption) << "]:\n" << ToUtf8(text);
    return box.answer;
}

void ExpectAssertion(std::u16string fragment, int answer)
{
    ScriptedMessageBoxes::Instance().Expect(kAssertionCaption, std::move(fragment), answer);
}

void ExpectBox(std::u16string caption, std::u16string fragment, int answer, std::optional<UINT> flags)
{
    ScriptedMessageBoxes::Instance().Expect(std::move(caption), std::move(fragment), answer, flags);
}

std::vector<RecordedBox> Boxes()
{
    return ScriptedMessageBoxes::Instance().Boxes();
}

size_t CountBoxes(const std::u16string& caption)
{
    size_t n = 0;
    // Counts expected and unexpected boxes alike, since the last Reset.
    for (const RecordedBox& b : Boxes())
        n += b.caption == caption ? 1 : 0;
    return n;
}

std::string ToUtf8(const std::u16string& text)
{
    return Win32Utf16ToUtf8(text);
}
} // namespace VorneTest
