/*
 * Fills the property pages that show plain facts about the current selection: a count of folders
 * and files when nothing is selected, and otherwise the details of one picture, sound or video.
 * The pages for a single entry blank their controls first, then test whether the selection suits
 * them, and only then write values, so text of an earlier entry cannot stay behind. The picture
 * page prefers numbers the entry already knows and opens the file for the rest. The audio and
 * video pages share one class, driven by a table of controls and tags. Layouts are set up in
 * OnInitDialog and follow on WM_SIZE.
 */
#include "Products/Lumio/properties/PropsInfoPages.h"

#include "Common/foundation/LocaleFormat.h"
#include "Common/imaging/Image.h"
#include "Common/items/DirEntry.h"
#include "Common/items/SelectionProperties.h"
#include "Common/metadata/MetadataValue.h"
#include "Common/plugins/MetadataList.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/LumioColorManager.h"
#include "Products/Lumio/properties/PropertyBar2.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

// The counts describe the folder on display, so they are written only while nothing is selected;
// any selection blanks both fields instead.
void CPropsNoSel::UpdateFromSelection()
{
    if (!GetSafeHwnd())
        return;
    if (pane->GetSelectionCount() != 0)
    {
        SetDlgItemText(kFolderCount, u"");
        SetDlgItemText(kFileCount, u"");
        return;
    }
    CDirRefTable items;
    pane->GetHostItems(items);
    int folders = 0, files = 0;
    for (int i = 0; i < items.GetCount(); ++i)
    {
        DirEntryRefCountPtr e = items.GetAt(i);
        // An empty reference counts neither as a folder nor as a file.
        if (e.IsNull())
            continue;
        // With all three flags off, an archive or a shortcut to a folder is not looked into and
        // adds to the files.
        if (e->IsFolder(/*includeArchives=*/FALSE, /*followShortcut=*/FALSE, /*resolve=*/FALSE))
            ++folders;
        else
            ++files;
    }
    SetDlgItemText(kFolderCount, win32::Utf8ToUtf16(std::to_string(folders)).c_str());
    SetDlgItemText(kFileCount, win32::Utf8ToUtf16(std::to_string(files)).c_str());
}

// ---- shared -------------------------------------------------------------------------------------------

namespace
{
CString InfoText(UINT id)
{
    // The zeroed buffer makes a failed load come back as an empty string; a text longer than 511
    // characters is cut.
    WCHAR text[512] = {};
    LoadStringW(AfxGetResourceHandle(), id, text, 512);
    return CString(text);
}

// The arguments after the id must match the placeholders of the string resource in number, order
// and type, since nothing checks them; this is why callers cast sizes to double.
CString Formatted(UINT id, ...)
{
    va_list args;
    va_start(args, id);
    CString out;
    out.FormatV(InfoText(id).GetString(), args);
    va_end(args);
    return out;
}

// True only for a selection of exactly one entry that is not null. On false, out must not be used:
// it is either untouched or null.
bool OneEntry(const CDirRefTable& selection, DirEntryRefCountPtr& out)
{
    if (selection.GetCount() != 1)
        return false;
    out = selection.GetAt(0);
    return !out.IsNull();
}

constexpr int kStretch = CDlgPaneLayout::kAnchorLeft | CDlgPaneLayout::kAnchorRight;
} // namespace

// ---- the image page --------------------------------------------------------------------------------

bool CPropsImageDlg::IsApplicable(const CDirRefTable& selection)
{
    DirEntryRefCountPtr e;
    return OneEntry(selection, e) && e->IsImage() && !selectionproperties::IsMedia(*e.Get());
}

BOOL CPropsImageDlg::OnInitDialog()
{
    CPropertyDialog::OnInitDialog();
    RECT client{};
    GetClientRect(&client);
    layout.Init(this, client.right, client.bottom);
    layout.AddControl(3620, 0, CDlgPaneLayout::kAnchorLeft);
    for (int id : {3584, kDimensions, kDepth, kMemorySize, kPages, kResolution, kPrintSize, kProfile})
        layout.AddControl(id, 0, kStretch);
    // FALSE tells Windows not to move the keyboard focus into the page when it is created.
    return FALSE;
}

