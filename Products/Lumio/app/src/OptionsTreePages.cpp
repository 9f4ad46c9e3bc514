/*
 * Drives the category, calendar, details and burn basket pages of the options dialog. Loading
 * copies an option group out of COptions under its lock, keeps the values as loaded copies and
 * shows them in the controls. Saving compares the current state with those copies, and writes a
 * value and calls SetModified just where the two differ, so loading has to come before saving.
 * Setting defaults changes controls and members and leaves the loaded copies alone, so the next
 * save sees the defaults as edits.
 */
#include "Products/Lumio/app/OptionsTreePages.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/WindowRoutines.h"
#include "Products/Lumio/app/BurnBasketOptions.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsDlg.h"
#include "Products/Lumio/app/TreeOptions.h"
#include "OptionsPageSupport.h"

#include <algorithm>

using optionspage::CheckState;

// ---- categories -----------------------------------------------------------------------------------

namespace
{
// The category page's boxes with their values and page defaults, in saving order.
struct CategoryBox
{
    // A row ties a dialog control to an int32_t member of the option group, so one loop can load,
    // save or reset every box. A new check box needs a row here and a slot in m_loaded.
    int control;
    int32_t CCategoryTreeOptions::*value;
    // Used by SetDefaults alone; loading shows whatever the group holds.
    int pageDefault;
};
const CategoryBox kCategoryBoxes[6] = {
    {COptionsCategoriesDlg::kConfirmAssigned, &CCategoryTreeOptions::confirmDelWithAssigned, 1},
    {COptionsCategoriesDlg::kConfirmSubfolders, &CCategoryTreeOptions::confirmDelWithSubDirs, 1},
    {COptionsCategoriesDlg::kConfirmRemoval, &CCategoryTreeOptions::confirmFileRemoval, 1},
    {COptionsCategoriesDlg::kEasySelect, &CCategoryTreeOptions::showEasySelect, 1},
    {COptionsCategoriesDlg::kEasySelectTooltip, &CCategoryTreeOptions::enableEasySelectTooltip, 1},
    // The page's default differs from the group's own.
    {COptionsCategoriesDlg::kShowIcons, &CCategoryTreeOptions::showIcons, 0},
};
} // namespace

BEGIN_MESSAGE_MAP(COptionsCategoriesDlg, COptionsDlgTemplate)
ON_BN_CLICKED(COptionsCategoriesDlg::kEasySelect, OnEasySelect)
END_MESSAGE_MAP()

COptionsCategoriesDlg::COptionsCategoriesDlg(CWnd* parent, COptions* options)
    : COptionsDlgTemplate(IDD, parent, options, kTitle)
{
}

// m_loaded[i] belongs to row i of kCategoryBoxes, and SaveOptions relies on the same pairing.
void COptionsCategoriesDlg::LoadOptions()
{
    {
        auto tree = m_options->GetCategoryTreeOptions();
        auto guard = tree.Lock();
        // The raw pointer is needed because ->* does not go through the guard's overloaded
        // operator->.
        CCategoryTreeOptions* group = guard.operator->();
        for (size_t i = 0; i < std::size(kCategoryBoxes); ++i)
            m_loaded[i] = group->*kCategoryBoxes[i].value;
    }
    for (size_t i = 0; i < std::size(kCategoryBoxes); ++i)
        CheckDlgButton(kCategoryBoxes[i].control, CheckState(m_loaded[i]));
    // CheckDlgButton sends no BN_CLICKED, so the handler is called by hand to bring the tooltip
    // box in line with the loaded value.
    OnEasySelect();
}

void COptionsCategoriesDlg::OnEasySelect()
{
    // The tooltip box is only enabled or disabled here; its check mark stays, so its value
    // survives switching easy select off and on.
    if (CWnd* tooltip = GetDlgItem(kEasySelectTooltip))
        tooltip->EnableWindow(Checked(kEasySelect));
}

void COptionsCategoriesDlg::SaveOptions()
{
    auto tree = m_options->GetCategoryTreeOptions();
    auto guard = tree.Lock();
    CCategoryTreeOptions* group = guard.operator->();
    for (size_t i = 0; i < std::size(kCategoryBoxes); ++i)
    {
        const int on = Checked(kCategoryBoxes[i].control);
        // A box that was clicked twice is back at its loaded value and causes no write.
        if (on != m_loaded[i])
        {
            group->*kCategoryBoxes[i].value = on;
            SetModified();
        }
    }
}

void COptionsCategoriesDlg::SetDefaults()
{
    // Nothing is stored yet. If showIcons was loaded as 1, its box is cleared here, and
    // SaveOptions then finds 0 against 1 and writes 0.
    for (const CategoryBox& box : kCategoryBoxes)
        CheckDlgButton(box.control, CheckState(box.pageDefault));
    OnEasySelect();
}

