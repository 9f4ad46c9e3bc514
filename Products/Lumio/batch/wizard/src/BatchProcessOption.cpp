// The batch wizard's output page and numbering dialog (BatchProcessOption.h).
#include "Products/Lumio/batch/wizard/BatchProcessOption.h"

#include "Products/Lumio/batch/wizard/BatchWizardTexts.h"

#include "Common/foundation/MessageBoxes.h"
#include "Common/foundation/WindowRoutines.h"
#include "Common/foundation/WindowState.h"
#include "Common/imaging/ImageFileWriter.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/MetadataUtility.h"
#include "Common/items/SpecialFolders.h"
#include "Common/plugins/EncoderPlugIn.h"
#include "Common/plugins/MetadataList.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Files.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/batch/wizard/BatchContext.h"
#include "Products/Lumio/batch/engine/BatchPlusFileRename.h"
#include "Products/Lumio/batch/profiles/BatchProfile.h"
#include "Products/Lumio/batch/tools/BatchRename.h"
#include "Products/Lumio/properties/MultiplePropertyPickerDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace batchwizard
{
namespace
{
constexpr const WCHAR* kProductKey = u"Software\\Vor Systems\\Lumio\\120";
// Characters refused in a folder path. Slashes, backslashes and colons are left out because a path
// may hold them; kNotInAName, for a single folder name, refuses these too.
constexpr const WCHAR* kWildcards = u"*?\"<>|";
constexpr const WCHAR* kNotInAName = u"\\/:*?\"<>|";
constexpr int kMaxPath = 260;
// The two Exif bits move together: StoreMetadataBits sets or clears both, while the page reads
// kBitExif alone to decide on the tick.
constexpr int kBitIptc = 1, kBitExif = 2, kBitExifToo = 4, kBitOther = 8;

// The pixel-format list's passes: grey, palette and colour codes with their texts.
struct PixelFormatText
{
    int code;
    UINT text;
};
// Which table holds a code decides the group it is listed in. Within a group the encoder's order
// counts, not the order of the rows here.
constexpr PixelFormatText kGreyFormats[] = {{65, 10980}, {68, 10982}, {72, 10984}, {80, 10990}};
constexpr PixelFormatText kPaletteFormats[] = {{129, 10981}, {132, 10983}, {136, 10985}};
constexpr PixelFormatText kColourFormats[] = {{37, 10986}, {40, 10987}, {296, 10988}, {48, 10989}};


// A result of 0 means that the code is not in this table. PixelFormatItems uses it as a condition,
// so no row may have 0 as its text.
template <size_t N> UINT TextOfCode(const PixelFormatText (&pass)[N], int code)
{
    for (const PixelFormatText& f : pass)
        if (f.code == code)
            return f.text;
    return 0;
}

// Whether a file can be made in the folder: a temporary one made and deleted.
bool FolderTakesFiles(const CString& folder)
{
    WCHAR temporary[4096] = {};
    // With 0 as the unique number, GetTempFileNameW creates the file itself. Its success is the
    // proof that the folder takes files, and the file then has to be deleted.
    if (!::GetTempFileNameW(folder.GetString(), u"vor", 0, temporary))
        return false;
    ::DeleteFileW(temporary);
    return true;
}
} // namespace

// Works on plain values, without reading controls. The first broken rule decides the verdict: a
// text, whether to show the warning icon, and the control to focus, with 0 for none. A default
// verdict has message 0, which ValidateOutput takes as success. The text checks for an empty
// folder and bad characters come before the one that touches the disk.
OutputVerdict ValidateOutputValues(const OutputValues& values)
{
    if (values.destinationChoice == 1)
    {
        if (values.folder.IsEmpty())
            return {kTextFolderEmpty, true, kFolderCombo};
        if (values.folder.FindOneOf(kWildcards) >= 0)
            return {kTextBadCharacters, true, kFolderCombo};
        if (!FolderTakesFiles(values.folder))
            return {kTextFolderRefuses, false, 0};
        // The emptiness check above makes reading the first character possible. A folder such as
        // "out" is refused here even if a file could be made in it.
        if (values.folder[0] != u'/')
            return {kTextNoRoot, true, kFolderCombo};
    }
    // The name is checked whenever the box is ticked, also with a chosen folder as the
    // destination. An empty name passes.
    if (values.subFolderTicked && values.subFolder.FindOneOf(kNotInAName) >= 0)
        return {kTextBadCharacters, true, 0};
    if (values.namingChoice == 1 && values.templateText.IsEmpty())
        return {kTextTemplateEmpty, true, kTemplateCombo};
    return {};
}

// The first item keeps the pixel format and carries -1. The rest are grouped grey, palette,
// colour: codes 40, 65, 129 come out as -1, 65, 129, 40. A code found in none of the tables is
// dropped.
std::vector<ListItem> PixelFormatItems(const int* codes, int count)
{
    std::vector<ListItem> items{{WizardText(kTextKeepPixelFormat), -1}};
    // A null array or a negative count leaves just the first item, and a count that is too large
    // is cut to kMaxPixelFormats.
    const int n = codes ? std::clamp(count, 0, kMaxPixelFormats) : 0;
    auto pass = [&](const auto& table) {
        for (int i = 0; i < n; ++i)
            if (const UINT text = TextOfCode(table, codes[i]))
                items.push_back({WizardText(text), codes[i]});
    };
    pass(kGreyFormats);
    pass(kPaletteFormats);
    pass(kColourFormats);
    return items;
}

// Gives one mark more than the number has digits. For 42, y is about 2.62; the loop goes on while
// marks is 1 and 2 and stops at 3. For 100, y is 3 and the result is 4. Zero and negative numbers,
// which have no logarithm, give no marks.
int NumberMarkCount(int n)
{
    if (n <= 0)
        return 0;
    const double y = std::log10(static_cast<double>(n)) + 1;
    int marks = 0;
    do
        ++marks;
    while (marks <= y);
    return marks;
}

// A disabled box leaves its bits as they were, so a format that doesn't offer some metadata does
// not erase the stored choice. With bits 9 and only the Exif box enabled and ticked, the result is
// 9 | 6 = 15; unticked, it stays 9.
int StoreMetadataBits(int bits, const bool (&enabled)[3], const bool (&checked)[3])
{
    const int boxBits[3] = {kBitIptc, kBitExif | kBitExifToo, kBitOther};
    for (int box = 0; box < 3; ++box)
        if (enabled[box])
            bits = checked[box] ? (bits | boxBits[box]) : (bits & ~boxBits[box]);
    return bits;
}

// Decides by the text in the format list, not by the format's code. A match anywhere counts,
// whatever the case, so "TIFF" is found through "tif".
bool FormatTextOffersMetadata(const CString& text)
{
    CString lower = text;
    lower.MakeLower();
    return lower.Find(u"jpeg") >= 0 || lower.Find(u"tif") >= 0;
}
} // namespace batchwizard

