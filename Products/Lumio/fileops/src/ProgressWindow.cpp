// The file-operation progress window and the service around a request.

#include "Products/Lumio/fileops/ProgressWindow.h"

#include "Products/Lumio/fileops/FileOperationEngine.h"
#include "Products/Lumio/fileops/ReplaceFileDlg.h"

#include "Common/foundation/FileOps.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Locale.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/app/FileOperationOptions.h"
#include "Products/Lumio/app/Options.h"

#include <algorithm>

namespace
{
constexpr int kTitleLength = 80;
constexpr int kPrivateRootIndex = 4; // the data manager's fifth fixed root
constexpr UINT kTextPathReported = 17094;

// GetText can return null, and building a std::u16string from a null pointer is undefined, so null
// becomes an empty string.
std::u16string WideTextOf(const CWideString& s) { return s.GetText() ? std::u16string(s.GetText()) : std::u16string(); }

// Trailing slashes go first, so "/Photos/2023/" gives "2023". The loop keeps one character, so "/"
// survives it and then gives an empty string. A path without a slash comes back whole.
std::u16string LastComponent(std::u16string path)
{
    while (path.size() > 1 && path.back() == u'/')
        path.pop_back();
    const size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

INT_PTR ProgressProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The window pointer travels in lParam of WM_INITDIALOG. Messages sent before that, such as
    // WM_SETFONT, find a zero slot and are left to the dialog manager.
    if (message == WM_INITDIALOG)
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    auto* window = reinterpret_cast<CFileOperationProgressWindow*>(GetWindowLongPtrW(dialog, DWLP_USER));
    return window ? window->OnMessage(dialog, message, wParam, lParam) : FALSE;
}

// Centres the window over its parent, inside the parent's screen.
void CentreOver(HWND window, HWND parent)
{
    RECT own{}, over{};
    GetWindowRect(window, &own);
    if (!parent || !GetWindowRect(parent, &over))
        return;
    const int width = own.right - own.left, height = own.bottom - own.top;
    // With the parent spanning 100 to 900 and a window 300 wide, x is 100 + (800 - 300) / 2 = 350.
    // A window wider than its parent gives a negative offset.
    int x = over.left + ((over.right - over.left) - width) / 2;
    int y = over.top + ((over.bottom - over.top) - height) / 2;
    x = std::max(x, 0);
    y = std::max(y, 0);
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
} // namespace

CFileOperationProgressWindow::CFileOperationProgressWindow(const Options& o)
    : resources(o.resources), owner(o.owner), kind(o.kind), dataManager(o.dataManager), options(o.options)
{
    // Without options all three flags stay false, so every existing target leads to a question. At
    // most one flag starts true; answers given with "apply to all" set them later.
    int collide = kCollideAsk;
    if (options)
        collide = options->GetMoveCopyOptions().Lock()->collideAction;
    replaceAll = collide == kCollideReplace;
    renameAll = collide == kCollideRename;
    skipAll = collide == kCollideSkip;
    // The question is held as a function, so OnTargetExists doesn't depend on the dialog itself.
    // An empty function counts as Cancel there.
    replaceQuestion = [](const ReplaceFileQuestion& question) { return RunReplaceFileDialog(question); };
}

CFileOperationProgressWindow::~CFileOperationProgressWindow() { Destroy(); }

std::u16string CFileOperationProgressWindow::LoadText(UINT id) const
{
    // Longer texts are cut to 1023 characters, and a missing string gives an empty result instead
    // of an error.
    WCHAR buffer[1024] = {};
    return LoadStringW(resources ? resources : AfxGetResourceHandle(), id, buffer, 1024) > 0 ? std::u16string(buffer)
                                                                                             : std::u16string();
}

BOOL CFileOperationProgressWindow::Create()
{
    if (window)
        return TRUE;
    // WM_INITDIALOG arrives before this call returns, so OnMessage has already set the window
    // member, centred the dialog and given it a title by then.
    window = CreateDialogParamW(resources ? resources : AfxGetResourceHandle(), MAKEINTRESOURCEW(kTemplate), owner,
                                &ProgressProc, reinterpret_cast<LPARAM>(this));
    if (!window)
        return FALSE;
    // Only an owner that was enabled is disabled, and the flag records it. Destroy therefore never
    // enables an owner that someone else had disabled.
    if (owner && IsWindowEnabled(owner))
    {
        EnableWindow(owner, FALSE);
        ownerDisabled = true;
    }
    return TRUE;
}

void CFileOperationProgressWindow::Destroy()
{
    // The owner must be enabled before the dialog goes away. Windows can't activate a disabled
    // window, so the other order could bring another program to the front. The flag and handle are
    // reset afterwards, which makes a second call, such as the destructor's, harmless.
    if (ownerDisabled && owner && IsWindow(owner))
        EnableWindow(owner, TRUE);
    ownerDisabled = false;
    if (window && IsWindow(window))
    {
        // Clearing the slot first keeps the messages sent during DestroyWindow from reaching
        // OnMessage.
        SetWindowLongPtrW(window, DWLP_USER, 0);
        DestroyWindow(window);
    }
    window = nullptr;
}

INT_PTR CFileOperationProgressWindow::OnMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message)
    {
    case WM_INITDIALOG:
    {
        window = dialog;
        CentreOver(dialog, owner);
        const UINT title = kind == CFileOperation::kMove      ? kTextMoveTitle
                           : kind == CFileOperation::kExtract ? kTextExtractTitle
                                                              : kTextCopyTitle;
        std::u16string text = LoadText(title);
        // The limit counts the terminator, so at most 79 characters are kept.
        if (text.size() > size_t(kTitleLength - 1))
            text.resize(size_t(kTitleLength - 1));
        SetWindowTextW(dialog, text.c_str());
        return TRUE;
    }
    // This only sets a flag. The engine learns of it when OnEvent next returns 0. Escape gets here
    // too, because IsDialogMessageW turns it into a WM_COMMAND with IDCANCEL.
    case WM_COMMAND:
        // Any button (the window has Cancel) stops the operation.
        if (HIWORD(wParam) == 0 || HIWORD(wParam) == BN_CLICKED)
            cancelled = true;
        return TRUE;
    // The timer is not stopped after its first tick, so a window that has been hidden is shown
    // again, without taking the activation.
    case WM_TIMER:
        if (window && !IsWindowVisible(window))
            ShowWindow(window, SW_SHOWNOACTIVATE);
        return TRUE;
    default: return FALSE;
    }
}

