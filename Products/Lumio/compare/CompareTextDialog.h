// The text settings dialog of the comparison window (template 199, command
// VIEWER_TEXTOPTIONS 2490): a tab per place where facts about the pictures
// show (under each picture, the strip's captions, the properties pane),
// each a page (template 191) on which the user ticks the five facts (file
// name, size, dimensions, type, date), writes a template of metadata
// placeholders (inserted from the property picker, or cleared) and ticks
// whether values come with their labels. OK gives the three settings back;
// Cancel leaves them as they were. `showMetaData` goes through unchanged.
// The properties pane's values always have their labels: its page's label
// box is hidden and ticked.
//
//     CDlgComparePropsMain dialog(data, window);
//     dialog.displays = window.textSettings;
//     if (dialog.DoModal() == IDOK) window.textSettings = dialog.displays;
//
// User-interface thread; one run on the stack.
#pragma once

#include "Platform/mfc/CommonControls.h"
#include "Platform/mfc/Dialog.h"
#include "Products/Lumio/compare/CompareTexts.h"

#include <array>
#include <memory>

class CDataManager;

class CDlgComparePropSetup : public CDialog
{
public:
    enum : UINT
    {
        IDD = 191,
        kShowFileName = 3647,
        kShowFileSize = 3649,
        kShowDims = 3650,
        kShowType = 3463,
        kShowDate = 3652,
        kTemplate = 3655,
        kInsertProperties = 3653,
        kClearTemplate = 3706,
        kFieldNames = 3486,
    };
    static constexpr UINT kShowBoxes[5] = {kShowFileName, kShowFileSize, kShowDims, kShowType, kShowDate};

    CDlgComparePropSetup(CDataManager* data, CWnd* parent);
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The boxes, the template and the label box into the page's state.
    void ReadBack();

    // The page's working state; a new page has every fact ticked, no
    // labels and no template.
    CComparePropDisplay state{.metaDataFields = u"", .fieldNames = 0};
    // The properties pane's page: the label box hidden and ticked.
    bool alwaysLabelled = false;

private:
    void InsertProperties();
    void ClearTemplate();
    void UpdateButtons();

    CDataManager* data = nullptr;
};

class CDlgComparePropsMain : public CDialog
{
public:
    enum : UINT
    {
        IDD = 199,
        kTabs = 3691,
    };
    // The tabs' texts, in the order of the settings.
    static constexpr UINT kTabTexts[3] = {17194, 17196, 78};

    CDlgComparePropsMain(CDataManager* data, CWnd* parent);
    ~CDlgComparePropsMain() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // Under each picture, the strip's captions, the properties pane.
    std::array<CComparePropDisplay, 3> displays;
    CDlgComparePropSetup& GetPage(int index) { return *pages[size_t(index)]; }
    // Shows the page of a tab, the others hidden.
    void ShowPage(int index);

private:
    std::array<std::unique_ptr<CDlgComparePropSetup>, 3> pages;
    CTabCtrl tabs;
};
