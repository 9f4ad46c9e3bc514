// The batch filter tool: its settings, the filter page hosting the
// exposure group with its before/after preview, the per-picture work and
// the progress page.
#include "Products/Lumio/batch/tools/BatchFilter.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/items/DirEntry.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Threads.h"
#include "Platform/windows/Monitor.h"
#include "Products/Lumio/edit/panels/FilterPage.h"
#include "Products/Lumio/edit/panels/GroupDialogs.h"
#include "Products/Lumio/edit/tools/CropTool.h"
#include "Products/Lumio/edit/tools/PickerTools.h"
#include "Products/Lumio/edit/tools/RedeyeTool.h"
#include "Products/Lumio/edit/view/EditDIBView.h"

#include <algorithm>
#include <cstring>

using namespace batchtools;

namespace filtertool
{
enum FilterText : UINT
{
    kTextCaption = 4082,
    kTextExposureTitle = 4078,
    kTextExposureSubtitle = 4081,
    kTextExposureProgressTitle = 4079,
    kTextExposureProgressSubtitle = 4080,
    kTextFinishTitle = 4084,
    kTextFinishSubtitle = 4085,
    kTextStart = 4083,      // Next when the run comes next
    kTextNext = 4092,
    kTextBack = 4093,
    kTextFile = 4184,       // "File:"
    kTextPicture = 4194,    // "Picture"
    kTextDepth = 4047,      // the filter does not take the picture's depth
    kTextNotWritten = 4046,
    kTextExists = 4089,     // the output exists and was not written over
};
constexpr UINT kFilterTemplate = 4596, kFinishTemplate = 4597, kOptionsTemplate = 4598, kProgressTemplate = 4599;
constexpr int kPanelPlaceholder = 4326, kAfterPlaceholder = 4328, kBeforePlaceholder = 4329, kSameForAllBox = 4501,
              kSkipBox = 4461, kFileLabel = 4302, kNumberLabel = 4319, kOptionsButton = 4325;
constexpr int kFileBar = 4330, kOverallBar = 4331, kPathText = 4301, kCounterText = 4313, kFinishEdit = 4310;
constexpr int kKeepCatalogBox = 4688, kKeepMetadataBox = 4687;
constexpr DWORD kWizardHelp = 1000, kOptionsHelp = 1050;
constexpr UINT kSampleResource = 4647;
constexpr UINT_PTR kRenderTimer = 1;
// Posted by RunJob with the job's id in wParam and a heap-allocated CDIBPtr in lParam. Whoever
// takes the message off the queue must delete that pointer.
constexpr UINT kPreviewReady = WM_APP + 0x41;
constexpr UINT kViewId = 0xE900;
// In pixels at 96 dpi; ShowsWatermark scales it to the screen's resolution.
constexpr int kWatermarkHeight = 617;
constexpr int kBackGap = 5;
constexpr int kPreviewBits = 24, kFullBits = 64, kLoadMode = 2;
constexpr int kPreviewWidthMargin = 4;
constexpr int kExposureWindowTemplate = 26002;

HWND Item(HWND dialog, int id) { return ::GetDlgItem(dialog, id); }
// Changes A to Z only, so the result does not depend on the locale and other letters stay as they
// are.
std::u16string Lower(std::u16string text)
{
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return text;
}
// Gives the control's rectangle in the dialog's client coordinates. The RECT is mapped as two
// points, its top left and bottom right corners.
RECT ChildRect(HWND dialog, int id)
{
    RECT r{};
    ::GetWindowRect(Item(dialog, id), &r);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}
// The picture at 24 bits where the exposure filter wants it.
CDIBPtr AsRgb24(const CDIBPtr& picture)
{
    // A null picture goes straight back, so callers must test the result. Depths of 24 and up pass
    // unchanged; 48 bits, for example, are not cut down.
    if (picture.IsNull() || picture->GetInfoHeader()->biBitCount > 23)
        return picture;
    return IP_ConvertDIB(picture, PF_RGB24, nullptr, nullptr, nullptr, 0);
}
} // namespace filtertool

using namespace filtertool;

// ---- the operation -----------------------------------------------------------------------------

CBatchFilter::CBatchFilter(IBrowser* host, CDirRefTable* changed, CDirRefTable* added, CDirRefTable* removed,
                           LPCWSTR helpFile)
    : CBatchOperation(host, changed, added, removed, helpFile),
      m_output(this, {u"", u"", u"", u"", u"BatchFilterSaveDBInfo", u"BatchFilterSaveMetadata", u"", u""})
{
    // Both bitmaps belong to this object until its destructor. The sheet in Run merely borrows
    // them, so they must outlive it.
    m_watermark = ::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(4277));
    m_header = ::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(4276));
    SetFilterName(kExposure);
}

