// The open resource dialog: its caption, folder and file rules on their own, and the dialog over a small database of
// its own (folders that differ only in case or begin one another, files in the root, a folder of folders), chosen by
// a double click, cleared, and refused tables with their messages.

#include "EditorShellFixture.h"

#include "editor/resources/ControlDialogResources.h"
#include "editor/shell/OpenResourceDialog.h"

#include "sampledata/ResourcePackWriter.h"
#include "sampledata/TableFileWriter.h"

#include "V_Resource/V_ToolResource.h"

#include "mfc/dialogs/AfxDialogAnswers.h"
#include "win32/Win32Path.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

using MfcTest::Pump;

namespace
{
V_String Text(const char16_t* text)
{
    V_String result;
    result = text;
    return result;
}

// Converts to UTF-8 so that a failed comparison prints readable text. The length comes from
// GetSize, so the conversion does not depend on a terminator.
std::string Narrow(const V_String& text)
{
    return VorneTest::ToUtf8(std::u16string(text.GetBuffer(), text.GetSize()));
}

// The texts are gathered in a set, so comparisons ignore the order of the list box, and equal
// entries would count once.
std::set<std::u16string> ListTexts(CWnd* dialog)
{
    auto* list = static_cast<CListBox*>(dialog->GetDlgItem(IDC_RESOURCELIST));
    std::set<std::u16string> texts;
    for (int i = 0; i < list->GetCount(); ++i)
    {
        CString text;
        list->GetText(i, text);
        texts.insert(text.GetString());
    }
    return texts;
}

// Each test gets its own temporary folder with a pack and three tables. V_ToolResource is opened
// and closed through static calls, so every SetUp must be paired with the Shutdown in TearDown
// before the next test opens its own pack.
class OpenResourceDialogTest : public EditorShellTest
{
protected:
    void SetUp() override
    {
        EditorShellTest::SetUp();
        // A fatal failure inside the base SetUp returns only from that function, so it has to be
        // checked here before going on.
        ASSERT_FALSE(HasFatalFailure());
        // mkdtemp overwrites the trailing X characters in place, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/vorne_openresource_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;

        TableFileWriter textures;
        textures.m_Columns = {{u"Filename", 2}};
        const std::pair<const char16_t*, const char16_t*> rows[] = {
            {u"TEX_ROOT", u"Root.dds"},
            {u"TEX_UPPER", u"A\\One.dds"},
            {u"TEX_LOWER", u"a\\Two.dds"},
            {u"TEX_SHORT", u"Tex\\Short.dds"},
            {u"TEX_LONG", u"Texture\\Long.dds"},
            {u"TEX_DEEP", u"Water\\Terrain\\Deep.dds"},
            {u"TEX_SHALLOW", u"Water\\Terrain\\Shallow.dds"},
            {u"TEX_NESTED", u"Empty\\Inner\\Nested.dds"},
        };
        // Ids follow the row order from 10: TEX_ROOT is 10, TEX_DEEP 15, TEX_SHALLOW 16. The tests
        // below expect these numbers, so a new row belongs at the end.
        uint32_t id = 10;
        for (const auto& [name, file] : rows)
            textures.m_Rows.push_back({id++, name, {TableCell::Text(file)}});
        textures.m_HasResource = true;

        // Copied once the rows are filled, so Plain differs from Textures in the resource flag
        // alone and its refusal can only come from that flag.
        TableFileWriter plain = textures;
        plain.m_HasResource = false;
        // This table has the resource flag but no Filename column, which takes it past the case
        // Plain covers and on to the missing column.
        TableFileWriter noFileColumn;
        noFileColumn.m_Columns = {{u"Name", 2}};
        noFileColumn.m_Rows = {{1, u"NAMED_ONE", {TableCell::Text(u"One")}}};
        noFileColumn.m_HasResource = true;

        ResourcePackWriter pack;
        // These names match the stems of the .vqr files written below. "Missing" is deliberately
        // absent, as the refusal test asks for it.
        pack.m_TableNames = {u"Textures", u"Plain", u"Unnamed"};
        Write("ZYN.vrp", pack.Build());
        Write("Textures.vqr", textures.Build());
        Write("Plain.vqr", plain.Build());
        Write("Unnamed.vqr", noFileColumn.Build());
        V_PathName path;
        path = (Win32FromNativePath(m_Folder) + u"\\ZYN.vrp").c_str();
        ASSERT_TRUE(V_ToolResource::Initialize(path));
    }

