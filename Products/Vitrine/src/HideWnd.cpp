// The hidden controller: the frames, the tray icon and the slide-show message.

#include "Products/Vitrine/HideWnd.h"

#include "Common/foundation/SettingsKey.h"
#include "Products/Vitrine/FrameLayout.h"
#include "Products/Vitrine/OptionsDlg.h"
#include "Products/Vitrine/PanoplyApp.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/FlashWindow.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/ShellIcon.h"

#include <algorithm>

namespace
{
// Longest tooltip text that still fits: `szTip` holds 128 characters, and the last one must stay
// zero as the terminator.
constexpr int kTipChars = 127;
constexpr int kDefaultFrameCount = 1;
// Serves as the fallback when "FrameWndCount" is read, so a missing value and a stored 0 both mean
// that no layout was saved.
constexpr int kNoSavedLayout = 0;
constexpr int kOneFrameKept = 1; // "FrameWndCount" of the last frame that closes itself

// What a frame keeps in its own section for the next start, beside its
// "TopLeft": the names a frame reads from "Settings", and the application's
// names of the size, the theme and keeping on top.
constexpr const WCHAR* kFolderValue = u"SourceFolder";
constexpr const WCHAR* kSubFoldersValue = u"SubFolder";
constexpr const WCHAR* kSkipHiddenValue = u"SkipHidden";
constexpr const WCHAR* kDurationValue = u"SlideDuration";
constexpr const WCHAR* kSequenceValue = u"Sequence";
constexpr const WCHAR* kTransitionValue = u"Transition";
constexpr const WCHAR* kOpacityValue = u"Opacity";
constexpr const WCHAR* kSizeValue = u"FrameSize";
constexpr const WCHAR* kStyleNameValue = u"StyleName";
constexpr const WCHAR* kOnTopValue = u"AlwayOnTop";

// `Folder` of the hand-over key; missing counts as empty.
std::u16string HandedOverFolder(const CSettingsKey& exchange)
{
    // The size is counted in bytes, so it is halved for UTF-16. A value of 8 bytes gives 4
    // characters, and if the last of them is the terminator, 3 remain. The buffer belongs to the
    // caller and is freed here.
    std::u16string folder;
    DWORD size = 0;
    if (BYTE* value = exchange.GetString(u"Folder", &size))
    {
        folder.assign(reinterpret_cast<const WCHAR*>(value), size / sizeof(WCHAR));
        delete[] value;
        // A registry string may be stored with its terminator counted in; left in, it would make a
        // blank folder look non-empty to the `empty()` tests.
        while (!folder.empty() && folder.back() == 0)
            folder.pop_back();
    }
    return folder;
}

// Number 3 gives "Frame3". The same text is the frame's name, its window class name and its
// settings section, so changing the format loses the saved layouts.
std::u16string FrameName(int number)
{
    return u"Frame" + std::u16string(win32::Utf8ToUtf16(std::to_string(number)));
}
} // namespace

CHideWnd::CHideWnd(CPanoplyApp& application) : app(application) {}

CHideWnd::~CHideWnd()
{
    // The frames go outside the list, which their going looks into.
    std::vector<std::unique_ptr<CTFrameWnd>> going = std::move(frames);
    frames.clear();
    going.clear();
    if (hwnd)
    {
        RemoveTrayIcon();
        // Detaches the window from this object first: the messages that DestroyWindow sends then
        // end in DefWindowProcW rather than in a half-destroyed controller.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        DestroyWindow(hwnd);
    }
}

