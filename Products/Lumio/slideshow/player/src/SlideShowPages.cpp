/*
 * Runs the four pages of the slide show's settings dialog: file source, basic, advanced and text.
 * Settings are copied into a page's members before its window exists, OnInitDialog shows them, and
 * WriteSettings hands the members back to the options object. A page without a window returns the
 * values it was given, which is why the exchange with the controls is skipped when m_hWnd is null.
 * DoDataExchange covers part of the controls; the rest update their members from OnCommand or
 * OnNotify as the user acts. The basic page also runs a live preview that follows its settings.
 */
#include "Products/Lumio/slideshow/player/SlideShowPages.h"

#include "AnimationSupport.h"
#include "Common/foundation/FeatureFlags.h"
#include "Common/imaging/Image.h"
#include "Common/items/DataManager.h"
#include "Common/items/MetadataUtility.h"
#include "Platform/mfc/FontDialog.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/ListView.h"
#include "Products/Lumio/properties/MultiplePropertyPickerDialog.h"
#include "Products/Lumio/slideshow/player/D3DSlideShow.h"
#include "Products/Lumio/slideshow/player/OldSlideShow.h"
#include "Products/Lumio/slideshow/player/OldSlideShowItem.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <tuple>

using slideshow::PlayerText;

namespace
{
// A control the page does not have is skipped, so callers need not check for it.
void Show(HWND page, UINT id, bool shown)
{
    if (HWND item = ::GetDlgItem(page, int(id)))
        ::ShowWindow(item, shown ? SW_SHOW : SW_HIDE);
}

void Enable(HWND page, UINT id, bool enabled)
{
    if (HWND item = ::GetDlgItem(page, int(id)))
        ::EnableWindow(item, enabled);
}

// A control's rectangle in its page's client coordinates.
RECT PlaceOf(HWND page, UINT id)
{
    // Stays all zero if the control is missing. GetWindowRect gives screen coordinates; mapping
    // the rectangle as two points converts both corners in one call.
    RECT r{};
    if (HWND item = ::GetDlgItem(page, int(id)))
    {
        ::GetWindowRect(item, &r);
        ::MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
    }
    return r;
}

// The length reported beforehand may be larger than the text, so the string is cut to what
// GetWindowTextW really copied. The extra character is room for the terminator.
std::u16string TextOf(HWND item)
{
    if (!item)
        return {};
    const int n = ::GetWindowTextLengthW(item);
    std::u16string text(size_t(std::max(n, 0)) + 1, u'\0');
    text.resize(size_t(std::max(::GetWindowTextW(item, text.data(), n + 1), 0)));
    return text;
}

// Reads an entry from the list part, whatever the box shows at the moment. An invalid index gives
// empty text.
std::u16string ComboText(HWND combo, int index)
{
    const LRESULT n = ::SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(index), 0);
    if (n == CB_ERR)
        return {};
    // CB_GETLBTEXTLEN does not count the terminator, which CB_GETLBTEXT writes too; the resize
    // below drops it again.
    std::u16string text(size_t(n) + 1, u'\0');
    ::SendMessageW(combo, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(size_t(n));
    return text;
}

// Returns the index the box gave the entry, which in a sorted box need not be the last one.
int AddComboText(HWND combo, const std::u16string& text)
{
    return int(::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

// "%d" placeholders filled in turn.
std::u16string Format(std::u16string text, std::initializer_list<int> numbers)
{
    // Digits contain no "%d", so searching from the start finds the next open placeholder each
    // time: "%d files, %d folders" with 12 and 3 becomes "12 files, 3 folders". Numbers without a
    // placeholder are dropped, and placeholders without a number stay in the text.
    for (int n : numbers)
    {
        const size_t at = text.find(u"%d");
        if (at == std::u16string::npos)
            break;
        std::u16string digits;
        for (char c : std::to_string(n))
            digits += char16_t(c);
        text.replace(at, 2, digits);
    }
    return text;
}

// The theme and effect texts offered, in their combo boxes' order.
constexpr UINT kThemeTexts[] = {1542, CSlideShowOptions::kTextThemePanAndZoom, CSlideShowOptions::kTextThemeTwoPictures,
                                CSlideShowOptions::kTextThemeFourPictures, CSlideShowOptions::kTextThemeCollage};
// The first entry is the same text as in the theme list and is not among those PictureEffectOfText
// looks up. The other entries stand in the order of their effect numbers, 1 to 4.
constexpr UINT kEffectTexts[] = {1542, CSlideShowOptions::kTextEffectChannelMixer,
                                 CSlideShowOptions::kTextEffectColorize, CSlideShowOptions::kTextEffectSaturation,
                                 CSlideShowOptions::kTextEffectDiffuseGlow};

} // namespace

// ---- the file source ----------------------------------------------------------------------------------------------

CSlideShowFileSelectionPage::CSlideShowFileSelectionPage() : CPropertyPage(IDD) {}

// Call this before the page's window is created, as OnInitDialog builds the source list from the
// situation. For situations 0 to 3 options must already be set, or choice and dontAsk keep their
// earlier values. Situation 4 has a fixed choice and does not look at the options.
void CSlideShowFileSelectionPage::SetSituation(int s, int folders, int items)
{
    situation = s;
    folderCount = folders;
    itemCount = items;
    if (s == 4)
        choice = kSourceViewerList;
    else if (options && s >= 0 && s < 4)
    {
        choice = options->GetSourceChoice(s);
        dontAsk = options->GetSourceDontAsk(s);
    }
}

// Fills the source box with the choices that fit the situation, selects the current one and shows
// its description. The numbers in each pair are a text id and the choice it stands for.
BOOL CSlideShowFileSelectionPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    struct Entry
    {
        UINT text;
        int choice;
    };
    std::vector<Entry> entries;
    std::u16string summary;
    switch (situation)
    {
    case 0:
        entries = {{1439, 0}, {1440, 1}};
        // This situation can come with no items at all, and then says so instead of showing a
        // count of 0.
        summary = itemCount > 0 ? Format(PlayerText(kTextItems), {itemCount}) : PlayerText(kTextNothingSelected);
        break;
    case 1:
        entries = {{1439, 0}, {1440, 1}, {1443, 2}};
        summary = Format(PlayerText(kTextItems), {itemCount});
        break;
    case 2:
        entries = {{1439, 0}, {1440, 1}, {1441, 3}, {1442, 4}};
        summary = Format(PlayerText(kTextFolders), {folderCount});
        break;
    case 3:
        entries = {{1439, 0}, {1440, 1}, {1443, 2}, {1444, 5}, {1445, 6}, {1441, 3}, {1442, 4}};
        summary = Format(PlayerText(kTextItemsAndFolders), {itemCount, folderCount});
        break;
    case 4:
        entries = {{1446, 7}};
        summary = PlayerText(kTextNothingSelected);
        break;
    default: break;
    }
    // The basket is offered last, and not in situation 4, where the viewer's list is the single
    // entry.
    if (situation >= 0 && situation < 4 && basket)
        entries.push_back({1459, kSourceBasket});
    const HWND combo = ::GetDlgItem(m_hWnd, kSource);
    for (const Entry& e : entries)
    {
        // The choice travels as item data because positions differ between situations: the third
        // entry stands for choice 2 in situation 1 but for choice 3 in situation 2. Using the
        // returned index keeps text and choice together.
        const int at = AddComboText(combo, PlayerText(e.text));
        ::SendMessageW(combo, CB_SETITEMDATA, WPARAM(at), LPARAM(e.choice));
    }
    ::SetDlgItemTextW(m_hWnd, kSummary, summary.c_str());
    UpdateData(FALSE);
    // The entry of the current choice; a choice the situation does not offer selects none.
    int selected = -1;
    // The check keeps choice a valid index into kChoiceTexts; it can be -1 when nothing was
    // selected.
    if (choice >= 0 && choice <= kSourceBasket)
    {
        const std::u16string text = PlayerText(kChoiceTexts[choice]);
        selected = int(::SendMessageW(combo, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(text.c_str())));
    }
    if (selected < 0)
        ::SendMessageW(combo, CB_SETCURSEL, WPARAM(-1), 0);
    // Selecting an entry from code sends no CBN_SELCHANGE, so the handler is called directly to
    // set the description and bring choice in line with the box.
    OnSourceChanged();
    return TRUE;
}

// The source box is not exchanged here; OnSourceChanged keeps choice up to date.
void CSlideShowFileSelectionPage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Check(pDX, kDontAsk, dontAsk);
}

