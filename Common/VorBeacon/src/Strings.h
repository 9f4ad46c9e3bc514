// Numbers of the library's texts (Resources/<language>/VorBeacon.lrc) and the
// names and limits it shares between its files.
#pragma once

#include "Platform/win32/Types.h"

#include <cstddef>

namespace beacon
{
enum : UINT
{
    IDS_CONNECT_FAILED_MESSAGE = 101,
    IDS_ERROR_CAPTION = 102,
    IDS_LOG_GENERAL = 103,
    IDS_LOG_SERVER = 104,
    IDS_LOG_CONNECTION = 105,
    IDS_PROGRESS_MESSAGE = 109,
    IDS_PROGRESS_TITLE = 110,
    IDS_LOG_NOT_IMPLEMENTED = 111,
    IDS_LOG_INVALID_PARAM = 112,
    IDS_HTTPS_ENDPOINT = 113,
    IDS_LOG_APPINFO = 114,
    IDS_DOWNLOADED_OF = 115,
    IDS_DOWNLOADED_UNKNOWN = 116,
    IDS_LOG_NOT_IMPLEMENTED_TEXT = 117,
    IDS_LOG_INVALID_PARAM_TEXT = 118,
    IDS_LOG_CONNECTION_TEXT = 119,
    IDS_LOG_SERVER_TEXT = 120,
    IDS_SERVER_ERROR_MESSAGE = 121,
    IDS_HTTP_ENDPOINT = 124,
    IDS_UPDATE_FAILED = 2001,
    IDS_DOWNLOAD_FAILED = 2002,
    IDS_STATIC_PARSE_FAILED = 2003,
    IDS_STATIC_DELETE_FAILED = 2004,
    IDS_STATIC_NO_CONTENTS = 2005,
    IDS_BASE64_FAILED = 2006,
    IDS_STATIC_WRITE_FAILED = 2007,
    IDS_NO_STATIC_PAGE = 2008,
    IDS_APP_PATHS_KEY = 107,
    IDS_PRODUCT_KEY = 108,
    IDS_LIBRARY_LANGUAGE = 705,
    IDS_PROFILE_ID_ALTERED = 4501,
    IDS_PROFILE_ID_ENCODING = 4502,
    IDS_USER_KEY = 4601,
};

// Statuses the library gives meaning to.
constexpr long kStatusDeclined = -1;
constexpr long kStatusDefault = 0;

constexpr const char16_t* kStaticIndexName = u"StaticDefault.dat";
constexpr const char16_t* kPagesFolder = u"StaticPages";
constexpr const char16_t* kCannotConnectPage = u"cannot_connect.htm";
constexpr const char16_t* kDeclinedPage = u"chose_not_to_connect.htm";
// An index line holds at most this many characters; a longer one ends the reading.
constexpr std::size_t kLongestIndexLine = 259;
constexpr std::size_t kIndexStatusWidth = 6;
} // namespace beacon
