/*
 * Replaces tool-bar pictures with the book's own image files. load collects, per folder, each
 * known button's file into icons keyed by button name and by caption hint, and lets some hints
 * borrow another's picture. It then gives each tool-bar command, and each standalone tool button,
 * the picture matching its name or plain caption text. A command's built-in icon is kept in a
 * dynamic property, so that a later load without a picture for it puts that icon back.
 */
#include "ui/appearance/tool_button_pictures.h"

#include <QAction>
#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include "appearance/window_look.h"

namespace qk::ui {
namespace {

// Property that holds a target's icon from before the first replacement; it is invalid while the
// built-in icon is shown.
constexpr const char* kBuiltIn = "qkBuiltInIcon";

// "后退(&B)" and "&Back" shown without their accelerator marks.
QString plainText(QString text) {
    // Only a trailing "(&X)" is removed whole; any other '&' is simply dropped.
    static const QRegularExpression accel(QStringLiteral("\\(&.\\)$"));
    text.remove(accel);
    text.remove(QLatin1Char('&'));
    return text.trimmed();
}

// Something that shows a picture: a command or a tool button without a command.
struct Target {
    QObject* object;
    QString name, text;
    void setIcon(const QIcon& icon) const {
        if (auto* a = qobject_cast<QAction*>(object))
            a->setIcon(icon);
        else if (auto* b = qobject_cast<QToolButton*>(object))
            b->setIcon(icon);
    }
    QIcon icon() const {
        if (auto* a = qobject_cast<QAction*>(object)) return a->icon();
        if (auto* b = qobject_cast<QToolButton*>(object)) return b->icon();
        return {};
    }
};

// Tool buttons that belong to a tool bar, or that show a command, are skipped here, so each
// picture slot is listed once through its command.
std::vector<Target> targetsOf(QWidget* window) {
    std::vector<Target> out;
    for (QToolBar* bar : window->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (!a->isSeparator()) out.push_back({a, a->objectName(), plainText(a->text())});
    for (QToolButton* b : window->findChildren<QToolButton*>())
        if (!b->defaultAction() && !qobject_cast<QToolBar*>(b->parentWidget()))
            out.push_back({b, b->objectName(), plainText(b->text())});
    return out;
}

} // namespace

int ToolButtonPictures::load(const std::vector<std::filesystem::path>& folders) {
    // The book's picture of each hint, from the last folder that has a loadable file.
    QHash<QString, QIcon> byHint;
    QHash<QString, QIcon> byName;
    // QHash::insert replaces an existing entry, so a later folder overrides an earlier one for the
    // same button.
    for (const auto& folder : folders) {
        for (const appearance::ToolButtonPicture& b : appearance::toolButtonPictures()) {
            const auto file = folder / appearance::toolButtonPictureFile(b.button);
            std::error_code ec;
            if (!std::filesystem::is_regular_file(file, ec)) continue;
            const QPixmap pm(QString::fromStdString(file.string()));
            if (pm.isNull()) continue;
            byName.insert(QString::fromLatin1(b.button), QIcon(pm));
            byHint.insert(QString::fromUtf8(b.hint), QIcon(pm));
        }
    }
    // A borrowed hint takes the source hint's picture even when it had one of its own; a source
    // without a picture leaves it alone.
    for (const appearance::BorrowedPicture& b : appearance::borrowedToolButtonPictures())
        if (byHint.contains(QString::fromUtf8(b.fromHintUtf8)))
            byHint.insert(QString::fromUtf8(b.hintUtf8),
                          byHint.value(QString::fromUtf8(b.fromHintUtf8)));

    int shown = 0;
    for (const Target& t : targetsOf(window_)) {
        // An exact name match wins over a caption match.
        QIcon icon = byName.value(t.name);
        if (icon.isNull()) icon = byHint.value(t.text);
        const QVariant builtIn = t.object->property(kBuiltIn);
        if (!icon.isNull()) {
            // The built-in icon is saved only on the first replacement, so repeated loads never
            // save a book picture as the original.
            if (!builtIn.isValid()) t.object->setProperty(kBuiltIn, t.icon());
            t.setIcon(icon);
            ++shown;
        } else if (builtIn.isValid()) {
            t.setIcon(builtIn.value<QIcon>());
            t.object->setProperty(kBuiltIn, QVariant());
        }
    }
    return shown;
}

} // namespace qk::ui
