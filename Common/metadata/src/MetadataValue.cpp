/*
 * Holds one metadata value as a storage variant plus a pointer to the field that gives it meaning,
 * and reads, sets, copies, compares and formats it. The same pair of words serves as a time, an id
 * or a fraction, so readers check the field's type as well as the variant alternative. Typed
 * setters such as SetDouble test the new field first, then free or keep the old storage and bind
 * field and storage together. Copying runs through Assign, which rebuilds a category list without
 * its cached tree and text; FormatCategories and GetCategoryXml fill those caches on demand. The
 * field is borrowed and has to stay alive for calls that ask for its type or tag, copying and
 * rebinding included.
 */
#include "Common/metadata/MetadataValue.h"
#include "Common/metadata/MetadataTexts.h"

#include "Common/foundation/LocaleFormat.h"
#include "Common/foundation/TextConvert.h"
#include "Common/metadata/CategoryAssignmentTree.h"
#include "Common/metadata/MetadataCatalog.h"
#include "Common/metadata/MetadataField.h"
#include "Common/metadata/MetadataTypes.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Time.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
// Value words of the language library.
enum ValueText : UINT
{
    TextYes = 17162,
    TextNo = 17163,
    TextFlagOn = 17230,
    TextFlagOff = 17231,
    TextUndetermined = 35174,
    TextInfinite = 35407,
    TextMediaCode109First = 35292, // 35292-35295 for 0-3
    // The id for zero lies apart from the run for 1 to 3, so FormatInteger picks it as a separate
    // case.
    TextMediaCode10EZero = 35291,
    TextMediaCode10EFirst = 35296, // 35296-35298 for 1-3
    TextMediaCode10FZero = 35299,
    TextMediaCode10FFirst = 35300, // 35300-35302 for 1-3
};

// Size in characters of the buffer that Format hands to FormatDateTimeLocal.
constexpr int kDateTextLimit = 260;
// Longest text kept for the 35 mm focal length and the aperture.
constexpr int kShortTextLimit = 39;

// Setters keep the storage of a field of the same group and free it for
// another: Integer and Boolean form one group, String and Memo one, the three
// list types one, every other type its own.
int TypeGroup(int type)
{
    switch (type)
    {
    case MetadataInteger:
    case MetadataBoolean:
        return 0;
    case MetadataString:
    case MetadataMemo:
        return 1;
    case MetadataSingleLookupList:
    case MetadataMultiLookupList:
    case MetadataMultiStringList:
        return 2;
    default:
        // Adding 100 keeps types numbered from zero up clear of groups 0 to 2, so none of them
        // shares storage with another type.
        return 100 + type;
    }
}

// The null module makes LoadMetadataString fall back to the Metadata language library, where the
// ValueText ids belong.
CWideString Text(UINT id)
{
    return LoadMetadataString(nullptr, id);
}

CWideString W(const std::u16string& s)
{
    return CWideString(s.c_str());
}

// Categories are recognised by tag, not by data type. Code that goes by type group, such as
// GetInteger and GetString, therefore has to test for them separately.
bool IsCategoryField(const MetadataField* f)
{
    return f && f->GetTag() == TagCategories;
}
} // namespace

// A positive listId selects the stored value text. Other items show their key, converted from
// UTF-8, and an empty key gives an empty string.
CWideString MetadataItemList::TextOf(const CMetaLookupItemRec& item)
{
    if (item.listId > 0)
        return item.value;
    CWideString out;
    if (!item.key.empty())
        Utf8ToWide(item.key.c_str(), out);
    return out;
}

MetadataCategoryList::MetadataCategoryList() = default;
MetadataCategoryList::~MetadataCategoryList() = default;

// ---- construction ----------------------------------------------------------------

MetadataValue::MetadataValue(const MetadataField* field) : field(field), valid(true) {}

// The constructors don't compare the value with the field's type. A mismatch shows later: an int
// held for a MetadataDouble field makes GetDouble find no double and return false.
MetadataValue::MetadataValue(int value, const MetadataField* field)
    : field(field), storage(value), valid(true)
{
}

MetadataValue::MetadataValue(DWORD low, DWORD high, const MetadataField* field)
    : field(field), storage(Words{low, high}), valid(true)
{
}

MetadataValue::MetadataValue(const FILETIME& time, const MetadataField* field)
    : MetadataValue(time.dwLowDateTime, time.dwHighDateTime, field)
{
}

MetadataValue::MetadataValue(const WCHAR* text, const MetadataField* field)
    : field(field), storage(CWideString(text)), valid(true)
{
}

