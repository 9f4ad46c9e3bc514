// Tables of the HTML-subset renderer: the grid counted and sized in the
// measure pass, drawn in the draw pass with fills, frames and the cells'
// text blocks or nested tables.
#include "Common/ui/PPHtmlDrawer.h"

#include "Platform/windows/Controls.h"
#include "Platform/windows/Resource.h"

#include <algorithm>

namespace
{
// Measures and draws tables in two passes over the same text. Table hands each row to Row, Row
// hands each cell to Cell, and Cell calls Table again for a nested table. While m_measure is set,
// an empty grid is added to m_tables, cells record their spans and outer sizes, and Table turns
// those into column widths and row heights. The draw pass places fills, frames and text from the
// stored layouts, so measuring must come first and both passes must meet the tables in the same
// order. Each level saves m_style on m_stack before changing it.
constexpr int kDoubleInset = 3; // a double border takes 3 pixels on each side
constexpr BYTE kTableGranularity = 5;
// A background text of this length or less is ignored, so six characters are the shortest that is
// parsed.
constexpr std::size_t kMinBackgroundText = 5;

bool IsAlnum(char16_t c) { return c < 0x80 && std::isalnum(static_cast<int>(c)); }
} // namespace

// Finds a tag's opening text, passing over those whose "<" is the second of a doubled "<<". It
// counts the unbroken run of "<" that ends at the match: "<tr" has a run of 1 and is returned,
// "<<tr" has 2 and is skipped, and "<<<tr" has 3 and is returned at its last "<". The comparison
// is exact in case and looks only at the start of the name.
std::size_t CPPHtmlDrawer::FindTagText(const std::u16string& text, const std::u16string& tag, std::size_t from)
{
    for (std::size_t at = text.find(tag, from); at != std::u16string::npos; at = text.find(tag, at + 1))
    {
        std::size_t run = 1;
        while (at >= run && text[at - run] == u'<')
            ++run;
        if (run % 2 == 1)
            return at; // an odd run: this "<" is not the second of a pair
    }
    return std::u16string::npos;
}

// Returns the position of the "</table" that matches the "<table" at open, or npos when there are
// too few closing tags. The depth starts at 1 for the table at open, rises at each inner "<table"
// and falls at each "</table"; the position where it reaches 0 is the answer.
std::size_t CPPHtmlDrawer::FindClosingTable(const std::u16string& text, std::size_t open)
{
    int depth = 1;
    std::size_t pos = open + 1;
    for (;;)
    {
        const std::size_t next = FindTagText(text, u"<table", pos);
        const std::size_t close = FindTagText(text, u"</table", pos);
        if (close == std::u16string::npos)
            return std::u16string::npos;
        if (next != std::u16string::npos && next < close)
        {
            ++depth;
            // One character past the "<" is enough to keep the same tag from being found again.
            pos = next + 1;
            continue;
        }
        if (--depth == 0)
            return close;
        pos = close + 1;
    }
}

// Finds a tag that belongs to the current table and not to one nested in it. Whenever a "<table"
// comes before the candidate, the search jumps past that table's closing tag and starts again. The
// start position must therefore lie after the current table's own "<table". A nested table that is
// never closed hides everything behind it, and the result is npos.
std::size_t CPPHtmlDrawer::FindLevel(const std::u16string& text, const std::u16string& tag, std::size_t from)
{
    std::size_t pos = from;
    for (;;)
    {
        const std::size_t at = FindTagText(text, tag, pos);
        const std::size_t nested = FindTagText(text, u"<table", pos);
        if (at == std::u16string::npos || nested == std::u16string::npos || at < nested)
            return at;
        const std::size_t close = FindClosingTable(text, nested);
        if (close == std::u16string::npos)
            return std::u16string::npos;
        pos = close + 1;
    }
}

