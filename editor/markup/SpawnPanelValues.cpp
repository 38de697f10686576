/*
 * Turns numbers into panel text and typed text back into numbers. Two words stand for extreme
 * values, and each is matched exactly before the text is parsed as a number.
 */
#include "editor/markup/SpawnPanelValues.h"

#include "V_Standard/text/V_WideChar.h"

#include <cfloat>
#include <string>

namespace SpawnPanelValues
{
V_String FormatDecimal(double value)
{
    V_String text;
    text.Format(u"%.5f", value);
    std::u16string digits(text.GetBuffer());
    // Without a point the trailing zeros would count, so such text stays whole; 0.000001 prints as
    // "0.00000" and ends as "0.0".
    if (digits.find(u'.') != std::u16string::npos)
    {
        while (!digits.empty() && digits.back() == u'0')
            digits.pop_back();
        if (!digits.empty() && digits.back() == u'.')
            digits.push_back(u'0');
    }
    text = digits.c_str();
    return text;
}

uint32_t ParseUnsigned(const V_String& text)
{
    return V_wcstoul(text.GetBuffer(), nullptr, 10);
}

double ParseReal(const V_String& text)
{
    return V_wcstod(text.GetBuffer(), nullptr);
}

uint32_t ParseCharges(const V_String& text)
{
    if (text == V_String(u"Infinite"))
        return 0xFFFFFFFFu;
    return ParseUnsigned(text);
}

uint32_t ParseScalePercent(const V_String& text)
{
    const uint32_t percent = ParseUnsigned(text);
    return percent > kMaxScalePercent ? kMaxScalePercent : percent;
}

float ParseExperience(const V_String& text)
{
    if (text == V_String(u"Default"))
        return FLT_MAX;
    return static_cast<float>(ParseReal(text));
}

V_String FormatExperience(float experience)
{
    // The exact comparison works because ParseExperience returns this same constant.
    return experience == FLT_MAX ? V_String(u"Default") : FormatDecimal(experience);
}

uint32_t ScaleToPercent(float scale)
{
    // The cast truncates, so the added half rounds: 0.666 gives 67.1, then 67.
    return static_cast<uint32_t>(scale * 100.0f + 0.5f);
}
} // namespace SpawnPanelValues