bool CHideWnd::Create()
{
    // A window class can be registered only once per process, so an existing registration is
    // reused instead of failing.
    WNDCLASSW known{};
    if (!GetClassInfoW(nullptr, VITRINE_NAME, &known))
    {
        WNDCLASSW wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &CHideWnd::WindowProc;
        wc.lpszClassName = VITRINE_NAME;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        if (!RegisterClassW(&wc))
            return false;
    }
    // `this` travels as the creation parameter, which WindowProc picks up at WM_NCCREATE. Without
    // WS_VISIBLE the window stays hidden and only receives messages.
    hwnd = CreateWindowExW(0, VITRINE_NAME, VITRINE_NAME, WS_POPUP | WS_CAPTION, 10, 10, 10, 10, nullptr, nullptr,
                           nullptr, this);
    if (!hwnd)
        return false;
    trayIcon = LoadIconW(win::GetDefaultResourceModule(), MAKEINTRESOURCEW(IDI_TRAY));
    openDialogKind = DIALOG_NONE;
    dialogOpen = false;
    AddTrayIcon();
    // The same value is read twice with different fallbacks. Missing, it gives a count of 1 and
    // `saved` false, so one frame opens with the common settings; a stored 3 opens Frame1 to
    // Frame3, each from its own section. Counts above kMostFrames are cut.
    const int count = std::max(static_cast<int>(app.GetProfileInt(VITRINE_SETTINGS, u"FrameWndCount",
                                                                  kDefaultFrameCount)),
                               kDefaultFrameCount);
    const bool saved =
        static_cast<int>(app.GetProfileInt(VITRINE_SETTINGS, u"FrameWndCount", kNoSavedLayout)) != kNoSavedLayout;
    for (int i = 1; i <= std::min(count, kMostFrames); ++i)
        CreateFrame(FrameName(i), u"", /*restore=*/saved);
    return true;
}

void CHideWnd::AddTrayIcon()
{
    // The window handle and kTrayIconId together identify the icon, so RemoveTrayIcon has to pass
    // the same pair. The zeroed structure also supplies the tooltip's terminator.
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = hwnd;
    data.uID = kTrayIconId;
    data.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
    data.uCallbackMessage = WM_TRAYNOTIFY;
    data.hIcon = trayIcon;
    const std::u16string tip = app.LoadText(IDS_VITRINE_TITLE).substr(0, kTipChars);
    std::copy(tip.begin(), tip.end(), data.szTip);
    Shell_NotifyIconW(NIM_ADD, &data);
}

void CHideWnd::RemoveTrayIcon()
{
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = hwnd;
    data.uID = kTrayIconId;
    Shell_NotifyIconW(NIM_DELETE, &data);
}

CTFrameWnd* CHideWnd::GetFrame(int index) const
{
    if (index < 0 || index >= GetFrameCount())
        return nullptr;
    return frames[static_cast<size_t>(index)].get();
}

// Compares live window handles, so a frame can be found by its window only while that window
// exists. When nothing matches, `index` is set to -1; callers that need only the frame may pass
// null for it.
CTFrameWnd* CHideWnd::FindFrame(HWND window, int* index) const
{
    for (int i = 0; i < GetFrameCount(); ++i)
        if (frames[static_cast<size_t>(i)]->GetSafeHwnd() == window)
        {
            if (index)
                *index = i;
            return frames[static_cast<size_t>(i)].get();
        }
    if (index)
        *index = -1;
    return nullptr;
}

