// The operation pages' makers, handed to the wizard's main page: the program
// calls InstallBatchOperationPages once at start (and a test before it runs
// the wizard); from then on choosing an operation in the main page's list
// shows its page.
#pragma once

namespace batchpages
{
// Installs the maker of every page of this folder for its operation type.
void InstallBatchOperationPages();
} // namespace batchpages
