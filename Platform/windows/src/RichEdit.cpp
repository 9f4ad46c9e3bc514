// The rich edit control ("RichEdit20W"): a text of UTF-16 units, each
// upright or in italics, laid out in lines that wrap at the client width,
// with a caret and a selection; see RichEdit.h.

#include "Platform/windows/RichEdit.h"

#include "ControlSupport.h"
#include "Platform/win32/Utf.h"

#include <algorithm>
#include <cstring>

namespace win
{
RichText ParseRtf(const std::u16string& document)
{
    RichText out;
    if (document.rfind(u"{\\rtf", 0) != 0)
    {
        out.text = document;
        out.italic.assign(document.size(), false);
        out.bold.assign(document.size(), false);
        return out;
    }
    bool italic = false, bold = false;
    const auto add = [&](char16_t unit) {
        out.text += unit;
        out.italic.push_back(italic);
        out.bold.push_back(bold);
    };
    int depth = 0;
    for (size_t i = 0; i < document.size();)
    {
        const char16_t c = document[i];
        if (c == u'{')
        {
            ++depth, ++i;
            continue;
        }
        if (c == u'}')
        {
            if (--depth <= 0)
                break;
            ++i;
            continue;
        }
        if (c == u'\\' && i + 1 < document.size())
        {
            const char16_t next = document[i + 1];
            if (next == u'\\' || next == u'{' || next == u'}')
            {
                add(next);
                i += 2;
                continue;
            }
            // A control word: letters, an optional signed number, an
            // optional delimiting space.
            size_t j = i + 1;
            std::u16string word;
            while (j < document.size() && ((document[j] >= u'a' && document[j] <= u'z') || (document[j] >= u'A' && document[j] <= u'Z')))
                word += document[j++];
            bool negative = false;
            bool hasNumber = false;
            long number = 0;
            if (j < document.size() && document[j] == u'-')
                negative = true, ++j;
            while (j < document.size() && document[j] >= u'0' && document[j] <= u'9')
                hasNumber = true, number = number * 10 + (document[j++] - u'0');
            if (negative)
                number = -number;
            if (j < document.size() && document[j] == u' ')
                ++j;
            if (word == u"i")
                italic = !hasNumber || number != 0;
            else if (word == u"b")
                bold = !hasNumber || number != 0;
            else if (word == u"u" && hasNumber)
            {
                add(char16_t(static_cast<unsigned short>(number)));
                // The fallback character for readers without Unicode.
                if (j < document.size() && document[j] != u'\\' && document[j] != u'{' && document[j] != u'}')
                    ++j;
            }
            else if (word == u"par" || word == u"line")
                add(u'\n');
            i = j;
            continue;
        }
        if (c != u'\r' && c != u'\n')
            add(c);
        ++i;
    }
    return out;
}
} // namespace win

