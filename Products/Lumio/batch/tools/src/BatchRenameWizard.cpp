// The rename tool's wizard: its pages and tabs, and the tool's Run.
#include "Products/Lumio/batch/tools/BatchRenameWizard.h"

#include "Common/foundation/WindowState.h"
#include "Common/items/DataManager.h"
#include "Common/items/DataManagerHost.h"
#include "Common/items/DirEntry.h"
#include "Common/items/MetadataUtility.h"
#include "Common/metadata/MetadataHandler.h"
#include "Platform/mfc/DataExchange.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/properties/MultiplePropertyPickerDialog.h"

#include <algorithm>

using namespace batchtools;

namespace renamewizard
{
// String resource ids, turned into text by ToolText or handed to the sheet and page constructors
// as numbers.
enum RenameWizardText : UINT
{
    kTextCaption = 4139,
    kTextMainTitle = 4143,
    kTextMainSubtitle = 4144,
    kTextProgressTitle = 4145,
    kTextProgressSubtitle = 4146,
    kTextFinishTitle = 4141,
    kTextFinishSubtitle = 4142,
    kTextTemplateTab = 4238,
    kTextSearchTab = 4203,
    kTextAdvancedTab = 4000,
    kTextOldName = 4106,
    kTextNewName = 4113,
    kTextNextLabel = 4274,
    kTextEmptyTemplate = 4074,
    kTextNotALetter = 4043,
    kTextFileCount = 4125,
    kTextSomeReadOnly = 4123,
    kTextReadOnlyCaption = 4136,
    kTextStopped = 4117,
    kTextRenameFailed = 4019,
    kTextCaseFirst = 4784, // the letter-case combo's entries, 4784 to 4790
};
// The entries are loaded as kTextCaseFirst + i, so seven of them run from 4784 to 4784 + 6 = 4790.
// An entry's index is also the value kept in m_fileNameCase, so the order of the texts must match
// the meaning of those values.
constexpr int kCaseOptions = 7;
constexpr UINT kMainTemplate = 4603, kTemplateTabTemplate = 4606, kSearchTabTemplate = 4605,
               kAdvancedTabTemplate = 4601, kProgressTemplate = 4604, kFinishTemplate = 4602;
// The message maps further down repeat these control ids as plain numbers, so an id changed here
// has to be changed there as well.
constexpr int kTab = 4342, kCaseCombo = 4285, kPreview = 4531;
constexpr int kUseTemplateBox = 4288, kDigitsRadio = 4551, kLettersRadio = 4550, kTemplateCombo = 4498,
              kInsertButton = 4549, kClearButton = 4289, kFixedRadio = 4702, kFromFileRadio = 4701,
              kFixedEdit = 4704, kFixedSpin = 4703, kFromFileEdit = 4528, kFromFileSpin = 4556;
constexpr int kUseSearchBox = 4482, kCaseSensitiveBox = 4340, kSearchEdit = 4346, kReplaceEdit = 4344;
constexpr int kCloseBox = 4282, kRememberBox = 4510, kResolveBox = 4503, kWarnExtensionBox = 4512;
constexpr int kCountText = 4341, kBar = 4331, kFinishEdit = 4310;
constexpr DWORD kRenameHelp = 3000;
constexpr UINT kFocusTemplate = WM_USER + 1; // 0x401, to the template tab
constexpr int kSpinMax = 999999999;
// Nine digits allow at most 999999999, which is kSpinMax and still fits an int, so IntegerOf can
// cast its unsigned result.
constexpr int kDigitChars = 9, kLetterChars = 5, kTemplateChars = 260;
constexpr int kColumnMargin = 25;
constexpr int kShortestFittedName = 36;

HWND Item(HWND dialog, int id) { return ::GetDlgItem(dialog, id); }
bool Checked(HWND dialog, int id) { return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
// Takes a DWORD because the settings are kept as DWORD flags; every nonzero value ticks the box.
void Check(HWND dialog, int id, DWORD on) { ::CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
void Enable(HWND dialog, std::initializer_list<int> ids, bool on)
{
    for (int id : ids)
        ::EnableWindow(Item(dialog, id), on ? TRUE : FALSE);
}
std::u16string TextOf(HWND window)
{
    const int length = ::GetWindowTextLengthW(window);
    // One element more than the length, because GetWindowTextW also writes the terminating null;
    // the resize below drops it again. An empty window gives an empty string.
    std::u16string text(static_cast<size_t>(std::max(length, 0)) + 1, u'\0');
    ::GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<size_t>(std::max(length, 0)));
    return text;
}
// The integer an edit shows (0 when it is empty or no number).
int IntegerOf(HWND dialog, int id)
{
    BOOL ok = FALSE;
    // The last argument asks for an unsigned reading, so a minus sign makes the conversion fail
    // and the result is 0, the same as for an empty field. Callers cannot tell that case from a
    // typed 0.
    const UINT value = ::GetDlgItemInt(dialog, id, &ok, FALSE);
    return ok ? static_cast<int>(value) : 0;
}
// Width in pixels of the text in the window's own font. A fresh device context holds the default
// font, so the font is selected for the measurement and the old one put back before the context is
// released.
int TextWidth(HWND window, const std::u16string& text)
{
    HDC dc = ::GetDC(window);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(window, WM_GETFONT, 0, 0)));
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(window, dc);
    return size.cx;
}
// A tab page placed in the tab control's display area, 3 pixels to the left.
void PlaceInTab(HWND page, HWND tab, HWND child)
{
    // The tab's rectangle comes in screen coordinates, is mapped to the page's client area, and is
    // then shrunk by TCM_ADJUSTRECT to the part below the tab labels. The mapping must come first
    // because SetWindowPos places a child relative to its parent.
    RECT area{};
    ::GetWindowRect(tab, &area);
    ::MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&area), 2);
    ::SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    // Only the left edge moves, so the child also becomes 3 pixels wider: a display area from 10
    // to 310 puts it at 7 with a width of 303.
    area.left -= 3;
    ::SetWindowPos(child, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
                   SWP_NOACTIVATE);
}
} // namespace renamewizard

using namespace renamewizard;

// ---- the tool's run ----------------------------------------------------------------------------

