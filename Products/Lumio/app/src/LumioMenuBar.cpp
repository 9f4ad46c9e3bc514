#include "Products/Lumio/app/LumioMenuBar.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/MenuPruning.h"
#include "Common/foundation/SysVersion.h"
#include "Common/ui/ColorScheme.h"
#include "Products/Lumio/app/AppServices.h"

#include <iterator>

namespace
{
constexpr int kVistaOrLater = 8; // IsWindowsVersionAtLeast: 6.0
constexpr UINT kVistaOnlyCommand = 2052;
constexpr int kToolsMenu = 3;
constexpr int kViewMenu = 2;
constexpr int kFileMenu = 0;
constexpr int kHelpMenu = 4;
// The browser's menus found by a command each holds (its bar also has Edit
// and Catalog): Tools by Options, View by Refresh, Help by Contents.
constexpr UINT kBrowserToolsAnchor = 2050, kBrowserViewAnchor = 2224, kBrowserHelpAnchor = 2211;
// Catalog by Optimise, Create by the desktop slide show (the contact sheet
// is in File too).
constexpr UINT kBrowserCatalogAnchor = 2057, kBrowserCreateAnchor = 21079;
// The desktop slide show stands for the Create menu: without its feature
// the menu holding it goes.
constexpr int kCreateMenuFeature = 59;
constexpr UINT kCreateMenuCommand = 21079;

// The top-level popup holding the command; the one at `fallback` when none does.
HMENU PopupHolding(HMENU menu, UINT command, int fallback)
{
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        if (HMENU popup = GetSubMenu(menu, i))
            for (int k = 0; k < GetMenuItemCount(popup); ++k)
                if (GetMenuItemID(popup, k) == command)
                    return popup;
    return GetSubMenu(menu, fallback);
}

constexpr int kPlugInCommandFeature = 3;
constexpr int kEditionFeature = 26;
constexpr UINT kPlugInCascadeCommand = 21078;
constexpr UINT kBrowserSeparatorAnchor = 21902;
constexpr UINT kViewerSeparatorAnchor = 2356;
constexpr UINT kViewerEditionCommand = 2240;
constexpr UINT kViewerAboutCommand = 2231;
constexpr int kCommandPlugInKind = 0;
constexpr int kNoPosition = -1;

// The position of the top-level popup holding the command; `fallback` when none does.
int PositionHolding(HMENU menu, UINT command, int fallback)
{
    int position = -1;
    return FindMenuItemById(menu, command, &position) && position >= 0 ? position : fallback;
}

// The feature table names the browser's menus by their places in a bar of
// File, Edit, View, Tools and Help, the catalog and create commands in
// Tools. The browser's own bar gives the catalog and create commands menus
// of their own (File, Edit, View, Catalog, Tools, Create, Help): an entry
// of place 3 is applied to each of those three menus, one of place 4 to
// Help. A bar without those menus keeps the table's places.
std::vector<FeatureMenuEntry> PlacedInBrowserBar(HMENU menu, const FeatureMenuEntry* entries, std::size_t count)
{
    constexpr int kTableTools = 3, kTableHelp = 4;
    std::vector<int> tools{PositionHolding(menu, kBrowserToolsAnchor, kTableTools)};
    for (const UINT anchor : {kBrowserCatalogAnchor, kBrowserCreateAnchor})
        if (const int at = PositionHolding(menu, anchor, kNoPosition); at != kNoPosition && at != tools.front())
            tools.push_back(at);
    const int help = PositionHolding(menu, kBrowserHelpAnchor, kTableHelp);
    std::vector<FeatureMenuEntry> placed;
    for (std::size_t i = 0; i < count; ++i)
    {
        FeatureMenuEntry entry = entries[i];
        if (entry.subMenu == kTableTools)
            for (const int at : tools)
            {
                entry.subMenu = at;
                placed.push_back(entry);
            }
        else
        {
            if (entry.subMenu == kTableHelp)
                entry.subMenu = help;
            placed.push_back(entry);
        }
    }
    return placed;
}

// The viewer's Tools menu found by a command it holds (Screen Capture).
constexpr UINT kViewerToolsAnchor = 2396;

// The feature table names the viewer's menus by places the viewer's own
// bar does not keep (it has File, Edit, Tools and View, and some commands
// in other menus than the table's): each entry goes to the menu holding
// its command, the table's place where no menu does.
std::vector<FeatureMenuEntry> PlacedByCommand(HMENU menu, const FeatureMenuEntry* entries, std::size_t count)
{
    std::vector<FeatureMenuEntry> placed(entries, entries + count);
    for (FeatureMenuEntry& entry : placed)
        entry.subMenu = PositionHolding(menu, entry.command, entry.subMenu);
    return placed;
}

// Edition flags: the auxiliary switches after the feature table.
enum : int
{
    kEditionFlagViewerText = 1,
    kEditionFlagAboutText = 2,
    kEditionFlagInsert = 3,
};

// Pairs {feature, sub-menu, command}: when the feature is off, the cascading
// sub-menu inside the sub-menu that holds the command goes as a whole.
constexpr FeatureMenuEntry kBrowserCascades[] = {
    {6, 0, 2542}, {48, 0, 2071}, {66, 0, 2028}, {20, 3, 2491}, {59, 3, 21079}, {2, 3, 10579}, {22, 3, 2178},
};
constexpr FeatureMenuEntry kViewerCascades[] = {
    {48, 0, 2071}, {15, 3, 2320}, {20, 3, 2291}, {2, 3, 10556}, {22, 3, 2265},
};

// Triples {feature, sub-menu, command}: the single command goes.
constexpr FeatureMenuEntry kBrowserCommands[] = {
    {4, 4, 21513},  {0, 4, 22147},  {34, 1, 2144},  {34, 1, 2384},  {34, 2, 2008},  {35, 2, 1999},
    {37, 3, 11060}, {39, 3, 11169}, {40, 3, 2046},  {41, 3, 2435},  {43, 3, 2535},  {44, 3, 2536},
    {45, 3, 2069},  {58, 3, 2070},  {38, 3, 10576}, {46, 0, 21803}, {49, 0, 2397},  {50, 0, 2072},
    {47, 0, 2071},  {33, 0, 21261}, {33, 0, 21260}, {33, 2, 1998},  {50, 3, 2066},  {51, 3, 10463},
    {7, 3, 2528},   {28, 2, 2006},  {8, 2, 2437},   {9, 3, 11151},  {9, 3, 11142},  {55, 0, 2894},
    {32, 1, 102},   {32, 1, 3882},  {32, 3, 2060},  {32, 2, 2000},  {36, 2, 2005},  {56, 3, 2068},
    {12, 3, 2049},  {13, 3, 2396},  {14, 3, 2073},  {19, 3, 2051},  {57, 3, 2193},  {3, 3, 10579},
    {3, 3, 21901},  {3, 3, 21973},  {3, 3, 21974},  {3, 3, 11060},  {3, 3, 12022},  {23, 3, 2053},
    {24, 3, 2048},  {25, 3, 11024}, {25, 3, 11026}, {1, 2, 22097},  {2, 2, 12163},  {60, 0, 2028},
    {61, 0, 21654}, {62, 0, 21656}, {63, 0, 2532},  {64, 0, 2538},  {65, 0, 2413},
};
static_assert(std::size(kBrowserCommands) == 59);

constexpr FeatureMenuEntry kViewerCommands[] = {
    {4, 4, 21514}, {0, 4, 22147},  {34, 1, 2381},  {34, 1, 2385},  {5, 0, 2283},   {38, 3, 10576}, {46, 0, 21803},
    {49, 0, 2397}, {50, 0, 2072},  {47, 0, 2071},  {30, 2, 2088},  {31, 2, 2313},  {9, 3, 12211},  {9, 3, 2862},
    {55, 0, 21862}, {32, 1, 11171}, {32, 1, 11173}, {13, 3, 2396},  {10, 2, 22067}, {16, 2, 2375},  {16, 2, 2303},
    {19, 3, 2288}, {11, 3, 2286},  {11, 3, 2308},  {17, 3, 2322},  {18, 3, 2323},  {3, 3, 10556},  {3, 3, 21854},
    {3, 3, 21953}, {3, 3, 21981},  {3, 0, 10556},  {3, 0, 21854},
};
static_assert(std::size(kViewerCommands) == 32);

// The maker's command plug-ins: removed when no plug-in of that file is loaded.
// The files are those of the command host's known plug-ins
// (CommandPlugInHost.h), which put their commands on these fixed ids.
using BuiltInPlugIn = BuiltInPlugInCommand;
constexpr BuiltInPlugIn kBuiltInPlugIns[] = {
    {u"CX_Satchel.lpx", 1, kCommandPlugInKind, 2070}, {u"CX_Scout.lpx", 2, kCommandPlugInKind, 2073},
    {u"CX_Herald.lpx", 0, kCommandPlugInKind, 2071},  {u"CX_Postal.lpx", 1, kCommandPlugInKind, 2072},
    {u"CX_Lofter.lpx", 0, kCommandPlugInKind, 21803}, {u"CX_PostalMobile.lpx", 1, kCommandPlugInKind, 2066},
    {u"CX_Marquee.lpx", 1, kCommandPlugInKind, 2074}, {u"CX_Settop.lpx", 0, kCommandPlugInKind, 2397},
};

void RemoveCascades(HMENU menu, const FeatureMenuEntry* entries, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        if (IsFeatureAvailable(entries[i].feature))
            continue;
        if (HMENU sub = GetSubMenu(menu, entries[i].subMenu))
            RemoveMenuItemById(sub, entries[i].command);
    }
}