namespace win::controls
{
bool RichItalicAt(HWND hwnd, int index);
bool RichBoldAt(HWND hwnd, int index);
int RichAlignmentAt(HWND hwnd, int index);
namespace
{
struct RichState
{
    RichText doc;
    int anchor = 0; // the selection's fixed end
    int caret = 0;  // its moving end, where the caret shows
    DWORD eventMask = ENM_NONE;
    HFONT font = nullptr;
    // The font's bold, italic and bold italic forms, made when first drawn.
    HFONT styledFonts[3] = {};
    // The alignment of the paragraph each unit belongs to (its last entry:
    // the one after the text).
    std::vector<WORD> alignment{PFA_LEFT};
    bool readOnly = false;
    COLORREF background = 0xFFFFFF;
    COLORREF textColour = 0;
    bool focused = false;
    // Where each unit was drawn last (client co-ordinates), for the mouse.
    std::vector<RECT> places;
    ~RichState() { DropStyledFonts(); }
    void DropStyledFonts()
    {
        for (HFONT& f : styledFonts)
            if (f)
                DeleteObject(std::exchange(f, nullptr));
    }
};

int RichSelStart(const RichState* s) { return std::min(s->anchor, s->caret); }
int RichSelEnd(const RichState* s) { return std::max(s->anchor, s->caret); }

HFONT RichFontOf(RichState* s, bool italic, bool bold)
{
    if (!italic && !bold)
        return FontOr(s->font);
    HFONT& made = s->styledFonts[(italic ? 1 : 0) + (bold ? 2 : 0) - 1];
    if (!made)
    {
        LOGFONTW f{};
        GetObjectW(FontOr(s->font), sizeof f, &f);
        f.lfItalic = italic ? 1 : 0;
        if (bold)
            f.lfWeight = FW_BOLD;
        made = CreateFontIndirectW(&f);
    }
    return made;
}

// The units' attributes kept beside the text after a replacement of [a, b).
void RichSpliceAttributes(RichState* s, int a, int b, const RichText& with)
{
    auto& doc = s->doc;
    doc.italic.erase(doc.italic.begin() + a, doc.italic.begin() + b);
    doc.italic.insert(doc.italic.begin() + a, with.italic.begin(), with.italic.end());
    doc.bold.erase(doc.bold.begin() + a, doc.bold.begin() + b);
    doc.bold.insert(doc.bold.begin() + a, with.bold.begin(), with.bold.end());
    const WORD align = s->alignment[size_t(std::min<int>(a, int(s->alignment.size()) - 1))];
    s->alignment.erase(s->alignment.begin() + a, s->alignment.begin() + b);
    s->alignment.insert(s->alignment.begin() + a, with.text.size(), align);
}

void RichChanged(HWND hwnd, RichState* s)
{
    InvalidateRect(hwnd, nullptr, TRUE);
    if (s->eventMask & ENM_CHANGE)
        NotifyParent(hwnd, EN_CHANGE);
}

void RichReplace(HWND hwnd, RichState* s, const std::u16string& with)
{
    const int a = RichSelStart(s), b = RichSelEnd(s);
    s->doc.text.replace(size_t(a), size_t(b - a), with);
    RichSpliceAttributes(s, a, b,
                         RichText{with, std::vector<bool>(with.size(), false), std::vector<bool>(with.size(), false)});
    s->anchor = s->caret = a + int(with.size());
    RichChanged(hwnd, s);
}

// Lays the text out from the client's top left, wrapping at its width, each
// line shifted as its paragraph's alignment asks; draws it when a DC is given.
void RichLayout(HWND hwnd, HDC hdc, RichState* s, bool draw)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    const int width = std::max<int>(1, client.right - client.left - 4);
    HDC dc = hdc ? hdc : GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, FontOr(s->font));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int lineHeight = metrics.tmHeight;
    const size_t size = s->doc.text.size();
    s->places.assign(size + 1, RECT{});
    // The first pass places the units from the left; each line then moves by
    // its paragraph's alignment.
    int x = 2, y = 1;
    size_t lineStart = 0;
    const auto endLine = [&](size_t end, int right) {
        if (end <= lineStart && end < size)
            return;
        const WORD align = s->alignment[std::min(lineStart, s->alignment.size() - 1)];
        const int room = width + 2 - right;
        const int shift = align == PFA_CENTER ? room / 2 : align == PFA_RIGHT ? room : 0;
        if (shift > 0)
            for (size_t k = lineStart; k < end; ++k)
                OffsetRect(&s->places[k], shift, 0);
    };
    for (size_t i = 0; i < size; ++i)
    {
        const char16_t c = s->doc.text[i];
        if (c == u'\n')
        {
            s->places[i] = RECT{x, y, x, y + lineHeight};
            endLine(i, x);
            x = 2, y += lineHeight;
            lineStart = i + 1;
            continue;
        }
        SelectObject(dc, RichFontOf(s, s->doc.italic[i], s->doc.bold[i]));
        SIZE extent{};
        GetTextExtentPoint32W(dc, &c, 1, &extent);
        if (x + extent.cx > width + 2 && x > 2)
        {
            endLine(i, x);
            x = 2, y += lineHeight;
            lineStart = i;
        }
        s->places[i] = RECT{x, y, x + extent.cx, y + lineHeight};
        x += extent.cx;
    }
    s->places.back() = RECT{x, y, x, y + lineHeight};
    endLine(size + 1, x);
    if (draw)
    {
        SetBkMode(dc, TRANSPARENT);
        const int a = RichSelStart(s), b = RichSelEnd(s);
        for (size_t i = 0; i < size; ++i)
        {
            const char16_t c = s->doc.text[i];
            if (c == u'\n')
                continue;
            SelectObject(dc, RichFontOf(s, s->doc.italic[i], s->doc.bold[i]));
            const bool selected = int(i) >= a && int(i) < b && s->focused;
            if (selected)
            {
                HBRUSH mark = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
                FillRect(dc, &s->places[i], mark);
                DeleteObject(mark);
            }
            SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : s->textColour);
            TextOutW(dc, s->places[i].left, s->places[i].top, &c, 1);
        }
    }
    if (draw && s->focused && !s->readOnly)
    {
        const RECT at = s->places[size_t(std::clamp(s->caret, 0, int(size)))];
        RECT caret{at.left, at.top, at.left + 1, at.bottom};
        HBRUSH ink = CreateSolidBrush(s->textColour);
        FillRect(dc, &caret, ink);
        DeleteObject(ink);
    }
    SelectObject(dc, old);
    if (!hdc)
        ReleaseDC(hwnd, dc);
}

