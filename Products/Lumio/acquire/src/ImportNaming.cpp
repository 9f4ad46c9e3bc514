// Import naming: the target folder by the subfolder scheme, the target name
// by the rename template, and a numbered variant when the path is taken.

#include "Common/foundation/FileOps.h"
#include "Common/foundation/LocaleFormat.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/MetadataUtility.h"
#include "Platform/win32/CaseMap.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Time.h"
#include "Products/Lumio/acquire/ImportFileList.h"
#include "Products/Lumio/acquire/ImportInfo.h"
#include "Products/Lumio/acquire/Importer.h"
#include "Products/Lumio/acquire/src/ImportText.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/Options.h"

namespace
{
using importtext::ExtensionAt;
using importtext::FolderOf;
using importtext::Lower;

// What a file name on the system's cards and shares cannot hold.
constexpr char16_t kNotInFileNames[] = u"\\/:*?\"<>|";
// Used when the string resource comes back empty. The arguments are the path up to the extension,
// the number, then the extension with its dot, so a pattern loaded from the resources must take
// them in that order too.
constexpr char16_t kPlainNumberedName[] = u"%s (%d)%s";
constexpr int kDateTextSize = 260;

// Swaps one character for one, so the length stays the same. Slashes go too: "a/b:c" becomes
// "a-b-c", and an expanded name cannot open a subfolder.
void ReplaceUnnameable(std::u16string& name)
{
    for (char16_t& c : name)
        if (c < u' ' || std::u16string_view(kNotInFileNames).find(c) != std::u16string_view::npos)
            c = u'-';
}

bool EnsureFolder(const std::u16string& path)
{
    return win32::IsDirectoryPath(path.c_str()) || CreateFolderTree(path.c_str());
}

// Today's local date and time as the user writes them, as a file name.
std::u16string NowAsName()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    WCHAR date[kDateTextSize] = {}, time[kDateTextSize] = {};
    GetDateFormatW(0, DATE_SHORTDATE, &now, nullptr, date, kDateTextSize);
    GetTimeFormatW(0, 0, &now, nullptr, time, kDateTextSize);
    // The space is there even if both calls fail and leave their zeroed buffers empty, so the
    // result is never an empty string.
    std::u16string name = std::u16string(date) + u" " + time;
    // Short dates and times commonly hold slashes and colons: "3/5/2024 14:07:09" turns into
    // "3-5-2024 14-07-09".
    ReplaceUnnameable(name);
    return name;
}
} // namespace

// Joins one name to path with a single slash and refuses a result that reaches the limit for its
// kind. On false nothing has been added, though path may already have lost its trailing slash.
bool AppendPath(std::u16string& path, const WCHAR* name, bool isFile)
{
    if (static_cast<int>(path.size()) >= kImportFilePathLimit)
        return false;
    if (path.size() > 1 && path.back() == u'/')
        path.pop_back();
    const int limit = isFile ? kImportFilePathLimit : kImportFolderPathLimit;
    const std::u16string_view more = name ? name : u"";
    // An empty or null name adds nothing and succeeds while path itself is below the limit;
    // MakeTargetFolder relies on this when there is no subfolder.
    if (more.empty())
        return static_cast<int>(path.size()) < limit;
    // The 1 is the joining slash: "/a" and "b" count as 4, and the sum must stay below the limit.
    if (static_cast<int>(more.size() + path.size() + 1) >= limit)
        return false;
    if (path != u"/")
        path += u'/';
    path += more;
    return true;
}

