// The program's tool bars: the kit's tool bar with one process-wide list of
// every live bar (to find the buttons of a command anywhere), the
// background colour by style, and the reset to the default buttons, which
// drops the buttons of switched-off features, inserts the online print
// plug-ins' buttons after the print button, and gives each button the text
// and drop-down menu its command's string names.
//
//     CLumioToolBar bar;
//     bar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP, ID_MAINBAR);
//     bar.SetCommandTable(&commands);
//     ... default buttons ..., bar.SetDefaultButtons();
//     bar.RestoreOriginalState();   // runs ResetButtons
//
// User-interface thread only.
#pragma once

#include "Platform/dock/ToolBar.h"
#include "Products/Lumio/app/LumioMenuBar.h"

#include <vector>

// The registry value that names the online print plug-ins (file-name
// endings separated by ";" or ","), under HKCU "Software\Vor Systems".
#define LUMIO_ONLINE_PRINT_PLUGINS u"OnlinePrintPlugins"

class CLumioToolBar : public CBCGPToolBar
{
public:
    // The print button after which the online print plug-ins' buttons go.
    static constexpr UINT kPrintCommand = 2106;
    // The menu whose sub-menus the drop-down buttons open.
    static constexpr UINT kButtonMenus = 400;

    CLumioToolBar();
    ~CLumioToolBar() override;

    void SetCommandTable(const IPlugInCommandTable* table) { commands = table; }
    void SetGradient(int flag) { gradient = flag; }
    void SetStyleColor(int flag) { styleColor = flag; }
    int UsesStyleColor() const { return styleColor; }
    void SetStyle(int value) { style = value; }
    // Whether the bar is offered on the Toolbars page of the customisation sheet.
    void SetListed(int flag) { listed = flag; }
    int IsListed() const { return listed; }
    // The Toolbars page lists the bar only while its owner set the flag.
    BOOL AllowShowOnList() const override { return listed; }
    // Scheme entry 134, 135 or 136 for style 0, 1 or 2; entry 137 for any other.
    COLORREF GetBackColor() const;

    // Empties `found` and adds every button with the command on every live
    // program tool bar; the count (0 for command 0).
    static int FindButtonsByCommand(UINT command, std::vector<CBCGPToolbarButton*>& found);
    // Every live program tool bar, in order of construction.
    static const std::vector<CLumioToolBar*>& AllToolBars();

    void OnReset() override { ResetButtons(); }
    // The kit's saved buttons; after a load the online print plug-ins'
    // buttons are inserted again.
    BOOL LoadState(LPCWSTR profile, UINT id = static_cast<UINT>(-1)) override;
    // The reset of the default buttons (see above).
    void ResetButtons();

private:
    bool RemoveFeatureButtons();
    bool InsertPlugInButtons();
    void ApplyCommandStrings();

    int listed = 0;
    int gradient = 0;
    int styleColor = 1;
    const IPlugInCommandTable* commands = nullptr;
    int style = 2;
};
