// The embedding's error log: the summary's Error Log button (greyed when
// nothing failed) opens the list of the files that failed, by name, error
// and folder; Save writes it where the user chooses as UTF-16 text (padded
// columns under a rule) or CSV, adding the filter's extension to a bare
// name, and tells a file it cannot write.
#include "ShellTestSupport.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/CatalogEmbedding.h"

#include <deque>
#include <fstream>
#include <functional>

namespace embed_error_log_test
{

using namespace shelltest;

namespace
{
constexpr int kSummaryErrorLog = 21820;
constexpr int kErrorList = 21819;
constexpr int kSave = 21818;

// Steps run one after another inside the modal loops: each once its window
// is up (the active window passes its test), from a timer of the loop.
struct Step
{
    std::function<bool(HWND)> ready;
    std::function<void(HWND)> act;
};
class Script
{
public:
    explicit Script(std::deque<Step> steps) : steps(std::move(steps))
    {
        Current() = this;
        Arm();
    }
    ~Script() { Current() = nullptr; }

private:
    void Arm()
    {
        ::SetTimer(nullptr, 0, 0, [](HWND, UINT, UINT_PTR id, DWORD) {
            ::KillTimer(nullptr, id);
            Script* script = Current();
            if (!script || script->steps.empty())
                return;
            HWND active = ::GetActiveWindow();
            if (!script->steps.front().ready(active))
            {
                script->Arm();
                return;
            }
            Step step = std::move(script->steps.front());
            script->steps.pop_front();
            script->Arm();
            step.act(active);
        });
    }
    static Script*& Current()
    {
        static Script* current = nullptr;
        return current;
    }
    std::deque<Step> steps;
};

std::u16string ItemText(HWND list, int item, int sub)
{
    WCHAR text[512] = {};
    LVITEMW lv{};
    lv.iSubItem = sub;
    lv.pszText = text;
    lv.cchTextMax = 512;
    ::SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(item), reinterpret_cast<LPARAM>(&lv));
    return text;
}

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string LittleEndian(const std::u16string& text)
{
    std::string bytes;
    for (char16_t c : text)
        bytes += std::string{char(c & 0xFF), char(c >> 8)};
    return bytes;
}

class EmbedErrorLog : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Put("trip/harbour.jpg");
        Put("trip/day 2/a long file name.jpg");
        data = std::make_unique<CDataManager>(u"", 0);
        data->Initialize();
        result.processed = 3;
        result.errors = {{data->GetDirEntry(W(Path("trip/harbour.jpg")).c_str()), kEmbedReadOnly},
                         {data->GetDirEntry(W(Path("trip/day 2/a long file name.jpg")).c_str()), kEmbedRefused}};
    }
    void TearDown() override
    {
        win::SetMessageBoxAnswerer(nullptr);
        result.errors.clear();
        data.reset();
        ShellTest::TearDown();
    }
    std::unique_ptr<CDataManager> data;
    EmbedResult result;
};
} // namespace