// Settles every option of a frame, places it clear of the open ones and appends it to the list.
// `restore` lets the frame's own section override the common settings, while a non-empty `folder`
// overrides both. Returns the new frame's window, which NewFrame tests before handing it on.
HWND CHideWnd::CreateFrame(const std::u16string& name, const std::u16string& folder, bool restore)
{
    auto frame = std::make_unique<CTFrameWnd>();
    const VitrineSettings& s = app.Settings();
    const std::vector<RECT> work = GetWorkAreas();
    // A restored frame reads its own section first, then "Settings"; a new
    // one "Settings" alone.
    const WCHAR* own = name.c_str();
    // Each lookup falls through three levels. With Opacity 80 in the frame's section and 60 in
    // "Settings", a restored frame gets 80 and a new one 60; with neither stored, the value from
    // `app.Settings()` is used.
    auto number = [&](const WCHAR* value, int fallback) {
        const int common = static_cast<int>(app.GetProfileInt(VITRINE_SETTINGS, value, fallback));
        return restore ? static_cast<int>(app.GetProfileInt(own, value, common)) : common;
    };
    auto text = [&](const WCHAR* value, const std::u16string& fallback) {
        const std::u16string common = app.GetProfileString(VITRINE_SETTINGS, value, fallback.c_str()).GetString();
        return restore ? std::u16string(app.GetProfileString(own, value, common.c_str()).GetString()) : common;
    };
    const int sizeClass = restore ? static_cast<int>(app.GetProfileInt(own, kSizeValue, s.frameSize)) : s.frameSize;
    const SIZE size = app.GetFrameSize(sizeClass);

    // Rectangles of the frames already on screen, which the placement below must avoid. The new
    // frame is not in the list yet, so it can't collide with itself.
    std::vector<RECT> open;
    for (const auto& f : frames)
    {
        RECT r{};
        if (f->GetSafeHwnd() && GetWindowRect(f->GetSafeHwnd(), &r))
            open.push_back(r);
    }
    POINT at{};
    // Once a layout has been saved, a new frame also starts from the "TopLeft" stored under its
    // name, or from 10,10 if there is none; PlaceApart then moves it if needed. Before that, the
    // position comes from the work areas and the frame's size.
    if (static_cast<int>(app.GetProfileInt(VITRINE_SETTINGS, u"FrameWndCount", kNoSavedLayout)) != kNoSavedLayout)
        at = ParseTopLeft(app.GetProfileString(name.c_str(), u"TopLeft", u"10,10").GetString());
    else
        at = FirstRunPosition(work, size);
    at = Cascade(at, size, open);
    // A frame restored where the user left it stays there; a new one never
    // opens over another.
    if (!restore)
        at = PlaceApart(at, size, open, work);

    // Three attempts in order: the style name the frame saved, the style chosen in the settings,
    // and the default. A saved name that FindStyle no longer knows therefore falls through to the
    // settings instead of leaving the frame without a style.
    const STYLERES* style = nullptr;
    if (restore)
    {
        const std::u16string styleName = app.GetProfileString(own, kStyleNameValue, u"").GetString();
        if (!styleName.empty())
            style = app.FindStyle(styleName);
    }
    if (!style)
    {
        style = app.GetStyle(s.styleIndex);
        style = style ? app.FindStyle(style->name) : nullptr;
    }
    if (!style)
        style = app.GetDefaultStyle();

    FrameWndOptions options;
    // Applied last, after all moves, because a saved position may lie on a monitor that is gone. A
    // corner of 10,10 with a size of 200 by 150 goes in as 10,10,210,160.
    options.rect = KeepOnMonitors(RECT{at.x, at.y, at.x + size.cx, at.y + size.cy}, work);
    options.style = style;
    options.buttonStyle = app.GetDefaultStyle();
    options.className = name;
    options.title = app.LoadText(IDS_VITRINE_TITLE) + u" " + GetFrameNumber(name);
    // Only a positive number keeps the frame on top; a negative one counts as off, unlike the
    // flags below, where anything but 0 is on.
    options.topmost = (restore ? number(kOnTopValue, s.alwaysOnTop) : s.alwaysOnTop) > 0;
    options.sizeClass = sizeClass;
    options.opacity = number(kOpacityValue, s.frameOpacity);
    options.slideSeconds = number(kDurationValue, s.slideDuration);
    options.folder = !folder.empty() ? folder : text(kFolderValue, s.imageFolder);
    options.includeSubFolders = number(kSubFoldersValue, s.includeSub) != 0;
    options.skipHidden = number(kSkipHiddenValue, s.skipHidden) != 0;
    options.transition = number(kTransitionValue, s.transition);
    // Forces whatever number is stored into one of the two known orders.
    options.sequence = number(kSequenceValue, s.sequence) >= SEQUENCE_RANDOM ? SEQUENCE_RANDOM : SEQUENCE_FOLDER;
    // Read at this moment, which is why NewFrame clears the application's flag before the call and
    // puts it back afterwards.
    options.loadFolder = !app.GetNoDefaultFolder();
    options.controller = hwnd;
    options.host = this;
    frame->Create(options);
    const HWND window = frame->GetSafeHwnd();
    frames.push_back(std::move(frame));
    return window;
}

