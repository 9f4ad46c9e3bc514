// The font of a batch text overlay (CBatchFont, the "Font" element inside
// the overlay's Text element): size and how it is measured, opacity, bold,
// italic, underline, face name, character set (never saved), the text's
// alignment in its box, and the text colour. Its reader is in
// BatchFontImpl.h.
//
//     CBatchFont font;                    // "Arial", or "MS Gothic" for Japanese
//     font.SetAlignmentByName(u"BOTTOM"); // true: 9
//     font.GetDrawTextFormat();           // DT_BOTTOM | DT_CENTER
//
// The face name and character set follow the language of the user's
// locale (GetLocaleInfoW, LOCALE_IDEFAULTLANGUAGE: LANG here). Plain fields
// without checks; no lock.
#pragma once

#include "Products/Lumio/batch/settings/BatchPlusOperation.h"

// "MS Gothic" for the language "0411" (Japanese), "Arial" otherwise.
CString GetDefaultFontFaceName();
// 128 for "0411", 134 for "0804", 136 for "0404", "0c04", "1004" and
// "1404", 1 otherwise.
BYTE GetDefaultFontCharSet();

class CBatchFont : public CBatchPlusOperation
{
public:
    // The words: alignments 1 to 10, size types 11 and 12 (one list).
    enum Word
    {
        kNormal = 1, // "normal"
        kTopLeft = 2,
        kTop = 3,
        kTopRight = 4,
        kLeft = 5,
        kCenter = 6,
        kRight = 7,
        kBottomLeft = 8,
        kBottom = 9,
        kBottomRight = 10,
        kRelative = 11, // the size per 1024 pixels of the picture's diagonal
        kPixels = 12,   // the size in pixels
    };
    static constexpr int kDefaultSize = 50;
    static constexpr int kDefaultSizeType = kRelative;
    static constexpr int kDefaultOpacity = 100;
    static constexpr int kDefaultAlignment = kCenter;
    static constexpr int kDefaultColor = 255;
    // The name setters' fallbacks: relative, and left (not the default centre).
    static constexpr int kFallbackSizeType = kRelative;
    static constexpr int kFallbackAlignment = kLeft;

    CBatchFont();
    CBatchFont(const CBatchFont& other);
    CBatchFont& operator=(const CBatchFont& other);
    ~CBatchFont() override = default;
    void Dump() const override;
    // Three lines: "<Font ...>", "<Foreground .../>" at indent + 4, "</Font>".
    CString GetXMLString(int indent) const override;
    // Every field's default, the face name and character set by the
    // language; the base's part stays.
    void SetDefaults() override;

    // The alignment as DrawText flags; -1 for 1, 11, 12 and any other value.
    int GetDrawTextFormat() const;
    bool SetFaceName(const CString& name);
    // The word's number and true; otherwise the fallback and false.
    bool SetAlignmentByName(const CString& word);
    bool SetSizeTypeByName(const CString& word);

    int GetSize() const { return m_size; }
    void SetSize(int value) { m_size = value; }
    int GetSizeType() const { return m_sizeType; }
    void SetSizeType(int value) { m_sizeType = value; }
    int GetOpacity() const { return m_opacity; }
    void SetOpacity(int value) { m_opacity = value; }
    int GetBold() const { return m_bold; }
    void SetBold(int value) { m_bold = value; }
    int GetItalic() const { return m_italic; }
    void SetItalic(int value) { m_italic = value; }
    int GetUnderline() const { return m_underline; }
    void SetUnderline(int value) { m_underline = value; }
    int GetAlignment() const { return m_alignment; }
    void SetAlignment(int value) { m_alignment = value; }
    COLORREF GetColor() const;
    void SetRed(int value) { m_red = value; }
    void SetGreen(int value) { m_green = value; }
    void SetBlue(int value) { m_blue = value; }
    int GetRed() const { return m_red; }
    int GetGreen() const { return m_green; }
    int GetBlue() const { return m_blue; }
    CString GetFaceName() const { return m_faceName; }
    BYTE GetCharSet() const { return m_charSet; }
    // The low byte.
    void SetCharSet(int value) { m_charSet = static_cast<BYTE>(value); }

private:
    void CopyFields(const CBatchFont& other);

    int m_size = kDefaultSize;
    int m_sizeType = kDefaultSizeType;
    int m_opacity = kDefaultOpacity;
    int m_bold = 0;
    int m_italic = 0;
    int m_underline = 0;
    int m_alignment = kDefaultAlignment;
    int m_red = kDefaultColor;
    int m_green = kDefaultColor;
    int m_blue = kDefaultColor;
    CString m_faceName;
    BYTE m_charSet = 1;
};
