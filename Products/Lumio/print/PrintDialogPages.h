// The settings pages of the print dialog, as far as the dialog relies on
// them: each a child dialog of its own template that reports itself
// initialised once its controls hold the record's values, and calls back
// into the dialog when a setting changes. The printer page chooses the
// printer (the print system's, or the file printer with its output file)
// and the page range; the others keep the dialog's records.
//
//     CPrinterSettingsDlg printer(dialog);
//     printer.Create(CPrinterSettingsDlg::kTemplate, &dialog);
//     if (printer.IsInitialized()) ...
//
// Threads: the user-interface thread.
#pragma once

#include "Platform/mfc/Dialog.h"

#include <optional>
#include <string>
#include <vector>

class CPrintDlg;
struct PrintLayout;

// What every page shares: the dialog it belongs to and its ready flag.
class CPrintSettingsPage : public CDialog
{
public:
    CPrintSettingsPage(UINT templateId, CPrintDlg& owner) : CDialog(templateId), dialog(owner) {}
    bool IsInitialized() const { return initialized; }

protected:
    BOOL OnInitDialog() override;
    // Puts the record's values into the controls.
    virtual void Refill() {}
    CPrintDlg& dialog;
    bool initialized = false;
};

// The printer page (template 13001): the printer, its output file when it
// is the file printer, and the pages to print.
class CPrinterSettingsDlg : public CPrintSettingsPage
{
public:
    static constexpr UINT kTemplate = 13001;
    static constexpr int kPrinterCombo = 13150, kOutputLabel = 13151, kOutputEdit = 13152;
    static constexpr int kAllPages = 13153, kPageRange = 13154, kFromEdit = 13155, kToEdit = 13156;

    explicit CPrinterSettingsDlg(CPrintDlg& owner) : CPrintSettingsPage(kTemplate, owner) {}
    // The page count: the range offered (first, count, 0).
    void SetPageRange(int first, int count, int reserved);
    void Refresh();
    // Before printing: a printer chosen, and a file named for the file
    // printer whose folder exists. False shows nothing; the dialog says so.
    bool Validate();
    std::u16string GetPrinterName() const { return printerName; }
    // The output file of the file printer (empty for the others).
    std::u16string GetOutputFile() const;
    // The pages chosen, 1-based.
    int GetFirstPage() const;
    int GetLastPage() const;

protected:
    void Refill() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ChoosePrinter(const std::u16string& name);
    void ShowOutput();
    std::vector<std::u16string> printers;
    std::u16string printerName;
    int pageCount = 0;
};

// The page settings page (template 13002): margins, position and units.
class CPageSettingsDlg : public CPrintSettingsPage
{
public:
    static constexpr UINT kTemplate = 13002;
    static constexpr int kSummary = 13160;
    explicit CPageSettingsDlg(CPrintDlg& owner) : CPrintSettingsPage(kTemplate, owner) {}
    void Refresh() { Refill(); }
    void SetSizeKindFlag(int flag) { sizeKindFlag = flag; }
    int GetSizeKindFlag() const { return sizeKindFlag; }

protected:
    void Refill() override;

private:
    int sizeKindFlag = 0;
};

// The full-page format page (template 13003): the print sizes.
class CFullPageFormatDlg : public CPrintSettingsPage
{
public:
    static constexpr UINT kTemplate = 13003;
    static constexpr int kSizeList = 13170;
    explicit CFullPageFormatDlg(CPrintDlg& owner) : CPrintSettingsPage(kTemplate, owner) {}
    // Selects size kind 1-7, stores it as "nSize" (its index as
    // "iLastUsedFormat") and rebuilds the pages.
    void SelectSizeKind(int kind);
    // Writes the list's custom sizes into "CustomFormats"; 1.
    int CollectCustomFormats();
    // The selected custom size in inches.
    void GetCustomSize(double& height, double& width) const;

protected:
    void Refill() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

// The contact-sheet detail panel: the grid of the record.
class CContactSheetFormatDetailDlg : public CPrintSettingsPage
{
public:
    static constexpr UINT kTemplate = 13009;
    static constexpr int kSummary = 13180;
    explicit CContactSheetFormatDetailDlg(CPrintDlg& owner) : CPrintSettingsPage(kTemplate, owner) {}
    void Refresh() { Refill(); }
    void SetColumnRange(int first, int maximum, int current);
    void SetRowRange(int first, int maximum, int current);
    // The preset of the launch kind into the record; the record as that preset.
    void LoadDefaultPreset();
    void SavePreset();
    // Every preset of the kind and the record as its Default; 0 when the key cannot be made.
    int SavePresets();
    int GetMaxColumns() const { return maxColumns; }
    int GetMaxRows() const { return maxRows; }

protected:
    void Refill() override;

private:
    int maxColumns = 0, maxRows = 0;
};

// The contact-sheet format page (template 13004), holding the detail panel.
class CContactSheetFormatDlg : public CPrintSettingsPage
{
public:
    static constexpr UINT kTemplate = 13004;
    explicit CContactSheetFormatDlg(CPrintDlg& owner) : CPrintSettingsPage(kTemplate, owner), detail(owner) {}
    CContactSheetFormatDetailDlg& Detail() { return detail; }

protected:
    BOOL OnInitDialog() override;

private:
    CContactSheetFormatDetailDlg detail;
};

// The output page of format 3 (template 13008): the image file and the map.
class CContactSheetOutputDlg : public CPrintSettingsPage
{
public:
    static constexpr UINT kTemplate = 13008;
    static constexpr int kPathEdit = 13190;
    explicit CContactSheetOutputDlg(CPrintDlg& owner) : CPrintSettingsPage(kTemplate, owner) {}
    void Show(BOOL show) { ShowWindow(show ? SW_SHOW : SW_HIDE); }
    void SetOutputPath(const std::u16string& path);

protected:
    void Refill() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

// A header, footer or caption page (kinds 0, 1, 2; template 13005).
class CHeaderFooterDlg : public CPrintSettingsPage
{
public:
    static constexpr UINT kTemplate = 13005;
    static constexpr int kUseCheck = 13200, kTextEdit = 13201;
    enum Kind : int
    {
        kHeader = 0,
        kFooter = 1,
        kCaption = 2,
    };
    CHeaderFooterDlg(CPrintDlg& owner, int kindValue) : CPrintSettingsPage(kTemplate, owner), kind(kindValue) {}
    void Refresh() { Refill(); }
    int GetKind() const { return kind; }

protected:
    void Refill() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    int kind;
    bool filling = false;
};

// The list of layouts (the list box 13404 of the dialog): items without an
// identifier are group headings.
class CLayoutList
{
public:
    void Init(HWND listBox, HINSTANCE textModule)
    {
        list = listBox;
        texts = textModule;
    }
    // Fills the layouts that fit the paper (tenths of a millimetre); the
    // identifier selected (the given one when listed, else the first layout).
    int Fill(int paperWidth, int paperHeight, BOOL metric, int identifier);
    std::optional<PrintLayout> GetSelectedLayout() const;
    // The identifier of item `index` (0 for a heading or outside the list).
    int IdentifierAt(int index) const;
    HWND GetSafeHwnd() const { return list; }

private:
    HWND list = nullptr;
    HINSTANCE texts = nullptr;
    std::vector<PrintLayout> layouts; // one per item; identifier 0: a heading
};
