// Profile files parsed through the XML library: a table of files whose
// error verdict is the one `xmllint --noout` gives, with the lines the
// standard streams get; the dotted paths of nodes; the flattening into an
// XT table with each mode and after rows already there.
#include "Products/Lumio/batch/profiles/XMLDocument.h"

#include "Products/Lumio/batch/profiles/XTable.h"

#include <gtest/gtest.h>
#include <xercesc/dom/DOM.hpp>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace xml_document_test
{
namespace fs = std::filesystem;
namespace xml = xercesc;

// Runs the profile XML parser, the node path text and the table flattening on small files. A test
// writes its bytes through the fixture, parses the file, then reads nodes or table rows while the
// parsed document is still in scope. The parser's verdict is held against that of xmllint, run as
// a separate program on the same path. The fixture gives a test a fresh folder and removes it
// afterwards, so no file passes from one test to the next.
std::string Utf8(const CString& text) { return text.ToUtf8(); }

class XMLDocument : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process ID keeps test processes that run at the same time in separate folders. A
        // folder left by an earlier process with the same ID is cleared first.
        folder = fs::path(LUMIO_BINARY_DIR) / ("xml-document-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path Write(const std::string& name, const std::string& bytes) const
    {
        // The name is taken as UTF-8, so "Profil Übersicht ñ.xml" reaches the disk under that
        // name. Binary mode below keeps CR LF as given.
        const fs::path path = folder / fs::u8path(name);
        // The temporary stream closes at the end of this statement, so the bytes are on file
        // before the path is handed back.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // xmllint's verdict on the file: true when it finds fault.
    static bool XmllintFaults(const std::string& path)
    {
        // The quotes keep a path with blanks together as one argument, so the path itself must
        // hold no single quote.
        const std::string command = "/usr/bin/xmllint --noout '" + path + "' >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        EXPECT_NE(status, -1);
        // A shell that cannot start xmllint also ends with a nonzero status, so the well-formed
        // cases need the tool at this path.
        return status != 0;
    }
    fs::path folder;
};

TEST_F(XMLDocument, reportsProblemsAsXmllintJudgesTheFileOnTheStandardStreams)
{
    const std::string frame = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n";
    struct Case
    {
        const char* what;
        std::string path; // as handed to the parser
        bool document;    // a document comes back
        const char* firstErrorLine; // the start of standard error's text after its line feed, or "" for none
    };
    // Building the table writes its files, so they exist before the first parse. For the missing
    // file a path is formed and nothing is written.
    std::vector<Case> cases = {
        {"well-formed", Write("Plain.xml", frame + "<VorSystems>\r\n    <Lumio package=\"premium\" version=\"2.0\"/>\r\n</VorSystems>\r\n")
                            .string(),
         true, ""},
        {"UTF-8 name with CR LF", Write("Profil Übersicht ñ.xml", frame + "<VorSystems>\r\n    <Lumio name=\"Ü\"/>\r\n</VorSystems>\r\n")
                                      .string(),
         true, ""},
        // The document as the builder left it comes back.
        {"mismatched tag", Write("Mismatched.xml", frame + "<VorSystems>\r\n    <Lumio>\r\n</VorSystems>\r\n").string(), true,
         "Fatal Error at file "},
        {"undefined entity", Write("Entity.xml", frame + "<VorSystems>&nowhere;</VorSystems>\r\n").string(), true,
         "Fatal Error at file "},
        {"missing file", (folder / "Missing.xml").string(), false, "Fatal Error at file "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // The parse stands between the start and the end of both captures, so the streams hold the
        // lines of this one case.
        std::unique_ptr<CXMLParsedDocument> parsed = CXMLDocumentParser().ParseFile(CString(c.path.c_str()));
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        // A null result alone does not tell a fault: the mismatched tag gives back a document too,
        // and there the line on standard output decides.
        const bool faulted = !parsed || out.find("Errors occurred") != std::string::npos;
        EXPECT_EQ(faulted, XmllintFaults(c.path)) << out << err;
        if (std::string(c.firstErrorLine).empty())
        {
            EXPECT_EQ(out, "");
            EXPECT_EQ(err, "");
            ASSERT_NE(parsed, nullptr);
            ASSERT_NE(parsed->GetDocument(), nullptr);
            EXPECT_EQ(Utf8(GetNodePath(parsed->GetDocument()->getDocumentElement())), "VorSystems");
            continue;
        }
        EXPECT_EQ(out, "\nErrors occurred, no output available\n\n");
        // A search back from position 0 can match at the very start and nowhere else, so this is a
        // test for the beginning of the text.
        EXPECT_EQ(err.rfind(std::string("\n") + c.firstErrorLine, 0), 0u) << err;
        EXPECT_NE(err.find(", line "), std::string::npos) << err;
        EXPECT_NE(err.find(c.path), std::string::npos) << "the file is named\n" << err;
        EXPECT_NE(err.find(", char "), std::string::npos) << err;
        EXPECT_NE(err.find("\n  Message: "), std::string::npos) << err;
        // No parsed object and a parsed object without a document both count as no document.
        EXPECT_EQ(parsed != nullptr && parsed->GetDocument() != nullptr, c.document) << err;
    }
    // An empty path: none, and nothing written.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(CXMLDocumentParser().ParseFile(CString()), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(XmllintFaults(""));
}

TEST_F(XMLDocument, namesANodeByTheDottedPathFromTheTopElement)
{
    // The elements stand without white space between them. A line feed there would become a text
    // node, and getFirstChild would give that instead of the element.
    const fs::path path = Write("Paths.xml", "<VorSystems><Lumio package=\"premium\"><BatchProcess/></Lumio></VorSystems>");
    std::unique_ptr<CXMLParsedDocument> parsed = CXMLDocumentParser().ParseFile(CString(path.string().c_str()));
    ASSERT_NE(parsed, nullptr);
    xml::DOMDocument* document = parsed->GetDocument();
    xml::DOMElement* top = document->getDocumentElement();
    ASSERT_NE(top, nullptr);
    xml::DOMElement* lumio = dynamic_cast<xml::DOMElement*>(top->getFirstChild());
    ASSERT_NE(lumio, nullptr);
    EXPECT_EQ(Utf8(GetNodePath(top)), "VorSystems");
    EXPECT_EQ(Utf8(GetNodePath(lumio->getFirstChild())), "VorSystems.Lumio.BatchProcess");
    // An attribute, the document node and null have no path of their own: the text is empty and
    // nothing is raised.
    EXPECT_EQ(Utf8(GetNodePath(lumio->getAttributeNode(u"package"))), "");
    EXPECT_EQ(Utf8(GetNodePath(document)), "");
    EXPECT_EQ(Utf8(GetNodePath(nullptr)), "");
}

TEST_F(XMLDocument, flattensAnElementIntoKeyAndValueRowsByTheMode)
{
    const fs::path path = Write("Flat.xml", "<VorSystems><Sharpness Amount=\"100\" Radius=\"5\"><Inner/></Sharpness></VorSystems>");
    std::unique_ptr<CXMLParsedDocument> parsed = CXMLDocumentParser().ParseFile(CString(path.string().c_str()));
    ASSERT_NE(parsed, nullptr);
    const xml::DOMNode* sharpness = parsed->GetDocument()->getDocumentElement()->getFirstChild();
    // Lists columns 0 and 1 of each row as "key | value". An empty cell shows as "-", which keeps
    // it apart from a stored null value, shown as "<CXTNull>".
    const auto rows = [](CXTable& table) {
        std::vector<std::string> lines;
        for (int row = 0; row < table.GetRowCount(); ++row)
        {
            const CXTData* key = table.GetCell(0, row);
            const CXTData* value = table.GetCell(1, row);
            lines.push_back((key ? Utf8(key->ToString()) : "-") + " | " + (value ? Utf8(value->ToString()) : "-"));
        }
        return lines;
    };
    // With both kinds asked for, an element's own row comes first, then its attributes, then its
    // child elements. An element row carries a null value, and a mode of 0 adds no rows.
    const struct
    {
        int mode;
        std::vector<std::string> rows;
    } cases[] = {
        {kXTFillElementsAndAttributes,
         {"VorSystems.Sharpness | <CXTNull>", "VorSystems.Sharpness@Amount | 100", "VorSystems.Sharpness@Radius | 5",
          "VorSystems.Sharpness.Inner | <CXTNull>"}},
        {kXTFillElements, {"VorSystems.Sharpness | <CXTNull>", "VorSystems.Sharpness.Inner | <CXTNull>"}},
        {kXTFillAttributes, {"VorSystems.Sharpness@Amount | 100", "VorSystems.Sharpness@Radius | 5"}},
        {0, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // FillXTable appends, so each mode needs an empty table of its own.
        CXTable table;
        FillXTable(sharpness, table, c.mode);
        EXPECT_EQ(rows(table), c.rows);
        // The key is asked for in lower case though the table holds "VorSystems.Sharpness@Radius",
        // so the lookup must ignore case. It finds the row in just those modes that write
        // attributes.
        EXPECT_EQ(XTLookupValue(table, u"vorsystems.sharpness@radius") != nullptr, (c.mode & (1 | 8)) != 0);
    }
    // After rows already there: appended below them.
    CXTable table;
    table.AppendStringToColumn(0, u"before");
    table.AppendStringToColumn(1, u"x");
    FillXTable(sharpness, table, kXTFillAttributes);
    EXPECT_EQ(rows(table), (std::vector<std::string>{"before | x", "VorSystems.Sharpness@Amount | 100",
                                                     "VorSystems.Sharpness@Radius | 5"}));
    // A null node adds nothing: one row from before and two attributes still make 3.
    FillXTable(nullptr, table, kXTFillElementsAndAttributes);
    EXPECT_EQ(table.GetRowCount(), 3);
}
} // namespace xml_document_test
