// The catalog XML document's file: the writer's exact text and a strict
// reader of the same grammar (fixed element order, leaves without
// attributes, messages of the reader named below).
#include "Common/catalog/XmlDocument.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace
{
// ---- writing --------------------------------------------------------------------------------

class Writer
{
public:
    // Grows by appending only, so elements appear in the order of the calls. That order has to
    // match the one Reader asks for.
    std::u16string out;

    // Nothing is escaped here, so tags come out as tags.
    void Raw(std::u16string_view text) { out += text; }
    // Replaces the five characters that have a meaning in markup, so "A&B" is stored as "A&amp;B".
    // Reader::Text turns them back.
    void Escaped(const CString& text)
    {
        for (char16_t c : text.str())
            switch (c)
            {
            case u'"': out += u"&quot;"; break;
            case u'&': out += u"&amp;"; break;
            case u'\'': out += u"&apos;"; break;
            case u'<': out += u"&lt;"; break;
            case u'>': out += u"&gt;"; break;
            default: out += c;
            }
    }
    void Leaf(std::u16string_view name, const CString& text)
    {
        // No blanks may be put between the tags and the text, because Reader::Text keeps white
        // space as part of the value. The newline goes after the end tag, where it is skipped.
        out += u'<';
        out += name;
        out += u'>';
        Escaped(text);
        out += u"</";
        out += name;
        out += u">\n";
    }
    void OptionalLeaf(std::u16string_view name, const CString& text)
    {
        if (!text.IsEmpty())
            Leaf(name, text);
    }
    void Integer(std::u16string_view name, int value)
    {
        CString text;
        text.Format(u"%d", value);
        Leaf(name, text);
    }
    // A zero is left out. On reading, a missing element leaves the member as it was constructed,
    // so these members have to start at 0 for the value to survive.
    void OptionalInteger(std::u16string_view name, int value)
    {
        if (value != 0)
            Integer(name, value);
    }
    // Calls itself for the children, so the nesting of the elements follows the tree.
    void Category(const CXMLCategory& category)
    {
        Raw(u"<Category>\n");
        Leaf(u"Name", category.Name);
        // Written even when 0, because Reader::Category requires it, unlike IconID.
        Integer(u"Attributes", category.Attributes);
        OptionalInteger(u"IconID", category.IconID);
        OptionalLeaf(u"NewName", category.NewName);
        // The list tags must be left out when there are no children: the reader refuses a
        // CategoryList without a Category.
        if (category.GetChildCount() > 0)
        {
            Raw(u"<CategoryList>\n");
            for (int i = 0; i < category.GetChildCount(); ++i)
                Category(*category.GetChild(i));
            Raw(u"</CategoryList>\n");
        }
        // No newline follows, so the next item's start tag continues on the same line. The reader
        // accepts either form, but the text written would change.
        Raw(u"</Category>");
    }
    // The first four elements are required by Reader::Asset and are written even when empty; the
    // others appear only when they have a value.
    void Asset(const CXMLAsset& asset)
    {
        Raw(u"<Asset>\n");
        Leaf(u"Name", asset.Name);
        Leaf(u"Folder", asset.Folder);
        Leaf(u"FileType", asset.FileType);
        Leaf(u"ImageType", asset.ImageType);
        OptionalInteger(u"SortOrder", asset.SortOrder);
        OptionalInteger(u"CRC", asset.CRC);
        OptionalLeaf(u"DBDate", asset.DBDate);
        OptionalLeaf(u"Caption", asset.Caption);
        OptionalLeaf(u"Author", asset.Author);
        OptionalLeaf(u"Notes", asset.Notes);
        OptionalInteger(u"Rating", asset.Rating);
        if (asset.GetKeywordCount() > 0)
        {
            Raw(u"<AssetKeywordList>\n");
            for (int i = 0; i < asset.GetKeywordCount(); ++i)
            {
                Raw(u"<AssetKeyword>");
                Escaped(asset.GetKeyword(i)->Text);
                Raw(u"</AssetKeyword>");
            }
            Raw(u"</AssetKeywordList>\n");
        }
        if (asset.GetCategoryCount() > 0)
        {
            Raw(u"<AssetCategoryList>\n");
            for (int i = 0; i < asset.GetCategoryCount(); ++i)
            {
                Raw(u"<AssetCategory>");
                Escaped(asset.GetCategory(i)->Text);
                Raw(u"</AssetCategory>");
            }
            Raw(u"</AssetCategoryList>\n");
        }
        Raw(u"</Asset>");
    }
    // The reader requires these seven elements, so they are written even when empty.
    void Root(const CXMLFolderRoot& root)
    {
        Raw(u"<FolderRoot>\n");
        Leaf(u"Name", root.Name);
        Leaf(u"DiscID", root.DiscID);
        Leaf(u"RootType", root.RootType);
        Leaf(u"SysPath", root.SysPath);
        Leaf(u"DBRootPath", root.DBRootPath);
        Leaf(u"VolumeLabel", root.VolumeLabel);
        Leaf(u"FileSystemType", root.FileSystemType);
        Raw(u"</FolderRoot>");
    }
};

// ---- reading --------------------------------------------------------------------------------

bool IsNameChar(char16_t c)
{
    // Used to see whether a name runs on after the expected one, so that "Names" is not taken for
    // "Name".
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c >= 0x80;
}
// Also takes in the control characters below the space, which is wider than the white space XML
// defines.
bool IsBlank(char16_t c) { return c <= 0x20; }

// A recursive-descent parser that moves forward through the text with one index. Parsing functions
// return false on failure after storing a message, and on success leave the index just behind what
// they read. Optional parts are tested with Starts before they are read, so no step has to go
// back.
class Reader
{
public:
    explicit Reader(std::u16string_view text) : t(text) {}

    std::unique_ptr<CXMLVorDatabase> Document();
    // Empty as long as nothing has failed; list loops test it to tell the end of a list from an
    // error.
    CString error;
    // Index into the text in UTF-16 units, not bytes, taken when the first failure was stored.
    std::size_t errorAt = 0;

private:
    bool Fail(const CString& message)
    {
        // Only the first failure is kept, since later ones merely follow from it. Returning false
        // lets callers write "return Fail(...)".
        if (error.IsEmpty())
        {
            error = message;
            errorAt = p;
        }
        return false;
    }
    bool FailExpected(std::u16string_view text)
    {
        CString message(u"String expected: ");
        message += CString(text);
        message += u"\n";
        return Fail(message);
    }
    bool FailChar(char16_t c)
    {
        CString message(u"Char expected: ");
        message += c;
        message += u"\n";
        return Fail(message);
    }
    // substr shortens itself at the end of the text, so a partial match there is simply unequal.
    // It throws if p is beyond the end, so p must never pass t.size().
    bool At(std::u16string_view s) const { return t.substr(p, s.size()) == s; }
    // Compares only the beginning of the name: at "<KeywordList" this is also true for "Keyword".
    // Starts and OpenName look at the character behind it.
    bool AtTag(std::u16string_view name) const
    {
        return p < t.size() && t[p] == u'<' && t.substr(p + 1, name.size()) == name;
    }
    // White space, comments, declarations and processing instructions.
    bool SkipSpace()
    {
        for (;;)
        {
            // The byte order mark is skipped here because the file reader passes it on as an
            // ordinary character.
            while (p < t.size() && (IsBlank(t[p]) || t[p] == 0xFEFF))
                ++p;
            std::u16string_view end;
            // Comments must be tested before the general "<!" case, as a comment may contain ">".
            // CDATA is left alone because it belongs to an element's text.
            if (At(u"<!--"))
                end = u"-->";
            else if (At(u"<?"))
                end = u"?>";
            else if (At(u"<!") && !At(u"<![CDATA["))
                end = u">";
            else
                return true;
            const std::size_t found = t.find(end, p + 2);
            if (found == std::u16string_view::npos)
            {
                // Moving to the end places the error there and makes the later tests for a tag
                // fail as well.
                p = t.size();
                return FailExpected(end);
            }
            p = found + end.size();
        }
    }
    // For use inside a tag, where comments and declarations are not accepted.
    void SkipBlanks()
    {
        while (p < t.size() && IsBlank(t[p]))
            ++p;
    }
    // An optional element or a list item: its name followed by white space, "/", "<" or ">".
    bool Starts(std::u16string_view name)
    {
        // Skips what stands before the element but does not read the element itself. False means
        // either that something else follows or that SkipSpace failed, so a caller that ends a
        // list on false must also check error.
        if (!SkipSpace() || !AtTag(name))
            return false;
        const std::size_t after = p + 1 + name.size();
        if (after >= t.size())
            return false;
        // For "<KeywordList>" and the name "Keyword" this is "L", so the longer name is not
        // mistaken for the shorter one.
        const char16_t c = t[after];
        return IsBlank(c) || c == u'/' || c == u'<' || c == u'>';
    }
    // Reads only "<" and the name; the caller deals with the rest of the tag.
    bool OpenName(std::u16string_view name)
    {
        if (!SkipSpace())
            return false;
        if (!AtTag(name))
            return FailExpected(std::u16string(u"<") + std::u16string(name));
        p += 1 + name.size();
        if (p < t.size() && IsNameChar(t[p]))
            return Fail(CString(u"White space expected after ") + CString(name));
        return true;
    }
    bool Expect(char16_t c)
    {
        if (p >= t.size() || t[p] != c)
            return FailChar(c);
        ++p;
        return true;
    }
    // A container's start tag; emptyElement (when allowed) is set for "<X/>".
    bool OpenContainer(std::u16string_view name, bool* emptyElement = nullptr)
    {
        if (!OpenName(name))
            return false;
        SkipBlanks();
        if (emptyElement)
        {
            *emptyElement = At(u"/>");
            // After "<X/>" there is no end tag, so the caller must not go on to Close.
            if (*emptyElement)
            {
                p += 2;
                return true;
            }
        }
        return Expect(u'>');
    }
    // Comments before the end tag and blanks before its ">" are accepted. A longer name fails at
    // Expect, because its next letter is not ">".
    bool Close(std::u16string_view name)
    {
        if (!SkipSpace())
            return false;
        const std::u16string tag = u"</" + std::u16string(name);
        if (!At(tag))
            return FailExpected(tag);
        p += tag.size();
        SkipBlanks();
        return Expect(u'>');
    }
    // The text up to the next "<", entities decoded, CDATA copied.
    bool Text(CString& value)
    {
        // Collected separately, so value changes only when the whole text was read. Running out of
        // text is no failure here; the missing end tag is reported by Close.
        std::u16string text;
        while (p < t.size())
        {
            if (At(u"<![CDATA["))
            {
                // The opening mark has 9 characters and the closing one 3. With p at 10 and the
                // end found at 24, the 24 - 10 - 9 = 5 characters from 19 on are copied and p
                // moves to 27. Entities inside are not decoded.
                const std::size_t end = t.find(u"]]>", p + 9);
                if (end == std::u16string_view::npos)
                    return FailExpected(u"]]>");
                text.append(t.substr(p + 9, end - p - 9));
                p = end + 3;
                continue;
            }
            const char16_t c = t[p];
            if (c == u'<')
                break;
            if (c != u'&')
            {
                text += c;
                ++p;
                continue;
            }
            // The names include "&" and ";", so a match consumes the whole entity. "&nbsp;"
            // becomes a plain space, and anything not listed, numeric references included, is an
            // error.
            static const struct
            {
                std::u16string_view name;
                char16_t value;
            } entities[] = {{u"&quot;", u'"'}, {u"&amp;", u'&'}, {u"&apos;", u'\''},
                            {u"&lt;", u'<'},   {u"&gt;", u'>'},  {u"&nbsp;", u' '}};
            bool known = false;
            for (const auto& entity : entities)
                if (At(entity.name))
                {
                    text += entity.value;
                    p += entity.name.size();
                    known = true;
                    break;
                }
            if (!known)
            {
                // Looks a short way ahead for ";" only to choose the message: "&copy;" ends in one
                // and gives 145, while "R&D" directly before a tag gives 146.
                std::size_t end = p + 1;
                while (end < t.size() && end < p + 12 && t[end] != u';' && t[end] != u'<')
                    ++end;
                return Fail(end < t.size() && t[end] == u';' ? u"Other character expected (145)"
                                                              : u"Other character expected (146)");
            }
        }
        value = CString(std::move(text));
        return true;
    }
    bool Leaf(std::u16string_view name, CString& value, bool mayBeEmptyElement = false)
    {
        if (!OpenName(name))
            return false;
        // The short form must follow the name directly, and only FileSystemType in Root asks for
        // it. For other leaves Expect refuses the "/".
        if (mayBeEmptyElement && At(u"/>"))
        {
            p += 2;
            value.Empty();
            return true;
        }
        return Expect(u'>') && Text(value) && Close(name);
    }
    bool OptionalLeaf(std::u16string_view name, CString& value)
    {
        // A missing element is a success and leaves value unchanged. If Starts failed on an
        // unfinished comment this is also true, but the stored error remains and the next required
        // element fails.
        return !Starts(name) || Leaf(name, value);
    }
    bool Integer(std::u16string_view name, int& value)
    {
        if (!OpenName(name) || !Expect(u'>'))
            return false;
        // Blanks around the number and a leading plus sign are accepted. Anything else after the
        // digits is refused by Close.
        SkipBlanks();
        bool negative = false;
        if (p < t.size() && (t[p] == u'-' || t[p] == u'+'))
            negative = t[p++] == u'-';
        if (p >= t.size() || t[p] < u'0' || t[p] > u'9')
            return Fail(u"Integer expected");
        long long number = 0;
        while (p < t.size() && t[p] >= u'0' && t[p] <= u'9')
        {
            number = number * 10 + (t[p++] - u'0');
            // Checked after each digit, so number never grows beyond what a long long can hold,
            // however many digits follow. INT_MAX + 1 is let through for now, because
            // "-2147483648" is a valid int.
            if (number > static_cast<long long>(INT_MAX) + 1)
                return Fail(u"Integer out of range");
        }
        if (negative)
            number = -number;
        // Refuses 2147483648 without a minus sign, which the test in the loop let pass.
        if (number > INT_MAX)
            return Fail(u"Integer out of range");
        value = static_cast<int>(number);
        SkipBlanks();
        return Close(name);
    }
    bool OptionalInteger(std::u16string_view name, int& value)
    {
        return !Starts(name) || Integer(name, value);
    }

    bool Keyword(CXMLVorDatabase& document)
    {
        // Held by the unique_ptr until its end tag has been read, then released to the document. A
        // failure on the way frees it, and the document never receives a half-read item.
        auto keyword = std::make_unique<CXMLKeyword>();
        if (!OpenContainer(u"Keyword") || !Leaf(u"Name", keyword->Name) || !OptionalLeaf(u"NewName", keyword->NewName) ||
            !Close(u"Keyword"))
            return false;
        document.AddKeyword(keyword.release());
        return true;
    }
    // One or more categories up to the list's end tag.
    template <class Add> bool CategoryList(Add add, std::size_t depth)
    {
        // The document's own list has depth 1 and each nested list one more. The limit bounds the
        // recursion between CategoryList and Category, and with it the use of the stack.
        if (depth > CATALOG_XML_MAX_DEPTH)
            return Fail(u"Categories nested too deeply");
        if (!OpenContainer(u"CategoryList"))
            return false;
        int count = 0;
        while (Starts(u"Category"))
        {
            auto category = std::make_unique<CXMLCategory>();
            if (!Category(*category, depth))
                return false;
            add(category.release());
            ++count;
        }
        // Starts also returns false on an error, which has to be told apart from a list that has
        // ended.
        if (!error.IsEmpty())
            return false;
        if (count == 0)
            return Fail(u"At least one element expected in repetition");
        return Close(u"CategoryList");
    }
    bool Category(CXMLCategory& category, std::size_t depth)
    {
        if (!OpenContainer(u"Category") || !Leaf(u"Name", category.Name) ||
            !Integer(u"Attributes", category.Attributes) || !OptionalInteger(u"IconID", category.IconID) ||
            !OptionalLeaf(u"NewName", category.NewName))
            return false;
        // The child list is optional. Children are handed to this category, which its caller still
        // owns, so a failure deeper down is passed up before the category is added anywhere.
        if (Starts(u"CategoryList") &&
            !CategoryList([&](CXMLCategory* child) { category.AddChild(child); }, depth + 1))
            return false;
        return Close(u"Category");
    }
    // A list that may be empty or an empty-element tag.
    template <class Item> bool OpenList(std::u16string_view list, std::u16string_view item, Item readItem)
    {
        // Accepts both "<X/>" and a pair of tags with nothing between them, unlike CategoryList,
        // which wants at least one item.
        bool empty = false;
        if (!OpenContainer(list, &empty))
            return false;
        if (empty)
            return true;
        // readItem must read one whole item including its end tag, or the next Starts would look
        // at the wrong place.
        while (Starts(item))
            if (!readItem())
                return false;
        return error.IsEmpty() && Close(list);
    }
    bool Asset(CXMLVorDatabase& document)
    {
        auto asset = std::make_unique<CXMLAsset>();
        // The order of the calls below is the order the file must have. If Rating stands before
        // Notes, Notes is taken as missing, Rating is read, and Close then fails at the leftover
        // Notes.
        CXMLAsset& a = *asset;
        if (!OpenContainer(u"Asset") || !Leaf(u"Name", a.Name) || !Leaf(u"Folder", a.Folder) ||
            !Leaf(u"FileType", a.FileType) || !Leaf(u"ImageType", a.ImageType) ||
            !OptionalInteger(u"SortOrder", a.SortOrder) || !OptionalInteger(u"CRC", a.CRC) ||
            !OptionalLeaf(u"DBDate", a.DBDate) || !OptionalLeaf(u"Caption", a.Caption) ||
            !OptionalLeaf(u"Author", a.Author) || !OptionalLeaf(u"Notes", a.Notes) ||
            !OptionalInteger(u"Rating", a.Rating))
            return false;
        if (Starts(u"AssetKeywordList") && !OpenList(u"AssetKeywordList", u"AssetKeyword", [&] {
                auto keyword = std::make_unique<CXMLAssetKeyword>();
                if (!Leaf(u"AssetKeyword", keyword->Text))
                    return false;
                a.AddKeyword(keyword.release());
                return true;
            }))
            return false;
        if (Starts(u"AssetCategoryList") && !OpenList(u"AssetCategoryList", u"AssetCategory", [&] {
                auto category = std::make_unique<CXMLAssetCategory>();
                if (!Leaf(u"AssetCategory", category->Text))
                    return false;
                a.AddCategory(category.release());
                return true;
            }))
            return false;
        if (!Close(u"Asset"))
            return false;
        // Added only now that the end tag has been read, so the document holds complete assets.
        document.AddAsset(asset.release());
        return true;
    }
    bool Root(CXMLVorDatabase& document)
    {
        auto root = std::make_unique<CXMLFolderRoot>();
        CXMLFolderRoot& r = *root;
        // FileSystemType alone may be written as an empty-element tag; the true argument allows
        // it.
        if (!OpenContainer(u"FolderRoot") || !Leaf(u"Name", r.Name) || !Leaf(u"DiscID", r.DiscID) ||
            !Leaf(u"RootType", r.RootType) || !Leaf(u"SysPath", r.SysPath) || !Leaf(u"DBRootPath", r.DBRootPath) ||
            !Leaf(u"VolumeLabel", r.VolumeLabel) || !Leaf(u"FileSystemType", r.FileSystemType, true) ||
            !Close(u"FolderRoot"))
            return false;
        document.AddFolderRoot(root.release());
        return true;
    }
    // Reads the attributes of the root tag, of which Version is the only one accepted and must
    // appear exactly once. It stops in front of ">" or "/>", since Document has to tell the two
    // apart.
    bool Version(CString& version)
    {
        bool seen = false;
        for (;;)
        {
            SkipBlanks();
            if (At(u"/>") || At(u">"))
                break;
            if (!At(u"Version"))
                return FailChar(u'>');
            p += 7;
            SkipBlanks();
            if (!Expect(u'='))
                return false;
            SkipBlanks();
            if (p >= t.size() || (t[p] != u'"' && t[p] != u'\''))
                return Fail(u"Quote expected");
            const char16_t quote = t[p++];
            // The value ends at the same kind of quote that opened it, so the other kind may
            // appear inside.
            const std::size_t end = t.find(quote, p);
            if (end == std::u16string_view::npos)
                return Fail(u"Quote expected");
            if (seen)
                return Fail(u"Duplicate attribute: Version");
            version = CString(t.substr(p, end - p));
            seen = true;
            p = end + 1;
        }
        // Fail returns false, so a tag without the attribute both stores the message and fails.
        return seen || Fail(u"Mandatory attribute missing: Version in VORDB");
    }

    // Only a view: the caller's text has to outlive the Reader.
    std::u16string_view t;
    // Position of the next unread character; it may equal t.size() but must not exceed it.
    std::size_t p = 0;
};

// Reads keywords, categories, assets and folder roots in this fixed order, each list being
// optional. Any failure returns null, and the partly filled document is freed on the way out.
std::unique_ptr<CXMLVorDatabase> Reader::Document()
{
    auto document = std::make_unique<CXMLVorDatabase>();
    CXMLVorDatabase& d = *document;
    if (!OpenName(u"VORDB") || !Version(d.Version))
        return nullptr;
    // A root written as an empty element ends here: a valid document with a version and no lists.
    if (At(u"/>"))
    {
        p += 2;
        return document;
    }
    if (!Expect(u'>'))
        return nullptr;
    if (Starts(u"KeywordList"))
    {
        if (!OpenContainer(u"KeywordList"))
            return nullptr;
        int count = 0;
        for (; Starts(u"Keyword"); ++count)
            if (!Keyword(d))
                return nullptr;
        if (!error.IsEmpty())
            return nullptr;
        // A KeywordList must not be empty, which is why the writer leaves out the tags when there
        // are no keywords.
        if (count == 0)
        {
            Fail(u"At least one element expected in repetition");
            return nullptr;
        }
        if (!Close(u"KeywordList"))
            return nullptr;
    }
    if (Starts(u"CategoryList") && !CategoryList([&](CXMLCategory* category) { d.AddCategory(category); }, 1))
        return nullptr;
    if (Starts(u"AssetList") && !OpenList(u"AssetList", u"Asset", [&] { return Asset(d); }))
        return nullptr;
    if (Starts(u"FolderRootList") && !OpenList(u"FolderRootList", u"FolderRoot", [&] { return Root(d); }))
        return nullptr;
    // An error from the last Starts has to be caught as well as a missing end tag.
    if (!error.IsEmpty() || !Close(u"VORDB"))
        return nullptr;
    return document;
}
} // namespace

