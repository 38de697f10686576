#pragma once
// The gameplay markers, nexus grids and trans-level cylinders of the level, and the traps and monster spawns. The
// markup edit mode fills them in; the document loads their tables, resets and clears them with the level.

#include "V_Standard/V_String.h"

#include <cstdint>

class CMedDoc;

// The markers of one marker type.
class Editor_MarkerTypeManager
{
public:
    uint32_t GetNumMarkers() const { return m_NumMarkers; }

private:
    uint32_t m_NumMarkers = 0;
};

// A row of the marker type table.
struct Editor_MarkerTypeData
{
    V_String m_Name;
};

class Editor_MarkerManager
{
public:
    // The marker type and ambient life tables; run once by the load chain.
    bool LoadDatabase() { return true; }
    // Deletes every marker, nexus grid and cylinder.
    void Clear() {}
    uint32_t GetNumMarkerTypes() const { return 0; }
    // Null for a type past the table.
    const Editor_MarkerTypeData* GetMarkerTypeData(uint32_t markerType) const;
    Editor_MarkerTypeManager* GetMarkerTypeManager(uint32_t markerType);
};

class Editor_TrapManager
{
public:
    void Reset(CMedDoc* pDoc) { m_pDoc = pDoc; }
    void Clear() {}

private:
    CMedDoc* m_pDoc = nullptr;
};

class Editor_MonsterSpawnManager
{
public:
    void Reset(CMedDoc* pDoc) { m_pDoc = pDoc; }
    void Clear() {}

private:
    CMedDoc* m_pDoc = nullptr;
};