// The log's two forms byte for byte: the text's columns as wide as their
// longest texts (the first two one wider), the rule as long as the three;
// the CSV's fields as they are.
TEST_F(EmbedErrorLog, writesTheTextAndCsvFormsOfTheFailedFiles)
{
    const std::vector<EmbedErrorRow> rows{{u"a.jpg", u"The file is read-only.", u"/p"},
                                          {u"longer name.jpg", u"Bad", u"/photos/2026"}};
    struct Case
    {
        EmbedLogForm form;
        std::u16string expected;
    } cases[] = {
        {EmbedLogForm::kText,
         u"\xFEFF"
         u"File            Error                  Folder      \r\n"
         u"===================================================\r\n\r\n"
         u"a.jpg           The file is read-only. /p          \r\n"
         u"longer name.jpg Bad                    /photos/2026\r\n"},
        {EmbedLogForm::kCsv,
         u"File,Error,Folder\r\n"
         u"a.jpg,The file is read-only.,/p\r\n"
         u"longer name.jpg,Bad,/photos/2026\r\n"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(N(EmbedErrorLogText(rows, c.form)), N(c.expected)) << int(c.form);
        const std::string file = Path(c.form == EmbedLogForm::kCsv ? "log.csv" : "log.txt");
        ASSERT_TRUE(SaveEmbedErrorLog(W(file), rows, c.form));
        EXPECT_EQ(Bytes(file), LittleEndian(c.expected)) << "UTF-16 little-endian";
    }
    // The rule, after the mark and the titles: as long as the padded
    // columns, 15 + 22 + 12 characters and the two spaces between them.
    EXPECT_EQ(std::u16string(51, u'=') + u"\r\n", EmbedErrorLogText(rows, EmbedLogForm::kText).substr(54, 53));
    EXPECT_FALSE(SaveEmbedErrorLog(W(Path("no such folder/log.txt")), rows, EmbedLogForm::kText));
}

// Nothing failed: the summary's Error Log button is greyed.
TEST_F(EmbedErrorLog, isGreyedInTheSummaryWhenNothingFailed)
{
    EmbedResult none;
    none.processed = 2;
    bool seen = false;
    Script script({{[](HWND active) { return active != nullptr; },
                    [&](HWND summary) {
                        HWND button = ::GetDlgItem(summary, kSummaryErrorLog);
                        ASSERT_NE(button, nullptr);
                        EXPECT_FALSE(::IsWindowEnabled(button));
                        seen = true;
                        ::SendMessageW(summary, WM_COMMAND, IDOK, 0);
                    }}});
    ShowEmbedSummary(nullptr, 2, none);
    EXPECT_TRUE(seen);
}

// The summary's button opens the log: a row per failed file with its name,
// error and folder; Save as text to a bare name adds ".txt", as CSV ".csv";
// a file that cannot be written is told (21825) and the log stays open.
TEST_F(EmbedErrorLog, opensFromTheSummaryListsTheFailedFilesAndSavesThemWhereChosen)
{
    // The save dialog: the name typed, the type chosen, Save.
    struct Answer
    {
        std::string path;
        int filter;
    };
    std::deque<Answer> answers{{Path("saved"), 0}, {Path("saved"), 1}, {Path("no such folder/saved.txt"), 0}};
    std::vector<std::u16string> filters;
    const auto isSaveDialog = [](HWND active) {
        WCHAR title[64] = {};
        ::GetWindowTextW(active, title, 64);
        return active && std::u16string(title) == u"Save As";
    };
    const auto answerSave = [&](HWND dialog) {
        HWND types = ::GetDlgItem(dialog, cmb1);
        filters.clear();
        for (int i = 0; i < int(::SendMessageW(types, CB_GETCOUNT, 0, 0)); ++i)
        {
            WCHAR text[128] = {};
            ::SendMessageW(types, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
            filters.push_back(text);
        }
        const Answer answer = answers.front();
        answers.pop_front();
        ::SendMessageW(types, CB_SETCURSEL, WPARAM(answer.filter), 0);
        ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE), reinterpret_cast<LPARAM>(types));
        ::SetDlgItemTextW(dialog, edt1, W(answer.path).c_str());
        ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    std::vector<std::string> told;
    win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& box) {
        told.push_back(N(box.text));
        return IDOK;
    });
    HWND summary = nullptr, log = nullptr;
    std::vector<std::vector<std::string>> listed;
    const auto save = [&] { ::PostMessageW(log, WM_COMMAND, MAKEWPARAM(kSave, BN_CLICKED), 0); };
    const auto isLog = [&](HWND active) { return active && active == log; };
    Script script({{[](HWND active) { return active != nullptr; },
                    [&](HWND active) {
                        summary = active;
                        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(summary, kSummaryErrorLog)));
                        ::PostMessageW(summary, WM_COMMAND, MAKEWPARAM(kSummaryErrorLog, BN_CLICKED), 0);
                    }},
                   // The log, in a modal loop of its own over the summary.
                   {[&](HWND active) { return active && active != summary; },
                    [&](HWND active) {
                        log = active;
                        HWND list = ::GetDlgItem(log, kErrorList);
                        ASSERT_NE(list, nullptr);
                        for (int i = 0; i < int(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); ++i)
                            listed.push_back(
                                {N(ItemText(list, i, 0)), N(ItemText(list, i, 1)), N(ItemText(list, i, 2))});
                        // The folder column at least as wide as its title.
                        EXPECT_GE(::SendMessageW(list, LVM_GETCOLUMNWIDTH, 2, 0), 40);
                        save();
                    }},
                   {isSaveDialog, answerSave},
                   {isLog, [&](HWND) { save(); }},
                   {isSaveDialog, answerSave},
                   {isLog, [&](HWND) { save(); }},
                   {isSaveDialog, answerSave},
                   // The failure told, the log is there again.
                   {isLog, [&](HWND) { ::SendMessageW(log, WM_COMMAND, IDOK, 0); }},
                   {[&](HWND active) { return active == summary; },
                    [&](HWND) { ::SendMessageW(summary, WM_COMMAND, IDOK, 0); }}});
    ShowEmbedSummary(nullptr, 3, result);
    const std::vector<std::vector<std::string>> expected{
        {"harbour.jpg", N(EmbedErrorText(kEmbedReadOnly)), Path("trip")},
        {"a long file name.jpg", N(EmbedErrorText(kEmbedRefused)), Path("trip/day 2")}};
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(filters, (std::vector<std::u16string>{u"Text file (*.txt)", u"Comma-separated values (*.csv)"}));
    const std::vector<EmbedErrorRow> rows = EmbedErrorRows(result.errors);
    EXPECT_EQ(Bytes(Path("saved.txt")), LittleEndian(EmbedErrorLogText(rows, EmbedLogForm::kText)));
    EXPECT_EQ(Bytes(Path("saved.csv")), LittleEndian(EmbedErrorLogText(rows, EmbedLogForm::kCsv)));
    EXPECT_EQ(told, std::vector<std::string>{N(LoadAppString(21825).GetString())});
    EXPECT_TRUE(answers.empty());
}

} // namespace embed_error_log_test
