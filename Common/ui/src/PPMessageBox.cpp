// The HTML message box: a dialog made at run time from a template without
// controls; the box creates its buttons and check box, measures its areas
// with three HTML drawers and paints them itself through a back buffer.
#include "Common/ui/PPMessageBox.h"

#include "Common/ui/PPHtmlDrawer.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Registry.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/SystemParameters.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Left free at both ends of a separator line and beside its caption; the icon table in the message
// uses the same number as its cell padding.
constexpr int kSeparatorGap = 5;
// Added on each side of a measured markup area, so markup 100 pixels wide needs 128 pixels of
// client width.
constexpr int kMarkupMargin = 14;
constexpr int kButtonGap = 11;
constexpr int kControlsMargin = 11;
constexpr int kControlsWithSeparator = 22;
constexpr int kCheckLeft = 10;
constexpr int kCheckSize = 13;
constexpr int kCheckLabelGap = 6;
constexpr int kMinButtonWidth = 80;
constexpr int kMinButtonHeight = 23;
constexpr int kMaxCustomButtons = 4;
constexpr int kMaxText = 260;
// Handed to the drawers as their hover callback message; the dialog procedure answers it by
// repainting the markup areas alone.
constexpr UINT kHoverMessage = 0x8064;
constexpr UINT_PTR kCountdownTimer = 1;
constexpr UINT kCountdownMs = 1000;
// Placed in the high word of the WM_COMMAND that the countdown sends. The dialog procedure passes
// on only the low word, so the box treats it like a click.
constexpr WORD kAutoCloseNotification = 0x8000;
// Used both for the template and for AdjustWindowRectEx in Layout. The two must agree, or the
// client area would come out larger or smaller than the measured one.
constexpr DWORD kBoxStyle = 0x90C80880; // pop-up, visible, caption, system menu, centred, modal frame
// A provisional size in dialog units; InitDialog replaces it with the measured size before the box
// is first painted.
constexpr short kTemplateSize = 100;
// DialogBoxIndirectParamW returns this value when the dialog cannot be created.
constexpr int kFailure = -1;

// Ties a button or label id to its string resource and to the English text used when no other
// source supplies one.
struct Label
{
    UINT id;
    UINT stringId;
    const char16_t* text;
};
// GetButtonText searches this table by id. The two PPMB_LABEL entries are not buttons: one labels
// the check box, the other is a format that takes the caption first and the seconds second.
constexpr Label kLabels[] = {
    {IDOK, 9001, u"OK"},
    {IDCANCEL, 9002, u"Cancel"},
    {IDABORT, 9005, u"Abort"},
    {IDRETRY, 9004, u"Retry"},
    {IDIGNORE, 9003, u"Ignore"},
    {IDYES, 9007, u"Yes"},
    {IDNO, 9008, u"No"},
    {IDHELP, 9006, u"Help"},
    {IDTRYAGAIN_PP, 9015, u"Try again"},
    {IDCONTINUE_PP, 9009, u"Continue"},
    {IDSKIP, 9018, u"Skip"},
    {IDSKIPALL, 9019, u"Skip all"},
    {IDIGNOREALL, 9017, u"Ignore all"},
    {IDYESTOALL, 9013, u"Yes to all"},
    {IDNOTOALL, 9014, u"No to all"},
    {IDREPORT, 9016, u"Report"},
    {IDMOREEXPANDED, 9011, u"<< More"},
    {IDMORE, 9010, u"More >>"},
    {PPMB_LABEL_CHECKBOX, 9012, u"Do not show again"},
    {PPMB_LABEL_COUNTDOWN, 9020, u"%s (%d seconds remaining)"},
};

// The buttons of a set, and whether Esc and the close box are allowed.
struct ButtonSet
{
    std::vector<UINT> ids;
    bool escape;
};

// Turns the style's button-set bits into button ids in display order. The order matters, because
// the default button is chosen by position and not by id.
ButtonSet SetButtons(DWORD style)
{
    const bool yesAll = style & PPMB_YESTOALL, noAll = style & PPMB_NOTOALL;
    // Builds the part shared by the two Yes/No sets. With both flags the order is Yes, Yes to all,
    // No, No to all, so adding Yes to all moves No from index 1 to index 2.
    auto yesNo = [&] {
        std::vector<UINT> ids{IDYES};
        if (yesAll)
            ids.push_back(IDYESTOALL);
        ids.push_back(IDNO);
        if (noAll)
            ids.push_back(IDNOTOALL);
        return ids;
    };
    switch (style & PPMB_BUTTONSET_MASK)
    {
    case PPMB_OK: return {{IDOK}, true};
    case PPMB_OKCANCEL: return {{IDOK, IDCANCEL}, true};
    case PPMB_ABORTRETRYIGNORE: return {{IDABORT, IDRETRY, IDIGNORE}, false};
    case PPMB_YESNOCANCEL:
    {
        auto ids = yesNo();
        ids.push_back(IDCANCEL);
        return {ids, true};
    }
    case PPMB_YESNO: return {yesNo(), false};
    case PPMB_RETRYCANCEL: return {{IDRETRY, IDCANCEL}, true};
    case PPMB_CANCELTRYCONTINUE: return {{IDCANCEL, IDTRYAGAIN_PP, IDCONTINUE_PP}, true};
    case PPMB_CONTINUEABORT: return {{IDCONTINUE_PP, IDABORT}, false};
    case PPMB_SKIPSKIPALLCANCEL: return {{IDSKIP, IDSKIPALL, IDCANCEL}, true};
    case PPMB_IGNOREIGNOREALLCANCEL: return {{IDIGNORE, IDIGNOREALL, IDCANCEL}, true};
    default: return {{}, false};
    }
}

// Tells a resource number, packed into a pointer, from a real string address. Null passes the test
// too, so callers check for null first, and nothing may read through the pointer when this returns
// true.
bool IsResourceNumber(LPCWSTR text) { return reinterpret_cast<std::uintptr_t>(text) <= 0xFFFF; }

// The file name with extension of the running program.
std::u16string ProgramFileName()
{
    WCHAR path[1024]{};
    const DWORD n = GetModuleFileNameW(nullptr, path, 1024);
    std::u16string full(path, n);
    const std::size_t slash = full.find_last_of(u"/\\");
    // Without a slash the whole path counts as the name. If the call above fails, its length is 0
    // and the result is an empty string.
    return slash == std::u16string::npos ? full : full.substr(slash + 1);
}

