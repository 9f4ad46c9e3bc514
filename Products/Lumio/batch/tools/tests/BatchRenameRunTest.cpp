// The rename run on real files: files of one base name share a number,
// side files (a movie's ".thm", a picture's ".xmp") take the new name,
// names differing only in letter case clash, clashing names are numbered
// with as many digits as the clash needs, a name held on disk outside the
// selection gets a counter after the question, and every name is as
// before when the run is declined, stopped or fails, even when the failing
// file is a side file whose old name another file of the run took.
#include "ToolTestSupport.h"

#include "Products/Lumio/batch/tools/BatchRename.h"
#include "Products/Lumio/fileops/FileOperationEngine.h"

#include <fstream>
#include <functional>
#include <map>

namespace batch_rename_run_test
{
using namespace tooltest;

// The program's file-operation engine with renames refused on request: a
// refusal names the file's name and the name asked for ("vor" standing for
// any temporary name), how often it refuses, and what else happens on the
// disk at that moment (another program taking a name); the first `passes`
// matching renames go through.
struct Refusal
{
    std::u16string from, to;
    int passes = 0;
    int times = 1;
    std::function<void()> meanwhile;
};
std::vector<Refusal> g_refusals;
bool Matches(const std::u16string& pattern, const std::u16string& name)
{
    return pattern == u"vor" ? name.rfind(u"vor", 0) == 0 : pattern == name;
}
int RefusingEngine(CFileOperation* operation, CDataManager* data, const WCHAR* target,
                   const FolderOperationOptions& options)
{
    if (operation->kind == CFileOperation::kRename && operation->GetItemCount() == 1)
    {
        const std::u16string path = operation->GetItem(0)->GetPath(/*followShortcut=*/FALSE).GetText();
        const std::u16string from = path.substr(path.rfind(u'/') + 1), to = operation->newName.GetText();
        for (Refusal& refusal : g_refusals)
            if (refusal.times > 0 && Matches(refusal.from, from) && Matches(refusal.to, to) && refusal.passes-- <= 0)
            {
                --refusal.times;
                if (refusal.meanwhile)
                    refusal.meanwhile();
                return CFileOperation::kFailed;
            }
    }
    return fileops::RunFileOperation(operation, data, target, options);
}

class BatchRenameRun : public ToolTest
{
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        fileops::InstallFileOperationEngine();
    }
    void TearDown() override
    {
        g_refusals.clear();
        SetFileOperationEngine(nullptr);
        ToolTest::TearDown();
    }
    // Files in a folder of their own, each holding its own name.
    std::vector<std::string> Make(const std::string& folder, const std::vector<std::string>& names)
    {
        fs::create_directories(Path(folder));
        std::vector<std::string> paths;
        for (const std::string& name : names)
        {
            paths.push_back(Path(folder + "/" + name));
            std::ofstream(paths.back()) << name;
        }
        return paths;
    }
    // The folder's names, sorted, each with what it holds: "name=content ".
    static std::string Listing(const std::string& folder)
    {
        std::map<std::string, std::string> rows;
        for (const auto& f : fs::directory_iterator(folder))
        {
            std::ifstream in(f.path());
            rows[f.path().filename().string()] =
                std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }
        std::string all;
        for (const auto& [name, content] : rows)
            all += name + "=" + content + " ";
        return all;
    }
    // A tool over the files with a template and start number, questions
    // about clashes answered by the settings.
    std::unique_ptr<CBatchRename> Tool(CDirRefTable& files, const char16_t* templateText, int start = 1,
                                       DWORD autoResolve = 1)
    {
        auto tool = std::make_unique<CBatchRename>(&host, &changed, &added, &removed, u"Lumio.chm");
        tool->LoadSettings(productKey, &files);
        tool->m_template = templateText;
        tool->m_startNumber = start;
        tool->m_autoResolveConflicts = autoResolve;
        tool->m_noExtensionWarning = 1;
        return tool;
    }
    CDirRefTable changed, added, removed;
};

