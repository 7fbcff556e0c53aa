/*
 * Adds the two commands to the "SettingsMenu" menu and enables them through authoring(parts_) each
 * time the menu is about to show. open creates a dialog for a kind only when its QPointer slot is
 * empty, filling the Context from the session and the folders. Otherwise it brings the existing
 * dialog forward. The dialog deletes itself on close, which nulls the QPointer, so the next call
 * builds it afresh. Each dialog's applied signal is passed on as settingsChanged.
 */
#include "ui/settings/settings_area.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QTabWidget>

#include "appearance/settings_table.h"
#include "catalog/catalog_book.h"
#include "shell/folders.h"
#include "ui/app/notices.h"
#include "ui/main/main_state.h"
#include "ui/session/book_session.h"

namespace qk::ui {

SettingsArea::SettingsArea(const WindowParts& parts) : QObject(parts.window), parts_(parts) {
    setObjectName(QStringLiteral("SettingsArea"));
    QMenu* menu = parts_.menu(QStringLiteral("SettingsMenu"), QStringLiteral("设置(&T)"));
    software_action_ = menu->addAction(QStringLiteral("软件设置(&S)"));
    software_action_->setObjectName(QStringLiteral("N76"));
    book_action_ = menu->addAction(QStringLiteral("文书设置(&L)"));
    book_action_->setObjectName(QStringLiteral("L2"));
    connect(software_action_, &QAction::triggered, this, [this] { openSoftwareSettings(); });
    connect(book_action_, &QAction::triggered, this, [this] { openBookSettings(); });
    // Enabled state and visibility are refreshed only when the menu opens, not at construction.
    connect(menu, &QMenu::aboutToShow, this, &SettingsArea::update);
}

void SettingsArea::update() {
    const bool on = authoring(parts_);
    software_action_->setEnabled(on);
    book_action_->setEnabled(on);
    // Readers never see the author's settings commands.
    if (auto* menu = qobject_cast<QMenu*>(software_action_->parent()))
        menu->menuAction()->setVisible(!parts_.state->readerMode);
}

SettingsDialog* SettingsArea::open(SettingsDialog::Kind kind, QPointer<SettingsDialog>& slot) {
    // The check is repeated here because the commands can be called directly, without going
    // through the menu.
    if (!authoring(parts_)) return nullptr;
    if (!slot) {
        Notices* notices = parts_.notices;
        SettingsDialog::Context context;
        context.bookFolder = parts_.session->folder();
        context.home = parts_.folders->home;
        context.userSettings = parts_.folders->settings;
        context.tempWork = parts_.folders->tempWork;
        // Runs only when the template part asks for it, and fetches the editable book at that
        // time. It sets use-template to 1 on every node in tree order and marks the book changed.
        // It returns false when no book can be edited.
        context.useTemplateEverywhere = [this] {
            catalog::CatalogBook* book = bookForEditing(parts_);
            if (!book) return false;
            for (catalog::CatalogNode* node : book->tree.order())
                node->record().setUseTemplate(1);
            book->markChanged();
            return true;
        };
        slot = new SettingsDialog(
            kind, std::move(context), [notices](const QString& text) { notices->mymessage(text); },
            parts_.window);
        connect(slot, &SettingsDialog::applied, this, &SettingsArea::settingsChanged);
    }
    // An existing dialog is shown, raised and activated instead of being rebuilt.
    slot->show();
    slot->raise();
    slot->activateWindow();
    return slot;
}

SettingsDialog* SettingsArea::openSoftwareSettings() {
    return open(SettingsDialog::Kind::Software, software_);
}

SettingsDialog* SettingsArea::openBookSettings(int page) {
    SettingsDialog* d = open(SettingsDialog::Kind::Book, book_);
    // An out-of-range page leaves the current tab. The default of 0 also brings an already open
    // dialog back to its first tab.
    if (d && page >= 0 && page < d->tabs()->count()) d->tabs()->setCurrentIndex(page);
    return d;
}

SettingsDialog* SettingsArea::openBookName() {
    SettingsDialog* d = openBookSettings();
    // showSetting switches to the tab that holds the book name and gives its editor the focus.
    if (d) d->showSetting(appearance::kBookNameSetting);
    return d;
}

} // namespace qk::ui
