// One complete set of batch settings (CBatchProfile): a settings object of
// every operation and the output options, the profile's name and folder,
// the operations' display names with their indexes, and the table of the
// thirteen image operations; and the whole batch-profile document as text.
//
//     CBatchProfile profile;
//     profile.m_crop.SetActivated(1);
//     CStringArray names;
//     profile.GetActiveOperationNames(names);        // 1: "Crop"
//     WriteTextFile(path, profile.GetXMLString().ToUtf8()); // CR LF in the file
//
// The table does not own its items: they are the profile's own members.
// A profile is used by one thread at a time and never copied.
#pragma once

#include "Common/foundation/Table.h"
#include "Products/Lumio/batch/settings/BatchChannelMixer.h"
#include "Products/Lumio/batch/settings/BatchColor.h"
#include "Products/Lumio/batch/settings/BatchCrop.h"
#include "Products/Lumio/batch/settings/BatchExposure.h"
#include "Products/Lumio/batch/settings/BatchImageOverlay.h"
#include "Products/Lumio/batch/settings/BatchLCE.h"
#include "Products/Lumio/batch/settings/BatchNoiseRemoval.h"
#include "Products/Lumio/batch/settings/BatchOutputOption.h"
#include "Products/Lumio/batch/settings/BatchPlusResize.h"
#include "Products/Lumio/batch/settings/BatchPlusRotate.h"
#include "Products/Lumio/batch/settings/BatchTextOverlay.h"
#include "Products/Lumio/batch/settings/BatchVignette.h"

#include <vector>

class CBatchProfile : public Table<CBatchPlusOperation>
{
public:
    // The operation indexes (the display names' pairs).
    enum Index
    {
        kRotate = 0,
        kCrop = 1,
        kResize = 2,
        kColor = 3,
        kChannelMixer = 4,
        kSepia = 5,
        kExposure = 6,
        kShadowHighlight = 7,
        kSharpness = 8,
        kNoiseRemoval = 9,
        kVignette = 10,
        kTextOverlay = 11,
        kImageOverlay = 12,
        kNone = 13,
    };

    CBatchProfile();
    ~CBatchProfile() override;
    CBatchProfile(const CBatchProfile&) = delete;
    CBatchProfile& operator=(const CBatchProfile&) = delete;

    // The fourteen display names with their indexes, and the table of the
    // thirteen image operations when it is empty.
    void InitOperations();
    // The document: the XML declaration, VorSystems, Lumio, BatchProcess and
    // each operation's element at 12 blanks in the document's order.
    CString GetXMLString() const;
    // The display names of the activated image operations in index order
    // (never the output options); how many.
    int GetActiveOperationNames(std::vector<CString>& names) const;
    // The index of the display name, case ignored; -1 for any other text.
    int GetOperationIndex(const CString& name) const { return m_operationNames.GetNumber(name); }
    CString GetName() const { return m_strName; }
    void SetName(const CString& name) { m_strName = name; }
    CString GetPath() const { return m_strPath; }
    void SetPath(const CString& path) { m_strPath = path; }
    void Dump() const;

    CString m_strName;
    CString m_strPath;
    CBatchWordList m_operationNames;
    CBatchCrop m_crop;
    CBatchPlusResize m_resize;
    CBatchPlusRotate m_rotate;
    CBatchVignette m_vignette;
    CBatchExposure m_exposure;
    CBatchLCE m_lce;
    CBatchSharpness m_sharpness;
    CBatchColor m_color;
    CBatchChannelMixer m_channelMixer;
    CBatchSepia m_sepia;
    CBatchTextOverlay m_textOverlay;
    CBatchImageOverlay m_imageOverlay;
    CBatchNoiseRemoval m_noiseRemoval;
    CBatchOutputOption m_outputOption;

private:
    // The image operation of an index, or null (13 and beyond).
    const CBatchPlusOperation* OperationOfIndex(int index) const;
};