void SetItemText(HMENU menu, UINT command, UINT textId)
{
    if (!menu || GetMenuState(menu, command, MF_BYCOMMAND) == MENU_ITEM_NONE)
        return;
    const CString text = LoadAppString(textId);
    ModifyMenuW(menu, command, MF_BYCOMMAND | MF_STRING, command, text.GetString());
}

void TidySeparatorsAround(HMENU menu, UINT command)
{
    if (HMENU holder = FindMenuItemById(menu, command, nullptr))
        RemoveDuplicateSeparators(holder);
}

// The first sub-menu below `menu` (depth first, in position order) whose
// last item is the command `placeholder`.
HMENU FindPlaceholderMenu(HMENU menu, UINT placeholder)
{
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i)
    {
        HMENU sub = GetSubMenu(menu, i);
        if (!sub)
            continue;
        const int last = GetMenuItemCount(sub) - 1;
        if (last >= 0 && !GetSubMenu(sub, last) && GetMenuItemID(sub, last) == placeholder)
            return sub;
        if (HMENU deeper = FindPlaceholderMenu(sub, placeholder))
            return deeper;
    }
    return nullptr;
}

// The visible commands of `kind`, then the pane-extension items of `kind`.
std::vector<PlugInMenuCommand> ItemsOfKind(const IPlugInCommandTable& commands, const IPaneExtensionTable* panes,
                                           int kind)
{
    std::vector<PlugInMenuCommand> items;
    for (auto& c : commands.GetCommands())
        if (c.kind == kind && !c.hidden)
            items.push_back(std::move(c));
    if (panes)
        for (auto& p : panes->GetMenuItems())
            if (p.kind == kind)
                items.push_back(std::move(p));
    return items;
}

