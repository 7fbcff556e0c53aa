#include "ui/content/web_page_view.h"

#include <QEventLoop>
#include <QFile>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariant>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "shell/file_util.h"
#include "shell/gbk.h"
#include "ui/app/gbk_text.h"
#include "ui/content/link_bridge.h"
#include "view/page_navigation.h"
#include "view/web_address.h"

namespace qk::ui {

namespace {

constexpr const char* kChannelObject = "qkLinks";
const QString kScriptPrefix = QStringLiteral("qk-page-script-");

// Reserved addresses the engine would rewrite (a host "ml-..." is lower-cased or punycoded).
bool isReservedAddress(const QString& url) {
    const QString l = url.toLower();
    return l.startsWith(QLatin1String("http://ml-")) || l.startsWith(QLatin1String("http://vi-")) ||
           l.startsWith(QLatin1String("http://zs-")) || l.contains(QLatin1String("linebook-"));
}

// Catches link clicks the injected script missed (pages without scripts, keyboard activation).
class ContentWebPage : public QWebEnginePage {
public:
    ContentWebPage(QWebEngineProfile* profile, WebPageView* owner, QObject* parent)
        : QWebEnginePage(profile, parent), owner_(owner) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        (void)isMainFrame;
        const QString text = url.toString(QUrl::FullyEncoded);
        if (type == NavigationTypeLinkClicked && isReservedAddress(text)) {
            emit owner_->linkRequested(view::fromEngineUrl(text.toStdString()));
            return false;
        }
        return true;
    }

private:
    WebPageView* owner_;
};

QString scriptSource(const QString& resource) {
    QFile f(resource);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

QWebEngineScript makeScript(const QString& name, const QString& source,
                            QWebEngineScript::InjectionPoint point) {
    QWebEngineScript s;
    s.setName(name);
    s.setSourceCode(source);
    s.setInjectionPoint(point);
    s.setWorldId(QWebEngineScript::MainWorld);
    s.setRunsOnSubFrames(true);
    return s;
}

} // namespace

WebPageView::WebPageView(QWidget* parent) : QObject(parent) {
    // A private, off-the-record profile: pages of a book leave nothing in a shared cache.
    profile_ = new QWebEngineProfile(this);
    web_ = new QWebEngineView(parent);
    web_->setObjectName(QStringLiteral("WebBrowser1"));
    auto* page = new ContentWebPage(profile_, this, web_);
    web_->setPage(page);
    QWebEngineSettings* s = page->settings();
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);

    channel_ = new QWebChannel(this);
    bridge_ = new LinkBridge(this);
    channel_->registerObject(QString::fromLatin1(kChannelObject), bridge_);
    page->setWebChannel(channel_, QWebEngineScript::MainWorld);
    connect(bridge_, &LinkBridge::followed, this,
            [this](const QString& href) { emit linkRequested(toGbk(href)); });
    installBaseScripts();

    connect(page, &QWebEnginePage::loadStarted, this, [this] { busy_ = true; });
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool) {
        busy_ = false;
        ++loads_;
        emit loadReported(QString::fromStdString(currentAddress()));
    });

    pdfPanel_ = new QWidget(parent);
    pdfPanel_->setObjectName(QStringLiteral("Panel29"));
    auto* layout = new QVBoxLayout(pdfPanel_);
    layout->setContentsMargins(0, 0, 0, 0);
    pdfDoc_ = new QPdfDocument(this);
    pdf_ = new QPdfView(pdfPanel_);
    pdf_->setObjectName(QStringLiteral("PdfView1"));
    pdf_->setPageMode(QPdfView::PageMode::MultiPage);
    pdf_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    pdf_->setDocument(pdfDoc_);
    layout->addWidget(pdf_);
}

WebPageView::~WebPageView() {
    // The page must go before its profile.
    delete web_;
    web_ = nullptr;
}

void WebPageView::installBaseScripts() {
    QWebEngineScriptCollection& scripts = web_->page()->scripts();
    scripts.insert(makeScript(QStringLiteral("qk-webchannel"),
                              scriptSource(QStringLiteral(":/qtwebchannel/qwebchannel.js")),
                              QWebEngineScript::DocumentCreation));
    scripts.insert(makeScript(QStringLiteral("qk-link-catch"),
                              QString::fromStdString(view::engineLinkCatchScript(kChannelObject)),
                              QWebEngineScript::DocumentCreation));
}

