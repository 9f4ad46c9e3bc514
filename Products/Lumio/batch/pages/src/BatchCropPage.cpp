// The crop page.
#include "Products/Lumio/batch/pages/BatchCropPage.h"

#include "PageSupport.h"

#include "Platform/mfc/DataExchange.h"
#include "Platform/win32/Format.h"
#include "Products/Lumio/batch/settings/BatchCrop.h"
#include "Products/Lumio/batch/wizard/BatchHostInterfaces.h"
#include "Products/Lumio/edit/engine/FilterBase.h"
#include "Products/Lumio/edit/panels/ResizeCustomRatioDlg.h"
#include "Products/Lumio/edit/tools/BatchPreviewTools.h"

namespace
{
// The id ActivateTool passes to the host's CreateTool. SyncTool then casts the host's tool to
// CBatchCropTool, so the id and that class belong together.
constexpr GUID kCropTool = {0xF3CD01D5, 0x9B5B, 0x4E68, {0x95, 0xCE, 0x92, 0x24, 0xBD, 0x8D, 0xDD, 0xC0}};
// The list: a text (by number, or as written) and the proportion's number.
struct ProportionItem
{
    UINT text;
    // When set, this text is shown as it stands and the text number is ignored. Null means the
    // text is loaded by number through WizardText.
    const WCHAR* written;
    // Kept as the row's item data. The page reads and selects rows by this number, so it must
    // match what CBatchCrop stores.
    int number;
};
// Rows appear in this order. OnInitDialog and OnReset select position 0, so the first entry is the
// page's default.
constexpr ProportionItem kItems[] = {
    {26656, nullptr, 1},   {0, u"2 x 3", 2},      {0, u"3 x 5", 3},      {0, u"4 x 3", 4},     {0, u"4 x 5", 5},
    {0, u"4 x 6", 6},      {0, u"5 x 7", 7},      {0, u"8 x 10", 8},     {26655, nullptr, 9},  {10962, nullptr, 10},
    {10963, nullptr, 11},  {10964, nullptr, 12},  {CDialogBatchCrop::kTextCustom, nullptr, CDialogBatchCrop::kCustom},
};
// Runs parallel to kOrientations: index i here is the button for value i there. StoreSettings and
// LoadSettings both rely on that pairing, so change the two arrays together.
constexpr int kOrientationButtons[] = {CDialogBatchCrop::kAutomatic, CDialogBatchCrop::kLandscape,
                                       CDialogBatchCrop::kPortrait};
constexpr int kOrientations[] = {CBatchCrop::kAutomatic, CBatchCrop::kLandscape, CBatchCrop::kPortrait};
} // namespace

BEGIN_MESSAGE_MAP(CDialogBatchCrop, CTabFilterPage)
ON_CONTROL(CBN_SELCHANGE, CDialogBatchCrop::kProportion, OnProportionChosen)
ON_BN_CLICKED(CDialogBatchCrop::kAutomatic, OnOrientation)
ON_BN_CLICKED(CDialogBatchCrop::kLandscape, OnOrientation)
ON_BN_CLICKED(CDialogBatchCrop::kPortrait, OnOrientation)
ON_BN_CLICKED(CDialogBatchCrop::kReset, OnReset)
ON_WM_TIMER()
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CDialogBatchCrop::CDialogBatchCrop() : CTabFilterPageEx(kTemplate, kTitle)
{
    // Held as a callable, which OnProportionChosen tests before use. The terms go in as the
    // dialog's start values and are overwritten only on IDOK.
    askRatio = [this](int& num, int& den) {
        CResizeCustomRatioDlg dialog(this);
        dialog.SetRatio(num, den);
        if (dialog.DoModal() != IDOK)
            return false;
        dialog.GetRatio(num, den);
        return true;
    };
}

void CDialogBatchCrop::DoDataExchange(CDataExchange* pDX)
{
    CTabFilterPageEx::DoDataExchange(pDX);
    DDX_Control(pDX, kProportion, proportion);
}

