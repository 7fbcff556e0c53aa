#pragma once

// Which text commands the main window offers, from the view in front and the run's mode.
namespace qk::ui {

struct TextToolContext {
    bool bookOpen = false;
    bool textShown = false; // the text view is the view in front
    bool readOnly = true;   // the text view is read-only (edit level, browse-only)
    bool readerMode = false;
    bool browseOnly = false;
    int kind = -1; // content kind of the shown entry
};

struct TextToolAvailability {
    bool edit = false; // styles, alignment, paragraph, painter, tidy, links, cut and paste
    bool font = false; // readers may change the font of what they read
    bool zoom = false; // rich-text entries only
};

TextToolAvailability textToolAvailability(const TextToolContext& c);

} // namespace qk::ui
