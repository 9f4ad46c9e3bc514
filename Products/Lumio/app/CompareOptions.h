// CCompareOptions: the image comparison window (exposure warnings,
// histograms, zoom and pan locks, the magnifier, the information shown over
// each picture, under the thumbnails and in the properties panel, and the
// window's last position). Product key.
#pragma once

#include "Products/Lumio/app/OptionsTemplate.h"

#include <cstdint>

class CCompareOptions : public COptionsTemplate
{
public:
    // String resources of the default field list: a group name, four fields.
    static constexpr UINT kFieldGroupString = 35305;
    static constexpr UINT kFieldStrings[] = {35035, 35021, 35022, 35025};
    // "<group:field>" for each default field.
    static CString DefaultFieldList();

    explicit CCompareOptions(const CString& keyPath);
    ~CCompareOptions() override;

    void Load() override;
    void Save() override;
    void SetDefaults() override {}

    void SetWindowRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void GetWindowRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const;

    int32_t ueWarning = 0;
    int32_t oeWarning = 0;
    int32_t ueThreshold = 0;
    int32_t oeThreshold = 255;
    int32_t histogram = 0;
    int32_t histRed = 0;
    int32_t histGreen = 0;
    int32_t histBlue = 0;
    int32_t histGrey = 1;
    int32_t text = 0;
    int32_t prevNextButtons = 1;
    int32_t zoomMode = 3;
    int32_t zoomLock = 1;
    int32_t panLock = 1;
    int32_t maximized = 1;
    int32_t magnifyingGlassPower = 4;
    int32_t magnifyingGlassSmoothing = 1;
    int32_t propertiesPanel = 0;
    CString imageMetaDataFields;
    int32_t imageShowFileName = 1, imageShowFileSize = 1, imageShowDims = 1, imageShowType = 1,
            imageShowDate = 1, imageFieldNames = 1, imageShowMetaData = 1;
    CString thumbMetaDataFields;
    int32_t thumbShowFileName = 1, thumbShowFileSize = 0, thumbShowDims = 0, thumbShowType = 0,
            thumbShowDate = 0, thumbFieldNames = 0, thumbShowMetaData = 1;
    int32_t windowLeft = 0, windowTop = 0, windowRight = 0, windowBottom = 0;
    CString propPanelMetaDataFields;
    int32_t propPanelShowFileName = 1, propPanelShowFileSize = 1, propPanelShowDims = 1, propPanelShowType = 1,
            propPanelShowDate = 1, propPanelFieldNames = 1, propPanelShowMetaData = 1;
};