MetadataValue::MetadataValue(double value, const MetadataField* field)
    : field(field), storage(value), valid(true)
{
}

MetadataValue::MetadataValue(const MetadataItemList& list, const MetadataField* field)
    : field(field), valid(true)
{
    // An empty list leaves the storage unset, so IsEmpty reports true. SetList differs: it stores
    // the empty list.
    if (!list.items.empty())
        storage = list;
}

// The list object is created even when entries is empty, so the value counts as present for
// IsEmpty.
MetadataValue::MetadataValue(std::vector<MetadataCategoryEntry> entries, int catalogHandle,
                             const MetadataField* field)
    : field(field), valid(true)
{
    auto list = std::make_unique<MetadataCategoryList>();
    list->catalogHandle = catalogHandle;
    list->entries = std::move(entries);
    storage = std::move(list);
}

MetadataValue::MetadataValue(const MetadataValue& other)
{
    Assign(other);
}

MetadataValue& MetadataValue::operator=(const MetadataValue& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

// The storage goes with the value. The field is not read: it belongs to the
// catalog's metadata handler, which may be gone when an entry outlives its
// data manager.
MetadataValue::~MetadataValue() = default;

// Expects field to be set to the source's field already, because the type test below asks this
// object's field. A category list is rebuilt entry by entry; the other alternatives are copied
// whole.
void MetadataValue::CopyStorage(const MetadataValue& other)
{
    if (const auto* categories = std::get_if<std::unique_ptr<MetadataCategoryList>>(&other.storage))
    {
        // Handle, count and the carried words; neither tree nor text.
        if (*categories)
        {
            auto copy = std::make_unique<MetadataCategoryList>();
            copy->catalogHandle = (*categories)->catalogHandle;
            // The third member starts again at 0 in the copy, whatever the source entry held.
            for (const MetadataCategoryEntry& e : (*categories)->entries)
                copy->entries.push_back({e.categoryId, e.word, 0});
            storage = std::move(copy);
        }
        return;
    }
    const int type = field ? field->GetDataType() : -1;
    if (type == MetadataBinaryMemo || type > MetadataMultiStringList)
        return;
    std::visit(
        [this](const auto& held)
        {
            using T = std::decay_t<decltype(held)>;
            // The unique_ptr alternative can't be copied, so its branch has to be discarded at
            // compile time for the visitor to build. Category lists were dealt with above and
            // don't reach this point.
            if constexpr (!std::is_same_v<T, std::unique_ptr<MetadataCategoryList>>)
                storage = held;
        },
        other.storage);
}

void MetadataValue::Assign(const MetadataValue& other)
{
    if (this == &other)
        return;
    // The order matters: FreeStorage decides by the old field's type, so it runs before field is
    // replaced, while CopyStorage decides by the new one and runs after.
    FreeStorage();
    field = other.field;
    valid = other.valid;
    CopyStorage(other);
}

// A category list is released whatever the field's type. For MetadataBinaryMemo and types numbered
// above MetadataMultiStringList, other storage is left in place.
void MetadataValue::FreeStorage()
{
    const int type = field ? field->GetDataType() : -1;
    if (!std::holds_alternative<std::unique_ptr<MetadataCategoryList>>(storage) &&
        (type == MetadataBinaryMemo || type > MetadataMultiStringList))
        return;
    // monostate is the "no value" state that IsEmpty and IsEqual look for.
    storage = std::monostate{};
}

// Prepares the value for a setter that has already accepted newField, which must not be null.
// Going from Integer to Boolean keeps the held int, while going from String to Integer frees the
// text. FreeStorage has to come before the assignment because it reads the old field. The setters
// store their new value afterwards.
void MetadataValue::Rebind(const MetadataField* newField)
{
    const bool categories = std::holds_alternative<std::unique_ptr<MetadataCategoryList>>(storage);
    if (categories || !field || TypeGroup(field->GetDataType()) != TypeGroup(newField->GetDataType()))
        FreeStorage();
    field = newField;
    valid = true;
}

// ---- readers -------------------------------------------------------------------------

int MetadataValue::GetTag(int* out) const
{
    // Needs a bound field: the call goes straight through the pointer, whereas GetDataType answers
    // -1 when there is none.
    return field->GetTag(out);
}

int MetadataValue::GetDataType() const
{
    return field ? field->GetDataType() : -1;
}

bool MetadataValue::IsCategories() const
{
    return IsCategoryField(field);
}

// Hands out a copy of the entries, so the caller can change them without upsetting the cached tree
// and text. On false, out is left as it was.
bool MetadataValue::GetCategories(std::vector<MetadataCategoryEntry>& out) const
{
    const auto* list = std::get_if<std::unique_ptr<MetadataCategoryList>>(&storage);
    if (!valid || !IsCategoryField(field) || !list || !*list)
        return false;
    out = (*list)->entries;
    return true;
}

bool MetadataValue::GetDateTime(FILETIME* out) const
{
    const auto* w = std::get_if<Words>(&storage);
    if (!valid || !field || field->GetDataType() != MetadataDateTime || !w)
        return false;
    out->dwLowDateTime = w->low;
    out->dwHighDateTime = w->high;
    return true;
}

// Reads both doubles and fractions, which lets GetNumber and the rational case of IsEqual share
// it. A fraction with denominator 0 has no quotient and gives false.
bool MetadataValue::GetDouble(double* out) const
{
    if (!valid || !field)
        return false;
    if (field->GetDataType() == MetadataDouble)
    {
        const auto* d = std::get_if<double>(&storage);
        if (!d)
            return false;
        *out = *d;
        return true;
    }
    if (field->GetDataType() == MetadataRational)
    {
        // The words are unsigned, so each is cast to LONG before dividing to get its sign back:
        // low 0xFFFFFFFF and high 2 mean -1/2 and give -0.5. Without the casts the result would be
        // about 2147483647.5.
        const auto* w = std::get_if<Words>(&storage);
        if (!w || w->high == 0)
            return false;
        *out =
            static_cast<double>(static_cast<LONG>(w->low)) / static_cast<double>(static_cast<LONG>(w->high));
        return true;
    }
    return false;
}

// Unset storage reads as 0 with a true result, the same rule that Format and IsEqual follow. A
// caller who must tell unset from zero has to ask IsEmpty.
bool MetadataValue::GetInteger(int* out) const
{
    if (!valid || !field || TypeGroup(field->GetDataType()) != 0 || IsCategories())
        return false;
    const auto* v = std::get_if<int>(&storage);
    *out = v ? *v : 0;
    return true;
}

bool MetadataValue::GetList(MetadataItemList& out) const
{
    const auto* list = std::get_if<MetadataItemList>(&storage);
    // On failure the caller's list is cleared, unlike GetString, which leaves its output alone.
    if (!valid || !field || !field->IsListType() || !list)
    {
        out.items.clear();
        return false;
    }
    out = *list;
    return true;
}

bool MetadataValue::HasRational() const
{
    return valid && field && field->GetDataType() == MetadataRational &&
           std::holds_alternative<Words>(storage);
}

// Returns the two parts unreduced and accepts a zero denominator, which GetDouble refuses.
bool MetadataValue::GetRational(int* numerator, int* denominator) const
{
    if (!HasRational())
        return false;
    const Words& w = std::get<Words>(storage);
    *numerator = static_cast<int>(w.low);
    *denominator = static_cast<int>(w.high);
    return true;
}

// The high word is widened to 64 bits before the shift, since shifting a 32-bit value by 32 is
// undefined. High 1 and low 2 give 4294967298.
bool MetadataValue::GetID(INT64* out) const
{
    const auto* w = std::get_if<Words>(&storage);
    if (!valid || !field || field->GetDataType() != MetadataID || !w)
        return false;
    *out = static_cast<INT64>((static_cast<ULONGLONG>(w->high) << 32) | w->low);
    return true;
}

bool MetadataValue::GetString(CWideString& out) const
{
    const auto* s = std::get_if<CWideString>(&storage);
    if (!valid || !field || TypeGroup(field->GetDataType()) != 1 || IsCategories() || !s)
        return false;
    out = *s;
    return true;
}

// ---- setters -------------------------------------------------------------------------

bool MetadataValue::SetString(const MetadataField* f, const WCHAR* text)
{
    // The refusal comes before Rebind, so a field of the wrong type leaves the old value and field
    // untouched. The other typed setters follow the same order.
    if (!f || TypeGroup(f->GetDataType()) != 1 || IsCategoryField(f))
        return false;
    Rebind(f);
    storage = CWideString(text);
    return true;
}

bool MetadataValue::SetDateTime(const MetadataField* f, DWORD low, DWORD high)
{
    if (!f || f->GetDataType() != MetadataDateTime)
        return false;
    Rebind(f);
    storage = Words{low, high};
    return true;
}

bool MetadataValue::SetDouble(const MetadataField* f, double value)
{
    if (!f || f->GetDataType() != MetadataDouble)
        return false;
    Rebind(f);
    storage = value;
    return true;
}

bool MetadataValue::SetInteger(const MetadataField* f, int value)
{
    if (!f || TypeGroup(f->GetDataType()) != 0)
        return false;
    Rebind(f);
    storage = value;
    return true;
}

bool MetadataValue::SetRational(const MetadataField* f, int numerator, int denominator)
{
    if (!f || f->GetDataType() != MetadataRational)
        return false;
    Rebind(f);
    // Numerator goes in the low word and denominator in the high one, the order GetDouble,
    // GetRational and FormatRational expect. The casts keep the bits, so -3 is stored as
    // 0xFFFFFFFD and reads back as -3.
    storage = Words{static_cast<DWORD>(numerator), static_cast<DWORD>(denominator)};
    return true;
}

bool MetadataValue::SetID(const MetadataField* f, DWORD low, DWORD high)
{
    if (!f || f->GetDataType() != MetadataID)
        return false;
    Rebind(f);
    storage = Words{low, high};
    return true;
}

bool MetadataValue::SetList(const MetadataField* f, const MetadataItemList& list)
{
    if (!f || !f->IsListType())
        return false;
    Rebind(f);
    // An empty list is stored as such: IsEmpty then says false, though Format finds nothing to
    // show and returns false.
    storage = list;
    return true;
}

// Accepts a null field, since the new field is not read here. The value stays valid, so it means
// "known to have no value" rather than "invalid".
bool MetadataValue::SetEmpty(const MetadataField* f)
{
    FreeStorage();
    field = f;
    valid = true;
    return true;
}

// The result tells that a field was given, not that the key was found. On a miss the new field is
// bound, no item is stored and valid keeps its earlier state.
bool MetadataValue::SetLookupKey(const MetadataField* f, const WCHAR* text)
{
    if (!f)
        return false;
    FreeStorage();
    field = f;
    const CMetaLookupItemRec* item = nullptr;
    if (f->FindLookupKey(&item, text))
    {
        // The record is copied out of the field's lookup, so the value doesn't hold on to the
        // returned pointer.
        storage = MetadataItemList{{*item}};
        valid = true;
    }
    return true;
}

bool MetadataValue::SetLookupItem(const MetadataField* f, DWORD idLow, DWORD idHigh)
{
    if (!f)
        return false;
    FreeStorage();
    field = f;
    const CMetaLookupItemRec* item = nullptr;
    if (f->FindLookupItem(&item, idLow, idHigh))
        storage = MetadataItemList{{*item}};
    else
    {
        // An id the lookup doesn't know is kept in a new record that carries the id, so GetList
        // can still return it and IsEqual can still compare it.
        CMetaLookupItemRec fresh;
        fresh.itemId = static_cast<INT64>((static_cast<ULONGLONG>(idHigh) << 32) | idLow);
        storage = MetadataItemList{{fresh}};
    }
    valid = true;
    return true;
}

bool MetadataValue::SetCategories(const MetadataField* f, std::vector<MetadataCategoryEntry> entries,
                                  int catalogHandle)
{
    // A null field is refused here too, as IsCategoryField tests for it.
    if (!IsCategoryField(f))
        return false;
    FreeStorage();
    field = f;
    // Starting a new list object also drops the tree and display text cached for the previous
    // entries.
    auto list = std::make_unique<MetadataCategoryList>();
    list->catalogHandle = catalogHandle;
    list->entries = std::move(entries);
    storage = std::move(list);
    valid = true;
    return true;
}

// ---- display text --------------------------------------------------------------------

bool MetadataValue::FormatInteger(int v, CWideString& out) const
{
    // Format has already checked that the field is set. A false result means the number has no
    // text for this tag; out is then still the empty string set by Format.
    const int tag = field->GetTag();
    switch (tag)
    {
    case TagRating:
    case TagPixelXDimension:
    case TagPixelYDimension:
    case TagInteroperability:
        if (v <= 0)
            return false;
        out = W(win32::Format(u"%d", v));
        return true;
    case TagIsoSpeed:
        if (v <= 0)
            return false;
        out = W(win32::Format(u"ISO %d", v));
        return true;
    case TagComponents:
    {
        // The four bytes from the lowest, up to the first zero byte.
        static const char16_t* const names[] = {u"Y", u"Cb", u"Cr", u"R", u"G", u"B"};
        std::u16string text;
        // For example, 0x00030201 yields the codes 1, 2, 3 and then 0, giving "YCbCr". Codes above
        // 6 add nothing but don't end the loop.
        const DWORD bytes = static_cast<DWORD>(v);
        for (int i = 0; i < 4; ++i)
        {
            const unsigned code = (bytes >> (8 * i)) & 0xFF;
            if (code == 0)
                break;
            if (code >= 1 && code <= 6)
                text += names[code - 1];
        }
        out = W(text);
        return true;
    }
    case TagFocalLength35mm:
        if (v <= 0)
            return false;
        out = W(win32::Format(u"%d mm", v).substr(0, kShortTextLimit));
        return true;
    case TagMediaDuration:
        // Minutes are not split into hours: 125 gives "2:05" and 3725 gives "62:05".
        out = W(win32::Format(u"%d:%2.2d", v / 60, v % 60));
        return true;
    case TagMediaCode109:
        // The range test protects the id arithmetic: 4 would reach 35296, which is the first text
        // of another tag.
        if (v < 0 || v > 3)
            return false;
        out = Text(TextMediaCode109First + static_cast<UINT>(v));
        return true;
    case TagMediaCode10E:
    case TagMediaCode10F:
    {
        if (v < 0 || v > 3)
            return false;
        // Both tags share the scheme but not the ids: value 2 gives 35297 for TagMediaCode10E and
        // 35301 for TagMediaCode10F.
        const bool e = tag == TagMediaCode10E;
        out = v == 0 ? Text(e ? TextMediaCode10EZero : TextMediaCode10FZero)
                     : Text((e ? TextMediaCode10EFirst : TextMediaCode10FFirst) + static_cast<UINT>(v - 1));
        return true;
    }
    default:
        out = W(win32::Format(u"%d", v));
        return true;
    }
}

bool MetadataValue::FormatRational(CWideString& out) const
{
    const auto* w = std::get_if<Words>(&storage);
    if (!w)
        return false;
    const int n = static_cast<int>(w->low);
    const int d = static_cast<int>(w->high);
    // 0/0 counts as no value. Another numerator over 0 goes on, and is shown as infinite where the
    // case below tests d.
    if (n == 0 && d == 0)
        return false;
    // The 0.0 merely avoids a division by zero; the general formatter tests d itself and doesn't
    // print it.
    const double x = d != 0 ? static_cast<double>(n) / static_cast<double>(d) : 0.0;
    // Formats the number between a prefix and a suffix. 1/250 stays a fraction, 1/1 becomes "1"
    // and 28/10 becomes "2.8". The infinite text gets the prefix and suffix too.
    auto general = [&](const char16_t* prefix, const char16_t* suffix)
    {
        std::u16string number;
        if (d == 0)
        {
            const CWideString infinite = Text(TextInfinite);
            number = infinite.GetText() ? infinite.GetText() : u"";
        }
        else if (n == 1 && d != 1)
            number = win32::Format(u"1/%d", d);
        else
            number = win32::Format(u"%g", x);
        out = W(prefix + number + suffix);
        return true;
    };
    switch (field->GetTag())
    {
    case TagXResolution:
    case TagYResolution:
    case TagFocalPlaneXResolution:
    case TagFocalPlaneYResolution:
        // Resolutions stay in fraction form: 720000/10000 becomes "72/1", while 721/10 doesn't
        // divide evenly and is printed unchanged.
        if (d == 0)
            out = Text(TextInfinite);
        else if (n % d == 0)
            out = W(win32::Format(u"%d/%d", n / d, 1));
        else
            out = W(win32::Format(u"%d/%d", n, d));
        return true;
    case TagExposureTime:
        if (d == 0)
        {
            out = Text(TextInfinite);
            return true;
        }
        // Turns 10/1250 into "1/125 s". The test for n comes first because the remainder by zero
        // is undefined. Times that don't divide evenly fall through to the decimal form, so 3/10
        // gives "0.3 s" and 2/1 gives "2 s".
        if (n != 0 && d % n == 0)
        {
            out = W(win32::Format(u"%d/%d s", 1, d / n));
            return true;
        }
        return general(u"", u" s");
    case TagFNumber:
        return general(u"f/", u"");
    case TagShutterSpeed:
        // The stored number is an exponent of two: 7 gives 2^7 = 128 and "1/128 s", while -1
        // stands for a long exposure of 2^1 and gives "2.000000 s".
        out = x >= 0 ? W(win32::Format(u"1/%.0f s", std::pow(2.0, x)))
                     : W(win32::Format(u"%f s", std::pow(2.0, -x)));
        return true;
    case TagAperture:
    case TagMaxAperture:
    {
        // The stored number is an exponent of the square root of two: 4 gives "f/4.0" and 3 gives
        // "f/2.8".
        std::u16string text =
            win32::Format(u"f/%.1f", std::pow(std::sqrt(2.0), x)).substr(0, kShortTextLimit);
        // With one decimal printed, a final 0 is the decimal, so it goes together with its point:
        // "f/4.0" becomes "f/4". The size test keeps the subtraction from wrapping.
        if (!text.empty() && text.back() == u'0')
            text.resize(text.size() >= 2 ? text.size() - 2 : 0);
        out = W(text);
        return true;
    }
    case TagBrightness:
        // The numerator alone marks an undetermined value: all bits set reads as -1 here, whatever
        // the denominator.
        if (n == -1)
        {
            out = Text(TextUndetermined);
            return true;
        }
        return general(u"", u"");
    case TagExposureBias:
        out = W(win32::Format(u"%0.2f eV", x));
        return true;
    case TagSubjectDistance:
        // Numerators -1 and 0 are markers, not distances, and are tested before any division. 0/0
        // doesn't get this far, as it was refused above.
        if (n == -1)
            out = Text(TextInfinite);
        else if (n == 0)
            out = Text(TextUndetermined);
        else
            return general(u"", u" m");
        return true;
    case TagFocalLength:
        return general(u"", u" mm");
    case TagGpsAltitude:
        return general(u"", u" m");
    default:
        return general(u"", u"");
    }
}

// Not const, because the joined names are cached in the list. Without a list the result is still
// true, with the empty text Format prepared.
bool MetadataValue::FormatCategories(CWideString& out)
{
    auto* held = std::get_if<std::unique_ptr<MetadataCategoryList>>(&storage);
    if (!held || !*held)
        return true;
    MetadataCategoryList& list = **held;
    // An empty cache means "not built yet", so when no name could be found the catalog is asked
    // again on the next call. Once filled, the text stays until the list is replaced.
    if (list.displayText.GetLength() == 0 && !list.entries.empty())
    {
        std::u16string text;
        IMetadataCatalog* catalog = FindMetadataCatalog(list.catalogHandle);
        for (const MetadataCategoryEntry& e : list.entries)
        {
            CatalogCategoryRecord record;
            if (!catalog || catalog->GetCategoryInfo(e.categoryId, record) != CatalogRequestDone)
                continue;
            // The separator depends on the text so far, not on the index, because entries the
            // catalog can't resolve are skipped and would otherwise leave stray commas.
            if (!text.empty())
                text += u", ";
            text += record.name.GetText() ? record.name.GetText() : u"";
        }
        list.displayText = W(text);
    }
    out = list.displayText;
    return true;
}

bool MetadataValue::Format(CWideString& out)
{
    // Clearing out first means that each later path that returns without writing leaves an empty
    // string. True can also come with empty text, as for a zero date.
    out = CWideString(u"");
    if (!valid || !field)
        return false;
    // Has to come before the switch, since a category field is known by its tag and its data type
    // would lead to the wrong case.
    if (IsCategories())
        return FormatCategories(out);
    switch (field->GetDataType())
    {
    case MetadataInteger:
    {
        const auto* v = std::get_if<int>(&storage);
        return FormatInteger(v ? *v : 0, out);
    }
    case MetadataBoolean:
    {
        const auto* v = std::get_if<int>(&storage);
        const int b = v ? *v : 0;
        const int tag = field->GetTag();
        // These three tags use the on/off words; other booleans use yes/no. A value other than 0
        // or 1 yields empty text with a true result.
        const bool flag = tag == TagTagged || tag == TagCatalogNewer || tag == TagThumbnailRotated;
        if (b == 1)
            out = Text(flag ? TextFlagOn : TextYes);
        else if (b == 0)
            out = Text(flag ? TextFlagOff : TextNo);
        return true;
    }
    case MetadataDouble:
    {
        const auto* d = std::get_if<double>(&storage);
        if (!d)
            return false;
        // A file size is held as a double but is a whole number, so 1536 is shown as "1536" and
        // not "1536.000000".
        out = W(win32::Format(field->GetTag() == TagFileSize ? u"%.0f" : u"%f", *d));
        return true;
    }
    case MetadataDateTime:
    {
        const auto* w = std::get_if<Words>(&storage);
        if (!w)
            return false;
        // Zero means no date. Without this test it would be shown as 1 January 1601, where
        // FILETIME counting starts.
        if (w->low == 0 && w->high == 0)
            return true;
        // The calendar fields as stored: no change from UTC to local time.
        const FILETIME time{w->low, w->high};
        SYSTEMTIME st{};
        // A time that can't be converted is shown as empty text, like the zero time, and not
        // reported as a failure.
        if (!FileTimeToSystemTime(&time, &st))
            return true;
        WCHAR text[kDateTextLimit];
        FormatDateTimeLocal(st, text, kDateTextLimit, TRUE, TRUE);
        out = CWideString(text);
        return true;
    }
    case MetadataString:
    case MetadataMemo:
    {
        const auto* s = std::get_if<CWideString>(&storage);
        if (!s)
            return false;
        out = *s;
        return true;
    }
    case MetadataSingleLookupList:
    case MetadataMultiLookupList:
    case MetadataMultiStringList:
    {
        const auto* list = std::get_if<MetadataItemList>(&storage);
        if (!list || list->items.empty())
            return false;
        std::u16string text;
        for (size_t i = 0; i < list->items.size(); ++i)
        {
            // The separator goes by index here, so an item without text still keeps its place
            // between commas, unlike an unresolved category.
            if (i)
                text += u", ";
            const CWideString one = MetadataItemList::TextOf(list->items[i]);
            text += one.GetText() ? one.GetText() : u"";
        }
        out = W(text);
        return true;
    }
    case MetadataRational:
        return FormatRational(out);
    // MetadataID ends up here as well: ids have no display text.
    default:
        return false;
    }
}

bool MetadataValue::GetCategoryXml(CWideString& out)
{
    auto* held = std::get_if<std::unique_ptr<MetadataCategoryList>>(&storage);
    if (!valid || !IsCategories() || !held || !*held)
        return false;
    MetadataCategoryList& list = **held;
    if (!list.tree)
    {
        // The tree is handed to the list after AddCategories succeeds. A failed build is thus
        // discarded and tried again on the next call, rather than leaving a partly filled tree in
        // the cache.
        auto tree = std::make_unique<CCategoryAssignmentTree>(list.catalogHandle);
        if (!tree->AddCategories(list.entries.data(), static_cast<int>(list.entries.size())))
            return false;
        list.tree = std::move(tree);
    }
    return list.tree->WriteXml(out);
}

// ---- equality ------------------------------------------------------------------------

bool MetadataValue::IsEqual(MetadataValue& other)
{
    // An invalid value or one without a field equals nothing, not even itself. The parameter is
    // not const because comparing categories sorts both lists in place.
    if (!field || !other.field || field->GetDataType() != other.field->GetDataType() || !valid ||
        !other.valid)
        return false;
    if (IsCategories())
    {
        auto* mine = std::get_if<std::unique_ptr<MetadataCategoryList>>(&storage);
        auto* theirs = std::get_if<std::unique_ptr<MetadataCategoryList>>(&other.storage);
        const bool hasMine = mine && *mine, hasTheirs = theirs && *theirs;
        // Two values without a list are equal; a list on one side alone makes them differ.
        if (!hasMine || !hasTheirs)
            return hasMine == hasTheirs;
        auto& a = (*mine)->entries;
        auto& b = (*theirs)->entries;
        if (a.size() != b.size())
            return false;
        auto byId = [](const MetadataCategoryEntry& x, const MetadataCategoryEntry& y)
        { return x.categoryId < y.categoryId; };
        // Sorting makes the comparison independent of entry order. Ids alone count, not the
        // carried words. Both values keep the sorted order, so GetCategories returns entries by
        // ascending id afterwards.
        std::sort(a.begin(), a.end(), byId);
        std::sort(b.begin(), b.end(), byId);
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].categoryId != b[i].categoryId)
                return false;
        return true;
    }
    const bool absentMine = std::holds_alternative<std::monostate>(storage);
    const bool absentTheirs = std::holds_alternative<std::monostate>(other.storage);
    const int type = field->GetDataType();
    // Integers and booleans are left out because for them unset means 0, so an unset value equals
    // a stored 0. For other types two unset values are equal, and past this point both sides hold
    // something.
    if (TypeGroup(type) != 0 && (absentMine || absentTheirs))
        return absentMine == absentTheirs;
    switch (type)
    {
    case MetadataInteger:
    case MetadataBoolean:
    {
        int a = 0, b = 0;
        if (const auto* v = std::get_if<int>(&storage))
            a = *v;
        if (const auto* v = std::get_if<int>(&other.storage))
            b = *v;
        return a == b;
    }
    case MetadataID:
    case MetadataDateTime:
    {
        const auto* a = std::get_if<Words>(&storage);
        const auto* b = std::get_if<Words>(&other.storage);
        return a && b && a->low == b->low && a->high == b->high;
    }
    case MetadataDouble:
    {
        const auto* a = std::get_if<double>(&storage);
        const auto* b = std::get_if<double>(&other.storage);
        return a && b && *a == *b;
    }
    case MetadataString:
    case MetadataMemo:
    {
        const auto* a = std::get_if<CWideString>(&storage);
        const auto* b = std::get_if<CWideString>(&other.storage);
        // Two empty strings are equal by length alone, without comparing their contents.
        return a && b && a->GetLength() == b->GetLength() && (a->GetLength() == 0 || *a == *b);
    }
    case MetadataSingleLookupList:
    {
        const auto* a = std::get_if<MetadataItemList>(&storage);
        const auto* b = std::get_if<MetadataItemList>(&other.storage);
        // Item ids are compared just within the same lookup, and each side has to hold exactly one
        // item.
        return a && b && field->GetLookupId() == other.field->GetLookupId() && a->items.size() == 1 &&
               b->items.size() == 1 && a->items[0].itemId == b->items[0].itemId;
    }
    case MetadataMultiLookupList:
    case MetadataMultiStringList:
    {
        const auto* a = std::get_if<MetadataItemList>(&storage);
        const auto* b = std::get_if<MetadataItemList>(&other.storage);
        if (!a || !b || field->GetLookupId() != other.field->GetLookupId() ||
            a->items.size() != b->items.size())
            return false;
        // Order doesn't matter. With equal sizes, searching in one direction is enough as long as
        // no id repeats within a list.
        for (const CMetaLookupItemRec& item : a->items)
            if (std::none_of(b->items.begin(), b->items.end(),
                             [&](const CMetaLookupItemRec& x) { return x.itemId == item.itemId; }))
                return false;
        return true;
    }
    case MetadataRational:
    {
        double a = 0, b = 0;
        // Fractions are equal by quotient, so 1/2 equals 2/4. A zero denominator makes GetDouble
        // fail, so such a value equals no other, itself included.
        return GetDouble(&a) && other.GetDouble(&b) && a == b;
    }
    default:
        return false;
    }
}

