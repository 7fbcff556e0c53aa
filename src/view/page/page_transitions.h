#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/status.h"

// Page transitions: the stored pages carry the enter/exit META tags; the web engine gets an
// equivalent CSS animation for the enter transition.
namespace qk::view {

// Transition mode setting: 0 none, 1 pictures, 2 pages, 3 both.
// True when `htmlxgshow` runs for an entry of `kind` shown in reader mode.
bool transitionApplies(int kind, int transitionMode);

// The META text `htmlxgshow` appends: Page-Enter, and with mode 10 CR + Page-Exit.
std::string transitionMetaText(int transitionNumber, int mode);

// `htmlxgshow`: appends the META tags when the page exists.
Status htmlxgshow(const std::filesystem::path& page, int mode, int transitionNumber);

// The Page-Enter transition number written into a page, if any.
std::optional<int> pageEnterTransition(std::string_view page);

// UTF-8 JavaScript playing the enter transition `number` (0-23; 50 and others pick one at
// random) over three seconds. Page-Exit has no counterpart: a navigation is not delayed.
std::string engineTransitionScript(int number);

} // namespace qk::view
