// The preset strip, the preset-name dialog and the two safe controls.
#include "Products/Lumio/edit/panels/PresetControls.h"

#include "Products/Lumio/edit/panels/FilterPage.h"
#include "Products/Lumio/edit/panels/PanelTheme.h"
#include "Products/Lumio/edit/ui/Credits.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/win32/CodePage.h"
#include "Platform/win32/Registry.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/CommonControls.h"

#include <algorithm>
#include <vector>

namespace
{
// Keeps a filter's presets in a combo box whose items own heap-allocated CPreset objects, and
// moves them between the registry, the list and the filter page. LoadPresets or LoadDefaultPresets
// fills the list, choosing an item pushes its parameters to the page, and saving pulls the page's
// parameters into a new item. Edits stay in the list until SavePresets writes them under the
// current filter's key. The entries live as long as the list window, so they must be freed before
// it goes. The name dialog and two controls that tolerate hidden or absent windows complete the
// set.
bool SameWithoutCase(const std::u16string& a, const std::u16string& b)
{
    // The length test comes first because _wcsicmp stops at the first NUL and would ignore
    // whatever follows it.
    return a.size() == b.size() && _wcsicmp(a.c_str(), b.c_str()) == 0;
}

// The registry's data of an entry: the XML in the ANSI code page and one NUL.
std::vector<BYTE> EncodeParameters(const CWideString& text)
{
    // WideCharToMultiByte is called twice, first for the size and then for the bytes. Three ASCII
    // characters give bytes = 3 and a vector of four, whose last zero is the terminator; empty
    // text gives a single NUL.
    const WCHAR* wide = text.GetText() ? text.GetText() : u"";
    const int length = text.GetLength();
    const int bytes = length ? WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr) : 0;
    std::vector<BYTE> data(size_t(bytes) + 1, 0);
    if (bytes > 0)
        WideCharToMultiByte(CP_ACP, 0, wide, length, reinterpret_cast<LPSTR>(data.data()), bytes, nullptr, nullptr);
    return data;
}

// The data up to its first NUL, back to UTF-16.
CWideString DecodeParameters(const std::vector<BYTE>& data)
{
    // Data without a NUL is taken whole, and empty data or a leading NUL gives an empty string.
    const auto end = std::find(data.begin(), data.end(), BYTE(0));
    const int bytes = int(end - data.begin());
    if (bytes == 0)
        return CWideString();
    const LPCCH narrow = reinterpret_cast<LPCCH>(data.data());
    const int units = MultiByteToWideChar(CP_ACP, 0, narrow, bytes, nullptr, 0);
    std::u16string wide(size_t(std::max(units, 0)), u'\0');
    if (units > 0)
        MultiByteToWideChar(CP_ACP, 0, narrow, bytes, wide.data(), units);
    return CWideString(wide.c_str(), int(wide.size()));
}

// A null entry and an entry without text both give an empty name, so callers can compare the
// result without checking first.
std::u16string NameOf(const CPreset* entry)
{
    const WCHAR* text = entry ? entry->GetName().GetText() : nullptr;
    return text ? std::u16string(text) : std::u16string();
}
} // namespace

// ---- the strip ------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPresetControlsDialog, CDialog)
ON_CONTROL(CBN_SELCHANGE, kPresetListId, OnSelChange)
ON_BN_CLICKED(kPresetSaveId, OnSave)
ON_BN_CLICKED(kPresetDeleteId, OnDelete)
ON_WM_DESTROY()
ON_WM_CTLCOLOR()
ON_WM_SYSCOLORCHANGE()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CPresetControlsDialog::CPresetControlsDialog() : CDialog(kPresetStripTemplate, nullptr)
{
    // Both questions go through replaceable function objects. The name counts as given only when
    // the dialog ends with IDOK; with another result the caller drops whatever was typed.
    askName = [this](std::u16string& name) { return RunPresetNameDialog(this, name) == IDOK; };
    askUser = [this](const std::u16string& text, const std::u16string& caption, UINT style) {
        return MessageBoxW(m_hWnd, text.c_str(), caption.c_str(), style);
    };
}

