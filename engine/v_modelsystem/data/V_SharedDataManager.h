#pragma once
// The reference-counted cache that model instances share their heavy data through: a request by file name or by
// archive resource identifier returns one shared object, loaded on the first request, and every holder gives its
// reference back when done. Keys: an identifier, or the file-name part of the path (the folder is not part of it).

#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_PathName.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_DateTime.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>

template <typename Data> struct V_SharedDataListObject
{
    V_SharedDataListObject() = default;
    V_SharedDataListObject(const V_SharedDataListObject&) = delete;
    V_SharedDataListObject& operator=(const V_SharedDataListObject&) = delete;
    ~V_SharedDataListObject()
    {
        if (!m_IsUsingID && m_pFileName)
            V_DeleteObject(m_pFileName);
    }

    // Identifiers order before names, identifiers as numbers, names by their case-sensitive text.
    static int32_t Compare(const V_SharedDataListObject* pFirst, const V_SharedDataListObject* pSecond)
    {
        if (pFirst->m_IsUsingID != pSecond->m_IsUsingID)
            return pFirst->m_IsUsingID ? -1 : 1;
        if (pFirst->m_IsUsingID)
            return pFirst->m_ResourceID < pSecond->m_ResourceID ? -1 : pFirst->m_ResourceID > pSecond->m_ResourceID;
        V_ASSERT(pFirst->m_pFileName && pSecond->m_pFileName);
        if (!pFirst->m_pFileName || !pSecond->m_pFileName)
            return pFirst->m_pFileName ? 1 : pSecond->m_pFileName ? -1 : 0;
        const int compared = pFirst->m_pFileName->Compare(*pSecond->m_pFileName, true);
        return compared < 0 ? -1 : compared > 0;
    }

    uint32_t m_ReferenceCount = 0;
    bool m_IsUsingID = true;
    V_PathName* m_pFileName = nullptr;
    uint32_t m_ResourceID = 0;
    Data m_Data;
};

