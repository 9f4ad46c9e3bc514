// The saved-search folder over a fresh $XDG_DATA_HOME: made where the
// options say (parents too, trailing separators off), listed, renamed (onto
// another, by letter case only), deleted after the question; the name
// dialog driven by messages ("/" refused with 21423, blanks trimmed, a name
// that exists asks 21420); and a save cut short by the file-size limit in a
// child process that leaves the previous file loadable.
#include "Products/Lumio/browse/search/SavedSearchFolder.h"
#include "Products/Lumio/browse/search/fuzz/SavedSearchFuzzEntry.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/GlobalOptions.h"
#include "Products/Lumio/app/tests/OptionsTestSupport.h"
#include "Products/Lumio/browse/tests/ScriptedDialog.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace saved_search_folder_test
{
namespace fs = std::filesystem;

std::u16string W(const std::string& s) { return win32::Utf8ToUtf16(s); }
std::u16string Text(UINT id)
{
    // A missing text is reported here; otherwise two empty strings could compare equal and hide
    // it. EXPECT is used because ASSERT returns without a value and does not compile in a function
    // that returns one.
    WCHAR buffer[512] = {};
    EXPECT_GT(LoadStringW(AfxGetResourceHandle(), id, buffer, 512), 0) << "text " << id;
    return buffer;
}

// Stands in for the user at message boxes: each box's text is added to asked and the box is closed
// with answer. Tests set answer before the step that may ask and clear asked to count the
// questions of one step.
class SavedSearchFolder : public optionstest::OptionsTest
{
protected:
    void SetUp() override
    {
        OptionsTest::SetUp();
        win::test::InitGui();
        // The handler reads answer when a box comes up, not when it is installed, so a test can
        // change it even while a dialog is running.
        previous = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& box) {
            asked.push_back(box.text);
            return answer;
        });
    }
    void TearDown() override
    {
        // The handler holds a pointer to this fixture, so the earlier one must be back before the
        // fixture is destroyed.
        win::SetMessageBoxAnswerer(previous);
        OptionsTest::TearDown();
    }
    // The folder the application-wide options name in this fresh data folder.
    std::u16string OptionsFolder()
    {
        // Only the path is read here; the first test relies on this call not creating the folder.
        CGlobalOptions global(CString(u"Software\\Vor Systems\\Lumio\\120"));
        global.Load();
        CString path;
        global.GetSavedSearchesFolder(path);
        return path.GetString();
    }
    static SavedSearch Words(std::initializer_list<const char16_t*> words)
    {
        // Only the words are set. The tests use them as a mark to tell which saved search a file
        // holds.
        SavedSearch s;
        for (const char16_t* w : words)
            s.words.push_back(w);
        return s;
    }
    std::vector<std::u16string> asked;
    int answer = IDYES;
    win::MessageBoxAnswerer previous;
};

TEST_F(SavedSearchFolder, isMadeWhereTheOptionsSayWithItsParentsAndListsOnlyItsSearchFiles)
{
    const std::u16string named = OptionsFolder();
    EXPECT_EQ(named, W(dir + "/data/Vor Systems/SavedSearches"));
    ASSERT_FALSE(fs::exists(dir + "/data/Vor Systems")) << "a fresh data folder";
    // Trailing separators off (never the leading "/"); missing parents made.
    const CSavedSearchFolder folder(SavedSearchFolderOptions{.folder = named + u"//"});
    // Two separators were added and one remains, so names can be put straight after the folder.
    EXPECT_EQ(folder.GetFolder(), named + u"/");
    EXPECT_TRUE(fs::is_directory(dir + "/data/Vor Systems/SavedSearches"));
    EXPECT_EQ(CSavedSearchFolder(SavedSearchFolderOptions{.folder = u"/"}).GetFolder(), u"/");

    ASSERT_TRUE(folder.Save(u"Harbour", Words({u"harbour"})));
    ASSERT_TRUE(folder.Save(u"Old.search", Words({u"old"}))); // "Old.search.search": one extension cut
    // Three entries that List must leave out: another extension, the extension in capitals, and a
    // directory whose name ends like a saved search.
    std::ofstream(dir + "/data/Vor Systems/SavedSearches/note.txt") << "x";
    std::ofstream(dir + "/data/Vor Systems/SavedSearches/UPPER.SEARCH") << "x";
    fs::create_directory(dir + "/data/Vor Systems/SavedSearches/folder.search");
    std::vector<std::u16string> names = folder.List();
    // Sorted first, so the check does not depend on the order in which List returns the names.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Harbour", u"Old.search"}));
    EXPECT_TRUE(folder.Exists(u"Harbour"));
    EXPECT_FALSE(folder.Exists(u"harbour")) << "names are case-sensitive";
    EXPECT_FALSE(folder.Exists(u"folder")) << "a folder is no saved search";
    SavedSearch back;
    ASSERT_TRUE(folder.Load(u"Harbour", back));
    EXPECT_EQ(back.words, std::vector<std::u16string>{u"harbour"});
}