TEST_F(BatchRenameRun, givesEachCaseItsNames)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> names;
        const char16_t* templateText;
        std::string expected; // the folder afterwards
        int told = -1;        // files and side files renamed; -1: every name
        bool thumbnailsListed = false; // ".thm" files selected too (the list shows companion files)
    };
    const std::vector<Case> cases = {
        {"one base name, one number", {"IMG_1.jpg", "IMG_1.wav", "IMG_2.jpg"}, u"Trip_##",
         "Trip_01.jpg=IMG_1.jpg Trip_01.wav=IMG_1.wav Trip_02.jpg=IMG_2.jpg "},
        {"side files follow", {"clip.mov", "clip.thm", "a.jpg", "a.jpg.xmp"}, u"Trip_##",
         "Trip_01.mov=clip.mov Trip_01.thm=clip.thm Trip_02.jpg=a.jpg Trip_02.jpg.xmp=a.jpg.xmp "},
        // A camera's thumbnail goes with its raw; beside a JPEG a ".thm" is a
        // file of its own, left as it is.
        {"a raw's thumbnail follows", {"IMG_1.CRW", "IMG_1.thm", "IMG_2.jpg", "IMG_2.thm"}, u"Trip_##",
         "IMG_2.thm=IMG_2.thm Trip_01.CRW=IMG_1.CRW Trip_01.thm=IMG_1.thm Trip_02.jpg=IMG_2.jpg ", 3},
        // Selected with its JPEG, the thumbnail shares the JPEG's base name
        // and so its number.
        {"a JPEG's thumbnail selected with it", {"IMG_1.jpg", "IMG_1.thm", "IMG_2.jpg"}, u"Trip_##",
         "Trip_01.jpg=IMG_1.jpg Trip_01.thm=IMG_1.thm Trip_02.jpg=IMG_2.jpg ", -1, true},
        // The later of two clashing names in the sorted run is numbered first.
        {"case alone clashes", {"a.JPG", "b.jpg"}, u"trip", "trip_1.jpg=b.jpg trip_2.JPG=a.JPG "},
        {"three clash", {"p.jpg", "q.jpg", "r.jpg"}, u"A", ""},
        {"ten clash", {"0.jpg", "1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg", "6.jpg", "7.jpg", "8.jpg", "9.jpg"},
         u"A", ""},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        const std::string folder = "case" + std::to_string(n++);
        std::vector<std::string> listed;
        for (const std::string& p : Make(folder, c.names))
            if ((c.thumbnailsListed || p.find(".thm") == std::string::npos) && p.find(".xmp") == std::string::npos)
                listed.push_back(p);
        CDirRefTable files = Entries(listed);
        auto tool = Tool(files, c.templateText);
        EXPECT_EQ(tool->RenameFiles(nullptr, nullptr, nullptr), kRenameDone) << c.what;
        const std::string after = Listing(Path(folder));
        if (!c.expected.empty())
            EXPECT_EQ(after, c.expected) << c.what;
        else
        {
            // Every file under one numbered name, as many digits as the clash needs.
            const int count = static_cast<int>(c.names.size());
            std::vector<std::string> expected, seen;
            for (int i = 1; i <= count; ++i)
                expected.push_back("A_" + std::string(count >= 10 && i < 10 ? "0" : "") + std::to_string(i) + ".jpg");
            for (const auto& f : fs::directory_iterator(Path(folder)))
                seen.push_back(f.path().filename().string());
            std::sort(expected.begin(), expected.end());
            std::sort(seen.begin(), seen.end());
            EXPECT_EQ(seen, expected) << c.what;
        }
        EXPECT_EQ(added.GetCount(), c.told < 0 ? static_cast<int>(c.names.size()) : c.told)
            << c.what << ": files and side files told";
        added.RemoveAll();
        removed.RemoveAll();
    }
}

