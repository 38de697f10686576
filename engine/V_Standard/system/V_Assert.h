#pragma once
// Assertions: a failed precondition runs the fatal exit chain and shows the "Vorne Assertion" box with the message,
// the expression, the file and line and the stack; warnings that are not errors travel the same way with the warning
// text in the place of the expression. Assertions stay compiled in every build.

#include "V_Standard/system/V_Debug.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>

class V_Assert
{
public:
    // Returns 1 when the caller should break into the debugger, 0 to go on.
    static int32_t Raise(const V_String& expression, const char16_t* sourceFile, int32_t line,
                         const V_String& message);
    static int32_t Raise(const char16_t* expression, const char16_t* sourceFile, int32_t line,
                         const char16_t* message);
    // Raise, then break into the debugger when the report asks for it: a call site's whole assertion.
    static void RaiseAndBreak(const char16_t* expression, const char16_t* sourceFile, int32_t line,
                              const char16_t* message)
    {
        if (Raise(expression, sourceFile, line, message))
            V_Debug::Break(expression);
    }
    static int16_t ShowAssertionBox(const V_String& lineText, const V_String& sourceFile, const V_String& expression,
                                    const V_String& message);
    static void CopyToClipboard(const V_String& text);
    static int32_t HandleBoxResult(int answer);
};

#define V_ASSERT_MSG(expression, message)                                                                              \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(expression))                                                                                             \
            V_Assert::RaiseAndBreak(u"" #expression, u"" __FILE__, __LINE__, (message));                               \
    } while (0)

#define V_ASSERT(expression) V_ASSERT_MSG(expression, u"")

// A warning that is not an error: the text stands in the place of the expression, the message is empty.
#define V_WARNING(text)                                                                                                \
    do                                                                                                                 \
    {                                                                                                                  \
        V_Assert::RaiseAndBreak((text), u"" __FILE__, __LINE__, u"");                                                  \
    } while (0)