TEST_F(SavedSearchFolder, renamesOntoAnotherAndByLetterCaseAndDeletesAfterTheQuestion)
{
    const CSavedSearchFolder folder(SavedSearchFolderOptions{.folder = OptionsFolder()});
    ASSERT_TRUE(folder.Save(u"Sea", Words({u"sea"})));
    ASSERT_TRUE(folder.Save(u"Boats", Words({u"boat"})));
    // Source and target are the same file here, so a rename that cleared the target first would
    // lose the search.
    folder.Rename(u"Sea", u"Sea");
    EXPECT_TRUE(folder.Exists(u"Sea")) << "the same name: nothing";
    folder.Rename(u"Sea", u"Boats");
    EXPECT_FALSE(folder.Exists(u"Sea"));
    SavedSearch back;
    ASSERT_TRUE(folder.Load(u"Boats", back));
    EXPECT_EQ(back.words, std::vector<std::u16string>{u"sea"}) << "the other one replaced";
    // The single name in the list shows both that the old spelling is gone and that the file was
    // not taken for its own obstacle and deleted.
    folder.Rename(u"Boats", u"BOATS");
    EXPECT_EQ(folder.List(), std::vector<std::u16string>{u"BOATS"}) << "a case-only rename keeps the file";

    struct Case
    {
        const char16_t* name;
        int answer;
        bool deleted;
        size_t questions;
    };
    // The order matters: the refused question has to leave BOATS in place for the last row to
    // delete. An empty name must return false without asking anything.
    const Case cases[] = {{u"", IDYES, false, 0}, {u"BOATS", IDNO, false, 1}, {u"BOATS", IDYES, true, 1}};
    for (const Case& c : cases)
    {
        asked.clear();
        answer = c.answer;
        EXPECT_EQ(folder.ConfirmDelete(c.name, nullptr), c.deleted);
        ASSERT_EQ(asked.size(), c.questions);
        if (c.questions)
        {
            EXPECT_EQ(asked[0], Text(CSavedSearchFolder::kTextConfirmDelete));
        }
    }
    EXPECT_TRUE(folder.List().empty());
}

using ScriptedName = browsetest::Scripted<CSavedSearchNameDlg>;
constexpr int kNameEdit = CSavedSearchNameDlg::kNameEdit;

