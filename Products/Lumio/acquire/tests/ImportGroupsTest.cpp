// The import's groups: days and file types of a real card's files, the rows
// of the group list, and the walks that make the import state cancelled at
// once and in their middle.

#include "AcquireFixture.h"

#include "Platform/windows/Controls.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/acquire/ImportGroups.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Common/foundation/LocaleFormat.h"
#include "Platform/win32/Locale.h"

namespace acquiretest
{
namespace
{
// Each test fills a real list view through CImportGroups and reads the rows back with window
// messages, so it checks what the control holds and not what the groups meant to put there.
class ImportGroups : public AcquireTest
{
protected:
    void SetUp() override
    {
        AcquireTest::SetUp();
        win::test::InitGui();
        // Registers the list view's window class, without which the window below could not be
        // created.
        InitCommonControls();
        list = ::CreateWindowExW(0, WC_LISTVIEWW, u"", WS_POPUP | LVS_REPORT, 0, 0, 300, 200, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(list, nullptr);
        // The second column holds the counts that Rows reads as subitem 1.
        for (int column = 0; column < 2; ++column)
        {
            LVCOLUMNW c{LVCF_TEXT | LVCF_WIDTH, 0, 120, const_cast<LPWSTR>(u""), 0, 0};
            ::SendMessageW(list, LVM_INSERTCOLUMNW, WPARAM(column), LPARAM(&c));
        }
    }
    void TearDown() override
    {
        ::DestroyWindow(list);
        AcquireTest::TearDown();
    }
    // The date is set after the file is written, since writing stamps it with the current time. It
    // is given as UTC, so the stamp is the same in whatever time zone the test runs.
    void Put(const std::string& relative, const char* when)
    {
        MakeJpeg(OnCard(relative), "16x16");
        ASSERT_EQ(std::system(("touch -d '" + std::string(when) + " UTC' " + Quote(OnCard(relative))).c_str()), 0);
    }
    // Each row as "text|count|data".
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        const int count = int(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i)
        {
            WCHAR text[128] = {}, counted[32] = {};
            LVITEMW item{};
            item.mask = LVIF_TEXT | LVIF_PARAM;
            // Text and data are fetched together for column 0. The count needs a second message,
            // because it belongs to a subitem.
            item.iItem = i;
            item.pszText = text;
            item.cchTextMax = 128;
            ::SendMessageW(list, LVM_GETITEMW, 0, LPARAM(&item));
            LVITEMW sub{};
            sub.iSubItem = 1;
            sub.pszText = counted;
            sub.cchTextMax = 32;
            ::SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(i), LPARAM(&sub));
            rows.push_back(N(text) + "|" + N(counted) + "|" + std::to_string(item.lParam));
        }
        return rows;
    }
    // Starting from -1 includes row 0 in the search. The result is -1 when no row is selected.
    int SelectedRow() { return int(::SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)); }
    // Null switches the custom format off. The options stay locked until the function returns, so
    // both fields change together.
    void UseDateFormat(const char16_t* format)
    {
        auto browser = options->GetBrowserOptions();
        auto locked = browser.Lock();
        locked->outputCustomFormatSelected = format ? 1 : 0;
        locked->outputCustomDateFormat = format ? format : u"";
    }

    HWND list = nullptr;
};

// The day of a row packed into its data: 2009-05-03 gives 2009 << 16, 5 << 12 and 3, together
// 0x07D95003. The month needs four bits and the day five, so the fields do not overlap, and a
// later day is a larger number.
constexpr DWORD Packed(int year, int month, int day) { return DWORD(year) << 16 | DWORD(month) << 12 | DWORD(day); }

