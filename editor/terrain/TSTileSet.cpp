/*
 * Reads a terrain set's .ter file into a sorted list of tile types and a list of file names. Load
 * checks the name, opens the file on disk or in the archive, reads the version word and leaves the
 * rest to ReadBody, which takes the types one at a time through ReadType. Fields are read strictly
 * in file order, with later versions adding to earlier ones. The results gather in the object
 * first and reach the caller's list only when the whole body has been read.
 */
#include "editor/terrain/TSTileSet.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/system/V_Assert.h"

namespace
{
// The fewest bytes a string record takes (an empty one), and so the fewest a type record of each version takes.
constexpr uint32_t kEmptyStringBytes = 5;

// Gives 6 bytes for version 1, 15 for version 2 and 19 for versions 3 and 4. It has to match the
// fields ReadType reads, so a new field there needs its smallest size added here.
uint32_t SmallestTypeRecord(uint32_t version)
{
    uint32_t bytes = kEmptyStringBytes + 1;
    if (version >= 2)
        bytes += kEmptyStringBytes + 4;
    if (version >= 3)
        bytes += 4;
    return bytes;
}

int32_t CompareTypeNumbers(const TSTileType* first, const TSTileType* second)
{
    // Widened to 32 bits, the difference of two signed bytes lies between -255 and 255 and cannot
    // overflow.
    return static_cast<int32_t>(first->m_Type) - static_cast<int32_t>(second->m_Type);
}

// A set's name comes from the level and the combo box: it must name a file inside the Terrain folder.
bool IsPlainSetName(const V_PathName& name)
{
    // Two dots are refused anywhere in the name, so a name such as a..b fails too.
    return name.FindFromLeft(u'\\') == V_STRING_NOT_FOUND && name.FindFromLeft(u'/') == V_STRING_NOT_FOUND &&
           name.FindStringFromLeft(V_String(u"..")) == V_STRING_NOT_FOUND;
}

// Children are held by value and go when their top entry is deleted, but their texture handles
// have to be released by this walk first.
void ReleaseEntryTextures(TSTileSetEntry& entry)
{
    if (entry.m_hTexture != nullptr)
        V_TextureManager::ReleaseTexture(entry.m_hTexture);
    for (TSTileSetEntry& child : entry.m_Children)
        ReleaseEntryTextures(child);
}
} // namespace

TSTileSet::TSTileSet()
{
    m_Entries.Init(128, 128);
    m_Types.Init(128, 128);
    m_Types.SetCompareFunc(CompareTypeNumbers);
    m_OtherFiles.Init(128, 128);
    m_Files.Init(128, 128);
}

TSTileSet::~TSTileSet()
{
    // Without a Direct3D device the texture manager is not called; the entries are deleted either
    // way, since the set owns them through plain pointers.
    const bool hasDevice = V_Rasterizer::GetDirect3DDevice() != nullptr;
    for (auto* node = m_Entries.GetHeadNode(); node != nullptr; node = node->next)
    {
        if (hasDevice)
            ReleaseEntryTextures(*node->element);
        delete node->element;
    }
    m_Entries.RemoveAll();
    m_NumEntries = 0;
    m_Path.Clear();
    m_Types.Clear();
    m_OtherFiles.Clear();
    m_Files.Clear();
}

bool TSTileSet::Load(const V_PathName& name, V_CopyList<TSTileType>& types, V_ArkHandle hArchive)
{
    if (!IsPlainSetName(name))
        return false;
    m_Path = name;
    m_Path.RemoveExtension();
    V_PathName fileName = m_Path;
    fileName.AddExtension(V_String(u"ter"));

    V_File file;
    if (hArchive == nullptr)
    {
        // The game data folder stands where the program's folder held the data; the path is made absolute instead
        // of switching the process's current folder for the open.
        V_PathName folder = V_PathName::GetStartFolder();
        const V_String path(u"Terrain\\%s", fileName.GetBuffer());
        V_PathName fullPath = folder;
        fullPath.AddTrailingBackslash();
        fullPath.Append(path);
        if (!file.OpenForRead(fullPath.GetBuffer()))
        {
            V_Assert::RaiseAndBreak(
                u"", u"" __FILE__, __LINE__,
                V_String(u"Error: Tried to open a file: %s in this folder %s\n", path.GetBuffer(), folder.GetBuffer())
                    .GetBuffer());
            return false;
        }
    }
    else if (!file.OpenForReadFrom(fileName.GetBuffer(), hArchive))
    {
        V_Assert::RaiseAndBreak(
            u"", u"" __FILE__, __LINE__,
            V_String(u"Error: Tried to open a file: %s in the terrainset archive", fileName.GetBuffer()).GetBuffer());
        return false;
    }

    uint32_t version = 0;
    if (!V_ReadU32(file, version) || version < 1 || version > 4 || !ReadBody(file, version))
        return false;
    file.Close();
    types.Clear();
    for (auto* node = m_Types.GetHeadNode(); node != nullptr; node = node->next)
        types.AddTail(node->element);
    return true;
}

// The four ReadVersion methods serve a file whose version word has already been read; Load passes
// its version to ReadBody directly.
bool TSTileSet::ReadVersion1(V_File& file)
{
    return ReadBody(file, 1);
}

bool TSTileSet::ReadVersion2(V_File& file)
{
    return ReadBody(file, 2);
}

bool TSTileSet::ReadVersion3(V_File& file)
{
    return ReadBody(file, 3);
}

bool TSTileSet::ReadVersion4(V_File& file)
{
    return ReadBody(file, 4);
}

bool TSTileSet::ReadBody(V_File& file, uint32_t version)
{
    // Only version 4 has this reference, ahead of the type count and with the id before the name;
    // in ReadType the resource's name comes before its id.
    if (version == 4 && (!V_ReadI32(file, m_Reference.m_ID) || !V_ReadStringRecord(file, m_Reference.m_Name)))
        return false;

    m_Types.Clear();
    uint32_t typeCount = 0;
    if (!V_ReadCount(file, SmallestTypeRecord(version), typeCount))
        return false;
    for (uint32_t i = 0; i < typeCount; ++i)
    {
        TSTileType type;
        if (!ReadType(file, version, type))
            return false;
        m_Types.AddTail(type);
    }
    // Type bytes 128 to 255 are negative numbers and come first; equal numbers keep their file order.
    if (!m_Types.IsEmpty())
        m_Types.Sort(true);

    m_Files.Clear();
    uint32_t nameCount = 0;
    if (!V_ReadCount(file, kEmptyStringBytes, nameCount))
        return false;
    for (uint32_t i = 0; i < nameCount; ++i)
    {
        V_PathName fileName;
        if (!V_ReadStringRecord(file, fileName))
            return false;
        m_Files.AddTail(fileName);
    }
    return true;
}

bool TSTileSet::ReadType(V_File& file, uint32_t version, TSTileType& type)
{
    uint8_t number = 0;
    if (!V_ReadStringRecord(file, type.m_Name) || !V_ReadU8(file, number))
        return false;
    type.m_Type = static_cast<int8_t>(number);
    // Fields a version lacks keep the defaults of the fresh record ReadBody passes in: a version 1
    // type has resource id -1 and value 0.
    if (version >= 2 && (!V_ReadStringRecord(file, type.m_Resource.m_Name) || !V_ReadI32(file, type.m_Resource.m_ID)))
        return false;
    return version < 3 || V_ReadI32(file, type.m_Value);
}
