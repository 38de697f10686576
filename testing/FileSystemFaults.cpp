#include "FileSystemFaults.h"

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
}

ScopedFileSizeLimit::ScopedFileSizeLimit(uint64_t bytes) : m_OldSoftLimit(RLIM_INFINITY), m_OldHandler(nullptr)
{
    // Going past the limit also raises SIGXFSZ, which would end the process; ignored, the write fails instead.
    m_OldHandler = reinterpret_cast<void*>(std::signal(SIGXFSZ, SIG_IGN));
    rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0)
    {
        m_OldSoftLimit = limit.rlim_cur;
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
        const bool dropped = ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
        ::_exit(dropped && check() ? 0 : 1);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
} // namespace VorneTest
