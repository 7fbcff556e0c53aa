#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "appearance/captions.h"
#include "appearance/control_text.h"
#include "appearance/message_table.h"

// The language file "slanguage.ini" (GBK INI). Loading it replaces the built-in texts and
// switches on foreign-language mode. Unknown sections and keys are ignored; a key missing from
// the file leaves the current text.
namespace qk::appearance {

inline constexpr const char* kLanguageFileName = "slanguage.ini";
inline constexpr const char* kForeignAppTitle = "QKDX";

struct LanguageResult {
    bool loaded = false; // the file exists: foreign-language mode is on
    // Texts for controls that are not in the captions table: hints of SpeedButton1..105,
    // captions of SpeedButtons without a toolbar slot text, ColorButton1..27, Button1..53,
    // Label1..53. The UI skips names it does not have.
    std::vector<ControlText> controls;
};

// `loadlang`: applies the file to `messages` and `captions` (and sets the foreign caption
// "QKDX 2.4.3" on `messages`); returns the control texts. A missing file changes nothing.
LanguageResult loadlang(const std::filesystem::path& file, MessageTable& messages,
                        Captions& captions);
// The same over file content already read (for tests and fuzzing).
LanguageResult applyLanguageText(std::string_view iniText, MessageTable& messages,
                                 Captions& captions);

} // namespace qk::appearance
