/*
 * Turns code addresses of the running process into symbol names, source lines and module paths,
 * and captures the return addresses to ask about. SymInitialize opens a libdwfl session over the
 * process's own mappings. Symbol lookups try that session first and the dynamic linker second,
 * line lookups need the session, and module lookups use the dynamic linker alone. The Sym
 * functions share the session, the options and two answer caches under one lock, and ignore the
 * process handle. CaptureStackBackTrace touches none of that state and takes no lock.
 */
#include "dbghelp/DbgHelp.h"

#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <elfutils/libdwfl.h>
#include <execinfo.h>
#include <mutex>
#include <string>
#include <unistd.h>
#include <unordered_map>

namespace
{
// Guards the options, the session and both caches. The helpers in this namespace take no lock
// themselves, so a caller must hold it before using ModuleAt or the LookUp functions.
std::recursive_mutex g_Lock;
DWORD g_Options = 0;
// Null while no session is open. Line lookups then fail, and symbol lookups fall through to
// dladdr.
Dwfl* g_Dwfl = nullptr;

// Looking an address up walks the module's symbol and line tables; a program that reports from the same places again
// and again (assertions raised by data, under a fuzzer) would pay that for every report. Found answers are kept
// until SymCleanup.
struct SymbolAnswer
{
    std::string name;
    DWORD64 start;
};
struct LineAnswer
{
    std::string file;
    DWORD line;
    DWORD64 address;
};
// Keyed by the exact address, so two addresses within one function take two entries. Failed
// lookups are not stored and are tried afresh each time.
std::unordered_map<DWORD64, SymbolAnswer> g_Symbols;
std::unordered_map<DWORD64, LineAnswer> g_Lines;

// libdwfl reads the search path through this pointer's address; a null path selects its default
// search for separate debug files.
char* g_DebugInfoPath = nullptr;
const Dwfl_Callbacks g_Callbacks = {
    dwfl_linux_proc_find_elf,
    dwfl_standard_find_debuginfo,
    nullptr,
    &g_DebugInfoPath,
};

Dwfl_Module* ModuleAt(DWORD64 address)
{
    if (!g_Dwfl)
        return nullptr;
    return dwfl_addrmodule(g_Dwfl, static_cast<Dwarf_Addr>(address));
}

// Names that are not mangled C++ names, such as main, give a nonzero status and come back
// unchanged. The demangler allocates its result with malloc, hence the free once it has been
// copied.
std::string Demangle(const char* name)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string out = status == 0 && demangled ? demangled : name;
    std::free(demangled);
    return out;
}

// The capacity counts the terminator: "hello" into 4 bytes becomes "hel". A capacity of zero must
// return early, since capacity - 1 would wrap to a huge size.
void CopyTruncated(char* dest, size_t capacity, const std::string& text)
{
    if (capacity == 0)
        return;
    const size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    std::memcpy(dest, text.data(), n);
    dest[n] = '\0';
}

std::string WindowsShaped(std::string path)
{
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

bool LookUpSymbol(DWORD64 address, SymbolAnswer& answer)
{
    Dwfl_Module* module = ModuleAt(address);
    const char* name = nullptr;
    DWORD64 start = 0;
    if (module)
    {
        GElf_Sym sym;
        GElf_Off offset = 0;
        name = dwfl_module_addrinfo(module, static_cast<GElf_Addr>(address), &offset, &sym, nullptr, nullptr,
                                    nullptr);
        // The offset is the distance from the symbol's start: address 0x1010 with offset 0x10
        // gives 0x1000. If no name was found this value is either replaced below or dropped with
        // the failed lookup.
        start = address - offset;
    }
    if (!name)
    {
        Dl_info info;
        // dladdr can succeed knowing only the module and leave dli_sname null, so both conditions
        // are needed.
        if (dladdr(reinterpret_cast<void*>(address), &info) && info.dli_sname)
        {
            name = info.dli_sname;
            start = reinterpret_cast<DWORD64>(info.dli_saddr);
        }
    }
    if (!name)
        return false;
    answer.name = Demangle(name);
    answer.start = start;
    return true;
}

bool LookUpLine(DWORD64 address, LineAnswer& answer)
{
    Dwfl_Module* module = ModuleAt(address);
    if (!module)
        return false;
    Dwfl_Line* info = dwfl_module_getsrc(module, static_cast<Dwarf_Addr>(address));
    if (!info)
        return false;
    Dwarf_Addr lineAddress = 0;
    int lineNumber = 0;
    const char* file = dwfl_lineinfo(info, &lineAddress, &lineNumber, nullptr, nullptr, nullptr);
    if (!file)
        return false;
    // The file string belongs to libdwfl's session; the answer keeps its own copy, which stays
    // valid apart from it.
    answer.file = WindowsShaped(file);
    answer.line = static_cast<DWORD>(lineNumber);
    answer.address = lineAddress;
    return true;
}
} // namespace

DWORD SymGetOptions()
{
    std::lock_guard<std::recursive_mutex> lock(g_Lock);
    return g_Options;
}

DWORD SymSetOptions(DWORD options)
{
    std::lock_guard<std::recursive_mutex> lock(g_Lock);
    g_Options = options;
    return g_Options;
}