// Builds a name without extension in a fixed order: metadata tags, the star, unusable characters,
// then the counter. It returns false just for a null entry; otherwise out is set, possibly to an
// empty string, and the caller has to handle that.
bool ExpandNameTemplate(const DirEntryRefCountPtr& entry, COptions* options, const std::u16string& templateText,
                        int counter, bool starIsOwnName, std::u16string& out)
{
    if (entry.IsNull())
        return false;
    MetadataExpansion how;
    // Declared outside the block below so that the text behind GetString is still alive when the
    // tags are expanded.
    CString dateFormat, timeFormat;
    if (options)
    {
        // The options stay locked just for this block, and the formats are copied into the locals
        // meanwhile.
        auto browser = options->GetBrowserOptions();
        auto locked = browser.Lock();
        how.givenFormats = locked->outputCustomFormatSelected != 0;
        dateFormat = locked->outputCustomDateFormat.IsEmpty() ? CString(u"yyyy/MM/dd") : locked->outputCustomDateFormat;
        timeFormat = locked->outputCustomTimeFormat.IsEmpty() ? CString(u"HH:mm:ss") : locked->outputCustomTimeFormat;
        how.dateFormat = dateFormat.GetString();
        how.timeFormat = timeFormat.GetString();
    }
    CDataManager* dm = entry->GetDataManager();
    CWideString expanded;
    CMetadataUtility::ExpandMetadataTags(dm ? dm->GetMetadataHandler() : nullptr, templateText.c_str(), expanded, entry,
                                         how);
    std::u16string name = expanded.GetText() ? expanded.GetText() : u"";
    const CWideString fileName = entry->GetFileName();
    std::u16string own = fileName.GetText() ? fileName.GetText() : u"";
    own = own.substr(0, ExtensionAt(own));
    // With "IMG_0042.JPG", "Holiday *" becomes "Holiday IMG_0042". This has to precede
    // ReplaceUnnameable, which turns a star into a dash; that is also what happens to stars when
    // starIsOwnName is false.
    if (starIsOwnName)
        for (size_t star = name.find(u'*'); star != std::u16string::npos; star = name.find(u'*'))
            name.replace(star, 1, own);
    ReplaceUnnameable(name);
    if (static_cast<int>(name.size()) > kImportNameLimit)
        name.resize(kImportNameLimit);
    std::u16string counted;
    for (size_t i = 0; i < name.size();)
    {
        if (name[i] != u'#')
        {
            counted += name[i++];
            continue;
        }
        size_t run = 0;
        while (i + run < name.size() && name[i + run] == u'#')
            ++run;
        // The run length is a minimum width: "###" with counter 7 gives "007", while "##" with 123
        // gives "123" and loses no digit.
        counted += win32::Format(u"%0*d", static_cast<int>(run), counter);
        i += run;
    }
    // Cut a second time, because a counter can be longer than its run of signs: "#" with 12 adds a
    // character.
    if (static_cast<int>(counted.size()) > kImportNameLimit)
        counted.resize(kImportNameLimit);
    out = counted;
    return true;
}

bool ExpandRenameTemplate(const DirEntryRefCountPtr& entry, COptions* options, const std::u16string& templateText,
                          int counter, std::u16string& out)
{
    return ExpandNameTemplate(entry, options, templateText, counter, /*starIsOwnName=*/true, out);
}

// Returns the folder for one file, or an empty string on failure. A missing backup folder fails
// without a message here; a subfolder that is too long or cannot be created cancels the whole
// import and adds an error.
std::u16string CImporter::MakeTargetFolder(int index, bool backup, bool deviceMode)
{
    std::u16string base = import->GetDestinationFolder();
    if (backup && !import->GetBackupFolder(&base))
        return {};
    std::u16string text;
    int flag = 0;
    // Without a subfolder scheme the base is returned as it is, neither checked nor created here.
    if (!import->GetOrganise() || !import->GetSubfolder(&text, &flag))
        return base;
    CImportFLController* list = import->GetFileList();
    const int mode = import->GetSubfolderMode();
    std::u16string subfolder;
    // A nonzero flag means that text is a date picture rather than a literal folder name.
    if (flag)
    {
        SYSTEMTIME date{};
        if (mode == kSubfolderToday || mode == kSubfolderTodayToo)
            GetLocalTime(&date);
        else
        {
            // Without a list the zero time stands for 1 January 1601, which still formats as a
            // date.
            const FILETIME when = list ? list->GetItemDate(index) : FILETIME{};
            FileTimeToSystemTime(&when, &date);
        }
        // Date pictures know the month only as a capital M; "yyyy-mm" has to become "yyyy-MM" to
        // give "2024-03" for March 2024.
        for (char16_t& c : text)
            if (c == u'm')
                c = u'M';
        WCHAR formatted[kDateTextSize] = {};
        // If formatting fails the buffer stays empty, and the file goes into the base folder
        // itself.
        GetDateFormatW(0, 0, &date, text.c_str(), formatted, kDateTextSize);
        subfolder = formatted;
    }
    else if (mode == kSubfolderFixedText)
        subfolder = text;
    else if (mode == kSubfolderSourceFolder && list)
    {
        // The file's folder below its mount point (a camera's paths are already so).
        const std::u16string path = list->GetItemPath(index);
        subfolder = deviceMode || import->GetSourceKind() == kImportSourceCamera ? FolderOf(path)
                                                                                 : FolderOf(PathBelowMountPoint(path));
        // AppendPath supplies the joining slash, so "/DCIM/100" must arrive as "DCIM/100".
        while (!subfolder.empty() && subfolder.front() == u'/')
            subfolder.erase(subfolder.begin());
    }
    std::u16string folder = base;
    if (AppendPath(folder, subfolder.c_str(), /*isFile=*/false))
    {
        while (folder.size() > 1 && folder.back() == u'/')
            folder.pop_back();
        // Backslashes become separators before the folder is made, so a subfolder text such as
        // "2024\03" creates two levels.
        for (char16_t& c : folder)
            if (c == u'\\')
                c = u'/';
        if (EnsureFolder(folder))
            return folder;
    }
    import->Cancel();
    import->AddError(LoadAppString(backup ? IDS_IMPORT_NO_BACKUP_FOLDER : IDS_IMPORT_NO_DESTINATION).GetString());
    return {};
}

