#include "Common/imaging/develop/ParameterDocument.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string>

namespace
{
constexpr const WCHAR* kCommand = u"command";
constexpr const WCHAR* kName = u"name";
constexpr const WCHAR* kParameters = u"parameters";
constexpr const WCHAR* kId = u"id";

bool Same(LPCWSTR a, LPCWSTR b)
{
    return a && b && std::u16string_view(a) == std::u16string_view(b);
}

bool Space(WCHAR c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

// The ASCII run of a number at text (white space skipped first): at most 64
// characters, ended by the first character no number holds.
std::string NumberText(LPCWSTR text)
{
    std::string out;
    if (!text)
        return out;
    while (Space(*text))
        ++text;
    for (; *text && out.size() < 64; ++text)
    {
        const WCHAR c = *text;
        const bool part = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u'e' ||
                          c == u'E' || c == u'x' || c == u'X' || (c >= u'a' && c <= u'f') ||
                          (c >= u'A' && c <= u'F') || c == u'i' || c == u'n' || c == u'N' || c == u'I' ||
                          c == u't' || c == u'y' || c == u'T' || c == u'Y';
        if (!part)
            break;
        out.push_back(static_cast<char>(c));
    }
    return out;
}

// A decimal integer as "%d" reads it back: an optional sign and the digits
// up to the first other character, 0 when there are none; beyond an int's
// range, its nearest end.
int ReadInt(LPCWSTR text)
{
    const std::string s = NumberText(text);
    const char* p = s.c_str();
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = std::min(value * 10 + (*p - '0'), 1LL << 32);
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// A decimal floating-point number, whatever the process's locale: an
// optional sign then what from_chars takes, 0 when there is none.
double ReadFloat(LPCWSTR text)
{
    const std::string s = NumberText(text);
    const char* p = s.c_str();
    const char* end = p + s.size();
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    double value = 0;
    if (std::from_chars(p, end, value, std::chars_format::general).ec != std::errc())
        return 0;
    return negative ? -value : value;
}

void AppendAscii(std::u16string& out, const char* first, const char* last)
{
    for (; first < last; ++first)
        out.push_back(static_cast<WCHAR>(*first));
}

// "%d", "%f" and "%g" as the C locale writes them.
void AppendInt(std::u16string& out, int value)
{
    char buffer[16];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    AppendAscii(out, buffer, r.ptr);
}

void AppendFixed(std::u16string& out, double value)
{
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    AppendAscii(out, buffer, r.ec == std::errc() ? r.ptr : buffer);
}

void AppendGeneral(std::u16string& out, double value)
{
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    AppendAscii(out, buffer, r.ec == std::errc() ? r.ptr : buffer);
}

// Past the next space of text, or null when there is none.
LPCWSTR AfterSpace(LPCWSTR text)
{
    for (; text && *text; ++text)
        if (*text == u' ')
            return text + 1;
    return nullptr;
}

// An array item's count, then up to capacity values, each read after the
// next space: 0 when a space is missing first.
template <typename T, typename Read>
int ReadArray(const CXMLNode* item, T* values, int* count, int capacity, Read read)
{
    LPCWSTR text = item->GetText();
    const int stated = std::max(0, ReadInt(text));
    const int wanted = std::min(stated, std::max(0, capacity));
    if (count)
        *count = wanted;
    for (int i = 0; i < wanted; ++i)
    {
        text = AfterSpace(text);
        if (!text)
            return 0;
        if (values)
            values[i] = read(text);
    }
    return 1;
}
} // namespace

CEITCCXMLParser::CEITCCXMLParser() = default;
CEITCCXMLParser::~CEITCCXMLParser() = default;

void CEITCCXMLParser::CreateCommandDocument(LPCWSTR name)
{
    CreateDeclaration(/*withEncoding=*/0);
    auto* command = new CXMLNode(kCommand);
    auto* title = new CXMLNode(kName);
    title->SetText(name ? name : u"");
    command->AddChild(title);
    command->AddChild(new CXMLNode(kParameters));
    GetRoot()->AddChild(command);
}

CXMLNode* CEITCCXMLParser::Command() const
{
    CXMLNode* root = GetRoot();
    if (!root)
        return nullptr;
    return Same(root->GetName(), kCommand) ? root : root->FindChild(kCommand);
}

CXMLNode* CEITCCXMLParser::Parameters() const
{
    CXMLNode* command = Command();
    return command ? command->FindChild(kParameters) : nullptr;
}

LPCWSTR CEITCCXMLParser::GetCommandName() const
{
    CXMLNode* command = Command();
    CXMLNode* name = command ? command->FindChild(kName) : nullptr;
    return name ? (name->GetText() ? name->GetText() : u"") : nullptr;
}

CXMLNode* CEITCCXMLParser::FindParameter(LPCWSTR id, LPCWSTR type, int create) const
{
    CXMLNode* parameters = Parameters();
    if (!parameters || !id || !type)
        return nullptr;
    for (int i = 0; i < parameters->GetChildCount(); ++i)
    {
        CXMLNode* item = parameters->GetChildAt(i);
        if (!Same(item->GetName(), type))
            continue;
        const CXMLAttribute* attribute = item->FindAttribute(kId);
        if (attribute && Same(attribute->GetValue(), id))
            return item;
    }
    if (!create)
        return nullptr;
    auto* item = new CXMLNode(type);
    item->AddAttribute(new CXMLAttribute(kId, id));
    parameters->AddChild(item);
    return item;
}

int CEITCCXMLParser::SetInt(LPCWSTR id, int value)
{
    CXMLNode* item = FindParameter(id, kInt, /*create=*/1);
    if (!item)
        return 0;
    std::u16string text;
    AppendInt(text, value);
    item->SetText(text.c_str());
    return 1;
}

int CEITCCXMLParser::SetFloat(LPCWSTR id, double value)
{
    CXMLNode* item = FindParameter(id, kFloat, /*create=*/1);
    if (!item)
        return 0;
    std::u16string text;
    AppendFixed(text, value);
    item->SetText(text.c_str());
    return 1;
}

int CEITCCXMLParser::SetFloatArray(LPCWSTR id, const double* values, int count)
{
    CXMLNode* item = FindParameter(id, kFloatArray, /*create=*/1);
    if (!item)
        return 0;
    count = values ? std::max(0, count) : 0;
    std::u16string text;
    AppendInt(text, count);
    text.push_back(u' ');
    for (int i = 0; i < count; ++i)
    {
        AppendGeneral(text, values[i]);
        text.push_back(u' ');
    }
    item->SetText(text.c_str());
    return 1;
}

int CEITCCXMLParser::SetIntArray(LPCWSTR id, const int* values, int count)
{
    CXMLNode* item = FindParameter(id, kIntArray, /*create=*/1);
    if (!item)
        return 0;
    count = values ? std::max(0, count) : 0;
    std::u16string text;
    AppendInt(text, count);
    text.push_back(u' ');
    for (int i = 0; i < count; ++i)
    {
        AppendInt(text, values[i]);
        text.push_back(u' ');
    }
    item->SetText(text.c_str());
    return 1;
}

int CEITCCXMLParser::SetString(LPCWSTR id, LPCWSTR text)
{
    CXMLNode* item = FindParameter(id, kString, /*create=*/1);
    if (!item)
        return 0;
    item->SetText(text ? text : u"");
    return 1;
}

int CEITCCXMLParser::GetInt(LPCWSTR id, int* value) const
{
    const CXMLNode* item = FindParameter(id, kInt, /*create=*/0);
    if (!item)
        return 0;
    if (value)
        *value = ReadInt(item->GetText());
    return 1;
}

int CEITCCXMLParser::GetFloat(LPCWSTR id, double* value) const
{
    const CXMLNode* item = FindParameter(id, kFloat, /*create=*/0);
    if (!item)
        return 0;
    if (value)
        *value = ReadFloat(item->GetText());
    return 1;
}

int CEITCCXMLParser::GetFloatArray(LPCWSTR id, double* values, int* count, int capacity) const
{
    const CXMLNode* item = FindParameter(id, kFloatArray, /*create=*/0);
    return item ? ReadArray(item, values, count, capacity, ReadFloat) : 0;
}

int CEITCCXMLParser::GetIntArray(LPCWSTR id, int* values, int* count, int capacity) const
{
    const CXMLNode* item = FindParameter(id, kIntArray, /*create=*/0);
    return item ? ReadArray(item, values, count, capacity, ReadInt) : 0;
}

int CEITCCXMLParser::GetString(LPCWSTR id, WCHAR* buffer, int length) const
{
    const CXMLNode* item = FindParameter(id, kString, /*create=*/0);
    if (!item)
        return 0;
    LPCWSTR text = item->GetText();
    if (!text || !buffer || length <= 0)
        return 1;
    const std::u16string_view view(text);
    const std::size_t n = std::min<std::size_t>(view.size(), static_cast<std::size_t>(length - 1));
    std::copy_n(view.data(), n, buffer);
    buffer[n] = 0;
    return 1;
}
