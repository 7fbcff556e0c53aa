#pragma once

#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "view/page/page_picture.h"
#include "view/view_interfaces.h"

class QPdfDocument;
class QPdfView;
class QWebChannel;
class QWebEngineProfile;
class QWebEngineView;
class QWidget;

namespace qk::ui {

class LinkBridge;
class LocalFileFence;

// The page view: `WebBrowser1` (a QWebEngineView) and the PDF view of `Panel29` (QPdfView).
// Not a widget itself: the page host's stack shows whichever of its widgets was raised last.
// Links with reserved addresses are caught before the engine rewrites them and reported as
// written (GBK).
class WebPageView : public QObject,
                    public view::PageView,
                    public view::PageSnapshotSource {
    Q_OBJECT
public:
    // Both widgets are created as children of `parent`.
    explicit WebPageView(QWidget* parent);
    ~WebPageView() override;

    QWebEngineView* webView() const { return web_; }
    QPdfView* pdfView() const { return pdf_; }
    QWidget* pdfPanel() const { return pdfPanel_; }
    QPdfDocument* pdfDocument() const { return pdfDoc_; }
    int loadCount() const { return loads_; }

    // Writes the page the engine holds to `file` (waits for the engine at most `timeoutMs`).
    bool savePageTo(const std::filesystem::path& file, int timeoutMs = 5000);
    // First IMG of the page: count of images, its width and height (waits like savePageTo).
    struct ImageInfo {
        int count = 0;
        int width = 0;
        int height = 0;
    };
    void queryImages(std::function<void(ImageInfo)> done);
    int viewWidth() const;
    int viewHeight() const;

    // Reader mode: pages get no local file outside `folder` (the book's scratch folder, where
    // its pages and their pictures and scripts are unpacked); an empty folder lifts the fence.
    void confineLocalFiles(const std::filesystem::path& folder);
    bool localFilesConfined() const;

    // The page link editor's insertion: `gbkHtml` replaces the page's selection (design mode).
    void insertHtml(const std::string& gbkHtml);
    // What the guard in force refuses (printing is the print command's to ask).
    const view::PageGuard& guard() const { return guard_; }
    bool printAllowed() const { return !guard_.noPrint; }

    // view::PageSnapshotSource: the whole page, scrolled tile by tile, as a JPEG.
    // Waits for the engine; false when the page gave no size or the picture was not written.
    bool websavetopic(const std::string& jpegFileUtf8) override;

    // view::PageView
    void navigate(const std::string& address) override;
    void showPdf(const std::filesystem::path& pdf) override;
    std::string currentAddress() const override;
    bool isBusy() const override { return busy_; }
    void saveDocument() override;
    bool designMode() const override { return designMode_; }
    void setDesignMode(bool on) override;
    void setPageScripts(const std::vector<std::string>& utf8Scripts) override;
    void setGuard(const view::PageGuard& guard) override;
    void runScript(const std::string& utf8Script) override;
    void setZoomFactor(double factor) override;
    void bringToFront() override;
    void setVisible(bool visible) override;

signals:
    void raised(QWidget* widget);              // a widget of the page view wants to be in front
    void visibilityRequested(bool on);         // `Panel5` shown or hidden
    void loadReported(const QString& address); // the document-complete report
    void linkRequested(const std::string& gbkHref);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void installBaseScripts();
    void watchFocusProxy();
    QVariant runAndWait(const QString& js, int timeoutMs = 5000);
    bool waitForFrame(int timeoutMs = 3000);

    QWebEngineProfile* profile_ = nullptr;
    QWebEngineView* web_ = nullptr;
    QWidget* pdfPanel_ = nullptr;
    QPdfView* pdf_ = nullptr;
    QPdfDocument* pdfDoc_ = nullptr;
    QWebChannel* channel_ = nullptr;
    LinkBridge* bridge_ = nullptr;
    LocalFileFence* fence_ = nullptr;
    bool busy_ = false;
    bool designMode_ = false;
    view::PageGuard guard_;
    int loads_ = 0;
    int frameToken_ = 0;
    std::vector<QString> pageScriptNames_;
};

} // namespace qk::ui
