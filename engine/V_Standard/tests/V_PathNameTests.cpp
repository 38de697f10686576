/*
 * Checks how V_PathName splits a path into drive, folder, name and extension, edits its ending,
 * and resolves it against the current, start, program and special folders. The splitting and
 * extension tests run tables of literal paths through the same calls. Tests that move the process
 * to another folder work in a temporary one and hold a guard that moves it back. Paths use
 * backslashes throughout, and a folder of the host system appears rooted at a single backslash
 * with no drive.
 */
#include "V_Standard/files/V_PathName.h"

#include "V_Standard/files/V_File.h"

#include "ScriptedMessageBoxes.h"
#include "Win32TestFolder.h"
#include "win32/Win32.h"
#include "StringText.h"

#include <gtest/gtest.h>
#include <string>

using VorneTest::ExpectAssertion;
using VorneTest::Text;

namespace
{
// Restores the process's current folder and the start folder after a test that moves them.
class CurrentFolderGuard
{
public:
    CurrentFolderGuard() { m_Saved.SetToCurrentFolder(false); }
    // Goes through V_PathName rather than V_File because this call moves the start folder as well;
    // V_File::SetCurrentFolder leaves that behind.
    ~CurrentFolderGuard() { V_PathName::SetCurrentFolder(m_Saved.GetBuffer()); }

private:
    V_PathName m_Saved;
};
} // namespace

