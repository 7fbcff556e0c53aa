#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "online/server_state.h"
#include "online/transport.h"
#include "online/upload/publish_job.h"
#include "ui/main/window_parts.h"

class QAction;

namespace qk::ui {

class UploadPanelWidget;
struct OnlineSession;

// Publishing the open book from the window: 文件 › "保存并上传数据" saves, then runs one publish
// run off the UI thread under the upload panel (progress and "取消"); the question at closing
// when changes wait for the upload.
class PublishController : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<bool()> saveCatalog;                   // reports its own failure
        std::function<const OnlineSession*()> onlineSession; // the author's login, if any
    };

    PublishController(WindowParts parts, Hooks hooks);
    ~PublishController() override;

    // The author's server for publishing (handed over by the login; tests give their own).
    void setPublishServer(online::ServerState state, std::unique_ptr<online::FtpConnection> ftp);
    bool publishServerSet() const { return ftp_ != nullptr; }
    // "保存并上传数据": saves, then publishes off the UI thread. False when it could not start.
    bool upalldataClick();
    // "上传搜索索引数据".
    bool uploadSearchData();
    bool publishing() const { return publishing_; }
    UploadPanelWidget* uploadPanel() const { return panel_; }
    const online::PublishReport& lastReport() const { return report_; }
    // A close while publishing is refused; otherwise the not-uploaded flag follows the book.
    bool keepOpenForUpload();
    // "修改的内容还没有上传，是否上传？" at closing: true when the close waits for the upload.
    bool askUploadPendingChanges();
    void setVisible(bool visible);

signals:
    void finished();

private:
    bool start(bool searchData);
    void finish(online::PublishOutcome& outcome);

    WindowParts parts_;
    Hooks hooks_;
    std::unique_ptr<online::FtpConnection> ftp_;
    std::unique_ptr<online::ServerState> server_;
    UploadPanelWidget* panel_ = nullptr;
    QAction* action_ = nullptr;
    online::PublishReport report_;
    bool publishing_ = false;
};

} // namespace qk::ui
