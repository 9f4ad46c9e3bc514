// The colour-profile conversion tool: its settings, the conversion of one
// picture, the embedded destination profile, and the wizard's pages.
#include "Products/Lumio/batch/tools/BatchIccProfile.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/imaging/EmbeddedMetadataWriter.h"
#include "Common/imaging/Image.h"
#include "Common/items/DirEntry.h"
#include "Common/metadata/ICCProfileCache.h"
#include "Common/plugins/MetadataList.h"
#include "Platform/icm/Icm.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace batchtools;

namespace icctool
{
// Ids of string resources, which ToolText turns into text, or which the sheet and the pages take
// as ids. The last three belong to the failure codes that ConvertPicture reports.
enum IccText : UINT
{
    kTextCaption = 4276,
    kTextProfileTitle = 4279,
    kTextProfileSubtitle = 4280,
    kTextProgressTitle = 4282,
    kTextProgressSubtitle = 4283,
    kTextFinishTitle = 4285,
    kTextFinishSubtitle = 4286,
    kTextStart = 4287,          // the Next button of the profile page, the Finish button while converting
    kTextExists = 4288,         // the output exists and was not written over
    kTextBesideSuffix = 4289,   // the text after "_" of a picture beside its source
    kTextCannotOpen = 4277,
    kTextUnsupportedFormat = 4298, // conversion code 1
    kTextNoResult = 4296,          // code 2
    kTextFailed = 4297,            // code 3
};
// The order is the meaning: the list's selection index is stored as m_intent and used as the
// selection again, so entry 0 must stay the text for intent 0, up to entry 3 for intent 3.
constexpr UINT kIntentTexts[] = {4292, 4293, 4294, 4295};
constexpr UINT kProfileTemplate = 4636, kOptionsTemplate = 4637, kFinishTemplate = 4638, kProgressTemplate = 4639;
// The page's message map repeats the options button's number 4665 as a literal, so the two have to
// change together.
constexpr int kDestinationList = 4658, kSourceList = 4660, kOwnProfileBox = 4662, kIntentList = 4667,
              kOptionsButton = 4665;
constexpr int kFileBar = 4330, kOverallBar = 4331, kPathText = 4301, kCounterText = 4666, kFinishEdit = 4310;
constexpr int kKeepCatalogBox = 4685, kKeepMetadataBox = 4686;
constexpr DWORD kProfileHelp = 5700, kProgressHelp = 3500, kOptionsHelp = 5750;
// A size in characters, the terminator included, for the colour folder's path and for the text
// read from a profile box; GetDlgItemTextW cuts a longer text.
constexpr int kMaxFolder = 260;
// The names a default profile begins with (letter case as written).
constexpr char16_t kDefaultPrefix[] = u"sRGB";

// LoadSettings and SaveSettings share these names. Renaming one leaves the value users already
// have stored unread, and the default takes its place.
constexpr LPCWSTR kReadProfileValue = u"BatchIccReadProfile", kIntentValue = u"BatchIccIntent",
                  kProfileToValue = u"BatchIccProfileTo", kProfileFromValue = u"BatchIccProfileFrom";
// Filled by position, so the order has to follow the fields of ToolOutputValues. The constructor
// hands it to m_output, which loads and saves its own settings beside the four values above.
const ToolOutputValues kOutputValues{u"BatchIccProfileFileOutput",       u"BatchIccProfileOverwrite",
                                     u"BatchIccProfileSaveLastModified", u"BatchIccProfileAutoClose",
                                     u"BatchIccSaveDBInfo",              u"BatchIccSaveMetadata",
                                     u"BatchIccProfileOutputFolder",     u"BatchIccEncoderParams"};

HWND Item(HWND dialog, int id) { return ::GetDlgItem(dialog, id); }
// The array that GetStringValue returns belongs to this function: it is copied and then freed with
// delete[]. A null result gives an empty string, which the callers take as "no profile stored".
std::u16string StoredString(const CSettingsKey& key, LPCWSTR name)
{
    std::u16string text;
    if (BYTE* stored = key.GetStringValue(name))
    {
        text = reinterpret_cast<const WCHAR*>(stored);
        delete[] stored;
    }
    return text;
}
// Keeps the dot and lowers ASCII letters alone: "Photo.ICC" gives ".icc", and a name without a dot
// gives an empty string.
std::u16string LowerExtension(const std::u16string& name)
{
    const size_t dot = name.rfind(u'.');
    std::u16string extension = dot == std::u16string::npos ? std::u16string() : name.substr(dot);
    for (char16_t& c : extension)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return extension;
}
} // namespace icctool