void AppendAfterSeparator(HMENU menu, const std::vector<PlugInMenuCommand>& items)
{
    if (items.empty())
        return;
    // A separator after what the menu holds; none at the top of an empty one.
    if (GetMenuItemCount(menu) > 0)
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    for (const auto& item : items)
        AppendMenuW(menu, MF_STRING, item.command, item.name.c_str());
}
} // namespace

std::span<const BuiltInPlugInCommand> BuiltInPlugInCommands() { return kBuiltInPlugIns; }

void CLumioMenuBar::PrepareMenu(HMENU menu) const
{
    if (!IsMenu(menu))
        return;
    if (options.kind == kBrowserMenu)
    {
        HMENU tools = PopupHolding(menu, kBrowserToolsAnchor, kToolsMenu);
        if (IsWindowsVersionAtLeast(kVistaOrLater))
            DeleteMenu(tools, kVistaOnlyCommand, MF_BYCOMMAND);
        else if (tools)
        {
            // Older systems lose the cascade that starts with that command.
            const int count = GetMenuItemCount(tools);
            for (int i = 0; i < count; ++i)
                if (HMENU sub = GetSubMenu(tools, i);
                    sub && GetMenuItemCount(sub) > 0 && GetMenuItemID(sub, 0) == kVistaOnlyCommand)
                {
                    DeleteMenu(tools, static_cast<UINT>(i), MF_BYPOSITION);
                    break;
                }
        }
    }
    PruneFeatures(menu);
    PruneBuiltInPlugIns(menu);
    if (options.kind == kBrowserMenu)
        AddPlugInCommands(menu);
}

