// The move/copy-to-folder dialog driven by its messages: destinations typed
// relative to the first source's folder and from its volume's root (a test
// mount table), a missing folder made only after the user's Yes, a missing
// folder on a network mount refused, the destination history keeping the
// newest 100, a moved folder refusing itself and what lies below it by path
// components, and the dialog rendered.
#include "BrowseTestSupport.h"

#include "Common/items/DataManager.h"
#include "Common/items/FileOperation.h"
#include "Common/items/PathHistory.h"
#include "Platform/win32/Volumes.h"
#include "Platform/win32/tests/TempFolder.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/FileOperationOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/browse/FolderTreeCtrl.h"
#include "Products/Lumio/browse/MoveCopyExtractDlg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace move_copy_extract_dlg_test
{
using namespace browsetest;
namespace fs = std::filesystem;

std::string Text(UINT id)
{
    WCHAR buffer[512] = {};
    return LoadStringW(AfxGetResourceHandle(), id, buffer, 512) > 0 ? win32::Utf16ToUtf8(buffer) : std::string();
}

// Runs a script once the dialog is open; the script ends it or leaves it open.
class ScriptedDialog : public CMoveCopyExtractFilesToDlg
{
public:
    static constexpr UINT kRunScript = WM_APP + 71;
    ScriptedDialog(const MoveCopyExtractDlgOptions& options, std::function<void(ScriptedDialog&)> script)
        : CMoveCopyExtractFilesToDlg(options), script(std::move(script))
    {
    }
    BOOL OnInitDialog() override
    {
        const BOOL r = CMoveCopyExtractFilesToDlg::OnInitDialog();
        PostMessage(kRunScript);
        return r;
    }
    void Type(const std::string& text) { ::SetDlgItemTextW(m_hWnd, kDestinationCombo, W(text).c_str()); }
    void Press(int id)
    {
        SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, id)));
    }
    bool Open() { return ::IsWindow(m_hWnd) && ::IsWindowVisible(m_hWnd); }
    std::string Title()
    {
        CString title;
        GetWindowText(title);
        return win32::Utf16ToUtf8(title.GetString());
    }
    bool Enabled(int id) { return ::IsWindowEnabled(::GetDlgItem(m_hWnd, id)) != FALSE; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kRunScript)
        {
            script(*this);
            return 0;
        }
        return CMoveCopyExtractFilesToDlg::WindowProc(message, wParam, lParam);
    }

private:
    std::function<void(ScriptedDialog&)> script;
};

