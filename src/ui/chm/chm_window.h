#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>

#include "export/chm/chm_compile.h"
#include "export/chm/chm_project.h"
#include "export/export_book.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTextBrowser;

namespace qk::ui {

// What the window needs of the main window when it is shown (`chm1Click`).
struct ChmSetup {
    std::optional<exports::ExportBook> book;
    exports::ChmWindowBounds window;       // the main window's bounds
    int catalogWidth = 200;                // the catalog pane's width: the navigation pane's preset
    std::filesystem::path settingsFile;    // "inipz.ini" in the settings folder
    std::function<void(const QUrl&)> open; // opens the result; unset: the desktop's viewer
};

// The help-file window (TFchm): the output path, the help window's options, the start button,
// the progress line, the message box and the compiler's two line lists. The project is written
// and compiled off the window's thread; the window stays modal meanwhile.
class ChmWindow : public QWidget {
    Q_OBJECT
public:
    explicit ChmWindow(QWidget* parent = nullptr);

    // `FormCreate` for the book at hand: presets the navigation width and the last path.
    void setup(ChmSetup setup);
    // `FormShow`: without the compiler the message box says so and the start button stays off.
    void FormShow();
    void Button1Click(); // "浏览"
    void Button2Click(); // "生成chm文件"
    // Generates into `output` without asking (the start button after the output was chosen).
    void generate(const std::filesystem::path& output);

    exports::ChmOptions options() const;
    bool busy() const { return busy_; }
    const exports::ChmJob& lastJob() const { return last_; }
    void setCompiler(std::filesystem::path compiler) { compiler_ = std::move(compiler); }

signals:
    void finished(bool ok);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void say(const QString& line);
    void done(exports::ChmJob& job);

    ChmSetup setup_;
    std::filesystem::path compiler_;
    exports::ChmJob last_;
    bool busy_ = false;
    QLineEdit* path_ = nullptr;
    QPushButton* browse_ = nullptr;
    QPushButton* start_ = nullptr;
    QCheckBox* home_ = nullptr;
    QCheckBox* favourites_ = nullptr;
    QCheckBox* search_ = nullptr;
    QCheckBox* advanced_ = nullptr;
    QCheckBox* noToolbar_ = nullptr;
    QCheckBox* index_ = nullptr;
    QSpinBox* width_ = nullptr;
    QLabel* progress_ = nullptr;
    QTextBrowser* messages_ = nullptr;
    QListWidget* log_ = nullptr;
    QListWidget* lines_ = nullptr;
};

} // namespace qk::ui
