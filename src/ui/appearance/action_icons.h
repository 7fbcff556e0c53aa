#pragma once

#include <QIcon>
#include <QString>

class QWidget;

// Pictures of the window's commands, assigned in one place so that areas adding commands never
// touch each other's files. Icons are looked up by freedesktop name in the desktop's theme,
// then in the program's own SVG set (":/qkbook/icons"), so the window looks finished under any
// theme and without one. A command is matched by its objectName first, then by a word of its
// caption; a command that matches nothing gets the neutral command picture.
namespace qk::ui {

class ActionIcons {
public:
    // Makes theme look-ups work where no desktop sets a theme (offscreen, bare X sessions).
    static void ensureTheme();
    // The freedesktop name for a command; empty when nothing matches.
    static QString iconName(const QString& objectName, const QString& caption);
    // A theme icon by name, the program's own picture when the theme lacks it.
    static QIcon themed(const QString& name);
    // Gives every action below `root` (menus, tool bars, tool buttons) that has no picture yet
    // its picture; menu-bar titles stay text only.
    static void apply(QWidget* root);
};

} // namespace qk::ui