// Returns the text between a tag's name and its ">", without leading spaces, and sets after to the
// position behind the ">". The nameLength includes the "<", so it is 3 for "<td" and 6 for
// "<table"; "<td width=20>" gives "width=20". The first ">" ends the tag even inside quotes.
// Without a ">" the rest of the text counts as parameters and after is the text's size.
std::u16string CPPHtmlDrawer::TagParams(const std::u16string& text, std::size_t at, std::size_t nameLength,
                                        std::size_t& after)
{
    const std::size_t gt = text.find(u'>', at);
    after = gt == std::u16string::npos ? text.size() : gt + 1;
    const std::size_t start = std::min(at + nameLength, after);
    std::u16string params = text.substr(start, (gt == std::u16string::npos ? text.size() : gt) - start);
    std::size_t i = 0;
    while (i < params.size() && params[i] == u' ')
        ++i;
    return params.substr(i);
}

// Undoes one push made under the given name. Only the top of the stack is compared, so whatever
// was pushed in between must be popped first; otherwise the current style stays and just its name
// changes. The font is selected again in either case, because the DC still holds the one of the
// inner style.
void CPPHtmlDrawer::PopStyle(const std::u16string& name)
{
    m_style.name = name;
    if (!m_stack.empty() && m_stack.back().name == name)
    {
        m_style = m_stack.back();
        m_stack.pop_back();
        // The saved copy carries the tag's name only as a marker for this match.
        m_style.name.clear();
    }
    SelectStyleFont();
}

