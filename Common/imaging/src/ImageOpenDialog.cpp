// The open-picture dialog: the file dialog with the preview part (template
// 3222) run by a hook, and the collection of the chosen files.

#include "Common/imaging/ImageOpenDialog.h"

#include "Common/foundation/AppWindowRoutines.h"
#include "Common/foundation/PathUtil.h"
#include "Common/foundation/WindowRoutines.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageView.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/Resource.h"

#include <algorithm>
#include <mutex>

namespace
{
constexpr int kMostPath = MAX_PATH;          // names of this length or more are skipped
constexpr int kDefaultIndexAllImages = 2;    // the dialog's 1-based filter index of the all-pictures entry
constexpr int kDefaultIndexLsq = 3;

// The preview of the dialog running on this thread.
struct PreviewState
{
    std::unique_ptr<Image> image;
    ImageView* view = nullptr;
    int options = 0;
    bool previewOn = false;
    int frameWidth = 0, frameHeight = 0;
    int centreX = 0, centreY = 0;
    HINSTANCE module = nullptr;
    double gamma = 1.0;
    HWND child = nullptr; // the hook's dialog (our template)
};
thread_local PreviewState preview;

std::mutex lastFolderGuard;
std::u16string lastFolder;

std::u16string LoadDialogText(HINSTANCE module, UINT id)
{
    WCHAR text[256] = {};
    LoadStringW(module, id, text, 256);
    return text;
}

// Appends one filter entry (name, patterns) to a list of NUL-ended strings.
void AppendFilter(std::u16string& list, const std::u16string& name, const std::u16string& patterns)
{
    list += name;
    list.push_back(0);
    list += patterns;
    list.push_back(0);
}

// The decoders' filter entries as pairs of strings.
std::vector<std::u16string> DecoderFilterStrings(HINSTANCE module, bool perFormat)
{
    std::vector<WCHAR> buffer(CImageOpenDialog::kFilterBytes / sizeof(WCHAR));
    const int n = GetPlugInManager().BuildDecoderFilter(module, buffer.data(), int(buffer.size()), perFormat);
    std::vector<std::u16string> strings;
    // Pairs of NUL-ended strings (a name may be empty), then a final NUL.
    for (int i = 0; i < n;)
    {
        std::u16string s(buffer.data() + i);
        i += int(s.size()) + 1;
        strings.push_back(std::move(s));
    }
    return strings;
}

void LayOutPreview(HWND child)
{
    PreviewState& s = preview;
    if (!s.view)
        return;
    HWND frame = GetDlgItem(child, IDC_IMAGE_OPEN_FRAME);
    s.view->SetGamma(s.gamma);
    s.view->SetImage(static_cast<Image*>(nullptr), 0, 0);
    const int width = s.image ? s.image->GetWidth(-1) : 0;
    const int height = s.image ? s.image->GetHeight(-1) : 0;
    if (s.image && s.previewOn)
    {
        s.view->SetImage(s.image.get(), 0, 0);
        s.view->SetFitSize(s.frameWidth, s.frameHeight);
        s.view->DecodeRows(0, false);
        s.view->StartRenderThread(0, ImageView::kRowsTimed);
    }
    if (s.image && width > 0 && s.previewOn)
    {
        const int w = std::min(s.frameWidth, width), h = std::min(s.frameHeight, height);
        // The frame hugs the picture, one pixel larger on each side.
        MoveWindow(frame, s.centreX - w / 2 - 1, s.centreY - h / 2 - 1, w + 2, h + 2, TRUE);
        ShowWindow(frame, SW_SHOW);
        MoveWindow(s.view->GetWindow(), 1, 1, w, h, TRUE);
    }
    else
        ShowWindow(frame, SW_HIDE);
}

void ClearDetails(HWND child)
{
    for (int id : {IDC_IMAGE_OPEN_FORMAT, IDC_IMAGE_OPEN_WIDTH, IDC_IMAGE_OPEN_HEIGHT, IDC_IMAGE_OPEN_DEPTH})
        SetDlgItemTextW(child, id, u"");
}

void OnSelectionChange(HWND child)
{
    PreviewState& s = preview;
    WCHAR path[MAX_PATH] = {};
    SendMessageW(GetParent(child), CDM_GETFILEPATH, MAX_PATH, reinterpret_cast<LPARAM>(path));
    std::u16string chosen(path);
    if (chosen.size() >= 2 && chosen.front() == u'"' && chosen.back() == u'"')
        chosen = chosen.substr(1, chosen.size() - 2);
    if (s.image)
    {
        int notAFile = 1;
        const WCHAR* shown = s.image->GetSource() ? s.image->GetSource()->GetName(&notAFile) : nullptr;
        if (shown && _wcsicmp(shown, chosen.c_str()) == 0)
            return;
    }
    if (s.view)
    {
        s.view->StopRenderThread();
        s.view->SetImage(static_cast<Image*>(nullptr), 0, 0);
        ShowWindow(s.view->GetWindow(), SW_HIDE);
    }
    s.image.reset();
    InvalidateRect(GetDlgItem(child, IDC_IMAGE_OPEN_FRAME), nullptr, TRUE);
    ClearDetails(child);
    if (!chosen.empty() && GetFileAttributesW(chosen.c_str()) != INVALID_FILE_ATTRIBUTES &&
        !(GetFileAttributesW(chosen.c_str()) & FILE_ATTRIBUTE_DIRECTORY))
    {
        s.image = std::make_unique<Image>(chosen.c_str(), nullptr);
        if (s.image->ReadInfo() && s.image->GetImageType() != 0)
        {
            WCHAR text[128] = {};
            s.image->GetFormatName(text, 128);
            SetDlgItemTextW(child, IDC_IMAGE_OPEN_FORMAT, text);
            SetDlgItemInt(child, IDC_IMAGE_OPEN_WIDTH, UINT(s.image->GetWidth(-1)), FALSE);
            SetDlgItemInt(child, IDC_IMAGE_OPEN_HEIGHT, UINT(s.image->GetHeight(-1)), FALSE);
            s.image->GetColorDepthText(s.module, text, 128);
            SetDlgItemTextW(child, IDC_IMAGE_OPEN_DEPTH, text);
        }
        else
            s.image.reset();
    }
    LayOutPreview(child);
    if (s.view)
        ShowWindow(s.view->GetWindow(), SW_SHOW);
}

INT_PTR OpenHook(HWND child, UINT message, WPARAM wParam, LPARAM lParam)
{
    PreviewState& s = preview;
    switch (message)
    {
    case WM_INITDIALOG:
    {
        s.image.reset();
        s.child = child;
        s.view = new ImageView(s.module, GetDlgItem(child, IDC_IMAGE_OPEN_FRAME));
        SetWindowLongPtrW(child, GWLP_USERDATA, lParam);
        CheckDlgButton(child, IDC_IMAGE_OPEN_PREVIEW, s.previewOn ? BST_CHECKED : BST_UNCHECKED);
        if (s.options & IOD_EXTRA_CHECKBOX)
        {
            ShowWindow(GetDlgItem(child, IDC_IMAGE_OPEN_EXTRA), SW_SHOW);
            s.options = 0;
        }
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_IMAGE_OPEN_PREVIEW)
        {
            s.previewOn = IsDlgButtonChecked(child, IDC_IMAGE_OPEN_PREVIEW) == BST_CHECKED;
            ShowWindow(GetDlgItem(child, IDC_IMAGE_OPEN_FRAME), s.previewOn ? SW_SHOW : SW_HIDE);
            LayOutPreview(child);
            return TRUE;
        }
        if (LOWORD(wParam) == IDC_IMAGE_OPEN_EXTRA)
        {
            s.options = IsDlgButtonChecked(child, IDC_IMAGE_OPEN_EXTRA) == BST_CHECKED ? IOD_EXTRA_CHECKBOX : 0;
            return TRUE;
        }
        return FALSE;
    case WM_NOTIFY:
    {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->code == CDN_INITDONE)
        {
            HWND dialog = GetParent(child);
            const auto* ofn = reinterpret_cast<const OPENFILENAMEW*>(GetWindowLongPtrW(child, GWLP_USERDATA));
            HWND over = ofn ? ofn->hwndOwner : nullptr;
            if (over && (reinterpret_cast<const CImageOpenDialog*>(ofn->lCustData)->options & IOD_CENTRE_OVER_PARENT))
                over = GetParent(over);
            if (over)
                CenterWindowOver(dialog, over);
            RECT frame{};
            HWND frameWindow = GetDlgItem(child, IDC_IMAGE_OPEN_FRAME);
            GetWindowRect(frameWindow, &frame);
            MapWindowPoints(nullptr, child, reinterpret_cast<POINT*>(&frame), 2);
            s.frameWidth = frame.right - frame.left;
            s.frameHeight = frame.bottom - frame.top;
            s.centreX = (frame.left + frame.right) / 2;
            s.centreY = (frame.top + frame.bottom) / 2;
            LayOutPreview(child);
        }
        else if (header->code == CDN_SELCHANGE)
            OnSelectionChange(child);
        return FALSE;
    }
    case WM_DESTROY:
        if (s.view)
        {
            s.view->StopRenderThread();
            s.view->DeleteThis();
        }
        s.view = nullptr;
        s.image.reset();
        s.child = nullptr;
        return FALSE;
    default: return FALSE;
    }
}
} // namespace

