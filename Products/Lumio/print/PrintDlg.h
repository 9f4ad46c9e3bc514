// The print dialog's pages: what page building makes of the pictures for
// the preview, the print jobs and the contact-sheet files.
//
// Page building turns the dialog's pictures into a table of pages, each a
// table of placed items, for one format: full pages (one picture a page),
// contact sheets (a grid of thumbnails, printed or written to files) and
// layouts (the cells of a chosen layout). All lengths are pixels of the
// target with the origin at the sheet's top-left corner: printer pixels
// for printing, pixels of the output image for contact sheets written to
// files.
//
//     CPrintDlg dialog;
//     dialog.SetTarget(PrintTarget::OfPrinter(printerDC));
//     dialog.SetFormat(kFormatContactSheet);
//     dialog.AddPicture(std::move(picture));
//     dialog.BuildPages();             // the page-building thread's work
//     const CPrintDlg::PrintPageStruct* first = dialog.GetPageAt(1);
//
// Threads: the page table is written by the page-building thread or a print
// job, never both at once; RequestQuit stops a builder from any thread.
#pragma once

#include "Common/foundation/RefCountPtr.h"
#include "Common/foundation/Table.h"
#include "Platform/mfc/Dialog.h"
#include "Products/Lumio/print/OverwriteWarning.h"
#include "Products/Lumio/print/PrintImage.h"
#include "Products/Lumio/print/PrintSettings.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class Image;
class CICCProfileCache;
class CBrowserOptions;
class CDataManager;
class CDirRefTable;
class CProgressWindow;
class CPrinterSettingsDlg;
class CPageSettingsDlg;
class CFullPageFormatDlg;
class CContactSheetFormatDlg;
class CContactSheetFormatDetailDlg;
class CContactSheetOutputDlg;
class CHeaderFooterDlg;
class CLayoutList;
struct DEVMODEW;

// The sheet page building lays out on.
struct PrintTarget
{
    HDC measureDC = nullptr;     // text is measured here (the printer's, or a window's for files)
    int paperWidth = 0, paperHeight = 0; // the whole sheet, in pixels
    int dpiX = 0, dpiY = 0;
    int offsetX = 0, offsetY = 0; // where the printable part starts (layouts of kinds 1 and 2)
    // A printer's: its page and resolution as its device context reports them.
    static PrintTarget OfPrinter(HDC printer);
};

// A layout of the layout list: its size and cells in tenths of a millimetre.
struct PrintLayout
{
    enum Kind : int
    {
        kCells = 0,
        kWholePage = 1,     // every cell is the printable sheet
        kWholePageToo = 2,  // likewise
        kNamedCells = 3,    // each cell captioned with the picture's name
    };
    int identifier = 0;
    SIZE size{0, 0};
    int kind = kCells;
    bool fit = false;        // the cell shrinks to the picture's proportions
    bool autoRotate = false; // a picture turns to its cell's orientation
    std::vector<RECT> uprightCells, wideCells;
};

class CPrintDlg : public CDialog
{
public:
    static constexpr UINT kTemplate = 13000;

    struct PrintItemStruct
    {
        CPrintImage* picture = nullptr; // not owned
        std::u16string path;
        int pictureIndex = 0;
        int picturePage = 0;
        int x = 0, y = 0;         // the drawn picture's top-left corner
        int cellX = 0, cellY = 0; // contact sheets: the thumbnail cell's corner
        int width = 0, height = 0;
        RECT captionRect{0, 0, 0, 0};
        RECT thumbnailBox{0, 0, 0, 0}; // contact sheets: the box the picture is fitted into
        std::u16string captionText;
        UINT captionFormat = 0; // DrawText flags
        int rotated = 0;        // 1: turned by 90 degrees (width and height are the turned picture's)
        double cropX = 0.0, cropY = 0.0; // share of the source cut away on each side
    };
    // A page owns its items, in the order of placement.
    class PrintPageStruct : public Table<PrintItemStruct>
    {
    public:
        PrintPageStruct();
    };

    CPrintDlg();
    ~CPrintDlg();
    CPrintDlg(const CPrintDlg&) = delete;
    CPrintDlg& operator=(const CPrintDlg&) = delete;

