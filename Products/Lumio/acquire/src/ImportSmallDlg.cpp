/*
 * Shows a small topmost window that follows a running import: a progress bar, a count and a
 * picture of the current item. The import reports to Update, which prepares the picture and the
 * count where it is called and then only posts messages, so that the controls are touched by the
 * window's own thread. The user can shrink the window towards a toolbar button and bring it back,
 * cancel the import, or open the imported files at the end. The window owns the import state and
 * deletes itself, so closing waits for the task's end notice or hands the state over to it.
 */
#include "Products/Lumio/acquire/ImportSmallDlg.h"

#include "Common/imaging/Image.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/items/DirEntry.h"
#include "Common/ui/VorProgress.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/FlashWindow.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/GdiPlus.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/SystemParameters.h"
#include "Platform/windows/Toolbar.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/acquire/ImportErrorDlg.h"
#include "Products/Lumio/acquire/ImportFileList.h"
#include "Products/Lumio/acquire/ImportInfo.h"
#include "Products/Lumio/acquire/WIAEntry.h"
#include "Products/Lumio/app/AppServices.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Posted to the window by the import thread.
constexpr UINT kItemStartedMessage = WM_APP + 0x121;
constexpr UINT kThreadEndedMessage = WM_APP + 0x122;
// OnInitDialog negates this, because a negative lfHeight asks for a character height and a
// positive one for a cell height.
constexpr int kBoldFontHeight = 12;

// Counts objects from constructor to destructor, so a window that is hidden while it waits for its
// thread still counts.
std::atomic<int> liveWindows{0};

// Windows gives the same number to whoever registers this string, so other windows can recognise
// the message too. The number is known only at run time, which is why WindowProc tests it ahead of
// its switch.
UINT CompleteMessage()
{
    static const UINT message = RegisterWindowMessageW(u"IMPORT_IMPORT_COMPLETE");
    return message;
}

// A null entry and a null text both give an empty string, so callers have one case to test.
std::u16string PathOf(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull())
        return {};
    const CWideString path = entry->GetPath(TRUE);
    return path.GetText() ? path.GetText() : u"";
}

// A file decoded to fit the box (or null).
CDIBPtr DecodeFitted(const DirEntryRefCountPtr& entry, int width, int height)
{
    const std::u16string path = PathOf(entry);
    // The empty path also stands for a null entry. A box without width or height comes from
    // PreviewRect when the control is missing.
    if (path.empty() || width <= 0 || height <= 0)
        return CDIBPtr();
    Image image(path.c_str(), u"Import preview");
    // The box is passed as a limit, not as an exact size: DrawPreview scales the result again to
    // fit.
    ImageLoadOptions request;
    request.maxWidth = width;
    request.maxHeight = height;
    if (!image.Load(request))
        return CDIBPtr();
    return image.GetPageDIB(0);
}

void RegisterAnimationClass()
{
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    // The class outlives the window that registered it, so later windows may find it in place.
    if (GetClassInfoExW(nullptr, CImportSmallDlg::kAnimationClass, &existing))
        return;
    WNDCLASSEXW c{};
    c.cbSize = sizeof(c);
    c.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    // The default procedure is enough: the animation window gets its picture from
    // UpdateLayeredWindow and has no painting of its own.
    c.lpfnWndProc = DefWindowProcW;
    c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    c.lpszClassName = CImportSmallDlg::kAnimationClass;
    RegisterClassExW(&c);
}
} // namespace

// Between the window and the task's end notice: whichever of the two comes
// last frees the state. A window destroyed while the thread may still use
// the state leaves it here; the notice (or, for a task that never ran, the
// task's destruction) frees it.
struct CImportSmallDlg::ThreadEndHandoff
{
    // Held by the notice and by PostNcDestroy while they read or change the flags and the orphan,
    // so that each sees either all or nothing of the other's step.
    std::mutex lock;
    HWND window = nullptr;
    // Set by the notice itself. The window's own threadEnded follows later, when the posted
    // message is handled, and the two can differ in between.
    bool threadEnded = false;
    std::unique_ptr<CImportInfo> orphan; // set once the window has gone
    bool windowGone = false;
};

