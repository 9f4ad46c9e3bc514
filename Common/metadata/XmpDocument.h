// The XMP layer: exempi started once per process with the system's own
// namespace registered, and XmpDocument, one XMP data model that a single
// operation creates, fills or reads, serialises and destroys.
//
// Properties are addressed by namespace URI and prefixed path ("dc:title",
// "exif:Flash/exif:Fired"). Getters answer false for a missing property and
// for any toolkit failure; setters, and any operation that runs out of
// memory, throw XmpError. Texts are UTF-8; a setter given text that is not
// valid UTF-8 throws, so callers convert first (XmpText). Separate documents
// may be used on separate threads at once.
#pragma once

#include "Common/plugins/OwnXmpProperties.h"

#include <stdexcept>
#include <string>
#include <vector>

// The system's own namespace and its preferred prefix.
constexpr const char kLumioNamespace[] = LUMIO_XMP_NAMESPACE;
constexpr const char kLumioPrefix[] = LUMIO_XMP_PREFIX;

// Namespaces of the standard properties the mapping writes.
constexpr const char kNsDc[] = "http://purl.org/dc/elements/1.1/";
constexpr const char kNsTiff[] = "http://ns.adobe.com/tiff/1.0/";
constexpr const char kNsExif[] = "http://ns.adobe.com/exif/1.0/";
constexpr const char kNsPhotoshop[] = "http://ns.adobe.com/photoshop/1.0/";
constexpr const char kNsXap[] = "http://ns.adobe.com/xap/1.0/";
constexpr const char kNsIptcCore[] = "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/";

// A failure of the toolkit where a value was to be set or memory ran out.
class XmpError : public std::runtime_error
{
public:
    XmpError(const std::string& what, int code) : std::runtime_error(what), code(code) {}
    int Code() const { return code; }

private:
    int code;
};

// Initialises the toolkit once and registers the own namespace; throws
// XmpError when the toolkit cannot start. Every XMP operation needs it first.
void XmpStartup();
// Terminates the toolkit when XmpStartup started it.
void XmpShutdown();

// Bytes of another code page as XMP text: valid UTF-8 passes unchanged,
// anything else is read as Windows-1252.
std::string XmpText(const std::string& text);

class XmpDocument
{
public:
    enum class ArrayForm
    {
        Bag,
        Seq,
    };

    // An empty document (calls XmpStartup when nothing did yet).
    XmpDocument();
    ~XmpDocument();
    XmpDocument(const XmpDocument&) = delete;
    XmpDocument& operator=(const XmpDocument&) = delete;

    // Replaces the document by the parsed text; false (the document then
    // empty) when the text is not an XMP document. The text must hold the
    // x:xmpmeta element: a bare rdf:RDF counts as not parsing, since the
    // toolkit would take it and find nothing in it.
    bool Parse(const char* text, size_t length);

    // A simple text; an array or structure reads as an empty text.
    bool GetText(const char* ns, const char* path, std::string& out) const;
    // The "x-default" item of a language alternative.
    bool GetLocalized(const char* ns, const char* path, std::string& out) const;
    // Every item of an array in order (empty when it has none).
    std::vector<std::string> GetArray(const char* ns, const char* path) const;
    bool Has(const char* ns, const char* path) const;

    void SetText(const char* ns, const char* path, const std::string& value);
    void SetLocalized(const char* ns, const char* path, const std::string& value);
    // Replaces the whole property by the items; no items removes it.
    void SetArray(const char* ns, const char* path, const std::vector<std::string>& items, ArrayForm form);
    void Delete(const char* ns, const char* path);

    // No packet wrapper, no padding, line feeds, one space per level.
    std::string Serialize() const;

private:
    struct _Xmp* xmp;
};
