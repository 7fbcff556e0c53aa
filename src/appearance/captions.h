#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "appearance/control_text.h"

// Translatable captions the main window keeps beside its message table (GBK): the left-pane
// tabs, the toolbar caption slots, the two context menus and the three password prompts.
namespace qk::appearance {

struct Captions {
    static constexpr int kToolbarSlots = 97;

    std::array<std::string, 4> tabs;                              // TabSheet1..4
    std::array<std::string, kToolbarSlots + 1> toolbar;           // slot n -> SpeedButton n (1..97)
    std::vector<std::pair<std::string, std::string>> catalogMenu; // objectName, caption
    std::vector<std::pair<std::string, std::string>> contentMenu;
    std::string readingPasswordTitle; // "阅读密码"  (BLSTR readtsmm)
    std::string entryPasswordTitle;   // "目录密码"  (BLSTR mltsmm)
    std::string bookPasswordTitle;    // "打开图书密码" (BLSTR openbtsmm)

    // The built-in captions.
    static Captions defaults();

    // Caption of a menu item by objectName (either menu); empty when unknown.
    std::string menuCaption(const std::string& objectName) const;

    // Every caption as a control assignment (tabs, toolbar buttons with a slot text, menu
    // items), for the UI to apply to its widgets by objectName.
    std::vector<ControlText> assignments() const;
};

} // namespace qk::appearance