int CImportSmallDlg::LiveCount() { return liveWindows.load(); }

// The import state is moved out of options into its own member, so options has to be initialised
// before import, and options.import must not be used afterwards. Attaching makes the import's
// notices arrive in Update.
CImportSmallDlg::CImportSmallDlg(ImportSmallDlgOptions o)
    : CDialog(kTemplate, CWnd::FromHandle(o.frame)), options(std::move(o)), import(std::move(options.import))
{
    ++liveWindows;
    if (import)
        import->Attach(this);
}

// The import is null here if PostNcDestroy left it to the end notice; otherwise it is detached
// first and then freed.
CImportSmallDlg::~CImportSmallDlg()
{
    if (import)
        import->Detach(this);
    import.reset();
    if (boldFont)
        DeleteObject(boldFont);
    // GDI does not delete a bitmap that is still selected into a device context. The original
    // bitmap goes back first, then the context is deleted, then the bitmap.
    if (snapshotDc)
    {
        SelectObject(snapshotDc, snapshotOld);
        DeleteDC(snapshotDc);
    }
    if (snapshot)
        DeleteObject(snapshot);
    if (frameDc)
    {
        SelectObject(frameDc, frameOld);
        DeleteDC(frameDc);
    }
    if (frameBitmap)
        DeleteObject(frameBitmap);
    --liveWindows;
}

// The window is modeless and owns itself: the caller must not delete the result, since
// PostNcDestroy does so when the window is destroyed.
CImportSmallDlg* CImportSmallDlg::Create(ImportSmallDlgOptions o)
{
    const HWND frame = o.frame;
    auto* window = new CImportSmallDlg(std::move(o));
    if (!window->CDialog::Create(kTemplate, CWnd::FromHandle(frame)))
    {
        delete window;
        return nullptr;
    }
    return window;
}

// Gives the task a function to call when it ends. The function shares the handoff instead of
// holding this window, so it can run after the window has been deleted. It needs the window's
// handle, so it is asked for after Create; from then on DestroyWhenThreadEnded waits for the
// notice.
std::function<void()> CImportSmallDlg::ThreadEndedNotice()
{
    expectThreadEnd = true;
    if (!handoff)
        handoff = std::make_shared<ThreadEndHandoff>();
    handoff->window = GetSafeHwnd();
    return [shared = handoff] {
        std::unique_ptr<CImportInfo> orphan;
        {
            std::lock_guard<std::mutex> hold(shared->lock);
            shared->threadEnded = true;
            // The choice is made under the lock: a living window gets the message and frees the
            // state itself, while for a destroyed one the state is taken over here.
            if (shared->windowGone)
                orphan = std::move(shared->orphan);
            else
                ::PostMessageW(shared->window, kThreadEndedMessage, 0, 0);
        }
        // Freed outside the lock: no thread uses the state any more.
        orphan.reset();
    };
}