// The key and value name of a stored check-box answer.
std::u16string AnswerKey(const MessageBoxParams& p)
{
    // Without a company name that level is left out: for demo.exe the key is
    // Software\demo.exe\PPMessageBox. Command writes under this key and PPMessageBox reads it, so
    // both must build it here.
    const std::u16string company = p.companyName ? p.companyName : u"";
    return company.empty() ? u"Software\\" + ProgramFileName() + u"\\PPMessageBox"
                           : u"Software\\" + company + u"\\" + ProgramFileName() + u"\\PPMessageBox";
}

std::u16string AnswerValue(const MessageBoxParams& p)
{
    return win32::Format(u"%s%d", p.moduleName, p.lineNumber);
}

// Measures a single line with the font currently selected into the device context, so the caller
// must select the right font first. The size stays zero if the call fails.
SIZE TextSize(HDC dc, const std::u16string& text)
{
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

// Holds one message box for the length of one modal call. The constructor prepares the caption,
// font, icon and drawers; Show runs the dialog; InitDialog loads the texts, lets Layout create and
// measure the controls, then places them. After that DialogProc sends painting, timer ticks and
// commands to the object, and Command ends the dialog with the result.
class CPPMessageBoxTemplate
{
public:
    explicit CPPMessageBoxTemplate(const MessageBoxParams& params);
    ~CPPMessageBoxTemplate();
    // The object owns GDI handles that its destructor frees, so a copy would free them twice.
    CPPMessageBoxTemplate(const CPPMessageBoxTemplate&) = delete;
    CPPMessageBoxTemplate& operator=(const CPPMessageBoxTemplate&) = delete;

    int Show();
    std::u16string LoadTextArgument(LPCWSTR text) const;
    std::u16string GetButtonText(UINT id, const std::u16string& callerText) const;

private:
    static INT_PTR DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void InitDialog();
    void Layout();
    std::vector<std::pair<UINT, std::u16string>> ButtonList(bool custom);
    void MakeBackground(int width, int height);
    void Paint(HDC target, bool markupOnly);
    void DrawSeparator(HDC dc, const RECT& rect, int style, const std::u16string& caption, int align);
    void Tick();
    bool Command(UINT id);
    HWND Button(UINT id) const;
    void SetCountdownLabel();
    // The details start right below the controls, which is also the client height while they are
    // closed.
    int DetailsTop() const { return m_headerHeight + m_messageHeight + m_controlsHeight; }

    // A copy of the parameters, but its text pointers still point to the caller's strings. Those
    // must stay valid until InitDialog has read them.
    MessageBoxParams m_p;
    HWND m_hwnd = nullptr;
    // Kept in display order; m_defaultIndex is a position in this list.
    std::vector<std::pair<UINT, HWND>> m_buttons;
    HWND m_check = nullptr, m_checkLabel = nullptr;
    bool m_hasCheck = false;
    int m_buttonWidth = 0, m_buttonHeight = 0;
    HICON m_icon = nullptr;
    // True only for an icon built from the caller's image. The system icons are shared and must
    // not be destroyed.
    bool m_ownIcon = false;
    int m_defaultIndex = 0;
    HFONT m_font = nullptr;
    // Client heights of the areas from top to bottom. A header, message or details height of zero
    // means the area is absent and is skipped when painting and hit testing. The details height is
    // set even while they are closed.
    int m_headerHeight = 0, m_messageHeight = 0, m_controlsHeight = 0, m_detailsHeight = 0;
    bool m_escape = false;
    bool m_detailsOpen = false;
    // One counter serves both countdowns, the one that closes the box and the one that enables its
    // buttons.
    int m_secondsLeft = 0;
    // Outer window size with the details closed, worked out by Layout and applied by InitDialog.
    SIZE m_window{0, 0};
    std::u16string m_countdownFormat, m_headerSeparator, m_controlsSeparator, m_detailsSeparator;
    // m_moreLabels holds the label for open details at index 0 and for closed details at index 1.
    // m_defaultLabel is the default button's text without the countdown number, so that each tick
    // can rebuild it.
    std::u16string m_message, m_caption, m_header, m_details, m_moreLabels[2], m_defaultLabel;
    std::array<std::unique_ptr<CPPHtmlDrawer>, 3> m_drawers; // header, message, details
    // The painted background without markup, kept between paints and rebuilt when its size
    // changes.
    HBITMAP m_background = nullptr;
    SIZE m_backgroundSize{0, 0};
};

CPPMessageBoxTemplate::CPPMessageBoxTemplate(const MessageBoxParams& params) : m_p(params)
{
    // The modules are settled first because LoadTextArgument needs the string module as soon as
    // the caption is loaded below.
    if (!m_p.stringModule)
        m_p.stringModule = win::GetDefaultResourceModule();
    if (!m_p.iconModule)
        m_p.iconModule = win::GetDefaultResourceModule();
    m_caption = LoadTextArgument(m_p.caption);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    // If the metrics cannot be read, m_font stays null and Layout measures with the stock GUI
    // font.
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        m_font = CreateFontIndirectW(&metrics.lfMessageFont);
    switch (m_p.style & PPMB_ICON_MASK)
    {
    case PPMB_ICONSTOP: m_icon = LoadIconW(nullptr, IDI_HAND); break;
    case PPMB_ICONQUESTION: m_icon = LoadIconW(nullptr, IDI_QUESTION); break;
    case PPMB_ICONEXCLAMATION: m_icon = LoadIconW(nullptr, IDI_EXCLAMATION); break;
    case PPMB_ICONINFORMATION: m_icon = LoadIconW(nullptr, IDI_ASTERISK); break;
    case PPMB_USERICON:
        if (m_p.userIcon)
        {
            const int w = GetSystemMetrics(SM_CXICON), h = GetSystemMetrics(SM_CYICON);
            HBITMAP mask = nullptr;
            if (HBITMAP colour = win::LoadIconImage(m_p.iconModule, m_p.userIcon, w, h, &mask))
            {
                // TRUE asks for an icon and not a cursor. CreateIconIndirect copies both bitmaps,
                // so they are deleted here whether or not it succeeds.
                ICONINFO info{TRUE, static_cast<DWORD>(w / 2), static_cast<DWORD>(h / 2), mask, colour};
                m_icon = CreateIconIndirect(&info);
                m_ownIcon = m_icon != nullptr;
                DeleteObject(colour);
                if (mask)
                    DeleteObject(mask);
            }
        }
        break;
    default: break;
    }
    // The drawers must exist before the dialog does, since InitDialog uses them at once. The
    // message drawer also lends its draw manager for the fills and separators of the whole box.
    for (auto& d : m_drawers)
        d = std::make_unique<CPPHtmlDrawer>();
}

// Runs after the modal dialog has ended, so no control still uses the font and no markup still
// refers to the icon.
CPPMessageBoxTemplate::~CPPMessageBoxTemplate()
{
    if (m_font)
        DeleteObject(m_font);
    if (m_background)
        DeleteObject(m_background);
    if (m_ownIcon && m_icon)
        DestroyIcon(m_icon);
}

// Resolves a text parameter that may be null, a resource number or a string. Null, a missing
// resource and a number under PPMB_NORESOURCE all give an empty string, which callers take as "not
// given".
std::u16string CPPMessageBoxTemplate::LoadTextArgument(LPCWSTR text) const
{
    // Must come before the number test, which null would pass.
    if (!text)
        return {};
    if (IsResourceNumber(text))
    {
        if (!m_p.stringModule || (m_p.style & PPMB_NORESOURCE))
            return {};
        WCHAR buffer[kMaxText + 1]{};
        // Longer resource strings are cut to 260 characters; the extra buffer place is for the
        // terminator.
        const int n = LoadStringW(m_p.stringModule, static_cast<UINT>(reinterpret_cast<std::uintptr_t>(text)), buffer,
                                  kMaxText + 1);
        return std::u16string(buffer, static_cast<std::size_t>(std::max(n, 0)));
    }
    return text;
}

// Takes the first text found in this order: the caller's label map, the string resource,
// callerText, the built-in English. Without a map entry, string 9001 or callerText, IDOK becomes
// "OK". An id missing from the table ends as callerText or an empty string.
std::u16string CPPMessageBoxTemplate::GetButtonText(UINT id, const std::u16string& callerText) const
{
    if (m_p.buttonLabels)
    {
        auto it = m_p.buttonLabels->find(id);
        if (it != m_p.buttonLabels->end())
        {
            std::u16string text = LoadTextArgument(it->second);
            // An empty map entry does not blank the button; the search goes on to the next source.
            if (!text.empty())
                return text;
        }
    }
    const Label* label = nullptr;
    for (const auto& l : kLabels)
        if (l.id == id)
            label = &l;
    if (label && m_p.stringModule && !(m_p.style & PPMB_NORESOURCE))
    {
        WCHAR buffer[kMaxText + 1]{};
        const int n = LoadStringW(m_p.stringModule, label->stringId, buffer, kMaxText + 1);
        if (n > 0)
            return std::u16string(buffer, static_cast<std::size_t>(n));
    }
    if (!callerText.empty())
        return callerText;
    return label ? label->text : u"";
}

// Blocks until the dialog ends and returns the value Command gave to EndDialog, or -1 if the
// dialog could not be created. The object pointer travels as the last argument and reaches
// DialogProc with WM_INITDIALOG.
int CPPMessageBoxTemplate::Show()
{
    win::DialogTemplate dialog;
    dialog.style = kBoxStyle;
    dialog.cx = dialog.cy = kTemplateSize;
    const INT_PTR result =
        DialogBoxIndirectParamW(nullptr, &dialog, m_p.owner, DialogProc, reinterpret_cast<LPARAM>(this));
    return static_cast<int>(result);
}

// Gives null when the box has no such button.
HWND CPPMessageBoxTemplate::Button(UINT id) const
{
    for (const auto& [bid, hwnd] : m_buttons)
        if (bid == id)
            return hwnd;
    return nullptr;
}

// The buttons of the box: the custom lines, or the set; then Help, Report
// and More. Sets whether Escape closes it and the More button's labels.
std::vector<std::pair<UINT, std::u16string>> CPPMessageBoxTemplate::ButtonList(bool custom)
{
    std::vector<std::pair<UINT, std::u16string>> buttons;
    if (custom)
    {
        std::u16string text = LoadTextArgument(m_p.customButtons);
        text.erase(std::remove(text.begin(), text.end(), u'\r'), text.end());
        // The added line end lets the loop close the last line like the others. "Save\r\nDrop"
        // becomes "Save\nDrop\n" and yields IDCUSTOM1 "Save" and IDCUSTOM2 "Drop". Blank lines are
        // skipped without using up an id, and lines after the fourth button are dropped.
        text += u'\n';
        std::size_t start = 0;
        for (std::size_t nl = text.find(u'\n'); nl != std::u16string::npos && static_cast<int>(buttons.size()) <
                                                                                  kMaxCustomButtons;
             start = nl + 1, nl = text.find(u'\n', start))
            if (nl > start)
                buttons.emplace_back(IDCUSTOM1 + static_cast<UINT>(buttons.size()), text.substr(start, nl - start));
        // Custom buttons include no Cancel, so Command must ignore the IDCANCEL that Escape sends.
        m_escape = false;
    }
    else
    {
        const ButtonSet set = SetButtons(m_p.style);
        for (UINT id : set.ids)
            buttons.emplace_back(id, std::u16string());
        m_escape = set.escape;
    }
    if (m_p.style & PPMB_HELP)
        buttons.emplace_back(IDHELP, std::u16string());
    // The report button sends a message to the owner, so it needs both a message number and a
    // window to receive it.
    if (m_p.reportMessage && m_p.owner)
        buttons.emplace_back(IDREPORT, std::u16string());
    if (!m_details.empty())
    {
        // Both labels are fetched now because Layout sizes the button for the wider one. There is
        // one button, under the id IDMORE, and only its text changes later.
        m_moreLabels[0] = GetButtonText(IDMOREEXPANDED, {});
        m_moreLabels[1] = GetButtonText(IDMORE, {});
        buttons.emplace_back(IDMORE, std::u16string());
    }
    return buttons;
}

// Creates the controls and works out the window size, but leaves their placing to InitDialog,
// which knows the final client area. The header, message and details texts must be loaded before
// the call. W and H collect the client size: the width is the widest need of any area, the height
// is the sum of the visible ones.
void CPPMessageBoxTemplate::Layout()
{
    // Removes controls from an earlier call first, so that running the layout again would not
    // leave duplicates.
    for (const auto& b : m_buttons)
        DestroyWindow(b.second);
    m_buttons.clear();
    if (m_check)
        DestroyWindow(m_check);
    if (m_checkLabel)
        DestroyWindow(m_checkLabel);
    m_check = m_checkLabel = nullptr;

    HDC dc = GetDC(nullptr);
    // The text measured here must use the font that the controls receive, or labels would not fit.
    // The old font is put back before the device context is released.
    HGDIOBJ oldFont = SelectObject(dc, m_font ? static_cast<HGDIOBJ>(m_font) : GetStockObject(DEFAULT_GUI_FONT));
    int W = 0, H = 0;

    // Header.
    if (m_p.headerHeight != 0)
    {
        // The caller's height is a minimum that markup can only raise: with 40 given and markup 30
        // high, the header becomes 30 + 28 = 58. A given height of 0 drops the header even if
        // there is header text.
        m_headerHeight = m_p.headerHeight;
        SIZE size{};
        m_drawers[0]->MeasureHtml(dc, m_header.c_str(), &size);
        if (size.cx || size.cy)
        {
            W = std::max<int>(W, size.cx + 2 * kMarkupMargin);
            m_headerHeight = std::max<int>(m_headerHeight, size.cy + 2 * kMarkupMargin);
        }
        m_headerSeparator = LoadTextArgument(m_p.headerSeparatorText);
        if (m_p.headerSeparatorStyle != PPMB_SEPARATOR_NONE)
            W = std::max<int>(W, TextSize(dc, m_headerSeparator).cx + 2 * kSeparatorGap);
        H += m_headerHeight;
    }
    // Message.
    m_messageHeight = 0;
    if (!m_message.empty())
    {
        SIZE size{};
        m_drawers[1]->MeasureHtml(dc, m_message.c_str(), &size);
        // The measured height plus the margins above and below; markup 50 high takes 78 pixels.
        m_messageHeight = size.cy + 2 * kMarkupMargin;
        W = std::max<int>(W, size.cx + 2 * kMarkupMargin);
        H += m_messageHeight;
    }
    // Details (hidden at first: the height does not grow).
    m_detailsHeight = 0;
    if (!m_details.empty())
    {
        SIZE size{};
        m_drawers[2]->MeasureHtml(dc, m_details.c_str(), &size);
        m_detailsHeight = size.cy + 2 * kMarkupMargin;
        // The hidden details already count toward the width, so opening them later changes only
        // the window's height.
        W = std::max<int>(W, size.cx + 2 * kMarkupMargin);
        m_detailsSeparator = LoadTextArgument(m_p.detailsSeparatorText);
    }
    // Controls.
    m_controlsHeight = kControlsMargin;
    if (m_p.controlsFillKind >= 0 || m_p.controlsSeparatorStyle != PPMB_SEPARATOR_NONE)
    {
        m_controlsHeight = kControlsWithSeparator;
        m_controlsSeparator = LoadTextArgument(m_p.controlsSeparatorText);
        if (m_p.controlsSeparatorStyle != PPMB_SEPARATOR_NONE)
            W = std::max<int>(W, TextSize(dc, m_controlsSeparator).cx + 2 * kSeparatorGap);
    }
    m_hasCheck = (m_p.style & PPMB_CHECKBOX) != 0;
    if (m_hasCheck)
    {
        m_controlsHeight += kCheckSize + kControlsMargin;
        const std::u16string label = GetButtonText(PPMB_LABEL_CHECKBOX, LoadTextArgument(m_p.checkBoxText));
        const SIZE size = TextSize(dc, label);
        // The constants add up to 40: 29 pixels for the left margin, box and gap before the label,
        // and 11 after it.
        W = std::max<int>(W, size.cx + 2 * kCheckLeft + 2 * kCheckSize - kSeparatorGap - 1);
        // Created at the origin; InitDialog moves it once the window has its final size.
        m_check = CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 0,
                                  kCheckSize, kCheckSize, m_hwnd,
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDCHECKBOX)), nullptr, nullptr);
        // The measured label width is kept in the control itself, and InitDialog reads it back
        // from there.
        m_checkLabel = CreateWindowExW(0, u"Static", label.c_str(), WS_CHILD | WS_VISIBLE, 0, 0, size.cx, kCheckSize,
                                       m_hwnd, nullptr, nullptr, nullptr);
        SendMessageW(m_checkLabel, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
        if (m_p.style & PPMB_CHECKBOXCHECKED)
            SendMessageW(m_check, BM_SETCHECK, BST_CHECKED, 0);
    }

    // Buttons: the custom lines, or the set; then Help, Report and More.
    const bool custom = !LoadTextArgument(m_p.customButtons).empty();
    const std::vector<std::pair<UINT, std::u16string>> buttons = ButtonList(custom);

    // The style bits shifted down by 8 are a zero-based position: 0x200 picks the third button. A
    // position past the end falls back to the first.
    m_defaultIndex = static_cast<int>((m_p.style & PPMB_DEFBUTTON_MASK) >> 8);
    if (m_defaultIndex >= static_cast<int>(buttons.size()))
        m_defaultIndex = 0;
    // True when the seconds are shown on the default button and not in the window caption.
    const bool countdown = m_p.autoCloseSeconds > 0 || (m_p.disableSeconds > 0 && !m_p.countdownInCaption);
    m_buttonWidth = m_buttonHeight = 0;
    for (std::size_t i = 0; i < buttons.size(); ++i)
    {
        const UINT id = buttons[i].first;
        std::u16string label = custom && id >= IDCUSTOM1 && id <= IDCUSTOM4 ? buttons[i].second
                                                                           : GetButtonText(id, {});
        SIZE size = TextSize(dc, label);
        if (id == IDMORE)
        {
            label = m_moreLabels[1];
            // Sizes the button for the wider of its two labels, so that switching between them
            // cannot cut the text off.
            const SIZE expanded = TextSize(dc, m_moreLabels[0]), collapsed = TextSize(dc, m_moreLabels[1]);
            size = expanded.cx > collapsed.cx ? expanded : collapsed;
        }
        // Scales the text to a button in fixed proportions: text 45 wide and 13 high gives 80 by
        // 23, text 90 wide gives 160. The buttons share the largest width and height found.
        m_buttonWidth = std::max(m_buttonWidth, MulDiv(size.cx, 80, 45));
        m_buttonHeight = std::max(m_buttonHeight, MulDiv(size.cy, 23, 13));
        const bool isDefault = static_cast<int>(i) == m_defaultIndex;
        DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
        bool disabled = false;
        // Help stays usable during a countdown. For the others, a countdown in the caption
        // disables each of them, while one on the button disables only the default button. A
        // button disabled here gets its default style later, from Tick.
        if (id == IDHELP)
        {
            if (isDefault)
                style |= BS_DEFPUSHBUTTON;
        }
        else if (m_p.disableSeconds > 0 && m_p.countdownInCaption)
            disabled = true;
        else if (isDefault)
        {
            if (m_p.disableSeconds > 0)
                disabled = true;
            else
                style |= BS_DEFPUSHBUTTON;
        }
        if (disabled)
            style |= WS_DISABLED;
        std::u16string shown = label;
        if (isDefault)
        {
            // The plain label is saved before the number is added; a button "OK" with 10 seconds
            // left shows "OK = 10".
            m_defaultLabel = label;
            if (countdown)
                shown = win32::Format(u"%s = %d", label.c_str(), m_secondsLeft);
        }
        HWND button = CreateWindowExW(0, u"Button", shown.c_str(), style, 0, 0, 10, 10, m_hwnd,
                                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
        SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
        m_buttons.emplace_back(id, button);
        if (isDefault)
            SetFocus(button);
    }
    // The minimum is applied after the loop, so it also sets a size when there are no buttons.
    m_buttonWidth = std::max(m_buttonWidth, kMinButtonWidth);
    m_buttonHeight = std::max(m_buttonHeight, kMinButtonHeight);
    const int n = static_cast<int>(m_buttons.size());
    // Three buttons 80 wide need 11 + 3 * 91 = 284 pixels, with a gap before, between and after
    // them.
    W = std::max(W, kButtonGap + n * (m_buttonWidth + kButtonGap));
    m_controlsHeight += m_buttonHeight;
    H += m_controlsHeight;

    SelectObject(dc, oldFont);
    ReleaseDC(nullptr, dc);

    // The frame of the box's own style around the client area.
    RECT frame{0, 0, W, H};
    // Grows the client rectangle by the caption and frame. The left and top edges become negative,
    // which is why the size is taken as a difference of edges.
    AdjustWindowRectEx(&frame, kBoxStyle, FALSE, 0);
    m_window = SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

// Runs once, on WM_INITDIALOG. The order is fixed: texts before Layout, Layout before the window
// is sized, and sizing before the controls are placed, since they are measured from the bottom of
// the real client area.
void CPPMessageBoxTemplate::InitDialog()
{
    // The auto-close time takes precedence over the disable time. Layout already shows this
    // number, so it must be set before.
    m_secondsLeft = m_p.autoCloseSeconds > 0 ? m_p.autoCloseSeconds : m_p.disableSeconds;
    for (auto& d : m_drawers)
        d->SetHoverCallback(m_hwnd, kHoverMessage, 0);
    m_header = LoadTextArgument(m_p.headerText);
    m_details = LoadTextArgument(m_p.details);
    m_message = LoadTextArgument(m_p.message);
    // The alignment is applied before the icon table is wrapped around the text, so it affects the
    // text cell and leaves the icon where it is.
    if (m_p.style & PPMB_RIGHT)
        m_message = u"<right>" + m_message + u"</right>";
    // The icon is drawn as part of the markup, through its handle written in hexadecimal. The icon
    // must therefore live as long as the box can paint, and an icon alone is enough to give the
    // box a message area.
    if (m_icon)
        m_message = win32::Format(
            u"<table cellpadding=%d><tr><td width=%d><icon handle=0x%llX></td><td>%s</td></tr></table>",
            kSeparatorGap, GetSystemMetrics(SM_CXICON),
            static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(m_icon)), m_message.c_str());
    Layout();

    // A label from the map or resources must keep the order %s, then %d. With the built-in text,
    // the caption "Setup" and 5 seconds read "Setup (5 seconds remaining)".
    m_countdownFormat = GetButtonText(PPMB_LABEL_COUNTDOWN, {});
    if (m_p.disableSeconds > 0 && m_p.countdownInCaption)
        SetWindowTextW(m_hwnd, win32::Format(m_countdownFormat.c_str(), m_caption.c_str(), m_secondsLeft).c_str());
    else
        SetWindowTextW(m_hwnd, m_caption.c_str());

    // Centre over the parent, or the screen.
    RECT over{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // For a pop-up window GetParent returns its owner. With an owner from 100 to 900 and a box 400
    // wide, the left edge is 100 + (800 - 400) / 2 = 300.
    if (HWND parent = GetParent(m_hwnd))
        GetWindowRect(parent, &over);
    const int x = over.left + (over.right - over.left - m_window.cx) / 2;
    const int y = over.top + (over.bottom - over.top - m_window.cy) / 2;
    SetWindowPos(m_hwnd, nullptr, x, y, m_window.cx, m_window.cy, SWP_NOZORDER | SWP_NOACTIVATE);

    RECT client{};
    GetClientRect(m_hwnd, &client);
    const int n = static_cast<int>(m_buttons.size());
    const bool checkBelow = m_hasCheck && (m_p.style & PPMB_CHECKBOXUNDERBUTTONS);
    const bool checkAbove = m_hasCheck && !checkBelow;
    // With a client height of 200 and buttons 23 high, the buttons start at 166. A check box below
    // them takes another 24 pixels and moves them up to 142.
    int top = client.bottom - kControlsMargin - m_buttonHeight;
    if (checkBelow)
        top -= kCheckSize + kControlsMargin;
    // Width of the row without outer gaps: three buttons of 80 take 3 * 91 - 11 = 262. Alignment 0
    // starts the row at the left, 1 ends it at the right, and other values centre it.
    const int total = n * (m_buttonWidth + kButtonGap) - kButtonGap;
    int left = m_p.buttonAlign == 0   ? client.left + kButtonGap
               : m_p.buttonAlign == 1 ? client.right - kButtonGap - total
                                      : client.left + (client.right - client.left - total) / 2;
    for (const auto& b : m_buttons)
    {
        MoveWindow(b.second, left, top, m_buttonWidth, m_buttonHeight, TRUE);
        left += m_buttonWidth + kButtonGap;
    }
    if (m_hasCheck)
    {
        // In a client area 200 high the check box sits at 176 below the buttons, or at 142 above
        // buttons 23 high.
        int checkTop = client.bottom - kControlsMargin - kCheckSize;
        if (checkAbove)
            checkTop -= m_buttonHeight + kControlsMargin;
        MoveWindow(m_check, kCheckLeft, checkTop, kCheckSize, kCheckSize, TRUE);
        RECT label{};
        // These are screen coordinates, so only their difference, the label's width, is used.
        GetWindowRect(m_checkLabel, &label);
        MoveWindow(m_checkLabel, kCheckLeft + kCheckSize + kCheckLabelGap, checkTop, label.right - label.left,
                   kCheckSize, TRUE);
    }
    if (m_p.style & PPMB_TOPMOST)
        SetWindowPos(m_hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    if (m_p.style & PPMB_SETFOREGROUND)
        SetForegroundWindow(m_hwnd);
    // Without a countdown no timer is started, and Tick never runs.
    if (m_secondsLeft > 0)
        SetTimer(m_hwnd, kCountdownTimer, kCountdownMs, nullptr);
}

void CPPMessageBoxTemplate::SetCountdownLabel()
{
    if (HWND button = m_defaultIndex < static_cast<int>(m_buttons.size())
                          ? m_buttons[static_cast<std::size_t>(m_defaultIndex)].second
                          : nullptr)
        SetWindowTextW(button, win32::Format(u"%s = %d", m_defaultLabel.c_str(), m_secondsLeft).c_str());
}

// Handles one second of the countdown. Starting at 3, the first two ticks show 2 and 1 and the
// third ends it, so the box never shows 0.
void CPPMessageBoxTemplate::Tick()
{
    HWND defaultButton = m_defaultIndex < static_cast<int>(m_buttons.size())
                             ? m_buttons[static_cast<std::size_t>(m_defaultIndex)].second
                             : nullptr;
    if (m_secondsLeft > 1)
    {
        --m_secondsLeft;
        if (m_p.disableSeconds > 0 && m_p.countdownInCaption)
            SetWindowTextW(m_hwnd, win32::Format(m_countdownFormat.c_str(), m_caption.c_str(), m_secondsLeft).c_str());
        else
            SetCountdownLabel();
        return;
    }
    // Stopped before anything else happens, because the message sent below may end the dialog.
    KillTimer(m_hwnd, kCountdownTimer);
    m_secondsLeft = 0;
    if (m_p.disableSeconds > 0)
    {
        if (m_p.countdownInCaption)
        {
            SetWindowTextW(m_hwnd, m_caption.c_str());
            for (const auto& b : m_buttons)
                EnableWindow(b.second, TRUE);
        }
        else if (defaultButton)
            SetWindowTextW(defaultButton, m_defaultLabel.c_str());
        // The button was created disabled and without the default look. It now gets the style, and
        // DM_SETDEFID makes Enter press it.
        if (defaultButton)
        {
            EnableWindow(defaultButton, TRUE);
            SendMessageW(defaultButton, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
            SendMessageW(m_hwnd, DM_SETDEFID, static_cast<WPARAM>(GetDlgCtrlID(defaultButton)), 0);
        }
    }
    else if (m_p.autoCloseSeconds > 0 && defaultButton)
    {
        SetWindowTextW(defaultButton, m_defaultLabel.c_str());
        const UINT id = static_cast<UINT>(GetDlgCtrlID(defaultButton));
        // Sent as a command so that it takes the same path as a click in Command, including the
        // storing of a ticked check box.
        SendMessageW(m_hwnd, WM_COMMAND, MAKEWPARAM(id, kAutoCloseNotification),
                     reinterpret_cast<LPARAM>(defaultButton));
    }
}

// Decides what a control id does. Help, Report and More act and leave the box open; an id not
// handled before the end closes the box and becomes its result.
bool CPPMessageBoxTemplate::Command(UINT id)
{
    // The box's own click (and the controls without an id) ends nothing.
    if (id == 0 || id == IDCHECKBOX)
        return true;
    // Escape and the close box arrive as IDCANCEL from the dialog manager. They are swallowed
    // unless the button set allows them.
    if (id == IDCANCEL && !m_escape)
        return true;
    if (id == IDHELP)
    {
        // The program's path with its extension replaced by ".hlp".
        WCHAR path[1024]{};
        const std::u16string program(path, GetModuleFileNameW(nullptr, path, 1024));
        const std::size_t slash = program.find_last_of(u"/\\");
        const std::size_t dot = program.find_last_of(u'.');
        // A dot before the last slash belongs to a folder name: C:\a.b\tool has no extension to
        // replace, so no help is opened.
        if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash))
        {
            const std::u16string help = program.substr(0, dot) + u".hlp";
            HtmlHelpW(m_hwnd, help.c_str(), m_p.helpContext ? HH_HELP_CONTEXT : HH_DISPLAY_SEARCH,
                      m_p.helpContext);
        }
        return true;
    }
    if (id == IDREPORT)
    {
        // SendMessageW waits until the owner has handled the report; the box stays open
        // afterwards.
        if (m_p.owner)
            SendMessageW(m_p.owner, m_p.reportMessage, 0, 0);
        return true;
    }
    if (id == IDMORE || id == IDMOREEXPANDED)
    {
        m_detailsOpen = !m_detailsOpen;
        RECT r{};
        GetWindowRect(m_hwnd, &r);
        // Only the bottom edge moves. The details lie below the controls, so the buttons keep
        // their places and need no new layout.
        const int height = r.bottom - r.top + (m_detailsOpen ? m_detailsHeight : -m_detailsHeight);
        SetWindowPos(m_hwnd, nullptr, 0, 0, r.right - r.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (HWND more = Button(IDMORE))
            SetWindowTextW(more, m_moreLabels[m_detailsOpen ? 0 : 1].c_str());
        InvalidateRect(m_hwnd, nullptr, FALSE);
        return true;
    }
    // From here on the box is closing, so no further tick may arrive.
    KillTimer(m_hwnd, kCountdownTimer);
    int result = static_cast<int>(id);
    if (m_check && SendMessageW(m_check, BM_GETCHECK, 0, 0) == BST_CHECKED)
    {
        // The flag is combined with the button id, so a caller must mask it out before comparing
        // the result with an id. The same combined value is stored, and a later call returns it
        // unchanged.
        result |= PPMB_CHECKBOXCHECKED;
        // Without a module name there is nothing to build the value name from, so the answer is
        // returned but not remembered. A registry failure is likewise ignored and does not change
        // the result.
        if (m_p.moduleName && *m_p.moduleName)
        {
            HKEY key = nullptr;
            if (RegCreateKeyExW(HKEY_CURRENT_USER, AnswerKey(m_p).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                nullptr) == ERROR_SUCCESS)
            {
                const DWORD value = static_cast<DWORD>(result);
                RegSetValueExW(key, AnswerValue(m_p).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                               sizeof value);
                RegCloseKey(key);
            }
        }
    }
    EndDialog(m_hwnd, result);
    return true;
}

// Draws a line along the top of the rectangle, interrupted by its caption. Align 0 puts the
// caption at the left, 1 at the right and 2 in the centre. In a width of 300, a centred caption 60
// wide starts at 120 and leaves the pieces 5 to 115 and 185 to 295.
void CPPMessageBoxTemplate::DrawSeparator(HDC dc, const RECT& rect, int style, const std::u16string& caption,
                                          int align)
{
    const int y = rect.top;
    const int lineLeft = rect.left + kSeparatorGap, lineRight = rect.right - kSeparatorGap;
    int pieces[4] = {lineLeft, lineRight, 0, 0};
    int count = 1;
    if (!caption.empty())
    {
        const SIZE size = TextSize(dc, caption);
        int textLeft = lineLeft;
        if (align == 1)
            textLeft = lineRight - size.cx;
        else if (align == 2)
            textLeft = rect.left + (rect.right - rect.left - size.cx) / 2;
        // The text is centred vertically on the line and drawn in the disabled look, with the font
        // the caller has selected.
        DrawStateW(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(caption.c_str()),
                   static_cast<WPARAM>(caption.size()), textLeft, y - size.cy / 2, size.cx, size.cy,
                   DST_TEXT | DSS_DISABLED);
        if (align == 0)
            pieces[0] = textLeft + size.cx + kSeparatorGap;
        else if (align == 1)
            pieces[1] = textLeft - kSeparatorGap;
        else
        {
            pieces[1] = textLeft - kSeparatorGap;
            pieces[2] = textLeft + size.cx + kSeparatorGap;
            pieces[3] = lineRight;
            count = 2;
        }
    }
    for (int i = 0; i < count; ++i)
    {
        const int from = pieces[2 * i], to = pieces[2 * i + 1];
        // A wide caption can leave no room for a piece, which is then left out.
        if (to <= from)
            continue;
        if (style == PPMB_SEPARATOR_ETCHED)
        {
            RECT r{from, y, to, y + 2};
            DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP);
        }
        else if (style == PPMB_SEPARATOR_BLACK || style == PPMB_SEPARATOR_WHITE)
            m_drawers[1]->GetDrawManager().DrawStyledLine(
                dc, from, y, to, y, style == PPMB_SEPARATOR_BLACK ? RGB(0, 0, 0) : RGB(255, 255, 255),
                CPPDrawManager::kPenSolid, 1);
    }
}

// Paints the fills and separators into the cached bitmap. It covers the details even while they
// are closed, so opening and closing them does not force a rebuild.
void CPPMessageBoxTemplate::MakeBackground(int width, int height)
{
    if (m_background && m_backgroundSize.cx == width && m_backgroundSize.cy == height)
        return;
    if (m_background)
        DeleteObject(m_background);
    HDC screen = GetDC(nullptr);
    m_background = CreateCompatibleBitmap(screen, width, height);
    m_backgroundSize = SIZE{width, height};
    HDC dc = CreateCompatibleDC(screen);
    // The memory device context and the bitmap stay valid after the screen's device context is
    // released.
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, m_background);
    HGDIOBJ oldFont = SelectObject(dc, m_font);
    CPPDrawManager& draw = m_drawers[1]->GetDrawManager();
    auto fill = [&](const RECT& r, int kind, const COLORREF colours[3]) {
        draw.FillArea(dc, kind, r, colours[0], colours[1], colours[2], 0, 0);
    };
    const RECT all{0, 0, width, height};
    // The message fill is the ground for the whole box. The header, controls and details are
    // painted over it, and an area whose kind is -1 lets it show through.
    if (m_p.messageFillKind == -1)
    {
        HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
        FillRect(dc, &all, face);
        DeleteObject(face);
    }
    else
        fill(all, m_p.messageFillKind, m_p.messageFill);
    if (m_headerHeight)
    {
        const RECT header{0, 0, width, m_headerHeight};
        if (m_p.headerFillKind != -1)
            fill(header, m_p.headerFillKind, m_p.headerFill);
        if (m_p.headerSeparatorStyle != PPMB_SEPARATOR_NONE)
            DrawSeparator(dc, RECT{0, m_headerHeight - 1, width, m_headerHeight + 1}, m_p.headerSeparatorStyle,
                          m_headerSeparator, m_p.headerSeparatorAlign);
    }
    const int controlsTop = m_headerHeight + m_messageHeight;
    const RECT controls{0, controlsTop, width, controlsTop + m_controlsHeight};
    if (m_p.controlsFillKind != -1)
        fill(controls, m_p.controlsFillKind, m_p.controlsFill);
    if (m_p.controlsSeparatorStyle != PPMB_SEPARATOR_NONE)
        DrawSeparator(dc, controls, m_p.controlsSeparatorStyle, m_controlsSeparator, m_p.controlsSeparatorAlign);
    if (m_detailsHeight)
    {
        const RECT details{0, DetailsTop(), width, height};
        if (m_p.detailsFillKind != -1)
            fill(details, m_p.detailsFillKind, m_p.detailsFill);
        if (m_p.detailsSeparatorStyle != PPMB_SEPARATOR_NONE)
            DrawSeparator(dc, details, m_p.detailsSeparatorStyle, m_detailsSeparator, m_p.detailsSeparatorAlign);
    }
    SelectObject(dc, oldFont);
    // The bitmap must be released from this device context, since Paint selects it into another
    // and a bitmap can be in only one at a time.
    SelectObject(dc, old);
    DeleteDC(dc);
}