using namespace batchwizard;

// ---- the page -------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBatchProcessOption, CPropertyPage)
ON_BN_CLICKED(kBesideSources, OnDestinationClicked)
ON_BN_CLICKED(kChosenFolder, OnDestinationClicked)
ON_BN_CLICKED(kSubFolderBox, OnSubFolderClicked)
ON_BN_CLICKED(kKeepNames, OnNamingClicked)
ON_BN_CLICKED(kByTemplate, OnNamingClicked)
ON_BN_CLICKED(kTemplateMenuButton, ShowTemplateMenu)
ON_BN_CLICKED(kEncoderParams, EditEncoderParams)
ON_BN_CLICKED(kBrowseFolder, BrowseOutputFolder)
ON_COMMAND(kInsertProperties, InsertProperties)
ON_COMMAND(kInsertOriginalName, InsertOriginalName)
ON_COMMAND(kEditNumbering, EditNumbering)
ON_COMMAND(kInsertNumberMarks, InsertNumberMarks)
ON_CONTROL(CBN_SELCHANGE, kFormatCombo, OnFormatChanged)
ON_CONTROL(CBN_SELCHANGE, kTemplateCombo, OnTemplateChanged)
ON_CONTROL(CBN_EDITCHANGE, kTemplateCombo, OnTemplateChanged)
ON_CONTROL(CBN_KILLFOCUS, kTemplateCombo, OnTemplateKillFocus)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CBatchProcessOption::CBatchProcessOption(CBatchContext* context, CDirRefTable* entries, IBrowser* host)
    : CPropertyPage(kOutputTemplate, kWizardCaption, kOutputTitle, kOutputSubtitle), m_context(context),
      m_entries(entries), m_host(host), m_productKey(kProductKey)
{
}

CBatchProcessOption::CBatchProcessOption()
    : CPropertyPage(kOutputTemplate, kWizardCaption, kOutputTitle, kOutputSubtitle)
{
}

CBatchProcessOption::~CBatchProcessOption() = default;

// Looks up the current profile on each call, so the result follows a change of profile. It is null
// while there is none, and callers have to test for that.
CBatchOutputOption* CBatchProcessOption::Output() const
{
    CBatchProfile* profile = CurrentProfile(m_context);
    return profile ? &profile->m_outputOption : nullptr;
}

