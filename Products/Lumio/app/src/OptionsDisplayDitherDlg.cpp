#include "Products/Lumio/app/OptionsDisplayDitherDlg.h"

#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/DisplayOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsDlg.h"

namespace
{
constexpr int kFewColours = 8;    // 256 colours
constexpr int kHighColour = 16;   // 65536 colours
// Item texts.
constexpr UINT kNone = 1017, kOrdered = 1018, kDiffusion = 1019, kHalftone = 1020;
constexpr int kComboIds[] = {COptionsDisplayDitherDlg::kViewerCombo, COptionsDisplayDitherDlg::kPreviewCombo,
                             COptionsDisplayDitherDlg::kThumbnailCombo};

// The three values of a depth in the display group, in combo order.
int32_t* ValuesAt(CDisplayOptions& display, int depth, int i)
{
    int32_t* eight[] = {&display.dither8, &display.dither8PV, &display.dither8TN};
    int32_t* sixteen[] = {&display.dither16, &display.dither16PV, &display.dither16TN};
    return depth == kFewColours ? eight[i] : sixteen[i];
}
} // namespace

COptionsDisplayDitherDlg::COptionsDisplayDitherDlg(COptions* options)
    : COptionsDlgTemplate(IDD, nullptr, options, kTitle)
{
}

int32_t COptionsDisplayDitherDlg::ValueOf(int depth, int item)
{
    if (depth == kFewColours)
        return item < 0 ? 1 : item + 1;
    return item == 1 ? 1 : 0;
}

BOOL COptionsDisplayDitherDlg::OnInitDialog()
{
    COptionsDlgTemplate::OnInitDialog(); // loads while the lists are still empty
    for (int i = 0; i < kCombos; ++i)
        m_combos[i].Attach(::GetDlgItem(m_hWnd, kComboIds[i]));
    for (int i = 0; i < kCombos; ++i)
    {
        CComboBox& combo = m_combos[i];
        const bool isThumbnails = kComboIds[i] == kThumbnailCombo;
        if (m_depth == kFewColours)
        {
            combo.AddString(LoadAppString(kOrdered));
            combo.AddString(LoadAppString(kHalftone));
            if (!isThumbnails)
                combo.AddString(LoadAppString(kDiffusion));
        }
        else if (m_depth == kHighColour)
        {
            combo.AddString(LoadAppString(kNone));
            combo.AddString(LoadAppString(kOrdered));
        }
        else
        {
            combo.AddString(LoadAppString(kNone));
            combo.SetCurSel(0);
            combo.EnableWindow(FALSE);
        }
    }
    LoadOptions(); // again, now that the lists hold their items
    return TRUE;
}

void COptionsDisplayDitherDlg::LoadOptions()
{
    m_depth = COptionsDlg::ScreenColorDepth();
    if (m_depth != kFewColours && m_depth != kHighColour)
        return;
    auto display = m_options->GetDisplayOptions();
    auto guard = display.Lock();
    for (int i = 0; i < kCombos; ++i)
    {
        const int32_t value = *ValuesAt(*guard.operator->(), m_depth, i);
        int item = 0;
        if (m_depth == kFewColours)
        {
            m_loaded8[i] = value;
            item = value - 1;
            const int items = kComboIds[i] == kThumbnailCombo ? 2 : 3;
            if (item < 0 || item >= items)
                item = 0; // a value without an item
        }
        else
        {
            m_loaded16[i] = value;
            item = value == 1 ? 1 : 0;
        }
        ::SendDlgItemMessageW(m_hWnd, kComboIds[i], CB_SETCURSEL, WPARAM(item), 0);
    }
}

void COptionsDisplayDitherDlg::SaveOptions()
{
    const int depth = COptionsDlg::ScreenColorDepth();
    auto display = m_options->GetDisplayOptions();
    auto guard = display.Lock();
    CDisplayOptions& values = *guard.operator->();
    if (depth == m_depth)
    {
        if (depth != kFewColours && depth != kHighColour)
            return;
        for (int i = 0; i < kCombos; ++i)
        {
            const int32_t value = ValueOf(depth, m_combos[i].GetCurSel());
            const int32_t loaded = depth == kFewColours ? m_loaded8[i] : m_loaded16[i];
            if (value != loaded)
            {
                *ValuesAt(values, depth, i) = value;
                SetModified();
            }
        }
        return;
    }
    // The screen changed depth while the dialog was open: the selections
    // become the new depth's values.
    if (depth == kFewColours || depth == kHighColour)
        for (int i = 0; i < kCombos; ++i)
            *ValuesAt(values, depth, i) = ValueOf(depth, m_combos[i].GetCurSel());
    SetModified();
}

void COptionsDisplayDitherDlg::SetDefaults()
{
    if (m_depth != kFewColours && m_depth != kHighColour)
        return;
    for (CComboBox& combo : m_combos)
        combo.SetCurSel(m_depth == kFewColours ? 0 : 1); // value 1 at either depth
}
