#include "Products/Lumio/app/LumioToolBar.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/WideString.h"
#include "Platform/mfc/WinApp.h"
#include "Products/Lumio/app/AppInfo.h"
#include "Products/Lumio/app/AppServices.h"

#include <algorithm>

namespace
{
std::vector<CLumioToolBar*>& LiveToolBars()
{
    static std::vector<CLumioToolBar*> bars;
    return bars;
}

// Buttons of features that may be off: {feature, command}.
struct FeatureButton
{
    int feature;
    UINT command;
};
constexpr FeatureButton kFeatureButtons[] = {{48, 2403}, {59, 2169}, {66, 2859}, {26, 21784}};

// Drop-down buttons whose face still runs their command (split buttons).
constexpr UINT kSplitButtons[] = {2333, 2138, 2264, 2088};
constexpr int kToolBarCommandKind = 4;
constexpr UINT kMenuOnlyCommand = static_cast<UINT>(-1);
constexpr DWORD kLongestPlugInList = 1024;

std::u16string ReadOnlinePrintPlugIns()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, LUMIO_COMPANY_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    WCHAR text[kLongestPlugInList + 1] = {};
    DWORD size = kLongestPlugInList * sizeof(WCHAR), type = 0;
    const LSTATUS status =
        RegQueryValueExW(key, LUMIO_ONLINE_PRINT_PLUGINS, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS && type == REG_SZ ? std::u16string(text) : std::u16string();
}

std::vector<std::u16string> SplitEndings(const std::u16string& list)
{
    std::vector<std::u16string> endings;
    std::u16string part;
    for (char16_t c : list + u";")
    {
        if (c == u';' || c == u',')
        {
            if (!part.empty())
                endings.push_back(part);
            part.clear();
        }
        else
            part += c;
    }
    return endings;
}

bool EndsWithNoCase(const std::u16string& text, const std::u16string& ending)
{
    return ending.size() <= text.size() &&
           _wcsicmp(text.c_str() + (text.size() - ending.size()), ending.c_str()) == 0;
}

std::vector<std::u16string> SplitLines(const std::u16string& text)
{
    std::vector<std::u16string> parts(1);
    for (char16_t c : text)
    {
        if (c == u'\n')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}
} // namespace

CLumioToolBar::CLumioToolBar()
{
    LiveToolBars().push_back(this);
}

CLumioToolBar::~CLumioToolBar()
{
    auto& bars = LiveToolBars();
    bars.erase(std::remove(bars.begin(), bars.end(), this), bars.end());
}

const std::vector<CLumioToolBar*>& CLumioToolBar::AllToolBars()
{
    return LiveToolBars();
}

COLORREF CLumioToolBar::GetBackColor() const
{
    constexpr int kFirstBackEntry = 134;
    constexpr int kOtherStyleEntry = 137;
    constexpr int kStyles = 3;
    return scheme_detail::Entry(style >= 0 && style < kStyles ? kFirstBackEntry + style : kOtherStyleEntry);
}

int CLumioToolBar::FindButtonsByCommand(UINT command, std::vector<CBCGPToolbarButton*>& found)
{
    found.clear();
    if (command == 0)
        return 0;
    for (CLumioToolBar* bar : LiveToolBars())
        for (int i = 0; i < bar->GetCount(); ++i)
            if (CBCGPToolbarButton* button = bar->GetButton(i); !button->IsSeparator() && button->m_nID == command)
                found.push_back(button);
    return static_cast<int>(found.size());
}

bool CLumioToolBar::RemoveFeatureButtons()
{
    bool removed = false;
    for (const auto& entry : kFeatureButtons)
    {
        if (IsFeatureAvailable(entry.feature))
            continue;
        for (int index = CommandToIndex(entry.command); index >= 0; index = CommandToIndex(entry.command))
        {
            RemoveButton(index);
            removed = true;
        }
    }
    return removed;
}

bool CLumioToolBar::InsertPlugInButtons()
{
    const int print = CommandToIndex(kPrintCommand);
    if (print < 0 || !commands)
        return false;
    const std::vector<std::u16string> endings = SplitEndings(ReadOnlinePrintPlugIns());
    if (endings.empty())
        return false;
    bool inserted = false;
    int at = print + 1;
    for (const PlugInMenuCommand& command : commands->GetCommands())
    {
        if (command.kind != kToolBarCommandKind || command.hidden || CommandToIndex(command.command) >= 0)
            continue;
        const bool listed = std::any_of(endings.begin(), endings.end(), [&](const std::u16string& ending) {
            return EndsWithNoCase(command.plugInFile, ending);
        });
        if (!listed)
            continue;
        std::vector<CBCGPToolbarButton*> models;
        if (!FindButtonsByCommand(command.command, models))
            continue;
        const CBCGPToolbarButton& model = *models.front();
        CBCGPToolbarButton button;
        button.m_nID = model.m_nID;
        button.m_iImage = model.m_iImage;
        button.m_iUserImage = model.m_iUserImage;
        button.m_bUserButton = model.m_bUserButton;
        button.m_strText = model.m_strText;
        InsertButton(button, at++);
        SetChanged(TRUE);
        inserted = true;
    }
    return inserted;
}

void CLumioToolBar::ApplyCommandStrings()
{
    std::vector<UINT> plugInCommands;
    if (commands)
        for (const auto& c : commands->GetCommands())
            plugInCommands.push_back(c.command);
    for (int i = 0; i < GetCount(); ++i)
    {
        CBCGPToolbarButton* button = GetButton(i);
        if (button->IsSeparator() || button->m_bMenuOnly ||
            std::find(plugInCommands.begin(), plugInCommands.end(), button->m_nID) != plugInCommands.end())
            continue;
        const CString resource = LoadAppString(button->m_nID);
        if (resource.IsEmpty())
            continue;
        const std::vector<std::u16string> parts = SplitLines(resource.GetString());
        if (parts.size() > 1 && !parts[1].empty())
            button->m_strText = parts[1].c_str();
        if (parts.size() < 3)
            continue;
        const std::u16string& flags = parts[2];
        for (size_t at = 0; at < flags.size(); ++at)
        {
            switch (flags[at])
            {
            case u'N':
                button->m_bImage = FALSE;
                break;
            case u'T':
                button->m_bText = TRUE;
                break;
            case u'D':
            {
                int subMenu = 0;
                size_t digits = at + 1;
                while (digits < flags.size() && flags[digits] >= u'0' && flags[digits] <= u'9')
                    subMenu = subMenu * 10 + (flags[digits++] - u'0');
                if (digits == at + 1)
                    break;
                at = digits - 1;
                HMENU menus = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kButtonMenus));
                HMENU popup = menus ? GetSubMenu(menus, subMenu) : nullptr;
                if (popup)
                {
                    // The button keeps the pop-up; the rest of the menu goes.
                    RemoveMenu(menus, static_cast<UINT>(subMenu), MF_BYPOSITION);
                    if (button->m_hMenu)
                        DestroyMenu(button->m_hMenu);
                    button->m_hMenu = popup;
                    const bool split = std::find(std::begin(kSplitButtons), std::end(kSplitButtons),
                                                 button->m_nID) != std::end(kSplitButtons);
                    if (!split)
                    {
                        button->m_bMenuOnly = TRUE;
                        button->m_nID = kMenuOnlyCommand;
                    }
                }
                if (menus)
                    DestroyMenu(menus);
                break;
            }
            default:
                break;
            }
        }
    }
}

void CLumioToolBar::ResetButtons()
{
    RemoveFeatureButtons();
    InsertPlugInButtons();
    ApplyCommandStrings();
    // Texts and menus change the buttons too: the control shows them all.
    AdjustLayout();
}

BOOL CLumioToolBar::LoadState(LPCWSTR profile, UINT id)
{
    if (!CBCGPToolBar::LoadState(profile, id))
        return FALSE;
    if (InsertPlugInButtons())
        AdjustLayout();
    return TRUE;
}
