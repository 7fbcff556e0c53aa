#pragma once

#include <string>

namespace qk::appearance {

// A text for one control, found by its objectName. Texts are plain text (never markup), GBK.
struct ControlText {
    enum class Property { Caption, Hint };
    std::string objectName; // "TabSheet1", "SpeedButton12", "Button3", "Label7", "N142", ...
    Property property = Property::Caption;
    std::string text;
};

} // namespace qk::appearance
