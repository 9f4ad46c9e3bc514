// The add-file view's file work: deleting a file, adding through the open
// dialog, saving a working copy over its file; the information tips and the
// captions.
#include "Products/Lumio/browse/AddFileView.h"

#include "Common/foundation/LibraryTexts.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/imaging/ImageOpenDialog.h"
#include "Common/imaging/SaveImageDialog.h"
#include "Common/items/Asset.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/MetadataUtility.h"
#include "Common/items/SpecialFolders.h"
#include "Common/plugins/MetadataList.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/ShellFileOperation.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/FileOperationOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "ItemTips.h"
#include "ProgramText.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>

using browse_text::LoadText;

namespace
{
// GetKeyState reports a key that is down in the high bit. The low bit is only the toggle state, so
// it is masked out.
bool Held(int key) { return (GetKeyState(key) & 0x8000) != 0; }

bool Exists(const std::u16string& path)
{
    // Any failure of stat counts as absent, a path that can't be reached as well as one that is
    // gone.
    struct stat info{};
    return ::stat(win32::Utf16ToUtf8(path).c_str(), &info) == 0;
}

std::u16string FolderOf(const std::u16string& path)
{
    const auto slash = path.find_last_of(u'/');
    // The root keeps its slash: "/a.jpg" gives "/", while "/pics/a.jpg" gives "/pics". A name
    // without a slash has no folder and gives an empty string.
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash == 0 ? 1 : slash);
}

// Local time in the locale's own date and time format. Empty when the time can't be converted or
// the text does not fit the buffer.
std::u16string TimeText(std::time_t when)
{
    char stamp[64] = {};
    std::tm local{};
    if (!localtime_r(&when, &local) || std::strftime(stamp, sizeof stamp, "%c", &local) == 0)
        return {};
    return win32::Utf8ToUtf16(stamp);
}

// Seconds since 1970 of a file time (100 ns since 1601).
std::time_t UnixTime(const FILETIME& t)
{
    const ULONGLONG ticks = (ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    constexpr ULONGLONG kTicksTo1970 = 116444736000000000ULL;
    // The test comes before the subtraction because the values are unsigned and an earlier time
    // would wrap round to a huge one. Times up to 1970 give 0; 116444736010000000 ticks leave
    // 10000000, which is 1 second. Fractions of a second are dropped.
    return ticks > kTicksTo1970 ? std::time_t((ticks - kTicksTo1970) / 10000000ULL) : 0;
}

int Message(HWND owner, UINT text, UINT caption)
{
    return MessageBoxW(owner, LoadText(text).GetString(), LoadText(caption).GetString(), MB_OK | MB_ICONERROR);
}
} // namespace

// ---- entries ---------------------------------------------------------------------------------

DirEntryRefCountPtr CAddFileView::EntryOfPath(const std::u16string& path) const
{
    // The first entry whose path is exactly equal wins, case included. Null entries and entries
    // without a path are passed over, since a string can't be compared with a null pointer.
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        const DirEntryRefCountPtr entry = entries.GetAt(i);
        const CWideString own = entry.IsNull() ? CWideString() : entry->GetPath(FALSE);
        if (own.GetText() && path == own.GetText())
            return entry;
    }
    return {};
}

// Looks among the view's own entries first and asks the data manager only when none matches. An
// empty result means there is nothing to apply: no entry, no settings, or a format ruled out by
// onlyWithoutEncoder. Drawing passes true for that flag, saving passes false.
CWideString CAddFileView::DevelopSettingsOf(const std::u16string& path, bool onlyWithoutEncoder) const
{
    DirEntryRefCountPtr entry = EntryOfPath(path);
    if (entry.IsNull() && dataManager)
        entry = dataManager->GetDirEntry(path.c_str());
    if (entry.IsNull())
        return {};
    // A format an encoder writes carries its changes in its own pixels.
    if (CAsset* asset = entry->GetAsset(); onlyWithoutEncoder && asset && asset->IsWritableFormat())
        return {};
    return entry->GetDevelopSettings();
}

