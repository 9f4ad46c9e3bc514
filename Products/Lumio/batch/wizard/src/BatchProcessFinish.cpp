// The batch wizard's finish page (BatchProcessFinish.h).
#include "Products/Lumio/batch/wizard/BatchProcessFinish.h"

#include "Products/Lumio/batch/wizard/BatchWizardTexts.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/GlobalMemory.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Clipboard.h"
#include "Platform/windows/DesktopOpen.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/batch/wizard/BatchContext.h"
#include "Products/Lumio/batch/profiles/BatchProfile.h"
#include "Products/Lumio/batch/wizard/BatchProcessFinishLog.h"
#include "Products/Lumio/batch/wizard/BatchProcessFinishPreset.h"

#include <algorithm>
#include <cstring>

namespace batchwizard
{
namespace
{
// Fills the last page of the batch wizard from the records of the current profile's output option
// and carries out the page's buttons. The free functions do the work that needs no window:
// tallies, paths and the HTML text. The page class joins them to the controls, the clipboard, the
// registry and the host browser. A record is reached in two steps, from entry index to name, then
// from name to code or output path. The context, profile, entry table and host may each be null,
// and the methods then fall back to zero counts, empty paths or a skipped step.
constexpr DWORD kModulePathLimit = 256;
constexpr int kOffsetCount = 6;

// BuildSummaryHtml measures both texts for its offsets, so a change here needs no change in the
// arithmetic.
constexpr const char* kHtmlPrefix = "<html><body><table border=0>\n<!--StartFragment -->\n";
constexpr const char* kHtmlSuffix = "<!--EndFragment -->\n</table></body></html>\n";

// Pads with zeros on the left: 114 at width 4 gives "0114". A number longer than the width comes
// back uncut, so the caller must check that it fits.
std::string Offset(size_t value, int width)
{
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
    return digits;
}

// The length depends on the width alone while every offset fits it, so a call with zeros measures
// the final header. The selection repeats the fragment's offsets.
std::string Header(size_t sh, size_t eh, size_t sf, size_t ef, int width)
{
    return "Version:0.9\nStartHTML:" + Offset(sh, width) + "\nEndHTML:" + Offset(eh, width) +
           "\nStartFragment:" + Offset(sf, width) + "\nEndFragment:" + Offset(ef, width) +
           "\nStartSelection:" + Offset(sf, width) + "\nEndSelection:" + Offset(ef, width) + "\n";
}

} // namespace

// Each entry lands in exactly one of finished, failed and other, so the three add up to the number
// of entries.
FinishCounts CountOutcomes(const CBatchOutputOption& output, int entryCount)
{
    FinishCounts counts;
    counts.files = entryCount;
    for (int i = 0; i < entryCount; ++i)
    {
        const CString name = output.GetRecordName(i);
        int code = 0;
        // An entry without a name or a record has no code to judge, so it counts as other.
        if (name.IsEmpty() || !output.GetRecordCode(name, &code))
        {
            ++counts.other;
            continue;
        }
        // Code 4 counts as finished without a look at the disk. Code 0 is checked against the disk
        // on every call, so the tally can change if an output is deleted in between.
        const CString written = output.GetRecordValue(name);
        // A new output keeps the load's code 0; only its file on disk tells
        // it from a file the run stopped at.
        if (code == 4 ||
            (code == 0 && !written.IsEmpty() && ::GetFileAttributesW(written.GetString()) != INVALID_FILE_ATTRIBUTES))
            ++counts.finished;
        else if (code == 5)
            ++counts.failed;
        else
            ++counts.other;
    }
    return counts;
}

// Nothing is filtered out: element i belongs to entry i, even where its path is empty.
std::vector<CString> OutputPaths(const CBatchOutputOption& output, int entryCount)
{
    std::vector<CString> paths;
    for (int i = 0; i < entryCount; ++i)
        paths.push_back(output.GetRecordValue(output.GetRecordName(i)));
    return paths;
}

std::string FileUri(const CString& path)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string uri = "file://";
    // The byte must be unsigned: a negative char would shift to a negative index into kHex. An e
    // with acute accent is the bytes C3 A9 and comes out as "%C3%A9".
    for (const unsigned char c : win32::Utf16ToUtf8(std::u16string(path.GetString())))
    {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        if (plain)
            uri += static_cast<char>(c);
        else
        {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

// The header holds byte offsets that count from the start of the whole text, the header included,
// so its length has to be known before it can be written.
std::string BuildSummaryHtml(const std::vector<CString>& outputPaths)
{
    // Percent-encoded URIs hold no quote, "&", "<" or ">": the attribute
    // needs nothing escaped further.
    std::string fragment;
    // An empty path still gets a tag, with an empty source, so the tags match the entries one for
    // one.
    for (const CString& path : outputPaths)
        fragment += "<img src=\"" + (path.IsEmpty() ? std::string() : FileUri(path)) + "\">";
    const size_t prefix = std::strlen(kHtmlPrefix), suffix = std::strlen(kHtmlSuffix);
    // Tries widths from 4 digits up. With no paths the header takes 114 bytes, the fragment starts
    // and ends at 165 and the HTML ends at 208, so 4 digits do. An end of 10008 needs 5 digits;
    // the header then grows by 6 bytes and the end moves to 10014, which fits.
    for (int width = 4;; ++width)
    {
        const size_t header = Header(0, 0, 0, 0, width).size();
        const size_t sf = header + prefix, ef = sf + fragment.size(), eh = ef + suffix;
        // The end of the HTML is the largest offset, so if it fits, the others do too.
        if (std::to_string(eh).size() > static_cast<size_t>(width))
            continue; // every offset one digit wider, the header's length again
        return Header(header, eh, sf, ef, width) + kHtmlPrefix + fragment + kHtmlSuffix;
    }
}

// Cuts the extension only if the dot lies in the last path part and is not its first character.
// "/opt/app.exe" has its slash at 4 and its dot at 8 and gives the stem "/opt/app"; "/opt/.app"
// and "/a.b/app" stay whole.
CString BatchLogPath(const CString& programPath)
{
    const int slash = programPath.ReverseFind(u'/');
    const int dot = programPath.ReverseFind(u'.');
    const CString stem = dot > slash + 1 ? programPath.Left(dot) : programPath;
    return stem + kLogFileSuffix;
}

// Keeps the closing slash, so "/out/a.png" gives "/out/" and a bare file name gives an empty text.
CString FolderPart(const CString& path)
{
    const int slash = path.ReverseFind(u'/');
    return slash < 0 ? CString() : path.Left(slash + 1);
}

// The folders must match exactly; an output in a subfolder does not count, and an empty list gives
// false.
bool SomeOutputInFolderOf(const CString& hostFirstPath, const std::vector<CString>& outputPaths)
{
    const CString folder = FolderPart(hostFirstPath);
    return std::any_of(outputPaths.begin(), outputPaths.end(),
                       [&](const CString& output) { return FolderPart(output).Compare(folder.GetString()) == 0; });
}
} // namespace batchwizard

using namespace batchwizard;

BEGIN_MESSAGE_MAP(CBatchProcessFinish, CPropertyPage)
ON_BN_CLICKED(kRevealButton, RevealOutput)
ON_BN_CLICKED(kCopyHtmlButton, CopyAsHtml)
ON_BN_CLICKED(kShowLogButton, ShowLog)
ON_BN_CLICKED(kSaveProfileButton, SaveAsProfile)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CBatchProcessFinish::CBatchProcessFinish(CBatchContext* context, CDirRefTable* entries, IBrowser* host)
    : CPropertyPage(kFinishTemplate, kWizardCaption, kFinishTitle), m_context(context), m_entries(entries), m_host(host)
{
}

CBatchProcessFinish::~CBatchProcessFinish() = default;

// The result points into the profile and lives no longer than it does. Callers ask again each time
// instead of keeping it.
CBatchOutputOption* CBatchProcessFinish::Output() const
{
    CBatchProfile* profile = CurrentProfile(m_context);
    return profile ? &profile->m_outputOption : nullptr;
}

BOOL CBatchProcessFinish::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_revealIcon = SetButtonIcon(m_hWnd, kRevealButton, kRevealIcon);
    m_profileIcon = SetButtonIcon(m_hWnd, kSaveProfileButton, kProfileIcon);
    ::SendMessageW(::GetDlgItem(m_hWnd, kShowInHost), BM_SETCHECK, m_showOutputFolder ? BST_CHECKED : BST_UNCHECKED, 0);
    FillCounts();
    return TRUE;
}

void CBatchProcessFinish::FillCounts()
{
    CBatchEngine* engine = m_context ? m_context->GetEngine() : nullptr;
    const CBatchOutputOption* output = Output();
    const FinishCounts counts =
        output ? CountOutcomes(*output, m_entries ? m_entries->GetCount() : 0) : FinishCounts{};
    auto show = [&](int id, int value) {
        CString text;
        text.Format(u"%d", value);
        ::SetWindowTextW(::GetDlgItem(m_hWnd, id), text.GetString());
    };
    // The engine's own file count wins; the number of entries stands in only without an engine.
    show(kFileCountText, engine ? engine->GetFileCount() : counts.files);
    show(kNotReachedText, counts.other);
    show(kFinishedText, counts.finished);
    show(kFailedText, counts.failed);
}

BOOL CBatchProcessFinish::OnSetActive()
{
    const BOOL base = CPropertyPage::OnSetActive();
    // The dialog is set up once, but the page can become active again, so the figures are taken
    // anew. The button message is posted, not sent, so that it arrives after the sheet has
    // finished switching pages.
    FillCounts();
    ::PostMessageW(GetSheetWindow(), PSM_SETWIZBUTTONS, 0, PSWIZB_FINISH);
    ::ShowWindow(::GetDlgItem(GetSheetWindow(), IDCANCEL), SW_HIDE);
    (void)base;
    return TRUE;
}

void CBatchProcessFinish::RevealOutput()
{
    const CBatchOutputOption* output = Output();
    const CString first = output ? output->GetRecordValue(output->GetRecordName(0)) : CString();
    win::RevealFileExternally(first.GetString());
}

void CBatchProcessFinish::CopyAsHtml()
{
    const CBatchOutputOption* output = Output();
    // The text is built before the clipboard is opened, which keeps other programs locked out for
    // less time.
    const std::string text = BuildSummaryHtml(output ? OutputPaths(*output, m_entries ? m_entries->GetCount() : 0)
                                                     : std::vector<CString>{});
    const UINT format = ::RegisterClipboardFormatW(kHtmlFormatName);
    if (!::OpenClipboard(m_hWnd))
        return;
    // Emptying also makes this window the clipboard's owner, which has to happen before data is
    // set.
    if (!::EmptyClipboard())
    {
        ::CloseClipboard();
        return;
    }
    // The clipboard takes only movable memory. The extra byte holds the closing zero.
    if (HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, text.size() + 1))
    {
        if (void* bytes = ::GlobalLock(block))
        {
            std::memcpy(bytes, text.c_str(), text.size() + 1);
            ::GlobalUnlock(block);
            // On success the system owns the block and it must not be freed here; only a refused
            // block is still ours.
            if (!::SetClipboardData(format, block))
                ::GlobalFree(block);
        }
        else
            ::GlobalFree(block);
    }
    ::CloseClipboard();
}