CBatchFilter::~CBatchFilter()
{
    if (m_watermark)
        ::DeleteObject(m_watermark);
    if (m_header)
        ::DeleteObject(m_header);
}

// Builds the settings names for one filter and a fresh m_output from them. Anything loaded into
// the old m_output is lost, so this has to come before LoadSettings.
void CBatchFilter::SetFilterName(const std::u16string& name)
{
    m_filterName = name;
    const char16_t* suffixes[] = {u"BatchFilterFileOutput",       u"BatchFilterOverwrite",
                                  u"BatchFilterSaveLastModified", u"BatchFilterAutoClose",
                                  u"BatchFilterOutputFolder",     u"BatchFilterEncoderParams"};
    // With the name EXPOSURE the second entry becomes EXPOSUREBatchFilterOverwrite. The strings
    // are kept in m_names because m_output is given pointers into them.
    for (int i = 0; i < 6; ++i)
        m_names[i] = name + suffixes[i];
    // The two names without the filter's name in front are common to all filters; the other six
    // are kept per filter.
    m_output = CBatchToolOutput(this, {m_names[0].c_str(), m_names[1].c_str(), m_names[2].c_str(), m_names[3].c_str(),
                                       u"BatchFilterSaveDBInfo", u"BatchFilterSaveMetadata", m_names[4].c_str(),
                                       m_names[5].c_str()});
    m_output.suffix = Lower(name);
}

void CBatchFilter::LoadSettings(const std::u16string& settingsKey, const std::u16string& defaultOutputFolder,
                                CDirRefTable* files)
{
    m_settingsKey = settingsKey;
    m_saveSettings = 1;
    // The files must be set first, because the counts below come from them.
    SetFiles(files);
    m_severalFiles = GetFileCount() > 1 ? 1 : 0;
    // Several files start with one setting for all. A single file starts with the flag off and so
    // uses its own record, m_parameters[0].
    m_sameForAll = m_severalFiles;
    m_output.Load(settingsKey, defaultOutputFolder);
    m_parameters.assign(static_cast<size_t>(GetFileCount()), PictureParameters{});
}

void CBatchFilter::SaveSettings() { m_output.Save(m_settingsKey); }

// Compares the work area of the primary monitor, without the taskbar, with the height the
// watermark needs. At 120 dpi that is 617 * 120 / 96, rounded to 771 pixels.
bool CBatchFilter::ShowsWatermark()
{
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), &monitor);
    HDC screen = ::GetDC(nullptr);
    // Without a screen DC the height is taken at 96 dpi, that is unscaled.
    const int dpiY = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        ::ReleaseDC(nullptr, screen);
    return monitor.rcWork.bottom - monitor.rcWork.top >= ::MulDiv(kWatermarkHeight, dpiY, 96);
}

INT_PTR CBatchFilter::Run(const std::u16string& settingsKey, const std::u16string& defaultOutputFolder,
                          CDirRefTable* files, const std::u16string& filterName)
{
    // The name comes first: it rebuilds m_output, which LoadSettings then fills.
    SetFilterName(filterName);
    LoadSettings(settingsKey, defaultOutputFolder, files);
    m_watermarkShown = ShowsWatermark();
    static const DWORD kNoHelpMap[] = {0, 0};
    CPropertySheetWithHelp sheet(kTextCaption, nullptr, 0, m_watermarkShown ? m_watermark : nullptr, m_header);
    sheet.m_psh.dwFlags |= PSH_WIZARD97 | PSH_HASHELP;
    sheet.m_helpMap = kNoHelpMap;
    // The filter page owns the exposure group that FilterPicture uses for the run. The page object
    // therefore has to live until DoModal returns, not just while it is showing.
    CFilterDialog filter(this);
    CFilterProgressDialog progress(this);
    CBatchFinishPage finish(this, kFinishTemplate, kTextFinishTitle, kTextFinishSubtitle, kFinishEdit, kWizardHelp);
    // On a low screen these two pages also give up the header band, which leaves more height for
    // their controls.
    if (!m_watermarkShown)
        for (CPropertyPage* page : std::initializer_list<CPropertyPage*>{&filter, &progress})
            page->m_psp.dwFlags |= PSP_HIDEHEADER;
    for (CPropertyPage* page : std::initializer_list<CPropertyPage*>{&filter, &progress, &finish})
        sheet.AddPage(page);
    // Paired with RestoreFolder below; a new way out between the two would have to restore the
    // folder as well.
    EnterFilesFolder();
    const INT_PTR result = sheet.DoModal();
    // Settings are written only when the wizard ends with Finish, and then only if m_saveSettings
    // is still set; the options dialog is given its address.
    if (result == ID_WIZFINISH && m_saveSettings)
        SaveSettings();
    RestoreFolder();
    // The flag is static and outlives the sheet. OnWizardNext and FilterPicture leave it set, so
    // it is cleared here for the next page that is opened.
    CFilterDialog::IgnoreChanges() = false;
    return result;
}