class AMoveCopyDialog : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitProcess();
        win::test::InitGui();
    }
    void SetUp() override
    {
        ASSERT_NE(ProgramTexts::Module(), nullptr);
        dm.Initialize();
        store = std::make_unique<COptions>(CString(kProductKeyPath));
        // The scratch folder's "vol" is a volume of its own, "net" a network mount.
        for (const char* name : {"vol/a/Photos/2009", "vol/a/Photos2", "vol/a/Archive", "net"})
            fs::create_directories(files.Path(name));
        std::ofstream(files.Path("vol/a/Photos/p.jpg")) << "picture";
        std::ofstream(files.Path("mountinfo")) << "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                               << "40 21 8:17 / " << files.Path("vol") << " rw - ext4 /dev/sdb1 rw\n"
                                               << "41 21 0:52 / " << files.Path("net")
                                               << " rw - nfs server:/export rw\n";
        win32::SetMountTableFileForTests(files.Path("mountinfo"));
        previous = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& box) {
            messages.push_back(win32::Utf16ToUtf8(box.text));
            return answer;
        });
    }
    void TearDown() override
    {
        win::SetMessageBoxAnswerer(previous);
        win32::SetMountTableFileForTests("");
    }
    // A request of the sources (paths in the scratch folder) of that kind.
    void Sources(std::initializer_list<const char*> names, int kind)
    {
        request.kind = kind;
        for (const char* name : names)
            request.AddEntry(dm.GetDirEntry(W(files.Path(name)).c_str()));
    }
    // Runs the dialog with the script; its result.
    INT_PTR Run(int dialogKind, std::function<void(ScriptedDialog&)> script)
    {
        ScriptedDialog dialog({.kind = dialogKind, .request = &request, .dataManager = &dm, .options = store.get()},
                              std::move(script));
        const INT_PTR result = dialog.DoModal();
        destination = win32::Utf16ToUtf8(dialog.GetDestination());
        return result;
    }
    // Types the destination, presses OK; whether the dialog stayed open, then cancels it.
    INT_PTR TypeAndOk(int dialogKind, const std::string& typed, bool* stayed = nullptr)
    {
        return Run(dialogKind, [&](ScriptedDialog& d) {
            d.Type(typed);
            d.Press(IDOK);
            if (stayed)
                *stayed = d.Open();
            if (d.Open())
                d.Press(IDCANCEL);
        });
    }
    std::vector<std::u16string> StoredHistory()
    {
        CWnd owner;
        owner.CreateEx(0, nullptr, u"owner", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr);
        CComboBox combo;
        combo.Create(CBS_DROPDOWN | WS_CHILD, CRect(0, 0, 100, 100), &owner, 1);
        LoadPathHistory(combo.GetSafeHwnd(), kProductKeyPath, u"HistMCFDestFolder", &dm);
        std::vector<std::u16string> out;
        for (int i = 0; i < combo.GetCount(); ++i)
        {
            CString text;
            combo.GetLBText(i, text);
            out.emplace_back(text.GetString());
        }
        FreePathHistoryLists(combo.GetSafeHwnd());
        owner.DestroyWindow();
        return out;
    }

    ProgramTexts programTexts;
    PrivateRegistry registry;
    ScratchFolder files;
    CDataManager dm{u"", 0};
    std::unique_ptr<COptions> store;
    CFileOperation request;
    std::vector<std::string> messages;
    int answer = IDOK;
    std::string destination;
    win::MessageBoxAnswerer previous;
};

TEST(MoveCopyDestination, resolvesAgainstTheSourceFolderAndItsVolumeRoot)
{
    ScratchFolder files;
    fs::create_directories(files.Path("vol/a"));
    std::ofstream(files.Path("mountinfo")) << "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                           << "40 21 8:17 / " << files.Path("vol") << " rw - ext4 /dev/sdb1 rw\n";
    win32::SetMountTableFileForTests(files.Path("mountinfo"));
    const std::string base = files.Path("vol/a");
    struct Case
    {
        std::string typed, expected;
    };
    for (const Case& c : std::vector<Case>{
             {"Archive", base + "/Archive"},
             {"  Archive/2009/ ", base + "/Archive/2009"},
             {"../b", files.Path("vol/b")},
             {"./x/../y", base + "/y"},
             {"/Backup", files.Path("vol/Backup")},
             {"/Backup/../Old", files.Path("vol/Old")},
             // A first component that the file system's root holds: as typed.
             {"/tmp/there", "/tmp/there"},
             {"/", "/"},
             {"", ""},
         })
        EXPECT_EQ(win32::Utf16ToUtf8(movecopy::ResolveDestination(W(c.typed), W(base))), c.expected) << c.typed;
    win32::SetMountTableFileForTests("");
}

