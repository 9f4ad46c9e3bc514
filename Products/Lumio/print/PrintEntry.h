// The ways into printing: seven functions that run the print dialog
// modally for a request, each with its launch kind (which formats the
// dialog offers) and its pictures (directory entries, or pictures held in
// memory). The browser, the viewer and the command line call them.
//
//     CPrintJobSettings request;
//     request.title = u"Lumio";
//     request.settingsKey = productKey + u"\\PrintOptions";
//     RunPrintDialog(request, data, options, &entries);
//
// Each returns 1 when the dialog ran, 0 when it did not. The entries and
// the pictures stay the caller's. User-interface thread only.
#pragma once

#include "Common/foundation/RefCountPtr.h"
#include "Common/plugins/PrintSettings.h"

#include <vector>

class CBrowserOptions;
class CDataManager;
class CDirRefTable;
class Image;

// Launch kind 0: full page, contact sheet or layouts, starting with the
// format last used.
int RunPrintDialog(const CPrintJobSettings& request, CDataManager* data, LockedRefCountPtr<CBrowserOptions> options,
                   const CDirRefTable* entries);
// Launch kind 1: full pages only.
int RunFullPagePrintDialog(const CPrintJobSettings& request, CDataManager* data,
                           LockedRefCountPtr<CBrowserOptions> options, const CDirRefTable* entries);
// Launch kind 2: printed contact sheets only.
int RunContactSheetPrintDialog(const CPrintJobSettings& request, CDataManager* data,
                               LockedRefCountPtr<CBrowserOptions> options, const CDirRefTable* entries);
// Launch kind 3: contact sheets written to image files.
int RunContactSheetOutputDialog(const CPrintJobSettings& request, CDataManager* data,
                                LockedRefCountPtr<CBrowserOptions> options, const CDirRefTable* entries);
// Launch kind 4: layouts only.
int RunLayoutPrintDialog(const CPrintJobSettings& request, CDataManager* data,
                         LockedRefCountPtr<CBrowserOptions> options, const CDirRefTable* entries);
// Launch kind 0 on edited pictures: entry i printed from pictures[i],
// decoded first (with a progress window the user may cancel: 0).
int RunPrintDialogForEditedPictures(const CPrintJobSettings& request, CDataManager* data,
                                    LockedRefCountPtr<CBrowserOptions> options, const CDirRefTable* entries,
                                    const std::vector<Image*>& pictures);
// Launch kind 0 on pictures alone (changed in memory), each named by the
// request's picture name; their EXIF tag numbers are collected.
int RunPrintDialogForPictures(const CPrintJobSettings& request, const std::vector<Image*>& pictures);

// The runner the browser, the viewer and the command line reach the
// dialog through: the dialog of launch kind `kind` for the entries.
int RunPrintDialogOfKind(int kind, const CPrintJobSettings& request, CDataManager* data,
                         LockedRefCountPtr<CBrowserOptions> options, const CDirRefTable* entries);
