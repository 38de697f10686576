/*
 * Checks the date and time texts, the parts and the conversions of V_DateTime against a clock that
 * stands still. UseClock gives the Win32 layer a fixed present and a local offset, the Time and
 * Date helpers format a given UTC time under that offset, and TearDown takes the test clock away
 * again. Modes count from 1, so the tables of expected texts are read at mode - 1. The conversion
 * from seconds and the locale conventions need no clock and are tested outside the fixture.
 */
#include "V_Standard/system/V_DateTime.h"

#include "ScriptedMessageBoxes.h"
#include "V_Standard/text/V_String.h"
#include "win32/Win32Locale.h"
#include "win32/Win32Time.h"

#include <gtest/gtest.h>
#include <string>

using VorneTest::ExpectAssertion;
using VorneTest::ToUtf8;

namespace
{
// The day of the week stays 0 whatever the date, so the weekday names in the texts have to be
// worked out from year, month and day.
SYSTEMTIME Utc(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute, uint16_t second = 0,
               uint16_t milliseconds = 0)
{
    SYSTEMTIME time{};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    time.wHour = hour;
    time.wMinute = minute;
    time.wSecond = second;
    time.wMilliseconds = milliseconds;
    return time;
}

// The clock stands still at a fixed UTC time with a chosen local offset, whatever the machine's time and zone.
class V_DateTimeTest : public testing::Test
{
protected:
    // The offset is what local time has over UTC: 120 puts local clocks two hours ahead, -300 five
    // hours behind.
    void UseClock(const SYSTEMTIME& utcNow, LONG localMinusUtcMinutes)
    {
        Win32SetTestClock(&utcNow, localMinusUtcMinutes);
    }
    // Runs after a failed test too, so a fixed clock does not reach the tests that follow.
    void TearDown() override { Win32SetTestClock(nullptr); }

    static std::string Time(uint32_t mode, const SYSTEMTIME& utc)
    {
        V_String text;
        V_DateTime::FormatTime(text, mode, utc);
        return ToUtf8(text.GetBuffer());
    }
    static std::string Date(uint32_t mode, const SYSTEMTIME& utc)
    {
        V_String text;
        V_DateTime::FormatDate(text, mode, utc);
        return ToUtf8(text.GetBuffer());
    }
};
} // namespace

TEST_F(V_DateTimeTest, TimeTextsInEveryMode)
{
    UseClock(Utc(2005, 3, 10, 12, 0), 0);
    // Small parts show the padding: the hour 1 stays bare, minutes and seconds fill two places,
    // and 42 milliseconds must read 042, since .42 would mean 420.
    const SYSTEMTIME afternoon = Utc(2005, 3, 10, 13, 5, 9, 42);
    const char* expected[] = {"1:05 PM", "1:05:09 PM", "1:05:09.042 PM", "13:05", "13:05:09", "13:05:09.042"};
    for (uint32_t mode = 1; mode <= 6; ++mode)
        EXPECT_EQ(Time(mode, afternoon), expected[mode - 1]) << mode;
}

TEST_F(V_DateTimeTest, TwelveHourClockNamesMidnightAndNoonTwelve)
{
    UseClock(Utc(2005, 3, 10, 12, 0), 0);
    // Hours 0 and 12 both read 12 on the twelve-hour clock, and the suffix alone tells them apart.
    // The 24-hour text leaves the hour unpadded, so half past midnight is 0:30.
    const struct
    {
        uint16_t hour, minute;
        const char* twelve;
        const char* twentyFour;
    } cases[] = {
        {0, 30, "12:30 AM", "0:30"},  {1, 0, "1:00 AM", "1:00"},   {11, 59, "11:59 AM", "11:59"},
        {12, 0, "12:00 PM", "12:00"}, {13, 1, "1:01 PM", "13:01"}, {23, 59, "11:59 PM", "23:59"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Time(1, Utc(2005, 3, 10, c.hour, c.minute)), c.twelve) << c.hour;
        EXPECT_EQ(Time(4, Utc(2005, 3, 10, c.hour, c.minute)), c.twentyFour) << c.hour;
    }
}

TEST_F(V_DateTimeTest, DateTextsInEveryMode)
{
    UseClock(Utc(2005, 3, 10, 12, 0), 0);
    const SYSTEMTIME thursday = Utc(2005, 3, 10, 9, 0);
    const char* expected[] = {"Thursday, March 10, 2005",
                              "Thu, Mar 10, 2005",
                              "March 10, 2005",
                              "Mar 10, 2005",
                              "10 March 2005",
                              "10 Mar 2005",
                              "03/10/2005",
                              "10.03.2005",
                              "2005-03-10"};
    for (uint32_t mode = 1; mode <= 9; ++mode)
        EXPECT_EQ(Date(mode, thursday), expected[mode - 1]) << mode;
    EXPECT_EQ(Date(1, Utc(1999, 12, 5, 9, 0)), "Sunday, December 5, 1999");
    EXPECT_EQ(Date(2, Utc(2024, 9, 21, 9, 0)), "Sat, Sep 21, 2024");
}

