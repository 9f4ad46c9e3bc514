/*
 * Answers which media type a file name has, what that type is called and which icon stands for it,
 * from the MIME database below the XDG data directories. The glob and generic-icon lists are read
 * once, on the first call that needs them, and later calls share that object without a lock. A
 * type's description is not kept: its XML file is opened again on each request. A type name is
 * checked before it becomes part of a file path. Matching is done in UTF-8 and lower case, and
 * answers go back as UTF-16.
 */
#include "Platform/win32/WideString.h"
#include "Common/foundation/PathUtil.h"
#include "Common/items/FileTypes.h"

#include "Platform/win32/Utf.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
struct Glob
{
    // The larger weight wins in GetMimeTypeForName; between equal weights the longer pattern does.
    int weight;
    std::string type;
    std::string pattern; // lower case
};

struct MimeDatabase
{
    // In search order: GetMimeTypeName takes the first directory that yields a description.
    std::vector<std::string> dataDirs;
    std::vector<Glob> globs;
    std::map<std::string, std::string> genericIcons;
};

std::string Lower(std::string_view s) { return pathutil::LowerCase(s); }

const MimeDatabase& Database()
{
    static MimeDatabase db;
    static std::once_flag once;
    // Callers that come during the first fill wait here until it is done. Nothing changes db
    // afterwards, which is why a const reference can be handed out without a lock.
    std::call_once(once, [] {
        const char* env = std::getenv("XDG_DATA_DIRS");
        std::string dirs = env && *env ? env : "/usr/local/share:/usr/share";
        std::stringstream ss(dirs);
        for (std::string d; std::getline(ss, d, ':');)
            if (!d.empty())
                db.dataDirs.push_back(d);
        for (const std::string& dir : db.dataDirs)
        {
            std::ifstream globs(dir + "/mime/globs2");
            for (std::string line; std::getline(globs, line);)
            {
                if (line.empty() || line[0] == '#')
                    continue;
                // "50:image/png:*.png" gives a = 2 and b = 12, so the weight is "50", the type the
                // 9 characters from 3 and the pattern the rest. Without a first colon b takes over
                // npos, and one test covers both missing colons.
                size_t a = line.find(':'), b = a == std::string::npos ? a : line.find(':', a + 1);
                if (b == std::string::npos)
                    continue;
                std::string pattern = line.substr(b + 1);
                // A third colon starts flags, which are cut off: "*.C:cs" is kept as "*.c".
                size_t flags = pattern.find(':');
                if (flags != std::string::npos)
                    pattern.resize(flags);
                db.globs.push_back({std::atoi(line.substr(0, a).c_str()), line.substr(a + 1, b - a - 1), Lower(pattern)});
            }
            std::ifstream generic(dir + "/mime/generic-icons");
            for (std::string line; std::getline(generic, line);)
            {
                size_t colon = line.find(':');
                // emplace leaves an existing key alone, so the earlier directory wins for a type
                // listed twice.
                if (colon != std::string::npos)
                    db.genericIcons.emplace(line.substr(0, colon), line.substr(colon + 1));
            }
        }
    });
    return db;
}

// '*' and '?' only, as the glob list uses them; name and pattern in lower case.
bool Match(const char* name, const char* pattern)
{
    if (*pattern == 0)
        return *name == 0;
    // The star either stands for nothing, or takes one character and stays in force for the next.
    // The test of *name ends that second way at the end of the name.
    if (*pattern == '*')
        return Match(name, pattern + 1) || (*name && Match(name + 1, pattern));
    // Must follow the star case, since a star can still match an empty rest.
    if (*name == 0)
        return false;
    if (*pattern == '?' || *pattern == *name)
        return Match(name + 1, pattern + 1);
    return false;
}

bool IsSafeTypeName(const std::string& type)
{
    // A media type names a file below mime/: no "..", exactly one '/'.
    return !type.empty() && type.find("..") == std::string::npos &&
           std::count(type.begin(), type.end(), '/') == 1 && type[0] != '/';
}
} // namespace

