/*
 * Writes the items of a file list as a text table with aligned columns and can open the result in
 * the default program. CFileListingOfController flattens the groups of a list into one run of
 * items, and CGenerateFileList reads them through the source interface. Run goes over the items
 * once to measure the columns and again to write them, with a pass for the totals in between. The
 * padding depends on the measured widths, so measuring comes first. Both long passes report
 * progress and stop when the user cancels.
 */
#include "Products/Lumio/browser/GenerateFileList.h"

#include "Common/foundation/LocaleFormat.h"
#include "Common/foundation/ProgressWindow.h"
#include "Common/items/DirEntry.h"
#include "Common/items/ShellRoutines.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Locale.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/browse/FileListController.h"
#include "Platform/mfc/WinApp.h"

#include <fstream>
#include <unordered_set>

CFileListingOfController::CFileListingOfController(CFileListController& controller) : controller(controller)
{
    // An entry can stand in several groups; its first place counts. An entry with ID 7 in groups 0
    // and 2 is listed once, with its index in group 0.
    std::unordered_set<LONG> met;
    for (int group = 0; group < controller.GetGroupCount(); ++group)
        for (int index = 0; index < controller.GetGroupItemCount(group); ++index)
        {
            const DirEntryRefCountPtr entry = controller.GetGroupEntry(group, index);
            if (!entry.IsNull() && met.insert(entry->GetUniqueID()).second)
                items.emplace_back(group, index);
        }
}

int CFileListingOfController::GetColumnCount() { return controller.GetColumnCount(); }

std::u16string CFileListingOfController::GetColumnTitle(int column)
{
    const CWideString title = controller.GetColumnTitle(column);
    // A missing text becomes an empty string, since a string must not be built from a null
    // pointer.
    return title.GetText() ? title.GetText() : u"";
}

bool CFileListingOfController::IsColumnRightAligned(int column)
{
    return controller.GetColumnFormat(column) == CFileListController::kAlignRight;
}

std::u16string CFileListingOfController::GetItemText(int item, int column)
{
    CWideString text;
    const auto& [group, index] = items[size_t(item)];
    // The first column takes the name from the entry itself; the other columns ask the controller
    // for the text it has for that cell.
    if (column == 0)
    {
        const DirEntryRefCountPtr entry = controller.GetGroupEntry(group, index);
        text = entry.IsNull() ? CWideString() : entry->GetDisplayName();
    }
    else
        controller.GetGroupItemColumnText(group, index, column, text);
    return text.GetText() ? text.GetText() : u"";
}

bool CFileListingOfController::IsItemFolder(int item)
{
    const auto& [group, index] = items[size_t(item)];
    const DirEntryRefCountPtr entry = controller.GetGroupEntry(group, index);
    // Archives count as files here, and a shortcut to a folder is not followed.
    return !entry.IsNull() && entry->IsFolder(/*includeArchives=*/FALSE, /*followShortcut=*/FALSE, /*resolve=*/FALSE);
}

ULONGLONG CFileListingOfController::GetItemSize(int item)
{
    const auto& [group, index] = items[size_t(item)];
    const DirEntryRefCountPtr entry = controller.GetGroupEntry(group, index);
    double size = 0;
    // Folders, unreadable sizes and negative sizes count as 0, so Totals can add up the items
    // without checks of its own.
    if (entry.IsNull() || IsItemFolder(item) || !entry->GetFileSize(&size, /*loadPolicy=*/1) || size < 0)
        return 0;
    return static_cast<ULONGLONG>(size);
}

CGenerateFileList::CGenerateFileList(const GenerateFileListOptions& options) : options(options)
{
    // Without a source there are no columns, and Run returns before it touches them.
    const int columns = options.source ? options.source->GetColumnCount() : 0;
    widths.assign(size_t(columns), 0);
    rightAligned.assign(size_t(columns), false);
    progress = CProgressWindow::Create(AfxGetResourceHandle(), options.owner, /*showDelay=*/500, 0, FALSE, FALSE, FALSE);
}

