#pragma once

#include <QString>
#include <filesystem>
#include <string>
#include <vector>

#include "catalog/catalog_book.h"
#include "temp_env.h"
#include "ui/change/asker.h"
#include "ui/content/content_area.h"

// A small book on disk with one entry of each kind the content area shows, and an asker that
// answers from a script.
namespace contenttest {

class ScriptedAsker : public qk::ui::Asker {
public:
    qk::ui::Answer answer = qk::ui::Answer::Yes;
    std::vector<QString> questions;
    std::vector<QString> notices;
    qk::ui::Answer ask(const QString& text, bool) override {
        questions.push_back(text);
        return answer;
    }
    void inform(const QString& text) override { notices.push_back(text); }
};

struct Entry {
    std::string name; // UTF-8
    int index = -1;
};

// The book: entries are added in tree order; each add returns its absolute index.
class TestBook {
public:
    TestBook();

    qk::catalog::CatalogBook& book() { return book_; }
    const std::filesystem::path& working() const { return working_; }
    const std::filesystem::path& root() const { return dir_.path(); }
    qk::ui::ContentBook contentBook() const;

    int addRichText(const std::string& name, const std::string& rtf);
    int addPlainText(const std::string& nameUtf8, const std::string& textGbk);
    // A page with one PNG picture in its ".files" folder.
    int addPageWithPicture(const std::string& name, int picW, int picH);
    int addFile(const std::string& name, const std::filesystem::path& file, int kind);
    // An entry that claims content but whose data file is missing / not a data file.
    int addMissingData(const std::string& name);
    int addCorruptData(const std::string& name);
    int addKind(const std::string& name, int kind); // a record with content of `kind`, no file
    int addEmpty(const std::string& name, int kind);

    std::filesystem::path dataFile(int index) const;
    qk::catalog::EntryRecord& record(int index);

private:
    qk::catalog::CatalogNode* addNode(const std::string& name);
    qktest::TempDir dir_;
    std::filesystem::path working_;
    std::filesystem::path temp_;
    qk::catalog::CatalogBook book_;
};

// Fixture files made at test time.
std::filesystem::path writePng(const std::filesystem::path& file, int w, int h);
std::filesystem::path writePdf(const std::filesystem::path& file, const QString& text);
// A .docx made by LibreOffice from RTF; empty when LibreOffice is missing or fails.
std::filesystem::path makeDocx(const std::filesystem::path& folder, const std::string& rtf);

// Waits until the content area has finished `count` displays (or the time-out passes).
bool waitForDisplays(const qk::ui::ContentArea& area, int count, int timeoutMs = 30000);

} // namespace contenttest