// ---- calendar -------------------------------------------------------------------------------------

const COptionsCalendarDlg::DateField COptionsCalendarDlg::kDateFields[4] = {
    {COptionsCalendarDlg::kDateTaken, 2, 18},
    {COptionsCalendarDlg::kDateModified, 8, 76},
    {COptionsCalendarDlg::kDateCreated, 1, 10},
    {COptionsCalendarDlg::kDateAccessed, 1, 11},
};

// The range entries send every id from the first to the last to one handler, so the ids of the
// date buttons must lie between kDateTaken and kDateAccessed, and the filter buttons between
// kUseFilters and kAllFiles.
BEGIN_MESSAGE_MAP(COptionsCalendarDlg, COptionsDlgTemplate)
ON_CONTROL(CBN_SELENDOK, COptionsCalendarDlg::kStartOfWeek, OnStartOfWeek)
ON_CONTROL_RANGE(BN_CLICKED, COptionsCalendarDlg::kDateTaken, COptionsCalendarDlg::kDateAccessed, OnDateField)
ON_CONTROL_RANGE(BN_CLICKED, COptionsCalendarDlg::kUseFilters, COptionsCalendarDlg::kAllFiles, OnFilters)
END_MESSAGE_MAP()

COptionsCalendarDlg::COptionsCalendarDlg(CWnd* parent, COptions* options)
    : COptionsDlgTemplate(IDD, parent, options, kTitle)
{
}

BOOL COptionsCalendarDlg::OnInitDialog()
{
    // The entries must be in the combo before the base class loads the page, since CB_SETCURSEL
    // cannot select an entry that is not there.
    optionspage::FillComboFromText(this, kStartOfWeek, kStartOfWeekNames);
    return COptionsDlgTemplate::OnInitDialog();
}

// Shows the members that both LoadOptions and SetDefaults fill. The clock buttons are left out
// because they have no member for the current choice; both callers set them separately.
void COptionsCalendarDlg::ShowValues()
{
    SendDlgItemMessage(kStartOfWeek, CB_SETCURSEL, WPARAM(m_startOfWeek));
    // A date button is checked when group and tag both match, as kDateCreated and kDateAccessed
    // share group 1 and differ only in the tag. A stored pair that is not in the table leaves all
    // four clear, and saving keeps it unless a button is clicked.
    for (const DateField& field : kDateFields)
        CheckDlgButton(field.control, CheckState(field.group == m_group && field.tag == m_tag));
    CheckDlgButton(kUseFilters, CheckState(m_useFilters == 1));
    CheckDlgButton(kAllFiles, CheckState(m_useFilters == 0));
}

void COptionsCalendarDlg::LoadOptions()
{
    {
        auto calendar = m_options->GetCalendarViewOptions();
        auto guard = calendar.Lock();
        // Each value goes into a working member, which the handlers change, and a loaded copy,
        // which stays as the basis for SaveOptions.
        m_startOfWeek = m_loadedStartOfWeek = guard->startOfWeek;
        m_group = m_loadedGroup = guard->groupName;
        m_tag = m_loadedTag = guard->tagName;
        m_useFilters = m_loadedUseFilters = guard->useFileListFilters;
        m_loadedClock24 = guard->use24HourClock;
    }
    ShowValues();
    CheckDlgButton(kClock24, CheckState(m_loadedClock24 == 1));
    CheckDlgButton(kClock12, CheckState(m_loadedClock24 == 0));
}

void COptionsCalendarDlg::OnStartOfWeek()
{
    // The zero-based list position is itself the stored value, so the order of kStartOfWeekNames
    // must not change.
    m_startOfWeek = int(SendDlgItemMessage(kStartOfWeek, CB_GETCURSEL));
}

// One click sets both halves of the date field: kDateModified gives group 8 and tag 76.
void COptionsCalendarDlg::OnDateField(UINT id)
{
    for (const DateField& field : kDateFields)
        if (field.control == int(id))
        {
            m_group = field.group;
            m_tag = field.tag;
        }
}

void COptionsCalendarDlg::OnFilters(UINT id)
{
    m_useFilters = int(id) == kUseFilters ? 1 : 0;
}

