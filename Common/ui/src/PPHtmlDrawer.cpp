// The HTML-subset renderer: markup reading, style tags, the two layout
// passes over lines, text, rules and images, the style sheet and the value
// and colour syntax. Tables are in PPHtmlTables.cpp, command tags and
// links in PPHtmlTags.cpp.
#include "Common/ui/PPHtmlDrawer.h"
#include "PPHtmlSupport.h"

#include "Common/foundation/LocaleFormat.h"
#include "OpenLink.h"
#include "Platform/win32/ShellExecute.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/SystemParameters.h"

#include <algorithm>
#include <cstdlib>
#include <cwctype>

using namespace pphtml;

// ---- construction ------------------------------------------------------------------------------------------

CPPHtmlDrawer::CPPHtmlDrawer() : m_disabledColour(GetSysColor(COLOR_BTNSHADOW))
{
    // The tables are filled once per drawer. SetTagEntry, SetEntity and SetColorName then add to
    // them or replace single entries.
    FillTables();
    // A null cursor makes SetLinkCursor load the stock hand cursor.
    SetLinkCursor(nullptr);
    ResetStyle(m_style);
    LoadDefaultStyleSheet();
}

// Frees what the drawer owns. The resource module goes only when LoadResourceModule loaded it; one
// handed in through SetResourceModule stays with the caller. RunDocument deletes m_font itself at
// the end of a pass, so it is normally null here.
CPPHtmlDrawer::~CPPHtmlDrawer()
{
    if (m_ownModule && m_module)
        win::FreeResourceModule(m_module);
    if (m_linkCursor)
        DestroyCursor(m_linkCursor);
    if (m_imageList)
        ImageList_Destroy(m_imageList);
    if (m_font)
        DeleteObject(m_font);
}

void CPPHtmlDrawer::FillTables()
{
    // The third column decides how RunTag treats a tag. A non-empty style name sends it to
    // StyleTag, where the name also pairs an opening tag with its closing one; tags that share a
    // name, such as i and em, can therefore close each other. An empty name marks a standalone tag
    // that never touches the style stack.
    const struct
    {
        const char16_t* tag;
        int code;
        const char16_t* style;
    } tags[] = {
        {u"b", kTagBold, u"bold"},           {u"i", kTagItalic, u"italic"},       {u"em", kTagItalic, u"italic"},
        {u"u", kTagUnderline, u"underline"}, {u"s", kTagStrikeOut, u"strikeout"}, {u"strike", kTagStrikeOut, u"strikeout"},
        {u"font", kTagFont, u"font"},        {u"hr", kTagHr, u""},                {u"br", kTagBr, u""},
        {u"t", kTagTab, u""},                {u"left", kTagLeft, u"left"},        {u"center", kTagCenter, u"center"},
        {u"right", kTagRight, u"right"},     {u"justify", kTagJustify, u"justify"},
        {u"baseline", kTagBaseline, u"baseline"}, {u"top", kTagTop, u"top"},  {u"vcenter", kTagVCenter, u"vcenter"},
        {u"middle", kTagVCenter, u"vcenter"}, {u"bottom", kTagBottom, u"vcenter"}, {u"bmp", kTagBmp, u""},
        {u"icon", kTagIcon, u""},            {u"ilst", kTagImageList, u""},     {u"string", kTagString, u""},
        {u"body", kTagNamedStyle, u"body"},  {u"h1", kTagNamedStyle, u"h1"},    {u"h2", kTagNamedStyle, u"h2"},
        {u"h3", kTagNamedStyle, u"h3"},      {u"h4", kTagNamedStyle, u"h4"},    {u"h5", kTagNamedStyle, u"h5"},
        {u"h6", kTagNamedStyle, u"h6"},      {u"code", kTagNamedStyle, u"code"}, {u"pre", kTagNamedStyle, u"pre"},
        {u"big", kTagNamedStyle, u"big"},    {u"small", kTagNamedStyle, u"small"}, {u"sub", kTagNamedStyle, u"sub"},
        {u"sup", kTagNamedStyle, u"sup"},    {u"span", kTagSpan, u"span"},      {u"a", kTagLink, u"link"},
    };
    for (const auto& t : tags)
        m_tags[t.tag] = TagEntry{t.code, t.style};

    // The entity for a less-than sign becomes two of them, because replacement happens before the
    // markup is read and a single one would open a tag. ReadPiece turns the pair back into one
    // literal character.
    const struct
    {
        const char16_t* entity;
        const char16_t* text;
    } entities[] = {
        {u"&amp;", u"&"},      {u"&bull;", u"\u2022"}, {u"&copy;", u"\u00A9"},  {u"&euro;", u"\u20AC"},
        {u"&gt;", u">"},       {u"&iquest;", u"\u00BF"}, {u"&lt;", u"<<"},      {u"&nbsp;", u" "},
        {u"&para;", u"\u00B6"}, {u"&pound;", u"\u00A3"}, {u"&quot;", u"\""},    {u"&reg;", u"\u00AE"},
        {u"&trade;", u"\u2122"},
    };
    for (const auto& e : entities)
        m_entities[e.entity] = e.text;

    // The table holds colours with red in the high byte, while COLORREF keeps red in the low byte,
    // so the channels are taken apart and rebuilt with RGB.
    for (const auto& c : kCssColours)
        m_colours[c.name] = RGB((c.rgb >> 16) & 0xFF, (c.rgb >> 8) & 0xFF, c.rgb & 0xFF);
    // System colours are read at this moment, so a later change of the Windows colour scheme does
    // not reach the names already stored.
    for (const auto& c : kSystemColours)
        m_colours[c.name] = GetSysColor(c.index);
}

// Puts every style field back to its default except the box size, which is carried over the reset.
// RunDocument calls this at the start of both passes, so a box size set before a pass is still
// there during it.
void CPPHtmlDrawer::ResetStyle(HtmlStyle& style)
{
    const int boxWidth = style.boxWidth, boxHeight = style.boxHeight;
    style = HtmlStyle{};
    style.boxWidth = boxWidth;
    style.boxHeight = boxHeight;
}

// ---- settings ----------------------------------------------------------------------------------------------

void CPPHtmlDrawer::SetEntity(const std::u16string& entity, const std::u16string& replacement)
{
    m_entities[entity] = replacement;
}

// Adds or replaces a tag. With a non-empty style name the tag takes part in the style stack and
// needs a closing tag to end its effect. For the code kTagNamedStyle the rule applied is the one
// whose selector is the tag's own name, not styleName, which only pairs opening and closing.
void CPPHtmlDrawer::SetTagEntry(const std::u16string& tag, int code, const std::u16string& styleName)
{
    m_tags[tag] = TagEntry{code, styleName};
}

void CPPHtmlDrawer::SetShadowSettings(int dx, int dy, int darkness, bool blurred, int blurWidth, int blurHeight)
{
    m_shadowDx = dx;
    m_shadowDy = dy;
    m_darkness = std::min(darkness, 100);
    m_blurred = blurred;
    m_blurWidth = blurWidth;
    m_blurHeight = blurHeight;
    // Darkness is a percentage turned into a grey level: 0 gives 255 (white), 40 gives 255 * 60 /
    // 100 = 153, and 100 gives 0 (black). The cap at 100 above keeps the level from going
    // negative.
    const int level = MulDiv(255, 100 - m_darkness, 100);
    m_shadowColour = RGB(level, level, level);
}

