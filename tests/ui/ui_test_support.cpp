/*
 * Provides helpers for the widget tests. BoxAnswerer polls every 20 ms for a modal message box,
 * records it and closes it. programPath() and processEnvironment() point a child program at the
 * built binary and a test's private folders. waitUntil() keeps the event loop running while it
 * polls a condition.
 */
#include "ui_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QTest>

namespace uitest {

BoxAnswerer::BoxAnswerer(QMessageBox::StandardButton answer) : answer_(answer) {
    timer_.setInterval(20);
    connect(&timer_, &QTimer::timeout, this, &BoxAnswerer::poll);
    timer_.start();
}

void BoxAnswerer::poll() {
    // Only a modal QMessageBox is handled, and other modal widgets are ignored. Each box seen adds
    // one record of its title, text and text format.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    seen_.push_back({box->windowTitle(), box->text(), box->textFormat()});
    // Buttons are tried in order: the requested answer, then the default button, then the escape
    // button. With none of these, the box is rejected.
    QAbstractButton* button = answer_ != QMessageBox::NoButton ? box->button(answer_) : nullptr;
    if (!button) button = box->defaultButton();
    if (!button) button = box->escapeButton();
    if (button)
        button->click();
    else
        box->reject();
}

QString programPath() {
    return QStringLiteral(QKBOOK_PROGRAM);
}

// Starts from the current environment and overrides the home, config and runtime folders with the
// TempEnv's, forcing the offscreen platform.
QProcessEnvironment processEnvironment(const qktest::TempEnv& env) {
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.insert("QKBOOK_HOME", QString::fromStdString(env.home().string()));
    pe.insert("XDG_CONFIG_HOME", QString::fromStdString(env.config().string()));
    pe.insert("XDG_RUNTIME_DIR", QString::fromStdString(env.runtime().string()));
    pe.insert("QT_QPA_PLATFORM", "offscreen");
    return pe;
}

// The condition is checked before the deadline on every pass, so a condition that is already true
// returns true even with a timeout of 0. qWait(20) processes events between checks.
bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QTest::qWait(20);
    }
    return true;
}

} // namespace uitest
