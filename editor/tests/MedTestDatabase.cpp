/*
 * Sets up the sample data folder as the current folder, opens its database on request, and on
 * destruction undoes both.
 */
#include "MedTestDatabase.h"

#include "SampleDataCache.h"

namespace MedTest
{
SampleDataFolder::SampleDataFolder()
{
    V_File::GetCurrentFolder(m_PreviousFolder, 260);
    m_IsWritten = SampleDataCache::Write(m_Folder.Path()) && V_File::SetCurrentFolder(m_Folder.Path().c_str());
}

SampleDataFolder::~SampleDataFolder()
{
    // Runs before m_Folder is destroyed, so the process has left it by then.
    V_ToolResource::Shutdown();
    V_File::SetCurrentFolder(m_PreviousFolder);
}

bool SampleDataFolder::OpenDatabase() const
{
    return V_ToolResource::Initialize(PathOf(m_Folder.Path(u"Database\\ZYN.vrp")));
}
} // namespace MedTest