void CAddFileView::ForgetEntry(const std::u16string& path)
{
    // Runs backwards because RemoveAt shifts the later entries down, so going forwards would skip
    // the one after each removal. Every match goes, where EntryOfPath stops at the first.
    for (int i = entries.GetCount() - 1; i >= 0; --i)
    {
        const CWideString own = entries.GetAt(i).IsNull() ? CWideString() : entries.GetAt(i)->GetPath(FALSE);
        if (own.GetText() && path == own.GetText())
            entries.RemoveAt(i);
    }
}

// ---- deleting the file ------------------------------------------------------------------------

BOOL CAddFileView::DeleteSelectedFile()
{
    // With nothing selected the index is -1, no record is found and no file is touched. Only the
    // first selected item's file is handed to the shell.
    const int first = GetNextItem(-1, LVNI_SELECTED);
    AddFileItem* record = GetItemRecord(first);
    if (!record)
        return FALSE;
    // Without options the cautious choices hold: the file goes to the recycle bin and the user is
    // asked.
    bool toTrash = true, confirm = true;
    if (options)
    {
        auto o = options->GetFileOperationOptions();
        auto locked = o.Lock();
        toTrash = locked->useRecycleBin != 0;
        confirm = locked->confirmDelete != 0;
    }
    FILEOP_FLAGS flags = 0;
    // The keys override the options for this one call: Shift deletes for good even when the bin is
    // on, and Control skips the question even when confirming is on.
    if (toTrash && !Held(VK_SHIFT))
        flags |= FOF_ALLOWUNDO;
    if (!confirm || Held(VK_CONTROL))
        flags |= FOF_NOCONFIRMATION;
    // The file the item was added for, ended by two NULs.
    std::u16string from = record->addedPath;
    // The shell reads pFrom as a list of names, each ended by a NUL and the whole list by an empty
    // name. Without the second NUL it would read on past the path.
    from.push_back(u'\0');
    from.push_back(u'\0');
    SHFILEOPSTRUCTW operation{};
    operation.hwnd = m_hWnd;
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = flags;
    // A zero return alone is not proof, as the user may have declined or the file may still be
    // there. The item leaves the view only when all three tests agree that the file is gone.
    if (SHFileOperationW(&operation) != 0 || operation.fAnyOperationsAborted || Exists(record->addedPath))
        return FALSE;
    RemoveSelectedItems(0);
    return TRUE;
}

// ---- adding through the open dialog ------------------------------------------------------------

int CAddFileView::AddThroughDialog()
{
    CSettingsKey key(HKEY_CURRENT_USER, kProductKeyPath);
    std::u16string start;
    if (BYTE* stored = key.GetStringValue(kLastDirectoryValue))
    {
        // The stored value is an array the caller must free, so its text is copied into start
        // before delete[].
        start = reinterpret_cast<const WCHAR*>(stored);
        delete[] stored;
    }
    // No remembered folder, or an empty one, falls back to the user's pictures folder.
    if (start.empty())
        start = win32::Utf8ToUtf16(ReadXdgUserDir("PICTURES"));
    CImageOpenDialog dialog;
    // The dialog's own template and texts.
    dialog.module = LibraryTexts("Foundation");
    dialog.owner = m_hWnd;
    dialog.multiple = true;
    const CString title = LoadText(kOpenDialogTitle);
    std::copy_n(title.GetString(), std::min<int>(title.GetLength(), CImageOpenDialog::kTitleLength), dialog.title);
    dialog.initialFolder = start.c_str();
    if (!dialog.DoModal() || dialog.chosen.empty())
        return 0;
    // The dialog hands its files back last first.
    std::vector<std::u16string> chosen(dialog.chosen.rbegin(), dialog.chosen.rend());
    // The result is the growth of the list, not the number of files chosen, so a file that
    // AddFiles does not turn into an item is not counted.
    const int before = GetItemCount();
    AddFiles(chosen, /*select=*/TRUE, /*position=*/-1);
    // Remembers the folder of the first file in the restored order. A cancelled dialog has
    // returned earlier and leaves the stored folder as it was; front() relies on that same check
    // for a non-empty list.
    key.SetString(kLastDirectoryValue, FolderOf(chosen.front()).c_str());
    return GetItemCount() - before;
}

