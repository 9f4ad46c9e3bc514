// A program that uses the shared library as the main program does: it links
// VorBeacon71U, makes a client with application information of its own and
// writes the product-information document to the file named by its argument.
// Exit 0 when written, 1 when the library answered an error or more than
// ASCII, 2 for misuse.
#include "Common/VorBeacon/Beacon.h"

#include <cstdio>
#include <string>

namespace
{
class ClientAppInfo : public IAppInfo
{
public:
    typAIResult GetAppProfileID(CStdStrW* id) override { return Text(id, u""); }
    typAIResult GetUserProfileID(CStdStrW* id) override { return Text(id, u""); }
    typAIResult SetUserProfileID(const WCHAR*) override { return AI_OK; }
    typAIResult GetProductID(long* id) override { return Number(id, 120); }
    typAIResult GetParentProductID(long* id) override { return Number(id, 100); }
    typAIResult GetCompanyID(long* id) override { return Number(id, 7); }
    typAIResult GetCompanyName(CStdStrW* name) override { return Text(name, u"Vor Systems"); }
    typAIResult GetProductName(CStdStrW* name) override { return Text(name, u"Lumio"); }
    typAIResult GetVersionInfo(CFileVersionInfo** info) override
    {
        *info = nullptr;
        return kFailed;
    }
    typAIResult GetLanguage(CStdStrW* language) override { return Text(language, u"en"); }
    long GetLastErrorCode() override { return 0; }
    void GetLastErrorDesc(CStdStrW* text) override { text->clear(); }
    typAIResult GetParentProductName(CStdStrW* name) override { return Text(name, u"Lumio"); }
    typAIResult GetProductRegPath(CStdStrW* path) override
    {
        return Text(path, u"Software\\Vor Systems\\Lumio");
    }
    typAIResult GetParentProductRegPath(CStdStrW* path) override
    {
        return Text(path, u"Software\\Vor Systems\\Lumio");
    }
    typAIResult GetProductTag(CStdStrW* tag, CStdStrW* campaign) override
    {
        tag->clear();
        campaign->clear();
        return AI_OK;
    }

private:
    static constexpr typAIResult kFailed = 1;
    static typAIResult Text(CStdStrW* out, const char16_t* value)
    {
        *out = value;
        return AI_OK;
    }
    static typAIResult Number(long* out, long value)
    {
        *out = value;
        return AI_OK;
    }
};
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    ClientAppInfo info;
    CBeaconBase client(&info, nullptr, nullptr, u"");
    CStdStrW xml;
    if (client.GetProductInfoXML(&xml) != BC_OK)
        return 1;
    // The document here is ASCII: what the registry would add is empty.
    std::string text;
    for (char16_t c : xml)
    {
        if (c >= 0x80)
            return 1;
        text += static_cast<char>(c);
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out)
        return 2;
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    return std::fclose(out) == 0 && written ? 0 : 2;
}