CImageOpenDialog::CImageOpenDialog() = default;
CImageOpenDialog::~CImageOpenDialog() = default;

std::u16string CImageOpenDialog::LastFolder()
{
    std::lock_guard lock(lastFolderGuard);
    return lastFolder;
}

bool CImageOpenDialog::DoModal()
{
    chosen.clear();
    skipped = false;
    std::vector<WCHAR> names(kNameBuffer + 1, 0);
    std::u16string startFolder;
    if (initialFile && *initialFile)
    {
        const std::u16string_view file(initialFile);
        const std::size_t slash = file.find_last_of(u'/');
        const std::u16string title(slash == file.npos ? file : file.substr(slash + 1));
        lstrcpynW(names.data(), title.c_str(), kNameBuffer);
        WCHAR folder[MAX_PATH] = {};
        if (GetFolderOfPath(initialFile, folder, MAX_PATH))
            startFolder = folder;
    }
    else if (initialFolder && *initialFolder)
        startFolder = initialFolder;
    else
        startFolder = LastFolder();
    preview.previewOn = previewOn;
    preview.gamma = previewGamma;
    preview.options = options;
    preview.module = module;
    // The caller's title, else the dialog's own.
    if (!title[0])
        LoadStringW(module, IDS_IMAGE_OPEN_TITLE, title, kTitleLength + 1);

    // The filter list: all files, all pictures (unless its patterns grow too
    // long), the slide-show files, then each format.
    std::u16string filters;
    AppendFilter(filters, LoadDialogText(module, IDS_IMAGE_OPEN_ALL_FILES), u"*.*");
    int defaultIndex = filterIndex == 0 ? kDefaultIndexAllImages : filterIndex == 1 ? kDefaultIndexLsq : 1;
    const std::vector<std::u16string> all = DecoderFilterStrings(module, false);
    if (all.size() >= 2 && all[1].size() <= std::size_t(kMostAllImagesPatterns))
        AppendFilter(filters, all[0], all[1]);
    else if (defaultIndex == kDefaultIndexAllImages)
        defaultIndex = 1;
    if (lsqFiles)
        AppendFilter(filters, LoadDialogText(module, IDS_IMAGE_OPEN_LSQ), u"*.LSQ");
    else if (defaultIndex == kDefaultIndexLsq)
        defaultIndex = 1;
    const std::vector<std::u16string> each = DecoderFilterStrings(module, true);
    for (std::size_t i = 0; i + 1 < each.size(); i += 2)
        AppendFilter(filters, each[i], each[i + 1]);
    filters.push_back(0);

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.hInstance = module;
    ofn.lpstrFilter = filters.c_str();
    ofn.nFilterIndex = DWORD(defaultIndex);
    ofn.lpstrFile = names.data();
    ofn.nMaxFile = kNameBuffer;
    ofn.lpstrInitialDir = startFolder.empty() ? nullptr : startFolder.c_str();
    ofn.lpstrTitle = title;
    ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_ENABLESIZING |
                OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | (multiple ? OFN_ALLOWMULTISELECT : 0);
    ofn.lCustData = reinterpret_cast<LPARAM>(this);
    ofn.lpfnHook = reinterpret_cast<void*>(&OpenHook);
    ofn.lpTemplateName = MAKEINTRESOURCEW(IDD_IMAGE_OPEN);
    BOOL ok = GetOpenFileNameW(&ofn);
    if (!ok && CommDlgExtendedError() == FNERR_INVALIDFILENAME)
    {
        names[0] = 0;
        ok = GetOpenFileNameW(&ofn);
    }
    if (!ok)
    {
        previewOn = preview.previewOn;
        return false;
    }
    filterIndex = int(ofn.nFilterIndex) - 1;
    ScopedWaitCursor wait;

    // One full path, or the folder followed by the names.
    std::u16string folder(names.data());
    std::vector<std::u16string> list;
    const WCHAR* next = names.data() + folder.size() + 1;
    if (multiple && *next)
    {
        for (; *next; next += std::char_traits<char16_t>::length(next) + 1)
            list.emplace_back(next);
    }
    else
    {
        list.push_back(folder);
        folder.clear();
    }
    for (const std::u16string& name : list)
    {
        if (int(chosen.size()) >= kMostChosen)
            break;
        if (int(folder.size() + name.size()) + 1 >= kMostPath)
        {
            skipped = true;
            continue;
        }
        std::u16string path = folder.empty() ? name : pathutil::JoinPath(folder, std::u16string_view(name));
        if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
            path = name;
        const std::u16string extension = pathutil::ExtensionOf<char16_t>(path);
        if (!(lsqFiles && _wcsicmp(extension.c_str(), u"lsq") != 0))
        {
            Image picture(path.c_str(), nullptr);
            if (!picture.ReadInfo())
            {
                skipped = true;
                continue;
            }
        }
        WCHAR full[MAX_PATH + 1] = {};
        if (GetFullPathNameW(path.c_str(), MAX_PATH + 1, full, nullptr) == 0)
            lstrcpynW(full, path.c_str(), MAX_PATH + 1);
        chosen.emplace_back(full);
    }
    std::reverse(chosen.begin(), chosen.end());
    if (!chosen.empty())
    {
        WCHAR first[MAX_PATH] = {};
        if (GetFolderOfPath(chosen.front().c_str(), first, MAX_PATH))
        {
            std::lock_guard lock(lastFolderGuard);
            lastFolder = first;
        }
    }
    wait.Restore();
    previewOn = preview.previewOn;
    options = preview.options;
    return !chosen.empty();
}