    // ---- what pages are built from ----
    void SetLaunchKind(int kind) { launchKind = kind; }
    int GetLaunchKind() const { return launchKind; }
    void SetFormat(int value) { format = value; }
    int GetFormat() const { return format; }
    void SetTarget(const PrintTarget& value) { target = value; }
    const PrintTarget& GetTarget() const { return target; }
    FullPagePrintSettings& GetFullPageSettings() { return fullPage; }
    ContactSheetSettings& GetContactSheetSettings() { return contactSheet; }
    // The picture table (which owns its pictures once the request is applied).
    void AddPicture(CPrintImage* picture) { pictures.Add(picture); }
    Table<CPrintImage>& Pictures() { return pictures; }
    // The request's display scale (full pages of size kind 1 use it when not 1.0)
    // and its picture rectangle (empty: the whole picture).
    void SetScale(double value) { scale = value; }
    void SetPictureRect(const RECT& rect) { pictureRect = rect; }
    // Full-page copies and layout copies.
    void SetCopies(int fullPageCopies, int layoutCopiesValue)
    {
        copies = fullPageCopies;
        layoutCopies = layoutCopiesValue;
    }
    // The custom size of the full-page format list (size kind 7), in inches.
    void SetCustomSize(double width, double height)
    {
        customWidth = width;
        customHeight = height;
    }
    // The layout chosen in the layout list; none: layouts build no pages.
    void SetLayout(std::optional<PrintLayout> layout) { selectedLayout = std::move(layout); }
    // Expands a caption template for picture `index` (the file it came from);
    // without one the template stands as it is.
    using CaptionExpander = std::function<std::u16string(int index, const std::u16string& templateText)>;
    void SetCaptionExpander(CaptionExpander expander) { expandCaption = std::move(expander); }
    // Told the new grid limits of contact sheets (the format page's ranges)
    // and the page range (the printer page's).
    std::function<void(int maxColumns, int maxRows)> onGridRange;
    std::function<void(int first, int last)> onPageRange;

    // ---- page building (the page-building thread) ----
    // Empties the page table and builds the pages of the current format.
    void BuildPages();
    void BuildFullPages();
    void BuildContactSheets();
    void BuildLayoutPages();
    // Stops a builder at its next picture; cleared by the next BuildPages.
    void RequestQuit() { quit = true; }
    bool HasPageError() const { return pageError; }
    int GetPageCount() const { return pageCount; }
    // Page n (1-based), or null outside 1..page count.
    const PrintPageStruct* GetPageAt(int n) const;
    void RemoveAllPages() { pages.RemoveAll(); }

    // Moves the area's top and bottom inside the header and footer bands and
    // gives the caption's height (contact sheets) in `captionHeight`.
    void MeasureBands(RECT& area, SIZE& areaSize, int& captionHeight);

    // ---- contact sheets written to files ----
    // The image file of page n: page 1 the path itself, a later page the path
    // with its last "." replaced by n and "." (sheet.jpg, sheet2.jpg, ...);
    // a name without "." names every page alike.
    static std::u16string PageFileName(const std::u16string& path, int page);
    // A file name as a relative URI reference in the image map: its UTF-8
    // bytes, percent-encoded outside the unreserved characters, so that a
    // quote, "#", "%" or a blank in a name still leads to its file.
    static std::string MapReference(const std::u16string& fileName);
    // The image map of page n (1-based) for its image file: the sheet's
    // picture with one rectangle per thumbnail linking to the picture's
    // file; a page outside the table gives a map without areas.
    std::string ImageMapText(const std::u16string& imageFile, int pageNumber) const;
    // Writes that text into a new file (any old one replaced); FALSE when
    // the file cannot be made.
    BOOL WriteImageMap(const std::u16string& mapFile, const std::u16string& imageFile, int pageNumber) const;
    // Writes every page as an image file of the output path (the record's
    // "strLastOutputFilePath": sheet.jpg, sheet2.jpg, ...) in the record's
    // format, and with "fImageMap" its image map beside it. A name whose
    // extension is not the format's is asked about; a file already there is
    // asked about (yes to all per kind); a file the writing made but did
    // not write is removed again. Then the pages go, the settings are saved
    // as the preset in use and the dialog closes: IDOK. 0 when an image
    // could not be written (the dialog stays open with its pages).
    int WriteContactSheetFiles();
    // The request's settings key (the product key + "\PrintOptions").
    void SetSettingsKey(const std::u16string& key) { settingsKey = key; }
    // The output page's options for the encoder, passed through.
    void SetEncoderOptions(const void* options) { encoderOptions = options; }
    // Asks whether a file may be replaced: IDYES, IDNO, IDCANCEL or
    // COverwriteWarning::kYesToAll; none set: the overwrite question.
    void SetOverwriteQuestion(std::function<int(const std::u16string& text)> ask) { askOverwrite = std::move(ask); }

