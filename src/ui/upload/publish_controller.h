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
    // Another server came into force: the next run takes it from the login.
    void forgetPublishServer();
    // "保存并上传数据": saves, then publishes off the UI thread. False when it could not start.
    bool upalldataClick();
    // "上传搜索索引数据".
    bool uploadSearchData();
    // One run of `work` on the open book off the UI thread under the upload panel, as a
    // publication runs; `after` sees its outcome on the UI thread. False when it could not
    // start (no book, no server, a run going on, the shown entry not saved).
    using Work = std::function<online::PublishOutcome(online::PublishJob&, catalog::CatalogBook&,
                                                      const online::PublishOptions&)>;
    bool startJob(Work work, std::function<void(const online::PublishOutcome&)> after = {});
    // The account the open book is published to (the login's, or the one set); nullptr, after
    // the message, without a book or a server.
    const online::ServerState* publishAccount() { return ensureServer() ? server_.get() : nullptr; }
    // "统计使用空间" for the open book (UTF-8); empty without a book or server.
    std::string spaceStatistics();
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
    bool ensureServer();
    void finish(online::PublishOutcome& outcome,
                const std::function<void(const online::PublishOutcome&)>& after);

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
