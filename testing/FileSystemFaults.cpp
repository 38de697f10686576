/*
 * Brings about file-system failures by changing the limits, the user or the life of a process. The
 * size limit acts on the calling process, and its destructor puts it back. Dropping root and dying
 * in the middle of a save cannot be undone, so those happen in a forked child, and the parent
 * learns the outcome only from the status it waits for.
 */
#include "FileSystemFaults.h"

#include "win32/Win32File.h"
#include "win32/Win32FileSave.h"

#include <csignal>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace VorneTest
{
namespace
{
constexpr uid_t kNobody = 65534;
constexpr rlim_t kUnfinishedSaveLimit = 16 * 1024;
} // namespace

ScopedFileSizeLimit::ScopedFileSizeLimit(uint64_t bytes) : m_OldSoftLimit(RLIM_INFINITY), m_OldHandler(nullptr)
{
    // Going past the limit also raises SIGXFSZ, which would end the process; ignored, the write fails instead.
    m_OldHandler = reinterpret_cast<void*>(std::signal(SIGXFSZ, SIG_IGN));
    rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0)
    {
        m_OldSoftLimit = limit.rlim_cur;
        // Only the soft limit moves: with the hard one left alone, the destructor may raise it
        // again without privileges.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
}

ScopedFileSizeLimit::~ScopedFileSizeLimit()
{
    rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0)
    {
        limit.rlim_cur = m_OldSoftLimit;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restored after the limit, so that no write meets the lowered limit with the old handler in
    // place.
    std::signal(SIGXFSZ, reinterpret_cast<void (*)(int)>(m_OldHandler));
}

bool RunUnprivileged(const std::function<bool()>& check)
{
    if (::geteuid() != 0)
        return check();
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        // The groups go first, since after setuid the process no longer has the right to change
        // them.
        const bool dropped = ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
        ::_exit(dropped && check() ? 0 : 1);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool LeaveUnfinishedSave(const std::u16string& path, const std::string& contents, SaveKill when)
{
    // The stage hook below captures nothing and reads the moment from here; the child inherits the
    // value through the fork.
    static SaveKill s_When;
    s_When = when;
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        // SIGXFSZ dumps core by default; a limit of 0 keeps the dying child from leaving a core
        // file.
        const rlimit noCore = {0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        Win32FileSave save;
        DWORD written = 0;
        // Contents of exactly 16384 bytes are refused too, as they would not go past the limit.
        if (contents.size() <= kUnfinishedSaveLimit || !save.Begin(path.c_str(), 0, 0) ||
            !WriteFile(save.GetHandle(), contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr))
            ::_exit(1);
        if (when == SaveKill::kWhileWriting)
            ::raise(SIGKILL);
        Win32SetTestSaveStageHook(
            [](Win32SaveStage stage)
            {
                if ((stage == Win32SaveStage::kCopyKept && s_When == SaveKill::kBeforeCopyIn) ||
                    (stage == Win32SaveStage::kCopiedIn && s_When == SaveKill::kAfterCopyIn))
                    ::raise(SIGKILL);
            });
        if (when == SaveKill::kDuringCopyIn)
        {
            // Growing any file past the limit now ends the child; the copy and the record are far smaller.
            std::signal(SIGXFSZ, SIG_DFL);
            // Lowered only after WriteFile took the whole contents, so that the limit bears on the
            // commit alone.
            const rlimit fileSize = {kUnfinishedSaveLimit, kUnfinishedSaveLimit};
            ::setrlimit(RLIMIT_FSIZE, &fileSize);
        }
        // A commit that returns means the child outlived its moment; the normal exit makes the
        // parent answer false.
        save.Commit();
        ::_exit(2);
    }
    int status = 0;
    const int expected = when == SaveKill::kDuringCopyIn ? SIGXFSZ : SIGKILL;
    return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == expected;
}
} // namespace VorneTest
