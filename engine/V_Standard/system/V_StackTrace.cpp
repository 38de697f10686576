/*
 * Turns the calling thread's stack into text through DbgHelp. GetStackTrace captures the return
 * addresses, has FormatFrame render each one and joins the results, starting over whenever a frame
 * of the assertion code turns up. OutputStackTrace asks for the long form, cuts this module's own
 * frames off the front and hands the rest to V_Debug. The symbol engine is started by the first
 * trace that needs it and stays up, with one flag recording that.
 */
#include "V_Standard/system/V_StackTrace.h"

#include "V_Standard/system/V_Debug.h"
#include "V_Standard/system/V_Fatal.h"
#include "dbghelp/DbgHelp.h"

namespace
{
// Depth of the walk, kept apart from the caller's maxFrames because frames dropped as assertion
// code do not count towards that limit.
constexpr uint32_t kMaxWalkedFrames = 512;
bool s_SymbolEngineReady = false;
} // namespace

void V_StackTrace::GetStackTrace(V_String& output, uint32_t maxFrames, bool compact)
{
    output.Clear();
    if (maxFrames == 0)
        return;
    HANDLE process = GetCurrentProcess();
    if (!s_SymbolEngineReady)
    {
        // Set before SymInitialize, which loads the modules present in the process (its TRUE
        // argument): line loading has to be on for the file and line lookups in FormatFrame.
        SymSetOptions(SymGetOptions() | SYMOPT_LOAD_LINES | SYMOPT_FAIL_CRITICAL_ERRORS);
        if (!SymInitialize(process, nullptr, TRUE))
        {
            V_Fatal::RunExitChainAndExit(u"Unable to get stacktraces -- symbol engine initialization failed.\r\n",
                                         u"V_StackTrace::GetStackTrace", u"V_StackTrace", 105);
            return;
        }
        s_SymbolEngineReady = true;
    }

    void* frames[kMaxWalkedFrames];
    // Skips no frames, so this function's own frame is captured too; OutputStackTrace allows for
    // that.
    const USHORT count = CaptureStackBackTrace(0, kMaxWalkedFrames, frames, nullptr);
    // The assertion module as line information and symbols spell it (a bare "V_Assert" would also match callers
    // whose names merely begin with it).
    const V_String assertFile(u"V_Assert.cpp");
    const V_String assertClass(u"V_Assert::");
    uint32_t given = 0;
    V_String frame;
    for (USHORT i = 0; i < count && given < maxFrames; ++i)
    {
        if (!frames[i])
            continue;
        FormatFrame(process, reinterpret_cast<uint64_t>(frames[i]), frame, compact);
        // The compact form prints no file name, so there only the class spelling can match; the
        // long form can match either.
        if (frame.FindStringFromLeft(assertFile, 0, false) != V_STRING_NOT_FOUND ||
            frame.FindStringFromLeft(assertClass, 0, false) != V_STRING_NOT_FOUND)
        {
            // Everything so far belongs to the assertion machinery: start at the function that failed.
            output.Clear();
            given = 0;
            continue;
        }
        output.Append(frame);
        ++given;
    }
}

void V_StackTrace::FormatFrame(HANDLE process, uint64_t address, V_String& output, bool compact)
{
    output.Clear();
    if (address == 0)
        return;
    // SYMBOL_INFO ends in the start of its name array, so the name's 260 characters follow it in
    // the same buffer. SizeOfStruct below is the structure alone, without that room.
    alignas(SYMBOL_INFO) char storage[sizeof(SYMBOL_INFO) + 260] = {};
    auto* symbol = reinterpret_cast<SYMBOL_INFO*>(storage);
    symbol->SizeOfStruct = sizeof(SYMBOL_INFO);
    symbol->MaxNameLen = 260;
    DWORD64 displacement = 0;
    V_String piece;
    if (SymFromAddr(process, address, &displacement, symbol))
    {
        IMAGEHLP_LINE64 line = {};
        line.SizeOfStruct = sizeof(line);
        DWORD lineDisplacement = 0;
        const bool hasLine = SymGetLineFromAddr64(process, address, &lineDisplacement, &line) != FALSE;
        if (!compact)
        {
            piece.Format(u"%hs ( + %d bytes )", symbol->Name, static_cast<int>(displacement));
            output.Append(piece);
            if (hasLine)
            {
                if (lineDisplacement == 0)
                    piece.Format(u"\r\n\t\t%hs [ line %d ]", line.FileName, static_cast<int>(line.LineNumber));
                else
                    piece.Format(u"\r\n\t\t%hs [ line %d + %d bytes ]", line.FileName,
                                 static_cast<int>(line.LineNumber), static_cast<int>(lineDisplacement));
                output.Append(piece);
            }
        }
        else
        {
            if (hasLine)
                piece.Format(u"%hs ( line %d + %d bytes )", symbol->Name, static_cast<int>(line.LineNumber),
                             static_cast<int>(lineDisplacement));
            else
                piece.Format(u"%hs ( + %d bytes )", symbol->Name, static_cast<int>(displacement));
            output.Append(piece);
        }
    }
    else
        output.AppendWide(u"<unknown function symbol>");

    if (!compact)
    {
        // Eight hex digits are a minimum: an address such as 0x7FF612340000 prints all twelve.
        piece.Format(u"\r\n\t\t[ 0x%08llX : ", static_cast<unsigned long long>(address));
        output.Append(piece);
        IMAGEHLP_MODULE64 module = {};
        module.SizeOfStruct = sizeof(module);
        if (SymGetModuleInfo64(process, address, &module))
        {
            const char* image = module.ImageName;
            // Leaves image after the last backslash: C:\Game\Engine.dll prints as Engine.dll, and
            // a name without one prints whole.
            for (const char* p = module.ImageName; *p; ++p)
                if (*p == '\\')
                    image = p + 1;
            piece.Format(u"%hs ]", image);
            output.Append(piece);
        }
        else
            output.AppendWide(u"<unknown module> ]");
    }
    output.AppendWide(u"\r\n");
}

void V_StackTrace::OutputStackTrace(uint32_t frameCount)
{
    V_String stack;
    // Two frames more than asked, for GetStackTrace and this function, which the passes below
    // remove: frameCount 5 requests 7.
    GetStackTrace(stack, frameCount + 2, false);
    if (stack.IsEmpty())
        return;
    const V_String self(u"V_StackTrace::");
    for (int pass = 0; pass < 2; ++pass)
    {
        const uint32_t at = stack.FindStringFromLeft(self, 0, true);
        // After an assertion the restart in GetStackTrace has already dropped these frames, so
        // finding none is normal.
        if (at == V_STRING_NOT_FOUND)
            break;
        // Drop this module's own long-form frame: its three lines.
        uint32_t next = at;
        for (int lines = 0; lines < 3 && next != V_STRING_NOT_FOUND; ++lines)
        {
            next = stack.FindFromLeft(u'\n', next);
            if (next != V_STRING_NOT_FOUND)
                ++next;
        }
        if (next == V_STRING_NOT_FOUND || next >= stack.GetSize())
        {
            stack.Clear();
            break;
        }
        stack.KeepRange(next, stack.GetSize() - 1);
    }
    V_Debug::OutputString(stack.GetBuffer());
}