bool CBatchProcessOption::Checked(int id) const
{
    return ::SendMessageW(::GetDlgItem(m_hWnd, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}
void CBatchProcessOption::Check(int id, bool on)
{
    ::SendMessageW(::GetDlgItem(m_hWnd, id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}
void CBatchProcessOption::Enable(int id, bool on) { ::EnableWindow(::GetDlgItem(m_hWnd, id), on ? TRUE : FALSE); }
// Text longer than 4095 characters is cut.
CString CBatchProcessOption::ControlText(int id) const
{
    WCHAR buffer[4096] = {};
    ::GetWindowTextW(::GetDlgItem(m_hWnd, id), buffer, 4096);
    return CString(buffer);
}

BOOL CBatchProcessOption::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_menuIcon = SetButtonIcon(m_hWnd, kTemplateMenuButton, kTemplateMenuIcon);
    return TRUE;
}

// Replaces the page's block with the one stored in the registry for m_formatId, so that field has
// to be set first. The block can still be null afterwards; EditEncoderParams checks for this.
void CBatchProcessOption::LoadEncoderBlock()
{
    m_encoderParams.reset(LoadEncoderParams(m_productKey.GetString(), kEncoderBlockStem, m_formatId, HKEY_CURRENT_USER));
}

// Rebuilds the page from the current profile each time it is shown, not just the first time,
// because the user can leave it and come back. Lists are filled before the profile's values are
// put on top of them, and the controls' enabled states follow from the ticks.
BOOL CBatchProcessOption::OnSetActive()
{
    // The page can be activated again, so the lists are emptied first; otherwise the history would
    // be added to what is already there.
    for (int combo : {kTemplateCombo, kFolderCombo, kSubFolderCombo})
        ::SendMessageW(::GetDlgItem(m_hWnd, combo), CB_RESETCONTENT, 0, 0);
    FillComboFromRegistryList(::GetDlgItem(m_hWnd, kTemplateCombo), m_productKey.GetString(), kTemplateHistory);
    FillComboFromRegistryList(::GetDlgItem(m_hWnd, kFolderCombo), m_productKey.GetString(), kFolderHistory);
    FillComboFromRegistryList(::GetDlgItem(m_hWnd, kSubFolderCombo), m_productKey.GetString(), kSubFolderHistory);
    ::PostMessageW(GetSheetWindow(), PSM_SETWIZBUTTONS, 0, PSWIZB_BACK | PSWIZB_NEXT);

    // The engine's files are replaced as a whole, so coming back to the page does not add them
    // twice. Without an entry table the engine ends up with no files.
    if (CBatchEngine* engine = m_context ? m_context->GetEngine() : nullptr)
    {
        engine->RemoveAllFiles();
        for (int i = 0; m_entries && i < m_entries->GetCount(); ++i)
            engine->AddFile(m_entries->GetAt(i));
    }
    // Without a current profile, only the history lists, the wizard buttons and the engine's files
    // are brought up to date.
    CBatchOutputOption* output = Output();
    if (!output)
        return CPropertyPage::OnSetActive();
    // The proposed pictures folder is written to the options at once, so that PutFirstInList and
    // BrowseOutputFolder find it there.
    if (output->GetSpecificFolder().IsEmpty())
    {
        CWideString name, path;
        GetPicturesFolderInfo(name, path);
        if (path.GetText() && *path.GetText())
            output->SetSpecificFolder(CString(path.GetText()));
    }
    m_destinationChoice = m_namingChoice = 0;
    // Both values have to be in place before the lists are filled: FillFormatList selects by
    // m_formatId, and FillPixelFormatList by m_pixelFormat.
    m_formatId = output->m_nFormatCode;
    m_pixelFormat = output->m_nPixelFormat;
    // The page takes ownership of the block it gets here. The registry's block is used only when
    // the options have none.
    if (BYTE* block = output->GetEncoderSettings())
        m_encoderParams.reset(block);
    else
        LoadEncoderBlock();
    FillFormatList();
    // Selecting an item by message sends no CBN_SELCHANGE, so the handler is called by hand. The
    // selected format equals m_formatId at this point, so the block loaded above is kept.
    OnFormatChanged();

    const bool chosen = output->m_nDestinationOption != CBatchOutputOption::kNextToSource;
    // BM_SETCHECK neither clears the other radio button nor sends a click. Both buttons are
    // therefore set, and the update method is called directly.
    Check(kChosenFolder, chosen);
    Check(kBesideSources, !chosen);
    UpdateDestinationControls();
    Check(kSubFolderBox, output->m_bCreateSubFolder != 0);
    // Has to follow UpdateDestinationControls, because it asks whether the sub-folder box is
    // enabled.
    UpdateSubFolderControls();
    // The numbering is taken over before UpdateNamingControls, which already draws a preview with
    // it.
    m_numberKind = output->m_bNumbers;
    m_numberStart = output->m_nStartNumber;
    const bool byTemplate = output->m_nFileNameOption != CBatchOutputOption::kKeepName;
    Check(kByTemplate, byTemplate);
    Check(kKeepNames, !byTemplate);
    UpdateNamingControls();
    // These calls follow the filling from the registry, so the profile's own texts end up first
    // and selected, ahead of the history. An empty text leaves the list and its selection alone.
    PutFirstInList(kTemplateCombo, output->GetTemplate());
    PutFirstInList(kFolderCombo, output->GetSpecificFolder());
    PutFirstInList(kSubFolderCombo, output->GetSubFolderName());
    // The preview is drawn again because the template's first item may have changed since
    // UpdateNamingControls drew it.
    UpdateNamePreview(TemplateText());
    FillExistList(output->GetOutputExistOption());
    Check(kMetadataIptc, output->IsMetadataBit(kBitIptc));
    Check(kMetadataExif, output->IsMetadataBit(kBitExif));
    Check(kMetadataOther, output->IsMetadataBit(kBitOther));
    Check(kKeepModifiedDate, output->GetPreserveModifiedDate() != 0);
    Check(kCopyCatalogInfo, output->GetCopyDatabaseInfo() != 0);
    return CPropertyPage::OnSetActive();
}

void CBatchProcessOption::FillFormatList()
{
    HWND combo = ::GetDlgItem(m_hWnd, kFormatCombo);
    ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    const CBatchOutputOption* output = Output();
    if (!output)
        return;
    // The output options' own list: the usable encoders' formats, "DNG"
    // left out, one item per format, the first plug-in's text.
    const CBatchCodeList& formats = output->GetFormatList();
    // m_words and m_numbers run in parallel. The code is kept as item data, so later reads do not
    // depend on an item's position.
    for (int i = 0; i < formats.GetCount(); ++i)
    {
        const LRESULT item =
            ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(formats.m_words[i].GetString()));
        ::SendMessageW(combo, CB_SETITEMDATA, item, static_cast<LPARAM>(formats.m_numbers[i]));
        if (formats.m_numbers[i] == m_formatId)
        {
            ::SendMessageW(combo, CB_SETCURSEL, item, 0);
            FillPixelFormatList(m_formatId);
        }
    }
}

void CBatchProcessOption::FillPixelFormatList(DWORD formatId)
{
    HWND combo = ::GetDlgItem(m_hWnd, kPixelFormatCombo);
    ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    int index = 0;
    IE_PlugIn* encoder = GetPlugInManager().FindEncoderPlugIn(formatId, &index);
    int32_t codes[kMaxPixelFormats] = {};
    // The count goes in as the room in the array and comes back as the number of codes. A missing
    // encoder or a result other than 0 counts as no codes, which leaves only the "keep" item.
    int32_t count = kMaxPixelFormats;
    if (!encoder || encoder->GetValidPixelFormats(formatId, m_encoderParams.get(), &count, codes) != 0)
        count = 0;
    // Item 0 is the "keep" entry. If the new format does not offer m_pixelFormat, that entry is
    // selected, and StoreOutputOptions then saves -1.
    int selected = 0;
    for (const ListItem& item : PixelFormatItems(codes, count))
    {
        const LRESULT at = ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.text.GetString()));
        ::SendMessageW(combo, CB_SETITEMDATA, at, static_cast<LPARAM>(item.value));
        if (item.value == m_pixelFormat)
            selected = static_cast<int>(at);
    }
    ::SendMessageW(combo, CB_SETCURSEL, selected, 0);
}

