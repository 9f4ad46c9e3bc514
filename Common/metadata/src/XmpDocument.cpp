#include "Common/metadata/XmpDocument.h"

#include "Common/metadata/TextCodes.h"
#include "Platform/win32/Utf.h"

#include <exempi/xmp.h>
#include <exempi/xmperrors.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace
{
constexpr const char kDefaultLanguage[] = "x-default";

std::mutex startLock;
bool started = false;

// An exempi string for the length of one call.
struct XmpString
{
    XmpStringPtr s = xmp_string_new();
    ~XmpString() { xmp_string_free(s); }
    XmpString() = default;
    XmpString(const XmpString&) = delete;
    XmpString& operator=(const XmpString&) = delete;
    std::string Text() const
    {
        const char* text = xmp_string_cstr(s);
        return text ? text : "";
    }
};

[[noreturn]] void Fail(const char* what)
{
    throw XmpError(what, xmp_get_error());
}

// A getter's failure that is no plain absence: running out of memory is
// raised, every other error counts as a missing property.
void CheckMemory()
{
    if (xmp_get_error() == XMPErr_NoMemory)
        Fail("the XMP toolkit ran out of memory");
}
} // namespace

void XmpStartup()
{
    std::lock_guard<std::mutex> guard(startLock);
    if (started)
        return;
    if (!xmp_init())
        Fail("the XMP toolkit cannot start");
    XmpString prefix;
    if (!xmp_register_namespace(kLumioNamespace, kLumioPrefix, prefix.s))
    {
        xmp_terminate();
        Fail("the own XMP namespace cannot be registered");
    }
    started = true;
}

void XmpShutdown()
{
    std::lock_guard<std::mutex> guard(startLock);
    if (!started)
        return;
    xmp_terminate();
    started = false;
}

std::string XmpText(const std::string& text)
{
    if (IsValidUtf8(text.data(), text.size()))
        return text;
    return win32::Utf16ToUtf8(Windows1252ToUtf16(text.data(), text.size()));
}

XmpDocument::XmpDocument()
{
    XmpStartup();
    xmp = xmp_new_empty();
    if (!xmp)
        Fail("no XMP document can be made");
}

XmpDocument::~XmpDocument()
{
    xmp_free(xmp);
}

bool XmpDocument::Parse(const char* text, size_t length)
{
    XmpPtr fresh = xmp_new_empty();
    if (!fresh)
        Fail("no XMP document can be made");
    const std::string_view view(text ? text : "", text ? length : 0);
    const bool wrapped =
        view.find("xmpmeta") != std::string_view::npos || view.find("xapmeta") != std::string_view::npos;
    if (!wrapped || !xmp_parse(fresh, view.data(), view.size()))
    {
        xmp_free(fresh);
        CheckMemory();
        xmp_free(xmp);
        xmp = xmp_new_empty();
        if (!xmp)
            Fail("no XMP document can be made");
        return false;
    }
    xmp_free(xmp);
    xmp = fresh;
    return true;
}

bool XmpDocument::GetText(const char* ns, const char* path, std::string& out) const
{
    XmpString value;
    uint32_t bits = 0;
    if (!xmp_get_property(xmp, ns, path, value.s, &bits))
    {
        CheckMemory();
        return false;
    }
    out = (bits & (XMP_PROP_VALUE_IS_ARRAY | XMP_PROP_VALUE_IS_STRUCT)) ? std::string() : value.Text();
    return true;
}

bool XmpDocument::GetLocalized(const char* ns, const char* path, std::string& out) const
{
    XmpString language, value;
    uint32_t bits = 0;
    if (!xmp_get_localized_text(xmp, ns, path, "", kDefaultLanguage, language.s, value.s, &bits))
    {
        CheckMemory();
        return false;
    }
    out = value.Text();
    return true;
}

std::vector<std::string> XmpDocument::GetArray(const char* ns, const char* path) const
{
    std::vector<std::string> items;
    for (int32_t index = 1;; ++index)
    {
        XmpString value;
        uint32_t bits = 0;
        if (!xmp_get_array_item(xmp, ns, path, index, value.s, &bits))
            break;
        items.push_back(value.Text());
    }
    CheckMemory();
    return items;
}

bool XmpDocument::Has(const char* ns, const char* path) const
{
    const bool has = xmp_has_property(xmp, ns, path);
    if (!has)
        CheckMemory();
    return has;
}

void XmpDocument::SetText(const char* ns, const char* path, const std::string& value)
{
    if (!xmp_set_property(xmp, ns, path, value.c_str(), 0))
        Fail("an XMP property cannot be set");
}

void XmpDocument::SetLocalized(const char* ns, const char* path, const std::string& value)
{
    if (!xmp_set_localized_text(xmp, ns, path, "", kDefaultLanguage, value.c_str(), 0))
        Fail("an XMP language alternative cannot be set");
}

void XmpDocument::SetArray(const char* ns, const char* path, const std::vector<std::string>& items,
                           ArrayForm form)
{
    Delete(ns, path);
    const uint32_t options = form == ArrayForm::Seq ? XMP_PROP_ARRAY_IS_ORDERED : XMP_PROP_VALUE_IS_ARRAY;
    for (const std::string& item : items)
        if (!xmp_append_array_item(xmp, ns, path, options, item.c_str(), 0))
            Fail("an XMP array item cannot be added");
}

void XmpDocument::Delete(const char* ns, const char* path)
{
    // Deleting what is not there is no failure.
    xmp_delete_property(xmp, ns, path);
    CheckMemory();
}

std::string XmpDocument::Serialize() const
{
    XmpString out;
    if (!xmp_serialize_and_format(xmp, out.s, XMP_SERIAL_OMITPACKETWRAPPER, 0, "\n", " ", 0))
        Fail("the XMP document cannot be serialised");
    return out.Text();
}
