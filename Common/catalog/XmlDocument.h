// The catalog XML document in memory: the keywords, category trees, a
// selection of assets with their keywords and categories, and the folder
// roots those assets lie in. Each element owns its children.
#pragma once

#include "Platform/mfc/String.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CXMLKeyword
{
public:
    enum : int { CLASS_CODE = 7802 };
    virtual ~CXMLKeyword() = default;
    CString Name;
    CString NewName; // read by import only: the new name of the keyword Name
};

class CXMLCategory
{
public:
    enum : int { CLASS_CODE = 7803 };
    virtual ~CXMLCategory() = default;
    CString Name;
    int IconID = 0;
    int Attributes = 0;
    CString NewName;

    void AddChild(CXMLCategory* child) { children.emplace_back(child); }
    int GetChildCount() const { return int(children.size()); }
    CXMLCategory* GetChild(int i) const { return i >= 0 && i < GetChildCount() ? children[std::size_t(i)].get() : nullptr; }

private:
    std::vector<std::unique_ptr<CXMLCategory>> children;
};

class CXMLAssetKeyword
{
public:
    enum : int { CLASS_CODE = 7805 };
    virtual ~CXMLAssetKeyword() = default;
    CString Text;
};

class CXMLAssetCategory
{
public:
    enum : int { CLASS_CODE = 7806 };
    virtual ~CXMLAssetCategory() = default;
    CString Text; // the category path
};

class CXMLAsset
{
public:
    enum : int { CLASS_CODE = 7804 };
    virtual ~CXMLAsset() = default;
    CString Name;
    CString Folder;
    CString FileType;
    CString ImageType;
    int SortOrder = 0;
    int CRC = 0;
    CString DBDate;
    CString Caption;
    CString Author;
    CString Notes;
    int Rating = 0;

    void AddKeyword(CXMLAssetKeyword* k) { keywords.emplace_back(k); }
    void AddCategory(CXMLAssetCategory* c) { categories.emplace_back(c); }
    int GetKeywordCount() const { return int(keywords.size()); }
    CXMLAssetKeyword* GetKeyword(int i) const { return keywords[std::size_t(i)].get(); }
    int GetCategoryCount() const { return int(categories.size()); }
    CXMLAssetCategory* GetCategory(int i) const { return categories[std::size_t(i)].get(); }

private:
    std::vector<std::unique_ptr<CXMLAssetKeyword>> keywords;
    std::vector<std::unique_ptr<CXMLAssetCategory>> categories;
};

class CXMLFolderRoot
{
public:
    enum : int { CLASS_CODE = 7807 };
    virtual ~CXMLFolderRoot() = default;
    CString Name;
    CString DiscID;
    CString RootType;
    CString SysPath;
    CString DBRootPath;
    CString VolumeLabel;
    CString FileSystemType;
};

class CXMLVorDatabase
{
public:
    enum : int { CLASS_CODE = 7801 };
    virtual ~CXMLVorDatabase() = default;
    CString Version;

    void AddKeyword(CXMLKeyword* k) { keywords.emplace_back(k); }
    void AddCategory(CXMLCategory* c) { categories.emplace_back(c); }
    void AddAsset(CXMLAsset* a) { assets.emplace_back(a); }
    void AddFolderRoot(CXMLFolderRoot* r) { roots.emplace_back(r); }
    int GetKeywordCount() const { return int(keywords.size()); }
    CXMLKeyword* GetKeyword(int i) const { return keywords[std::size_t(i)].get(); }
    int GetCategoryCount() const { return int(categories.size()); }
    CXMLCategory* GetCategory(int i) const { return categories[std::size_t(i)].get(); }
    int GetAssetCount() const { return int(assets.size()); }
    CXMLAsset* GetAsset(int i) const { return assets[std::size_t(i)].get(); }
    int GetFolderRootCount() const { return int(roots.size()); }
    CXMLFolderRoot* GetFolderRoot(int i) const { return roots[std::size_t(i)].get(); }

private:
    std::vector<std::unique_ptr<CXMLKeyword>> keywords;
    std::vector<std::unique_ptr<CXMLCategory>> categories;
    std::vector<std::unique_ptr<CXMLAsset>> assets;
    std::vector<std::unique_ptr<CXMLFolderRoot>> roots;
};

// The document's file: UTF-16LE code units, no byte-order mark, no XML
// declaration, lines ended by "\n". Only the elements below, in their fixed
// order; texts escape " & ' < >.
std::u16string WriteCatalogXMLText(const CXMLVorDatabase& document);
// The strict reader: elements in their order, leaves without attributes,
// the five entities and "&nbsp;", CDATA sections. Null on the first error,
// with its message (and the code-unit position) in error.
std::unique_ptr<CXMLVorDatabase> ReadCatalogXMLText(std::u16string_view text, CString& error,
                                                    std::size_t* errorPosition = nullptr);

// Bounds of a document read from a file: its size and the depth of nested
// categories; beyond either the reader stops with a clear message.
enum : std::size_t
{
    CATALOG_XML_MAX_BYTES = std::size_t(512) << 20,
    CATALOG_XML_MAX_DEPTH = 256,
};
// Null when the file cannot be read, is too large or does not parse.
std::unique_ptr<CXMLVorDatabase> ReadCatalogXMLFile(const std::string& path, CString& error);
// The document into path; false (errno set) when a write failed.
bool WriteCatalogXMLFile(const CXMLVorDatabase& document, const std::string& path);
