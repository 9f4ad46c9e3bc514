// Shared fixture of the library's tests: a registry, data folders and
// certificates of the test's own, a loopback HTTPS and HTTP service, a fake
// application information and the library's texts.
#pragma once

#include "Common/VorBeacon/Beacon.h"

#include "LoopbackServer.h"
#include "Module.h"
#include "Soap.h"

#include "Common/foundation/FileVersionInfo.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/Window.h"
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

namespace beacontest
{
constexpr const char16_t* kProductKey = u"Software\\Vor Systems\\Lumio Test";
constexpr const char16_t* kAppId = u"{11111111-2222-3333-4444-555555555555}";

// The application information the tests steer: each operation succeeds
// unless its name is in `failing`; the calls are counted by name.
class FakeAppInfo : public IAppInfo
{
public:
    std::u16string appId = kAppId;
    std::u16string userId;
    std::u16string language = u"en";
    std::u16string tag = u"retail";
    std::u16string campaign = u"c42";
    long productId = 120, parentId = 100, companyId = 7;
    std::vector<std::string> failing;
    std::vector<std::string> calls;
    std::u16string storedUserId;
    long errorCode = 77;
    std::u16string errorText = u"fake failure";

    typAIResult Call(const char* name)
    {
        calls.emplace_back(name);
        return std::find(failing.begin(), failing.end(), name) != failing.end() ? 1 : AI_OK;
    }
    bool Called(const char* name) const { return std::find(calls.begin(), calls.end(), name) != calls.end(); }

    typAIResult GetAppProfileID(CStdStrW* id) override { return Set(id, appId, "GetAppProfileID"); }
    typAIResult GetUserProfileID(CStdStrW* id) override { return Set(id, userId, "GetUserProfileID"); }
    typAIResult SetUserProfileID(const WCHAR* id) override
    {
        const typAIResult result = Call("SetUserProfileID");
        if (result == AI_OK)
            storedUserId = id;
        return result;
    }
    typAIResult GetProductID(long* id) override { return Set(id, productId, "GetProductID"); }
    typAIResult GetParentProductID(long* id) override { return Set(id, parentId, "GetParentProductID"); }
    typAIResult GetCompanyID(long* id) override { return Set(id, companyId, "GetCompanyID"); }
    typAIResult GetCompanyName(CStdStrW* name) override { return Set(name, u"Vor Systems", "GetCompanyName"); }
    typAIResult GetProductName(CStdStrW* name) override { return Set(name, u"Lumio", "GetProductName"); }
    typAIResult GetVersionInfo(CFileVersionInfo** info) override
    {
        const typAIResult result = Call("GetVersionInfo");
        if (result == AI_OK)
            *info = version.get();
        return result;
    }
    typAIResult GetLanguage(CStdStrW* text) override { return Set(text, language, "GetLanguage"); }
    long GetLastErrorCode() override { return errorCode; }
    void GetLastErrorDesc(CStdStrW* text) override { *text = errorText; }
    typAIResult GetParentProductName(CStdStrW* name) override { return Set(name, u"Lumio Suite", "GetParentProductName"); }
    typAIResult GetProductRegPath(CStdStrW* path) override { return Set(path, kProductKey, "GetProductRegPath"); }
    typAIResult GetParentProductRegPath(CStdStrW* path) override
    {
        return Set(path, u"Software\\Vor Systems\\Suite", "GetParentProductRegPath");
    }
    typAIResult GetProductTag(CStdStrW* tagOut, CStdStrW* campaignOut) override
    {
        const typAIResult result = Call("GetProductTag");
        if (result == AI_OK)
        {
            *tagOut = tag;
            *campaignOut = campaign;
        }
        return result;
    }