    // ---- drawing ----
    // The module of the dialog's texts (the page-number placeholders 13348
    // and 13349 of headers and footers).
    void SetResources(HINSTANCE module) { resources = module; }
    // The header or footer template with its page-number placeholders
    // replaced by the page number and the page count.
    std::u16string FillPageNumbers(const std::u16string& text, int page) const;
    // A font of the settings (its height in points) at the DC's resolution.
    static HFONT MakePrintFont(HDC dc, const LOGFONTW& font);
    // The same at a resolution of its own (the sheet's, for a preview
    // drawn in sheet pixels on a screen DC).
    static HFONT MakePrintFont(int dpi, const LOGFONTW& font);
    // Draws contact-sheet page n (1-based) on the printer (format 2, less
    // its printable corner) or the page bitmap (format 3): background,
    // header and footer, and per thumbnail its frame, matte, outline,
    // picture, edges, shadow and caption. 0 without drawing for a preview
    // while a print job runs.
    int DrawContactSheetPage(HDC dc, int pageNumber, BOOL preview);
    // One thumbnail's picture, decoded at the size it is drawn; `offset`
    // moves it by the printer's printable corner in format 2.
    BOOL PrintContactSheetItem(PrintItemStruct* item, HDC dc, BOOL offset);
    // The decorations, on the rectangle of one picture (pixel by pixel when
    // printing; flat shapes in the preview).
    static void DrawBevelEdges(HDC dc, int left, int top, int right, int bottom);
    static void DrawColorEdgeFrame(HDC dc, int left, int top, int right, int bottom, COLORREF colour, BOOL preview);
    static void DrawDropShadow(HDC dc, int left, int top, int right, int bottom, COLORREF colour, BOOL preview);
    // The frame's bevel pens: each channel 20 lighter (at most 255) or darker (at least 0).
    static COLORREF LightPenColour(COLORREF frame);
    static COLORREF DarkPenColour(COLORREF frame);
    void SetPrintJobRunning(bool running) { jobRunning = running; }

