// The catalog XML document's file: the writer's exact text, the strict
// reader's rules and messages, and xmllint reading what the writer wrote.
#include "CatalogTestSupport.h"

#include "Common/catalog/XmlDocument.h"

namespace xml_document_test {

using namespace cattest;

namespace
{
std::u16string U16(const char* utf8) { return Widen(utf8).str(); }

// A document with every element and every optional leaf.
std::unique_ptr<CXMLVorDatabase> FullDocument()
{
    auto d = std::make_unique<CXMLVorDatabase>();
    d->Version = u"1.7.0";
    auto* keyword = new CXMLKeyword;
    keyword->Name = u"Sea & <Sun>";
    d->AddKeyword(keyword);
    auto* renamed = new CXMLKeyword;
    renamed->Name = u"Old";
    renamed->NewName = u"New \"quoted\" 'name'";
    d->AddKeyword(renamed);
    auto* top = new CXMLCategory;
    top->Name = u"Places";
    top->IconID = 7;
    top->Attributes = 2;
    auto* child = new CXMLCategory;
    child->Name = u"  Coast\nline ";
    top->AddChild(child);
    d->AddCategory(top);
    auto* asset = new CXMLAsset;
    asset->Name = u"pic.jpg";
    asset->Folder = u"<Local\\A>/Photos/";
    asset->FileType = u"JPEG";
    asset->SortOrder = -3;
    asset->CRC = -123456;
    asset->DBDate = u"20120304 05:06:07.089";
    asset->Caption = u"Caption";
    asset->Author = u"Ann";
    asset->Notes = u"Notes";
    asset->Rating = 4;
    auto* assetKeyword = new CXMLAssetKeyword;
    assetKeyword->Text = u"Sea & <Sun>";
    asset->AddKeyword(assetKeyword);
    auto* assetCategory = new CXMLAssetCategory;
    assetCategory->Text = u"Places\\Coast";
    asset->AddCategory(assetCategory);
    d->AddAsset(asset);
    auto* bare = new CXMLAsset;
    bare->Name = u"bare.png";
    d->AddAsset(bare);
    auto* root = new CXMLFolderRoot;
    root->Name = u"/";
    root->DiscID = u"A";
    root->RootType = u"Local";
    root->SysPath = u"/";
    root->DBRootPath = u"Local\\A";
    root->VolumeLabel = u"Disk";
    d->AddFolderRoot(root);
    return d;
}

std::unique_ptr<CXMLVorDatabase> Read(const char* utf8, std::string* error = nullptr)
{
    CString message;
    auto document = ReadCatalogXMLText(U16(utf8), message);
    if (error)
        *error = Utf8(message);
    return document;
}
} // namespace

class XmlDocument : public CatalogTest
{
};

TEST_F(XmlDocument, writesTheExactTextAndReadsItBackToTheSameText)
{
    const auto document = FullDocument();
    const std::u16string text = WriteCatalogXMLText(*document);
    const char* expected = "<VORDB Version=\"1.7.0\">\n"
                           "<KeywordList>\n"
                           "<Keyword>\n<Name>Sea &amp; &lt;Sun&gt;</Name>\n</Keyword>"
                           "<Keyword>\n<Name>Old</Name>\n<NewName>New &quot;quoted&quot; &apos;name&apos;</NewName>\n"
                           "</Keyword></KeywordList>\n"
                           "<CategoryList>\n"
                           "<Category>\n<Name>Places</Name>\n<Attributes>2</Attributes>\n<IconID>7</IconID>\n"
                           "<CategoryList>\n<Category>\n<Name>  Coast\nline </Name>\n<Attributes>0</Attributes>\n"
                           "</Category></CategoryList>\n</Category></CategoryList>\n"
                           "<AssetList>\n"
                           "<Asset>\n<Name>pic.jpg</Name>\n<Folder>&lt;Local\\A&gt;/Photos/</Folder>\n"
                           "<FileType>JPEG</FileType>\n<ImageType></ImageType>\n<SortOrder>-3</SortOrder>\n"
                           "<CRC>-123456</CRC>\n<DBDate>20120304 05:06:07.089</DBDate>\n<Caption>Caption</Caption>\n"
                           "<Author>Ann</Author>\n<Notes>Notes</Notes>\n<Rating>4</Rating>\n"
                           "<AssetKeywordList>\n<AssetKeyword>Sea &amp; &lt;Sun&gt;</AssetKeyword></AssetKeywordList>\n"
                           "<AssetCategoryList>\n<AssetCategory>Places\\Coast</AssetCategory></AssetCategoryList>\n"
                           "</Asset>"
                           "<Asset>\n<Name>bare.png</Name>\n<Folder></Folder>\n<FileType></FileType>\n"
                           "<ImageType></ImageType>\n</Asset></AssetList>\n"
                           "<FolderRootList>\n<FolderRoot>\n<Name>/</Name>\n<DiscID>A</DiscID>\n"
                           "<RootType>Local</RootType>\n<SysPath>/</SysPath>\n<DBRootPath>Local\\A</DBRootPath>\n"
                           "<VolumeLabel>Disk</VolumeLabel>\n<FileSystemType></FileSystemType>\n</FolderRoot>"
                           "</FolderRootList>\n</VORDB>";
    EXPECT_EQ(Narrow(text.c_str()), expected);

    CString error;
    const auto back = ReadCatalogXMLText(text, error);
    ASSERT_NE(back, nullptr) << Utf8(error);
    EXPECT_EQ(WriteCatalogXMLText(*back), text);
    ASSERT_EQ(back->GetCategoryCount(), 1);
    ASSERT_EQ(back->GetCategory(0)->GetChildCount(), 1);
    EXPECT_EQ(Utf8(back->GetCategory(0)->GetChild(0)->Name), "  Coast\nline ");
    EXPECT_EQ(Utf8(back->GetKeyword(1)->NewName), "New \"quoted\" 'name'");
    EXPECT_EQ(back->GetAsset(0)->CRC, -123456);

    // On disk: UTF-16LE without a byte-order mark, which xmllint reads once
    // converted to UTF-8.
    const std::string path = root + "/doc.xml";
    ASSERT_TRUE(WriteCatalogXMLFile(*document, path));
    const std::string bytes = ReadFile(path);
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("<\0V\0", 4));
    const auto reread = ReadCatalogXMLFile(path, error);
    ASSERT_NE(reread, nullptr) << Utf8(error);
    EXPECT_EQ(WriteCatalogXMLText(*reread), text);
    const CommandResult lint =
        RunCommand("iconv -f UTF-16LE -t UTF-8 '" + path + "' > '" + root + "/doc8.xml' && xmllint --noout '" + root +
                   "/doc8.xml' 2>&1");
    EXPECT_EQ(lint.status, 0) << lint.out;
}

