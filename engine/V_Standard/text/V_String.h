#pragma once
// The one text type of the system: UTF-16 characters with a length and a capacity. A plain string owns a heap buffer
// that starts at 64 characters and grows to exactly the size needed, never beyond 4,096; fixed-capacity strings lay
// the same header over a buffer inside their own object. Running out of room cuts the text and raises a warning.

#include <cstdarg>
#include <cstddef>
#include <cstdint>

class V_File;
struct GUID;
struct CRITICAL_SECTION;

constexpr uint32_t V_STRING_ABSOLUTE_LARGEST_STRING_SIZE = 4096;
constexpr uint32_t V_STRING_DEFAULT_CAPACITY = 64;
constexpr uint32_t V_STRING_NOT_FOUND = 0xFFFFFFFFu;
constexpr char16_t V_STRING_WILD_CHAR = u'?';

class V_String
{
public:
    V_String();
    V_String(const char16_t* format, ...);
    V_String(const char* format, ...);
    V_String(const V_String& other);
    explicit V_String(const V_String* other);
    V_String(char16_t c);
    V_String(char c);
    V_String(uint32_t value);
    V_String(int32_t value);
    V_String(uint64_t value);
    V_String(double value, int decimals);
    V_String(float value, int decimals);
    ~V_String();

    // Assignment and formatting.
    V_String& operator=(const V_String& other);
    V_String& operator=(const char16_t* text);
    V_String& operator=(const char* text);
    void Assign(const V_String* other);
    void Clear();
    void RecountSize();
    void SetChar(char16_t c);
    void SetUnsigned(uint32_t value);
    void SetLong(int32_t value);
    void SetUnsigned64(uint64_t value);
    void SetDouble(double value, int decimals);
    void Format(const char16_t* format, ...);
    void FormatV(const char16_t* format, va_list args);
    void Format(const char* format, ...);
    void FormatV(const char* format, va_list args);

    // Appending and editing.
    void Append(const V_String& other);
    V_String& operator+=(const V_String& other);
    void AppendAnsi(const char* text);
    void AppendWide(const char16_t* text);
    void AppendUnsigned(uint32_t value);
    void Insert(uint32_t index, const V_String& other);
    void Delete(uint32_t index, uint32_t count);
    void KeepRange(uint32_t first, uint32_t last);
    void Mid(uint32_t index, uint32_t count);
    void TruncateAfter(uint32_t index);
    uint32_t ReplaceChar(char16_t find, char16_t replacement, bool caseSensitive = true);
    uint32_t Replace(const V_String& find, const V_String& replacement, bool caseSensitive = true);
    void MakeLower();
    void MakeUpper();
    void TrimLeft(const V_String& set);
    void TrimLeft(char16_t c);
    void TrimRight(const V_String& set);
    void TrimRight(char16_t c);
    void Trim(const V_String& set);
    void Trim(char16_t c);
    void Trim();
    void PadLeft(uint32_t length, char16_t c);
    void PadRight(uint32_t length, char16_t c);

    // Searching and comparing. A start of V_STRING_NOT_FOUND (-1) means from the natural end.
    uint32_t FindFromLeft(char16_t c, uint32_t start = V_STRING_NOT_FOUND, bool caseSensitive = true) const;
    uint32_t FindFromRight(char16_t c, uint32_t start = V_STRING_NOT_FOUND, bool caseSensitive = true) const;
    uint32_t FindStringFromLeft(const V_String& other, uint32_t start = V_STRING_NOT_FOUND,
                                bool caseSensitive = true) const;
    uint32_t FindStringFromRight(const V_String& other, uint32_t start = V_STRING_NOT_FOUND,
                                 bool caseSensitive = true) const;
    bool IsEqual(const V_String& other) const;
    bool operator==(const V_String& other) const { return IsEqual(other); }
    bool operator!=(const V_String& other) const { return !IsEqual(other); }
    int Compare(const V_String& other, bool caseSensitive = true) const;
    static bool CompareChars(const char16_t* a, const char16_t* b, bool caseSensitive = true);
    bool WildCompare(const V_String& text) const;

    // Conversion and other services.
    const char* GetNarrow();
    int32_t ToInt() const;
    int32_t ToLong() const { return ToInt(); }
    float ToFloat() const;
    void ToGUID(GUID& guid) const;
    uint32_t GetHash() const;
    uint32_t GetMemoryUsage() const;
    bool WriteToFile(V_File& file) const;
    bool ReadFromFile(V_File& file);
    bool WriteToMemory(uint8_t* buffer, uint32_t bufferSize, uint32_t& bytesWritten) const;
    bool ReadFromMemory(const uint8_t* buffer, uint32_t bytesAvailable, uint32_t& bytesRead);
    void CopyToClipboard();
    void GetFromClipboard();

    const char16_t* GetBuffer() const { return m_pData; }
    char16_t* GetWritableBuffer() { m_NarrowIsCurrent = false; return m_pData; }
    uint32_t GetSize() const { return m_Size; }
    uint32_t GetCapacity() const { return m_Capacity; }
    bool IsEmpty() const { return m_Size == 0; }
    bool IsDynamic() const { return m_IsDynamic; }
    char16_t operator[](uint32_t index) const { return m_pData[index]; }

    // The process-wide lock that guards the shared conversion buffers; re-entrant for its owner.
    static CRITICAL_SECTION& GetConversionLock();

protected:
    // Lays the string over a caller's buffer of capacity + 1 characters, empty.
    V_String(uint32_t capacity, char16_t* buffer, bool isDynamic);

    bool Grow(uint32_t sizeNeeded);
    void CopyIn(const char16_t* text, uint32_t length, const char16_t* truncationWarning);
    void SetFromAnsi(const char* text, uint32_t length, const char16_t* truncationWarning);
    bool CanHold(uint32_t length);
    bool CanHoldRecord(uint32_t length);

    uint32_t m_Capacity;
    char16_t* m_pData;
    uint32_t m_Size;
    bool m_IsDynamic;
    bool m_NarrowIsCurrent;
    char* m_pNarrowData;
};

// Copies a wide text into a buffer of count characters, always terminated; true when the whole text fitted.
bool V_SafeStringCopy(uint32_t count, char16_t* destination, const char16_t* source);
bool V_SafeFormat(char16_t* destination, uint32_t count, const char16_t* format, ...);
