// The fuzz entry points in a short smoke run: seeds and their mutations
// through the XML document reader and the image store reader.
#include "CatalogTestSupport.h"

#include "Fuzz.h"
#include "ImageStoreFixtures.h"

#include "Common/catalog/XmlDocument.h"

#include <filesystem>
#include <random>

namespace fuzz_test {

using namespace cattest;
using namespace storetest;

namespace
{
std::string Utf16Bytes(const char* ascii)
{
    std::string bytes;
    for (const char* c = ascii; *c; ++c)
        bytes += std::string{*c, '\0'};
    return bytes;
}

std::vector<std::string> XmlSeeds()
{
    return {
        Utf16Bytes("<VORDB Version=\"1.7.0\">\n<KeywordList>\n<Keyword>\n<Name>Sea &amp; Sun</Name>\n<NewName>S"
                   "</NewName>\n</Keyword></KeywordList>\n<CategoryList>\n<Category>\n<Name>Places</Name>\n"
                   "<Attributes>2</Attributes>\n<IconID>7</IconID>\n<CategoryList>\n<Category>\n<Name>Coast</Name>\n"
                   "<Attributes>0</Attributes>\n</Category></CategoryList>\n</Category></CategoryList>\n<AssetList>\n"
                   "<Asset>\n<Name>a.jpg</Name>\n<Folder>&lt;Local\\A&gt;/P/</Folder>\n<FileType>JPEG</FileType>\n"
                   "<ImageType></ImageType>\n<SortOrder>-3</SortOrder>\n<CRC>5</CRC>\n<DBDate>20120304 05:06:07.089"
                   "</DBDate>\n<Caption>C</Caption>\n<Author>A</Author>\n<Notes>N</Notes>\n<Rating>4</Rating>\n"
                   "<AssetKeywordList>\n<AssetKeyword>Sea</AssetKeyword></AssetKeywordList>\n<AssetCategoryList>\n"
                   "<AssetCategory>Places\\Coast</AssetCategory></AssetCategoryList>\n</Asset></AssetList>\n"
                   "<FolderRootList>\n<FolderRoot>\n<Name>/</Name>\n<DiscID>A</DiscID>\n<RootType>Local</RootType>\n"
                   "<SysPath>/</SysPath>\n<DBRootPath>Local\\A</DBRootPath>\n<VolumeLabel>D</VolumeLabel>\n"
                   "<FileSystemType/>\n</FolderRoot></FolderRootList>\n</VORDB>"),
        Utf16Bytes("<VORDB Version='1'/>"),
        Utf16Bytes("<!-- c --><VORDB Version=\"1\"><AssetList/><FolderRootList>\n</FolderRootList></VORDB>"),
        Utf16Bytes("<VORDB Version=\"1\"><KeywordList><Keyword><Name>a&nbsp;<![CDATA[<&>]]></Name></Keyword>"
                   "</KeywordList></VORDB>"),
    };
}

std::string Mutate(std::string input, std::mt19937& random, const std::string& interesting, std::size_t focus)
{
    const int edits = 1 + int(random() % 4);
    for (int e = 0; e < edits && input.size() > 2; ++e)
    {
        const std::size_t limit = random() % 2 ? std::min(input.size(), focus) : input.size();
        const std::size_t at = random() % limit;
        switch (random() % 5)
        {
        case 0: input[at] = char(random() & 0xFF); break;
        case 1: input[at] = interesting[random() % interesting.size()]; break;
        case 2: input.erase(at, std::min<std::size_t>(input.size() - at, random() % 16)); break;
        case 3: input.insert(at, input.substr(at, random() % 64)); break;
        default: input[at] = char(input[at] ^ (1 << (random() % 8))); break;
        }
    }
    return input;
}

std::string StoreBytes(const StoreSpec& spec, const std::string& folder)
{
    const std::string path = folder + "/seed.ddf";
    WriteStore(path, spec);
    return ReadFile(path);
}
} // namespace

class CatalogFuzzSmoke : public CatalogTest
{
};

TEST_F(CatalogFuzzSmoke, xmlDocumentsReadOrRefusedAndWhatIsReadWritesBackStably)
{
    const auto seeds = XmlSeeds();
    for (const std::string& seed : seeds)
    {
        const auto outcome = catalogfuzz::FuzzXmlOnce(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size());
        EXPECT_TRUE(outcome.parsed);
        EXPECT_TRUE(outcome.stable);
    }
    std::mt19937 random(20261217);
    const std::string interesting("<>&;/ \"'![]-?=\n\0aZ9", 20);
    int parsed = 0, refused = 0;
    for (int round = 0; round < 3000; ++round)
    {
        const std::string input = Mutate(seeds[random() % seeds.size()], random, interesting, 4096);
        const auto outcome =
            catalogfuzz::FuzzXmlOnce(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
        ASSERT_TRUE(outcome.stable) << "round " << round;
        (outcome.parsed ? parsed : refused)++;
    }
    EXPECT_GT(parsed, 100);
    EXPECT_GT(refused, 100);
}

TEST_F(CatalogFuzzSmoke, imageStoresOpenOrAreRefusedAndAreNeverChanged)
{
    StoreSpec many = Standard();
    ItemSpec item{"x.jpg", "caption", "notes"};
    many.blocks.push_back({kItemListBlockType, ItemList(3, {ItemBytes(item), ItemBytes(item)})});
    many.records[6].itemList = 2;
    const std::vector<std::string> seeds = {StoreBytes(Standard(), root), StoreBytes(many, root)};
    for (const std::string& seed : seeds)
    {
        const auto outcome = catalogfuzz::FuzzStoreOnce(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size());
        EXPECT_EQ(outcome.openResult, 0);
        EXPECT_EQ(outcome.records, 8);
        EXPECT_GE(outcome.nodes, 1);
        EXPECT_GE(outcome.items, 2);
        EXPECT_TRUE(outcome.unchanged);
    }
    std::mt19937 random(20261218);
    const std::string interesting("\x00\xFF\x7F\x80\x01\x02\xC8\x04\x14\x48", 10);
    int opened = 0, refused = 0, nodes = 0;
    for (int round = 0; round < 600; ++round)
    {
        const std::string& seed = seeds[random() % seeds.size()];
        // The header and first page entries, or the directory and item lists
        // at the end of the file.
        std::string input = Mutate(seed, random, interesting, 600);
        if (random() % 2)
        {
            const std::size_t tail = 4532;
            std::string rest = Mutate(seed.substr(tail), random, interesting, 200);
            input = seed.substr(0, tail) + rest;
        }
        const auto outcome =
            catalogfuzz::FuzzStoreOnce(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
        ASSERT_TRUE(outcome.unchanged) << "round " << round;
        if (outcome.openResult == 0)
        {
            ++opened;
            nodes += outcome.nodes;
        }
        else
            ++refused;
    }
    EXPECT_GT(opened, 50);
    EXPECT_GT(refused, 50);
    EXPECT_GT(nodes, 20);
}

// The corpora the long fuzz runs keep in the tree (Common/catalog/fuzz/corpus):
// every document stays stable, every store unchanged.
TEST_F(CatalogFuzzSmoke, keptCorporaReadOrAreRefusedAsTheFuzzersSaw)
{
    const std::string corpus = std::string(LUMIO_SOURCE_DIR) + "/Common/catalog/fuzz/corpus";
    int documents = 0, stores = 0;
    for (const auto& input : std::filesystem::directory_iterator(corpus + "/xml"))
    {
        const std::string bytes = ReadFile(input.path().string());
        const auto outcome = catalogfuzz::FuzzXmlOnce(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        EXPECT_TRUE(outcome.stable) << input.path();
        ++documents;
    }
    for (const auto& input : std::filesystem::directory_iterator(corpus + "/imagestore"))
    {
        const std::string bytes = ReadFile(input.path().string());
        const auto outcome =
            catalogfuzz::FuzzStoreOnce(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        EXPECT_TRUE(outcome.unchanged) << input.path();
        ++stores;
    }
    EXPECT_GT(documents, 0);
    EXPECT_GT(stores, 0);
}

} // namespace fuzz_test
