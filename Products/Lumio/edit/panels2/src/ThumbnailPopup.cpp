// The thumbnail pop-up: its controls and layout, the folder's picture files,
// the white slots, the worker that decodes the thumbnails and the messages
// that report a pick to the owner.
#include "Products/Lumio/edit/panels2/ThumbnailPopup.h"

#include "Products/Lumio/edit/panels/PanelTheme.h"
#include "Products/Lumio/edit/panels2/BorderPage.h"

#include "Common/foundation/PathUtil.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/GdiInterchange.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/imaging/Paste.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/PixelKernels.h"
#include "Common/imaging/Resample.h"
#include "Platform/win32/Files.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"

#include <memory>

namespace
{
// Both heights are measured up from the bottom of the client area. The list stops 44 pixels short
// of it and the buttons start 32 above it, which leaves a 12-pixel gap between list and buttons
// and another 12 below the buttons.
constexpr int kListBottomRoom = 44;
constexpr int kButtonWidth = 80, kButtonHeight = 20, kButtonFromBottom = 32;
// Distances from the right edge to each button's left side: with a width of 80, Close covers 200
// to 120 and Restore 100 to 20, so 20 pixels lie between them.
constexpr int kCloseFromRight = 200, kRestoreFromRight = 100;
constexpr int kThumbnailPixels = kThumbnailSide * kThumbnailSide; // the decode's budget, 5329
constexpr DWORD kWorkerExitCode = 1;
constexpr COLORREF kWhite = RGB(255, 255, 255);

// What the worker starts with (it owns the record).
struct ThumbnailJob
{
    HWND window;
    std::u16string folder;
    // The file list and the run flag are borrowed from the window, while the folder is a copy.
    // Both borrowed members must therefore outlive the thread, which is why closing waits for it.
    const std::vector<std::u16string>& files;
    std::atomic<bool>& run;
    int kind;
    CThumbnailPopupWnd::WorkerWatch watch;
};

// One finished thumbnail, posted to the window, which frees it.
struct ThumbnailRecord
{
    CDIBPtr picture;
    std::u16string name;
};

// The picture decoded inside a box of inner × inner (at most 73 × 73 pixels
// decoded), then made exactly inner × inner; empty when it cannot be read.
CDIBPtr DecodeThumbnail(const std::u16string& path, int inner)
{
    // An unreadable header ends the attempt here, before any pixels are decoded.
    Image image(path.c_str(), nullptr);
    if (!image.ReadInfo())
        return CDIBPtr();
    ImageLoadOptions options;
    options.maxWidth = inner;
    options.maxHeight = inner;
    options.bitsPerPixel = 24;
    options.maxPixels = kThumbnailPixels;
    options.allPages = false;
    options.progress = nullptr;
    bool decoded = false;
    try
    {
        // An exception that escaped the thread function would end the whole process, so a file
        // that throws counts as unreadable and the worker goes on to the next one.
        decoded = image.Load(options);
    }
    catch (...)
    {
        decoded = false;
    }
    CDIBPtr picture = decoded ? image.GetPageDIB(-1) : CDIBPtr();
    if (picture.IsNull())
        return picture;
    // A page that came with a palette (a GIF) or in grey is made 24-bit: the
    // slot has no colour table of its own.
    if (picture->GetBitCount() != 24)
        if (CDIBPtr colour = IP_ConvertDIB(picture, PF_RGB24, nullptr, nullptr, nullptr, 0); !colour.IsNull())
            picture = colour;
    // The decode is limited to the box, so a picture may come out smaller on one or both sides.
    // Pasting it like that would leave part of the slot black.
    if (picture->GetWidth() != inner || picture->GetHeight() != inner)
    {
        // Stretched to the square (the aspect ratio is not kept); a failed resample keeps the decode.
        CResample resample;
        CResampleParams params;
        params.newWidth = inner;
        params.newHeight = inner;
        if (CDIBPtr square = resample.Run(picture, params); !square.IsNull())
            picture = square;
    }
    return picture;
}

// The 73 × 73 slot: black, the picture at the kind's offset; the picture
// itself when the slot cannot be made.
CDIBPtr SlotOf(const CDIBPtr& picture, int kind)
{
    CDIBPtr slot;
    {
        // The inner scope ends the factory lock before the slot is filled and pasted into.
        CDIBFactoryLock factory;
        // The slot takes the picture's own bit count, so the two still match when the conversion
        // to 24-bit failed and the decode was kept.
        slot = factory->GetDIB(kThumbnailSide, kThumbnailSide, picture->GetBitCount(), 0, nullptr, nullptr, FALSE);
    }
    if (slot.IsNull())
        return picture;
    IP_FillDIB(slot, RGB(0, 0, 0), 0);
    IP_PasteParams paste;
    // An edge picture is decoded smaller than the slot by the edge margin and sits 2 right and 3
    // down, so black shows around it. For other kinds the picture has the slot's full size and
    // starts at 0, 0.
    paste.x = kind == kThumbnailEdges ? 2 : 0;
    paste.y = kind == kThumbnailEdges ? 3 : 0;
    paste.mode = 0;
    paste.opacity = 100;
    IP_PasteDIB(slot, CDIBPtr(), picture, CDIBPtr(), paste);
    return slot;
}

// Walks the file list in order and posts one record per readable picture. A file that cannot be
// decoded posts nothing, so its slot keeps the white placeholder.
DWORD ThumbnailThread(LPVOID parameter)
{
    // Takes over the job that StartThumbnails releases once the thread exists.
    std::unique_ptr<ThumbnailJob> job(static_cast<ThumbnailJob*>(parameter));
    const int inner = kThumbnailSide - (job->kind == kThumbnailEdges ? kThumbnailEdgeMargin : 0);
    for (std::size_t i = 0; i < job->files.size(); ++i)
    {
        // The watch runs before each decode and is handed the run flag. Code waiting on that
        // atomic is woken by the notify in ClosePopup.
        if (job->watch)
            job->watch(int(i), job->run);
        const CDIBPtr picture = DecodeThumbnail(pathutil::JoinPath<char16_t>(job->folder, job->files[i]), inner);
        if (!picture.IsNull())
        {
            // Once handed out the record is the window's; the layer frees one never handed out.
            win::PostMessageWithWParamPayload(job->window, kThumbnailReady,
                                              new ThumbnailRecord{SlotOf(picture, job->kind), job->files[i]}, 0,
                                              [](void* p) { delete static_cast<ThumbnailRecord*>(p); });
        }
        // The flag is tested after the file, so a stop request lets the current picture finish and
        // be posted.
        if (!job->run.load())
            break;
    }
    return kWorkerExitCode;
}
} // namespace

