// The HTML-subset renderer: short formatted texts in a small HTML-like
// markup drawn into any DC. Fonts and colours, alignment, tab stops and
// line breaks, rules, bitmaps, icons and animated strips with shadows,
// strings from the resources, tables with borders and fills, and links that
// open a target or send a message to a window. A CSS-like style sheet gives
// tags and classes their looks.
//
//     CPPHtmlDrawer html;
//     SIZE size;
//     html.MeasureHtml(hdc, u"<b>Bold</b> and <font color=red>red</font>", &size);
//     html.DrawMeasuredHtml(hdc, RECT{x, y, x + size.cx, y + size.cy});
//
// Every output runs the same walk twice: the measure pass records lines,
// table layouts and animations; the draw pass reads them back in order and
// paints, recording the link areas. User-interface thread only.
#pragma once

#include "Common/ui/PPDrawManager.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/ImageList.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class CPPHtmlDrawer
{
public:
    // Tag codes of the tag table.
    enum TagCode : int
    {
        kTagNone = 0,
        kTagBold = 1,
        kTagItalic = 2,
        kTagUnderline = 3,
        kTagStrikeOut = 4,
        kTagFont = 5,
        kTagHr = 6,
        kTagBr = 7,
        kTagTab = 8,
        kTagLeft = 9,
        kTagCenter = 10,
        kTagRight = 11,
        kTagJustify = 12,
        kTagBaseline = 13,
        kTagTop = 14,
        kTagVCenter = 15,
        kTagBottom = 16,
        kTagBmp = 17,
        kTagIcon = 18,
        kTagImageList = 19,
        kTagString = 20,
        kTagNamedStyle = 21, // applies the rule named like the tag
        kTagSpan = 22,
        kTagLink = 23,
    };
    enum HAlign : int
    {
        kAlignLeft = 0,
        kAlignCenter = 1,
        kAlignRight = 2,
        kAlignJustify = 3,
    };
    enum VAlign : int
    {
        kVAlignTop = 0,
        kVAlignMiddle = 1,
        kVAlignBottom = 2,
        kVAlignBaseline = 3,
    };
    enum BorderStyle : int
    {
        kBorderNone = 0,
        kBorderSolid = 1,
        kBorderDashed = 2,
        kBorderDotted = 3,
        kBorderDouble = 6,
    };
    enum TextTransform : int
    {
        kTransformNone = 0,
        kTransformUpper = 1,
        kTransformLower = 2,
        kTransformCapitalize = 3,
    };
    enum LinkKind : int
    {
        kLinkNone = 0,
        kLinkOpen = 1,    // open the target
        kLinkCommand = 2, // send the target to the command window
    };
    static constexpr int kNoLink = -2; // hovered link number over no link
    static constexpr int kNoFill = -1;

    struct HtmlStyle
    {
        std::u16string name; // of the tag that pushed this record
        int height = 16;
        int weight = 400;
        bool italic = false, underline = false, strikeOut = false, overline = false;
        std::u16string face = u"Verdana";
        COLORREF text = RGB(0, 0, 0);
        COLORREF background = RGB(255, 255, 255); // also the first fill colour
        COLORREF borderLight = RGB(0, 0, 0);
        COLORREF borderDark = RGB(0, 0, 0);
        COLORREF fillMiddle = RGB(255, 255, 255);
        COLORREF fillEnd = RGB(255, 255, 255);
        int bkMode = TRANSPARENT;
        int fillKind = kNoFill;
        std::u16string backgroundImage;
        int hAlign = kAlignLeft;
        int vAlign = kVAlignBaseline;
        int borderStyle = kBorderNone;
        int borderWidth = 0;
        int boxWidth = 0, boxHeight = 0;
        int transform = kTransformNone;
        int padding = 2;
        int spacing = 0;
        int linkKind = kLinkNone;
        std::u16string linkTarget;
    };
    struct HtmlLine
    {
        int width = 0;
        int ascent = 0; // the line's height once finished
        int descent = 0;
        int percent = 0; // of percent-wide rules
        int hAlign = kAlignLeft;
        int spaces = 0;
        bool wrapped = false;
    };
    struct LinkArea
    {
        RECT rect{};
        int kind = kLinkNone;
        int number = -1;
        std::u16string target;
    };
    struct ImageAnimation
    {
        int frame = 0, frames = 0, tick = 0, speed = 0;
    };
    struct TableCell
    {
        int colSpan = 1, rowSpan = 1; // -1: covered by another cell's span
        int width = 0, contentHeight = 0;
        int outerWidth = 0, outerHeight = 0;
        bool fixedWidth = false;
    };
    struct TableLayout
    {
        std::vector<std::vector<TableCell>> cells; // rows by columns
        std::vector<int> columnWidths, rowHeights;
        std::vector<bool> fixedColumns;
    };

    CPPHtmlDrawer();
    virtual ~CPPHtmlDrawer();
    CPPHtmlDrawer(const CPPHtmlDrawer&) = delete;
    CPPHtmlDrawer& operator=(const CPPHtmlDrawer&) = delete;

    // Output.
    void MeasureHtml(HDC hdc, LPCWSTR html, SIZE* size);
    void DrawMeasuredHtml(HDC hdc, const RECT& rect);
    void DrawHtml(HDC hdc, LPCWSTR html, POINT topLeft);

    // Links.
    void SetHoverCallback(HWND hwnd, UINT message, LPARAM lParam);
    void SetCommandCallback(HWND hwnd, UINT message, LPARAM lParam);
    // For the cursor in client coordinates: true when the link cursor was set.
    bool HandleSetCursor(POINT point);
    void HandleClick(POINT point);
    int FindLinkArea(POINT point) const;
    void ActivateLink(int index);
    // Hands the target to the desktop (files, http, https, mailto; never a
    // command line): above 32 when it was taken, else the shell's error.
    INT_PTR OpenLink(LPCWSTR target, int showCommand);
    bool StepAnimations();
    CPPDrawManager& GetDrawManager() { return m_draw; }

    // Style sheet and colour names.
    void SetStyleSheet(LPCWSTR text);
    void SetStyleSheetFromResource(UINT id, LPCWSTR library = nullptr);
    const std::u16string& GetStyleSheet() const { return m_styleSheet; }
    void LoadDefaultStyleSheet();
    void SetStyleRule(const std::u16string& selector, const std::u16string& properties);
    // Null when the selector has no rule.
    const std::u16string* GetStyleRule(const std::u16string& selector) const;
    void RemoveStyleRule(const std::u16string& selector);
    void SetColorName(const std::u16string& name, COLORREF colour);
    COLORREF GetColorByName(const std::u16string& name, COLORREF defaultColour) const;

    // Settings.
    void SetEntity(const std::u16string& entity, const std::u16string& replacement);
    void SetTagEntry(const std::u16string& tag, int code, const std::u16string& styleName);
    void SetMaxWidth(int pixels) { m_maxWidth = pixels; }
    void SetTabWidth(int pixels) { m_tabWidth = pixels; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    void SetDisabledColor(COLORREF colour) { m_disabledColour = colour; }
    void SetConvertControlChars(bool convert) { m_convertControl = convert; }
    void SetShadowSettings(int dx, int dy, int darkness, bool blurred, int blurWidth, int blurHeight);
    void AttachImageList(HBITMAP bitmap, int width, int height, int count, COLORREF mask);
    void AttachImageListResource(UINT bitmapId, int width, int height, int count, COLORREF mask);
    void LoadResourceModule(const std::string& path);
    void SetResourceModule(HINSTANCE module);
    void SetLinkCursor(HCURSOR cursor);
    HCURSOR GetLinkCursor() const { return m_linkCursor; }

    // What the last passes left (for owners and tests).
    const std::vector<LinkArea>& GetLinkAreas() const { return m_links; }
    const std::vector<HtmlLine>& GetLines() const { return m_lines; }
    const std::vector<TableLayout>& GetTableLayouts() const { return m_tables; }
    const std::vector<ImageAnimation>& GetAnimations() const { return m_animations; }
    int GetHoveredLink() const { return m_hovered; }
    // Called in the measure pass with every plain text and the style it is
    // laid out in (owners that follow the markup, and tests).
    using TextObserver = std::function<void(const std::u16string& text, const HtmlStyle& style)>;
    void SetTextObserver(TextObserver observer) { m_observer = std::move(observer); }

    // The value syntax (sizes, widths, counts, ids) against the current
    // value; named sizes 1 to 7 when allowed. Units use the DC of the running
    // pass, or the screen's.
    int GetLengthUnit(const std::u16string& value, int current, bool namedSizes = false);
    // The colour syntax against the current colour.
    COLORREF GetStyleColor(const std::u16string& value, COLORREF current) const;
    // Reads a rule's properties into a style (the properties lower-cased first).
    void ApplyProperties(const std::u16string& properties, HtmlStyle& style);
    void ApplyProperty(const std::u16string& name, const std::u16string& value, HtmlStyle& style);
    // The rule of a selector applied to a style; no rule changes nothing.
    void ApplyRule(const std::u16string& selector, HtmlStyle& style);
    static void ResetStyle(HtmlStyle& style);

    // The status-bar font of the system's non-client metrics (null when the
    // system cannot say).
    static const LOGFONTW* GetStatusFont();

    // Line `line` (counted from 0, lines separated by line feeds) of string
    // resource `id` of the program's module; empty when there is no such
    // text or line.
    std::u16string GetStringFromResource(UINT id, int line) const;
    // The "width" attribute of tag parameters in pixels, never below
    // `minimum`. A percentage p counts against the minimum in `relative`
    // mode (MulDiv(minimum, p, 100) above 100, else MulDiv(minimum, 100, p))
    // and against the default otherwise (the default from 100 up, else
    // MulDiv(default, p, 100)); no attribute gives the default.
    int GetTableWidth(const std::u16string& params, int defaultWidth, int minimum, bool relative);

private:
    struct Attribute
    {
        std::u16string name, value;
    };
    void AddTableGrid(const std::u16string& text, std::size_t after);
    struct ImageAttributes;
    void ReadImageAttributes(const std::u16string& params, ImageAttributes& ia);
    HICON LoadTagIcon(const ImageAttributes& ia, HINSTANCE dll, bool& ownIcon);

    SIZE RunDocument(const RECT& rect);
    SIZE TextBlock(const std::u16string& text, const RECT& rect, int wrapWidth);
    SIZE Table(const std::u16string& text, const RECT& rect);
    void Row(const std::u16string& text, TableLayout& layout, const RECT& content, int row);
    SIZE Cell(const std::u16string& text, const RECT& rect, TableLayout& layout, int row, int column);
    void PopStyle(const std::u16string& name);
    void TableBackground(const RECT& rect);
    // The next tag text at or after `from` whose "<" is not the second of "<<".
    static std::size_t FindTagText(const std::u16string& text, const std::u16string& tag, std::size_t from);
    // The same, skipping nested tables.
    static std::size_t FindLevel(const std::u16string& text, const std::u16string& tag, std::size_t from);
    // The "</table" closing the table that opens at `open`.
    static std::size_t FindClosingTable(const std::u16string& text, std::size_t open);
    // The parameters of the tag starting at `at` ("<td ...>"), and the position after its ">".
    static std::u16string TagParams(const std::u16string& text, std::size_t at, std::size_t nameLength,
                                    std::size_t& after);

    // Markup reading.
    static void ReadPiece(const std::u16string& text, std::size_t& pos, std::u16string& plain, std::u16string& tag);
    static std::vector<Attribute> ReadAttributes(const std::u16string& params);
    void RunTag(const std::u16string& tag);
    void StyleTag(int code, const std::u16string& name, const std::u16string& params, bool closing);
    void ApplyFontTag(const std::vector<Attribute>& attributes);
    void ApplyTableAttributes(const std::u16string& params, HtmlStyle& style, bool table, bool rowOrCell,
                              int* rowSpan, int* colSpan);

    // Lines.
    void BeginLine();
    void FinishLine(int count, bool wrapped);
    int PlaceText(int cy);
    int PlaceImage(int h);
    void TextRuns(std::u16string text);
    bool BreakText(const std::u16string& text, int available, bool lineEmpty, std::u16string& piece,
                   std::u16string& rest, int& pieceWidth);
    void AddLinkArea(int left, int top, int right, int bottom);
    int TextWidth(const std::u16string& text) const;
    SIZE TextExtent(const std::u16string& text) const;

    // Commands.
    void RuleTag(const std::u16string& params);
    void BreakTag(const std::u16string& params);
    void TabTag(const std::u16string& params);
    void StringTag(const std::u16string& params);
    void ImageTag(int code, const std::u16string& params);

    void SelectStyleFont();
    COLORREF ColourOf(const std::u16string& value, COLORREF current) const;
    std::u16string LoadResourceString(HINSTANCE module, UINT id) const;
    HINSTANCE ProgramModule() const;
    void FillTables();

    // Table layouts, the one being processed.
    std::vector<TableLayout> m_tables;
    int m_table = -1;
    // Callbacks.
    HWND m_hoverWnd = nullptr;
    UINT m_hoverMsg = 0;
    LPARAM m_hoverParam = 0;
    HWND m_commandWnd = nullptr;
    UINT m_commandMsg = 0;
    LPARAM m_commandParam = 0;
    HtmlStyle m_style;
    CPPDrawManager m_draw;
    HIMAGELIST m_imageList = nullptr;
    SIZE m_imageSize{0, 0};
    HINSTANCE m_module = nullptr;
    bool m_ownModule = false;
    HCURSOR m_linkCursor = nullptr;
    // The DC's state when a pass starts.
    HGDIOBJ m_savedFont = nullptr;
    int m_savedBkMode = 0;
    COLORREF m_savedText = 0, m_savedBk = 0;
    bool m_enabled = true;
    COLORREF m_disabledColour;
    RECT m_block{};
    int m_wrapWidth = 0;
    HDC m_dc = nullptr;
    std::u16string m_html;
    bool m_measure = false;
    int m_tabWidth = 32;
    int m_maxWidth = 0;
    int m_lineIndex = 0;
    int m_hovered = kNoLink;
    int m_linkCounter = -1;
    int m_animationCounter = -1;
    bool m_convertControl = true;
    // Shadows.
    bool m_blurred = true;
    int m_shadowDx = 4, m_shadowDy = 4;
    int m_blurWidth = 7, m_blurHeight = 7;
    int m_darkness = 50;
    COLORREF m_shadowColour = RGB(128, 128, 128);
    COLORREF m_imageColour = RGB(128, 128, 128);
    TEXTMETRICW m_tm{};
    HFONT m_font = nullptr;
    BYTE m_charset = 0;
    std::u16string m_styleSheet;
    // Running pass.
    std::vector<HtmlLine> m_lines;
    HtmlLine m_line;          // the line being laid out (measure) or drawn (draw)
    int m_lineFirst = 0;      // first line record of the running block
    int m_blockCx = 0;        // widest finished line of the running block
    int m_x = 0, m_y = 0;     // pen
    int m_lineBeginX = 0;
    int m_remainingWidth = 0; // draw pass: natural width left on the line
    int m_remainingSpaces = 0;
    std::vector<HtmlStyle> m_stack;
    std::vector<LinkArea> m_links;
    std::vector<ImageAnimation> m_animations;
    std::map<std::u16string, COLORREF> m_colours;
    std::map<std::u16string, std::u16string> m_rules;
    std::map<std::u16string, std::u16string> m_entities;
    struct TagEntry
    {
        int code = kTagNone;
        std::u16string style;
    };
    std::map<std::u16string, TagEntry> m_tags;
    TextObserver m_observer;
};
