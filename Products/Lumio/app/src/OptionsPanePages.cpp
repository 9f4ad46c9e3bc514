#include "Products/Lumio/app/OptionsPanePages.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/SettingsKey.h"
#include "Platform/win32/Registry.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/GenericOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsDlg.h"
#include "OptionsPageSupport.h"

#include <algorithm>
#include <atomic>

namespace
{
std::atomic<IPropertyPickers*> pickers{nullptr};

// The media decoder plug-in's settings, where its auto-play switch lives.
const WCHAR kMediaPlugInKey[] = u"Software\\Vor Systems\\Lumio\\PlugIns\\ID_Clip";
const WCHAR kAutoPlayValue[] = u"MDEAutoPlay";
// The preview modes, one text with the names separated by '|'.
constexpr UINT kPreviewModeNames = 3247;
// Page defaults.
constexpr int kDefaultPreviewMode = 4;
constexpr int kDefaultDelayPosition = 1;

int CheckState(bool on)
{
    return on ? BST_CHECKED : BST_UNCHECKED;
}
} // namespace

void SetPropertyPickers(IPropertyPickers* installed)
{
    pickers = installed;
}

IPropertyPickers* GetPropertyPickers()
{
    return pickers.load();
}

// ---- the preview pane -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(COptionsNewUIDlg, COptionsDlgTemplate)
ON_CONTROL_RANGE(BN_CLICKED, COptionsNewUIDlg::kInfoNone, COptionsNewUIDlg::kInfoLarge, OnInfoImage)
ON_BN_CLICKED(COptionsNewUIDlg::kFields, OnFields)
END_MESSAGE_MAP()

COptionsNewUIDlg::COptionsNewUIDlg(CWnd* parent, COptions* options, options_frame::IBrowser* browser)
    : COptionsDlgTemplate(IDD, parent, options, kTitle), m_browser(browser)
{
}

BOOL COptionsNewUIDlg::OnInitDialog()
{
    // The modes first, so that loading selects among them.
    optionspage::FillComboFromText(this, kPreviewMode, kPreviewModeNames);
    SendDlgItemMessage(kDelay, TBM_SETRANGEMIN, FALSE, 0);
    SendDlgItemMessage(kDelay, TBM_SETRANGEMAX, FALSE, kDelaySteps);
    COptionsDlgTemplate::OnInitDialog();
    SendDlgItemMessage(kDelay, TBM_SETTICFREQ, kDelayStep, 0);
    return TRUE;
}

void COptionsNewUIDlg::LoadOptions()
{
    if (!IsFeatureAvailable(kInfoImageFeature))
        for (int id : {kFields, kInfoNone, kInfoSmall, kInfoLarge, kInfoLabel})
            if (CWnd* control = GetDlgItem(id))
                control->ShowWindow(SW_HIDE);
    {
        auto browser = m_options->GetBrowserOptions();
        auto guard = browser.Lock();
        m_loadedPreviewMode = guard->previewMode;
        m_loadedDelay = guard->previewDelay;
        m_playMedia = m_loadedPlayMedia = guard->previewMCI;
        m_placeholder = m_loadedPlaceholder = guard->showPreviewPlaceHolder;
        m_infoImage = m_loadedInfoImage = guard->previewShowInfoImage;
    }
    CSettingsKey media(HKEY_CURRENT_USER, kMediaPlugInKey);
    m_autoPlay = m_loadedAutoPlay = int(media.GetDWORD(kAutoPlayValue, 0));

    SendDlgItemMessage(kPreviewMode, CB_SETCURSEL, WPARAM(m_loadedPreviewMode));
    SendDlgItemMessage(kDelay, TBM_SETPOS, TRUE, std::clamp(m_loadedDelay / kDelayStep, 0, kDelaySteps));
    CheckDlgButton(kPlayMedia, CheckState(m_playMedia));
    CheckDlgButton(kPlaceholder, CheckState(m_placeholder));
    CheckDlgButton(kAutoPlay, CheckState(m_autoPlay));
    CheckRadioButton(kInfoNone, kInfoLarge, kInfoNone + std::clamp(m_infoImage, 0, 2));
}

void COptionsNewUIDlg::SaveOptions()
{
    m_playMedia = Checked(kPlayMedia);
    m_placeholder = Checked(kPlaceholder);
    m_autoPlay = Checked(kAutoPlay);
    const int delay = int(SendDlgItemMessage(kDelay, TBM_GETPOS)) * kDelayStep;
    const int mode = int(SendDlgItemMessage(kPreviewMode, CB_GETCURSEL));
    {
        auto browser = m_options->GetBrowserOptions();
        auto guard = browser.Lock();
        if (m_playMedia != m_loadedPlayMedia)
        {
            guard->previewMCI = m_playMedia;
            SetModified();
        }
        if (delay != m_loadedDelay)
        {
            guard->previewDelay = delay;
            SetModified();
        }
        if (mode != m_loadedPreviewMode)
        {
            guard->previewMode = mode;
            SetModified();
        }
        if (m_placeholder != m_loadedPlaceholder)
        {
            guard->showPreviewPlaceHolder = m_placeholder;
            SetModified();
        }
    }
    if (m_autoPlay != m_loadedAutoPlay)
    {
        CSettingsKey media(HKEY_CURRENT_USER, kMediaPlugInKey);
        media.SetDWORD(kAutoPlayValue, DWORD(m_autoPlay));
        SetModified();
    }
    if (m_infoImage != m_loadedInfoImage)
        SetModified(); // written when its radio was clicked
}

