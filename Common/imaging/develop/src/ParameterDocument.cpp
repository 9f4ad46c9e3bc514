/*
 * Stores and finds typed values in an XML command document, as items below the command's
 * parameters element. An item is identified by its element name, which is the type, together with
 * its id attribute. Setters format a value to text and pass it to SetItemText, which creates the
 * item when needed; getters look it up without creating it and parse its text. The number
 * conversions come from NumberText.h and do not depend on the locale.
 */
#include "Common/imaging/develop/ParameterDocument.h"

#include "NumberText.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string>

using namespace developtext;

namespace
{
constexpr const WCHAR* kCommand = u"command";
constexpr const WCHAR* kName = u"name";
constexpr const WCHAR* kParameters = u"parameters";
constexpr const WCHAR* kId = u"id";

// Null equals nothing, not even another null, so an absent name or value cannot match.
bool Same(LPCWSTR a, LPCWSTR b)
{
    return a && b && std::u16string_view(a) == std::u16string_view(b);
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
    // The stated count is limited to 0 … capacity, and *count receives that limited number before
    // any value is read. "3 0.5 1" stores 0.5 and 1, then returns 0 with *count already 3, so
    // callers needing the rest must fill the array beforehand.
    const int stated = std::max(0, ReadInt(text));
    const int wanted = std::min(stated, std::max(0, capacity));
    if (count)
        *count = wanted;
    for (int i = 0; i < wanted; ++i)
    {
        text = AfterSpace(text);
        if (!text)
            return 0;
        // Without an output array the walk still checks that the values are there.
        if (values)
            values[i] = read(text);
    }
    return 1;
}
} // namespace

CEITCCXMLParser::CEITCCXMLParser() = default;
CEITCCXMLParser::~CEITCCXMLParser() = default;

// Builds the frame the other methods look for: a command holding its name and an empty parameters
// element. Without such a frame, created here or parsed, the setters return 0.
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
    // Accepts a command that is the root itself as well as one directly below the root, where
    // CreateCommandDocument puts it.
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
    // Null means there is no name element; an element without text gives an empty string instead.
    return name ? (name->GetText() ? name->GetText() : u"") : nullptr;
}

// Returns the first item whose type and id both match, so one id can exist separately as an
// integer and as a float. With create set, a missing item is added although the method is const,
// but a missing parameters element is not.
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

int CEITCCXMLParser::SetItemText(LPCWSTR id, LPCWSTR type, const std::u16string& text)
{
    CXMLNode* item = FindParameter(id, type, /*create=*/1);
    if (!item)
        return 0;
    // An existing item has its text replaced, so setting the same id and type again adds no second
    // item.
    item->SetText(text.c_str());
    return 1;
}

namespace
{
// An array item's text: the count and a space, then each value and a space.
template <typename T, typename Append>
std::u16string ArrayText(const T* values, int count, Append append)
{
    // A null array or a negative count is written as an empty array. The values 1 and 2 become "2
    // 1 2 ", the form ReadArray takes apart.
    count = values ? std::max(0, count) : 0;
    std::u16string text;
    AppendInt(text, count);
    text.push_back(u' ');
    for (int i = 0; i < count; ++i)
    {
        append(text, values[i]);
        text.push_back(u' ');
    }
    return text;
}
} // namespace

int CEITCCXMLParser::SetInt(LPCWSTR id, int value)
{
    std::u16string text;
    AppendInt(text, value);
    return SetItemText(id, kInt, text);
}

int CEITCCXMLParser::SetFloat(LPCWSTR id, double value)
{
    std::u16string text;
    // Six decimals are kept, so 0.0000001 is stored as 0.000000.
    AppendFixed(text, value);
    return SetItemText(id, kFloat, text);
}

int CEITCCXMLParser::SetFloatArray(LPCWSTR id, const double* values, int count)
{
    // Array values keep six significant digits, not six decimals: 0.123456789 is stored as
    // 0.123457.
    return SetItemText(id, kFloatArray, ArrayText(values, count, AppendGeneral));
}

int CEITCCXMLParser::SetIntArray(LPCWSTR id, const int* values, int count)
{
    return SetItemText(id, kIntArray, ArrayText(values, count, AppendInt));
}

int CEITCCXMLParser::SetString(LPCWSTR id, LPCWSTR text)
{
    return SetItemText(id, kString, text ? text : u"");
}

int CEITCCXMLParser::GetInt(LPCWSTR id, int* value) const
{
    const CXMLNode* item = FindParameter(id, kInt, /*create=*/0);
    if (!item)
        return 0;
    // With a null value pointer the call serves as a test for presence. Text that holds no number
    // still counts as found and reads as 0.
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
    // The item exists, so the result is 1 even though nothing is copied; the buffer is left as it
    // was.
    if (!text || !buffer || length <= 0)
        return 1;
    const std::u16string_view view(text);
    // One place is kept for the terminator: with a length of 4, "abcdef" is stored as "abc". The
    // result does not tell that the text was cut.
    const std::size_t n = std::min<std::size_t>(view.size(), static_cast<std::size_t>(length - 1));
    std::copy_n(view.data(), n, buffer);
    buffer[n] = 0;
    return 1;
}
