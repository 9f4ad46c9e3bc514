// The category tree over a real catalog: its build (the default roots, a
// record whose parent is missing), finding, adding, renaming, moving,
// copying and deleting categories (a step the catalog refuses leaves the
// tree alone), root icons, and the category-assignment XML a file carries:
// written for a file's categories, applied to the file's catalog entry (each
// document's acceptance checked against xmllint), and carried to a second
// catalog.
#include "Products/Lumio/browse/CategoryTree.h"

#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/CatalogAssetHelper.h"
#include "Common/catalog/AssetTable.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Common/items/DataManagerHost.h"
#include "Common/catalog/TableManager.h"
#include "Common/catalog/tests/VolumeCatalog.h"
#include "Common/items/DirEntry.h"
#include "Common/metadata/CategoryAssignmentTree.h"
#include "Common/metadata/MetadataCatalog.h"
#include "Products/Lumio/app/CategoryTreeCache.h"

#include "Platform/win32/Utf.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace category_tree_test {

namespace
{
using browsetest::PrivateRegistry;
using browsetest::ScratchFolder;
// Converts UTF-8 to UTF-16 and returns the string by value. A c_str() taken from the result is
// valid until the end of the full expression, so use it within the same call or assignment and
// don't keep the pointer.
std::u16string W(const std::string& s) { return win32::Utf8ToUtf16(s); }
// The way back to UTF-8, for comparing and printing; a null pointer becomes an empty string.
std::string N(const WCHAR* s) { return s ? win32::Utf16ToUtf8(s) : std::string(); }

// A null category gives an empty name, so a comparison fails with a message instead of a crash.
std::string Name(const CCategory* category) { return category ? N(category->GetName().GetString()) : std::string(); }

// Gives each test a fresh catalog on disk, a manager that has it open and a category tree built
// from it. Tests change the live tree through its methods, then compare it with a second tree
// built from the same catalog, so a change made in memory alone shows up as a difference.
class ACategoryTree : public ::testing::Test
{
protected:
    // The order matters: the temporary folder is redirected first, then the catalog is written,
    // then the manager opens it, and last the tree is built from the open catalog.
    void SetUp() override
    {
        std::filesystem::create_directories(files.Path("tmp"));
        // The old value is copied into a string before setenv, which may invalidate the pointer
        // getenv returned. An empty previousTemp means the variable was not set, and TearDown then
        // removes it.
        if (const char* before = std::getenv("TMPDIR"))
            previousTemp = before;
        ::setenv("TMPDIR", files.Path("tmp").c_str(), 1);
        std::filesystem::create_directories(files.Path("photos"));
        MakeCatalog({"a.jpg", "b.jpg", "c.jpg"});
        // Value-initialised, so the callbacks not assigned here stay empty. They are set before
        // the manager is created and removed after it is gone.
        DataManagerHostCallbacks host{};
        host.connectNotifications = [] { return 1; };
        SetDataManagerHostCallbacks(&host);
        dm = std::make_unique<CCatalogDataManager>(
            CatalogDataManagerOptions{.catalogPath = W(files.Path("catalog")).c_str()});
        dm->Initialize();
        ASSERT_EQ(dm->OpenCatalog(), 1);
        access = dm->GetCatalogAccess();
        ASSERT_NE(access, nullptr);
        // This is the tree the tests work on. It has to come after OpenCatalog, because Build
        // reads the categories through the manager.
        tree = CCategoryTree::Build(dm.get());
        ASSERT_NE(tree, nullptr);
    }
    // Undoes SetUp in reverse: first the tree, then the manager it was built from, then the host
    // callbacks, and the environment variable last.
    void TearDown() override
    {
        tree.reset();
        dm.reset();
        SetDataManagerHostCallbacks(nullptr);
        if (previousTemp.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", previousTemp.c_str(), 1);
    }
    // A catalog holding the root of the volume the test's files are on, their
    // folder "photos" and an asset of each file named.
    void MakeCatalog(const std::vector<std::string>& names, const std::string& folder = "catalog")
    {
        // The connection is a local, so it is destroyed when this function returns, before a
        // manager opens the same folder.
        CDBConnectionCore core;
        // Returns the id of the "photos" folder, which each asset record below needs as its
        // parent. Zero or less counts as failure.
        const INT64 folderID = cattest::MakeVolumeCatalog(W(files.Path(folder)), {{W(files.Path("photos"))}}, core);
        ASSERT_GT(folderID, 0);
        CDBTableManager* tables = core.GetTableManager();
        for (const std::string& name : names)
        {
            // The temporary stream creates the file and closes it at the end of the statement. A
            // second catalog over the same names simply rewrites the same pictures.
            std::ofstream(files.Path("photos/" + name)) << "picture";
            CDBAssetRec record;
            record.FOLDER_ID = folderID;
            record.FILE_TP_ID = 2;
            record.NAME = W(name).c_str();
            // The mask has the bits of the three fields filled in above; a field added to this
            // record needs its bit here as well.
            record.writeMask[0] = ASSET_FILE_TP_ID | ASSET_FOLDER_ID | ASSET_NAME;
            ASSERT_EQ(tables->GetAssetTable()->AddRecord(record), DB_OK);
            // The id is read from the record after AddRecord. The map is keyed by file name alone,
            // so a call for a second catalog replaces the ids of the first, and CataloguedFile
            // must not be used with the first manager after that.
            assets[name] = record.ASSET_ID;
        }
    }
    // A file of the catalog: the entry of its asset.
    DirEntryRefCountPtr CataloguedFile(const std::string& name)
    {
        // The name has to be one given to MakeCatalog: for an unknown one operator[] inserts an id
        // of 0.
        DirEntryRefCountPtr entry = dm->GetDirEntryForAssetID(assets[name]);
        EXPECT_FALSE(entry.IsNull()) << name;
        if (!entry.IsNull())
        {
            // Checks the way back too: the entry found by asset id must lead to that same id,
            // since applying a document depends on finding the asset from the entry.
            EXPECT_EQ(dm->FindCatalogAssetID(entry, /*mode=*/1), assets[name]) << name;
        }
        return entry;
    }
    // The categories the file is assigned to, as "Parent/Child" paths.
    std::set<std::string> CategoriesOf(const DirEntryRefCountPtr& entry) { return CategoriesOf(*dm, entry); }
    static std::set<std::string> CategoriesOf(CCatalogDataManager& dm, const DirEntryRefCountPtr& entry)
    {
        // Works by asking every category for its assigned assets and keeping the paths of those
        // that list this file. A set is used because the order of assignment does not matter to
        // the tests.
        std::set<std::string> paths;
        const INT64 asset = dm.FindCatalogAssetID(entry, /*mode=*/1);
        CCatalogAccess* access = dm.GetCatalogAccess();
        // Built anew from the catalog, so the answer reflects what was stored and not what the
        // fixture's own tree believes.
        std::unique_ptr<CCategoryTree> fresh = CCategoryTree::Build(&dm);
        // A std::function and not a plain lambda variable, because the body calls itself by name
        // through the captured reference.
        std::function<void(CCategoryTree::CCategoryTreeNode*, const std::string&)> walk =
            [&](CCategoryTree::CCategoryTreeNode* node, const std::string& above) {
                for (auto* child = node->FirstChild(); child; child = child->NextSibling())
                {
                    // First-level names get no leading slash: "Coast" at the top, then
                    // "Coast/Harbour" for its child.
                    const std::string path = above.empty() ? Name(child->GetCategory())
                                                           : above + "/" + Name(child->GetCategory());
                    CollectionClass<CDBJoinCategoryAssetRec> joins;
                    // Expected to list the category's own assignments and not those of its
                    // subcategories: a file in Coast/Harbour alone must give that one path,
                    // without "Coast".
                    EXPECT_TRUE(access->GetCategoryAssetJoinList(child->GetCategory()->GetID(), 0, &joins));
                    for (const CDBJoinCategoryAssetRec* join : joins.Items())
                        if (join->ASSET_ID == asset)
                            paths.insert(path);
                    // Goes down whether or not this category holds the file, because a subcategory
                    // can be assigned under an unassigned parent.
                    walk(child, path);
                }
            };
        // Starts at the invisible root with an empty path; only children are visited, so the
        // root's own name is in no path.
        walk(fresh->GetRootNode(), "");
        return paths;
    }
    // Every category of a fresh tree of the catalog as "Parent/Child" paths,
    // in the tree's order.
    static std::vector<std::string> AllPaths(CCatalogDataManager& dm)
    {
        // A vector, not a set, so comparing two results also compares the order of siblings and
        // would show a duplicate.
        std::vector<std::string> paths;
        std::unique_ptr<CCategoryTree> fresh = CCategoryTree::Build(&dm);
        std::function<void(CCategoryTree::CCategoryTreeNode*, const std::string&)> walk =
            [&](CCategoryTree::CCategoryTreeNode* node, const std::string& above) {
                for (auto* child = node->FirstChild(); child; child = child->NextSibling())
                {
                    const std::string path = above.empty() ? Name(child->GetCategory())
                                                           : above + "/" + Name(child->GetCategory());
                    // Added before going down, so a parent stands directly before its subtree:
                    // "Places", then "Places/Harbour".
                    paths.push_back(path);
                    walk(child, path);
                }
            };
        walk(fresh->GetRootNode(), "");
        return paths;
    }
    // The node of a "Parent/Child" path.
    CCategoryTree::CCategoryTreeNode* At(CCategoryTree& in, const std::string& path)
    {
        // Null means the first level to FindChild, so the search starts at the top without
        // touching the invisible root.
        CCategoryTree::CCategoryTreeNode* node = nullptr;
        size_t from = 0;
        while (true)
        {
            const size_t slash = path.find('/', from);
            // Without a further slash the length is huge and substr stops at the end of the path.
            // For "Places/Harbour" the first round takes "Places" (slash at 6), the second starts
            // at 7 and takes "Harbour". Matching ignores case, as FindChild does.
            node = in.FindChild(node, W(path.substr(from, slash - from)).c_str());
            // A missing segment must end the search here. Carried into the next round, the null
            // would mean the first level again, and "Missing/Places" would find the top-level
            // Places.
            if (!node || slash == std::string::npos)
                return node;
            from = slash + 1;
        }
    }
    // Whether xmllint takes the document (validating it when it declares a grammar).
    bool XmllintAccepts(const std::string& text)
    {
        const std::string path = files.Path("doc.xml");
        // Written in binary so the bytes reach xmllint unchanged; the temporary stream is closed
        // at the end of the statement, before the command reads the file.
        std::ofstream(path, std::ios::binary) << text;
        // Validation is asked for only with a document type, because --valid rejects a document
        // that declares no grammar.
        const std::string valid = text.find("<!DOCTYPE") != std::string::npos ? "--valid " : "";
        // The path is put between single quotes for the shell, so the scratch folder's path must
        // not contain one. Messages are discarded, as only the exit status counts.
        const std::string command = "xmllint --noout --nonet " + valid + "'" + path + "' >/dev/null 2>&1";
        // Zero is the only accepted status. The tests need xmllint installed: if the shell can't
        // find it, the status is not zero and every document looks rejected.
        return std::system(command.c_str()) == 0;
    }

    // Declared first and so destroyed last, after the manager and the tree that use files below
    // it.
    ScratchFolder files;
    PrivateRegistry registry;
    std::string previousTemp;
    std::map<std::string, INT64> assets;
    // Declared before the tree, so the tree also goes first if the members are destroyed without
    // TearDown having reset them.
    std::unique_ptr<CCatalogDataManager> dm;
    CCatalogAccess* access = nullptr;
    std::unique_ptr<CCategoryTree> tree;
};

TEST_F(ACategoryTree, givesANewCatalogTheFourDefaultRootsWithTheirIcons)
{
    int roots = 0;
    // The counter advances together with the node, so inside the loop it is the zero-based
    // position of the root.
    for (auto* node = tree->GetRootNode()->FirstChild(); node; node = node->NextSibling(), ++roots)
    {
        EXPECT_FALSE(node->GetCategory()->GetName().IsEmpty());
        // Icons are handed out in sibling order: with kFirstRootIcon at 17213 the four roots get
        // 17213 to 17216.
        EXPECT_EQ(tree->GetRootIcon(node->GetCategory()->GetRootID()), CCategoryTree::kFirstRootIcon + roots);
    }
    EXPECT_EQ(roots, 4);
    EXPECT_EQ(Name(tree->GetRootNode()->GetCategory()), "DummyRootCategory");
    EXPECT_EQ(tree->GetRootNode()->GetCategory()->GetAttributes(), 1);
}

TEST_F(ACategoryTree, findsByNameIgnoringCaseAndByIdBelowItsParentAndLoadsAnOrphanAtTheTop)
{
    CCategoryTree::CCategoryTreeNode* trips = tree->AddCategory(nullptr, u"Trips", 17220);
    ASSERT_NE(trips, nullptr);
    // An id other than 0 shows that the catalog stored the category and gave it a key.
    ASSERT_NE(trips->GetCategory()->GetID(), 0);
    EXPECT_EQ(tree->GetRootIcon(trips->GetCategory()->GetRootID()), 17220);
    CCategoryTree::CCategoryTreeNode* rome = tree->AddCategory(trips, u"Rome", 0);
    ASSERT_NE(rome, nullptr);
    // A subcategory has no root of its own but carries its parent's root id, and through that id
    // it gets its icon.
    EXPECT_EQ(rome->GetCategory()->GetRootID(), trips->GetCategory()->GetRootID());
    EXPECT_EQ(tree->FindChild(nullptr, u"trips"), trips) << "the first level, ignoring case";
    EXPECT_EQ(tree->FindChild(trips, u"ROME"), rome);
    EXPECT_EQ(tree->FindChild(nullptr, u"Rome"), nullptr) << "not on the first level";
    EXPECT_EQ(tree->FindChildById(tree->GetRootNode(), rome->GetCategory()->GetID(), TRUE), rome);
    // FALSE limits the search to direct children; Rome is two levels below the invisible root and
    // is found only with TRUE.
    EXPECT_EQ(tree->FindChildById(tree->GetRootNode(), rome->GetCategory()->GetID(), FALSE), nullptr);
    // Unlike FindChild, a null start does not mean the first level here: it finds nothing.
    EXPECT_EQ(tree->FindChildById(nullptr, rome->GetCategory()->GetID(), TRUE), nullptr);

    // A record whose parent is not loaded goes directly below the invisible root.
    CDBCategoryTree branch;
    auto* top = new CDBCategoryRec;
    top->CAT_ID = 9001;
    // The root id differs from the category id on purpose, which shows below that the icon is
    // stored under 9000 and not under 9001.
    top->CAT_ROOTID = 9000;
    top->NAME = u"Loaded";
    auto* orphan = new CDBCategoryRec;
    orphan->CAT_ID = 9002;
    orphan->CAT_ROOTID = 9000;
    // No record of the branch has the id 7777, so this parent can't be resolved.
    orphan->PRNT_ID = 7777;
    orphan->NAME = u"Orphan";
    auto* child = new CDBCategoryRec;
    child->CAT_ID = 9003;
    child->CAT_ROOTID = 9000;
    child->PRNT_ID = 9001;
    child->NAME = u"Child";
    branch.Add(top->CAT_ID, top);
    branch.Add(orphan->CAT_ID, orphan);
    branch.Add(child->CAT_ID, child);
    // Loads all three records as one branch, with one icon for their common root id 9000.
    tree->LoadBranch(branch, 17230);
    EXPECT_EQ(tree->GetRootIcon(9000), 17230);
    ASSERT_NE(tree->FindChild(nullptr, u"Orphan"), nullptr);
    ASSERT_NE(tree->FindChild(nullptr, u"Loaded"), nullptr);
    // The inner search was just checked not to be null; a null there would make the outer one look
    // on the first level.
    EXPECT_NE(tree->FindChild(tree->FindChild(nullptr, u"Loaded"), u"Child"), nullptr);
}

TEST_F(ACategoryTree, appliesEachCategoryDocumentToTheFilesCatalogEntry)
{
    // People (a default root) holds Family; the file starts in Old.
    CCategoryTree::CCategoryTreeNode* people = tree->FindChild(nullptr, u"People");
    // People and Family exist before any document is applied, so the case-insensitive match below
    // has something to find.
    ASSERT_NE(people, nullptr);
    ASSERT_NE(tree->AddCategory(people, u"Family", 0), nullptr);
    CCategoryTree::CCategoryTreeNode* old = tree->AddCategory(nullptr, u"Old", CCategoryTree::kFirstRootIcon);
    // One document and its outcome. A result of 1 means applied, 0 means refused with nothing
    // changed. The last field is whether xmllint accepts the document, which for one with a
    // document type also means it follows its grammar.
    struct Case
    {
        const char* what;
        std::string xml;
        int result;
        std::set<std::string> categories; // the file's afterwards
        bool wellFormed;
    };
    // The order counts, because all documents go to one file and one tree. Each applied document
    // replaces the file's categories; each refused one leaves them, which is why the refused ones
    // expect "Declared" from the last document that succeeded. Categories made by earlier
    // documents stay: the second one finds the Coast and Harbour the first one created. A case
    // inserted among the refused ones has to leave the file in Declared.
    const Case cases[] = {
        {"a subcategory under its unassigned parent",
         R"(<Categories><Category Assigned="0">Coast<Category Assigned="1">Harbour</Category></Category></Categories>)",
         1, {"Coast/Harbour"}, true},
        {"a category and its subcategory, both assigned",
         R"(<Categories><Category Assigned="1">Coast<Category Assigned="1">Harbour</Category></Category></Categories>)",
         1, {"Coast", "Coast/Harbour"}, true},
        {"names matched without regard to case",
         R"(<Categories><Category Assigned="0">people<Category Assigned="1">FAMILY</Category></Category></Categories>)",
         1, {"People/Family"}, true},
        {"an empty Categories element clears the file's categories", "<Categories/>", 1, {}, true},
        {"escaped names read back unchanged",
         R"(<Categories><Category Assigned="1">Tom &amp; Jerry</Category><Category Assigned="1">&lt;b&gt;</Category></Categories>)",
         1, {"Tom & Jerry", "<b>"}, true},
        {"a CDATA section names its category",
         R"(<Categories><Category Assigned="1"><![CDATA[A&B]]></Category></Categories>)", 1, {"A&B"}, true},
        {"element names in the body ignore case",
         R"(<Categories><category Assigned="1">Lower</category></Categories>)", 1, {"Lower"}, true},
        {"only Assigned exactly 1 assigns",
         R"(<Categories><Category Assigned="1 ">Blank</Category><Category Assigned="yes">Word</Category><Category>None</Category><Category assigned="1">Spelt</Category><Category Assigned="1">Yes</Category></Categories>)",
         1, {"Yes"}, true},
        {"an element with no name is passed over with its subtree",
         R"(<Categories><Category Assigned="1"><Category Assigned="1">Inner</Category></Category><Category Assigned="1">Kept</Category></Categories>)",
         1, {"Kept"}, true},
        // (the catalog's text fields drop trailing blanks; the tree keeps them, below)
        {"a pretty-printed document keeps the white space after a name",
         "<Categories>\n  <Category Assigned=\"0\">Trip\n    <Category Assigned=\"1\">Rome</Category>\n  </Category>\n</Categories>\n",
         1, {"Trip\n/Rome"}, true},
        {"a declaration and a document type that the document keeps",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE Categories [<!ELEMENT Categories (Category*)>"
         "<!ELEMENT Category (#PCDATA|Category)*><!ATTLIST Category Assigned CDATA #IMPLIED>]>"
         "<Categories><Category Assigned=\"1\">Declared</Category></Categories>",
         1, {"Declared"}, true},
        {"malformed XML changes nothing", R"(<Categories><Category Assigned="1">Broken</Categories>)", 0,
         {"Declared"}, false},
        {"a document breaking the grammar it declares changes nothing",
         "<!DOCTYPE Categories [<!ELEMENT Categories EMPTY>]><Categories><Category Assigned=\"1\">X</Category></Categories>",
         0, {"Declared"}, false},
        {"no Categories element (the search is case-sensitive) changes nothing",
         R"(<categories><Category Assigned="1">Y</Category></categories>)", 0, {"Declared"}, true},
        {"a Categories element below another element is found",
         R"(<Wrapper><Categories><Category Assigned="1">Wrapped</Category></Categories></Wrapper>)", 1, {"Wrapped"},
         true},
    };
    DirEntryRefCountPtr file = CataloguedFile("a.jpg");
    ASSERT_FALSE(file.IsNull());
    // The file starts with a category that no document names, so the first case also proves that
    // earlier assignments are replaced and not added to.
    ASSERT_TRUE(dm->SetEntryCategory(file, old->GetCategory()->GetID(), TRUE));
    ASSERT_EQ(CategoriesOf(file), (std::set<std::string>{"Old"}));
    for (const Case& c : cases)
    {
        // Acceptance and result are separate: a document with a lower-case "categories" element is
        // fine for xmllint and still gives 0.
        EXPECT_EQ(XmllintAccepts(c.xml), c.wellFormed) << c.what << ": xmllint";
        EXPECT_EQ(tree->ApplyCategoryXml(file, c.xml.c_str()), c.result) << c.what;
        // Read back from the catalog after every document, the refused ones included, so a partial
        // change would show.
        EXPECT_EQ(CategoriesOf(file), c.categories) << c.what;
    }
    // Categories made for the documents: a new first-level one is a category root with icon 17213.
    CCategoryTree::CCategoryTreeNode* coast = tree->FindChild(nullptr, u"Coast");
    ASSERT_NE(coast, nullptr);
    EXPECT_EQ(tree->GetRootIcon(coast->GetCategory()->GetRootID()), CCategoryTree::kFirstRootIcon);
    EXPECT_NE(tree->FindChild(coast, u"Harbour"), nullptr);
    // The name runs up to the child element: "Trip", the line break and four blanks. The live tree
    // holds all of it, while the catalog drops the trailing blanks but not the line break, which
    // gives "Trip\n/Rome" above.
    EXPECT_NE(tree->FindChild(nullptr, u"Trip\n    "), nullptr) << "the name as the document has it";
    // The document's "people" has to find the default root and not create a second one beside it.
    EXPECT_EQ(tree->FindChild(nullptr, u"people"), people) << "not made twice";
}

TEST_F(ACategoryTree, neverFetchesAnExternalEntityAndLeavesFilesWithoutAnAssetAlone)
{
    const std::string secret = files.Path("secret.txt");
    // The file really exists and is readable, so the text would turn up as a category name if the
    // entity were fetched.
    std::ofstream(secret) << "SECRET";
    DirEntryRefCountPtr file = CataloguedFile("b.jpg");
    ASSERT_FALSE(file.IsNull());
    const std::string xml = "<!DOCTYPE Categories [<!ENTITY x SYSTEM \"file://" + secret +
                            "\">]><Categories><Category Assigned=\"1\">&x;</Category></Categories>";
    // The result is not checked, since the test does not settle whether such a document is refused
    // or applied without the entity. What counts is that the file's text reaches neither the
    // catalog nor the tree.
    tree->ApplyCategoryXml(file, xml.c_str());
    for (const std::string& name : CategoriesOf(file))
        EXPECT_EQ(name.find("SECRET"), std::string::npos);
    EXPECT_EQ(tree->FindChild(nullptr, u"SECRET"), nullptr);

    // A billion laughs stops at the expansion limit.
    std::string bombed = "<!DOCTYPE Categories [<!ENTITY a \"aaaaaaaaaa\">";
    // Each entity from b to j refers ten times to the one before it. With ten characters in a, b
    // expands to 100, c to 1000, and j to 10,000,000,000 characters, from a document of a few
    // hundred.
    for (char e = 'b'; e <= 'j'; ++e)
    {
        std::string refs;
        for (int i = 0; i < 10; ++i)
            refs += std::string("&") + static_cast<char>(e - 1) + ";";
        bombed += std::string("<!ENTITY ") + e + " \"" + refs + "\">";
    }
    bombed += "]><Categories><Category Assigned=\"1\">&j;</Category></Categories>";
    // The result must be 0, the same as for malformed XML.
    EXPECT_EQ(tree->ApplyCategoryXml(file, bombed.c_str()), 0);

    // A file the catalog does not hold, and no entry.
    const std::string loose = files.Path("photos/loose.jpg");
    // Created after the catalog was filled, so the file is on disk but has no asset record.
    std::ofstream(loose) << "picture";
    DirEntryRefCountPtr uncatalogued = dm->GetDirEntry(W(loose).c_str());
    // An entry exists for any file on disk; what this one lacks is the asset to assign categories
    // to.
    ASSERT_FALSE(uncatalogued.IsNull());
    const char* document = R"(<Categories><Category Assigned="1">Loose</Category></Categories>)";
    EXPECT_EQ(tree->ApplyCategoryXml(uncatalogued, document), 0);
    EXPECT_EQ(tree->ApplyCategoryXml(DirEntryRefCountPtr(), document), 0);
    // Neither refusal may leave the category behind: without an asset to assign, the document's
    // names must not be created.
    EXPECT_EQ(tree->FindChild(nullptr, u"Loose"), nullptr);
}

TEST_F(ACategoryTree, theApplicationsReaderUsesTheInstalledTree)
{
    // The services are shared by the whole process, so they are cleared first; otherwise an
    // earlier installation would make the next check fail.
    SetCategoryTreeServices({});
    CCategoryTreeCache cache;
    EXPECT_EQ(cache.GetTree(dm.get(), TRUE), nullptr) << "nothing installed";
    InstallCategoryTree();
    // TRUE asks for a build, FALSE below only for the tree already shared. These pointers are
    // locals of the test body, so their trees are released before TearDown destroys the manager.
    const std::shared_ptr<CCategoryTree> built = cache.GetTree(dm.get(), TRUE);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(cache.GetTree(nullptr, FALSE), built) << "the first build is the shared tree";
    EXPECT_EQ(cache.GetCatalog(), dm.get());
    const std::shared_ptr<CCategoryTree> second = cache.GetTree(dm.get(), TRUE);
    EXPECT_NE(second, built) << "a later build is the caller's alone";
    // The second build has not replaced the shared tree.
    EXPECT_EQ(cache.GetTree(nullptr, FALSE), built);
    DirEntryRefCountPtr file = CataloguedFile("c.jpg");
    // The document is applied through the installed function, the way the application reaches it,
    // and not through the tree's own method.
    const CategoryTreeServices services = GetCategoryTreeServices();
    ASSERT_NE(services.applyCategoryXml, nullptr);
    EXPECT_EQ(services.applyCategoryXml(*built, file, R"(<Categories><Category Assigned="1">Shared</Category></Categories>)"),
              1);
    EXPECT_EQ(CategoriesOf(file), (std::set<std::string>{"Shared"}));
    // Drops the cache's hold on the tree; the local pointer still keeps it alive for the check
    // after the next one.
    cache.Forget();
    EXPECT_EQ(cache.GetTree(nullptr, FALSE), nullptr);
    EXPECT_NE(built->FindChild(nullptr, u"Shared"), nullptr) << "the tree lives on with its holders";
    // Cleared again, so that later tests in the process start without an installed tree.
    SetCategoryTreeServices({});
}

TEST_F(ACategoryTree, makesAUniqueNameAmongTheSiblingsIgnoringCase)
{
    CCategoryTree::CCategoryTreeNode* trips = tree->AddCategory(nullptr, u"Trips", 17220);
    ASSERT_NE(trips, nullptr);
    for (const char16_t* name : {u"Trip", u"Trip (2)", u"Rome"})
        ASSERT_NE(tree->AddCategory(trips, name, 0), nullptr);
    // The parent says among whose children the name must be unique; null stands for the first
    // level.
    struct Case
    {
        const char* what;
        CCategoryTree::CCategoryTreeNode* parent;
        std::u16string name;
        std::u16string unique;
    };
    // Numbers are tried from 2 upwards: for "Trip" both the plain name and "Trip (2)" are taken,
    // so "Trip (3)" results. The spelling given is kept, so "trip" becomes "trip (3)" although it
    // collides with "Trip".
    const Case cases[] = {
        {"a free name stays", trips, u"Paris", u"Paris"},
        {"Trip and Trip (2) taken", trips, u"Trip", u"Trip (3)"},
        {"the comparison ignores case", trips, u"trip", u"trip (3)"},
        {"a name taken once", trips, u"ROME", u"ROME (2)"},
        {"the first level without a parent", nullptr, u"trips", u"trips (2)"},
        {"names of another level do not count", nullptr, u"Rome", u"Rome"},
    };
    for (const Case& c : cases)
    {
        CString name(c.name.c_str());
        // Changes the string in place and adds no category. The cases show it: after "Trip (3)"
        // was handed out, the next one still gets number 3.
        tree->MakeUniqueName(c.parent, name);
        EXPECT_EQ(N(name.GetString()), N(c.unique.c_str())) << c.what;
    }
}

TEST_F(ACategoryTree, movesACategoryToTheTopAsARootKeepingItsIconAndIntoAnotherRoot)
{
    CCategoryTree::CCategoryTreeNode* trips = tree->AddCategory(nullptr, u"Trips", 17220);
    ASSERT_NE(trips, nullptr);
    CCategoryTree::CCategoryTreeNode* rome = tree->AddCategory(trips, u"Rome", 0);
    ASSERT_NE(rome, nullptr);
    CCategoryTree::CCategoryTreeNode* forum = tree->AddCategory(rome, u"Forum", 0);
    ASSERT_NE(forum, nullptr);
    CCategoryTree::CCategoryTreeNode* people = tree->FindChild(nullptr, u"People");
    ASSERT_NE(people, nullptr);
    // Remembered before the moves, to show later that taking in a foreign subtree leaves the icon
    // of People alone.
    int peopleIcon = 0;
    ASSERT_TRUE(tree->GetRootIcon(people, peopleIcon));

    // To no parent: a new root holding Rome's subtree with the icon of Trips.
    ASSERT_EQ(tree->MoveNode(nullptr, rome), 1);
    EXPECT_EQ(rome->Parent(), tree->GetRootNode());
    const INT64 newRoot = rome->GetCategory()->GetRootID();
    EXPECT_NE(newRoot, trips->GetCategory()->GetRootID());
    // Icons are looked up by root id, so a descendant left with the old id would still show the
    // icon of the old root.
    EXPECT_EQ(forum->GetCategory()->GetRootID(), newRoot) << "the subtree carries the new root";
    int icon = 0;
    ASSERT_TRUE(tree->GetRootIcon(rome, icon));
    EXPECT_EQ(icon, 17220);
    // GetRootIcon answers from the tree, this one from the catalog; the two have to agree, or the
    // icon would change at the next start.
    EXPECT_EQ(tree->GetStoredRootIcon(rome), 17220) << "the catalog's new root row";

    // Into another root: People keeps its icon, Forum shows it.
    ASSERT_EQ(tree->MoveNode(people, forum), 1);
    EXPECT_EQ(forum->Parent(), people);
    EXPECT_EQ(forum->GetCategory()->GetRootID(), people->GetCategory()->GetRootID());
    ASSERT_TRUE(tree->GetRootIcon(forum, icon));
    // Forum carried 17220 until now. Its icon changes because it took over the root id of People,
    // not because an icon was copied.
    EXPECT_EQ(icon, peopleIcon);
    ASSERT_TRUE(tree->GetRootIcon(people, icon));
    EXPECT_EQ(icon, peopleIcon);

    // The catalog holds what the tree shows.
    const std::vector<std::string> paths = AllPaths(*dm);
    const std::set<std::string> found(paths.begin(), paths.end());
    for (const char* path : {"Trips", "Rome", "People/Forum"})
        EXPECT_EQ(found.count(path), 1u) << path;
    // The move must not leave a second copy at the old place.
    EXPECT_EQ(found.count("Trips/Rome"), 0u);
    std::unique_ptr<CCategoryTree> fresh = CCategoryTree::Build(dm.get());
    ASSERT_NE(At(*fresh, "Rome"), nullptr);
    // A tree built from nothing but the catalog gets the same icon, so the new root was stored
    // completely.
    EXPECT_EQ(fresh->GetRootIcon(At(*fresh, "Rome")->GetCategory()->GetRootID()), 17220);
}

TEST_F(ACategoryTree, keepsTheIconsOfRootsWhoseIdsDifferOnlyAboveTheLow32Bits)
{
    const INT64 low = 5;
    // 5 and 4294967301 have the same low 32 bits. If the root id were cut to 32 bits on the way to
    // the icon table, both roots would share one entry.
    const INT64 high = low + (INT64(1) << 32);
    INT64 id = 9100;
    for (const auto& [root, icon] : {std::pair{low, 17221}, std::pair{high, 17222}})
    {
        CDBCategoryTree branch;
        auto* top = new CDBCategoryRec;
        // The category ids are 9101 and 9102; only the root ids are meant to collide in their low
        // half.
        top->CAT_ID = ++id;
        top->CAT_ROOTID = root;
        top->NAME = W("Root " + std::to_string(icon)).c_str();
        branch.Add(top->CAT_ID, top);
        tree->LoadBranch(branch, icon);
    }
    // Asked after both branches are loaded, because the second one would have overwritten 17221 if
    // the keys were the same.
    EXPECT_EQ(tree->GetRootIcon(low), 17221);
    EXPECT_EQ(tree->GetRootIcon(high), 17222);
    int icon = 0;
    // The same lookup starting from a node, which has to pass on the node's full root id.
    ASSERT_TRUE(tree->GetRootIcon(tree->FindChild(nullptr, u"Root 17221"), icon));
    EXPECT_EQ(icon, 17221);
}

TEST_F(ACategoryTree, changesNothingWhenTheCatalogRefusesAStep)
{
    // Trips/Rome/Forum and Lost are deleted behind the tree's back, as by a second connection.
    CCategoryTree::CCategoryTreeNode* trips = tree->AddCategory(nullptr, u"Trips", 17220);
    ASSERT_NE(trips, nullptr);
    CCategoryTree::CCategoryTreeNode* rome = tree->AddCategory(trips, u"Rome", 0);
    ASSERT_NE(rome, nullptr);
    CCategoryTree::CCategoryTreeNode* forum = tree->AddCategory(rome, u"Forum", 0);
    ASSERT_NE(forum, nullptr);
    CCategoryTree::CCategoryTreeNode* lost = tree->AddCategory(nullptr, u"Lost", 17221);
    ASSERT_NE(lost, nullptr);
    CCategoryTree::CCategoryTreeNode* people = tree->FindChild(nullptr, u"People");
    ASSERT_NE(people, nullptr);
    // Deletes through the catalog access and not through the tree, so the tree keeps nodes whose
    // records are gone. Forum goes along with Rome.
    ASSERT_TRUE(access->DeleteCategory(rome->GetCategory()->GetID(), /*withChildren=*/1));
    ASSERT_TRUE(access->DeleteCategoryRoot(lost->GetCategory()->GetRootID()));
    // Taken after the deletions and before the refused steps, so any difference later on comes
    // from a step that should have changed nothing.
    const std::vector<std::string> catalogBefore = AllPaths(*dm);

    // The catalog is asked before the node changes; the old name must still be there after a
    // refusal.
    EXPECT_EQ(tree->RenameNode(rome, u"Roma"), 0);
    EXPECT_EQ(Name(rome->GetCategory()), "Rome");
    EXPECT_EQ(tree->RenameNode(lost, u"Found"), 0) << "a root row the catalog no longer has";
    EXPECT_EQ(Name(lost->GetCategory()), "Lost");
    EXPECT_EQ(tree->MoveNode(people, rome), 0);
    EXPECT_EQ(rome->Parent(), trips);
    EXPECT_EQ(tree->MoveNode(nullptr, forum), 0);
    EXPECT_EQ(forum->Parent(), rome);
    // Parent and root id are both checked, since a move changes both and must not stop halfway.
    EXPECT_EQ(forum->GetCategory()->GetRootID(), trips->GetCategory()->GetRootID());
    // The parent is still in the tree but not in the catalog, so the new category can't be stored
    // and no node may be made for it.
    EXPECT_EQ(tree->AddCategory(forum, u"Column", 0), nullptr) << "no node with IDs 0";
    EXPECT_EQ(forum->FirstChild(), nullptr);
    CCategoryTree::CCategoryTreeNode* copy = nullptr;
    // A failed copy leaves the output pointer null, and People gets no partial subtree.
    EXPECT_EQ(tree->CopyNode(people, rome, copy), 0);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(tree->FindChild(people, u"Rome"), nullptr);
    EXPECT_EQ(AllPaths(*dm), catalogBefore) << "no half-made category either";

    // What the catalog does take changes both.
    EXPECT_EQ(tree->RenameNode(trips, u"Journeys"), 1);
    EXPECT_EQ(Name(trips->GetCategory()), "Journeys");
    // Read before the deletion, because Forum leaves the tree together with Rome and its node must
    // not be used afterwards.
    const INT64 forumID = forum->GetCategory()->GetID();
    // With FALSE the catalog isn't involved, so this succeeds although Rome's record is long gone.
    EXPECT_EQ(tree->DeleteNode(rome, /*store=*/FALSE), 1) << "the tree alone";
    EXPECT_EQ(trips->FirstChild(), nullptr);
    EXPECT_EQ(tree->FindChildById(tree->GetRootNode(), forumID, TRUE), nullptr);
}

TEST_F(ACategoryTree, copiesRenamesAndDeletesInTheCatalogAndTheTree)
{
    CCategoryTree::CCategoryTreeNode* trips = tree->AddCategory(nullptr, u"Trips", 17220);
    ASSERT_NE(trips, nullptr);
    CCategoryTree::CCategoryTreeNode* rome = tree->AddCategory(trips, u"Rome", 0);
    ASSERT_NE(rome, nullptr);
    ASSERT_NE(tree->AddCategory(rome, u"Forum", 0), nullptr);
    CCategoryTree::CCategoryTreeNode* people = tree->FindChild(nullptr, u"People");
    ASSERT_NE(people, nullptr);

    CCategoryTree::CCategoryTreeNode* copy = nullptr;
    ASSERT_EQ(tree->CopyNode(people, rome, copy), 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Parent(), people);
    // The copy is a category of its own with a new id; the original keeps its id and its place.
    EXPECT_NE(copy->GetCategory()->GetID(), rome->GetCategory()->GetID());
    EXPECT_NE(tree->FindChild(copy, u"Forum"), nullptr) << "the subtree comes along";
    // Succeeds and still sets the output to null, so a caller that copies to the first level has
    // to look the new root up by name, as the next line does.
    ASSERT_EQ(tree->CopyNode(nullptr, rome, copy), 1);
    EXPECT_EQ(copy, nullptr) << "a new root has no parent to search";
    CCategoryTree::CCategoryTreeNode* asRoot = tree->FindChild(nullptr, u"Rome");
    ASSERT_NE(asRoot, nullptr);
    int icon = 0;
    ASSERT_TRUE(tree->GetRootIcon(asRoot, icon));
    EXPECT_EQ(icon, 17220) << "the copy's root keeps the icon of the root copied from";

    ASSERT_EQ(tree->RenameNode(trips, u"Journeys"), 1);
    // Two categories are called Rome at this point besides the copy in People; the path picks the
    // original and leaves the root copy with its name.
    ASSERT_EQ(tree->RenameNode(At(*tree, "Journeys/Rome"), u"Roma"), 1);
    // TRUE removes the category and its subtree from the catalog as well as from the tree.
    ASSERT_EQ(tree->DeleteNode(At(*tree, "People/Rome"), /*store=*/TRUE), 1);
    EXPECT_EQ(At(*tree, "People/Rome"), nullptr);
    std::vector<std::string> want;
    std::vector<std::string> inTree;
    // The same walk as in AllPaths, but over the live tree, so the two lists can be compared.
    std::function<void(CCategoryTree::CCategoryTreeNode*, const std::string&)> walk =
        [&](CCategoryTree::CCategoryTreeNode* node, const std::string& above) {
            for (auto* child = node->FirstChild(); child; child = child->NextSibling())
            {
                const std::string path = above.empty() ? Name(child->GetCategory()) : above + "/" + Name(child->GetCategory());
                inTree.push_back(path);
                walk(child, path);
            }
        };
    walk(tree->GetRootNode(), "");
    std::vector<std::string> inCatalog = AllPaths(*dm);
    // Sorted, so the check is about which paths exist; siblings of the live tree may stand in
    // another order than after a fresh build.
    std::sort(inTree.begin(), inTree.end());
    std::sort(inCatalog.begin(), inCatalog.end());
    EXPECT_EQ(inTree, inCatalog);
    // Two of the three Forums remain: the original below the renamed Roma and the one copied along
    // to the first level.
    for (const char* path : {"Journeys/Roma/Forum", "Rome/Forum"})
        EXPECT_NE(std::find(inCatalog.begin(), inCatalog.end(), path), inCatalog.end()) << path;
}

TEST_F(ACategoryTree, writesOneLineThatXmllintTakesAndASecondCatalogReadsToTheSamePaths)
{
    // The first catalog's categories, including names XML must escape.
    for (const char* path : {"Places", "Places/Harbour", "Places/Coast", "Tom & Jerry", "<b>", "People/Family"})
    {
        const std::string text(path);
        const size_t slash = text.rfind('/');
        // Splits at the last slash: "Places/Harbour" gives the parent "Places" and the leaf
        // "Harbour". Parents have to come before their children in the list, since a parent that
        // isn't found would be null and mean the first level.
        CCategoryTree::CCategoryTreeNode* parent = slash == std::string::npos ? nullptr : At(*tree, text.substr(0, slash));
        const std::string leaf = slash == std::string::npos ? text : text.substr(slash + 1);
        // People is a default root, and a path already present is passed over, so no duplicate
        // arises.
        if (!tree->FindChild(parent, W(leaf).c_str()))
            ASSERT_NE(tree->AddCategory(parent, W(leaf).c_str(), CCategoryTree::kFirstRootIcon), nullptr) << path;
    }
    // Any number will do as long as registering, the assignment trees and unregistering use the
    // same one; it is how an assignment tree finds the first catalog.
    constexpr int kHandle = 41;
    RegisterMetadataCatalog(kHandle, dm->GetMetadataCatalog());
    // The second catalog over the same files, already holding the same categories.
    MakeCatalog({"a.jpg", "b.jpg", "c.jpg"}, "second");
    auto second = std::make_unique<CCatalogDataManager>(
        CatalogDataManagerOptions{.catalogPath = W(files.Path("second")).c_str()});
    second->Initialize();
    ASSERT_EQ(second->OpenCatalog(), 1);
    // A separate manager and tree, open at the same time as the first. The XML text is all that
    // passes from one to the other.
    std::unique_ptr<CCategoryTree> secondTree = CCategoryTree::Build(second.get());
    ASSERT_NE(secondTree, nullptr);
    for (const char* path : {"Places", "Places/Harbour", "Places/Coast", "Tom & Jerry", "<b>", "People/Family"})
    {
        const std::string text(path);
        const size_t slash = text.rfind('/');
        CCategoryTree::CCategoryTreeNode* parent =
            slash == std::string::npos ? nullptr : At(*secondTree, text.substr(0, slash));
        const std::string leaf = slash == std::string::npos ? text : text.substr(slash + 1);
        if (!secondTree->FindChild(parent, W(leaf).c_str()))
            ASSERT_NE(secondTree->AddCategory(parent, W(leaf).c_str(), CCategoryTree::kFirstRootIcon), nullptr);
    }
    // All categories the documents name exist already, so applying them must leave this list as it
    // is.
    const std::vector<std::string> secondBefore = AllPaths(*second);

    struct Case
    {
        const char* what;
        std::vector<std::string> assigned;
    };
    // Every case goes to the same file without clearing it in between, so each one also shows that
    // the previous assignment is replaced.
    const Case cases[] = {
        {"a subcategory only", {"Places/Harbour"}},
        {"a category and its subcategory", {"Places", "Places/Coast"}},
        {"two subcategories of one root and names to escape", {"Places/Coast", "Places/Harbour", "Tom & Jerry", "<b>"}},
        {"two roots", {"People/Family", "Places/Harbour"}},
    };
    for (const Case& c : cases)
    {
        std::vector<MetadataCategoryEntry> entries;
        for (const std::string& path : c.assigned)
        {
            CCategoryTree::CCategoryTreeNode* node = At(*tree, path);
            ASSERT_NE(node, nullptr) << path;
            // Only the category's id is given, the other two fields stay 0; the names and parents
            // in the XML come from the registered catalog.
            entries.push_back({node->GetCategory()->GetID(), 0, 0});
        }
        // Made anew for each case, so nothing assigned in the previous one gets into this text.
        CCategoryAssignmentTree assignments(kHandle);
        ASSERT_TRUE(assignments.AddCategories(entries.data(), static_cast<int>(entries.size()))) << c.what;
        CWideString text;
        ASSERT_TRUE(assignments.WriteXml(text)) << c.what;
        const std::string xml = N(text.GetText());
        EXPECT_EQ(xml.find_first_of("\r\n"), std::string::npos) << c.what << ": one line: " << xml;
        // rfind with position 0 tests only the start of the string, so the text has to begin with
        // the element itself.
        EXPECT_EQ(xml.rfind("<Categories>", 0), 0u) << c.what << ": no declaration: " << xml;
        // There is no document type, so this checks well-formedness alone; an unescaped "&" or "<"
        // in a name would fail here.
        EXPECT_TRUE(XmllintAccepts(xml)) << c.what << ": " << xml;

        // Found by path in the second manager, because entry and tree have to belong to the same
        // catalog.
        DirEntryRefCountPtr file = second->GetDirEntry(W(files.Path("photos/a.jpg")).c_str());
        ASSERT_FALSE(file.IsNull());
        ASSERT_EQ(secondTree->ApplyCategoryXml(file, xml.c_str()), 1) << c.what;
        // Exact equality also proves that a parent written only to give the path, such as Places
        // above Harbour, is not assigned itself.
        EXPECT_EQ(CategoriesOf(*second, file), std::set<std::string>(c.assigned.begin(), c.assigned.end())) << c.what;
        EXPECT_EQ(AllPaths(*second), secondBefore) << c.what << ": no new category";
    }
    // Unregistered while the first manager still exists; TearDown destroys it afterwards.
    UnregisterMetadataCatalog(kHandle, dm->GetMetadataCatalog());
    // The same order as in TearDown: the tree before its manager, and both before the host
    // callbacks are removed.
    secondTree.reset();
    second.reset();
}
} // namespace

} // namespace category_tree_test
