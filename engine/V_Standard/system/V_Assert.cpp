/*
 * Shows a failed assertion to the user and tells the caller whether to stop. Both Raise forms end
 * in ShowAssertionBox, which gathers expression, place and stack into one text, offers it to the
 * clipboard and then asks through a message box. The answer is 1 to break, given only with a
 * debugger attached, or 0 to carry on; Abort ends the process instead. EnterReport and LeaveReport
 * bracket the work, so a second report raised meanwhile shows no box.
 */
#include "V_Standard/system/V_Assert.h"

#include "V_Standard/system/V_Fatal.h"
#include "V_Standard/system/V_StackTrace.h"
#include "win32/Win32.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr uint32_t kClipboardBytes = 2048;
constexpr UINT kAssertionBoxFlags = MB_ABORTRETRYIGNORE | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND;

const char16_t* const kBoxNotice =
    u"\nThe Clipboard now contains the information above...\n\nPress ABORT to exit the program immediately.\n"
    u"Press RETRY to break if under debugger and abort otherwise.\n"
    u"Press IGNORE to ignore the assertion and continue program execution.\n";

// A report that cannot be shown (nested, or Retry with no debugger to stop in) is logged instead of ending the
// process: losing the user's level over a report nobody can act on is worse than going on.
void LogUnshownReport(const char* why, const V_String& expression)
{
    std::fprintf(stderr, "Vorne Assertion (%s): %s\n", why,
                 Win32Utf16ToUtf8(expression.GetBuffer() ? expression.GetBuffer() : u"").c_str());
}
} // namespace

int32_t V_Assert::Raise(const V_String& expression, const char16_t* sourceFile, int32_t line, const V_String& message)
{
    V_Fatal::RunExitChain();
    const V_String lineText(line);
    V_String file;
    file = sourceFile;
    return ShowAssertionBox(lineText, file, expression, message);
}

int32_t V_Assert::Raise(const char16_t* expression, const char16_t* sourceFile, int32_t line, const char16_t* message)
{
    // Assigned, not formatted: an expression may hold '%'.
    V_String expressionText;
    expressionText = expression;
    V_String messageText;
    messageText = message;
    return Raise(expressionText, sourceFile, line, messageText);
}

int16_t V_Assert::ShowAssertionBox(const V_String& lineText, const V_String& sourceFile, const V_String& expression,
                                   const V_String& message)
{
    int16_t result = 1;
    // The box runs a message loop, so code called from it can assert again. EnterReport has been
    // called for this report too, hence the LeaveReport before the early return.
    if (V_Fatal::EnterReport() >= 1)
    {
        if (V_Debug::IsDebuggerAttached())
            DebugBreak();
        else
            LogUnshownReport("raised while another report was shown", expression);
        V_Fatal::LeaveReport();
        return V_Debug::IsDebuggerAttached() ? 1 : 0;
    }

    V_String stack;
    V_StackTrace::GetStackTrace(stack, 6, false);

    V_String report;
    if (!message.IsEmpty())
        report.Format(u"%s\n\nExpression Failed:  ( %s )\n%s [ line %s ]\n\n", message.GetBuffer(),
                      expression.GetBuffer(), sourceFile.GetBuffer(), lineText.GetBuffer());
    else
        report.Format(u"Expression Failed:  ( %s )\n%s [ line %s ]\n\n", expression.GetBuffer(),
                      sourceFile.GetBuffer(), lineText.GetBuffer());
    report.Append(stack);

    // Done before the box opens, since its notice says the text is already there; the notice
    // itself is added to boxText only and stays off the clipboard.
    CopyToClipboard(report);

    V_String boxText(report);
    boxText.AppendWide(kBoxNotice);

    const int answer = MessageBoxW(nullptr, boxText.GetBuffer(), u"Vorne Assertion", kAssertionBoxFlags);
    result = static_cast<int16_t>(HandleBoxResult(answer));
    if (answer == IDRETRY && result == 0)
        LogUnshownReport("Retry with no debugger attached", expression);
    V_Fatal::LeaveReport();
    return result;
}

void V_Assert::CopyToClipboard(const V_String& text)
{
    if (!OpenClipboard(nullptr))
        return;
    V_String copy(text);
    char buffer[kClipboardBytes];
    // A longer report is cut to 2047 bytes and still ends in a zero.
    std::snprintf(buffer, sizeof(buffer), "%s\r\n\r\n", copy.GetNarrow());
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kClipboardBytes);
    if (block)
    {
        std::memcpy(GlobalLock(block), buffer, kClipboardBytes);
        GlobalUnlock(block);
        EmptyClipboard();
        // On success the system owns the block, so it is freed here only on failure.
        if (!SetClipboardData(CF_TEXT, block))
            GlobalFree(block);
    }
    // Reached with or without a block: while the clipboard is held open here, no other program can
    // open it.
    CloseClipboard();
}

int32_t V_Assert::HandleBoxResult(int answer)
{
    switch (answer)
    {
    case IDABORT:
        // Does not return, so no break is needed and the LeaveReport after the box is not reached.
        std::exit(3);
    case IDRETRY:
        return V_Debug::IsDebuggerAttached() ? 1 : 0;
    case IDIGNORE:
        return 0;
    default:
        // MessageBoxW returns 0 when it cannot show the box; that is answered as Retry is, but
        // without the log line.
        return V_Debug::IsDebuggerAttached() ? 1 : 0;
    }
}
