// The component manager's libraries: the scan of the components folder, the
// identifiers' registry cache (read back with sqlite3), loading only when
// asked, the later library answering for a shared identifier, interfaces
// given back to the library that made them, and the consumers' handlers.
#include "ShellTestSupport.h"

#include "Products/Lumio/app/ComponentManager.h"

#include "Platform/win32/UserFolders.h"

#include <dlfcn.h>

namespace component_library_test {

using namespace shelltest;

namespace
{
constexpr GUID kA{0x6a1e0001, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x55, 0x01}};
constexpr GUID kB{0x6a1e0002, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x55, 0x02}};
constexpr GUID kC{0x6a1e0003, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x55, 0x03}};
constexpr GUID kNone{0x6a1e00ff, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x55, 0xff}};
// The identifiers as the cache stores them, in hexadecimal.
const std::string kAHex = "01001E6A111122428333444455555501";
const std::string kBHex = "02001E6A111122428333444455555502";
const std::string kCHex = "03001E6A111122428333444455555503";

// The interface the test libraries make.
class Probe
{
public:
    virtual int Maker() = 0;
    virtual void GetInterfaceID(GUID* out) = 0;
};

std::string CommandText(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

class Consumer : public IComponentConsumer
{
};

class ComponentLibraries : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        folder = root + "/lib/Vor Systems/Components";
        fs::create_directories(folder);
        for (const char* name : {"alpha", "beta", "silent"})
            Install(name);
    }
    void Install(const std::string& name)
    {
        fs::copy_file(std::string(LUMIO_APP_TEST_COMPONENT_DIR) + "/" + name + ".so", folder + "/" + name + ".so",
                      fs::copy_options::overwrite_existing);
    }
    std::string Library(const std::string& name) const { return folder + "/" + name + ".so"; }
    // A counter the library keeps (it must be loaded).
    int Count(const std::string& name, const char* counter) const
    {
        void* handle = ::dlopen(Library(name).c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!handle)
            return -1;
        auto read = reinterpret_cast<int (*)()>(::dlsym(handle, counter));
        const int value = read ? read() : -2;
        ::dlclose(handle);
        return value;
    }
    CExternalComponentInfo* Record(const CComponentManager& manager, const std::string& name) const
    {
        for (int i = 0; i < manager.GetComponentCount(); ++i)
            if (N(manager.GetComponent(i)->GetPath()) == Library(name))
                return manager.GetComponent(i);
        return nullptr;
    }
    // The cache's value of a library in the machine's hive, as sqlite3 lists it.
    std::string Cached(const std::string& name) const
    {
        win32::CloseRegistryHives(); // every write on disc
        std::string value = CommandText("sqlite3 '" + root + "/reg/machine.db' \"SELECT data FROM registry WHERE key = "
                                "'Software\\Vor Systems\\Components\\V1\\InfoCache' COLLATE NOCASE AND value = '" +
                                Library(name) + "' AND type = 'REG_BINARY'\"");
        while (!value.empty() && value.back() == '\n')
            value.pop_back();
        return value;
    }
    // The library's last-write time in the cache's hexadecimal form.
    static std::string TimeHex(const CExternalComponentInfo& record)
    {
        std::string hex;
        char byte[3];
        const FILETIME t = record.GetFileTime();
        for (DWORD word : {t.dwLowDateTime, t.dwHighDateTime})
            for (int i = 0; i < 4; ++i)
            {
                std::snprintf(byte, sizeof byte, "%02X", static_cast<unsigned>((word >> (8 * i)) & 0xFF));
                hex += byte;
            }
        return hex;
    }
    static int MakerOf(void* iface) { return iface ? static_cast<Probe*>(iface)->Maker() : 0; }

    std::string folder;
};
} // namespace

TEST_F(ComponentLibraries, theFolderIsLibBesideTheInstallationFolder)
{
    EXPECT_EQ(N(CComponentManager::ComponentFolder()),
              fs::path(win32::ProgramDir()).parent_path().string() + "/lib/Vor Systems/Components");
    SetText(HKEY_LOCAL_MACHINE, LUMIO_PRODUCT_KEY, u"InstallDir", W(root + "/bin/"));
    EXPECT_EQ(N(CComponentManager::ComponentFolder()), folder);
}