void CBatchProcessOption::FillExistList(int selected)
{
    HWND combo = ::GetDlgItem(m_hWnd, kExistCombo);
    ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    // The texts have to be numbered in a row from kTextExistAsk, in the order of the option's
    // values. The value itself is kept as item data. If the selected value is out of range nothing
    // is selected, and StoreOutputOptions then leaves the option unchanged.
    for (int value = CBatchOutputOption::kExistAsk; value <= CBatchOutputOption::kExistThird; ++value)
    {
        const CString text = WizardText(kTextExistAsk + static_cast<UINT>(value - CBatchOutputOption::kExistAsk));
        const LRESULT at = ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
        ::SendMessageW(combo, CB_SETITEMDATA, at, value);
        if (value == selected)
            ::SendMessageW(combo, CB_SETCURSEL, at, 0);
    }
}

// Brings all that depends on the format into line: the encoder block, the metadata boxes, the
// pixel formats and the parameter button. Without a selected format only the button is changed, to
// disabled.
void CBatchProcessOption::OnFormatChanged()
{
    HWND combo = ::GetDlgItem(m_hWnd, kFormatCombo);
    const LRESULT selected = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (selected < 0)
    {
        Enable(kEncoderParams, false);
        return;
    }
    WCHAR buffer[256] = {};
    ::SendMessageW(combo, CB_GETLBTEXT, selected, reinterpret_cast<LPARAM>(buffer));
    const CString text(buffer);
    const auto id = static_cast<DWORD>(::SendMessageW(combo, CB_GETITEMDATA, selected, 0));
    const bool offers = FormatTextOffersMetadata(text);
    // A block belongs to one format, so changing the format drops it and the new format's block is
    // loaded below. If the format is the same, a block already edited on this page survives.
    if (id != m_formatId)
    {
        m_formatId = id;
        m_encoderParams.reset();
    }
    if (!m_encoderParams)
        LoadEncoderBlock();
    int index = 0;
    IE_PlugIn* encoder = GetPlugInManager().FindEncoderPlugIn(m_formatId, &index);
    const IEP_PlugInInfoHost* info = encoder ? encoder->Info() : nullptr;
    // FindEncoderPlugIn sets index to the format's place in the plug-in's list. It is checked
    // against the list's size before use, and bit 0 of that entry decides whether the parameter
    // button is enabled.
    const bool hasDialog = info && index >= 0 && index < static_cast<int>(info->formatList.size()) &&
                           (info->formatList[static_cast<size_t>(index)].value & 1);
    // A metadata box is enabled only if both the format's text and the plug-in allow it. Ticks are
    // left alone, and StoreMetadataBits ignores the disabled boxes. Without an encoder the boxes
    // keep their state and the pixel list is emptied.
    if (encoder)
    {
        Enable(kMetadataIptc, offers && encoder->SupportsMetadataKind(m_formatId, MDKIND_IPTC));
        Enable(kMetadataExif, offers && encoder->SupportsMetadataKind(m_formatId, MDKIND_AUDIO));
        Enable(kMetadataOther, offers && encoder->SupportsMetadataKind(m_formatId, MDKIND_ICC));
        FillPixelFormatList(m_formatId);
    }
    else
        ::SendMessageW(::GetDlgItem(m_hWnd, kPixelFormatCombo), CB_RESETCONTENT, 0, 0);
    Enable(kEncoderParams, encoder && hasDialog);
}

// The sub-folder controls belong to the destination beside the sources, the folder controls to the
// chosen folder. The sub-folder's tick is kept while its box is disabled.
void CBatchProcessOption::UpdateDestinationControls()
{
    m_destinationChoice = Checked(kChosenFolder) ? 1 : 0;
    Enable(kSubFolderCombo, m_destinationChoice == 0 && Checked(kSubFolderBox));
    Enable(kSubFolderBox, m_destinationChoice == 0);
    Enable(kFolderCombo, m_destinationChoice == 1);
    Enable(kBrowseFolder, m_destinationChoice == 1);
}

void CBatchProcessOption::UpdateSubFolderControls()
{
    HWND box = ::GetDlgItem(m_hWnd, kSubFolderBox);
    // The tick alone is not enough: with a chosen folder as the destination, the box can be ticked
    // and disabled, and its combo has to stay off.
    Enable(kSubFolderCombo, Checked(kSubFolderBox) && ::IsWindowEnabled(box));
    ::SendMessageW(::GetDlgItem(m_hWnd, kSubFolderCombo), CB_SETCURSEL, 0, 0);
}

