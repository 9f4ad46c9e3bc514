// The file-operation progress window (template 219) and the service that
// shows it around a copy, move or extraction.
//
// CFileOperationProgressWindow is a modeless window over its owner (which is
// disabled meanwhile): it shows the item being worked on, the bytes of the
// current file (bar 3740) and the items done (bar 3744), and answers the
// engine's events (FileOperationProgress) through OnEvent:
//   - every event first pumps the thread's waiting messages, so the program
//     keeps painting and the Cancel button acts; once cancelled every event
//     answers 0 (cancel);
//   - progress: the lines and bars, then 2 (go on);
//   - a target that exists: -1 (skip) with skip-all, 2 (replace) with
//     replace-all; otherwise, when the target still exists, a free numbered
//     name ("x_2.jpg", the rename separator of the file-operation options)
//     goes into the record's itemName (and with rename-all the answer is 2
//     at once); then the overwrite question (ReplaceFileDlg.h) decides:
//     Cancel 0, Replace 2 (the item's own name), Rename 2 (the chosen name),
//     Skip -1, the apply-to-all box turning the answer into a standing one;
//   - an error: only -4 (a move into an archive failed: the sharing-violation
//     text of the archive's name) and -8 with a system error are shown, with
//     the system's text (FormatMessageW), as Abort (0) / Retry (1) / Ignore (-1);
//     others answer 2.
// The standing answers start from the move/copy options' collide action
// (1 rename-all, 2 replace-all, 3 skip-all) and last for one operation.
//
// RunWithProgress is the service: for a copy, move or extraction it creates
// the window, installs its OnEvent as the request's callback, runs the
// request through the engine into the target folder, and destroys the
// window (the owner enabled again); other kinds run without a window. A copy
// or extraction carries FOP_NO_CATALOG_COPY while the file-operation option
// "CopyPreserveDBInfo" is off.
// Results -15, -16 and -19 are reported with text 17094 (the others were
// reported by the window or need no word).
//
// User-interface thread only; the engine runs on it and calls OnEvent between steps.
#pragma once

#include "Common/items/FileOperation.h"
#include "Platform/windows/Window.h"

#include <functional>
#include <memory>
#include <string>

class CDataManager;
class COptions;
struct ReplaceFileQuestion;

class CFileOperationProgressWindow
{
public:
    static constexpr UINT kTemplate = 219;
    // Controls.
    static constexpr int kOperationLine = 3739;
    static constexpr int kFileBar = 3740;
    static constexpr int kTargetLine = 3741;
    static constexpr int kSourceLine = 3742;
    static constexpr int kRemainingLine = 3743;
    static constexpr int kItemsBar = 3744;
    // Texts.
    static constexpr UINT kTextExtractTitle = 14;
    static constexpr UINT kTextExtractWord = 209;
    static constexpr UINT kTextCopyWord = 1130;
    static constexpr UINT kTextMoveWord = 1131;
    static constexpr UINT kTextRemaining = 1134; // "%d"
    static constexpr UINT kTextCopyTitle = 1135;
    static constexpr UINT kTextMoveTitle = 1136;
    static constexpr UINT kTextAppTitle = 0xE000;
    static constexpr UINT kTimerShow = 0;
    static constexpr UINT kShowDelayMs = 500;
    static constexpr int kSystemTextLimit = 5000;
    // The engine's errors shown to the user.
    static constexpr int kErrorArchiveMove = -4;
    // Collide actions of the move/copy options.
    enum CollideAction : int
    {
        kCollideAsk = 0,
        kCollideRename = 1,
        kCollideReplace = 2,
        kCollideSkip = 3,
    };

    struct Options
    {
        HINSTANCE resources = nullptr; // null: the program's (AfxGetResourceHandle)
        HWND owner = nullptr;
        int kind = CFileOperation::kCopy;
        CDataManager* dataManager = nullptr;
        COptions* options = nullptr;
    };
    // The overwrite question as the window asks it (RunReplaceFileDialog
    // unless a caller puts another in): the ending command.
    using ReplaceQuestionFn = std::function<int(const ReplaceFileQuestion& question)>;

    explicit CFileOperationProgressWindow(const Options& options);
    ~CFileOperationProgressWindow();
    CFileOperationProgressWindow(const CFileOperationProgressWindow&) = delete;
    CFileOperationProgressWindow& operator=(const CFileOperationProgressWindow&) = delete;

    // Makes the window (not shown yet) and disables the owner; FALSE when the template is missing.
    BOOL Create();
    // Enables the owner again and destroys the window.
    void Destroy();
    // The engine's event (the request's callback).
    int OnEvent(FileOperationProgress& record);

    HWND GetWindow() const { return window; }
    bool IsCancelled() const { return cancelled; }
    void SetReplaceQuestion(ReplaceQuestionFn ask) { replaceQuestion = std::move(ask); }
    // What the window's procedure hears (its messages arrive here).
    INT_PTR OnMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

private:
    int OnProgress(const FileOperationProgress& record);
    int OnTargetExists(FileOperationProgress& record);
    int OnError(const FileOperationProgress& record);
    std::u16string LoadText(UINT id) const;
    void SetLine(int id, const std::u16string& text);

    HINSTANCE resources;
    HWND owner;
    int kind;
    CDataManager* dataManager;
    COptions* options;
    HWND window = nullptr;
    bool ownerDisabled = false;
    bool cancelled = false;
    bool replaceAll = false;
    bool renameAll = false;
    bool skipAll = false;
    ReplaceQuestionFn replaceQuestion;
};

namespace fileops
{
struct RunWithProgressOptions
{
    HWND owner = nullptr;
    CDataManager* dataManager = nullptr;
    COptions* options = nullptr;
    // Hands the window to the caller once made (tests put their question in).
    std::function<void(CFileOperationProgressWindow& window)> prepare;
};
// Runs the request into the target folder with the progress window around a
// copy, move or extraction; the engine's result.
int RunWithProgress(CFileOperation& request, const WCHAR* targetPath, const RunWithProgressOptions& options);
} // namespace fileops