using namespace icctool;

// ---- the operation -----------------------------------------------------------------------------

CBatchIccProfile::CBatchIccProfile(IBrowser* host, CDirRefTable* changed, CDirRefTable* added, CDirRefTable* removed,
                                   LPCWSTR helpFile)
    : CBatchOperation(host, changed, added, removed, helpFile), m_output(this, kOutputValues)
{
    m_output.suffix = ToolText(kTextBesideSuffix);
    // Bitmaps are numbered apart from strings, so 4277 and 4276 do not clash with the text ids of
    // the same value. The operation owns both handles until its destructor.
    m_watermark = ::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(4277));
    m_header = ::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(4276));
}

CBatchIccProfile::~CBatchIccProfile()
{
    // Run's sheet borrows these handles and is a local there, so it is gone before they are
    // deleted. A bitmap that failed to load is null and is skipped.
    if (m_watermark)
        ::DeleteObject(m_watermark);
    if (m_header)
        ::DeleteObject(m_header);
}

// Has to come before the pages are shown: they read the profile and intent fields set here, and
// ConvertPicture needs the cache created at the end.
void CBatchIccProfile::LoadSettings(const std::u16string& settingsKey, const std::u16string& defaultOutputFolder,
                                    CDirRefTable* files)
{
    m_settingsKey = settingsKey;
    m_saveSettings = 1;
    SetFiles(files);
    CSettingsKey key(HKEY_CURRENT_USER, settingsKey.c_str());
    m_readProfile = key.GetDWORD(kReadProfileValue, 1) ? 1 : 0;
    // Keeps the intent a valid index into the four intent texts whatever the registry holds: a
    // stored 7 becomes 3, and 0xFFFFFFFF becomes -1 in the cast and then 0.
    m_intent = std::clamp(static_cast<int>(key.GetDWORD(kIntentValue, kIccPerceptual)), 0, 3);
    m_profileTo = StoredString(key, kProfileToValue);
    m_profileFrom = StoredString(key, kProfileFromValue);
    // A profile handed over beforehand wins over the stored one, so this must follow the read of
    // the registry.
    if (!m_handedProfile.empty())
        m_profileTo = m_handedProfile;
    m_output.Load(settingsKey, defaultOutputFolder);
    // Each load starts with a fresh cache. Without one, ConvertPicture gives back no picture and
    // EmbedProfile has nothing to forget.
    m_cache = std::make_unique<CICCProfileCache>();
}

// Writes the fields as the profile page left them in OnWizardNext, under the key that LoadSettings
// remembered.
void CBatchIccProfile::SaveSettings()
{
    CSettingsKey key(HKEY_CURRENT_USER, m_settingsKey.c_str());
    key.SetDWORD(kReadProfileValue, static_cast<DWORD>(m_readProfile));
    key.SetDWORD(kIntentValue, static_cast<DWORD>(m_intent));
    key.SetString(kProfileToValue, m_profileTo.c_str());
    key.SetString(kProfileFromValue, m_profileFrom.c_str());
    m_output.Save(m_settingsKey);
}

// Shows the wizard modally; the conversion itself runs inside DoModal, started by the progress
// page. The caller gets the sheet's result.
INT_PTR CBatchIccProfile::Run(const std::u16string& settingsKey, const std::u16string& defaultOutputFolder,
                              CDirRefTable* files)
{
    LoadSettings(settingsKey, defaultOutputFolder, files);
    // A pair of zeros ends a help map, so this one has no entries.
    static const DWORD kNoHelpMap[] = {0, 0};
    CPropertySheetWithHelp sheet(kTextCaption, nullptr, 0, m_watermark, m_header);
    sheet.m_psh.dwFlags |= PSH_WIZARD97 | PSH_HASHELP;
    sheet.m_helpMap = kNoHelpMap;
    CBatchIccProfileDialog profiles(this);
    CBatchIccProfileProgressDialog progress(this);
    CBatchFinishPage finish(this, kFinishTemplate, kTextFinishTitle, kTextFinishSubtitle, kFinishEdit, kProgressHelp);
    // The order of the pages is the order of the wizard: Next on the profile page leads to the
    // progress page, and that page presses Next to reach the finish page when there are error
    // lines.
    for (CPropertyPage* page : std::initializer_list<CPropertyPage*>{&profiles, &progress, &finish})
        sheet.AddPage(page);
    // The current folder is process-wide, so it is changed just for the time of the sheet and put
    // back by RestoreFolder below.
    EnterFilesFolder();
    const INT_PTR result = sheet.DoModal();
    // A cancelled wizard keeps the stored settings as they were, even if the profile page had
    // already changed the fields.
    if (result == ID_WIZFINISH && m_saveSettings)
        SaveSettings();
    RestoreFolder();
    return result;
}

