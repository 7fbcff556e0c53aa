#pragma once

#include <QObject>
#include <QPointer>

#include "ui/main/window_parts.h"
#include "ui/settings/settings_dialog.h"

class QAction;

// The menu commands "软件设置(&S)" (N76) and "文书设置(&L)" (L2): each opens its settings dialog
// for the open local book, modeless and once at a time; a closed dialog is destroyed, so the
// next opening loads the values again.
namespace qk::ui {

class SettingsArea : public QObject {
    Q_OBJECT
public:
    explicit SettingsArea(const WindowParts& parts);

    // `N76Click`, `L2Click`; `page` selects a tab of the book settings dialog.
    SettingsDialog* openSoftwareSettings();
    SettingsDialog* openBookSettings(int page = 0);
    // The book settings dialog with the book name's control in front (a book program needs
    // a name).
    SettingsDialog* openBookName();
    SettingsDialog* softwareDialog() const { return software_; }
    SettingsDialog* bookDialog() const { return book_; }
    // Follows authoring: the commands work only on a local book of an author.
    void update();

signals:
    // A dialog stored its settings: the book's display and start settings are to be applied.
    void settingsChanged();

private:
    SettingsDialog* open(SettingsDialog::Kind kind, QPointer<SettingsDialog>& slot);

    WindowParts parts_;
    QAction* software_action_ = nullptr;
    QAction* book_action_ = nullptr;
    QPointer<SettingsDialog> software_;
    QPointer<SettingsDialog> book_;
};

} // namespace qk::ui
