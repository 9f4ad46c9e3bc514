// The edit-mode page (CEditModePage, template 27357): what the edit panel
// shows beside the picture in edit mode while no filter group is open. It
// lists every edit command in tabs of collapsible groups (one CEditModeTab
// per top-level item of menu 27252, each holding a group container built
// from that item's sub-menu) and carries the buttons that steer the editing:
// the two mode buttons, undo and redo with the steps' descriptions, and the
// bottom row (save menu, previous, done, next, cancel).
//
// The page decides nothing about pictures: a command opens its panel group
// on the engine (the table below), a command is enabled while the engine's
// catalogue lists the picture's pixel format for its group, and the buttons
// call the engine.
//
//     page.Create(CEditModePage::IDD, panel);
//     page.SetEngine(&engine);          // undo and redo from the engine
//     page.SetImageFormat(40);          // the commands' enabling
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/ui/EditModeGroupContainer.h"
#include "Products/Lumio/edit/ui/TabCtrlSetColors.h"

#include "Common/ui/VorButtonST.h"
#include "Platform/mfc/Dialog.h"
#include "Platform/mfc/GdiObject.h"

#include <map>
#include <memory>
#include <string>

class CEditMgr;
class CCmdUI;

// How a group container reaches its owner.
class IEditModeCallback
{
public:
    virtual ~IEditModeCallback() = default;
    virtual void OnUpdateEditCommand(CCmdUI* item) = 0;
    virtual void OnEditCommand(UINT command) = 0;
};

// One row of the command table: the command, its icon (-1: none), the panel
// group it opens at a page (-1: the group's default) with an option.
struct EditCommand
{
    UINT command;
    int icon;
    const char16_t* group;
    int page;
    int option;
};
// The 29 rows and the end row (command 0).
extern const EditCommand EditCommandTable[30];

inline constexpr UINT kEditModeMenu = 27252, kEditModeSaveMenu = 27253;
// The page's controls.
enum EditModeControl : UINT
{
    kEditModeButton = 27305,
    kEditDevelopButton = 27309,
    kEditUndoButton = 27310,
    kEditRedoButton = 27311,
    kEditDoneButton = 26313,
    kEditSaveButton = 26317,
    kEditCancelButton = 26314,
    kEditNextButton = 26315,
    kEditPreviousButton = 26316,
    kEditModeTabs = 27287,
};
// The save menu's items.
inline constexpr UINT kSaveDeveloped = 27224, kCopyDeveloped = 27228, kSaveAs = 27398;
inline constexpr UINT kTextUndoLabel = 26669, kTextRedoLabel = 26670;
// The features that remove commands from the menu, and develop mode's.
struct FeatureCommand
{
    int feature;
    UINT command;
};
inline constexpr FeatureCommand kFeatureCommands[] = {{67, 27243}, {68, 27297}, {69, 27298}, {73, 27288}, {74, 27378}};
inline constexpr int kDevelopModeFeature = 3;

// One tab of the page: a plain child holding one group container, turning
// every command (0-32767) into a call on the callback.
class CEditModeTab : public CWnd
{
public:
    CEditModeTab() = default;
    ~CEditModeTab() override;
    virtual BOOL Create(CWnd* parent, CMenu* menu);
    virtual void SetCallback(IEditModeCallback* target) { callback = target; }
    void SetCommandIcons(const std::map<UINT, HICON>* icons) { container.SetCommandIcons(icons); }
    CEditModeGroupContainerCtrl& GetContainer() { return container; }
    BOOL PreTranslateMessage(MSG*) override { return FALSE; }
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CEditModeGroupContainerCtrl container;
    CWnd* parentWnd = nullptr;
    IEditModeCallback* callback = nullptr;
    int topMargin = 0;
};

class CEditModePage : public CDialog, public IEditModeCallback
{
public:
    enum : UINT
    {
        IDD = 27357
    };
    explicit CEditModePage(CWnd* parent = nullptr);
    ~CEditModePage() override;

    void SetEngine(CEditMgr* owner);
    void SetImageFormat(int code) { pixelFormat = code; UpdateCommandStates(); }
    int GetImageFormat() const { return pixelFormat; }
    // UpdateUndoRedo, only while the page is shown.
    void RefreshUndoRedo();
    void UpdateUndoRedo();
    void ShareIconsWithTabs(BOOL show);
    void ShowTab(int index);
    // Every tab's tasks enabled or disabled anew.
    void UpdateCommandStates();

    void OnUpdateEditCommand(CCmdUI* item) override;
    void OnEditCommand(UINT command) override;

    int GetTabCount() const { return pageCount; }
    CEditModeTab* GetTab(int index) { return index >= 0 && index < pageCount ? &pages[index] : nullptr; }
    CTabCtrlSetColors& GetTabs() { return tabs; }
    const std::map<UINT, HICON>& GetCommandIcons() const { return commandIcons; }
    CVorButtonST& GetUndoButton() { return undoButton; }
    CVorButtonST& GetRedoButton() { return redoButton; }
    // The text and tooltip undo and redo show now.
    std::u16string GetUndoTip() const { return undoTip; }
    // The command of the save menu (the menu's answer), run as chosen.
    void RunSaveCommand(UINT command);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ApplyColors();
    void LayoutControls();
    void ShowSaveMenu();
    void UpdateStep(bool undo);

    CVorButtonST modeButton, developButton, undoButton, redoButton, doneButton, saveButton, cancelButton, nextButton,
        previousButton;
    CTabCtrlSetColors tabs;
    std::unique_ptr<CEditModeTab[]> pages;
    int pageCount = 0;
    std::map<UINT, HICON> commandIcons;
    CFont largeFont, tabFont, buttonFont;
    CEditMgr* engine = nullptr;
    int pixelFormat = 0;
    std::u16string redoLabel, undoLabel, undoTip, redoTip;
    HBRUSH pageBrush = nullptr;
};
