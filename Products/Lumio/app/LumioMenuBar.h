// The menu bar of the browser, the viewer and the online frame, over the
// kit's menu bar: every menu loaded into it is pruned (commands of features
// that are off and of command plug-ins that are not loaded go) and receives
// the commands of the loaded command and pane-extension plug-ins.
// CLumioMenuAndModeBar adds the frame's mode switch at the bar's right end.
//
//     CLumioMenuAndModeBar bar({.commands = &table, .kind = CLumioMenuBar::kBrowserMenu, .positions = {6, 4, 0, 3}});
//     bar.CreateWithModeBar(frame);
//     bar.CreateFromMenu(LoadMenuW(texts, MAKEINTRESOURCEW(2)));   // pruned as it loads
//     bar.SetMode(CModeBar::kBrowse);
//
// User-interface thread only.
#pragma once

#include "Platform/dock/MenuBar.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Menu.h"
#include "Products/Lumio/app/ModeBar.h"

#include <array>
#include <span>
#include <string>
#include <vector>

// One command a plug-in adds to the menus.
struct PlugInMenuCommand
{
    std::u16string name;
    UINT command = 0;
    // 1: the first plug-in sub-menu, 2: the second, 4: the tool bar.
    int kind = 0;
    bool hidden = false;
    // The plug-in's file (its path or name).
    std::u16string plugInFile;
};

// What the menu bar reads of its frame's plug-in command table.
class IPlugInCommandTable
{
public:
    virtual ~IPlugInCommandTable() = default;
    // A loaded plug-in of `plugInKind` whose file name (the part after the
    // last '/') equals `fileName` without regard to case.
    virtual bool IsPlugInLoaded(const std::u16string& fileName, int plugInKind) const = 0;
    // The sub-menu position recorded for a selector 0-2, -1 for none.
    virtual int GetSelectorPosition(int selector) const = 0;
    // The sub-menu position recorded for the commands of kind 1 or 2, -1 for none.
    virtual int GetKindPosition(int kind) const = 0;
    // Every command in load order.
    virtual std::vector<PlugInMenuCommand> GetCommands() const = 0;
};

// The maker's own command plug-ins, whose commands the menus and the main
// tool bar drop when no plug-in of that file is loaded: the plug-in's file,
// the sub-menu selector of its command, the plug-in kind, the command.
struct BuiltInPlugInCommand
{
    const char16_t* file;
    int selector;
    int plugInKind;
    UINT command;
};
std::span<const BuiltInPlugInCommand> BuiltInPlugInCommands();

// What the menu bar reads of the pane-extension plug-ins: their items in
// table order (`hidden` is not used).
class IPaneExtensionTable
{
public:
    virtual ~IPaneExtensionTable() = default;
    virtual std::vector<PlugInMenuCommand> GetMenuItems() const = 0;
};

class CLumioMenuBar : public CBCGPMenuBar
{
public:
    enum MenuKind : int
    {
        kBrowserMenu = 1, // the browser and the online frame
        kViewerMenu = 2,
    };

    struct Options
    {
        const IPlugInCommandTable* commands = nullptr; // may be null
        const IPaneExtensionTable* paneExtensions = nullptr; // may be null
        MenuKind kind = kBrowserMenu;
        // The frame's four sub-menu positions (the browser hands in
        // 6, 4, 0, 3: Help, Tools, File, Catalog).
        std::array<int, 4> positions{-1, -1, -1, -1};
    };

    // The command and text ids pruning works with.
    enum : UINT
    {
        kFirstPlugInPlaceholder = 2158,
        kSecondPlugInPlaceholder = 2159,
        kAboutCommand = 57664,
        kEditionAboutText = 22101,
        kEditionViewerFileText = 22100,
        kEditionInsertedText = 22115,
        kEditionInsertedCommand = 21781,
        kEditionAnchorCommand = 21780,
    };

    // The kit menu bar's control id.
    static constexpr UINT kControlId = 0xE806;

    explicit CLumioMenuBar(const Options& options) : options(options) {}

    // The bar in `parent` (child, visible, gripper, top, fly-by, hide in place).
    BOOL Create(CWnd* parent);

    // Prunes a menu the bar loads, in place: the release's commands, the
    // commands of features that are off, the built-in command plug-ins that
    // are not loaded, then (browser kind) the plug-in commands into their
    // placeholders. A missing table, sub-menu or command is skipped.
    void PrepareMenu(HMENU menu) const;

    void SetStyleColor(int flag) { styleColor = flag; }
    int UsesStyleColor() const { return styleColor; }
    void SetStyle(int value) { style = value; }
    int GetStyle() const { return style; }
    // The bar's background: scheme entry 134, 135 or 136 for style 0, 1 or
    // 2, else CLR_INVALID (-1).
    COLORREF GetBackColor() const;

    const Options& GetOptions() const { return options; }

protected:
    // Every menu the bar loads is pruned.
    void OnLoadMenu(HMENU menu) override { PrepareMenu(menu); }

private:
    void PruneFeatures(HMENU menu) const;
    void PruneBuiltInPlugIns(HMENU menu) const;
    void AddPlugInCommands(HMENU menu) const;

    Options options;
    int styleColor = 1;
    int style = 2;
};

class CLumioMenuAndModeBar : public CLumioMenuBar
{
public:
    explicit CLumioMenuAndModeBar(const Options& options) : CLumioMenuBar(options) {}

    // The bar, then its mode bar as a child; the bar is as high as the mode
    // bar and one pixel more.
    BOOL CreateWithModeBar(CWnd* parent);
    // The frame's current mode (CModeBar::Mode).
    void SetMode(int mode) { modeBar.SetMode(mode); }
    CModeBar& GetModeBar() { return modeBar; }

protected:
    // The mode bar keeps to the right end; the menu's buttons take the rest.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void PlaceModeBar();
    CModeBar modeBar;
};