// Composes background and markup off screen, then copies the result in one step. With markupOnly
// it copies just the text areas, which is enough when a link changes its look under the mouse.
void CPPMessageBoxTemplate::Paint(HDC target, bool markupOnly)
{
    RECT client{};
    GetClientRect(m_hwnd, &client);
    // The full height with the details open. A client height of 200 plus hidden details of 100
    // gives 300, the same as the client height once they are shown, so the cached background still
    // fits.
    const int width = client.right, height = client.bottom + (m_detailsOpen ? 0 : m_detailsHeight);
    MakeBackground(width, height);
    HDC buffer = CreateCompatibleDC(target);
    HBITMAP bits = CreateCompatibleBitmap(target, width, height);
    HGDIOBJ oldBits = SelectObject(buffer, bits);
    HDC cached = CreateCompatibleDC(target);
    HGDIOBJ oldCached = SelectObject(cached, m_background);
    // Works on a copy, so the markup is drawn on a fresh ground each time and the cached bitmap
    // stays free of text.
    BitBlt(buffer, 0, 0, width, height, cached, 0, 0, SRCCOPY);
    SelectObject(cached, oldCached);
    DeleteDC(cached);

    HGDIOBJ oldFont = SelectObject(buffer, m_font);
    // The drawers reuse what Layout measured, so the rectangles here must keep the margins that
    // were added there.
    if (m_headerHeight)
        m_drawers[0]->DrawMeasuredHtml(buffer, RECT{kMarkupMargin, kMarkupMargin, width - kMarkupMargin,
                                                    m_headerHeight - kMarkupMargin});
    if (m_messageHeight)
        m_drawers[1]->DrawMeasuredHtml(buffer, RECT{kMarkupMargin, m_headerHeight + kMarkupMargin,
                                                     width - kMarkupMargin,
                                                     m_headerHeight + m_messageHeight - kMarkupMargin});
    if (m_detailsOpen && m_detailsHeight)
        m_drawers[2]->DrawMeasuredHtml(buffer, RECT{kMarkupMargin, height - m_detailsHeight + kMarkupMargin,
                                                    width - kMarkupMargin, height});
    SelectObject(buffer, oldFont);

    if (markupOnly)
    {
        // The strip with the controls is left out, because copying over it could paint over the
        // buttons and the check box.
        BitBlt(target, 0, 0, width, m_headerHeight + m_messageHeight, buffer, 0, 0, SRCCOPY);
        if (m_detailsOpen && m_detailsHeight)
            BitBlt(target, 0, height - m_detailsHeight, width, m_detailsHeight, buffer, 0, height - m_detailsHeight,
                   SRCCOPY);
    }
    else
        BitBlt(target, 0, 0, width, client.bottom, buffer, 0, 0, SRCCOPY);
    // A bitmap has to be deselected before it can be deleted.
    SelectObject(buffer, oldBits);
    DeleteObject(bits);
    DeleteDC(buffer);
}