// Switching to the template selects the first list item. That is why OnTemplateKillFocus moves
// typed text to the top, where this selection finds it again.
void CBatchProcessOption::UpdateNamingControls()
{
    m_namingChoice = Checked(kByTemplate) ? 1 : 0;
    const bool on = m_namingChoice == 1;
    Enable(kTemplateCombo, on);
    if (on)
        ::SendMessageW(::GetDlgItem(m_hWnd, kTemplateCombo), CB_SETCURSEL, 0, 0);
    UpdateNamePreview(TemplateText());
    Enable(kTemplateMenuButton, on);
    Enable(kTemplateLabel, on);
    Enable(kTemplateNote, on);
}

void CBatchProcessOption::OnDestinationClicked() { UpdateDestinationControls(); }
void CBatchProcessOption::OnSubFolderClicked() { UpdateSubFolderControls(); }
void CBatchProcessOption::OnNamingClicked() { UpdateNamingControls(); }

// The list item is preferred because, while CBN_SELCHANGE is handled, the edit field still shows
// the former text. Once the user types, there is no selection and the edit field is read.
CString CBatchProcessOption::TemplateText() const
{
    HWND combo = ::GetDlgItem(m_hWnd, kTemplateCombo);
    const LRESULT selected = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (selected >= 0)
    {
        WCHAR buffer[1024] = {};
        ::SendMessageW(combo, CB_GETLBTEXT, selected, reinterpret_cast<LPARAM>(buffer));
        return CString(buffer);
    }
    return ControlText(kTemplateCombo);
}

// Moves a text to the top of a combo, or adds it there, and selects it. With "Out" listed, "out"
// is added as a second item and "Out" stays.
void CBatchProcessOption::PutFirstInList(int id, const CString& text)
{
    if (text.IsEmpty())
        return;
    HWND combo = ::GetDlgItem(m_hWnd, id);
    const LRESULT found = ::SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(text.GetString()));
    // CB_FINDSTRINGEXACT ignores case: only an item of exactly that text goes.
    if (found >= 0)
    {
        WCHAR buffer[1024] = {};
        ::SendMessageW(combo, CB_GETLBTEXT, found, reinterpret_cast<LPARAM>(buffer));
        if (text.Compare(buffer) == 0)
            ::SendMessageW(combo, CB_DELETESTRING, found, 0);
    }
    ::SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
    ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
}

// Runs the real renaming on the first entry, so the example follows the same rules as the batch.
// Without entries the file name is empty and the template is still expanded.
void CBatchProcessOption::UpdateNamePreview(const CString& templateText)
{
    CString fileName;
    DirEntryRefCountPtr entry;
    if (m_entries && m_entries->GetCount() > 0)
    {
        entry = m_entries->GetAt(0);
        fileName = batchtools::FileNameOfPath(batchtools::EntryPathOf(entry)).c_str();
    }
    // The format's text up to its first blank serves as the extension: "TIFF Bitmap" with the
    // template "*_#" gives "*_#.TIFF".
    CString shortName = ControlText(kFormatCombo);
    const int blank = shortName.Find(u' ');
    if (blank >= 0)
        shortName = shortName.Left(blank);
    CString withExtension = templateText;
    withExtension.AppendFormat(u".%s", shortName.GetString());
    BatchPlusFileRename rename;
    if (m_host)
    {
        rename.SetDataManager(m_host->GetDatabase());
        rename.SetOptions(m_host->GetOptions());
    }
    CString name;
    rename.ExpandTemplate(fileName, withExtension, m_numberStart, m_numberKind, name, entry, /*metadata=*/1);
    ::SetWindowTextW(::GetDlgItem(m_hWnd, kExampleName), name.GetString());
}

void CBatchProcessOption::OnTemplateChanged() { UpdateNamePreview(TemplateText()); }

void CBatchProcessOption::OnTemplateKillFocus()
{
    HWND combo = ::GetDlgItem(m_hWnd, kTemplateCombo);
    const CString typed = ControlText(kTemplateCombo);
    // Typed text is not a list item yet. It is inserted on top and selected, so that TemplateText
    // reads it from the list and a later selection of item 0 does not replace it with an older
    // template.
    if (::SendMessageW(combo, CB_GETCURSEL, 0, 0) < 0 && !typed.IsEmpty())
    {
        ::SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(typed.GetString()));
        ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
    }
    UpdateNamePreview(TemplateText());
}

void CBatchProcessOption::ShowTemplateMenu()
{
    HMENU menu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kTemplateMenu));
    if (!menu)
        return;
    RECT button{};
    ::GetWindowRect(::GetDlgItem(m_hWnd, kTemplateMenuButton), &button);
    ::TrackPopupMenu(::GetSubMenu(menu, 0), TPM_RIGHTBUTTON, button.left, button.bottom, 0, m_hWnd, nullptr);
    ::DestroyMenu(menu);
}

// Appends placeholders for the picked properties to the template. The changed text replaces the
// selected item, while the other insert commands leave the former template in the list below the
// new one.
void CBatchProcessOption::InsertProperties()
{
    CDataManager* data = m_host ? m_host->GetDatabase() : nullptr;
    if (!data)
        return;
    CMultiplePropertyPickerDialog picker(data, this);
    if (picker.DoModal() != IDOK)
        return;
    CWideString placeholders;
    CMetadataUtility::FormatFieldList(placeholders, data->GetMetadataHandler(), picker.groups, picker.tags);
    HWND combo = ::GetDlgItem(m_hWnd, kTemplateCombo);
    // The template is read before its item is deleted. A null placeholder text adds nothing.
    const CString combined = TemplateText() + CString(placeholders.GetText() ? placeholders.GetText() : u"");
    const LRESULT selected = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (selected >= 0)
        ::SendMessageW(combo, CB_DELETESTRING, selected, 0);
    ::SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(combined.GetString()));
    ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
    UpdateNamePreview(combined);
}

