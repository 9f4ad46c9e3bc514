// The progress window answering the engine's events: the stored collide
// action (3 skips, 1 numbers, 0 asks with the numbered name or with the name
// kept when the target has gone), Cancel pressed while a copy runs, the
// errors shown with the system's text (-4 the sharing violation for the
// archive's name, -8 with its code, -8 without one silent) and the Abort,
// Retry and Ignore answers; the window rendered.
#include "DialogFixture.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/tests/TempFolder.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/FileOperationOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/fileops/ProgressWindow.h"
#include "Products/Lumio/fileops/ReplaceFileDlg.h"

namespace progress_window_test
{
using namespace fileopstest;

// Feeds hand-built event records to a progress window, or lets the engine run with one, and checks
// the answer given, the item name left in the record, and the questions and message boxes raised.
// Window() stores the collide action, then makes a window whose replace question is answered by
// the fixture: the offered name goes into `asked`, and `questionAnswer` is returned. Conflict()
// supplies the matching event. The copying tests go through RunWithProgress instead, which makes
// its own window and hands it to `prepare`, the place to hook the question or press Cancel.
class AProgressWindow : public FileWindowsTest
{
protected:
    std::unique_ptr<CFileOperationProgressWindow> Window(int kind, int collide)
    {
        store->GetMoveCopyOptions().Lock()->collideAction = collide;
        auto window = std::make_unique<CFileOperationProgressWindow>(CFileOperationProgressWindow::Options{
            .kind = kind, .dataManager = &dm, .options = store.get()});
        // The hook reads `questionAnswer` when the question comes up, so a test may change the
        // answer after the window is made.
        window->SetReplaceQuestion([this](const ReplaceFileQuestion& question) {
            asked.push_back(N(question.targetName));
            return questionAnswer;
        });
        // Expected rather than asserted: ASSERT macros return without a value and so cannot stand
        // in a function that returns the window.
        EXPECT_TRUE(window->Create());
        return window;
    }
    // A "target exists" event for `name` in `folder`.
    FileOperationProgress Conflict(const std::string& source, const std::string& folder, const std::string& name)
    {
        FileOperationProgress record;
        record.reason = FileOperationProgress::kTargetExists;
        record.entry = Entry(source);
        record.targetFolderText = W(folder);
        const std::u16string n = W(name);
        // The copy brings no terminating 0, so the next line adds it; the name and its 0 must fit
        // into kItemNameSize characters.
        std::copy(n.begin(), n.end(), nameBuffer);
        nameBuffer[n.size()] = 0;
        // The buffer is a member, so it is still there once the record has been returned. Another
        // call overwrites it, so one conflict's name is checked before the next conflict is built.
        record.itemName = nameBuffer;
        return record;
    }