    void TearDown() override
    {
        // The resources are shut down before their files are deleted, and the base fixture goes
        // last, the reverse of SetUp.
        V_ToolResource::Shutdown();
        std::filesystem::remove_all(m_Folder);
        EditorShellTest::TearDown();
    }

    void Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(m_Folder + "/" + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Selects the tree item of the folder path (parts below the root), with the notification the dialog acts on.
    static void SelectFolder(CWnd* dialog, std::vector<std::u16string> parts)
    {
        auto* tree = static_cast<CTreeCtrl*>(dialog->GetDlgItem(IDC_RESOURCETREE));
        // With no parts the loop is skipped and the root itself is selected.
        HTREEITEM hItem = tree->GetRootItem();
        for (const std::u16string& part : parts)
        {
            HTREEITEM hChild = tree->GetChildItem(hItem);
            // The comparison is exact and case-sensitive, so looking for "a" steps past its
            // sibling "A".
            while (hChild != nullptr && tree->GetItemText(hChild) != CString(part.c_str()))
                hChild = tree->GetNextSiblingItem(hChild);
            // On a missing folder this returns from the helper only. The caller's checks still
            // run, against whatever was selected before.
            ASSERT_NE(hChild, nullptr) << VorneTest::ToUtf8(part);
            hItem = hChild;
        }
        tree->SelectItem(hItem);
        // Lets queued messages be handled before the caller reads the list.
        Pump();
    }

    std::string m_Folder;
};
} // namespace

// Just one final "s" goes: "Gloss" becomes "Glos", "BOXES" keeps its capital S, and "s" alone
// leaves the caption ending in a space.
TEST(OpenResourceRules, CaptionLosesOnlyAFinalLowerCaseS)
{
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"TextureAnimations", u"Open a TextureAnimation"},
        {u"BOXES", u"Open a BOXES"},
        {u"s", u"Open a "},
        {u"Gloss", u"Open a Glos"},
        {u"Sky", u"Open a Sky"},
    };
    for (const auto& [table, caption] : cases)
        EXPECT_EQ(Narrow(COpenResourceDialog::CaptionFor(Text(table))), Narrow(Text(caption)));
}

