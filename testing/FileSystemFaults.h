#pragma once
// File-system conditions that tests cannot otherwise bring about: a disk that fills up, and a user without the right
// to write everywhere that the tests' own user has when it is root (as in CI containers).

#include <cstdint>
#include <functional>
#include <string>

namespace VorneTest
{
// While it lives, a write that would make any file of the process larger than the limit fails, as on a full disk.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit(uint64_t bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    uint64_t m_OldSoftLimit;
    void* m_OldHandler;
};

// Runs the check as an unprivileged user: in a child process under the user "nobody" when the tests run as root,
// else in this process. The check's answer; false when it could not be run.
bool RunUnprivileged(const std::function<bool()>& check);

// Saves new contents over a file that is written in place (one with a second name) in a child process that dies
// part-way through writing them over it, as a crash would: the file is left cut short, with the copy of its old
// contents and the record of the unfinished save. The new contents must be larger than 16 KiB. True when the child
// died so.
bool LeaveUnfinishedSave(const std::u16string& path, const std::string& contents);
} // namespace VorneTest
