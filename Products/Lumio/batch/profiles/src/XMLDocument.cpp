// Profile files through the XML library's DOM builder, dotted node paths and
// the flattening into an XT table (XMLDocument.h).
#include "Products/Lumio/batch/profiles/XMLDocument.h"

#include "Products/Lumio/batch/profiles/XTable.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <iostream>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

namespace xml = xercesc;
// The signatures shared with the header spell out xercesc_3_2, while the code here uses the
// library's alias. Should the alias lead to another version, the build stops here.
static_assert(std::is_same_v<xml::DOMNode, xercesc_3_2::DOMNode>, "the header names the library's own node type");

namespace
{
// The library, started once for the process and kept.
void StartXml()
{
    static std::once_flag once;
    // Threads that come here together wait until the first has finished the start.
    std::call_once(once, [] { xml::XMLPlatformUtils::Initialize(); });
}

std::string Narrow(const XMLCh* text) { return text ? CString(text).ToUtf8() : std::string(); }

// Remembers that the parser reported something and writes each report to
// standard error; the parser goes on.
class XMLParserErrorHandler : public xml::DOMErrorHandler
{
public:
    bool handleError(const xml::DOMError& error) override
    {
        // Set for warnings as well as errors.
        sawErrors = true;
        const short severity = error.getSeverity();
        std::cerr << (severity == xml::DOMError::DOM_SEVERITY_WARNING ? "\nWarning at file "
                      : severity == xml::DOMError::DOM_SEVERITY_ERROR ? "\nError at file "
                                                                      : "\nFatal Error at file ");
        // A report may have no location; it then shows an empty file name and zeros.
        const xml::DOMLocator* where = error.getLocation();
        std::cerr << Narrow(where ? where->getURI() : nullptr) << ", line " << (where ? where->getLineNumber() : 0)
                  << ", char " << (where ? where->getColumnNumber() : 0) << "\n  Message: " << Narrow(error.getMessage())
                  << std::endl;
        return true;
    }
    // Read by Parse once the parser has returned.
    bool sawErrors = false;
};
} // namespace

CXMLParsedDocument::~CXMLParsedDocument()
{
    // Nodes taken from the document are dead after this, so a caller keeps this object for as long
    // as it walks the tree.
    if (builder)
        builder->release(); // the document with it
}

std::unique_ptr<CXMLParsedDocument> CXMLDocumentParser::ParseFile(const CString& path)
{
    if (path.IsEmpty())
        return nullptr;
    return Parse(path, nullptr);
}

std::unique_ptr<CXMLParsedDocument> CXMLDocumentParser::ParseText(const std::string& utf8)
{
    if (utf8.empty())
        return nullptr;
    // Stands in for the file name in the messages.
    return Parse(CString(u"(text)"), &utf8);
}