INT_PTR CBatchRename::Run(const std::u16string& settingsKey, const std::u16string&, CDirRefTable* files)
{
    // The operation fills a table of its own from the caller's, which may be null; the table then
    // stays empty and the wizard starts without files.
    m_ownFiles = std::make_unique<CDirRefTable>();
    if (files)
        for (int i = 0; i < files->GetCount(); ++i)
            m_ownFiles->Add(files->GetAt(i));
    // Must come before the template is derived below, so that the first file's template and number
    // replace the loaded ones. Without a usable first file the loaded values stay.
    LoadSettings(settingsKey, m_ownFiles.get());
    // The first file's name gives the template and the start value.
    if (GetFileCount() > 0 && !GetFile(0).IsNull())
    {
        CString derived;
        const int number = DeriveTemplateFromName(CString(FileNameOfPath(EntryPathOf(GetFile(0))).c_str()), derived);
        m_template = derived;
        // Both fields get the number: m_numberFromName fills the start-from-file field, while
        // m_startNumber is the start value currently in force and changes with the user's choice.
        m_startNumber = m_numberFromName = number;
    }
    HBITMAP watermark = ::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(4277));
    HBITMAP header = ::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(4276));
    static const DWORD kNoHelpMap[] = {0, 0};
    CPropertySheetWithHelp sheet(kTextCaption, nullptr, 0, watermark, header);
    sheet.m_psh.dwFlags |= PSH_WIZARD97 | PSH_HASHELP;
    sheet.m_helpMap = kNoHelpMap;
    // The pages live on this stack frame and keep a plain pointer to this operation, so they are
    // valid exactly as long as DoModal runs.
    CRenameMainDialog main(this);
    CRenameProgressDialog progress(this, m_data);
    CBatchFinishPage finish(this, kFinishTemplate, kTextFinishTitle, kTextFinishSubtitle, kFinishEdit, kRenameHelp);
    for (CPropertyPage* page : std::initializer_list<CPropertyPage*>{&main, &progress, &finish})
        sheet.AddPage(page);
    BuildGroups();
    const INT_PTR result = sheet.DoModal();
    // Settings are written only for this result and when the remember box was ticked. The progress
    // page ends the sheet with the same code for auto-close and for a No to the read-only
    // question, so those endings count as finished too.
    if (result == ID_WIZFINISH && m_saveSettings)
        SaveSettings();
    // The bitmaps are in use while the sheet is showing, so they are freed only after DoModal has
    // returned. Each may be null if its resource did not load.
    if (watermark)
        ::DeleteObject(watermark);
    if (header)
        ::DeleteObject(header);
    return result;
}

// ---- the main page -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRenameMainDialog, CPropertyPage)
ON_NOTIFY(TCN_SELCHANGE, 4342, OnTabChanged)
ON_CONTROL(CBN_SELCHANGE, 4285, OnCaseChanged)
ON_NOTIFY(NM_DBLCLK, 4531, OnDoubleClick)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CRenameMainDialog::CRenameMainDialog(CBatchRename* operation)
    : CPropertyPage(kMainTemplate, kTextCaption, kTextMainTitle, kTextMainSubtitle), m_operation(operation)
{
    m_psp.dwFlags |= PSP_HASHELP;
    // Only the tab objects are made here; their windows follow in OnInitDialog. Until then their
    // Exchange methods find no window and return without touching anything.
    m_templateTab = std::make_unique<CRenameTemplateTabDialog>(operation, this);
    m_searchTab = std::make_unique<CRenameSearchTabDialog>(operation, this);
    m_advancedTab = std::make_unique<CRenameAdvancedTabDialog>(operation, this);
}

CRenameMainDialog::~CRenameMainDialog() = default;

// Carries the letter case between the combo and the operation, in both directions. A combo with
// nothing selected gives -1, which is not stored, since as a DWORD it would become 4294967295.
void CRenameMainDialog::DoDataExchange(CDataExchange* pDX)
{
    if (!pDX->m_bSaveAndValidate)
        m_case = static_cast<int>(m_operation->m_fileNameCase);
    DDX_CBIndex(pDX, kCaseCombo, m_case);
    if (pDX->m_bSaveAndValidate && m_case >= 0)
        m_operation->m_fileNameCase = static_cast<DWORD>(m_case);
}

BOOL CRenameMainDialog::OnInitDialog()
{
    // The combo is filled before the base class call, because that call runs the data exchange
    // that selects the entry for m_case, and an entry has to exist to be selected.
    HWND combo = Item(m_hWnd, kCaseCombo);
    for (UINT i = 0; i < kCaseOptions; ++i)
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ToolText(kTextCaseFirst + i).c_str()));
    CPropertyPage::OnInitDialog();
    HWND tab = Item(m_hWnd, kTab);
    // This order fixes the tab indexes 0, 1 and 2 that OnTabChanged compares against.
    const UINT names[3] = {kTextTemplateTab, kTextSearchTab, kTextAdvancedTab};
    for (int i = 0; i < 3; ++i)
    {
        std::u16string text = ToolText(names[i]);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text.data();
        ::SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
    // The template tab's OnInitDialog already calls RefreshPreview on this page. The list has no
    // rows at that moment, so the new names are written by the second RefreshPreview, further
    // down, once the rows are in.
    m_templateTab->Create(kTemplateTabTemplate, this);
    m_searchTab->Create(kSearchTabTemplate, this);
    m_advancedTab->Create(kAdvancedTabTemplate, this);
    for (CDialog* child : {static_cast<CDialog*>(m_templateTab.get()), static_cast<CDialog*>(m_searchTab.get()),
                           static_cast<CDialog*>(m_advancedTab.get())})
        PlaceInTab(m_hWnd, tab, child->GetSafeHwnd());
    ::ShowWindow(m_templateTab->GetSafeHwnd(), SW_SHOW);
    ::ShowWindow(m_searchTab->GetSafeHwnd(), SW_HIDE);
    ::ShowWindow(m_advancedTab->GetSafeHwnd(), SW_HIDE);

    // The preview: old names, and the new ones asked for as they show.
    HWND list = Item(m_hWnd, kPreview);
    ::SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    RECT client{};
    ::GetClientRect(list, &client);
    const int half = (client.right - client.left) / 2;
    std::u16string oldHeader = ToolText(kTextOldName), newHeader = ToolText(kTextNewName);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = half;
    column.pszText = oldHeader.data();
    ::SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    column.pszText = newHeader.data();
    ::SendMessageW(list, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
    // Counted in characters, not pixels; it serves only to choose the width rule for the first
    // column below.
    size_t longest = 0;
    for (int i = 0; i < m_operation->GetFileCount(); ++i)
    {
        std::u16string name = FileNameOfPath(EntryPathOf(m_operation->GetFile(i)));
        longest = std::max(longest, name.size());
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        // Row i stands for file i. RefreshPreview, FitNewNameColumn and OnDoubleClick use the row
        // number directly as the file index, so the list must stay in this order.
        item.iItem = i;
        item.pszText = name.data();
        ::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    // Three cases for the old-name column. With a header of 8 characters, names up to 8 are fitted
    // to the header, a longest name of 12 is fitted to the contents, and a longest name of 40
    // leaves the column at half the list, so that long names do not push the new names out of
    // view.
    if (oldHeader.size() >= longest)
        ::SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE_USEHEADER);
    else if (longest < kShortestFittedName)
        ::SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE);
    ::SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, LVSCW_AUTOSIZE_USEHEADER);
    // Needs both columns and all rows in place, because setting a subitem's text does not create
    // its row.
    RefreshPreview();

    // Back goes; Next reads as the start of the run.
    HWND sheet = GetSheetWindow();
    ::DestroyWindow(Item(sheet, ID_WIZBACK));
    FitButtonToText(Item(sheet, ID_WIZNEXT), ToolText(kTextNextLabel));
    return TRUE;
}

