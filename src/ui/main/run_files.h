#pragma once

#include "shell/folders.h"
#include "ui/main/main_state.h"

namespace qk::ui {

// `deleteallfile` at the program's end: this window's line in the instance registry and the
// run's scratch files of the open book. Failures never stop the end.
void removeRunFiles(const FolderSet& folders, const MainState& state);

} // namespace qk::ui