// Stores a closing frame's state for the next start. It has to run while the frame still has its
// window, since FindFrame goes by the handle.
void CHideWnd::FrameGoing(CTFrameWnd& frame, POINT topLeft)
{
    int index = -1;
    FindFrame(frame.GetSafeHwnd(), &index);
    // At the end every frame keeps itself under its number, so that the next
    // start opens them all as they were; of the frames that close themselves
    // "Frame1" alone keeps itself, and the next start then opens it alone.
    std::u16string section;
    // The section follows the position in the list, not the frame's name. If Frame2 of three was
    // closed earlier, Frame3 is now at index 1 and is saved as "Frame2", matching the count of 2
    // that Destroy wrote; the next start reads Frame1 and Frame2 without a gap.
    if (ending && index >= 0)
        section = FrameName(index + 1);
    else if (!ending && frame.GetName() == FrameName(1))
        section = FrameName(1);
    else
        return;
    const WCHAR* own = section.c_str();
    app.WriteProfileString(own, u"TopLeft", FormatTopLeft(topLeft).c_str());
    app.WriteProfileString(own, kFolderValue, frame.GetFolder().c_str());
    app.WriteProfileInt(own, kSubFoldersValue, frame.IncludesSubFolders() ? 1 : 0);
    app.WriteProfileInt(own, kSkipHiddenValue, frame.SkipsHidden() ? 1 : 0);
    app.WriteProfileInt(own, kDurationValue, frame.GetSlideSeconds());
    app.WriteProfileInt(own, kSequenceValue, frame.GetSequence());
    app.WriteProfileInt(own, kTransitionValue, frame.GetTransition());
    app.WriteProfileInt(own, kOpacityValue, frame.GetOpacity());
    app.WriteProfileInt(own, kSizeValue, frame.GetSizeClass());
    app.WriteProfileInt(own, kOnTopValue, frame.IsTopmost() ? 1 : 0);
    if (frame.GetStyle())
        app.WriteProfileString(own, kStyleNameValue, frame.GetStyle()->name.c_str());
    // At the end of the program Destroy has already written the real count, which must not be
    // replaced by 1 here.
    if (!ending)
        app.WriteProfileInt(VITRINE_SETTINGS, u"FrameWndCount", kOneFrameKept);
}

// The list is rebuilt on each call, so changed monitors or a moved taskbar are taken into account.
// The taskbar can be cut out only after the list is built.
std::vector<RECT> CHideWnd::GetWorkAreas()
{
    app.BuildMonitorList();
    app.ExcludeTaskbar();
    return app.GetMonitorList();
}

std::u16string CHideWnd::GetGlancePath()
{
    return app.GetGlancePath();
}

void CHideWnd::OnFrameHandOver(CTFrameWnd& frame)
{
    CSettingsKey exchange(HKEY_CURRENT_USER, VITRINE_EXCHANGE_KEY);
    const std::u16string folder = HandedOverFolder(exchange);
    const VitrineSettings& s = app.Settings();
    // The folder is scanned again even when it is the frame's already.
    if (!frame.SetFolderOptions(folder, s.includeSub != 0, s.skipHidden != 0))
        frame.StartScan();
    // The awaited folder has arrived, so frames made from now on load theirs at once.
    app.SetNoDefaultFolder(false);
}

// Returns false when no dialog is recorded or its window isn't found; the about box opened from
// the tray falls under the first case, as it leaves the kind at none.
bool CHideWnd::BringDialogForward()
{
    HWND dialog = nullptr;
    if (openDialogKind == DIALOG_ABOUT)
        dialog = app.FindAboutDialog();
    else if (openDialogKind == DIALOG_OPTIONS)
        dialog = app.FindOptionsDialog();
    if (!dialog)
        return false;
    SetForegroundWindow(dialog);
    SetFocus(dialog);
    FlashWindow(dialog, TRUE);
    return true;
}

void CHideWnd::NewFrame(bool handOver)
{
    if (dialogOpen)
    {
        BringDialogForward();
        MessageBeep(MB_OK);
        return;
    }
    if (GetFrameCount() >= kMostFrames)
    {
        MessageBeep(MB_OK);
        return;
    }
    // The number comes from the count, not from the names in use: if Frame1 is closed and only
    // Frame2 is left, the next frame is called "Frame2" as well.
    const std::u16string name = FrameName(GetFrameCount() + 1); // a name in use is used again
    if (!handOver)
    {
        CreateFrame(name, u"");
        return;
    }
    CSettingsKey exchange(HKEY_CURRENT_USER, VITRINE_EXCHANGE_KEY);
    const std::u16string folder = HandedOverFolder(exchange);
    // A frame made for a hand-over loads its folder even while the program
    // waits for the first one.
    const bool waiting = app.GetNoDefaultFolder();
    app.SetNoDefaultFolder(false);
    const HWND window = CreateFrame(name, folder);
    app.SetNoDefaultFolder(waiting);
    if (window)
    {
        // Both at once: the main program reads HWND once.
        CSettingsKey::WriteGroup group(exchange);
        // Window handles carry only 32 significant bits, even in 64-bit processes, so the cast to
        // DWORD loses nothing.
        exchange.SetDWORD(u"HWND", static_cast<DWORD>(reinterpret_cast<UINT_PTR>(window)));
        exchange.SetString(u"Folder", u"");
        group.Commit();
    }
}

