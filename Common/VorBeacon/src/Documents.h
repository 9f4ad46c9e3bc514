// The documents exchanged with the service, as element classes that write
// themselves into narrow text and parse themselves from a cursor:
// the static-page package ("static-pages"), the product-information tree
// ("ProductInfo"), the usage statistics ("stats") and the banner-ad list
// ("banner-ads").
//
// Text is narrow (UTF-8 here). Writing escapes & < > in text; an element with
// children or attributes ends with a line feed, a leaf does not. Parsing
// records only the first error (at most 256 characters) with the position
// where it happened; every step returns at once after an error.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace beacon
{
// The cursor over a document's text, with its first-error slot.
class DocumentCursor
{
public:
    explicit DocumentCursor(std::string_view text) : text(text) {}

    bool Failed() const { return !error.empty(); }
    const std::string& Error() const { return error; }
    std::size_t ErrorPosition() const { return errorAt; }
    bool Fail(const std::string& message);

    char Peek(std::size_t ahead = 0) const { return at + ahead < text.size() ? text[at + ahead] : '\0'; }
    bool AtEnd() const { return at >= text.size(); }
    // Characters 0 to 32, comments and "<?"/"<!" markup, repeatedly.
    void Skip();
    // The literal at the cursor, consumed; false (no error) otherwise.
    bool Take(std::string_view literal);
    // The literal, else "String expected: %s\n".
    bool Require(std::string_view literal);
    // The character, else "Char expected: %c\n".
    bool RequireChar(char c);
    // "<name" followed by a space or control character, '/', '<' or '>':
    // consumed; otherwise nothing is consumed.
    bool TakeOptionalStart(std::string_view name);
    // Text up to the next '<' that opens no CDATA section, references
    // decoded; empty text gives nothing.
    std::optional<std::string> ReadText();
    bool ReadBoolean(bool& value);
    int ReadInteger();

private:
    std::string_view text;
    std::size_t at = 0;
    std::string error;
    std::size_t errorAt = 0;
};

// Escapes & < > for element text.
std::string EscapeText(const std::string& text);

// ---- static-page package ----
struct FileContents
{
    bool encode = false;
    std::optional<std::string> text;
};

struct StaticFile
{
    std::optional<std::string> filename;
    std::unique_ptr<FileContents> contents;
    std::optional<std::string> defaultForStatus;
};

struct StaticPageList
{
    std::vector<std::unique_ptr<StaticFile>> files;
    void Write(std::string& out) const;
};

// Parses a package; null when it does not parse (the cursor holds why).
std::unique_ptr<StaticPageList> ParseStaticPageList(DocumentCursor& cursor);

// ---- product-information tree ----
struct Product
{
    std::optional<std::string> name;
    std::optional<std::string> type;
    int productId = 0;
    int parentProductId = 0;
    int companyId = 0;
    std::optional<std::string> version;
    std::optional<std::string> appGuid;
    std::optional<std::string> language;
};

struct ProductInfo
{
    std::vector<std::unique_ptr<Product>> products;
    void AddProduct(std::unique_ptr<Product> product) { products.push_back(std::move(product)); }
    void Write(std::string& out) const;
};

std::unique_ptr<ProductInfo> ParseProductInfo(DocumentCursor& cursor);

// ---- usage statistics ----
struct BannerAdStat
{
    int id = 0;
    int views = 0;
    int clickThrus = 0;
};

struct AppStats
{
    // "banner-ad-stats", written only when present.
    std::unique_ptr<std::vector<BannerAdStat>> bannerAdStats;
    void Write(std::string& out) const;
};

std::unique_ptr<AppStats> ParseAppStats(DocumentCursor& cursor);
} // namespace beacon