// FoldersOf drops the part after the last backslash, so "A\a\x" gives "A" and "a", and a bare file
// name gives no folders.
TEST(OpenResourceRules, FoldersAndTheFilesDirectlyInAFolder)
{
    struct FolderCase
    {
        const char16_t* file;
        std::vector<std::u16string> folders;
    };
    const FolderCase folderCases[] = {
        {u"Root.dds", {}},
        {u"Water\\Terrain\\Deep.dds", {u"Water", u"Terrain"}},
        {u"A\\a\\x", {u"A", u"a"}},
    };
    for (const FolderCase& c : folderCases)
    {
        std::vector<std::u16string> folders;
        for (const V_String& folder : COpenResourceDialog::FoldersOf(Text(c.file)))
            folders.emplace_back(folder.GetBuffer(), folder.GetSize());
        EXPECT_EQ(folders, c.folders) << VorneTest::ToUtf8(c.file);
    }

    struct FileCase
    {
        const char16_t* file;
        // Empty for the root, otherwise ending in a backslash. That ending keeps "Tex\" from
        // matching "Texture\Long.dds".
        const char16_t* folder;
        const char16_t* shown; // null: not in the folder
    };
    // A file counts only when nothing but its name follows the folder: "Water\Terrain\Deep.dds" is
    // not in "Water\", because "Terrain\Deep.dds" still holds a separator. Case matters too, so
    // "a\Two.dds" is not in "A\".
    const FileCase fileCases[] = {
        {u"Root.dds", u"", u"Root.dds"},
        {u"A\\One.dds", u"", nullptr},
        {u"A\\One.dds", u"A\\", u"One.dds"},
        {u"a\\Two.dds", u"A\\", nullptr},
        {u"Texture\\Long.dds", u"Tex\\", nullptr},
        {u"Tex\\Short.dds", u"Tex\\", u"Short.dds"},
        {u"Water\\Terrain\\Deep.dds", u"Water\\", nullptr},
        {u"Water\\Terrain\\Deep.dds", u"Water\\Terrain\\", u"Deep.dds"},
        {u"Tex", u"Tex\\", nullptr},
    };
    for (const FileCase& c : fileCases)
    {
        V_String shown;
        const bool in = COpenResourceDialog::IsFileInFolder(Text(c.file), Text(c.folder), shown);
        EXPECT_EQ(in, c.shown != nullptr) << VorneTest::ToUtf8(c.file) << " in " << VorneTest::ToUtf8(c.folder);
        // The expectation above does not stop the test, so both conditions are needed here to keep
        // a null expected name out of Text.
        if (in && c.shown != nullptr)
            EXPECT_EQ(Narrow(shown), Narrow(Text(c.shown)));
    }
}

TEST_F(OpenResourceDialogTest, FoldersListTheirOwnFilesAndADoubleClickChooses)
{
    COpenResourceDialog dialog;
    dialog.m_TableName = u"Textures";
    struct Case
    {
        const char* name;
        std::vector<std::u16string> folder;
        std::set<std::u16string> files;
        // Id of the row expected to be chosen as soon as the folder is selected, or -1 when the
        // folder holds no files of its own.
        int32_t selected;
    };
    const Case cases[] = {
        {"the root's own files", {}, {u"Root.dds"}, 10},
        {"A", {u"A"}, {u"One.dds"}, 11},
        {"a apart from A", {u"a"}, {u"Two.dds"}, 12},
        {"Tex without Texture's files", {u"Tex"}, {u"Short.dds"}, 13},
        {"Texture", {u"Texture"}, {u"Long.dds"}, 14},
        {"a folder of a folder", {u"Water", u"Terrain"}, {u"Deep.dds", u"Shallow.dds"}, 15},
        {"a folder of folders only", {u"Empty"}, {}, -1},
    };
    CString caption;
    std::vector<std::u16string> topFolders;
    // Registered before DoModal, which does not return until the dialog closes. The steps run
    // while it is open and copy out the caption and folders for checking afterwards.
    AfxRunWhenModal(
        [&](CWnd* wnd)
        {
            wnd->GetWindowText(caption);
            auto* tree = static_cast<CTreeCtrl*>(wnd->GetDlgItem(IDC_RESOURCETREE));
            const HTREEITEM hRoot = tree->GetRootItem();
            EXPECT_EQ(tree->GetItemText(hRoot), CString(u"Textures"));
            EXPECT_EQ(tree->GetSelectedItem(), hRoot);
            // Item data is pointer-sized and unsigned, so it is narrowed to a signed 32-bit value
            // before the comparison with -1.
            EXPECT_EQ(static_cast<int32_t>(tree->GetItemData(hRoot)), -1);
            for (HTREEITEM h = tree->GetChildItem(hRoot); h != nullptr; h = tree->GetNextSiblingItem(h))
                topFolders.emplace_back(tree->GetItemText(h).GetString());
            for (const Case& c : cases)
            {
                SCOPED_TRACE(c.name);
                SelectFolder(wnd, c.folder);
                EXPECT_EQ(ListTexts(wnd), c.files);
                EXPECT_EQ(dialog.m_SelectedResource, c.selected) << "the first entry is chosen";
                int selectedItems = 0;
                // Walks the root and the items under expanded parents. Counting the selected
                // state, and not just asking for the selected item, catches an earlier folder that
                // still shows as selected.
                for (HTREEITEM h = tree->GetRootItem(); h != nullptr; h = tree->GetNextItem(h, TVGN_NEXTVISIBLE))
                    selectedItems += (tree->GetItemState(h, TVIS_SELECTED) & TVIS_SELECTED) != 0 ? 1 : 0;
                EXPECT_EQ(selectedItems, 1) << "one folder shows selected";
            }
            // Picking the second entry of Water\Terrain, then double-clicking it.
            SelectFolder(wnd, {u"Water", u"Terrain"});
            auto* list = static_cast<CListBox*>(wnd->GetDlgItem(IDC_RESOURCELIST));
            CRect second;
            list->GetItemRect(1, &second);
            // The full message sequence of a double click, at a point just inside the second
            // entry. The first press moves the choice from Deep.dds (15) to Shallow.dds (16), and
            // the double click closes the dialog with no button pressed.
            list->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(second.left + 4, second.top + 2));
            list->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(second.left + 4, second.top + 2));
            list->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(second.left + 4, second.top + 2));
            list->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(second.left + 4, second.top + 2));
        });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(caption, CString(u"Open a Texture"));
    // Order counts here: folders appear as the rows first name them, not sorted. Water is listed
    // once for its two files, and Inner is absent because it lies below Empty.
    EXPECT_EQ(topFolders, (std::vector<std::u16string>{u"A", u"a", u"Tex", u"Texture", u"Water", u"Empty"}));
    EXPECT_EQ(dialog.m_SelectedResource, 16) << "Shallow.dds";
}