void CPropsImageDlg::UpdateFromSelection()
{
    if (!GetSafeHwnd())
        return;
    // Blanking comes before the tests below, so an unsuitable selection leaves an empty page.
    for (int id : {kDimensions, kDepth, kMemorySize, kPages, kProfile, kResolution, kPrintSize})
        SetDlgItemText(id, u"");
    DirEntryRefCountPtr e;
    if (!OneEntry(pane->Selection(), e) || !IsApplicable(pane->Selection()))
        return;
    // The page owns the opened image until it returns. It may be null, so each later use tests it
    // and the page still shows what the entry knows.
    std::unique_ptr<Image> image(e->OpenImageObject());
    int width = 0, height = 0, bits = 0, pages = 0;
    // The known value, else the catalog's, else the file's.
    constexpr int kKnownCatalogOrFile = 0;
    e->GetImageWidth(&width, kKnownCatalogOrFile);
    e->GetImageHeight(&height, kKnownCatalogOrFile);
    e->GetBitsPerPixel(&bits, kKnownCatalogOrFile);
    e->GetPageCount(&pages, kKnownCatalogOrFile);
    // What the catalog does not know yet, the picture tells.
    if (image && image->ReadInfo())
    {
        // Each number is replaced on its own and only when it is still zero or less, so a known
        // width survives next to a missing height.
        if (width <= 0)
            width = image->GetWidth(0);
        if (height <= 0)
            height = image->GetHeight(0);
        if (bits <= 0)
            bits = image->GetBitDepth(0);
        if (pages <= 0)
            pages = image->GetPageCount();
    }
    // A picture has at least one page; a count of zero would also make the memory size below zero.
    pages = std::max(pages, 1);
    // The third value is megapixels: 4000 by 3000 gives 12.0.
    SetDlgItemText(kDimensions,
                   Formatted(kTextDimensions, width, height, double(width) * double(height) / 1000000.0).GetString());

    CString profile;
    if (e->HasColorProfile())
    {
        profile = InfoText(kTextHasProfile);
        CLumioColorManager* colours = pane->GetFrameHost() ? pane->GetFrameHost()->GetColorManager() : nullptr;
        if (colours && image)
        {
            const CWideString path = e->GetPath(FALSE);
            std::unique_ptr<WCHAR[]> file = colours->GetCachedProfileName(path.GetText());
            // A cached profile name counts only while its file still exists; otherwise the profile
            // is taken from the image itself.
            if (!file || GetFileAttributesW(file.get()) == INVALID_FILE_ATTRIBUTES)
                file = colours->GetImageProfile(image.get());
            WCHAR description[CLumioColorManager::kMaxDescription + 1] = {};
            // Without a readable description the general "has a profile" text stays in place.
            if (file && CLumioColorManager::GetProfileDescription(file.get(), description) && description[0])
                profile = CString(description);
        }
    }
    if (profile.IsEmpty())
        profile = InfoText(kTextUnknown);
    SetDlgItemText(kProfile, profile.GetString());

    const bool palette = image && image->GetPageInfoFlag(0);
    if (bits == 1 && palette)
        SetDlgItemText(kDepth, InfoText(kTextOneBitPalette).GetString());
    else
        SetDlgItemText(kDepth, Formatted(palette ? kTextPaletteDepth : kTextDepth, bits).GetString());
    SetDlgItemText(kPages, Formatted(kTextPages, pages).GetString());
    WCHAR bytes[64] = {};
    // The cast comes first so that the whole product is 64 bits wide: 48 bits at 10000 by 8000 is
    // 3,840,000,000, too much for an int. A 24-bit picture of 4000 by 3000 with one page gives
    // 36,000,000 bytes.
    FormatByteSize(AfxGetResourceHandle(), LONGLONG(bits) * height * width / 8 * pages, bytes, 64);
    SetDlgItemText(kMemorySize, bytes);

    // The resolution as the file holds it now (the row may know one of the two alone).
    constexpr int kFromFile = 5;
    // A missing or non-numeric tag gives 0, and a fraction is dropped, so 72.5 becomes 72.
    auto tagValue = [&](int tag) {
        MetadataValue v;
        double n = 0;
        return e->GetMetadataValue(tag, v, kFromFile, 1) && v.GetNumber(&n) ? int(n) : 0;
    };
    int x = tagValue(kTagXResolution), y = tagValue(kTagYResolution);
    bool known = true;
    if (x == 0 && y == 0)
    {
        known = false;
        if (MD_MetadataList* list = image ? image->GetMetadata(0, nullptr) : nullptr)
        {
            uint32_t length = 0;
            // The record must hold at least 12 bytes, of which the first eight are read as the x
            // and y resolution. They are copied out before the list is released.
            if (const BYTE* record = GetMetadataBlob(list, MDKIND_RESOLUTION, &length); record && length >= 12)
            {
                int32_t dpi[2] = {};
                std::memcpy(dpi, record, sizeof dpi);
                x = dpi[0], y = dpi[1];
                known = true;
            }
            list->vtbl->Release(list);
        }
    }
    CString resolution, printSize;
    // One resolution alone serves both axes: x 0 and y 300 print a 3000 by 1500 picture at 10 by
    // 5. Two different ones are shown as a pair and each divides its own axis. The branches also
    // keep zero from being a divisor.
    if (!known)
        resolution = printSize = InfoText(kTextUnknown);
    else if (x <= 0)
    {
        if (y > 0)
        {
            resolution = Formatted(kTextResolution, y);
            printSize = Formatted(kTextPrintSize, double(width) / y, double(height) / y);
        }
        else
            resolution = printSize = InfoText(kTextUnknown);
    }
    else if (y >= 1 && y != x)
    {
        resolution = Formatted(kTextTwoResolutions, x, y);
        printSize = Formatted(kTextPrintSize, double(width) / x, double(height) / y);
    }
    else
    {
        resolution = Formatted(kTextResolution, x);
        printSize = Formatted(kTextPrintSize, double(width) / x, double(height) / x);
    }
    SetDlgItemText(kResolution, resolution.GetString());
    SetDlgItemText(kPrintSize, printSize.GetString());
}

