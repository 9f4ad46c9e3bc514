// The system's own metadata kind held in a file's XMP packet: its entries as
// lumio: properties (Common/plugins/OwnXmpProperties.h), read when a file is
// opened and merged into the packet when the kind is written.
#include "StdMetadata.h"

#include "Common/plugins/OwnXmpProperties.h"

#include <exempi/xmp.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

namespace vorstd
{
namespace
{
// The language under which the develop text is both written and looked up; the two sides must
// agree, or a written text would not be found as the default one.
constexpr char kDefaultLanguage[] = "x-default";

std::mutex startLock;
bool started = false; // under startLock

// The library started once for this module (the host may have started it
// too: starts are counted), the own namespace registered.
bool Started()
{
    // Held through start and registration, so two threads cannot both start the library and leave
    // one start that StopOwnXmp never gives back.
    std::lock_guard<std::mutex> guard(startLock);
    if (started || !xmp_init())
        return started;
    XmpStringPtr prefix = xmp_string_new();
    started = xmp_register_namespace(LUMIO_XMP_NAMESPACE, LUMIO_XMP_PREFIX, prefix);
    xmp_string_free(prefix);
    // Without the namespace the start is of no use, so it is given back at once and the next call
    // tries again from the beginning.
    if (!started)
        xmp_terminate();
    return started;
}

// Owns the parsed packet and frees it on every return path. It is handed on by reference, since a
// copy would free the same pointer twice.
struct Document
{
    XmpPtr xmp = nullptr;
    ~Document()
    {
        if (xmp)
            xmp_free(xmp);
    }
};

struct Text
{
    XmpStringPtr s = xmp_string_new();
    ~Text() { xmp_string_free(s); }
    // Copies the text out, so the result outlives the library's string; a null text reads as
    // empty.
    std::string Get() const
    {
        const char* t = xmp_string_cstr(s);
        return t ? t : "";
    }
};

// The packet parsed; false when it is no XMP document (a bare rdf:RDF
// counts as none: the library takes it and finds nothing).
bool Parse(const std::vector<uint8_t>& packet, Document& doc)
{
    const std::string text(packet.begin(), packet.end());
    if (text.find("xmpmeta") == std::string::npos && text.find("xapmeta") == std::string::npos)
        return false;
    // The document may be left set even when parsing fails. MergeOwnIntoXmp relies on this and
    // frees it before it makes an empty one.
    doc.xmp = xmp_new_empty();
    return doc.xmp && xmp_parse(doc.xmp, text.data(), text.size());
}

// Limits a text to LUMIO_OWN_MAX_TEXT bytes without splitting a UTF-8 character. With a limit of
// 10 and a two-byte character at bytes 9 and 10, byte 10 is a continuation byte (10xxxxxx), so the
// cut moves back to 9 and the whole character goes.
std::string Cut(std::string text)
{
    if (text.size() <= LUMIO_OWN_MAX_TEXT)
        return text;
    size_t cut = LUMIO_OWN_MAX_TEXT;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    text.resize(cut);
    return text;
}
} // namespace

void StopOwnXmp()
{
    std::lock_guard<std::mutex> guard(startLock);
    if (started)
        xmp_terminate();
    started = false;
}

// Gives the develop text first, then the other entries in ascending order, and a rating borrowed
// from the standard property last, so callers must search by key and not by position. An absent or
// empty property gives no entry.
std::vector<IptcValue> ReadOwnFromXmp(const std::vector<uint8_t>& packet)
{
    std::vector<IptcValue> own;
    Document doc;
    if (packet.empty() || !Started() || !Parse(packet, doc))
        return own;
    const auto take = [&](uint32_t entry, std::vector<std::string> values) {
        own.push_back(IptcValue{entry, std::move(values)});
    };
    Text language, value;
    uint32_t bits = 0;
    const char* develop = kLumioOwnProperties[LUMIO_OWN_DEVELOP];
    // The old property name is consulted only when the new one is absent. A new one that is
    // present but empty does not fall back to it.
    const bool hasDevelop = xmp_has_property(doc.xmp, LUMIO_XMP_NAMESPACE, develop);
    if (xmp_get_localized_text(doc.xmp, LUMIO_XMP_NAMESPACE, hasDevelop ? develop : LUMIO_XMP_OLD_DEVELOP, "",
                               kDefaultLanguage, language.s, value.s, &bits) &&
        !value.Get().empty())
        take(LUMIO_OWN_DEVELOP, {Cut(value.Get())});
    for (uint32_t entry = LUMIO_OWN_DEVELOP + 1; entry <= LUMIO_OWN_LAST; ++entry)
    {
        const char* path = kLumioOwnProperties[entry];
        if (entry == LUMIO_OWN_KEYWORDS)
        {
            std::vector<std::string> items;
            bool any = false;
            // XMP arrays count from 1, and the first index that cannot be read ends the list.
            for (int32_t index = 1;; ++index)
            {
                Text item;
                if (!xmp_get_array_item(doc.xmp, LUMIO_XMP_NAMESPACE, path, index, item.s, &bits))
                    break;
                any = true;
                if (!item.Get().empty())
                    items.push_back(Cut(item.Get()));
            }
            // An array whose items are all empty still gives an entry, with no values; a missing
            // array gives none. The two cases stay distinct for the caller.
            if (any)
                take(entry, items);
            continue;
        }
        Text text;
        bits = 0;
        // These entries hold a single text, so an array or structure under the same name is passed
        // over.
        if (!xmp_get_property(doc.xmp, LUMIO_XMP_NAMESPACE, path, text.s, &bits) ||
            (bits & (XMP_PROP_VALUE_IS_ARRAY | XMP_PROP_VALUE_IS_STRUCT)) || text.Get().empty())
            continue;
        // This marker counts as no rating of our own, which lets the standard rating below step
        // in.
        if (entry == LUMIO_OWN_RATING && text.Get() == LUMIO_XMP_UNTAKEN_RATING)
            continue;
        take(entry, {Cut(text.Get())});
    }
    // Another program's rating when the own one gave none.
    const bool rated = std::any_of(own.begin(), own.end(), [](const IptcValue& v) { return v.key == LUMIO_OWN_RATING; });
    Text other;
    bits = 0;
    if (!rated && xmp_get_property(doc.xmp, LUMIO_XMP_BASIC_NAMESPACE, LUMIO_XMP_BASIC_RATING, other.s, &bits) &&
        !(bits & (XMP_PROP_VALUE_IS_ARRAY | XMP_PROP_VALUE_IS_STRUCT)))
        if (const int stars = LumioStandardRating(other.Get().c_str()); stars > 0)
            take(LUMIO_OWN_RATING, {std::to_string(stars)});
    return own;
}

// Changes only the entries named in the list; everything else in a parsed packet stays. The
// caller's packet is replaced at the very end, so a false result leaves it as it was.
bool MergeOwnIntoXmp(const std::vector<IptcValue>& own, std::vector<uint8_t>& packet)
{
    if (!Started())
        return false;
    Document doc;
    if (packet.empty() || !Parse(packet, doc))
    {
        if (doc.xmp)
            xmp_free(doc.xmp);
        doc.xmp = xmp_new_empty();
        if (!doc.xmp)
            return false;
    }
    for (const IptcValue& e : own)
    {
        // The key indexes kLumioOwnProperties below, so one out of range is skipped before the
        // lookup.
        if (e.key < LUMIO_OWN_FIRST || e.key > LUMIO_OWN_LAST)
            continue;
        const char* path = kLumioOwnProperties[e.key];
        // An entry without values is written as an empty text, which ReadOwnFromXmp treats as
        // absent. That is how a single value is cleared.
        const std::string one = e.values.empty() ? std::string() : e.values.front();
        bool ok = true;
        if (e.key == LUMIO_OWN_KEYWORDS)
        {
            // The old array goes first, since appending would otherwise add the new keywords to
            // the old. An entry without values therefore removes them all.
            xmp_delete_property(doc.xmp, LUMIO_XMP_NAMESPACE, path);
            for (const std::string& item : e.values)
                ok = ok && xmp_append_array_item(doc.xmp, LUMIO_XMP_NAMESPACE, path, XMP_PROP_VALUE_IS_ARRAY,
                                                 item.c_str(), 0);
        }
        else if (e.key == LUMIO_OWN_DEVELOP)
            ok = xmp_set_localized_text(doc.xmp, LUMIO_XMP_NAMESPACE, path, "", kDefaultLanguage, one.c_str(),
                                        0);
        else
            ok = xmp_set_property(doc.xmp, LUMIO_XMP_NAMESPACE, path, one.c_str(), 0);
        if (!ok)
            return false; // a text that is no UTF-8
    }
    Text out;
    if (!xmp_serialize(doc.xmp, out.s, XMP_SERIAL_USECOMPACTFORMAT, 0))
        return false;
    const std::string text = out.Get();
    packet.assign(text.begin(), text.end());
    return true;
}
} // namespace vorstd
