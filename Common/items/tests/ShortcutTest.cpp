#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirEntryURL.h"
#include "Common/foundation/ShortcutFile.h"
#include "Common/foundation/tests/ShellLinkBytes.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace shortcut_test {

namespace
{
using shelllink::Bytes;
using shelllink::MakeShellLink;

std::string WriteBytes(const ScratchFolder& scratch, const std::string& name, const Bytes& bytes)
{
    return scratch.File(name, std::string(bytes.begin(), bytes.end()));
}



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

} // namespace shortcut_test