BOOL CImportSmallDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const HWND self = GetSafeHwnd();
    // Folder watching is off during the import. OnComplete switches it on again, except on the
    // path that closes the asking window.
    if (options.watchFolders)
        options.watchFolders(false);
    RegisterAnimationClass();
    ::ShowWindow(::GetDlgItem(self, kProgressText), SW_HIDE);
    ::ShowWindow(::GetDlgItem(self, kFinishText), SW_HIDE);
    ::ShowWindow(::GetDlgItem(self, kFinishTitle), SW_HIDE);
    // Keeps the face of the standard dialog font and changes only its height and weight. The
    // destructor deletes the font, as WM_SETFONT leaves it with its creator.
    LOGFONTW font{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
    font.lfHeight = -kBoldFontHeight;
    font.lfWeight = FW_BOLD;
    boldFont = CreateFontIndirectW(&font);
    ::SendMessageW(::GetDlgItem(self, kFinishTitle), WM_SETFONT, WPARAM(boldFont), FALSE);
    // The bar in place of its placeholder, 10 pixels high.
    RECT place{};
    HWND placeholder = ::GetDlgItem(self, kBarPlace);
    ::GetWindowRect(placeholder, &place);
    // GetWindowRect answers in screen coordinates, but a child is created in its parent's client
    // coordinates.
    POINT corner{place.left, place.top};
    ::ScreenToClient(self, &corner);
    // Only the position and width come from the placeholder. At client position (10, 40) and 200
    // wide, it gives a bar from x = 10 to x = 210, starting at y = 40.
    const RECT rect{corner.x, corner.y, corner.x + (place.right - place.left), corner.y + kBarHeight};
    ::ShowWindow(placeholder, SW_HIDE);
    bar = std::make_unique<CVorProgress>();
    if (!bar->Create(rect, this, kBar))
        return FALSE;
    progressCount = 0;
    // Without an import or a list the range is 0 to 0. The checked items are the ones counted, as
    // in UpdateProgress.
    CImportFLController* list = import ? import->GetFileList() : nullptr;
    bar->SetRange(0, list ? list->GetCheckedCount() : 0);
    bar->ShowWindow(SW_SHOW);
    // In the bottom right corner of the work area.
    RECT work{}, own{};
    // The work area leaves out the taskbar. With a work area ending at (1920, 1040) and a window
    // of 300 by 200, the window goes to (1620, 840).
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    ::GetWindowRect(self, &own);
    ::SetWindowPos(self, HWND_TOPMOST, work.right - (own.right - own.left), work.bottom - (own.bottom - own.top), 0, 0,
                   SWP_NOSIZE | SWP_NOACTIVATE);
    UpdateProgress();
    return TRUE;
}

// Runs on the thread that reports the progress, so it leaves the controls alone and posts
// messages. Notices from anything but the own import are ignored.
int CImportSmallDlg::Update(Observable* from, UpdateType* what)
{
    if (!what || from != static_cast<Observable*>(import.get()))
        return 0;
    if (what->kind == kImportFinished)
        ::PostMessageW(GetSafeHwnd(), CompleteMessage(), 0, 0);
    else if (what->kind == kImportItemStarted)
    {
        // The picture and the count are ready before the message is posted, so the repaint it
        // causes finds both. Decoding here also keeps that work off the window's thread. The count
        // rises when an item starts, so the first item shows as 1.
        LoadPreview();
        ++progressCount;
        ::PostMessageW(GetSafeHwnd(), kItemStartedMessage, 0, 0);
    }
    return 0;
}

// The control's place in client coordinates. A missing control gives an all-zero rectangle, which
// DecodeFitted turns down.
RECT CImportSmallDlg::PreviewRect() const
{
    RECT area{};
    HWND place = ::GetDlgItem(GetSafeHwnd(), kPreview);
    if (!place)
        return area;
    ::GetWindowRect(place, &area);
    POINT a{area.left, area.top}, b{area.right, area.bottom};
    ::ScreenToClient(GetSafeHwnd(), &a);
    ::ScreenToClient(GetSafeHwnd(), &b);
    return RECT{a.x, a.y, b.x, b.y};
}

void CImportSmallDlg::LoadPreview()
{
    const RECT area = PreviewRect();
    const int width = area.right - area.left, height = area.bottom - area.top;
    const DirEntryRefCountPtr current = import->GetCurrentItem();
    CDIBPtr picture;
    // A camera's item is shown by the thumbnail its entry provides; items of other sources are
    // decoded from their file. The cast gives null for an entry of another type, and the fallback
    // below then applies.
    if (import->GetSourceKind() == kImportSourceCamera)
    {
        if (auto* item = dynamic_cast<CWIAEntry*>(current.Get()))
            picture = item->GetThumbnail();
    }
    else
        picture = DecodeFitted(current, width, height);
    // When the current item gives no picture, the file imported last is tried.
    if (picture.IsNull())
        picture = DecodeFitted(import->GetLastImportedEntry(), width, height);
    if (picture.IsNull())
        return; // the area keeps its last picture
    // The lock covers just the exchange of the pointer, not the decoding, so a repaint never waits
    // for a file to load.
    std::lock_guard<std::mutex> hold(previewLock);
    preview = picture;
}