// Runs each time the page comes up, also when the progress page sends the user back. The focus
// message is posted, not sent, so it is handled after the sheet has finished activating the page
// and set a focus of its own.
BOOL CRenameMainDialog::OnSetActive()
{
    ::SendMessageW(GetSheetWindow(), PSM_SETWIZBUTTONS, 0, PSWIZB_NEXT);
    ::PostMessageW(m_templateTab->GetSafeHwnd(), kFocusTemplate, 0, 0);
    return CPropertyPage::OnSetActive();
}

// True moves the controls' contents into the operation, false writes the operation's values into
// the controls. The letter-case combo belongs to this page, not to a tab, and goes through
// DoDataExchange instead.
void CRenameMainDialog::UpdateAllTabs(bool save)
{
    m_templateTab->Exchange(save);
    m_searchTab->Exchange(save);
    m_advancedTab->Exchange(save);
}

// Sets the second column to the widest text on view plus a margin. Only the visible rows are
// measured, which keeps the cost low with long file lists; with an empty template the header alone
// decides the width.
void CRenameMainDialog::FitNewNameColumn()
{
    HWND list = Item(m_hWnd, kPreview);
    if (!list)
        return;
    int width = TextWidth(list, ToolText(kTextNewName));
    const int count = m_operation->GetFileCount();
    const int top = static_cast<int>(::SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
    const int shown = static_cast<int>(::SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
    const bool named = !m_operation->m_template.IsEmpty();
    // The extra row covers one that is only partly visible at the bottom. With top row 10, 8 rows
    // per page and 100 files, rows 10 to 18 are measured; with 12 files the loop ends at row 11.
    for (int row = std::max(top, 0); named && row < std::min(count, top + shown + 1); ++row)
        width = std::max(width, TextWidth(list, m_operation->PreviewName(row).GetString()));
    ::SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, width + kColumnMargin);
}

// Builds the new names from what the operation holds, so a tab has to save its controls before
// calling this. The letter case is the exception: the UpdateData call below fetches it from this
// page's combo.
void CRenameMainDialog::RefreshPreview()
{
    HWND list = Item(m_hWnd, kPreview);
    if (!list)
        return;
    // The list view keeps its rows' texts: every new name is written again
    // (empty while there is no template).
    UpdateData(TRUE);
    const bool named = !m_operation->m_template.IsEmpty();
    for (int row = 0; row < m_operation->GetFileCount(); ++row)
    {
        std::u16string text = named ? std::u16string(m_operation->PreviewName(row).GetString()) : std::u16string();
        LVITEMW item{};
        item.iSubItem = 1;
        item.pszText = text.data();
        ::SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    }
    FitNewNameColumn();
}

void CRenameMainDialog::OnTabChanged(NMHDR*, LRESULT* result)
{
    // Exactly one of the three child dialogs is shown. They all lie on the same area, so the other
    // two have to be hidden.
    const LRESULT tab = ::SendMessageW(Item(m_hWnd, kTab), TCM_GETCURSEL, 0, 0);
    ::ShowWindow(m_templateTab->GetSafeHwnd(), tab == 0 ? SW_SHOW : SW_HIDE);
    ::ShowWindow(m_searchTab->GetSafeHwnd(), tab == 1 ? SW_SHOW : SW_HIDE);
    ::ShowWindow(m_advancedTab->GetSafeHwnd(), tab == 2 ? SW_SHOW : SW_HIDE);
    if (result)
        *result = 0;
}

void CRenameMainDialog::OnCaseChanged()
{
    UpdateData(TRUE);
    RefreshPreview();
}

void CRenameMainDialog::OnDoubleClick(NMHDR*, LRESULT* result)
{
    // The row that has the focus, searched from the start of the list; it is -1 when no row has
    // it, and the range check below then skips the change.
    const int row = static_cast<int>(::SendMessageW(Item(m_hWnd, kPreview), LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                                    LVNI_FOCUSED));
    if (row >= 0 && row < m_operation->GetFileCount())
    {
        CString derived;
        const int number =
            CBatchRename::DeriveTemplateFromName(CString(FileNameOfPath(EntryPathOf(m_operation->GetFile(row))).c_str()), derived);
        m_operation->m_template = derived;
        m_operation->m_startNumber = number;
        // The new template has to reach the combo as well as the operation, since every later save
        // reads the template back from the combo.
        UpdateAllTabs(false);
        RefreshPreview();
    }
    if (result)
        *result = 0;
}

// Returning -1 keeps the wizard on this page and 0 lets it go on to the progress page. The tabs
// are saved first, so the run works with what the controls show now.
LRESULT CRenameMainDialog::OnWizardNext()
{
    UpdateAllTabs(true);
    HWND tab = m_templateTab->GetSafeHwnd();
    // Must follow the save above, which has put the combo's text into m_template whatever the box
    // says. With the box off the template becomes a lone asterisk, so the message about an empty
    // template can only appear while the box is ticked.
    if (!Checked(tab, kUseTemplateBox))
        m_operation->m_template = u"*";
    if (m_operation->m_template.IsEmpty())
    {
        ::MessageBoxW(m_hWnd, ToolText(kTextEmptyTemplate).c_str(), ToolText(kTextCaption).c_str(), MB_OK);
        return -1;
    }
    // The template goes first into the history (20 at most, 1024 bytes).
    SaveComboToRegistryList(Item(tab, kTemplateCombo), /*addCurrent=*/TRUE, batchrename::kHistoryEntries,
                            batchrename::kHistoryBytes, m_operation->m_settingsKey.c_str(),
                            m_operation->m_historyValue.GetString());
    return 0;
}

void CRenameMainDialog::OnHelp() { ShowToolHelp(*m_operation, m_hWnd, kRenameHelp); }

// ---- the template tab --------------------------------------------------------------------------

namespace
{
// The selection of the template combo's edit field, as it was at the last
// key or hit test (where inserted properties go).
DWORD g_templateSelection = 0;
// The edit field's own window procedure, stored when the tab opens. Like the selection above it is
// shared by the whole process, so the pair suits one open template tab at a time.
WNDPROC g_templateEditProc = nullptr;
LRESULT TemplateEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The selection is read before the message is passed on, so it is the state before the key
    // takes effect. EM_GETSEL packs the start into the low word and the end into the high word,
    // which OnInsertProperties takes apart again.
    if (message == WM_KEYDOWN || message == WM_NCHITTEST)
        g_templateSelection = static_cast<DWORD>(::SendMessageW(edit, EM_GETSEL, 0, 0));
    return ::CallWindowProcW(g_templateEditProc, edit, message, wParam, lParam);
}
} // namespace

