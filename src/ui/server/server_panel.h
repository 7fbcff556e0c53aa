#pragma once

#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>

#include "online/confirm_server.h"
#include "online/param_page.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace qk::ui {

class LoginAsker;
struct OnlineSession;

// The server panel (Panel17): the author's own server, entered, confirmed against the server,
// exported and imported. The confirming procedure and the root-folder list run on a worker
// thread; each step is printed in the panel as it starts.
class ServerPanel : public QWidget {
    Q_OBJECT
public:
    // `session` (the record, the paths in force, the working connection) outlives the panel.
    ServerPanel(OnlineSession& session, LoginAsker* asker, QWidget* parent = nullptr);
    ~ServerPanel() override;

    // File dialogs of export and import; tests give the name directly. An empty answer cancels.
    using FileChooser = std::function<QString(bool save)>;
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
    // The book's values written on the test page (book name, version, ...).
    void setBookParams(const online::BookParams& book) { book_ = book; }

    // `N38Click` ("服务器设置"): fills the boxes from the record and shows the panel.
    // `required`: no configuration is in force and the work area is disabled meanwhile.
    void N38Click(bool required = false);
    void Button38Click(); // "确定"
    void Button32Click(); // "获取web路径"
    void Button47Click(); // "关闭"
    void Button48Click(); // "导出"
    void Button52Click(); // "导入"
    void CheckBox41Click(bool checked);
    void ListBox3DblClick(int row);

    bool busy() const { return busy_; }
    bool required() const { return required_; }
    QString stepLog() const;
    std::filesystem::path configFile() const;

signals:
    void confirmed(); // a configuration is in force (confirmed or imported)
    // The FTP path changed or a configuration was imported: the catalog comes from the server.
    void serverChanged();
    // Step 14: settings of the adopted book were fetched into these files.
    void bookSettingsFetched(const QString& bookStart, const QString& bookSettings);
    // Closed or failed to import while a configuration was required: the main window closes.
    void closeProgramRequested();
    void busyChanged(bool busy);

private:
    void buildPanel();
    void setBusy(bool busy);
    void appendStep(int number, const QString& what);
    online::ServerForm form() const;

    OnlineSession& session_;
    LoginAsker* asker_;
    FileChooser chooseFile_;
    online::BookParams book_;
    std::unique_ptr<online::FtpConnection> test_; // the panel's test connection
    bool busy_ = false;
    bool required_ = false;

    QLineEdit* address_ = nullptr;
    QLineEdit* ftpPath_ = nullptr;
    QLineEdit* httpPath_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLineEdit* port_ = nullptr;
    QLineEdit* space_ = nullptr;
    QCheckBox* passive_ = nullptr;
    QListWidget* roots_ = nullptr;
    QPlainTextEdit* steps_ = nullptr;
    QList<QPushButton*> buttons_;
};

} // namespace qk::ui