TEST_F(BatchRenameRun, numbersANameHeldOutsideTheSelectionAfterTheQuestion)
{
    const std::vector<std::string> paths = Make("held", {"Trip.jpg", "x.jpg"});
    {
        CDirRefTable files = Entries({paths[1]});
        auto tool = Tool(files, u"Trip");
        EXPECT_EQ(tool->RenameFiles(nullptr, nullptr, nullptr), kRenameDone);
        EXPECT_EQ(Listing(Path("held")), "Trip.jpg=Trip.jpg Trip_1.jpg=x.jpg ");
    }
    // Asked, and declined: every name back.
    static int questions = 0;
    static bool accept = false;
    HHOOK answer = SetWindowsHookExW(
        WH_CBT,
        [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (code == HCBT_ACTIVATE)
            {
                ++questions;
                PostMessageW(reinterpret_cast<HWND>(wParam), WM_COMMAND,
                             MAKEWPARAM(accept ? IDOK : IDCANCEL, BN_CLICKED), 0);
            }
            return CallNextHookEx(nullptr, code, wParam, lParam);
        },
        nullptr, GetCurrentThreadId());
    {
        CDirRefTable files = Entries({Path("held/Trip_1.jpg")});
        auto tool = Tool(files, u"Trip", 1, /*autoResolve=*/0);
        EXPECT_EQ(tool->RenameFiles(nullptr, nullptr, nullptr), kRenameClashDeclined);
        EXPECT_EQ(questions, 1);
        EXPECT_EQ(Listing(Path("held")), "Trip.jpg=Trip.jpg Trip_1.jpg=x.jpg ");
        EXPECT_EQ(added.GetCount() + removed.GetCount(), 0);
    }
    {
        // Accepted once for two files that both meet a taken name.
        std::ofstream(Path("held/y.jpg")) << "y.jpg";
        CDirRefTable files = Entries({Path("held/Trip_1.jpg"), Path("held/y.jpg")});
        auto tool = Tool(files, u"Trip", 1, /*autoResolve=*/0);
        questions = 0;
        accept = true;
        EXPECT_EQ(tool->RenameFiles(nullptr, nullptr, nullptr), kRenameDone);
        EXPECT_EQ(questions, 1) << "asked once for the run";
        const std::string after = Listing(Path("held"));
        EXPECT_EQ(after.substr(0, 18), "Trip.jpg=Trip.jpg ") << after;
        EXPECT_EQ(std::count(after.begin(), after.end(), '_'), 2) << after;
    }
    UnhookWindowsHookEx(answer);
}