TEST(V_PathName, PartsOfAPath)
{
    struct Case
    {
        const char16_t* path;
        const char16_t* drive;
        const char16_t* driveWithSeparator;
        const char16_t* folder;
        const char16_t* folderWithSeparator;
        const char16_t* fileName;
        const char16_t* fileNameWithoutExtension;
        bool hasExtension;
        const char16_t* extension;
        bool absolute;
    };
    // A colon makes a drive only when a separator follows, so "C:rel" is a relative name. A server
    // name counts as the drive. A dot in a folder name is no extension, a final dot leaves the
    // extension empty, and a name that begins with its only dot is all extension.
    const Case cases[] = {
        {u"C:\\Data\\a.txt", u"C:", u"C:\\", u"C:\\Data", u"C:\\Data\\", u"a.txt", u"a", true, u"txt", true},
        {u"\\\\srv\\share\\x.dat", u"\\\\srv", u"\\\\srv\\", u"\\\\srv\\share", u"\\\\srv\\share\\", u"x.dat", u"x",
         true, u"dat", true},
        {u"\\\\srv", u"\\\\srv", u"\\\\srv\\", u"\\", u"\\\\", u"srv", u"srv", false, u"", true},
        {u"\\home\\a\\x.hvm", u"", u"", u"\\home\\a", u"\\home\\a\\", u"x.hvm", u"x", true, u"hvm", true},
        {u"\\x.hvm", u"", u"", u"\\", u"\\", u"x.hvm", u"x", true, u"hvm", true},
        {u"a.b\\c", u"", u"", u"a.b", u"a.b\\", u"c", u"c", false, u"", false},
        {u".profile", u"", u"", u"", u"", u".profile", u"", true, u"profile", false},
        {u"file.", u"", u"", u"", u"", u"file.", u"file", false, u"", false},
        {u"a.tar.gz", u"", u"", u"", u"", u"a.tar.gz", u"a.tar", true, u"gz", false},
        {u"C:rel", u"", u"", u"", u"", u"C:rel", u"C:rel", false, u"", false},
        {u"", u"", u"", u"", u"", u"", u"", false, u"", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(VorneTest::ToUtf8(c.path));
        const V_PathName path(c.path);
        // Reused for every part, so a getter that finds nothing must empty it; otherwise the
        // previous part would still be there.
        V_PathName out;
        path.GetDrive(out, false);
        EXPECT_EQ(Text(out), c.drive);
        path.GetDrive(out, true);
        EXPECT_EQ(Text(out), c.driveWithSeparator);
        path.GetFolder(out, false);
        EXPECT_EQ(Text(out), c.folder);
        path.GetFolder(out, true);
        EXPECT_EQ(Text(out), c.folderWithSeparator);
        path.GetFileName(out, true);
        EXPECT_EQ(Text(out), c.fileName);
        path.GetFileName(out, false);
        EXPECT_EQ(Text(out), c.fileNameWithoutExtension);
        EXPECT_EQ(path.HasExtension(), c.hasExtension);
        path.GetExtension(out);
        EXPECT_EQ(Text(out), c.extension);
        EXPECT_EQ(path.IsAbsolute(), c.absolute);
        EXPECT_EQ(path.IsRelative(), !c.absolute);
    }
}

TEST(V_PathName, ExtensionsAreAddedOnlyWhereThereIsNone)
{
    struct Case
    {
        const char16_t* path;
        const char16_t* added;
        const char16_t* afterAdd;
        const char16_t* afterRemove;
    };
    // A dot is added only where needed: "file." gains none, and ".txt" does not bring a second
    // one. An existing extension stays, so "name.old" is unchanged.
    const Case cases[] = {
        {u"file.", u"txt", u"file.txt", u"file"},    {u"file", u".txt", u"file.txt", u"file"},
        {u"name.old", u"txt", u"name.old", u"name"}, {u"a.b\\c", u"txt", u"a.b\\c.txt", u"a.b\\c"},
        {u".profile", u"txt", u".profile", u""},     {u"", u"txt", u".txt", u""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(VorneTest::ToUtf8(c.path));
        V_PathName path(c.path);
        path.AddExtension(V_String(c.added));
        EXPECT_EQ(Text(path), c.afterAdd);
        // Starts again from the original path, so removal is tested apart from the addition. For
        // "file." it takes off the lone dot although HasExtension is false there.
        path = c.path;
        path.RemoveExtension();
        EXPECT_EQ(Text(path), c.afterRemove);
    }
}

TEST(V_PathName, TrailingSeparators)
{
    V_PathName path;
    // An empty path becomes a single separator, and the second call adds nothing because one is
    // already there.
    path.AddTrailingBackslash();
    EXPECT_EQ(Text(path), u"\\");
    path.AddTrailingBackslash();
    EXPECT_EQ(Text(path), u"\\");
    path = u"a\\b\\\\";
    // Each call takes off one separator at most: two become one, then none, and the third call
    // changes nothing.
    path.RemoveTrailingBackslash();
    EXPECT_EQ(Text(path), u"a\\b\\");
    path.RemoveTrailingBackslash();
    path.RemoveTrailingBackslash();
    EXPECT_EQ(Text(path), u"a\\b");
}

TEST(V_PathName, RelativePathsBecomeAbsoluteInTheCurrentFolder)
{
    Win32TestFolder folder;
    // Declared after the folder so that it is destroyed first: the process moves back before the
    // temporary folder object goes.
    CurrentFolderGuard guard;
    ASSERT_TRUE(V_PathName::SetCurrentFolder(folder.Path().c_str()));

    // The Linux folder comes back '\'-rooted.
    V_PathName current;
    current.SetToCurrentFolder(false);
    EXPECT_EQ(Text(current), folder.Path());
    EXPECT_EQ(current[0], u'\\');
    EXPECT_TRUE(current.IsAbsolute());
    current.SetToCurrentFolder(true);
    EXPECT_EQ(Text(current), folder.Path() + u"\\");
    EXPECT_EQ(std::u16string(V_PathName::GetStartFolder()), folder.Path());

    V_PathName path(u"sub\\x.txt");
    path.MakeAbsolute();
    EXPECT_EQ(Text(path), folder.Path(u"sub\\x.txt"));
    // A path that is already absolute is left alone; joining it again would double the folder.
    path.MakeAbsolute();
    EXPECT_EQ(Text(path), folder.Path(u"sub\\x.txt"));
    V_PathName empty;
    // An empty path becomes the current folder itself, with its trailing separator.
    empty.MakeAbsolute();
    EXPECT_EQ(Text(empty), folder.Path() + u"\\");
    V_PathName drive(u"x");
    // The current folder has no drive here, so the old text is replaced by an empty path.
    drive.SetToCurrentDrive(true);
    EXPECT_EQ(Text(drive), u"");

    EXPECT_FALSE(V_PathName(u"sub").IsFolder());
    // Created as "Sub" but looked up in other cases: the lookup ignores case, accepts a trailing
    // separator, and FileExists is true for folders too.
    ASSERT_TRUE(V_File::CreateFolder(u"Sub"));
    EXPECT_TRUE(V_PathName(u"SUB\\").IsFolder());
    EXPECT_TRUE(V_PathName(u"sub").FileExists());
}

TEST(V_PathName, ProgramPathIsTheRunningTestAndStartFolderFollowsRefresh)
{
    V_PathName program;
    program.SetToProgramPath();
    EXPECT_TRUE(program.IsAbsolute());
    EXPECT_TRUE(program.FileExists());
    EXPECT_FALSE(program.IsFolder());
    V_PathName name;
    program.GetFileName(name, true);
    EXPECT_EQ(Text(name), u"V_Standard_tests");

    Win32TestFolder folder;
    CurrentFolderGuard guard;
    // Moves only the process. The start folder keeps its old value until RefreshStartFolder reads
    // the current folder again.
    ASSERT_TRUE(V_File::SetCurrentFolder(folder.Path().c_str()));
    V_PathName start;
    start.SetToStartFolder();
    EXPECT_NE(Text(start), folder.Path());
    V_PathName::RefreshStartFolder();
    start.SetToStartFolder();
    EXPECT_EQ(Text(start), folder.Path());
}

TEST(V_PathName, SpecialFolderComesFromTheShellOrLeavesThePath)
{
    V_PathName path(u"unchanged");
    EXPECT_TRUE(path.SetToSpecialFolder(CSIDL_PROFILE));
    EXPECT_TRUE(path.IsAbsolute());
    EXPECT_TRUE(path.IsFolder());
    path = u"unchanged";
    // A folder number that cannot be resolved returns false and must leave the path as it was.
    EXPECT_FALSE(path.SetToSpecialFolder(0x7777));
    EXPECT_EQ(Text(path), u"unchanged");
}

TEST(V_PathName, LongPathKeeps260CharactersWithBothWarnings)
{
    const std::u16string longPath(300, u'p');
    // One assignment raises both warnings: 300 characters do not fit the fixed 260, so the last 40
    // are dropped.
    ExpectAssertion(u"WARNING: Immutable V_String tried to grow.");
    ExpectAssertion(u"WARNING: String will be truncated.");
    V_PathName path;
    path = longPath.c_str();
    EXPECT_EQ(path.GetSize(), 260u);
    EXPECT_EQ(path.GetCapacity(), 260u);
}

TEST(V_PathName, WritingAPartIntoItselfIsAnAssertion)
{
    V_PathName path(u"C:\\Data\\a.txt");
    ExpectAssertion(u"static_cast<V_PathName*>(&string) != this");
    // Writing the result would change the path while its parts are still being read, so output and
    // source must be different objects. AddExtension has the same rule for its argument.
    path.GetFolder(path, false);
    ExpectAssertion(u"static_cast<const V_PathName*>(&extension) != this");
    V_PathName bare(u"name");
    bare.AddExtension(bare);
}