BEGIN_MESSAGE_MAP(CRenameTemplateTabDialog, CDialog)
ON_MESSAGE(WM_USER + 1, OnFocusTemplate)
ON_BN_CLICKED(4288, OnUseTemplate)
ON_CONTROL(CBN_EDITCHANGE, 4498, OnTemplateEdited)
ON_CONTROL(CBN_SELCHANGE, 4498, OnTemplateChosen)
ON_BN_CLICKED(4289, OnClearHistory)
ON_BN_CLICKED(4549, OnInsertProperties)
ON_BN_CLICKED(4551, OnDigits)
ON_BN_CLICKED(4550, OnLetters)
ON_BN_CLICKED(4702, OnFixedStart)
ON_BN_CLICKED(4701, OnStartFromFile)
ON_CONTROL(EN_CHANGE, 4704, OnLetterFieldChanged)
ON_NOTIFY(UDN_DELTAPOS, 4703, OnFixedSpin)
ON_NOTIFY(UDN_DELTAPOS, 4556, OnFileSpin)
END_MESSAGE_MAP()

CRenameTemplateTabDialog::CRenameTemplateTabDialog(CBatchRename* operation, CRenameMainDialog* page)
    : CDialog(kTemplateTabTemplate, page), m_operation(operation), m_page(page)
{
}

BOOL CRenameTemplateTabDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    CBatchRename& o = *m_operation;
    HWND combo = Item(m_hWnd, kTemplateCombo);
    // Keys and mouse go to the edit window inside the combo, so that child is subclassed and not
    // the combo. If there is none, the recorded selection stays as it was.
    if (HWND edit = ::FindWindowExW(combo, nullptr, u"Edit", nullptr))
        g_templateEditProc = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TemplateEditProc)));
    ::SendMessageW(combo, CB_LIMITTEXT, kTemplateChars, 0);
    for (int spin : {kFromFileSpin, kFixedSpin})
        ::SendMessageW(Item(m_hWnd, spin), UDM_SETRANGE32, 0, kSpinMax);
    for (int edit : {kFromFileEdit, kFixedEdit})
        ::SendMessageW(Item(m_hWnd, edit), EM_LIMITTEXT, kDigitChars, 0);
    FillComboFromRegistryList(combo, o.m_settingsKey.c_str(), o.m_historyValue.GetString());
    // With no stored history, the current template becomes the one entry, so the list does not
    // drop down empty.
    if (::SendMessageW(combo, CB_GETCOUNT, 0, 0) == 0)
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(o.m_template.GetString()));
    // Kept apart from the field because OnStartFromFile and OnFileSpin work from this value, and
    // OnDigits falls back on it when the from-file field is empty.
    m_rememberedStart = o.m_startNumber;
    Exchange(false);
    if (o.m_numberStyle == batchrename::kStyleLetters)
    {
        m_rememberedLetters = static_cast<int>(o.m_fixedValue);
        // The field must take letters, so the digits-only style goes; the length limit also drops
        // from 9 characters to 5.
        SetNumberOnly(kFixedEdit, false);
        ::SendMessageW(Item(m_hWnd, kFixedEdit), EM_LIMITTEXT, kLetterChars, 0);
        o.m_startAt = batchrename::kStartFixed;
        ::CheckRadioButton(m_hWnd, kFixedRadio, kFromFileRadio, kFixedRadio);
    }
    else
        m_rememberedDigits = std::max<int>(static_cast<int>(o.m_fixedValue), 1);
    // This order matters: ApplyStartChoice enables one pair of start fields without looking at the
    // template box, and ApplyUseTemplate then disables them all when the box is off. The other way
    // round, fields would stay usable under an unticked box.
    ApplyStartChoice();
    ApplyUseTemplate();
    return TRUE;
}

LRESULT CRenameTemplateTabDialog::OnFocusTemplate(WPARAM, LPARAM)
{
    ::SetFocus(Item(m_hWnd, kTemplateCombo));
    return 0;
}

// Sets or clears ES_NUMBER on the existing edit. The style only filters what is typed and leaves
// the present text alone, so callers also write a fitting value into the field.
void CRenameTemplateTabDialog::SetNumberOnly(int id, bool numberOnly)
{
    HWND edit = Item(m_hWnd, id);
    const LONG_PTR style = ::GetWindowLongPtrW(edit, GWL_STYLE);
    ::SetWindowLongPtrW(edit, GWL_STYLE, numberOnly ? (style | ES_NUMBER) : (style & ~static_cast<LONG_PTR>(ES_NUMBER)));
}

// Writes the value as letters without having OnLetterFieldChanged treat it as typing. m_writing is
// a counter and not a flag because Exchange calls this inside its own guarded block; a flag would
// be cleared here too early.
void CRenameTemplateTabDialog::ShowLetters(int value)
{
    ++m_writing;
    ::SetDlgItemTextW(m_hWnd, kFixedEdit, NumberToLetters(value, 1).GetString());
    --m_writing;
}