// Applies the attributes in the order they are written, on top of what the style already holds.
// The table flag admits those that concern a whole table, and rowOrCell limits the border to one
// pixel. The spans are written only through pointers that are not null and only when the attribute
// is present, so the caller has to set their defaults.
void CPPHtmlDrawer::ApplyTableAttributes(const std::u16string& params, HtmlStyle& style, bool table, bool rowOrCell,
                                         int* rowSpan, int* colSpan)
{
    if (params.empty())
        return;
    // A word that is not known leaves the current border kind as it is.
    auto borderKind = [](const std::u16string& v, int current) {
        if (v.empty() || v == u"none")
            return static_cast<int>(kBorderNone);
        if (v == u"solid")
            return static_cast<int>(kBorderSolid);
        if (v == u"dotted")
            return static_cast<int>(kBorderDotted);
        if (v == u"dashed")
            return static_cast<int>(kBorderDashed);
        if (v == u"double")
            return static_cast<int>(kBorderDouble);
        return current;
    };
    for (const auto& a : ReadAttributes(params))
    {
        const std::u16string& v = a.value;
        if (table && a.name == u"cellpadding")
            style.padding = GetLengthUnit(v, style.padding);
        else if (table && a.name == u"cellspacing")
            style.spacing = GetLengthUnit(v, style.spacing);
        else if (table && a.name == u"background")
            style.backgroundImage = v;
        else if (a.name == u"rowspan")
        {
            if (rowSpan)
                *rowSpan = GetLengthUnit(v, 1);
        }
        else if (a.name == u"colspan")
        {
            if (colSpan)
                *colSpan = GetLengthUnit(v, 1);
        }
        else if (a.name == u"border")
        {
            style.borderWidth = GetLengthUnit(v, style.borderWidth);
            // Width and kind are kept in step: a width of 0 removes the border, and a width given
            // where there was no border makes it solid.
            if (style.borderWidth == 0)
                style.borderStyle = kBorderNone;
            else if (style.borderStyle == kBorderNone)
                style.borderStyle = kBorderSolid;
        }
        else if (a.name == u"borderstyle")
        {
            style.borderStyle = borderKind(v, style.borderStyle);
            // A kind given without a width would otherwise count as no border in the clean-up
            // after the loop.
            if (style.borderStyle != kBorderNone && style.borderWidth == 0)
                style.borderWidth = 1;
        }
        else if (a.name == u"bordercolor")
            style.borderLight = style.borderDark = ColourOf(v, style.borderLight);
        else if (a.name == u"bordercolorlight")
            style.borderLight = ColourOf(v, style.borderLight);
        else if (a.name == u"bordercolordark")
            style.borderDark = ColourOf(v, style.borderDark);
        else if (a.name == u"bgcolor")
        {
            // Fill attributes are skipped while the drawer is disabled, so no coloured area is
            // drawn then.
            if (m_enabled)
            {
                style.background = GetStyleColor(v, style.background);
                // The colour alone would paint nothing, since drawing tests the fill kind. A kind
                // that is already set, for example by an earlier bgeffect, is kept.
                if (style.fillKind == kNoFill)
                    style.fillKind = CPPDrawManager::kFillSolid;
            }
        }
        else if (a.name == u"bgmidcolor")
        {
            if (m_enabled)
                style.fillMiddle = GetStyleColor(v, style.fillMiddle);
        }
        else if (a.name == u"bgendcolor")
        {
            if (m_enabled)
                style.fillEnd = GetStyleColor(v, style.fillEnd);
        }
        else if (a.name == u"bgeffect")
        {
            if (!m_enabled || v.empty())
                continue;
            // An entry's position is the fill kind later passed to FillArea, so the order of this
            // list must not change on its own.
            static const char16_t* const kEffects[] = {u"solid",  u"hgradient", u"vgradient", u"hcgradient",
                                                       u"vcgradient", u"3hgradient", u"3vgradient", u"noise",
                                                       u"diagshade", u"hshade",   u"vshade",    u"hbump",
                                                       u"vbump", u"softbump",  u"hardbump",  u"metal"};
            // The value -2 marks a word that was not recognised; the text is then read as a
            // number, with the present kind as the fallback.
            int kind = -2;
            if (v == u"transparent")
                kind = kNoFill;
            for (int k = 0; k < static_cast<int>(std::size(kEffects)); ++k)
                if (v == kEffects[k])
                    kind = k;
            style.fillKind = kind == -2 ? GetLengthUnit(v, style.fillKind) : kind;
        }
        else if (a.name == u"align")
        {
            if (v.empty() || v == u"left")
                style.hAlign = kAlignLeft;
            else if (v == u"center")
                style.hAlign = kAlignCenter;
            else if (v == u"right")
                style.hAlign = kAlignRight;
        }
        else if (a.name == u"valign")
        {
            if (v.empty() || v == u"baseline")
                style.vAlign = kVAlignBaseline;
            else if (v == u"middle" || v == u"vcenter")
                style.vAlign = kVAlignMiddle;
            else if (v == u"top")
                style.vAlign = kVAlignTop;
            else if (v == u"bottom")
                style.vAlign = kVAlignBottom;
        }
        else if (a.name == u"width")
            style.boxWidth = GetLengthUnit(v, style.boxWidth);
        else if (a.name == u"height")
            style.boxHeight = GetLengthUnit(v, style.boxHeight);
    }
    // Leaves kind and width consistent whatever order the attributes came in. Only a solid border
    // can be thicker than 1: border 3 with a dotted kind ends as 1, while border 3 on a solid
    // table stays 3.
    if (style.borderStyle == kBorderNone || style.borderWidth == 0)
    {
        style.borderStyle = kBorderNone;
        style.borderWidth = 0;
    }
    else if (style.borderStyle != kBorderSolid)
        style.borderWidth = 1;
    // Rows and cells never go beyond one pixel here, which matches the width Cell passes to
    // DrawFrame.
    if (rowOrCell && style.borderWidth > 0)
        style.borderWidth = 1;
}

