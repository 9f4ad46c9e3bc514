// The date-count cache hears the browser's asset changes: a change whose
// low four flags (the date fields') are all clear posts nothing to the
// calendar view; any other posts the catalog-changed message (1026) with
// the flags, which the view reads to decide whether to refresh.
#include "Products/Lumio/browse/calendar/CalendarCache.h"

#include "Platform/windows/Message.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/UpdateTypes.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace calendar_cache_flags_test
{
// Answers nothing: the flags test asks no counts.
class SilentSource : public CalendarCountSource
{
public:
    bool CountDates(const CalendarCountQuestion&, std::vector<CDBDateCountRec>&) override { return false; }
    bool GetDateRange(int, int, CalendarTime&, CalendarTime&) override { return false; }
    bool FindDate(bool, int, int, const CalendarTime&, CalendarTime&) override { return false; }
};

TEST(CalendarCacheAssetChanges, postTheCatalogChangedMessageForTheDateFieldsFlagsOnly)
{
    win::test::InitGui();
    WNDCLASSW kind{};
    kind.lpfnWndProc = DefWindowProcW;
    kind.lpszClassName = u"CalendarFlagsView";
    RegisterClassW(&kind);
    HWND view = CreateWindowExW(0, u"CalendarFlagsView", u"calendar view", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(view, nullptr);
    SilentSource source;
    CCalendarCache cache({.source = &source, .view = view});
    struct Case
    {
        int flags;
        std::optional<WPARAM> posted; // the 1026's wParam, none when nothing is posted
    };
    const Case cases[] = {{0x10, std::nullopt}, {0x4, 4}, {0x8, 8}, {0x1, 1}, {0x2, 2}, {0x14, 0x14}, {0x20, std::nullopt},
                          {0, std::nullopt}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        DatabaseAssetUpdatedUT change;
        change.kind = kUpdateAssetUpdated;
        change.value = c.flags;
        cache.Update(nullptr, &change);
        MSG msg{};
        const BOOL got = PeekMessageW(&msg, view, CCalendarCache::kMessageCatalogChanged,
                                      CCalendarCache::kMessageCatalogChanged, PM_REMOVE);
        ASSERT_EQ(got != FALSE, c.posted.has_value());
        if (got)
        {
            EXPECT_EQ(msg.wParam, *c.posted);
            EXPECT_FALSE(PeekMessageW(&msg, view, CCalendarCache::kMessageCatalogChanged,
                                      CCalendarCache::kMessageCatalogChanged, PM_REMOVE))
                << "one message a change";
        }
    }
    DestroyWindow(view);
}
} // namespace calendar_cache_flags_test
