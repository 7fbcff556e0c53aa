#pragma once

#include <QEvent>
#include <QMessageBox>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QTimer>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "temp_env.h"

namespace uitest {

// What a modal box showed before it was answered.
struct SeenBox {
    QString caption;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
};

// Answers every modal box that opens while it lives (with its default or escape button) and
// remembers what each showed, so code that asks or reports can run unattended.
class BoxAnswerer : public QObject {
    Q_OBJECT
public:
    explicit BoxAnswerer(QMessageBox::StandardButton answer = QMessageBox::NoButton);
    const std::vector<SeenBox>& seen() const { return seen_; }

private:
    void poll();
    QTimer timer_;
    QMessageBox::StandardButton answer_;
    std::vector<SeenBox> seen_;
};

// Path of the built program.
QString programPath();

// The process environment pointing the program at the folders of `env`.
QProcessEnvironment processEnvironment(const qktest::TempEnv& env);

// Runs the event loop until `done` returns true or `timeoutMs` passes; returns `done()`.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 20000);

// A control of `parent` by its form name (the name the language file uses).
template <class T> T* named(const QObject* parent, const char* name) {
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (!found) throw std::runtime_error(std::string("no control ") + name);
    return found;
}

// Counts the key presses that reach the widget it is installed on, that is, what got past the
// program's key guard.
struct KeyPressCounter : QObject {
    int keys = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) ++keys;
        return false;
    }
};

} // namespace uitest