TEST_F(XmlDocument, readsTheFormsTheGrammarAllows)
{
    struct Case
    {
        const char* text;
        int keywords, categories, assets, roots;
    } cases[] = {
        {"<VORDB Version='1.7.0'/>", 0, 0, 0, 0},
        {"\xEF\xBB\xBF <?xml version=\"1.0\"?><!-- c --> <VORDB Version=\"1.7.0\" >\n</VORDB>", 0, 0, 0, 0},
        {"<VORDB Version=\"1.7.0\"><AssetList/><FolderRootList/></VORDB>", 0, 0, 0, 0},
        {"<VORDB Version=\"1.7.0\"><AssetList>\n</AssetList></VORDB>", 0, 0, 0, 0},
        {"<VORDB Version=\"1.7.0\"><KeywordList><Keyword >\n<Name>a</Name></Keyword ></KeywordList></VORDB>", 1, 0, 0,
         0},
        {"<VORDB Version=\"1.7.0\"><CategoryList><Category><Name>a</Name><Attributes> +4 </Attributes></Category>"
         "</CategoryList></VORDB>",
         0, 1, 0, 0},
        {"<VORDB Version=\"1.7.0\"><AssetList><Asset><Name>a</Name><Folder/></Asset></AssetList></VORDB>", -1, 0, 0,
         0},
    };
    for (const Case& c : cases)
    {
        std::string error;
        const auto d = Read(c.text, &error);
        if (c.keywords < 0)
        {
            EXPECT_EQ(d, nullptr) << c.text;
            continue;
        }
        ASSERT_NE(d, nullptr) << c.text << ": " << error;
        EXPECT_EQ(Utf8(d->Version), "1.7.0");
        EXPECT_EQ(d->GetKeywordCount(), c.keywords) << c.text;
        EXPECT_EQ(d->GetCategoryCount(), c.categories) << c.text;
        EXPECT_EQ(d->GetAssetCount(), c.assets) << c.text;
        EXPECT_EQ(d->GetFolderRootCount(), c.roots) << c.text;
    }
    const auto nbsp = Read("<VORDB Version=\"1\"><KeywordList><Keyword><Name>a&nbsp;b<![CDATA[<&x>]]></Name>"
                           "</Keyword></KeywordList></VORDB>");
    ASSERT_NE(nbsp, nullptr);
    EXPECT_EQ(Utf8(nbsp->GetKeyword(0)->Name), "a b<&x>");
    const auto integer = Read("<VORDB Version=\"1\"><CategoryList><Category><Name>a</Name><Attributes>\n-12 \n"
                              "</Attributes></Category></CategoryList></VORDB>");
    ASSERT_NE(integer, nullptr);
    EXPECT_EQ(integer->GetCategory(0)->Attributes, -12);
}