// Counts a table's grid (its rows, and the widest sum of column spans) and
// adds an empty layout of that size for the measuring pass to fill.
void CPPHtmlDrawer::AddTableGrid(const std::u16string& text, std::size_t after)
{
    int rows = 0, columns = 0;
    std::size_t pos = after;
    for (;;)
    {
        const std::size_t row = FindLevel(text, u"<tr", pos);
        if (row == std::u16string::npos)
            break;
        std::size_t rowEnd = FindLevel(text, u"</tr", row + 1);
        // Without a closing tag the row takes the rest of the text. The next search then starts at
        // size() + 1, for which find returns npos, and the loop ends.
        if (rowEnd == std::u16string::npos)
            rowEnd = text.size();
        ++rows;
        int sum = 0;
        for (std::size_t cell = FindLevel(text, u"<td", row + 1); cell != std::u16string::npos && cell < rowEnd;
             cell = FindLevel(text, u"<td", cell + 1))
        {
            std::size_t cellAfter = 0;
            // Only the spans are wanted here, so the attributes go into a throwaway copy and
            // m_style stays as it was.
            HtmlStyle scratch = m_style;
            int rowSpan = 1, colSpan = 1;
            ApplyTableAttributes(TagParams(text, cell, 3, cellAfter), scratch, false, true, &rowSpan, &colSpan);
            // A span of 0 or less still takes one column. A row with one cell of colspan 2 and one
            // plain cell counts as 3 columns.
            sum += std::max(colSpan, 1);
        }
        columns = std::max(columns, sum);
        pos = rowEnd + 1;
    }
    TableLayout layout;
    layout.cells.assign(static_cast<std::size_t>(rows), std::vector<TableCell>(static_cast<std::size_t>(columns)));
    layout.columnWidths.assign(static_cast<std::size_t>(columns), 0);
    layout.rowHeights.assign(static_cast<std::size_t>(rows), 0);
    layout.fixedColumns.assign(static_cast<std::size_t>(columns), false);
    // The layout has to be appended before any cell is measured, since nested tables append their
    // own behind it and Table finds each one by its running number.
    m_tables.push_back(std::move(layout));
}

