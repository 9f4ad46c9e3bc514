// The host side of command plug-ins: CCmdExtInfoTable turns the commands of
// every usable command plug-in into menu commands (ids from 2548 in
// plug-in order, the maker's own plug-ins on their fixed ids), answers the
// menu and tool bar code (IPlugInCommandTable) and runs a command on
// directory entries: the entries made local files, handed over as an item
// array with the invoke block and its host services (PlugInHostServices.h),
// the plug-in loaded for the call and unloaded after it, a failure shown
// once in a message box.
//
//     CCmdExtInfoTable commands;
//     commands.Build();
//     commands.SetMenuPositions(5, 4, 0);
//     if (commands.FindByCommandId(id))
//         changed = commands.InvokeByCommandId(frame, selection, id, browser);
//
// User-interface thread only. Entries point at the plug-in manager's
// plug-ins: build the table again after the manager scanned.
#pragma once

#include "Common/items/DirRefTable.h"
#include "Common/plugins/CommandPlugIn.h"
#include "Platform/mfc/String.h"
#include "Products/Lumio/app/LumioMenuBar.h"

#include <array>
#include <functional>
#include <span>
#include <memory>
#include <string>
#include <vector>

class IBrowser;

// The maker's own command plug-ins, whose commands have menu items of
// their own: the file name, the sub-menu (0-2) of the item, the command's
// index in the plug-in, its fixed id, and the feature that must be on
// (kNoFeature: none).
struct KnownCommandPlugIn
{
    const char16_t* fileName;
    int subMenu;
    int commandIndex;
    UINT commandId;
    int feature;
};
inline constexpr int kNoFeature = -1;
std::span<const KnownCommandPlugIn> KnownCommandPlugIns();

// Where a command is offered, from its record's placement flags: 1 and 2
// the two plug-in menus, 4, 5 and 6 further groups, 0 none.
int CommandPlacement(uint32_t placementFlags);

// Whether a path survives the trip to a plug-in's UTF-8 text: false for a
// path with a lone surrogate.
bool PathConvertsForPlugIns(const std::u16string& path);

// One offered command.
class CCmdExtInfo
{
public:
    CCmdExtInfo(CX_PlugIn* plugIn, int commandIndex, int iconIndex, UINT commandId, int placement, bool builtIn)
        : plugIn(plugIn), commandIndex(commandIndex), iconIndex(iconIndex), commandId(commandId),
          placement(placement), builtIn(builtIn)
    {
    }

    CString GetPlugInPath() const;
    CString GetMenuText() const;
    CString GetDescription() const;
    CString GetButtonText() const;
    // The plug-in's icon (its information record's); the caller destroys it.
    HICON GetIcon(BOOL large) const;
    const CXP_CommandInfo* GetCommandRecord() const;

    // Runs the command on `entries`: 1 when the plug-in says it changed
    // files or the catalog (the caller shows them again), else 0.
    int Invoke(HWND parent, const CDirRefTable& entries, IBrowser* browser);

    CX_PlugIn* plugIn;
    int commandIndex;
    int iconIndex;
    UINT commandId;
    int placement;
    bool builtIn;
};

// How a command shows a path the plug-in cannot receive: the Unicode
// dialog over the parent unless another is set (tests; {} puts the dialog
// back). A plug-in's failure is a message box (OK only).
using UnicodeErrorShower = std::function<void(HWND parent, const CString& path)>;
void SetUnicodeErrorShower(UnicodeErrorShower shower);
// Shows that message for the path over the parent (the shower set, else the dialog).
void ShowUnicodeErrorOver(HWND parent, const CString& path);

class CCmdExtInfoTable : public IPlugInCommandTable
{
public:
    static constexpr UINT kFirstCommandId = 2548;
    // The progress window's title and the message box's caption (the
    // language library's 978 and 979 hold the move dialog's choices).
    static constexpr UINT kProgressTitle = 22781;
    static constexpr UINT kErrorCaption = 22780;

    CCmdExtInfoTable() = default;
    ~CCmdExtInfoTable() override = default;
    CCmdExtInfoTable(const CCmdExtInfoTable&) = delete;
    CCmdExtInfoTable& operator=(const CCmdExtInfoTable&) = delete;

    // Empties the table and collects the commands of the usable command
    // plug-ins of the manager, in its order.
    void Build();

    CCmdExtInfo* FindByCommandId(UINT id) const;
    const CXP_CommandInfo* FindCommandRecord(UINT id) const;
    BOOL HasCommand(const std::u16string& fileName, int commandIndex) const;
    int InvokeByCommandId(HWND parent, const CDirRefTable& entries, UINT id, IBrowser* browser);
    int InvokeByFileName(HWND parent, const CDirRefTable& entries, const std::u16string& fileName, IBrowser* browser);
    static UINT GetKnownCommandId(const std::u16string& fileName);
    static BOOL IsKnownCommandId(UINT id);
    static BOOL IsKnownCommandPlugIn(const std::u16string& fileName);
    void SetMenuPositions(int a, int b, int c);
    int CountOtherCommands() const;
    int GetCount() const { return static_cast<int>(entries.size()); }
    CCmdExtInfo* GetAt(int i) const { return entries[static_cast<size_t>(i)].get(); }

    // ---- IPlugInCommandTable ----
    bool IsPlugInLoaded(const std::u16string& fileName, int plugInKind) const override;
    int GetSelectorPosition(int selector) const override;
    int GetKindPosition(int kind) const override;
    std::vector<PlugInMenuCommand> GetCommands() const override;

private:
    std::vector<std::unique_ptr<CCmdExtInfo>> entries;
    std::array<int, 4> positions{-1, -1, -1, -1};
};
