/*
 * Tests the reference-counted cache behind model data, first through the model data manager with
 * real files, then directly with integers whose loading the test controls, and last through the
 * model manager that owns it. Files and identifiers are requested repeatedly, and the returned
 * pointers, reference counts and number of loads show when an object is shared, kept or dropped.
 * The text dump is read back from disk to check its layout and order.
 */
#include "ScriptedMessageBoxes.h"
#include "Win32TestFolder.h"
#include "v_modelsystem/data/V_ModelDataManagers.h"
#include "v_modelsystem/instance/V_ModelManager.h"

#include "V_Standard/files/V_PathName.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Widens character by character, which is correct because decimal digits are ASCII.
std::u16string VorneTestDecimal(uint64_t value)
{
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

// A failed ASSERT leaves only this helper; the calling test goes on and fails later, when the file
// does not load.
void WriteDefinition(const std::u16string& path)
{
    V_ModelData data;
    data.Init(1, true);
    ASSERT_TRUE(data.SaveToFile(path.c_str()));
}
} // namespace

TEST(V_ModelDataManager, GetsByFileNameShareOneObjectUntilTheLastRelease)
{
    Win32TestFolder folder;
    std::filesystem::create_directories(folder.Native() + "/A");
    std::filesystem::create_directories(folder.Native() + "/B");
    WriteDefinition(folder.Path(u"A\\tree.mdl"));
    WriteDefinition(folder.Path(u"A\\Tree.mdl"));
    // The second folder's file is never read: the folder is not part of the key.
    std::ofstream(folder.Native() + "/B/tree.mdl") << "not a model";

    V_ModelDataManager manager;
    V_ModelData* pFirst = manager.GetModelData(V_PathName(folder.Path(u"A\\tree.mdl").c_str()));
    ASSERT_NE(pFirst, nullptr);
    // Had this file been opened, the load would have failed and returned null. Getting the first
    // pointer back shows that "tree.mdl" alone was looked up.
    V_ModelData* pSecond = manager.GetModelData(V_PathName(folder.Path(u"B\\tree.mdl").c_str()));
    EXPECT_EQ(pSecond, pFirst);
    EXPECT_EQ(manager.GetReferenceCount(pFirst), 2u);
    EXPECT_EQ(manager.GetObjectCount(), 1u);

    // Names compare with their letter case; a file that does not load leaves nothing behind.
    V_ModelData* pOther = manager.GetModelData(V_PathName(folder.Path(u"A\\Tree.mdl").c_str()));
    ASSERT_NE(pOther, nullptr);
    EXPECT_NE(pOther, pFirst);
    EXPECT_EQ(manager.GetModelData(V_PathName(folder.Path(u"A\\missing.mdl").c_str())), nullptr);
    EXPECT_EQ(manager.GetModelData(V_PathName(folder.Path(u"C\\other.mdl").c_str())), nullptr);
    EXPECT_EQ(manager.GetObjectCount(), 2u);

    // An object the manager did not create is ignored on release and refused with null when a
    // reference is asked for.
    V_ModelData stranger;
    manager.ReleaseModelData(&stranger);
    EXPECT_EQ(manager.AddReference(&stranger), nullptr);
    // The count goes from 2 to 3 and with the two releases down to 1, so the object is still
    // there. pSecond is the same pointer, and its release below is the last one.
    EXPECT_EQ(manager.AddReference(pFirst), pFirst);
    manager.ReleaseModelData(pFirst);
    manager.ReleaseModelData(pFirst);
    EXPECT_EQ(manager.GetObjectCount(), 2u);
    // Data requested by name goes with its last release, auto-delete or not.
    manager.SetAutoDelete(false);
    manager.ReleaseModelData(pSecond);
    EXPECT_EQ(manager.GetObjectCount(), 1u);
    // The object from "Tree.mdl" still has a reference; DestroyAll removes it regardless.
    manager.DestroyAll();
    EXPECT_EQ(manager.GetObjectCount(), 0u);
    manager.Shutdown();
    // Shutdown puts back the default that SetAutoDelete(false) changed.
    EXPECT_TRUE(manager.GetAutoDelete());
}

