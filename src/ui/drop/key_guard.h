#pragma once

#include <QObject>

#include "import/drop/drop_rules.h"
#include "ui/main/window_parts.h"

namespace qk::ui {

// The application's key filter, in one place: the reading keys of reader mode (Space, Enter),
// Ctrl+N outside the catalog, the keyboard copy guard and the print guard of protected
// entries, and the keys a protected PDF ignores. The table is the core's
// (import::drop::filterKey); this class reads the window's state into it.
class KeyGuard : public QObject {
    Q_OBJECT
public:
    explicit KeyGuard(WindowParts parts);
    ~KeyGuard() override;

    // After the print button, Ctrl keys pass the copy guard until it next swallows a key.
    void allowPrintOnce() { printAllowance_ = true; }
    // Book setting 46 ("不启动空格及回车快捷翻页").
    bool readingKeysOff() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    import::drop::FilterState state() const;

    WindowParts parts_;
    bool printAllowance_ = false;
};

} // namespace qk::ui
