/*
 * Applies a list of caption and hint texts to the controls found by object name under a root
 * object. Each entry's text is converted from GBK. Hint entries set a tool tip on any action or
 * widget. Caption entries try, in order, an action, a button, a label, a tab page and a top-level
 * window. Only the texts that land on a fitting control are counted.
 */
#include "ui/main/control_texts.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextDocument>
#include <QWidget>

#include "ui/app/gbk_text.h"

namespace qk::ui {

namespace {

// The tab widget that shows `page` as one of its tabs, if any.
QTabWidget* tabWidgetOf(QWidget* page, int* index) {
    // A QTabWidget keeps its pages inside an inner QStackedWidget, so a tab page's parent is that
    // stack and the stack's parent is the tab widget. Any other parentage means the widget is not
    // a tab page.
    QWidget* stack = page->parentWidget();
    if (!qobject_cast<QStackedWidget*>(stack)) return nullptr;
    auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget());
    if (!tabs) return nullptr;
    *index = tabs->indexOf(page);
    // indexOf returns -1 when the page is not one of the tabs, and then no tab widget is reported.
    return *index >= 0 ? tabs : nullptr;
}

// Order matters: buttons and labels are also QWidgets, so they are tried before the generic widget
// branch. A widget that is neither a tab page nor a window gets nothing, and false is returned.
bool setCaption(QObject* target, const QString& text) {
    if (auto* action = qobject_cast<QAction*>(target)) {
        action->setText(text);
        return true;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(target)) {
        button->setText(text);
        return true;
    }
    if (auto* label = qobject_cast<QLabel*>(target)) {
        // The format is forced to plain text so that markup in a caption shows literally.
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
        return true;
    }
    if (auto* widget = qobject_cast<QWidget*>(target)) {
        int index = -1;
        if (QTabWidget* tabs = tabWidgetOf(widget, &index)) {
            tabs->setTabText(index, text);
            return true;
        }
        if (widget->isWindow()) {
            widget->setWindowTitle(text);
            return true;
        }
    }
    return false;
}

bool setHint(QObject* target, const QString& text) {
    // Tool tips would take text that looks like markup as rich text; escape it first.
    const QString tip = text.isEmpty() ? QString() : Qt::convertFromPlainText(text);
    if (auto* action = qobject_cast<QAction*>(target)) {
        action->setToolTip(tip);
        return true;
    }
    if (auto* widget = qobject_cast<QWidget*>(target)) {
        widget->setToolTip(tip);
        return true;
    }
    return false;
}

QObject* findByName(QObject* root, const QString& name) {
    // The root itself can be the target. Otherwise findChild searches all descendants and returns
    // one match, so when two controls share a name only one of them takes the text.
    if (root->objectName() == name) return root;
    return root->findChild<QObject*>(name);
}

} // namespace

int applyControlTexts(QObject* root, const std::vector<appearance::ControlText>& texts) {
    int applied = 0;
    for (const auto& entry : texts) {
        QObject* target = findByName(root, QString::fromStdString(entry.objectName));
        // A name with no object under root is skipped and not counted.
        if (!target) continue;
        const QString text = fromGbk(entry.text);
        const bool done = entry.property == appearance::ControlText::Property::Hint
                              ? setHint(target, text)
                              : setCaption(target, text);
        if (done) ++applied;
    }
    return applied;
}

} // namespace qk::ui