void CBatchProcessOption::InsertOriginalName()
{
    // The star goes in front of the template: "_web" becomes "*_web".
    const CString text = u"*" + TemplateText();
    HWND combo = ::GetDlgItem(m_hWnd, kTemplateCombo);
    ::SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
    ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
    UpdateNamePreview(text);
}

// Start and kind are taken over only on OK; after a cancel both the fields and the preview stay as
// they are.
void CBatchProcessOption::EditNumbering()
{
    CBatchProcessSequenceNumberOptions numbering(this, m_numberStart, m_numberKind);
    if (numbering.DoModal() != IDOK)
        return;
    m_numberStart = numbering.GetStart();
    m_numberKind = numbering.GetKind();
    UpdateNamePreview(TemplateText());
}

void CBatchProcessOption::InsertNumberMarks()
{
    CString text = TemplateText();
    // The marks are sized for the whole run, not for the first number: 95 files from 10 on give
    // 105, and so four marks.
    const int n = (m_entries ? m_entries->GetCount() : 0) + m_numberStart;
    for (int marks = NumberMarkCount(n); marks > 0; --marks)
        text += u'#';
    HWND combo = ::GetDlgItem(m_hWnd, kTemplateCombo);
    ::SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
    ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
    UpdateNamePreview(text);
}

// The encoder's dialog works directly on the page's block. The changes stay with the page until
// StoreOutputOptions passes them to the profile.
void CBatchProcessOption::EditEncoderParams()
{
    HWND combo = ::GetDlgItem(m_hWnd, kFormatCombo);
    const LRESULT selected = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (selected < 0)
        return;
    const auto id = static_cast<DWORD>(::SendMessageW(combo, CB_GETITEMDATA, selected, 0));
    int index = 0;
    IE_PlugIn* encoder = GetPlugInManager().FindEncoderPlugIn(id, &index);
    if (!encoder)
        return;
    // The same rule as in OnFormatChanged: a block loaded for another format must not reach this
    // encoder's dialog.
    if (id != m_formatId)
    {
        m_formatId = id;
        m_encoderParams.reset();
    }
    if (!m_encoderParams)
        LoadEncoderBlock();
    if (!m_encoderParams)
        return;
    encoder->ShowEncodeParamsDialog(m_formatId, m_hWnd, m_encoderParams.get());
    DWORD flags = 0;
    // Bytes 4 to 7 of the block hold a flags word, copied out byte by byte so that alignment does
    // not matter. Bit 0 decides whether the block is also written to the registry, from where
    // LoadEncoderBlock fetches it.
    std::copy(m_encoderParams.get() + 4, m_encoderParams.get() + 8, reinterpret_cast<BYTE*>(&flags));
    if (flags & 1)
        SaveEncoderParams(m_productKey.GetString(), kEncoderBlockStem, m_formatId, m_encoderParams.get(),
                          HKEY_CURRENT_USER);
}

// Starts from the selected list item, or else from the profile's folder. If that path does not
// exist, the default folder is used instead.
void CBatchProcessOption::BrowseOutputFolder()
{
    HWND combo = ::GetDlgItem(m_hWnd, kFolderCombo);
    CString start;
    const LRESULT selected = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (selected >= 0)
    {
        WCHAR buffer[4096] = {};
        ::SendMessageW(combo, CB_GETLBTEXT, selected, reinterpret_cast<LPARAM>(buffer));
        start = buffer;
    }
    else if (const CBatchOutputOption* output = Output())
        start = output->GetSpecificFolder();
    if (::GetFileAttributesW(start.GetString()) == INVALID_FILE_ATTRIBUTES)
    {
        CWideString name, path;
        GetDefaultFolderInfo(name, path);
        start = path.GetText() ? CString(path.GetText()) : CString();
    }
    WCHAR path[kMaxPath + 1] = {};
    // At most 259 characters are copied, and the zeroed buffer supplies the terminator. The same
    // buffer also receives the folder picked in the dialog.
    std::copy_n(start.GetString(), std::min(start.GetLength(), kMaxPath - 1), path);
    const CString title = WizardText(kTextBrowseTitle);
    if (!BrowseForFolderPath(m_hWnd, path, title.GetString(), /*newFolderButton=*/true))
        return;
    // A folder already listed is only selected, whatever its case, so browsing does not add it a
    // second time.
    const LRESULT found = ::SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(path));
    if (found >= 0)
        ::SendMessageW(combo, CB_SETCURSEL, found, 0);
    else
    {
        ::SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(path));
        ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
    }
}

bool CBatchProcessOption::ValidateOutput()
{
    // The values come from the controls as they stand, including text typed but not yet in a list,
    // and not from the page's fields or the profile.
    OutputValues values;
    values.destinationChoice = Checked(kChosenFolder) ? 1 : 0;
    values.folder = ControlText(kFolderCombo);
    values.subFolderTicked = Checked(kSubFolderBox);
    values.subFolder = ControlText(kSubFolderCombo);
    values.namingChoice = Checked(kByTemplate) ? 1 : 0;
    values.templateText = ControlText(kTemplateCombo);
    const OutputVerdict verdict = ValidateOutputValues(values);
    if (verdict.message == 0)
        return true;
    const CString text = WizardText(verdict.message);
    const CString caption = WizardText(kTextBrowseTitle);
    ::MessageBoxW(m_hWnd, text.GetString(), caption.GetString(), MB_OK | (verdict.warning ? MB_ICONWARNING : 0));
    // A verdict without a control to focus leaves the focus where it was.
    if (verdict.focus)
        ::SetFocus(::GetDlgItem(m_hWnd, verdict.focus));
    return false;
}