TEST_F(V_DateTimeTest, TextsShowLocalTime)
{
    // Two hours ahead, 23:30 UTC on the 10th is 1:30 on the 11th, so the day and the weekday must
    // move along with the hour.
    UseClock(Utc(2005, 3, 10, 12, 0), 120);
    const SYSTEMTIME lateEvening = Utc(2005, 3, 10, 23, 30);
    EXPECT_EQ(Time(6, lateEvening), "1:30:00.000");
    EXPECT_EQ(Date(1, lateEvening), "Friday, March 11, 2005");
    UseClock(Utc(2005, 3, 10, 12, 0), -300);
    // Five hours back from 2:15:07 on 1 March is 21:15:07 on the day before, which is 28 February
    // because 2005 is no leap year.
    EXPECT_EQ(Time(2, Utc(2005, 3, 1, 2, 15, 7)), "9:15:07 PM");
    EXPECT_EQ(Date(9, Utc(2005, 3, 1, 2, 15, 7)), "2005-02-28");
}

TEST_F(V_DateTimeTest, CurrentTextsAndPartsComeFromTheClock)
{
    // With 60 minutes added, 18:07 becomes 19:07. The texts and the single parts must both show
    // the local hour.
    UseClock(Utc(2026, 12, 13, 18, 7, 5, 250), 60);
    V_String text;
    V_DateTime::FormatCurrentDate(text, 9);
    EXPECT_EQ(ToUtf8(text.GetBuffer()), "2026-12-13");
    V_DateTime::FormatCurrentTime(text, 3);
    EXPECT_EQ(ToUtf8(text.GetBuffer()), "7:07:05.250 PM");
    EXPECT_EQ(V_DateTime::GetYear(), 2026u);
    EXPECT_EQ(V_DateTime::GetMonth(), 12u);
    EXPECT_EQ(V_DateTime::GetDay(), 13u);
    EXPECT_EQ(V_DateTime::GetHour(), 19u);
    EXPECT_EQ(V_DateTime::GetMinute(), 7u);
    EXPECT_EQ(V_DateTime::GetSecond(), 5u);
    EXPECT_EQ(V_DateTime::GetMilliseconds(), 250u);
}

TEST_F(V_DateTimeTest, ModesOutsideTheTablesAreReportedAndGiveUnknown)
{
    UseClock(Utc(2005, 3, 10, 12, 0), 0);
    // The report is announced anew before each call. 7 is the first mode past the six for times, 0
    // lies just below them, and 10 is the first past the nine for dates.
    ExpectAssertion(u"Invalid time mode");
    EXPECT_EQ(Time(7, Utc(2005, 3, 10, 9, 0)), "Unknown");
    ExpectAssertion(u"Invalid time mode");
    EXPECT_EQ(Time(0, Utc(2005, 3, 10, 9, 0)), "Unknown");
    ExpectAssertion(u"Invalid date mode");
    EXPECT_EQ(Date(10, Utc(2005, 3, 10, 9, 0)), "Unknown");
}

TEST_F(V_DateTimeTest, TimeThatIsNoDateGivesUnknownWithoutReport)
{
    // The modes are valid here and the time itself is not: there is no month 13 and no 30
    // February. No report is announced, so one would be unexpected.
    EXPECT_EQ(Time(1, Utc(2005, 13, 10, 9, 0)), "Unknown");
    EXPECT_EQ(Date(1, Utc(2005, 2, 30, 9, 0)), "Unknown");
}

TEST(V_DateTime, SecondsSince1970BecomeFileTimes)
{
    // A FILETIME counts steps of 100 nanoseconds from 1601, and 1970 begins 11644473600 seconds
    // later. Times 10,000,000 that is the offset seen here, and the same number of seconds below
    // zero must come out as exactly 0.
    EXPECT_EQ(V_DateTime::SecondsToFileTime(0), 116444736000000000ull);
    EXPECT_EQ(V_DateTime::SecondsToFileTime(1), 116444736010000000ull);
    EXPECT_EQ(V_DateTime::SecondsToFileTime(-11644473600), 0ull);
    EXPECT_EQ(V_DateTime::SecondsToFileTime(1110412800), 116444736000000000ull + 11104128000000000ull);
}

TEST(V_DateTime, LocaleConventionsChooseTheDateModeAndClock)
{
    const struct
    {
        const char* dateFormat;
        const char* timeFormat;
        uint32_t dateMode;
        bool twentyFourHour;
    } cases[] = {
        {"%m/%d/%Y", "%I:%M:%S %p", 7, false},
        {"%d.%m.%Y", "%H:%M:%S", 8, true},
        {"%Y-%m-%d", "%H:%M", 9, true},
    };
    for (const auto& c : cases)
    {
        Win32SetTestLocaleFormats(c.dateFormat, c.timeFormat);
        EXPECT_EQ(V_DateTime::GetLocaleDateMode(), c.dateMode) << c.dateFormat;
        EXPECT_EQ(V_DateTime::IsLocale24Hour(), c.twentyFourHour) << c.timeFormat;
    }
    // Takes the test formats away, so the last row does not stay in force for later tests.
    Win32SetTestLocaleFormats(nullptr, nullptr);
}