// Called by m_output through the step's picture callback. A null result means there is no
// converted picture; without a cache or a source picture it is returned with no error line.
CDIBPtr CBatchIccProfile::ConvertPicture(Image& image, const CDIBPtr& picture, const std::u16string& source)
{
    if (!m_cache || picture.IsNull())
        return {};
    // The chosen source profile is the fallback. With m_readProfile set, the picture's own profile
    // replaces it, provided the cache returns a non-empty path.
    std::u16string from = m_profileFrom;
    if (m_readProfile)
        if (std::unique_ptr<WCHAR[]> own = m_cache->GetProfileFile(&image); own && own[0])
            from = own.get();
    m_cache->SetSettings(from.c_str(), m_profileTo.c_str(), m_intent, /*enabled=*/TRUE, m_readProfile);
    CDIBPtr converted;
    const TransformDIBResult code = m_cache->TransformDIB(picture, from.c_str(), m_profileTo.c_str(), converted);
    // Picks the text for the three failure codes. 0 stands for every other result and adds no line
    // to the list that the finish page shows.
    const UINT line = code == TDR_UNSUPPORTED_FORMAT ? kTextUnsupportedFormat
                      : code == TDR_NO_MEMORY        ? kTextNoResult
                      : code == TDR_FAILED           ? kTextFailed
                                                     : 0;
    if (line)
    {
        AddError(line, source);
        m_output.NoteStepLine();
    }
    return converted;
}

// Called by m_output through the step's afterWrite callback, with the path of the output. It
// stores the destination profile in that file, so the colours are read as they were converted.
void CBatchIccProfile::EmbedProfile(const std::u16string& written)
{
    // Done before the early returns, so what the cache holds for this path is dropped even when no
    // profile gets embedded.
    if (m_cache)
        m_cache->ForgetProfile(written.c_str(), /*deleteFile=*/TRUE);
    if (m_profileTo.empty())
        return;
    // Reads the whole profile into memory. A file that cannot be opened gives no bytes, and the
    // output then stays without an embedded profile.
    std::ifstream in(std::filesystem::path(std::u16string(m_profileTo)), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty())
        return;
    // The reference from new is given back by Release at the end. The lambda below uses the item,
    // so the Release has to stay after the rewrite.
    auto* item = new CBlobMetadataItem(MDKIND_ICC, bytes.data(), static_cast<uint32_t>(bytes.size()));
    // Only where the output's encoder keeps profiles (asked once the file may be written).
    RewriteWrittenFile(written, m_output.keepLastModified != 0, [&] {
        if (!CanWriteMetadataKind(written.c_str(), MDKIND_ICC))
            return static_cast<int>(kMetadataKindRefused);
        return WriteMetadataItemToFile(written.c_str(), 0, item, nullptr, nullptr);
    });
    item->vtbl->Release(item);
}

// Fills in what is special to this tool and leaves reading, naming and writing to m_output. The
// lambdas refer to locals of this call, so the step must not be kept beyond it.
int CBatchIccProfile::ProcessFile(int index, CBatchProgressPage* page)
{
    const std::u16string source = EntryPathOf(GetFile(index));
    ToolFileStep step;
    step.existsText = kTextExists;
    step.openFailureText = kTextCannotOpen;
    step.picture = [&](Image& image, int, const CDIBPtr& picture) { return ConvertPicture(image, picture, source); };
    step.afterWrite = [&](const std::u16string& written) { EmbedProfile(written); };
    return m_output.ProcessFile(index, page, step);
}

