// The catalog XML document in memory: the keywords, category trees, a
// selection of assets with their keywords and categories, and the folder
// roots those assets lie in. Each element owns its children.
#pragma once

#include "Platform/mfc/String.h"

#include <memory>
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