// ---- saving a working copy --------------------------------------------------------------------

BOOL CAddFileView::SaveModifiedCopy(int index)
{
    // Reads from workingPath and writes to addedPath. An item that is not modified has nothing to
    // save and gives FALSE without a message.
    AddFileItem* record = GetItemRecord(index);
    if (!record || !record->IsModified())
        return FALSE;
    // Messages and the save dialog belong to the main window; the view's own window stands in when
    // there is none.
    CWnd* main = AfxGetMainWnd();
    const HWND owner = main ? main->GetSafeHwnd() : m_hWnd;
    // The working copy at full size, 16 bits a sample where it has them,
    // developed with its catalog entry's settings.
    Image image(record->workingPath.c_str(), u"AddFileView");
    const CWideString develop = DevelopSettingsOf(record->workingPath, /*onlyWithoutEncoder=*/false);
    if (develop.GetLength() > 0)
        image.SetDevelopSettings(develop.GetText());
    ImageLoadOptions load;
    load.bitsPerPixel = 64;
    // A successful Load is not enough: page 0 must really be decoded before its bitmap is taken.
    if (!image.Load(load) || !image.IsPageDecoded(0))
    {
        Message(owner, kSaveUnreadableText, kSaveUnreadableCaption);
        return FALSE;
    }
    CDIBPtr picture = image.GetBestPageDIB(0);
    if (picture.IsNull() || picture->GetWidth() <= 0 || picture->GetHeight() <= 0)
    {
        Message(owner, kSaveInvalidText, kSaveInvalidCaption);
        return FALSE;
    }
    MD_MetadataList* metadata = image.GetMetadata(0, nullptr);
    CSaveImageOptions save;
    save.resources = LibraryTexts("Foundation"); // the save routine's texts and dialog live there
    save.owner = owner;
    save.dialogOwner = owner;
    save.bitmap = picture;
    save.metadata = metadata;
    save.quiet = TRUE;
    save.showProgress = FALSE;
    const std::u16string& target = record->addedPath;
    std::copy_n(target.c_str(), std::min<size_t>(target.size() + 1, MAX_PATH), save.targetPath);
    const int saved = RunSaveImageAsDialog(save);
    // The save options hold this pointer too, so it is released only after the save routine has
    // returned. It may be null when the image gives no metadata.
    if (metadata)
        metadata->vtbl->Release(metadata);
    return saved ? TRUE : FALSE;
}

// ---- information tips ------------------------------------------------------------------------

std::u16string CAddFileView::GetInfoTipText(int index)
{
    // The tip grows with what is known: the path alone until a picture has been decoded, then
    // lines for file size, dimensions and catalog date. Pictures are looked up by workingPath, the
    // key OnPictureDecoded stores them under, but the catalog entry by addedPath.
    AddFileItem* record = GetItemRecord(index);
    if (!record)
        return {};
    std::u16string text = record->addedPath;
    ImageInfo* decoded = pictures.Find(CString(record->workingPath.c_str()));
    if (!decoded || decoded->picture.IsNull())
        return text;
    // Size details are filled in on first need, so they must be fetched before record->size is
    // read below.
    if (!(record->flags & AddFileItem::kSizeKnown))
        FillDetails(index, *record);
    WCHAR line[64] = {};
    // Whole kilobytes, rounded down: 2560 bytes show as 2KB and 1000 bytes as 0KB.
    swprintf_s(line, 64, u"%dKB", static_cast<int>(record->size / 1024));
    text += u"\n";
    text += line;
    // The picture's own size, where the view decoded it smaller.
    int width = decoded->picture->GetWidth(), height = decoded->picture->GetHeight();
    if (decoded->image)
    {
        // The larger value wins on each side: a 160 x 120 thumbnail of a 4000 x 3000 image is
        // reported as 4000 x 3000, and an original size of 0 leaves the decoded one standing.
        width = std::max(width, decoded->image->GetOriginalWidth(0));
        height = std::max(height, decoded->image->GetOriginalHeight(0));
    }
    swprintf_s(line, 64, u"%d x %d", width, height);
    text += u"\n";
    text += line;
    DirEntryRefCountPtr entry = EntryOfPath(record->addedPath);
    if (entry.IsNull() && dataManager)
        entry = dataManager->GetDirEntry(record->addedPath.c_str());
    FILETIME modified{};
    text += u"\n";
    if (!entry.IsNull() && entry->UsesCatalogData() && entry->GetModifiedTime(&modified, /*loadPolicy=*/2))
        text += TimeText(UnixTime(modified));
    else
        text += LoadText(kNoCatalogDateText).GetString();
    return text;
}

