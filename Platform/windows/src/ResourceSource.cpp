// The resource compiler: source text to the binary resource file.

#include "Platform/windows/ResourceSource.h"

#include "Platform/win32/Utf.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/Window.h"
#include "ResourceFormat.h"

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

namespace win
{
namespace
{
// One lexed piece of source. Which fields count depends on `kind`: a quoted string leaves `text`
// empty and fills `string`, so quoted text such as "end" can't be taken for the keyword, because
// the parser compares keywords with `text`.
struct Token
{
    enum Kind
    {
        Word,
        Number,
        String,
        Bar,
        // Marks the end of the source. It is the last token in the list, and the parser relies on
        // it as a stop that it can peek at again and again.
        End
    } kind;
    std::string text;      // words and numbers as written
    std::u16string string; // decoded string tokens
    // Wider than the 16- and 32-bit fields it ends up in, so the parser can still see that a value
    // such as 70000 or -40000 is out of range before narrowing it.
    long long number = 0;
    // Counted from 1, and taken after blanks and comments are skipped, so it is the line the token
    // itself starts on.
    int line = 0;
};

// Thrown for malformed source from anywhere in the lexer or parser and caught in CompileInto,
// which turns it into an error text. Its own type keeps other exceptions, such as running out of
// memory, from being reported as source errors.
struct Failure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Splits source text into tokens in one pass, and stays in use afterwards as the parser's way to
// report errors under the source's name.
class Lexer
{
public:
    // Keeps a reference to the text but its own copy of the name, so the text has to outlive the
    // calls to All.
    Lexer(const std::string& text, std::string name) : src(text), file(std::move(name)) {}

    // Yields at least one token even for empty text, because End is stored before the loop
    // returns. Parser needs that: it indexes its list without testing for an empty one.
    std::vector<Token> All()
    {
        std::vector<Token> out;
        for (;;)
        {
            Token t = Next();
            out.push_back(t);
            if (t.kind == Token::End)
                return out;
        }
    }
    // Builds messages such as "app.txt:12: unknown escape \q". Being [[noreturn]], it lets callers
    // carry on after a check without a return or break of their own.
    [[noreturn]] void Fail(int atLine, const std::string& what) const
    {
        throw Failure(file + ":" + std::to_string(atLine) + ": " + what);
    }
    // The display name, also used by the parser to record where a resource number was first given.
    const std::string& File() const { return file; }

private:
    // Skips blanks and comments, then decides by the first character: a bar, a quoted string, or
    // else a run of characters that becomes a number or a word.
    Token Next()
    {
        // Repeats because blanks and comments can alternate. The pass ends once neither is left in
        // front of the token.
        for (;;)
        {
            while (pos < src.size() && (src[pos] == ' ' || src[pos] == '\t' || src[pos] == '\r' || src[pos] == '\n'))
                if (src[pos++] == '\n')
                    ++line;
            if (pos < src.size() && src[pos] == '#')
            {
                // Stops in front of the newline instead of consuming it, so that the
                // blank-skipping loop above counts the line. Skipping it here would put later
                // error lines one too low.
                while (pos < src.size() && src[pos] != '\n')
                    ++pos;
                continue;
            }
            break;
        }
        Token t;
        t.line = line;
        if (pos >= src.size())
        {
            t.kind = Token::End;
            return t;
        }
        char c = src[pos];
        if (c == '|')
        {
            ++pos;
            t.kind = Token::Bar;
            t.text = "|";
            return t;
        }
        if (c == '"')
        {
            ++pos;
            std::string raw;
            std::u16string out;
            // Plain characters gather in `raw` as UTF-8 bytes and are converted together, since
            // converting byte by byte would break characters that take several bytes. The result
            // is added to `out`, and `raw` starts afresh.
            auto flush = [&] {
                out += win32::Utf8ToUtf16(raw);
                raw.clear();
            };
            for (;;)
            {
                // A string has to close on the line where it opens; a line break inside the text
                // is written as \n.
                if (pos >= src.size() || src[pos] == '\n')
                    Fail(t.line, "unterminated string");
                char d = src[pos++];
                if (d == '"')
                    break;
                if (d != '\\')
                {
                    raw += d;
                    continue;
                }
                if (pos >= src.size())
                    Fail(t.line, "unterminated string");
                char e = src[pos++];
                switch (e)
                {
                case 'n': raw += '\n'; break;
                case 't': raw += '\t'; break;
                case 'r': raw += '\r'; break;
                case '0': raw += '\0'; break;
                case '"': raw += '"'; break;
                case '\\': raw += '\\'; break;
                case 'u':
                {
                    // Four digits must remain in the text, which lets the loop below read without
                    // testing the position again.
                    if (pos + 4 > src.size())
                        Fail(t.line, "bad \\u escape");
                    unsigned v = 0;
                    for (int i = 0; i < 4; ++i)
                    {
                        char h = src[pos++];
                        int digit = (h >= '0' && h <= '9') ? h - '0' : (h >= 'a' && h <= 'f') ? h - 'a' + 10
                                                            : (h >= 'A' && h <= 'F')   ? h - 'A' + 10
                                                                                       : -1;
                        if (digit < 0)
                            Fail(t.line, "bad \\u escape");
                        v = v * 16 + static_cast<unsigned>(digit);
                    }
                    // Text before the escape must be converted first, or the escaped character
                    // would land ahead of it. The value is then added directly as one UTF-16 unit,
                    // so a character beyond 0xFFFF is written as two escapes, a surrogate pair.
                    flush();
                    out += static_cast<char16_t>(v);
                    break;
                }
                default: Fail(t.line, std::string("unknown escape \\") + e);
                }
            }
            flush();
            t.kind = Token::String;
            t.string = std::move(out);
            return t;
        }
        // A word runs up to a blank, bar, quote or '#', so "WS_POPUP|WS_CAPTION" gives three
        // tokens without needing spaces.
        std::string word;
        while (pos < src.size() && !std::isspace(static_cast<unsigned char>(src[pos])) && src[pos] != '|' &&
               src[pos] != '"' && src[pos] != '#')
            word += src[pos++];
        t.text = word;
        // The sign is taken off first so that the digit and hex tests see the number itself. A
        // lone "-" or "-x" has no leading digit and stays a word.
        bool negative = !word.empty() && word[0] == '-';
        std::string digits = negative ? word.substr(1) : word;
        if (!digits.empty() && std::isdigit(static_cast<unsigned char>(digits[0])))
        {
            char* end = nullptr;
            // The base is chosen here rather than left to strtoll, which would read a leading zero
            // as octal: "010" is 10, "0x1F" is 31 and "-0x10" is -16.
            bool hex = digits.size() > 2 && (digits[1] == 'x' || digits[1] == 'X');
            long long v = std::strtoll(digits.c_str(), &end, hex ? 16 : 10);
            // Anything left over after the digits is an error, so "12ab" is refused instead of
            // being read as 12. A bare "0x" fails too: it is parsed as decimal and stops at the x.
            if (*end)
                Fail(t.line, "bad number '" + word + "'");
            t.kind = Token::Number;
            t.number = negative ? -v : v;
            return t;
        }
        t.kind = Token::Word;
        return t;
    }