namespace
{
// The cache itself, over a value type whose loads the test decides.
class CountedValues : public V_SharedDataManager<int>
{
public:
    int* Get(uint32_t resourceID, bool loads)
    {
        return GetByID(resourceID,
                       [&](int& value)
                       {
                           ++m_Loads;
                           value = static_cast<int>(resourceID);
                           return loads;
                       });
    }
    int* Get(const char16_t* path)
    {
        return GetByName(V_PathName(path),
                         [&](int& value, const char16_t*)
                         {
                             ++m_Loads;
                             value = -1;
                             return true;
                         });
    }
    void Dump() const { DebugDump(u"DebugDump_Test_", u"Value count: "); }
    int m_Loads = 0;
};

// The dump's lines: UTF-16 text, each line ended by CR LF and a zero character.
std::vector<std::u16string> DumpLines(const std::string& nativePath)
{
    // Binary mode keeps the CR LF pairs as they are. A file that cannot be opened gives no lines,
    // which the callers' size checks report.
    std::ifstream in(nativePath, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::u16string> lines(1);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    {
        // The low byte comes first: the bytes 0x54 0x00 give 'T'.
        const char16_t c = static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
        if (c == 0)
            lines.emplace_back();
        else
            lines.back() += c;
    }
    // The zero after the last line opened one more, empty entry, which is dropped here.
    lines.pop_back();
    return lines;
}
} // namespace

TEST(V_SharedDataManager, IdentifiersKeptWithoutAutoDeleteAreFoundAgainWithoutALoad)
{
    CountedValues values;
    values.SetAutoDelete(false);
    // A failed load counts as an attempt but leaves no object behind, so the next request for 9
    // loads again and brings the count to 2.
    EXPECT_EQ(values.Get(9, false), nullptr);
    EXPECT_EQ(values.GetObjectCount(), 0u);
    int* pNine = values.Get(9, true);
    ASSERT_NE(pNine, nullptr);
    EXPECT_EQ(values.m_Loads, 2);
    values.Release(pNine);
    EXPECT_EQ(values.GetObjectCount(), 1u);
    EXPECT_EQ(values.GetHeldObjectCount(), 0u);
    // FindByID takes no reference: the count is 0 after the release and exactly 1 after the Get
    // that follows.
    EXPECT_EQ(values.FindByID(9), pNine);
    EXPECT_EQ(values.Get(9, true), pNine);
    EXPECT_EQ(values.GetReferenceCount(pNine), 1u);
    EXPECT_EQ(values.m_Loads, 2);
    // Named data goes with its last release all the same.
    int* pNamed = values.Get(u"\\a\\b.wgt");
    values.Release(pNamed);
    EXPECT_EQ(values.GetObjectCount(), 1u);
    EXPECT_EQ(values.FindByID(10), nullptr);
}

TEST(V_SharedDataManager, DumpListsIdentifiersInOrderBeforeNamesInCaseSensitiveOrder)
{
    // Requested out of order on purpose: 40 before 3 and "tree" before "Tree". The repeated name
    // raises a reference count, so five requests make four objects.
    CountedValues values;
    values.Get(u"\\x\\tree.mdl");
    values.Get(u"\\y\\Tree.mdl");
    values.Get(u"\\y\\Tree.mdl");
    values.Get(40, true);
    values.Get(3, true);
    values.Dump();

    // The dump's name ends in the manager's address in decimal, so it can be predicted here, and
    // the second dump below uses the same path.
    const std::u16string path = std::u16string(V_PathName::GetStartFolder()) + u"\\DebugDump_Test_" +
                                VorneTestDecimal(reinterpret_cast<uintptr_t>(&values)) + u".txt";
    const std::string native = Win32ToNativePath(path);
    const std::vector<std::u16string> lines = DumpLines(native);
    // Removed before the checks, so that a failing one does not leave the file in the start
    // folder.
    std::filesystem::remove(native);
    // Three header lines, two identifiers and two names. Upper case sorts first because 'T' has a
    // lower code than 't'.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], path + u"\r\n");
    EXPECT_EQ(lines[1].size(), 10u); // MM/DD/YY
    EXPECT_EQ(lines[1][2], u'/');
    EXPECT_EQ(lines[2], u"Value count: 4\r\n");
    EXPECT_EQ(lines[3], u"Resource ID: 3, Reference count: 1\r\n");
    EXPECT_EQ(lines[4], u"Resource ID: 40, Reference count: 1\r\n");
    EXPECT_EQ(lines[5], u"Tree.mdl Reference count: 2\r\n");
    EXPECT_EQ(lines[6], u"tree.mdl Reference count: 1\r\n");

    // The second call runs on an empty manager and must do no harm; the dump afterwards has just
    // its three header lines.
    values.DestroyAll();
    values.DestroyAll();
    values.Dump();
    const std::vector<std::u16string> empty = DumpLines(native);
    std::filesystem::remove(native);
    ASSERT_EQ(empty.size(), 3u);
    EXPECT_EQ(empty[2], u"Value count: 0\r\n");
}

TEST(V_ModelManager, DestroyAllAssertsWhileDataIsStillHeld)
{
    Win32TestFolder folder;
    WriteDefinition(folder.Path(u"tree.mdl"));
    V_ModelManager manager;
    V_ModelData* pData = manager.GetModelDataManager().GetModelData(V_PathName(folder.Path(u"tree.mdl").c_str()));
    ASSERT_NE(pData, nullptr);
    // Has to be announced before the call that triggers it. One reference is still out, so
    // DestroyAll asserts, yet it goes on to remove the object.
    VorneTest::ExpectAssertion(u"GetHeldObjectCount");
    manager.DestroyAll();
    EXPECT_EQ(manager.GetModelDataManager().GetObjectCount(), 0u);
    // Nothing is held any more, so this call is expected to pass without an assertion.
    manager.DestroyAll();
}