// ---- the profile page --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBatchIccProfileDialog, CPropertyPage)
ON_BN_CLICKED(4665, OnOptions)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CBatchIccProfileDialog::CBatchIccProfileDialog(CBatchIccProfile* operation)
    : CPropertyPage(kProfileTemplate, kTextProfileTitle, kTextProfileTitle, kTextProfileSubtitle),
      m_operation(operation)
{
    m_psp.dwFlags |= PSP_HASHELP;
}

// Returns full paths, or an empty list if the colour folder is unknown or cannot be searched. The
// .icc files come before the .icm files: "a.icm" and "b.icc" are listed as b.icc, a.icm.
std::vector<std::u16string> CBatchIccProfileDialog::FindProfiles()
{
    WCHAR folder[kMaxFolder] = {};
    // GetColorDirectoryW counts in bytes, not characters: 520 for 260 characters of two bytes.
    DWORD size = sizeof folder;
    if (!::GetColorDirectoryW(nullptr, folder, &size))
        return {};
    std::vector<std::u16string> icc, icm;
    WIN32_FIND_DATAW found{};
    const std::u16string base = std::u16string(folder) + u"/";
    HANDLE search = ::FindFirstFileW((base + u"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return {};
    do
    {
        // A folder may be named like a profile, such as "old.icc", and must not be offered as one.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        const std::u16string name = found.cFileName, extension = LowerExtension(name);
        if (extension == u".icc")
            icc.push_back(base + name);
        else if (extension == u".icm")
            icm.push_back(base + name);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    // In a steady order within each kind.
    std::sort(icc.begin(), icc.end());
    std::sort(icm.begin(), icm.end());
    // Two searches depend on this order: OnInitDialog takes the last name with the default prefix,
    // and ChosenPath takes the first path with a matching name.
    icc.insert(icc.end(), icm.begin(), icm.end());
    return icc;
}

// Fills both profile lists, then selects in two passes, the default first and the stored choice
// over it. The order matters, as the later CB_SETCURSEL wins.
BOOL CBatchIccProfileDialog::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // The buttons belong to the sheet, not to this page. Back goes because this is the first page,
    // and Next gets the start text because it begins the conversion.
    HWND sheet = GetSheetWindow();
    ::DestroyWindow(Item(sheet, ID_WIZBACK));
    FitButtonToText(Item(sheet, ID_WIZNEXT), ToolText(kTextStart));
    ::SetWindowTextW(Item(sheet, ID_WIZNEXT), ToolText(kTextStart).c_str());
    // Kept as full paths, since the lists show bare file names and ChosenPath has to find the way
    // back.
    m_profiles = FindProfiles();
    HWND lists[] = {Item(m_hWnd, kDestinationList), Item(m_hWnd, kSourceList)};
    for (HWND list : lists)
    {
        ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
        for (const std::u16string& path : m_profiles)
            ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(FileNameOfPath(path).c_str()));
    }
    if (m_profiles.empty())
        return TRUE; // nothing to choose, not even an intent
    // The default: the last profile whose name begins with "sRGB".
    std::u16string preferred;
    // The loop runs on after a hit, so with "sRGB A.icc" and "sRGB B.icm" the second is kept. The
    // comparison minds letter case.
    for (const std::u16string& path : m_profiles)
        if (FileNameOfPath(path).starts_with(kDefaultPrefix))
            preferred = FileNameOfPath(path);
    // Without such a name the lists keep no selection here, and a stored profile below may still
    // set one.
    if (!preferred.empty())
        for (HWND list : lists)
        {
            const LRESULT at = ::SendMessageW(list, CB_FINDSTRING, static_cast<WPARAM>(-1),
                                              reinterpret_cast<LPARAM>(preferred.c_str()));
            ::SendMessageW(list, CB_SETCURSEL, at == CB_ERR ? 0 : static_cast<WPARAM>(at), 0);
        }
    // Stored profiles by their exact names; one not listed leaves no choice.
    const std::u16string* stored[] = {&m_operation->m_profileTo, &m_operation->m_profileFrom};
    // The two arrays run in parallel: index 0 is the destination, index 1 the source.
    for (int i = 0; i < 2; ++i)
        if (!stored[i]->empty())
        {
            // A failed search gives CB_ERR, which is -1, and selecting -1 clears the box. The
            // default chosen above therefore does not quietly replace a stored profile that has
            // gone.
            const std::u16string name = FileNameOfPath(*stored[i]);
            const LRESULT at = ::SendMessageW(lists[i], CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                              reinterpret_cast<LPARAM>(name.c_str()));
            ::SendMessageW(lists[i], CB_SETCURSEL, static_cast<WPARAM>(at), 0);
        }
    HWND intents = Item(m_hWnd, kIntentList);
    ::SendMessageW(intents, CB_RESETCONTENT, 0, 0);
    for (UINT text : kIntentTexts)
        ::SendMessageW(intents, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ToolText(text).c_str()));
    ::SendMessageW(intents, CB_SETCURSEL, static_cast<WPARAM>(m_operation->m_intent), 0);
    ::CheckDlgButton(m_hWnd, kOwnProfileBox, m_operation->m_readProfile ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

BOOL CBatchIccProfileDialog::OnSetActive()
{
    ::SendMessageW(GetSheetWindow(), PSM_SETWIZBUTTONS, 0, PSWIZB_NEXT);
    return CPropertyPage::OnSetActive();
}

// Turns a box's text into the path of an existing file, or into an empty string, which
// OnWizardNext treats as a refusal.
std::u16string CBatchIccProfileDialog::ChosenPath(int list) const
{
    // The box's text: the chosen entry's, or one typed.
    WCHAR text[kMaxFolder] = {};
    ::GetDlgItemTextW(m_hWnd, list, text, kMaxFolder);
    const std::u16string name = text;
    if (name.empty())
        return {};
    // A text that matches no listed name is taken as a path itself, so a profile outside the
    // colour folder can be typed.
    std::u16string path = name;
    for (const std::u16string& profile : m_profiles)
        if (FileNameOfPath(profile) == name)
        {
            path = profile;
            break;
        }
    // Also catches a listed profile that was deleted after the page was filled.
    if (::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return {};
    return path;
}

// Returning -1 keeps the wizard on this page. Both paths are checked before any field is written,
// so a refused Next leaves the operation unchanged; 0 goes on to the progress page, which starts
// with these fields.
LRESULT CBatchIccProfileDialog::OnWizardNext()
{
    const std::u16string to = ChosenPath(kDestinationList);
    if (to.empty())
        return -1;
    const std::u16string from = ChosenPath(kSourceList);
    if (from.empty())
        return -1;
    m_operation->m_profileTo = to;
    m_operation->m_profileFrom = from;
    m_operation->m_readProfile = ::IsDlgButtonChecked(m_hWnd, kOwnProfileBox) == BST_CHECKED ? 1 : 0;
    const LRESULT intent = ::SendDlgItemMessageW(m_hWnd, kIntentList, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives CB_ERR, a negative number, when nothing is selected.
    m_operation->m_intent = intent < 0 ? kIccPerceptual : static_cast<int>(intent);
    return 0;
}

void CBatchIccProfileDialog::OnOptions()
{
    // The dialog gets pointers to the operation's own output settings and save flag, not copies.
    const ToolOptionsControls controls{kOptionsTemplate, kKeepCatalogBox, kKeepMetadataBox, kOptionsHelp};
    CBatchToolOptionsDialog dialog(controls, m_operation, &m_operation->m_output, m_operation->m_settingsKey,
                                   &m_operation->m_saveSettings, this);
    dialog.DoModal();
}

void CBatchIccProfileDialog::OnHelp() { ShowToolHelp(*m_operation, m_hWnd, kProfileHelp); }

// ---- the progress page -------------------------------------------------------------------------

CBatchIccProfileProgressDialog::CBatchIccProfileProgressDialog(CBatchIccProfile* operation)
    : CBatchProgressPage(operation, kProgressTemplate, kTextProgressTitle, kTextProgressSubtitle, kFileBar,
                         kOverallBar, kPathText, kCounterText, kProgressHelp),
      m_tool(operation)
{
}

// Finish carries the start text while the pictures are converted. The base call then posts the
// disabled Finish state and the message that starts the run.
BOOL CBatchIccProfileProgressDialog::OnSetActive()
{
    ::SetWindowTextW(Item(GetSheetWindow(), ID_WIZFINISH), ToolText(kTextStart).c_str());
    return CBatchProgressPage::OnSetActive();
}

// Gives the file bar a range of 0 to 1 until ProgressCallback sets one from a real total.
// Returning true lets OnStart enter its loop.
bool CBatchIccProfileProgressDialog::BeforeRun()
{
    ::SendMessageW(m_fileBar.GetSafeHwnd(), PBM_SETRANGE32, 0, 1);
    return true;
}