void CAddFileView::UpdateInfoTip(POINT client)
{
    if (!m_hWnd)
        return;
    // The tip window is created on first use and kept. If creation fails, tip stays null and the
    // next call tries again. Setting a maximum width also lets the tip break its text into lines,
    // which the multi-line information text needs.
    if (!tip)
    {
        tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0,
                              0, 0, m_hWnd, nullptr, nullptr, nullptr);
        if (!tip)
            return;
        ::SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 400);
    }
    const int index = HitTest(CPoint(client.x, client.y));
    RECT bounds{LVIR_BOUNDS, 0, 0, 0};
    if (index >= 0)
        GetItemRect(index, &bounds, LVIR_BOUNDS);
    // Off all items the index is negative and an empty rectangle goes along with it.
    browse_tips::MoveItemTip(tip, m_hWnd, tipItem, index, index >= 0 ? bounds : RECT{});
}

// ---- captions ----------------------------------------------------------------------------------

void CAddFileView::ComposeCaption(int index)
{
    AddFileItem* record = GetItemRecord(index);
    if (!record)
        return;
    // The old caption and its flag are cleared first, so if the options, handler or entry are
    // lacking below, the label falls back to the plain file name.
    record->caption.clear();
    record->flags &= static_cast<WORD>(~AddFileItem::kCaptionComputed);
    const ThumbDisplayOptions& shown = GetDisplayOptions();
    CMetadataHandler* handler = dataManager ? dataManager->GetMetadataHandler() : nullptr;
    if (shown.multiLineLabels && !shown.labelTemplate.IsEmpty() && handler && options)
    {
        DirEntryRefCountPtr entry = EntryOfPath(record->addedPath);
        if (entry.IsNull())
            entry = dataManager->GetDirEntry(record->addedPath.c_str());
        if (!entry.IsNull())
        {
            CWideString expanded;
            MetadataExpansion how;
            how.suffix = u" ";
            CMetadataUtility::ExpandMetadataTags(handler, shown.labelTemplate.GetString(), expanded, entry, how);
            std::u16string text = expanded.GetText() ? expanded.GetText() : u"";
            // Trims spaces at both ends, including one left by the suffix: "  ab c " has first 2
            // and last 5, giving the 4 characters "ab c". Text of spaces alone becomes empty, yet
            // still counts as computed.
            const auto first = text.find_first_not_of(u' ');
            const auto last = text.find_last_not_of(u' ');
            text = first == std::u16string::npos ? std::u16string() : text.substr(first, last - first + 1);
            record->caption = text.substr(0, kCaptionLimit);
            record->flags |= AddFileItem::kCaptionComputed;
        }
    }
    const auto slash = record->addedPath.find_last_of(u'/');
    const std::u16string name = slash == std::u16string::npos ? record->addedPath : record->addedPath.substr(slash + 1);
    std::u16string text = name;
    // A caption replaces the name, or follows it on a second line when showLabel is set. With no
    // caption the name is shown even if showLabel is off, so an item is not left without a label.
    if (!record->caption.empty())
        text = shown.showLabel ? name + u"\n" + record->caption : record->caption;
    SetItemText(index, kColumnName, text.c_str());
}