// ---- conveniences --------------------------------------------------------------------

bool MetadataValue::SetNumber(const MetadataField* f, double value)
{
    if (!f)
        return false;
    switch (f->GetDataType())
    {
    case MetadataInteger:
    case MetadataBoolean:
        // The fraction is cut off towards zero: 2.9 is stored as 2. The value has to fit an int.
        return SetInteger(f, static_cast<int>(value));
    case MetadataDouble:
        return SetDouble(f, value);
    case MetadataRational:
        // Whole numbers are stored over 1, the rest in thousandths cut towards zero: 3.0 becomes
        // 3/1, 2.5 becomes 2500/1000 and 0.0005 becomes 0/1000. The product with 1000 has to fit
        // an int as well.
        if (value == static_cast<double>(static_cast<int>(value)))
            return SetRational(f, static_cast<int>(value), 1);
        return SetRational(f, static_cast<int>(value * 1000.0), 1000);
    case MetadataString:
    case MetadataMemo:
        // %g keeps six significant digits, so 1234567 is stored as "1.23457e+06".
        return SetString(f, win32::Format(u"%g", value).c_str());
    default:
        return false;
    }
}

// Covers integers, booleans and ids here and leaves doubles and fractions to GetDouble. Text
// fields give false, so a number that SetNumber wrote as text doesn't come back through this
// method.
bool MetadataValue::GetNumber(double* out) const
{
    if (!valid || !field)
        return false;
    int i = 0;
    INT64 id = 0;
    switch (field->GetDataType())
    {
    case MetadataInteger:
    case MetadataBoolean:
        if (!GetInteger(&i))
            return false;
        *out = i;
        return true;
    case MetadataID:
        // A double holds whole numbers exactly up to 2^53, so larger ids may be rounded.
        if (!GetID(&id))
            return false;
        *out = static_cast<double>(id);
        return true;
    default:
        return GetDouble(out);
    }
}

bool MetadataValue::IsEmpty() const
{
    // Looks at the storage, not its content: a stored 0, an empty string or an empty list counts
    // as present.
    return !valid || std::holds_alternative<std::monostate>(storage);
}