CPresetControlsDialog::~CPresetControlsDialog()
{
    // The entries are reached through the list window, so they are freed while it still exists.
    // OnDestroy clears again during DestroyWindow, which then finds an empty list.
    ClearPresets();
    if (m_hWnd)
        DestroyWindow();
    if (panelBrush)
        DeleteObject(panelBrush);
}

void CPresetControlsDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kPresetListId, list);
    DDX_Control(pDX, kPresetSaveId, saveButton);
    DDX_Control(pDX, kPresetDeleteId, deleteButton);
}

BOOL CPresetControlsDialog::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches list and both buttons to their windows;
    // the calls below depend on that.
    CDialog::OnInitDialog();
    saveTip = panelcolors::LoadPanelText(kTextSaveTip);
    deleteTip = panelcolors::LoadPanelText(kTextDeleteTip);
    for (CVorButtonST* button : {&saveButton, &deleteButton})
    {
        button->SetRoundedBorder(TRUE, FALSE);
        button->SetBorderOnFocus(TRUE, FALSE);
        button->SetShadingMode(0, FALSE);
        button->SetDrawBorder(FALSE, FALSE);
    }
    saveButton.SetIconById(kIconPresetSave, 16, 16, 0, 0, 0);
    deleteButton.SetIconById(kIconPresetDelete, 16, 16, 0, 0, 0);
    if (tooltip.Create(this))
    {
        // A maximum width also makes a tooltip honour line breaks in its text.
        tooltip.SetMaxTipWidth(32767);
        tooltip.AddTool(&list, currentName.c_str());
        tooltip.AddTool(&saveButton, saveTip.c_str());
        tooltip.AddTool(&deleteButton, deleteTip.c_str());
        tooltip.Activate(TRUE);
    }
    // Nothing is selected yet, so there is nothing to delete.
    deleteButton.EnableWindow(FALSE);
    ApplyColors();
    return TRUE;
}

// Can be called before the controls exist, when it does nothing. With schemeColors set the
// controls take the panel theme, otherwise the list loses its flat look and the buttons take the
// current system colours.
void CPresetControlsDialog::ApplyColors()
{
    if (!list.m_hWnd)
        return;
    if (schemeColors)
    {
        COLORREF colours[kComboColorCount];
        panelcolors::ComboColors(colours);
        list.SetColors(colours);
        list.SetFlat(TRUE);
        const ButtonColours look = panelcolors::StripButtonColours();
        for (CVorButtonST* button : {&saveButton, &deleteButton})
            button->SetButtonColors(look.face, look.text, look.shadow, look.highlight, TRUE);
    }
    else
    {
        list.SetFlat(FALSE);
        for (CVorButtonST* button : {&saveButton, &deleteButton})
            button->SetButtonColors(GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNTEXT),
                                    GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT), TRUE);
    }
}

int CPresetControlsDialog::GetCount() const { return list.m_hWnd ? list.GetCount() : 0; }

const CPreset* CPresetControlsDialog::GetEntry(int index) const
{
    // An index of CB_ERR (-1) is caught by the range test, so callers can pass GetCurSel()
    // straight in.
    if (!list.m_hWnd || index < 0 || index >= list.GetCount())
        return nullptr;
    void* data = list.GetItemDataPtr(index);
    // GetItemDataPtr reports failure as CB_ERR cast to a pointer, which must not reach a caller as
    // an entry.
    return data == reinterpret_cast<void*>(CB_ERR) ? nullptr : static_cast<const CPreset*>(data);
}

int CPresetControlsDialog::GetSelection() const { return list.m_hWnd ? list.GetCurSel() : CB_ERR; }

// Takes ownership of entry in all cases: the list keeps it, or it is deleted here when there is no
// list or the string can't be added. Callers must not use the pointer afterwards.
void CPresetControlsDialog::AddEntry(CPreset* entry, bool select)
{
    if (!list.m_hWnd)
    {
        delete entry;
        return;
    }
    const int index = list.AddString(entry->GetName().GetText() ? entry->GetName().GetText() : u"");
    if (index < 0)
    {
        delete entry;
        return;
    }
    // The index returned by AddString is used because a sorted combo box may insert the item
    // somewhere other than the end.
    list.SetItemDataPtr(index, entry);
    if (select)
        list.SetCurSel(index);
}