// Does nothing while the window is hidden, though progressCount keeps rising. OnAnimationTimer
// calls it once the window is back, and the bar and text catch up in one step.
void CImportSmallDlg::UpdateProgress()
{
    if (!::IsWindowVisible(GetSafeHwnd()) || finished || !import)
        return;
    CImportFLController* list = import->GetFileList();
    const int total = list ? list->GetCheckedCount() : 0;
    const int count = progressCount.load();
    ::ShowWindow(::GetDlgItem(GetSafeHwnd(), kProgressText), SW_SHOW);
    if (bar)
        bar->SetPos(count, /*immediate=*/true);
    CString text;
    text.Format(LoadAppString(IDS_PROGRESS_COUNT).GetString(), count, total);
    SetDlgItemText(kProgressText, text.GetString());
}

void CImportSmallDlg::DrawPreview(HDC dc, const RECT& area)
{
    if (finished || !::IsWindowVisible(GetSafeHwnd()))
        return;
    // Held to the end of the drawing, so that LoadPreview cannot exchange the picture while its
    // header and bits are being read.
    std::lock_guard<std::mutex> hold(previewLock);
    if (preview.IsNull())
        return;
    const int areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
    const int width = preview->GetWidth(), height = preview->GetHeight();
    if (areaWidth <= 0 || areaHeight <= 0 || width <= 0 || height <= 0)
        return;
    // Fitted keeping its shape (it may grow), centred.
    const double scale = std::min(double(areaWidth) / width, double(areaHeight) / height);
    // The smaller ratio wins. For an area of 200 by 150 and a picture of 400 by 200 the ratios are
    // 0.5 and 0.75, so it is shown at 200 by 100, and the centring below puts it 25 pixels from
    // the top.
    const int shownWidth = int(std::lround(width * scale)), shownHeight = int(std::lround(height * scale));
    // A smaller picture than the last one: the area is cleared first.
    if (shownWidth < previewWidth || shownHeight < previewHeight)
        FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
    // Remembered for the next picture, whose size is compared with these to decide whether the
    // area needs clearing.
    previewWidth = shownWidth;
    previewHeight = shownHeight;
    BITMAPINFO info{};
    info.bmiHeader = *preview->GetInfoHeader();
    void* bits = nullptr;
    // The bitmap owns the memory that bits points to; DeleteObject at the end frees both.
    HBITMAP copy = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!copy || !bits)
        return;
    // Bitmap rows are padded to whole groups of 4 bytes. A row of 101 pixels at 24 bits has 2424
    // bits: (2424 + 31) / 32 is 76, times 4 is 304 bytes, one more than the 303 in use.
    const int stride = ((width * info.bmiHeader.biBitCount + 31) / 32) * 4;
    std::memcpy(bits, preview->GetBits(), size_t(stride) * size_t(abs(height)));
    // A 32-bit picture's fourth byte is no coverage (0 in most decoded
    // pictures): the copy is opaque.
    if (info.bmiHeader.biBitCount == 32)
        for (size_t at = 3; at < size_t(stride) * size_t(abs(height)); at += 4)
            static_cast<BYTE*>(bits)[at] = 0xFF;
    {
        // The inner block ends the life of the GDI+ objects before DeleteObject removes the bitmap
        // they were made from.
        Gdiplus::Bitmap picture(copy, nullptr);
        Gdiplus::Graphics graphics(dc);
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        graphics.DrawImage(&picture, area.left + (areaWidth - shownWidth) / 2, area.top + (areaHeight - shownHeight) / 2,
                           shownWidth, shownHeight);
    }
    DeleteObject(copy);
}

// ---- collapsing and restoring -------------------------------------------------------------------

