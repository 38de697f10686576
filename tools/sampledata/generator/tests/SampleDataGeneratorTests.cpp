#include "SampleDataGenerator.h"

#include "ScriptedMessageBoxes.h"
#include "V_Resource/V_ToolResource.h"
#include "V_Standard/V_Ark.h"
#include "V_Standard/V_PathName.h"
#include "Win32TestFolder.h"

#include <gtest/gtest.h>

TEST(SampleDataGenerator, WrittenDatabaseOpensAndNamesItsRows)
{
    Win32TestFolder folder;
    ASSERT_TRUE(SampleDataGenerator::Write(folder.Path(u"Data")));

    V_PathName pack;
    pack = folder.Path(u"Data\\Database\\ZYN.vrp").c_str();
    ASSERT_TRUE(V_ToolResource::Initialize(pack));
    const uint32_t materials = V_ToolResource::GetTableIndex(V_String(u"Materials"));
    ASSERT_NE(materials, V_MAX_ULONG);
    V_String name;
    ASSERT_TRUE(V_ToolResource::GetEnumName(materials, 0, name));
    EXPECT_TRUE(name.IsEqual(V_String(u"MATERIAL_TERRAIN_DEFAULT")));
    V_ToolResource::Shutdown();

    for (const char16_t* name : SampleDataGenerator::kArchiveNames)
    {
        V_Ark ark;
        EXPECT_TRUE(ark.Open(folder.Path(u"Data\\Archives\\" + std::u16string(name) + u".Ark").c_str(), false, false))
            << VorneTest::ToUtf8(name);
    }
}