void CPresetControlsDialog::RemoveItem(int index)
{
    // The entry is freed before its item goes, because afterwards the same index would refer to
    // the next item.
    delete GetEntry(index);
    list.DeleteString(UINT(index));
}

// ResetContent drops the items but not the objects their data points to, so those are deleted
// first.
void CPresetControlsDialog::ClearPresets()
{
    if (!list.m_hWnd)
        return;
    for (int i = 0; i < list.GetCount(); ++i)
        delete GetEntry(i);
    list.ResetContent();
}

// Switching off also empties the list and frees its entries, so pointers from GetEntry are invalid
// afterwards. Switching on leaves the entries alone.
void CPresetControlsDialog::EnablePresets(BOOL on)
{
    if (!on)
        ClearPresets();
    if (list.m_hWnd)
        list.EnableWindow(on);
    if (deleteButton.m_hWnd)
        deleteButton.EnableWindow(on);
}

void CPresetControlsDialog::SetTip(const std::u16string& text)
{
    // The text is kept even when there is no tooltip yet; OnInitDialog registers the list with
    // currentName.
    currentName = text;
    if (tooltip.m_hWnd)
        tooltip.UpdateTipText(currentName.c_str(), &list);
}

// The path is written to out in either case, but it may be used only when the result is true,
// meaning that it fits kPresetKeyPathLength.
bool CPresetControlsDialog::FilterKeyPath(std::u16string& out) const
{
    out = std::u16string(kPresetsKey) + filterName;
    return out.size() <= size_t(kPresetKeyPathLength);
}

