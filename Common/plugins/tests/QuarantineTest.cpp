#include "PlugInTestSupport.h"

#include <cstdlib>
#include <cstring>

namespace quarantine_test {

using namespace plugintest;

namespace
{
std::u16string Upper(std::u16string s)
{
    for (auto& ch : s)
        if (ch >= u'a' && ch <= u'z')
            ch = static_cast<char16_t>(ch - 32);
    return s;
}

std::string StoredList()
{
    CSettingsKey key(HKEY_CURRENT_USER, QUARANTINE_KEY);
    DWORD size = 0;
    if (key.QueryValue(u"quarantinedfiles", nullptr, &size) != 0)
        return "<missing>";
    std::string bytes(size, '\0');
    key.QueryValue(u"quarantinedfiles", bytes.data(), &size);
    return bytes;
}

int32_t Decode(ID_PlugIn& p, const std::u16string& name, LPX_HANDLE* h)
{
    IDP_OpenRecord r{};
    r.name = name.c_str();
    int32_t result = p.OpenImage(&r, h);
    if (result != 0)
        return result;
    DecodeResult out{};
    return p.PageDecode(*h, nullptr, &out);
}
} // namespace

TEST_F(PlugInTest, withAutoQuarantineACrashingFileIsStoredAndThenRefusedWithoutLoading)
{
    Controls c(PlugInFile("decoder_full"));
    c.Reset();
    c.SetFault(TEST_AT_DECODE, TEST_FAULT_NULL);
    c.SetErrorHandlerFlags(FAULT_DISABLE);
    CQuarantine q;
    SetPlugInQuarantine(&q);
    SetAutoQuarantine();
    std::u16string path = win32::Utf8ToUtf16(dir) + u"/caf\u00e9 broken.tst";
    {
        ID_PlugIn p;
        Point(p, PlugInFile("decoder_full"));
        LPX_HANDLE h = nullptr;
        EXPECT_EQ(Decode(p, path, &h), IDP_UNUSABLE);
        // The file was at fault, not the decoder.
        EXPECT_TRUE(p.flags.load() & PIF_USABLE);
        EXPECT_NE(p.module, nullptr);
        EXPECT_TRUE(shown.questions.empty());
        EXPECT_EQ(shown.faultDialogs, 0);
        p.CloseImage(h);
    }
    // Stored as UTF-8, each path ended by a NUL, the list by one more.
    EXPECT_EQ(StoredList(), win32::Utf16ToUtf8(path) + std::string(2, '\0'));
    int inits = c.Counter(TEST_COUNT_INIT);
    for (const std::u16string& name : {path, Upper(path)})
    {
        ID_PlugIn fresh;
        Point(fresh, PlugInFile("decoder_full"));
        LPX_HANDLE h = nullptr;
        IDP_OpenRecord r{};
        r.name = name.c_str();
        EXPECT_EQ(fresh.OpenImage(&r, &h), IDP_QUARANTINED);
        EXPECT_EQ(fresh.module, nullptr);
    }
    EXPECT_EQ(c.Counter(TEST_COUNT_INIT), inits);
    // A new quarantine reads the list back.
    CQuarantine again;
    EXPECT_TRUE(again.IsQuarantined(path.c_str()));
    ClearAutoQuarantine();
}

TEST_F(PlugInTest, theQuarantineQuestionDecidesWhetherTheFileOrTheDecoderIsAtFault)
{
    Controls c(PlugInFile("decoder_full"));
    struct Case
    {
        const char* what;
        std::u16string name;
        int at;
        int answer;
        bool asked;
        bool added;
        bool usableAfter;
    };
    std::u16string folder = win32::Utf8ToUtf16(dir);
    const Case cases[] = {
        {"decode fault, user agrees", folder + u"/one.tst", TEST_AT_DECODE, IDYES, true, true, true},
        {"decode fault, user declines", folder + u"/two.tst", TEST_AT_DECODE, IDNO, true, false, false},
        {"open fault, user agrees", folder + u"/three.tst", TEST_AT_OPEN, IDYES, true, true, true},
        {"a memory source is never asked about", u"memory picture", TEST_AT_DECODE, IDYES, false, false, false},
    };
    for (const Case& k : cases)
    {
        c.Reset();
        c.SetFault(k.at, TEST_FAULT_NULL);
        c.SetErrorHandlerFlags(FAULT_DISABLE);
        shown.questions.clear();
        questionAnswer = k.answer;
        CQuarantine q;
        SetPlugInQuarantine(&q);
        ID_PlugIn p;
        Point(p, PlugInFile("decoder_full"));
        LPX_HANDLE h = nullptr;
        int32_t result = Decode(p, k.name, &h);
        EXPECT_EQ(result, k.at == TEST_AT_OPEN ? IDP_OPEN_FAULTED : IDP_UNUSABLE) << k.what;
        ASSERT_EQ(shown.questions.size(), k.asked ? 1u : 0u) << k.what;
        if (k.asked)
        {
            std::u16string fileName = k.name.substr(k.name.find_last_of(u'/') + 1);
            EXPECT_NE(shown.questions[0].find(u"The file " + fileName + u" is corrupt"), std::u16string::npos);
        }
        EXPECT_EQ(q.IsQuarantined(k.name.c_str()), k.added) << k.what;
        EXPECT_EQ((p.flags.load() & PIF_USABLE) != 0, k.usableAfter) << k.what;
        EXPECT_FALSE(shown.offGuiThread);
        if (h && p.module)
            p.CloseImage(h);
        else
            std::free(h); // the decoder's block, which it can no longer close
        SetPlugInQuarantine(nullptr);
    }
}

TEST_F(PlugInTest, aSwitchedOffQuarantineRefusesNothing)
{
    {
        CSettingsKey key(HKEY_CURRENT_USER, QUARANTINE_KEY);
        std::string list = dir + "/x.tst" + std::string(2, '\0');
        key.SetBinary(u"quarantinedfiles", list.data(), static_cast<DWORD>(list.size()));
        key.SetDWORD(u"enable", 0);
    }
    std::u16string path = win32::Utf8ToUtf16(dir) + u"/x.tst";
    CQuarantine q;
    EXPECT_FALSE(q.IsQuarantined(path.c_str()));
    q.SetEnabled(true);
    EXPECT_TRUE(q.IsQuarantined(path.c_str()));
    // Removal takes effect at once; saving writes an empty list.
    q.RemoveAt(0);
    EXPECT_FALSE(q.IsQuarantined(path.c_str()));
    q.Save();
    EXPECT_EQ(StoredList(), std::string(1, '\0'));
}

TEST_F(PlugInTest, aDamagedStoredListLeavesTheQuarantineEmpty)
{
    {
        CSettingsKey key(HKEY_CURRENT_USER, QUARANTINE_KEY);
        const char unterminated[] = {'/', 'a', 'b'};
        key.SetBinary(u"quarantinedfiles", unterminated, sizeof unterminated);
    }
    CQuarantine q;
    EXPECT_TRUE(q.IsEnabled());
    EXPECT_FALSE(q.IsQuarantined(u"/ab"));
}

TEST_F(PlugInTest, closingTheQuarantineWaitsForAQuestionStillOpen)
{
    CQuarantine q;
    std::atomic<bool> asking{false}, closeStarted{false}, closeReturned{false}, returnedWhileAsking{false};
    win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest&) {
        asking = true;
        while (!closeStarted.load())
        {
        }
        returnedWhileAsking = closeReturned.load();
        return IDYES;
    });
    std::u16string path = win32::Utf8ToUtf16(dir) + u"/asked.tst";
    bool added = false;
    std::thread asker([&] { added = q.AskAndAdd(nullptr, path.c_str(), false); });
    std::thread closer([&] {
        while (!asking.load())
        {
        }
        closeStarted = true;
        q.Close();
        closeReturned = true;
    });
    asker.join();
    closer.join();
    EXPECT_TRUE(added);
    EXPECT_FALSE(returnedWhileAsking.load());
    // Closed: nothing more is remembered or refused.
    q.RememberHandle(reinterpret_cast<LPX_HANDLE>(8), path.c_str());
    EXPECT_EQ(q.HandleCount(), 0);
    EXPECT_FALSE(q.IsQuarantined(path.c_str()));
    CQuarantine reread;
    EXPECT_TRUE(reread.IsQuarantined(path.c_str()));
}

TEST_F(PlugInTest, theGuiThreadCanConsultTheQuarantineWhileTheQuestionIsUp)
{
    CQuarantine q;
    std::u16string listed = win32::Utf8ToUtf16(dir) + u"/listed.tst";
    ASSERT_TRUE(q.AskAndAdd(nullptr, listed.c_str(), true));
    int answered = 0;
    bool sawListed = false;
    win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest&) {
        // Runs on the stand-in GUI thread while the worker waits for it.
        sawListed = q.IsQuarantined(listed.c_str());
        ++answered;
        return IDYES;
    });
    std::u16string asked = win32::Utf8ToUtf16(dir) + u"/asked.tst";
    bool added = false;
    std::thread worker([&] { added = q.AskAndAdd(nullptr, asked.c_str(), false); });
    worker.join();
    EXPECT_EQ(answered, 1);
    EXPECT_TRUE(sawListed);
    EXPECT_TRUE(added);
    EXPECT_EQ(q.Files().size(), 2u);
}

} // namespace quarantine_test