TEST_F(AMoveCopyDialog, acceptsARelativeDestinationUnderTheFirstSourceFolderAndOneOnItsVolumeRoot)
{
    Sources({"vol/a/Photos/p.jpg"}, CFileOperation::kCopy);
    fs::create_directories(files.Path("vol/Backup"));
    fs::create_directories(files.Path("vol/a/Photos/Archive"));
    // "Archive" lies in the folder of the first source.
    EXPECT_EQ(TypeAndOk(CMoveCopyExtractFilesToDlg::kCopyTo, "Archive"), IDOK);
    EXPECT_EQ(destination, files.Path("vol/a/Photos/Archive"));
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(win32::Utf16ToUtf8(request.currentFolder.IsNull() ? u"" : request.currentFolder->GetPath(FALSE).GetText()),
              files.Path("vol/a/Photos/Archive"));
    EXPECT_EQ(TypeAndOk(CMoveCopyExtractFilesToDlg::kCopyTo, "/Backup"), IDOK);
    EXPECT_EQ(destination, files.Path("vol/Backup"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(AMoveCopyDialog, makesAMissingFolderOnlyAfterTheQuestionAndNeverOnANetworkMount)
{
    Sources({"vol/a/Photos/p.jpg"}, CFileOperation::kCopy);
    struct Case
    {
        const char* typed;
        int answer;
        bool made;
        UINT text; // the message's text (its start)
    };
    for (const Case& c : {Case{"New/Deeper", IDNO, false, CMoveCopyExtractFilesToDlg::kTextDestinationIs},
                          Case{"New/Deeper", IDYES, true, CMoveCopyExtractFilesToDlg::kTextDestinationIs},
                          Case{nullptr, IDYES, false, CMoveCopyExtractFilesToDlg::kTextNetworkMissing}})
    {
        messages.clear();
        answer = c.answer;
        const std::string typed = c.typed ? c.typed : files.Path("net/missing");
        const std::string path = c.typed ? files.Path("vol/a/Photos/") + c.typed : typed;
        bool stayed = false;
        const INT_PTR result = TypeAndOk(CMoveCopyExtractFilesToDlg::kCopyTo, typed, &stayed);
        EXPECT_EQ(result, c.made ? IDOK : IDCANCEL) << typed;
        EXPECT_EQ(stayed, !c.made) << typed;
        EXPECT_EQ(fs::is_directory(path), c.made) << path;
        ASSERT_EQ(messages.size(), 1u) << typed;
        const std::string start = Text(c.text).substr(0, 10);
        EXPECT_EQ(messages[0].substr(0, start.size()), start) << messages[0];
        if (c.text == CMoveCopyExtractFilesToDlg::kTextDestinationIs)
            EXPECT_NE(messages[0].find(path), std::string::npos) << messages[0];
    }
    // An empty destination is refused with its own text.
    messages.clear();
    bool stayed = false;
    EXPECT_EQ(TypeAndOk(CMoveCopyExtractFilesToDlg::kCopyTo, "   ", &stayed), IDCANCEL);
    EXPECT_TRUE(stayed);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], Text(CMoveCopyExtractFilesToDlg::kTextNoDestination));
}

TEST_F(AMoveCopyDialog, refusesOnlyAMovedFolderItselfAndWhatLiesBelowIt)
{
    Sources({"vol/a/Photos"}, CFileOperation::kMove);
    struct Case
    {
        const char* typed;
        bool accepted;
    };
    for (const Case& c : {Case{"vol/a/Photos2", true}, Case{"vol/a/Photos/2009", false}, Case{"vol/a/Photos", false},
                          Case{"vol/a/Photos/2009/..", false}, Case{"vol/a/Archive", true}})
    {
        messages.clear();
        bool stayed = false;
        EXPECT_EQ(TypeAndOk(CMoveCopyExtractFilesToDlg::kMoveTo, files.Path(c.typed), &stayed),
                  c.accepted ? IDOK : IDCANCEL)
            << c.typed;
        EXPECT_EQ(stayed, !c.accepted) << c.typed;
        if (c.accepted)
            EXPECT_TRUE(messages.empty()) << c.typed << ": " << messages.front();
        else
        {
            ASSERT_EQ(messages.size(), 1u) << c.typed;
            EXPECT_EQ(messages[0], Text(CMoveCopyExtractFilesToDlg::kTextIntoItself));
        }
    }
}

TEST_F(AMoveCopyDialog, keepsTheNewest100DestinationsAndTheCollideAnswer)
{
    Sources({"vol/a/Photos/p.jpg"}, CFileOperation::kCopy);
    // A hundred stored destinations, the oldest last.
    std::vector<std::string> stored;
    for (int i = 0; i < CMoveCopyExtractFilesToDlg::kHistoryLimit; ++i)
    {
        stored.push_back(files.Path("h/" + std::to_string(i)));
        fs::create_directories(stored.back());
    }
    {
        CWnd owner;
        owner.CreateEx(0, nullptr, u"owner", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr);
        CComboBox combo;
        combo.Create(CBS_DROPDOWN | WS_CHILD, CRect(0, 0, 100, 100), &owner, 1);
        for (const std::string& path : stored)
            combo.AddString(W(path).c_str());
        ASSERT_TRUE(SavePathHistory(combo.GetSafeHwnd(), false, 0, 0, kProductKeyPath, u"HistMCFDestFolder"));
        owner.DestroyWindow();
    }
    int shownHistory = 0;
    EXPECT_EQ(Run(CMoveCopyExtractFilesToDlg::kCopyTo,
                  [&](ScriptedDialog& d) {
                      shownHistory = d.GetRecentList().GetItemCount();
                      EXPECT_EQ(d.Title(), Text(CMoveCopyExtractFilesToDlg::kTextCopyTitle));
                      ::SendDlgItemMessageW(d.GetSafeHwnd(), CMoveCopyExtractFilesToDlg::kCollideCombo, CB_SETCURSEL,
                                            3, 0);
                      d.Type(files.Path("vol/a/Archive"));
                      d.Press(IDOK);
                  }),
              IDOK);
    EXPECT_EQ(shownHistory, CMoveCopyExtractFilesToDlg::kHistoryLimit);
    const std::vector<std::u16string> history = StoredHistory();
    ASSERT_EQ(history.size(), size_t(CMoveCopyExtractFilesToDlg::kHistoryLimit));
    EXPECT_EQ(win32::Utf16ToUtf8(history.front()), files.Path("vol/a/Archive"));
    EXPECT_EQ(win32::Utf16ToUtf8(history[1]), stored[0]);
    EXPECT_EQ(win32::Utf16ToUtf8(history.back()), stored[98]); // the oldest, stored[99], went
    EXPECT_EQ(store->GetMoveCopyOptions().Lock()->collideAction, 3);
}

TEST_F(AMoveCopyDialog, showsItsTreeAndRecentPagesAndIsRendered)
{
    Sources({"vol/a/Photos/p.jpg"}, CFileOperation::kMove);
    const std::string png = lumiotest::ArtifactPath("move-copy-dialog-111.png");
    bool treeShown = false, recentHidden = false, recentShownAfter = false, withOriginalsOff = false;
    std::string title;
    win::test::Image shot;
    EXPECT_EQ(Run(CMoveCopyExtractFilesToDlg::kMoveTo,
                  [&](ScriptedDialog& d) {
                      title = d.Title();
                      treeShown = d.GetTree() && ::IsWindowVisible(d.GetTree()->GetSafeHwnd());
                      recentHidden = !::IsWindowVisible(d.GetRecentList().GetSafeHwnd());
                      withOriginalsOff = !d.Enabled(CMoveCopyExtractFilesToDlg::kWithOriginalsCheck);
                      d.Type(files.Path("vol/a/Archive"));
                      win::test::PumpUntilIdle();
                      shot = win::test::RenderWindow(d.GetSafeHwnd());
                      win::test::SavePng(shot, png);
                      d.ShowTab(CMoveCopyExtractFilesToDlg::kRecentTab);
                      recentShownAfter = ::IsWindowVisible(d.GetRecentList().GetSafeHwnd()) &&
                                         !::IsWindowVisible(d.GetTree()->GetSafeHwnd());
                      d.Press(IDCANCEL);
                  }),
              IDCANCEL);
    EXPECT_EQ(title, Text(CMoveCopyExtractFilesToDlg::kTextMoveTitle));
    EXPECT_TRUE(treeShown);
    EXPECT_TRUE(recentHidden);
    EXPECT_TRUE(recentShownAfter);
    EXPECT_TRUE(withOriginalsOff); // only a copy takes the originals along
    EXPECT_EQ(store->GetMoveCopyOptions().Lock()->tab, CMoveCopyExtractFilesToDlg::kRecentTab);
    // The dialog's face, with the tab control's page and the typed destination: more than one colour.
    ASSERT_GT(shot.width, 300);
    ASSERT_GT(shot.height, 300);
    int differing = 0;
    for (int y = 0; y < shot.height; y += 4)
        for (int x = 0; x < shot.width; x += 4)
            differing += shot.At(x, y) != shot.At(0, 0) ? 1 : 0;
    EXPECT_GT(differing, 200);
    EXPECT_TRUE(fs::exists(png));
}
} // namespace move_copy_extract_dlg_test