BOOL CDialogBatchCrop::OnInitDialog()
{
    CTabFilterPageEx::OnInitDialog();
    ready = 0;
    for (const ProportionItem& item : kItems)
    {
        // The index returned by AddString is used for the item data, so the number lands on the
        // right row wherever the list puts it.
        const int at = proportion.AddString(item.written ? CString(item.written) : batchwizard::WizardText(item.text));
        proportion.SetItemData(at, static_cast<DWORD_PTR>(item.number));
    }
    proportion.SetCurSel(0);
    CheckDlgButton(kAutomatic, BST_CHECKED);
    CheckDlgButton(kLandscape, BST_UNCHECKED);
    CheckDlgButton(kPortrait, BST_UNCHECKED);
    // The ready flag waits for the first LoadSettings.
    return TRUE;
}

// A combo row's text can't be changed in place, so the row is deleted and inserted again at the
// same index. That loses its number and the selection, hence both are set again. The list is left
// alone if no row carries kCustom.
void CDialogBatchCrop::SetCustomText()
{
    // The custom entry replaced at its place, with its terms.
    for (int i = 0; i < proportion.GetCount(); ++i)
        if (static_cast<int>(proportion.GetItemData(i)) == kCustom)
        {
            const std::u16string text = win32::Format(kCustomFormat, batchwizard::WizardText(kTextCustom).GetString(),
                                                      customNum, customDen);
            proportion.DeleteString(i);
            proportion.InsertString(i, text.c_str());
            proportion.SetItemData(i, kCustom);
            proportion.SetCurSel(i);
            return;
        }
}

void CDialogBatchCrop::OnProportionChosen()
{
    if (GetSelectedComboItemData(proportion) == kCustom)
    {
        // The question works on copies, so a cancelled dialog leaves the old terms. The custom row
        // stays selected and the timer still starts.
        int num = customNum, den = customDen;
        if (askRatio && askRatio(num, den))
        {
            customNum = num;
            customDen = den;
            SetCustomText();
        }
    }
    RestartTimer();
}

void CDialogBatchCrop::OnOrientation() { RestartTimer(); }

void CDialogBatchCrop::OnReset()
{
    ready = 0;
    proportion.SetCurSel(0);
    CheckDlgButton(kAutomatic, BST_CHECKED);
    CheckDlgButton(kLandscape, BST_UNCHECKED);
    CheckDlgButton(kPortrait, BST_UNCHECKED);
    // Set back before RestartTimer, which does nothing while ready is not 1. The custom terms and
    // the custom row's text are not reset.
    ready = 1;
    RestartTimer();
}

void CDialogBatchCrop::RestartTimer()
{
    if (ready == 1 && m_hWnd)
    {
        // SetTimer with the same id restarts the running timer, so a burst of changes ends in one
        // refresh, kTimerMs after the last. changeDue tells OnShowWindow that this refresh is
        // still owed.
        SetTimer(kTimer, kTimerMs, nullptr);
        changeDue = true;
    }
}

void CDialogBatchCrop::OnTimer(UINT_PTR id)
{
    if (id != kTimer)
        return;
    // A window timer repeats until killed; this makes it fire once per change.
    KillTimer(kTimer);
    changeDue = false;
    if (ready != 1)
        return;
    if (host)
        host->RefreshPreview(0);
    SyncTool();
}

void CDialogBatchCrop::OnShowWindow(BOOL show, UINT status)
{
    // Hidden with a change still due (the user chose another row at once): the
    // host stores it now, while this is still its current page.
    if (!show && changeDue)
    {
        // With the timer stopped and the flag cleared here, no later tick repeats the refresh for
        // a page that is already hidden.
        KillTimer(kTimer);
        changeDue = false;
        if (ready == 1 && host)
            host->RefreshPreview(0);
    }
    CTabFilterPageEx::OnShowWindow(show, status);
}