// A mouse click and a change of item both lead to OnListClick, so moving with the arrow keys
// reports a pick too. One click can report the same file more than once, and the owner has to
// tolerate that.
BEGIN_MESSAGE_MAP(CThumbnailPopupWnd, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_BN_CLICKED(kThumbnailClose, OnCloseButton)
ON_BN_CLICKED(kThumbnailRestore, OnRestoreButton)
ON_NOTIFY(NM_CLICK, kThumbnailList, OnListClick)
ON_NOTIFY(LVN_ITEMCHANGED, kThumbnailList, OnListClick)
ON_NOTIFY(NM_DBLCLK, kThumbnailList, OnListDoubleClick)
ON_NOTIFY(LVN_KEYDOWN, kThumbnailList, OnListKey)
ON_MESSAGE(kThumbnailReady, OnThumbnailReady)
END_MESSAGE_MAP()

CThumbnailPopupWnd::CThumbnailPopupWnd() = default;

// Clearing the owner first keeps list notifications that arrive during the teardown from reporting
// a pick.
CThumbnailPopupWnd::~CThumbnailPopupWnd()
{
    // The worker reads this object's file list and run flag: it ends first.
    ownerWindow = nullptr;
    // The worker is tested separately because its handle can outlast the window if something other
    // than ClosePopup destroyed it.
    if (m_hWnd || worker)
        ClosePopup();
}

bool CThumbnailPopupWnd::IsPictureFileName(const std::u16string& name) { return IsBorderImageFile(name); }

std::u16string CThumbnailPopupWnd::SearchPattern(const std::u16string& folder)
{
    // The pattern lets every name through, subfolders included; LoadFolder does the choosing with
    // IsPictureFileName.
    return pathutil::WithTrailingSlash(folder) + u"*.*";
}

// ---- creation and layout --------------------------------------------------------------------------

int CThumbnailPopupWnd::OnCreate(LPCREATESTRUCTW)
{
    // The controls are born one pixel in size, and Layout gives them their real places below.
    const RECT tiny{0, 0, 1, 1};
    list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_ICON | LVS_SINGLESEL | LVS_SHOWSELALWAYS, tiny, this,
                kThumbnailList);
    list.SetExtendedStyle(LVS_EX_BORDERSELECT);
    const HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    for (const auto& [button, id, text] : {std::tuple{&closeButton, kThumbnailClose, kTextThumbnailClose},
                                           std::tuple{&restoreButton, kThumbnailRestore, kTextThumbnailRestore}})
    {
        button->Create(panelcolors::LoadPanelText(text).c_str(), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, tiny, this,
                       id);
        button->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    Layout();
    // The image list has colour but no mask, so ImageList_Replace is given a null mask throughout.
    images.Create(kThumbnailSide, kThumbnailSide, ILC_COLOR24, 0, 1);
    // The list has no LVS_SHAREIMAGELISTS style and would destroy an attached image list along
    // with itself. ClosePopup detaches it first, because the images member deletes it.
    list.SetImageList(&images, LVSIL_NORMAL);
    // Cells of the grid's step, so that neighbours do not overlap.
    list.SendMessage(LVM_SETICONSPACING, 0, MAKELPARAM(kThumbnailStepX, kThumbnailStepY));
    SetTimer(kThumbnailFocusTimer, kThumbnailFocusPeriod, nullptr);
    return 0;
}

// In a client area of 400 × 300 the list gets 400 × 256, Close lands at 200, 268 and Restore at
// 300, 268.
void CThumbnailPopupWnd::Layout()
{
    // A size message can arrive before the list has been created.
    if (!m_hWnd || !list.m_hWnd)
        return;
    RECT c{};
    GetClientRect(&c);
    list.SetWindowPos(nullptr, c.left, c.top, c.right - c.left, c.bottom - c.top - kListBottomRoom,
                      SWP_SHOWWINDOW | SWP_NOZORDER);
    closeButton.SetWindowPos(nullptr, c.right - kCloseFromRight, c.bottom - kButtonFromBottom, kButtonWidth,
                             kButtonHeight, SWP_SHOWWINDOW | SWP_NOZORDER);
    restoreButton.SetWindowPos(nullptr, c.right - kRestoreFromRight, c.bottom - kButtonFromBottom, kButtonWidth,
                               kButtonHeight, SWP_SHOWWINDOW | SWP_NOZORDER);
}

void CThumbnailPopupWnd::OnSize(UINT, int, int) { Layout(); }

void CThumbnailPopupWnd::OnPaint()
{
    // The default handling validates the update region first; the white is then drawn through a
    // plain window DC, outside BeginPaint and EndPaint.
    Default();
    // White behind the controls, then the controls over it at once.
    if (HDC dc = ::GetDC(m_hWnd))
    {
        RECT c{};
        GetClientRect(&c);
        HBRUSH white = ::CreateSolidBrush(kWhite);
        ::FillRect(dc, &c, white);
        ::DeleteObject(white);
        ::ReleaseDC(m_hWnd, dc);
    }
    // The fill can cover the child controls, so each is repainted immediately instead of waiting
    // for its next paint message.
    for (CWnd* child : {static_cast<CWnd*>(&closeButton), static_cast<CWnd*>(&restoreButton), static_cast<CWnd*>(&list)})
        if (child->m_hWnd)
            child->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CThumbnailPopupWnd::OnTimer(UINT_PTR id)
{
    if (id != kThumbnailFocusTimer)
        return CWnd::OnTimer(id);
    // The list keeps the focus unless one of the buttons has it.
    const HWND focus = ::GetFocus();
    // This runs on every tick, so a control added to the pop-up that needs the keyboard must be
    // excepted here, or it loses the focus again.
    if (focus != closeButton.m_hWnd && focus != restoreButton.m_hWnd && list.m_hWnd)
        list.SetFocus();
}

void CThumbnailPopupWnd::OnDestroy()
{
    KillTimer(kThumbnailFocusTimer);
    CWnd::OnDestroy();
}

// ---- the folder and the slots ---------------------------------------------------------------------

BOOL CThumbnailPopupWnd::LoadFolder()
{
    WIN32_FIND_DATAW found{};
    const std::u16string pattern = SearchPattern(folderPath);
    HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return FALSE;
    std::vector<std::u16string> pictures;
    do
    {
        // Judged by name alone.
        if (IsPictureFileName(found.cFileName))
            pictures.emplace_back(found.cFileName);
    } while (::FindNextFileW(search, &found));
    // The error code is read before FindClose, which could overwrite it. Any code other than the
    // normal end means the search broke off, and the partial list is discarded.
    const bool ended = ::GetLastError() == ERROR_NO_MORE_FILES;
    ::FindClose(search);
    if (!ended || pictures.empty())
        return FALSE;
    // The member is replaced only after a complete search that found at least one picture; on
    // every failure it keeps its former contents.
    files = std::move(pictures);
    return TRUE;
}

void CThumbnailPopupWnd::FillList()
{
    if (files.empty() || !list.m_hWnd)
        return;
    list.SetRedraw(FALSE);
    // Going through zero drops the images of the previous folder. Entries added by the second call
    // have undefined contents until ImageList_Replace fills them.
    ImageList_SetImageCount(images, 0);
    list.DeleteAllItems();
    ImageList_SetImageCount(images, UINT(files.size()));
    RECT outer{};
    list.GetWindowRect(&outer);
    const int width = outer.right - outer.left;
    // The white placeholder every slot starts with.
    CDIBPtr white;
    {
        CDIBFactoryLock factory;
        white = factory->GetDIB(kThumbnailSide, kThumbnailSide, 24, 0, nullptr, nullptr, FALSE);
    }
    // Without a placeholder the list stays empty and no worker starts, but redrawing must still be
    // switched back on.
    if (white.IsNull() || !IP_FillDIB(white, kWhite, 0))
    {
        list.SetRedraw(TRUE);
        return;
    }
    HBITMAP placeholder = white->CreateHBITMAP();
    int x = 0, y = 0;
    // Item, image and file share one index. OnListClick and OnThumbnailReady rely on this, so the
    // list must not be sorted or filtered by itself.
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        // The image list copies the bits, so one bitmap serves every slot and can be deleted after
        // the loop.
        ImageList_Replace(images, int(i), placeholder, nullptr);
        const std::u16string& name = files[i];
        // Only the last extension is cut: "oak.fine.jpg" is shown as "oak.fine". Files that differ
        // only in extension get equal labels, so a label cannot identify a file.
        const std::size_t dot = name.rfind(u'.');
        std::u16string label = dot == std::u16string::npos ? name : name.substr(0, dot);
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = int(i);
        item.pszText = label.data();
        item.iImage = int(i);
        list.InsertItem(&item);
        list.SetItemPosition(int(i), POINT{x, y});
        x += kThumbnailStepX;
        // Wraps when the next slot would not fit whole. This has to agree with Columns, which
        // places the slots again later. If the step were 80, a width of 400 would take five slots,
        // the last ending at 393, and Columns gives 327 / 80 + 1 = 5.
        if (x + kThumbnailSide > width)
            x = 0, y += kThumbnailStepY;
    }
    if (placeholder)
        ::DeleteObject(placeholder);
    list.SetRedraw(TRUE);
    list.Invalidate();
    // Comes last, when every file has its item and image to receive a thumbnail.
    StartThumbnails();
}

int CThumbnailPopupWnd::Columns() const
{
    if (!list.m_hWnd)
        return kThumbnailColumns;
    RECT outer{};
    list.GetWindowRect(&outer);
    const int width = outer.right - outer.left;
    // The result is at least 1, since callers divide by it.
    return width < kThumbnailSide ? 1 : (width - kThumbnailSide) / kThumbnailStepX + 1;
}

void CThumbnailPopupWnd::StartThumbnails()
{
    // Set before the thread exists; otherwise the worker could find the flag false and stop after
    // its first file.
    running.store(true);
    auto job = std::make_unique<ThumbnailJob>(ThumbnailJob{m_hWnd, folderPath, files, running, kind, workerWatch});
    // Ownership passes only if the thread was created. On failure the unique_ptr frees the job and
    // the slots simply stay white. Releasing touches only the pointer, so it does no harm if the
    // worker has already finished and deleted the job.
    worker = ::CreateThread(nullptr, 0, &ThumbnailThread, job.get(), 0, nullptr);
    if (worker)
        job.release();
    else
        running.store(false);
}

void CThumbnailPopupWnd::OpenFolder(int newKind, const std::u16string& folder)
{
    kind = newKind;
    folderPath = folder;
    const HCURSOR before = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    if (!LoadFolder())
    {
        ::SetCursor(before);
        return;
    }
    FillList();
    // Only '/' counts as a separator; without one the whole string is compared. The match is
    // exact, including upper and lower case.
    const std::size_t slash = currentFile.rfind(u'/');
    const std::u16string current = slash == std::u16string::npos ? currentFile : currentFile.substr(slash + 1);
    for (std::size_t n = 0; n < files.size(); ++n)
        if (files[n] == current)
        {
            // The change of state notifies the list's parent, so OnListClick can report the
            // current file to the owner while the folder is still being opened.
            list.SetItemState(int(n), LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            // The integer division comes first and gives the row: item 12 in five columns is in
            // row 2, so the list scrolls down two steps.
            list.Scroll(CSize(0, int(n) / Columns() * kThumbnailStepY));
        }
    ::SetCursor(before);
    if (list.m_hWnd)
        list.SetFocus();
}

// ---- closing ----------------------------------------------------------------------------------------

void CThumbnailPopupWnd::ClosePopup()
{
    // The wait blocks the window's thread. It cannot deadlock on the thumbnails because the worker
    // posts them and never sends them.
    if (worker)
    {
        // The worker ends after the file it is on.
        running.store(false);
        running.notify_all();
        ::WaitForSingleObject(worker, INFINITE);
        ::CloseHandle(worker);
        // Cleared so that a second call, such as the destructor's, neither waits on nor closes the
        // handle again.
        worker = nullptr;
    }
    if (list.m_hWnd)
        list.SetImageList(nullptr, LVSIL_NORMAL);
    images.DeleteImageList();
    if (m_hWnd)
        DestroyWindow();
}

void CThumbnailPopupWnd::SendResult(const std::u16string& path) const
{
    // Any other kind yields message 0, and nothing is sent.
    const UINT message = kind == kThumbnailEdges      ? kThumbnailEdgePicked
                         : kind == kThumbnailTextures ? kThumbnailTexturePicked
                                                      : 0;
    // The owner receives a pointer to the caller's string. Sending instead of posting keeps that
    // string alive during the call; an owner that needs the path afterwards must copy it.
    if (message && ownerWindow && ::IsWindow(ownerWindow))
        ::SendMessageW(ownerWindow, message, reinterpret_cast<WPARAM>(&path), 0);
}

void CThumbnailPopupWnd::CancelAndClose()
{
    // Picks in the list are reported but never written to currentFile, so sending it gives the
    // owner the earlier file back. It goes out before the window is destroyed.
    SendResult(currentFile);
    ClosePopup();
}

// Sends nothing, so the last pick reported stands.
void CThumbnailPopupWnd::OnCloseButton() { ClosePopup(); }

void CThumbnailPopupWnd::OnRestoreButton() { CancelAndClose(); }

BOOL CThumbnailPopupWnd::PreTranslateMessage(MSG* pMsg)
{
    // Escape and Enter anywhere in the pop-up cancel or close it.
    if (pMsg && pMsg->message == WM_KEYDOWN && m_hWnd &&
        (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)))
    {
        // Returning TRUE stops the key from being dispatched. Enter therefore closes the pop-up
        // even when Restore has the focus.
        if (pMsg->wParam == VK_ESCAPE)
            return CancelAndClose(), TRUE;
        if (pMsg->wParam == VK_RETURN)
            return ClosePopup(), TRUE;
    }
    return CWnd::PreTranslateMessage(pMsg);
}

// ---- the list's news --------------------------------------------------------------------------------

void CThumbnailPopupWnd::OnListClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    const int item = list.GetNextItem(-1, LVNI_SELECTED | LVNI_FOCUSED);
    // Covers an empty selection, for which GetNextItem gives -1, and an index beyond the file
    // list.
    if (item < 0 || item >= int(files.size()) || !ownerWindow)
        return;
    SendResult(pathutil::JoinPath<char16_t>(folderPath, files[std::size_t(item)]));
}

