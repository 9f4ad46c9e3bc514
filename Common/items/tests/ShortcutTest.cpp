#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirEntryURL.h"
#include "Common/items/ShortcutFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

void Put16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}
void Put32(Bytes& b, unsigned v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void PutZeros(Bytes& b, size_t n) { b.insert(b.end(), n, 0); }

// A Shell Link file made field by field: the 76-byte header, then the link
// information with a volume id and the local base path (narrow, or wide
// when unicodeBase), then the relative path as counted UTF-16 string data.
Bytes MakeShellLink(const std::string& localPath, const std::string& relativePath, bool unicodeBase = false)
{
    unsigned flags = 0x80; // IsUnicode
    if (!localPath.empty())
        flags |= 0x2; // HasLinkInfo
    if (!relativePath.empty())
        flags |= 0x8; // HasRelativePath
    Bytes b;
    Put32(b, 0x4C);
    const unsigned char clsid[16] = {0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    b.insert(b.end(), clsid, clsid + 16);
    Put32(b, flags);
    Put32(b, 0x20);  // FILE_ATTRIBUTE_ARCHIVE
    PutZeros(b, 24); // creation, access and write times
    Put32(b, 4096);  // target size
    Put32(b, 0);     // icon index
    Put32(b, 1);     // SW_SHOWNORMAL
    Put16(b, 0);     // hot key
    PutZeros(b, 10); // reserved
    if (!localPath.empty())
    {
        const unsigned headerSize = unicodeBase ? 0x24 : 0x1C;
        Bytes volume;
        Put32(volume, 17);
        Put32(volume, 3); // fixed drive
        Put32(volume, 0x1234ABCD);
        Put32(volume, 16);
        volume.push_back(0); // empty label
        Bytes base(localPath.begin(), localPath.end());
        base.push_back(0);
        Bytes baseWide;
        if (unicodeBase)
        {
            for (char16_t c : W(localPath))
                Put16(baseWide, c);
            Put16(baseWide, 0);
        }
        const unsigned volumeOffset = headerSize;
        const unsigned baseOffset = volumeOffset + static_cast<unsigned>(volume.size());
        const unsigned suffixOffset = baseOffset + static_cast<unsigned>(base.size());
        const unsigned baseWideOffset = suffixOffset + 1;
        const unsigned suffixWideOffset = baseWideOffset + static_cast<unsigned>(baseWide.size());
        const unsigned total = unicodeBase ? suffixWideOffset + 2 : suffixOffset + 1;
        Put32(b, total);
        Put32(b, headerSize);
        Put32(b, 1); // VolumeIDAndLocalBasePath
        Put32(b, volumeOffset);
        Put32(b, baseOffset);
        Put32(b, 0); // no network link
        Put32(b, suffixOffset);
        if (unicodeBase)
        {
            Put32(b, baseWideOffset);
            Put32(b, suffixWideOffset);
        }
        b.insert(b.end(), volume.begin(), volume.end());
        b.insert(b.end(), base.begin(), base.end());
        b.push_back(0); // empty common path suffix
        if (unicodeBase)
        {
            b.insert(b.end(), baseWide.begin(), baseWide.end());
            Put16(b, 0);
        }
    }
    if (!relativePath.empty())
    {
        std::u16string rel = W(relativePath);
        Put16(b, static_cast<unsigned>(rel.size()));
        for (char16_t c : rel)
            Put16(b, c);
    }
    return b;
}

std::string WriteBytes(const ScratchFolder& scratch, const std::string& name, const Bytes& bytes)
{
    return scratch.File(name, std::string(bytes.begin(), bytes.end()));
}

// The value lnkinfo prints after "<label>" and its colon, or empty.
std::string LnkinfoField(const std::string& file, const std::string& label)
{
    std::string command = "lnkinfo '" + file + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return {};
    std::array<char, 1024> line{};
    while (fgets(line.data(), static_cast<int>(line.size()), pipe.get()))
    {
        std::string text(line.data());
        size_t at = text.find(label);
        size_t colon = text.find(": ", at == std::string::npos ? 0 : at);
        if (at != std::string::npos && colon != std::string::npos)
        {
            std::string value = text.substr(colon + 2);
            while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
                value.pop_back();
            return value;
        }
    }
    return {};
}

bool HaveLnkinfo() { return access("/usr/bin/lnkinfo", X_OK) == 0; }

class AShortcut : public ::testing::Test
{
protected:
    std::string Target(const DirEntryRefCountPtr& shortcut)
    {
        DirEntryRefCountPtr target;
        shortcut->GetShortcutTarget(target, FALSE, FALSE);
        return target.IsNull() ? std::string() : N(target->GetPath(FALSE));
    }
    DirEntryRefCountPtr Entry(const std::string& path) { return dm.GetDirEntry(W(path).c_str()); }

    ScratchFolder scratch;
    CDataManager dm{u"", 0};
};
} // namespace

TEST_F(AShortcut, resolvesEachKindToItsTarget)
{
    std::string target = scratch.File("target photo.jpg", "jpeg");
    ASSERT_EQ(symlink(target.c_str(), scratch.Path("link.jpg").c_str()), 0);
    ASSERT_EQ(symlink("target photo.jpg", scratch.Path("relative link.jpg").c_str()), 0);
    scratch.File("photo.desktop", "[Desktop Entry]\nName=Photo\nType=Link\nURL=file://" +
                                      std::string(scratch.path) + "/target%20photo.jpg\n");
    WriteBytes(scratch, "photo.lnk", MakeShellLink(target, ""));
    WriteBytes(scratch, "wide.lnk", MakeShellLink(target, "", true));
    WriteBytes(scratch, "relative.LNK", MakeShellLink("", ".\\target photo.jpg"));
    for (const char* name : {"link.jpg", "relative link.jpg", "photo.desktop", "photo.lnk", "wide.lnk", "relative.LNK"})
    {
        DirEntryRefCountPtr shortcut = Entry(scratch.Path(name));
        EXPECT_TRUE(shortcut->IsShortcut()) << name;
        std::string resolved = Target(shortcut);
        EXPECT_EQ(std::filesystem::weakly_canonical(resolved), std::filesystem::weakly_canonical(target)) << name;
        EXPECT_EQ(N(shortcut->GetPath(TRUE)), resolved) << name;
        EXPECT_EQ(N(shortcut->GetPath(FALSE)), scratch.Path(name)) << name;
    }
}

TEST_F(AShortcut, madeByteByByteReadsAsLnkinfoReadsIt)
{
    if (!HaveLnkinfo())
        GTEST_SKIP() << "lnkinfo (liblnk-utils) is not installed";
    std::string target = scratch.File("target.png", "png");
    struct Case
    {
        std::string name, local, relative;
        bool unicode;
    } cases[] = {
        {"local.lnk", target, "", false},
        {"both.lnk", target, ".\\target.png", false},
        {"wide.lnk", target, "", true},
        {"relative.lnk", "", "..\\elsewhere\\target.png", false},
    };
    for (const Case& c : cases)
    {
        Bytes bytes = MakeShellLink(c.local, c.relative, c.unicode);
        std::string file = WriteBytes(scratch, c.name, bytes);
        CWideString local, relative;
        ASSERT_TRUE(ReadShellLink(bytes, local, relative)) << c.name;
        EXPECT_EQ(N(local), LnkinfoField(file, "Local path")) << c.name;
        EXPECT_EQ(N(relative), LnkinfoField(file, "Relative path")) << c.name;
        EXPECT_EQ(N(local), c.local) << c.name;
    }
}

TEST_F(AShortcut, withATargetThatIsGoneHasNoTargetAndAnswersForItself)
{
    std::string gone = scratch.Path("deleted.jpg");
    WriteBytes(scratch, "dangling.lnk", MakeShellLink(gone, ""));
    DirEntryRefCountPtr shortcut = Entry(scratch.Path("dangling.lnk"));
    EXPECT_EQ(Target(shortcut), "");
    EXPECT_EQ(N(shortcut->GetPath(TRUE)), scratch.Path("dangling.lnk"));

    // Not tried again until a re-resolve is asked.
    scratch.File("deleted.jpg", "back");
    EXPECT_EQ(Target(shortcut), "");
    DirEntryRefCountPtr target;
    shortcut->GetShortcutTarget(target, TRUE, FALSE);
    ASSERT_FALSE(target.IsNull());
    EXPECT_EQ(N(target->GetPath(FALSE)), gone);
}

TEST_F(AShortcut, thatIsDamagedHasNoTarget)
{
    std::string target = scratch.File("t.jpg");
    Bytes good = MakeShellLink(target, ".\\t.jpg");
    struct Case
    {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty.lnk", {}},
        {"header-only.lnk", Bytes(good.begin(), good.begin() + 60)},
        {"cut-info.lnk", Bytes(good.begin(), good.begin() + 90)},
        {"wrong-class.lnk", good},
        {"huge-info.lnk", good},
    };
    cases[3].bytes[5] ^= 0xFF;
    cases[4].bytes[76] = 0xFF; // link information larger than the file
    cases[4].bytes[77] = 0xFF;
    for (const Case& c : cases)
    {
        WriteBytes(scratch, c.name, c.bytes);
        DirEntryRefCountPtr shortcut = Entry(scratch.Path(c.name));
        EXPECT_EQ(Target(shortcut), "") << c.name;
    }
    scratch.File("app.desktop", "[Desktop Entry]\nType=Application\nExec=true\n");
    scratch.File("nourl.url", "[InternetShortcut]\nIconIndex=0\n");
    for (const char* name : {"app.desktop", "nourl.url"})
        EXPECT_EQ(Target(Entry(scratch.Path(name))), "") << name;
}

TEST_F(AShortcut, toAWebAddressGivesAUrlEntry)
{
    scratch.File("site.url", "[InternetShortcut]\r\nURL=https://vor.example/lumio?a=1\r\n");
    scratch.File("site.desktop", "[Desktop Entry]\nType=Link\nURL=http://vor.example/\n");
    struct Case
    {
        const char* name;
        const char* url;
    } cases[] = {{"site.url", "https://vor.example/lumio?a=1"}, {"site.desktop", "http://vor.example/"}};
    for (const Case& c : cases)
    {
        DirEntryRefCountPtr shortcut = Entry(scratch.Path(c.name));
        DirEntryRefCountPtr target;
        shortcut->GetShortcutTarget(target, FALSE, FALSE);
        ASSERT_FALSE(target.IsNull()) << c.name;
        auto* url = dynamic_cast<CDirEntryURL*>(target.Get());
        ASSERT_NE(url, nullptr) << c.name;
        EXPECT_EQ(N(url->GetURL()), c.url);
        EXPECT_EQ(N(target->GetPath(FALSE)), c.url);
        EXPECT_EQ(N(target->GetDisplayName()), c.url);
        EXPECT_EQ(N(target->GetFileName()), c.url);
        EXPECT_FALSE(target->IsFolder(TRUE, TRUE, TRUE));
        EXPECT_EQ(target->GetFolderKind(), 2);
        EXPECT_TRUE(target->HasNoFolder());
        EXPECT_EQ(url->PerformFileOperation(), -5);
        MetadataValue v;
        EXPECT_FALSE(target->GetMetadataValue(8, v, 0, 1));
        // The shortcut's own display name stays its own.
        EXPECT_NE(N(shortcut->GetDisplayName()), c.url);
    }
}

TEST(AUrlEntry, fetchesItsIconOnlyWhenNotAskedForTheCachedOneAndKeepsIt)
{
    static int made, destroyed;
    made = destroyed = 0;
    CDataManager::SetIconMaker([](const WCHAR*, int) { return reinterpret_cast<HICON>(static_cast<intptr_t>(++made)); },
                               [](HICON) { ++destroyed; });
    {
        DirEntryRefCountPtr url(new CDirEntryURL(u"https://vor.example/"));
        EXPECT_EQ(url->GetIcon(FALSE, TRUE), nullptr);
        HICON first = url->GetIcon(FALSE, FALSE);
        EXPECT_NE(first, nullptr);
        EXPECT_EQ(url->GetIcon(FALSE, TRUE), first);
        EXPECT_EQ(url->GetIcon(FALSE, FALSE), first);
        EXPECT_EQ(made, 1);
    }
    EXPECT_EQ(destroyed, 1);
    CDataManager::SetIconMaker(nullptr, nullptr);
}

TEST(AUrlText, isRecognisedBySchemeOnly)
{
    struct Case
    {
        const char16_t* text;
        bool url;
    } cases[] = {{u"http://x", true},   {u"mailto:a@b", true}, {u"ftp+ssl:x", true}, {u"/tmp/a:b", false},
                 {u"C:\\x", false},     {u"", false},          {u"noscheme", false}, {u"9p:x", false}};
    for (const Case& c : cases)
        EXPECT_EQ(PathIsURLW(c.text), c.url) << win32::Utf16ToUtf8(c.text);
    EXPECT_FALSE(PathIsURLW(nullptr));
}
