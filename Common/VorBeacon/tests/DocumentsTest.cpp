// The documents of the service: written byte for byte, parsed with the
// messages their readers expect.
#include "Documents.h"

#include <gtest/gtest.h>

namespace documents_test {

namespace
{
using namespace beacon;

std::unique_ptr<StaticPageList> Parse(const std::string& text, std::string* error = nullptr)
{
    DocumentCursor cursor(text);
    std::unique_ptr<StaticPageList> list = ParseStaticPageList(cursor);
    if (error)
        *error = cursor.Error();
    EXPECT_EQ(list == nullptr, cursor.Failed()) << text;
    return list;
}

TEST(StaticPagePackage, parsesEmptyListsAndFiles)
{
    for (const char* empty : {"<static-pages/>", "<static-pages></static-pages>", "<?xml version=\"1.0\"?>\n<!-- none -->\n<static-pages >\n</static-pages>"})
    {
        auto list = Parse(empty);
        ASSERT_TRUE(list) << empty;
        EXPECT_TRUE(list->files.empty());
    }
    auto list = Parse("<static-pages>\n<file><filename>a.htm</filename><contents encode='false'>x</contents></file>\n"
                      "<file> <filename>b.htm</filename><contents encode=\"TRUE\">QQ==</contents>"
                      "<default-for-status>0,-1,22</default-for-status></file></static-pages>");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->files.size(), 2u);
    EXPECT_EQ(list->files[0]->filename, "a.htm");
    EXPECT_FALSE(list->files[0]->contents->encode);
    EXPECT_EQ(list->files[0]->contents->text, "x");
    EXPECT_FALSE(list->files[0]->defaultForStatus);
    EXPECT_TRUE(list->files[1]->contents->encode);
    EXPECT_EQ(list->files[1]->defaultForStatus, "0,-1,22");
}

TEST(StaticPagePackage, reportsTheFirstErrorWithItsMessage)
{
    struct Case
    {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"<static-pages><file><filename>a.htm</filename></file></static-pages>", "String expected: <contents\n"},
        {"<static-pages><file><filename>a.htm</filename><contents>x</contents></file></static-pages>",
         "Mandatory attribute missing: encode in FileContents"},
        {"<static-pages><file><filename>a.htm</filename><contents encode=\"1\" encode=\"1\">x</contents></file></static-pages>",
         "Duplicate attribute: encode"},
        {"<static-pages><file><filename>a.htm</filename><contents encode=1>x</contents></file></static-pages>", "Quote expected"},
        {"<static-pages><file><filename>a.htm</filename><contents encode=\"Yes\">x</contents></file></static-pages>",
         "Quote expected"},
        {"<static-pages><file><filename>a.htm</filename><contents encode=\"maybe\">x</contents></file></static-pages>",
         "Other character expected (112)"},
        {"<static-pages><file><filename>cut off", "String expected: </filename>\n"},
        {"<static-pages><file><filename >a</filename>", "Char expected: >\n"},
        {"<static-pages><file><filename>a&#65;</filename>", "Other character expected (142)"},
        {"<static-pages><file><filename>a&apos;</filename>", "String expected: mp;\n"},
        {"<static-pages><file><filename>a&nbs;</filename>", "String expected: bsp;\n"},
        {"<static-pages><file><filename>a&gx;</filename>", "String expected: t;\n"},
        {"<pages/>", "String expected: <static-pages\n"},
    };
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_FALSE(Parse(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(StaticPagePackage, readsTextWithReferencesAndCData)
{
    auto list = Parse("<static-pages><file><filename>a&amp;b<![CDATA[<]]>c&lt;&gt;&quot;&nbsp;</filename>"
                      "<contents encode=\"off\"></contents></file></static-pages>");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->files[0]->filename, "a&b<c<>\" ");
    EXPECT_FALSE(list->files[0]->contents->text); // empty text is absent
}

TEST(StaticPagePackage, readsEveryTruthWord)
{
    const std::pair<const char*, bool> words[] = {{"1", true},    {"TRUE", true},  {"True", true}, {"true", true},
                                                  {"YES", true},  {"yes", true},   {"ON", true},   {"On", true},
                                                  {"on", true},   {"Y", true},     {"YE", true},   {"y", true},
                                                  {"ye", true},   {"0", false},    {"FALSE", false}, {"False", false},
                                                  {"false", false}, {"NO", false}, {"no", false},  {"N", false},
                                                  {"n", false},   {"OFF", false},  {"Off", false}, {"off", false}};
    for (const auto& [word, value] : words)
    {
        const std::string text = std::string("<static-pages><file><filename>a</filename><contents encode=\"") + word +
                                 "\">x</contents></file></static-pages>";
        auto list = Parse(text);
        ASSERT_TRUE(list) << word;
        EXPECT_EQ(list->files[0]->contents->encode, value) << word;
    }
}

TEST(StaticPagePackage, writesWhatItReads)
{
    StaticPageList list;
    auto file = std::make_unique<StaticFile>();
    file->filename = "a<b>&c.htm";
    file->contents = std::make_unique<FileContents>();
    file->contents->encode = true;
    file->contents->text = "QQ==";
    file->defaultForStatus = "3";
    list.files.push_back(std::move(file));
    std::string text;
    list.Write(text);
    EXPECT_EQ(text, "<static-pages><file><filename>a&lt;b&gt;&amp;c.htm</filename><contents encode=\"TRUE\">QQ==</contents>\n"
                    "<default-for-status>3</default-for-status></file>\n</static-pages>\n");
    auto again = Parse(text);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->files[0]->filename, "a<b>&c.htm");
}

TEST(ProductInfoTree, writesOneLinePerProductAndLeavesZeroNumbersOut)
{
    ProductInfo info;
    auto first = std::make_unique<Product>();
    first->type = "0";
    first->version = "12.0.01.0345";
    first->appGuid = "";
    first->language = "1033";
    first->productId = 120;
    first->companyId = 1;
    info.AddProduct(std::move(first));
    auto second = std::make_unique<Product>();
    second->name = "Tom & \"Jerry\" <'s>";
    second->type = "2";
    second->version = "1.0";
    info.AddProduct(std::move(second));
    std::string text;
    info.Write(text);
    EXPECT_EQ(text, "<ProductInfo><Product><Name></Name><Type>0</Type><ProductID>120</ProductID><CompanyID>1</CompanyID>"
                    "<Version>12.0.01.0345</Version><AppGUID></AppGUID><Language>1033</Language></Product>\n"
                    "<Product><Name>Tom &amp; \"Jerry\" &lt;'s&gt;</Name><Type>2</Type><Version>1.0</Version></Product>\n"
                    "</ProductInfo>\n");
    DocumentCursor cursor(text);
    auto parsed = ParseProductInfo(cursor);
    ASSERT_TRUE(parsed) << cursor.Error();
    ASSERT_EQ(parsed->products.size(), 2u);
    EXPECT_EQ(parsed->products[0]->productId, 120);
    EXPECT_EQ(parsed->products[0]->companyId, 1);
    EXPECT_EQ(parsed->products[0]->parentProductId, 0);
    EXPECT_FALSE(parsed->products[0]->name);
    EXPECT_EQ(parsed->products[1]->name, "Tom & \"Jerry\" <'s>");
}

TEST(UsageStatistics, writesTheEmptyDocumentAndReadsAFullOne)
{
    std::string text;
    AppStats().Write(text);
    EXPECT_EQ(text, "<stats></stats>\n");
    DocumentCursor empty(text);
    EXPECT_FALSE(ParseAppStats(empty));
    EXPECT_EQ(empty.Error(), "String expected: <banner-ad-stats\n");

    AppStats stats;
    stats.bannerAdStats = std::make_unique<std::vector<BannerAdStat>>(std::vector<BannerAdStat>{{4, 10, 2}, {-5, 0, 1}});
    std::string full;
    stats.Write(full);
    EXPECT_EQ(full, "<stats><banner-ad-stats><banner-ad><id>4</id><views>10</views><click-thrus>2</click-thrus></banner-ad>\n"
                    "<banner-ad><id>-5</id><views>0</views><click-thrus>1</click-thrus></banner-ad>\n"
                    "</banner-ad-stats>\n</stats>\n");
    DocumentCursor cursor(full);
    auto parsed = ParseAppStats(cursor);
    ASSERT_TRUE(parsed) << cursor.Error();
    ASSERT_EQ(parsed->bannerAdStats->size(), 2u);
    EXPECT_EQ((*parsed->bannerAdStats)[1].id, -5);
    EXPECT_EQ((*parsed->bannerAdStats)[0].views, 10);
}
} // namespace

} // namespace documents_test