// Moves values between the tab's controls and the operation and returns true in every case, also
// when the window does not exist yet and nothing is moved.
bool CRenameTemplateTabDialog::Exchange(bool save)
{
    if (!m_hWnd)
        return true;
    CBatchRename& o = *m_operation;
    const bool letters = o.m_numberStyle == batchrename::kStyleLetters;
    if (save)
    {
        o.m_useTemplate = Checked(m_hWnd, kUseTemplateBox) ? 1 : 0;
        // The number style is read before the start value, because it decides whether the fixed
        // field is parsed as letters or as a number.
        o.m_numberStyle = Checked(m_hWnd, kLettersRadio) ? batchrename::kStyleLetters : batchrename::kStyleDigits;
        o.m_template = CString(TextOf(Item(m_hWnd, kTemplateCombo)).c_str());
        o.m_startAt = Checked(m_hWnd, kFromFileRadio) ? batchrename::kStartFromName : batchrename::kStartFixed;
        // Only the chosen source is read, and m_startNumber follows it. With digits and a fixed
        // start of 12, m_fixedValue and m_startNumber both become 12 while m_numberFromName keeps
        // its old value, so switching the choice does not mix the two.
        if (o.m_startAt == batchrename::kStartFixed)
        {
            const int value = o.m_numberStyle == batchrename::kStyleLetters
                                  ? static_cast<int>(LettersToNumber(CString(TextOf(Item(m_hWnd, kFixedEdit)).c_str())))
                                  : IntegerOf(m_hWnd, kFixedEdit);
            o.m_fixedValue = static_cast<DWORD>(value);
            o.m_startNumber = value;
        }
        else
        {
            o.m_numberFromName = IntegerOf(m_hWnd, kFromFileEdit);
            o.m_startNumber = o.m_numberFromName;
        }
        return true;
    }
    // The tab's own writes are not the user's edits.
    ++m_writing;
    Check(m_hWnd, kUseTemplateBox, o.m_useTemplate);
    ::CheckRadioButton(m_hWnd, kLettersRadio, kDigitsRadio, letters ? kLettersRadio : kDigitsRadio);
    ::SetWindowTextW(Item(m_hWnd, kTemplateCombo), o.m_template.GetString());
    ::CheckRadioButton(m_hWnd, kFromFileRadio, kFixedRadio,
                       o.m_startAt == batchrename::kStartFromName && !letters ? kFromFileRadio : kFixedRadio);
    if (letters)
        ShowLetters(static_cast<int>(o.m_fixedValue));
    else
        ::SetDlgItemInt(m_hWnd, kFixedEdit, o.m_fixedValue, FALSE);
    ::SetDlgItemInt(m_hWnd, kFromFileEdit, static_cast<UINT>(std::max(o.m_numberFromName, 0)), FALSE);
    --m_writing;
    return true;
}

// The usual end of a change on this tab. The save has to come first, since the preview is built
// from the operation and not from the controls.
void CRenameTemplateTabDialog::SaveAndRefresh()
{
    Exchange(true);
    m_page->RefreshPreview();
}

// Brings the template and the enabled state of the controls in line with the box. The combo keeps
// its text while the box is off, so ticking it again restores the template from there.
void CRenameTemplateTabDialog::ApplyUseTemplate()
{
    CBatchRename& o = *m_operation;
    const bool on = Checked(m_hWnd, kUseTemplateBox);
    o.m_template = on ? CString(TextOf(Item(m_hWnd, kTemplateCombo)).c_str()) : CString(u"*");
    Enable(m_hWnd, {kTemplateCombo, kDigitsRadio, kLettersRadio, kInsertButton, kFixedRadio, kFixedSpin, kClearButton,
                    kFixedEdit},
           on);
    // Letters go only with a fixed start, so the from-file controls need both the box and the
    // digit style. With digits, ApplyStartChoice then disables whichever start pair is not chosen;
    // with letters the fixed pair stays enabled from the call above.
    const bool digits = !Checked(m_hWnd, kLettersRadio);
    Enable(m_hWnd, {kFromFileSpin, kFromFileRadio, kFromFileEdit}, on && digits);
    if (on && digits)
        ApplyStartChoice();
    m_page->RefreshPreview();
}

void CRenameTemplateTabDialog::ApplyStartChoice()
{
    const bool fromFile = Checked(m_hWnd, kFromFileRadio);
    Enable(m_hWnd, {kFromFileEdit, kFromFileSpin}, fromFile);
    Enable(m_hWnd, {kFixedEdit, kFixedSpin}, !fromFile);
}

void CRenameTemplateTabDialog::OnUseTemplate()
{
    m_operation->m_useTemplate = Checked(m_hWnd, kUseTemplateBox) ? 1 : 0;
    ApplyUseTemplate();
}

void CRenameTemplateTabDialog::OnTemplateEdited()
{
    // Writes made by Exchange raise m_writing, and saving in the middle of them would read
    // controls that are only partly filled.
    if (!m_writing)
        SaveAndRefresh();
}

void CRenameTemplateTabDialog::OnTemplateChosen()
{
    HWND combo = Item(m_hWnd, kTemplateCombo);
    const LRESULT index = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (index < 0)
        return;
    WCHAR text[kTemplateChars + 1] = {};
    ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    m_operation->m_template = CString(text);
    m_page->RefreshPreview();
}

void CRenameTemplateTabDialog::OnInsertProperties()
{
    CDataManager* data = m_operation->GetDataManager();
    CMultiplePropertyPickerDialog picker(data, this);
    // Cancelling the picker leaves both the template and the remembered selection untouched.
    if (picker.DoModal() != IDOK)
        return;
    CWideString placeholders;
    CMetadataUtility::FormatFieldList(placeholders, data ? data->GetMetadataHandler() : nullptr, picker.groups,
                                      picker.tags);
    // In place of what was selected at the last key or click in the field.
    HWND combo = Item(m_hWnd, kTemplateCombo);
    std::u16string text = TextOf(combo);
    // The text may have become shorter since the selection was recorded, so both ends are clamped.
    // In a text of 10 characters, a selection from 4 to 7 replaces characters 4 to 6; if only 3
    // characters are left, both ends become 3 and the placeholders are appended.
    const size_t start = std::min<size_t>(LOWORD(g_templateSelection), text.size());
    const size_t end = std::clamp<size_t>(HIWORD(g_templateSelection), start, text.size());
    text.replace(start, end - start, placeholders.GetText() ? placeholders.GetText() : u"");
    ::SetWindowTextW(combo, text.c_str());
    SaveAndRefresh();
}