TEST_F(OpenResourceDialogTest, ClearResourceClosesWithNoResource)
{
    COpenResourceDialog dialog;
    dialog.m_TableName = u"Textures";
    AfxRunWhenModal(
        [&](CWnd* wnd)
        {
            // The dialog opens on the root with Root.dds already chosen, so the -1 after closing
            // comes from the button and not from an untouched start value.
            EXPECT_EQ(dialog.m_SelectedResource, 10);
            ShellDialog::Press(wnd, IDC_CLEARRESOURCE);
        });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_SelectedResource, -1);
}

TEST_F(OpenResourceDialogTest, TablesItCannotBrowseAreToldAndLeaveTheTreeEmpty)
{
    // Each table fails for a different reason: not in the pack, no resource flag, no Filename
    // column.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"Missing", u"Unable to locate the specified resource table"},
        {u"Plain", u"The specified table does not refer to a resource!"},
        {u"Unnamed", u"Unable to locate the filename column of the specified table"},
    };
    for (const auto& [table, message] : cases)
    {
        SCOPED_TRACE(VorneTest::ToUtf8(table));
        COpenResourceDialog dialog;
        dialog.m_TableName = table;
        // Starting both counts at 99 means the zeros expected below also prove that the steps ran
        // in an open dialog.
        UINT items = 99;
        int entries = 99;
        AfxRunWhenModal(
            [&](CWnd* wnd)
            {
                items = static_cast<CTreeCtrl*>(wnd->GetDlgItem(IDC_RESOURCETREE))->GetCount();
                entries = static_cast<CListBox*>(wnd->GetDlgItem(IDC_RESOURCELIST))->GetCount();
                ShellDialog::Press(wnd, IDOK);
            });
        // The expected message box is set up before DoModal, since the message comes up during
        // that call. The dialog still opens afterwards and closes through OK with nothing chosen.
        VorneTest::ExpectBox(u"", message, IDOK, MB_OK);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(items, 0u);
        EXPECT_EQ(entries, 0);
        EXPECT_EQ(dialog.m_SelectedResource, -1);
    }
}
