#pragma once
// Saving a whole file so that a crash, a kill or a power cut at any moment leaves either its old contents or its new
// ones, with its links, hard links, mode and owner kept. The layer's own operation; Windows programs build the same
// from temporary files, FlushFileBuffers and ReplaceFileW.
//
// The new contents go to a hidden temporary file beside the file (beside a link's target). Commit syncs it and puts
// it in the file's place with ReplaceFileW (the file's mode and owner kept, the folder synced). Where replacing would
// split the file's hard links, or no file can be made in its folder, the new contents wait in a temporary file beside
// it or in the recovery folder, and Commit copies them over the file in place, only once they are complete and
// synced, and only after a synced copy of the old contents and a record naming the file, that copy and the temporary
// files exist. A save that ends half-way leaves the copy and the record, and Win32TakeUnfinishedSaves reports them at
// the next start when the file may be damaged, and removes the temporary files either way.
//
// Temporary files are named ".~xxxxxxxx.tmp" (eight hex digits) and hold a lock while in use; making one first
// removes the unlocked ones in its folder, which are what saves that never finished left behind.

#include "win32/Win32Types.h"

#include <string>
#include <vector>

// Whether a Linux file name is one the temporary files below are given.
bool Win32IsTemporaryFileName(const std::string& nativeName);

// A new, locked temporary file in the folder (a system path, with or without its trailing '\'), after removing the
// stale temporaries there; its path in path. The handle has read access and, as asked, write access; the lock goes
// with the handle. INVALID_HANDLE_VALUE with the error when no file can be made there.
HANDLE Win32CreateTemporaryFile(LPCWSTR folder, DWORD desiredAccess, DWORD shareMode, DWORD flagsAndAttributes,
                                std::u16string& path);

// A save that did not finish: the file it was writing, and the copy of that file's contents before the save.
struct Win32UnfinishedSave
{
    std::u16string m_File;
    std::u16string m_Copy;
};

// Where saves in place keep their records, and their copies when the file's own folder cannot hold one: the
// program's folder in the user's cache folder (Win32GetCacheFolder), e.g. ~/.cache/ZYNEditor/unfinished-saves.
std::u16string Win32GetSaveRecoveryFolder();

// The saves that began in place and did not finish (of any earlier run of this program), each reported once: the
// records are removed as they are read, with the temporary files they name. Only a file that may be damaged is
// reported: not one whose save ended before its copy-in began or after it was done (the file holds the whole old
// contents or the whole new ones; the copy then goes too), nor one whose copy is gone. Records of saves still
// running elsewhere and unreadable records are not reported.
std::vector<Win32UnfinishedSave> Win32TakeUnfinishedSaves();

// Test seam: a save in place calls the hook at the moments between which a kill tells apart what the next start
// finds: the copy of the old contents has its name and the copy-in has not begun; the copy-in is done and the copy
// and the record are not yet removed. Null removes the hook.
enum class Win32SaveStage
{
    kCopyKept,
    kCopiedIn,
};
void Win32SetTestSaveStageHook(void (*hook)(Win32SaveStage stage));

class Win32FileSave
{
public:
    Win32FileSave() = default;
    // Abandons a save that was not committed.
    ~Win32FileSave();
    Win32FileSave(const Win32FileSave&) = delete;
    Win32FileSave& operator=(const Win32FileSave&) = delete;

    // Begins new contents for the file at path, which need not exist (its folder must). The file itself is not
    // touched before Commit. Fails, touching nothing, when the file is a folder, read-only or open in a way that
    // forbids writing it, or when no temporary file can be made for it.
    bool Begin(LPCWSTR path, DWORD shareMode, DWORD flagsAndAttributes);
    // Takes the new contents: read and write access, the share mode asked for with FILE_SHARE_DELETE. The save
    // owns it; it is closed by Commit or Abandon.
    HANDLE GetHandle() const { return m_hNew; }
    bool IsActive() const { return m_hNew != nullptr; }
    // Puts the new contents in the file's place. False leaves the file's old contents (and, should even putting
    // those back fail, the copy and record of an unfinished save). Ends the save either way.
    bool Commit();
    // Drops the new contents; the file stays as it was.
    void Abandon();

private:
    enum class Mode
    {
        kCreate,  // no file yet: the temporary file takes its name
        kReplace, // the temporary file replaces the file
        kCopyIn,  // the temporary file's bytes are copied over the file in place
    };
    // Makes the copy's temporary and the record of a save in place, before anything is written.
    bool BeginCopyIn();
    bool CommitCopyIn();
    void End();

    Mode m_Mode = Mode::kCreate;
    std::u16string m_Target;
    std::u16string m_Temporary;
    // Their system paths, for replacing the file: found once, when the save begins.
    std::string m_NativeTarget;
    std::string m_NativeTemporary;
    DWORD m_ShareMode = 0;
    HANDLE m_hNew = nullptr;
    // A save in place: the copy of the old contents, under its temporary name until it has its own (m_Copy), and the
    // record naming the file, the copy and both temporaries. Each path is removed at the end while it is set.
    std::u16string m_CopyTemporary;
    std::u16string m_Copy;
    HANDLE m_hCopy = nullptr;
    std::u16string m_Record;
    HANDLE m_hRecord = nullptr;
};