// Runs one picture through the group hosted by the filter page and returns the result, or a null
// picture when there is no group, the depth is refused, or a conversion or the render fails.
CDIBPtr CBatchFilter::FilterPicture(const CDIBPtr& picture, int pageBits, int index, const std::u16string& source,
                                    CBatchProgressPage* page)
{
    if (!m_group || picture.IsNull())
        return {};
    // The exposure filter takes 24 bits and more (the page's own depth, as
    // the file stores it); an 8-bit picture goes through 24 bits and comes
    // back with a palette.
    const int bits = pageBits > 0 ? pageBits : picture->GetInfoHeader()->biBitCount;
    // Judged by the page's stored depth, not the loaded picture's. A page stored at 8 bits but
    // loaded at 24 still goes back to a palette at the end.
    const bool palette = bits == 8;
    // Refuses depths such as 1, 4 and 16 bits, with an error line naming the source file.
    if (bits <= 23 && !palette)
    {
        AddError(kTextDepth, source);
        m_output.NoteStepLine();
        return {};
    }
    // Here the loaded picture's own depth counts, since that is what the group will be given.
    CDIBPtr input = picture->GetInfoHeader()->biBitCount <= 23 ? AsRgb24(picture) : picture;
    if (input.IsNull())
        return {};
    const size_t at = static_cast<size_t>(index);
    FilterRecord record;
    // An index beyond the records falls back to the shared parameters instead of reading outside
    // the vector.
    record.parameters = m_sameForAll || at >= m_parameters.size() ? m_sharedXml : m_parameters[at].xml;
    {
        // Setting the parameters can make the group report a change, and RefreshPreview would then
        // start its timer. The flag stays set afterwards so that the run does not trigger
        // previews.
        CFilterDialog::IgnoreChanges() = true;
        m_group->SetParameters(&record, 0);
    }
    // GetSourceImage answers from m_source, so the group sees the full picture during the run
    // instead of the small preview.
    m_source = input;
    m_group->SetPageImage(input);
    CDIBPtr output;
    const RECT whole{0, 0, input->GetWidth(), input->GetHeight()};
    RenderOptions options;
    options.quality = kQualityApply;
    if (!m_group->RenderFilteredImage(input, &output, whole, 1, 1, page ? &CBatchProgressPage::ProgressCallback : nullptr,
                                      page, options) ||
        output.IsNull())
        return {};
    return palette ? IP_ConvertDIB(output, PF_PAL8, nullptr, nullptr, nullptr, 0) : output;
}

// Processes one file through m_output, which calls back into FilterPicture for the pictures. A
// skipped file returns 0 before anything is opened.
int CBatchFilter::ProcessFile(int index, CBatchProgressPage* page)
{
    // A picture the user skipped is passed over, unless one setting goes for all.
    if (!m_sameForAll && index < static_cast<int>(m_parameters.size()) && m_parameters[static_cast<size_t>(index)].skip)
        return 0;
    const std::u16string source = EntryPathOf(GetFile(index));
    ToolFileStep step;
    step.existsText = kTextExists;
    step.openFailureText = 0; // passed over without a line
    step.writeFailureText = kTextNotWritten;
    // The lambda holds references to this function's locals, so the step must not be kept beyond
    // the call below. It passes the depth from the image's page, because the loaded picture may
    // have another one.
    step.picture = [&](Image& image, int pageIndex, const CDIBPtr& picture) {
        return FilterPicture(picture, image.GetBitDepth(pageIndex), index, source, page);
    };
    return m_output.ProcessFile(index, page, step);
}

// ---- the filter page ---------------------------------------------------------------------------

struct CFilterDialog::Job
{
    // The worker only posts to this window; it does not touch the page's views or controls.
    HWND page = nullptr;
    // Compared with m_newestJob when the picture arrives, so that a late result from an older job
    // can be told apart.
    int id = 0;
    int index = 0;
    DirEntryRefCountPtr entry;
    SIZE box{};
    // Carries the quit request. The page's thread list gets the same record, which is how QuitAll
    // reaches the worker.
    ThreadRecord thread;
    // Points at the page's counter of running workers. The page must exist until the worker has
    // counted itself out, which OnDestroy waits for.
    std::atomic<int>* busy = nullptr;
};

BEGIN_MESSAGE_MAP(CFilterDialog, CPropertyPage)
ON_BN_CLICKED(4501, OnSameForAll)
ON_BN_CLICKED(4325, OnOptions)
ON_COMMAND(ID_HELP, OnHelp)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_MESSAGE(kPreviewReady, OnPreviewReady)
END_MESSAGE_MAP()