LRESULT CPropsImageDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The base class handles the message first; the layout then moves the controls to the new
    // client width and height.
    const LRESULT r = CPropertyDialog::WindowProc(message, wParam, lParam);
    if (message == WM_SIZE)
        layout.OnSize(LOWORD(lParam), HIWORD(lParam));
    return r;
}

// ---- the audio-file and video-file pages --------------------------------------------------------------

namespace
{
// Each pair joins a text control of the dialog template to the metadata tag shown in it. A new row
// needs both a control in the template and an entry here.
constexpr CPropsMediaDlg::Row kAudioRows[] = {{3357, 158}, {3358, 160}, {3361, 161}, {3367, 162},
                                              {3364, 163}, {3619, 164}, {3368, 165}, {3369, 166}};
constexpr CPropsMediaDlg::Row kVideoRows[] = {{3357, 158}, {3358, 160}, {3359, 159}, {3361, 161}, {3363, 162}};
} // namespace

CPropsMediaAudioDlg::CPropsMediaAudioDlg(CPropertyBar2* pane)
    : CPropsMediaDlg(kTemplate, pane, kAudioRows, int(std::size(kAudioRows)), 3587)
{
}

bool CPropsMediaAudioDlg::IsApplicable(const CDirRefTable& selection)
{
    DirEntryRefCountPtr e;
    return OneEntry(selection, e) && selectionproperties::IsAudio(*e.Get());
}

CPropsMediaVideoDlg::CPropsMediaVideoDlg(CPropertyBar2* pane)
    : CPropsMediaDlg(kTemplate, pane, kVideoRows, int(std::size(kVideoRows)), 3586)
{
}

bool CPropsMediaVideoDlg::IsApplicable(const CDirRefTable& selection)
{
    DirEntryRefCountPtr e;
    // Sound also counts as media here, so it is excluded by name; an entry that is both belongs to
    // the audio page.
    return OneEntry(selection, e) && selectionproperties::IsMedia(*e.Get()) && !selectionproperties::IsAudio(*e.Get());
}

BOOL CPropsMediaDlg::OnInitDialog()
{
    CPropertyDialog::OnInitDialog();
    RECT client{};
    GetClientRect(&client);
    layout.Init(this, client.right, client.bottom);
    layout.AddControl(3620, 0, kStretch);
    // The frame's control id differs between the audio and the video page and comes from their
    // constructors, as the rows do.
    layout.AddControl(frameId, 0, kStretch);
    for (int i = 0; i < rowCount; ++i)
        layout.AddControl(rows[i].control, 0, kStretch);
    return FALSE;
}

void CPropsMediaDlg::UpdateFromSelection()
{
    if (!GetSafeHwnd())
        return;
    for (int i = 0; i < rowCount; ++i)
        SetDlgItemText(rows[i].control, u"");
    DirEntryRefCountPtr e;
    if (!OneEntry(pane->Selection(), e) || !IsApplicable(pane->Selection()))
        return;
    for (int i = 0; i < rowCount; ++i)
    {
        MetadataValue v;
        CWideString text;
        // A value that is missing or cannot be formatted leaves its control blank from the loop
        // above.
        if (e->GetMetadataValue(rows[i].tag, v, /*loadPolicy=*/0, 1) && v.Format(text) && text.GetText())
            SetDlgItemText(rows[i].control, text.GetText());
    }
}

LRESULT CPropsMediaDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT r = CPropertyDialog::WindowProc(message, wParam, lParam);
    if (message == WM_SIZE)
        layout.OnSize(LOWORD(lParam), HIWORD(lParam));
    return r;
}