// The clock is read from its button, the other values from the members that the handlers keep up
// to date.
void COptionsCalendarDlg::SaveOptions()
{
    const int clock24 = IsDlgButtonChecked(kClock24) == BST_CHECKED ? 1 : 0;
    auto calendar = m_options->GetCalendarViewOptions();
    auto guard = calendar.Lock();
    if (m_startOfWeek != m_loadedStartOfWeek)
    {
        guard->startOfWeek = m_startOfWeek;
        SetModified();
    }
    // Group and tag are compared separately. Going from created (1, 10) to accessed (1, 11) writes
    // just the tag; going to modified (8, 76) writes both.
    if (m_group != m_loadedGroup)
    {
        guard->groupName = m_group;
        SetModified();
    }
    if (m_tag != m_loadedTag)
    {
        guard->tagName = m_tag;
        SetModified();
    }
    if (m_useFilters != m_loadedUseFilters)
    {
        guard->useFileListFilters = m_useFilters;
        SetModified();
    }
    if (clock24 != m_loadedClock24)
    {
        guard->use24HourClock = clock24;
        SetModified();
    }
}

void COptionsCalendarDlg::SetDefaults()
{
    m_startOfWeek = 0;
    // Row 1 of kDateFields is the modified date, so reordering that table would change the
    // default.
    m_group = kDateFields[1].group;
    m_tag = kDateFields[1].tag;
    m_useFilters = 0;
    ShowValues();
    CheckDlgButton(kClock24, BST_UNCHECKED);
    CheckDlgButton(kClock12, BST_CHECKED);
}

// ---- details --------------------------------------------------------------------------------------

namespace
{
struct DetailsBox
{
    // Works like CategoryBox, but the member pointer is into CFileListOptions; the row order also
    // fixes the meaning of m_loaded[i].
    int control;
    int32_t CFileListOptions::*value;
    int pageDefault;
};
const DetailsBox kDetailsBoxes[4] = {
    {COptionsDetailsDlg::kFullRowSelect, &CFileListOptions::fullRowSelect, 1},
    {COptionsDetailsDlg::kShowGrid, &CFileListOptions::showGrid, 0},
    {COptionsDetailsDlg::kAutoWidth, &CFileListOptions::columnAutoWidth, 0},
    {COptionsDetailsDlg::kHighlightSort, &CFileListOptions::highlightSortColumn, 1},
};
} // namespace

BEGIN_MESSAGE_MAP(COptionsDetailsDlg, COptionsDlgTemplate)
ON_BN_CLICKED(COptionsDetailsDlg::kColumns, OnColumns)
END_MESSAGE_MAP()

COptionsDetailsDlg::COptionsDetailsDlg(CWnd* parent, COptions* options, IDataManager* dataManager)
    : COptionsDlgTemplate(IDD, parent, options, kTitle), m_dataManager(dataManager)
{
}

void COptionsDetailsDlg::LoadOptions()
{
    {
        // The inner block ends the guard's life before the controls are touched.
        auto list = m_options->GetFileListOptions();
        auto guard = list.Lock();
        CFileListOptions* group = guard.operator->();
        for (size_t i = 0; i < std::size(kDetailsBoxes); ++i)
            m_loaded[i] = group->*kDetailsBoxes[i].value;
    }
    for (size_t i = 0; i < std::size(kDetailsBoxes); ++i)
        CheckDlgButton(kDetailsBoxes[i].control, CheckState(m_loaded[i]));
}

void COptionsDetailsDlg::SaveOptions()
{
    auto list = m_options->GetFileListOptions();
    auto guard = list.Lock();
    CFileListOptions* group = guard.operator->();
    for (size_t i = 0; i < std::size(kDetailsBoxes); ++i)
    {
        // The box is compared with the value from LoadOptions, not with what the group holds now,
        // so a box the user left alone does not overwrite a value changed elsewhere in the
        // meantime.
        const int on = Checked(kDetailsBoxes[i].control);
        if (on != m_loaded[i])
        {
            group->*kDetailsBoxes[i].value = on;
            SetModified();
        }
    }
}

void COptionsDetailsDlg::SetDefaults()
{
    for (const DetailsBox& box : kDetailsBoxes)
        CheckDlgButton(box.control, CheckState(box.pageDefault));
}

// The column picker gets the file list options directly, so its result does not pass through
// SaveOptions. The dialog is told of the change by its own flag instead of SetModified.
void COptionsDetailsDlg::OnColumns()
{
    IPropertyPickers* picker = GetPropertyPickers();
    // Without a picker, or when it ends with anything but IDOK, no change is flagged.
    if (!picker || picker->PickColumns(m_dataManager, m_options->GetFileListOptions()) != IDOK)
        return;
    if (auto* dialog = dynamic_cast<COptionsDlg*>(GetParent()))
        dialog->SetPickerChangeFlag();
}

// ---- burn basket ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(COptionsBurnBasketDlg, COptionsDlgTemplate)
ON_BN_CLICKED(COptionsBurnBasketDlg::kBrowse, OnBrowse)
END_MESSAGE_MAP()