void CRenameTemplateTabDialog::OnClearHistory()
{
    HWND combo = Item(m_hWnd, kTemplateCombo);
    // Resetting the combo empties its edit field along with the list, so the text is saved first
    // and put back. This touches only the control; the registry list is written when OnWizardNext
    // saves the combo.
    const std::u16string text = TextOf(combo);
    ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    ::SetWindowTextW(combo, text.c_str());
    SaveAndRefresh();
}

void CRenameTemplateTabDialog::OnDigits()
{
    CBatchRename& o = *m_operation;
    // Only when coming from letters does the field still hold letters to remember. A click while
    // digits are already chosen must not have its number parsed as letters.
    if (o.m_numberStyle == batchrename::kStyleLetters)
        m_rememberedLetters = static_cast<int>(LettersToNumber(CString(TextOf(Item(m_hWnd, kFixedEdit)).c_str())));
    o.m_numberStyle = batchrename::kStyleDigits;
    for (int edit : {kFromFileEdit, kFixedEdit})
        ::SendMessageW(Item(m_hWnd, edit), EM_LIMITTEXT, kDigitChars, 0);
    // Guarded because writing the fixed field raises EN_CHANGE, and the save that follows would
    // run before the radio buttons and the other fields are set. The single save at the end covers
    // everything.
    ++m_writing;
    ::SetDlgItemInt(m_hWnd, kFixedEdit, static_cast<UINT>(m_rememberedDigits), FALSE);
    --m_writing;
    if (TextOf(Item(m_hWnd, kFromFileEdit)).empty())
        ::SetDlgItemInt(m_hWnd, kFromFileEdit, static_cast<UINT>(m_rememberedStart), FALSE);
    Enable(m_hWnd, {kFromFileEdit, kFromFileRadio, kFromFileSpin}, true);
    SetNumberOnly(kFixedEdit, true);
    ::CheckRadioButton(m_hWnd, kFromFileRadio, kFixedRadio,
                       o.m_startAt == batchrename::kStartFromName ? kFromFileRadio : kFixedRadio);
    ApplyStartChoice();
    SaveAndRefresh();
}

void CRenameTemplateTabDialog::OnLetters()
{
    CBatchRename& o = *m_operation;
    // Both numbers are taken while the fields still show digits, and only on a real change of
    // style. A fixed start of 7 is remembered here, and OnDigits puts 7 back after the user
    // returns from letters.
    if (o.m_numberStyle == batchrename::kStyleDigits)
    {
        m_rememberedStart = IntegerOf(m_hWnd, kFromFileEdit);
        m_rememberedDigits = std::max(IntegerOf(m_hWnd, kFixedEdit), 1);
    }
    o.m_numberStyle = batchrename::kStyleLetters;
    for (int edit : {kFromFileEdit, kFixedEdit})
        ::SendMessageW(Item(m_hWnd, edit), EM_LIMITTEXT, kLetterChars, 0);
    SetNumberOnly(kFixedEdit, false);
    ShowLetters(m_rememberedLetters);
    // A start taken from the file name is a number, so it cannot stay chosen with letters. The
    // choice moves to the fixed start before the from-file controls are disabled below.
    if (Checked(m_hWnd, kFromFileRadio))
    {
        ::CheckRadioButton(m_hWnd, kFromFileRadio, kFixedRadio, kFixedRadio);
        o.m_startAt = batchrename::kStartFixed;
        ApplyStartChoice();
    }
    Enable(m_hWnd, {kFromFileEdit, kFromFileRadio, kFromFileSpin}, false);
    SaveAndRefresh();
}

void CRenameTemplateTabDialog::OnFixedStart()
{
    m_operation->m_startAt = batchrename::kStartFixed;
    ApplyStartChoice();
    SaveAndRefresh();
}

void CRenameTemplateTabDialog::OnStartFromFile()
{
    m_operation->m_startAt = batchrename::kStartFromName;
    // Puts the remembered start back into the field before the save reads it, so the choice begins
    // from that value and not from whatever the field showed.
    if (m_operation->m_numberStyle == batchrename::kStyleDigits)
        ::SetDlgItemInt(m_hWnd, kFromFileEdit, static_cast<UINT>(m_rememberedStart), FALSE);
    ApplyStartChoice();
    SaveAndRefresh();
}

// Runs on each change of the fixed field. Digits go straight to the save; letters are first
// brought to capitals A to Z, one character per call, with the rewritten text triggering the next
// call.
void CRenameTemplateTabDialog::OnLetterFieldChanged()
{
    if (m_writing)
        return;
    if (m_operation->m_numberStyle == batchrename::kStyleLetters)
    {
        HWND edit = Item(m_hWnd, kFixedEdit);
        std::u16string text = TextOf(edit);
        // A character beyond the ASCII range clears the whole field after a message. The clearing
        // raises EN_CHANGE again, and that nested call saves the empty field and refreshes the
        // preview, so this one can simply return.
        if (std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 128; }))
        {
            ::MessageBoxW(m_hWnd, ToolText(kTextNotALetter).c_str(), ToolText(kTextCaption).c_str(),
                          MB_OK | MB_ICONWARNING);
            ::SetWindowTextW(edit, u"");
            return;
        }
        // Start of the selection, normally the caret. Replacing the text moves the caret to the
        // front, so the position has to be known beforehand.
        DWORD start = 0;
        ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
        bool rewrite = false;
        // Stops at the first character that needs a change. Typing b after A gives Ab, rewritten
        // as AB with the caret still at 2; typing 1 after A gives A1, cut back to A with the caret
        // moved from 2 to 1.
        for (size_t i = 0; i < text.size(); ++i)
        {
            if (text[i] >= u'a' && text[i] <= u'z')
            {
                text[i] = static_cast<char16_t>(text[i] - u'a' + u'A');
                rewrite = true;
                break;
            }
            if (!(text[i] >= u'A' && text[i] <= u'Z'))
            {
                text.erase(i, 1);
                start = start > 0 ? start - 1 : 0;
                rewrite = true;
                break;
            }
        }
        if (rewrite)
        {
            // The rewrite comes back here and fixes the next character.
            ::SetWindowTextW(edit, text.c_str());
            ::SendMessageW(edit, EM_SETSEL, start, start);
            return;
        }
    }
    SaveAndRefresh();
}

