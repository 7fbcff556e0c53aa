#pragma once

#include <QHash>
#include <QObject>

#include "ui/main/window_parts.h"

class QAction;
class QMenu;

namespace qk::ui {

class PublishController;

// The menu "更新服务器数据": single entries or a branch sent again, the settings and the page
// template brought up to date, the search data, and the space statistics. Each command is one
// run of the publish controller under the upload panel.
class ServerUploadCommands : public QObject {
    Q_OBJECT
public:
    ServerUploadCommands(WindowParts parts, PublishController* publisher);

    // By form name: N206, N5, N7, N200, N136, N150.
    QAction* action(const QString& objectName) const { return actions_.value(objectName); }

    void N206Click(); // "上传当前目录数据"
    void N5Click();   // "上传当前目录及子目录数据"
    void N7Click();   // "更新配置数据到服务器"
    void N200Click(); // "上传更新网页模板数据"
    void N136Click(); // "统计使用空间"
    void N150Click(); // "上传搜索索引数据"

private:
    QAction* add(const char* name, const char* caption, void (ServerUploadCommands::*slot)());
    void uploadCurrent(bool withDescendants);
    // `showuppz`: the settings did not reach the server.
    void showuppz();
    void update();

    WindowParts parts_;
    PublishController* publisher_;
    QMenu* menu_ = nullptr;
    QHash<QString, QAction*> actions_;
};

} // namespace qk::ui