// Handles one table whose text starts at "<table" and returns its outer size. In the measure pass
// the size comes from the cells; in the draw pass it is that of the rectangle drawn. The number
// taken from m_table links the two passes: an outer table is numbered before its nested ones in
// both, so the counter has to be reset before each pass.
SIZE CPPHtmlDrawer::Table(const std::u16string& text, const RECT& rect)
{
    const int index = ++m_table;
    std::size_t after = 0;
    const std::u16string tableParams = TagParams(text, 0, 6, after);

    if (m_measure)
        AddTableGrid(text, after);
    // This is a copy and not a reference, because nested tables append to m_tables during
    // measuring and can move its elements. It is stored back near the end.
    TableLayout layout =
        index < static_cast<int>(m_tables.size()) ? m_tables[static_cast<std::size_t>(index)] : TableLayout{};
    const int columns = static_cast<int>(layout.columnWidths.size());
    const int rows = static_cast<int>(layout.rowHeights.size());

    // The name is set before the push so that PopStyle can recognise the entry. The style sheet
    // rule comes before the attributes, which lets the attributes win.
    m_style.name = u"table";
    m_stack.push_back(m_style);
    ApplyRule(u"table", m_style);
    ApplyTableAttributes(tableParams, m_style, true, false, nullptr, nullptr);
    SelectStyleFont();

    const int spacing = m_style.spacing;
    const bool isDouble = m_style.borderStyle == kBorderDouble;
    RECT content = rect;
    RECT tableRect = rect;
    if (!m_measure)
    {
        // Adds the spacing before each column and after the last, plus one extra pixel between
        // neighbours. Columns of 50 and 30 with spacing 2 and border 1 give 3 + 52 + 32 + 2 = 89,
        // the same as the measure pass works out below.
        int width = spacing + columns - 1, height = spacing + rows - 1;
        for (int w : layout.columnWidths)
            width += w + spacing;
        for (int h : layout.rowHeights)
            height += h + spacing;
        const int frame = isDouble ? 2 * kDoubleInset : 2 * m_style.borderWidth;
        width += frame;
        height += frame;
        const int available = rect.right - rect.left;
        if (width < available)
        {
            // Spare width goes to the columns without a fixed width. Each takes its share of what
            // is left, so no pixel is lost to rounding: 10 spare pixels over three columns become
            // 3, 3 and 4.
            int free = static_cast<int>(std::count(layout.fixedColumns.begin(), layout.fixedColumns.end(), false));
            int difference = available - width;
            for (int c = 0; c < columns && free > 0; ++c)
                if (!layout.fixedColumns[static_cast<std::size_t>(c)])
                {
                    const int add = difference / free--;
                    layout.columnWidths[static_cast<std::size_t>(c)] += add;
                    difference -= add;
                    width += add;
                }
        }
        // Alignment takes effect only if the table is still narrower than the space, which means
        // that there was no column free to stretch.
        int left = rect.left;
        if (width < available && m_style.hAlign == kAlignCenter)
            left += (available - width) / 2;
        else if (width < available && m_style.hAlign == kAlignRight)
            left += available - width;
        tableRect = RECT{left, rect.top, left + width, rect.top + height};

        // A fill kind takes precedence over a background image. Either is painted before the frame
        // and the cells, which lie on top of it.
        if (m_style.fillKind != kNoFill)
            m_draw.FillArea(m_dc, m_style.fillKind, tableRect, m_style.background, m_style.fillMiddle,
                            m_style.fillEnd, kTableGranularity, 0);
        else
            TableBackground(tableRect);
        if (m_style.borderWidth > 0)
            m_draw.DrawFrame(m_dc, tableRect, m_enabled ? m_style.borderLight : m_disabledColour,
                             m_enabled ? m_style.borderDark : m_disabledColour, m_style.borderStyle,
                             m_style.borderWidth);
        // A double border always has width 1 after the attribute clean-up, so its real thickness
        // comes from the constant.
        const int inset = isDouble ? kDoubleInset : m_style.borderWidth;
        content = RECT{tableRect.left + inset, tableRect.top + inset, tableRect.right - inset,
                       tableRect.bottom - inset};
    }

    // Rows are found with the same searches as in AddTableGrid, so r is the row's index in the
    // grid.
    std::size_t pos = after;
    for (int r = 0; r < rows; ++r)
    {
        const std::size_t row = FindLevel(text, u"<tr", pos);
        if (row == std::u16string::npos)
            break;
        std::size_t rowEnd = FindLevel(text, u"</tr", row + 1);
        if (rowEnd == std::u16string::npos)
            rowEnd = text.size();
        Row(text.substr(row, rowEnd - row), layout, content, r);
        pos = rowEnd + 1;
    }

    SIZE size{tableRect.right - tableRect.left, tableRect.bottom - tableRect.top};
    if (m_measure)
    {
        // Narrow spans are settled first, so a wider cell adds only what its columns still lack.
        // Grid places covered by a span hold -1 and match no span here.
        for (int span = 1; span <= columns; ++span)
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c)
                {
                    const TableCell& cell = layout.cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
                    if (cell.colSpan != span)
                        continue;
                    int sum = 0;
                    for (int k = c; k < c + span; ++k)
                    {
                        sum += layout.columnWidths[static_cast<std::size_t>(k)];
                        // A cell with a width attribute fixes all the columns it spans, which
                        // keeps the draw pass from stretching them.
                        if (cell.fixedWidth)
                            layout.fixedColumns[static_cast<std::size_t>(k)] = true;
                    }
                    if (sum < cell.outerWidth)
                    {
                        // The shortfall is divided evenly and the last column takes the remainder.
                        // A cell of 81 across columns of 40 and 30 lacks 11, so they become 45 and
                        // 36.
                        const int difference = cell.outerWidth - sum;
                        for (int k = c; k < c + span; ++k)
                            layout.columnWidths[static_cast<std::size_t>(k)] += difference / span;
                        layout.columnWidths[static_cast<std::size_t>(c + span - 1)] += difference % span;
                    }
                }
        // The same is done for heights, except that the remainder goes to the first row of the
        // span.
        for (int span = 1; span <= rows; ++span)
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c)
                {
                    const TableCell& cell = layout.cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
                    if (cell.rowSpan != span)
                        continue;
                    int sum = 0;
                    for (int k = r; k < r + span; ++k)
                        sum += layout.rowHeights[static_cast<std::size_t>(k)];
                    if (sum < cell.outerHeight)
                    {
                        const int difference = cell.outerHeight - sum;
                        for (int k = r; k < r + span; ++k)
                            layout.rowHeights[static_cast<std::size_t>(k)] += difference / span;
                        layout.rowHeights[static_cast<std::size_t>(r)] += difference % span;
                    }
                }
        // For a double border the width is 1, so this equals the inset used when drawing. Both
        // passes must agree on it, or the drawn table would not fit the space reserved for it.
        const int b = isDouble ? kDoubleInset * m_style.borderWidth : m_style.borderWidth;
        size.cx = (columns + 1) * spacing + columns - 1 + 2 * b;
        for (int w : layout.columnWidths)
            size.cx += w;
        size.cy = (rows + 1) * spacing + rows - 1 + 2 * b;
        for (int h : layout.rowHeights)
            size.cy += h;
    }
    if (index < static_cast<int>(m_tables.size()))
        m_tables[static_cast<std::size_t>(index)] = layout;
    PopStyle(u"table");
    return size;
}