std::atomic<bool>& CFilterDialog::IgnoreChanges()
{
    // One flag for the whole process, returned by reference so that callers can assign to it.
    // While it is set, RefreshPreview drops changes and does not catch up on them later.
    static std::atomic<bool> ignore{false};
    return ignore;
}

namespace
{
// The texts of the filter's pages by its name (exactly "EXPOSURE"); other
// names have none.
UINT FilterPageText(const CBatchFilter* operation, UINT text)
{
    return operation->m_filterName == CBatchFilter::kExposure ? text : 0;
}
} // namespace

CFilterDialog::CFilterDialog(CBatchFilter* operation)
    : CPropertyPage(kFilterTemplate, FilterPageText(operation, kTextExposureTitle),
                    FilterPageText(operation, kTextExposureTitle), FilterPageText(operation, kTextExposureSubtitle)),
      m_operation(operation), m_before(std::make_unique<CEditDIBView>()), m_after(std::make_unique<CEditDIBView>())
{
    m_psp.dwFlags |= PSP_HASHELP;
    // Starts with one empty record per file, so LoadSettings must have set the files before the
    // page is constructed.
    operation->m_parameters.assign(static_cast<size_t>(operation->GetFileCount()), CBatchFilter::PictureParameters{});
    operation->m_filterPage = this;
}

CFilterDialog::~CFilterDialog()
{
    // Waits for the workers before the members go away, as jobs point into this object.
    m_threads.QuitAll(/*wait=*/true);
    // The operation holds only a plain pointer to the group, so it is cleared before the owner
    // deletes the group.
    m_operation->m_group = nullptr;
    m_group.reset();
    m_operation->m_filterPage = nullptr;
}

BOOL CFilterDialog::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // The placeholders in the template only mark positions. Each is measured before it is
    // destroyed, and the real windows take over its rectangle.
    m_panel = ChildRect(m_hWnd, kPanelPlaceholder);
    ::DestroyWindow(Item(m_hWnd, kPanelPlaceholder));
    const RECT afterRect = ChildRect(m_hWnd, kAfterPlaceholder), beforeRect = ChildRect(m_hWnd, kBeforePlaceholder);
    m_previewBox = SIZE{beforeRect.right - beforeRect.left, beforeRect.bottom - beforeRect.top};
    ::DestroyWindow(Item(m_hWnd, kAfterPlaceholder));
    ::DestroyWindow(Item(m_hWnd, kBeforePlaceholder));
    m_after->Create(WS_CHILD | WS_VISIBLE | WS_BORDER, afterRect, this, kViewId);
    m_before->Create(WS_CHILD | WS_VISIBLE | WS_BORDER, beforeRect, this, kViewId);
    m_after->SetSecondary(TRUE);

    // The sample picture until the first file's preview is in.
    {
        // Loaded before the group is built, so that GetSourceImage and GetWorkingImage have a
        // picture to give if the group asks during its creation.
        Image sample(u"image.jpg", AfxGetResourceHandle(), MAKEINTRESOURCEW(kSampleResource));
        ImageLoadOptions options;
        options.bitsPerPixel = kPreviewBits;
        if (sample.Load(options))
            m_operation->m_source = AsRgb24(sample.GetPageDIB(0));
    }
    // With another filter name no group is made. The page then shows pictures without a filtered
    // preview, and FilterPicture returns null.
    if (m_operation->m_filterName == CBatchFilter::kExposure)
    {
        IgnoreChanges() = true;
        auto owned = std::make_unique<CExposureDlg>(kFormatRgb24, /*pageType=*/-1);
        CExposureDlg* group = owned.get();
        // Hosted without the title bar over its tabs.
        group->SetTitleBar(FALSE);
        // Ownership moves to m_group, but the object itself stays where it is, so the plain
        // pointer remains good for the calls below.
        m_group = std::move(owned);
        m_operation->m_group = group;
        FilterInfo info;
        group->GetFilterInfo(&info, this);
        CWnd* window = nullptr;
        group->CreateFilterWindow(this, &window, /*create=*/1);
        m_groupWindow = window;
        // In the placeholder's place and size: the group lays its pages out to it.
        if (m_groupWindow)
            ::SetWindowPos(m_groupWindow->GetSafeHwnd(), nullptr, m_panel.left, m_panel.top,
                           m_panel.right - m_panel.left, m_panel.bottom - m_panel.top, SWP_NOZORDER | SWP_SHOWWINDOW);
        // Its pages over its tab strip.
        for (int i = 0; i < group->GetPageCount(); ++i)
            if (CTabFilterPage* page = group->GetPage(i); page && page->GetSafeHwnd())
                ::SetWindowPos(page->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        IgnoreChanges() = false;
    }
    ::CheckDlgButton(m_hWnd, kSameForAllBox, m_operation->m_sameForAll ? BST_CHECKED : BST_UNCHECKED);
    // Comes last because it needs the group and m_previewBox, and starts the loading of the first
    // file.
    ShowPicture(0);
    return TRUE;
}