template <typename Data> class V_SharedDataManager
{
public:
    using ListObject = V_SharedDataListObject<Data>;
    using Node = typename V_PointerList<ListObject>::Node;

    V_SharedDataManager() { Init(); }
    V_SharedDataManager(const V_SharedDataManager&) = delete;
    V_SharedDataManager& operator=(const V_SharedDataManager&) = delete;
    ~V_SharedDataManager() { DestroyAll(); }

    void Init()
    {
        DestroyAll();
        m_List.Init(256, 64);
        m_List.SetCompareFunc(&ListObject::Compare);
    }
    // Deletes every shared object, whatever its holders; they are not told.
    void DestroyAll()
    {
        while (ListObject* pObject = m_List.RemoveHead())
            V_DeleteObject(pObject);
    }
    void Shutdown()
    {
        DestroyAll();
        m_List.FreeAll();
        m_List.SetCompareFunc(&ListObject::Compare);
        m_IsAutoDelete = true;
    }
    // Cleared, data requested by identifier stays loaded (count 0) after its last release.
    void SetAutoDelete(bool autoDelete) { m_IsAutoDelete = autoDelete; }
    bool GetAutoDelete() const { return m_IsAutoDelete; }

    // One more reference on data already held; null when this manager does not hold it.
    Data* AddReference(const Data* pData)
    {
        ListObject* pObject = FindObject(pData);
        if (!pObject)
            return nullptr;
        ++pObject->m_ReferenceCount;
        return &pObject->m_Data;
    }
    void Release(const Data* pData)
    {
        ListObject* pObject = FindObject(pData);
        if (!pObject || pObject->m_ReferenceCount == 0)
            return;
        if (--pObject->m_ReferenceCount > 0 || (!m_IsAutoDelete && pObject->m_IsUsingID))
            return;
        m_List.RemovePtr(pObject);
        V_DeleteObject(pObject);
    }
    uint32_t GetObjectCount() const { return m_List.GetSize(); }
    // The objects someone still holds a reference on.
    uint32_t GetHeldObjectCount() const
    {
        uint32_t held = 0;
        for (Node* hNode = m_List.GetHeadNode(); hNode; hNode = hNode->next)
            held += hNode->element->m_ReferenceCount > 0;
        return held;
    }
    // The holders of data of this manager; 0 for data it does not hold.
    uint32_t GetReferenceCount(const Data* pData) const
    {
        const ListObject* pObject = FindObject(pData);
        return pObject ? pObject->m_ReferenceCount : 0;
    }
    // The loaded data of an identifier, without a reference; null when it is not loaded.
    Data* FindByID(uint32_t resourceID) const
    {
        ListObject key;
        key.m_ResourceID = resourceID;
        Node* hFound = nullptr;
        return m_List.FindSorted(&key, true, hFound) && hFound ? &hFound->element->m_Data : nullptr;
    }
    template <typename Visit> void ForEach(Visit visit) const
    {
        for (Node* hNode = m_List.GetHeadNode(); hNode; hNode = hNode->next)
            visit(hNode->element->m_Data);
    }

    // A text file in the start folder, named by the prefix and this manager's address: the file's path, the date,
    // the count text with the number of objects, then one line per object with its key and reference count.
    void DebugDump(const char16_t* prefix, const char16_t* countText) const
    {
        V_String path;
        path = V_PathName::GetStartFolder();
        path.AppendWide(u"\\");
        path.AppendWide(prefix);
        path.Append(Decimal(reinterpret_cast<uintptr_t>(this)));
        path.AppendWide(u".txt");
        V_File file;
        if (!file.OpenForWrite(path.GetBuffer()))
            return;
        V_String date = TwoDigits(V_DateTime::GetMonth());
        date.AppendWide(u"/");
        date.Append(TwoDigits(V_DateTime::GetDay()));
        date.AppendWide(u"/");
        date.Append(TwoDigits(V_DateTime::GetYear() % 100));
        V_String count;
        count = countText;
        count.AppendUnsigned(m_List.GetSize());
        bool written = WriteDumpLine(file, path) && WriteDumpLine(file, date) && WriteDumpLine(file, count);
        for (Node* hNode = m_List.GetHeadNode(); written && hNode; hNode = hNode->next)
        {
            const ListObject& object = *hNode->element;
            V_String line;
            if (object.m_IsUsingID)
            {
                line.AppendWide(u"Resource ID: ");
                line.AppendUnsigned(object.m_ResourceID);
                line.AppendWide(u",");
            }
            else
            {
                V_ASSERT(object.m_pFileName);
                if (object.m_pFileName)
                    line.Append(*object.m_pFileName);
            }
            line.AppendWide(u" Reference count: ");
            line.AppendUnsigned(object.m_ReferenceCount);
            written = WriteDumpLine(file, line);
        }
        file.Close();
    }

protected:
    // load(data, path) or load(data) loads the data of a new key; false leaves no object behind.
    template <typename Load> Data* GetByName(const V_PathName& path, Load load)
    {
        ListObject* pKey = V_NewObject<ListObject>(V_THIS_FILE, __LINE__);
        pKey->m_IsUsingID = false;
        pKey->m_pFileName = V_NewObject<V_PathName>(V_THIS_FILE, __LINE__);
        V_String fileName;
        path.GetFileName(fileName, true);
        *pKey->m_pFileName = fileName;
        return Get(pKey, [&](Data& data) { return load(data, path.GetBuffer()); });
    }
    template <typename Load> Data* GetByID(uint32_t resourceID, Load load)
    {
        ListObject* pKey = V_NewObject<ListObject>(V_THIS_FILE, __LINE__);
        pKey->m_ResourceID = resourceID;
        return Get(pKey, load);
    }

private:
    template <typename Load> Data* Get(ListObject* pNew, Load load)
    {
        Node* hFound = nullptr;
        if (m_List.FindSorted(pNew, true, hFound) && hFound)
        {
            V_DeleteObject(pNew);
            ++hFound->element->m_ReferenceCount;
            return &hFound->element->m_Data;
        }
        if (!load(pNew->m_Data))
        {
            V_DeleteObject(pNew);
            return nullptr;
        }
        pNew->m_ReferenceCount = 1;
        m_List.InsertSorted(pNew, true);
        return &pNew->m_Data;
    }
    ListObject* FindObject(const Data* pData) const
    {
        if (!pData)
            return nullptr;
        for (Node* hNode = m_List.GetHeadNode(); hNode; hNode = hNode->next)
            if (&hNode->element->m_Data == pData)
                return hNode->element;
        return nullptr;
    }

    static V_String Decimal(uint64_t value)
    {
        V_String text;
        text.SetUnsigned64(value);
        return text;
    }
    static V_String TwoDigits(uint32_t value)
    {
        V_String text;
        if (value < 10)
            text = u"0";
        text.AppendUnsigned(value);
        return text;
    }
    // A line of at most 255 characters with its line break, written as UTF-16 with its terminating zero.
    static bool WriteDumpLine(V_File& file, const V_String& text)
    {
        constexpr uint32_t kLineChars = 255;
        V_String line(text);
        line.AppendWide(u"\r\n");
        const uint32_t length = line.GetSize() < kLineChars ? line.GetSize() : kLineChars;
        const char16_t zero = 0;
        return file.Write(line.GetBuffer(), sizeof(char16_t), length) && file.Write(&zero, sizeof(char16_t), 1);
    }

    mutable V_PointerList<ListObject> m_List;
    bool m_IsAutoDelete = true;
};