// Writes the lists in the order Reader::Document expects and leaves out empty ones. A change to
// the order or to a name has to be made on both sides.
std::u16string WriteCatalogXMLText(const CXMLVorDatabase& document)
{
    Writer w;
    w.Raw(u"<VORDB Version=\"");
    w.Raw(document.Version.str());
    w.Raw(u"\">\n");
    if (document.GetKeywordCount() > 0)
    {
        w.Raw(u"<KeywordList>\n");
        for (int i = 0; i < document.GetKeywordCount(); ++i)
        {
            const CXMLKeyword& keyword = *document.GetKeyword(i);
            w.Raw(u"<Keyword>\n");
            w.Leaf(u"Name", keyword.Name);
            w.OptionalLeaf(u"NewName", keyword.NewName);
            w.Raw(u"</Keyword>");
        }
        w.Raw(u"</KeywordList>\n");
    }
    if (document.GetCategoryCount() > 0)
    {
        w.Raw(u"<CategoryList>\n");
        for (int i = 0; i < document.GetCategoryCount(); ++i)
            w.Category(*document.GetCategory(i));
        w.Raw(u"</CategoryList>\n");
    }
    if (document.GetAssetCount() > 0)
    {
        w.Raw(u"<AssetList>\n");
        for (int i = 0; i < document.GetAssetCount(); ++i)
            w.Asset(*document.GetAsset(i));
        w.Raw(u"</AssetList>\n");
    }
    if (document.GetFolderRootCount() > 0)
    {
        w.Raw(u"<FolderRootList>\n");
        for (int i = 0; i < document.GetFolderRootCount(); ++i)
            w.Root(*document.GetFolderRoot(i));
        w.Raw(u"</FolderRootList>\n");
    }
    w.Raw(u"</VORDB>");
    // The move is needed because out is a member and not a local variable; returning it plainly
    // would copy the whole text.
    return std::move(w.out);
}