TEST_F(ImportGroups, listsTheDaysNewestFirstBelowTheAllRowWithTheirCounts)
{
    Put("DCIM/100CANON/IMG_0001.JPG", "2009-05-03 09:00");
    Put("DCIM/100CANON/IMG_0002.JPG", "2009-05-03 23:00");
    Put("DCIM/100CANON/IMG_0003.JPG", "2009-05-01 12:00");
    Put("DCIM/100CANON/IMG_0004.JPG", "2009-05-02 12:00");
    Put("DCIM/101CANON/IMG_0005.JPG", "2009-05-02 08:00");
    Put("DCIM/101CANON/IMG_0006.JPG", "2010-01-31 08:00");
    Put("DCIM/101CANON/IMG_0007.JPG", "2008-12-31 23:59");
    auto info = NewImport(Card());
    int reacting = 0, synchronised = 0;
    CImportGroups groups({.options = options.get(),
                          .setReacting = [&](bool on) { reacting += on ? 1 : -1; },
                          .synchronise = [&] { ++synchronised; }});
    // The format is set after the groups were built, so it shows in the rows only if it is read
    // when they are filled.
    UseDateFormat(u"yyyy.MM.dd");
    groups.FillDateGroups(info->GetFileList(), list);
    const std::string all = N(LoadAppString(CImportGroups::IDS_GROUP_ALL_DATES).GetString());
    ASSERT_FALSE(all.empty());
    // Seven files fall on five days. Those of 09:00 and 23:00 on 3 May share a row, and the row
    // for all dates carries 0 as its data.
    EXPECT_EQ(Rows(), (std::vector<std::string>{
                          all + "|(7)|0",
                          "2010.01.31|(1)|" + std::to_string(Packed(2010, 1, 31)),
                          "2009.05.03|(2)|" + std::to_string(Packed(2009, 5, 3)),
                          "2009.05.02|(2)|" + std::to_string(Packed(2009, 5, 2)),
                          "2009.05.01|(1)|" + std::to_string(Packed(2009, 5, 1)),
                          "2008.12.31|(1)|" + std::to_string(Packed(2008, 12, 31)),
                      }));
    EXPECT_EQ(SelectedRow(), 0);
    EXPECT_EQ(synchronised, 1);
    EXPECT_EQ(reacting, 0) << "nothing checked: the check boxes were never stopped";
    const std::vector<int>* may3 = groups.DateGroup(CFileDate::FromPacked(Packed(2009, 5, 3)));
    ASSERT_NE(may3, nullptr);
    // A group holds indexes into the file list, here the first two files.
    EXPECT_EQ(*may3, (std::vector<int>{0, 1}));
    const CFileDate back = CFileDate::FromPacked(Packed(2009, 5, 3));
    EXPECT_EQ(back.Time().wYear, 2009);
    EXPECT_EQ(back.Time().wMonth, 5);
    EXPECT_EQ(back.Time().wDay, 3);
    // The fields are unsigned, so a sum of 0 proves each of the three to be 0.
    EXPECT_EQ(back.Time().wHour + back.Time().wDayOfWeek + back.Time().wMilliseconds, 0);

    // Without the custom format: the user's short date; with files checked
    // the boxes stop reacting while the rows are made and react again after.
    UseDateFormat(nullptr);
    info->GetFileList()->SetCheck(2, true);
    std::vector<int> seen;
    // No synchronise callback is given here, so filling must manage without it.
    CImportGroups quiet({.options = options.get(), .setReacting = [&](bool on) { seen.push_back(on); }});
    quiet.FillDateGroups(info->GetFileList(), list);
    // False is kept as 0 and true as 1: the boxes are switched off once and then on again.
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
    WCHAR shortDate[64] = {};
    SYSTEMTIME mayThird{};
    mayThird.wYear = 2009;
    mayThird.wMonth = 5;
    mayThird.wDay = 3;
    // The expected text comes from the system's own function, so the test does not depend on the
    // user's locale.
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &mayThird, nullptr, shortDate, 64);
    // Row 2 is 3 May, after the row for all dates and 31 January 2010.
    EXPECT_EQ(Rows()[2], N(shortDate) + "|(2)|" + std::to_string(Packed(2009, 5, 3)));
    // Guards against a locale whose short date looks like the custom format, where the check above
    // would prove nothing.
    EXPECT_NE(N(shortDate), "2009.05.03");
}

TEST_F(ImportGroups, groupsTypesByTheirUpperCaseExtensionInOrder)
{
    // Three spellings of one extension must end in a single group, .JPG with three files, while
    // .JPEG stays a group of its own.
    Put("a.jpg", "2009-05-03 09:00");
    Put("b.JPG", "2009-05-03 09:00");
    Put("c.Jpg", "2009-05-03 09:00");
    fs::copy_file(kCameraRaw, OnCard("d.CR2"));
    ASSERT_EQ(std::system(("/usr/bin/convert -size 8x8 xc:red " + Quote(OnCard("e.png"))).c_str()), 0);
    ASSERT_EQ(std::system(("/usr/bin/convert -size 8x8 xc:red " + Quote(OnCard("f.tif"))).c_str()), 0);
    // The dot in the folder name must not be taken for the start of an extension.
    Put("sub.dir/g.jpeg", "2009-05-03 09:00");
    auto info = NewImport(Card());
    CImportGroups groups({.options = options.get()});
    groups.FillTypeGroups(info->GetFileList(), list);
    const std::string all = N(LoadAppString(CImportGroups::IDS_GROUP_ALL_TYPES).GetString());
    // The types are sorted by name. Their data is the row number, 1 to 5, with 0 again for the row
    // of all types.
    EXPECT_EQ(Rows(), (std::vector<std::string>{all + "|(7)|0", ".CR2|(1)|1", ".JPEG|(1)|2", ".JPG|(3)|3",
                                                ".PNG|(1)|4", ".TIF|(1)|5"}));
    EXPECT_EQ(groups.TypeOfRow(3), u".JPG");
    // A row beyond the end gives an empty type instead of failing.
    EXPECT_EQ(groups.TypeOfRow(9), u"");
    ASSERT_NE(groups.TypeGroup(u".JPG"), nullptr);
    EXPECT_EQ(groups.TypeGroup(u".JPG")->size(), 3u);
    EXPECT_EQ(SelectedRow(), -1) << "no row is selected for types";

    // The type starts at the last dot of the file name, folders left aside: x.tar.gz gives .GZ and
    // a.b/noext gives nothing. A name that starts with a dot counts as all extension, and a
    // trailing dot stays as the type.
    const struct
    {
        const char16_t* path;
        const char16_t* type;
    } types[] = {{u"/card/noext", u""}, {u"/card/a.b/noext", u""}, {u"/card/x.tar.gz", u".GZ"},
                 {u"/card/.hidden", u".HIDDEN"}, {u"/card/trailing.", u"."}};
    for (const auto& t : types)
        EXPECT_EQ(N(FileTypeOf(t.path)), N(t.type)) << N(t.path);
}

