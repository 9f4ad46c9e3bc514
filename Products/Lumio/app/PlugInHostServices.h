// The host services command plug-ins receive in their invoke block (and
// pane plug-ins, fourteen of them, in their start block): a
// file's picture information, its pages as packed DIBs, saving through the
// encoder plug-ins, the encoders' formats, a few catalog fields read and
// written by name, the originals and developed folders' names, the calling
// window and its component manager. Every text crosses as UTF-8; blocks
// handed to the plug-in are made with malloc and become the plug-in's.
//
// The services act for the window a command runs in, the invocation
// context: set it around the call (InvocationScope) so that the catalog
// fields reach that window's data manager. Every failure is a result code;
// nothing is shown.
//
// User-interface thread only (the thread that invoked the command).
#pragma once

#include "Common/plugins/PlugInInterface.h"

#include <optional>
#include <string>

class IBrowser;

namespace pluginhost
{
// The window a command runs for (null outside a command).
IBrowser* InvocationContext();

// Sets the invocation context for its lifetime, then puts the earlier one back.
class InvocationScope
{
public:
    explicit InvocationScope(IBrowser* browser);
    ~InvocationScope();
    InvocationScope(const InvocationScope&) = delete;
    InvocationScope& operator=(const InvocationScope&) = delete;

private:
    IBrowser* previous;
};

// The item selection dialog the SelectItems service runs for the window
// of the invocation (installed by the file lists at start-up): 0 on OK,
// -6 on Cancel, -1 otherwise. Without one the service answers -1.
using SelectItemsRunner = int32_t (*)(CXP_SelectRequest* request, IBrowser* owner);
void SetSelectItemsRunner(SelectItemsRunner runner);

// The twenty services into the block's service slots.
void FillCommandServices(CXP_InvokeInfo& block);
// The fourteen pane services into the start block; they act for the
// window the block's `host` names (its IBrowser).
void FillPaneServices(PXP_StartInfo& block);

// A path as a plug-in receives it (UTF-8), or nothing when it does not
// convert back (a lone surrogate).
std::optional<std::string> ToPlugInText(const std::u16string& text);
std::u16string FromPlugInText(const char* text);

// A copy of `bytes` bytes in a block made with malloc; null when memory runs out.
void* HandOver(const void* bytes, size_t size);
} // namespace pluginhost
