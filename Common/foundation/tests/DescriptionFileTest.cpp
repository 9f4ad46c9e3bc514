#include "Common/foundation/DescriptionFile.h"

#include "Platform/win32/Files.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/tests/FileTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace description_file_test {

namespace
{
class Descriptions : public filetest::ScratchFolder
{
protected:
    std::u16string Ion() const { return WPath("descript.ion"); }
    std::string Text() const { return Get("descript.ion"); }
    std::string Read(const std::string& file, int oem = 0) const
    {
        char* d = ReadFileDescription(WPath(file).c_str(), oem);
        std::string s = d ? d : "<null>";
        delete[] d;
        return s;
    }
    static std::vector<std::string> LinesOf(const std::string& text)
    {
        std::vector<std::string> lines;
        std::size_t at = 0;
        while (at < text.size())
        {
            std::size_t end = text.find("\r\n", at);
            if (end == std::string::npos)
                end = text.size();
            lines.push_back(text.substr(at, end - at));
            at = end + 2;
        }
        return lines;
    }
    // The peer's reading of a CP850 file, as UTF-8.
    std::string Iconv(const std::string& name) const
    {
        std::string out;
        FILE* p = ::popen(("iconv -f CP850 -t UTF-8 '" + Path(name) + "'").c_str(), "r");
        if (!p)
            return out;
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        ::pclose(p);
        return out;
    }
};

std::string Fixture(const char* name)
{
    std::ifstream in(std::string(LUMIO_TEST_DATA) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

TEST_F(Descriptions, loadQuotedNamesAndTakeOnlyTheFirstSpaceAsSeparator)
{
    Put("descript.ion", "\"holiday 01.jpg\" Sunset\nholiday.jpg   Sunset\r\nnospace\n\"unterminated Sunset\n\"\" empty\nx.jpg \n");
    DescriptionFile d(Ion().c_str(), 0, 0, 1);
    EXPECT_TRUE(d.IsLoaded());
    EXPECT_EQ(d.GetCount(), 2);
    EXPECT_STREQ(d.GetDescription("holiday 01.jpg"), "Sunset");
    EXPECT_STREQ(d.GetDescription("holiday.jpg"), "  Sunset");
    EXPECT_STREQ(d.GetDescription("HOLIDAY.JPG"), "  Sunset");
    EXPECT_EQ(d.GetDescription("nospace"), nullptr);
    EXPECT_EQ(d.GetDescription("x.jpg"), nullptr);
}

TEST_F(Descriptions, saveInDescendingOrderOfTheNamesWithCrLf)
{
    Put("descript.ion", "a.jpg A\nDog.jpg D\nb.jpg B\n");
    {
        DescriptionFile d(Ion().c_str(), 0, 0, 1);
        d.SetDescription("b.jpg", "B2");
    }
    EXPECT_EQ(Text(), "Dog.jpg D\r\nb.jpg B2\r\na.jpg A\r\n");
}

TEST_F(Descriptions, replaceAnEntryRatherThanAddASecondOne)
{
    Put("descript.ion", "pic.jpg old\nPIC.JPG older\n");
    {
        DescriptionFile d(Ion().c_str(), 0, 0, 1);
        EXPECT_GE(d.SetDescription("Pic.jpg", "new"), 0);
        EXPECT_EQ(d.GetCount(), 1);
    }
    EXPECT_EQ(Text(), "Pic.jpg new\r\n");
}

TEST_F(Descriptions, startedEmptyReplaceWhatTheFileHeld)
{
    Put("descript.ion", "old.jpg gone\nother.jpg gone too\n");
    {
        DescriptionFile d(Ion().c_str(), 0, 0, 0);
        d.SetDescription("my photo.jpg", "Beach");
        d.SetDescription("a.jpg", "First");
    }
    EXPECT_EQ(Text(), "\"my photo.jpg\" Beach\r\na.jpg First\r\n");
}

TEST_F(Descriptions, unchangedAreNotWrittenAndRemovedEntriesDisappear)
{
    Put("descript.ion", "a.jpg A\nb.jpg B\n");
    {
        DescriptionFile d(Ion().c_str(), 0, 0, 1);
        d.RemoveDescription("nothing.jpg");
        EXPECT_FALSE(d.IsModified());
    }
    EXPECT_EQ(Text(), "a.jpg A\nb.jpg B\n");
    {
        DescriptionFile d(Ion().c_str(), 0, 0, 1);
        d.RemoveDescription("A.JPG");
    }
    EXPECT_EQ(Text(), "b.jpg B\r\n");
}

TEST_F(Descriptions, aMissingFileLoadsNothingAndIsCreatedOnSave)
{
    {
        DescriptionFile d(Ion().c_str(), 0, 0, 1);
        EXPECT_FALSE(d.IsLoaded());
        EXPECT_EQ(d.GetCount(), 0);
        d.SetDescription("new.jpg", "made");
    }
    EXPECT_EQ(Text(), "new.jpg made\r\n");
    DescriptionFile nowhere(WPath("no/such/folder/descript.ion").c_str(), 0, 0, 1);
    EXPECT_FALSE(nowhere.IsLoaded());
    nowhere.SetDescription("x.jpg", "lost");
    nowhere.Save(); // cannot be written; nothing happens
    EXPECT_FALSE(Exists("no"));
}

TEST_F(Descriptions, namesFromTheFileNeverLeaveTheirFolder)
{
    Put("descript.ion", "../evil.jpg climbs\n/etc/passwd absolute\nsub/dir.jpg nested\n\"..\" dots\ngood.jpg stays\n");
    DescriptionFile d(Ion().c_str(), 0, 0, 1);
    EXPECT_EQ(d.GetCount(), 1);
    EXPECT_STREQ(d.GetDescription("good.jpg"), "stays");
    EXPECT_EQ(d.SetDescription("../x.jpg", "no"), -1);
    EXPECT_EQ(d.SetDescription("a\"b.jpg", "no"), -1);
    EXPECT_EQ(d.SetDescription(nullptr, "no"), -1);
    EXPECT_EQ(d.GetCount(), 1);
}

TEST_F(Descriptions, aDescriptionCannotAddEntriesOfItsOwn)
{
    {
        DescriptionFile d(Ion().c_str(), 0, 0, 0);
        d.SetDescription("a.jpg", "one\r\nb.jpg injected");
    }
    DescriptionFile d(Ion().c_str(), 0, 0, 1);
    EXPECT_EQ(d.GetCount(), 1);
    EXPECT_EQ(d.GetDescription("b.jpg"), nullptr);
    EXPECT_STREQ(d.GetDescription("a.jpg"), "one  b.jpg injected");
}

TEST_F(Descriptions, theHiddenFlagSetsAndClearsTheAttribute)
{
    {
        DescriptionFile d(Ion().c_str(), 1, 0, 0);
        d.SetDescription("a.jpg", "x");
    }
    EXPECT_NE(GetFileAttributesW(Ion().c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    {
        DescriptionFile d(Ion().c_str(), 0, 0, 1);
        d.SetDescription("a.jpg", "y");
    }
    EXPECT_EQ(GetFileAttributesW(Ion().c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST_F(Descriptions, cp850FixtureRoundTrips)
{
    const std::string original = Fixture("descript-cp850.ion");
    ASSERT_FALSE(original.empty());
    Put("descript.ion", original);
    {
        DescriptionFile d(Ion().c_str(), 0, 1, 1);
        EXPECT_EQ(d.GetCount(), 4);
        // Stored as the file holds it: code page 850 bytes.
        EXPECT_STREQ(d.GetDescription("MY PHOTO.JPG"), "\x8E\x99\x9A");
        d.SetDescription("new.jpg", "Gr\xC3\xBC\xC3\x9F" "e"); // given in the ANSI code page
    }
    std::vector<std::string> before = LinesOf(original), after = LinesOf(Text());
    ASSERT_EQ(after.size(), before.size() + 1);
    for (const auto& line : before)
        EXPECT_NE(std::find(after.begin(), after.end(), line), after.end()) << line;
    EXPECT_NE(std::find(after.begin(), after.end(), "new.jpg Gr\x81\xE1" "e"), after.end());
    // The peer reads the file as the same text.
    const std::string peer = Iconv("descript.ion");
    EXPECT_NE(peer.find("\"holiday 01.jpg\" Sunset at the caf\xC3\xA9\r\n"), std::string::npos);
    EXPECT_NE(peer.find("new.jpg Gr\xC3\xBC\xC3\x9F" "e\r\n"), std::string::npos);
}

TEST_F(Descriptions, oneFilesDescriptionIsReadThroughTheOemCodePage)
{
    Put("descript.ion", Fixture("descript-cp850.ion"));
    EXPECT_EQ(Read("holiday 01.jpg", 1), "Sunset at the caf\xC3\xA9");
    EXPECT_EQ(Read("BEACH.JPG", 1), "Stra\xC3\x9F" "e am Meer");
    EXPECT_EQ(Read("my photo.jpg", 1), "\xC3\x84\xC3\x96\xC3\x9C");
    EXPECT_EQ(Read("pic.jpg", 0), "Harbour");
    EXPECT_EQ(Read("absent.jpg", 0), "<null>");
    Put("multi.ion", "");
    EXPECT_EQ(Read("x/none.jpg", 0), "<null>");
}

TEST_F(Descriptions, theReaderSkipsAnyNumberOfSpaces)
{
    Put("descript.ion", "holiday.jpg   Sunset\n\"a b.jpg\"    Two\n");
    EXPECT_EQ(Read("holiday.jpg"), "Sunset");
    EXPECT_EQ(Read("a b.jpg"), "Two");
}

TEST_F(Descriptions, writingOneFilesDescriptionKeepsTheOthers)
{
    Put("descript.ion", "pic.jpg\nother.jpg Other\x04tool data\n");
    WriteFileDescription(WPath("new file.jpg").c_str(), "Caf\xC3\xA9", 0, 1);
    EXPECT_EQ(Text(), "pic.jpg \r\nother.jpg Other\x04tool data\r\n\"new file.jpg\" Caf\x82\r\n");
    EXPECT_EQ(Read("new file.jpg", 1), "Caf\xC3\xA9");
    // The entry without a description goes with its name.
    WriteFileDescription(WPath("PIC.jpg").c_str(), nullptr, 0, 0);
    EXPECT_EQ(Text(), "other.jpg Other\x04tool data\r\n\"new file.jpg\" Caf\x82\r\n");
    WriteFileDescription(WPath("other.jpg").c_str(), "Changed", 1, 0);
    EXPECT_EQ(Text(), "other.jpg Changed\r\n\"new file.jpg\" Caf\x82\r\n");
    EXPECT_NE(GetFileAttributesW(Ion().c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST_F(Descriptions, removingTheLastEntryDeletesTheFile)
{
    Put("descript.ion", "only.jpg One\n");
    WriteFileDescription(WPath("absent.jpg").c_str(), "", 0, 0);
    EXPECT_EQ(Text(), "only.jpg One\n"); // nothing to change
    WriteFileDescription(WPath("only.jpg").c_str(), "", 0, 0);
    EXPECT_FALSE(Exists("descript.ion"));
    WriteFileDescription(WPath("first.jpg").c_str(), "Made", 0, 0);
    EXPECT_EQ(Text(), "first.jpg Made\r\n");
}

} // namespace description_file_test