    // ---- print jobs ----
    // The application's title: the document's name and the first part of
    // the messages' captions.
    void SetDocumentName(const std::u16string& name) { documentName = name; }
    // Prints into this file (PDF) instead of to the printer; empty: the printer.
    void SetOutputFile(const std::u16string& path) { outputFile = path; }
    // The pages chosen on the printer page (1-based); 0: from the first, to the last.
    void SetJobPages(int first, int last)
    {
        firstPage = first;
        lastPage = last;
    }
    // Pictures handed over decoded (an edited picture): never decoded or unloaded here.
    void SetInMemoryPictures(bool on) { inMemoryPictures = on; }
    // The job of the current format on the calling thread: every chosen
    // page between StartPage and EndPage on the target's printer, whose
    // device context the job ends; then the pages go and the settings are
    // saved. 1 when the document was ended; 0 when it could not start (the
    // pages are rebuilt).
    int RunPrintJob();
    int RunFullPageJob();
    int RunContactSheetJob();
    int RunLayoutJob();
    // A layout item's picture into `to` on the DC: decoded at about the cell's
    // size (larger along a cropped side), turned and cut to its crop window.
    BOOL PrintLayoutItem(HDC dc, const RECT& to, PrintItemStruct* item);
    // A full page's picture on the printer: decoded at about the printed
    // size, turned and cropped as the item says.
    BOOL PrintFullPageItem(PrintItemStruct* item);
    // The picture's JPEG file handed to the printer as it is, its window
    // `source` (full-size pixels) onto `to`: only when the printer says it
    // takes those bytes (CHECKJPEGFORMAT) and the picture is at least 3 x 3
    // pixels. FALSE: nothing drawn, the caller draws the pixels.
    BOOL DrawJpegPassThrough(PrintItemStruct* item, HDC dc, const RECT& source, const RECT& to);
    // The box a full page's picture is decoded into: the printed size
    // (converted to `netDPI` from the printer's resolution when not 0)
    // against the source rectangle; once the source exceeds twice that,
    // the full size divided by the ratio, plus one; else 0 x 0 (no reduction).
    static SIZE FullPageDecodeBox(int fullWidth, int fullHeight, const RECT& source, int width, int height, int netDPI,
                                  int dpiX, int dpiY, bool turned);
    // Whether an item may go to the printer as its JPEG file: a raster page
    // of a JPEG, EXIF printing on, not turned, no resampling; `colourOff`
    // adds the colour management off (full pages and contact sheets).
    bool IsJpegPassThroughCandidate(const PrintItemStruct& item, int useExif, int netDPI, bool colourOff) const;
    // The steps every renderer takes around one picture: the progress
    // window's text ("%s %s [%d]": `verb`, the file's name, the picture's
    // page) and bar; after a failed decode the question whether to go on
    // (Cancel cancels the job); a picture without pixels, or one the
    // target did not take, reported (OK counts as printed). Each is
    // shown only while a progress window is there, the missing pixels of
    // a contact sheet always.
    void ShowPictureStep(const PrintItemStruct& item, UINT verb, int position);
    bool GoOnAfterFailedDecode(const PrintItemStruct& item);
    BOOL AnswerMissingPixels(const PrintItemStruct& item, bool always);
    BOOL AnswerFailedDrawing(const PrintItemStruct& item);
    // What the printer can do with pictures (RASTERCAPS), asked before a
    // full page's or a printed contact sheet's picture: false (13355) when
    // it takes no bitmaps, or (13356) when it cannot stretch them and the
    // user says No; `stretches` tells whether it can.
    bool PrinterTakesPictures(HDC printer, bool* stretches);
    // The picture resampled by filter `filter` (0-6; any other: none) to
    // width x height for the printer: empty unless it succeeded while a
    // progress window that is not cancelled is there.
    CDIBPtr ResampledForPrinter(const CDIBPtr& dib, int width, int height, int filter);
    // Colour management of a picture drawn on a DC (the print request's
    // settings): the picture's colour space selected into the DC with the
    // printer's profile (format 3: the input profile, and only for pictures
    // with an embedded profile; the preview: the monitor's), proofed through
    // the proof profile when asked. Ended by EndColorManagement.
    struct ColorManagementState
    {
        HDC dc = nullptr;
        HDC proof = nullptr;
        HCOLORSPACE created = nullptr, previous = nullptr;
    };
    bool BeginColorManagement(HDC dc, ColorManagementState& state, CPrintImage* picture, bool printing);
    void EndColorManagement(ColorManagementState& state);

    // ---- the request (the entry functions) ----
    // Copies the request, keeps the data manager, the options and the
    // entries, and makes one picture per entry that opens (a shortcut's
    // target in its place).
    void SetPrintRequest(const CPrintJobSettings& request, CDataManager* data, LockedRefCountPtr<CBrowserOptions> options,
                         const CDirRefTable* entries);
    // The same, entry i's picture taken from `images` at i (the caller's).
    void SetPrintRequestWithPictures(const CPrintJobSettings& request, CDataManager* data,
                                     LockedRefCountPtr<CBrowserOptions> options, const CDirRefTable* entries,
                                     const std::vector<Image*>& images);
    // One picture per image (the caller's), named by the request's picture name.
    void SetPrintRequestFromPictures(const CPrintJobSettings& request, const std::vector<Image*>& images);
    void SetHelpPath(const std::u16string& path) { helpPath = path; }
    void SetSecondHelpFile(const std::u16string& name) { secondHelpFile = name; }
    std::set<int>& ExifTags() { return exifTags; }
    const CPrintJobSettings& GetRequest() const { return request; }

