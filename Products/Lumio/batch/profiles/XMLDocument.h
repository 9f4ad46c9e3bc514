// The XML handling the batch profiles share: a profile file parsed into a
// DOM document by the XML library's synchronous DOM builder (its problems
// written to the standard streams, the only channel of these diagnostics),
// the dotted path of a node ("VorSystems.Lumio.BatchProcess.Sepia"), and the
// flattening of an element and everything below it into an XT table, a row
// an element and a row an attribute, from which the settings readers take
// their values.
//
//     std::unique_ptr<CXMLParsedDocument> parsed = CXMLDocumentParser().ParseFile(u"/home/me/Sepia.xml");
//     CXTable table;
//     if (parsed)
//         FillXTable(parsed->GetDocument(), table, kXTFillElementsAndAttributes);
//
// Ownership: the parsed document holds the builder that made the document;
// dropping it releases both, so nodes taken from it live as long as it.
// One thread per parse; nothing is shared between parses.
#pragma once

#include "Platform/mfc/String.h"

#include <memory>
#include <string>

// The XML library's node types (its headers stay inside the .cpp files).
namespace xercesc_3_2
{
class DOMDocument;
class DOMLSParser;
class DOMNode;
} // namespace xercesc_3_2

class CXTable;

// A parsed file: the document and the builder that owns it.
class CXMLParsedDocument
{
public:
    CXMLParsedDocument(xercesc_3_2::DOMLSParser* builder, xercesc_3_2::DOMDocument* document)
        : builder(builder), document(document)
    {
    }
    ~CXMLParsedDocument();
    CXMLParsedDocument(const CXMLParsedDocument&) = delete;
    CXMLParsedDocument& operator=(const CXMLParsedDocument&) = delete;
    xercesc_3_2::DOMDocument* GetDocument() const { return document; }

private:
    xercesc_3_2::DOMLSParser* builder;
    xercesc_3_2::DOMDocument* document;
};

class CXMLDocumentParser
{
public:
    // The file's document, also when the parser reported problems (then
    // "Errors occurred, no output available" goes to standard output); none
    // for an empty path (nothing written), for a parse the library ended by
    // an exception (reported on standard error) or when no document was made.
    std::unique_ptr<CXMLParsedDocument> ParseFile(const CString& path);
    // The same for a document held as UTF-8 text.
    std::unique_ptr<CXMLParsedDocument> ParseText(const std::string& utf8);

private:
    std::unique_ptr<CXMLParsedDocument> Parse(const CString& path, const std::string* text);
};

// The names of the node and its ancestors from the top element down, joined
// by "."; empty for no node, the document node or a node without a parent.
CString GetNodePath(const xercesc_3_2::DOMNode* node);

// The flattening modes (bits).
constexpr int kXTFillElementsAndAttributes = 1; // the mode the profile readers use
constexpr int kXTFillElements = 4;
constexpr int kXTFillAttributes = 8;
// Appends, in document order, for each element at or below the node: its
// path with an empty value (CXTNull), then for each attribute its path, "@"
// and its name with the attribute's text (CXTStr); column 0 the keys,
// column 1 the values.
void FillXTable(const xercesc_3_2::DOMNode* node, CXTable& table, int mode);
