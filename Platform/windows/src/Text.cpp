// Fonts, text metrics and text output (TextOut, ExtTextOut, DrawText).

#include "GdiObjects.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QTextLayout>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace win
{
namespace
{
QString ToQString(const WCHAR* text, int count)
{
    return QString::fromUtf16(text, count);
}

bool FaceIs(const std::u16string& face, std::initializer_list<const char16_t*> names)
{
    for (auto* n : names)
    {
        std::u16string_view v(n);
        if (face.size() == v.size() &&
            std::equal(face.begin(), face.end(), v.begin(), [](char16_t a, char16_t b) {
                return (a >= u'A' && a <= u'Z' ? a + 32 : a) == (b >= u'A' && b <= u'Z' ? b + 32 : b);
            }))
            return true;
    }
    return false;
}

QString FamilyOf(const LOGFONTW& lf)
{
    std::u16string face(lf.lfFaceName, std::find(lf.lfFaceName, lf.lfFaceName + LF_FACESIZE, u'\0'));
    if (FaceIs(face, {u"Courier New", u"Courier", u"Consolas", u"Lucida Console", u"Fixedsys", u"Terminal"}) ||
        (lf.lfPitchAndFamily & 0x03) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN)
        return QStringLiteral("DejaVu Sans Mono");
    if (FaceIs(face, {u"Times New Roman", u"Times", u"Georgia", u"Cambria", u"Book Antiqua"}) ||
        (lf.lfPitchAndFamily & 0xF0) == FF_ROMAN)
        return QStringLiteral("DejaVu Serif");
    if (FaceIs(face, {u"", u"MS Shell Dlg", u"MS Shell Dlg 2", u"Tahoma", u"Segoe UI", u"Arial", u"Microsoft Sans Serif",
                      u"MS Sans Serif", u"Verdana", u"System", u"Helvetica", u"Calibri", u"Trebuchet MS"}))
        return QStringLiteral("DejaVu Sans");
    return QString::fromUtf16(face.data(), static_cast<qsizetype>(face.size()));
}

struct Metrics
{
    std::shared_ptr<Font> source;
    QFont font;
    QFontMetrics fm;
    explicit Metrics(const Dc& dc) : source(CurrentFont(dc)), font(source->qfont), fm(font) {}
};

int TabWidth(const QFontMetrics& fm, int chars) { return std::max(1, fm.averageCharWidth() * chars); }

// Width of a line; tabs advance to the next multiple of tabWidth when expanded.
int LineWidth(const QFontMetrics& fm, const QString& s, bool tabs, int tabWidth)
{
    if (!tabs || !s.contains(u'\t'))
        return fm.horizontalAdvance(s);
    int x = 0;
    const auto parts = s.split(u'\t');
    for (int i = 0; i < parts.size(); ++i)
    {
        x += fm.horizontalAdvance(parts[i]);
        if (i + 1 < parts.size())
            x = (x / tabWidth + 1) * tabWidth;
    }
    return x;
}

void DrawLine(QPainter& p, const QFontMetrics& fm, const QString& s, int x, int baseline, bool tabs, int tabWidth)
{
    if (!tabs || !s.contains(u'\t'))
    {
        p.drawText(QPoint(x, baseline), s);
        return;
    }
    int cx = 0;
    const auto parts = s.split(u'\t');
    for (int i = 0; i < parts.size(); ++i)
    {
        p.drawText(QPoint(x + cx, baseline), parts[i]);
        cx += fm.horizontalAdvance(parts[i]);
        if (i + 1 < parts.size())
            cx = (cx / tabWidth + 1) * tabWidth;
    }
}

QString EndEllipsis(const QFontMetrics& fm, const QString& s, int width)
{
    if (fm.horizontalAdvance(s) <= width)
        return s;
    const QString dots = QStringLiteral("...");
    for (int n = static_cast<int>(s.size()) - 1; n >= 0; --n)
    {
        QString t = s.left(n) + dots;
        if (fm.horizontalAdvance(t) <= width)
            return t;
    }
    return dots;
}

QString WordEllipsis(const QFontMetrics& fm, const QString& s, int width)
{
    if (fm.horizontalAdvance(s) <= width)
        return s;
    for (qsizetype n = s.lastIndexOf(u' '); n > 0; n = s.lastIndexOf(u' ', n - 1))
    {
        QString t = s.left(n) + QStringLiteral("...");
        if (fm.horizontalAdvance(t) <= width)
            return t;
    }
    return EndEllipsis(fm, s, width);
}

QString PathEllipsis(const QFontMetrics& fm, const QString& s, int width)
{
    if (fm.horizontalAdvance(s) <= width)
        return s;
    qsizetype cut = std::max(s.lastIndexOf(u'\\'), s.lastIndexOf(u'/'));
    if (cut < 0)
        return EndEllipsis(fm, s, width);
    QString tail = s.mid(cut);
    const QString dots = QStringLiteral("...");
    for (qsizetype n = cut - 1; n >= 0; --n)
    {
        QString t = s.left(n) + dots + tail;
        if (fm.horizontalAdvance(t) <= width)
            return t;
    }
    return EndEllipsis(fm, dots + tail, width);
}

// Breaks a paragraph into lines no wider than `width` at spaces; a word wider
// than the line stays whole unless `breakWords`.
// CJK ideographs, kana, hangul, their punctuation and full-width forms.
bool IsIdeographic(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7AF) || (u >= 0xF900 && u <= 0xFAFF) ||
           (u >= 0xFF00 && u <= 0xFFEF);
}

std::vector<QString> Wrap(const QFontMetrics& fm, const QString& text, int width, bool breakWords, bool tabs, int tabWidth)
{
    std::vector<QString> lines;
    QString line;
    qsizetype i = 0;
    while (i < text.size())
    {
        // A word ends at a blank, and on either side of an ideograph: Chinese
        // and Japanese lines break between any two such characters.
        qsizetype j = i;
        while (j < text.size() && text[j] != u' ')
        {
            const bool wide = IsIdeographic(text[j]);
            ++j;
            if (wide || (j < text.size() && IsIdeographic(text[j])))
                break;
        }
        qsizetype k = j;
        while (k < text.size() && text[k] == u' ')
            ++k;
        QString word = text.mid(i, j - i);
        QString spaces = text.mid(j, k - j);
        QString candidate = line + word;
        if (!line.isEmpty() && LineWidth(fm, candidate, tabs, tabWidth) > width)
        {
            while (line.endsWith(u' '))
                line.chop(1);
            lines.push_back(line);
            line.clear();
            candidate = word;
        }
        if (breakWords && LineWidth(fm, candidate, tabs, tabWidth) > width)
        {
            for (QChar c : word)
            {
                if (!line.isEmpty() && LineWidth(fm, line + c, tabs, tabWidth) > width)
                {
                    lines.push_back(line);
                    line.clear();
                }
                line += c;
            }
        }
        else
            line = candidate;
        line += spaces;
        i = k;
    }
    while (line.endsWith(u' '))
        line.chop(1);
    lines.push_back(line);
    return lines;
}

void FillBackground(QPainter& p, const Dc& dc, const QRect& r)
{
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(r, ToQColor(DeviceColor(dc, dc.s.bk)));
    p.restore();
}
} // namespace

