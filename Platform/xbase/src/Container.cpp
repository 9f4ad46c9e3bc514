// Tables that belong to a database container (".dbc"): the header's back
// link names the container, which keeps the columns' long names (a column
// CONTACT_TY is contact_type_id there); expressions, index keys among them,
// may use them.
#include "Internal.h"

#include <cstring>
#include <dirent.h>
#include <strings.h>

namespace xbase
{

namespace
{

constexpr std::size_t kBacklinkSize = 263;
constexpr std::size_t kFirstDescriptor = 32;

// A path relative to a folder, each component matched without regard to
// case where the exact name is missing (the link was written elsewhere).
std::string FindPath(const std::string& folder, std::string relative)
{
    for (char& c : relative)
        if (c == '\\')
            c = '/';
    if (relative.size() > 1 && relative[1] == ':')
        relative = relative.substr(relative.find_last_of('/') + 1); // a drive letter: the name alone
    std::string path = relative.empty() || relative[0] != '/' ? folder : std::string();
    std::size_t at = 0;
    while (at <= relative.size())
    {
        std::size_t end = relative.find('/', at);
        std::string part = relative.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? relative.size() + 1 : end + 1;
        if (part.empty() || part == ".")
            continue;
        std::string exact = path + "/" + part;
        if (part != ".." && ::access(exact.c_str(), F_OK) != 0)
            if (DIR* dir = ::opendir(path.empty() ? "/" : path.c_str()))
            {
                while (dirent* e = ::readdir(dir))
                    if (strcasecmp(e->d_name, part.c_str()) == 0)
                    {
                        exact = path + "/" + e->d_name;
                        break;
                    }
                ::closedir(dir);
            }
        path = exact;
    }
    return path;
}

std::string Trimmed(FIELD4* field)
{
    std::string s = f4str(field);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// The long names of a table's columns in the container, in column order.
std::vector<std::string> LongNames(const std::string& container, const std::string& table)
{
    std::vector<std::string> names;
    CODE4 code;
    code4init(&code);
    code.readOnly = 1;
    code.autoOpen = 0; // the container's own index is not needed
    if (DATA4* dbc = d4open(&code, container.c_str()))
    {
        FIELD4* id = d4field(dbc, "OBJECTID");
        FIELD4* parent = d4field(dbc, "PARENTID");
        FIELD4* type = d4field(dbc, "OBJECTTYPE");
        FIELD4* name = d4field(dbc, "OBJECTNAME");
        long tableId = -1;
        for (int rc = id && parent && type && name ? d4top(dbc) : r4eof; rc == r4success; rc = d4skip(dbc, 1))
        {
            if (d4deleted(dbc))
                continue;
            std::string kind = Trimmed(type);
            if (tableId < 0 && strcasecmp(kind.c_str(), "Table") == 0 && strcasecmp(Trimmed(name).c_str(), table.c_str()) == 0)
                tableId = f4long(id);
            else if (tableId >= 0 && strcasecmp(kind.c_str(), "Field") == 0 && f4long(parent) == tableId)
                names.push_back(Trimmed(name));
        }
    }
    code4initUndo(&code);
    return names;
}

} // namespace

void ReadLongNames(DATA4* data)
{
    const auto& h = data->header;
    // A container is read by itself; links are not followed from there.
    static thread_local int reading = 0;
    if ((h[kHeaderFlags] & kTableIsDatabase) || reading > 0)
        return;
    std::size_t end = kFirstDescriptor + kDescriptorSize * (data->fields.size() + data->systemFields.size());
    if (end + 1 >= h.size() || h[end] != kHeaderEnd || h[end + 1] == 0)
        return; // no back link: a free table
    std::size_t length = std::min(kBacklinkSize, h.size() - end - 1);
    std::string link(reinterpret_cast<const char*>(h.data()) + end + 1, strnlen(reinterpret_cast<const char*>(h.data()) + end + 1, length));
    std::size_t slash = data->path.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string(".") : data->path.substr(0, slash);
    ++reading;
    std::vector<std::string> names = LongNames(FindPath(folder, link), data->alias);
    --reading;
    // In column order; where the counts differ, a long name goes to the
    // column whose name it begins with.
    for (std::size_t i = 0; i < data->fields.size(); ++i)
    {
        FIELD4* field = data->fields[i].get();
        if (names.size() == data->fields.size())
            field->longName = names[i];
        else
            for (const std::string& n : names)
                if (n.size() > field->name.size() && strncasecmp(n.c_str(), field->name.c_str(), field->name.size()) == 0)
                    field->longName = n;
        if (strcasecmp(field->longName.c_str(), field->name.c_str()) == 0)
            field->longName.clear();
    }
}

} // namespace xbase