TEST_F(ImportGroups, doNothingWithoutAFileList)
{
    CImportGroups groups({.options = options.get()});
    // A row put there beforehand shows that a fill without a file list does not even clear the
    // control.
    LVITEMW item{LVIF_TEXT, 0, 0, 0, 0, const_cast<LPWSTR>(u"kept")};
    ::SendMessageW(list, LVM_INSERTITEMW, 0, LPARAM(&item));
    groups.FillDateGroups(nullptr, list);
    groups.FillTypeGroups(nullptr, list);
    EXPECT_EQ(Rows().size(), 1u);
}

// The import state made as the preparation makes it, on a card of 3,000
// files: a cancel set at once leaves an empty list; one set by the walk's
// own progress in the middle of the listing or of the pairing stops it
// there.
TEST_F(ImportGroups, stateWalksStopAtTheirNextStepOnceCancelled)
{
    fs::create_directories(OnCard("DCIM/100CANON"));
    MakeJpeg(OnCard("DCIM/100CANON/seed.jpg"), "8x8");
    // Even numbers become .CR2 and odd ones .JPG, from 1000 to 3999. No two files share a number,
    // so the pairing has to look through files that have no partner.
    for (int i = 0; i < 3000; ++i)
        fs::copy_file(OnCard("DCIM/100CANON/seed.jpg"),
                      OnCard("DCIM/100CANON/IMG_" + std::to_string(1000 + i) + (i % 2 ? ".JPG" : ".CR2")));
    // Leaves exactly the 3,000 numbered files that the last case expects to be listed.
    fs::remove(OnCard("DCIM/100CANON/seed.jpg"));
    struct Case
    {
        const char* what;
        int cancelAtStep; // -1: cancelled before the walks start
        bool inPairing;
        int listed;       // -1: any
    } cases[] = {
        {"cancelled at once", -1, false, 0},
        {"cancelled during the listing", 200, false, 0},
        {"cancelled during the pairing", 1500, true, 3000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Built directly, so that the cancel and the progress callback are in place before the
        // first walk.
        auto info = std::make_unique<CImportInfo>(&host, W(Card()));
        int steps = 0, pairingSteps = 0;
        if (c.cancelAtStep < 0)
            info->Cancel();
        info->SetWalkProgress([&](int phase, int) {
            ++steps;
            if (phase == CImportInfo::kWalkPairing)
                ++pairingSteps;
            // Steps of the pairing are counted apart, so that 1500 means the middle of that walk
            // whatever the listing took. With -1 the comparison is never true, as that case has
            // cancelled already.
            if ((c.inPairing ? pairingSteps : steps) == c.cancelAtStep)
                info->Cancel();
        });
        CImportFLController* fileList = info->GetFileList();
        info->BuildRawJpegPairs();
        ASSERT_NE(fileList, nullptr);
        EXPECT_EQ(fileList->GetItemCount(), c.listed);
        EXPECT_TRUE(info->IsCancelled());
        // The walk unwinds after the cancel, asking a few more times on its way out.
        if (c.cancelAtStep < 0)
            EXPECT_LE(steps, 5);
        else if (!c.inPairing)
            EXPECT_LE(steps, c.cancelAtStep + 5);
        else
        {
            // Here no further step is allowed: the pairing must end at the very step that
            // cancelled it.
            EXPECT_EQ(pairingSteps, c.cancelAtStep);
            EXPECT_LT(info->GetPairs().size(), 1500u);
        }
    }
}
} // namespace
} // namespace acquiretest
