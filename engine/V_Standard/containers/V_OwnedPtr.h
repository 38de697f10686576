#pragma once
// Sole ownership of one object, or of an array with V_OwnedPtr<T[]>, as std::unique_ptr gives it, for members of
// headers that hundreds of files include: with C++20, <memory> brings the streams along, over half a megabyte of
// source for every one of those files. The object is deleted when the owner goes or is reset, where its type must be
// complete.

#include <cstddef>
#include <type_traits>

template <typename T> class V_OwnedPtr
{
    using Element = std::remove_extent_t<T>;

public:
    constexpr V_OwnedPtr() = default;
    // pObject comes from new, or from new[] for an array.
    explicit V_OwnedPtr(Element* pObject) : m_pObject(pObject) {}
    V_OwnedPtr(V_OwnedPtr&& other) noexcept : m_pObject(other.Release()) {}
    V_OwnedPtr& operator=(V_OwnedPtr&& other) noexcept
    {
        Reset(other.Release());
        return *this;
    }
    V_OwnedPtr(const V_OwnedPtr&) = delete;
    V_OwnedPtr& operator=(const V_OwnedPtr&) = delete;
    ~V_OwnedPtr() { Reset(); }

    // Deletes the object held, if any, and holds pObject instead.
    void Reset(Element* pObject = nullptr)
    {
        static_assert(sizeof(Element) > 0, "deleting an incomplete type");
        Element* const pOld = m_pObject;
        m_pObject = pObject;
        if constexpr (std::is_array_v<T>)
            delete[] pOld;
        else
            delete pOld;
    }
    // Gives the object up without deleting it.
    Element* Release()
    {
        Element* const pObject = m_pObject;
        m_pObject = nullptr;
        return pObject;
    }
    Element* Get() const { return m_pObject; }
    Element* operator->() const requires(!std::is_array_v<T>) { return m_pObject; }
    Element& operator*() const requires(!std::is_array_v<T>) { return *m_pObject; }
    Element& operator[](size_t index) const requires(std::is_array_v<T>) { return m_pObject[index]; }
    explicit operator bool() const { return m_pObject != nullptr; }
    bool operator==(std::nullptr_t) const { return m_pObject == nullptr; }

private:
    Element* m_pObject = nullptr;
};
