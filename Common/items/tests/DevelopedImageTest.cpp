// The developed picture of an entry, decoded through the standard decoder
// plug-in and handed to a recording developed-output manager.
#include "Common/imaging/DIBFactory.h"
#include "Common/items/DataCache.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/ImageProxyUtil.h"
#include "Common/plugins/PlugInManager.h"
#include "TestPlugIns.h"
#include "RecordValues.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace developed_image_test {

namespace
{
// The develop-settings text of a file, as its record holds it.
void SetDevelopSettings(const DirEntryRefCountPtr& e, const std::u16string& text)
{
    SetRecordText(e, 25, text.c_str());
}

class RecordingOutputs : public DevelopedOutputManager
{
public:
    CWideString SaveDeveloped(const DirEntryRefCountPtr&, const CDIBPtr& picture) override
    {
        saved.push_back(picture);
        return CWideString(u"developed-1");
    }
    CWideString CacheDeveloped(const CDIBPtr& picture, const CWideString& text, const DirEntryRefCountPtr&,
                               CDataCache* cache, const DevelopCallback[3]) override
    {
        cached.push_back(picture);
        cachedText = N(text);
        EXPECT_NE(cache, nullptr);
        return CWideString(u"developed-2");
    }
    bool IsOutputCurrent(const DirEntryRefCountPtr&, const CWideString&) override { return current; }
    void NotifyEntryChanged(const DirEntryRefCountPtr&) override { ++changed; }

    bool current = true;
    std::vector<CDIBPtr> saved;
    std::vector<CDIBPtr> cached;
    std::string cachedText;
    int changed = 0;
};

class ADevelopedImage : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        CreateDIBFactory();
        LoadTestPlugIns(GetPlugInManager(), false);
    }
    void SetUp() override
    {
        dm.Initialize();
        ASSERT_EQ(std::system(("/usr/bin/convert -size 64x48 gradient:red-blue '" + scratch.Path("wide.jpg") + "'")
                                  .c_str()),
                  0);
        std::filesystem::copy_file(scratch.Path("wide.jpg"), scratch.Path("wide.dat"));
        SetDevelopedOutputManager(&dm, &outputs);
    }
    void TearDown() override { SetDevelopedOutputManager(&dm, nullptr); }
    DirEntryRefCountPtr Entry(const std::string& name) { return dm.GetDirEntry(W(scratch.Path(name)).c_str()); }

    ScratchFolder scratch;
    CDataManager dm{u"", 0};
    RecordingOutputs outputs;
    CDataCache cache;
};
} // namespace

TEST_F(ADevelopedImage, isRenderedOnlyWithDevelopSettingsAndRecordsItsSizeWhenItsOutputIsCurrent)
{
    struct Case
    {
        const char* what;
        const char* file;
        std::u16string developText;
        bool withCache;
        bool current;
        bool result;
        size_t saved, cached;
        bool sizeRecorded;
    };
    const Case cases[] = {
        {"decoder, no develop text", "wide.jpg", u"", false, true, false, 0, 0, false},
        {"decoder, develop text, saved", "wide.jpg", u"Exposure=+1", false, true, true, 1, 0, true},
        {"decoder, develop text, cached", "wide.jpg", u"Exposure=+1", true, true, true, 0, 1, true},
        {"decoder, output not current", "wide.jpg", u"Exposure=+1", false, false, true, 1, 0, false},
        {"missing file", "gone.jpg", u"Exposure=+1", false, true, false, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        CDataManager fresh(u"", 0);
        fresh.Initialize();
        RecordingOutputs recorder;
        recorder.current = c.current;
        SetDevelopedOutputManager(&fresh, &recorder);
        DirEntryRefCountPtr e = fresh.GetDirEntry(W(scratch.Path(c.file)).c_str());
        SetDevelopSettings(e, c.developText);
        CImageProxyUtil util(&fresh);
        EXPECT_EQ(util.Develop(e, c.withCache ? &cache : nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0),
                  c.result)
            << c.what;
        EXPECT_EQ(recorder.saved.size(), c.saved) << c.what;
        EXPECT_EQ(recorder.cached.size(), c.cached) << c.what;
        EXPECT_EQ(recorder.changed, c.result ? 1 : 0) << c.what;
        for (const CDIBPtr& picture : recorder.saved.empty() ? recorder.cached : recorder.saved)
        {
            EXPECT_EQ(picture->GetWidth(), 64) << c.what;
            EXPECT_EQ(picture->GetHeight(), 48) << c.what;
        }
        if (c.withCache)
        {
            EXPECT_EQ(recorder.cachedText, "Exposure=+1");
        }
        int w = 0, h = 0;
        EXPECT_EQ(e->GetImageWidth(&w, 3) != 0, c.sizeRecorded) << c.what;
        if (c.sizeRecorded)
        {
            EXPECT_TRUE(e->GetImageHeight(&h, 3));
            EXPECT_EQ(w, 64);
            EXPECT_EQ(h, 48);
        }
        SetDevelopedOutputManager(&fresh, nullptr);
    }
}

TEST_F(ADevelopedImage, withoutADecoderForItsExtensionIsRefusedWhenNoDecoderOpensIt)
{
    DirEntryRefCountPtr e = Entry("wide.dat");
    SetDevelopSettings(e, u"Stored");
    CImageProxyUtil util(&dm);
    // A named file goes to the decoders of its extension only: none takes
    // ".dat", so nothing is developed, saved or recorded.
    EXPECT_FALSE(util.Develop(e, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0));
    int w = 0;
    EXPECT_FALSE(e->GetImageWidth(&w, 3));
    EXPECT_TRUE(outputs.saved.empty());
    EXPECT_EQ(outputs.changed, 0);
}

TEST_F(ADevelopedImage, refusesAnEmptyEntryAndAnOwnerWithoutOutputManager)
{
    DirEntryRefCountPtr e = Entry("wide.jpg");
    SetDevelopSettings(e, u"Exposure=+1");
    CImageProxyUtil util(&dm);
    EXPECT_FALSE(util.Develop({}, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0));
    CImageProxyUtil ownerless(nullptr);
    EXPECT_FALSE(ownerless.Develop(e, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0));
    SetDevelopedOutputManager(&dm, nullptr);
    EXPECT_FALSE(util.Develop(e, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_TRUE(outputs.saved.empty());
    EXPECT_EQ(outputs.changed, 0);
}

} // namespace developed_image_test