void CBatchProcessFinish::ShowLog()
{
    // The dialog reads the log in place through a pointer, which holds because DoModal returns
    // before the output can go away.
    CBatchProcessFinishLog log(this);
    if (const CBatchOutputOption* output = Output())
        log.SetLog(&output->GetLog());
    log.DoModal();
}

void CBatchProcessFinish::SaveAsProfile()
{
    CBatchProcessFinishPreset preset(m_context, nullptr);
    preset.SetNameAsker(m_askName);
    preset.DoModal();
}

// The steps do not depend on each other's success: whatever fails, the page returns TRUE and the
// wizard closes.
BOOL CBatchProcessFinish::OnWizardFinish()
{
    m_showOutputFolder =
        ::SendMessageW(::GetDlgItem(m_hWnd, kShowInHost), BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
    WCHAR module[kModulePathLimit + 1] = {};
    // A result equal to the limit means the path was cut. It is then not used, since a cut path
    // could name another file to delete.
    const DWORD n = ::GetModuleFileNameW(nullptr, module, kModulePathLimit);
    if (n > 0 && n < kModulePathLimit)
        ::DeleteFileW(BatchLogPath(CString(module)).GetString()); // a missing file is no error
    if (m_host)
        m_host->Rescan();

    const CBatchProfile* profile = CurrentProfile(m_context);
    const CString keyPath = WizardText(kTextLastUsedKey);
    HKEY key = nullptr;
    if (!keyPath.IsEmpty() && ::RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.GetString(), 0, nullptr, 0,
                                                KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr, &key, nullptr) == ERROR_SUCCESS)
    {
        CString name = profile ? profile->GetPath() : CString();
        if (name.IsEmpty() && profile)
            name = profile->GetName();
        // The folder goes first, so that a dot in a folder name is not taken for the extension.
        // "/p/Web.small.ext" becomes "Web.small".
        const int slash = name.ReverseFind(u'/');
        if (slash >= 0)
            name = name.Mid(slash + 1);
        const int dot = name.ReverseFind(u'.');
        if (dot >= 0)
            name = name.Left(dot);
        ::RegSetValueExW(key, kLastUsedValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(name.GetString()),
                         static_cast<DWORD>((name.GetLength() + 1) * sizeof(WCHAR)));
        ::RegCloseKey(key);
    }

    if (m_showOutputFolder && m_host)
    {
        const CBatchOutputOption* output = Output();
        CString folder = output ? output->GetRecordValue(output->GetRecordName(0)) : CString();
        const int slash = folder.ReverseFind(u'/');
        // Unlike FolderPart this drops the closing slash, except for the root: "/out/a.png" gives
        // "/out", "/a.png" gives "/", and a bare name gives nothing.
        folder = slash > 0 ? folder.Left(slash) : slash == 0 ? CString(u"/") : CString();
        CDirRefTable shown;
        // Without a database or a known folder the table stays empty, and the host is still called
        // with it.
        if (CDataManager* data = m_host->GetDatabase(); data && !folder.IsEmpty())
        {
            const DirEntryRefCountPtr entry = data->GetDirEntry(folder.GetString());
            if (!entry.IsNull())
                shown.Add(entry);
        }
        m_host->BrowseFolders(shown, 0, 0);
    }
    return TRUE;
}

// Returns 1 if an output lies in the same folder as the first entry of the host's list, which
// stands for the whole list. A missing host, list entry or output gives 0.
int CBatchProcessFinish::OutputInHostFolder()
{
    if (!m_host)
        return 0;
    CDirRefTable shown;
    m_host->GetEntries(kHostListEntries, &shown, 0);
    if (shown.GetCount() == 0)
        return 0;
    // A shortcut counts by where it lies itself, not by its target.
    const CWideString first = shown.GetAt(0)->GetPath(/*followShortcut=*/FALSE);
    const CBatchOutputOption* output = Output();
    if (!output)
        return 0;
    return SomeOutputInFolderOf(first.GetText() ? CString(first.GetText()) : CString(),
                                OutputPaths(*output, m_entries ? m_entries->GetCount() : 0))
               ? 1
               : 0;
}

void CBatchProcessFinish::OnHelp() { ::HtmlHelpW(m_hWnd, kHelpFile, HH_HELP_CONTEXT, kHelpTopic); }
