// The browser's properties pane (toggle 2003): InstallPropertiesPane has
// the browser make a CPropertyBar2 over its catalog, attached to its
// notices, for that toggle.
#pragma once

void InstallPropertiesPane();
