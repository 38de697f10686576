#pragma once
// A step of the level that only counts how often it is applied, holding a given number of bytes: what the shell's
// tests put into the history.

#include "editor/document/UndoableCmd.h"

#include <cstdint>

class CountingCmd : public UndoableCmd
{
public:
    CountingCmd(int& applied, const char16_t* name, uint32_t bytes, int32_t icon = -1)
        : m_Applied(applied), m_Bytes(bytes)
    {
        m_Name = name;
        m_IconIndex = icon;
    }
    bool Execute() override
    {
        ++m_Applied;
        return true;
    }
    bool UnExecute() override
    {
        --m_Applied;
        return true;
    }
    uint32_t GetMemorySize() const override { return m_Bytes; }

private:
    int& m_Applied;
    uint32_t m_Bytes;
};