void CAddFileView::SetDisplayOptions(const ThumbDisplayOptions* next)
{
    if (!next)
        return;
    // A copy, not a reference: the options are replaced below and the old values are still
    // compared afterwards.
    const ThumbDisplayOptions before = GetDisplayOptions();
    const bool same = before.labelTemplate == next->labelTemplate && before.showLabel == next->showLabel &&
                      before.showFileSize == next->showFileSize && before.showDimensions == next->showDimensions &&
                      before.showText2 == next->showText2 && before.showText1 == next->showText1 &&
                      before.reserved == next->reserved && before.multiLineLabels == next->multiLineLabels;
    if (same)
        return;
    // Must come before the loop, because ComposeCaption reads the options through
    // GetDisplayOptions and would otherwise build captions from the old ones.
    CThumbListView::SetDisplayOptions(next);
    if (next->multiLineLabels &&
        (before.labelTemplate != next->labelTemplate || before.multiLineLabels != next->multiLineLabels ||
         before.showLabel != next->showLabel))
        for (int i = 0; i < GetItemCount(); ++i)
            ComposeCaption(i);
    MeasureLabelHeight();
    UpdateSpacing();
    Invalidate();
}

// ---- the pane's settings and decoder -----------------------------------------------------------

void CAddFileView::SetSettings(const AddFileViewSettings& value)
{
    settings = value;
    SetTicksLocked(value.ticksLocked != 0);
    SetThumbnailSize(value.thumbWidth, value.thumbHeight, value.spacing, /*force=*/FALSE);
}

void CAddFileView::RequestPicture(const std::u16string& path, int width, int height)
{
    // The insert doubles as the test for a request already under way, so a path is queued once
    // until OnPictureDecoded erases it. It stands last in the condition so that a path is not
    // marked pending when there is no decoder or window.
    if (!decoder || !m_hWnd || !pending.insert(path).second)
        return;
    CMyImageDecoder::DecodeRequest request;
    request.image = new Image(path.c_str(), u"AddFileView");
    // A file no encoder writes shows with its develop settings.
    const CWideString develop = DevelopSettingsOf(path, /*onlyWithoutEncoder=*/true);
    if (develop.GetLength() > 0)
        request.image->SetDevelopSettings(develop.GetText());
    request.width = width;
    request.height = height;
    request.depth = 24;
    request.window = m_hWnd;
    // The cookie is a heap copy of the path, so it outlives the caller's string and tells
    // OnPictureDecoded which file the result is for. As it travels as a void pointer,
    // releaseCookie supplies the delete with the right type.
    request.cookie = new std::u16string(path);
    request.releaseCookie = [](void* cookie) { delete static_cast<std::u16string*>(cookie); };
    decoder->Enqueue(request);
}

void CAddFileView::OnPictureDecoded(std::unique_ptr<CMyImageDecoder::DecodeResult> result)
{
    if (!result)
        return;
    // Image and cookie are taken into owning pointers before any further return, so they are freed
    // on each way out.
    std::unique_ptr<Image> image(result->image);
    std::unique_ptr<std::u16string> path(static_cast<std::u16string*>(result->cookie));
    if (!path)
        return;
    // Done before the item is looked for, so the path can be requested again even if its item has
    // gone or the decode failed.
    pending.erase(*path);
    int index = -1;
    for (int i = 0; i < GetItemCount() && index < 0; ++i)
        if (AddFileItem* record = GetItemRecord(i); record && record->workingPath == *path)
            index = i;
    if (index < 0)
        return; // the item went meanwhile
    // Without removeUndecodable a failed decode is still stored with its null picture, which is
    // why GetInfoTipText tests the picture as well as the record.
    if (result->picture.IsNull() && removeUndecodable)
    {
        DeleteItemAt(index);
        Invalidate();
        return;
    }
    auto decoded = std::make_unique<ImageInfo>();
    decoded->picture = result->picture;
    // The image is kept beside its thumbnail because the information tip asks it for the original
    // size.
    decoded->image = std::move(image);
    pictures.Add(CString(path->c_str()), std::move(decoded));
    const RECT cell = GetThumbnailCellRect(index);
    InvalidateRect(&cell, FALSE);
}
