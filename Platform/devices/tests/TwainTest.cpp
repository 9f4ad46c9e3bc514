// The TWAIN-shaped source manager over SANE's test backend, beside
// scanimage: pixels of every mode and depth equal to scanimage's PNM by
// native and memory transfer, the feeder's pages, short reads, read errors,
// the states and a machine without a backend.

#include "Platform/devices/Twain.h"

#include "Platform/win32/GlobalMemory.h"
#include "Platform/win32/tests/ExiftoolSession.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace twain_test
{
namespace
{
// 129 dpi over 20 mm gives 101 pixels a line: rows that are not a whole
// number of 4-byte words in every mode.
constexpr const char* kResolution = "129";
constexpr const char* kWidthMm = "20";
constexpr const char* kHeightMm = "4";
constexpr int kWidth = 101;
constexpr int kFeederPages = 10;

// A picture as rows top first, samples in R, G, B order, 16-bit samples
// little-endian, 1-bit rows packed with 1 for black.
struct Picture
{
    int width = 0;
    int height = 0;
    int samples = 1;
    int depth = 8;
    std::vector<std::uint8_t> bytes;
    std::size_t RowBytes() const { return (std::size_t(width) * samples * depth + 7) / 8; }
};

// scanimage's PNM: P4, P5 or P6, 16-bit samples big-endian as PNM has them.
Picture ReadPnm(const std::string& data)
{
    Picture picture;
    std::size_t at = 0;
    auto token = [&]() {
        for (;;)
        {
            while (at < data.size() && std::isspace(static_cast<unsigned char>(data[at])))
                ++at;
            if (at < data.size() && data[at] == '#')
            {
                while (at < data.size() && data[at] != '\n')
                    ++at;
                continue;
            }
            break;
        }
        std::string t;
        while (at < data.size() && !std::isspace(static_cast<unsigned char>(data[at])))
            t += data[at++];
        return t;
    };
    const std::string magic = token();
    picture.width = std::stoi(token());
    picture.height = std::stoi(token());
    int maximum = 1;
    if (magic != "P4")
        maximum = std::stoi(token());
    ++at; // the one white space before the samples
    picture.samples = magic == "P6" ? 3 : 1;
    picture.depth = magic == "P4" ? 1 : (maximum > 255 ? 16 : 8);
    picture.bytes.assign(data.begin() + static_cast<std::ptrdiff_t>(at), data.end());
    picture.bytes.resize(picture.RowBytes() * picture.height);
    if (picture.depth == 16)
        for (std::size_t i = 0; i + 1 < picture.bytes.size(); i += 2)
            std::swap(picture.bytes[i], picture.bytes[i + 1]);
    return picture;
}

struct Mode
{
    const char* name;
    TW_UINT16 pixelType;
    int depth;
    bool threePass;
    const char* scanimageArgs;
};

class TwainOverSane : public ::testing::Test
{
protected:
    // SANE looks its configuration folder up once a process, so every test
    // of this program shares one, and one dll.conf naming the test backend.
    static const fs::path& ConfigFolder()
    {
        static const fs::path folder = [] {
            const fs::path made = fs::temp_directory_path() / ("lumio-twain-" + std::to_string(::getpid()));
            fs::create_directories(made);
            return made;
        }();
        return folder;
    }
    static void TearDownTestSuite() { fs::remove_all(ConfigFolder()); }

    void SetUp() override
    {
        config_ = ConfigFolder();
        fs::create_directories(config_);
        std::ofstream(config_ / "dll.conf", std::ios::trunc) << "test\n";
        ::setenv("SANE_CONFIG_DIR", config_.c_str(), 1);
    }
    void TearDown() override
    {
        if (sourceOpen_)
        {
            Disable();
            DSM_Entry(&app_, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source_);
        }
        if (managerOpen_)
            DSM_Entry(&app_, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent_);
        ::unsetenv("SANE_CONFIG_DIR");
    }

    TW_UINT16 ManagerCondition()
    {
        TW_STATUS status{};
        DSM_Entry(&app_, nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
        return status.ConditionCode;
    }
    TW_UINT16 SourceCondition()
    {
        TW_STATUS status{};
        DSM_Entry(&app_, &source_, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
        return status.ConditionCode;
    }

    void OpenManager()
    {
        ASSERT_EQ(DSM_Entry(&app_, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent_), TWRC_SUCCESS);
        managerOpen_ = true;
        EXPECT_NE(app_.Id, 0u);
    }

    std::vector<TW_IDENTITY> Sources()
    {
        std::vector<TW_IDENTITY> found;
        TW_IDENTITY id{};
        for (TW_UINT16 rc = DSM_Entry(&app_, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id);
             rc == TWRC_SUCCESS; rc = DSM_Entry(&app_, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &id))
            found.push_back(id);
        return found;
    }

    // Opens "test:0" and gives it the geometry of the comparisons.
    void OpenTestSource()
    {
        OpenManager();
        for (const TW_IDENTITY& id : Sources())
            if (std::string(id.ProductFamily) == "test:0")
                source_ = id;
        ASSERT_EQ(std::string(source_.ProductFamily), "test:0");
        ASSERT_EQ(DSM_Entry(&app_, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source_), TWRC_SUCCESS);
        sourceOpen_ = true;
        ASSERT_TRUE(devices::SetTwainSourceOption(source_, "br-x", kWidthMm));
        ASSERT_TRUE(devices::SetTwainSourceOption(source_, "br-y", kHeightMm));
        ASSERT_TRUE(devices::SetTwainSourceOption(source_, "test-picture", "Color pattern"));
        ASSERT_TRUE(SetOne(ICAP_XRESOLUTION, TWTY_FIX32, static_cast<TW_UINT32>(std::stoi(kResolution)))); // Whole 129, Frac 0
    }

    TW_UINT16 SetOneResult(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 value)
    {
        TW_CAPABILITY capability{cap, TWON_ONEVALUE, GlobalAlloc(GHND, sizeof(TW_ONEVALUE))};
        auto* bytes = static_cast<std::uint8_t*>(GlobalLock(capability.hContainer));
        std::memcpy(bytes, &type, 2);
        if (type == TWTY_FIX32 || type == TWTY_INT32 || type == TWTY_UINT32)
            std::memcpy(bytes + 2, &value, 4);
        else
        {
            const auto v16 = static_cast<TW_UINT16>(value);
            std::memcpy(bytes + 2, &v16, 2);
        }
        GlobalUnlock(capability.hContainer);
        const TW_UINT16 rc = DSM_Entry(&app_, &source_, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
        GlobalFree(capability.hContainer);
        return rc;
    }
    bool SetOne(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 value)
    {
        return SetOneResult(cap, type, value) == TWRC_SUCCESS;
    }

    // MSG_GET of a capability: its container type, items (16-bit) and
    // current index.
    struct Got
    {
        TW_UINT16 conType = 0;
        std::vector<TW_UINT32> items;
        TW_UINT32 current = 0;
    };
    Got Get(TW_UINT16 cap)
    {
        TW_CAPABILITY capability{cap, TWON_DONTCARE16, nullptr};
        Got got;
        if (DSM_Entry(&app_, &source_, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &capability) != TWRC_SUCCESS)
            return got;
        got.conType = capability.ConType;
        const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(capability.hContainer));
        if (capability.ConType == TWON_ENUMERATION)
        {
            const auto* list = reinterpret_cast<const TW_ENUMERATION*>(bytes);
            got.current = list->CurrentIndex;
            for (TW_UINT32 i = 0; i < list->NumItems; ++i)
            {
                TW_UINT16 item = 0;
                std::memcpy(&item, bytes + offsetof(TW_ENUMERATION, ItemList) + 2 * i, 2);
                got.items.push_back(item);
            }
        }
        else if (capability.ConType == TWON_ONEVALUE)
        {
            TW_UINT16 item = 0;
            std::memcpy(&item, bytes + offsetof(TW_ONEVALUE, Item), 2);
            got.items.push_back(item);
        }
        GlobalUnlock(capability.hContainer);
        GlobalFree(capability.hContainer);
        return got;
    }

    void Enable(bool showUI = false)
    {
        TW_USERINTERFACE ui{static_cast<TW_BOOL>(showUI), 0, &parent_};
        ASSERT_EQ(DSM_Entry(&app_, &source_, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    }
    void Disable()
    {
        TW_USERINTERFACE ui{0, 0, &parent_};
        DSM_Entry(&app_, &source_, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
    }
    // The message the source has for the application (MSG_NULL: none).
    TW_UINT16 Event()
    {
        int message = 0;
        TW_EVENT event{&message, 0xABCD};
        const TW_UINT16 rc = DSM_Entry(&app_, &source_, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
        EXPECT_TRUE(rc == TWRC_DSEVENT || (rc == TWRC_NOTDSEVENT && event.TWMessage == MSG_NULL)) << rc;
        return event.TWMessage;
    }

    // One page by the native transfer, turned back into top-first rows.
    bool NativePage(Picture& out)
    {
        TW_HANDLE dib = nullptr;
        if (DSM_Entry(&app_, &source_, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib) != TWRC_XFERDONE || !dib)
            return false;
        const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(dib));
        BITMAPINFOHEADER header;
        std::memcpy(&header, bytes, sizeof(header));
        EXPECT_EQ(header.biSize, 40u);
        EXPECT_GT(header.biHeight, 0);
        EXPECT_EQ(header.biPlanes, 1);
        const int bpp = header.biBitCount;
        out.width = header.biWidth;
        out.height = header.biHeight;
        out.samples = bpp >= 24 ? 3 : 1;
        out.depth = bpp / out.samples;
        const std::size_t padded = ((std::size_t(out.width) * bpp + 31) / 32) * 4;
        EXPECT_EQ(header.biSizeImage, padded * out.height);
        EXPECT_EQ(GlobalSize(dib), 40 + header.biClrUsed * 4 + header.biSizeImage);
        const std::uint8_t* pixels = bytes + 40 + header.biClrUsed * 4;
        if (bpp == 1)
        {
            EXPECT_EQ(header.biClrUsed, 2u);
            EXPECT_EQ(pixels[-8], 255); // white first,
            EXPECT_EQ(pixels[-4], 0);   // then black
        }
        if (bpp == 8)
        {
            EXPECT_EQ(header.biClrUsed, 256u);
        }
        const std::size_t sampleBytes = out.depth > 8 ? 2 : 1;
        out.bytes.assign(out.RowBytes() * out.height, 0);
        for (int y = 0; y < out.height; ++y)
        {
            const std::uint8_t* row = pixels + padded * (out.height - 1 - y);
            std::uint8_t* to = &out.bytes[out.RowBytes() * y];
            if (out.samples == 1)
                std::memcpy(to, row, out.RowBytes());
            else
                for (int x = 0; x < out.width; ++x)
                    for (int c = 0; c < 3; ++c) // BGR in the DIB
                        std::memcpy(to + (x * 3 + c) * sampleBytes, row + (x * 3 + 2 - c) * sampleBytes, sampleBytes);
        }
        GlobalUnlock(dib);
        GlobalFree(dib);
        return true;
    }

    // One page by memory transfer in blocks of the preferred size; planar
    // rows are put side by side again.
    bool MemoryPage(const TW_IMAGEINFO& info, Picture& out, std::size_t* blocks = nullptr)
    {
        TW_SETUPMEMXFER setup{};
        if (DSM_Entry(&app_, &source_, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup) != TWRC_SUCCESS)
            return false;
        EXPECT_GE(setup.Preferred, setup.MinBufSize);
        out.width = info.ImageWidth;
        out.height = info.ImageLength;
        out.samples = info.SamplesPerPixel;
        out.depth = info.BitsPerSample[0];
        std::vector<std::uint8_t> received;
        std::vector<std::uint8_t> block(setup.Preferred);
        std::size_t count = 0;
        for (;;)
        {
            TW_IMAGEMEMXFER xfer{};
            xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
            xfer.Memory.Length = static_cast<TW_UINT32>(block.size());
            xfer.Memory.TheMem = block.data();
            const TW_UINT16 rc = DSM_Entry(&app_, &source_, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
            if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE)
                return false;
            ++count;
            // Copied out of the 2-byte packed record before they are compared.
            const TW_UINT32 yOffset = xfer.YOffset, rows = xfer.Rows, perRow = xfer.BytesPerRow,
                            written = xfer.BytesWritten;
            EXPECT_EQ(yOffset * perRow, received.size());
            EXPECT_EQ(written, rows * perRow);
            received.insert(received.end(), block.begin(), block.begin() + written);
            if (rc == TWRC_XFERDONE)
                break;
        }
        if (blocks)
            *blocks = count;
        if (!info.Planar)
            out.bytes = std::move(received);
        else
        {
            const std::size_t sampleBytes = out.depth > 8 ? 2 : 1;
            const std::size_t plane = received.size() / 3;
            out.bytes.assign(received.size(), 0);
            for (std::size_t s = 0; s < plane / sampleBytes; ++s)
                for (int c = 0; c < 3; ++c)
                    std::memcpy(&out.bytes[(s * 3 + c) * sampleBytes], &received[plane * c + s * sampleBytes],
                                sampleBytes);
        }
        return true;
    }

    TW_UINT16 EndTransfer()
    {
        TW_PENDINGXFERS pending{0xEEEE, 0};
        EXPECT_EQ(DSM_Entry(&app_, &source_, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
        return pending.Count;
    }

    static std::string Scanimage(const std::string& args)
    {
        return lumiotest::PeerOutput(std::string("scanimage -d test:0 --resolution ") + kResolution + " -x " +
                                     kWidthMm + " -y " + kHeightMm + " --test-picture 'Color pattern' " + args +
                                     " 2>/dev/null");
    }

    fs::path config_;
    int parentWindow_ = 0;
    void* parent_ = &parentWindow_;
    TW_IDENTITY app_{};
    TW_IDENTITY source_{};
    bool managerOpen_ = false;
    bool sourceOpen_ = false;
};

void ExpectSamePicture(const Picture& got, const Picture& expected, const std::string& what)
{
    EXPECT_EQ(got.width, expected.width) << what;
    EXPECT_EQ(got.height, expected.height) << what;
    EXPECT_EQ(got.samples, expected.samples) << what;
    EXPECT_EQ(got.depth, expected.depth) << what;
    ASSERT_EQ(got.bytes.size(), expected.bytes.size()) << what;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < got.bytes.size(); ++i)
        differing += got.bytes[i] != expected.bytes[i];
    EXPECT_EQ(differing, 0u) << what;
}

// Every mode by both transfers, pixel for pixel beside scanimage's PNM.
TEST_F(TwainOverSane, pagesOfEveryModeEqualScanimagesByBothTransfers)
{
    const Mode modes[] = {
        {"Gray 1", TWPT_BW, 1, false, "--mode Gray --depth 1"},
        {"Gray 8", TWPT_GRAY, 8, false, "--mode Gray --depth 8"},
        {"Gray 16", TWPT_GRAY, 16, false, "--mode Gray --depth 16"},
        {"Color 8", TWPT_RGB, 8, false, "--mode Color --depth 8"},
        {"Color 16", TWPT_RGB, 16, false, "--mode Color --depth 16"},
        {"Color 8 three-pass", TWPT_RGB, 8, true, "--mode Color --depth 8 --three-pass=yes"},
        // scanimage writes no 16-bit three-pass scan; its frames hold the
        // one-pass pattern.
        {"Color 16 three-pass", TWPT_RGB, 16, true, "--mode Color --depth 16"},
    };
    OpenTestSource();
    for (const Mode& mode : modes)
        for (TW_UINT16 mechanism : {TWSX_NATIVE, TWSX_MEMORY})
        {
            const std::string what = std::string(mode.name) + (mechanism == TWSX_NATIVE ? " native" : " memory");
            const Picture expected = ReadPnm(Scanimage(mode.scanimageArgs));
            ASSERT_EQ(expected.width, kWidth) << what;
            ASSERT_TRUE(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, mode.pixelType)) << what;
            ASSERT_TRUE(SetOne(ICAP_BITDEPTH, TWTY_UINT16, mode.depth)) << what;
            ASSERT_TRUE(SetOne(ICAP_PLANARCHUNKY, TWTY_UINT16, mode.threePass ? TWPC_PLANAR : TWPC_CHUNKY)) << what;
            ASSERT_TRUE(SetOne(ICAP_XFERMECH, TWTY_UINT16, mechanism)) << what;
            Enable();
            ASSERT_EQ(Event(), MSG_XFERREADY) << what;
            TW_IMAGEINFO info{};
            ASSERT_EQ(DSM_Entry(&app_, &source_, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << what;
            EXPECT_EQ(info.ImageWidth, kWidth) << what;
            EXPECT_EQ(info.PixelType, mode.pixelType) << what;
            EXPECT_EQ(info.BitsPerPixel, mode.depth * (mode.pixelType == TWPT_RGB ? 3 : 1)) << what;
            EXPECT_EQ(info.Planar, mode.threePass ? 1 : 0) << what;
            EXPECT_EQ(info.XResolution.Whole, std::stoi(kResolution)) << what;
            Picture got;
            // A three-pass page's DIB rows (304 or 608 bytes of 303 or 606)
            // do not divide into three planes: the DIB comes chunky.
            if (mechanism == TWSX_NATIVE)
            {
                ASSERT_TRUE(NativePage(got)) << what;
            }
            else
            {
                ASSERT_TRUE(MemoryPage(info, got)) << what;
            }
            ExpectSamePicture(got, expected, what);
            EXPECT_EQ(EndTransfer(), 0) << what;
            EXPECT_EQ(Event(), MSG_CLOSEDSREQ) << what;
            Disable();
        }
}

// The feeder gives its ten pages in one batch, then says it has none.
TEST_F(TwainOverSane, theFeederGivesTenPagesInOneBatch)
{
    OpenTestSource();
    ASSERT_TRUE(SetOne(CAP_FEEDERENABLED, TWTY_BOOL, 1));
    EXPECT_EQ(Get(CAP_FEEDERENABLED).items, std::vector<TW_UINT32>{1});
    ASSERT_TRUE(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB));
    Enable();
    ASSERT_EQ(Event(), MSG_XFERREADY);
    const Picture expected = ReadPnm(Scanimage("--mode Color"));
    int pages = 0;
    for (TW_UINT16 left = 1; left != 0; left = EndTransfer())
    {
        Picture got;
        ASSERT_TRUE(NativePage(got)) << pages;
        ExpectSamePicture(got, expected, "page " + std::to_string(pages));
        ++pages;
        ASSERT_LE(pages, kFeederPages);
    }
    EXPECT_EQ(pages, kFeederPages);
    EXPECT_EQ(Event(), MSG_CLOSEDSREQ);
    Disable();

    // CAP_XFERCOUNT 3 from a full feeder (a new source session fills it).
    ASSERT_EQ(DSM_Entry(&app_, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source_), TWRC_SUCCESS);
    ASSERT_EQ(DSM_Entry(&app_, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source_), TWRC_SUCCESS);
    ASSERT_TRUE(SetOne(CAP_FEEDERENABLED, TWTY_BOOL, 1));
    ASSERT_TRUE(SetOne(CAP_XFERCOUNT, TWTY_INT16, 3));
    EXPECT_EQ(Get(CAP_XFERCOUNT).items, std::vector<TW_UINT32>{3});
    Enable();
    ASSERT_EQ(Event(), MSG_XFERREADY);
    TW_PENDINGXFERS pending{};
    ASSERT_EQ(DSM_Entry(&app_, &source_, DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending), TWRC_SUCCESS);
    EXPECT_EQ(pending.Count, 3);
    pages = 0;
    for (TW_UINT16 left = 1; left != 0; left = EndTransfer())
    {
        Picture got;
        ASSERT_TRUE(NativePage(got));
        ++pages;
        ASSERT_LE(pages, 3);
    }
    EXPECT_EQ(pages, 3);
}

// SANE handing at most 1000 bytes a read: the page is whole all the same,
// a memory transfer comes in several blocks, and a native one's DIB, made
// while the rows come (303 bytes each, most split between reads), equals
// scanimage's page.
TEST_F(TwainOverSane, shortReadsMakeWholePages)
{
    struct Case
    {
        TW_UINT16 depth, mechanism;
        const char* scanimageArgs;
    };
    const Case cases[] = {
        {16, TWSX_MEMORY, "--mode Color --depth 16 --read-limit=yes --read-limit-size 1000"},
        {8, TWSX_NATIVE, "--mode Color --depth 8 --read-limit=yes --read-limit-size 1000"},
    };
    OpenTestSource();
    ASSERT_TRUE(devices::SetTwainSourceOption(source_, "read-limit", "yes"));
    ASSERT_TRUE(devices::SetTwainSourceOption(source_, "read-limit-size", "1000"));
    for (const Case& c : cases)
    {
        const std::string what = c.scanimageArgs;
        ASSERT_TRUE(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB));
        ASSERT_TRUE(SetOne(ICAP_BITDEPTH, TWTY_UINT16, c.depth));
        ASSERT_TRUE(SetOne(ICAP_XFERMECH, TWTY_UINT16, c.mechanism));
        const Picture expected = ReadPnm(Scanimage(c.scanimageArgs));
        Enable();
        ASSERT_EQ(Event(), MSG_XFERREADY) << what;
        TW_IMAGEINFO info{};
        ASSERT_EQ(DSM_Entry(&app_, &source_, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << what;
        Picture got;
        if (c.mechanism == TWSX_MEMORY)
        {
            std::size_t blocks = 0;
            ASSERT_TRUE(MemoryPage(info, got, &blocks)) << what;
            EXPECT_EQ(blocks, 1u); // 20 rows of 606 bytes fit one preferred block
        }
        else
        {
            ASSERT_TRUE(NativePage(got)) << what;
        }
        ExpectSamePicture(got, expected, what);
        EXPECT_EQ(EndTransfer(), 0) << what;
        EXPECT_EQ(Event(), MSG_CLOSEDSREQ) << what;
        Disable();
    }
}

// A read error of SANE fails the page: the image information is refused
// with the condition, the batch ends (no further page) and the source asks
// to be closed; the next batch scans again.
TEST_F(TwainOverSane, readErrorsEndTheBatch)
{
    struct Case
    {
        const char* status;
        TW_UINT16 condition;
    };
    const Case cases[] = {
        {"SANE_STATUS_IO_ERROR", TWCC_OPERATIONERROR}, {"SANE_STATUS_JAMMED", TWCC_PAPERJAM},
        {"SANE_STATUS_NO_MEM", TWCC_LOWMEMORY},        {"SANE_STATUS_ACCESS_DENIED", TWCC_DENIED},
        {"SANE_STATUS_EOF", TWCC_OPERATIONERROR},      {"SANE_STATUS_COVER_OPEN", TWCC_OPERATIONERROR},
    };
    OpenTestSource();
    ASSERT_TRUE(SetOne(CAP_FEEDERENABLED, TWTY_BOOL, 1));
    for (const Case& c : cases)
    {
        ASSERT_TRUE(devices::SetTwainSourceOption(source_, "read-return-value", c.status)) << c.status;
        Enable();
        ASSERT_EQ(Event(), MSG_XFERREADY) << c.status;
        TW_IMAGEINFO info{};
        EXPECT_EQ(DSM_Entry(&app_, &source_, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE) << c.status;
        EXPECT_EQ(SourceCondition(), c.condition) << c.status;
        TW_HANDLE dib = nullptr;
        EXPECT_EQ(DSM_Entry(&app_, &source_, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_FAILURE);
        EXPECT_EQ(dib, nullptr);
        EXPECT_EQ(EndTransfer(), 0) << c.status;
        EXPECT_EQ(Event(), MSG_CLOSEDSREQ) << c.status;
        Disable();
    }
    ASSERT_TRUE(devices::SetTwainSourceOption(source_, "read-return-value", "Default"));
    Enable();
    ASSERT_EQ(Event(), MSG_XFERREADY);
    Picture got;
    EXPECT_TRUE(NativePage(got));
}

// The capabilities as the test backend offers them.
TEST_F(TwainOverSane, capabilitiesFollowTheBackendsOptions)
{
    OpenTestSource();
    const Got types = Get(ICAP_PIXELTYPE);
    EXPECT_EQ(types.conType, TWON_ENUMERATION);
    EXPECT_EQ(types.items, (std::vector<TW_UINT32>{TWPT_BW, TWPT_GRAY, TWPT_RGB}));
    EXPECT_EQ(types.current, 1u); // Gray 8 as the backend starts
    EXPECT_EQ(Get(ICAP_BITDEPTH).items, (std::vector<TW_UINT32>{8, 16}));
    EXPECT_EQ(Get(ICAP_PLANARCHUNKY).items, std::vector<TW_UINT32>{TWPC_CHUNKY});
    EXPECT_EQ(Get(ICAP_XFERMECH).items, (std::vector<TW_UINT32>{TWSX_NATIVE, TWSX_MEMORY}));
    EXPECT_EQ(Get(ICAP_UNITS).items, std::vector<TW_UINT32>{TWUN_PIXELS});
    const Got count = Get(CAP_XFERCOUNT);
    EXPECT_EQ(count.conType, TWON_ONEVALUE);
    EXPECT_EQ(count.items, std::vector<TW_UINT32>{0xFFFF});

    ASSERT_TRUE(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_BW));
    EXPECT_EQ(Get(ICAP_PIXELTYPE).current, 0u);
    EXPECT_EQ(Get(ICAP_BITDEPTH).items, std::vector<TW_UINT32>{1});
    EXPECT_EQ(SetOneResult(ICAP_BITDEPTH, TWTY_UINT16, 8), TWRC_FAILURE);
    EXPECT_EQ(SourceCondition(), TWCC_BADVALUE);
    ASSERT_TRUE(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB));
    const Got colour = Get(ICAP_PIXELTYPE);
    EXPECT_EQ(colour.items[colour.current], TWPT_RGB);
    EXPECT_EQ(Get(ICAP_BITDEPTH).items, (std::vector<TW_UINT32>{8, 16}));
    EXPECT_EQ(Get(ICAP_PLANARCHUNKY).items, (std::vector<TW_UINT32>{TWPC_CHUNKY, TWPC_PLANAR}));

    EXPECT_EQ(SetOneResult(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES), TWRC_FAILURE);
    EXPECT_EQ(SetOneResult(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_CMYK), TWRC_FAILURE);
    EXPECT_EQ(SetOneResult(CAP_XFERCOUNT, TWTY_INT16, 0), TWRC_FAILURE);
    EXPECT_EQ(SetOneResult(0x1234, TWTY_UINT16, 0), TWRC_FAILURE);
    EXPECT_EQ(SourceCondition(), TWCC_CAPUNSUPPORTED);

    // An enumeration's current item is what a set asks for.
    TW_CAPABILITY capability{ICAP_PIXELTYPE, TWON_ENUMERATION,
                             GlobalAlloc(GHND, offsetof(TW_ENUMERATION, ItemList) + 4)};
    auto* list = static_cast<TW_ENUMERATION*>(GlobalLock(capability.hContainer));
    list->ItemType = TWTY_UINT16;
    list->NumItems = 2;
    list->CurrentIndex = 1;
    const TW_UINT16 items[] = {TWPT_RGB, TWPT_GRAY};
    std::memcpy(reinterpret_cast<std::uint8_t*>(list) + offsetof(TW_ENUMERATION, ItemList), items, 4);
    GlobalUnlock(capability.hContainer);
    EXPECT_EQ(DSM_Entry(&app_, &source_, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability), TWRC_SUCCESS);
    GlobalFree(capability.hContainer);
    const Got gray = Get(ICAP_PIXELTYPE);
    EXPECT_EQ(gray.items[gray.current], TWPT_GRAY);
}

// The triplets answer as the states allow.
TEST_F(TwainOverSane, statesRefuseWhatTheyDoNotAllow)
{
    TW_IDENTITY id{};
    EXPECT_EQ(DSM_Entry(&app_, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id), TWRC_FAILURE);
    EXPECT_EQ(ManagerCondition(), TWCC_SEQERROR);
    OpenTestSource();
    EXPECT_EQ(DSM_Entry(&app_, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent_), TWRC_FAILURE);
    EXPECT_EQ(ManagerCondition(), TWCC_SEQERROR);
    TW_IDENTITY again = source_;
    EXPECT_EQ(DSM_Entry(&app_, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &again), TWRC_FAILURE);
    TW_IMAGEINFO info{};
    EXPECT_EQ(DSM_Entry(&app_, &source_, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
    EXPECT_EQ(SourceCondition(), TWCC_SEQERROR);
    int message = 0;
    TW_EVENT event{&message, 0};
    EXPECT_EQ(DSM_Entry(&app_, &source_, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_FAILURE);

    // Enabled: no settings, no closing; the page waits to be asked for.
    Enable();
    EXPECT_EQ(SetOneResult(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB), TWRC_FAILURE);
    EXPECT_EQ(SourceCondition(), TWCC_SEQERROR);
    TW_USERINTERFACE ui{0, 0, &parent_};
    EXPECT_EQ(DSM_Entry(&app_, &source_, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_FAILURE);
    EXPECT_EQ(DSM_Entry(&app_, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source_), TWRC_FAILURE);
    EXPECT_EQ(DSM_Entry(&app_, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent_), TWRC_FAILURE);
    EXPECT_EQ(Event(), MSG_XFERREADY);
    EXPECT_EQ(Event(), MSG_NULL);
    // MSG_RESET drops the pages and the source asks to be closed.
    TW_PENDINGXFERS pending{};
    EXPECT_EQ(DSM_Entry(&app_, &source_, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
    EXPECT_EQ(pending.Count, 0);
    EXPECT_EQ(Event(), MSG_CLOSEDSREQ);
    Disable();
    EXPECT_EQ(DSM_Entry(&app_, &source_, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_FAILURE);

    TW_IDENTITY stranger{};
    stranger.Id = 4242;
    EXPECT_EQ(DSM_Entry(&app_, &stranger, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_FAILURE);
    EXPECT_EQ(ManagerCondition(), TWCC_BADDEST);
    EXPECT_FALSE(devices::SetTwainSourceOption(stranger, "mode", "Color"));
    EXPECT_FALSE(devices::SetTwainSourceOption(source_, "no-such-option", "1"));
}

// The source's dialog: Scan makes the pages ready, Close asks to be closed,
// the application's loop is woken for both, and disabling hides it.
TEST_F(TwainOverSane, theSourceDialogScansAndCloses)
{
    struct Dialog : devices::TwainSourceDialog
    {
        std::function<void()> scan, close;
        std::string shownFor;
        int hidden = 0, woken = 0;
        void Show(const TW_IDENTITY& source, HWND, std::function<void()> s, std::function<void()> c) override
        {
            shownFor = source.ProductFamily;
            scan = std::move(s);
            close = std::move(c);
        }
        void Hide() override { ++hidden; }
        void Wake(HWND) override { ++woken; }
    } dialog;
    devices::SetTwainSourceDialog(&dialog);
    OpenTestSource();
    Enable(/*showUI=*/true);
    EXPECT_EQ(dialog.shownFor, "test:0");
    EXPECT_EQ(Event(), MSG_NULL);
    dialog.scan();
    EXPECT_EQ(dialog.woken, 1);
    EXPECT_EQ(Event(), MSG_XFERREADY);
    Picture got;
    ASSERT_TRUE(NativePage(got));
    EXPECT_EQ(EndTransfer(), 0);
    EXPECT_EQ(Event(), MSG_NULL); // the dialog stays for another scan
    dialog.scan();
    EXPECT_EQ(Event(), MSG_XFERREADY);
    ASSERT_TRUE(NativePage(got));
    EXPECT_EQ(EndTransfer(), 0);
    dialog.close();
    EXPECT_EQ(Event(), MSG_CLOSEDSREQ);
    Disable();
    EXPECT_EQ(dialog.hidden, 1);
    devices::SetTwainSourceDialog(nullptr);
}

// Without a SANE backend there is no source, and opening one fails.
TEST_F(TwainOverSane, noBackendListsNoSource)
{
    std::ofstream(config_ / "dll.conf", std::ios::trunc) << "# nothing\n";
    OpenManager();
    TW_IDENTITY id{};
    EXPECT_EQ(DSM_Entry(&app_, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id), TWRC_ENDOFLIST);
    EXPECT_EQ(DSM_Entry(&app_, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &id), TWRC_FAILURE);
    EXPECT_EQ(ManagerCondition(), TWCC_NODS);
}

// The sources as scanimage -L lists them, vendor and model as the name.
TEST_F(TwainOverSane, sourcesAreScanimagesDevices)
{
    OpenManager();
    const std::vector<TW_IDENTITY> sources = Sources();
    const std::string listed = lumiotest::PeerOutput("scanimage -L 2>/dev/null");
    ASSERT_EQ(sources.size(), 2u) << listed;
    for (const TW_IDENTITY& id : sources)
    {
        EXPECT_NE(listed.find(std::string("`") + id.ProductFamily + "' is a Noname frontend-tester"),
                  std::string::npos)
            << listed;
        EXPECT_STREQ(id.ProductName, "Noname frontend-tester");
        const TW_UINT32 groups = id.SupportedGroups; // out of the packed record first
        EXPECT_EQ(groups, TW_UINT32(DG_CONTROL | DG_IMAGE));
    }
    const TW_UINT32 first = sources[0].Id, second = sources[1].Id;
    EXPECT_NE(first, second);
}
} // namespace
} // namespace twain_test