bool CImportSmallDlg::StartAnimation(bool collapse)
{
    // Expects the caller to hold animationLock, and to release it when this returns false; after
    // true, OnAnimationTimer or WM_DESTROY releases it. Collapsing takes a new snapshot and works
    // out start and target. Restoring plays the same snapshot backwards with the values of the
    // last collapse, which is why Restore insists on a snapshot.
    const HWND self = GetSafeHwnd();
    RECT rect{};
    ::GetClientRect(self, &rect);
    client = SIZE{rect.right - rect.left, rect.bottom - rect.top};
    if (collapse)
    {
        // The client area as it is now.
        HDC screen = ::GetDC(self);
        // The two contexts are made once and kept for later collapses. The bitmaps are made anew
        // each time, as they have the size of the client area.
        if (!snapshotDc)
        {
            snapshotDc = CreateCompatibleDC(screen);
            frameDc = CreateCompatibleDC(screen);
        }
        if (snapshot)
        {
            SelectObject(snapshotDc, snapshotOld);
            DeleteObject(snapshot);
            SelectObject(frameDc, frameOld);
            DeleteObject(frameBitmap);
        }
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = client.cx;
        // A negative height makes the rows run from top to bottom.
        info.bmiHeader.biHeight = -client.cy;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        snapshot = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        frameBitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        // The bitmaps that were selected before are kept, to be put back before these are deleted.
        snapshotOld = SelectObject(snapshotDc, snapshot);
        frameOld = SelectObject(frameDc, frameBitmap);
        ::ReleaseDC(self, screen);
        POINT topLeft{0, 0};
        ::ClientToScreen(self, &topLeft);
        start = topLeft;
        // The screen as the windows show it: the client area with its children.
        HDC shown = ::GetDC(nullptr);
        BitBlt(snapshotDc, 0, 0, client.cx, client.cy, shown, topLeft.x, topLeft.y, SRCCOPY);
        ::ReleaseDC(nullptr, shown);
        // With a hollow brush, Rectangle in ShowFrame draws just the border and leaves the
        // snapshot visible inside it.
        SelectObject(frameDc, GetStockObject(HOLLOW_BRUSH));
        RECT button{};
        // The message returns 0 when the toolbar has no such button, and the animation then heads
        // for the frame's top left corner. With neither of them, target keeps its former value.
        if (options.toolbar && ::SendMessageW(options.toolbar, TB_GETITEMRECT, WPARAM(options.button), LPARAM(&button)))
        {
            POINT corner{button.left, button.top};
            ::ClientToScreen(options.toolbar, &corner);
            target = corner;
        }
        else if (options.frame)
        {
            RECT frame{};
            ::GetWindowRect(options.frame, &frame);
            target = POINT{frame.left, frame.top};
        }
    }
    // Step 0 is full size at start, and kAnimationSteps is nothing left at target. Restoring
    // therefore begins at the last step and counts down.
    step = collapse ? 0 : kAnimationSteps;
    collapsing = collapse;
    animation = ::CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW, kAnimationClass, u"", WS_POPUP | WS_VISIBLE, start.x,
                                  start.y, client.cx, client.cy, self, nullptr, nullptr, nullptr);
    if (!animation)
        return false;
    animating = true;
    // The first frame is drawn at once, not at the first tick, so the snapshot already covers the
    // window when Collapse hides it.
    ShowFrame();
    ::SetTimer(self, kAnimationTimer, kAnimationPeriodMs, nullptr);
    return true;
}

void CImportSmallDlg::ShowFrame()
{
    // Size and position change evenly with the step. If kAnimationSteps were 10, a client width of
    // 300 would be (10 - 4) * 300 / 10 = 180 at step 4, and with start 100 and target 499 the left
    // edge would be 100 + 4 * 400 / 10 = 260.
    const int width = (kAnimationSteps - step) * client.cx / kAnimationSteps;
    const int height = (kAnimationSteps - step) * client.cy / kAnimationSteps;
    POINT at{start.x + step * (target.x - start.x + 1) / kAnimationSteps,
             start.y + step * (target.y - start.y + 1) / kAnimationSteps};
    // The snapshot is copied afresh for each frame, which also wipes the border of the frame
    // before. It is cut off at the current size, not scaled.
    BitBlt(frameDc, 0, 0, client.cx, client.cy, snapshotDc, 0, 0, SRCCOPY);
    HPEN pen = CreatePen(PS_SOLID, 2, kFrameColour);
    HGDIOBJ old = SelectObject(frameDc, pen);
    Rectangle(frameDc, 1, 1, std::max(width - 1, 2), std::max(height - 1, 2));
    SelectObject(frameDc, old);
    DeleteObject(pen);
    // Width and height reach 0 at the last step; a size of at least 1 by 1 keeps the layered
    // window's update valid.
    SIZE size{std::max(width, 1), std::max(height, 1)};
    POINT source{0, 0};
    // Constant opacity of 255 and no per-pixel alpha, so the fourth byte of the snapshot's pixels
    // plays no part.
    BLENDFUNCTION opaque{AC_SRC_OVER, 0, 255, 0};
    UpdateLayeredWindow(animation, nullptr, &at, &size, frameDc, &source, 0, &opaque, 0);
}