// Copies the page into the current profile's options without checking anything. OnWizardNext
// validates first; OnWizardBack does not.
void CBatchProcessOption::StoreOutputOptions()
{
    CBatchOutputOption* output = Output();
    if (!output)
        return;
    if (Checked(kBesideSources))
        output->m_nDestinationOption = CBatchOutputOption::kNextToSource;
    else
    {
        // The folder is stored only for this destination. Beside the sources, the options keep the
        // folder they had.
        output->m_nDestinationOption = CBatchOutputOption::kChosenFolder;
        output->SetSpecificFolder(ControlText(kFolderCombo));
    }
    output->m_bCreateSubFolder = Checked(kSubFolderBox) ? 1 : 0;
    output->SetTemplate(ControlText(kTemplateCombo));
    output->m_nStartNumber = m_numberStart;
    m_namingChoice = Checked(kByTemplate) ? 1 : 0;
    output->m_nFileNameOption = m_namingChoice == 1 && !Checked(kKeepNames) ? CBatchOutputOption::kByTemplate
                                                                             : CBatchOutputOption::kKeepName;
    // The output options keep their name when the box is empty.
    output->SetSubFolderName(ControlText(kSubFolderCombo));
    HWND pixel = ::GetDlgItem(m_hWnd, kPixelFormatCombo);
    const LRESULT pixelItem = ::SendMessageW(pixel, CB_GETCURSEL, 0, 0);
    if (pixelItem >= 0)
        output->m_nPixelFormat = static_cast<int>(::SendMessageW(pixel, CB_GETITEMDATA, pixelItem, 0));
    // An empty combo leaves the stored format as it was. The whole list text is passed, not just
    // the part used as the extension in the preview.
    if (!ControlText(kFormatCombo).IsEmpty())
        output->SetFormatWord(ControlText(kFormatCombo));
    // The order has to match boxBits in StoreMetadataBits: IPTC, Exif, other.
    const int boxes[3] = {kMetadataIptc, kMetadataExif, kMetadataOther};
    bool enabled[3] = {}, checked[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        enabled[i] = ::IsWindowEnabled(::GetDlgItem(m_hWnd, boxes[i])) != FALSE;
        checked[i] = Checked(boxes[i]);
    }
    output->SetMetadata(StoreMetadataBits(output->GetMetadata(), enabled, checked));
    output->SetPreserveModifiedDate(Checked(kKeepModifiedDate) ? 1 : 0);
    output->SetCopyDatabaseInfo(Checked(kCopyCatalogInfo) ? 1 : 0);
    HWND exist = ::GetDlgItem(m_hWnd, kExistCombo);
    const LRESULT existItem = ::SendMessageW(exist, CB_GETCURSEL, 0, 0);
    if (existItem >= 0)
        output->SetOutputExistOption(static_cast<int>(::SendMessageW(exist, CB_GETITEMDATA, existItem, 0)));
    output->m_bNumbers = m_numberKind;
    // The block is passed with get(), so the page goes on owning it.
    output->SetEncoderSettings(m_encoderParams.get());
}

// Returning -1 keeps the wizard on this page. The options get a plain pointer to the page, and
// only after validation has passed, so the page has to live as long as that pointer is used.
LRESULT CBatchProcessOption::OnWizardNext()
{
    if (!ValidateOutput())
        return -1;
    if (CBatchOutputOption* output = Output())
        output->m_pOptionsPage = this;
    StoreOutputOptions();
    return CPropertyPage::OnWizardNext();
}

// Going back stores the values unchecked, so that half-finished entries show up again when the
// page is next activated.
LRESULT CBatchProcessOption::OnWizardBack()
{
    StoreOutputOptions();
    return CPropertyPage::OnWizardBack();
}

BOOL CBatchProcessOption::OnKillActive()
{
    // The pairs have to match those in OnSetActive, or a list would come back with another combo's
    // history.
    for (auto [combo, value] : {std::pair{kTemplateCombo, kTemplateHistory}, std::pair{kFolderCombo, kFolderHistory},
                                std::pair{kSubFolderCombo, kSubFolderHistory}})
        SaveComboToRegistryList(::GetDlgItem(m_hWnd, combo), /*addCurrent=*/TRUE, kHistoryEntries, /*maxBytes=*/0,
                                m_productKey.GetString(), value);
    return CPropertyPage::OnKillActive();
}

void CBatchProcessOption::OnHelp() { ::HtmlHelpW(m_hWnd, kHelpFile, HH_HELP_CONTEXT, kHelpTopic); }

// ---- the numbering dialog -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBatchProcessSequenceNumberOptions, CDialog)
ON_BN_CLICKED(kDigits, OnDigits)
ON_BN_CLICKED(kLetters, OnLetters)
ON_CONTROL(EN_CHANGE, kValueEdit, OnEditChanged)
ON_NOTIFY(UDN_DELTAPOS, kValueSpin, OnSpin)
END_MESSAGE_MAP()

CBatchProcessSequenceNumberOptions::CBatchProcessSequenceNumberOptions(CWnd* parent, int start, int kind)
    : CDialog(kNumberingTemplate, parent), m_value(start), m_kind(kind)
{
}

CString CBatchProcessSequenceNumberOptions::FormatValue(int value, int kind)
{
    if (kind == 0)
        return NumberToLetters(value, 1);
    CString text;
    text.Format(u"%d", value);
    return text;
}