    // A version record: a null one gives zeros.
    std::unique_ptr<CFileVersionInfo> version;

private:
    template <class T, class V> typAIResult Set(T* out, const V& value, const char* name)
    {
        const typAIResult result = Call(name);
        if (result == AI_OK)
            *out = value;
        return result;
    }
};

// A client whose protected transport the tests reach.
class TestBeacon : public CBeaconBase
{
public:
    using CBeaconBase::CBeaconBase;
    using CBeacon::DoTransport;
    using CBeacon::GetBeaconFileURL;
    using CBeacon::GetSystemVersion;
};

// A reply of the service: value 0 (the status) and the values after it.
inline std::string ServiceReply(const std::vector<std::string>& values, const std::string& operation = "Op")
{
    std::string body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                       "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                       "<m:" + operation + "Response xmlns:m=\"http://beacon.vorsystems.com/message/\">";
    for (std::size_t i = 0; i < values.size(); ++i)
        body += "<v" + std::to_string(i) + ">" + values[i] + "</v" + std::to_string(i) + ">";
    body += "</m:" + operation + "Response></soap:Body></soap:Envelope>";
    return body;
}

// A text as a reply value carries it: escaped.
inline std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '&' ? std::string("&amp;") : c == '<' ? std::string("&lt;") : c == '>' ? std::string("&gt;") : std::string(1, c);
    return out;
}

inline std::string FaultReply(const std::string& text)
{
    return "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
           "<faultcode>soap:Server</faultcode><faultstring>" + text +
           "</faultstring></soap:Fault></soap:Body></soap:Envelope>";
}

// The parameters of a request envelope, in the order sent, their values unescaped.
inline std::vector<std::pair<std::string, std::string>> SentParameters(const std::string& envelope)
{
    std::vector<std::pair<std::string, std::string>> out;
    const std::size_t open = envelope.find("<m:");
    const std::size_t start = envelope.find('>', open);
    const std::size_t end = envelope.find("</m:");
    std::size_t at = start + 1;
    while (at < end)
    {
        const std::size_t tag = envelope.find('<', at);
        if (tag == std::string::npos || tag >= end)
            break;
        const std::size_t close = envelope.find('>', tag);
        const std::string name = envelope.substr(tag + 1, close - tag - 1);
        const std::size_t endTag = envelope.find("</" + name + ">", close);
        std::string value = envelope.substr(close + 1, endTag - close - 1);
        for (const auto& [reference, character] : {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"},
                                                   {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}})
        {
            std::size_t found = 0;
            while ((found = value.find(reference, found)) != std::string::npos)
            {
                value.replace(found, reference.size(), character);
                found += character.size();
            }
        }
        out.emplace_back(name, value);
        at = endTag + name.size() + 3;
    }
    return out;
}

// One sent parameter's value, "<missing>" when it was not sent.
inline std::string SentValue(const std::string& envelope, const std::string& name)
{
    for (const auto& [key, value] : SentParameters(envelope))
        if (key == name)
            return value;
    return "<missing>";
}

inline std::string OperationOf(const std::string& envelope)
{
    const std::size_t open = envelope.find("<m:");
    return envelope.substr(open + 3, envelope.find(' ', open) - open - 3);
}

// A loopback port that refuses connections: bound, never listening.
class RefusingPort
{
public:
    RefusingPort()
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port = ntohs(address.sin_port);
    }
    ~RefusingPort()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int Port() const { return port; }

private:
    int fd = -1;
    int port = 0;
};

// Runs `act` on the first dialog activated while it lives (one at a time:
// the hook hands other windows on to the newest one).
class DialogAnswer
{
public:
    explicit DialogAnswer(std::function<void(HWND)> act)
    {
        current = this;
        this->act = std::move(act);
        hook = SetWindowsHookExW(WH_CBT, &DialogAnswer::Hook, nullptr, 0);
    }
    ~DialogAnswer()
    {
        UnhookWindowsHookEx(hook);
        current = nullptr;
    }
    int shown = 0;

private:
    static LRESULT Hook(int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HCBT_ACTIVATE && current && current->shown == 0)
        {
            ++current->shown;
            current->act(reinterpret_cast<HWND>(wParam));
        }
        return CallNextHookEx(current ? current->hook : nullptr, code, wParam, lParam);
    }
    static inline DialogAnswer* current = nullptr;
    std::function<void(HWND)> act;
    HHOOK hook = nullptr;
};

class BeaconTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
            ::unsetenv(name);
        root = lumiotest::MakeTempFolder("beacon");
        ASSERT_FALSE(root.empty());
        std::filesystem::create_directories(root / "registry");
        std::filesystem::create_directories(root / "data" / "Vor Systems");
        ::setenv("LUMIO_REGISTRY_DIR", (root / "registry").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        win32::CloseRegistryHives();
        texts = win::LoadResourceModule(LUMIO_VORBEACON_RESOURCES);
        ASSERT_NE(texts, nullptr);
        beacon::SetResourceModule(texts);
        previousAnswerer = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& box) {
            boxes.push_back(box);
            return IDOK;
        });
        ASSERT_TRUE(certificates.ok);
        SetString(u"BeaconCAFile", win32::Utf8ToUtf16(certificates.caFile));
        SetString(u"BeaconServerName", win32::Utf8ToUtf16(secure.Url("/beacon/service")));
        SetString(u"BeaconServerNameHTTP", win32::Utf8ToUtf16(plain.Url("/beacon/service")));
    }

    void TearDown() override
    {
        client.reset();
        win::SetMessageBoxAnswerer(previousAnswerer);
        beacon::SetResourceModule(nullptr);
        if (texts)
            win::FreeResourceModule(texts);
        win32::CloseRegistryHives();
        ::unsetenv("LUMIO_REGISTRY_DIR");
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    // A value under the product's key (per user).
    void SetString(const WCHAR* name, const std::u16string& value)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kProductKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
        RegCloseKey(key);
    }
    void SetDword(const WCHAR* name, DWORD value)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kProductKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(key);
    }

    // Both services answer every request with the same reply.
    void AnswerBoth(const http::testing::Reply& reply)
    {
        secure.SetHandler([reply](const http::testing::ReceivedRequest&) { return reply; });
        plain.SetHandler([reply](const http::testing::ReceivedRequest&) { return reply; });
    }
    void AnswerSecure(const http::testing::Reply& reply)
    {
        secure.SetHandler([reply](const http::testing::ReceivedRequest&) { return reply; });
    }
    void AnswerPlain(const http::testing::Reply& reply)
    {
        plain.SetHandler([reply](const http::testing::ReceivedRequest&) { return reply; });
    }

    TestBeacon& Client()
    {
        if (!client)
            client = std::make_unique<TestBeacon>(&info, nullptr, nullptr, win32::Utf8ToUtf16((root / "beacon").string()).c_str());
        return *client;
    }

    std::string ReadLog() const
    {
        std::ifstream in(root / "data" / "Vor Systems" / "BeaconErrorLog.txt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::u16string Text(UINT id) const { return beacon::LoadText(id); }

    std::filesystem::path root;
    HINSTANCE texts = nullptr;
    win::MessageBoxAnswerer previousAnswerer;
    std::vector<win::MessageBoxRequest> boxes;
    http::testing::Certificates certificates;
    http::testing::LoopbackServer secure{{.tls = true, .certificates = &certificates}};
    http::testing::LoopbackServer plain{{}};
    RefusingPort refusing;
    FakeAppInfo info;
    std::unique_ptr<TestBeacon> client;
};
// The client's help callback as the tests install it: each call's window
// and command, and the last call's table of (control, topic) pairs.
inline std::vector<std::pair<HWND, UINT>> helpCalls;
inline std::vector<DWORD> helpTable;
inline void RecordHelp(HWND window, UINT command, unsigned long data)
{
    helpCalls.emplace_back(window, command);
    helpTable.clear();
    for (const DWORD* p = reinterpret_cast<const DWORD*>(data); p[0] != 0; p += 2)
    {
        helpTable.push_back(p[0]);
        helpTable.push_back(p[1]);
    }
}

} // namespace beacontest