// Settings of another type get only the base class's part. The first checked orientation button
// wins, and with none checked the orientation is left as it was. The custom terms are stored
// whatever row is selected.
void CDialogBatchCrop::StoreSettings(CBatchPlusOperation* settings)
{
    CTabFilterPageEx::StoreSettings(settings);
    auto* crop = dynamic_cast<CBatchCrop*>(settings);
    if (!crop || !m_hWnd)
        return;
    crop->SetProportion(GetSelectedComboItemData(proportion));
    for (int i = 0; i < 3; ++i)
        if (IsDlgButtonChecked(kOrientationButtons[i]) == BST_CHECKED)
        {
            crop->SetOrientation(kOrientations[i]);
            break;
        }
    crop->SetCustomNum(customNum);
    crop->SetCustomDen(customDen);
}

// Custom terms are taken over only when the stored proportion is custom; otherwise the page keeps
// its own. Their row is rebuilt before the selection is made by number. The refresh runs while
// ready is 0, so nothing in it can arm the timer.
void CDialogBatchCrop::LoadSettings(CBatchPlusOperation* settings, BOOL noPreview)
{
    auto* crop = dynamic_cast<CBatchCrop*>(settings);
    if (!crop || !m_hWnd)
        return;
    ready = 0;
    if (crop->GetProportion() == kCustom)
    {
        customNum = crop->GetCustomNum();
        customDen = crop->GetCustomDen();
        SetCustomText();
    }
    SelectComboItemByData(proportion, crop->GetProportion());
    for (int i = 0; i < 3; ++i)
        if (kOrientations[i] == crop->GetOrientation())
            for (int j = 0; j < 3; ++j)
                CheckDlgButton(kOrientationButtons[j], i == j ? BST_CHECKED : BST_UNCHECKED);
    if (!noPreview && host)
        host->RefreshPreview(0);
    ready = 1;
}

// Computes the crop at stage size and scales it to the preview. With a stage 3000 wide, a preview
// 600 wide and a left edge of 300, the frame's left is 300 * 600 / 3000 = 60. A null frame just
// asks whether there is a crop; on false the frame is untouched.
bool CDialogBatchCrop::FrameOf(const CBatchCrop& settings, int stageW, int stageH, int previewW, int previewH,
                               RECT* frame)
{
    RECT r{};
    if (stageW <= 0 || stageH <= 0 || !settings.ComputeCropRect(stageW, stageH, &r))
        return false;
    if (frame)
        *frame = RECT{MulDiv(r.left, previewW, stageW), MulDiv(r.top, previewH, stageH),
                      MulDiv(r.right, previewW, stageW), MulDiv(r.bottom, previewH, stageH)};
    return true;
}

void CDialogBatchCrop::SyncTool()
{
    auto* crop = host ? dynamic_cast<CBatchCropTool*>(host->GetTool()) : nullptr;
    if (!crop || !batchHost)
        return;
    // A temporary object filled from the controls, so the frame follows what the page shows now,
    // not what the operation last stored.
    CBatchCrop settings;
    StoreSettings(&settings);
    int w = 0, h = 0;
    batchHost->GetStageInputSize(&w, &h);
    CDIBPtr preview;
    host->GetWorkingImage(&preview, FALSE);
    RECT frame{};
    if (preview.IsNull() || !FrameOf(settings, w, h, preview->GetWidth(), preview->GetHeight(), &frame))
        return;
    crop->SetCropParameters(frame.left, frame.top, frame.right, frame.bottom, kShadeOpacity, RGB(255, 255, 255),
                            RGB(0, 0, 0));
}

void CDialogBatchCrop::ActivateTool()
{
    if (!host)
        return;
    host->CreateTool(kCropTool, nullptr);
    tool = host->GetTool();
    if (tool)
        tool->Attach(this);
    // Must come after CreateTool, since SyncTool asks the host for its current tool.
    SyncTool();
}

void CDialogBatchCrop::DeactivateTool()
{
    CTabFilterPageEx::DeactivateTool();
    tool = nullptr;
}

// An existing tool is kept: its view is cleared and the frame worked out again. Without one,
// ActivateTool builds it.
void CDialogBatchCrop::RefreshTool()
{
    if (host && host->GetTool())
    {
        host->GetTool()->SetView(nullptr);
        SyncTool();
    }
    else
        ActivateTool();
}