// Letters go through LettersToNumber. For digits, atoi reads up to the first character that is not
// one, so an empty field gives 0.
int CBatchProcessSequenceNumberOptions::ReadValue(const CString& text, int kind)
{
    if (kind == 0)
        return static_cast<int>(LettersToNumber(text));
    return std::atoi(text.ToUtf8().c_str());
}

// ES_NUMBER would refuse letters, so it is taken off for kind 0, where OnEditChanged does the
// filtering. The style and the limit act on typing, not on text set by the program.
void CBatchProcessSequenceNumberOptions::SetEditMode(int kind)
{
    HWND edit = ::GetDlgItem(m_hWnd, kValueEdit);
    ::SendMessageW(edit, EM_LIMITTEXT, kind == 0 ? kLetterLimit : kDigitLimit, 0);
    const LONG_PTR style = ::GetWindowLongPtrW(edit, GWL_STYLE);
    ::SetWindowLongPtrW(edit, GWL_STYLE, kind == 0 ? (style & ~ES_NUMBER) : (style | ES_NUMBER));
}

BOOL CBatchProcessSequenceNumberOptions::OnInitDialog()
{
    CDialog::OnInitDialog();
    ::SendMessageW(::GetDlgItem(m_hWnd, kValueSpin), UDM_SETRANGE32, 0, kSpinMaximum);
    ::SendMessageW(::GetDlgItem(m_hWnd, m_kind == 0 ? kLetters : kDigits), BM_SETCHECK, BST_CHECKED, 0);
    SetEditMode(m_kind);
    WriteData();
    return TRUE;
}

// Reads the text according to m_kind, so it has to run before a change of kind; otherwise letters
// would be read as digits or the other way round.
void CBatchProcessSequenceNumberOptions::ReadData()
{
    WCHAR buffer[64] = {};
    ::GetWindowTextW(::GetDlgItem(m_hWnd, kValueEdit), buffer, 64);
    m_value = ReadValue(CString(buffer), m_kind);
}

// Setting the text sends EN_CHANGE before the call returns. The flag makes OnEditChanged ignore
// it, so only the user's changes are filtered and read back.
void CBatchProcessSequenceNumberOptions::WriteData()
{
    m_writing = true;
    ::SetWindowTextW(::GetDlgItem(m_hWnd, kValueEdit), FormatValue(m_value, m_kind).GetString());
    m_writing = false;
}

void CBatchProcessSequenceNumberOptions::OnDigits()
{
    ReadData();
    m_kind = 1;
    SetEditMode(m_kind);
    WriteData();
}

void CBatchProcessSequenceNumberOptions::OnLetters()
{
    // The text below is written from the value less one, so without this return a second click
    // would shift the letters again.
    if (m_kind == 0)
        return;
    ReadData();
    m_kind = 0;
    SetEditMode(m_kind);
    // The letters of the value less one ("A" for 0); the value is then the
    // one read back from them plus one.
    m_writing = true;
    ::SetWindowTextW(::GetDlgItem(m_hWnd, kValueEdit), NumberToLetters(std::max(m_value - 1, 0), 1).GetString());
    m_writing = false;
    ReadData();
    m_value += 1;
}

// Keeps the letter field to capitals and then updates m_value. "Ab" becomes "AB" with the
// selection as it was; "A1" loses the "1", and the caret goes from 2 to 1.
void CBatchProcessSequenceNumberOptions::OnEditChanged()
{
    if (m_writing)
        return;
    if (m_kind == 0)
    {
        HWND edit = ::GetDlgItem(m_hWnd, kValueEdit);
        WCHAR buffer[64] = {};
        ::GetWindowTextW(edit, buffer, 64);
        CString text(buffer);
        DWORD start = 0, end = 0;
        ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        for (int i = 0; i < text.GetLength(); ++i)
        {
            const WCHAR c = text[i];
            if (c >= u'a' && c <= u'z')
            {
                text.GetBuffer()[i] = static_cast<WCHAR>(c - u'a' + u'A');
                text.ReleaseBuffer(text.GetLength());
            }
            else if (!(c >= u'A' && c <= u'Z'))
            {
                // One character per change; the caret stays where it was.
                text.Delete(i);
                m_writing = true;
                ::SetWindowTextW(edit, text.GetString());
                m_writing = false;
                const DWORD caret = start > 0 ? start - 1 : 0;
                ::SendMessageW(edit, EM_SETSEL, caret, caret);
                break;
            }
        }
        // An equal length means that letters were only capitalised. After a deletion the text is
        // shorter and has already been written in the loop.
        if (text.Compare(buffer) != 0 && text.GetLength() == static_cast<int>(std::char_traits<char16_t>::length(buffer)))
        {
            m_writing = true;
            ::SetWindowTextW(edit, text.GetString());
            m_writing = false;
            ::SendMessageW(edit, EM_SETSEL, start, end);
        }
    }
    ReadData();
}

void CBatchProcessSequenceNumberOptions::OnSpin(NMHDR* header, LRESULT* result)
{
    const auto* change = reinterpret_cast<const NMUPDOWN*>(header);
    // The field is read first, so that the step starts from what the user typed: 12 with a change
    // of 1 gives 13. The result 0 lets the spin control take the step too.
    ReadData();
    m_value += change->iDelta;
    WriteData();
    *result = 0;
}

void CBatchProcessSequenceNumberOptions::OnOK()
{
    // The text has to be read while the dialog's window still exists; the page asks for start and
    // kind after DoModal has returned.
    ReadData();
    CDialog::OnOK();
}