// Reads the text when one is given, otherwise the file at the path. The result owns the builder,
// and through it the document.
std::unique_ptr<CXMLParsedDocument> CXMLDocumentParser::Parse(const CString& path, const std::string* text)
{
    // Has to come before any other call into the library.
    StartXml();
    // The feature name of DOM Load and Save, which supplies the parser made below.
    static const XMLCh kLS[] = u"LS";
    xml::DOMImplementation* implementation = xml::DOMImplementationRegistry::getDOMImplementation(kLS);
    if (!implementation)
        return nullptr;
    xml::DOMLSParser* builder = implementation->createLSParser(xml::DOMImplementationLS::MODE_SYNCHRONOUS, nullptr,
                                                               xml::XMLPlatformUtils::fgMemoryManager);
    xml::DOMConfiguration* features = builder->getDomConfig();
    // With namespaces off, a prefix is a plain part of an element's name and needs no declaration.
    features->setParameter(xml::XMLUni::fgDOMNamespaces, false);
    features->setParameter(xml::XMLUni::fgXercesSchema, false);
    features->setParameter(xml::XMLUni::fgXercesSchemaFullChecking, false);
    features->setParameter(xml::XMLUni::fgDOMValidateIfSchema, true);
    features->setParameter(xml::XMLUni::fgDOMDatatypeNormalization, true);
    XMLParserErrorHandler handler;
    features->setParameter(xml::XMLUni::fgDOMErrorHandler, static_cast<xml::DOMErrorHandler*>(&handler));
    handler.sawErrors = false;

    const std::string shown = path.ToUtf8();
    xml::DOMDocument* document = nullptr;
    bool failed = false;
    try
    {
        if (text)
        {
            // The source reads the caller's bytes in place, which works because the text outlives
            // the parse.
            xml::MemBufInputSource memory(reinterpret_cast<const XMLByte*>(text->data()), text->size(),
                                          reinterpret_cast<const XMLCh*>(path.GetString()));
            // Both sources are on the stack, so the wrapper must not adopt, and later delete, the
            // inner one.
            xml::Wrapper4InputSource input(&memory, /*adoptFlag=*/false);
            document = builder->parse(&input);
        }
        else
            document = builder->parseURI(reinterpret_cast<const XMLCh*>(path.GetString()));
    }
    catch (const xml::XMLException& error)
    {
        // The handlers only note the failure; the builder is released in one place below,
        // whichever of them ran.
        failed = true;
        std::cerr << "\nError during parsing: '" << shown << "'\n"
                  << "Exception message is:  \n"
                  << Narrow(error.getMessage()) << "\n"
                  << std::endl;
    }
    catch (const xml::DOMException& error)
    {
        failed = true;
        std::cerr << "\nDOM Error during parsing: '" << shown << "'\n"
                  << "DOMException code is:  " << error.code << std::endl;
        constexpr XMLSize_t kRoom = 2047;
        // One character longer than the room passed on and zeroed, so the message is always
        // terminated.
        XMLCh message[kRoom + 1] = {};
        if (xml::DOMImplementation::loadDOMExceptionMsg(error.code, message, kRoom))
            std::cerr << "Message is: " << Narrow(message) << std::endl;
    }
    catch (...)
    {
        failed = true;
        std::cerr << "\nUnexpected exception during parsing: '" << shown << "'\n";
    }
    if (handler.sawErrors)
        std::cout << "\nErrors occurred, no output available\n" << std::endl;
    // The handler goes; the builder must not keep pointing at it.
    features->setParameter(xml::XMLUni::fgDOMErrorHandler, static_cast<xml::DOMErrorHandler*>(nullptr));
    // An exception or a missing document makes the result null; a report to the handler alone does
    // not.
    if (failed || !document)
    {
        // No result object exists yet to own the builder, so it is released by hand.
        builder->release();
        return nullptr;
    }
    return std::make_unique<CXMLParsedDocument>(builder, document);
}

// Builds the dotted path that BatchParser compares and FillXTable stores, such as
// "VorSystems.Lumio.BatchProcess.Crop". A null node gives an empty path.
CString GetNodePath(const xercesc_3_2::DOMNode* node)
{
    std::vector<const XMLCh*> names;
    // Climbs from the node upwards and stops at the one without a parent, so the document node's
    // own name stays out of the path.
    for (const xml::DOMNode* at = node; at && at->getParentNode(); at = at->getParentNode())
        names.push_back(at->getNodeName());
    CString path;
    // The names were gathered from the leaf up and are joined from the root down.
    for (auto name = names.rbegin(); name != names.rend(); ++name)
    {
        if (!path.IsEmpty())
            path += u".";
        path += CString(*name);
    }
    return path;
}

// Lays the tree out as rows, with the path in column 0 and the value in column 1, which is the
// layout XTLookupValue searches. Rows follow document order: an element, its attributes, then its
// children. Text nodes get no row.
void FillXTable(const xercesc_3_2::DOMNode* node, CXTable& table, int mode)
{
    if (!node)
        return;
    if (node->getNodeType() == xml::DOMNode::ELEMENT_NODE)
    {
        const CString path = GetNodePath(node);
        if (mode & (kXTFillElementsAndAttributes | kXTFillElements))
        {
            table.AppendStringToColumn(0, path);
            // An element has no value of its own, but the cell must be filled: AppendToColumn goes
            // behind the last filled cell, so a gap here would put the next attribute's value on
            // this row.
            table.AppendToColumn(1, std::make_unique<CXTNull>());
        }
        if (mode & (kXTFillElementsAndAttributes | kXTFillAttributes))
            if (const xml::DOMNamedNodeMap* attributes = node->getAttributes())
                for (XMLSize_t i = 0; i < attributes->getLength(); ++i)
                {
                    const xml::DOMNode* attribute = attributes->item(i);
                    // An attribute's key is its element's path, "@" and its name, for example
                    // "VorSystems.Lumio@version".
                    table.AppendStringToColumn(0, path + u"@" + CString(attribute->getNodeName()));
                    table.AppendToColumn(1, std::make_unique<CXTStr>(CString(attribute->getNodeValue())));
                }
    }
    for (const xml::DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling())
        FillXTable(child, table, mode);
}