void CImportSmallDlg::OnAnimationTimer()
{
    // The frame of the last step stays up for one period; only the tick after it finds nothing
    // left to do and ends the animation.
    const bool going = collapsing ? step < kAnimationSteps : step > 0;
    if (going)
    {
        step += collapsing ? 1 : -1;
        ShowFrame();
        return;
    }
    ::KillTimer(GetSafeHwnd(), kAnimationTimer);
    ::DestroyWindow(animation);
    animation = nullptr;
    // Releases the lock that Collapse or Restore took on this same thread when the animation
    // began.
    animationLock.unlock();
    animating = false;
    // After a collapse the window is already hidden. After a restore it appears only now, in the
    // place the last frame covered.
    if (!collapsing)
    {
        ::ShowWindow(GetSafeHwnd(), SW_SHOWNOACTIVATE);
        UpdateProgress();
        ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
    }
}

void CImportSmallDlg::Collapse()
{
    // The lock is tried last, so the returns for a running animation or a hidden window never
    // leave it held.
    if (animating || hidden || !animationLock.try_lock_for(std::chrono::milliseconds(kAnimationLockWaitMs)))
        return;
    if (!StartAnimation(/*collapse=*/true))
    {
        animationLock.unlock();
        return;
    }
    ::ShowWindow(GetSafeHwnd(), SW_HIDE);
    // Stays set until Restore, and tells OnComplete to bring the window back for the result.
    hidden = true;
    if (import)
        import->SetCompactWindow(0);
    if (options.frame)
        ::SetForegroundWindow(options.frame);
}

void CImportSmallDlg::Restore()
{
    // The snapshot exists only after a collapse, and without it there would be nothing to play
    // backwards.
    if (!hidden || !snapshot || animating ||
        !animationLock.try_lock_for(std::chrono::milliseconds(kAnimationLockWaitMs)))
        return;
    if (options.frame)
        ::SetForegroundWindow(options.frame);
    if (!StartAnimation(/*collapse=*/false))
    {
        animationLock.unlock();
        return;
    }
    // Cleared as soon as the animation runs, before the window is really visible. If the start
    // fails it stays set, so Restore can be called again.
    hidden = false;
    if (import)
        import->SetCompactWindow(1);
}

// ---- cancelling and closing ---------------------------------------------------------------------

void CImportSmallDlg::OnCancel()
{
    // Once the result is shown this button reads as the close button, and there is no import left
    // to ask about.
    if (finished)
    {
        DestroyWhenThreadEnded();
        return;
    }
    if (!import || import->IsCancelled())
        return;
    import->Pause();
    // The import is paused while the question is open and resumed after either answer.
    if (MessageBoxW(GetSafeHwnd(), LoadAppString(IDS_PROGRESS_ASK_CANCEL).GetString(),
                    LoadAppString(IDS_PROGRESS_CAPTION).GetString(), MB_YESNO | MB_ICONQUESTION) == IDYES)
        import->Cancel();
    import->Resume(); // a cancelled import runs on to its end
}