void CRenameTemplateTabDialog::OnFixedSpin(NMHDR* header, LRESULT* result)
{
    auto* change = reinterpret_cast<NMUPDOWN*>(header);
    CBatchRename& o = *m_operation;
    if (!Checked(m_hWnd, kFromFileRadio))
    {
        // Picks up what was typed since the last save, so the step starts from the number on show.
        // Because both the save and the write below go through Exchange, the same code also steps
        // a start value given in letters.
        Exchange(true);
        // Only the direction of iDelta counts, so each notification is one step even when the spin
        // control accelerates. From 12 the result is 13 or 11; from 0 a step down gives -1 and is
        // ignored.
        const int value = static_cast<int>(o.m_fixedValue) + (change->iDelta > 0 ? 1 : -1);
        if (value >= 0)
        {
            o.m_fixedValue = static_cast<DWORD>(value);
            o.m_startNumber = value;
            Exchange(false);
            m_page->RefreshPreview();
        }
    }
    if (result)
        *result = 1; // the tab sets the field itself
}

void CRenameTemplateTabDialog::OnFileSpin(NMHDR* header, LRESULT* result)
{
    auto* change = reinterpret_cast<NMUPDOWN*>(header);
    CBatchRename& o = *m_operation;
    if (Checked(m_hWnd, kFromFileRadio))
    {
        Exchange(true);
        // From the remembered value, not from one typed since.
        const int value = m_rememberedStart + (change->iDelta > 0 ? 1 : -1);
        if (value >= 0)
        {
            m_rememberedStart = value;
            // Both must change together: Exchange shows m_numberFromName in the field, while the
            // preview starts from m_startNumber.
            o.m_numberFromName = o.m_startNumber = value;
            Exchange(false);
            m_page->RefreshPreview();
        }
    }
    if (result)
        *result = 1;
}

// ---- the search and advanced tabs --------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRenameSearchTabDialog, CDialog)
ON_BN_CLICKED(4482, OnUseSearch)
ON_BN_CLICKED(4340, OnChanged)
ON_CONTROL(EN_CHANGE, 4344, OnChanged)
ON_CONTROL(EN_CHANGE, 4346, OnChanged)
END_MESSAGE_MAP()

CRenameSearchTabDialog::CRenameSearchTabDialog(CBatchRename* operation, CRenameMainDialog* page)
    : CDialog(kSearchTabTemplate, page), m_operation(operation), m_page(page)
{
}

BOOL CRenameSearchTabDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    Exchange(false);
    ApplyState();
    return TRUE;
}

void CRenameSearchTabDialog::Exchange(bool save)
{
    if (!m_hWnd)
        return;
    CBatchRename& o = *m_operation;
    if (save)
    {
        // The texts are saved even with the box off, so they are kept while the fields are
        // disabled.
        o.m_searchAndReplace = Checked(m_hWnd, kUseSearchBox) ? 1 : 0;
        o.m_caseSensitive = Checked(m_hWnd, kCaseSensitiveBox) ? 1 : 0;
        o.m_searchFor = CString(TextOf(Item(m_hWnd, kSearchEdit)).c_str());
        o.m_replaceWith = CString(TextOf(Item(m_hWnd, kReplaceEdit)).c_str());
        return;
    }
    Check(m_hWnd, kUseSearchBox, o.m_searchAndReplace);
    Check(m_hWnd, kCaseSensitiveBox, o.m_caseSensitive);
    ::SetDlgItemTextW(m_hWnd, kSearchEdit, o.m_searchFor.GetString());
    ::SetDlgItemTextW(m_hWnd, kReplaceEdit, o.m_replaceWith.GetString());
}

void CRenameSearchTabDialog::ApplyState()
{
    const bool on = Checked(m_hWnd, kUseSearchBox);
    Enable(m_hWnd, {kSearchEdit, kReplaceEdit}, on);
    if (on)
        ::SetFocus(Item(m_hWnd, kSearchEdit));
}

void CRenameSearchTabDialog::OnUseSearch()
{
    // The new state of the box is saved and previewed first; after that the fields are enabled or
    // disabled to match.
    OnChanged();
    ApplyState();
}

void CRenameSearchTabDialog::OnChanged()
{
    Exchange(true);
    m_page->RefreshPreview();
}

CRenameAdvancedTabDialog::CRenameAdvancedTabDialog(CBatchRename* operation, CRenameMainDialog* page)
    : CDialog(kAdvancedTabTemplate, page), m_operation(operation), m_page(page)
{
}

BOOL CRenameAdvancedTabDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    Exchange(false);
    return TRUE;
}

void CRenameAdvancedTabDialog::Exchange(bool save)
{
    if (!m_hWnd)
        return;
    CBatchRename& o = *m_operation;
    // These options do not affect the preview, so no handler saves them on a click; they are read
    // when OnWizardNext saves all tabs.
    if (save)
    {
        o.m_autoClose = Checked(m_hWnd, kCloseBox) ? 1 : 0;
        o.m_saveSettings = Checked(m_hWnd, kRememberBox) ? 1 : 0;
        o.m_autoResolveConflicts = Checked(m_hWnd, kResolveBox) ? 1 : 0;
        // The box and the field have opposite senses: a ticked box asks for the warning and stores
        // 0, an unticked one stores 1. The write below turns it round in the same way.
        o.m_noExtensionWarning = Checked(m_hWnd, kWarnExtensionBox) ? 0 : 1;
        return;
    }
    Check(m_hWnd, kCloseBox, o.m_autoClose);
    Check(m_hWnd, kRememberBox, static_cast<DWORD>(o.m_saveSettings));
    Check(m_hWnd, kResolveBox, o.m_autoResolveConflicts);
    Check(m_hWnd, kWarnExtensionBox, o.m_noExtensionWarning ? 0 : 1);
}

// ---- the progress page -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRenameProgressDialog, CPropertyPage)
ON_MESSAGE(WM_USER + 1, OnStart)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CRenameProgressDialog::CRenameProgressDialog(CBatchRename* operation, CDataManager* data)
    : CPropertyPage(kProgressTemplate, kTextCaption, kTextProgressTitle, kTextProgressSubtitle),
      m_operation(operation), m_data(data)
{
    m_psp.dwFlags |= PSP_HASHELP;
}