COptionsBurnBasketDlg::COptionsBurnBasketDlg(CWnd* parent, COptions* options)
    : COptionsDlgTemplate(IDD, parent, options, kTitle), m_tempFolder(CBurnBasketOptions::DefaultTempFolder())
{
}

// The base class runs first, and the welcome and folder controls are hidden afterwards if the
// feature is missing. Hidden controls keep their state and text, so SaveOptions can still read
// them back unchanged.
BOOL COptionsBurnBasketDlg::OnInitDialog()
{
    COptionsDlgTemplate::OnInitDialog();
    if (!IsFeatureAvailable(kWelcomeFeature))
        for (int id : {kWelcomeLabel, kShowWelcome, kTempLabel, kTempFolder, kBrowse})
            if (CWnd* control = GetDlgItem(id))
                control->ShowWindow(SW_HIDE);
    return TRUE;
}

// The mode is the button's offset from kFirstMode, so the kModeCount ids must be consecutive: the
// button kFirstMode + 2 means mode 2. The result is -1 when no button is checked.
int COptionsBurnBasketDlg::SelectedMode() const
{
    for (int i = 0; i < kModeCount; ++i)
        if (IsDlgButtonChecked(kFirstMode + i) == BST_CHECKED)
            return i;
    return -1;
}

// Overwrites all controls from the members; edits not yet read into the members are lost.
void COptionsBurnBasketDlg::ShowMembers()
{
    for (int i = 0; i < kModeCount; ++i)
        CheckDlgButton(kFirstMode + i, CheckState(i == m_mode));
    CheckDlgButton(kShowWelcome, CheckState(m_showWelcome));
    SetDlgItemText(kTempFolder, m_tempFolder);
}

void COptionsBurnBasketDlg::LoadOptions()
{
    {
        auto basket = m_options->GetBurnBasketOptions();
        auto guard = basket.Lock();
        m_mode = m_loadedMode = guard->shelfDiscIdMode;
        m_showWelcome = m_loadedShowWelcome = guard->showWelcomePage;
        m_tempFolder = m_loadedTempFolder = guard->tempFolder;
    }
    ShowMembers();
}

void COptionsBurnBasketDlg::SaveOptions()
{
    // The controls have no change handlers that update the members, so they are read here before
    // anything is compared.
    m_mode = SelectedMode();
    m_showWelcome = IsDlgButtonChecked(kShowWelcome) == BST_CHECKED ? 1 : 0;
    GetDlgItemText(kTempFolder, m_tempFolder);
    auto basket = m_options->GetBurnBasketOptions();
    auto guard = basket.Lock();
    // SetShelfDiscIdMode is called just when the mode differs, so saving an untouched page leaves
    // the running program's mode alone.
    if (m_mode != m_loadedMode)
    {
        guard->shelfDiscIdMode = m_mode;
        SetShelfDiscIdMode(m_mode); // the program keeps the mode from now on
        SetModified();
    }
    if (m_showWelcome != m_loadedShowWelcome)
    {
        guard->showWelcomePage = m_showWelcome;
        SetModified();
    }
    if (m_tempFolder != m_loadedTempFolder)
    {
        guard->tempFolder = m_tempFolder;
        SetModified();
    }
}

void COptionsBurnBasketDlg::SetDefaults()
{
    // These three values reach the store through SaveOptions, unlike the warning below.
    m_mode = kDefaultMode;
    m_showWelcome = 1;
    m_tempFolder = CBurnBasketOptions::DefaultTempFolder();
    ShowMembers();
    // Written into the store at once, also when the dialog is then cancelled.
    m_options->GetBurnBasketOptions().Lock()->viewerWarning = 1;
}

void COptionsBurnBasketDlg::OnBrowse()
{
    WCHAR path[MAX_PATH] = {};
    // The typed text, not the last loaded folder, is where browsing starts.
    GetDlgItemText(kTempFolder, m_tempFolder);
    // Cuts the text to MAX_PATH - 1 characters, 259, so that the terminator still fits in the
    // buffer.
    const int n = std::min(m_tempFolder.GetLength(), MAX_PATH - 1);
    std::copy_n(static_cast<const WCHAR*>(m_tempFolder), n, path);
    path[n] = 0;
    if (!BrowseForFolderPath(m_hWnd, path, LoadAppString(kBrowseTitle), /*newFolderButton=*/true))
        return;
    m_tempFolder = path;
    // ShowMembers is about to rewrite every control, so mode and welcome box are read first;
    // otherwise picking a folder would undo clicks made since loading.
    m_mode = SelectedMode();
    m_showWelcome = IsDlgButtonChecked(kShowWelcome) == BST_CHECKED ? 1 : 0;
    ShowMembers();
}
