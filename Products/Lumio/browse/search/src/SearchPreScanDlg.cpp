// The folder pre-scan before a search kept to folders (SearchPreScanDlg.h).
#include "Products/Lumio/browse/search/SearchPreScanDlg.h"

#include "Common/foundation/Bitmaps.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DirEntry.h"
#include "Common/ui/SnakeCtrl.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/ThumbnailOptions.h"
#include "Products/Lumio/browse/search/SearchRequest.h"

#include <algorithm>
#include <vector>

namespace
{
// The switch words of the scan's browse: sub-folders and archives are
// looked through, pictures only as the quick search asks.
constexpr int kSynchronousWord = 1;
constexpr int kRecurse = 1;
constexpr int kIncludeArchives = 1;
constexpr int kFoldersAndExtensionsOnly = 0;
// The scan's fixed words: EXIF metadata imported, no thumbnails made.
constexpr int kImportExifMetadata = 1;
constexpr int kSpecificDateMode = 3; // "DBDateMode": the date given
// Room on the display's right that the fitted path leaves.
constexpr int kDisplayRightGap = 5;
// The snake's gradient starts half-way from the highlight to white.
constexpr double kSnakeTailBlend = 0.5;
} // namespace

CSearchPreScanDlg::CSearchPreScanDlg(IBrowser* browser, int picturesOnly, SearchUpdatedUT* request, CWnd* parent)
    : CDialog(kTemplate, parent), browser(browser), picturesOnly(picturesOnly), request(request)
{
}

CSearchPreScanDlg::~CSearchPreScanDlg() = default;

BOOL CSearchPreScanDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    snake = std::make_unique<CEZSnakeCtrl>();
    if (snake->SubclassDlgItem(kSnake, this))
    {
        const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
        snake->SetBackColor(GetSysColor(COLOR_BTNFACE));
        snake->SetGradientColors(BlendTowardsWhite(highlight, kSnakeTailBlend), highlight);
        snake->SetSize(kSnakeLength);
        snake->SetMax(kSnakeRange);
    }
    else
        snake.reset();
    StartScan();
    SetTimer(kSnakeTimer, kSnakeTickMs, nullptr);
    return TRUE;
}

void CSearchPreScanDlg::StartScan()
{
    CBrowseAndScanManager* manager = browser ? browser->GetBrowseAndScanManager() : nullptr;
    COptions* options = browser ? browser->GetOptions() : nullptr;
    if (!manager || !request)
    {
        // Nothing can scan: the search goes on with what the catalog holds.
        PostMessage(WM_LUMIO_SCAN_DONE, 0, 0);
        return;
    }
    CBrowseParam list;
    list.folders = request->folders;
    list.synchronous = kSynchronousWord;
    list.source = BROWSE_FOLDER_LIST;
    list.recurse = kRecurse;
    list.includeArchives = kIncludeArchives;
    list.imagesOnly = picturesOnly;
    list.foldersAndExtensionsOnly = kFoldersAndExtensionsOnly;
    CScanParam scan;
    scan.importExifMetadata = kImportExifMetadata;
    if (options)
    {
        {
            auto held = options->GetFileListOptions().Lock();
            scan.useEmbeddedThumbnails = held->useEmbeddedThumbnails;
            scan.dateMode = held->dbDateMode;
            if (held->dbDateMode == kSpecificDateMode)
                scan.fixedDate = held->specificDateTime;
        }
        {
            auto held = options->GetThumbnailOptions().Lock();
            int32_t width = 0, height = 0;
            held->GetThumbSize(width, height, /*small=*/false);
            scan.thumbWidth = width;
            scan.thumbHeight = height;
            scan.thumbMaxSize = held->maxDisplayThumbSize;
        }
    }
    scan.requester = m_hWnd;
    NoteFrameJournal(u"search pre-scan " + win32::Utf8ToUtf16(std::to_string(list.folders.GetCount())) + u" folders");
    manager->StartBrowseAndScanThread(list, scan, &m_hWnd);
}

void CSearchPreScanDlg::ShowFolderOf(LPARAM handle)
{
    // The handle is this dialog's from the moment the message arrived.
    std::unique_ptr<DirEntryRefCountPtr> entry(reinterpret_cast<DirEntryRefCountPtr*>(handle));
    if (!entry || entry->IsNull())
        return;
    DirEntryRefCountPtr parent;
    (*entry)->GetParent(parent, FALSE);
    if (parent.IsNull())
        return;
    const std::u16string path(parent->GetPath(FALSE).GetText());
    if (path == lastFolder)
        return;
    HWND display = ::GetDlgItem(m_hWnd, kFolderDisplay);
    if (!display)
        return;
    // Fitted into the display as drawn with the dialog's font: the ellipsis
    // in the path's middle, one line.
    std::u16string text(parent->GetDisplayPath().GetText());
    if (text.size() > size_t(kDisplayLimit))
        text.resize(size_t(kDisplayLimit));
    std::vector<char16_t> fitted(text.begin(), text.end());
    fitted.resize(text.size() + 5, 0);
    RECT room{};
    ::GetClientRect(display, &room);
    room.right -= kDisplayRightGap;
    HDC screen = ::GetDC(m_hWnd);
    HDC memory = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(memory, reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT, 0, 0)));
    ::DrawTextExW(memory, fitted.data(), int(text.size()), &room,
                  DT_PATH_ELLIPSIS | DT_MODIFYSTRING | DT_SINGLELINE | DT_VCENTER, nullptr);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::ReleaseDC(m_hWnd, screen);
    ::SetWindowTextW(display, fitted.data());
    lastFolder = path;
    NoteFrameJournal(u"search pre-scan shows " + std::u16string(fitted.data()));
}

LRESULT CSearchPreScanDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_TIMER:
        if (wParam == kSnakeTimer)
        {
            if (snake)
                snake->StepIt();
            return 0;
        }
        break;
    case WM_LUMIO_ENTRY_HANDLE_DONE:
        ShowFolderOf(lParam);
        return 0;
    case WM_LUMIO_SCAN_DONE:
        // A table of entries, when one comes, is the receiver's to free.
        delete reinterpret_cast<CDirRefTable*>(lParam);
        KillTimer(kSnakeTimer);
        NoteFrameJournal(u"search pre-scan done");
        EndDialog(IDOK);
        return 0;
    case WM_LUMIO_PROGRESS:
        return 1;
    case WM_LUMIO_ENTRY_ID_DONE:
        return 0;
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