CGenerateFileList::~CGenerateFileList()
{
    // Closes the window after the early returns of Run, for example when the user cancels.
    if (progress)
        progress->Close();
}

std::u16string CGenerateFileList::GetFilePath() const
{
    std::u16string folder = options.folder;
    if (folder.empty())
    {
        WCHAR temporary[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, temporary);
        folder = temporary;
    }
    // The separator is added just when it is missing: "/tmp" and "/tmp/" give the same path. Run
    // later cuts the folder off again at the last separator.
    if (!folder.empty() && folder.back() != u'/')
        folder += u'/';
    return folder + kFileName;
}

std::u16string CGenerateFileList::ShortSize(ULONGLONG bytes)
{
    WCHAR text[64] = {};
    FormatByteSize(AfxGetResourceHandle(), static_cast<LONGLONG>(bytes), text, 64);
    return text;
}

std::u16string CGenerateFileList::ItemText(int item, int column)
{
    std::u16string text = options.source->GetItemText(item, column);
    // Folder "Photos" becomes "[Photos]". MeasureColumns calls this method too, so the brackets
    // are part of the measured width.
    if (column == 0)
        return options.source->IsItemFolder(item) ? u"[" + text + u"]" : text;
    // A newline would end the row early and a tab would upset the alignment. Each becomes one
    // space, so the text keeps its length.
    for (char16_t& c : text)
        if (c == u'\n' || c == u'\t')
            c = u' ';
    return text;
}

bool CGenerateFileList::Step(int item)
{
    // Messages are pumped at item 0 and then every kProgressEvery items. False means that the user
    // cancelled, and the caller has to stop.
    if (item % kProgressEvery != 0 || !progress)
        return true;
    progress->SetPos(item, options.source->GetItemCount());
    return progress->PumpMessages() != FALSE;
}

bool CGenerateFileList::MeasureColumns()
{
    IFileListingSource& source = *options.source;
    for (size_t c = 0; c < widths.size(); ++c)
    {
        widths[c] = static_cast<int>(source.GetColumnTitle(int(c)).size());
        rightAligned[c] = source.IsColumnRightAligned(int(c));
    }
    for (int item = 0; item < source.GetItemCount(); ++item)
    {
        if (!Step(item))
            return false;
        // The limit applies to item texts and not to the title, which set the starting width. With
        // a title of 4 and texts of 9 and 12 the width becomes 12, if the limit allows it.
        for (size_t c = 0; c < widths.size(); ++c)
            widths[c] = std::max(widths[c], std::min(int(ItemText(item, int(c)).size()), kWidestColumn));
    }
    return true;
}

std::u16string CGenerateFileList::Field(int column, const std::u16string& text) const
{
    const size_t width = size_t(widths[size_t(column)]);
    // The comparison comes first because the unsigned subtraction would wrap for a text longer
    // than its column. Such a text is not cut. With a width of 8, a text of 5 gets 3 spaces of
    // padding and then the gap of 3, 11 characters in all.
    std::u16string padding(text.size() < width ? width - text.size() : 0, u' ');
    return (rightAligned[size_t(column)] ? padding + text : text + padding) + u"   ";
}

std::u16string CGenerateFileList::Heading() const
{
    // Now, in the user's own time picture and short date.
    SYSTEMTIME now{};
    GetLocalTime(&now);
    WCHAR time[100] = {}, date[100] = {};
    GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &now, nullptr, time, 100);
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &now, nullptr, date, 100);
    const auto text = [](UINT id) { return std::u16string(LoadAppString(id).GetString()); };
    return text(kTextContentsOf) + u" " + options.location + u" " + text(kTextAt) + u" " + time + u" " +
           text(kTextOn) + u" " + date + u"\n";
}