// Returns false on each path: the asking window may not close yet. On yes it is remembered, and
// DestroyWhenThreadEnded posts it a WM_CLOSE later. A second request is then not asked again.
bool CImportSmallDlg::AskToClose(HWND asking)
{
    if (finished || !import || !import->GetTask() || askedToClose)
        return false;
    import->Pause();
    // A collapsed window cannot carry the question, so it appears over the frame instead.
    const HWND over = ::IsWindowVisible(GetSafeHwnd()) ? GetSafeHwnd() : (options.frame ? options.frame : nullptr);
    const bool yes = MessageBoxW(over, LoadAppString(IDS_PROGRESS_ASK_CANCEL).GetString(),
                                 LoadAppString(IDS_PROGRESS_CAPTION).GetString(), MB_YESNO | MB_ICONQUESTION) == IDYES;
    if (yes)
    {
        import->Cancel();
        askedToClose = asking;
    }
    import->Resume();
    return false;
}

// ---- the end ------------------------------------------------------------------------------------

void CImportSmallDlg::OnComplete()
{
    // Both the import's completion and the thread's end can lead here, so the work is done for the
    // first of them alone.
    if (completeSeen)
        return;
    completeSeen = true;
    if (askedToClose)
    {
        // The asking window closes once this one goes (after the thread),
        // so that it never takes this window and its state along early.
        if (import)
            import->SetTask(nullptr);
        DestroyWhenThreadEnded();
        return;
    }
    if (hidden)
        Restore();
    if (import)
        import->SetTask(nullptr);
    if (options.watchFolders)
        options.watchFolders(true);
    // Quiet means there is no result to show: the import was cancelled or brought in nothing.
    // Errors are still listed, but the window goes afterwards without its result page.
    const bool quiet = !import || import->IsCancelled() || import->GetLastImportedEntry().IsNull();
    if (import && !import->GetErrors().empty())
    {
        if (quiet)
            ::ShowWindow(GetSafeHwnd(), SW_HIDE);
        CImportErrorDlg errors(this);
        errors.SetErrors(import->GetErrors());
        // The modal dialog handles messages, so the thread's end may be noted during it. As
        // completeSeen is already set, that only records threadEnded, and the closing below sees
        // it.
        errors.DoModal();
    }
    if (quiet)
    {
        DestroyWhenThreadEnded();
        return;
    }
    ShowResult();
}

// Turns the same window into its result page. Setting finished gives the two buttons and WM_CLOSE
// their other meaning, and stops the progress and preview drawing.
void CImportSmallDlg::ShowResult()
{
    const HWND self = GetSafeHwnd();
    finished = true;
    ::ShowWindow(::GetDlgItem(self, kProgressText), SW_HIDE);
    if (bar)
        bar->ShowWindow(SW_HIDE);
    ::ShowWindow(::GetDlgItem(self, kPreview), SW_HIDE);
    SetDlgItemText(kCollapseOrShow, LoadAppString(IDS_PROGRESS_SHOW_FILES).GetString());
    SetDlgItemText(IDCANCEL, LoadAppString(IDS_PROGRESS_CLOSE).GetString());
    ::ShowWindow(::GetDlgItem(self, kFinishText), SW_SHOW);
    ::ShowWindow(::GetDlgItem(self, kFinishTitle), SW_SHOW);
    ::InvalidateRect(self, nullptr, TRUE);
    // The frame flashes only if the user is working in another window.
    if (options.frame && ::GetForegroundWindow() != options.frame)
        FlashWindow(options.frame, TRUE);
}

void CImportSmallDlg::ShowImportedFiles()
{
    if (options.frame)
    {
        const HWND frame = options.frame;
        // Bringing a minimised window to the foreground does not restore it, so that comes first.
        if (::IsIconic(frame))
            ::ShowWindow(frame, SW_RESTORE);
        ::SetForegroundWindow(frame);
    }
    if (import && !import->GetTargetFolders().empty() && options.showFolders)
    {
        // When the source's folder structure was kept, the single destination folder is shown with
        // the view filter on; otherwise the target folders are listed without it.
        if (import->GetSubfolderMode() == kSubfolderSourceFolder)
            options.showFolders({import->GetDestinationFolder()}, /*viewFilter=*/true);
        else
            options.showFolders(import->GetTargetFolders(), /*viewFilter=*/false);
    }
    DestroyWhenThreadEnded();
}