void WebPageView::navigate(const std::string& address) {
    QUrl url;
    const QString a = QString::fromStdString(address);
    if (a.isEmpty() || a == QLatin1String("about:blank"))
        url = QUrl(QStringLiteral("about:blank"));
    else if (a.startsWith(QLatin1Char('/')))
        url = QUrl::fromLocalFile(a);
    else
        url = QUrl(a);
    busy_ = true;
    web_->setUrl(url);
}

void WebPageView::showPdf(const std::filesystem::path& pdf) {
    pdfDoc_->close();
    pdfDoc_->load(QString::fromStdString(pdf.string()));
    pdf_->pageNavigator()->jump(0, {}, 0);
    emit visibilityRequested(true);
    emit raised(pdfPanel_);
}

std::string WebPageView::currentAddress() const {
    const QUrl url = web_->url();
    if (url.isLocalFile()) return url.toLocalFile().toStdString();
    return url.toString().toStdString();
}

void WebPageView::saveDocument() {
    // `WebBrowser1hsave`: only pages in design mode hold edits; errors are ignored.
    if (!designMode_) return;
    const QUrl url = web_->url();
    if (url.isLocalFile()) savePageTo(url.toLocalFile().toStdString());
}

bool WebPageView::savePageTo(const std::filesystem::path& file, int timeoutMs) {
    QEventLoop loop;
    QString html;
    bool got = false;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    web_->page()->toHtml([&](const QString& h) {
        html = h;
        got = true;
        loop.quit();
    });
    if (!got) loop.exec();
    if (!got) return false;
    // Pages of a book are GBK unless they say otherwise.
    const bool utf8 = html.contains(QLatin1String("charset=utf-8"), Qt::CaseInsensitive);
    const std::string bytes = utf8 ? html.toStdString() : toGbk(html);
    return fileutil::writeFileAtomic(file, bytes).ok();
}

void WebPageView::queryImages(std::function<void(ImageInfo)> done) {
    const QString js =
        QStringLiteral("(function(){var im=document.images;var r=[im.length,0,0];"
                       "for(var i=0;i<im.length;i++){if(im[i].tagName.toUpperCase()==='IMG'){"
                       "r[1]=im[i].width;r[2]=im[i].height;break;}}return r;})()");
    web_->page()->runJavaScript(js, [done = std::move(done)](const QVariant& v) {
        ImageInfo info;
        const QVariantList l = v.toList();
        if (l.size() == 3) {
            info.count = l[0].toInt();
            info.width = l[1].toInt();
            info.height = l[2].toInt();
        }
        done(info);
    });
}

int WebPageView::viewWidth() const {
    return web_->width();
}

int WebPageView::viewHeight() const {
    return web_->height();
}

void WebPageView::setDesignMode(bool on) {
    designMode_ = on;
    web_->page()->runJavaScript(on ? QStringLiteral("document.designMode='on';")
                                   : QStringLiteral("document.designMode='off';"));
}

void WebPageView::setPageScripts(const std::vector<std::string>& utf8Scripts) {
    QWebEngineScriptCollection& scripts = web_->page()->scripts();
    for (const QString& name : pageScriptNames_)
        for (const QWebEngineScript& s : scripts.find(name))
            scripts.remove(s);
    pageScriptNames_.clear();
    int n = 0;
    for (const std::string& source : utf8Scripts) {
        const QString name = kScriptPrefix + QString::number(n++);
        scripts.insert(
            makeScript(name, QString::fromStdString(source), QWebEngineScript::DocumentReady));
        pageScriptNames_.push_back(name);
    }
}

void WebPageView::setGuard(const view::PageGuard& guard) {
    web_->setContextMenuPolicy(guard.noCopy ? Qt::NoContextMenu : Qt::DefaultContextMenu);
}

void WebPageView::runScript(const std::string& utf8Script) {
    web_->page()->runJavaScript(QString::fromStdString(utf8Script));
}

void WebPageView::setZoomFactor(double factor) {
    web_->setZoomFactor(factor);
}

void WebPageView::bringToFront() {
    emit visibilityRequested(true);
    emit raised(web_);
}

void WebPageView::setVisible(bool visible) {
    emit visibilityRequested(visible);
}

} // namespace qk::ui