// Replaces the image list with one built from a bitmap strip; a null bitmap just drops the current
// list. ImageList_AddMasked copies the pixels, so the bitmap stays the caller's to delete, as
// AttachImageListResource does right after the call.
void CPPHtmlDrawer::AttachImageList(HBITMAP bitmap, int width, int height, int count, COLORREF mask)
{
    if (m_imageList)
        ImageList_Destroy(m_imageList);
    m_imageList = nullptr;
    if (!bitmap)
        return;
    m_imageList = ImageList_Create(width, height, ILC_COLOR32 | ILC_MASK, count, /*grow=*/1);
    if (m_imageList)
        ImageList_AddMasked(m_imageList, bitmap, mask);
    m_imageSize = SIZE{width, height};
}

void CPPHtmlDrawer::AttachImageListResource(UINT bitmapId, int width, int height, int count, COLORREF mask)
{
    HBITMAP bitmap = LoadBitmapW(ProgramModule(), MAKEINTRESOURCEW(bitmapId));
    AttachImageList(bitmap, width, height, count, mask);
    if (bitmap)
        DeleteObject(bitmap);
}

void CPPHtmlDrawer::LoadResourceModule(const std::string& path)
{
    // The new module is loaded before the old one is released. If the load fails, the old module
    // is still released and the drawer is left with none.
    HINSTANCE module = win::LoadResourceModule(path);
    if (m_ownModule && m_module)
        win::FreeResourceModule(m_module);
    m_module = module;
    m_ownModule = module != nullptr;
}

// Switches to a module owned by the caller: m_ownModule is cleared so that neither the destructor
// nor a later switch frees it. A module the drawer had loaded itself is released first.
void CPPHtmlDrawer::SetResourceModule(HINSTANCE module)
{
    if (m_ownModule && m_module)
        win::FreeResourceModule(m_module);
    m_module = module;
    m_ownModule = false;
}

void CPPHtmlDrawer::SetLinkCursor(HCURSOR cursor)
{
    // Setting the cursor already held must return early, or the code below would destroy the very
    // handle it is about to store.
    if (cursor && cursor == m_linkCursor)
        return;
    if (m_linkCursor)
        DestroyCursor(m_linkCursor);
    m_linkCursor = cursor ? cursor : LoadCursorW(nullptr, IDC_HAND);
}

HINSTANCE CPPHtmlDrawer::ProgramModule() const { return win::GetDefaultResourceModule(); }