INT_PTR CPPMessageBoxTemplate::DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The pointer and window handle are stored before InitDialog runs, because sizing the window
    // and creating controls send messages back into this procedure.
    if (msg == WM_INITDIALOG)
    {
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        auto* box = reinterpret_cast<CPPMessageBoxTemplate*>(lParam);
        box->m_hwnd = hwnd;
        box->InitDialog();
        return FALSE; // the default button has the focus
    }
    auto* box = reinterpret_cast<CPPMessageBoxTemplate*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    // Messages that arrive before WM_INITDIALOG find no object yet and get the default handling.
    if (!box)
        return FALSE;
    switch (msg)
    {
    case WM_COMMAND: return box->Command(LOWORD(wParam));
    case WM_TIMER:
        if (wParam == kCountdownTimer)
            box->Tick();
        return TRUE;
    // Paint covers the whole client area, so erasing first would only cause flicker. A dialog
    // procedure returns a message's result through DWLP_MSGRESULT.
    case WM_ERASEBKGND: SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, TRUE); return TRUE;
    case WM_PAINT:
    {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(hwnd, &ps);
        box->Paint(dc, false);
        EndPaint(hwnd, &ps);
        return TRUE;
    }
    case kHoverMessage:
    {
        HDC dc = GetDC(hwnd);
        box->Paint(dc, true);
        ReleaseDC(hwnd, dc);
        return TRUE;
    }
    case WM_SETCURSOR:
    {
        POINT p{};
        GetCursorPos(&p);
        ScreenToClient(hwnd, &p);
        // Closed details count as height 0, so their hidden links do not react although they have
        // been measured.
        const int heights[3] = {box->m_headerHeight, box->m_messageHeight, box->m_detailsOpen ? box->m_detailsHeight : 0};
        for (int i = 0; i < 3; ++i)
            if (heights[i] && box->m_drawers[static_cast<std::size_t>(i)]->HandleSetCursor(p))
            {
                // A TRUE result keeps the default handling from setting the arrow cursor again.
                SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, TRUE);
                return TRUE;
            }
        return FALSE;
    }
    case WM_LBUTTONDOWN:
    {
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const int heights[3] = {box->m_headerHeight, box->m_messageHeight, box->m_detailsOpen ? box->m_detailsHeight : 0};
        for (int i = 0; i < 3; ++i)
            if (heights[i])
                box->m_drawers[static_cast<std::size_t>(i)]->HandleClick(p);
        return TRUE;
    }
    case WM_CTLCOLORSTATIC:
        // Children paint on surfaces of their own here, so the label takes
        // the button face it stands on rather than no brush.
        SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_DESTROY:
        KillTimer(hwnd, kCountdownTimer);
        for (const auto& b : box->m_buttons)
            DestroyWindow(b.second);
        box->m_buttons.clear();
        return FALSE;
    default: return FALSE;
    }
}
} // namespace