void CThumbnailPopupWnd::OnListDoubleClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    // The click before it already reported the pick.
    if (list.GetNextItem(-1, LVNI_SELECTED | LVNI_FOCUSED) >= 0)
        ClosePopup();
}

void CThumbnailPopupWnd::OnListKey(NMHDR* header, LRESULT* result)
{
    // Keys reach the list without the application's pre-translation (a modal loop, a test).
    *result = 0;
    const auto* key = reinterpret_cast<const NMLVKEYDOWN*>(header);
    if (key->wVKey == VK_ESCAPE)
        CancelAndClose();
    else if (key->wVKey == VK_RETURN)
        ClosePopup();
}

LRESULT CThumbnailPopupWnd::OnThumbnailReady(WPARAM wParam, LPARAM)
{
    // The posted record is owned from here on, so every return below frees it.
    std::unique_ptr<ThumbnailRecord> record(reinterpret_cast<ThumbnailRecord*>(wParam));
    if (!record)
        return 0;
    // The record carries a name, not an index. A name that is no longer in the list finds no slot,
    // and its thumbnail is dropped.
    int slot = -1;
    for (std::size_t k = 0; k < files.size() && slot < 0; ++k)
        if (files[k] == record->name)
            slot = int(k);
    if (slot < 0 || !list.m_hWnd)
        return 1;
    // If no bitmap can be made, the slot keeps the image it has.
    if (HBITMAP bitmap = record->picture.IsNull() ? nullptr : record->picture->CreateHBITMAP())
    {
        ImageList_Replace(images, slot, bitmap, nullptr);
        ::DeleteObject(bitmap);
    }
    // The position follows the list's present width: slot 7 in five columns goes to column 2, row
    // 1.
    const int columns = Columns();
    list.SetItemPosition(slot, POINT{(slot % columns) * kThumbnailStepX, (slot / columns) * kThumbnailStepY});
    list.RedrawItems(slot, int(files.size()) - 1);
    return 1;
}