void PaintRich(HWND hwnd, HDC hdc, RichState* s)
{
    RECT r{};
    GetClientRect(hwnd, &r);
    HBRUSH back = CreateSolidBrush(s->background);
    FillRect(hdc, &r, back);
    DeleteObject(back);
    RichLayout(hwnd, hdc, s, true);
}

int RichIndexAt(HWND hwnd, RichState* s, POINT p)
{
    RichLayout(hwnd, nullptr, s, false);
    int best = int(s->doc.text.size());
    for (size_t i = 0; i < s->doc.text.size(); ++i)
    {
        const RECT& r = s->places[i];
        if (p.y >= r.top && p.y < r.bottom && p.x < (r.left + r.right) / 2)
            return int(i);
        if (p.y >= r.top && p.y < r.bottom)
            best = int(i) + 1;
    }
    return best;
}

void RichSetDocument(HWND hwnd, RichState* s, const std::u16string& document, bool selectionOnly)
{
    RichText parsed = ParseRtf(document);
    if (selectionOnly)
    {
        const int a = RichSelStart(s), b = RichSelEnd(s);
        s->doc.text.replace(size_t(a), size_t(b - a), parsed.text);
        RichSpliceAttributes(s, a, b, parsed);
        s->anchor = s->caret = a + int(parsed.text.size());
    }
    else
    {
        s->alignment.assign(parsed.text.size() + 1, s->alignment.front());
        s->doc = std::move(parsed);
        s->anchor = s->caret = 0;
    }
    RichChanged(hwnd, s);
}