    // Read by Next alone; Fail and File use `file`, so they don't depend on the text.
    const std::string& src;
    std::string file;
    std::size_t pos = 0;
    int line = 1;
};

// Maps style names to their bits for Style(). The table is built on the first call and shared from
// then on. Names of different control classes share values, and nothing here ties a name to a
// class: BS_CHECKBOX and ES_RIGHT are both 0x2.
const std::map<std::string, DWORD>& StyleNames()
{
    // Not every value is a single bit. The button kinds are numbers in the low bits, so
    // BS_DEFPUSHBUTTON | BS_CHECKBOX gives 0x3, which is BS_AUTOCHECKBOX. DS_SHELLFONT is
    // DS_SETFONT and DS_FIXEDSYS together. WS_GROUP equals WS_MINIMIZEBOX, and WS_TABSTOP equals
    // WS_MAXIMIZEBOX; the kind of window decides which is meant.
    static const std::map<std::string, DWORD> names = {
        {"WS_OVERLAPPED", 0x00000000}, {"WS_POPUP", 0x80000000},     {"WS_CHILD", 0x40000000},
        {"WS_MINIMIZE", 0x20000000},   {"WS_VISIBLE", 0x10000000},   {"WS_DISABLED", 0x08000000},
        {"WS_CLIPSIBLINGS", 0x04000000}, {"WS_CLIPCHILDREN", 0x02000000}, {"WS_MAXIMIZE", 0x01000000},
        {"WS_CAPTION", 0x00C00000},    {"WS_BORDER", 0x00800000},    {"WS_DLGFRAME", 0x00400000},
        {"WS_VSCROLL", 0x00200000},    {"WS_HSCROLL", 0x00100000},   {"WS_SYSMENU", 0x00080000},
        {"WS_THICKFRAME", 0x00040000}, {"WS_GROUP", 0x00020000},     {"WS_TABSTOP", 0x00010000},
        {"WS_MINIMIZEBOX", 0x00020000}, {"WS_MAXIMIZEBOX", 0x00010000},
        {"WS_EX_DLGMODALFRAME", 0x1},  {"WS_EX_NOPARENTNOTIFY", 0x4}, {"WS_EX_TOPMOST", 0x8},
        {"WS_EX_TRANSPARENT", 0x20},   {"WS_EX_TOOLWINDOW", 0x80},   {"WS_EX_CLIENTEDGE", 0x200},
        {"WS_EX_STATICEDGE", 0x20000}, {"WS_EX_CONTROLPARENT", 0x10000},
        {"DS_ABSALIGN", 0x01},         {"DS_SYSMODAL", 0x02},        {"DS_3DLOOK", 0x04},
        {"DS_FIXEDSYS", 0x08},         {"DS_NOFAILCREATE", 0x10},    {"DS_LOCALEDIT", 0x20},
        {"DS_SETFONT", 0x40},          {"DS_MODALFRAME", 0x80},      {"DS_NOIDLEMSG", 0x100},
        {"DS_SETFOREGROUND", 0x200},   {"DS_CONTROL", 0x400},        {"DS_CENTER", 0x800},
        {"DS_CENTERMOUSE", 0x1000},    {"DS_CONTEXTHELP", 0x2000},   {"DS_SHELLFONT", 0x48},
        {"BS_PUSHBUTTON", 0x0},        {"BS_DEFPUSHBUTTON", 0x1},    {"BS_CHECKBOX", 0x2},
        {"BS_AUTOCHECKBOX", 0x3},      {"BS_RADIOBUTTON", 0x4},      {"BS_3STATE", 0x5},
        {"BS_AUTO3STATE", 0x6},        {"BS_GROUPBOX", 0x7},         {"BS_USERBUTTON", 0x8},
        {"BS_AUTORADIOBUTTON", 0x9},   {"BS_OWNERDRAW", 0xB},        {"BS_LEFTTEXT", 0x20},
        {"BS_ICON", 0x40},             {"BS_BITMAP", 0x80},          {"BS_LEFT", 0x100},
        {"BS_RIGHT", 0x200},           {"BS_CENTER", 0x300},         {"BS_TOP", 0x400},
        {"BS_BOTTOM", 0x800},          {"BS_VCENTER", 0xC00},        {"BS_MULTILINE", 0x2000},
        {"BS_FLAT", 0x8000},           {"ES_LEFT", 0x0},             {"ES_CENTER", 0x1},
        {"ES_RIGHT", 0x2},             {"ES_MULTILINE", 0x4},        {"ES_UPPERCASE", 0x8},
        {"ES_LOWERCASE", 0x10},        {"ES_PASSWORD", 0x20},        {"ES_AUTOVSCROLL", 0x40},
        {"ES_AUTOHSCROLL", 0x80},      {"ES_NOHIDESEL", 0x100},      {"ES_READONLY", 0x800},
        {"ES_WANTRETURN", 0x1000},     {"ES_NUMBER", 0x2000},        {"SS_LEFT", 0x0},
        {"SS_CENTER", 0x1},            {"SS_RIGHT", 0x2},            {"SS_ICON", 0x3},
        {"SS_BLACKRECT", 0x4},         {"SS_GRAYRECT", 0x5},         {"SS_WHITERECT", 0x6},
        {"SS_BLACKFRAME", 0x7},        {"SS_GRAYFRAME", 0x8},        {"SS_WHITEFRAME", 0x9},
        {"SS_SIMPLE", 0xB},            {"SS_LEFTNOWORDWRAP", 0xC},   {"SS_OWNERDRAW", 0xD},
        {"SS_BITMAP", 0xE},            {"SS_ETCHEDHORZ", 0x10},      {"SS_ETCHEDVERT", 0x11},
        {"SS_ETCHEDFRAME", 0x12},      {"SS_NOTIFY", 0x100},         {"SS_CENTERIMAGE", 0x200},
        {"SS_SUNKEN", 0x1000},         {"SS_NOPREFIX", 0x80},        {"SS_ENDELLIPSIS", 0x4000},
        {"SS_PATHELLIPSIS", 0x8000},   {"CBS_SIMPLE", 0x1},          {"CBS_DROPDOWN", 0x2},
        {"CBS_DROPDOWNLIST", 0x3},     {"CBS_AUTOHSCROLL", 0x40},    {"CBS_SORT", 0x100},
        {"CBS_HASSTRINGS", 0x200},     {"LBS_NOTIFY", 0x1},          {"LBS_SORT", 0x2},
        {"LBS_OWNERDRAWFIXED", 0x10},  {"LBS_HASSTRINGS", 0x40},     {"LBS_EXTENDEDSEL", 0x800},
        {"LBS_NOINTEGRALHEIGHT", 0x100}, {"LBS_MULTIPLESEL", 0x8},  {"LBS_OWNERDRAWVARIABLE", 0x20},
        {"SBS_HORZ", 0x0},
        {"SBS_VERT", 0x1},             {"HDS_HORZ", 0x0},            {"HDS_BUTTONS", 0x2},
        {"HDS_FULLDRAG", 0x80},        {"TCS_BOTTOM", 0x2},          {"TCS_BUTTONS", 0x100},
        {"TCS_FIXEDWIDTH", 0x400},
        {"TVS_HASBUTTONS", 0x1},       {"TVS_HASLINES", 0x2},        {"TVS_LINESATROOT", 0x4},
        {"TVS_SHOWSELALWAYS", 0x20},
        {"LVS_REPORT", 0x1},           {"LVS_SINGLESEL", 0x4},       {"LVS_SHOWSELALWAYS", 0x8},
        {"LVS_NOSORTHEADER", 0x8000},  {"LVS_NOCOLUMNHEADER", 0x4000},
        {"UDS_SETBUDDYINT", 0x2},      {"UDS_ALIGNRIGHT", 0x4},      {"UDS_ARROWKEYS", 0x20},
    };
    return names;
}

// Appends fields to a growing byte buffer in the layout that ResourceReader reads back. It adds no
// padding; Parser::Write aligns whole entries.
class Writer
{
public:
    // Stores the low 16 bits of `v`: 241 becomes the bytes F1 00.
    void U16(unsigned v) { Put(&v, 2); }
    void U32(std::uint32_t v) { Put(&v, 4); }
    void I16(int v)
    {
        auto s = static_cast<std::int16_t>(v);
        Put(&s, 2);
    }
    // The length prefix counts UTF-16 units, not bytes, and no terminator is written. "File" takes
    // 4 + 8 bytes, and an empty string just its 4-byte zero.
    void Str(const std::u16string& s)
    {
        U32(static_cast<std::uint32_t>(s.size()));
        Put(s.data(), s.size() * 2);
    }
    void Bytes(const std::vector<BYTE>& b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
    // Public so that a finished block can be moved out into an entry or copied into another
    // writer.
    std::vector<BYTE> bytes;

private:
    // Copies the value as it lies in memory. The file's numbers are little-endian, so this depends
    // on a little-endian host, as ResourceReader's memcpy does.
    void Put(const void* p, std::size_t n)
    {
        auto* b = static_cast<const BYTE*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
};

// What the sources of one data file have given so far: the entries in
// source order, and where each (type, number) was first given.
struct Collected
{
    using Key = std::pair<unsigned, std::uint32_t>;
    // Becomes the entry order of the file, and its size becomes the entry count.
    std::vector<std::pair<Key, std::vector<BYTE>>> entries;
    // Holds the file name and line of the statement, so a duplicate in another source can point
    // back to the first one.
    std::map<Key, std::pair<std::string, int>> seen;
};

// Walks the token list once, one method per kind of block, looking a single token ahead. Each
// statement's data is built in a Writer of its own and added to the collected entries when
// complete.
class Parser
{
public:
    // Keeps a reference to the lexer for error messages, so the lexer must outlive the parser.
    // `base` is the directory that relative file names start from.
    Parser(const Lexer& lx, std::vector<Token> t, std::string base) : lexer(lx), tokens(std::move(t)), dir(std::move(base)) {}

    // Adds this source's statements to `into`; a number already given, here
    // or in an earlier source, fails with this source's line.
    void Run(Collected& into)
    {
        auto& entries = into.entries;
        auto remember = [&](const Collected::Key& key, const Token& kw, const std::string& what) {
            // insert leaves an existing entry alone, so on a duplicate `at` still gives the first
            // place. The same number may be used with different types, since the key is the pair:
            // menu 5 and dialog 5 can stand together.
            auto [at, fresh] = into.seen.insert({key, {lexer.File(), kw.line}});
            if (fresh)
                return;
            std::string message = "duplicate " + what + " " + std::to_string(key.second);
            // The other place is named when it lies in another source; within one file the message
            // carries just the repeated line.
            if (at->second.first != lexer.File())
                message += " (also in " + at->second.first + ":" + std::to_string(at->second.second) + ")";
            lexer.Fail(kw.line, message);
        };
        while (Peek().kind != Token::End)
        {
            Token kw = Take();
            if (kw.kind != Token::Word)
                lexer.Fail(kw.line, "a statement must start with a keyword, not '" + kw.text + "'");
            unsigned type = 0;
            Writer w;
            std::uint32_t id = 0;
            if (kw.text == "string")
            {
                type = ResourceString;
                id = Id();
                auto s = Take(Token::String, "a quoted string");
                // The text goes in without a length prefix, unlike strings inside menus and
                // dialogs, because the entry's size already gives it: size / 2 units.
                w.Bytes(std::vector<BYTE>(reinterpret_cast<const BYTE*>(s.string.data()),
                                          reinterpret_cast<const BYTE*>(s.string.data()) + s.string.size() * 2));
            }
            else if (kw.text == "menu")
            {
                type = ResourceMenu;
                id = Id();
                MenuItems(w, kw.line);
            }
            else if (kw.text == "dialog")
            {
                type = ResourceDialog;
                id = Id();
                Dialog(w, kw.line);
            }
            else if (kw.text == "accelerators")
            {
                type = ResourceAccelerator;
                id = Id();
                Accelerators(w, kw.line);
            }
            else if (kw.text == "toolbar")
            {
                type = ResourceToolbar;
                id = Id();
                Toolbar(w, kw.line);
            }
            else if (kw.text == "icon" || kw.text == "bitmap" || kw.text == "rcdata" || kw.text == "cursor" ||
                     kw.text == "wave")
            {
                type = kw.text == "icon" ? ResourceIcon : kw.text == "bitmap" ? ResourceBitmap
                       : kw.text == "rcdata" ? ResourceData
                       : kw.text == "wave"   ? ResourceWave
                                             : ResourceCursor;
                id = Id();
                Token path = Take(Token::String, "a file name");
                if (type == ResourceCursor)
                {
                    // Both hotspot numbers are written in front of the cursor's file bytes even
                    // when the source leaves them out, as 0 and 0, so the picture starts at offset
                    // 8 in any case.
                    int hx = 0, hy = 0;
                    if (IsWord("hotspot"))
                    {
                        Take();
                        hx = static_cast<int>(Take(Token::Number, "the hotspot x").number);
                        hy = static_cast<int>(Take(Token::Number, "the hotspot y").number);
                    }
                    w.U32(static_cast<std::uint32_t>(hx));
                    w.U32(static_cast<std::uint32_t>(hy));
                }
                w.Bytes(ReadFile(path));
                // A further string after the first file name can only be another picture, as
                // statements start with a word.
                if (type == ResourceIcon && Peek().kind == Token::String)
                {
                    // Several pictures make an icon group; the first one is
                    // also the icon itself.
                    Writer group;
                    // Copies `w.bytes` instead of moving it, because the first picture is still
                    // needed below for the plain icon entry.
                    std::vector<std::vector<BYTE>> images{w.bytes};
                    while (Peek().kind == Token::String)
                        images.push_back(ReadFile(Take()));
                    group.U32(static_cast<std::uint32_t>(images.size()));
                    for (auto& image : images)
                    {
                        group.U32(static_cast<std::uint32_t>(image.size()));
                        group.Bytes(image);
                    }
                    // The group shares the icon's number under its own type and is stored ahead of
                    // it. An icon 1 with two files gives entry (14, 1) holding count 2 and both
                    // pictures, then entry (3, 1) holding the first.
                    remember({ResourceIconGroup, id}, kw, "icon");
                    entries.push_back({{ResourceIconGroup, id}, std::move(group.bytes)});
                }
            }
            else
                lexer.Fail(kw.line, "unknown statement '" + kw.text + "'");
            // Checked before the entry is added, so `entries` doesn't get two items with the same
            // type and number.
            remember({type, id}, kw, kw.text);
            entries.push_back({{type, id}, std::move(w.bytes)});
        }
    }

    // Lays out the whole file: an 8-byte header, then a 12-byte head and the data for each entry.
    // It needs no parser state, so sources that were parsed separately can be written together.
    static std::vector<BYTE> Write(const Collected& collected)
    {
        const auto& entries = collected.entries;
        Writer out;
        out.Bytes({'L', 'R', 'S', '1'});
        out.U32(static_cast<std::uint32_t>(entries.size()));
        for (auto& [key, data] : entries)
        {
            out.U16(key.first);
            out.U16(0);
            out.U32(key.second);
            // The size leaves out the padding, so a reader has to round it up to find the next
            // entry.
            out.U32(static_cast<std::uint32_t>(data.size()));
            out.Bytes(data);
            // Aligning the total length aligns the data as well, since header and entry heads are
            // multiples of 4. Data of 5 bytes gets 3 zeros; 8 bytes or none get nothing.
            while (out.bytes.size() % 4)
                out.bytes.push_back(0);
        }
        return out.bytes;
    }

private:
    const Token& Peek() const { return tokens[index]; }
    // Doesn't step past the final End token, so taking more at the end of the source returns End
    // again and Peek stays in range.
    Token Take() { return tokens[index < tokens.size() - 1 ? index++ : index]; }
    // Takes a token that must be of the given kind; `what` completes the message "expected ...".
    Token Take(Token::Kind kind, const std::string& what)
    {
        int previousLine = index > 0 ? tokens[index - 1].line : 1;
        Token t = Take();
        if (t.kind != kind)
        {
            // At the end of the file the fault belongs to the last line written.
            int at = t.kind == Token::End ? previousLine : t.line;
            lexer.Fail(at, "expected " + what + (t.kind == Token::End ? " before the end" : ", found '" + t.text + "'"));
        }
        return t;
    }
    bool IsWord(const char* w) const { return Peek().kind == Token::Word && Peek().text == w; }
    // Zero is refused as well as anything above 16 bits, so the cast below can't change the
    // number.
    std::uint32_t Id()
    {
        Token t = Take(Token::Number, "a resource number");
        if (t.number < 1 || t.number > 0xFFFF)
            lexer.Fail(t.line, "resource number " + t.text + " is outside 1..65535");
        return static_cast<std::uint32_t>(t.number);
    }
    // Accepts just what fits a signed 16-bit field, as coordinates are stored with I16. Negative
    // values are allowed.
    short Coord(const char* what)
    {
        Token t = Take(Token::Number, what);
        if (t.number < -32768 || t.number > 32767)
            lexer.Fail(t.line, std::string(what) + " out of range");
        return static_cast<short>(t.number);
    }
    // Reads one or more styles joined by bars, as names or plain numbers, and ORs them: WS_POPUP |
    // WS_CAPTION gives 0x80C00000. A bar must be followed by another style, and the first token
    // after a style that isn't a bar is left for the caller.
    DWORD Style()
    {
        DWORD v = 0;
        for (;;)
        {
            Token t = Take();
            if (t.kind == Token::Number)
                v |= static_cast<DWORD>(t.number);
            else if (t.kind == Token::Word)
            {
                auto it = StyleNames().find(t.text);
                if (it == StyleNames().end())
                    lexer.Fail(t.line, "unknown style '" + t.text + "'");
                v |= it->second;
            }
            else
                lexer.Fail(t.line, "expected a style");
            if (Peek().kind != Token::Bar)
                return v;
            Take();
        }
    }
    // Consumes the word that closes a block. Callers get here after their loop has stopped at
    // "end". An unclosed block is reported at the line that opened it, as the end of the file
    // would say little about which one it was.
    void ExpectEnd(int openedAt)
    {
        if (Peek().kind == Token::End)
            lexer.Fail(openedAt, "block is not closed with 'end'");
        Take();
    }
    // Writes a count, then number, flags and text per item. A popup is followed directly by its
    // own block of the same shape, so the data nests as the source does. The call consumes the
    // matching "end", so each popup needs its own.
    void MenuItems(Writer& w, int openedAt)
    {
        // The count comes first in the data but is known last, so the items are gathered
        // separately and appended after it.
        Writer items;
        std::uint32_t count = 0;
        while (!IsWord("end"))
        {
            Token t = Take();
            if (t.kind == Token::End)
                lexer.Fail(openedAt, "block is not closed with 'end'");
            // Counts the items of this level, a popup as one; its children are counted by the
            // recursive call.
            ++count;
            if (t.text == "separator")
            {
                // A separator has the same three fields as an item, so a reader can take them
                // before looking at the flags.
                items.U32(0);
                items.U32(MF_SEPARATOR);
                items.Str(u"");
                continue;
            }
            if (t.text != "item" && t.text != "popup")
                lexer.Fail(t.line, "expected 'item', 'popup', 'separator' or 'end', found '" + t.text + "'");
            bool popup = t.text == "popup";
            // A popup has no command number in the source; its field is written as 0 to keep the
            // layout the same.
            std::uint32_t id = popup ? 0 : static_cast<std::uint32_t>(Take(Token::Number, "a command number").number);
            std::u16string text = Take(Token::String, "the item text").string;
            std::uint32_t flags = popup ? MF_POPUP : 0;
            // Flag words may come in any order and be repeated, since they are ORed. The first
            // other word ends the item and is left for the loop outside.
            for (;;)
            {
                if (IsWord("grayed"))
                    flags |= MF_GRAYED;
                else if (IsWord("disabled"))
                    flags |= MF_DISABLED;
                else if (IsWord("checked"))
                    flags |= MF_CHECKED;
                else if (IsWord("default"))
                    flags |= MF_DEFAULT;
                else
                    break;
                Take();
            }
            items.U32(id);
            items.U32(flags);
            items.Str(text);
            // Must follow the popup's own fields at once. The opening line passed on is the
            // popup's, so a missing "end" is reported there.
            if (popup)
                MenuItems(items, t.line);
        }
        ExpectEnd(openedAt);
        w.U32(count);
        w.Bytes(items.bytes);
    }
    // Parses the whole dialog into a DialogTemplate before writing anything, because the control
    // count precedes the controls in the data.
    void Dialog(Writer& w, int openedAt)
    {
        DialogTemplate d;
        d.x = Coord("x");
        d.y = Coord("y");
        d.cx = Coord("width");
        d.cy = Coord("height");
        // These properties may come in any order, but before the first control. Giving one again
        // replaces the earlier value, and one left out keeps DialogTemplate's default.
        for (;;)
        {
            if (IsWord("caption"))
            {
                Take();
                d.caption = Take(Token::String, "the caption").string;
            }
            else if (IsWord("font"))
            {
                Take();
                d.fontPoints = static_cast<WORD>(Take(Token::Number, "the font size").number);
                d.fontFace = Take(Token::String, "the font name").string;
            }
            else if (IsWord("style"))
            {
                Take();
                d.style = Style();
            }
            else if (IsWord("exstyle"))
            {
                Take();
                d.exStyle = Style();
            }
            else
                break;
        }
        while (!IsWord("end"))
        {
            Token t = Take();
            if (t.kind == Token::End)
                lexer.Fail(openedAt, "block is not closed with 'end'");
            if (t.text != "control")
                lexer.Fail(t.line, "expected 'control' or 'end', found '" + t.text + "'");
            DialogItemTemplate item;
            item.id = static_cast<UINT>(Take(Token::Number, "a control number").number);
            item.className = Take(Token::String, "the control class").string;
            item.text = Take(Token::String, "the control text").string;
            item.x = Coord("x");
            item.y = Coord("y");
            item.cx = Coord("width");
            item.cy = Coord("height");
            // The starting style, to which the source's styles are added with |=, so it can't be
            // switched off from there. With BS_DEFPUSHBUTTON | WS_TABSTOP the result is
            // 0x50010001.
            item.style = WS_CHILD | WS_VISIBLE;
            for (;;)
            {
                if (IsWord("style"))
                {
                    Take();
                    item.style |= Style();
                }
                else if (IsWord("exstyle"))
                {
                    Take();
                    // Replaces the value instead of adding to it, so of several "exstyle" parts on
                    // one control the last one counts.
                    item.exStyle = Style();
                }
                else
                    break;
            }
            d.items.push_back(item);
        }
        ExpectEnd(openedAt);
        // From here on the order and widths are the file format: style and position first, then
        // font size and texts, then the counted controls. A change has to be made in the reading
        // code too.
        w.U32(d.style);
        w.U32(d.exStyle);
        w.I16(d.x);
        w.I16(d.y);
        w.I16(d.cx);
        w.I16(d.cy);
        w.U16(d.fontPoints);
        w.Str(d.caption);
        w.Str(d.fontFace);
        w.U32(static_cast<std::uint32_t>(d.items.size()));
        for (auto& i : d.items)
        {
            w.Str(i.className);
            w.U32(i.id);
            w.Str(i.text);
            w.U32(i.style);
            w.U32(i.exStyle);
            w.I16(i.x);
            w.I16(i.y);
            w.I16(i.cx);
            w.I16(i.cy);
        }
    }
    // toolbar <id> <button width> <button height>, then "button <command>"
    // and "separator" lines up to "end"; the picture is the bitmap of the
    // same number, the buttons' images side by side.
    void Toolbar(Writer& w, int openedAt)
    {
        // The line is already past the toolbar's number, which Run has taken, so the button size
        // comes next.
        const auto width = static_cast<std::uint32_t>(Take(Token::Number, "the button width").number);
        const auto height = static_cast<std::uint32_t>(Take(Token::Number, "the button height").number);
        std::vector<std::uint32_t> commands;
        while (!IsWord("end"))
        {
            Token t = Take();
            if (t.kind == Token::End)
                lexer.Fail(openedAt, "block is not closed with 'end'");
            if (t.text == "button")
                commands.push_back(static_cast<std::uint32_t>(Take(Token::Number, "a command number").number));
            else if (t.text == "separator")
                commands.push_back(0);
            else
                lexer.Fail(t.line, "expected 'button', 'separator' or 'end', found '" + t.text + "'");
        }
        ExpectEnd(openedAt);
        w.U32(width);
        w.U32(height);
        w.U32(static_cast<std::uint32_t>(commands.size()));
        for (auto c : commands)
            w.U32(c);
    }

    // Collects the keys into a list and writes their count, then three 32-bit fields for each, 12
    // bytes in all, although ACCEL holds narrower ones.
    void Accelerators(Writer& w, int openedAt)
    {
        std::vector<ACCEL> list;
        while (!IsWord("end"))
        {
            Token t = Take();
            if (t.kind == Token::End)
                lexer.Fail(openedAt, "block is not closed with 'end'");
            if (t.text != "key")
                lexer.Fail(t.line, "expected 'key' or 'end', found '" + t.text + "'");
            // Zeroed so that a key number without modifiers ends up with no flags, which means a
            // character code in an ACCEL.
            ACCEL a{};
            a.cmd = static_cast<WORD>(Take(Token::Number, "a command number").number);
            Token key = Take();
            // The size is measured in UTF-16 units, so a character that needs a surrogate pair
            // isn't accepted as a key.
            if (key.kind == Token::String && key.string.size() == 1)
            {
                // A letter or digit key: the key as typed, its virtual key with modifiers.
                char16_t c = key.string[0];
                // Virtual-key codes of letters are those of the capitals: "s" is 115 and becomes
                // 83, the same as "S". Digits already match their codes.
                a.key = (c >= u'a' && c <= u'z') ? static_cast<WORD>(c - 32) : static_cast<WORD>(c);
                a.fVirt = FVIRTKEY;
            }
            else if (key.kind == Token::Number)
                a.key = static_cast<WORD>(key.number);
            else
                lexer.Fail(key.line, "expected a one-character key or a key number");
            // Modifiers add up in any order. Each also sets FVIRTKEY, so a key number given with
            // one is taken as a virtual-key code; "virtkey" does that without a modifier.
            for (;;)
            {
                if (IsWord("ctrl"))
                    a.fVirt |= FCONTROL | FVIRTKEY;
                else if (IsWord("shift"))
                    a.fVirt |= FSHIFT | FVIRTKEY;
                else if (IsWord("alt"))
                    a.fVirt |= FALT | FVIRTKEY;
                else if (IsWord("virtkey"))
                    a.fVirt |= FVIRTKEY;
                else
                    break;
                Take();
            }
            list.push_back(a);
        }
        ExpectEnd(openedAt);
        w.U32(static_cast<std::uint32_t>(list.size()));
        for (auto& a : list)
        {
            w.U32(a.fVirt);
            w.U32(a.key);
            w.U32(a.cmd);
        }
    }
    // Returns the file's bytes unchanged, read in binary mode so that line ends aren't translated.
    // An empty file gives an empty vector, not an error.
    std::vector<BYTE> ReadFile(const Token& path)
    {
        std::string name = win32::Utf16ToUtf8(path.string);
        // Names starting with '/' are used as they are, others are taken from the source's
        // directory, not from the working directory: "app.ico" in "res/app.txt" opens
        // "res/app.ico".
        std::string full = (!name.empty() && name[0] == '/') || dir.empty() ? name : dir + "/" + name;
        std::ifstream in(full, std::ios::binary);
        if (!in)
            lexer.Fail(path.line, "cannot read '" + name + "'");
        return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    const Lexer& lexer;
    std::vector<Token> tokens;
    // The next token to take; it stays within the list because Take stops at End.
    std::size_t index = 0;
    std::string dir;
};
} // namespace

namespace
{
// Compiles one source into `into`; false with `error` set when it is malformed.
bool CompileInto(Collected& into, const std::string& text, const std::string& path, std::string& error)
{
    // Splits the path at its last slash: "res/app.txt" gives "app.txt" for messages and "res" for
    // finding files. A path without a slash is shown whole and leaves the directory empty.
    std::string shown = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    std::string dir = path.find_last_of('/') == std::string::npos ? std::string() : path.substr(0, path.find_last_of('/'));
    try
    {
        Lexer lexer(text, path.empty() ? std::string("<text>") : shown);
        // The lexer is declared first and so outlives the parser that refers to it. Lexing runs to
        // the end before parsing starts, so a bad token late in the source is reported ahead of an
        // earlier grammar error.
        Parser parser(lexer, lexer.All(), dir);
        parser.Run(into);
        return true;
    }
    catch (const Failure& f)
    {
        // Entries added before the failure stay in `into`, so callers drop the whole collection
        // when this returns false.
        error = f.what();
        return false;
    }
}

// Reads a whole file into `text`. The message has no line number, as there is no source line to
// blame.
bool ReadText(const std::string& path, std::string& text, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = path + ": cannot be read";
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}
} // namespace

// Compiles text held in memory; `path` is used for messages and to find the files it names, and is
// not opened. An empty result means failure, since even a source without statements gives the
// 8-byte header.
std::vector<BYTE> CompileResourceSource(const std::string& text, const std::string& path, std::string& error)
{
    error.clear();
    Collected collected;
    if (!CompileInto(collected, text, path, error))
        return {};
    return Parser::Write(collected);
}

// The single-file case is a list of one, so both ways share the reading and error handling.
std::vector<BYTE> CompileResourceFile(const std::string& path, std::string& error)
{
    return CompileResourceFiles({path}, error);
}

// Compiles several sources into one resource file, with entries in the order of `paths` and then
// of their statements. The first failure ends the work and gives an empty result; an empty list
// gives a file with no entries.
std::vector<BYTE> CompileResourceFiles(const std::vector<std::string>& paths, std::string& error)
{
    error.clear();
    // Shared by all the sources, which is how a number repeated in a later file is noticed.
    Collected collected;
    for (const auto& path : paths)
    {
        std::string text;
        // Reading comes first and stops the test when it fails, so `error` keeps the message of
        // the step that went wrong.
        if (!ReadText(path, text, error) || !CompileInto(collected, text, path, error))
            return {};
    }
    return Parser::Write(collected);
}

} // namespace win