void CImportSmallDlg::DestroyWhenThreadEnded()
{
    // The state goes with the window: only once no thread uses it.
    if (!expectThreadEnd || threadEnded)
    {
        // Posted, not sent, so the asking window handles its close after this call has returned
        // and this window is gone.
        if (askedToClose)
            ::PostMessageW(askedToClose, WM_CLOSE, 0, 0);
        // Leads to PostNcDestroy, which deletes this object, so no member may be used after it.
        DestroyWindow();
        return;
    }
    ::ShowWindow(GetSafeHwnd(), SW_HIDE);
    // The end message looks at this flag and calls this method again, by then with threadEnded
    // set.
    destroyPending = true;
}

LRESULT CImportSmallDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == CompleteMessage())
    {
        OnComplete();
        return 0;
    }
    switch (message)
    {
    case kItemStartedMessage:
        // Count, bar and picture are refreshed together. The preview is invalidated without
        // erasing, as WM_DRAWITEM fills its background itself.
        UpdateProgress();
        ::InvalidateRect(::GetDlgItem(GetSafeHwnd(), kPreview), nullptr, FALSE);
        return 0;
    case kThreadEndedMessage:
        threadEnded = true;
        if (!completeSeen)
        {
            // The task ended without finishing the import (it never ran, or
            // was told to quit before it began): a quiet, cancelled end.
            if (import)
                import->Cancel();
            OnComplete();
            return 0;
        }
        if (destroyPending)
            DestroyWhenThreadEnded();
        return 0;
    case WM_TIMER:
        if (wParam == kAnimationTimer)
        {
            OnAnimationTimer();
            return 0;
        }
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) == kCollapseOrShow && HIWORD(wParam) == BN_CLICKED)
        {
            if (finished)
                ShowImportedFiles();
            else
                Collapse();
            return 0;
        }
        break;
    case WM_CLOSE:
        // The browser's close during the import comes here.
        if (!finished)
        {
            AskToClose(options.frame ? options.frame : nullptr);
            return 0;
        }
        DestroyWhenThreadEnded();
        return 0;
    case WM_LBUTTONDOWN:
        // Anywhere in the window moves it, as its caption would.
        ::ReleaseCapture();
        ::SendMessageW(GetSafeHwnd(), WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
        return 0;
    case WM_DRAWITEM:
    {
        // The preview area is an owner-drawn static: the picture is drawn into it.
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item && int(item->CtlID) == kPreview)
        {
            // The background is filled even when DrawPreview then returns without drawing.
            FillRect(item->hDC, &item->rcItem, GetSysColorBrush(COLOR_BTNFACE));
            DrawPreview(item->hDC, item->rcItem);
            return TRUE;
        }
        break;
    }
    case WM_DESTROY:
        // Destroyed in the middle of an animation: no further tick will come to end it, so the
        // timer, the animation window and the lock are given up here.
        if (animation)
        {
            ::KillTimer(GetSafeHwnd(), kAnimationTimer);
            ::DestroyWindow(animation);
            animation = nullptr;
            animationLock.unlock();
        }
        // Stops the notices while the window's handle still exists, since Update posts to it.
        if (import)
            import->Detach(this);
        break;
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CImportSmallDlg::PostNcDestroy()
{
    // Destroyed (with its owner, say) before the task told its end: the
    // state is left to the end notice rather than freed under the thread.
    // When the notice has come but its message has not, the state goes here.
    if (expectThreadEnd && !threadEnded && handoff)
    {
        // Looked at again under the lock, as the notice may have run since the test above. The
        // guard's block ends before the deletion, which gives up this window's share of the
        // handoff and its lock.
        std::lock_guard<std::mutex> hold(handoff->lock);
        if (!handoff->threadEnded)
        {
            handoff->windowGone = true;
            // Leaves import null, so the destructor has nothing to detach or free.
            handoff->orphan = std::move(import);
        }
    }
    delete this;
}