// Takes the choice from the item data, not from the position. With nothing selected choice becomes
// -1 and the description stays as it is.
void CSlideShowFileSelectionPage::OnSourceChanged()
{
    const HWND combo = ::GetDlgItem(m_hWnd, kSource);
    const LRESULT selected = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (selected == CB_ERR)
    {
        choice = -1;
        return;
    }
    choice = int(::SendMessageW(combo, CB_GETITEMDATA, WPARAM(selected), 0));
    if (choice >= 0 && choice <= kSourceBasket)
        ::SetDlgItemTextW(m_hWnd, kDescription, PlayerText(kDescriptions[choice]).c_str());
}

BOOL CSlideShowFileSelectionPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kSource && HIWORD(wParam) == CBN_SELCHANGE)
    {
        OnSourceChanged();
        return TRUE;
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

// A property page gets its window when it is first shown. If the user never opened this one, the
// values set by SetSituation are written back.
void CSlideShowFileSelectionPage::WriteSettings(CSlideShowOptions& settings)
{
    if (m_hWnd)
        UpdateData(TRUE);
    // The viewer's list and the screen-saver variant keep no answer.
    if (situation < 0 || situation >= 4)
        return;
    settings.SetSourceChoice(situation, choice);
    settings.SetSourceDontAsk(situation, dontAsk);
}

// ---- the basic page -----------------------------------------------------------------------------------------------

CSlideShowBasicPage::CImageSrcEx::CImageSrcEx() = default;

// The image belongs to this object; the preview's slides are given only the address of the source.
CSlideShowBasicPage::CImageSrcEx::~CImageSrcEx() { delete image; }

// Frees the earlier image first, so the pictures can be loaded again each time the page's window
// is created.
bool CSlideShowBasicPage::CImageSrcEx::Load(UINT id)
{
    delete image;
    image = new Image(u"image.jpg", AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
    return image != nullptr;
}

CSlideShowBasicPage::CSlideShowBasicPage() : CPropertyPage(IDD) {}

CSlideShowBasicPage::~CSlideShowBasicPage() = default;

// Copies the settings the page edits, so changes stay in the page until WriteSettings. The numbers
// for the preview are derived from the texts here, and again in OnComboChanged. A pointer to the
// settings is kept as well, so they must outlive its use.
void CSlideShowBasicPage::TakeSettings(const CSlideShowOptions& s)
{
    options = &s;
    background = s.GetBGColor();
    delay = s.GetDelay();
    theme = s.GetTheme();
    effect = s.GetEffect();
    s.GetTransitions(transitions);
    pictureEffect = CSlideShowOptions::PictureEffectOfText(effect);
    displayMode = CSlideShowOptions::DisplayModeOfTheme(theme);
}

// Creates the presenter and gives it two slides made from the sample pictures, which must be
// loaded before this. It returns false only when the Direct3D presenter could not be created; the
// caller then tries again with the other one.
bool CSlideShowBasicPage::MakePreview(bool d3d, RECT area)
{
    CSlideShowItem* made[2] = {};
    if (d3d)
        preview = std::make_unique<CD3DSlideShow>();
    else
        preview = std::make_unique<COldSlideShow>(/*randomDissolve=*/0);
    const int created = preview->CreatePreview(this, area, kPreviewControlId, /*child=*/1);
    if (!created && d3d)
        return false;
    for (int i = 0; i < 2; ++i)
    {
        made[i] = d3d ? static_cast<CSlideShowItem*>(new CD3DSlideShowItem(&sources[i], 1))
                      : static_cast<CSlideShowItem*>(new COldSlideShowItem(&sources[i], 1));
        made[i]->SetBackgroundColor(background);
        preview->AddItem(made[i]);
        // Kept so that colour and transitions can be changed later. The pointers are cleared
        // whenever the preview is reset and must not be used after that.
        slides[i] = made[i];
    }
    return true;
}

BOOL CSlideShowBasicPage::OnInitDialog()
{
    // Filling the list and the delay field below sends change messages. Without this flag,
    // OnTransitionChanged would rebuild the transitions from a half-filled list and lose the
    // stored ones.
    initialising = true;
    CPropertyPage::OnInitDialog();
    // The slides made in MakePreview point to these sources, so the pictures come first.
    sources[0].Load(kPreviewPicture1);
    sources[1].Load(kPreviewPicture2);
    RECT area = PlaceOf(m_hWnd, kPreviewArea);
    ::InflateRect(&area, -kPreviewInset, -kPreviewInset);
    preview.reset();
    slides[0] = slides[1] = nullptr;
    if (!MakePreview(direct3D, area))
    {
        // No Direct3D preview here: the fallback one, for the rest of the dialog.
        preview.reset();
        // The layout code further down reads this flag again and removes the display mode box.
        direct3D = false;
        MakePreview(false, area);
    }
    preview->SetDelay(kPreviewDelayMs);
    preview->SetTransitionTime(kPreviewTransitionMs);
    preview->SetPictureEffect(pictureEffect);
    preview->SetDisplayMode(displayMode);
    // Needs the preview and both slides, since the transitions are given to the slides by their
    // position in the presenter's own list.
    SetPreviewTransitions();
    preview->SetCacheSize(kPreviewCacheSize);
    preview->SetShowControls(0);
    preview->ShowWindow(SW_SHOW);

    // The transitions the preview offers, ticked as the settings say.
    const HWND list = ::GetDlgItem(m_hWnd, kTransitions);
    ::SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH | LVCF_TEXT;
    column.cx = kListColumnWidth;
    column.pszText = const_cast<LPWSTR>(u"");
    ::SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    std::vector<std::u16string> names;
    // The rows come from the presenter in use, so a stored transition it does not offer gets no
    // row.
    preview->GetTransitionNames(names);
    for (size_t i = 0; i < names.size(); ++i)
    {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = int(i);
        item.pszText = names[i].data();
        item.lParam = LPARAM(i);
        const int at = int(::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        const bool ticked = std::find(transitions.begin(), transitions.end(), names[i]) != transitions.end();
        LVITEMW state{};
        state.stateMask = LVIS_STATEIMAGEMASK;
        // The check box is a state image: 1 is empty and 2 is ticked. The macro moves the number
        // into bits 12 to 15, so ticked is 0x2000.
        state.state = INDEXTOSTATEIMAGEMASK(ticked ? 2 : 1);
        ::SendMessageW(list, LVM_SETITEMSTATE, WPARAM(at), reinterpret_cast<LPARAM>(&state));
    }
    // The button states depend on the finished list, so this follows the loop.
    UpdateTransitionButtons();

    Show(m_hWnd, kScreenSaverNote, screenSaver);

    // The display modes and picture effects, the stored ones chosen.
    auto fill = [this](UINT id, const UINT* texts, size_t count, const std::u16string& stored) {
        const HWND combo = ::GetDlgItem(m_hWnd, int(id));
        int chosen = 0;
        for (size_t i = 0; i < count; ++i)
        {
            const std::u16string text = PlayerText(texts[i]);
            AddComboText(combo, text);
            // The first matching text wins. Stored text that matches none leaves index 0, the
            // first entry, selected.
            if (text == stored && chosen == 0)
                chosen = int(i);
        }
        ::SendMessageW(combo, CB_SETCURSEL, WPARAM(chosen), 0);
    };
    fill(kTheme, kThemeTexts, std::size(kThemeTexts), theme);
    fill(kEffect, kEffectTexts, std::size(kEffectTexts), effect);

    if (!direct3D)
    {
        // The fallback presenter has no display modes: the list takes their room.
        const RECT combo = PlaceOf(m_hWnd, kTheme);
        // The list grows by the height of the hidden box and the two buttons move down by the same
        // amount. With a box 21 high, a list of 100 becomes 121 and the buttons sit 21 lower.
        const int height = combo.bottom - combo.top;
        Show(m_hWnd, kTheme, false);
        Show(m_hWnd, kThemeLabel, false);
        for (UINT id : {kTickAll, kClearAll})
        {
            const RECT r = PlaceOf(m_hWnd, id);
            ::SetWindowPos(::GetDlgItem(m_hWnd, int(id)), nullptr, r.left, r.top + height, 0, 0,
                           SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
        }
        const RECT r = PlaceOf(m_hWnd, kTransitions);
        ::SetWindowPos(list, nullptr, 0, 0, r.right - r.left, r.bottom - r.top + height,
                       SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    }
    AttachColourButton();
    ::SendDlgItemMessageW(m_hWnd, kDelaySpin, UDM_SETRANGE32, kMinDelay, kMaxDelay);
    ::SendDlgItemMessageW(m_hWnd, kDelaySpin, UDM_SETPOS32, 0, delay);
    UpdateData(FALSE);
    // Cleared last, after UpdateData has filled the delay field, so its EN_CHANGE is still
    // ignored.
    initialising = false;
    return TRUE;
}

// The button is subclassed once, since a window object can be attached to only one window at a
// time. The colour is set on each call, so the button shows the page's current background.
void CSlideShowBasicPage::AttachColourButton()
{
    if (!colour.GetSafeHwnd())
        if (HWND button = ::GetDlgItem(m_hWnd, kBackground))
            colour.SubclassWindow(button);
    colour.currentcolor = background;
}

// Exchanges the delay by hand. The other controls of this page keep their members current through
// OnCommand and OnNotify.
void CSlideShowBasicPage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    const HWND field = ::GetDlgItem(m_hWnd, kDelay);
    if (!field)
        return;
    if (pDX->m_bSaveAndValidate)
    {
        // An empty or unreadable field leaves the delay as it was.
        const std::u16string text = TextOf(field);
        // Only plain digits count, so "-5" or "12a" also leaves the delay unchanged.
        if (!text.empty() && std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
        {
            long long value = 0;
            // Capping at each step keeps a long row of digits from overflowing: "99999999" stops
            // at 1000000, and the clamp below then brings it to the upper bound.
            for (char16_t c : text)
                value = std::min<long long>(value * 10 + (c - u'0'), 1000000);
            delay = int(std::clamp<long long>(value, kMinDelay, kMaxDelay));
        }
    }
    else
        ::SetDlgItemInt(m_hWnd, kDelay, UINT(delay), FALSE);
}

// Reads the field first, so a number just typed is included; without a window it gives the delay
// from the settings.
int CSlideShowBasicPage::GetDelay()
{
    if (m_hWnd)
        UpdateData(TRUE);
    return delay;
}

// Turns the chosen names into positions in the presenter's list and hands them to both slides. The
// positions follow the presenter's order: if it offers A, B and C and the settings hold C and A,
// the result is 0 and 2. Names it does not offer are left out.
void CSlideShowBasicPage::SetPreviewTransitions()
{
    if (!preview || !slides[0] || !slides[1])
        return;
    std::vector<std::u16string> names;
    preview->GetTransitionNames(names);
    std::vector<unsigned> positions;
    for (size_t i = 0; i < names.size(); ++i)
        if (std::find(transitions.begin(), transitions.end(), names[i]) != transitions.end())
            positions.push_back(unsigned(i));
    // No ticked transition, or none that this presenter knows: both slides get -1 in place of a
    // list.
    if (positions.empty())
    {
        slides[0]->SetTransition(-1);
        slides[1]->SetTransition(-1);
        return;
    }
    if (positions.size() == 1)
    {
        slides[0]->SetTransitions(positions, 0);
        slides[1]->SetTransitions(positions, 1); // out of range: a random start
        return;
    }
    std::srand(unsigned(std::time(nullptr)));
    const int n = int(positions.size());
    // Each slide gets its own starting position between 0 and n - 1; the two may be equal.
    slides[0]->SetTransitions(positions, std::rand() % n);
    slides[1]->SetTransitions(positions, std::rand() % n);
}

// Counts the rows whose state image is 2, found by shifting bits 12 to 15 down. With 3 of 5 ticked
// both buttons work, with 5 of 5 only the clearing one, and with an empty list neither.
void CSlideShowBasicPage::UpdateTransitionButtons()
{
    const HWND list = ::GetDlgItem(m_hWnd, kTransitions);
    const int count = int(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    int ticked = 0;
    for (int i = 0; i < count; ++i)
        ticked += (::SendMessageW(list, LVM_GETITEMSTATE, WPARAM(i), LVIS_STATEIMAGEMASK) >> 12) == 2;
    Enable(m_hWnd, kClearAll, ticked > 0);
    Enable(m_hWnd, kTickAll, ticked < count);
}

// Rebuilds the transitions from the whole list instead of tracking one row, so they end up in list
// order and cannot hold duplicates of a row. The preview and the two buttons follow.
void CSlideShowBasicPage::OnTransitionChanged(const NMHDR* header)
{
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
    // With both states 0 the notice is about something other than a row's state, such as its text.
    if (!change->uOldState && !change->uNewState)
        return;
    const HWND list = ::GetDlgItem(m_hWnd, kTransitions);
    // While the page is being filled or destroyed the list does not show the user's choice, so the
    // transitions are left alone.
    if (!initialising)
    {
        transitions.clear();
        const int count = int(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i)
            if ((::SendMessageW(list, LVM_GETITEMSTATE, WPARAM(i), LVIS_STATEIMAGEMASK) >> 12) == 2)
            {
                WCHAR text[256] = {};
                LVITEMW item{};
                item.iSubItem = 0;
                item.pszText = text;
                item.cchTextMax = 256;
                ::SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(i), reinterpret_cast<LPARAM>(&item));
                transitions.emplace_back(text);
            }
    }
    SetPreviewTransitions();
    UpdateTransitionButtons();
}

// Row -1 means all rows. The transitions are not changed here; the list's change notices arrive in
// OnNotify and OnTransitionChanged rebuilds them.
void CSlideShowBasicPage::TickAll(bool tick)
{
    const HWND list = ::GetDlgItem(m_hWnd, kTransitions);
    LVITEMW state{};
    state.stateMask = LVIS_STATEIMAGEMASK;
    state.state = INDEXTOSTATEIMAGEMASK(tick ? 2 : 1);
    ::SendMessageW(list, LVM_SETITEMSTATE, WPARAM(-1), reinterpret_cast<LPARAM>(&state));
    Enable(m_hWnd, kClearAll, tick);
}

// Keeps the delay member, the spin control and the field in step after the field's text changes.
void CSlideShowBasicPage::OnDelayChanged()
{
    const HWND spin = ::GetDlgItem(m_hWnd, kDelaySpin);
    // The spin control writes the limited value back into the field, which
    // tells its change again.
    if (!spin || changingDelay)
        return;
    // Set before anything below can write to the field, so the EN_CHANGE this causes returns at
    // the check above.
    changingDelay = true;
    UpdateData(TRUE);
    // DoDataExchange limits only a number it could read. With an empty field the delay may still
    // be a stored value outside the bounds, so it is limited here too.
    delay = std::clamp(delay, kMinDelay, kMaxDelay);
    if (int(::SendMessageW(spin, UDM_GETPOS32, 0, 0)) != delay)
        ::SendMessageW(spin, UDM_SETPOS32, 0, delay);
    // The field shows the bound a value outside them was limited to.
    const std::u16string text = TextOf(::GetDlgItem(m_hWnd, kDelay));
    // An empty field is not refilled by this step, so the user can clear it and type a new number.
    if (!text.empty() && ::GetDlgItemInt(m_hWnd, kDelay, nullptr, FALSE) != UINT(delay))
        ::SetDlgItemInt(m_hWnd, kDelay, UINT(delay), FALSE);
    changingDelay = false;
}

// Reads the selected list entry, because the box's own text may not be updated yet when
// CBN_SELCHANGE arrives. No selection gives empty text. Any id other than kTheme is handled as the
// effect box, so the caller must pass one of the two.
void CSlideShowBasicPage::OnComboChanged(UINT id)
{
    const HWND combo = ::GetDlgItem(m_hWnd, int(id));
    const int selected = int(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
    const std::u16string text = selected >= 0 ? ComboText(combo, selected) : std::u16string();
    if (id == kTheme)
    {
        theme = text;
        displayMode = CSlideShowOptions::DisplayModeOfTheme(theme);
        if (preview)
            preview->SetDisplayMode(displayMode);
    }
    else
    {
        effect = text;
        pictureEffect = CSlideShowOptions::PictureEffectOfText(effect);
        if (preview)
            preview->SetPictureEffect(pictureEffect);
    }
}

// Handles the buttons, the delay field and the two boxes, and leaves other commands to the base
// class.
BOOL CSlideShowBasicPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (code == BN_CLICKED && id == kTickAll)
    {
        TickAll(true);
        return TRUE;
    }
    if (code == BN_CLICKED && id == kClearAll)
    {
        TickAll(false);
        return TRUE;
    }
    if (code == BN_CLICKED && id == kBackground)
    {
        // The colour button has taken its new colour by now.
        background = colour.currentcolor;
        for (CSlideShowItem* slide : slides)
            if (slide)
                slide->SetBackgroundColor(background);
        return TRUE;
    }
    if (code == EN_CHANGE && id == kDelay)
    {
        // Setting the delay field in OnInitDialog sends EN_CHANGE as well; it is swallowed here
        // until the page is ready.
        if (!initialising)
            OnDelayChanged();
        return TRUE;
    }
    if (code == CBN_SELCHANGE && (id == kTheme || id == kEffect))
    {
        OnComboChanged(id);
        return TRUE;
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

// Takes only the transition list's change notices. Clicks on the check boxes and the changes made
// by TickAll both arrive this way.
BOOL CSlideShowBasicPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == kTransitions && header->code == LVN_ITEMCHANGED)
    {
        OnTransitionChanged(header);
        if (pResult)
            *pResult = 0;
        return TRUE;
    }
    return CPropertyPage::OnNotify(wParam, lParam, pResult);
}

// The preview runs only while its page is the active one; OnKillActive stops it again. It can be
// null once the window has been destroyed.
BOOL CSlideShowBasicPage::OnSetActive()
{
    if (preview)
        preview->Play(1);
    return CPropertyPage::OnSetActive();
}

BOOL CSlideShowBasicPage::OnKillActive()
{
    if (preview)
        preview->Stop(1);
    return CPropertyPage::OnKillActive();
}

// Destroys the preview before the base class handles WM_DESTROY, while the page's window still
// exists.
LRESULT CSlideShowBasicPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY)
    {
        // Keeps list notices that arrive during destruction from emptying the transitions, which
        // WriteSettings may still need.
        initialising = true;
        preview.reset();
        // SetPreviewTransitions and the colour handler check these pointers, so clearing them
        // stops both from reaching slides of the old preview.
        slides[0] = slides[1] = nullptr;
    }
    return CPropertyPage::WindowProc(message, wParam, lParam);
}

// Stores the theme and effect as text; the numbers used for the preview are worked out again when
// settings are taken. UpdateData comes first because it brings in the delay.
void CSlideShowBasicPage::WriteSettings(CSlideShowOptions& s)
{
    if (m_hWnd)
        UpdateData(TRUE);
    s.SetBGColor(background);
    s.SetDelay(delay);
    s.SetTransitions(transitions);
    s.SetTheme(theme);
    s.SetEffect(effect);
}

// ---- the advanced page --------------------------------------------------------------------------------------------

CSlideShowAdvancedPage::CSlideShowAdvancedPage() : CPropertyPage(IDD) {}

// Works before or after TakeSettings, since that method checks the flag too and sets repeat to 1
// itself.
void CSlideShowAdvancedPage::SetScreenSaver(bool on)
{
    screenSaver = on;
    if (on)
        repeat = 1;
}

void CSlideShowAdvancedPage::TakeSettings(const CSlideShowOptions& s)
{
    // Without the audio feature the page holds 0, but WriteSettings then skips the value, so the
    // user's stored setting survives.
    playAudio = IsFeatureAvailable(kAudioFeature) ? s.GetPlayExif() : 0;
    stretchImages = s.GetStretchImages();
    stretchVideo = s.GetStretchVideo();
    cacheSize = s.GetCacheSize();
    autoHide = s.GetAutoHide();
    repeat = screenSaver ? 1 : s.GetRepeat();
    direction = s.GetDirection();
    musicFolder = s.GetMusicFolder();
}

// Shows the settings and then hides or moves controls to suit the screen saver and the presenter
// in use. The cache slider's range runs from 0 to maxCacheSize, with a negative maximum treated as
// 0.
BOOL CSlideShowAdvancedPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    ::SendDlgItemMessageW(m_hWnd, kCacheSize, TBM_SETRANGE, TRUE, MAKELPARAM(0, std::max(maxCacheSize, 0)));
    if (screenSaver)
    {
        repeat = 1;
        Show(m_hWnd, kRepeat, false);
    }
    if (!IsFeatureAvailable(kAudioFeature))
        Show(m_hWnd, kPlayAudio, false);
    // Runs after the slider has its range, so the cache size is placed within the right limits.
    UpdateData(FALSE);
    if (screenSaver)
    {
        Show(m_hWnd, kAutoHide, false);
        Show(m_hWnd, kStretchVideo, false);
    }
    if (direct3D)
    {
        // No frames made ahead and no backward order: the two other orders
        // line up under the check boxes.
        for (UINT id : {UINT(kCacheSize), UINT(kCacheNote), UINT(kCacheLabel), UINT(kBackward)})
            Show(m_hWnd, id, false);
        // Changes only the left edge: the radio button keeps its own top and size.
        const auto alignWith = [this](UINT radio, UINT box) {
            const RECT r = PlaceOf(m_hWnd, radio);
            const RECT b = PlaceOf(m_hWnd, box);
            ::SetWindowPos(::GetDlgItem(m_hWnd, int(radio)), nullptr, b.left, r.top, 0, 0,
                           SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
        };
        alignWith(kForward, kStretchImages);
        alignWith(kRandom, kStretchVideo);
        if (!screenSaver)
        {
            // The stored folder goes in as the first entry and is selected. An empty one adds
            // nothing, so the box starts without a selection.
            const HWND combo = ::GetDlgItem(m_hWnd, kMusicFolder);
            if (!musicFolder.empty())
            {
                ::SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(musicFolder.c_str()));
                ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
            }
            ::SetDlgItemTextW(m_hWnd, kMusicLabel, PlayerText(kTextMusicLabel).c_str());
        }
        else
            for (UINT id : {UINT(kBrowse), UINT(kMusicFolder), UINT(kMusicLabel)})
                Show(m_hWnd, id, false);
    }
    else
        for (UINT id : {UINT(kBrowse), UINT(kMusicFolder)})
            Show(m_hWnd, id, false);
    return TRUE;
}

// Works in both directions for the check boxes and the slider. The play order and the music folder
// are not read back here; OnCommand keeps those two current.
void CSlideShowAdvancedPage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Check(pDX, kPlayAudio, playAudio);
    DDX_Check(pDX, kStretchImages, stretchImages);
    DDX_Check(pDX, kStretchVideo, stretchVideo);
    DDX_Check(pDX, kAutoHide, autoHide);
    DDX_Check(pDX, kRepeat, repeat);
    // Comes after the exchange so that the hidden repeat box cannot turn repeating off.
    if (screenSaver)
        repeat = 1; // a screen saver always plays on
    DDX_Slider(pDX, kCacheSize, cacheSize);
    // An unknown direction ticks the forward button, but the member keeps its value until the user
    // clicks one of the three.
    if (!pDX->m_bSaveAndValidate)
    {
        // One by one: the check boxes' numbers lie between the order's buttons.
        const UINT chosen = direction == kPlayReverse ? kBackward : direction == kPlayRandom ? kRandom : kForward;
        for (UINT id : {UINT(kForward), UINT(kBackward), UINT(kRandom)})
            ::SendDlgItemMessageW(m_hWnd, int(id), BM_SETCHECK, id == chosen ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

std::u16string CSlideShowAdvancedPage::MusicText() const
{
    const HWND combo = ::GetDlgItem(m_hWnd, kMusicFolder);
    const int selected = int(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
    // An entry chosen further down is read from the list, because the box's own text still shows
    // the earlier value during CBN_SELCHANGE. Typed text has no selection and is read from the
    // box, cut to kMaxPathChars.
    if (selected > 0)
        return ComboText(combo, selected);
    std::u16string text = TextOf(combo);
    if (text.size() > size_t(kMaxPathChars))
        text.resize(size_t(kMaxPathChars));
    return text;
}

// Lets the user pick a folder, starting from the one shown. The path buffer serves both as the
// starting folder and as the result.
void CSlideShowAdvancedPage::Browse()
{
    WCHAR path[MAX_PATH] = {};
    const std::u16string start = MusicText();
    // Copies at most MAX_PATH - 1 characters, 259, into a zeroed buffer, so the last one stays as
    // the terminator.
    std::copy_n(start.begin(), std::min<size_t>(start.size(), MAX_PATH - 1), path);
    if (!win::BrowseForFolderPathW(m_hWnd, nullptr, BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE, path))
        return;
    // Set directly, since selecting an entry from code below sends no CBN_SELCHANGE. After a
    // cancel this line is not reached and the folder stays as it was.
    musicFolder = path;
    const HWND combo = ::GetDlgItem(m_hWnd, kMusicFolder);
    // Searching the whole list for the exact path avoids a second entry for a folder that is
    // already there.
    LRESULT at = ::SendMessageW(combo, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(path));
    if (at == CB_ERR)
        at = ::SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(path));
    ::SendMessageW(combo, CB_SETCURSEL, WPARAM(at), 0);
}

BOOL CSlideShowAdvancedPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // The clicked button's direction is stored at once, because DoDataExchange writes these
    // buttons but does not read them.
    if (code == BN_CLICKED && (id == kForward || id == kBackward || id == kRandom))
    {
        direction = id == kForward ? kPlayForward : id == kBackward ? kPlayReverse : kPlayRandom;
        return TRUE;
    }
    if (code == BN_CLICKED && id == kBrowse)
    {
        Browse();
        return TRUE;
    }
    // Covers both picking an entry and typing, so musicFolder is current when WriteSettings runs.
    if (id == kMusicFolder && (code == CBN_SELCHANGE || code == CBN_EDITUPDATE))
    {
        musicFolder = MusicText();
        return TRUE;
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

// Like the three getters below, this exchanges the whole page, not just its own value. Before the
// window exists it returns what TakeSettings copied.
int CSlideShowAdvancedPage::GetCacheSize()
{
    if (m_hWnd)
        UpdateData(TRUE);
    return cacheSize;
}

int CSlideShowAdvancedPage::GetStretchImages()
{
    if (m_hWnd)
        UpdateData(TRUE);
    return stretchImages;
}

int CSlideShowAdvancedPage::GetStretchVideo()
{
    if (m_hWnd)
        UpdateData(TRUE);
    return stretchVideo;
}

int CSlideShowAdvancedPage::GetAutoHide()
{
    if (m_hWnd)
        UpdateData(TRUE);
    return autoHide;
}

// Expects the direction and music folder to be current already and reads only the exchanged
// controls here.
void CSlideShowAdvancedPage::WriteSettings(CSlideShowOptions& s)
{
    if (m_hWnd)
        UpdateData(TRUE);
    // Without the feature playAudio was forced to 0, so writing it would overwrite the stored
    // setting.
    if (IsFeatureAvailable(kAudioFeature))
        s.SetPlayExif(playAudio);
    s.SetStretchImages(stretchImages);
    s.SetStretchVideo(stretchVideo);
    s.SetCacheSize(cacheSize);
    s.SetAutoHide(autoHide);
    s.SetDirection(direction);
    s.SetRepeat(repeat);
    s.SetMusicFolder(musicFolder);
}

// ---- the text page ------------------------------------------------------------------------------------------------

CSlideShowTextPage::CSlideShowTextPage() : CPropertyPage(IDD) {}

// The values in braces must follow the order of Caption's fields: use, alignment, use of the
// background, text, background colour and font colour. The font starts out zeroed and is filled in
// by the call after each.
void CSlideShowTextPage::TakeSettings(const CSlideShowOptions& s)
{
    header = {s.GetUseHeader(), s.GetHeaderAlign(), s.GetUseHeaderBG(), s.GetHeaderText(), s.GetHeaderBGColor(),
              s.GetHeaderFontColor(), {}};
    s.GetHeaderFont(header.font);
    footer = {s.GetUseFooter(), s.GetFooterAlign(), s.GetUseFooterBG(), s.GetFooterText(), s.GetFooterBGColor(),
              s.GetFooterFontColor(), {}};
    s.GetFooterFont(footer.font);
}

// Fills the alignment boxes and colour buttons, shows both captions and then sets which controls
// are enabled.
BOOL CSlideShowTextPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // The exchange uses the entry's index as the alignment, so the order of these texts gives the
    // stored numbers their meaning.
    for (UINT id : {UINT(kHeaderAlign), UINT(kFooterAlign)})
        for (UINT text : {UINT(kTextLeft), UINT(kTextCentred), UINT(kTextRight)})
            AddComboText(::GetDlgItem(m_hWnd, int(id)), PlayerText(text));
    if (HWND b = ::GetDlgItem(m_hWnd, kHeaderBoxColour); b && !headerColour.GetSafeHwnd())
        headerColour.SubclassWindow(b);
    if (HWND b = ::GetDlgItem(m_hWnd, kFooterBoxColour); b && !footerColour.GetSafeHwnd())
        footerColour.SubclassWindow(b);
    headerColour.currentcolor = header.background;
    footerColour.currentcolor = footer.background;
    UpdateData(FALSE);
    // Looks at the captions and not at the check boxes, so it gives the right result from the
    // settings alone.
    ApplySwitches(header, kHeaderControls);
    ApplySwitches(footer, kFooterControls);
    return TRUE;
}

void CSlideShowTextPage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    // Pairs of pointers let one body serve header and footer and still change the members
    // themselves.
    for (auto [caption, ids] : {std::pair{&header, &kHeaderControls}, std::pair{&footer, &kFooterControls}})
    {
        DDX_Check(pDX, int(ids->on), caption->use);
        // DDX_Text works on a CString, so the text goes through a local one. When filling the
        // controls it comes back unchanged; when reading them it brings the user's text.
        CString text(caption->text.c_str());
        DDX_Text(pDX, int(ids->text), text);
        caption->text = text.GetString();
        DDX_CBIndex(pDX, int(ids->align), caption->align);
        DDX_Check(pDX, int(ids->box), caption->useBackground);
    }
}

// The switch itself is not in the list, so a caption that is off can be turned on again. The box
// colour needs both switches: with the caption on and its background off, the five controls are
// enabled and the colour button is not.
void CSlideShowTextPage::ApplySwitches(const Caption& caption, const Controls& ids)
{
    const bool on = caption.use != 0;
    for (UINT id : {ids.align, ids.font, ids.text, ids.field, ids.box})
        Enable(m_hWnd, id, on);
    Enable(m_hWnd, ids.boxColour, on && caption.useBackground);
}

// The colour is passed and fetched separately, because a LOGFONTW has no place for one. Cancelling
// returns before either is stored in the caption.
void CSlideShowTextPage::ChooseFont(Caption& caption)
{
    CFontDialog dialog(&caption.font, kFontFlags, nullptr, this);
    dialog.m_cf.rgbColors = caption.fontColour;
    if (dialog.DoModal() != IDOK)
        return;
    dialog.GetCurrentFont(&caption.font);
    caption.fontColour = dialog.GetColor();
}

// Lets the user pick metadata fields and puts their placeholders into the given edit control.
// Nothing happens without a data manager, after a cancel or when no field was picked.
void CSlideShowTextPage::InsertFields(UINT edit)
{
    if (!data)
        return;
    CMultiplePropertyPickerDialog picker(data, this);
    if (picker.DoModal() != IDOK || picker.tags.empty())
        return;
    CWideString placeholders;
    CMetadataUtility::FormatFieldList(placeholders, data->GetMetadataHandler(), picker.groups, picker.tags);
    // The text replaces the selection, or goes in at the caret if there is none. Only the control
    // changes here; the caption's text follows at the next UpdateData(TRUE).
    const HWND field = ::GetDlgItem(m_hWnd, int(edit));
    ::SendMessageW(field, EM_REPLACESEL, /*canUndo=*/TRUE,
                   reinterpret_cast<LPARAM>(placeholders.GetText() ? placeholders.GetText() : u""));
    ::SetFocus(field);
}

// Handles clicks for both captions in one loop; each tuple ties a caption to its control ids and
// its colour button.
BOOL CSlideShowTextPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) != BN_CLICKED)
        return CPropertyPage::OnCommand(wParam, lParam);
    for (auto [caption, ids, button] : {std::tuple{&header, &kHeaderControls, &headerColour},
                                        std::tuple{&footer, &kFooterControls, &footerColour}})
    {
        if (id == ids->on || id == ids->box)
        {
            // Comes before ApplySwitches, which reads the caption's members and would otherwise
            // act on the state before the click.
            UpdateData(TRUE);
            ApplySwitches(*caption, *ids);
            return TRUE;
        }
        if (id == ids->boxColour)
        {
            // DoDataExchange does not cover the colour, so it is taken from the button at the
            // click.
            caption->background = button->currentcolor;
            return TRUE;
        }
        if (id == ids->font)
        {
            ChooseFont(*caption);
            return TRUE;
        }
        if (id == ids->field)
        {
            InsertFields(ids->text);
            return TRUE;
        }
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

// UpdateData brings in the switches, texts and alignments. Fonts and colours were already stored
// in the captions when the user chose them.
void CSlideShowTextPage::WriteSettings(CSlideShowOptions& s)
{
    if (m_hWnd)
        UpdateData(TRUE);
    s.SetUseHeader(header.use);
    s.SetHeaderAlign(header.align);
    s.SetHeaderText(header.text);
    s.SetHeaderBGColor(header.background);
    s.SetHeaderFontColor(header.fontColour);
    s.SetHeaderFont(header.font);
    s.SetUseHeaderBG(header.useBackground);
    s.SetUseFooter(footer.use);
    s.SetFooterAlign(footer.align);
    s.SetFooterText(footer.text);
    s.SetFooterBGColor(footer.background);
    s.SetFooterFontColor(footer.fontColour);
    s.SetFooterFont(footer.font);
    s.SetUseFooterBG(footer.useBackground);
}