void CLumioMenuBar::PruneFeatures(HMENU menu) const
{
    if (options.kind == kBrowserMenu)
    {
        const std::vector<FeatureMenuEntry> cascades =
            PlacedInBrowserBar(menu, kBrowserCascades, std::size(kBrowserCascades));
        RemoveCascades(menu, cascades.data(), cascades.size());
        const std::vector<FeatureMenuEntry> commands =
            PlacedInBrowserBar(menu, kBrowserCommands, std::size(kBrowserCommands));
        RemoveUnavailableMenuItems(menu, commands.data(), static_cast<int>(commands.size()));
        // The bar's own Create menu is the cascade the table's 21079 names.
        if (!IsFeatureAvailable(kCreateMenuFeature))
        {
            int position = kNoPosition;
            if (HMENU holder = FindMenuItemById(menu, kCreateMenuCommand, &position);
                holder && position != kNoPosition && GetSubMenu(menu, position) == holder)
                DeleteMenu(menu, static_cast<UINT>(position), MF_BYPOSITION);
        }
        if (!IsFeatureAvailable(kPlugInCommandFeature))
        {
            if (HMENU tools = PopupHolding(menu, kBrowserToolsAnchor, kToolsMenu))
                RemoveMenuItemById(tools, kPlugInCascadeCommand);
            TidySeparatorsAround(menu, kBrowserSeparatorAnchor);
        }
        if (GetAuxiliarySwitch(kEditionFlagAboutText))
            SetItemText(PopupHolding(menu, kBrowserHelpAnchor, kHelpMenu), kAboutCommand, kEditionAboutText);
        if (GetAuxiliarySwitch(kEditionFlagInsert))
        {
            int ignored = 0;
            if (HMENU holder = FindMenuItemById(menu, kEditionAnchorCommand, &ignored))
            {
                const CString text = LoadAppString(kEditionInsertedText);
                InsertMenuW(holder, kEditionAnchorCommand, MF_BYCOMMAND | MF_STRING, kEditionInsertedCommand,
                            text.GetString());
            }
        }
        if (!IsFeatureAvailable(kEditionFeature))
            if (HMENU view = PopupHolding(menu, kBrowserViewAnchor, kViewMenu))
                RemoveMenuItemById(view, kEditionAnchorCommand);
        // What went leaves no separators side by side, first or last.
        for (int i = 0; i < GetMenuItemCount(menu); ++i)
            if (HMENU sub = GetSubMenu(menu, i))
                RemoveDuplicateSeparators(sub);
        return;
    }
    const std::vector<FeatureMenuEntry> cascades = PlacedByCommand(menu, kViewerCascades, std::size(kViewerCascades));
    RemoveCascades(menu, cascades.data(), cascades.size());
    const std::vector<FeatureMenuEntry> commands = PlacedByCommand(menu, kViewerCommands, std::size(kViewerCommands));
    RemoveUnavailableMenuItems(menu, commands.data(), static_cast<int>(commands.size()));
    if (!IsFeatureAvailable(kPlugInCommandFeature))
    {
        if (HMENU tools = PopupHolding(menu, kViewerToolsAnchor, kToolsMenu))
            RemoveMenuItemById(tools, kPlugInCascadeCommand);
        TidySeparatorsAround(menu, kViewerSeparatorAnchor);
    }
    if (GetAuxiliarySwitch(kEditionFlagViewerText))
        SetItemText(GetSubMenu(menu, kFileMenu), kViewerEditionCommand, kEditionViewerFileText);
    if (GetAuxiliarySwitch(kEditionFlagAboutText))
        SetItemText(GetSubMenu(menu, kHelpMenu), kViewerAboutCommand, kEditionAboutText);
    // What went leaves no separators side by side, first or last.
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        if (HMENU sub = GetSubMenu(menu, i))
            RemoveDuplicateSeparators(sub);
}