TEST_F(SavedSearchFolder, nameDialogRefusesSlashesTrimsBlanksAndAsksBeforeReplacing)
{
    const CSavedSearchFolder folder(SavedSearchFolderOptions{.folder = OptionsFolder()});
    ASSERT_TRUE(folder.Save(u"Sea", Words({u"sea"})));
    struct Step
    {
        const char16_t* typed;
        int answer;                // to the question, when one comes
        UINT message;              // asked, or 0
        bool okEnabled;            // before OK is pressed
        bool closes;               // OK closes the dialog
        const char16_t* shown;     // in the edit box after OK
    };
    // The steps run in order in one open dialog. Only the last one closes it, so new steps belong
    // before that row. "x|y " shows two things at once: the bar is refused like the slash, and the
    // box keeps the trimmed text.
    const Step steps[] = {
        {u"   ", IDYES, 0, false, false, u""},
        {u"a/b", IDYES, CSavedSearchNameDlg::kTextBadName, true, false, u"a/b"},
        {u"x|y ", IDYES, CSavedSearchNameDlg::kTextBadName, true, false, u"x|y"},
        {u"  Sea ", IDNO, CSavedSearchNameDlg::kTextNameExists, true, false, u"Sea"},
        {u"  Coast walks  ", IDYES, 0, true, true, u"Coast walks"},
    };
    std::vector<std::string> failures;
    // Mismatches are collected as text and reported after DoModal. No step breaks off the script,
    // so the last one still gets to close the dialog, and each message starts with the text that
    // was typed.
    ScriptedName dialog([&](auto& d) {
        for (const Step& step : steps)
        {
            asked.clear();
            answer = step.answer;
            d.Type(kNameEdit, step.typed);
            const std::string trace = win32::Utf16ToUtf8(step.typed);
            // Checked before the press, because OK must already follow the typed text: blanks
            // alone leave it disabled. The message prints the state found, which is the opposite
            // of the one expected.
            if ((::IsWindowEnabled(d.Item(IDOK)) != FALSE) != step.okEnabled)
                failures.push_back(trace + ": OK enabled " + std::to_string(!step.okEnabled));
            d.Press(IDOK);
            const std::u16string wanted = step.message ? Text(step.message) : u"";
            if (asked.size() != (step.message ? 1u : 0u) || (step.message && asked[0] != wanted))
                failures.push_back(trace + ": asked " + std::to_string(asked.size()));
            // After a refusal the user must be able to correct the name at once, so the focus has
            // to be back in the edit box.
            if (!step.closes && ::GetFocus() != d.Item(CSavedSearchNameDlg::kNameEdit))
                failures.push_back(trace + ": the focus left the edit box");
            if (!step.closes && d.Text(kNameEdit) != step.shown)
                failures.push_back(trace + ": the edit box shows " + win32::Utf16ToUtf8(d.Text(kNameEdit)));
        }
    });
    // Set before DoModal, as the question about an existing name depends on this folder. The
    // cancelled dialog below is given none.
    dialog.folder = &folder;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    for (const std::string& failure : failures)
        ADD_FAILURE() << failure;
    EXPECT_EQ(dialog.name, u"Coast walks") << "trimmed";

    // Cancel empties the name; Yes to the question closes with it.
    ScriptedName cancelled([](auto& d) { d.Press(IDCANCEL); });
    cancelled.name = u"Sea";
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_TRUE(cancelled.name.empty());
    answer = IDYES;
    ScriptedName replacing([](auto& d) {
        d.Type(kNameEdit, u"Sea");
        d.Press(IDOK);
    });
    replacing.folder = &folder;
    EXPECT_EQ(replacing.DoModal(), IDOK);
    EXPECT_EQ(replacing.name, u"Sea");
}

TEST_F(SavedSearchFolder, aSaveCutShortByTheFileSizeLimitLeavesTheOldFileLoadable)
{
    const CSavedSearchFolder folder(SavedSearchFolderOptions{.folder = OptionsFolder()});
    ASSERT_TRUE(folder.Save(u"Sea", Words({u"sea", u"boat"})));
    // Each word takes at least 68 bytes (33 characters and a closing zero, two bytes each), so
    // 4000 of them need over 270,000 bytes, far past the limit of 4096.
    SavedSearch big;
    for (int i = 0; i < 4000; ++i)
        big.words.push_back(u"a-long-word-that-fills-the-file-" + W(std::to_string(i)));
    // The limit applies to a whole process and the hard limit cannot normally be raised again, so
    // it is set in a child. A failed EXPECT there would not reach the parent; the exit code
    // carries the result, with 0 meaning that the save failed as wanted. _exit leaves without
    // running the test program's own exit handlers.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // Writes past 4 KiB fail (EFBIG) instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(folder.Save(u"Sea", big) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // False if a signal ended the child, in which case the exit code below would mean nothing.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save reported its failure";
    SavedSearch back;
    ASSERT_TRUE(folder.Load(u"Sea", back));
    // A save that wrote straight into the old file would have destroyed these words before it
    // reached the limit.
    EXPECT_EQ(back.words, (std::vector<std::u16string>{u"sea", u"boat"}));
    EXPECT_EQ(folder.List(), std::vector<std::u16string>{u"Sea"});
    // List shows only names with the search extension, so the directory itself is counted to catch
    // a leftover under another name.
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir + "/data/Vor Systems/SavedSearches"))
        files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u) << "no half-written file left beside it";
    // The same save without the limit goes through.
    EXPECT_TRUE(folder.Save(u"Sea", big));
    // This shows that the limit alone made the child's save fail, and that a failed save does not
    // block the next one.
    ASSERT_TRUE(folder.Load(u"Sea", back));
    EXPECT_EQ(back.words.size(), 4000u);
}
} // namespace saved_search_folder_test
