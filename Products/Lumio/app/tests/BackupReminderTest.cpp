// When the backup reminder is due: the stored time of the last reminder or
// backup against now, by the interval code, as a table (a week to the
// second, months back by the calendar, a day that runs on into the next
// month, a January, a clock set back, a code out of range); an unreadable
// time is written as now and is not due.
#include "Products/Lumio/app/CatalogMaintenance.h"
#include "Products/Lumio/app/tests/OptionsTestSupport.h"

#include "Platform/win32/Time.h"

#include <cstring>

namespace backup_reminder_test
{
using namespace optionstest;

SYSTEMTIME At(int year, int month, int day, int hour, int minute, int second)
{
    SYSTEMTIME t{};
    t.wYear = WORD(year);
    t.wMonth = WORD(month);
    t.wDay = WORD(day);
    t.wHour = WORD(hour);
    t.wMinute = WORD(minute);
    t.wSecond = WORD(second);
    return t;
}

class ABackupReminder : public OptionsTest
{
protected:
    void Store(const SYSTEMTIME& last, DWORD interval)
    {
        CSettingsKey key(HKEY_CURRENT_USER, kProductKeyPath);
        key.SetBinary(CDBMaintenance::kLastBackupValue, &last, sizeof last);
        key.SetDWORD(CDBMaintenance::kIntervalValue, interval);
    }
    SYSTEMTIME StoredTime()
    {
        win32::CloseRegistryHives();
        SYSTEMTIME t{};
        HKEY key = nullptr;
        DWORD size = sizeof t, type = 0;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kProductKeyPath, 0, KEY_READ, &key) == ERROR_SUCCESS)
        {
            RegQueryValueExW(key, CDBMaintenance::kLastBackupValue, nullptr, &type, reinterpret_cast<BYTE*>(&t), &size);
            RegCloseKey(key);
        }
        EXPECT_EQ(type, DWORD(REG_BINARY));
        EXPECT_EQ(size, DWORD(sizeof t));
        return t;
    }
};

TEST_F(ABackupReminder, isDueByItsIntervalAsTheCalendarCountsIt)
{
    struct Case
    {
        const char* what;
        DWORD interval;
        SYSTEMTIME last, now;
        bool due;
    };
    const Case cases[] = {
        {"a week to the second", 0, At(2026, 3, 1, 12, 0, 0), At(2026, 3, 8, 12, 0, 0), true},
        {"a week less a second", 0, At(2026, 3, 1, 12, 0, 1), At(2026, 3, 8, 12, 0, 0), false},
        {"two weeks", 1, At(2026, 3, 1, 12, 0, 0), At(2026, 3, 15, 12, 0, 0), true},
        {"two weeks less a day", 1, At(2026, 3, 2, 12, 0, 0), At(2026, 3, 15, 12, 0, 0), false},
        // 31 March less a month is 31 February, which runs on to 3 March.
        {"a month from 31 March, the 3rd at that time", 2, At(2027, 3, 3, 10, 0, 0), At(2027, 3, 31, 10, 0, 0), true},
        {"a month from 31 March, the 3rd later", 2, At(2027, 3, 3, 10, 0, 1), At(2027, 3, 31, 10, 0, 0), false},
        {"a month in January goes to December", 2, At(2026, 12, 15, 9, 0, 0), At(2027, 1, 15, 9, 0, 0), true},
        {"a month in January, a day short", 2, At(2026, 12, 16, 9, 0, 0), At(2027, 1, 15, 9, 0, 0), false},
        {"two months", 3, At(2026, 1, 10, 0, 0, 0), At(2026, 3, 10, 0, 0, 0), true},
        {"three months", 4, At(2026, 1, 10, 0, 0, 1), At(2026, 4, 10, 0, 0, 0), false},
        {"six months across the year", 5, At(2026, 8, 20, 0, 0, 0), At(2027, 2, 20, 0, 0, 0), true},
        {"a year", 6, At(2026, 1, 1, 0, 0, 0), At(2027, 1, 1, 0, 0, 0), true},
        {"a year less a second", 6, At(2026, 1, 1, 0, 0, 1), At(2027, 1, 1, 0, 0, 0), false},
        {"a clock set back", 0, At(2027, 1, 1, 0, 0, 0), At(2026, 1, 1, 0, 0, 0), false},
        {"the same moment", 0, At(2027, 1, 1, 0, 0, 0), At(2027, 1, 1, 0, 0, 0), false},
        {"a code out of range", 7, At(2000, 1, 1, 0, 0, 0), At(2027, 1, 1, 0, 0, 0), false},
    };
    for (const Case& c : cases)
    {
        Store(c.last, c.interval);
        EXPECT_EQ(CDBMaintenance::IsBackupDue(kProductKeyPath, &c.now) != FALSE, c.due) << c.what;
    }
}

TEST_F(ABackupReminder, startsItsIntervalWhenNoTimeCanBeRead)
{
    const SYSTEMTIME now = At(2027, 5, 6, 7, 8, 9);
    // Nothing stored at all, then a value of the wrong size.
    EXPECT_FALSE(CDBMaintenance::IsBackupDue(kProductKeyPath, &now));
    SYSTEMTIME stored = StoredTime();
    EXPECT_EQ(std::memcmp(&stored, &now, sizeof now), 0);
    CSettingsKey(HKEY_CURRENT_USER, kProductKeyPath).SetBinary(CDBMaintenance::kLastBackupValue, "12345", 5);
    const SYSTEMTIME later = At(2028, 1, 1, 0, 0, 0);
    EXPECT_FALSE(CDBMaintenance::IsBackupDue(kProductKeyPath, &later));
    stored = StoredTime();
    EXPECT_EQ(std::memcmp(&stored, &later, sizeof later), 0);
    // The default interval is a month: due a month after that.
    const SYSTEMTIME monthOn = At(2028, 2, 1, 0, 0, 0);
    EXPECT_TRUE(CDBMaintenance::IsBackupDue(kProductKeyPath, &monthOn));
}
} // namespace backup_reminder_test
