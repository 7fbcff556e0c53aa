#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "office/office_entries.h"
#include "shell/folders.h"

// The places the office commands of qkb work in: the book, and a private scratch folder of
// this run that the caller removes.
namespace qkb {

inline bool officePlaces(const std::filesystem::path& book, const char* cmd,
                         qk::office::OfficePlaces& places) {
    std::filesystem::path temp;
    if (qk::Status st = qk::makePrivateTempFolder(temp); !st) {
        std::fprintf(stderr, "qkb %s: %s\n", cmd, st.message().c_str());
        return false;
    }
    const std::string run = std::string(cmd) + "-" + std::to_string(::getpid());
    places.content.working = book;
    places.content.tempWork = qk::tempWorkFolder(temp, false) / run;
    places.scratch = temp / run;
    return true;
}

inline void removePlaces(const qk::office::OfficePlaces& places) {
    std::error_code ec;
    std::filesystem::remove_all(places.content.tempWork, ec);
    std::filesystem::remove_all(places.scratch, ec);
}

} // namespace qkb