LRESULT RichKey(HWND hwnd, RichState* s, WPARAM key)
{
    const bool shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0;
    const int size = int(s->doc.text.size());
    auto move = [&](int to) {
        s->caret = std::clamp(to, 0, size);
        if (!shift)
            s->anchor = s->caret;
        InvalidateRect(hwnd, nullptr, TRUE);
    };
    switch (key)
    {
    case VK_LEFT: move(s->caret - 1); return 0;
    case VK_RIGHT: move(s->caret + 1); return 0;
    case VK_HOME: move(0); return 0;
    case VK_END: move(size); return 0;
    case VK_DELETE:
        if (RichSelStart(s) == RichSelEnd(s))
        {
            if (s->caret >= size)
                return 0;
            s->caret = s->caret + 1;
        }
        RichReplace(hwnd, s, u"");
        return 0;
    case 'A':
        if (control)
        {
            s->anchor = 0, s->caret = size;
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        break;
    default: break;
    }
    return DefWindowProcW(hwnd, WM_KEYDOWN, key, 0);
}

LRESULT RichMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, RichState* s)
{
    switch (msg)
    {
    case WM_CREATE:
        s->background = GetSysColor(COLOR_WINDOW);
        s->textColour = GetSysColor(COLOR_WINDOWTEXT);
        s->readOnly = (GetWindowLongPtrW(hwnd, GWL_STYLE) & ES_READONLY) != 0;
        return 0;
    case EM_SETREADONLY:
        s->readOnly = wParam != 0;
        return TRUE;
    case EM_GETCHARFORMAT:
    {
        auto* format = reinterpret_cast<CHARFORMAT2W*>(lParam);
        if (!format)
            return 0;
        format->dwMask = CFM_COLOR | CFM_BOLD | CFM_ITALIC;
        format->dwEffects = 0;
        format->crTextColor = s->textColour;
        if (wParam & SCF_SELECTION)
        {
            const int a = RichSelStart(s), b = std::max(RichSelEnd(s), RichSelStart(s) + 1);
            const int size = int(s->doc.text.size());
            bool anyBold = false, allBold = true, anyItalic = false, allItalic = true;
            for (int i = a; i < b && i < size; ++i)
            {
                anyBold |= s->doc.bold[size_t(i)], allBold &= s->doc.bold[size_t(i)];
                anyItalic |= s->doc.italic[size_t(i)], allItalic &= s->doc.italic[size_t(i)];
            }
            if (a >= size)
                allBold = allItalic = false;
            if (anyBold != allBold)
                format->dwMask &= ~DWORD(CFM_BOLD);
            if (anyItalic != allItalic)
                format->dwMask &= ~DWORD(CFM_ITALIC);
            format->dwEffects = (allBold ? CFE_BOLD : 0) | (allItalic ? CFE_ITALIC : 0);
        }
        return LRESULT(format->dwMask);
    }
    case EM_SETPARAFORMAT:
    {
        const auto* format = reinterpret_cast<const PARAFORMAT2*>(lParam);
        if (!format || !(format->dwMask & PFM_ALIGNMENT))
            return 0;
        // Every paragraph the selection touches, from its start to its line break.
        const std::u16string& text = s->doc.text;
        const size_t a = size_t(RichSelStart(s)), b = size_t(RichSelEnd(s));
        const size_t from = a == 0 ? 0 : (text.rfind(u'\n', a - 1) == std::u16string::npos ? 0 : text.rfind(u'\n', a - 1) + 1);
        size_t to = text.find(u'\n', b);
        to = to == std::u16string::npos ? text.size() : to;
        for (size_t i = from; i <= to && i < s->alignment.size(); ++i)
            s->alignment[i] = format->wAlignment;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 1;
    }
    case EM_GETPARAFORMAT:
    {
        auto* format = reinterpret_cast<PARAFORMAT2*>(lParam);
        if (!format)
            return 0;
        format->dwMask = PFM_ALIGNMENT;
        format->wAlignment = s->alignment[std::min(size_t(RichSelStart(s)), s->alignment.size() - 1)];
        return LRESULT(format->dwMask);
    }
    case EM_SETTEXTEX:
    {
        const auto* how = reinterpret_cast<const SETTEXTEX*>(wParam);
        std::u16string document;
        if (lParam)
            document = how && how->codepage == CP_UNICODE_1200
                           ? std::u16string(reinterpret_cast<LPCWSTR>(lParam))
                           : win32::Utf8ToUtf16(reinterpret_cast<const char*>(lParam));
        RichSetDocument(hwnd, s, document, how && (how->flags & ST_SELECTION));
        return 1;
    }
    case WM_SETTEXT:
        RichSetDocument(hwnd, s, lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string(), false);
        return TRUE;
    case EM_GETTEXTLENGTHEX:
    case WM_GETTEXTLENGTH: return LRESULT(s->doc.text.size());
    case EM_GETTEXTEX:
    {
        const auto* how = reinterpret_cast<const GETTEXTEX*>(wParam);
        if (!how || !lParam)
            return 0;
        return LRESULT(CopyTextOut(s->doc.text, reinterpret_cast<LPWSTR>(lParam), int(how->cb / sizeof(WCHAR))));
    }
    case WM_GETTEXT: return LRESULT(CopyTextOut(s->doc.text, reinterpret_cast<LPWSTR>(lParam), int(wParam)));
    case EM_SETEVENTMASK: return LRESULT(std::exchange(s->eventMask, DWORD(lParam)));
    case EM_GETEVENTMASK: return LRESULT(s->eventMask);
    case EM_SETBKGNDCOLOR:
    {
        const COLORREF old = s->background;
        s->background = wParam ? GetSysColor(COLOR_WINDOW) : COLORREF(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return LRESULT(old);
    }
    case EM_SETCHARFORMAT:
    {
        const auto* format = reinterpret_cast<const CHARFORMAT2W*>(lParam);
        if (format && (format->dwMask & CFM_COLOR))
            s->textColour = (format->dwEffects & CFE_AUTOCOLOR) ? GetSysColor(COLOR_WINDOWTEXT) : format->crTextColor;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 1;
    }
    case EM_GETSEL:
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = DWORD(RichSelStart(s));
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = DWORD(RichSelEnd(s));
        return MAKELONG(RichSelStart(s), RichSelEnd(s));
    case EM_EXGETSEL:
        if (auto* range = reinterpret_cast<CHARRANGE*>(lParam))
            *range = CHARRANGE{RichSelStart(s), RichSelEnd(s)};
        return 0;
    case EM_SETSEL:
    case EM_EXSETSEL:
    {
        LONG from = LONG(wParam), to = LONG(lParam);
        if (msg == EM_EXSETSEL)
        {
            const auto* range = reinterpret_cast<const CHARRANGE*>(lParam);
            from = range ? range->cpMin : 0;
            to = range ? range->cpMax : 0;
        }
        const int size = int(s->doc.text.size());
        if (from < 0)
            from = to = size; // no selection, the caret at the end
        else if (to < 0 || to > size)
            to = size;
        s->anchor = std::clamp(int(from), 0, size);
        s->caret = std::clamp(int(to), 0, size);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case EM_REPLACESEL:
        RichReplace(hwnd, s, lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string());
        return 0;
    case WM_SETFONT:
        s->DropStyledFonts();
        return SetControlFont(hwnd, s->font, wParam, LOWORD(lParam) != 0);
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        s->focused = msg == WM_SETFOCUS;
        InvalidateRect(hwnd, nullptr, TRUE);
        NotifyParent(hwnd, s->focused ? EN_SETFOCUS : EN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        s->anchor = s->caret = RichIndexAt(hwnd, s, POINT{short(LOWORD(lParam)), short(HIWORD(lParam))});
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_KEYDOWN:
        if (s->readOnly && wParam == VK_DELETE)
            return 0;
        return RichKey(hwnd, s, wParam);
    case WM_CHAR:
        if (s->readOnly)
            return 0;
        if (wParam == VK_BACK)
        {
            if (RichSelStart(s) == RichSelEnd(s))
            {
                if (s->caret == 0)
                    return 0;
                s->caret -= 1;
            }
            RichReplace(hwnd, s, u"");
            return 0;
        }
        if (wParam >= 0x20 && !(GetKeyState(VK_CONTROL) < 0))
            RichReplace(hwnd, s, std::u16string(1, char16_t(wParam)));
        return 0;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}
} // namespace

bool RichBoldAt(HWND hwnd, int index)
{
    RichState* s = StatesOf<RichState>().Find(hwnd);
    return s && index >= 0 && size_t(index) < s->doc.bold.size() && s->doc.bold[size_t(index)];
}

int RichAlignmentAt(HWND hwnd, int index)
{
    RichState* s = StatesOf<RichState>().Find(hwnd);
    if (!s || index < 0)
        return 0;
    return s->alignment[std::min(size_t(index), s->alignment.size() - 1)];
}

bool RichItalicAt(HWND hwnd, int index)
{
    RichState* s = StatesOf<RichState>().Find(hwnd);
    return s && index >= 0 && size_t(index) < s->doc.italic.size() && s->doc.italic[size_t(index)];
}

void RegisterRichEdit()
{
    RegisterControlClass(RICHEDIT_CLASSW, ControlWindowProc<StatesOf<RichState>, PaintRich, RichMessage>,
                         CS_HREDRAW | CS_VREDRAW, IDC_IBEAM);
}
} // namespace win::controls

namespace win
{
bool RichEditIsItalic(HWND hwnd, int index) { return controls::RichItalicAt(hwnd, index); }
bool RichEditIsBold(HWND hwnd, int index) { return controls::RichBoldAt(hwnd, index); }
int RichEditAlignmentAt(HWND hwnd, int index) { return controls::RichAlignmentAt(hwnd, index); }
} // namespace win
