// Owner-drawn combo boxes of icons and of typefaces:
//   - CSmallIconComboBox: one 16 x 16 icon per entry, each standing for an
//     icon resource number (the category dialogs pick an icon with it);
//   - CLargeIconComboBox: the same with 32 x 32 icons;
//   - CFontComboBox: the installed typefaces, each written in its own face
//     and marked when it is a TrueType (scalable outline) font.
// The icon combo boxes need CBS_OWNERDRAWFIXED without strings, the font
// combo box CBS_OWNERDRAWVARIABLE with CBS_HASSTRINGS.
#pragma once

#include "Common/ui/FlatComboBox.h"
#include "Platform/mfc/DataExchange.h"

class CSmallIconComboBox : public CComboBox
{
public:
    CSmallIconComboBox() = default;
    // Destroys the window while this is still an icon box, so that its
    // remaining entries reach DeleteItem and free their icons.
    ~CSmallIconComboBox() override { DestroyWindow(); }
    // The index of the new entry, -1 when the icon cannot be loaded.
    int AddIcon(UINT iconId);
    int InsertIcon(int index, UINT iconId);
    void DeleteEntry(int index);
    // 0 when nothing is selected.
    UINT GetSelectedIconId() const;
    // The result of selecting the first entry of that icon, -1 when none.
    int SelectIconId(UINT iconId);
    // Saving stores the selected icon number; loading selects it.
    void ExchangeIconId(CDataExchange* pDX, int nIDC, UINT& iconId);

    void PreSubclassWindow() override;
    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override;
    void DeleteItem(LPDELETEITEMSTRUCT del) override;

    struct Entry
    {
        HICON icon;
        UINT iconId;
    };

protected:
    explicit CSmallIconComboBox(int iconSize) : m_iconSize(iconSize) {}
    int EntryHeight() const { return m_iconSize + 2; }
    int Place(int index, UINT iconId);
    int OnCreate(LPCREATESTRUCTW cs);
    DECLARE_MESSAGE_MAP()

    int m_iconSize = 16;
};

class CLargeIconComboBox : public CSmallIconComboBox
{
public:
    CLargeIconComboBox() : CSmallIconComboBox(32) {}
};

class CFontComboBox : public CFlatComboBox
{
public:
    CFontComboBox() = default;
    ~CFontComboBox() override;
    // The default GUI font, the TrueType mark (bitmap 7012) and one entry per
    // installed typeface with its font type (RASTER_FONTTYPE, DEVICE_FONTTYPE,
    // TRUETYPE_FONTTYPE) as item data.
    void FillFontList();
    // Selects the first entry that begins with the name (any case).
    void SelectFont(LPCWSTR name);
    CString GetSelectedText() const;

    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override;

protected:
    HIMAGELIST m_images = nullptr;
    int m_itemHeight = -1;
};