BOOL CFilterDialog::OnSetActive()
{
    // Coming back from the run, where the flag was left set, changes must reach the preview again.
    IgnoreChanges() = false;
    const BOOL shown = CPropertyPage::OnSetActive();
    UpdateButtons();
    return shown;
}

// Sets the captions, places, skip box and enabled state of the buttons from the current picture
// and the box for all files. It is called again whenever either changes.
void CFilterDialog::UpdateButtons()
{
    HWND sheet = GetSheetWindow();
    if (!sheet)
        return;
    const bool sameForAll = ::IsDlgButtonChecked(m_hWnd, kSameForAllBox) == BST_CHECKED;
    const int count = m_operation->GetFileCount();
    // With three files this holds at index 2. It also holds with no files at all, as 0 is not
    // below -1.
    const bool last = m_current >= count - 1;
    HWND next = Item(sheet, ID_WIZNEXT), back = Item(sheet, ID_WIZBACK);
    const std::u16string nextText = ToolText(sameForAll || last ? kTextStart : kTextNext);
    ::SetWindowTextW(next, nextText.c_str());
    ::SetWindowTextW(back, ToolText(kTextBack).c_str());
    const int nextLeft = FitButtonToText(next, nextText);
    // The Back button ends 5 pixels left of Next.
    const int backLeft = FitButtonToText(back, ToolText(kTextBack));
    RECT b{};
    ::GetWindowRect(back, &b);
    ::MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT*>(&b), 2);
    // Back's width is taken after its caption was fitted. With Next starting at 300 and Back 75
    // wide, Back goes to 300 - 5 - 75 = 220.
    const int width = b.right - b.left;
    (void)backLeft;
    ::SetWindowPos(back, nullptr, nextLeft - kBackGap - width, b.top, width, b.bottom - b.top, SWP_NOZORDER);
    ::CheckDlgButton(m_hWnd, kSkipBox, BST_UNCHECKED);
    ::EnableWindow(Item(m_hWnd, kSkipBox), sameForAll ? FALSE : TRUE);
    // The box was cleared above, so with one setting for all it stays empty and disabled, though
    // the stored skip marks are kept.
    if (!sameForAll && m_current < static_cast<int>(m_operation->m_parameters.size()))
        ::CheckDlgButton(m_hWnd, kSkipBox,
                         m_operation->m_parameters[static_cast<size_t>(m_current)].skip ? BST_CHECKED : BST_UNCHECKED);
    // The first picture has nothing before it, and one setting for all needs no stepping between
    // pictures, so both offer Next alone. The message is posted so that the sheet handles it after
    // an activation still in progress.
    const DWORD buttons = sameForAll || m_current == 0 ? PSWIZB_NEXT : PSWIZB_BACK | PSWIZB_NEXT;
    ::PostMessageW(sheet, PSM_SETWIZBUTTONS, 0, buttons);
}

void CFilterDialog::ShowPicture(int index)
{
    // The inner max keeps the upper limit at 0 when there are no files; std::clamp needs a limit
    // not below the lower one.
    m_current = std::clamp(index, 0, std::max(0, m_operation->GetFileCount() - 1));
    UpdateButtons();
    if (m_operation->m_group && m_current < static_cast<int>(m_operation->m_parameters.size()))
    {
        const CBatchFilter::PictureParameters& p = m_operation->m_parameters[static_cast<size_t>(m_current)];
        FilterRecord record;
        record.parameters = p.hasXml ? p.xml : std::u16string();
        // A picture not yet visited leaves the group's controls alone, so it starts from the
        // settings of the picture shown before it.
        if (p.hasXml)
        {
            IgnoreChanges() = true;
            m_operation->m_group->SetParameters(&record, 0);
            IgnoreChanges() = false;
        }
    }
    StartRender(/*refreshBefore=*/true);
}

void CFilterDialog::StoreControls()
{
    m_operation->m_sameForAll = ::IsDlgButtonChecked(m_hWnd, kSameForAllBox) == BST_CHECKED ? 1 : 0;
}