TEST_F(BatchRenameRun, leavesEveryNameAsItWasWhenStoppedOrTooLongOrASideFileCannotFollow)
{
    // Stopped at the second pass: files and side files back.
    const std::vector<std::string> paths = Make("stop", {"clip.mov", "clip.thm", "b.jpg"});
    CDirRefTable files = Entries({paths[0], paths[2]});
    const std::string before = Listing(Path("stop"));
    {
        auto tool = Tool(files, u"T#");
        int calls = 0;
        EXPECT_EQ(tool->RenameFiles(
                      nullptr, [](void* c) { return ++*static_cast<int*>(c) <= 3 ? 1 : 0; }, &calls),
                  kRenameStopped);
        EXPECT_EQ(Listing(Path("stop")), before);
    }
    {
        // A path over 257 characters.
        auto tool = Tool(files, (std::u16string(250, u'x') + u"#").c_str());
        EXPECT_EQ(tool->RenameFiles(nullptr, nullptr, nullptr), kRenamePathTooLong);
        EXPECT_EQ(Listing(Path("stop")), before);
        ASSERT_FALSE(boxes.empty());
    }
    // a.jpg and b.jpg exchange names; a.jpg's sidecar cannot follow, as
    // b.jpg.xmp turned up after the side files were gathered. Undone in the
    // order of the run, b's record would meet a.jpg still taken by a's.
    const std::vector<std::string> swap = Make("swap", {"a.jpg", "a.jpg.xmp", "b.jpg"});
    CDirRefTable pair = Entries({swap[2], swap[0]});
    auto tool = Tool(pair, u"#", 0);
    tool->m_numberStyle = batchrename::kStyleLetters;
    tool->m_fileNameCase = batchrename::kCaseAllLower; // b.jpg -> a.jpg, a.jpg -> b.jpg
    tool->BuildGroups();
    std::ofstream(Path("swap/b.jpg.xmp")) << "blocker";
    const std::string held = Listing(Path("swap"));
    EXPECT_EQ(held, "a.jpg=a.jpg a.jpg.xmp=a.jpg.xmp b.jpg=b.jpg b.jpg.xmp=blocker ");
    EXPECT_EQ(tool->RenameFiles(nullptr, nullptr, nullptr), kRenameFailed);
    EXPECT_EQ(Listing(Path("swap")), held);
    EXPECT_EQ(added.GetCount() + removed.GetCount(), 0);
    // Without the blocker the exchange goes through, the sidecar with it.
    fs::remove(Path("swap/b.jpg.xmp"));
    auto again = Tool(pair, u"#", 0);
    again->m_numberStyle = batchrename::kStyleLetters;
    again->m_fileNameCase = batchrename::kCaseAllLower;
    EXPECT_EQ(again->RenameFiles(nullptr, nullptr, nullptr), kRenameDone);
    EXPECT_EQ(Listing(Path("swap")), "a.jpg=b.jpg b.jpg=a.jpg b.jpg.xmp=a.jpg.xmp ");
}
// Failures while the names are being put back: one refused rename must not
// leave another file of the run under its temporary name, and a file whose
// old name another program took meanwhile comes back numbered beside it.
TEST_F(BatchRenameRun, putsEveryNameBackWhenRenamesFailWhileUndoing)
{
    SetFileOperationEngine(&RefusingEngine);
    // b.jpg -> a.jpg and a.jpg -> b.jpg go through, c.jpg cannot take its
    // final name, and the file now called b.jpg refuses once to step aside
    // for the undo: the other file waits until b.jpg is free again.
    const std::vector<std::string> paths = Make("partner", {"a.jpg", "b.jpg", "c.jpg"});
    const std::string before = Listing(Path("partner"));
    CDirRefTable files = Entries({paths[1], paths[0], paths[2]});
    auto tool = Tool(files, u"#", 0);
    tool->m_numberStyle = batchrename::kStyleLetters;
    tool->m_fileNameCase = batchrename::kCaseAllLower;
    // (b.jpg's own first move to a temporary name goes through.)
    g_refusals = {{u"vor", u"c.jpg"}, {u"b.jpg", u"vor", /*passes=*/1}};
    EXPECT_EQ(tool->RenameFiles(nullptr, nullptr, nullptr), kRenameFailed);
    EXPECT_EQ(g_refusals[0].times + g_refusals[1].times, 0);
    EXPECT_EQ(Listing(Path("partner")), before);
    EXPECT_EQ(added.GetCount() + removed.GetCount(), 0);

    // x.jpg -> T1.jpg went through; while c.jpg fails, another program
    // writes a new x.jpg. The renamed file comes back as x_1.jpg.
    const std::vector<std::string> more = Make("outsider", {"x.jpg", "c.jpg"});
    CDirRefTable two = Entries({more[0], more[1]});
    auto second = Tool(two, u"T#", 1);
    const std::string intruder = Path("outsider/x.jpg");
    g_refusals = {{u"vor", u"T2.jpg", /*passes=*/0, /*times=*/1, [&] { std::ofstream(intruder) << "intruder"; }}};
    EXPECT_EQ(second->RenameFiles(nullptr, nullptr, nullptr), kRenameFailed);
    EXPECT_EQ(Listing(Path("outsider")), "c.jpg=c.jpg x.jpg=intruder x_1.jpg=x.jpg ");
}
} // namespace batch_rename_run_test
