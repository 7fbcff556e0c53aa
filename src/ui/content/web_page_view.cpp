/*
 * Wraps a QWebEngineView and a QPdfView behind the PageView interface. The constructor builds a
 * private profile whose requests pass a local-file fence, a page subclass that refuses copying
 * actions and diverts clicks on reserved addresses, and a web channel through which the injected
 * link-catch script reports links; both link paths end in `linkRequested`. The copy and print
 * guard lives in `guard_` and is enforced by the page's triggerAction, by disabling the engine's
 * actions, and by an event filter on the engine's focus proxy, rehooked at each load start.
 * `runAndWait`, `savePageTo` and `waitForFrame` block in nested event loops bounded by timeouts,
 * and `websavetopic` uses them to scroll tile by tile and stitch the grabs into one JPEG.
 */
#include "ui/content/web_page_view.h"

#include <QAction>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPointer>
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
#include "ui/content/local_file_fence.h"
#include "view/links/page_navigation.h"
#include "view/links/web_address.h"

namespace qk::ui {

namespace {

// Name under which the bridge is registered on the channel; the link-catch script is generated
// with the same name, so the two must match.
constexpr const char* kChannelObject = "qkLinks";
// Scripts set by setPageScripts are named with this prefix plus a running number, which is how
// they are found again for removal.
const QString kScriptPrefix = QStringLiteral("qk-page-script-");

// Reserved addresses the engine would rewrite (a host "ml-..." is lower-cased or punycoded).
bool isReservedAddress(const QString& url) {
    const QString l = url.toLower();
    return l.startsWith(QLatin1String("http://ml-")) || l.startsWith(QLatin1String("http://vi-")) ||
           l.startsWith(QLatin1String("http://zs-")) || l.contains(QLatin1String("linebook-"));
}

// Engine commands that would put the page's text or pictures anywhere else.
bool copiesOut(QWebEnginePage::WebAction a) {
    // Clipboard, download, save and inspection commands; Unselect and every other action pass.
    switch (a) {
    case QWebEnginePage::Copy:
    case QWebEnginePage::Cut:
    case QWebEnginePage::SelectAll:
    case QWebEnginePage::CopyLinkToClipboard:
    case QWebEnginePage::CopyImageToClipboard:
    case QWebEnginePage::CopyImageUrlToClipboard:
    case QWebEnginePage::CopyMediaUrlToClipboard:
    case QWebEnginePage::DownloadLinkToDisk:
    case QWebEnginePage::DownloadImageToDisk:
    case QWebEnginePage::DownloadMediaToDisk:
    case QWebEnginePage::SavePage:
    case QWebEnginePage::ViewSource:
    case QWebEnginePage::InspectElement:
        return true;
    default:
        return false;
    }
}

// Keys that copy, select everything, save or print.
bool guardedKey(const QKeyEvent* k, bool noCopy, bool noPrint) {
    // The menu key is refused with the copy keys, as it would open the context menu from the
    // keyboard.
    if (noCopy && (k->matches(QKeySequence::Copy) || k->matches(QKeySequence::Cut) ||
                   k->matches(QKeySequence::SelectAll) || k->matches(QKeySequence::Save) ||
                   (k->key() == Qt::Key_Insert && (k->modifiers() & Qt::ControlModifier)) ||
                   k->key() == Qt::Key_Menu))
        return true;
    // Print is refused on its own flag, independent of the copy guard.
    return noPrint && k->matches(QKeySequence::Print);
}

// Catches link clicks the injected script missed (pages without scripts, keyboard activation),
// and refuses the engine's copy commands while the copy guard is in force.
class ContentWebPage : public QWebEnginePage {
public:
    // The page is a child of the web widget, which the owner deletes in its destructor, so owner_
    // stays valid while the page exists.
    ContentWebPage(QWebEngineProfile* profile, WebPageView* owner, QObject* parent)
        : QWebEnginePage(profile, parent), owner_(owner) {}