void CLumioMenuBar::PruneBuiltInPlugIns(HMENU menu) const
{
    if (!options.commands)
        return;
    for (const auto& plugIn : kBuiltInPlugIns)
    {
        if (options.commands->IsPlugInLoaded(plugIn.file, plugIn.plugInKind))
            continue;
        const int position = options.commands->GetSelectorPosition(plugIn.selector);
        if (HMENU sub = position == kNoPosition ? nullptr : GetSubMenu(menu, position))
            DeleteMenu(sub, plugIn.command, MF_BYCOMMAND);
    }
}

void CLumioMenuBar::AddPlugInCommands(HMENU menu) const
{
    if (!options.commands)
        return;
    const int first = options.commands->GetKindPosition(1);
    if (HMENU sub = first == kNoPosition ? nullptr : GetSubMenu(menu, first))
        if (HMENU target = FindPlaceholderMenu(sub, kFirstPlugInPlaceholder))
        {
            DeleteMenu(target, static_cast<UINT>(GetMenuItemCount(target) - 1), MF_BYPOSITION);
            AppendAfterSeparator(target, ItemsOfKind(*options.commands, options.paneExtensions, 1));
            // A sub-menu left empty goes, with a separator it leaves at the end.
            if (GetMenuItemCount(target) == 0)
                for (int i = GetMenuItemCount(sub) - 1; i >= 0; --i)
                    if (GetSubMenu(sub, i) == target)
                    {
                        DeleteMenu(sub, static_cast<UINT>(i), MF_BYPOSITION);
                        const int last = GetMenuItemCount(sub) - 1;
                        if (last >= 0 && (GetMenuState(sub, static_cast<UINT>(last), MF_BYPOSITION) & MF_SEPARATOR))
                            DeleteMenu(sub, static_cast<UINT>(last), MF_BYPOSITION);
                        break;
                    }
        }
    const int second = options.commands->GetKindPosition(2);
    if (HMENU sub = second == kNoPosition ? nullptr : GetSubMenu(menu, second))
        if (HMENU holder = FindMenuItemById(sub, kSecondPlugInPlaceholder, nullptr))
        {
            DeleteMenu(holder, kSecondPlugInPlaceholder, MF_BYCOMMAND);
            AppendAfterSeparator(holder, ItemsOfKind(*options.commands, options.paneExtensions, 2));
        }
}

COLORREF CLumioMenuBar::GetBackColor() const
{
    constexpr int kFirstBackEntry = 134;
    constexpr int kStyles = 3;
    if (style < 0 || style >= kStyles)
        return CLR_INVALID;
    return scheme_detail::Entry(kFirstBackEntry + style);
}

// ---- the bar's window ----------------------------------------------------------------------------------------

BOOL CLumioMenuBar::Create(CWnd* parent)
{
    return CBCGPMenuBar::Create(parent, WS_CHILD | WS_VISIBLE | CBRS_GRIPPER | CBRS_TOP | CBRS_FLYBY | CBRS_HIDE_INPLACE,
                                kControlId);
}

BOOL CLumioMenuAndModeBar::CreateWithModeBar(CWnd* parent)
{
    if (!Create(parent) || !modeBar.Create(this))
        return FALSE;
    SetMenuBarHeight(static_cast<int>(modeBar.GetPreferredSize().cy) + 1);
    PlaceModeBar();
    return TRUE;
}

void CLumioMenuAndModeBar::PlaceModeBar()
{
    if (!m_hWnd || !modeBar.m_hWnd)
        return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const CSize preferred = modeBar.GetPreferredSize();
    const int x = std::max<int>(0, client.right - static_cast<int>(preferred.cx));
    modeBar.MoveWindow(x, 0, static_cast<int>(preferred.cx), client.bottom);
}

LRESULT CLumioMenuAndModeBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CLumioMenuBar::WindowProc(message, wParam, lParam);
    if (message == WM_SIZE)
        PlaceModeBar();
    else if (message == WM_SYSCOLORCHANGE)
        modeBar.RefreshColors();
    return result;
}