QFont MakeQFont(const LOGFONTW& lf)
{
    EnsureGui();
    QFont f(FamilyOf(lf));
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferFullHinting);
    if (lf.lfQuality == NONANTIALIASED_QUALITY)
        f.setStyleStrategy(QFont::NoAntialias);
    if (lf.lfWeight > 0)
        f.setWeight(static_cast<QFont::Weight>(std::clamp<LONG>(lf.lfWeight, 100, 900)));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    LONG h = lf.lfHeight;
    if (h < 0)
        f.setPixelSize(static_cast<int>(-h));
    else if (h > 0)
    {
        // A positive height is the cell height: choose the character size that gives it.
        f.setPixelSize(static_cast<int>(h));
        int cell = QFontMetrics(f).height();
        if (cell > 0 && cell != h)
            f.setPixelSize(std::max(1, static_cast<int>(std::lround(double(h) * h / cell))));
    }
    else
        f.setPixelSize(13);
    if (lf.lfWidth > 0)
    {
        int avg = QFontMetrics(f).averageCharWidth();
        if (avg > 0)
            f.setStretch(std::clamp(static_cast<int>(lf.lfWidth * 100 / avg), 1, 4000));
    }
    return f;
}

} // namespace win

using namespace win;

HFONT CreateFontIndirectW(const LOGFONTW* lf)
{
    if (!lf)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto f = std::make_shared<Font>();
    f->lf = *lf;
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    f->qfont = MakeQFont(f->lf);
    return static_cast<HFONT>(AddGdiObject(f));
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCWSTR faceName)
{
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic);
    lf.lfUnderline = static_cast<BYTE>(underline);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (faceName)
        for (int i = 0; i < LF_FACESIZE - 1 && faceName[i]; ++i)
            lf.lfFaceName[i] = faceName[i];
    return CreateFontIndirectW(&lf);
}

