#include "Platform/mfc/File.h"

#include "ObjectTestClasses.h"

#include "Platform/win32/Utf.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace file_test {

namespace
{
class TempFolder
{
public:
    TempFolder()
    {
        m_path = lumiotest::MakeTempFolder("mfc-file");
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    CString Path(const char* name) const { return CString((m_path + "/" + name).c_str()); }
    std::string Native(const char* name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

std::vector<BYTE> Bytes(CMemFile& file)
{
    const auto length = static_cast<UINT>(file.GetLength());
    std::vector<BYTE> out(length);
    file.SeekToBegin();
    EXPECT_EQ(file.Read(out.data(), length), length);
    file.SeekToBegin();
    return out;
}

// The cause of the CFileException f throws, or -1 when it throws none.
template <class F>
int FileCause(F f)
{
    try
    {
        f();
    }
    catch (CFileException* e)
    {
        const int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}

template <class F>
int ArchiveCause(F f)
{
    try
    {
        f();
    }
    catch (CArchiveException* e)
    {
        const int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}
} // namespace

TEST(ACFile, writesReadsSeeksAndTruncates)
{
    TempFolder dir;
    const CString path = dir.Path("data.bin");
    {
        CFile file(path, CFile::modeCreate | CFile::modeReadWrite);
        file.Write("hello world", 11);
        EXPECT_EQ(file.GetLength(), 11u);
        EXPECT_EQ(file.Seek(6, CFile::begin), 6u);
        char word[8] = {};
        EXPECT_EQ(file.Read(word, 8), 5u); // only what is there
        EXPECT_STREQ(word, "world");
        EXPECT_EQ(file.Read(word, 8), 0u); // the end is not an error
        EXPECT_EQ(file.Seek(-5, CFile::end), 6u);
        EXPECT_EQ(file.GetPosition(), 6u);
        file.SetLength(5);
        EXPECT_EQ(file.GetLength(), 5u);
        file.Close();
        EXPECT_EQ(file.m_hFile, CFile::hFileNull);
    }
    std::ifstream in(dir.Native("data.bin"), std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "hello");
}

TEST(ACFile, namesItsPathParts)
{
    TempFolder dir;
    CFile file(dir.Path("photo.final.jpg"), CFile::modeCreate | CFile::modeWrite);
    EXPECT_EQ(file.GetFilePath(), dir.Path("photo.final.jpg"));
    EXPECT_EQ(file.GetFileName(), u"photo.final.jpg");
    EXPECT_EQ(file.GetFileTitle(), u"photo.final");
}

TEST(ACFile, keepsOrTruncatesOnCreate)
{
    TempFolder dir;
    const CString path = dir.Path("keep.txt");
    {
        CFile file(path, CFile::modeCreate | CFile::modeWrite);
        file.Write("12345", 5);
    }
    {
        CFile file(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite);
        EXPECT_EQ(file.GetLength(), 5u);
    }
    {
        CFile file(path, CFile::modeCreate | CFile::modeWrite);
        EXPECT_EQ(file.GetLength(), 0u);
    }
}

TEST(ACFile, reportsWhyItCannotOpen)
{
    TempFolder dir;
    struct Case
    {
        CString path;
        UINT flags;
        int cause;
    };
    const Case cases[] = {
        {dir.Path("missing.txt"), CFile::modeRead, CFileException::fileNotFound},
        {dir.Path("no/such/folder/x.txt"), CFile::modeCreate | CFile::modeWrite, CFileException::badPath},
        {dir.Path(""), CFile::modeRead, CFileException::accessDenied}, // the folder itself
    };
    for (const auto& c : cases)
    {
        CFile file;
        CFileException error;
        EXPECT_FALSE(file.Open(c.path, c.flags, &error));
        EXPECT_EQ(error.m_cause, c.cause) << c.path.ToUtf8();
        EXPECT_EQ(error.m_strFileName, c.path);
        EXPECT_NE(error.m_lOsError, 0);
        WCHAR message[256];
        EXPECT_TRUE(error.GetErrorMessage(message, 256));
        EXPECT_NE(CString(message).Find(c.path), -1);
        EXPECT_EQ(FileCause([&] { CFile thrown(c.path, c.flags); }), c.cause);
    }
}

TEST(ACFile, refusesWritesToAReadOnlyFileAndToAReadHandle)
{
    TempFolder dir;
    const CString path = dir.Path("locked.txt");
    {
        CFile file(path, CFile::modeCreate | CFile::modeWrite);
        file.Write("x", 1);
    }
    CFile reader(path, CFile::modeRead | CFile::shareDenyNone);
    EXPECT_NE(FileCause([&] { reader.Write("y", 1); }), -1);
    reader.Close();
    EXPECT_NE(FileCause([&] { reader.Read(nullptr, 1); }), -1); // closed
}

TEST(ACFile, honoursShareModes)
{
    TempFolder dir;
    const CString path = dir.Path("shared.txt");
    CFile writer(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive);
    CFile second;
    CFileException error;
    EXPECT_FALSE(second.Open(path, CFile::modeRead | CFile::shareDenyNone, &error));
    EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
    writer.Close();
    EXPECT_TRUE(second.Open(path, CFile::modeRead | CFile::shareDenyNone, &error));
}

TEST(ACFile, renamesAndRemovesOrSaysWhyNot)
{
    TempFolder dir;
    {
        CFile file(dir.Path("a.txt"), CFile::modeCreate | CFile::modeWrite);
    }
    CFile::Rename(dir.Path("a.txt"), dir.Path("b.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir.Native("a.txt")));
    EXPECT_TRUE(std::filesystem::exists(dir.Native("b.txt")));
    CFile::Remove(dir.Path("b.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir.Native("b.txt")));
    EXPECT_EQ(FileCause([&] { CFile::Remove(dir.Path("b.txt")); }), CFileException::fileNotFound);
    EXPECT_EQ(FileCause([&] { CFile::Rename(dir.Path("b.txt"), dir.Path("c.txt")); }), CFileException::fileNotFound);
}

TEST(ACMemFile, growsAsItIsWrittenAndDetaches)
{
    CMemFile file(16);
    for (int i = 0; i < 100; ++i)
    {
        const BYTE b = static_cast<BYTE>(i);
        file.Write(&b, 1);
    }
    EXPECT_EQ(file.GetLength(), 100u);
    file.Seek(120, CFile::begin);
    file.Write("z", 1); // past the end: the gap is zeros
    EXPECT_EQ(file.GetLength(), 121u);
    const auto bytes = Bytes(file);
    EXPECT_EQ(bytes[99], 99);
    EXPECT_EQ(bytes[110], 0);
    EXPECT_EQ(bytes[120], 'z');
    EXPECT_NE(FileCause([&] { file.Seek(-1, CFile::begin); }), -1);
    BYTE* data = file.Detach();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[50], 50);
    std::free(data);
    EXPECT_EQ(file.GetLength(), 0u);
}

TEST(ACMemFile, neverGrowsACallersFixedBuffer)
{
    BYTE buffer[4] = {1, 2, 3, 4};
    CMemFile file(buffer, 4);
    EXPECT_EQ(file.GetLength(), 4u);
    BYTE b = 0;
    file.Seek(2, CFile::begin);
    EXPECT_EQ(file.Read(&b, 1), 1u);
    EXPECT_EQ(b, 3);
    file.Write("\x09", 1);
    EXPECT_EQ(buffer[3], 9);
    bool refused = false;
    try
    {
        file.Write("\x0A", 1);
    }
    catch (CMemoryException* e)
    {
        refused = true;
        e->Delete();
    }
    EXPECT_TRUE(refused);
}

TEST(ACArchive, roundTripsEveryNumberType)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << static_cast<BYTE>(0xAB) << static_cast<WORD>(0xBEEF) << static_cast<LONG>(-123456)
           << static_cast<DWORD>(0xDEADBEEF) << static_cast<LONGLONG>(LLONG_MIN) << static_cast<ULONGLONG>(ULLONG_MAX)
           << static_cast<short>(-2) << 'c' << u'Ж' << 1.5f << DBL_MAX << -7 << 7u << true;
        ar.Close();
    }
    EXPECT_EQ(file.GetLength(), 1u + 2 + 4 + 4 + 8 + 8 + 2 + 1 + 2 + 4 + 8 + 4 + 4 + 1);
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    BYTE b;
    WORD w;
    LONG l;
    DWORD d;
    LONGLONG ll;
    ULONGLONG ull;
    short s;
    char c;
    WCHAR wc;
    float f;
    double db;
    int i;
    UINT u;
    bool flag;
    ar >> b >> w >> l >> d >> ll >> ull >> s >> c >> wc >> f >> db >> i >> u >> flag;
    EXPECT_EQ(b, 0xAB);
    EXPECT_EQ(w, 0xBEEF);
    EXPECT_EQ(l, -123456);
    EXPECT_EQ(d, 0xDEADBEEFu);
    EXPECT_EQ(ll, LLONG_MIN);
    EXPECT_EQ(ull, ULLONG_MAX);
    EXPECT_EQ(s, -2);
    EXPECT_EQ(c, 'c');
    EXPECT_EQ(wc, u'Ж');
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(db, DBL_MAX);
    EXPECT_EQ(i, -7);
    EXPECT_EQ(u, 7u);
    EXPECT_TRUE(flag);
    EXPECT_EQ(ArchiveCause([&] { ar >> b; }), CArchiveException::endOfFile);
}

TEST(ACArchive, writesNumbersLittleEndian)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << static_cast<DWORD>(0x01020304) << static_cast<WORD>(0x0506) << 1.0;
    }
    const auto bytes = Bytes(file);
    const std::vector<BYTE> expected = {4, 3, 2, 1, 6, 5, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    EXPECT_EQ(bytes, expected);
}

TEST(ACArchive, prefixesStringsWithTheirLengthAndUnicodeMarker)
{
    struct Case
    {
        int length;
        std::vector<BYTE> prefix;
    };
    const Case cases[] = {
        {0, {0xFF, 0xFE, 0xFF, 0x00}},
        {3, {0xFF, 0xFE, 0xFF, 0x03}},
        {254, {0xFF, 0xFE, 0xFF, 0xFE}},
        {255, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}},
        {0xFFFD, {0xFF, 0xFE, 0xFF, 0xFF, 0xFD, 0xFF}},
        {0xFFFE, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const auto& c : cases)
    {
        std::u16string text(static_cast<std::size_t>(c.length), u'a');
        if (!text.empty())
            text[0] = u'Ж';
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            ar << CString(text);
        }
        const auto bytes = Bytes(file);
        ASSERT_EQ(bytes.size(), c.prefix.size() + 2 * text.size()) << c.length;
        EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + static_cast<long>(c.prefix.size())), c.prefix)
            << c.length;
        if (!text.empty())
        {
            EXPECT_EQ(bytes[c.prefix.size()], 0x16); // Ж = U+0416, little-endian
            EXPECT_EQ(bytes[c.prefix.size() + 1], 0x04);
        }
        CArchive ar(&file, CArchive::load);
        CString back;
        ar >> back;
        EXPECT_EQ(back.str(), text) << c.length;
    }
}

TEST(ACArchive, readsEightBitStringsAsUtf8)
{
    // No marker: the length prefix alone, then bytes.
    std::vector<BYTE> data = {0x05, 'G', 'r', 0xC3, 0xBC, 'n', 0xFF, 0x06, 0x00, 'a', 'b', 'c', 'd', 'e', 'f'};
    CMemFile file(data.data(), static_cast<UINT>(data.size()));
    CArchive ar(&file, CArchive::load);
    CString first, second;
    ar >> first >> second;
    EXPECT_EQ(first, u"Grün");
    EXPECT_EQ(second, u"abcdef");
}

TEST(ACArchive, failsCleanlyOnAStringLongerThanItsData)
{
    // Claims 0xFFFFFFF0 Unicode units, then ends.
    std::vector<BYTE> data = {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0xFF, 'a', 0};
    CMemFile file(data.data(), static_cast<UINT>(data.size()));
    CArchive ar(&file, CArchive::load);
    CString s(u"unchanged");
    EXPECT_EQ(ArchiveCause([&] { ar >> s; }), CArchiveException::endOfFile);
    EXPECT_EQ(s, u"unchanged");
}

TEST(ACArchive, refusesTheWrongDirection)
{
    CMemFile file;
    CArchive loading(&file, CArchive::load);
    EXPECT_EQ(ArchiveCause([&] { loading << static_cast<BYTE>(1); }), CArchiveException::readOnly);
    CArchive storing(&file, CArchive::store);
    BYTE b;
    EXPECT_EQ(ArchiveCause([&] { storing >> b; }), CArchiveException::writeOnly);
}

TEST(ACArchive, worksOverARealFileAndLeavesItWhereItsReaderStands)
{
    TempFolder dir;
    const CString path = dir.Path("archive.bin");
    {
        CFile file(path, CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        for (LONG i = 0; i < 10000; ++i) // more than one buffer
            ar << i;
        ar << CString(u"tail ✓");
        ar.Close();
    }
    CFile file(path, CFile::modeRead);
    EXPECT_EQ(file.GetLength(), 40000u + 4 + 12);
    {
        CArchive ar(&file, CArchive::load);
        LONG v = 0;
        for (LONG i = 0; i < 5000; ++i)
        {
            ar >> v;
            ASSERT_EQ(v, i);
        }
        ar.Close();
    }
    EXPECT_EQ(file.GetPosition(), 20000u);
    CArchive ar(&file, CArchive::load);
    LONG v = 0;
    for (LONG i = 5000; i < 10000; ++i)
    {
        ar >> v;
        ASSERT_EQ(v, i);
    }
    CString tail;
    ar >> tail;
    EXPECT_EQ(tail, u"tail ✓");
}

TEST(ACArchive, roundTripsObjectsWithSharedReferences)
{
    CMemFile file;
    {
        CTestShape square;
        square.m_name = u"square";
        square.m_x = 4;
        CCircleShape circle;
        circle.m_name = u"circle";
        circle.m_x = 9;
        circle.m_radius = 2.5;
        circle.m_link = &square;
        CCircleShape second;
        second.m_name = u"second";
        second.m_link = &square; // the same object again: written once
        CArchive ar(&file, CArchive::store);
        ar << &circle << &second << static_cast<const CObject*>(nullptr);
    }
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    CObject* first = nullptr;
    CTestShape* secondShape = nullptr;
    CObject* none = &file;
    ar >> first;
    ar >> secondShape; // through the class's own operator
    ar >> none;
    ASSERT_NE(secondShape, nullptr);
    ASSERT_TRUE(secondShape->IsKindOf(RUNTIME_CLASS(CCircleShape)));
    auto* second = static_cast<CCircleShape*>(secondShape);
    std::unique_ptr<CObject> firstOwner(first);
    std::unique_ptr<CObject> secondOwner(second);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->IsKindOf(RUNTIME_CLASS(CCircleShape)));
    auto* circle = static_cast<CCircleShape*>(first);
    EXPECT_EQ(circle->m_name, u"circle");
    EXPECT_EQ(circle->m_x, 9);
    EXPECT_EQ(circle->m_radius, 2.5);
    EXPECT_EQ(circle->m_loadedSchema, 2u);
    ASSERT_NE(circle->m_link, nullptr);
    std::unique_ptr<CObject> squareOwner(circle->m_link);
    EXPECT_EQ(circle->m_link->GetRuntimeClass(), RUNTIME_CLASS(CTestShape));
    EXPECT_EQ(circle->m_link->m_name, u"square");
    EXPECT_EQ(circle->m_link->m_loadedSchema, 1u);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_name, u"second");
    EXPECT_EQ(second->m_link, circle->m_link); // one object, as written
    EXPECT_EQ(none, nullptr);
}

TEST(ACArchive, refusesObjectsOfTheWrongClassUnknownClassesAndBadIndexes)
{
    CMemFile file;
    {
        CTestShape square;
        CArchive ar(&file, CArchive::store);
        ar << static_cast<const CObject*>(&square);
    }
    file.SeekToBegin();
    {
        CArchive ar(&file, CArchive::load);
        CCircleShape* circle = nullptr;
        // A plain shape where a circle is expected.
        EXPECT_EQ(ArchiveCause([&] { circle = static_cast<CCircleShape*>(ar.ReadObject(RUNTIME_CLASS(CCircleShape))); }),
                  CArchiveException::badClass);
        EXPECT_EQ(circle, nullptr);
    }
    struct Case
    {
        std::vector<BYTE> data;
        int cause;
    };
    const Case cases[] = {
        {{0xFF, 0xFF, 1, 0, 6, 0, 'C', 'N', 'o', 'n', 'e', 'X'}, CArchiveException::badClass},  // unknown name
        {{0xFF, 0xFF, 9, 0, 10, 0, 'C', 'T', 'e', 's', 't', 'S', 'h', 'a', 'p', 'e'}, CArchiveException::badSchema},
        {{0xFF, 0xFF, 1, 0, 0xFF, 0x7F}, CArchiveException::badClass},                        // absurd name length
        {{0x05, 0x00}, CArchiveException::badIndex},                                          // nothing read yet
        {{0x01, 0x80}, CArchiveException::badIndex},                                          // class 1 unknown
        {{0xFF, 0xFF, 1, 0, 10, 0, 'C', 'T', 'e', 's', 't'}, CArchiveException::endOfFile},  // name cut short
    };
    for (const auto& c : cases)
    {
        std::vector<BYTE> data = c.data;
        CMemFile bad(data.data(), static_cast<UINT>(data.size()));
        CArchive ar(&bad, CArchive::load);
        EXPECT_EQ(ArchiveCause([&] { delete ar.ReadObject(nullptr); }), c.cause);
    }
    // A class without a schema cannot be written.
    CPlainNote note;
    CMemFile out;
    CArchive ar(&out, CArchive::store);
    bool refused = false;
    try
    {
        ar << static_cast<const CObject*>(&note);
    }
    catch (CNotSupportedException* e)
    {
        refused = true;
        e->Delete();
    }
    EXPECT_TRUE(refused);
}

TEST(ACFileException, reportsItsMessageInAMessageBoxAndAnswersTheBoxsAnswer)
{
    TempFolder dir;
    std::vector<std::pair<std::u16string, UINT>> shown;
    const auto previous = win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& box) {
        shown.emplace_back(box.text, box.type);
        return IDCANCEL;
    });
    CFile file;
    CFileException error;
    ASSERT_FALSE(file.Open(dir.Path("missing.txt"), CFile::modeRead, &error));
    EXPECT_EQ(error.ReportError(MB_OKCANCEL), IDCANCEL);
    // A plain exception has no message of its own.
    CException plain(FALSE);
    EXPECT_EQ(plain.ReportError(), IDOK) << "a box with OK alone answers OK";
    win::SetMessageBoxAnswerer(previous);
    ASSERT_EQ(shown.size(), 2u);
    WCHAR message[256];
    ASSERT_TRUE(error.GetErrorMessage(message, 256));
    EXPECT_EQ(shown[0].first, std::u16string(message));
    EXPECT_EQ(shown[0].second & MB_TYPEMASK, UINT(MB_OKCANCEL));
    EXPECT_EQ(shown[1].first, u"No error message is available.");
}

} // namespace file_test
