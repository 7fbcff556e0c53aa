/*
 * Wraps one online book for reader mode and turns the core's callbacks into the window's hooks.
 * The constructor builds the bridge, uses the given HTTP client or a curl one, then the online
 * book that holds both by reference. A caller opens the book address, logs in, loads the catalog,
 * then fetches each entry's data file as it is shown. The destructor logs out, runs any logout set
 * from a login made elsewhere and removes the run's temporary content.
 */
#include "ui/reader/reader_session.h"

#include "online/curl_transport.h"
#include "online/rights.h"
#include "ui/app/gbk_text.h"
#include "ui/reader/reader_texts.h"

namespace qk::ui {

// Decodes each core text as UTF-8; a missing status or notice hook drops the text, and a missing
// points hook answers yes.
class ReaderSession::Bridge : public online::ReaderUi {
public:
    explicit Bridge(Hooks hooks) : hooks_(std::move(hooks)) {}
    void status(std::string_view text) override {
        if (hooks_.status) hooks_.status(QString::fromUtf8(text.data(), qsizetype(text.size())));
    }
    void notice(std::string_view text) override {
        if (hooks_.notice) hooks_.notice(QString::fromUtf8(text.data(), qsizetype(text.size())));
    }
    bool askPoints(std::string_view question) override {
        if (!hooks_.askPoints) return true;
        return hooks_.askPoints(QString::fromUtf8(question.data(), qsizetype(question.size())));
    }

private:
    Hooks hooks_;
};

ReaderSession::ReaderSession(online::ReaderOptions options, Hooks hooks,
                             std::unique_ptr<online::HttpClient> http)
    : bridge_(std::make_unique<Bridge>(std::move(hooks))), http_(std::move(http)) {
    if (!http_) http_ = online::makeCurlHttpClient();
    // The book keeps references to *http_ and *bridge_; both are declared before book_, so they
    // are destroyed after it.
    book_ = std::make_unique<online::OnlineBook>(*http_, *bridge_, std::move(options));
}

ReaderSession::~ReaderSession() {
    // An exception from any step skips the steps after it but never leaves the destructor.
    try {
        book_->logout();
        if (logout_) logout_();
        book_->removeTempContent();
    } catch (...) {
        // The program's end goes on.
    }
}

Status ReaderSession::open(std::string_view address) {
    return book_->getbookwebcs(address);
}

Status ReaderSession::loginWithoutWindow() {
    if (book_->workingOffline()) return book_->loginOffline();
    return book_->login(book_->presetUser(), book_->presetPassword());
}

Status ReaderSession::loadCatalog() {
    // A missing template only means pages show without one.
    book_->downwebmb();
    // A failed save of the offline copies is only shown as a notice; the catalog download still
    // runs and decides the result.
    if (Status st = book_->savelinedata(); !st) bridge_->notice(st.message());
    return book_->downtree();
}

Status ReaderSession::fetchDataFile(int index, std::filesystem::path& dataFile) {
    dataFile.clear();
    // Reset first, so an invalid index reports no file and no charge; after the read the charge is
    // kept even when declined or failed.
    lastCharged_ = 0;
    if (index < 0) return Status::error("no entry");
    online::EntryRead r = book_->readEntry(static_cast<std::size_t>(index), 10);
    lastCharged_ = r.charged;
    if (r.declined) return {};
    if (!r.status) return r.status;
    // The downloaded data file wins; without one the entry's content path is shown.
    dataFile = r.dataFile.empty() ? r.content : r.dataFile;
    return {};
}

catalog::SessionRights ReaderSession::sessionRights() const {
    return online::sessionRights(book_->rights(), online::LoginMode::reader);
}

view::UserLevels ReaderSession::userLevels() const {
    const online::Rights& r = book_->rights();
    return {r.readLevel, r.editLevel, r.copyLevel, r.printLevel};
}

QString ReaderSession::caption(const std::string& inForce) const {
    QString c = fromGbk(book_->captionOver(inForce));
    if (book_->workingOffline()) c += readertexts::offlineSuffix();
    return c;
}

bool ReaderSession::offlineMenuShown() const {
    // The offline menu shows only when offline reading is allowed and the book is still online.
    return book_->options().offlineAllowed && !book_->workingOffline();
}

} // namespace qk::ui