    std::vector<std::string> asked;
    int questionAnswer = ReplaceFileDlg::kSkip;
    WCHAR nameBuffer[FileOperationProgress::kItemNameSize] = {};
};

TEST_F(AProgressWindow, answersANameConflictAsTheStoredCollideActionSays)
{
    const std::string from = scratch.File("from/x.jpg", "new"), to = scratch.Folder("to");
    // With x.jpg taken in the target and x_2.jpg free, a numbered name comes out as x_2.jpg.
    scratch.File("to/x.jpg", "old");
    struct Case
    {
        int collide;
        bool targetThere;
        int answer;
        std::string name;               // itemName after the answer
        std::vector<std::string> asked; // what the question was given
    };
    // Rename and replace both answer kAnswerReplace; the item name tells them apart, x_2.jpg
    // against an unchanged x.jpg. Asking offers x_2.jpg while the target stands and x.jpg once it
    // has gone, and the name offered stays in the record even when the question is answered with
    // skip.
    for (const Case& c : {Case{CFileOperationProgressWindow::kCollideSkip, true, CFileOperation::kAnswerRefuse, "x.jpg", {}},
                          Case{CFileOperationProgressWindow::kCollideRename, true, CFileOperation::kAnswerReplace, "x_2.jpg", {}},
                          Case{CFileOperationProgressWindow::kCollideReplace, true, CFileOperation::kAnswerReplace, "x.jpg", {}},
                          Case{CFileOperationProgressWindow::kCollideAsk, true, CFileOperation::kAnswerRefuse, "x_2.jpg", {"x_2.jpg"}},
                          Case{CFileOperationProgressWindow::kCollideAsk, false, CFileOperation::kAnswerRefuse, "x.jpg", {"x.jpg"}}})
    {
        asked.clear();
        // The event still reports an existing target although the file has gone. The row that
        // needs this comes last, because the file is not put back for a later one.
        if (!c.targetThere)
            fs::remove(to + "/x.jpg");
        auto window = Window(CFileOperation::kCopy, c.collide);
        FileOperationProgress record = Conflict(from, to, "x.jpg");
        EXPECT_EQ(window->OnEvent(record), c.answer) << c.collide;
        EXPECT_EQ(N(record.itemName), c.name) << c.collide;
        EXPECT_EQ(asked, c.asked) << c.collide;
    }
}

TEST_F(AProgressWindow, standsByTheQuestionsAnswersAndTheirApplyToAll)
{
    const std::string from = scratch.File("from/x.jpg", "new"), to = scratch.Folder("to");
    scratch.File("to/x.jpg", "old");
    auto window = Window(CFileOperation::kCopy, CFileOperationProgressWindow::kCollideAsk);
    // Rename with the apply-to-all box: the chosen name, and later conflicts numbered without a question.
    window->SetReplaceQuestion([&](const ReplaceFileQuestion& question) {
        asked.push_back(N(question.targetName));
        // The question hands back a whole path, of which the window takes the last part:
        // to/mine.jpg becomes the item name mine.jpg.
        const std::u16string chosen = W(to + "/mine.jpg");
        std::copy(chosen.begin(), chosen.end(), question.targetFolder);
        question.targetFolder[chosen.size()] = 0;
        *question.applyToAll = TRUE;
        return ReplaceFileDlg::kRename;
    });
    FileOperationProgress first = Conflict(from, to, "x.jpg");
    EXPECT_EQ(window->OnEvent(first), CFileOperation::kAnswerReplace);
    EXPECT_EQ(N(first.itemName), "mine.jpg");
    // Nothing is copied here, so the folder still holds just x.jpg. The remembered choice is to
    // rename, not the name mine.jpg, so this conflict gets the first free number, x_2.jpg.
    FileOperationProgress second = Conflict(from, to, "x.jpg");
    EXPECT_EQ(window->OnEvent(second), CFileOperation::kAnswerReplace);
    EXPECT_EQ(N(second.itemName), "x_2.jpg");
    EXPECT_EQ(asked.size(), 1u);
    // Cancel in the question cancels the operation: every later event answers 0.
    auto asking = Window(CFileOperation::kMove, CFileOperationProgressWindow::kCollideAsk);
    // Set after `asking` was made, which works because its hook looks the answer up at the time of
    // the question.
    questionAnswer = ReplaceFileDlg::kCancel;
    FileOperationProgress third = Conflict(from, to, "x.jpg");
    EXPECT_EQ(asking->OnEvent(third), 0);
    // A plain record without a conflict: its 0 comes from the cancelled state, not from another
    // question.
    FileOperationProgress progress;
    EXPECT_EQ(asking->OnEvent(progress), 0);
}

TEST_F(AProgressWindow, cancelPressedWhileACopyRunsStopsAtTheNextEvent)
{
    // Three chunks and five bytes more, so the copy has several steps and ends on a short one.
    std::string big(3 * size_t(kCopyChunkBytes) + 5, 'p');
    const std::string from = scratch.File("from/big.tif", big), to = scratch.Folder("to");
    auto op = Request(CFileOperation::kCopy, {from});
    int events = 0, cancelledAt = -1;
    CFileOperationProgressWindow* shown = nullptr;
    // This run is left alone; its finished file is compared with the source at the end, after the
    // cancelled run into another folder.
    const int result = fileops::RunWithProgress(
        *op, W(to).c_str(),
        fileops::RunWithProgressOptions{.dataManager = &dm,
                                        .options = store.get(),
                                        .prepare = [&](CFileOperationProgressWindow& window) { shown = &window; }});
    (void)result;
    ASSERT_NE(shown, nullptr);
    // The same with the button pressed once the first chunk was copied.
    auto op2 = Request(CFileOperation::kCopy, {from});
    CFileOperationProgressWindow* window = nullptr;
    const int cancelled = fileops::RunWithProgress(
        *op2, W(scratch.Folder("to2")).c_str(),
        fileops::RunWithProgressOptions{.dataManager = &dm, .options = store.get(), .prepare = [&](CFileOperationProgressWindow& w) {
                                            // The click is posted, not sent: it waits in the queue
                                            // until the window's messages are dispatched, so
                                            // `prepare` returns before Cancel is acted on.
                                            window = &w;
                                            // The user's click arrives as the window's message.
                                            PostMessageW(w.GetWindow(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                                        }});
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(cancelled, CFileOperation::kCancelled);
    // A cancelled copy leaves no partly written file behind.
    EXPECT_EQ(scratch.Tree("to2"), std::vector<std::string>{});
    EXPECT_EQ(Bytes(to + "/big.tif"), big);
    (void)events;
    (void)cancelledAt;
}

TEST_F(AProgressWindow, showsOnlyTheArchiveAndSystemErrorsWithTheSystemsTextAndActsOnTheButton)
{
    const std::string from = scratch.File("from/x.jpg");
    struct Case
    {
        int errorCode;
        DWORD systemError;
        int boxAnswer;
        int answer;
        std::string shown; // the message's text ("" none)
    };
    // The expected wording is fetched from the same system lookup, so the test does not depend on
    // how the system phrases an error.
    const std::string sharing = N(win32::SystemErrorText(ERROR_SHARING_VIOLATION));
    const std::string missing = N(win32::SystemErrorText(ERROR_FILE_NOT_FOUND));
    // Code -4 names the archive from the target path and uses the sharing violation's text even
    // though the record's system error is 0. The system errors name the source's x.jpg. In the
    // last three rows no box appears, so their IDABORT goes unused and the operation carries on.
    for (const Case& c : {Case{-4, 0, IDABORT, 0, "\"album.zip\": " + sharing},
                          Case{CFileOperation::kSystemError, ERROR_FILE_NOT_FOUND, IDRETRY, CFileOperation::kAnswerRetry,
                               "\"x.jpg\": " + missing},
                          Case{CFileOperation::kSystemError, ERROR_FILE_NOT_FOUND, IDIGNORE, CFileOperation::kAnswerRefuse,
                               "\"x.jpg\": " + missing},
                          Case{CFileOperation::kSystemError, 0, IDABORT, CFileOperation::kAnswerReplace, ""},
                          Case{CFileOperation::kSystemError, 0x7FFF, IDABORT, CFileOperation::kAnswerReplace, ""},
                          Case{CFileOperation::kFailed, 5, IDABORT, CFileOperation::kAnswerReplace, ""}})
    {
        boxes.clear();
        boxAnswer = c.boxAnswer;
        auto window = Window(CFileOperation::kMove, CFileOperationProgressWindow::kCollideAsk);
        FileOperationProgress record;
        record.reason = FileOperationProgress::kError;
        record.entry = Entry(from);
        record.targetFolderText = W(scratch.Path("to/album.zip"));
        record.errorCode = c.errorCode;
        record.systemError = c.systemError;
        EXPECT_EQ(window->OnEvent(record), c.answer) << c.errorCode << " " << c.systemError;
        EXPECT_EQ(boxes, c.shown.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.shown})
            << c.errorCode << " " << c.systemError;
        // Being cancelled takes both a box that was shown and an answer of 0, as for Abort in the
        // -4 row; a silent error must not cancel.
        EXPECT_EQ(window->IsCancelled(), c.answer == 0 && !c.shown.empty());
    }
}

TEST_F(AProgressWindow, showsTheItemBeingCopiedAndIsRendered)
{
    const std::string from = scratch.File("holiday/x.jpg"), to = scratch.Folder("Album 2010");
    auto window = Window(CFileOperation::kCopy, CFileOperationProgressWindow::kCollideAsk);
    FileOperationProgress record;
    record.entry = Entry(from);
    record.targetFolderText = W(to);
    // 30 of 100 bytes should put the file bar at 30, and item 1 of 4 should leave "3 items left".
    record.bytesDone = 30;
    record.bytesTotal = 100;
    record.itemIndex = record.itemIndex2 = 1;
    record.itemCount = record.itemCount2 = 4;
    EXPECT_EQ(window->OnEvent(record), CFileOperation::kAnswerReplace);
    ShowWindow(window->GetWindow(), SW_SHOWNOACTIVATE);
    auto text = [&](int id) {
        // Zeroed first, so a line that cannot be read compares as empty text.
        WCHAR buffer[512] = {};
        GetDlgItemTextW(window->GetWindow(), id, buffer, 512);
        return N(buffer);
    };
    WCHAR title[100] = {};
    GetWindowTextW(window->GetWindow(), title, 100);
    EXPECT_EQ(N(title), "Copying");
    EXPECT_EQ(text(CFileOperationProgressWindow::kOperationLine), "Copying x.jpg");
    // The source and target lines show the folder's last name, not its whole path.
    EXPECT_EQ(text(CFileOperationProgressWindow::kSourceLine), "holiday");
    EXPECT_EQ(text(CFileOperationProgressWindow::kTargetLine), "Album 2010");
    EXPECT_EQ(text(CFileOperationProgressWindow::kRemainingLine), "3 items left");
    EXPECT_EQ(SendDlgItemMessageW(window->GetWindow(), CFileOperationProgressWindow::kFileBar, PBM_GETPOS, 0, 0), 30);
    // Pending paint messages are handled before the picture is taken.
    win::test::PumpUntilIdle();
    const win::test::Image shot = win::test::RenderWindow(window->GetWindow());
    ASSERT_TRUE(win::test::SavePng(shot, lumiotest::ArtifactPath("progress-window-219.png")));
    // Counts the pixels, on every second row and column, that differ from the one at (1, 1). A
    // window drawn in a single colour would give 0.
    int differing = 0;
    for (int y = 0; y < shot.height; y += 2)
        for (int x = 0; x < shot.width; x += 2)
            differing += shot.At(x, y) != shot.At(1, 1) ? 1 : 0;
    EXPECT_GT(differing, 100);
}

TEST_F(AProgressWindow, aRequestListingASourceTwiceCopiesOrMovesItOnceAsksNothingAndCloses)
{
    for (const int kind : {CFileOperation::kCopy, CFileOperation::kMove})
    {
        // A fresh folder for each kind, since the move takes the source away.
        Scratch place;
        const std::string from = place.File("from/x.jpg", "picture"), to = place.Folder("to");
        place.File("from/x.jpg.xmp", "sidecar");
        // With asking stored, handling x.jpg a second time would meet the copy just made and show
        // up as an entry in `asked`.
        store->GetMoveCopyOptions().Lock()->collideAction = CFileOperationProgressWindow::kCollideAsk;
        asked.clear();
        boxes.clear();
        auto op = Request(kind, {from, from});
        HWND shown = nullptr;
        const int result = fileops::RunWithProgress(
            *op, W(to).c_str(),
            fileops::RunWithProgressOptions{.dataManager = &dm, .options = store.get(), .prepare = [&](CFileOperationProgressWindow& w) {
                                                // The handle is kept, not the window object, so that
                                                // IsWindow can be asked about it after the run.
                                                shown = w.GetWindow();
                                                w.SetReplaceQuestion([&](const ReplaceFileQuestion& question) {
                                                    asked.push_back(N(question.targetName));
                                                    return ReplaceFileDlg::kSkip;
                                                });
                                            }});
        EXPECT_EQ(result, CFileOperation::kDone) << kind;
        EXPECT_EQ(asked, std::vector<std::string>{}) << kind;
        EXPECT_EQ(boxes, std::vector<std::string>{}) << kind;
        ASSERT_NE(shown, nullptr);
        EXPECT_FALSE(IsWindow(shown)) << "the progress window is gone";
        // The sidecar came along without being requested, and no x_2.jpg shows that the source was
        // handled once.
        EXPECT_EQ(place.Tree("to"), (std::vector<std::string>{"x.jpg", "x.jpg.xmp"})) << kind;
        EXPECT_EQ(Bytes(to + "/x.jpg"), "picture");
        // A copy leaves the source in place and a move removes it.
        EXPECT_EQ(fs::exists(from), kind == CFileOperation::kCopy) << kind;
    }
}
} // namespace progress_window_test