void COptionsNewUIDlg::SetDefaults()
{
    SendDlgItemMessage(kPreviewMode, CB_SETCURSEL, kDefaultPreviewMode);
    SendDlgItemMessage(kDelay, TBM_SETPOS, TRUE, kDefaultDelayPosition);
    CheckDlgButton(kPlayMedia, BST_CHECKED);
    CheckDlgButton(kPlaceholder, BST_UNCHECKED);
    CheckDlgButton(kAutoPlay, BST_UNCHECKED);
}

void COptionsNewUIDlg::OnInfoImage(UINT id)
{
    m_infoImage = int(id) - kInfoNone;
    auto browser = m_options->GetBrowserOptions();
    browser.Lock()->previewShowInfoImage = m_infoImage;
}

void COptionsNewUIDlg::OnFields()
{
    IPropertyPickers* picker = GetPropertyPickers();
    if (!picker)
        return;
    std::vector<int32_t> current, defaults, chosen;
    {
        auto browser = m_options->GetBrowserOptions();
        auto guard = browser.Lock();
        guard->GetPreviewPhotoInfo(current);
        defaults = CBrowserOptions::DefaultPhotoInfoTags();
    }
    IDataManager* context = m_browser ? m_browser->GetDataManager() : nullptr;
    if (picker->PickPreviewFields(context, this, current, defaults, chosen) != IDOK)
        return;
    auto browser = m_options->GetBrowserOptions();
    browser.Lock()->SetPreviewPhotoInfo(chosen);
    SetModified();
}

// ---- the properties pane ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(COptionsPropertyPaneDlg, COptionsDlgTemplate)
ON_BN_CLICKED(COptionsPropertyPaneDlg::kShowPane, OnShowPane)
ON_BN_CLICKED(COptionsPropertyPaneDlg::kFields, OnFields)
END_MESSAGE_MAP()

COptionsPropertyPaneDlg::COptionsPropertyPaneDlg(CWnd* parent, COptions* options, IDataManager* dataManager)
    : COptionsDlgTemplate(IDD, parent, options, kTitle), m_dataManager(dataManager)
{
}

BOOL COptionsPropertyPaneDlg::OnInitDialog()
{
    COptionsDlgTemplate::OnInitDialog();
    EnableEditing();
    return TRUE;
}

void COptionsPropertyPaneDlg::EnableEditing()
{
    const BOOL on = IsDlgButtonChecked(kShowPane) == BST_CHECKED;
    for (int id : {kPaneTitle, kFields})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(on);
}

void COptionsPropertyPaneDlg::LoadOptions()
{
    auto generic = m_options->GetGenericOptions();
    auto guard = generic.Lock();
    m_loadedShowPane = guard->showCustomPropertyPane;
    m_loadedTitle = guard->propertyPaneTitle;
    CheckDlgButton(kShowPane, CheckState(m_loadedShowPane));
    SetDlgItemText(kPaneTitle, m_loadedTitle);
}

void COptionsPropertyPaneDlg::SaveOptions()
{
    const int showPane = IsDlgButtonChecked(kShowPane) == BST_CHECKED;
    CString title;
    GetDlgItemText(kPaneTitle, title);
    auto generic = m_options->GetGenericOptions();
    auto guard = generic.Lock();
    if (showPane != m_loadedShowPane)
    {
        guard->showCustomPropertyPane = showPane;
        SetModified();
    }
    if (title != m_loadedTitle)
    {
        guard->propertyPaneTitle = title;
        SetModified();
    }
}

void COptionsPropertyPaneDlg::SetDefaults()
{
    CheckDlgButton(kShowPane, BST_CHECKED);
}

void COptionsPropertyPaneDlg::OnShowPane()
{
    EnableEditing();
}

void COptionsPropertyPaneDlg::OnFields()
{
    IPropertyPickers* picker = GetPropertyPickers();
    if (!picker || picker->PickCustomProperties(m_dataManager, m_options->GetGenericOptions()) != IDOK)
        return;
    m_pickerChanged = TRUE;
    if (auto* dialog = dynamic_cast<COptionsDlg*>(GetParent()))
        dialog->SetPickerChangeFlag();
}

// ---- the quick search -----------------------------------------------------------------------

COptionsQuickSearchDlg::COptionsQuickSearchDlg(CWnd* parent, COptions* options)
    : COptionsDlgTemplate(IDD, parent, options, kTitle)
{
}

void COptionsQuickSearchDlg::LoadOptions()
{
    int32_t flags = 0;
    {
        auto browser = m_options->GetBrowserOptions();
        flags = browser.Lock()->simpleSearch;
    }
    const int boxes[] = {kNameBox, kTextBox, kTagBox};
    const int32_t bits[] = {kNameBit, kTextBit, kTagBit};
    for (int i = 0; i < 3; ++i)
    {
        m_loaded[i] = (flags & bits[i]) != 0;
        CheckDlgButton(boxes[i], CheckState(m_loaded[i]));
    }
}

void COptionsQuickSearchDlg::SaveOptions()
{
    const int boxes[] = {kNameBox, kTextBox, kTagBox};
    const int32_t bits[] = {kNameBit, kTextBit, kTagBit};
    bool changed = false;
    int32_t flags = 0;
    for (int i = 0; i < 3; ++i)
    {
        const bool on = IsDlgButtonChecked(boxes[i]) == BST_CHECKED;
        changed |= on != m_loaded[i];
        if (on)
            flags += bits[i];
    }
    if (!changed)
        return;
    auto browser = m_options->GetBrowserOptions();
    browser.Lock()->simpleSearch = flags; // every other bit 0
    SetModified();
}
