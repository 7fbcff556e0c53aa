#pragma once

#include <QObject>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "shell/secret_store.h"
#include "ui/main/window_parts.h"

class QAction;

namespace qk::bookexe {
struct UpdateKeyReport;
}

namespace qk::ui {

class ExePanel;
class VersionDialog;
struct OnlineSession;

// The author's book programs: "生成EXE文件(&M)" (`N1Click`, the export panel, `saveexe`), and
// "更新EXE文件版本信息" (`N197Click`, `TForm14`): a new program signed, put on the server and
// registered, so readers' copies update themselves.
class ExeArea : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<const OnlineSession*()> onlineSession;
        std::function<void()> publish; // "保存并上传数据"
        // The book settings dialog, on the page with the book name.
        std::function<void()> openBookSettings;
    };
    ExeArea(WindowParts parts, Hooks hooks);

    void N1Click();
    void N197Click();
    // `Button14Click` with the output chosen: generates and says the outcome (GBK-free texts).
    bool generateTo(const std::filesystem::path& output);
    ExePanel* panel() const;

signals:
    void generated(bool ok);

private:
    void Button14Click();
    void registerVersion();
    bool busy(bool on);
    // The system keyring for the author's update key (made at first use).
    SecretStore* keyring();
    // A new key, or one moved into the keyring, is named in a notice with where it is kept.
    void tellKeyReport(const bookexe::UpdateKeyReport& report, const std::string& publicKey);

    WindowParts parts_;
    Hooks hooks_;
    QAction* exe_ = nullptr;
    QAction* register_ = nullptr;
    QPointer<ExePanel> panel_;
    QPointer<VersionDialog> versions_;
    bool running_ = false;
    std::unique_ptr<SecretStore> keyring_;
};

} // namespace qk::ui