// A call while a session is open succeeds without reading the mappings again, so a library loaded
// since then is known only through dladdr until SymCleanup and a new SymInitialize.
BOOL SymInitialize(HANDLE, const char*, BOOL)
{
    std::lock_guard<std::recursive_mutex> lock(g_Lock);
    if (g_Dwfl)
        return TRUE;
    // Answers found through the dynamic linker alone give way to the symbol tables.
    g_Symbols.clear();
    g_Lines.clear();
    g_Dwfl = dwfl_begin(&g_Callbacks);
    if (!g_Dwfl)
        return FALSE;
    // The report must be ended before modules can be looked up. On failure the session is closed
    // and the pointer reset, so a later call can start over.
    if (dwfl_linux_proc_report(g_Dwfl, getpid()) != 0 || dwfl_report_end(g_Dwfl, nullptr, nullptr) != 0)
    {
        dwfl_end(g_Dwfl);
        g_Dwfl = nullptr;
        return FALSE;
    }
    return TRUE;
}

BOOL SymCleanup(HANDLE)
{
    std::lock_guard<std::recursive_mutex> lock(g_Lock);
    if (g_Dwfl)
        dwfl_end(g_Dwfl);
    // Resetting the pointer makes a second cleanup harmless and lets SymInitialize open a new
    // session.
    g_Dwfl = nullptr;
    g_Symbols.clear();
    g_Lines.clear();
    return TRUE;
}

// The caller sets MaxNameLen, the room in Name including the terminator, beforehand. When nothing
// is found the outputs are left as they were.
BOOL SymFromAddr(HANDLE, DWORD64 address, DWORD64* displacement, SYMBOL_INFO* symbol)
{
    std::lock_guard<std::recursive_mutex> lock(g_Lock);
    if (!symbol)
        return FALSE;
    auto known = g_Symbols.find(address);
    if (known == g_Symbols.end())
    {
        SymbolAnswer answer;
        if (!LookUpSymbol(address, answer))
            return FALSE;
        known = g_Symbols.emplace(address, std::move(answer)).first;
    }
    CopyTruncated(symbol->Name, symbol->MaxNameLen, known->second.name);
    // Measured on the copied text, so a shortened name reports its shortened length.
    symbol->NameLen = static_cast<ULONG>(std::strlen(symbol->Name));
    symbol->Address = known->second.start;
    if (displacement)
        *displacement = address - known->second.start;
    return TRUE;
}

BOOL SymGetLineFromAddr64(HANDLE, DWORD64 address, DWORD* displacement, IMAGEHLP_LINE64* line)
{
    std::lock_guard<std::recursive_mutex> lock(g_Lock);
    if (!line)
        return FALSE;
    auto known = g_Lines.find(address);
    if (known == g_Lines.end())
    {
        LineAnswer answer;
        if (!LookUpLine(address, answer))
            return FALSE;
        known = g_Lines.emplace(address, std::move(answer)).first;
    }
    CopyTruncated(line->FileName, sizeof(line->FileName), known->second.file);
    line->LineNumber = known->second.line;
    line->Address = known->second.address;
    // The distance from the start of the line table's entry, not from the start of the function.
    if (displacement)
        *displacement = static_cast<DWORD>(address - known->second.address);
    return TRUE;
}

BOOL SymGetModuleInfo64(HANDLE, DWORD64 address, IMAGEHLP_MODULE64* module)
{
    std::lock_guard<std::recursive_mutex> lock(g_Lock);
    if (!module)
        return FALSE;
    Dl_info info;
    if (!dladdr(reinterpret_cast<void*>(address), &info) || !info.dli_fname)
        return FALSE;
    std::string path = info.dli_fname;
    if (path.empty())
    {
        char self[MAX_PATH] = {};
        // readlink adds no terminator, so its count sets the string's length; a failure returns -1
        // and leaves the path empty.
        const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
        path = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
    }
    const std::string image = WindowsShaped(path);
    CopyTruncated(module->ImageName, sizeof(module->ImageName), image);
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // string.
    std::string base = image.substr(image.find_last_of('\\') + 1);
    // Cuts at the first dot: "libfoo.so.1" becomes "libfoo". A name without a dot stays whole.
    base = base.substr(0, base.find('.'));
    CopyTruncated(module->ModuleName, sizeof(module->ModuleName), base);
    module->BaseOfImage = reinterpret_cast<DWORD64>(info.dli_fbase);
    return TRUE;
}

// Must not be inlined: its return address has to be the one that leads back into the caller.
__attribute__((noinline)) USHORT CaptureStackBackTrace(ULONG framesToSkip, ULONG framesToCapture, void** backTrace,
                                                      ULONG* backTraceHash)
{
    constexpr int kMax = 512;
    void* frames[kMax];
    const int total = backtrace(frames, kMax);
    // Frames of this function (and of an interceptor in sanitized builds) come first: start at our caller.
    void* const caller = __builtin_return_address(0);
    // Used when the caller's address is not among the frames; it skips just this function's own.
    int first = 1;
    for (int i = 0; i < total; ++i)
        if (frames[i] == caller)
        {
            first = i;
            break;
        }
    // Skipping counts from the caller: 0 makes the caller's frame the first entry, 1 starts at the
    // function that called it.
    first += static_cast<int>(framesToSkip);
    USHORT count = 0;
    ULONG hash = 0;
    for (int i = first; i < total && count < framesToCapture; ++i)
    {
        // A return address points after the call; step back into the calling instruction for symbol lookup.
        backTrace[count++] = static_cast<char*>(frames[i]) - 1;
        // Sums the unadjusted addresses of just the frames stored, so the same frames in another
        // order give the same hash.
        hash += static_cast<ULONG>(reinterpret_cast<uintptr_t>(frames[i]));
    }
    if (backTraceHash)
        *backTraceHash = hash;
    return count;
}