// Puts the path together from target folder, pair subfolder, name and extension, then makes it
// unique. The out parameter is written only on success.
bool CImporter::MakeTargetName(int index, std::u16string& out, bool backup, bool deviceMode)
{
    const std::u16string folder = MakeTargetFolder(index, backup, deviceMode);
    if (folder.empty())
        return false;
    const UINT folderError = backup ? IDS_IMPORT_NO_BACKUP_FOLDER : IDS_IMPORT_NO_DESTINATION;
    CImportFLController* list = import->GetFileList();
    const std::u16string fullPath = list ? list->GetItemPath(index) : std::u16string();
    const std::u16string ownName = list ? list->GetItemFileName(index) : std::u16string();
    const std::u16string extension = ownName.substr(ExtensionAt(ownName));
    const CImportFile* file = CurrentFile(index);
    const std::u16string pairSubfolder = file ? file->pairSubfolder : std::u16string();
    // Records an error for this file alone and leaves the import running, unlike a folder failure,
    // which cancels it. It returns false so that callers can return its result directly.
    const auto cannotCopy = [&] {
        CString text;
        text.Format(LoadAppString(IDS_IMPORT_CANNOT_COPY).GetString(), fullPath.c_str());
        import->AddError(text.GetString());
        return false;
    };
    // Must run before the file name is appended, since it extends the folder and creates it. No
    // pair subfolder counts as success.
    const auto addPairSubfolder = [&](std::u16string& into) {
        if (pairSubfolder.empty())
            return true;
        if (AppendPath(into, pairSubfolder.c_str(), /*isFile=*/false) && EnsureFolder(into))
            return true;
        import->Cancel();
        import->AddError(LoadAppString(folderError).GetString());
        return false;
    };
    std::u16string path = folder;
    std::u16string renameTemplate;
    if (import->GetRenameTemplate(&renameTemplate))
    {
        // Files that share a base name in one source folder share the new one.
        // The key is the source's own path, also once a camera file's entry is
        // its download; a camera file's download under its own name takes none.
        const std::u16string source = file ? file->sourcePath : fullPath;
        const std::u16string key = Lower(source.substr(0, ExtensionAt(source)));
        std::u16string base;
        bool produced = true;
        const auto known = deviceMode ? nameMap.end() : nameMap.find(key);
        if (known != nameMap.end())
        {
            base = known->second;
            ++nameMapHits;
        }
        else
        {
            const std::u16string pattern = deviceMode ? std::u16string(u"*") : renameTemplate;
            // Files that reused a name do not use up a number: with 3 imported and 1 reuse, the
            // next counter is 3 - 1 + 1 = 3.
            const int counter = import->GetImportedCount() - nameMapHits + 1;
            produced = list && list->GetTargetBaseName(index, pattern, counter, base);
            // An empty expansion falls back to the position in the import, counted from 1:
            // position 4 gives "(5)".
            if (produced && base.empty())
                base = win32::Format(u"(%d)", currentPosition + 1);
        }
        // A failed expansion, or a name of just one space, is replaced by the current date and
        // time.
        if (!produced || base == u" ")
            base = NowAsName();
        if (!addPairSubfolder(path))
            return false;
        // The fallbacks above leave base non-empty, so the empty test matters for a name taken
        // from nameMap.
        if (base.empty() || !AppendPath(path, (base + extension).c_str(), /*isFile=*/true))
            return cannotCopy();
    }
    else
    {
        if (!addPairSubfolder(path))
            return false;
        if (!AppendPath(path, ownName.c_str(), /*isFile=*/true))
            return cannotCopy();
    }
    if (!MakeUniqueName(index, path))
        return cannotCopy();
    out = path;
    return true;
}

// Leaves a free path alone and otherwise tries numbered variants. On false, path is unchanged.
bool CImporter::MakeUniqueName(int index, std::u16string& path) const
{
    (void)index;
    if (!win32::PathExists(path.c_str()))
        return true;
    const size_t dot = ExtensionAt(path);
    const std::u16string stem = path.substr(0, dot), extension = path.substr(dot);
    CString pattern = LoadAppString(IDS_IMPORT_NUMBERED_NAME);
    if (pattern.IsEmpty())
        pattern = kPlainNumberedName;
    // Numbering starts at 2, the taken name being the first: "/a/x.jpg" becomes "/a/x (2).jpg"
    // with the plain pattern, then "(3)". The loop ends at a free path or at the length limit.
    for (int number = 2;; ++number)
    {
        CString candidate;
        candidate.Format(pattern.GetString(), stem.c_str(), number, extension.c_str());
        std::u16string text = candidate.GetString();
        while (text.size() > 1 && text.back() == u'/')
            text.pop_back();
        if (static_cast<int>(text.size()) >= kImportFilePathLimit)
            return false;
        if (!win32::PathExists(text.c_str()))
        {
            path = text;
            return true;
        }
    }
}