// The first scan asks every library and caches its answer; the next scan
// trusts the cache and loads nothing until an interface is asked for.
TEST_F(ComponentLibraries, aScanCachesTheIdentifiersAndTheNextLoadsNoLibraryUntilAsked)
{
    std::map<std::string, std::string> stamps;
    {
        CComponentManager manager;
        ASSERT_EQ(manager.LoadComponents(W(folder)), 3);
        for (const char* name : {"alpha", "beta", "silent"})
        {
            ASSERT_NE(Record(manager, name), nullptr) << name;
            EXPECT_TRUE(Record(manager, name)->IsLoaded()) << name;
            stamps[name] = TimeHex(*Record(manager, name));
        }
        manager.ReleaseComponents();
    }
    EXPECT_EQ(Cached("alpha"), stamps["alpha"] + kAHex + kBHex);
    EXPECT_EQ(Cached("beta"), stamps["beta"] + kBHex + kCHex);
    EXPECT_EQ(Cached("silent"), stamps["silent"]); // 8 bytes: a library offering nothing

    CComponentManager manager;
    Consumer consumer;
    ASSERT_EQ(manager.LoadComponents(W(folder)), 3);
    for (const char* name : {"alpha", "beta", "silent"})
        EXPECT_FALSE(Record(manager, name)->IsLoaded()) << name;
    EXPECT_EQ(manager.GetComponentInterface(&consumer, &kNone), nullptr);
    void* a = manager.GetComponentInterface(&consumer, &kA);
    EXPECT_EQ(MakerOf(a), 1);
    EXPECT_EQ(manager.GetInterfaceConsumer(a), &consumer);
    EXPECT_TRUE(Record(manager, "alpha")->IsLoaded());
    EXPECT_FALSE(Record(manager, "beta")->IsLoaded());
    EXPECT_FALSE(Record(manager, "silent")->IsLoaded());
    manager.ReleaseComponentInterface(a);
    EXPECT_EQ(manager.GetInterfaceConsumer(a), nullptr);
    EXPECT_EQ(Count("alpha", "ProbeFreedCount"), 1);
}

TEST_F(ComponentLibraries, aTouchedLibraryIsAskedAgainAndItsEntryRewritten)
{
    {
        CComponentManager manager;
        manager.LoadComponents(W(folder));
    }
    const std::string before = Cached("beta");
    fs::last_write_time(Library("beta"), fs::last_write_time(Library("beta")) + std::chrono::seconds(10));
    CComponentManager manager;
    manager.LoadComponents(W(folder));
    EXPECT_TRUE(Record(manager, "beta")->IsLoaded());
    EXPECT_FALSE(Record(manager, "alpha")->IsLoaded());
    const std::string after = Cached("beta");
    EXPECT_EQ(after, TimeHex(*Record(manager, "beta")) + kBHex + kCHex);
    EXPECT_NE(after, before);
}

// Both libraries offer B: whichever the scan found later answers for it.
TEST_F(ComponentLibraries, theLibraryFoundLaterAnswersForASharedIdentifier)
{
    CComponentManager manager;
    Consumer consumer;
    manager.LoadComponents(W(folder));
    int alphaAt = -1, betaAt = -1;
    for (int i = 0; i < manager.GetComponentCount(); ++i)
    {
        if (manager.GetComponent(i) == Record(manager, "alpha"))
            alphaAt = i;
        if (manager.GetComponent(i) == Record(manager, "beta"))
            betaAt = i;
    }
    ASSERT_GE(alphaAt, 0);
    ASSERT_GE(betaAt, 0);
    void* b = manager.GetComponentInterface(&consumer, &kB);
    EXPECT_EQ(MakerOf(b), betaAt > alphaAt ? 2 : 1);
    EXPECT_EQ(MakerOf(manager.GetComponentInterface(&consumer, &kC)), 2);
    manager.ReleaseComponentInterface(b);
}

