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
        return out;
    }
    bool italic = false;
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
                out.text += next;
                out.italic.push_back(italic);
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
            else if (word == u"u" && hasNumber)
            {
                out.text += char16_t(static_cast<unsigned short>(number));
                out.italic.push_back(italic);
                // The fallback character for readers without Unicode.
                if (j < document.size() && document[j] != u'\\' && document[j] != u'{' && document[j] != u'}')
                    ++j;
            }
            else if (word == u"par" || word == u"line")
            {
                out.text += u'\n';
                out.italic.push_back(italic);
            }
            i = j;
            continue;
        }
        if (c != u'\r' && c != u'\n')
        {
            out.text += c;
            out.italic.push_back(italic);
        }
        ++i;
    }
    return out;
}
} // namespace win

namespace win::controls
{
bool RichItalicAt(HWND hwnd, int index);
namespace
{
struct RichState
{
    RichText doc;
    int anchor = 0; // the selection's fixed end
    int caret = 0;  // its moving end, where the caret shows
    DWORD eventMask = ENM_NONE;
    HFONT font = nullptr;
    HFONT italicFont = nullptr;
    COLORREF background = 0xFFFFFF;
    COLORREF textColour = 0;
    bool focused = false;
    // Where each unit was drawn last (client co-ordinates), for the mouse.
    std::vector<RECT> places;
    ~RichState()
    {
        if (italicFont)
            DeleteObject(italicFont);
    }
};

int RichSelStart(const RichState* s) { return std::min(s->anchor, s->caret); }
int RichSelEnd(const RichState* s) { return std::max(s->anchor, s->caret); }

HFONT RichItalicFont(RichState* s)
{
    if (!s->italicFont)
    {
        LOGFONTW f{};
        GetObjectW(FontOr(s->font), sizeof f, &f);
        f.lfItalic = 1;
        s->italicFont = CreateFontIndirectW(&f);
    }
    return s->italicFont;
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
    s->doc.italic.erase(s->doc.italic.begin() + a, s->doc.italic.begin() + b);
    s->doc.italic.insert(s->doc.italic.begin() + a, with.size(), false);
    s->anchor = s->caret = a + int(with.size());
    RichChanged(hwnd, s);
}

// Lays the text out from the client's top left, wrapping at its width;
// draws it when a DC is given.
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
    s->places.assign(s->doc.text.size() + 1, RECT{});
    int x = 2, y = 1;
    const int a = RichSelStart(s), b = RichSelEnd(s);
    if (draw)
        SetBkMode(dc, TRANSPARENT);
    for (size_t i = 0; i < s->doc.text.size(); ++i)
    {
        const char16_t c = s->doc.text[i];
        if (c == u'\n')
        {
            s->places[i] = RECT{x, y, x, y + lineHeight};
            x = 2, y += lineHeight;
            continue;
        }
        SelectObject(dc, s->doc.italic[i] ? RichItalicFont(s) : FontOr(s->font));
        SIZE extent{};
        GetTextExtentPoint32W(dc, &c, 1, &extent);
        if (x + extent.cx > width + 2 && x > 2)
            x = 2, y += lineHeight;
        s->places[i] = RECT{x, y, x + extent.cx, y + lineHeight};
        if (draw)
        {
            const bool selected = int(i) >= a && int(i) < b && s->focused;
            if (selected)
            {
                HBRUSH mark = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
                FillRect(dc, &s->places[i], mark);
                DeleteObject(mark);
            }
            SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : s->textColour);
            TextOutW(dc, x, y, &c, 1);
        }
        x += extent.cx;
    }
    s->places.back() = RECT{x, y, x, y + lineHeight};
    if (draw && s->focused)
    {
        const RECT at = s->places[size_t(std::clamp(s->caret, 0, int(s->doc.text.size())))];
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
        s->doc.italic.erase(s->doc.italic.begin() + a, s->doc.italic.begin() + b);
        s->doc.italic.insert(s->doc.italic.begin() + a, parsed.italic.begin(), parsed.italic.end());
        s->anchor = s->caret = a + int(parsed.text.size());
    }
    else
    {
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
        return 0;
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
        if (s->italicFont)
            DeleteObject(std::exchange(s->italicFont, nullptr));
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
    case WM_KEYDOWN: return RichKey(hwnd, s, wParam);
    case WM_CHAR:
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
} // namespace win