    // ---- the dialog window ----
    static constexpr UINT kPagesBuiltMessage = 0x402;   // from the page-building thread
    static constexpr UINT kPreviewReadyMessage = 0x403; // from the preview thread: lParam the item, or none
    static constexpr UINT kSecondHelpMessage = 0x465;
    static constexpr UINT kColorSettingsMessage = 0x591; // to the owner: wParam the dialog, lParam the settings
    static constexpr UINT kJobUiMessage = 0x8034;        // WM_APP + 0x34: the job thread's work for the window
    enum ControlId : int
    {
        kBottomStatic = 13108,
        kRadioLabel = 13105,
        kPreviewArea = 13102,
        kCopiesLabel = 13403,
        kHelpButton = 13022,
        kResetButton = 13020,
        kPrintButton = 13019,
        kFirstButton = 13127,
        kPreviousButton = 13124,
        kNextButton = 13126,
        kLastButton = 13128,
        kFullPageRadio = 13138,
        kContactSheetRadio = 13140,
        kLayoutsRadio = 13400,
        kPageIndicator = 13129,
        kCopiesEdit = 13401,
        kCopiesSpin = 13402,
        kTextTabs = 13104,
        kSettingsTabs = 13103,
        kLinkControl = 13106,
        kLayoutListBox = 13404,
    };
    static constexpr UINT kWaitForPagesTimer = 1000, kFocusTimer = 6789;
    static constexpr DWORD kWorkerStopWait = 3000; // ms

    // The settings pages call these when a setting changes.
    BOOL RebuildPages(BOOL keepCombo);
    void RestartPreview(BOOL resetCombo);
    BOOL StopPageThread();
    BOOL StopPreviewThread();
    int SetPrinter(const DEVMODEW* devMode, const std::u16string& printerName);
    void SetOutputPageSize();
    void EnablePrintButton(BOOL enable);
    BOOL HasNonNumericChar(const std::u16string& text) const;
    void RequestColorSettings();
    // Shows the pages and controls of a format (the radio buttons' switch).
    void ShowFormat(int value);
    int GetCurrentPage() const { return currentPage; }
    bool ArePagesReady() const { return pagesReady; }
    // The first pages are shown and Print is still to take the focus (a
    // moment later): keys typed until then may end on Print.
    bool IsFocusPending() const { return focusPending; }
    // A print job's thread is there (until the window hears of its end).
    bool IsPrinting() const { return jobThread != nullptr; }
    bool IsInitialized() const { return initialized; }
    // The preview page: the paper fitted into the preview area, in client pixels.
    RECT GetPreviewPageRect() const { return previewPage; }
    CPrinterSettingsDlg* GetPrinterPage() const { return printerPage.get(); }
    CPageSettingsDlg* GetPageSettingsPage() const { return pageSettingsPage.get(); }
    CFullPageFormatDlg* GetFullPageFormatPage() const { return fullPageFormatPage.get(); }
    CHeaderFooterDlg* GetTextPage(int kind) const { return kind >= 0 && kind < 3 ? textPages[kind].get() : nullptr; }
    CContactSheetOutputDlg* GetOutputPage() const { return outputPage.get(); }
    CContactSheetFormatDetailDlg* GetDetailPanel() const;
    // The sheet's background picture is read again at the next drawing (its path changed).
    void ForgetDecorationPictures() { backgroundPicture.reset(); }
    // The folder of the first picture (sheets written as pictures go there first).
    const std::u16string& GetDefaultOutputFolder() const { return defaultOutputFolder; }
    CDataManager* GetDataManager() const { return dataManager; }
    CLayoutList* GetLayoutList() const { return layoutList.get(); }
    // What the settings pages read of the dialog: millimetres or inches
    // (25.4 or 1.0; 1.0 for sheets written to files), the user's decimal
    // separator, the copies of each picture (1-9999), the printer's copies
    // (its DEVMODEW's), the title before " - " of message captions, and
    // whether the pictures are held in memory (no gamma, no EXIF).
    float GetUnitFactor() const { return unitFactor; }
    bool IsMetric() const { return metric; }
    const std::u16string& GetDecimalSeparator() const { return decimalSeparator; }
    int GetCopiesPerPicture() const { return copies; }
    void SetCopiesPerPicture(int value) { copies = value; }
    int GetCopyCount() const { return copyCount; }
    void SetCopyCount(int value) { copyCount = value; }
    const std::u16string& GetBaseTitle() const { return request.title; }
    bool HasInMemoryPictures() const { return inMemoryPictures || request.inMemoryPictures != 0; }
    bool ShowsColorManagement() const { return request.colorFeature != 0; }
    // A message box of the pages: the dialog's title, " - " and text 13354 as its caption.
    int PageMessage(const std::u16string& text, UINT type) const;
    // The Print button: validates, stops the preview and prints (format 3:
    // writes the files); the dialog hides while a job prints.
    void OnPrint();
    // Draws the preview of the current page (WM_PAINT).
    void OnPaint();
    int DrawFullPagePreview(HDC dc);
    int DrawLayoutPreview(HDC dc);