std::unique_ptr<CXMLVorDatabase> ReadCatalogXMLText(std::u16string_view text, CString& error,
                                                    std::size_t* errorPosition)
{
    Reader reader(text);
    std::unique_ptr<CXMLVorDatabase> document = reader.Document();
    // Makes sure that a null result comes with a message, so callers can rely on error.
    if (!document && reader.error.IsEmpty())
        reader.error = u"Document expected";
    // Set on success too, when it clears any older message; the position is then 0.
    error = reader.error;
    if (errorPosition)
        *errorPosition = reader.errorAt;
    return document;
}

std::unique_ptr<CXMLVorDatabase> ReadCatalogXMLFile(const std::string& path, CString& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = u"File cannot be read";
        return nullptr;
    }
    in.seekg(0, std::ios::end);
    // tellg gives -1 on failure, hence the test for a negative size. The limit is checked before
    // the buffer is allocated.
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<unsigned long long>(size) > CATALOG_XML_MAX_BYTES)
    {
        error = u"Document too large";
        return nullptr;
    }
    in.seekg(0);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in.read(bytes.data(), size))
    {
        error = u"File cannot be read";
        return nullptr;
    }
    // Two bytes make one character, low byte first: 3C 00 becomes "<". The casts to unsigned char
    // matter, because a negative char such as E9 would be sign-extended and fill the high byte
    // with ones.
    std::u16string text(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = char16_t(static_cast<unsigned char>(bytes[2 * i]) | static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    return ReadCatalogXMLText(text, error);
}

// Returns true only when writing, flushing, syncing and closing have all succeeded.
bool WriteCatalogXMLFile(const CXMLVorDatabase& document, const std::string& path)
{
    const std::u16string text = WriteCatalogXMLText(document);
    std::string bytes(text.size() * 2, '\0');
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // Low byte first on any host, as the reader expects: 0x20AC is stored as AC 20. No byte
        // order mark is added.
        bytes[2 * i] = char(text[i] & 0xFF);
        bytes[2 * i + 1] = char(text[i] >> 8);
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int flushed = std::fflush(file);
    // The flush must come first, as fdatasync only covers data that has already left the stdio
    // buffer. After a failed write or flush the sync is skipped and counted as failed.
    const int synced = written && flushed == 0 ? ::fdatasync(::fileno(file)) : -1;
    // Runs whatever happened before, so the file handle is released on failure as well.
    const int closed = std::fclose(file);
    return written && flushed == 0 && synced == 0 && closed == 0;
}
