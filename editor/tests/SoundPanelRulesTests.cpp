// The sound panel's offered rows and its trackbars' scales.

#include "editor/sounds/SoundPanelRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The placeable state goes to m_Flag and the loaded state to m_IsValidEntry. A row needs both to
// be offered, so a case names the loaded state only where it is false.
SoundEventRow SoundRulesRow(const char16_t* name, bool placeable, bool loaded = true)
{
    SoundEventRow row;
    row.m_Name = name;
    row.m_Flag = placeable;
    row.m_IsValidEntry = loaded;
    return row;
}

// Each offered row as "<row>:<text>".
std::vector<std::u16string> SoundRulesOffered(const std::vector<SoundEventRow>& rows)
{
    std::vector<std::u16string> offered;
    // m_Row is the index in the whole table, not among the offered rows: TONE, behind two rows
    // left out, reads "2:TONE". It becomes a single character counted up from '0', so a case
    // should hold ten rows at most.
    for (const SoundPanelRules::AvailableSound& sound :
         SoundPanelRules::AvailableSounds(rows.data(), static_cast<uint32_t>(rows.size())))
        offered.push_back(std::u16string(1, static_cast<char16_t>(u'0' + sound.m_Row)) + u":" +
                          sound.m_Text.GetBuffer());
    return offered;
}
} // namespace

TEST(SoundPanelRules, OnlyLoadedPlaceableRowsAreOfferedWithoutTheNamePrefix)
{
    const struct
    {
        const char* what;
        std::vector<SoundEventRow> rows;
        std::vector<std::u16string> offered;
    } cases[] = {
        {"placeable rows in row order",
         {SoundRulesRow(u"SOUND_EVENT_WIND", true), SoundRulesRow(u"SOUND_EVENT_BELL", true)},
         {u"0:WIND", u"1:BELL"}},
        {"a row not placeable, or not loaded, is left out",
         {SoundRulesRow(u"SOUND_EVENT_SILENCE", false), SoundRulesRow(u"SOUND_EVENT_GONE", true, false),
          SoundRulesRow(u"SOUND_EVENT_TONE", true)},
         {u"2:TONE"}},
        {"a name of exactly 12 characters shows empty", {SoundRulesRow(u"SOUND_EVENT_", true)}, {u"0:"}},
        {"so does a shorter one", {SoundRulesRow(u"SHORT", true)}, {u"0:"}},
        {"thirteen characters leave one", {SoundRulesRow(u"SOUND_EVENT_X", true)}, {u"0:X"}},
        {"no placeable row offers nothing",
         {SoundRulesRow(u"SOUND_EVENT_A", false), SoundRulesRow(u"SOUND_EVENT_B", false)},
         {}},
        {"no table", {}, {}},
    };
    // The expected texts lose their first twelve characters by count. SOUND_EVENT_X has thirteen
    // and shows X, while SHORT has five and shows an empty text, yet its row is still offered.
    for (const auto& c : cases)
        EXPECT_EQ(SoundRulesOffered(c.rows), c.offered) << c.what;
}

TEST(SoundPanelRules, MinimumDistanceZeroStaysAboveNothing)
{
    // Position 0 gives a tiny positive range in place of 0, and line by line the other positions
    // give their own number.
    EXPECT_EQ(SoundPanelRules::MinimumRangeOf(0), 1e-8f);
    EXPECT_GT(SoundPanelRules::MinimumRangeOf(0), 0.0f);
    EXPECT_EQ(SoundPanelRules::MinimumRangeOf(1), 1.0f);
    EXPECT_EQ(SoundPanelRules::MinimumRangeOf(100), 100.0f);
    // The tiny range rounds back to 0, so the lowest position also shows again as itself.
    EXPECT_EQ(SoundPanelRules::MinimumRangePosition(1e-8f), 0);
    // A range set elsewhere shows at the nearest position.
    EXPECT_EQ(SoundPanelRules::MinimumRangePosition(20.4f), 20);
    EXPECT_EQ(SoundPanelRules::MinimumRangePosition(20.6f), 21);
}

// A new sound (range 20, volume 1.0) shows 20 and 100; every position the designer sets shows again as itself.
TEST(SoundPanelRules, EveryTrackbarPositionSurvivesItsRoundTrip)
{
    EXPECT_EQ(SoundPanelRules::MinimumRangePosition(20.0f), 20);
    EXPECT_EQ(SoundPanelRules::VolumePosition(1.0f), 100);
    // The float nearest to 0.29 lies just under it: times 100 it is about 28.9999992, which must
    // round to 29 and not be cut to 28.
    EXPECT_FLOAT_EQ(SoundPanelRules::VolumeOf(29), 0.29f);
    // Both ends of the scale are included, as position 0 takes the special minimum range.
    for (int32_t position = 0; position <= SoundPanelRules::kTrackbarMax; ++position)
    {
        EXPECT_EQ(SoundPanelRules::VolumePosition(SoundPanelRules::VolumeOf(position)), position);
        EXPECT_EQ(SoundPanelRules::MinimumRangePosition(SoundPanelRules::MinimumRangeOf(position)), position);
    }
}
