#pragma once

#include <filesystem>
#include <string>

#include "shell/command_line.h"

namespace qk::ui {

// The run's state that the main window keeps for every area (texts GBK). The open book and
// its current entry are the book session's.
struct MainState {
    bool readerMode = false;
    CommandLine commandLine;    // linked book address and start entry
    std::string userName;       // login user (author mode)
    std::string bookId;         // the open book; names the per-book scratch subfolders
    std::string bookAddress;    // the book's server address (reader mode)
    std::string serverPathWord; // server folder of the catalog files ("mldata")
    int searchMode = 0;
    bool catalogLoaded = false;
    bool entryModified = false; // entry content modified
    int changesNotUploaded = 0; // 1: changes wait for the upload
    bool pageEditing = false;   // the book was opened for page editing
    bool viewerOnly = false;    // the book is viewer-only: no edit tool buttons
    bool foreignLanguage = false;
    std::filesystem::path dialogFolder; // initial folder of the open and save dialogs
};

} // namespace qk::ui