CWideString GetMimeTypeForName(const WCHAR* fileName)
{
    if (!fileName || !*fileName)
        return {};
    std::string name = Lower(win32::Utf16ToUtf8(fileName));
    // Only the last path component is matched against the patterns.
    size_t slash = name.rfind('/');
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    const Glob* best = nullptr;
    // For "a.tar.gz" with both weights at 50, "*.tar.gz" (8 characters) beats "*.gz" (4). On a
    // full tie the entry read first stays.
    for (const Glob& g : Database().globs)
        if (Match(name.c_str(), g.pattern.c_str()) &&
            (!best || g.weight > best->weight || (g.weight == best->weight && g.pattern.size() > best->pattern.size())))
            best = &g;
    return best ? CWideString(win32::Utf8ToUtf16(best->type).c_str()) : CWideString();
}

CWideString GetMimeTypeName(const WCHAR* mimeType)
{
    if (!mimeType || !*mimeType)
        return {};
    std::string type = win32::Utf16ToUtf8(mimeType);
    if (!IsSafeTypeName(type))
        return {};
    for (const std::string& dir : Database().dataDirs)
    {
        // A directory whose file is missing or has no plain comment passes the request on to the
        // next one.
        std::ifstream in(dir + "/mime/" + type + ".xml");
        if (!in)
            continue;
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (size_t pos = text.find("<comment"); pos != std::string::npos; pos = text.find("<comment", pos + 1))
        {
            size_t close = text.find('>', pos);
            if (close == std::string::npos)
                break;
            if (text.compare(pos, 9, "<comment>") != 0)
                continue; // a translated comment carries xml:lang
            size_t end = text.find("</comment>", close);
            if (end == std::string::npos)
                break;
            std::string comment = text.substr(close + 1, end - close - 1);
            // The few entities the database uses.
            const std::pair<const char*, const char*> entities[] = {
                {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}};
            for (auto [from, to] : entities)
                for (size_t at = comment.find(from); at != std::string::npos; at = comment.find(from, at + 1))
                    comment.replace(at, std::char_traits<char>::length(from), to);
            return CWideString(win32::Utf8ToUtf16(comment).c_str());
        }
    }
    return {};
}

CWideString FindThemeIconFile(const WCHAR* iconName, int size)
{
    if (!iconName)
        return {};
    return CWideString(win::FindThemeIconFile(iconName, size).c_str());
}

CWideString GetMimeTypeIconName(const WCHAR* mimeType)
{
    std::string type = mimeType ? win32::Utf16ToUtf8(mimeType) : std::string();
    if (!IsSafeTypeName(type))
        return CWideString(u"application-x-generic");
    std::string own = type;
    std::replace(own.begin(), own.end(), '/', '-');
    CWideString ownName(win32::Utf8ToUtf16(own).c_str());
    // The type's own icon, "image-png" for "image/png", is preferred if the theme has it in one of
    // these sizes. The files found serve only as proof; the name is what is returned.
    for (int size : {48, 32, 16})
        if (FindThemeIconFile(ownName.GetText(), size).GetLength() > 0)
            return ownName;
    auto it = Database().genericIcons.find(type);
    if (it != Database().genericIcons.end())
        return CWideString(win32::Utf8ToUtf16(it->second).c_str());
    // Types the database lists no generic icon for take their media's one.
    std::string media = type.substr(0, type.find('/')) + "-x-generic";
    // "text/x-foo" ends as "text-x-generic".
    return CWideString(win32::Utf8ToUtf16(media).c_str());
}

int GetIconNameIndex(const WCHAR* iconName) { return win::SystemIconIndex(iconName ? iconName : u""); }

CWideString GetIconNameAt(int index) { return CWideString(win::SystemIconName(index).c_str()); }