// Tiles the picture named by the background attribute, written as a source, a colon and a value,
// such as "idres:101". The value may be quoted; unquoted it runs to the next semicolon or to the
// end. Nothing is drawn when the drawer is disabled, the source word is unknown or the picture
// cannot be loaded.
void CPPHtmlDrawer::TableBackground(const RECT& rect)
{
    const std::u16string& text = m_style.backgroundImage;
    if (!m_enabled || text.size() <= kMinBackgroundText)
        return;
    std::size_t pos = 0;
    while (pos < text.size() && !IsAlnum(text[pos]))
        ++pos;
    std::size_t end = pos;
    while (end < text.size() && text[end] != u' ' && text[end] != u':')
        ++end;
    const std::u16string name = text.substr(pos, end - pos);
    std::u16string value;
    const std::size_t colon = text.find(u':', end);
    if (colon != std::u16string::npos)
    {
        std::size_t v = colon + 1;
        while (v < text.size() && text[v] == u' ')
            ++v;
        if (v < text.size() && (text[v] == u'"' || text[v] == u'\''))
        {
            // A missing closing quote makes the value run to the end of the text.
            const std::size_t close = text.find(text[v], v + 1);
            value = text.substr(v + 1, (close == std::u16string::npos ? text.size() : close) - v - 1);
        }
        else
            value = text.substr(v, text.find(u';', v) == std::u16string::npos ? std::u16string::npos
                                                                              : text.find(u';', v) - v);
    }
    HBITMAP bitmap = nullptr;
    if (name == u"idres")
        bitmap = LoadBitmapW(ProgramModule(), MAKEINTRESOURCEW(GetLengthUnit(value, 0)));
    else if (name == u"iddll")
        bitmap = m_module ? LoadBitmapW(m_module, MAKEINTRESOURCEW(GetLengthUnit(value, 0))) : nullptr;
    else if (name == u"file")
        bitmap = static_cast<HBITMAP>(
            LoadImageW(nullptr, value.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    if (!bitmap)
        return;
    SIZE size{};
    CPPDrawManager::GetBitmapSize(bitmap, &size);
    HDC source = CreateCompatibleDC(m_dc);
    HGDIOBJ old = SelectObject(source, bitmap);
    m_draw.TileBitmap(m_dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, source, 0, 0,
                      size.cx, size.cy);
    // The bitmap must be out of the DC before DeleteObject, which fails for a bitmap that is still
    // selected.
    SelectObject(source, old);
    DeleteDC(source);
    DeleteObject(bitmap);
}

// Handles one row, whose text starts at "<tr", and gives each cell its grid column. When drawing,
// it works out the cell's rectangle from the stored sizes; when measuring, the rectangle stays
// empty and the spans that Cell records are marked in the grid.
void CPPHtmlDrawer::Row(const std::u16string& text, TableLayout& layout, const RECT& content, int row)
{
    std::size_t after = 0;
    const std::u16string params = TagParams(text, 0, 3, after);
    m_style.name = u"tr";
    m_stack.push_back(m_style);
    ApplyRule(u"tr", m_style);
    ApplyTableAttributes(params, m_style, false, true, nullptr, nullptr);
    SelectStyleFont();

    const int columns = static_cast<int>(layout.columnWidths.size());
    auto& cells = layout.cells[static_cast<std::size_t>(row)];
    int column = 0;
    std::size_t pos = after;
    for (;;)
    {
        const std::size_t cell = FindLevel(text, u"<td", pos);
        if (cell == std::u16string::npos)
            break;
        // A value of -1 marks a place taken by a cell to the left or above, so the next cell moves
        // on to the first free column.
        while (column < columns && cells[static_cast<std::size_t>(column)].colSpan == -1)
            ++column;
        // Cells beyond the grid's last column are left out in both passes.
        if (column >= columns)
            break;
        std::size_t cellEnd = FindLevel(text, u"</td", cell + 1);
        if (cellEnd == std::u16string::npos)
            cellEnd = text.size();
        RECT r{};
        if (!m_measure)
        {
            const TableCell& record = cells[static_cast<std::size_t>(column)];
            const int spacing = m_style.spacing;
            // Each earlier column adds its width, the spacing and the one-pixel gap. With
            // content.left 10, spacing 2 and a first column of 50, the second column starts at 10
            // + 2 + 50 + 3 = 65.
            r.left = content.left + spacing;
            for (int c = 0; c < column; ++c)
                r.left += layout.columnWidths[static_cast<std::size_t>(c)] + spacing + 1;
            // A spanning cell also covers the gaps between its columns. Continuing the example
            // with a second column of 30, a cell across both runs from 12 to 12 + 3 + 80 = 95,
            // exactly where the second column ends.
            r.right = r.left + (std::max(record.colSpan, 1) - 1) * (spacing + 1);
            for (int c = column; c < std::min(columns, column + std::max(record.colSpan, 1)); ++c)
                r.right += layout.columnWidths[static_cast<std::size_t>(c)];
            r.top = content.top + spacing;
            for (int k = 0; k < row; ++k)
                r.top += layout.rowHeights[static_cast<std::size_t>(k)] + spacing + 1;
            const int rows = static_cast<int>(layout.rowHeights.size());
            r.bottom = r.top + (std::max(record.rowSpan, 1) - 1) * (spacing + 1);
            for (int k = row; k < std::min(rows, row + std::max(record.rowSpan, 1)); ++k)
                r.bottom += layout.rowHeights[static_cast<std::size_t>(k)];
        }
        Cell(text.substr(cell, cellEnd - cell), r, layout, row, column);
        // Read after the call, because in the measure pass it is Cell that stores the spans.
        const TableCell& record = cells[static_cast<std::size_t>(column)];
        if (m_measure)
            for (int rr = row; rr < row + record.rowSpan; ++rr)
                for (int cc = column; cc < column + record.colSpan; ++cc)
                    if (rr != row || cc != column)
                        layout.cells[static_cast<std::size_t>(rr)][static_cast<std::size_t>(cc)].colSpan =
                            layout.cells[static_cast<std::size_t>(rr)][static_cast<std::size_t>(cc)].rowSpan = -1;
        column += std::max(record.colSpan, 1);
        pos = cellEnd + 1;
    }
    PopStyle(u"tr");
}

// Handles one cell, whose text starts at "<td". Stretches of text and nested tables are stacked
// from top to bottom: the width is that of the widest and the height is their sum. The measure
// pass records the sizes; the draw pass paints the fill and frame first and then the content. The
// returned size leaves out padding and border.
SIZE CPPHtmlDrawer::Cell(const std::u16string& text, const RECT& rect, TableLayout& layout, int row, int column)
{
    TableCell& cell = layout.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    std::size_t after = 0;
    const std::u16string params = TagParams(text, 0, 3, after);
    if (m_measure)
        cell.width = cell.contentHeight = 0;
    m_style.name = u"td";
    m_stack.push_back(m_style);
    ApplyRule(u"td", m_style);
    // Clears any box size inherited from the row or table, or set by the rule, so only this cell's
    // own attributes can fix its size.
    m_style.boxWidth = m_style.boxHeight = 0;
    int rowSpan = 1, colSpan = 1;
    ApplyTableAttributes(params, m_style, false, true, &rowSpan, &colSpan);
    SelectStyleFont();

    const int inset = m_style.padding + m_style.borderWidth;
    RECT content{0, 0, m_style.boxWidth, 0};
    if (m_measure)
    {
        // Spans are cut at the grid's edge.
        const int columns = static_cast<int>(layout.columnWidths.size());
        const int rows = static_cast<int>(layout.rowHeights.size());
        // A colspan of 5 in the second of three columns becomes 2. The inner max keeps the upper
        // bound at 1 or more, since std::clamp needs bounds in order.
        cell.colSpan = std::clamp(colSpan, 1, std::max(columns - column, 1));
        cell.rowSpan = std::clamp(rowSpan, 1, std::max(rows - row, 1));
        cell.width = m_style.boxWidth;
        cell.contentHeight = 0;
        cell.fixedWidth = m_style.boxWidth > 0;
    }
    else
    {
        if (m_style.fillKind != kNoFill)
            m_draw.FillArea(m_dc, m_style.fillKind, rect, m_style.background, m_style.fillMiddle, m_style.fillEnd,
                            kTableGranularity, 0);
        // The two border colours are swapped compared with the table's own frame.
        m_draw.DrawFrame(m_dc, rect, m_enabled ? m_style.borderDark : m_disabledColour,
                         m_enabled ? m_style.borderLight : m_disabledColour, m_style.borderStyle, 1);
        content = RECT{rect.left + inset, rect.top + inset, rect.right - inset, rect.bottom - inset};
        // Uses the content height from the measure pass: content of 16 in a space of 40 starts 12
        // pixels down for middle and 24 for bottom. Other alignments start at the top.
        if (m_style.vAlign == kVAlignMiddle)
            content.top += (content.bottom - content.top - cell.contentHeight) / 2;
        else if (m_style.vAlign == kVAlignBottom)
            content.top = content.bottom - cell.contentHeight;
    }

    const int wrapWidth = m_style.boxWidth; // the measure pass wraps at the width attribute too
    int width = 0, height = 0;
    std::size_t pos = after;
    while (pos < text.size())
    {
        const std::size_t nested = FindTagText(text, u"<table", pos);
        const std::size_t end = nested == std::u16string::npos ? text.size() : nested;
        if (end > pos)
        {
            const SIZE block = TextBlock(text.substr(pos, end - pos), content, wrapWidth);
            width = std::max<int>(width, block.cx);
            height += block.cy;
            // Moves the top down so that the next block or nested table starts below this one.
            content.top += block.cy;
        }
        if (nested == std::u16string::npos)
            break;
        const std::size_t close = FindClosingTable(text, nested);
        const std::size_t tableEnd = close == std::u16string::npos ? text.size() : close;
        const SIZE t = Table(text.substr(nested, tableEnd - nested), content);
        width = std::max<int>(width, t.cx);
        height += t.cy;
        content.top += t.cy;
        // This is the position of the "</table" itself, so the closing tag goes to TextBlock at
        // the start of the next stretch.
        pos = tableEnd;
    }
    if (m_measure)
    {
        cell.width = std::max(cell.width, width);
        cell.contentHeight = height;
        // The outer sizes add padding and border on both sides and are what Table uses to size
        // columns and rows. Content 60 wide with padding 3 and border 1 gives 68.
        cell.outerWidth = std::max(cell.width, m_style.boxWidth) + 2 * inset;
        cell.outerHeight = std::max(cell.contentHeight, m_style.boxHeight) + 2 * inset;
    }
    PopStyle(u"td");
    return SIZE{width, height};
}