// Copies the group's settings into the current picture's record, and into the shared ones when one
// setting goes for all. It relies on m_sameForAll being current, so StoreControls has to run
// first.
void CFilterDialog::StoreParameters(bool withSkip)
{
    if (!m_operation->m_group || m_current >= static_cast<int>(m_operation->m_parameters.size()))
        return;
    FilterRecord record;
    m_operation->m_group->GetParameters(&record, 0);
    CBatchFilter::PictureParameters& p = m_operation->m_parameters[static_cast<size_t>(m_current)];
    p.xml = record.parameters;
    p.hasXml = true;
    // Next records the skip box; Back passes false and leaves the earlier mark unchanged.
    if (withSkip)
        p.skip = ::IsDlgButtonChecked(m_hWnd, kSkipBox) == BST_CHECKED ? 1 : 0;
    if (m_operation->m_sameForAll)
        m_operation->m_sharedXml = record.parameters;
}

LRESULT CFilterDialog::OnWizardNext()
{
    StoreControls();
    StoreParameters(/*withSkip=*/true);
    // With three files, Next at index 0 and 1 moves to the next picture and returns -1, which
    // keeps the sheet on this page. At index 2 it returns 0 and the wizard goes on to the run.
    if (!m_operation->m_sameForAll && m_current < m_operation->GetFileCount() - 1)
    {
        ShowPicture(m_current + 1);
        return -1;
    }
    ClosePage();
    // Left set on purpose past this call: changes reported during the run must not start preview
    // renders. OnSetActive clears it.
    IgnoreChanges() = true;
    return 0;
}

LRESULT CFilterDialog::OnWizardBack()
{
    StoreControls();
    if (m_current > 0)
    {
        StoreParameters(/*withSkip=*/false);
        ShowPicture(m_current - 1);
    }
    // The wizard itself never goes back from here, since this is its first page; Back only steps
    // between pictures.
    return -1;
}

BOOL CFilterDialog::PreTranslateMessage(MSG* message)
{
    // Backspace anywhere in the page goes back a picture, but in an edit box.
    if (message->message == WM_KEYDOWN && message->wParam == VK_BACK &&
        (message->hwnd == m_hWnd || ::IsChild(m_hWnd, message->hwnd)))
    {
        // A longer class name is cut to 15 characters, which still cannot equal the one compared
        // with.
        WCHAR kind[16] = {};
        ::GetClassNameW(message->hwnd, kind, 16);
        if (std::u16string(kind) != u"Edit")
        {
            OnWizardBack();
            return TRUE;
        }
    }
    return CPropertyPage::PreTranslateMessage(message);
}

void CFilterDialog::OnSameForAll()
{
    // Stored at once, because the caption, skip box and buttons all depend on this choice.
    StoreControls();
    UpdateButtons();
}

void CFilterDialog::OnOptions()
{
    const ToolOptionsControls controls{kOptionsTemplate, kKeepCatalogBox, kKeepMetadataBox, kOptionsHelp};
    CBatchToolOptionsDialog dialog(controls, m_operation, &m_operation->m_output, m_operation->m_settingsKey,
                                   &m_operation->m_saveSettings, this);
    dialog.DoModal();
}

void CFilterDialog::OnHelp() { ShowToolHelp(*m_operation, m_hWnd, kWizardHelp); }

void CFilterDialog::ClosePage()
{
    m_sourceChanged = 1;
    if (m_operation->m_group)
        m_operation->m_group->FinishInteraction();
}

// ---- the preview -------------------------------------------------------------------------------

BOOL CFilterDialog::RefreshPreview(BOOL)
{
    if (IgnoreChanges())
        return TRUE;
    // Swallows a single change and then resets itself, unlike IgnoreChanges, which holds until it
    // is cleared.
    if (m_skipNextChange)
    {
        m_skipNextChange = 0;
        return TRUE;
    }
    // Changes come together: one render 10 ms after the last.
    KillTimer(kRenderTimer);
    // Each change starts the wait again. With a delay of 10, changes at 0, 4 and 8 ms give one
    // render, no earlier than 18 ms.
    SetTimer(kRenderTimer, static_cast<UINT>(m_renderDelay), nullptr);
    return TRUE;
}

void CFilterDialog::OnTimer(UINT_PTR id)
{
    if (id != kRenderTimer)
        return;
    // Windows timers repeat, so it is stopped here to fire once per burst of changes.
    KillTimer(kRenderTimer);
    if (m_operation->m_group)
        StartRender(/*refreshBefore=*/false);
}

