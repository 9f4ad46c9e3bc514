// The picture services of the command and pane tables and the window's
// picture cache: page 0 of an entry the cache holds comes from the cache
// (fitted into the request's box when asked), other pages and entries it
// does not hold are decoded from the file.
#include "ProgramPlugIns.h"
#include "ShellTestSupport.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/items/DataCache.h"
#include "Common/items/DataManager.h"
#include "Common/plugins/PlugInInterface.h"
#include "Common/plugins/PlugInManager.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/app/PlugInHostServices.h"
#include "Products/Lumio/browse/tests/HostBrowserFake.h"

#include <cstdlib>

namespace host_picture_cache_test {

using namespace shelltest;

namespace
{
const std::string kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";

// A host whose picture cache and data manager are the test's.
class CachedHost : public browsetest::HostBrowserFake
{
public:
    CachedHost(COptions* store, CDataManager* data) : HostBrowserFake(store), data(data) {}
    CDataCache* GetDataCache() override { return &cache; }
    CDataManager* GetDatabase() override { return data; }
    CDataCache cache;

private:
    CDataManager* data;
};

// A 24-bit picture of one colour.
CDIBPtr Plain(int width, int height, DWORD colour)
{
    CDIBFactoryLock factory;
    CDIBPtr picture = factory->GetDIB(width, height, 24, 0, nullptr, nullptr, FALSE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture->SetPixel24(x, y, colour);
    return picture;
}

// The packed DIB's header, and its first pixel's blue, green, red; the block is freed.
struct Packed
{
    LONG width = 0, height = 0;
    BYTE first[3] = {};
};
Packed Read(void* block)
{
    Packed out;
    if (!block)
        return out;
    const auto* header = static_cast<const BITMAPINFOHEADER*>(block);
    out.width = header->biWidth;
    out.height = header->biHeight;
    const BYTE* bits = static_cast<const BYTE*>(block) + header->biSize;
    std::copy(bits, bits + 3, out.first);
    std::free(block);
    return out;
}

class HostPictureCache : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ScanProgramPlugIns();
        fs::create_directories(Path("pics"));
        fs::copy_file(kSamples + "has-lens-info.jpg", Path("pics/a.jpg"));
        fs::copy_file(kSamples + "geodegrees_as_string.jpg", Path("pics/b.jpg"));
    }
    COptions store{kProductKeyPath};
    CDataManager data{u"", 0};
};
} // namespace

// Each row: the table, the file, the page, the flags and box; what comes out.
TEST_F(HostPictureCache, pageZeroOfAnEntryTheCacheHoldsComesFromTheCache)
{
    CachedHost host(&store, &data);
    const DirEntryRefCountPtr cached = data.GetDirEntry(W(Path("pics/a.jpg")).c_str());
    ASSERT_FALSE(cached.IsNull());
    ASSERT_TRUE(host.cache.Put(cached, Plain(120, 80, 0xFF0000), FALSE, TRUE)); // red: the third byte
    Image decoded(W(Path("pics/b.jpg")).c_str(), nullptr);
    const int fullWidth = decoded.GetOriginalWidth(0), fullHeight = decoded.GetOriginalHeight(0);
    ASSERT_GT(fullWidth, 200);

    CXP_InvokeInfo command{};
    pluginhost::FillCommandServices(command);
    PXP_StartInfo pane{};
    pluginhost::FillPaneServices(pane);
    struct Case
    {
        const char* what;
        bool paneTable;
        const char* file;
        int page;
        uint32_t flags;
        int box;
        int32_t result;
        LONG width, height; // 0: the file's own size
        bool red;
    };
    const Case cases[] = {
        {"command: cached", false, "pics/a.jpg", 0, 0, 0, 0, 120, 80, true},
        {"command: cached, fitted", false, "pics/a.jpg", 0, HOST_PICTURE_FIT, 60, 0, 60, 40, true},
        {"command: cached, already fits", false, "pics/a.jpg", 0, HOST_PICTURE_FIT, 500, 0, 120, 80, true},
        {"command: page 1 never", false, "pics/a.jpg", 1, 0, 0, -8, 0, 0, false},
        {"command: not cached", false, "pics/b.jpg", 0, 0, 0, 0, -1, -1, false},
        {"pane: cached", true, "pics/a.jpg", 0, HOST_PICTURE_FIT, 30, 0, 30, 20, true},
        {"pane: not cached", true, "pics/b.jpg", 0, 0, 0, 0, -1, -1, false},
    };
    pluginhost::InvocationScope scope(&host);
    for (const Case& c : cases)
    {
        HostPictureRequest request{};
        request.page = c.page;
        request.flags = c.flags;
        request.boxWidth = request.boxHeight = c.box;
        const std::string path = Path(c.file);
        const int32_t result = c.paneTable ? pane.GetFilePicture(&host, path.c_str(), &request)
                                           : command.GetFilePicture(path.c_str(), &request);
        EXPECT_EQ(result, c.result) << c.what;
        const Packed got = Read(request.picture);
        if (c.result != 0)
        {
            EXPECT_EQ(got.width, 0) << c.what << ": no picture";
            continue;
        }
        EXPECT_EQ(got.width, c.width < 0 ? fullWidth : c.width) << c.what;
        EXPECT_EQ(got.height, c.height < 0 ? fullHeight : c.height) << c.what;
        const bool red = got.first[2] > 200 && got.first[0] < 50 && got.first[1] < 50;
        EXPECT_EQ(red, c.red) << c.what;
    }
}

} // namespace host_picture_cache_test