// An interface made by one library goes back to that library even after
// another one took its identifier over.
TEST_F(ComponentLibraries, anInterfaceGoesBackToTheLibraryThatMadeIt)
{
    fs::remove(Library("beta"));
    CComponentManager manager;
    Consumer consumer;
    ASSERT_EQ(manager.LoadComponents(W(folder)), 2);
    void* fromAlpha = manager.GetComponentInterface(&consumer, &kB);
    ASSERT_EQ(MakerOf(fromAlpha), 1);

    Install("beta");
    CExternalComponentInfo beta(W(Library("beta")));
    manager.RegisterComponent(&beta); // registered later: B is beta's now
    void* fromBeta = manager.GetComponentInterface(&consumer, &kB);
    ASSERT_EQ(MakerOf(fromBeta), 2);

    manager.ReleaseComponentInterface(fromAlpha);
    EXPECT_EQ(Count("alpha", "ProbeFreedCount"), 1);
    EXPECT_EQ(Count("alpha", "ProbeForeignCount"), 0);
    EXPECT_EQ(Count("beta", "ProbeFreedCount"), 0);
    EXPECT_EQ(Count("beta", "ProbeForeignCount"), 0);
    manager.ReleaseComponentInterface(fromBeta);
    EXPECT_EQ(Count("beta", "ProbeFreedCount"), 1);
    EXPECT_EQ(Count("alpha", "ProbeForeignCount"), 0);
    manager.ReleaseComponentInterface(fromBeta); // not handed out any more: nothing
    EXPECT_EQ(Count("beta", "ProbeFreedCount"), 1);
    EXPECT_EQ(Count("beta", "ProbeForeignCount"), 0);
}

// Interfaces still out when the libraries are released go back first, and
// the identifiers of released libraries answer nothing.
TEST_F(ComponentLibraries, releasingTheLibrariesGivesTheirInterfacesBack)
{
    CComponentManager manager;
    Consumer consumer;
    manager.LoadComponents(W(folder));
    void* c = manager.GetComponentInterface(&consumer, &kC);
    ASSERT_NE(c, nullptr);
    void* handle = ::dlopen(Library("beta").c_str(), RTLD_NOW | RTLD_NOLOAD); // kept loaded to read it after
    ASSERT_NE(handle, nullptr);
    manager.ReleaseComponents();
    EXPECT_EQ(manager.GetComponentCount(), 0);
    EXPECT_EQ(reinterpret_cast<int (*)()>(::dlsym(handle, "ProbeFreedCount"))(), 1);
    ::dlclose(handle);
    EXPECT_EQ(manager.FindComponent(kC), nullptr);
    EXPECT_EQ(manager.GetComponentInterface(&consumer, &kC), nullptr);
}

TEST_F(ComponentLibraries, aConsumersHandlerAnswersForItsIdentifier)
{
    struct Handler : IComponentHandler
    {
        int answer = 0;
        std::vector<std::u16string> heard;
        int HandleComponentCall(GUID id) override
        {
            heard.push_back(CComponentManager::RpcText(id));
            return answer;
        }
    };
    CComponentManager manager;
    Consumer one, two;
    Handler first, second;
    first.answer = 7;
    second.answer = 9;
    EXPECT_EQ(manager.CallHandler(&one, kA), 0);
    manager.SetHandler(&one, kA, &first);
    EXPECT_EQ(manager.CallHandler(&one, kA), 7);
    EXPECT_EQ(manager.CallHandler(&two, kA), 0);
    EXPECT_EQ(manager.CallHandler(&one, kB), 0);
    manager.SetHandler(&one, kA, &second);
    EXPECT_EQ(manager.CallHandler(&one, kA), 9);
    manager.RemoveHandler(&one, kA);
    EXPECT_EQ(manager.CallHandler(&one, kA), 0);
    EXPECT_EQ(first.heard, std::vector<std::u16string>{u"6a1e0001-1111-4222-8333-444455555501"});
    EXPECT_EQ(second.heard.size(), 1u);
}

} // namespace component_library_test