// Renders at once when the current picture is already loaded; otherwise, or when refreshBefore is
// set, it starts a worker to load it, and OnPreviewReady does the render. A filter change during
// loading also takes the second way and starts the load afresh.
void CFilterDialog::StartRender(bool refreshBefore)
{
    if (m_current >= m_operation->GetFileCount())
        return;
    if (m_loaded == m_current && !refreshBefore)
    {
        // The picture is in: only the filter's render, here.
        RenderAfter();
        return;
    }
    // A new picture: every older job asked to quit, its picture dropped.
    m_threads.QuitAll(/*wait=*/false);
    auto* job = new Job;
    job->page = m_hWnd;
    // Counted up before the thread is created, so pictures from older jobs are out of date even if
    // the creation fails.
    job->id = ++m_newestJob;
    job->index = m_current;
    job->entry = m_operation->GetFile(m_current);
    job->box = m_previewBox;
    job->thread = ThreadRecord(new CThreadStore::CQuitThread);
    job->busy = &m_busy;
    // The thread does not run until ResumeThread. Up to then the job belongs to this function,
    // which is why a failed creation deletes it here.
    const DWORD thread = ThreadLib::CreateThread(&CFilterDialog::RunJob, job, /*catchExceptions=*/TRUE);
    if (!thread)
    {
        delete job;
        return;
    }
    ++m_jobsStarted;
    m_threads.Add(job->thread, static_cast<int>(thread));
    // Must come before the resume: a quick worker could otherwise count itself out before it was
    // counted in, and OnDestroy would misjudge how many are running.
    ++m_busy;
    // From here on RunJob owns the job and may already have deleted it, so it must not be used
    // after this call.
    ThreadLib::ResumeThread(thread);
}

unsigned CFilterDialog::RunJob(void* data)
{
    // Takes over the job from StartRender and frees it however the function ends.
    std::unique_ptr<Job> job(static_cast<Job*>(data));
    CDIBPtr picture;
    const auto quit = [&] { return job->thread->IsQuitRequested(); };
    if (!job->entry.IsNull() && !quit())
        if (std::unique_ptr<Image> image(job->entry->OpenImage(/*flags=*/1)); image && image->ReadAllPageInfo() == 0)
        {
            // Fitted into the preview box, never enlarged, 4 pixels narrower.
            ImageLoadOptions options;
            // A box of 200 by 150 gives limits of 196 by 150. The max keeps both at 1 or more for
            // a tiny box.
            options.maxWidth = std::max(1, static_cast<int>(job->box.cx) - kPreviewWidthMargin);
            options.maxHeight = std::max(1, static_cast<int>(job->box.cy));
            options.bitsPerPixel = kPreviewBits;
            // Returning 0 stops the load, so a job that is no longer wanted ends in the middle of
            // a large file.
            options.progress = [](void* context, int, int) -> int {
                return static_cast<Job*>(context)->thread->IsQuitRequested() ? 0 : 1;
            };
            options.progressContext = job.get();
            if (image->Load(options))
                picture = AsRgb24(image->GetPageDIB(0));
        }
    // The picture goes to the page, which takes it on its own thread; a job
    // asked to quit hands nothing in.
    if (!quit() && !picture.IsNull())
    {
        // A message carries just a pointer, so the reference travels in a heap object.
        // OnPreviewReady or the drain in OnDestroy deletes it, or the line below if the post
        // fails.
        auto* handed = new CDIBPtr(picture);
        if (!::PostMessageW(job->page, kPreviewReady, static_cast<WPARAM>(job->id), reinterpret_cast<LPARAM>(handed)))
            delete handed;
    }
    job->thread->Detach();
    // The last use of the page's memory. Once the count is 0, OnDestroy may go on and the page may
    // be gone, so nothing after this may touch it.
    --*job->busy;
    return 0;
}

LRESULT CFilterDialog::OnPreviewReady(WPARAM jobId, LPARAM data)
{
    // Takes ownership before any test, so a picture that is dropped is freed too.
    std::unique_ptr<CDIBPtr> picture(reinterpret_cast<CDIBPtr*>(data));
    // Only the newest job's picture is shown.
    if (static_cast<int>(jobId) != m_newestJob.load() || !picture || picture->IsNull())
    {
        ++m_dropped;
        return 0;
    }
    m_operation->m_source = *picture;
    // Cleared so that GetWorkingImage picks up the new source instead of the previous picture.
    m_working = CDIBPtr();
    // The newest job was started for m_current, so the index need not come with the message. From
    // now on filter changes render without loading.
    m_loaded = m_current;
    const std::u16string path = EntryPathOf(m_operation->GetFile(m_current));
    ::SetDlgItemTextW(m_hWnd, kFileLabel, (ToolText(kTextFile) + u" " + FileNameOfPath(path)).c_str());
    ::SetDlgItemTextW(m_hWnd, kNumberLabel,
                      win32::Format(u"%s %d/%d", ToolText(kTextPicture).c_str(), m_current + 1,
                                    m_operation->GetFileCount())
                          .c_str());
    m_before->ReplaceImage(m_operation->m_source, /*repaint=*/true);
    // The group hears of the new source before the render below, so that it does not work from the
    // old picture.
    if (m_operation->m_group)
        m_operation->m_group->OnSourceImageChanged();
    RenderAfter();
    return 0;
}

