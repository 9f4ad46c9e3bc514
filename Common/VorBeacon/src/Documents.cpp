#include "Documents.h"

#include <cstdio>

namespace beacon
{
namespace
{
constexpr std::size_t kLongestMessage = 256;

std::string Leaf(const char* name, const std::optional<std::string>& text)
{
    return std::string("<") + name + ">" + (text ? EscapeText(*text) : std::string()) + "</" + name + ">";
}

std::string IntegerLeaf(const char* name, int value)
{
    return std::string("<") + name + ">" + std::to_string(value) + "</" + name + ">";
}

bool IsBoundary(char c) { return static_cast<unsigned char>(c) <= ' ' || c == '/' || c == '<' || c == '>'; }

// A text leaf: the caller took "<name"; '>' must follow directly.
std::optional<std::string> TextLeafRest(DocumentCursor& in, const std::string& name)
{
    if (!in.RequireChar('>'))
        return std::nullopt;
    std::optional<std::string> text = in.ReadText();
    in.Skip();
    in.Require("</" + name + ">");
    return text;
}

std::optional<std::string> RequiredTextLeaf(DocumentCursor& in, const std::string& name)
{
    in.Skip();
    if (!in.Require("<" + name))
        return std::nullopt;
    return TextLeafRest(in, name);
}

std::optional<std::string> OptionalTextLeaf(DocumentCursor& in, const std::string& name)
{
    in.Skip();
    if (in.Failed() || !in.TakeOptionalStart(name))
        return std::nullopt;
    return TextLeafRest(in, name);
}

int IntegerLeafRest(DocumentCursor& in, const std::string& name)
{
    if (!in.RequireChar('>'))
        return 0;
    const int value = in.ReadInteger();
    in.Skip();
    in.Require("</" + name + ">");
    return value;
}

int RequiredIntegerLeaf(DocumentCursor& in, const std::string& name)
{
    in.Skip();
    if (!in.Require("<" + name))
        return 0;
    return IntegerLeafRest(in, name);
}

int OptionalIntegerLeaf(DocumentCursor& in, const std::string& name)
{
    in.Skip();
    if (in.Failed() || !in.TakeOptionalStart(name))
        return 0;
    return IntegerLeafRest(in, name);
}

// The end of the opening tag of a root or repeated element: white space and
// comments may come before '>'; a list may close at once with "/>" (true in
// `empty`).
bool OpeningEnd(DocumentCursor& in, bool mayBeEmpty, bool& empty)
{
    empty = false;
    in.Skip();
    if (mayBeEmpty && in.Take("/>"))
    {
        empty = true;
        return true;
    }
    return in.RequireChar('>');
}
} // namespace

// ---- the cursor ---------------------------------------------------------------------------------

bool DocumentCursor::Fail(const std::string& message)
{
    if (error.empty())
    {
        error = message.substr(0, kLongestMessage);
        errorAt = at;
    }
    return false;
}

void DocumentCursor::Skip()
{
    if (Failed())
        return;
    for (;;)
    {
        while (!AtEnd() && static_cast<unsigned char>(text[at]) <= ' ')
            ++at;
        if (text.compare(at, 4, "<!--") == 0)
        {
            const std::size_t end = text.find("-->", at + 4);
            at = end == std::string_view::npos ? text.size() : end + 3;
        }
        else if (text.compare(at, 2, "<?") == 0 || (text.compare(at, 2, "<!") == 0 && text.compare(at, 9, "<![CDATA[") != 0))
        {
            const std::size_t end = text.find('>', at + 2);
            at = end == std::string_view::npos ? text.size() : end + 1;
        }
        else
            return;
    }
}

bool DocumentCursor::Take(std::string_view literal)
{
    if (Failed() || text.compare(at, literal.size(), literal) != 0)
        return false;
    at += literal.size();
    return true;
}

bool DocumentCursor::Require(std::string_view literal)
{
    if (Failed())
        return false;
    if (Take(literal))
        return true;
    return Fail("String expected: " + std::string(literal) + "\n");
}

bool DocumentCursor::RequireChar(char c)
{
    if (Failed())
        return false;
    if (Peek() == c && !AtEnd())
    {
        ++at;
        return true;
    }
    return Fail(std::string("Char expected: ") + c + "\n");
}

bool DocumentCursor::TakeOptionalStart(std::string_view name)
{
    if (Failed() || Peek() != '<' || text.compare(at + 1, name.size(), name) != 0 || AtEnd())
        return false;
    const std::size_t after = at + 1 + name.size();
    if (after < text.size() && !IsBoundary(text[after]))
        return false;
    at = after;
    return true;
}

std::optional<std::string> DocumentCursor::ReadText()
{
    if (Failed())
        return std::nullopt;
    std::string out;
    while (!AtEnd())
    {
        const char c = text[at];
        if (c == '<')
        {
            if (text.compare(at, 9, "<![CDATA[") != 0)
                break;
            const std::size_t end = text.find("]]>", at + 9);
            if (end == std::string_view::npos)
            {
                out.append(text.substr(at + 9));
                at = text.size();
                break;
            }
            out.append(text.substr(at + 9, end - at - 9));
            at = end + 3;
            continue;
        }
        if (c != '&')
        {
            out += c;
            ++at;
            continue;
        }
        ++at;
        switch (Peek())
        {
        case 'a':
            ++at;
            if (!Take("mp;"))
                return Fail("String expected: mp;\n"), std::nullopt;
            out += '&';
            break;
        case 'g':
            ++at;
            if (!Take("t;"))
                return Fail("String expected: t;\n"), std::nullopt;
            out += '>';
            break;
        case 'l':
            ++at;
            if (!Take("t;"))
                return Fail("String expected: t;\n"), std::nullopt;
            out += '<';
            break;
        case 'n':
            ++at;
            if (!Take("bsp;"))
                return Fail("String expected: bsp;\n"), std::nullopt;
            out += ' ';
            break;
        case 'q':
            ++at;
            if (!Take("uot;"))
                return Fail("String expected: uot;\n"), std::nullopt;
            out += '"';
            break;
        default: return Fail("Other character expected (142)"), std::nullopt;
        }
    }
    if (out.empty())
        return std::nullopt;
    return out;
}

bool DocumentCursor::ReadBoolean(bool& value)
{
    if (Failed())
        return false;
    // The words and their values, longest first within each start.
    static constexpr std::pair<std::string_view, bool> kWords[] = {
        {"TRUE", true}, {"True", true}, {"true", true}, {"YES", true}, {"yes", true}, {"YE", true}, {"ye", true},
        {"Y", true},    {"y", true},    {"ON", true},   {"On", true},  {"on", true},  {"1", true},
        {"FALSE", false}, {"False", false}, {"false", false}, {"NO", false}, {"no", false}, {"N", false},
        {"n", false},     {"OFF", false},   {"Off", false},   {"off", false}, {"0", false},
    };
    for (const auto& [word, meaning] : kWords)
        if (Take(word))
        {
            value = meaning;
            return true;
        }
    // How far a word matched decides the message.
    switch (Peek())
    {
    case 'T':
    case 't': return Fail("Other character expected (121)");
    case 'F':
    case 'f': return Fail("Other character expected (127)");
    case 'O':
    case 'o': return Fail("Other character expected (133)");
    case 'Y': return Fail("Other character expected (136)");
    default: return Fail("Other character expected (112)");
    }
}

int DocumentCursor::ReadInteger()
{
    if (Failed())
        return 0;
    bool negative = false;
    if (Peek() == '+' || Peek() == '-')
        negative = text[at++] == '-';
    long long value = 0;
    while (Peek() >= '0' && Peek() <= '9' && !AtEnd())
    {
        value = value * 10 + (text[at++] - '0');
        if (value > 0x7FFFFFFFll)
            value = 0x7FFFFFFFll;
    }
    return static_cast<int>(negative ? -value : value);
}

std::string EscapeText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
    {
        switch (c)
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

// ---- static-page package ------------------------------------------------------------------------

void StaticPageList::Write(std::string& out) const
{
    out += "<static-pages>";
    for (const auto& file : files)
    {
        out += "<file>" + Leaf("filename", file->filename);
        if (file->contents)
            out += std::string("<contents encode=\"") + (file->contents->encode ? "TRUE" : "FALSE") + "\">" +
                   (file->contents->text ? EscapeText(*file->contents->text) : std::string()) + "</contents>\n";
        else
            out += "<contents encode=\"FALSE\"></contents>\n";
        if (file->defaultForStatus)
            out += Leaf("default-for-status", file->defaultForStatus);
        out += "</file>\n";
    }
    out += "</static-pages>\n";
}

namespace
{
std::unique_ptr<FileContents> ParseContents(DocumentCursor& in, const char* owner)
{
    auto contents = std::make_unique<FileContents>();
    in.Skip();
    bool seen = false;
    while (!in.Failed() && in.Take("encode="))
    {
        if (seen)
            return in.Fail("Duplicate attribute: encode"), nullptr;
        seen = true;
        const char quote = in.Peek();
        if (quote != '"' && quote != '\'')
            return in.Fail("Quote expected"), nullptr;
        in.Take(std::string_view(&quote, 1));
        if (!in.ReadBoolean(contents->encode))
            return nullptr;
        if (!in.Take(std::string_view(&quote, 1)))
            return in.Fail("Quote expected"), nullptr;
        in.Skip();
    }
    if (in.Failed())
        return nullptr;
    if (!seen)
    {
        std::string message = "Mandatory attribute missing: encode in ";
        message.append(owner);
        in.Fail(message);
        return nullptr;
    }
    if (!in.RequireChar('>'))
        return nullptr;
    contents->text = in.ReadText();
    in.Skip();
    if (!in.Require("</contents>"))
        return nullptr;
    return contents;
}

std::unique_ptr<StaticFile> ParseStaticFile(DocumentCursor& in)
{
    bool empty = false;
    if (!OpeningEnd(in, /*mayBeEmpty=*/false, empty))
        return nullptr;
    auto file = std::make_unique<StaticFile>();
    file->filename = RequiredTextLeaf(in, "filename");
    in.Skip();
    if (!in.Require("<contents"))
        return nullptr;
    file->contents = ParseContents(in, "FileContents");
    file->defaultForStatus = OptionalTextLeaf(in, "default-for-status");
    in.Skip();
    in.Require("</file>");
    if (in.Failed())
        return nullptr;
    return file;
}
} // namespace

std::unique_ptr<StaticPageList> ParseStaticPageList(DocumentCursor& in)
{
    in.Skip();
    if (!in.Require("<static-pages"))
        return nullptr;
    auto list = std::make_unique<StaticPageList>();
    bool empty = false;
    if (!OpeningEnd(in, /*mayBeEmpty=*/true, empty))
        return nullptr;
    if (empty)
        return list;
    in.Skip();
    while (!in.Failed() && in.Take("<file"))
    {
        std::unique_ptr<StaticFile> file = ParseStaticFile(in);
        if (!file)
            return nullptr;
        list->files.push_back(std::move(file));
        in.Skip();
    }
    in.Skip();
    in.Require("</static-pages>");
    if (in.Failed())
        return nullptr;
    return list;
}

// ---- product-information tree -------------------------------------------------------------------

void ProductInfo::Write(std::string& out) const
{
    out += "<ProductInfo>";
    for (const auto& product : products)
    {
        out += "<Product>" + Leaf("Name", product->name) + Leaf("Type", product->type);
        if (product->productId != 0)
            out += IntegerLeaf("ProductID", product->productId);
        if (product->parentProductId != 0)
            out += IntegerLeaf("ParentProductID", product->parentProductId);
        if (product->companyId != 0)
            out += IntegerLeaf("CompanyID", product->companyId);
        out += Leaf("Version", product->version);
        if (product->appGuid)
            out += Leaf("AppGUID", product->appGuid);
        if (product->language)
            out += Leaf("Language", product->language);
        out += "</Product>\n";
    }
    out += "</ProductInfo>\n";
}

std::unique_ptr<ProductInfo> ParseProductInfo(DocumentCursor& in)
{
    in.Skip();
    if (!in.Require("<ProductInfo"))
        return nullptr;
    auto info = std::make_unique<ProductInfo>();
    bool empty = false;
    if (!OpeningEnd(in, /*mayBeEmpty=*/true, empty))
        return nullptr;
    if (empty)
        return info;
    in.Skip();
    while (!in.Failed() && in.Take("<Product"))
    {
        if (!OpeningEnd(in, /*mayBeEmpty=*/false, empty))
            return nullptr;
        auto product = std::make_unique<Product>();
        product->name = RequiredTextLeaf(in, "Name");
        product->type = RequiredTextLeaf(in, "Type");
        product->productId = OptionalIntegerLeaf(in, "ProductID");
        product->parentProductId = OptionalIntegerLeaf(in, "ParentProductID");
        product->companyId = OptionalIntegerLeaf(in, "CompanyID");
        product->version = RequiredTextLeaf(in, "Version");
        product->appGuid = OptionalTextLeaf(in, "AppGUID");
        product->language = OptionalTextLeaf(in, "Language");
        in.Skip();
        if (!in.Require("</Product>"))
            return nullptr;
        info->AddProduct(std::move(product));
        in.Skip();
    }
    in.Skip();
    in.Require("</ProductInfo>");
    if (in.Failed())
        return nullptr;
    return info;
}

// ---- usage statistics ---------------------------------------------------------------------------

void AppStats::Write(std::string& out) const
{
    out += "<stats>";
    if (bannerAdStats)
    {
        out += "<banner-ad-stats>";
        for (const BannerAdStat& stat : *bannerAdStats)
            out += "<banner-ad>" + IntegerLeaf("id", stat.id) + IntegerLeaf("views", stat.views) +
                   IntegerLeaf("click-thrus", stat.clickThrus) + "</banner-ad>\n";
        out += "</banner-ad-stats>\n";
    }
    out += "</stats>\n";
}

std::unique_ptr<AppStats> ParseAppStats(DocumentCursor& in)
{
    in.Skip();
    if (!in.Require("<stats"))
        return nullptr;
    bool empty = false;
    if (!OpeningEnd(in, /*mayBeEmpty=*/false, empty))
        return nullptr;
    auto stats = std::make_unique<AppStats>();
    in.Skip();
    if (!in.Require("<banner-ad-stats"))
        return nullptr;
    stats->bannerAdStats = std::make_unique<std::vector<BannerAdStat>>();
    if (!OpeningEnd(in, /*mayBeEmpty=*/true, empty))
        return nullptr;
    if (!empty)
    {
        in.Skip();
        while (!in.Failed() && in.Take("<banner-ad"))
        {
            bool unused = false;
            if (!OpeningEnd(in, /*mayBeEmpty=*/false, unused))
                return nullptr;
            BannerAdStat stat;
            stat.id = RequiredIntegerLeaf(in, "id");
            stat.views = RequiredIntegerLeaf(in, "views");
            stat.clickThrus = RequiredIntegerLeaf(in, "click-thrus");
            in.Skip();
            if (!in.Require("</banner-ad>"))
                return nullptr;
            stats->bannerAdStats->push_back(stat);
            in.Skip();
        }
        in.Skip();
        in.Require("</banner-ad-stats>");
    }
    in.Skip();
    in.Require("</stats>");
    if (in.Failed())
        return nullptr;
    return stats;
}
} // namespace beacon
