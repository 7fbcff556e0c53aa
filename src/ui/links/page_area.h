#pragma once

#include <QObject>
#include <functional>

#include "ui/main/window_parts.h"

namespace qk::ui {

class PageCommands;
class TextLinkController;

// The page commands in the window: the menu "网页" with back and forward over linked entries,
// the page link editor, the catalog link pages and the page turned into a picture; catalog
// links and navigation words of the text view go where page links go.
class PageArea : public QObject {
    Q_OBJECT
public:
    PageArea(WindowParts parts, TextLinkController* textLinks, std::function<bool()> saveCatalog);

    PageCommands* commands() const { return commands_; }

private:
    WindowParts parts_;
    PageCommands* commands_ = nullptr;
};

} // namespace qk::ui