    void triggerAction(WebAction action, bool checked = false) override {
        // A copying action asked for while noCopy is set is dropped without any notice.
        if (owner_->guard().noCopy && copiesOut(action)) return;
        QWebEnginePage::triggerAction(action, checked);
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        (void)isMainFrame;
        const QString text = url.toString(QUrl::FullyEncoded);
        // Only clicked links are diverted; other navigation to a reserved address is allowed
        // through.
        if (type == NavigationTypeLinkClicked && isReservedAddress(text)) {
            // The fully encoded text is handed over before the engine can rewrite the host, and
            // returning false cancels the navigation itself.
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
    // An unreadable resource yields an empty script, which is still inserted.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

QWebEngineScript makeScript(const QString& name, const QString& source,
                            QWebEngineScript::InjectionPoint point) {
    QWebEngineScript s;
    s.setName(name);
    s.setSourceCode(source);
    s.setInjectionPoint(point);
    // The main world is the one the web channel is attached to in the constructor, so these
    // scripts see its transport.
    s.setWorldId(QWebEngineScript::MainWorld);
    // Frames inside the page get the scripts too, so their links are caught as well.
    s.setRunsOnSubFrames(true);
    return s;
}

} // namespace

WebPageView::WebPageView(QWidget* parent) : QObject(parent) {
    // A private, off-the-record profile: pages of a book leave nothing in a shared cache.
    profile_ = new QWebEngineProfile(this);
    web_ = new QWebEngineView(parent);
    web_->setObjectName(QStringLiteral("WebBrowser1"));
    fence_ = new LocalFileFence(this);
    // Every request of this profile passes the fence; confineLocalFiles later sets its folder.
    profile_->setUrlRequestInterceptor(fence_);
    auto* page = new ContentWebPage(profile_, this, web_);
    web_->setPage(page);
    QWebEngineSettings* s = page->settings();
    // Local pages may load files but not remote addresses.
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

    connect(page, &QWebEnginePage::loadStarted, this, [this] {
        // busy_ is set here as well, for loads not started by navigate, such as clicked links; the
        // focus proxy is rehooked because a new render process may have replaced it.
        busy_ = true;
        watchFocusProxy();
    });
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool) {
        busy_ = false;
        // loads_ counts every finished load, failed ones included, since the success flag is
        // ignored.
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
    // Both base scripts run at document creation, before the page's own scripts.
    scripts.insert(makeScript(QStringLiteral("qk-webchannel"),
                              scriptSource(QStringLiteral(":/qtwebchannel/qwebchannel.js")),
                              QWebEngineScript::DocumentCreation));
    scripts.insert(makeScript(QStringLiteral("qk-link-catch"),
                              QString::fromStdString(view::engineLinkCatchScript(kChannelObject)),
                              QWebEngineScript::DocumentCreation));
}

void WebPageView::confineLocalFiles(const std::filesystem::path& folder) {
    // Every file request of the page (its own, its pictures' and scripts', its scripts' reads)
    // passes the fence. LocalContentCanAccessFileUrls stays on: turned off, the engine refuses
    // the page's own pictures beside it as well.
    fence_->setFolder(folder);
}

bool WebPageView::localFilesConfined() const {
    return fence_->active();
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
    // Set before the load starts so isBusy is already true when navigate returns.
    busy_ = true;
    web_->setUrl(url);
}

void WebPageView::showPdf(const std::filesystem::path& pdf) {
    // Closing first drops the previous document before the new one loads.
    pdfDoc_->close();
    // Who watches the document learns which file it came from.
    pdfDoc_->setProperty("sourceFile", QString::fromStdString(pdf.string()));
    pdfDoc_->load(QString::fromStdString(pdf.string()));
    // Back to page 0 at the top, so a new document never opens at the old position.
    pdf_->pageNavigator()->jump(0, {}, 0);
    emit visibilityRequested(true);
    // The panel holding the PDF view is what the host is asked to raise.
    emit raised(pdfPanel_);
}

std::string WebPageView::currentAddress() const {
    const QUrl url = web_->url();
    // Local pages are reported as plain paths, the form navigate accepts with a leading slash.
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
    // The timer's parent is the loop, so it goes away with the loop when this function returns.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    web_->page()->toHtml([&](const QString& h) {
        html = h;
        got = true;
        loop.quit();
    });
    // If the callback already ran inside toHtml, the loop is skipped; otherwise it runs until the
    // callback or the timeout quits it.
    if (!got) loop.exec();
    // On timeout nothing is written and false is returned.
    if (!got) return false;
    // Pages of a book are GBK unless they say otherwise.
    const bool utf8 = html.contains(QLatin1String("charset=utf-8"), Qt::CaseInsensitive);
    // Only the text charset=utf-8, in any letter case, selects UTF-8 output; all other pages are
    // converted to GBK.
    const std::string bytes = utf8 ? html.toStdString() : toGbk(html);
    return fileutil::writeFileAtomic(file, bytes).ok();
}

void WebPageView::queryImages(std::function<void(ImageInfo)> done) {
    // Returns [number of document.images, width, height of the first IMG]; width and height stay 0
    // when no IMG is found.
    const QString js =
        QStringLiteral("(function(){var im=document.images;var r=[im.length,0,0];"
                       "for(var i=0;i<im.length;i++){if(im[i].tagName.toUpperCase()==='IMG'){"
                       "r[1]=im[i].width;r[2]=im[i].height;break;}}return r;})()");
    web_->page()->runJavaScript(js, [done = std::move(done)](const QVariant& v) {
        ImageInfo info;
        const QVariantList l = v.toList();
        // Any other reply, such as a script error, gives the all-zero ImageInfo.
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
    // The flag is set at once, so saveDocument treats the page as editable even before the script
    // has run.
    designMode_ = on;
    web_->page()->runJavaScript(on ? QStringLiteral("document.designMode='on';")
                                   : QStringLiteral("document.designMode='off';"));
}

void WebPageView::setPageScripts(const std::vector<std::string>& utf8Scripts) {
    QWebEngineScriptCollection& scripts = web_->page()->scripts();
    // Only scripts inserted by an earlier call, remembered by name, are removed; the two base
    // scripts keep their own names and stay.
    for (const QString& name : pageScriptNames_)
        for (const QWebEngineScript& s : scripts.find(name))
            scripts.remove(s);
    pageScriptNames_.clear();
    int n = 0;
    for (const std::string& source : utf8Scripts) {
        // Names run qk-page-script-0, qk-page-script-1, ... in list order.
        const QString name = kScriptPrefix + QString::number(n++);
        scripts.insert(
            makeScript(name, QString::fromStdString(source), QWebEngineScript::DocumentReady));
        pageScriptNames_.push_back(name);
    }
}

void WebPageView::setGuard(const view::PageGuard& guard) {
    // The injected guard script refuses selection and copy inside the page; the engine's own
    // commands, keys and menus are refused here, so nothing reaches the clipboard.
    guard_ = guard;
    // Without a context menu the mouse is offered no copy or save entries.
    web_->setContextMenuPolicy(guard.noCopy ? Qt::NoContextMenu : Qt::DefaultContextMenu);
    // Disabling the page's own actions greys them wherever they appear; a missing action is
    // skipped.
    for (QWebEnginePage::WebAction a :
         {QWebEnginePage::Copy, QWebEnginePage::Cut, QWebEnginePage::SelectAll,
          QWebEnginePage::CopyLinkToClipboard, QWebEnginePage::CopyImageToClipboard,
          QWebEnginePage::SavePage, QWebEnginePage::ViewSource})
        if (QAction* act = web_->page()->action(a)) act->setEnabled(!guard.noCopy);
    // Drops a selection made before the guard came in force; Unselect is not a refused action, so
    // it passes the page's override.
    if (guard.noCopy) web_->page()->triggerAction(QWebEnginePage::Unselect);
    // The proxy takes over the context-menu policy just set.
    watchFocusProxy();
}

void WebPageView::watchFocusProxy() {
    // The engine's input widget comes and goes with the render process.
    if (QWidget* proxy = web_->focusProxy()) {
        // Removing before installing leaves a single filter however often this runs (every load
        // start and guard change).
        proxy->removeEventFilter(this);
        proxy->installEventFilter(this);
        proxy->setContextMenuPolicy(web_->contextMenuPolicy());
    }
}

bool WebPageView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == web_->focusProxy()) {
        // ShortcutOverride is caught as well as KeyPress, so the key cannot fire a shortcut before
        // the key event arrives.
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
            if (guardedKey(static_cast<QKeyEvent*>(event), guard_.noCopy, guard_.noPrint)) {
                event->accept();
                return true;
            }
        } else if (event->type() == QEvent::ContextMenu && guard_.noCopy) {
            return true;
        }
    }
    // Other events and other objects pass on unchanged.
    return QObject::eventFilter(watched, event);
}

void WebPageView::insertHtml(const std::string& gbkHtml) {
    // The text goes in as a JSON string, so no quote in it can end the script early.
    const QString html = fromGbk(gbkHtml);
    const QByteArray arg = QJsonDocument(QJsonArray{html}).toJson(QJsonDocument::Compact);
    // Example: for <b>"a"</b> the argument is ["<b>\"a\"</b>"], and [0] takes the string back out
    // unchanged.
    web_->page()->runJavaScript(QStringLiteral("document.execCommand('insertHTML', false, %1[0]);")
                                    .arg(QString::fromUtf8(arg)));
}

// Returns an invalid QVariant when the script gives no answer within timeoutMs.
QVariant WebPageView::runAndWait(const QString& js, int timeoutMs) {
    QEventLoop loop;
    QVariant result;
    bool got = false;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // alive becomes null if this view is destroyed first, and the callback then touches nothing.
    web_->page()->runJavaScript(js, [&, alive = QPointer<QObject>(this)](const QVariant& v) {
        if (!alive) return;
        result = v;
        got = true;
        loop.quit();
    });
    if (!got) loop.exec();
    return result;
}

bool WebPageView::waitForFrame(int timeoutMs) {
    // Two animation frames after a scroll the engine has painted it; the widget then needs a
    // moment to take the new frame, so wait until two grabs agree.
    const int token = ++frameToken_;
    web_->page()->runJavaScript(
        QStringLiteral("requestAnimationFrame(function(){requestAnimationFrame(function(){"
                       "window.__qkPainted=%1;});});")
            .arg(token));
    QElapsedTimer clock;
    clock.start();
    // Polls about every 16 ms until the page reports this token or the time runs out; each poll
    // may itself wait up to 1 s.
    while (clock.elapsed() < timeoutMs) {
        if (runAndWait(QStringLiteral("window.__qkPainted||0"), 1000).toInt() == token) break;
        QEventLoop wait;
        QTimer::singleShot(16, &wait, &QEventLoop::quit);
        wait.exec();
    }
    // Then grabs 40 ms apart; true only once two grabs are identical, false when timeoutMs,
    // counted over both phases together, runs out.
    QImage last = web_->grab().toImage();
    while (clock.elapsed() < timeoutMs) {
        QEventLoop wait;
        QTimer::singleShot(40, &wait, &QEventLoop::quit);
        wait.exec();
        QImage now = web_->grab().toImage();
        if (now == last) return true;
        last = std::move(now);
    }
    return false;
}

bool WebPageView::websavetopic(const std::string& jpegFileUtf8) {
    // Six numbers: full scroll width and height, visible width and height, and the scroll position
    // to restore at the end.
    const QVariantList m =
        runAndWait(
            QStringLiteral("(function(){var e=document.scrollingElement||document.documentElement;"
                           "if(!e)return[];return[e.scrollWidth,e.scrollHeight,e.clientWidth,"
                           "e.clientHeight,window.scrollX,window.scrollY];})()"))
            .toList();
    if (m.size() != 6) return false;
    const view::TilePlan plan =
        view::planPageTiles(m[0].toInt(), m[1].toInt(), m[2].toInt(), m[3].toInt());
    if (plan.tiles.empty()) return false;
    // Page pixels to widget pixels (the zoom), widget pixels to device pixels (the grab).
    const double zoom = web_->zoomFactor();
    // Example: zoom 1.25 turns 801 page pixels into 1001 widget pixels (1001.25 + 0.5, truncated).
    const auto px = [zoom](int v) { return static_cast<int>(v * zoom + 0.5); };
    // The picture is sized from the tile plan's width and height, scaled by the zoom.
    QImage picture(px(plan.width), px(plan.height), QImage::Format_RGB32);
    // A null image, such as one too large to allocate, ends the capture.
    if (picture.isNull()) return false;
    // White shows wherever no tile lands.
    picture.fill(Qt::white);
    const int visibleW = px(m[2].toInt()), visibleH = px(m[3].toInt());
    QPainter painter(&picture);
    for (const view::PageTile& t : plan.tiles) {
        const QVariantList at =
            runAndWait(QStringLiteral("window.scrollTo(%1,%2);[window.scrollX,window.scrollY]")
                           .arg(t.scrollLeft)
                           .arg(t.scrollTop))
                .toList();
        if (at.size() != 2) return false;
        // Lets the engine paint the new scroll position before the grab.
        waitForFrame();
        QImage shot = web_->grab(QRect(0, 0, visibleW, visibleH)).toImage();
        // The grab is in device pixels; treating it as ratio 1 and scaling to the visible size
        // brings it back to widget pixels, e.g. 2000x1200 on a 2x screen becomes 1000x600.
        shot.setDevicePixelRatio(1.0);
        shot = shot.scaled(visibleW, visibleH);
        // Where the page really scrolled to decides where the tile goes.
        painter.drawImage(QPoint(px(at[0].toInt()), px(at[1].toInt())), shot);
    }
    painter.end();
    // Puts the reader's own scroll position back.
    runAndWait(QStringLiteral("window.scrollTo(%1,%2);0").arg(m[4].toInt()).arg(m[5].toInt()));
    // Saved as JPEG whatever extension the file name has.
    return picture.save(QString::fromStdString(jpegFileUtf8), "JPG");
}

void WebPageView::runScript(const std::string& utf8Script) {
    web_->page()->runJavaScript(QString::fromStdString(utf8Script));
}

void WebPageView::setZoomFactor(double factor) {
    web_->setZoomFactor(factor);
}

void WebPageView::bringToFront() {
    emit visibilityRequested(true);
    // Shows the page area and asks the host to put the web view in front of the PDF panel.
    emit raised(web_);
}

void WebPageView::setVisible(bool visible) {
    emit visibilityRequested(visible);
}

} // namespace qk::ui