TEST_F(XmlDocument, refusesWhatTheGrammarDoesNotAllowWithItsMessage)
{
    const struct
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"<VORDB Version=\"1\" Version=\"2\"/>", "Duplicate attribute: Version"},
        {"<VORDB/>", "Mandatory attribute missing: Version in VORDB"},
        {"<VORDB Version=1/>", "Quote expected"},
        {"<VORDBX Version=\"1\"/>", "White space expected after VORDB"},
        {"<VORDB Version=\"1\"><KeywordList></KeywordList></VORDB>", "At least one element expected in repetition"},
        {"<VORDB Version=\"1\"><KeywordList><Keyword><Name >a</Name></Keyword></KeywordList></VORDB>",
         "Char expected: >\n"},
        {"<VORDB Version=\"1\"><KeywordList><Keyword><Name>a&#65;</Name></Keyword></KeywordList></VORDB>",
         "Other character expected (145)"},
        {"<VORDB Version=\"1\"><KeywordList><Keyword><Name>a&amp</Name></Keyword></KeywordList></VORDB>",
         "Other character expected (146)"},
        {"<VORDB Version=\"1\"><KeywordList><Keyword></Keyword></KeywordList></VORDB>", "String expected: <Name\n"},
        {"<VORDB Version=\"1\"><CategoryList><Category><Name>a</Name><Attributes>x</Attributes></Category>"
         "</CategoryList></VORDB>",
         "Integer expected"},
        {"<VORDB Version=\"1\"><CategoryList><Category><Name>a</Name><Attributes>9999999999</Attributes></Category>"
         "</CategoryList></VORDB>",
         "Integer out of range"},
        {"<VORDB Version=\"1\"><AssetList></VORDB>", "String expected: </AssetList\n"},
        {"<VORDB Version=\"1\">", "String expected: </VORDB\n"},
        {"", "String expected: <VORDB\n"},
    };
    for (const auto& c : cases)
    {
        std::string error;
        EXPECT_EQ(Read(c.text, &error), nullptr) << c.text;
        EXPECT_EQ(error, c.message) << c.text;
    }
}

TEST_F(XmlDocument, refusesADocumentNestedDeeperOrLargerThanItsBounds)
{
    std::string deep = "<VORDB Version=\"1\">";
    const std::size_t levels = CATALOG_XML_MAX_DEPTH + 2;
    for (std::size_t i = 0; i < levels; ++i)
        deep += "<CategoryList><Category><Name>c</Name><Attributes>0</Attributes>";
    for (std::size_t i = 0; i < levels; ++i)
        deep += "</Category></CategoryList>";
    deep += "</VORDB>";
    std::string error;
    EXPECT_EQ(Read(deep.c_str(), &error), nullptr);
    EXPECT_EQ(error, "Categories nested too deeply");

    // A file past the size bound is refused before it is read.
    const std::string path = root + "/huge.xml";
    {
        std::ofstream out(path, std::ios::binary);
        out << "<\0";
    }
    std::filesystem::resize_file(path, CATALOG_XML_MAX_BYTES + 2);
    CString message;
    EXPECT_EQ(ReadCatalogXMLFile(path, message), nullptr);
    EXPECT_EQ(Utf8(message), "Document too large");
    EXPECT_EQ(ReadCatalogXMLFile(root + "/missing.xml", message), nullptr);
}

} // namespace xml_document_test