    // ---- geometry ----
    // The largest size of the same proportions inside the box.
    static void FitSize(int& width, int& height, int boxWidth, int boxHeight);
    // The drop shadow's size for a cell's smaller side.
    static int GetShadowSize(int smallerSide);

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnCancel() override;
    void OnOK() override {}

private:
    friend class CPrintJobRunner;
    bool BeginPrintJob();
    void EndPrintJob();
    bool StartJobOrReport(bool report);
    std::pair<int, int> JobPages() const;
    std::u16string PrintCaption() const;
    // The drop shadow's size bounds (pixels).
    static constexpr int kShadowMin = 6, kShadowMax = 100;
    // The file name of a path (after its last separator).
    static std::u16string FileNameOf(const std::u16string& path);
    bool IsSheetFormat() const;
    RECT PrintableArea() const;
    std::u16string Caption(int index);
    int CaptionHeight(const std::u16string& text, int width, bool contactSheet);
    void FinishPages();

    int launchKind = kLaunchAllFormats;
    int format = kFormatFullPage;
    PrintTarget target;
    bool ownsMeasureDC = false; // made by SetPrinter or SetOutputPageSize
    FullPagePrintSettings fullPage;
    ContactSheetSettings contactSheet;
    int captionBand = 0; // the contact sheets' caption height as last measured
    Table<CPrintImage> pictures;
    Table<PrintPageStruct> pages;
    double scale = 1.0;
    RECT pictureRect{0, 0, 0, 0};
    int copies = 1, layoutCopies = 1;
    int copyCount = 1;
    int layoutRow = -1; // the layout list's row chosen last
    double customWidth = 0.0, customHeight = 0.0;
    std::optional<PrintLayout> selectedLayout;
    CaptionExpander expandCaption;
    std::atomic<bool> quit{false};
    // The number of the latest page build: each builder's 0x402 carries its
    // own, so the last word of a builder stopped for a rebuild is known.
    std::atomic<unsigned> pageBuild{0};
    bool pageError = false;
    int pageCount = 0;
    UINT headerFormat = 0, footerFormat = 0, captionFormat = 0;
    bool captionAbove = false;
    int headerBand = 0, footerBand = 0;
    HINSTANCE resources = nullptr;
    std::unique_ptr<Image> backgroundPicture; // loaded once, kept until the dialog closes
    std::atomic<bool> jobRunning{false};
    std::u16string settingsKey;
    const void* encoderOptions = nullptr;
    std::function<int(const std::u16string&)> askOverwrite;
    std::u16string documentName, outputFile;
    int firstPage = 0, lastPage = 0, currentPage = 0;
    bool inMemoryPictures = false;
    std::unique_ptr<CICCProfileCache> embeddedProfiles; // the pictures' own profiles, made on first use

