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

// When a save in place is killed.
enum class SaveKill
{
    kWhileWriting, // before its commit: the file untouched, no copy of it yet
    kBeforeCopyIn, // the copy of the old contents kept, the file untouched
    kDuringCopyIn, // part-way through writing the new contents over the file: the file cut short
    kAfterCopyIn,  // the file whole with the new contents, the copy and the record not yet removed
};

// Saves new contents over a file that is written in place (one with a second name) in a child process that dies at
// the moment asked for, as a crash would, leaving what a save in place leaves then (the copy of the old contents
// and the record of the unfinished save among it). The new contents must be larger than 16 KiB. True when the
// child died so.
bool LeaveUnfinishedSave(const std::u16string& path, const std::string& contents,
                         SaveKill when = SaveKill::kDuringCopyIn);
} // namespace VorneTest
