// Upper and lower case of text in a table's code page: UTF-8 for our own
// tables (code page mark 0), and the code page the header names for tables
// other programs wrote, so that a key such as UPPER(NAME) comes out as the
// other program computed it.
#include "Internal.h"

#include "Platform/win32/CaseMap.h"

#include <iconv.h>

#include <array>
#include <cstring>
#include <map>
#include <mutex>

namespace xbase
{

namespace
{

// The iconv name of the code page a header mark names; null for none
// known (the text is then taken as UTF-8).
const char* CodePageName(unsigned char mark)
{
    static const std::map<unsigned char, const char*> names = {
        {0x01, "CP437"},  {0x02, "CP850"},  {0x03, "CP1252"}, {0x04, "MACINTOSH"}, {0x64, "CP852"},
        {0x65, "CP866"},  {0x66, "CP865"},  {0x67, "CP861"},  {0x6A, "CP737"},     {0x6B, "CP857"},
        {0x78, "CP950"},  {0x79, "CP949"},  {0x7A, "CP936"},  {0x7B, "CP932"},     {0x7C, "CP874"},
        {0x7D, "CP1255"}, {0x7E, "CP1256"}, {0x96, "MAC-CYRILLIC"}, {0x97, "MACCENTRALEUROPE"},
        {0x98, "MACGREEK"}, {0xC8, "CP1250"}, {0xC9, "CP1251"}, {0xCA, "CP1254"}, {0xCB, "CP1253"},
    };
    auto it = names.find(mark);
    return it == names.end() ? nullptr : it->second;
}

// Converts bytes between two encodings; false when any byte does not convert.
bool Convert(iconv_t cd, const std::string& in, std::string& out)
{
    out.assign(in.size() * 4 + 8, '\0');
    char* inPtr = const_cast<char*>(in.data());
    char* outPtr = out.data();
    std::size_t inLeft = in.size(), outLeft = out.size();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0)
        return false;
    out.resize(out.size() - outLeft);
    return true;
}

} // namespace

struct TextCase
{
    bool singleByte = false;
    std::array<unsigned char, 256> upper{}, lower{};
    iconv_t toUtf8 = reinterpret_cast<iconv_t>(-1);
    iconv_t fromUtf8 = reinterpret_cast<iconv_t>(-1);
    std::mutex mutex; // iconv descriptors are not shared between threads

    TextCase() = default;
    TextCase(const TextCase&) = delete;
    TextCase& operator=(const TextCase&) = delete;
    ~TextCase()
    {
        for (iconv_t cd : {toUtf8, fromUtf8})
            if (cd != reinterpret_cast<iconv_t>(-1))
                iconv_close(cd);
    }

    // The text in UTF-8 cased, and back; the text unchanged when it does
    // not convert.
    std::string Through(const std::string& text, bool toUpper)
    {
        std::lock_guard lock(mutex);
        std::string utf8, back;
        if (!Convert(toUtf8, text, utf8))
            return text;
        utf8 = toUpper ? win32::Utf8Upper(utf8) : win32::Utf8Lower(utf8);
        return Convert(fromUtf8, utf8, back) ? back : text;
    }
};

namespace
{

// Chinese, Korean and Japanese pages take one or two bytes a character.
bool DoubleByte(unsigned char mark) { return mark >= 0x78 && mark <= 0x7B; }

std::unique_ptr<TextCase> Build(const char* name, bool singleByte)
{
    auto t = std::make_unique<TextCase>();
    t->toUtf8 = iconv_open("UTF-8", name);
    t->fromUtf8 = iconv_open(name, "UTF-8");
    if (t->toUtf8 == reinterpret_cast<iconv_t>(-1) || t->fromUtf8 == reinterpret_cast<iconv_t>(-1))
        return nullptr;
    t->singleByte = singleByte;
    if (!singleByte)
        return t;
    // Every byte one character, looked up in two tables.
    for (int b = 0; b < 256; ++b)
    {
        t->upper[std::size_t(b)] = t->lower[std::size_t(b)] = static_cast<unsigned char>(b);
        std::string one(1, static_cast<char>(b)), utf8;
        if (b == 0 || !Convert(t->toUtf8, one, utf8))
            continue;
        std::string up = t->Through(one, true), down = t->Through(one, false);
        if (up.size() == 1)
            t->upper[std::size_t(b)] = static_cast<unsigned char>(up[0]);
        if (down.size() == 1)
            t->lower[std::size_t(b)] = static_cast<unsigned char>(down[0]);
    }
    return t;
}

} // namespace

TextCase* TextCaseOf(unsigned char codePageMark)
{
    const char* name = CodePageName(codePageMark);
    if (!name)
        return nullptr;
    static std::mutex mutex;
    static std::map<unsigned char, std::unique_ptr<TextCase>> built;
    std::lock_guard lock(mutex);
    auto it = built.find(codePageMark);
    if (it == built.end())
        it = built.emplace(codePageMark, Build(name, !DoubleByte(codePageMark))).first;
    return it->second.get();
}

std::string CaseText(TextCase* tc, const std::string& text, bool toUpper)
{
    if (!tc)
    {
        // A column's value comes padded with blanks, which no case changes:
        // only the text before them is mapped.
        std::size_t used = text.size();
        constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
        for (std::uint64_t w; used >= 8 && (std::memcpy(&w, text.data() + used - 8, 8), w == kBlanks);)
            used -= 8;
        while (used > 0 && text[used - 1] == ' ')
            --used;
        const std::string_view value(text.data(), used);
        std::string out = toUpper ? win32::Utf8Upper(value) : win32::Utf8Lower(value);
        out.append(text.size() - used, ' ');
        return out;
    }
    if (!tc->singleByte)
        return tc->Through(text, toUpper);
    std::string out = text;
    const auto& table = toUpper ? tc->upper : tc->lower;
    for (char& c : out)
        c = static_cast<char>(table[static_cast<unsigned char>(c)]);
    return out;
}

} // namespace xbase