// Reads a string resource of unknown length by doubling the buffer until the text surely fits. A
// null module, a zero id or a string that is not found gives an empty result.
std::u16string CPPHtmlDrawer::LoadResourceString(HINSTANCE module, UINT id) const
{
    if (!module || !id)
        return {};
    std::vector<WCHAR> buffer(256);
    for (;;)
    {
        const int n = LoadStringW(module, id, buffer.data(), static_cast<int>(buffer.size()));
        if (n <= 0)
            return {};
        // LoadStringW cuts a long string to the buffer size less one for the terminator, so a
        // count of exactly that size may mean a cut. With 256 characters of room, 254 is accepted,
        // while 255 leads to another try with 512.
        if (n < static_cast<int>(buffer.size()) - 1)
            return std::u16string(buffer.data(), static_cast<std::size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

// Returns one line of a multi-line string resource, counted from 0 and without its line feed. A
// negative index or one past the last line gives an empty string.
std::u16string CPPHtmlDrawer::GetStringFromResource(UINT id, int line) const
{
    const std::u16string text = LoadResourceString(ProgramModule(), id);
    if (line < 0)
        return {};
    std::size_t start = 0;
    for (int n = 0; n < line; ++n)
    {
        const std::size_t feed = text.find(u'\n', start);
        if (feed == std::u16string::npos)
            return {};
        start = feed + 1;
    }
    const std::size_t end = text.find(u'\n', start);
    return text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
}

// Works out a table's width from the first width attribute in its parameters, falling back to
// defaultWidth when there is none. The result is never below minimum, whatever the markup asks
// for.
int CPPHtmlDrawer::GetTableWidth(const std::u16string& params, int defaultWidth, int minimum, bool relative)
{
    constexpr int kWhole = 100; // per cent
    int width = defaultWidth;
    for (const auto& a : ReadAttributes(params))
    {
        if (Lower(a.name) != u"width")
            continue;
        if (!a.value.empty() && a.value.back() == u'%')
        {
            const int p = LeadingInt(a.value.substr(0, a.value.size() - 1));
            // In relative mode the percentage scales the minimum width, and values up to 100 widen
            // it by the inverse ratio. With a minimum of 200, 150% gives 300 and 50% gives 400. A
            // zero percentage makes MulDiv return -1, which the final max replaces with the
            // minimum.
            if (relative)
                width = p > kWhole ? MulDiv(minimum, p, kWhole) : MulDiv(minimum, kWhole, p);
            else
                width = p > kWhole - 1 ? defaultWidth : MulDiv(defaultWidth, p, kWhole);
        }
        else
            width = GetLengthUnit(a.value, defaultWidth);
        break;
    }
    return std::max(width, minimum);
}

// The result points to a static buffer that the next successful call overwrites, so copy the
// LOGFONT if it must be kept. It is null when the system metrics cannot be read.
const LOGFONTW* CPPHtmlDrawer::GetStatusFont()
{
    static LOGFONTW font{};
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return nullptr;
    font = metrics.lfStatusFont;
    return &font;
}

// ---- style sheet -------------------------------------------------------------------------------------------

void CPPHtmlDrawer::SetStyleSheet(LPCWSTR text)
{
    // Only a null pointer brings back the default sheet. An empty string is parsed like any other
    // and leaves no rules at all. The default loader calls back in here with real text, so the two
    // do not recurse further.
    if (!text)
    {
        LoadDefaultStyleSheet();
        return;
    }
    m_rules.clear();
    m_styleSheet = text;
    const std::u16string& s = m_styleSheet;
    std::size_t pos = 0;
    for (;;)
    {
        // Everything before the next letter, digit or dot is skipped, which takes care of line
        // breaks between rules. The dot must count as a start because class selectors such as
        // .cpp-comment begin with it.
        while (pos < s.size() && !IsAlnumOrDot(s[pos]))
            ++pos;
        if (pos >= s.size())
            return;
        std::size_t end = pos;
        // The selector ends at a space or an opening brace but not at a colon, so a:link and
        // a:hover stay whole. Any text between that space and the brace is ignored.
        while (end < s.size() && s[end] != u' ' && s[end] != u'{')
            ++end;
        const std::u16string selector = s.substr(pos, end - pos);
        const std::size_t open = s.find(u'{', end);
        if (open == std::u16string::npos)
            return;
        // A rule without its closing brace ends the parsing; the rules read before it stay in
        // force.
        const std::size_t close = s.find(u'}', open + 1);
        if (close == std::u16string::npos)
            return;
        const std::u16string properties = s.substr(open + 1, close - open - 1);
        // Selectors are stored in lower case, as GetStyleRule looks them up. A selector that
        // appears twice keeps only its last set of properties; the two are not merged.
        if (!selector.empty() && !properties.empty())
            m_rules[Lower(selector)] = properties;
        pos = close + 1;
    }
}

// With a library path the text comes from that module alone, which is loaded just for the read and
// freed at once. Without one the program's own module is tried first, then m_module. When no text
// is found, the empty string passed on clears the rules instead of restoring the defaults.
void CPPHtmlDrawer::SetStyleSheetFromResource(UINT id, LPCWSTR library)
{
    std::u16string text;
    if (library && *library)
    {
        const std::u16string path(library);
        if (HINSTANCE module = win::LoadResourceModule(std::string(path.begin(), path.end())))
        {
            text = LoadResourceString(module, id);
            win::FreeResourceModule(module);
        }
    }
    else
    {
        text = LoadResourceString(ProgramModule(), id);
        if (text.empty())
            text = LoadResourceString(m_module, id);
    }
    SetStyleSheet(text.c_str());
}

// Builds the built-in sheet as text and hands it to the normal parser, so built-in and custom
// rules follow one path. Only the body font depends on the user's character set, so that Japanese
// and Chinese text starts from a face that has the glyphs.
void CPPHtmlDrawer::LoadDefaultStyleSheet()
{
    std::u16string face = u"Verdana";
    switch (GetUserDefaultCharset())
    {
    case kShiftJisCharset: face = u"MS UI Gothic"; break;
    case kChineseBig5Charset: face = u"PMingLiu"; break;
    case kGb2312Charset: face = u"SimSun"; break;
    default: break;
    }
    std::u16string text = u"body {font-size: 10pt; color:black; font-family:" + face + u"}\r\n";
    text += u"p {font-size: 10pt; color:black; font-family:Verdana; font-weight:bold}\r\n"
            u"h1 {font-size: 14pt; color:black; font-family:Verdana; font-weight:bold}\r\n"
            u"h2 {font-size: 13pt; color:#ff9900; font-family:Verdana; font-weight:bold}\r\n"
            u"h3 {font-size: 12pt; color:#ff9900; font-family:Arial; font-weight:bold}\r\n"
            u"h4 {font-size: 10pt; color:black; font-family:Verdana; font-weight:bold}\r\n"
            u"h5 {font-size: 9pt; color:#ff9900; font-family:Verdana; font-weight:bold}\r\n"
            u"h6 {font-size: 65%; color:#626262; font-family:Verdana; font-weight:normal}\r\n"
            u"pre {font-size: 9pt; font-family:\"Courier\"; background-color:#fbedbb}\r\n"
            u"code {color:#990000; font-family:Arial}\r\n"
            u"a:link {text-decoration:none; color:blue}\r\n"
            u"a:hover {text-decoration:underline; color:blue}\r\n"
            u"sub {font-size:65%; vertical-align:bottom}\r\n"
            u"sup {font-size:65%; vertical-align:top}\r\n"
            u"big {font-size:125%}\r\n"
            u"small {font-size:75%}\r\n"
            u".cpp-comment {color:green; font-style:italic}\r\n";
    SetStyleSheet(text.c_str());
}

void CPPHtmlDrawer::SetStyleRule(const std::u16string& selector, const std::u16string& properties)
{
    m_rules[Lower(selector)] = properties;
}

// Returns a pointer into m_rules, or null if there is no such rule. The pointer does not survive
// removal of the rule or loading of another sheet.
const std::u16string* CPPHtmlDrawer::GetStyleRule(const std::u16string& selector) const
{
    auto it = m_rules.find(Lower(selector));
    return it == m_rules.end() ? nullptr : &it->second;
}

void CPPHtmlDrawer::RemoveStyleRule(const std::u16string& selector) { m_rules.erase(Lower(selector)); }

void CPPHtmlDrawer::SetColorName(const std::u16string& name, COLORREF colour) { m_colours[name] = colour; }

// While the drawer is disabled every name gives the disabled colour, known or not. Otherwise an
// unknown name gives the caller's default.
COLORREF CPPHtmlDrawer::GetColorByName(const std::u16string& name, COLORREF defaultColour) const
{
    if (!m_enabled)
        return m_disabledColour;
    auto it = m_colours.find(name);
    return it == m_colours.end() ? defaultColour : it->second;
}

void CPPHtmlDrawer::ApplyRule(const std::u16string& selector, HtmlStyle& style)
{
    if (const std::u16string* properties = GetStyleRule(selector))
        ApplyProperties(*properties, style);
}

// One property of a style text, by its lower-case name, onto the style.
void CPPHtmlDrawer::ApplyProperty(const std::u16string& name, const std::u16string& value, HtmlStyle& style)
{
    // Sizes are relative to the style so far, so a percentage works on the inherited height: small
    // (75%) inside text of height 16 gives 12. The last argument allows the sizes 1 to 7 of the
    // font tag.
    if (name == u"font-size")
        style.height = GetLengthUnit(value, style.height, true);
    else if (name == u"font-family")
    {
        if (!value.empty())
            style.face = value;
    }
    else if (name == u"font-style")
    {
        if (value.empty() || value == u"normal")
            style.italic = false;
        else if (value == u"italic" || value == u"oblique")
            style.italic = true;
    }
    else if (name == u"font-weight")
        style.weight = WeightOf(value);
    else if (name == u"text-align")
    {
        if (value.empty() || value == u"left")
            style.hAlign = kAlignLeft;
        else if (value == u"center")
            style.hAlign = kAlignCenter;
        else if (value == u"right")
            style.hAlign = kAlignRight;
    }
    else if (name == u"text-transform")
    {
        if (value.empty() || value == u"none")
            style.transform = kTransformNone;
        else if (value == u"uppercase")
            style.transform = kTransformUpper;
        else if (value == u"lowercase")
            style.transform = kTransformLower;
        else if (value == u"capitalize")
            style.transform = kTransformCapitalize;
    }
    else if (name == u"color")
        style.text = ColourOf(value, style.text);
    else if (name == u"background-color")
    {
        // A disabled drawer paints no backgrounds, so its grey text is not set on a coloured
        // field.
        if (value.empty() || value == u"transparent" || !m_enabled)
            style.bkMode = TRANSPARENT;
        else
        {
            style.bkMode = OPAQUE;
            style.background = GetStyleColor(value, style.background);
        }
    }
    else if (name == u"text-decoration")
    {
        // The value may list several words separated by spaces or commas. Each adds its own line
        // to those already set, while none, or an empty value, clears all three; none followed by
        // underline therefore leaves just the underline.
        if (value.empty())
            style.underline = style.strikeOut = style.overline = false;
        std::size_t w = 0;
        while (w < value.size())
        {
            while (w < value.size() && (value[w] == u' ' || value[w] == u','))
                ++w;
            std::size_t e = w;
            while (e < value.size() && value[e] != u' ' && value[e] != u',')
                ++e;
            const std::u16string word = value.substr(w, e - w);
            if (word == u"none")
                style.underline = style.strikeOut = style.overline = false;
            else if (word == u"underline")
                style.underline = true;
            else if (word == u"line-through")
                style.strikeOut = true;
            else if (word == u"overline")
                style.overline = true;
            w = e;
        }
    }
    else if (name == u"vertical-align")
    {
        if (value.empty() || value == u"baseline")
            style.vAlign = kVAlignBaseline;
        else if (value == u"middle" || value == u"vcenter")
            style.vAlign = kVAlignMiddle;
        else if (value == u"top")
            style.vAlign = kVAlignTop;
        else if (value == u"bottom")
            style.vAlign = kVAlignBottom;
    }
    else if (name == u"border-color")
        style.borderLight = style.borderDark = ColourOf(value, style.borderLight);
    else if (name == u"border-width" || name == u"size")
    {
        // The words thin and thick scale the current width, so 4 becomes 3 or 5, and medium leaves
        // it as it is.
        if (value == u"thin")
            style.borderWidth = MulDiv(style.borderWidth, 75, 100);
        else if (value == u"thick")
            style.borderWidth = MulDiv(style.borderWidth, 125, 100);
        else if (value != u"medium")
            style.borderWidth = GetLengthUnit(value, style.borderWidth);
        // Width and style are kept in step: a zero width means no border, and a width given to a
        // style without a border makes it solid. The border-style branch does the reverse and
        // gives a visible style of width 0 a width of 1.
        if (style.borderWidth == 0)
            style.borderStyle = kBorderNone;
        else if (style.borderStyle == kBorderNone)
            style.borderStyle = kBorderSolid;
    }
    else if (name == u"border-style")
    {
        int kind = -1;
        if (value.empty() || value == u"none")
            kind = kBorderNone;
        else if (value == u"solid")
            kind = kBorderSolid;
        else if (value == u"dotted")
            kind = kBorderDotted;
        else if (value == u"dashed")
            kind = kBorderDashed;
        else if (value == u"double")
            kind = kBorderDouble;
        // An unknown word leaves kind at -1 and the border unchanged.
        if (kind >= 0)
        {
            style.borderStyle = kind;
            if (kind != kBorderNone && style.borderWidth == 0)
                style.borderWidth = 1;
        }
    }
    else if (name == u"margin")
        style.padding = GetLengthUnit(value, style.padding);
    else if (name == u"padding")
        style.spacing = GetLengthUnit(value, style.spacing);
}

// Splits a text such as "color:red; font-size:9pt" into names and values and applies them in
// order, so a later property wins over an earlier one. The whole text is lower-cased first, values
// included, which is why ApplyProperty compares only with lower-case words.
void CPPHtmlDrawer::ApplyProperties(const std::u16string& text, HtmlStyle& style)
{
    const std::u16string s = Lower(text);
    std::size_t pos = 0;
    for (;;)
    {
        while (pos < s.size() && !IsAlnumOrDot(s[pos]))
            ++pos;
        if (pos >= s.size())
            return;
        std::size_t end = pos;
        while (end < s.size() && s[end] != u' ' && s[end] != u':')
            ++end;
        if (end >= s.size())
            return; // a name that reaches the end is dropped
        const std::u16string name = s.substr(pos, end - pos);
        pos = end;
        while (pos < s.size() && s[pos] == u' ')
            ++pos;
        std::u16string value;
        // A name with no colon after it is still applied, with an empty value. For many properties
        // that means a reset: font-style becomes upright and text-align becomes left.
        if (pos < s.size() && s[pos] == u':')
        {
            ++pos;
            while (pos < s.size() && (s[pos] == u' ' || s[pos] == u';'))
                ++pos;
            // A quoted value may contain semicolons and ends at the next quote, or at the end of
            // the text if that quote is missing.
            if (pos < s.size() && s[pos] == u'"')
            {
                const std::size_t close = s.find(u'"', pos + 1);
                const std::size_t stop = close == std::u16string::npos ? s.size() : close;
                value = s.substr(pos + 1, stop - pos - 1);
                pos = stop == s.size() ? stop : stop + 1;
            }
            else
            {
                const std::size_t semi = s.find(u';', pos);
                const std::size_t stop = semi == std::u16string::npos ? s.size() : semi;
                value = s.substr(pos, stop - pos);
                pos = stop;
            }
        }
        ApplyProperty(name, value, style);
    }
}

// ---- values and colours ------------------------------------------------------------------------------------

int CPPHtmlDrawer::GetLengthUnit(const std::u16string& value, int current, bool namedSizes)
{
    if (value.empty())
        return current;
    std::u16string s = value;
    if (s.back() == u'%')
        return MulDiv(current, LeadingInt(s.substr(0, s.size() - 1)), 100);
    if (s[0] == u'+' || s[0] == u'-')
        s.erase(0, 1);
    const int n = LeadingInt(s);
    if (s.size() >= 2)
    {
        const std::u16string unit = s.substr(s.size() - 2);
        if (unit == u"px")
            return n;
        if (unit == u"ex" || unit == u"em" || unit == u"in" || unit == u"cm" || unit == u"mm" || unit == u"pt" ||
            unit == u"pc")
        {
            ScratchDc dc(m_dc);
            if (unit == u"ex")
            {
                SIZE x{};
                GetTextExtentPoint32W(dc, u"x", 1, &x);
                return n * x.cy;
            }
            if (unit == u"em")
            {
                TEXTMETRICW tm{};
                GetTextMetricsW(dc, &tm);
                return n * tm.tmHeight;
            }
            // The count is multiplied by the dots per inch before any division, to lose as little
            // as possible to integer arithmetic. At 96 dots per inch, 10pt is 960 / 72 = 13 and
            // 2pc is 192 / 6 = 32.
            const int inch = n * GetDeviceCaps(dc, LOGPIXELSY);
            if (unit == u"in")
                return inch;
            if (unit == u"cm")
                return static_cast<int>(inch / 2.54);
            if (unit == u"mm")
                return static_cast<int>(inch / 25.4);
            if (unit == u"pt")
                return inch / 72;
            return inch / 6;
        }
    }
    const unsigned long long number = ReadUnsigned(s);
    // With namedSizes, the bare numbers 1 to 7 are steps in a table, not heights: 3 gives 12 and 7
    // gives 36, while 8 is simply a height of 8. A value with a unit has already returned above,
    // so 3px stays 3.
    if (namedSizes && number >= 1 && number <= 7)
    {
        static const int kNamed[] = {8, 10, 12, 14, 18, 24, 36};
        return kNamed[number - 1];
    }
    return static_cast<int>(std::min<unsigned long long>(number, 0x7FFFFFFF));
}

// Reads a colour as #rrggbb, as a number or as a name. A # form that is not exactly six hex digits
// keeps the current colour.
COLORREF CPPHtmlDrawer::GetStyleColor(const std::u16string& value, COLORREF current) const
{
    if (value.empty())
        return current;
    if (value[0] == u'#')
    {
        if (value.size() != 7)
            return current;
        for (std::size_t i = 1; i < 7; ++i)
            if (!std::iswxdigit(static_cast<wint_t>(value[i])))
                return current;
        const unsigned long long rgb = ReadUnsigned(u"0x" + value.substr(1));
        // The hex form has red first and COLORREF has it last, so the channels are swapped:
        // #ff9900 becomes RGB(255, 153, 0).
        return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    }
    // A value that starts with a digit is taken as a raw COLORREF, with red in the low byte, so
    // 255 is pure red and not blue.
    if (IsDigit(value[0]))
        return static_cast<COLORREF>(ReadUnsigned(value) & 0xFFFFFFFF);
    return GetColorByName(value, current);
}

// Puts the disabled state above every colour form. GetStyleColor alone does so for names but lets
// # values and numbers through.
COLORREF CPPHtmlDrawer::ColourOf(const std::u16string& value, COLORREF current) const
{
    return m_enabled ? GetStyleColor(value, current) : m_disabledColour;
}

// ---- output ------------------------------------------------------------------------------------------------

void CPPHtmlDrawer::MeasureHtml(HDC hdc, LPCWSTR html, SIZE* size)
{
    SIZE result{0, 0};
    m_dc = hdc;
    SetTextJustification(hdc, 0, 0);
    std::u16string text = html ? html : u"";
    // The search resumes behind the inserted text, so a replacement that contains its own entity
    // is not expanded again without end.
    for (const auto& [entity, replacement] : m_entities)
        for (std::size_t at = text.find(entity); at != std::u16string::npos;
             at = text.find(entity, at + replacement.size()))
            text.replace(at, entity.size(), replacement);
    std::u16string prepared;
    prepared.reserve(text.size());
    for (char16_t c : text)
    {
        if (c == u'\r')
            continue;
        if (c == u'\n' || c == u'\t')
        {
            // Line feeds and tabs become tags only when m_convertControl is set. Otherwise they
            // vanish with no space in their place, so two words separated only by a line feed are
            // joined.
            if (m_convertControl)
                prepared += c == u'\n' ? u"<br>" : u"<t>";
            continue;
        }
        prepared += c;
    }
    m_html = prepared;
    m_tables.clear();
    if (!m_html.empty())
    {
        m_measure = true;
        // The block is as wide as m_maxWidth and has no height yet. A maximum of 0 means no
        // wrapping, since TextRuns breaks lines only when the limit is positive.
        result = RunDocument(RECT{0, 0, m_maxWidth, 0});
        if (result.cx == 0 && result.cy == 0)
            m_html.clear(); // markup without text: a zero size, nothing to draw
        else
        {
            // The cap comes before the extra pixel, so a limit of 300 can report a width of 301.
            // The pixel is added only to a non-empty result, so a zero size still means that there
            // is nothing to draw.
            if (m_maxWidth > 0 && result.cx > m_maxWidth)
                result.cx = m_maxWidth;
            ++result.cx;
            ++result.cy;
        }
    }
    if (size)
        *size = result;
}

// Draws what the last MeasureHtml prepared and must follow it, because the line heights, widths
// and space counts come from that pass. The rectangle's width sets the wrapping and the alignment
// for this draw; its top left corner sets the position.
void CPPHtmlDrawer::DrawMeasuredHtml(HDC hdc, const RECT& rect)
{
    if (m_html.empty())
        return;
    m_dc = hdc;
    m_measure = false;
    RunDocument(rect);
}

void CPPHtmlDrawer::DrawHtml(HDC hdc, LPCWSTR html, POINT topLeft)
{
    SIZE size{};
    MeasureHtml(hdc, html, &size);
    if (size.cx && size.cy)
        DrawMeasuredHtml(hdc, RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy});
}

// Walks the document once, for measuring or drawing according to m_measure. Text between tables
// goes to TextBlock and each table to Table, stacked from top to bottom: the widths are combined
// by maximum, the heights by sum. Both passes must meet the same lines and links in the same
// order, since the draw pass finds its data by index.
SIZE CPPHtmlDrawer::RunDocument(const RECT& rect)
{
    // Line records are the product of the measure pass and must survive into the draw pass. Link
    // areas are the reverse: they have real positions only when drawn, so each draw rebuilds them.
    if (m_measure)
    {
        m_lines.clear();
        m_animations.clear();
    }
    else
        m_links.clear();
    m_lineIndex = 0;
    m_table = -1;
    // The counters start at -1 because they are raised before use, which makes the first link
    // number 0.
    m_linkCounter = -1;
    m_animationCounter = -1;
    m_stack.clear();
    m_charset = static_cast<BYTE>(GetUserDefaultCharset());

    ResetStyle(m_style);
    ApplyRule(u"body", m_style);
    // The context's own font and colours are saved before SelectStyleFont changes them. That
    // method also needs m_savedFont to be set already, as it selects it before deleting the
    // previous style font.
    m_savedFont = GetCurrentObject(m_dc, OBJ_FONT);
    m_savedBkMode = GetBkMode(m_dc);
    m_savedText = GetTextColor(m_dc);
    m_savedBk = GetBkColor(m_dc);
    SelectStyleFont();

    SIZE size{0, 0};
    RECT r = rect;
    const std::u16string& html = m_html;
    std::size_t pos = 0;
    while (pos < html.size())
    {
        const std::size_t table = FindTagText(html, u"<table", pos);
        const std::size_t textEnd = table == std::u16string::npos ? html.size() : table;
        if (textEnd > pos)
        {
            const SIZE block = TextBlock(html.substr(pos, textEnd - pos), r, r.right - r.left);
            size.cx = std::max(size.cx, block.cx);
            size.cy += block.cy;
            r.top += block.cy;
        }
        if (table == std::u16string::npos)
            break;
        const std::size_t close = FindClosingTable(html, table);
        // A table that is never closed takes the whole rest of the document.
        const std::size_t tableEnd = close == std::u16string::npos ? html.size() : close;
        const SIZE t = Table(html.substr(table, tableEnd - table), r);
        size.cx = std::max(size.cx, t.cx);
        size.cy += t.cy;
        r.top += t.cy;
        pos = tableEnd;
    }

    // The original font goes back into the context before m_font is deleted, because a GDI font
    // must not be deleted while it is selected. The stack is cleared as well, since unclosed tags
    // leave entries on it.
    SelectObject(m_dc, m_savedFont);
    SetBkMode(m_dc, m_savedBkMode);
    SetTextColor(m_dc, m_savedText);
    SetBkColor(m_dc, m_savedBk);
    m_stack.clear();
    if (m_font)
        DeleteObject(m_font);
    m_font = nullptr;
    return size;
}

// Makes the context match m_style: builds the font, refreshes m_tm and sets the colours. It must
// run after each style change that affects text, or the line metrics would belong to the previous
// font.
void CPPHtmlDrawer::SelectStyleFont()
{
    SelectObject(m_dc, m_savedFont);
    if (m_font)
        DeleteObject(m_font);
    LOGFONTW lf{};
    // A positive height asks GDI for a font whose whole cell, internal leading included, has that
    // height; a negative one would ask for the character height instead.
    lf.lfHeight = m_style.height;
    lf.lfWeight = m_style.weight;
    lf.lfItalic = m_style.italic;
    lf.lfUnderline = m_style.underline;
    lf.lfStrikeOut = m_style.strikeOut;
    lf.lfCharSet = m_charset;
    // The face name is cut to the fixed room in LOGFONT, leaving a place for the terminator.
    const std::size_t n = std::min<std::size_t>(m_style.face.size(), kMaxFaceLength);
    std::copy_n(m_style.face.begin(), n, lf.lfFaceName);
    lf.lfFaceName[n] = 0;
    m_font = CreateFontIndirectW(&lf);
    SelectObject(m_dc, m_font);
    GetTextMetricsW(m_dc, &m_tm);
    SetBkMode(m_dc, m_enabled ? m_style.bkMode : TRANSPARENT);
    SetTextColor(m_dc, m_enabled ? m_style.text : m_disabledColour);
    SetBkColor(m_dc, m_style.background);
}

// ---- markup reading ----------------------------------------------------------------------------------------

void CPPHtmlDrawer::ReadPiece(const std::u16string& text, std::size_t& pos, std::u16string& plain,
                              std::u16string& tag)
{
    plain.clear();
    tag.clear();
    const std::size_t lt = text.find(u'<', pos);
    if (lt == std::u16string::npos)
    {
        plain = text.substr(pos);
        pos = text.size();
        return;
    }
    plain = text.substr(pos, lt - pos);
    // A doubled less-than sign, or a single one at the very end of the text, is literal. It joins
    // the plain text and no tag is returned.
    if (lt + 1 >= text.size() || text[lt + 1] == u'<')
    {
        plain += u'<';
        pos = std::min(lt + 2, text.size());
        return;
    }
    const std::size_t gt = text.find(u'>', lt + 1);
    // With no closing sign, or with nothing between the two, the less-than sign is dropped and
    // reading goes on right behind it. The position still advances, so the caller's loop ends.
    if (gt == std::u16string::npos || gt == lt + 1)
    {
        pos = lt + 1;
        return;
    }
    tag = text.substr(lt + 1, gt - lt - 1);
    pos = gt + 1;
}

// Reads name=value pairs in their written order. A name without a value is returned with an empty
// one, and spaces around the equals sign are allowed.
std::vector<CPPHtmlDrawer::Attribute> CPPHtmlDrawer::ReadAttributes(const std::u16string& s)
{
    std::vector<Attribute> out;
    std::size_t pos = 0;
    for (;;)
    {
        while (pos < s.size() && !IsAlnumOrDot(s[pos]))
            ++pos;
        // After a value the position may be one past the end, because the closing quote or space
        // is skipped even when the text ended first; this test has to be >= for that reason.
        if (pos >= s.size())
            return out;
        std::size_t end = pos;
        while (end < s.size() && s[end] != u' ' && s[end] != u'=')
            ++end;
        Attribute a{s.substr(pos, end - pos), {}};
        pos = end;
        std::size_t look = pos;
        while (look < s.size() && s[look] == u' ')
            ++look;
        if (look < s.size() && s[look] == u'=')
        {
            pos = look;
            while (pos < s.size() && (s[pos] == u' ' || s[pos] == u'='))
                ++pos;
            if (pos < s.size() && (s[pos] == u'"' || s[pos] == u'\''))
            {
                // The value ends at the same kind of quote that opened it, so the other kind may
                // appear inside.
                const std::size_t close = s.find(s[pos], pos + 1);
                const std::size_t stop = close == std::u16string::npos ? s.size() : close;
                a.value = s.substr(pos + 1, stop - pos - 1);
                pos = stop + 1;
            }
            else
            {
                std::size_t stop = pos;
                while (stop < s.size() && s[stop] != u' ')
                    ++stop;
                a.value = s.substr(pos, stop - pos);
                pos = stop + 1;
            }
        }
        out.push_back(std::move(a));
    }
}

namespace
{
void SplitTag(const std::u16string& tag, std::u16string& name, std::u16string& params)
{
    // The name also ends at an equals sign, so a value can follow the tag name directly: "br=2"
    // splits into "br" and "=2".
    const std::size_t split = tag.find_first_of(u" =");
    name = tag.substr(0, split);
    params = split == std::u16string::npos ? std::u16string() : tag.substr(split);
    TrimLeftSpaces(params);
}
} // namespace

void CPPHtmlDrawer::RunTag(const std::u16string& tag)
{
    std::u16string name, params;
    SplitTag(tag, name, params);
    bool closing = false;
    if (!name.empty() && name[0] == u'/')
    {
        closing = true;
        name.erase(0, 1);
    }
    auto it = m_tags.find(name);
    // Unknown tags are skipped without a trace, while the text around them is still shown.
    if (it == m_tags.end())
        return;
    const TagEntry& entry = it->second;
    if (!entry.style.empty())
    {
        // The name is written into the current style before StyleTag runs: an opening tag pushes
        // it with the saved style, and a closing tag compares it with the top of the stack.
        m_style.name = entry.style;
        StyleTag(entry.code, name, params, closing);
        return;
    }
    switch (entry.code)
    {
    case kTagHr: RuleTag(params); break;
    case kTagBr: BreakTag(params); break;
    case kTagTab: TabTag(params); break;
    case kTagString: StringTag(params); break;
    case kTagBmp:
    case kTagIcon:
    case kTagImageList: ImageTag(entry.code, params); break;
    default: break;
    }
}

void CPPHtmlDrawer::StyleTag(int code, const std::u16string& name, const std::u16string& params, bool closing)
{
    if (closing)
    {
        // Only the innermost open tag can be closed. In <b><i>x</b></i> the closing b finds italic
        // on top and is ignored, the closing i ends the italic, and the text stays bold. Restoring
        // the whole saved style also undoes any colour, alignment or link set since.
        if (!m_stack.empty() && m_stack.back().name == m_style.name)
        {
            m_style = m_stack.back();
            m_stack.pop_back();
            m_style.name.clear();
            SelectStyleFont();
        }
        return;
    }
    m_stack.push_back(m_style);
    switch (code)
    {
    // Bold doubles the current weight up to the heaviest, so normal 400 becomes 800 and a nested
    // bold stops at 900.
    case kTagBold: m_style.weight = std::min(m_style.weight * 2, static_cast<int>(FW_HEAVY)); break;
    // Italic, underline and strikeout switch the current state, so an i tag inside italic text
    // makes it upright.
    case kTagItalic: m_style.italic = !m_style.italic; break;
    case kTagUnderline: m_style.underline = !m_style.underline; break;
    case kTagStrikeOut: m_style.strikeOut = !m_style.strikeOut; break;
    case kTagFont: ApplyFontTag(ReadAttributes(params)); break;
    case kTagLeft: m_style.hAlign = kAlignLeft; break;
    case kTagCenter: m_style.hAlign = kAlignCenter; break;
    case kTagRight: m_style.hAlign = kAlignRight; break;
    case kTagJustify: m_style.hAlign = kAlignJustify; break;
    case kTagBaseline: m_style.vAlign = kVAlignBaseline; break;
    case kTagTop: m_style.vAlign = kVAlignTop; break;
    case kTagVCenter: m_style.vAlign = kVAlignMiddle; break;
    case kTagBottom: m_style.vAlign = kVAlignBottom; break;
    case kTagNamedStyle: ApplyRule(name, m_style); break;
    case kTagSpan:
        for (const auto& a : ReadAttributes(params))
            if (a.name == u"class")
                ApplyRule(u"." + a.value, m_style);
        break;
    case kTagLink:
        // A link without attributes is a command with an empty target. If both href and msg are
        // present, the one written last decides the kind and the target.
        m_style.linkKind = kLinkCommand;
        m_style.linkTarget.clear();
        for (const auto& a : ReadAttributes(params))
        {
            if (a.name == u"href")
            {
                m_style.linkKind = kLinkOpen;
                m_style.linkTarget = a.value;
            }
            else if (a.name == u"msg")
            {
                m_style.linkKind = kLinkCommand;
                m_style.linkTarget = a.value;
            }
        }
        // Links are numbered in document order in both passes, so the number compared with
        // m_hovered names the same link when measuring and when drawing.
        ++m_linkCounter;
        ApplyRule(m_linkCounter == m_hovered ? u"a:hover" : u"a:link", m_style);
        break;
    default: break;
    }
    SelectStyleFont();
}

void CPPHtmlDrawer::ApplyFontTag(const std::vector<Attribute>& attributes)
{
    for (const auto& a : attributes)
    {
        const std::u16string& v = a.value;
        if (a.name == u"face")
        {
            if (!v.empty())
                m_style.face = v;
        }
        else if (a.name == u"size")
            m_style.height = GetLengthUnit(v, m_style.height, true);
        else if (a.name == u"color")
            m_style.text = ColourOf(v, m_style.text);
        else if (a.name == u"style")
        {
            // A minus turns off only the letter that follows: "b-iu" sets bold, clears italic and
            // sets underline. The two signs use continue to skip the reset at the loop's end,
            // which lets the minus reach the next letter.
            bool off = false;
            for (char16_t c : v)
            {
                switch (c)
                {
                case u'-': off = true; continue;
                case u'+': off = false; continue;
                case u'b': m_style.weight = off ? FW_NORMAL : FW_BOLD; break;
                case u'i': m_style.italic = !off; break;
                case u'o': m_style.overline = !off; break;
                case u's': m_style.strikeOut = !off; break;
                case u'u': m_style.underline = !off; break;
                default: break;
                }
                off = false;
            }
        }
        else if (a.name == u"weight")
            m_style.weight = WeightOf(v);
        else if (a.name == u"bkgnd")
        {
            if (v.empty() || v == u"transparent" || !m_enabled)
                m_style.bkMode = TRANSPARENT;
            else
            {
                m_style.bkMode = OPAQUE;
                m_style.background = GetStyleColor(v, m_style.background);
            }
        }
    }
}

// ---- text blocks and lines ---------------------------------------------------------------------------------

SIZE CPPHtmlDrawer::TextBlock(const std::u16string& body, const RECT& rect, int wrapWidth)
{
    m_imageColour = m_enabled ? m_shadowColour : m_disabledColour;
    // The block is wrapped in a body tag, so each block starts from the body rule again and its
    // closing tag restores the earlier style. If the block leaves a tag open, the closing body
    // finds another name on the stack and is ignored, and that style lasts beyond the block.
    const std::u16string text = u"<body>" + body + u"</body>";
    m_block = rect;
    m_wrapWidth = wrapWidth;
    m_blockCx = 0;
    m_x = rect.left;
    m_y = rect.top;
    // Remembers where this block's records begin, so the percentage step at the end looks only at
    // its own lines.
    m_lineFirst = m_measure ? static_cast<int>(m_lines.size()) : m_lineIndex;
    BeginLine();

    std::size_t pos = 0;
    std::u16string plain, tag;
    while (pos < text.size())
    {
        ReadPiece(text, pos, plain, tag);
        if (!plain.empty())
            TextRuns(plain);
        if (!tag.empty())
            RunTag(tag);
    }
    // An unfinished last line is closed only if something has moved the position, so a block that
    // ends with a line break gets no extra empty line.
    if (m_x != m_lineBeginX)
        FinishLine(1, false);
    SetTextJustification(m_dc, 0, 0);
    SIZE size{m_blockCx, m_y - rect.top};
    // A line with a percentage needs its fixed width plus that share of the block. With a block of
    // 200 and a line of 150 plus 50%, the block grows to 250.
    if (m_measure)
        for (std::size_t i = static_cast<std::size_t>(m_lineFirst); i < m_lines.size(); ++i)
            if (m_lines[i].percent)
                size.cx = std::max<LONG>(size.cx, m_lines[i].width + MulDiv(size.cx, m_lines[i].percent, 100));
    return size;
}

// Starts a line. When measuring it opens an empty record; when drawing it loads the record at
// m_lineIndex and sets the start position from the known width. Either way m_lineBeginX marks the
// start, and TextRuns uses it to tell whether the line is still empty.
void CPPHtmlDrawer::BeginLine()
{
    const int blockWidth = m_block.right - m_block.left;
    if (m_measure)
    {
        m_line = HtmlLine{};
        m_line.hAlign = m_style.hAlign;
        m_x = m_block.left;
    }
    else
    {
        if (m_lineIndex < static_cast<int>(m_lines.size()))
            m_line = m_lines[static_cast<std::size_t>(m_lineIndex)];
        else
        {
            // More lines than measured (a narrower draw): a plain line of the font.
            m_line = HtmlLine{};
            // In a finished record ascent holds the full line height, descent included, so this
            // substitute takes the font's whole height too.
            m_line.ascent = m_tm.tmHeight;
            m_line.descent = m_tm.tmDescent;
        }
        if (m_line.percent)
            m_line.width += MulDiv(blockWidth, m_line.percent, 100);
        // Only lines that ended by wrapping are stretched; the last line of a justified paragraph
        // keeps its natural spacing.
        if (m_line.hAlign == kAlignJustify && m_line.wrapped && m_line.spaces > 0)
            SetTextJustification(m_dc, blockWidth - m_line.width, m_line.spaces);
        else
            SetTextJustification(m_dc, 0, 0);
        m_x = m_block.left;
        if (m_line.hAlign == kAlignCenter)
            m_x += (blockWidth - m_line.width) / 2;
        else if (m_line.hAlign == kAlignRight)
            m_x += blockWidth - m_line.width;
        // These count down what is still to be drawn on the line, so TextRuns can spread the
        // leftover room and recognise the last piece.
        m_remainingWidth = m_line.width;
        m_remainingSpaces = m_line.spaces;
    }
    m_lineBeginX = m_x;
}

void CPPHtmlDrawer::FinishLine(int count, bool wrapped)
{
    if (m_measure)
    {
        // A line that held neither text nor an image still takes the height of the current font.
        if (m_line.ascent == 0 && m_line.descent == 0)
            m_line.ascent = m_tm.tmHeight;
        m_blockCx = std::max(m_blockCx, m_x - m_block.left);
        // From here on ascent is the full height of the line while descent stays as it was, so the
        // draw pass can find the baseline as height minus descent.
        m_line.ascent += m_line.descent;
        m_line.width = m_x - m_block.left;
        m_line.wrapped = wrapped;
        m_lines.push_back(m_line);
    }
    ++m_lineIndex;
    m_y += std::max(count, 1) * m_line.ascent;
    BeginLine();
}

// When measuring, raises the line's ascent and descent to fit the current font; when drawing,
// returns the top of the text for its vertical alignment.
int CPPHtmlDrawer::PlaceText(int cy)
{
    if (m_measure)
    {
        m_line.ascent = std::max<int>(m_line.ascent, m_tm.tmAscent);
        m_line.descent = std::max<int>(m_line.descent, cy - m_tm.tmAscent);
        return m_y;
    }
    const int height = m_line.ascent;
    switch (m_style.vAlign)
    {
    case kVAlignTop: return m_y;
    case kVAlignMiddle: return m_y + (height - m_tm.tmHeight) / 2;
    case kVAlignBottom: return m_y + height - m_tm.tmAscent;
    default: return m_y + height - m_line.descent - m_tm.tmAscent;
    }
}

// The counterpart of PlaceText for an image of height h. An image raises only the ascent, and by
// default it stands with its lower edge on the text's baseline.
int CPPHtmlDrawer::PlaceImage(int h)
{
    if (m_measure)
    {
        m_line.ascent = std::max(m_line.ascent, h);
        return m_y;
    }
    const int height = m_line.ascent;
    switch (m_style.vAlign)
    {
    case kVAlignTop: return m_y;
    case kVAlignMiddle: return m_y + (height - h) / 2;
    case kVAlignBottom: return m_y + height - h;
    default: return m_y + height - m_line.descent - h;
    }
}

SIZE CPPHtmlDrawer::TextExtent(const std::u16string& text) const
{
    SIZE size{0, 0};
    GetTextExtentPoint32W(m_dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

int CPPHtmlDrawer::TextWidth(const std::u16string& text) const { return TextExtent(text).cx; }

void CPPHtmlDrawer::AddLinkArea(int left, int top, int right, int bottom)
{
    // Areas are recorded only while drawing. A link that wraps adds one area for each piece, all
    // with the same link number.
    if (m_measure || m_style.linkKind == kLinkNone)
        return;
    m_links.push_back(LinkArea{RECT{left, top, right, bottom}, m_style.linkKind, m_linkCounter, m_style.linkTarget});
}

void CPPHtmlDrawer::TextRuns(std::u16string text)
{
    // The observer sees the text once per document, in the measure pass, and before any change of
    // case.
    if (m_measure && m_observer)
        m_observer(text, m_style);
    switch (m_style.transform)
    {
    case kTransformUpper: text = Upper(text); break;
    case kTransformLower: text = Lower(text); break;
    case kTransformCapitalize:
        text = Lower(text);
        // Only the letters a to z are raised, at the start of the run or after a space. Each run
        // begins anew, so a tag inside a word produces a capital there: he<b>llo</b> becomes
        // HeLlo.
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] >= u'a' && text[i] <= u'z' && (i == 0 || text[i - 1] == u' '))
                text[i] = static_cast<char16_t>(text[i] - u'a' + u'A');
        break;
    default: break;
    }
    while (!text.empty())
    {
        // Justification is switched off first, because widths recorded and compared here are
        // natural ones and GDI would otherwise add the extra space to the extent.
        SetTextJustification(m_dc, 0, 0);
        const SIZE extent = TextExtent(text);
        const int y = PlaceText(extent.cy);
        const int available = m_block.left + m_wrapWidth - m_x;
        std::u16string piece = text, rest;
        int pieceWidth = extent.cx;
        if (m_maxWidth > 0 && m_wrapWidth > 0 && extent.cx > available)
            BreakText(text, available, m_x == m_lineBeginX, piece, rest, pieceWidth);
        if (m_measure)
        {
            // The alignment is taken from the style of each text as it is placed, so the last text
            // on a line decides for the whole line.
            m_line.hAlign = m_style.hAlign;
            m_line.spaces += CountSpaces(piece);
            m_x += pieceWidth;
        }
        else if (pieceWidth != 0)
        {
            const int blockWidth = m_block.right - m_block.left;
            // A piece as wide as everything that remains is the last on the line. Its trailing
            // spaces are dropped so that they take no share of the justification, and the text
            // itself reaches the right edge.
            if (pieceWidth == m_remainingWidth && !piece.empty() && piece.back() == u' ')
            {
                TrimRightSpaces(piece);
                m_remainingSpaces = CountSpaces(piece);
                m_remainingWidth = TextWidth(piece);
                pieceWidth = m_remainingWidth;
            }
            // The leftover room is worked out anew for each piece. In a block of 300 with a line
            // of 280 and 4 spaces, each space gets 5. After a first piece of width 100 with one
            // space, drawn 105 wide, 300 - 105 - 180 = 15 remains for 3 spaces, again 5 each.
            if (m_line.hAlign == kAlignJustify && m_line.wrapped && m_remainingSpaces > 0)
                SetTextJustification(m_dc, m_block.left + blockWidth - m_x - m_remainingWidth, m_remainingSpaces);
            m_remainingWidth -= pieceWidth;
            // Measured again with the justification active, so the link area, the overline and the
            // next position match the width really drawn, while m_remainingWidth above goes down
            // by the natural width.
            const SIZE drawn = TextExtent(piece);
            AddLinkArea(m_x, y, m_x + drawn.cx, y + drawn.cy);
            TextOutW(m_dc, m_x, y, piece.c_str(), static_cast<int>(piece.size()));
            m_remainingSpaces -= CountSpaces(piece);
            if (m_style.overline)
            {
                const COLORREF colour = m_enabled ? m_style.text : m_disabledColour;
                m_draw.DrawStyledLine(m_dc, m_x, y, m_x + drawn.cx, y, colour, CPPDrawManager::kPenSolid,
                                      m_style.weight < FW_BOLD ? 1 : 2);
            }
            m_x += drawn.cx;
        }
        text = rest;
        if (!text.empty())
            FinishLine(1, true);
    }
}

// Splits text at the last break character that fits and returns true if a piece was placed on this
// line. Otherwise the piece is empty and the caller moves the whole text to a new line. With room
// for "one two", the text "one two three" gives the piece "one two" and the rest "three".
bool CPPHtmlDrawer::BreakText(const std::u16string& text, int available, bool lineEmpty, std::u16string& piece,
                              std::u16string& rest, int& pieceWidth)
{
    static const std::u16string kBreaks = u" -.,!:;)}]?";
    std::size_t best = std::u16string::npos;
    // The search starts at the second character, so a leading space or mark never forms a piece of
    // its own. It stops at the first prefix that is too wide, since longer ones only get wider.
    for (std::size_t i = 1; i < text.size(); ++i)
    {
        if (kBreaks.find(text[i]) == std::u16string::npos)
            continue;
        if (TextWidth(text.substr(0, i)) > available)
            break;
        best = i;
    }
    if (best != std::u16string::npos)
    {
        // The break character stays with the piece, so a hyphen or comma ends its line; a space is
        // trimmed away, and so are spaces at the start of the rest.
        piece = text.substr(0, best + 1);
        TrimRightSpaces(piece);
        rest = text.substr(best + 1);
        TrimLeftSpaces(rest);
        pieceWidth = TextWidth(piece);
        return true;
    }
    if (lineEmpty)
    {
        // A word wider than an empty line is cut by characters.
        std::size_t n = 1;
        // At least one character is always taken, even if it is wider than the room, so the loop
        // in TextRuns makes progress on any width.
        while (n < text.size() && TextWidth(text.substr(0, n + 1)) <= available)
            ++n;
        piece = text.substr(0, n);
        rest = text.substr(n);
        pieceWidth = TextWidth(piece);
        return true;
    }
    piece.clear();
    rest = text;
    TrimLeftSpaces(rest);
    if (rest.empty())
        rest = text; // spaces only: keep them for the next line rather than loop
    pieceWidth = 0;
    return false;
}