void CFileOperationProgressWindow::SetLine(int id, const std::u16string& text)
{
    if (window)
        SetDlgItemTextW(window, id, text.c_str());
}

// The engine calls this through request.callback and acts on the returned answer. Messages are
// handled here only when a report arrives, so repainting and Cancel respond as often as the engine
// reports. After a cancel every further report gets 0.
int CFileOperationProgressWindow::OnEvent(FileOperationProgress& record)
{
    // The waiting messages first: the program paints, the Cancel button acts.
    MSG msg{};
    // The null window takes messages for all windows of this thread, so the owner repaints as
    // well. The loop stops as soon as a message sets the cancelled flag.
    while (!cancelled && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        // IsDialogMessageW has already dispatched what it accepts, so such a message must not be
        // dispatched again.
        if (window && IsDialogMessageW(window, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (cancelled)
        return 0;
    switch (record.reason)
    {
    case FileOperationProgress::kProgress: return OnProgress(record);
    case FileOperationProgress::kTargetExists: return OnTargetExists(record);
    case FileOperationProgress::kError: return OnError(record);
    default: return CFileOperation::kAnswerReplace;
    }
}

int CFileOperationProgressWindow::OnProgress(const FileOperationProgress& record)
{
    if (window)
    {
        SendDlgItemMessageW(window, kFileBar, PBM_SETRANGE32, 0, LPARAM(DWORD(record.bytesTotal)));
        SendDlgItemMessageW(window, kFileBar, PBM_SETPOS, WPARAM(DWORD(record.bytesDone)), 0);
        // The range is set before the position because a progress bar clamps the position to its
        // current range.
        SendDlgItemMessageW(window, kItemsBar, PBM_SETRANGE32, 0, record.itemCount);
        SendDlgItemMessageW(window, kItemsBar, PBM_SETPOS, WPARAM(record.itemIndex), 0);
    }
    const std::u16string word = LoadText(kind == CFileOperation::kMove      ? kTextMoveWord
                                         : kind == CFileOperation::kExtract ? kTextExtractWord
                                                                            : kTextCopyWord);
    const std::u16string name = record.entry.IsNull() ? std::u16string() : WideTextOf(record.entry->GetDisplayName());
    // Extraction puts the word and the item name on separate lines. Copy and move join them on one
    // line and use the source line for the folder.
    if (kind == CFileOperation::kExtract)
    {
        SetLine(kOperationLine, word);
        SetLine(kSourceLine, name);
    }
    else
    {
        // Nothing is put between the two, so any space has to be part of the loaded word.
        SetLine(kOperationLine, word + name);
        if (!record.entry.IsNull())
        {
            DirEntryRefCountPtr parent;
            record.entry->GetParent(parent, FALSE);
            if (!parent.IsNull())
            {
                DirEntryRefCountPtr grand;
                parent->GetParent(grand, FALSE);
                const DirEntryRefCountPtr privateRoot =
                    dataManager ? dataManager->GetFixedRoot(kPrivateRootIndex) : DirEntryRefCountPtr();
                // An item whose grandparent is the private root is shown as coming from that root,
                // not from its direct parent folder. The entries are compared by pointer, not by
                // path.
                const bool inPrivate = !grand.IsNull() && !privateRoot.IsNull() && grand.Get() == privateRoot.Get();
                SetLine(kSourceLine, WideTextOf((inPrivate ? privateRoot : parent)->GetDisplayName()));
            }
        }
    }
    if (!record.targetFolderText.empty())
        SetLine(kTargetLine, LastComponent(record.targetFolderText));
    WCHAR remaining[260] = {};
    // The loaded text is the format string, so it must have one conversion that fits this
    // difference. With itemCount2 at 10 and itemIndex2 at 3 it shows 7.
    swprintf_s(remaining, 260, LoadText(kTextRemaining).c_str(), record.itemCount2 - record.itemIndex2);
    SetLine(kRemainingLine, remaining);
    return CFileOperation::kAnswerReplace;
}

// A rename is answered by writing the new name into record.itemName and returning kAnswerReplace.
// Skip and replace for all are settled first since they need no new name; rename for all still has
// to find a free one for each item.
int CFileOperationProgressWindow::OnTargetExists(FileOperationProgress& record)
{
    if (skipAll)
        return CFileOperation::kAnswerRefuse;
    if (replaceAll)
        return CFileOperation::kAnswerReplace;
    if (!record.itemName)
        return CFileOperation::kAnswerRefuse;
    const std::u16string folder = record.targetFolderText;
    // The slash is added only when needed: "/a/b" and "/a/b/" with "x.jpg" both give "/a/b/x.jpg".
    std::u16string target = folder + (folder.empty() || folder.back() == u'/' ? u"" : u"/") + record.itemName;
    const DirEntryRefCountPtr existing = dataManager ? dataManager->GetDirEntry(target.c_str()) : DirEntryRefCountPtr();
    // Rename for all skips the look at the disk and goes straight to finding a free name.
    const bool stillThere =
        renameAll || (!existing.IsNull() && existing->Exists(/*recheck=*/TRUE, /*followShortcut=*/FALSE));
    // Names are cut to fit the record's fixed buffer, leaving room for the terminator.
    auto putName = [&](const std::u16string& name) {
        const size_t n = std::min(name.size(), size_t(FileOperationProgress::kItemNameSize - 1));
        std::copy(name.begin(), name.begin() + std::ptrdiff_t(n), record.itemName);
        record.itemName[n] = 0;
    };
    if (stillThere)
    {
        WCHAR separator = u'_';
        // A separator of zero in the options keeps the underscore.
        if (options)
            if (const WCHAR set = options->GetFileOperationOptions().Lock()->renameSeparator)
                separator = set;
        WCHAR unique[MAX_PATH + 1] = {};
        if (MakeUniqueFileName(target.c_str(), unique, MAX_PATH + 1, separator, /*prefixMode=*/0))
        {
            // The free name goes into the record before the question, which then offers it as the
            // target name. If no free name is found, the question is asked even under rename for
            // all.
            putName(LastComponent(unique));
            if (renameAll)
                return CFileOperation::kAnswerReplace;
        }
    }
    // The buffer starts zeroed and at most MAX_PATH characters are copied, so it stays terminated.
    // The rename answer takes its name from this buffer after the question returns.
    WCHAR targetFolder[MAX_PATH + 1] = {};
    const size_t n = std::min(folder.size(), size_t(MAX_PATH));
    std::copy(folder.begin(), folder.begin() + std::ptrdiff_t(n), targetFolder);
    BOOL applyToAll = FALSE;
    ReplaceFileQuestion question;
    question.resources = resources;
    question.owner = window ? window : owner;
    question.source = record.entry;
    question.targetFolder = targetFolder;
    question.targetName = record.itemName;
    question.applyToAll = &applyToAll;
    question.dataManager = dataManager;
    question.options = options;
    const int command = replaceQuestion ? replaceQuestion(question) : IDCANCEL;
    switch (command)
    {
    case IDCANCEL: cancelled = true; return 0;
    case ReplaceFileDlg::kReplace:
        // The record may hold the free name by now, so replacing has to put the source's own file
        // name back. Without an entry the record's name stays.
        putName(record.entry.IsNull() ? std::u16string(record.itemName)
                                      : LastComponent(WideTextOf(record.entry->GetPath(FALSE))));
        replaceAll = applyToAll != FALSE;
        return CFileOperation::kAnswerReplace;
    case ReplaceFileDlg::kRename:
        putName(LastComponent(targetFolder));
        renameAll = applyToAll != FALSE;
        return CFileOperation::kAnswerReplace;
    case ReplaceFileDlg::kSkip: skipAll = applyToAll != FALSE; return CFileOperation::kAnswerRefuse;
    default: return CFileOperation::kAnswerRefuse;
    }
}

// Abort cancels the whole operation, Retry returns kAnswerRetry, and Ignore refuses the item.
// Errors that fit neither case below, or have no system text, get kAnswerReplace without a message
// box.
int CFileOperationProgressWindow::OnError(const FileOperationProgress& record)
{
    std::u16string subject;
    DWORD code = 0;
    // A failed archive move is reported with the target's name and the system's sharing violation
    // text.
    if (record.errorCode == kErrorArchiveMove)
    {
        subject = LastComponent(record.targetFolderText);
        code = ERROR_SHARING_VIOLATION;
    }
    else if (record.errorCode == CFileOperation::kSystemError && record.systemError != 0)
    {
        subject = record.entry.IsNull() ? std::u16string() : WideTextOf(record.entry->GetDisplayName());
        code = record.systemError;
    }
    else
        return CFileOperation::kAnswerReplace;
    std::u16string systemText(size_t(kSystemTextLimit), u'\0');
    // Inserts are ignored because no arguments are passed for placeholders such as %1.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                        MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), systemText.data(),
                                        DWORD(kSystemTextLimit), nullptr);
    if (length == 0)
        return CFileOperation::kAnswerReplace;
    systemText.resize(length);
    const std::u16string text = u"\"" + subject + u"\": " + systemText;
    const std::u16string caption = LoadText(kTextAppTitle);
    // The second button, Retry, is the default.
    switch (MessageBoxW(window ? window : owner, text.c_str(), caption.c_str(),
                        MB_ABORTRETRYIGNORE | MB_ICONWARNING | MB_DEFBUTTON2))
    {
    case IDABORT: cancelled = true; return 0;
    case IDRETRY: return CFileOperation::kAnswerRetry;
    default: return CFileOperation::kAnswerRefuse;
    }
}

namespace fileops
{
// The caller's request is modified: the flag set below stays on it, and its callback is null on
// return.
int RunWithProgress(CFileOperation& request, const WCHAR* targetPath, const RunWithProgressOptions& o)
{
    // Copies and extractions take no catalog records along while the
    // options say so ("CopyPreserveDBInfo" off), whoever asked for them.
    if ((request.kind == CFileOperation::kCopy || request.kind == CFileOperation::kExtract) && o.options &&
        !o.options->GetFileOperationOptions().Lock()->copyPreserveDBInfo)
        request.flags |= FOP_NO_CATALOG_COPY;
    // Other kinds of request run without a window, and so does one whose window can't be created.
    // In both cases the callback is left as the caller set it until the run ends.
    std::unique_ptr<CFileOperationProgressWindow> window;
    if (request.kind == CFileOperation::kCopy || request.kind == CFileOperation::kMove ||
        request.kind == CFileOperation::kExtract)
    {
        window = std::make_unique<CFileOperationProgressWindow>(CFileOperationProgressWindow::Options{
            .owner = o.owner, .kind = request.kind, .dataManager = o.dataManager, .options = o.options});
        if (window->Create())
        {
            // The hook sees the window after it is created but before it is shown and before the
            // engine starts.
            if (o.prepare)
                o.prepare(*window);
            ShowWindow(window->GetWindow(), SW_SHOWNOACTIVATE);
            SetTimer(window->GetWindow(), CFileOperationProgressWindow::kTimerShow,
                     CFileOperationProgressWindow::kShowDelayMs, nullptr);
            // The callback holds a plain pointer, so the window has to outlive RunFileOperation.
            // The callback is cleared before the window is destroyed.
            CFileOperationProgressWindow* shown = window.get();
            request.callback = [shown](FileOperationProgress& record) { return shown->OnEvent(record); };
        }
        else
            window.reset();
    }
    const int result = RunFileOperation(&request, o.dataManager, targetPath, {});
    request.callback = nullptr;
    // Destroying the window here enables the owner again before the message box below uses it as
    // its own owner.
    if (window)
        window->Destroy();
    // Refusals the engine found before anything was done are told here.
    if (result == CFileOperation::kNoSourcePath || result == CFileOperation::kPathTooLong || result == -19)
    {
        WCHAR text[1024] = {}, caption[256] = {};
        LoadStringW(AfxGetResourceHandle(), kTextPathReported, text, 1024);
        LoadStringW(AfxGetResourceHandle(), CFileOperationProgressWindow::kTextAppTitle, caption, 256);
        // If the text can't be loaded no box appears, and the caller learns of the refusal only
        // from the result.
        if (text[0])
            MessageBoxW(o.owner, text, caption, MB_OK | MB_ICONINFORMATION);
    }
    return result;
}
} // namespace fileops