// `argument` is a window handle: the frame that closed, or the window that owns the dialog being
// opened or closed. The other codes ignore it.
void CHideWnd::OnSlideShowMessage(WPARAM code, LPARAM argument)
{
    switch (code)
    {
    case SLIDESHOW_HANDOVER: NewFrame(/*handOver=*/true); break;
    case SLIDESHOW_EXIT:
        RemoveTrayIcon();
        Destroy();
        break;
    case SLIDESHOW_FRAME_CLOSED:
    {
        int index = -1;
        if (FindFrame(reinterpret_cast<HWND>(argument), &index))
            frames.erase(frames.begin() + index);
        else
        {
            // A frame that closed itself has no window any more: drop frames without one.
            frames.erase(std::remove_if(frames.begin(), frames.end(),
                                        [](const std::unique_ptr<CTFrameWnd>& f) { return !f->GetSafeHwnd(); }),
                         frames.end());
        }
        // Without frames there is nothing left to show, so closing the last one ends the program.
        if (frames.empty())
        {
            RemoveTrayIcon();
            PostQuitMessage(0);
        }
        break;
    }
    case SLIDESHOW_NEW_FRAME: NewFrame(/*handOver=*/false); break;
    case SLIDESHOW_DIALOG_OPENS:
    case SLIDESHOW_DIALOG_CLOSED:
        // While a dialog is open, the menus of all frames but its owner are switched off. When the
        // controller itself is the owner no frame matches, so they all are.
        for (const auto& f : frames)
            if (f->GetSafeHwnd() != reinterpret_cast<HWND>(argument))
                f->EnableMenu(code == SLIDESHOW_DIALOG_CLOSED);
        dialogOpen = code == SLIDESHOW_DIALOG_OPENS;
        break;
    default: break;
    }
}

void CHideWnd::OnTrayNotify(LPARAM mouseMessage)
{
    if (mouseMessage != WM_LBUTTONDOWN && mouseMessage != WM_LBUTTONUP && mouseMessage != WM_RBUTTONDOWN &&
        mouseMessage != WM_RBUTTONUP)
        return;
    // A popup menu closes on a click elsewhere only if its owner is the foreground window.
    SetForegroundWindow(hwnd);
    if (dialogOpen)
    {
        BringDialogForward();
        return;
    }
    HMENU menu = LoadMenuW(win::GetDefaultResourceModule(), MAKEINTRESOURCEW(IDR_TRAY_MENU));
    if (!menu)
        return;
    HMENU popup = GetSubMenu(menu, 0);
    EnableMenuItem(popup, ID_TRAY_NEW_FRAME,
                   MF_BYCOMMAND | (GetFrameCount() < kMostFrames ? MF_ENABLED : MF_DISABLED | MF_GRAYED));
    POINT cursor{};
    GetCursorPos(&cursor);
    // The choice isn't returned here but arrives as WM_COMMAND and is handled in OnCommand.
    // Destroying `menu` also frees the popup, which is its submenu.
    TrackPopupMenu(popup, TPM_LEFTBUTTON, cursor.x, cursor.y, 0, hwnd, nullptr);
    DestroyMenu(menu);
}

void CHideWnd::OnCommand(UINT id)
{
    switch (id)
    {
    case ID_TRAY_NEW_FRAME: NewFrame(/*handOver=*/false); break;
    case ID_TRAY_BRING_TO_FRONT:
        for (const auto& f : frames)
            if (f->GetSafeHwnd())
                BringWindowToTop(f->GetSafeHwnd());
        break;
    case ID_TRAY_ABOUT:
        // The controller's own about box leaves the open-dialog kind at none.
        SendMessageW(hwnd, WM_SLIDESHOW, SLIDESHOW_DIALOG_OPENS, reinterpret_cast<LPARAM>(hwnd));
        aboutOpen = true;
        app.ShowAbout(hwnd);
        aboutOpen = false;
        SendMessageW(hwnd, WM_SLIDESHOW, SLIDESHOW_DIALOG_CLOSED, reinterpret_cast<LPARAM>(hwnd));
        // An exit requested while the box was open was only noted by Destroy; it is carried out
        // now.
        DestroyIfPending();
        break;
    case ID_TRAY_EXIT:
        RemoveTrayIcon();
        Destroy();
        break;
    default: break;
    }
}

