// The cancel token and scan sink a scan pass gets from its job.
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/BrowseParams.h"
#include "Common/items/ScanControl.h"

#include <gtest/gtest.h>

#include <memory>

namespace scan_control_test {

TEST(AScanCancelToken, isSetByItsJobsCancelAndSeenThroughEveryCopy)
{
    CBrowseScanJob job(BrowseScanJobOptions{.scanKind = SCAN_FOLDER_PASS});
    CScanParam scan;
    CScanThreadParam param(scan, &job);
    ScanCancelToken copy = job.GetCancelToken();
    EXPECT_FALSE(param.cancel.Cancelled());
    EXPECT_EQ(ScanCancelToken::DecodeProgress(&param.cancel, 0, 0), 1);
    EXPECT_FALSE(job.GetListingCancel()->IsCancelled());

    job.Cancel();
    EXPECT_TRUE(param.cancel.Cancelled());
    EXPECT_TRUE(copy.Cancelled());
    EXPECT_EQ(ScanCancelToken::DecodeProgress(&param.cancel, 0, 0), 0);
    EXPECT_TRUE(job.GetListingCancel()->IsCancelled());
    EXPECT_EQ(job.GetState(), JOB_CANCELLED);
}

TEST(AScanCancelToken, followsTheQuitFlagOfASynchronousJobsThread)
{
    auto quit = std::make_shared<CQuitThread>();
    CBrowseScanJob job(BrowseScanJobOptions{.scanKind = SCAN_FOLDER_PASS, .quitHandle = quit});
    ScanCancelToken token = job.GetCancelToken();
    EXPECT_FALSE(token.Cancelled());
    quit->RequestQuit();
    EXPECT_TRUE(token.Cancelled());
    // The job learns of it at its next question and counts as cancelled.
    EXPECT_TRUE(job.IsCancelled());
    EXPECT_EQ(job.GetState(), JOB_CANCELLED);
}

TEST(AScanCancelToken, withoutAJobIsNeverCancelled)
{
    CScanParam scan;
    CScanThreadParam param(scan, nullptr);
    EXPECT_EQ(param.sink, nullptr);
    EXPECT_FALSE(param.cancel.Cancelled());
    EXPECT_EQ(ScanCancelToken::DecodeProgress(&param.cancel, 0, 0), 1);
    EXPECT_EQ(ScanCancelToken::DecodeProgress(nullptr, 0, 0), 1);
}

TEST(AScanSink, givesTheJobsEntriesAndSettings)
{
    CBrowseScanJob job(BrowseScanJobOptions{.scanKind = SCAN_FOLDER_PASS,
                                            .deliveryMode = DELIVER_ENTRY_HANDLE,
                                            .fastListing = 0});
    CScanParam scan;
    CScanThreadParam param(scan, &job);
    ASSERT_NE(param.sink, nullptr);
    EXPECT_EQ(param.sink->GetEntryCount(), 0);
    EXPECT_EQ(param.sink->GetDeliveryMode(), DELIVER_ENTRY_HANDLE);
    EXPECT_EQ(param.sink->GetFastListing(), 0);
    EXPECT_EQ(param.sink->GetOwner(), nullptr);
}

} // namespace scan_control_test
