// The preset strip at the top of a filter page (CPresetControlsDialog,
// template 26010): a drop-down list of named parameter sets with a save and
// a delete button. Choosing an entry hands its XML to the page, which moves
// its controls and asks for a preview; the strip renders nothing itself.
//
// The list lives in the registry, one key per filter:
// HKCU "Software\Vor Systems\Pixmend\Presets\<filter name>", one REG_BINARY
// value per entry in list order, named by the preset (at most 499
// characters), holding the XML in the ANSI code page (UTF-8 here) and one
// NUL. SavePresets writes the whole key at once (deleted, made again, every
// entry written); LoadPresets alone reads it. Built-in presets are offered
// only while a filter has no key yet. The entry named text 26666 holds the
// settings of the last applied edit.
//
// Names are registry value names, which the registry compares without
// regard to letter case: the save button asks before replacing an entry
// whose name equals the typed one in any case ("Warm" replaces "warm").
//
// Also here: CSafeSpinButtonCtrl (never shown beside a hidden edit box) and
// CSafeFancySlider (a position kept without a window).
//
// User-interface thread only.
#pragma once

#include "Common/ui/FancySlider.h"
#include "Common/ui/FlatComboBox.h"
#include "Common/ui/VorButtonST.h"
#include "Products/Lumio/edit/panels/Preset.h"

#include "Platform/mfc/CommonControls.h"
#include "Platform/mfc/Dialog.h"

#include <functional>
#include <string>

class CTabFilterPage;

// The strip's template and controls, the name dialog's, their icons and texts.
inline constexpr UINT kPresetStripTemplate = 26010, kPresetNameTemplate = 26011;
inline constexpr UINT kPresetListId = 26507, kPresetSaveId = 26509, kPresetDeleteId = 26508, kPresetNameEdit = 26511;
inline constexpr UINT kIconPresetSave = 26106, kIconPresetDelete = 26107;
inline constexpr UINT kTextDeletePreset = 26600, kTextDeletePresetCaption = 26601, kTextReplacePreset = 26604,
                      kTextReplacePresetCaption = 26605, kTextEmptyPresetName = 26606,
                      kTextEmptyPresetNameCaption = 26664, kTextLastUsedPreset = 26666, kTextDeleteTip = 26864,
                      kTextSaveTip = 26865;
// The registry key above the filters' keys; the longest key path and preset name.
inline constexpr const WCHAR* kPresetsKey = u"Software\\Vor Systems\\Pixmend\\Presets\\";
inline constexpr int kPresetKeyPathLength = 1023, kPresetNameLength = 499;

class CPresetControlsDialog : public CDialog, public IDefaultConfigListSet
{
public:
    CPresetControlsDialog();
    ~CPresetControlsDialog() override;

    // Fills the list from the filter's key: FALSE (list empty) when the key cannot be opened.
    virtual BOOL LoadPresets(const WCHAR* filterName);
    // Writes the list to the filter's key: FALSE without a filter name or when the key cannot be made.
    virtual BOOL SavePresets();
    // The page's current parameters as the entry named text 26666, selected.
    virtual void StoreLastUsedPreset();
    // The page's GetParameters (variant 0) into the entry.
    virtual void FetchPageParameters(CPreset* entry);
    // The page's SetParameters with the entry (variant 0).
    virtual void ApplyToPage(const CPreset* entry);
    virtual int UsesSchemeColors() { return schemeColors; }
    virtual void SetSchemeColors(int on) { schemeColors = on; }

    // The page's built-in presets; item 0 selected (not applied) when there are any.
    BOOL LoadDefaultPresets();
    // Selects (and applies) the entry named text 26666.
    void SelectLastUsedPreset();
    // No selection: none set and the delete button disabled.
    void ValidateSelection();
    void ClearPresets();
    void EnablePresets(BOOL on);
    void AddDefault(const WCHAR* name, unsigned byteLength, const void* data) override;

    void SetPage(CTabFilterPage* owner) { page = owner; }
    CTabFilterPage* GetPage() const { return page; }
    const std::u16string& GetFilterName() const { return filterName; }
    const std::u16string& GetCurrentPresetName() const { return currentName; }
    // The entries in list order (null for an item without one).
    int GetCount() const;
    const CPreset* GetEntry(int index) const;
    int GetSelection() const;
    // The selection-change steps for an item, as a choice in the list does.
    void ChooseEntry(int index);
    // The save button's steps with a name (the name dialog's answer; empty
    // shows the empty-name warning).
    void SaveAs(const std::u16string& name);
    // The delete button's steps for the selected entry.
    void DeleteSelected();
    // The name the save button asks for; the name dialog by default (tests give their own).
    // Answers false for anything but OK.
    std::function<bool(std::u16string& name)> askName;
    // A question or warning box (text, caption, style) answering IDYES, IDNO or IDOK; MessageBoxW by default.
    std::function<int(const std::u16string& text, const std::u16string& caption, UINT style)> askUser;

    CFlatComboBox& GetList() { return list; }
    CVorButtonST& GetSaveButton() { return saveButton; }
    CVorButtonST& GetDeleteButton() { return deleteButton; }

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnOK() override {}
    void OnCancel() override {}

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnSelChange();
    void OnSave();
    void OnDelete();
    void OnDestroy();
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    void OnSysColorChange();
    void OnLButtonDblClk(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void ApplyColors();
    void AddEntry(CPreset* entry, bool select);
    void RemoveItem(int index);
    void SetTip(const std::u16string& text);
    bool FilterKeyPath(std::u16string& out) const;
    int Ask(UINT textId, UINT captionId, UINT style, const WCHAR* argument = nullptr);

    CFlatComboBox list;
    CVorButtonST saveButton;
    CVorButtonST deleteButton;
    CTabFilterPage* page = nullptr;
    std::u16string filterName;
    CToolTipCtrl tooltip;
    std::u16string currentName;
    std::u16string saveTip, deleteTip;
    int schemeColors = 1;
    HBRUSH panelBrush = nullptr;
};

// A spin button that never shows beside a hidden buddy.
class CSafeSpinButtonCtrl : public CSpinButtonCtrl
{
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// A slider whose position works without a window.
class CSafeFancySlider : public CFancySlider
{
public:
    int GetPos() override;
    void SetPos(int value) override;

private:
    int position = 0;
};

// The preset-name dialog (26011): the text of edit 26511, at most 499
// characters, into `name` on OK. Answers the dialog's result.
INT_PTR RunPresetNameDialog(CWnd* parent, std::u16string& name);