// Replaces the list with the stored presets of the named filter and leaves nothing selected. FALSE
// means that the path is too long or the key can't be opened; the old entries are gone by then,
// and filterName already holds the new name for a later SavePresets. A key without values still
// gives TRUE, with the controls disabled.
BOOL CPresetControlsDialog::LoadPresets(const WCHAR* name)
{
    ClearPresets();
    filterName = name ? name : u"";
    std::u16string path;
    HKEY key = nullptr;
    if (!FilterKeyPath(path) || RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FALSE;
    for (DWORD index = 0;; ++index)
    {
        WCHAR valueName[kPresetNameLength + 2] = {};
        // RegEnumValueW takes the buffer size including the terminator and returns the length
        // without it, so nameLength is set anew for each value.
        DWORD nameLength = kPresetNameLength + 1, type = 0, size = 0;
        if (RegEnumValueW(key, index, valueName, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            break;
        std::vector<BYTE> data(size);
        DWORD read = size;
        if (size && RegQueryValueExW(key, valueName, nullptr, &type, data.data(), &read) != ERROR_SUCCESS)
            continue;
        // The second query may return fewer bytes than the first announced, so the data is cut to
        // what was read.
        data.resize(read);
        AddEntry(new CPreset(CWideString(valueName), DecodeParameters(data)), false);
    }
    RegCloseKey(key);
    if (GetCount() > 0)
        EnablePresets(TRUE);
    else
        EnablePresets(FALSE);
    if (list.m_hWnd)
        list.SetCurSel(-1);
    return TRUE;
}

BOOL CPresetControlsDialog::LoadDefaultPresets()
{
    // The page answers by calling back into AddDefault for its presets, so the count is known only
    // after this call.
    if (page)
        page->GetDefaultPresets(this);
    if (GetCount() > 0)
        list.SetCurSel(0);
    else
        EnablePresets(FALSE);
    return TRUE;
}

// byteLength counts bytes, not characters. Ten bytes holding "abcd" and its terminator become five
// units, and the loop below trims them to four.
void CPresetControlsDialog::AddDefault(const WCHAR* name, unsigned byteLength, const void* data)
{
    EnablePresets(TRUE);
    std::u16string text(static_cast<const WCHAR*>(data), byteLength / 2);
    while (!text.empty() && text.back() == u'\0')
        text.pop_back(); // the pages pass their terminator along
    AddEntry(new CPreset(CWideString(name), CWideString(text.c_str(), int(text.size()))), false);
}

BOOL CPresetControlsDialog::SavePresets()
{
    std::u16string path;
    // With an empty filterName the path would be kPresetsKey itself, and the tree deletion below
    // would remove the presets of all filters.
    if (filterName.empty() || !FilterKeyPath(path))
        return FALSE;
    // The old key is removed first so that presets deleted or renamed in the list don't survive as
    // stale values.
    RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return FALSE;
    for (int i = 0; i < GetCount(); ++i)
        if (const CPreset* entry = GetEntry(i))
        {
            const std::vector<BYTE> data = EncodeParameters(entry->GetParameters());
            RegSetValueExW(key, entry->GetName().GetText() ? entry->GetName().GetText() : u"", 0, REG_BINARY,
                           data.data(), DWORD(data.size()));
        }
    RegCloseKey(key);
    return TRUE;
}

void CPresetControlsDialog::FetchPageParameters(CPreset* entry)
{
    if (page && entry)
        page->GetParameters(entry, 0);
}

void CPresetControlsDialog::ApplyToPage(const CPreset* entry)
{
    if (page && entry)
        page->SetParameters(entry, 0);
}

void CPresetControlsDialog::StoreLastUsedPreset()
{
    auto* entry = new CPreset(CWideString(panelcolors::LoadPanelText(kTextLastUsedPreset).c_str()), CWideString());
    // The page's current settings are captured before the list is touched.
    FetchPageParameters(entry);
    if (GetCount() > 0)
        EnablePresets(TRUE);
    else
        EnablePresets(FALSE);
    // Earlier entries of this name are dropped so that one remains. The loop runs backwards
    // because RemoveItem shifts the later items down by one.
    for (int i = GetCount() - 1; i >= 0; --i)
        if (NameOf(GetEntry(i)) == NameOf(entry))
            RemoveItem(i);
    AddEntry(entry, true);
}

void CPresetControlsDialog::SelectLastUsedPreset()
{
    const std::u16string lastUsed = panelcolors::LoadPanelText(kTextLastUsedPreset);
    for (int i = 0; i < GetCount(); ++i)
        if (GetEntry(i) && NameOf(GetEntry(i)) == lastUsed)
        {
            list.SetCurSel(i);
            // SetCurSel sends no CBN_SELCHANGE, so the handler is called directly to update the
            // button and tip and to apply the entry to the page.
            OnSelChange();
        }
}

// Acts only when nothing is selected, and then makes sure that the delete button is off.
void CPresetControlsDialog::ValidateSelection()
{
    if (!list.m_hWnd || list.GetCurSel() != CB_ERR)
        return;
    list.SetCurSel(-1);
    deleteButton.EnableWindow(FALSE);
}

void CPresetControlsDialog::ChooseEntry(int index)
{
    if (!list.m_hWnd)
        return;
    list.SetCurSel(index);
    OnSelChange();
}

// Brings the delete button, the tip and the page in line with the selection. With no selection the
// button is disabled, the tip is emptied and the page keeps its settings.
void CPresetControlsDialog::OnSelChange()
{
    const CPreset* entry = GetEntry(list.GetCurSel());
    deleteButton.EnableWindow(entry != nullptr);
    std::u16string name;
    if (entry)
    {
        name = NameOf(entry);
        // The last-used entry can be chosen like the others but not deleted with the button.
        if (name == panelcolors::LoadPanelText(kTextLastUsedPreset))
            deleteButton.EnableWindow(FALSE);
    }
    SetTip(name);
    if (entry)
        ApplyToPage(entry);
}

int CPresetControlsDialog::Ask(UINT textId, UINT captionId, UINT style, const WCHAR* argument)
{
    std::u16string text = panelcolors::LoadPanelText(textId);
    if (argument)
    {
        // The loaded text serves as the format string, and argument fills its placeholder. Without
        // an argument the text is shown as it is.
        WCHAR formatted[1024] = {};
        swprintf_s(formatted, 1024, text.c_str(), argument);
        text = formatted;
    }
    // With no askUser set the answer is IDNO, so replacing and deleting don't go ahead
    // unconfirmed.
    return askUser ? askUser(text, panelcolors::LoadPanelText(captionId), style) : IDNO;
}

void CPresetControlsDialog::OnSave()
{
    std::u16string name;
    // The strip is disabled while the name is asked for, so its buttons can't start a second save
    // meanwhile.
    EnableWindow(FALSE);
    const bool ok = askName && askName(name);
    EnableWindow(TRUE);
    if (ok)
        SaveAs(name);
}

// Stores the page's current parameters under the typed name, cut to kPresetNameLength characters.
// An empty name brings a warning and changes nothing.
void CPresetControlsDialog::SaveAs(const std::u16string& typed)
{
    const std::u16string name = typed.substr(0, kPresetNameLength);
    if (name.empty())
    {
        Ask(kTextEmptyPresetName, kTextEmptyPresetNameCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    // The registry keeps one value per name in any letter case: every such
    // entry is replaced only when the user agrees.
    for (int i = GetCount() - 1; i >= 0; --i)
        if (SameWithoutCase(NameOf(GetEntry(i)), name))
        {
            if (Ask(kTextReplacePreset, kTextReplacePresetCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
                return;
            RemoveItem(i);
        }
    auto* entry = new CPreset(CWideString(name.c_str()), CWideString());
    FetchPageParameters(entry);
    // The list owns entry from here on, so the tip below is set from name instead.
    AddEntry(entry, true);
    SetTip(name);
    if (GetCount() > 0)
    {
        // The list may still be disabled from when it was empty.
        list.EnableWindow(TRUE);
        deleteButton.EnableWindow(TRUE);
    }
}

void CPresetControlsDialog::OnDelete() { DeleteSelected(); }

void CPresetControlsDialog::DeleteSelected()
{
    const int index = list.m_hWnd ? list.GetCurSel() : CB_ERR;
    const CPreset* entry = GetEntry(index);
    if (!entry)
        return;
    // The name is copied because RemoveItem frees the entry it comes from.
    const std::u16string name = NameOf(entry);
    if (Ask(kTextDeletePreset, kTextDeletePresetCaption, MB_YESNO | MB_ICONQUESTION, name.c_str()) != IDYES)
        return;
    RemoveItem(index);
    if (GetCount() > 0)
        ChooseEntry(0);
    else
    {
        EnablePresets(FALSE);
        SetTip(u"");
    }
}

BOOL CPresetControlsDialog::PreTranslateMessage(MSG* pMsg)
{
    // The tooltip sees mouse messages only if they are relayed before the dialog handles them.
    if (tooltip.m_hWnd)
        tooltip.RelayEvent(pMsg);
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN)
    {
        // Return triggers whichever strip button has the focus; the message then still goes on to
        // the base class.
        const HWND focus = ::GetFocus();
        if (focus && focus == saveButton.m_hWnd)
            OnSave();
        else if (focus && focus == deleteButton.m_hWnd)
            OnDelete();
    }
    else if (pMsg->message == WM_KEYDOWN && page && page->GetHost())
    {
        IFilterCB* host = page->GetHost();
        const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
        const UINT key = UINT(pMsg->wParam);
        // The host keys work without Ctrl, or with Ctrl and Shift together. Ctrl alone is left for
        // undo and redo, so Ctrl+Shift+Z doesn't undo.
        if (!ctrl || shift)
        {
            switch (key)
            {
            case VK_MULTIPLY: host->RequestNotify6(); return TRUE;
            case VK_ADD:
            case VK_OEM_PLUS: host->RequestNotify4(); return TRUE;
            case VK_SUBTRACT:
            case VK_OEM_MINUS: host->RequestNotify5(); return TRUE;
            case VK_DIVIDE: host->RequestNotify7(); return TRUE;
            default: break;
            }
        }
        else if (key == 'Y' || key == 'Z')
        {
            // Z undoes and Y redoes. The key is consumed even when there is no engine or no step
            // to take.
            if (CEditMgr* engine = page->GetEngine())
                panelcolors::UndoOrRedo(*engine, key == 'Z');
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CPresetControlsDialog::OnLButtonDblClk(UINT flags, CPoint)
{
    // The credits, for those who know: a double click beside the controls with Ctrl and Shift held.
    if ((flags & MK_CONTROL) && (flags & MK_SHIFT))
    {
        CCredits credits(this);
        credits.DoModal();
    }
}

void CPresetControlsDialog::OnDestroy()
{
    // The list window still exists at this point, so its entries can be reached and freed.
    ClearPresets();
    CDialog::OnDestroy();
}

HBRUSH CPresetControlsDialog::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    if (!schemeColors)
        return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    // Text colours are set on the DC, while the returned brush paints the control's background;
    // both use the panel colour so that text blends in.
    pDC->SetBkColor(panelcolors::PanelColor());
    pDC->SetTextColor(panelcolors::TextColor());
    return panelcolors::PanelBrush();
}

void CPresetControlsDialog::OnSysColorChange()
{
    // The buttons hold colour values read earlier, so system colours have to be read again after a
    // change.
    ApplyColors();
    CDialog::OnSysColorChange();
}

// ---- the name dialog ------------------------------------------------------------------------------

namespace
{
class CPresetNameDialog : public CDialog
{
public:
    // name refers to the caller's string, which must outlive the dialog.
    CPresetNameDialog(CWnd* parent, std::u16string& name) : CDialog(kPresetNameTemplate, parent), name(name) {}

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // A button click has the notification code 0, while edit notifications such as EN_CHANGE
        // have others and go to the base class.
        if (HIWORD(wParam) != 0)
            return CDialog::OnCommand(wParam, lParam);
        WCHAR buffer[kPresetNameLength + 1] = {};
        // The text is read while the edit control exists. The size includes the terminator, so at
        // most kPresetNameLength characters arrive.
        GetDlgItemTextW(m_hWnd, kPresetNameEdit, buffer, kPresetNameLength + 1);
        name = buffer;
        // The command's id becomes the result of DoModal, so OK gives IDOK. The text is handed
        // over for Cancel too, and the caller must check the result.
        EndDialog(int(LOWORD(wParam)));
        return TRUE;
    }

private:
    std::u16string& name;
};
} // namespace

INT_PTR RunPresetNameDialog(CWnd* parent, std::u16string& name)
{
    CPresetNameDialog dialog(parent, name);
    return dialog.DoModal();
}

// ---- the safe controls ----------------------------------------------------------------------------

LRESULT CSafeSpinButtonCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_STYLECHANGING arrives before the style is applied, and styleNew may be edited. Clearing
    // WS_VISIBLE there keeps the spin button from gaining the visible style while its buddy window
    // is hidden.
    if (message == WM_STYLECHANGING && wParam == WPARAM(GWL_STYLE))
    {
        auto* change = reinterpret_cast<STYLESTRUCT*>(lParam);
        const HWND buddy = reinterpret_cast<HWND>(SendMessage(UDM_GETBUDDY));
        if (change && (change->styleNew & WS_VISIBLE) && buddy && ::IsWindow(buddy) && !::IsWindowVisible(buddy))
            change->styleNew &= ~DWORD(WS_VISIBLE);
    }
    return CSpinButtonCtrl::WindowProc(message, wParam, lParam);
}

// With a window the live position is read and remembered; without one the last remembered value is
// returned.
int CSafeFancySlider::GetPos()
{
    if (m_hWnd)
        position = CFancySlider::GetPos();
    return position;
}

void CSafeFancySlider::SetPos(int value)
{
    // The value is remembered first, so GetPos returns it even when no window exists yet.
    position = value;
    if (m_hWnd)
        CFancySlider::SetPos(value);
}