// Resets the structure to its defaults and sets the three colours of each fill to the button face.
// The loop holds pointers to the arrays, so it writes into the caller's structure. Null is
// ignored.
void InitMessageBoxParams(MessageBoxParams* params)
{
    if (!params)
        return;
    *params = MessageBoxParams{};
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    for (COLORREF* fill : {params->messageFill, params->headerFill, params->controlsFill, params->detailsFill})
        fill[0] = fill[1] = fill[2] = face;
}

// Merges the arguments into the parameters, returns a remembered answer if there is one, and
// otherwise shows the box. The result is a button id, perhaps combined with PPMB_CHECKBOXCHECKED,
// or -1 on failure.
int PPMessageBox(HWND owner, LPCWSTR message, LPCWSTR caption, DWORD style, const MessageBoxParams* params)
{
    MessageBoxParams p;
    if (params)
        p = *params;
    else
        InitMessageBoxParams(&p);
    // The four arguments replace the same fields of params, even when they are null or zero.
    p.owner = owner;
    p.message = message;
    p.caption = caption;
    p.style = style;

    if (!p.owner)
    {
        p.owner = GetActiveWindow(); // the active window is the last active pop-up here
    }
    // The number test comes before the read, because a resource number is not an address that can
    // be read.
    if (!p.caption || (!IsResourceNumber(p.caption) && !*p.caption))
    {
        // p.caption will point into this string, so it must outlive the block; each thread has its
        // own. A later call on the thread overwrites it, which does no harm because the box copies
        // the caption in its constructor.
        static thread_local std::u16string ownerCaption;
        ownerCaption.clear();
        if (p.owner)
        {
            WCHAR text[kMaxText + 1]{};
            const int n = GetWindowTextW(p.owner, text, kMaxText + 1);
            ownerCaption.assign(text, static_cast<std::size_t>(std::max(n, 0)));
        }
        if (ownerCaption.empty())
            ownerCaption = u"Error";
        p.caption = ownerCaption.c_str();
    }
    if ((p.style & PPMB_CHECKBOX) && p.moduleName && *p.moduleName)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, AnswerKey(p).c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS)
        {
            DWORD value = 0, size = sizeof value, type = 0;
            const LSTATUS status =
                RegQueryValueExW(key, AnswerValue(p).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
            RegCloseKey(key);
            // Only a non-zero REG_DWORD counts as an answer. It is returned before the sound and
            // the box, so a remembered answer is silent.
            if (status == ERROR_SUCCESS && type == REG_DWORD && value != 0)
                return static_cast<int>(value);
        }
    }
    if (!(p.style & PPMB_NOSOUND))
        MessageBeep(p.style & PPMB_ICON_MASK);
    CPPMessageBoxTemplate box(p);
    const int result = box.Show();
    return result == kFailure ? kFailure : result;
}