    // The window's parts (src/PrintDlgWindow.cpp, src/PrintWorkers.cpp, src/PrintPreview.cpp).
    void MakePictureFromEntry(int index, const CDirRefTable& entries, const std::vector<Image*>* images);
    void LayOut();
    void ComputePreviewPage();
    void UpdateNavigation();
    void UpdateCaption();
    void OnPagesBuilt(WPARAM build);
    void OnPreviewReady(PrintItemStruct* item);
    void OnExitSizeMove();
    void OnTimer(UINT_PTR id);
    void SwitchFormat(int value);
    void Reset();
    void SaveWindowPlacement();
    bool FormatPagesInitialized() const;
    void OnCopiesChanged();
    void OnLayoutSelected();
    void ShowSettingsTab(int index);
    void ShowTextTab(int index);
    void StartPrintJob();
    void RunJobOnThisThread();
    static DWORD PageThreadProc(void* dialog);
    static DWORD PreviewThreadProc(void* dialog);
    static DWORD PrintJobThreadProc(void* dialog);
    void RenderPreviews();
    // Work of the job thread done on the user-interface thread.
    enum JobUiAction : int
    {
        kJobBeginProgress = 1, // the progress window (when shown), the abort procedure's target
        kJobHasProgress = 2,
        kJobCancelled = 3,
        kJobPump = 4,         // the abort procedure: 0 once cancelled
        kJobProgressPage = 5, // lParam the page printing
        kJobReportPage = 6,   // a page failed: the progress window hides, 13333 unless cancelled
        kJobCloseProgress = 7,
        kJobFailedToStart = 8,  // lParam: 1 reports 13357; the pages are rebuilt, the dialog shown
        kJobCollectFormats = 9, // the full-page format page's custom sizes into the record
        kJobSaveSheetPresets = 10,
        kJobDone = 11, // lParam the pages printed: the dialog closes with IDOK
        kJobThreadEnded = 12,
        kJobAsk = 13,             // lParam a JobQuestion: the message box's answer
        kJobPictureProgress = 14, // lParam a PictureProgress: the text and the bar (of 1)
        kJobCancelProgress = 15,  // as if Cancel had been pressed
        kJobHideProgress = 16,
    };
    struct PictureProgress
    {
        std::u16string text; // empty: the text stays
        int position = -1;   // -1: the bar stays
    };
    struct JobQuestion
    {
        std::u16string text, caption;
        UINT type = 0;
    };
    // A message box of the job's, shown on the user-interface thread.
    int AskFromJob(const std::u16string& text, const std::u16string& caption, UINT type);
    LRESULT OnJobUi(int action, LPARAM argument);
    LRESULT JobUi(int action, LPARAM argument = 0);
    bool JobCancelled();
    // A failed StartPage or EndPage: true when a progress window reported it.
    bool ReportPageFailure();
    static BOOL AbortProc(HDC dc, int code);

    CPrintJobSettings request;
    CDataManager* dataManager = nullptr;
    LockedRefCountPtr<CBrowserOptions> options;
    const CDirRefTable* entries = nullptr;
    std::set<int> exifTags;
    std::u16string helpPath, secondHelpFile;
    std::u16string printerName;
    std::u16string defaultOutputFolder;
    std::unique_ptr<CPrinterSettingsDlg> printerPage;
    std::unique_ptr<CPageSettingsDlg> pageSettingsPage;
    std::unique_ptr<CFullPageFormatDlg> fullPageFormatPage;
    std::unique_ptr<CContactSheetFormatDlg> contactSheetFormatPage;
    std::unique_ptr<CContactSheetOutputDlg> outputPage;
    std::unique_ptr<CHeaderFooterDlg> textPages[3];
    std::unique_ptr<CLayoutList> layoutList;
    HANDLE pageThread = nullptr, previewThread = nullptr, jobThread = nullptr;
    std::atomic<bool> previewQuit{false};
    bool initialized = false, pagesReady = false, firstPagesShown = false, focusPending = false;
    bool pageTabRemoved = false;
    std::u16string decimalSeparator = u".";
    bool metric = false;
    float unitFactor = 1.0f;
    RECT previewPage{0, 0, 0, 0};
    std::unique_ptr<CProgressWindow> progress;
    int printJobResult = 0;
};
