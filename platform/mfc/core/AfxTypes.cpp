/*
 * Holds the longer methods of the rectangle and string classes, together with free functions that
 * work on plain UTF-16 text. Case-insensitive work goes through one pair of ASCII folding
 * functions, so comparison, prefix tests and case changes agree on what a letter is. Start
 * positions and counts are clamped before they reach std::u16string, and a failed search comes
 * back as -1 instead of npos.
 */
#include "mfc/core/AfxTypes.h"

#include "mfc/window/AfxResources.h"

#include <algorithm>

void CRect::NormalizeRect()
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}

bool CRect::IntersectRect(const RECT& a, const RECT& b)
{
    // Each edge reads the same edge of both inputs, so a or b may be this rectangle itself.
    // Rectangles that merely touch, such as 0..10 and 10..20, give left 10 and right 10, which
    // counts as empty and is reset to zeros.
    left = std::max(a.left, b.left);
    top = std::max(a.top, b.top);
    right = std::min(a.right, b.right);
    bottom = std::min(a.bottom, b.bottom);
    if (IsRectEmpty())
    {
        SetRectEmpty();
        return false;
    }
    return true;
}

bool CRect::UnionRect(const RECT& a, const RECT& b)
{
    const CRect first(a), second(b);
    // An empty input is skipped so its stray coordinates cannot stretch the result. With both
    // empty, b is copied as it stands, not zeroed, and the answer is false.
    if (first.IsRectEmpty())
        *this = second;
    else if (second.IsRectEmpty())
        *this = first;
    else
        SetRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom));
    return !IsRectEmpty();
}

namespace
{
char16_t Lower(char16_t c)
{
    // Letters outside A to Z pass through unchanged, so accented and non-Latin text is compared
    // exactly.
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

char16_t Upper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}
} // namespace

CString CString::Right(int n) const
{
    if (n <= 0)
        return CString();
    const size_t count = std::min(static_cast<size_t>(n), m_Text.size());
    return m_Text.substr(m_Text.size() - count);
}

CString CString::Mid(int first, int count) const
{
    first = std::max(first, 0);
    // A start past the end has to stop here, since substr throws for one beyond the length.
    if (static_cast<size_t>(first) >= m_Text.size())
        return CString();
    return count < 0 ? m_Text.substr(static_cast<size_t>(first))
                     : m_Text.substr(static_cast<size_t>(first), static_cast<size_t>(count));
}

int CString::Find(char16_t c, int start) const
{
    const size_t found = m_Text.find(c, static_cast<size_t>(std::max(start, 0)));
    return found == std::u16string::npos ? -1 : static_cast<int>(found);
}

int CString::Find(const char16_t* text, int start) const
{
    const size_t found = m_Text.find(text != nullptr ? text : u"", static_cast<size_t>(std::max(start, 0)));
    return found == std::u16string::npos ? -1 : static_cast<int>(found);
}

int CString::ReverseFind(char16_t c) const
{
    const size_t found = m_Text.rfind(c);
    return found == std::u16string::npos ? -1 : static_cast<int>(found);
}

int AfxCompareNoCase(const std::u16string& a, const std::u16string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return Lower(a[i]) < Lower(b[i]) ? -1 : 1;
    // Reached when the shorter text matches the beginning of the longer; the shorter then sorts
    // first, so "ab" comes before "ABC".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool AfxStartsWithNoCase(const std::u16string& text, const std::u16string& prefix)
{
    return text.size() >= prefix.size() && AfxCompareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

std::u16string AfxWithoutMnemonics(const std::u16string& text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Skipping the mark and copying what follows turns "&File" into "File" and "A && B" into
        // "A & B"; a lone '&' at the very end is kept.
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

LRESULT AfxCopyText(const std::u16string& text, WPARAM bufferChars, LPARAM buffer)
{
    LPTSTR target = reinterpret_cast<LPTSTR>(buffer);
    if (target == nullptr || bufferChars == 0)
        return 0;
    // bufferChars counts the terminator too: with room for 4, "Hello" is stored as "Hel" plus a
    // zero, and 3 is returned. A size of 0 has to leave earlier, because 0 - 1 would wrap to a
    // huge unsigned limit.
    const size_t count = std::min<size_t>(text.size(), bufferChars - 1);
    std::copy_n(text.begin(), count, target);
    target[count] = 0;
    return static_cast<LRESULT>(count);
}

int CString::CompareNoCase(const char16_t* text) const
{
    return AfxCompareNoCase(m_Text, text != nullptr ? text : u"");
}

void CString::MakeUpper()
{
    for (char16_t& c : m_Text)
        c = Upper(c);
}

void CString::MakeLower()
{
    for (char16_t& c : m_Text)
        c = Lower(c);
}

CString& CString::TrimLeft()
{
    size_t i = 0;
    while (i < m_Text.size() && (m_Text[i] == u' ' || m_Text[i] == u'\t' || m_Text[i] == u'\r' || m_Text[i] == u'\n'))
        ++i;
    m_Text.erase(0, i);
    return *this;
}

CString& CString::TrimRight()
{
    while (!m_Text.empty() && (m_Text.back() == u' ' || m_Text.back() == u'\t' || m_Text.back() == u'\r' ||
                               m_Text.back() == u'\n'))
        m_Text.pop_back();
    return *this;
}

int CString::Replace(char16_t from, char16_t to)
{
    int count = 0;
    for (char16_t& c : m_Text)
        if (c == from)
        {
            c = to;
            ++count;
        }
    return count;
}

bool CString::LoadString(UINT id)
{
    return AfxLoadString(id, m_Text);
}
