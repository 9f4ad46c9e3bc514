// The standard functions of the expression language: text (UPPER, LOWER,
// LEFT, RIGHT, SUBSTR, PADL, PADR, LTRIM, RTRIM, TRIM, ALLTRIM), numbers
// and conversions (STR, STRZERO, VAL, BINTOC), dates (DTOS, DTOC, TTOC,
// DATETIME) and IIF. Each is checked at parse time against its arguments;
// a text result has a fixed length where the arguments fix it (a column, a
// literal width), as index keys need.
#include "ExprNodes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace xbase::expr
{

namespace
{

enum class Fn
{
    Upper,
    Lower,
    Left,
    Right,
    Substr,
    Padr,
    Padl,
    Ltrim,
    Rtrim,
    Alltrim,
    Strzero,
    Str,
    Val,
    Dtos,
    Dtoc,
    Ttoc,
    Iif,
    Bintoc,
    Datetime,
};

// A function's name, argument count and types (one letter per position:
// C, N, L, 'd' a date or date-time, '*' any) and result type ('?': the type
// of its second argument).
struct Spec
{
    const char* name;
    Fn fn;
    std::size_t minArgs, maxArgs;
    const char* types;
    char result;
};

constexpr Spec kSpecs[] = {
    {"UPPER", Fn::Upper, 1, 1, "C", 'C'},          {"LOWER", Fn::Lower, 1, 1, "C", 'C'},
    {"LEFT", Fn::Left, 2, 2, "CN", 'C'},           {"RIGHT", Fn::Right, 2, 2, "CN", 'C'},
    {"SUBSTR", Fn::Substr, 2, 3, "CNN", 'C'},      {"PADR", Fn::Padr, 2, 3, "CNC", 'C'},
    {"PADL", Fn::Padl, 2, 3, "CNC", 'C'},          {"LTRIM", Fn::Ltrim, 1, 1, "C", 'C'},
    {"RTRIM", Fn::Rtrim, 1, 1, "C", 'C'},          {"TRIM", Fn::Rtrim, 1, 1, "C", 'C'},
    {"ALLTRIM", Fn::Alltrim, 1, 1, "C", 'C'},      {"STRZERO", Fn::Strzero, 2, 3, "NNN", 'C'},
    {"STR", Fn::Str, 1, 3, "NNN", 'C'},            {"VAL", Fn::Val, 1, 1, "C", 'N'},
    {"DTOS", Fn::Dtos, 1, 1, "d", 'C'},            {"DTOC", Fn::Dtoc, 1, 2, "dN", 'C'},
    {"TTOC", Fn::Ttoc, 1, 2, "dN", 'C'},           {"IIF", Fn::Iif, 3, 3, "L**", '?'},
    {"BINTOC", Fn::Bintoc, 1, 2, "NN", 'C'},       {"DATETIME", Fn::Datetime, 3, 7, "NNNNNNN", 'T'},
};

constexpr double kMaxWidth = 65535.0;

// A literal number argument, or the fallback when there is none.
double LiteralOr(const std::vector<NodePtr>& args, std::size_t i, double fallback)
{
    if (i >= args.size())
        return fallback;
    if (auto* n = dynamic_cast<NumberLiteral*>(args[i].get()))
        return n->value;
    return std::nan("");
}

// A width from a number: whole, at least 0, at most kMaxWidth.
std::size_t Width(double n) { return std::size_t(std::min(std::max(0.0, std::floor(n)), kMaxWidth)); }

// A number rounded half away from zero to dec decimals as text, right-
// aligned in width; fewer decimals when it does not fit, asterisks when
// the whole part does not.
std::string StrText(double value, int width, int dec)
{
    if (width < 1)
        return std::string();
    if (!std::isfinite(value))
        return std::string(std::size_t(width), '*');
    char buffer[400];
    for (int d = std::clamp(dec, 0, 18); d >= 0; --d)
    {
        double scale = std::pow(10.0, d);
        double rounded = std::round(std::fabs(value) * scale) / scale * (value < 0 ? -1 : 1);
        if (rounded == 0)
            rounded = 0; // no "-0"
        std::snprintf(buffer, sizeof buffer, "%.*f", d, rounded);
        std::string text = buffer;
        if (int(text.size()) <= width)
            return std::string(std::size_t(width) - text.size(), ' ') + text;
    }
    return std::string(std::size_t(width), '*');
}

// STRZERO's text: exactly width bytes at out (keys of joins are made of
// several of them, once per row written).
void StrZeroTo(double value, int width, int dec, char* out)
{
    const std::size_t room = std::size_t(width);
    if (std::isnan(value) || std::isinf(value))
    {
        std::memset(out, '*', room);
        return;
    }
    double scale = dec == 0 ? 1.0 : std::pow(10.0, dec);
    double rounded = std::round(std::fabs(value) * scale) / scale; // halves away from zero
    char buffer[96];
    const char* digits = nullptr;
    std::size_t count = 0;
    if (dec == 0 && rounded < 1e15)
    {
        // Whole numbers (keys of IDs) without the cost of formatting, two
        // digits a step.
        static constexpr char kPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                         "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                         "8081828384858687888990919293949596979899";
        auto whole = static_cast<unsigned long long>(rounded);
        char* end = buffer + sizeof buffer;
        char* p = end;
        while (whole >= 100)
        {
            const unsigned pair = unsigned(whole % 100) * 2;
            whole /= 100;
            *--p = kPairs[pair + 1];
            *--p = kPairs[pair];
        }
        if (whole >= 10)
        {
            *--p = kPairs[whole * 2 + 1];
            *--p = kPairs[whole * 2];
        }
        else
            *--p = char('0' + whole);
        digits = p;
        count = std::size_t(end - p);
    }
    else
    {
        std::snprintf(buffer, sizeof buffer, "%.*f", dec, rounded);
        digits = buffer;
        count = std::strlen(buffer);
    }
    const bool negative = value < 0 && rounded != 0;
    if (count + (negative ? 1 : 0) > room)
    {
        std::memset(out, '*', room);
        return;
    }
    // The sign, the zeros, the digits.
    std::memset(out, '0', room - count);
    if (negative)
        out[0] = '-';
    std::memcpy(out + room - count, digits, count);
}

void StrZeroInto(double value, int width, int dec, std::string& out)
{
    out.resize(std::size_t(width));
    StrZeroTo(value, width, dec, out.data());
}

// The Julian day of a date or date-time value (0: blank).
long DayOf(const Value& v)
{
    double day = v.type == 'T' ? std::floor(v.number / kMsPerDay) : v.number;
    return day > 0 ? long(day) : 0;
}

// "hh:mm:ss" of a date-time value.
std::string TimeText(const Value& v)
{
    long ms = long(std::fmod(std::max(v.number, 0.0), kMsPerDay));
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%02ld:%02ld:%02ld", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60);
    return buffer;
}

// An integer as the sortable big-endian bytes BINTOC gives (the sign bit
// flipped) in 1, 2 or 4 bytes.
std::string BinToC(double value, int size)
{
    double r = std::nearbyint(value);
    std::string out;
    if (size == 1)
        return std::string(1, static_cast<char>(std::uint8_t(std::clamp(r, -128.0, 127.0) + 128)));
    if (size == 2)
    {
        auto v = std::uint16_t(std::int16_t(std::clamp(r, -32768.0, 32767.0))) ^ 0x8000u;
        out = {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
        return out;
    }
    auto v = std::uint32_t(std::int32_t(std::clamp(r, -2147483648.0, 2147483647.0))) ^ 0x80000000u;
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
    return out;
}

struct Call : Node
{
    Fn fn = Fn::Upper;
    std::vector<NodePtr> args;
    Value a, b, c;
    TextCase* textCase = nullptr; // the table's code page (UPPER, LOWER)
    // STRZERO with a literal width (and decimals): both known when parsed.
    int fixedWidth = 0, fixedDec = 0;
    std::string picture;          // the context's date picture (DTOC, TTOC)

    bool RowFree() const override
    {
        return std::all_of(args.begin(), args.end(), [](const NodePtr& arg) { return arg->RowFree(); });
    }

    void Eval(Value& out) override
    {
        out.type = type;
        switch (fn)
        {
        case Fn::Iif: return EvalIif(out);
        case Fn::Val: return EvalVal(out);
        case Fn::Datetime: return EvalDatetime(out);
        case Fn::Dtos:
        case Fn::Dtoc:
        case Fn::Ttoc: return EvalDate(out);
        case Fn::Str:
        case Fn::Strzero:
        case Fn::Bintoc: return EvalNumberText(out);
        default: return EvalText(out);
        }
    }

    void EvalIif(Value& out)
    {
        args[0]->Eval(a);
        args[a.truth ? 1 : 2]->Eval(out);
    }

    void EvalVal(Value& out)
    {
        args[0]->Eval(a);
        const char* p = a.text.c_str();
        while (*p == ' ')
            ++p;
        char* end = nullptr;
        double value = std::strtod(p, &end);
        out.number = end == p ? 0 : value;
    }

    void EvalDatetime(Value& out)
    {
        double parts[7] = {};
        for (std::size_t i = 0; i < args.size() && i < 7; ++i)
        {
            args[i]->Eval(a);
            parts[i] = a.number;
        }
        int y = int(parts[0]), m = int(parts[1]), d = int(parts[2]);
        if (y < 1 || m < 1 || m > 12 || d < 1 || d > 31)
            out.number = 0;
        else
            out.number = double(date4julian(y, m, d)) * kMsPerDay + ((parts[3] * 60 + parts[4]) * 60 + parts[5]) * 1000 +
                         parts[6];
    }

    void EvalDate(Value& out)
    {
        args[0]->Eval(a);
        bool compact = false;
        if (args.size() > 1)
        {
            args[1]->Eval(b);
            compact = b.number == 1;
        }
        long day = DayOf(a);
        std::size_t width = len > 0 ? std::size_t(len) : 0;
        if (day == 0)
        {
            out.text.assign(width, ' ');
            return;
        }
        if (fn == Fn::Dtos || (fn == Fn::Dtoc && compact))
            out.text = date4format("CCYYMMDD", day);
        else if (fn == Fn::Dtoc)
            out.text = date4format(picture.c_str(), day);
        else if (compact)
        {
            std::string t = TimeText(a);
            out.text = date4format("CCYYMMDD", day) + t.substr(0, 2) + t.substr(3, 2) + t.substr(6, 2);
        }
        else
            out.text = date4format(picture.c_str(), day) + " " + TimeText(a);
    }

    void EvalNumberText(Value& out)
    {
        args[0]->Eval(a);
        if (fixedWidth > 0)
        {
            StrZeroInto(a.number, fixedWidth, fixedDec, out.text);
            return;
        }
        double second = fn == Fn::Str ? 10 : 4, third = 0;
        if (args.size() > 1)
        {
            args[1]->Eval(b);
            second = b.number;
        }
        if (args.size() > 2)
        {
            args[2]->Eval(c);
            third = c.number;
        }
        if (fn == Fn::Bintoc)
            out.text = BinToC(a.number, int(second));
        else if (fn == Fn::Str)
            out.text = StrText(a.number, int(std::min(std::max(0.0, std::floor(second)), 255.0)),
                               int(std::min(std::max(0.0, third), 18.0)));
        else
            StrZeroInto(a.number, int(std::min(std::max(1.0, std::floor(second)), 64.0)),
                        int(std::min(std::max(0.0, third), 15.0)), out.text);
    }

    void EvalText(Value& out)
    {
        args[0]->Eval(a);
        if (args.size() > 1)
            args[1]->Eval(b);
        const std::string& s = a.text;
        switch (fn)
        {
        case Fn::Upper: out.text = CaseText(textCase, s, true); break;
        case Fn::Lower: out.text = CaseText(textCase, s, false); break;
        case Fn::Left: out.text = s.substr(0, std::min(Width(b.number), s.size())); break;
        case Fn::Right: {
            std::size_t n = std::min(Width(b.number), s.size());
            out.text = s.substr(s.size() - n);
            break;
        }
        case Fn::Substr: {
            std::size_t start = Width(b.number);
            start = start > 0 ? start - 1 : 0;
            std::size_t n = std::string::npos;
            if (args.size() > 2)
            {
                args[2]->Eval(c);
                n = Width(c.number);
            }
            out.text = start < s.size() ? s.substr(start, n) : std::string();
            break;
        }
        case Fn::Padr:
        case Fn::Padl: Pad(out); break;
        case Fn::Ltrim:
        case Fn::Rtrim:
        case Fn::Alltrim: Trim(out); break;
        default: break;
        }
    }

    void Pad(Value& out)
    {
        char fill = ' ';
        if (args.size() > 2)
        {
            args[2]->Eval(c);
            if (!c.text.empty())
                fill = c.text[0];
        }
        std::size_t n = Width(b.number);
        if (a.text.size() >= n)
            out.text = a.text.substr(0, n);
        else if (fn == Fn::Padr)
            out.text = a.text + std::string(n - a.text.size(), fill);
        else
            out.text = std::string(n - a.text.size(), fill) + a.text;
    }

    void Trim(Value& out)
    {
        const std::string& s = a.text;
        std::size_t first = fn == Fn::Rtrim ? 0 : s.find_first_not_of(' ');
        std::size_t last = fn == Fn::Ltrim ? s.size() : s.find_last_not_of(' ') + 1;
        if (first == std::string::npos || last == 0 || first >= last)
            out.text.clear();
        else
            out.text = s.substr(first, last - first);
    }
};

// The fixed length of a text result, -1 when it varies.
int ResultLength(const Call& call, DATA4* data)
{
    const auto& args = call.args;
    int argLen = args.empty() ? -1 : args[0]->len;
    double n1 = LiteralOr(args, 1, std::nan("")), n2 = LiteralOr(args, 2, std::nan(""));
    auto known = [](double v) { return !std::isnan(v); };
    switch (call.fn)
    {
    case Fn::Upper:
    case Fn::Lower: return argLen;
    case Fn::Left:
    case Fn::Right: return known(n1) && argLen >= 0 ? int(std::min<std::size_t>(Width(n1), std::size_t(argLen))) : -1;
    case Fn::Substr: {
        if (argLen < 0 || !known(n1))
            return -1;
        int rest = std::max(0, argLen - int(std::max<std::size_t>(Width(n1), 1)) + 1);
        if (args.size() < 3)
            return rest;
        return known(n2) ? std::min(int(Width(n2)), rest) : -1;
    }
    case Fn::Padr:
    case Fn::Padl: return known(n1) ? int(Width(n1)) : -1;
    case Fn::Strzero: return known(n1) ? int(std::min(std::max(1.0, std::floor(n1)), 64.0)) : -1;
    case Fn::Str: {
        double width = LiteralOr(args, 1, 10);
        return known(width) ? int(std::min(std::max(0.0, std::floor(width)), 255.0)) : -1;
    }
    case Fn::Bintoc: {
        double size = LiteralOr(args, 1, 4);
        return size == 1 || size == 2 ? int(size) : known(size) ? 4 : -1;
    }
    case Fn::Dtos: return 8;
    case Fn::Dtoc:
    case Fn::Ttoc: {
        double mode = LiteralOr(args, 1, 0);
        if (!known(mode))
            return -1;
        int picture = int(d4code(data)->dateFormat.size());
        if (call.fn == Fn::Dtoc)
            return mode == 1 ? 8 : picture;
        return mode == 1 ? 14 : picture + 9;
    }
    case Fn::Iif: return args[1]->len == args[2]->len ? args[1]->len : -1;
    default: return -1;
    }
}

void CheckArguments(const Spec& spec, const std::vector<NodePtr>& args, std::size_t at)
{
    std::string name = spec.name;
    if (args.size() < spec.minArgs || args.size() > spec.maxArgs)
        throw ParseError{e4expr, at, name + "() takes a different number of arguments"};
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        char want = spec.types[i], got = args[i]->type;
        bool fits = want == '*' || got == want || (want == 'd' && (got == 'D' || got == 'T'));
        if (!fits)
            throw ParseError{e4exprType, at, name + "() argument " + std::to_string(i + 1) + " has the wrong type"};
    }
    if (spec.fn == Fn::Iif && args[1]->type != args[2]->type)
        throw ParseError{e4exprType, at, "the two results of IIF() differ in type"};
}

} // namespace

// A call whose arguments depend on no row, evaluated once when parsed: a
// query comparing a column with DATETIME(...) would make the same value
// again on every row. It keeps the call's type and length, and is no
// literal to the calls around it (their widths still come from literals).
struct Folded : Node
{
    Value value;
    void Eval(Value& out) override { out = value; }
    bool RowFree() const override { return true; }
};

const Node* ZeroPadded(const Node& node, int& width)
{
    const auto* call = dynamic_cast<const Call*>(&node);
    if (!call || call->fn != Fn::Strzero || call->fixedWidth <= 0 || call->fixedDec != 0)
        return nullptr;
    width = call->fixedWidth;
    return call->args[0].get();
}

void ZeroPaddedTo(double value, int width, char* out)
{
    // Whole values from 0 up (the IDs): their digits from the right, zeros
    // before them, as StrZeroTo writes them; a value wider than the room
    // goes there too (its stars).
    if (value >= 0 && value < 1e15 && width > 0)
        if (const auto whole = static_cast<std::uint64_t>(value); double(whole) == value)
        {
            char* p = out + width;
            std::uint64_t rest = whole;
            do
            {
                *--p = char('0' + rest % 10);
                rest /= 10;
            } while (rest && p > out);
            if (rest == 0)
            {
                std::memset(out, '0', std::size_t(p - out));
                return;
            }
        }
    StrZeroTo(value, width, 0, out);
}

NodePtr MakeCall(DATA4* data, const std::string& name, std::vector<NodePtr>& args, std::size_t at)
{
    const Spec* spec = nullptr;
    for (const Spec& s : kSpecs)
        if (name == s.name)
            spec = &s;
    if (!spec)
        return nullptr;
    CheckArguments(*spec, args, at);
    auto call = std::make_unique<Call>();
    call->fn = spec->fn;
    call->type = spec->result == '?' ? args[1]->type : spec->result;
    call->args = std::move(args);
    call->len = call->type == 'C' ? ResultLength(*call, data) : 8;
    if (call->fn == Fn::Upper || call->fn == Fn::Lower)
        call->textCase = TextCaseOf(data->header.size() > kHeaderCodePage ? data->header[kHeaderCodePage] : 0);
    call->picture = d4code(data)->dateFormat;
    if (call->fn == Fn::Strzero)
    {
        // The width and decimals as EvalNumberText takes them from literals.
        const double width = LiteralOr(call->args, 1, 4), dec = LiteralOr(call->args, 2, 0);
        if (!std::isnan(width) && !std::isnan(dec))
        {
            call->fixedWidth = int(std::min(std::max(1.0, std::floor(width)), 64.0));
            call->fixedDec = int(std::min(std::max(0.0, dec), 15.0));
        }
    }
    if (!call->RowFree())
        return call;
    auto folded = std::make_unique<Folded>();
    folded->type = call->type;
    folded->len = call->len;
    call->Eval(folded->value);
    return folded;
}

} // namespace xbase::expr