void CFilterDialog::RenderAfter()
{
    IFilterBase* group = m_operation->m_group;
    const CDIBPtr source = m_operation->m_source;
    // The last test covers the time between stepping to another picture and its arrival, when
    // m_source still holds the old one.
    if (!group || source.IsNull() || m_loaded != m_current)
        return;
    group->SetPageImage(source);
    CDIBPtr output;
    const RECT whole{0, 0, source->GetWidth(), source->GetHeight()};
    RenderOptions options;
    options.isPreview = 1;
    // If the render fails, the After view keeps the picture it had.
    if (group->RenderFilteredImage(source, &output, whole, 1, 1, nullptr, nullptr, options) && !output.IsNull())
    {
        ++m_renders;
        m_after->ReplaceImage(output, /*repaint=*/true);
    }
}

void CFilterDialog::OnDestroy()
{
    KillTimer(kRenderTimer);
    // Every worker asked to quit; their pictures drained meanwhile.
    m_threads.QuitAll(/*wait=*/false);
    // Messages are pumped while waiting, so pictures posted by the last workers reach
    // OnPreviewReady and are freed, and the window stays responsive to them.
    while (m_busy.load() > 0)
    {
        MSG msg{};
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::Sleep(10);
    }
    // Pictures handed in by the last jobs and not taken yet are the page's to free.
    MSG left{};
    // Done while the window handle still exists. Messages left in the queue would be discarded
    // with the window, and the pictures they point to would leak.
    while (::PeekMessageW(&left, m_hWnd, kPreviewReady, kPreviewReady, PM_REMOVE))
        delete reinterpret_cast<CDIBPtr*>(left.lParam);
    // The child views still exist during WM_DESTROY, so the Before view can let go of its tool
    // here.
    DestroyTool();
    CPropertyPage::OnDestroy();
}

// ---- the group's host ---------------------------------------------------------------------------

void CFilterDialog::GetWorkingImage(CDIBPtr* out, BOOL)
{
    const CDIBPtr& source = m_operation->m_source;
    if (m_working.IsNull() && !source.IsNull())
        m_working = source;
    *out = m_working;
}

void CFilterDialog::GetSourceImage(CDIBPtr* out) { *out = m_operation->m_source; }

// Replaces the current tool with one of the three known kinds and attaches it to the Before view.
// An unknown kind leaves the page without a tool.
void CFilterDialog::CreateTool(const GUID& kind, const ToolInfoRecord*)
{
    DestroyTool();
    static const GUID kColourSelect = {0x8E7EA6F1, 0x853E, 0x4320, {0x9C, 0xE0, 0xE0, 0x51, 0x88, 0x58, 0x10, 0x07}},
                      kRedEye = {0x94B0599A, 0xC9A2, 0x4A0D, {0xB6, 0xF4, 0x3D, 0x72, 0xA1, 0x10, 0x67, 0x67}},
                      kCrop = {0xDD7B12CE, 0xBB99, 0x449C, {0x84, 0x16, 0x78, 0x0F, 0xFA, 0x7F, 0xCA, 0x6A}};
    const auto same = [&](const GUID& g) { return std::memcmp(&g, &kind, sizeof(GUID)) == 0; };
    if (same(kColourSelect))
        m_tool = std::make_unique<CColorSelectTool>();
    else if (same(kRedEye))
        m_tool = std::make_unique<CRedeyeTool>();
    else if (same(kCrop))
        m_tool = std::make_unique<CCropTool>();
    // The view gets a plain pointer; the page keeps ownership in m_tool.
    if (m_tool && m_before->GetSafeHwnd())
        m_before->SetTool(m_tool.get());
}

CEditViewTool* CFilterDialog::GetTool() { return m_tool.get(); }

void CFilterDialog::DestroyTool()
{
    // The view must drop its pointer before the tool is deleted below.
    if (m_before && m_before->GetSafeHwnd())
        m_before->SetTool(nullptr);
    m_tool.reset();
}

// ---- the progress page -------------------------------------------------------------------------

CFilterProgressDialog::CFilterProgressDialog(CBatchFilter* operation)
    : CBatchProgressPage(operation, kProgressTemplate, kTextExposureProgressTitle, kTextExposureProgressSubtitle,
                         kFileBar, kOverallBar, kPathText, kCounterText, kWizardHelp),
      m_tool(operation)
{
}

// The file bar gets the range 0 to 1 here, with the lower limit in wParam and the upper one in
// lParam.
bool CFilterProgressDialog::BeforeRun()
{
    ::SendMessageW(m_fileBar.GetSafeHwnd(), PBM_SETRANGE32, 0, 1);
    return true;
}