std::u16string CGenerateFileList::Totals() const
{
    IFileListingSource& source = *options.source;
    int folders = 0;
    ULONGLONG bytes = 0;
    for (int item = 0; item < source.GetItemCount(); ++item)
    {
        folders += source.IsItemFolder(item) ? 1 : 0;
        bytes += source.GetItemSize(item);
    }
    WCHAR grouped[64] = {};
    FormatInt64Grouped(static_cast<LONGLONG>(bytes), grouped, 64);
    const auto text = [](UINT id) { return std::u16string(LoadAppString(id).GetString()); };
    // Files are what remains after the folders: 10 items with 3 folders give 7 files. The
    // temporary strings behind the pointers live until the whole call has ended.
    return win32::Format(u"%d %s    %d %s    %s (%s %s)\n\n", source.GetItemCount() - folders,
                         text(kTextFiles).c_str(), folders, text(kTextFolders).c_str(), ShortSize(bytes).c_str(),
                         grouped, text(kTextBytes).c_str());
}

int CGenerateFileList::Run()
{
    if (!options.source)
        return kNotWritten;
    const HCURSOR before = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    // Puts the earlier cursor back on each return path below.
    struct Restore
    {
        HCURSOR cursor;
        ~Restore() { SetCursor(cursor); }
    } restore{before};
    if (progress)
    {
        progress->SetTitleId(kTextTitle);
        progress->SetTextId(kTextMeasuring);
    }
    // Measured before the output file is opened, so a cancel in this pass leaves a list from an
    // earlier run untouched.
    if (!MeasureColumns())
        return kCancelled;
    if (progress)
        progress->SetTextId(kTextWriting);
    // UTF-16 little-endian with its mark; every line ends in CR LF.
    const std::u16string path = GetFilePath();
    std::ofstream out(win32::Utf16ToUtf8(path), std::ios::binary | std::ios::trunc);
    if (!out)
        return kNotWritten;
    // Splits each UTF-16 unit into its low and then its high byte: 'A' (0x0041) becomes 41 00. A
    // newline comes out as 0D 00 0A 00. The length of 2 is given because the literal would
    // otherwise end at its null.
    const auto write = [&](const std::u16string& text) {
        std::string bytes;
        for (char16_t c : text)
        {
            if (c == u'\n')
                bytes += std::string("\r\0", 2);
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>(c >> 8);
        }
        out.write(bytes.data(), std::streamsize(bytes.size()));
    };
    out.write("\xFF\xFE", 2);
    write(Heading());
    write(Totals());
    IFileListingSource& source = *options.source;
    std::u16string titles, rule;
    for (size_t c = 0; c < widths.size(); ++c)
    {
        titles += Field(int(c), source.GetColumnTitle(int(c)));
        rule += std::u16string(size_t(std::min(widths[c], kLongestRule)), u'-') + u"   ";
    }
    write(titles + u"\n");
    write(rule + u"\n");
    for (int item = 0; item < source.GetItemCount(); ++item)
    {
        if (!Step(item))
            return kCancelled;
        std::u16string line;
        for (size_t c = 0; c < widths.size(); ++c)
            line += Field(int(c), ItemText(item, int(c)));
        write(line + u"\n");
    }
    // Closed before the test, as the last bytes are flushed here, and before another program is
    // asked to open the file.
    out.close();
    if (!out)
        return kNotWritten;
    if (progress)
        progress->Close();
    if (!options.open)
        return kListed;
    std::u16string folder = path.substr(0, path.find_last_of(u'/'));
    if (!OpenFileWithDefault(options.owner, path.c_str(), folder.c_str(), nullptr))
    {
        MessageBoxW(options.owner, LoadAppString(kTextNoProgram).GetString(), LoadAppString(1034).GetString(),
                    MB_OK | MB_ICONEXCLAMATION);
        // The list is complete on disk in this case; the separate result tells the caller that
        // just the opening failed.
        return kNotOpened;
    }
    return kListed;
}

int GenerateFolderContentsList(HWND owner, CFileListController& controller, const std::u16string& location)
{
    // The generator gets a pointer to this listing, so it has to live until Run returns.
    CFileListingOfController items(controller);
    return CGenerateFileList({.source = &items, .owner = owner, .location = location}).Run();
}