void CHideWnd::ShowOptions(CTFrameWnd& frame)
{
    // Kept from the start so that the opening and closing messages name the same owner.
    const HWND window = frame.GetSafeHwnd();
    SendMessageW(hwnd, WM_SLIDESHOW, SLIDESHOW_DIALOG_OPENS, reinterpret_cast<LPARAM>(window));
    openDialogKind = DIALOG_OPTIONS;
    frame.ShowButtons(/*hide=*/true, /*fade=*/false);
    {
        // The dialog holds a reference to the frame, so this block ends its life before
        // DestroyIfPending may delete that frame.
        vitrine::COptionsDlg dialog(frame, *this, app);
        runningDialog = &dialog;
        dialog.DoModal();
        runningDialog = nullptr;
    }
    openDialogKind = DIALOG_NONE;
    SendMessageW(hwnd, WM_SLIDESHOW, SLIDESHOW_DIALOG_CLOSED, reinterpret_cast<LPARAM>(window));
    // Must stay last: after a postponed Destroy, `frame` no longer exists.
    DestroyIfPending();
}

void CHideWnd::ShowAbout(CTFrameWnd& frame)
{
    const HWND window = frame.GetSafeHwnd();
    SendMessageW(hwnd, WM_SLIDESHOW, SLIDESHOW_DIALOG_OPENS, reinterpret_cast<LPARAM>(window));
    openDialogKind = DIALOG_ABOUT;
    frame.ShowButtons(/*hide=*/true, /*fade=*/false);
    aboutOpen = true;
    app.ShowAbout(window);
    aboutOpen = false;
    SendMessageW(hwnd, WM_SLIDESHOW, SLIDESHOW_DIALOG_CLOSED, reinterpret_cast<LPARAM>(window));
    openDialogKind = DIALOG_NONE;
    // True means that the frames have been deleted, so `frame` may be touched only in the other
    // case.
    if (!DestroyIfPending())
    {
        frame.ShowButtons(/*hide=*/true, /*fade=*/false);
        frame.Render(kAutomaticOpacity);
    }
}

// Callers must first reset `runningDialog` or `aboutOpen`, otherwise Destroy would merely postpone
// itself again.
bool CHideWnd::DestroyIfPending()
{
    if (!destroyPending)
        return false;
    destroyPending = false;
    Destroy();
    return true;
}

// Ends the program: saves the layout, closes the frames and leaves the message loop. While a
// dialog runs, it only asks that dialog to close and sets `destroyPending`; ShowOptions, ShowAbout
// or OnCommand finish the job once the modal call has returned.
void CHideWnd::Destroy()
{
    // The frames go once the options dialog that shows one of them has closed.
    if (runningDialog)
    {
        destroyPending = true;
        runningDialog->EndDialog(IDCANCEL);
        return;
    }
    if (aboutOpen)
    {
        destroyPending = true;
        if (const HWND box = app.FindAboutDialog())
            EndDialog(box, IDCANCEL);
        return;
    }
    // With no frames left, the count that FrameGoing stored for the last layout is kept rather
    // than overwritten with 0.
    if (!frames.empty())
        app.WriteProfileInt(VITRINE_SETTINGS, u"FrameWndCount", GetFrameCount());
    // Tells FrameGoing to save each frame under its place in the list, so the list is emptied only
    // after the loop.
    ending = true;
    for (auto& f : frames)
        f->Destroy();
    ending = false;
    frames.clear();
    PostQuitMessage(0);
}

LRESULT CHideWnd::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE)
    {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    // Messages that arrive before WM_NCCREATE, or after the pointer was cleared, have no object
    // and get the default handling.
    auto* self = reinterpret_cast<CHideWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    // CreateWindowExW has not returned yet during the first messages, but OnMessage already needs
    // the member for DefWindowProcW.
    if (!self->hwnd)
        self->hwnd = hwnd;
    return self->OnMessage(msg, wParam, lParam);
}

LRESULT CHideWnd::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_QUERYENDSESSION: return TRUE;
    case WM_ENDSESSION:
        Destroy();
        return 0;
    case WM_SLIDESHOW:
        OnSlideShowMessage(wParam, lParam);
        return 0;
    case WM_TRAYNOTIFY:
        OnTrayNotify(lParam);
        return 0;
    case WM_COMMAND:
        OnCommand(LOWORD(wParam));
        return 0;
    case WM_NCDESTROY:
        // The last message a window receives. Clearing the handle keeps the destructor from
        // destroying the window a second time.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        hwnd = nullptr;
        return 0;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}