BOOL CRenameProgressDialog::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_bar.Attach(Item(m_hWnd, kBar));
    ::SetDlgItemTextW(m_hWnd, kCountText,
                      win32::Format(ToolText(kTextFileCount).c_str(), m_operation->GetFileCount()).c_str());
    return TRUE;
}

// Both messages are posted, so the work begins from the message loop after the page switch is
// complete, and the button state is posted to the sheet ahead of it.
BOOL CRenameProgressDialog::OnSetActive()
{
    ::PostMessageW(GetSheetWindow(), PSM_SETWIZBUTTONS, 0, PSWIZB_DISABLEDFINISH);
    ::PostMessageW(m_hWnd, kProgressStart, 0, 0);
    return CPropertyPage::OnSetActive();
}

void CRenameProgressDialog::OnCancel()
{
    // Only a flag: the renaming runs on this same thread, further up the call stack, and learns of
    // it when ProgressCallback next returns.
    m_cancel = 1;
    CPropertyPage::OnCancel();
}

void CRenameProgressDialog::OnHelp() { ShowToolHelp(*m_operation, m_hWnd, kRenameHelp); }

// Called by RenameFiles with the page as context. It advances the bar, handles waiting messages
// and returns 0 when the user has cancelled, otherwise 1.
int CRenameProgressDialog::ProgressCallback(void* context)
{
    auto* page = static_cast<CRenameProgressDialog*>(context);
    ::SendMessageW(page->m_bar.GetSafeHwnd(), PBM_STEPIT, 0, 0);
    MSG msg{};
    HWND sheet = page->GetSheetWindow();
    // OnStart occupies the user interface thread for the whole run, so without this loop the
    // window would not repaint and a click on Cancel would not be noticed.
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        // PM_REMOVE has taken the quit message out of the queue, so it is posted again for the
        // outer message loop, and the run is asked to stop.
        if (msg.message == WM_QUIT)
        {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            page->m_cancel = 1;
            break;
        }
        // Tab, Enter, Escape and the like are offered to the page first and then to the sheet,
        // whose buttons lie outside the page. Messages that neither takes are dispatched in the
        // normal way.
        if (::IsDialogMessageW(page->m_hWnd, &msg) ||
            (sheet && (msg.hwnd == sheet || ::IsChild(sheet, msg.hwnd)) && ::IsDialogMessageW(sheet, &msg)))
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    if (page->m_cancel)
    {
        // Cleared as it is reported, so one cancel gives one 0 and a later run from this page does
        // not begin cancelled.
        page->m_cancel = 0;
        return 0;
    }
    return 1;
}

LRESULT CRenameProgressDialog::OnStart(WPARAM, LPARAM)
{
    HWND sheet = GetSheetWindow();
    // The bar's range is twice the file count and it moves by 1 per callback, so with 10 files it
    // is full after 20 calls.
    const int count = m_operation->GetFileCount();
    ::SendMessageW(m_bar.GetSafeHwnd(), PBM_SETRANGE32, 0, 2 * count);
    ::SendMessageW(m_bar.GetSafeHwnd(), PBM_SETSTEP, 1, 0);
    ::SendMessageW(m_bar.GetSafeHwnd(), PBM_SETPOS, 0, 0);
    // Read-only files: asked once, at the first.
    for (int i = 0; i < count; ++i)
    {
        const DWORD attributes = ::GetFileAttributesW(EntryPathOf(m_operation->GetFile(i)).c_str());
        // A file whose attributes cannot be read is passed over here and raises no question.
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY))
            continue;
        if (::MessageBoxW(m_hWnd, ToolText(kTextSomeReadOnly).c_str(), ToolText(kTextReadOnlyCaption).c_str(),
                          MB_YESNO) == IDNO)
        {
            ::EndDialog(sheet, ID_WIZFINISH);
            return 0;
        }
        // A Yes counts for all the files, so the search ends at the first read-only one. A No has
        // already closed the sheet before a single name was changed.
        break;
    }
    // The background engine rests while the files change names.
    const DataManagerHostCallbacks& host = GetDataManagerHostCallbacks();
    // The host may supply none of these callbacks, and the engine may be null. Pause and resume
    // are each made only when both the engine and the matching callback exist.
    CBackgroundEngine* engine = host.getBackgroundEngine ? host.getBackgroundEngine() : nullptr;
    if (engine && host.pauseBackgroundEngine)
        host.pauseBackgroundEngine(engine);
    const int result = m_operation->RenameFiles(m_hWnd, &ProgressCallback, this);
    // Stands before the checks below, so the engine is resumed whatever the result and even when
    // the sheet has closed during the run.
    if (engine && host.resumeBackgroundEngine)
        host.resumeBackgroundEngine(engine);
    // ProgressCallback dispatches messages during the run, so the sheet may be gone by now;
    // nothing below may be sent to it then.
    if (!::IsWindow(sheet))
        return 0;
    switch (result)
    {
    case kRenameDone:
        // A completed run ends on this page, either at once or with the Finish button. Cancel is
        // disabled in the second case, because the files already have their new names. The finish
        // page is for the stopped and failed runs below.
        if (m_operation->m_autoClose)
            ::EndDialog(sheet, ID_WIZFINISH);
        else
        {
            ::SendMessageW(sheet, PSM_SETFINISHTEXTW, 0, reinterpret_cast<LPARAM>(ToolText(kTextFinish).c_str()));
            ::PostMessageW(sheet, PSM_SETWIZBUTTONS, 0, PSWIZB_FINISH);
            ::EnableWindow(Item(sheet, IDCANCEL), FALSE);
        }
        break;
    case kRenameStopped:
    case kRenameFailed:
    {
        auto& errors = m_operation->GetErrorList();
        // Put in front of the entries the run has collected, so the reason for the end comes
        // first. This has to be done before Next is pressed, which brings up the finish page.
        errors.insert(errors.begin(), ToolText(result == kRenameStopped ? kTextStopped : kTextRenameFailed));
        ::SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_NEXT, 0);
        ShowWindow(SW_HIDE);
        break;
    }
    default:
        // One of the run's own questions or messages ended it: back to the
        // main page with everything kept.
        ::SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_BACK, 0);
        ShowWindow(SW_HIDE);
        break;
    }
    return 0;
}