BOOL GetTextMetricsW(HDC hdc, LPTEXTMETRICW tm)
{
    auto dc = FindDc(hdc);
    if (!dc || !tm)
        return FALSE;
    auto font = CurrentFont(*dc);
    QFontMetrics fm(font->qfont);
    *tm = TEXTMETRICW{};
    tm->tmAscent = fm.ascent();
    tm->tmDescent = fm.descent();
    tm->tmHeight = tm->tmAscent + tm->tmDescent;
    tm->tmInternalLeading = std::max(0, tm->tmHeight - font->qfont.pixelSize());
    tm->tmExternalLeading = std::max(0, fm.leading());
    tm->tmAveCharWidth = fm.averageCharWidth();
    tm->tmMaxCharWidth = fm.maxWidth();
    tm->tmWeight = font->lf.lfWeight ? font->lf.lfWeight : FW_NORMAL;
    tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFFFC;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    tm->tmItalic = font->lf.lfItalic;
    tm->tmUnderlined = font->lf.lfUnderline;
    tm->tmStruckOut = font->lf.lfStrikeOut;
    bool fixed = QFontInfo(font->qfont).fixedPitch();
    // As on Windows, the "fixed pitch" bit is set for variable-pitch fonts.
    tm->tmPitchAndFamily =
        static_cast<BYTE>((fixed ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE | (fixed ? FF_MODERN : FF_SWISS));
    tm->tmCharSet = DEFAULT_CHARSET;
    return TRUE;
}

int GetTextFaceW(HDC hdc, int count, LPWSTR face)
{
    auto dc = FindDc(hdc);
    if (!dc)
        return 0;
    QString family = QFontInfo(CurrentFont(*dc)->qfont).family();
    if (!face)
        return static_cast<int>(family.size()) + 1;
    int n = std::min<int>(static_cast<int>(family.size()), count - 1);
    std::memcpy(face, family.utf16(), static_cast<std::size_t>(n) * 2);
    face[n] = 0;
    return n;
}

namespace
{
// The justification share of the k-th break character of a string.
int BreakShare(const DcState& s, int k)
{
    if (s.breakCount <= 0 || k >= s.breakCount)
        return 0;
    return static_cast<int>(static_cast<long long>(s.breakExtra) * (k + 1) / s.breakCount -
                            static_cast<long long>(s.breakExtra) * k / s.breakCount);
}

// The pixels SetTextJustification adds to a string.
int JustificationOf(const DcState& s, LPCWSTR text, int count)
{
    if (s.breakCount <= 0 || !text)
        return 0;
    int extra = 0, k = 0;
    for (int i = 0; i < count; ++i)
        if (text[i] == u' ')
            extra += BreakShare(s, k++);
    return extra;
}
} // namespace

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, LPSIZE size)
{
    auto dc = FindDc(hdc);
    if (!dc || !size || count < 0 || (!text && count > 0))
        return FALSE;
    Metrics m(*dc);
    size->cx = m.fm.horizontalAdvance(ToQString(text, count)) + dc->s.charExtra * count +
               JustificationOf(dc->s, text, count);
    size->cy = m.fm.ascent() + m.fm.descent();
    return TRUE;
}

BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR text, int count, int maxExtent, LPINT fit, LPINT dx, LPSIZE size)
{
    auto dc = FindDc(hdc);
    if (!dc || count < 0)
        return FALSE;
    Metrics m(*dc);
    QString s = ToQString(text, count);
    int fitted = 0;
    for (int i = 1; i <= count; ++i)
    {
        int w = m.fm.horizontalAdvance(s.left(i)) + dc->s.charExtra * i;
        if (dx)
            dx[i - 1] = w;
        if (maxExtent < 0 || w <= maxExtent)
            fitted = i;
    }
    if (fit)
        *fit = fitted;
    if (size)
        *size = SIZE{m.fm.horizontalAdvance(s) + dc->s.charExtra * count, m.fm.ascent() + m.fm.descent()};
    return TRUE;
}

BOOL GetCharWidth32W(HDC hdc, UINT first, UINT last, LPINT widths)
{
    auto dc = FindDc(hdc);
    if (!dc || !widths || last < first)
        return FALSE;
    Metrics m(*dc);
    for (UINT c = first; c <= last; ++c)
        widths[c - first] = m.fm.horizontalAdvance(QChar(static_cast<char16_t>(c)));
    return TRUE;
}

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx)
{
    auto dc = FindDc(hdc);
    if (!dc || (!text && count > 0))
        return FALSE;
    if (dc->s.align & TA_UPDATECP)
    {
        x = dc->s.cur.x;
        y = dc->s.cur.y;
    }
    Metrics m(*dc);
    QString s = ToQString(text, static_cast<int>(count));
    int width = 0;
    if (dx)
        for (UINT i = 0; i < count; ++i)
            width += dx[i];
    else
        width = m.fm.horizontalAdvance(s) + dc->s.charExtra * static_cast<int>(count) +
                JustificationOf(dc->s, text, static_cast<int>(count));
    const bool justified = !dx && JustificationOf(dc->s, text, static_cast<int>(count)) != 0;
    int height = m.fm.ascent() + m.fm.descent();
    UINT h = dc->s.align & (TA_LEFT | TA_RIGHT | TA_CENTER);
    UINT v = dc->s.align & (TA_TOP | TA_BOTTOM | TA_BASELINE);
    int left = h == TA_RIGHT ? x - width : h == TA_CENTER ? x - width / 2 : x;
    int baseline = v == TA_BASELINE ? y : v == TA_BOTTOM ? y - m.fm.descent() : y + m.fm.ascent();
    if ((dc->s.align & TA_UPDATECP) && h != TA_CENTER)
        dc->s.cur.x = h == TA_RIGHT ? x - width : x + width;
    DcPainter p(*dc);
    if (!p.Ok())
        return TRUE;
    double angle = CurrentFont(*dc)->lf.lfEscapement / 10.0;
    QRect box;
    if (rect)
        box = QRect(QPoint(std::min(rect->left, rect->right), std::min(rect->top, rect->bottom)),
                    QPoint(std::max(rect->left, rect->right) - 1, std::max(rect->top, rect->bottom) - 1));
    if (rect && (options & ETO_OPAQUE))
        FillBackground(*p, *dc, box);
    if (rect && (options & ETO_CLIPPED))
        p->setClipRect(box, Qt::IntersectClip);
    if (angle != 0)
    {
        p->translate(x, y);
        p->rotate(-angle);
        p->translate(-x, -y);
    }
    if (dc->s.bkMode == OPAQUE)
        FillBackground(*p, *dc, QRect(left, baseline - m.fm.ascent(), width, height));
    p->setFont(m.font);
    p->setPen(ToQColor(DeviceColor(*dc, dc->s.text)));
    if (justified)
    {
        // Words drawn whole, each space widened by its share.
        int cx = left, k = 0;
        UINT start = 0;
        for (UINT i = 0; i <= count; ++i)
        {
            if (i < count && text[i] != u' ')
                continue;
            const QString word = ToQString(text + start, static_cast<int>(i - start));
            p->drawText(QPoint(cx, baseline), word);
            cx += m.fm.horizontalAdvance(word) + dc->s.charExtra * static_cast<int>(i - start);
            if (i < count)
                cx += m.fm.horizontalAdvance(QChar(u' ')) + dc->s.charExtra + BreakShare(dc->s, k++);
            start = i + 1;
        }
    }
    else if (dx || dc->s.charExtra)
    {
        int cx = left;
        for (UINT i = 0; i < count; ++i)
        {
            const QString c{QChar(text[i])};
            p->drawText(QPoint(cx, baseline), c);
            cx += dx ? dx[i] : m.fm.horizontalAdvance(c) + dc->s.charExtra;
        }
    }
    else
        p->drawText(QPoint(left, baseline), s);
    return TRUE;
}

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count)
{
    return count >= 0 && ExtTextOutW(hdc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

namespace
{
// The text as shown: "&x" underlines x (its offset goes to `underline`, -1
// for none) and "&&" is one '&', unless DT_NOPREFIX; DT_HIDEPREFIX keeps the
// text but draws no underline.
QString StripPrefixes(const QString& raw, UINT format, qsizetype& underline)
{
    underline = -1;
    if (format & DT_NOPREFIX)
        return raw;
    QString shown;
    for (qsizetype i = 0; i < raw.size(); ++i)
    {
        if (raw[i] == u'&' && i + 1 < raw.size())
        {
            ++i;
            if (raw[i] != u'&')
                underline = shown.size();
        }
        else if (raw[i] == u'&')
            continue;
        shown += raw[i];
    }
    if (format & DT_HIDEPREFIX)
        underline = -1;
    return shown;
}

// Single lines shaped once and drawn from their glyphs after that. A list
// draws the same names at every paint (each page it scrolls to, each
// thumbnail that arrives), and shaping a line, once to measure it and again to
// draw it, was most of the cost of drawing it. Kept on the GUI thread only,
// whose fonts live as long as the application object, and dropped with it;
// all lines are dropped when too many are kept.
class KeptLines
{
public:
    struct Line
    {
        int width = 0; // as QFontMetrics::horizontalAdvance measures it
        QList<QGlyphRun> runs; // glyph positions from the start of the baseline
    };

    // The GUI thread's lines; null on other threads and without a GUI.
    static KeptLines* OfThisThread()
    {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() != app->thread())
            return nullptr;
        if (!kept)
        {
            kept = new KeptLines;
            qAddPostRoutine([] {
                delete kept;
                kept = nullptr;
            });
        }
        return kept;
    }

    // The line of `text` in the font (`serial` the font object's); valid
    // until the next call.
    const Line& Shaped(std::uint64_t serial, const QFont& font, const QFontMetrics& fm, const QString& text)
    {
        Key key{serial, 0, 0, text};
        if (auto found = lines.find(key); found != lines.end())
            return found->second;
        if (lines.size() >= kMostLines)
            lines.clear();
        Line line;
        line.width = fm.horizontalAdvance(text);
        QTextLayout layout(text, font);
        QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
        option.setWrapMode(QTextOption::NoWrap);
        option.setTextDirection(QGuiApplication::layoutDirection());
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine shaped = layout.createLine();
        layout.endLayout();
        if (shaped.isValid())
        {
            const qreal ascent = shaped.ascent();
            for (QGlyphRun run : shaped.glyphRuns())
            {
                QList<QPointF> at = run.positions();
                for (QPointF& p : at)
                    p.ry() -= ascent;
                run.setPositions(at);
                line.runs.push_back(std::move(run));
            }
        }
        return lines.emplace(std::move(key), std::move(line)).first->second;
    }

    // A line too wide for `width` as `shorten` makes it, kept by font,
    // ellipsis and width.
    template <typename Shorten>
    QString Fitted(std::uint64_t serial, UINT ellipsis, int width, const QString& text, Shorten&& shorten)
    {
        Key key{serial, ellipsis, width, text};
        if (auto found = fitted.find(key); found != fitted.end())
            return found->second;
        if (fitted.size() >= kMostFitted)
            fitted.clear();
        QString shown = shorten();
        fitted.emplace(std::move(key), shown);
        return shown;
    }

private:
    // A few screens of a list's names, captions and headings.
    static constexpr std::size_t kMostLines = 4096;
    static constexpr std::size_t kMostFitted = 1024;
    struct Key
    {
        std::uint64_t font;
        UINT ellipsis;
        int width;
        QString text;
        bool operator==(const Key&) const = default;
    };
    struct Hash
    {
        std::size_t operator()(const Key& k) const
        {
            return qHash(k.text, std::size_t(k.font) * 0x9E3779B97F4A7C15ull + k.ellipsis * 31u + unsigned(k.width));
        }
    };
    std::unordered_map<Key, Line, Hash> lines;
    std::unordered_map<Key, QString, Hash> fitted;
    static inline KeptLines* kept = nullptr;
};

// One line of DrawTextExW's output and where it starts in the shown text.
struct TextLine
{
    QString text;
    qsizetype start;
};

// How DrawTextExW lays text out: the format, the DC's font metrics, the tab
// width, the height of a line, and the span lines are fitted to (the
// rectangle less the margins).
struct TextLayout
{
    UINT format;
    const QFontMetrics& fm;
    bool tabs;
    int tabWidth;
    int lineHeight;
    int left, right;
    int width;
    // The kept lines, where lines in this font are kept (else null).
    KeptLines* kept = nullptr;
    const QFont* font = nullptr;
    std::uint64_t fontSerial = 0;

    int Width(const QString& s) const { return LineWidth(fm, s, tabs, tabWidth); }
    // Whether a line is drawn from kept glyphs: one without tabs to expand.
    bool Keeps(const QString& s) const { return kept && !(tabs && s.contains(u'\t')); }
};

// The lines to draw: one for DT_SINGLELINE (without its line breaks, which
// also drop the underline), else one per paragraph, word-wrapped to the
// width with DT_WORDBREAK.
std::vector<TextLine> BreakLines(const TextLayout& t, const QString& shown, qsizetype& underline)
{
    std::vector<TextLine> lines;
    if (t.format & DT_SINGLELINE)
    {
        QString one = shown;
        one.remove(u'\r');
        one.remove(u'\n');
        if (one.size() != shown.size())
            underline = -1;
        lines.push_back(TextLine{one, 0});
        return lines;
    }
    qsizetype start = 0;
    while (start <= shown.size())
    {
        qsizetype end = start;
        while (end < shown.size() && shown[end] != u'\r' && shown[end] != u'\n')
            ++end;
        QString para = shown.mid(start, end - start);
        if (t.format & DT_WORDBREAK)
        {
            qsizetype offset = start;
            for (auto& l : Wrap(t.fm, para, t.width, (t.format & DT_EDITCONTROL) != 0, t.tabs, t.tabWidth))
            {
                qsizetype at = shown.indexOf(l, offset);
                lines.push_back(TextLine{l, at < 0 ? offset : at});
                offset = (at < 0 ? offset : at) + l.size();
            }
        }
        else
            lines.push_back(TextLine{para, start});
        if (end >= shown.size())
            break;
        start = end + ((shown[end] == u'\r' && end + 1 < shown.size() && shown[end + 1] == u'\n') ? 2 : 1);
    }
    return lines;
}

// A line too wide for the rectangle, shortened with the ellipsis the format
// asks for; `width` gets the width of what is answered (a line that fits is
// measured once: its text is shaped again only to be drawn).
constexpr UINT kEllipses = DT_PATH_ELLIPSIS | DT_END_ELLIPSIS | DT_WORD_ELLIPSIS;

QString Ellipsized(const TextLayout& t, const QString& s)
{
    if (t.format & DT_PATH_ELLIPSIS)
        return PathEllipsis(t.fm, s, t.width);
    if (t.format & DT_END_ELLIPSIS)
        return EndEllipsis(t.fm, s, t.width);
    return WordEllipsis(t.fm, s, t.width);
}

QString Shortened(const TextLayout& t, const QString& s, int& width)
{
    width = t.Width(s);
    if (width <= t.width || !(t.format & kEllipses))
        return s;
    QString shown = Ellipsized(t, s);
    width = t.Width(shown);
    return shown;
}

// The same from the kept lines; `line` gets the kept line of what is
// answered (valid until the next use of the kept lines).
QString ShortenedKept(const TextLayout& t, const QString& s, int& width, const KeptLines::Line*& line)
{
    line = &t.kept->Shaped(t.fontSerial, *t.font, t.fm, s);
    width = line->width;
    if (width <= t.width || !(t.format & kEllipses))
        return s;
    QString shown = t.kept->Fitted(t.fontSerial, t.format & kEllipses, t.width, s, [&] { return Ellipsized(t, s); });
    line = &t.kept->Shaped(t.fontSerial, *t.font, t.fm, shown);
    width = line->width;
    return shown;
}

// Draws the lines from `top` down, aligned in the rectangle less its margins;
// the underlined prefix character is drawn where its line was not shortened.
void DrawLines(DcPainter& p, const Dc& dc, const TextLayout& t, const std::vector<TextLine>& lines, int top,
               qsizetype underline)
{
    const QFontMetrics& fm = t.fm;
    QColor color = ToQColor(DeviceColor(dc, dc.s.text));
    int y = top;
    for (auto& l : lines)
    {
        int lw = 0;
        const KeptLines::Line* kept = nullptr;
        QString s = t.Keeps(l.text) ? ShortenedKept(t, l.text, lw, kept) : Shortened(t, l.text, lw);
        int x = t.left;
        if (t.format & DT_CENTER)
            x = t.left + (t.width - lw) / 2;
        else if (t.format & DT_RIGHT)
            x = t.right - lw;
        int baseline = y + fm.ascent();
        if (dc.s.bkMode == OPAQUE && !(t.format & DT_PREFIXONLY))
            FillBackground(*p, dc, QRect(x, y, lw, t.lineHeight));
        p->setPen(color);
        if (!(t.format & DT_PREFIXONLY))
        {
            if (kept)
                for (const QGlyphRun& run : kept->runs)
                    p->drawGlyphRun(QPointF(x, baseline), run);
            else
                DrawLine(*p, fm, s, x, baseline, t.tabs, t.tabWidth);
        }
        qsizetype u = underline - l.start;
        if (underline >= 0 && u >= 0 && u < s.size() && s == l.text)
        {
            int ux = x + t.Width(s.left(u));
            int uw = fm.horizontalAdvance(s.mid(u, 1));
            int uy = baseline + std::max(1, fm.underlinePos());
            p->fillRect(QRect(ux, uy, uw, std::max(1, fm.lineWidth())), color);
        }
        y += t.lineHeight;
    }
}

// Tab stops every eight average characters, or as DT_TABSTOP's high byte
// or the parameters say.
int TabChars(UINT& format, const DRAWTEXTPARAMS* params)
{
    int tabChars = 8;
    if (format & DT_TABSTOP)
    {
        tabChars = static_cast<int>((format >> 8) & 0xFF);
        format &= ~0xFF00u; // the tab stop is not a format bit
    }
    if (params && params->iTabLength > 0)
        tabChars = params->iTabLength;
    return tabChars;
}
} // namespace

int DrawTextExW(HDC hdc, LPWSTR text, int count, LPRECT rect, UINT format, DRAWTEXTPARAMS* params)
{
    auto dc = FindDc(hdc);
    if (!dc || !rect || !text)
        return 0;
    if (count < 0)
        count = static_cast<int>(std::char_traits<char16_t>::length(text));
    int tabChars = TabChars(format, params);
    Metrics m(*dc);
    int leftMargin = params ? params->iLeftMargin : 0, rightMargin = params ? params->iRightMargin : 0;
    TextLayout t{.format = format,
                 .fm = m.fm,
                 .tabs = (format & DT_EXPANDTABS) != 0,
                 .tabWidth = TabWidth(m.fm, tabChars),
                 .lineHeight = m.fm.ascent() + m.fm.descent() +
                               ((format & DT_EXTERNALLEADING) ? std::max(0, m.fm.leading()) : 0),
                 .left = rect->left + leftMargin,
                 .right = rect->right - rightMargin,
                 .width = rect->right - rect->left - leftMargin - rightMargin};
    // Lines are kept for fonts drawn without lines of their own.
    const LOGFONTW& lf = m.source->lf;
    if (!lf.lfUnderline && !lf.lfStrikeOut && !(format & DT_CALCRECT))
        t.kept = KeptLines::OfThisThread();
    if (t.kept)
    {
        t.font = &m.font;
        t.fontSerial = m.source->serial;
    }
    qsizetype underline = -1;
    QString shown = StripPrefixes(QString::fromUtf16(text, count), format, underline);
    std::vector<TextLine> lines = BreakLines(t, shown, underline);
    int total = t.lineHeight * static_cast<int>(lines.size());
    if (params)
        params->uiLengthDrawn = static_cast<UINT>(count);
    // DT_MODIFYSTRING: a single line shortened by its ellipsis is written
    // back as it is drawn; the caller's buffer holds the text and four
    // characters more, the answer ending with a zero.
    if ((format & DT_MODIFYSTRING) && (format & kEllipses) && (format & DT_SINGLELINE) && lines.size() == 1)
    {
        int width = 0;
        const QString drawn = Shortened(t, lines.front().text, width);
        if (drawn != lines.front().text)
        {
            const qsizetype n = std::min<qsizetype>(drawn.size(), qsizetype(count) + 3);
            std::copy_n(reinterpret_cast<const char16_t*>(drawn.utf16()), n, text);
            text[n] = 0;
        }
    }

    if (format & DT_CALCRECT)
    {
        int widest = 0;
        for (auto& l : lines)
            widest = std::max(widest, t.Width(l.text));
        rect->right = rect->left + widest + leftMargin + rightMargin;
        rect->bottom = rect->top + total;
        return total;
    }

    int top = rect->top;
    if (format & DT_SINGLELINE)
    {
        if (format & DT_VCENTER)
            top = rect->top + (rect->bottom - rect->top - t.lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rect->bottom - t.lineHeight;
    }
    DcPainter p(*dc);
    if (p.Ok())
    {
        if (!(format & DT_NOCLIP))
            p->setClipRect(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top),
                           Qt::IntersectClip);
        p->setFont(m.font);
        DrawLines(p, *dc, t, lines, top, underline);
    }
    if (format & DT_SINGLELINE && (format & (DT_VCENTER | DT_BOTTOM)))
        return top - rect->top + total;
    return total;
}

int DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format)
{
    return DrawTextExW(hdc, const_cast<LPWSTR>(text), count, rect, format & ~static_cast<UINT>(DT_MODIFYSTRING), nullptr);
}
