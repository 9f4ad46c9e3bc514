// The import dialog's rules without its window: the subfolder text's
// filter, clean-up and check, the remembered lists and their registry
// forms, the folders' names and where the dialog opens.

#include "AcquireFixture.h"

#include "Common/items/ItemIDList.h"
#include "Products/Lumio/acquire/ImportDialogRules.h"

#include <fstream>

namespace acquiretest
{
namespace
{
// Checks functions that work on plain values, such as a text with a mode and caret, lists and
// their stored bytes, or rectangles, so no window is needed. Most tests run a table of inputs with
// their expected results. The folder tests also need the fixture's temporary folder, and cross
// between paths and shell item lists with two helpers. One copies a list's bytes before freeing it
// and returns an empty vector if the path yields none; the other turns such bytes back into a path
// for comparing.
std::vector<BYTE> Pidl(const std::string& path)
{
    LPITEMIDLIST list = PathToPidl(W(path).c_str(), nullptr);
    std::vector<BYTE> bytes;
    if (list)
    {
        const BYTE* p = reinterpret_cast<const BYTE*>(list);
        bytes.assign(p, p + GetPIDLSize(list));
        ShellFree(list);
    }
    return bytes;
}

// Returns "(none)" when the shell finds no path for the list, so that a failed comparison shows
// it. The bytes must hold a whole item list.
std::string PathOf(const std::vector<BYTE>& pidl)
{
    WCHAR path[MAX_PATH]{};
    if (!SHGetPathFromIDListW(reinterpret_cast<LPCITEMIDLIST>(pidl.data()), path))
        return "(none)";
    return win32::Utf16ToUtf8(path);
}

// The caret is a position in the typed text, and caretAfter the matching position in the kept
// text.
struct FilterCase
{
    std::u16string typed;
    int mode;
    int caret;
    std::u16string kept;
    int caretAfter;
};

TEST(ImportDialogRules, theTypedCharacterFilterKeepsWhatEachModeTakes)
{
    // The caret moves back by one for each character dropped before it: in "a|b" it goes from 3 to
    // 2, while in "a*b" it stands at 1, before the dropped one, and stays. The date modes also
    // change case, so YYYY-mm-DD becomes yyyy-MM-dd with the caret unmoved.
    const FilterCase cases[] = {
        {u"a|b", kSubfolderFixedText, 3, u"ab", 2},
        {u"a<>b", kSubfolderFixedText, 4, u"ab", 2}, // two side by side, both go
        {u"Trip: \"Rome\"/2026?", kSubfolderFixedText, 19, u"Trip Rome2026", 13},
        {u"a*b", kSubfolderFixedText, 1, u"ab", 1}, // the caret before the dropped one stays
        {u"YYYY-mm-DD", kSubfolderToday, 10, u"yyyy-MM-dd", 10},
        {u"yyyy / MM / dd", kSubfolderFileDate, 14, u"yyyy / MM / dd", 14},
        {u"yyyyx", kSubfolderTodayToo, 5, u"yyyy", 4}, // a letter such as x is refused
        {u"d.M,y", kSubfolderToday, 5, u"d.M,y", 5},
        {u"any|thing", kSubfolderSourceFolder, 9, u"any|thing", 9}, // mode 4 filters nothing
    };
    for (const FilterCase& c : cases)
    {
        std::u16string text = c.typed;
        // The filter changes both text and caret in place, so each case works on copies.
        int caret = c.caret;
        FilterSubfolderText(text, c.mode, &caret);
        EXPECT_EQ(win32::Utf16ToUtf8(text), win32::Utf16ToUtf8(c.kept)) << win32::Utf16ToUtf8(c.typed);
        EXPECT_EQ(caret, c.caretAfter) << win32::Utf16ToUtf8(c.typed);
    }
}

TEST(ImportDialogRules, theSubfolderTextIsSplitAtItsSeparatorsAndRefusedWhenNothingIsLeft)
{
    // Both slashes count as separators and come out as a backslash. Spaces go only around
    // separators and at the ends; the one inside "Trip 2026" stays.
    const std::pair<std::u16string, std::u16string> normalised[] = {
        {u"yyyy / MM / dd", u"yyyy\\MM\\dd"},
        {u"yyyy/MM", u"yyyy\\MM"},              // no space: only the separators change
        {u" yyyy \\\\ MM ", u"yyyy\\MM"},       // empty parts between separators go
        {u"yyyy \\ ", u"yyyy\\"},               // a rest of spaces leaves a trailing separator
        {u"Trip 2026", u"Trip 2026"},
    };
    for (const auto& [typed, taken] : normalised)
        EXPECT_EQ(win32::Utf16ToUtf8(NormaliseSubfolderText(typed)), win32::Utf16ToUtf8(taken))
            << win32::Utf16ToUtf8(typed);

    // The result is the id of the message to show, or 0 if the text is accepted. An empty text
    // gets a different message in the date modes than in the fixed one, and is fine when the
    // source folder's name is used. The check is looser than the typing filter: it takes the slash
    // in "Trip/Rome", which the filter drops from a fixed text.
    const std::tuple<std::u16string, int, UINT> checks[] = {
        {u"", kSubfolderToday, IDS_IMPORT_EMPTY_DATE_FORMAT},
        {u"", kSubfolderFileDate, IDS_IMPORT_EMPTY_DATE_FORMAT},
        {u" / \\ ", kSubfolderTodayToo, IDS_IMPORT_EMPTY_DATE_FORMAT}, // separators alone
        {u"", kSubfolderFixedText, IDS_IMPORT_BAD_FOLDER_NAME},
        {u"  ", kSubfolderFixedText, IDS_IMPORT_BAD_FOLDER_NAME},
        {u"a:b", kSubfolderFixedText, IDS_IMPORT_BAD_FOLDER_NAME}, // pasted past the filter
        {u"a\tb", kSubfolderFixedText, IDS_IMPORT_BAD_FOLDER_NAME},
        {u"Trip/Rome", kSubfolderFixedText, 0},
        {u"yyyy-MM-dd", kSubfolderToday, 0},
        {u"", kSubfolderSourceFolder, 0},
    };
    for (const auto& [text, mode, expected] : checks)
        EXPECT_EQ(CheckSubfolderText(text, mode), expected) << win32::Utf16ToUtf8(text) << " mode " << mode;
}

TEST(ImportDialogRules, theDateExampleReadsMinutesAsMonthsAndEachModeHasItsList)
{
    SYSTEMTIME day{};
    day.wYear = 2026;
    day.wMonth = 7;
    day.wDay = 4;
    // Minutes make no sense in a folder's date, so mm gives the month, 07, as MM does.
    EXPECT_EQ(win32::Utf16ToUtf8(SubfolderDateExample(u"yyyy-mm-dd", day)), "2026-07-04");
    EXPECT_EQ(win32::Utf16ToUtf8(SubfolderDateExample(u"yyyy\\MM", day)), "2026\\07");
    EXPECT_EQ(SubfolderDateExample(u"", day), u"");
    EXPECT_EQ(std::u16string(SubfolderFormatValueName(0)), u"ImportSubfolderFormatOneByName");
    EXPECT_EQ(std::u16string(SubfolderFormatValueName(1)), u"ImportSubfolderFormatOneByDate");
    EXPECT_EQ(std::u16string(SubfolderFormatValueName(2)), u"ImportSubfolderFormatManyByDate");
    // Modes 2 and 3 share one stored list, so a format used in one is offered in the other.
    EXPECT_EQ(std::u16string(SubfolderFormatValueName(3)), u"ImportSubfolderFormatManyByDate");
    // Compared as a pointer, because building a string from null, as the lines above do with their
    // names, would be undefined.
    EXPECT_EQ(SubfolderFormatValueName(4), nullptr);
    // Empty pieces, from a doubled or a closing semicolon, are dropped.
    EXPECT_EQ(SplitFormatPresets(u"yyyy-MM-dd;;yyyy\\MM;"), (std::vector<std::u16string>{u"yyyy-MM-dd", u"yyyy\\MM"}));
}

TEST(ImportDialogRules, formatListsKeepTenMostRecentFirstAndComeBackFromTheirValue)
{
    std::vector<std::u16string> list = {u"a", u"b", u"c"};
    // Index 2 is "c", which moves to the top while the others keep their order.
    PutFormatOnTop(list, u"", 2); // an empty text moves the selected one up
    EXPECT_EQ(list, (std::vector<std::u16string>{u"c", u"a", u"b"}));
    // With a text given, the text decides and not the index: "b" is found at the end and moved up,
    // so the list still has three entries.
    PutFormatOnTop(list, u"b", 0);
    EXPECT_EQ(list, (std::vector<std::u16string>{u"b", u"c", u"a"}));
    PutFormatOnTop(list, u"B", 0); // equal only with case
    EXPECT_EQ(list.front(), u"B");
    EXPECT_EQ(list.size(), 4u);
    // Adds fa to fl to the four entries. Of these 16 the ten newest stay, from fl down to fc.
    for (int i = 0; i < 12; ++i)
        PutFormatOnTop(list, u"f" + std::u16string(1, char16_t(u'a' + i)), 0);
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(list.front(), u"fl");
    EXPECT_EQ(list.back(), u"fc");

    const std::u16string value = FormatListValue({u" yyyy ", u"", u"  ", u"MM"});
    // Each string ends with a null and one more closes the list: 4 + 1 + 2 + 1 + 1 = 9. The length
    // is given because the literal would otherwise end at its first null.
    EXPECT_EQ(value, std::u16string(u"yyyy\0MM\0\0", 9));
    const auto* bytes = reinterpret_cast<const BYTE*>(value.data());
    // The length is in bytes, hence twice the number of characters.
    EXPECT_EQ(ReadFormatListValue(bytes, static_cast<DWORD>(value.size() * 2)),
              (std::vector<std::u16string>{u"yyyy", u"MM"}));
    // Read no further than the stored length: a value cut inside its second string.
    EXPECT_EQ(ReadFormatListValue(bytes, 6 * 2), (std::vector<std::u16string>{u"yyyy", u"M"}));
    // Fourteen strings, more than the list may hold: the reader applies the limit of ten too, not
    // just the code that adds entries.
    std::u16string many;
    for (int i = 0; i < 14; ++i)
        many += std::u16string(1, char16_t(u'a' + i)) + u'\0';
    EXPECT_EQ(ReadFormatListValue(reinterpret_cast<const BYTE*>(many.data()), DWORD(many.size() * 2)).size(), 10u);
}

// Adds nothing of its own; it gives the folder tests the base fixture's dir under a suite name of
// their own.
class ImportDialogFolders : public AcquireTest
{
};

TEST_F(ImportDialogFolders, anEleventhFolderDropsTheOldestAndAChosenOneMovesUpWithoutADuplicate)
{
    std::vector<std::vector<BYTE>> lists;
    int dropped = 0;
    // The result is the folder's former position, or -1 if it is new. The dropped index is also -1
    // while nothing has to go; it starts at 0 here, so the check below shows that the call writes
    // it.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(AddFolderToList(lists, Pidl(dir + "/f" + std::to_string(i)), &dropped), -1);
    EXPECT_EQ(dropped, -1);
    ASSERT_EQ(lists.size(), 10u);
    EXPECT_EQ(PathOf(lists.front()), dir + "/f9");
    EXPECT_EQ(AddFolderToList(lists, Pidl(dir + "/f10"), &dropped), -1);
    // The index refers to the list as it was before the call, where the oldest folder, f0, stood
    // last at 9.
    EXPECT_EQ(dropped, 9);
    ASSERT_EQ(lists.size(), 10u);
    EXPECT_EQ(PathOf(lists.front()), dir + "/f10");
    EXPECT_EQ(PathOf(lists.back()), dir + "/f1"); // f0 went
    // The order is f10, f9, f8, f7, f6, f5, so f5 is found at 5. Moving it up drops nothing, and
    // the 9 left in dropped is overwritten with -1.
    EXPECT_EQ(AddFolderToList(lists, Pidl(dir + "/f5"), &dropped), 5);
    EXPECT_EQ(dropped, -1);
    EXPECT_EQ(lists.size(), 10u);
    EXPECT_EQ(PathOf(lists[0]), dir + "/f5");
    EXPECT_EQ(PathOf(lists[1]), dir + "/f10");

    // The stored form, and the same lists read back; a value cut short ends
    // with its last whole list.
    const std::vector<BYTE> value = FolderListValue(lists);
    // The stored lists follow one another without gaps, and two more bytes close the value.
    std::size_t total = 2;
    for (const auto& l : lists)
        total += l.size();
    EXPECT_EQ(value.size(), total);
    EXPECT_EQ(ReadFolderListValue(value.data(), DWORD(value.size())), lists);
    // Cut five bytes into the third list, so two whole ones remain.
    const auto cut = ReadFolderListValue(value.data(), DWORD(lists[0].size() + lists[1].size() + 5));
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(PathOf(cut[1]), dir + "/f10");
    EXPECT_TRUE(ReadFolderListValue(nullptr, 0).empty());
    // An item list begins with a 16-bit size, low byte first. Here it claims 64 bytes where only
    // four exist, so the reader must not follow it.
    const BYTE junk[] = {0x40, 0, 1, 2};
    EXPECT_TRUE(ReadFolderListValue(junk, sizeof junk).empty());
}

TEST_F(ImportDialogFolders, theUsersOwnFoldersShowTheirNamesSharesTheirRemoteNameOthersTheirPath)
{
    fs::create_directories(dir + "/config");
    // The stream is a temporary and closes at the end of the statement, so the file is written out
    // before the names are looked up.
    std::ofstream(dir + "/config/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Desk\"\n"
                                                  << "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n"
                                                  << "XDG_PICTURES_DIR=\"$HOME/Photos\"\n"
                                                  << "XDG_MUSIC_DIR=\"$HOME/Songs\"\n"
                                                  << "XDG_VIDEOS_DIR=\"$HOME/Films\"\n";
    // Appended, so the mounts already in the file stay. After the dash come the file system's type
    // and the remote name, which is what the display name takes.
    std::ofstream(dir + "/mountinfo", std::ios::app) << "40 21 0:50 / " << dir << "/nas rw - cifs //nas/photos rw\n";
    // Only the user folder itself gets the short name, with or without a closing slash; a folder
    // inside Photos shows its full path. For a mounted share the remote name replaces the mount
    // point and the rest is kept, so nas/2026/July becomes //nas/photos/2026/July.
    const std::pair<std::string, std::string> names[] = {
        {dir + "/Desk", "Desk"},
        {dir + "/Papers/", "Papers"},
        {dir + "/Photos", "Photos"},
        {dir + "/Songs", "Songs"},
        {dir + "/Films", "Films"},
        {dir + "/Photos/2026", dir + "/Photos/2026"},
        {dir + "/nas/2026/July", "//nas/photos/2026/July"},
        {"//server/share", "//server/share"},
    };
    for (const auto& [path, name] : names)
        EXPECT_EQ(win32::Utf16ToUtf8(ImportFolderDisplayName(W(path))), name) << path;
}

TEST(ImportDialogRules, aLongPathIsShortenedInItsMiddleKeepingItsLastFolder)
{
    // The function measures text through this callback. Counting one unit per character makes the
    // widths exact and independent of a font.
    const auto chars = [](const std::u16string& t) { return static_cast<int>(t.size()); };
    const std::u16string path = u"/home/someone/Pictures/Imported/2026/July";
    EXPECT_EQ(ShortenInMiddle(path, 100, chars), path);
    const std::u16string shortened = ShortenInMiddle(path, 20, chars);
    EXPECT_LE(shortened.size(), 20u);
    EXPECT_EQ(shortened.substr(shortened.size() - 5), u"/July");
    EXPECT_EQ(shortened.substr(0, 5), u"/home");
    EXPECT_NE(shortened.find(u"..."), std::u16string::npos);
    // Too narrow for the last folder: both ends cut.
    const std::u16string narrow = ShortenInMiddle(u"abcdefghijklmnopqrstuvwxyz", 9, chars);
    // The three dots leave six of the nine characters, three for each end.
    EXPECT_EQ(narrow, u"abc...xyz");
}

TEST(ImportDialogRules, theSavedRectangleIsUsedOnlyOnAMonitorWithinTheScreenAndAtLeastTheMinimum)
{
    // All that the choice depends on is passed in, so the monitors can be made up here: two side
    // by side, the second one less tall.
    ImportPlacementFacts facts;
    facts.haveRect = true;
    facts.monitors = {RECT{0, 0, 1920, 1080}, RECT{1920, 0, 3200, 1024}};
    facts.virtualScreen = RECT{0, 0, 3200, 1080};
    facts.work = RECT{0, 0, 1920, 1040};
    facts.minimum = SIZE{827, 580};
    // The minimum size centred in the work area: (1920 - 827) / 2 gives 546 and (1040 - 580) / 2
    // gives 230.
    const RECT centred{546, 230, 546 + 827, 230 + 580};
    struct Case
    {
        const char* what;
        RECT saved;
        bool have;
        bool kept;
    };
    // Each refused rectangle breaks one rule: a right edge of 3500 passes the screen's 3200,
    // negative positions lie on no monitor, and a width of 700 is under 827. The last would fit
    // but is marked as not stored.
    const Case cases[] = {
        {"on the first monitor", {100, 100, 1000, 800}, true, true},
        {"on the second monitor", {2000, 50, 3000, 700}, true, true},
        {"beyond the right edge", {2600, 50, 3500, 700}, true, false},
        {"left of every screen", {-1500, 100, -400, 800}, true, false},
        {"above every screen", {100, -1200, 1000, -300}, true, false},
        {"below the minimum", {100, 100, 800, 800}, true, false},
        {"not stored", {100, 100, 1000, 800}, false, false},
    };
    for (const Case& c : cases)
    {
        facts.saved = c.saved;
        facts.haveRect = c.have;
        const RECT r = ChooseImportDialogRect(facts);
        const RECT& expected = c.kept ? c.saved : centred;
        // RECT has no comparison of its own, so the four edges are compared as a tuple.
        EXPECT_EQ(std::tie(r.left, r.top, r.right, r.bottom),
                  std::tie(expected.left, expected.top, expected.right, expected.bottom))
            << c.what;
    }
    const SIZE at96 = ImportDialogMinimum(RECT{0, 0, 1920, 1040}, 96, 96);
    EXPECT_EQ(std::make_pair(at96.cx, at96.cy), std::make_pair(LONG(827), LONG(580)));
    // 144 dpi is one and a half times 96: 827 becomes 1240.5, cut to 1240, and 580 becomes 870.
    const SIZE at144 = ImportDialogMinimum(RECT{0, 0, 1920, 1040}, 144, 144);
    EXPECT_EQ(std::make_pair(at144.cx, at144.cy), std::make_pair(LONG(1240), LONG(870)));
    // The scaled 1240 x 870 exceeds this work area both ways, so the minimum is limited to the
    // area itself.
    const SIZE small = ImportDialogMinimum(RECT{0, 0, 1024, 700}, 144, 144);
    EXPECT_EQ(std::make_pair(small.cx, small.cy), std::make_pair(LONG(1024), LONG(700)));
}
} // namespace
} // namespace acquiretest
