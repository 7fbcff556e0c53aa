#pragma once

#include <QDialog>
#include <array>
#include <filesystem>
#include <functional>

#include "catalog/catalog_book.h"
#include "catalog/properties/property_panel.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

// The entry property panel ("属性(&S)"): its pages bound to the core's property model. The
// core applies the rules; this widget copies the controls into the model and back.
namespace qk::ui {

class PropertyPanelWidget : public QDialog {
    Q_OBJECT
public:
    explicit PropertyPanelWidget(QWidget* parent = nullptr);

    void setBook(catalog::CatalogBook* book) { book_ = book; }
    void setApplyContext(catalog::ApplyContext context) { context_ = std::move(context); }
    void setMessenger(std::function<void(const QString&)> f) { message_ = std::move(f); }
    // Which book pictures "11".."20" exist (a missing one disables its button).
    void setBookPictures(const std::array<bool, 10>& present);
    // Where the music dialog's last file is remembered (the book's "saveinifile.ini").
    void setMusicPlaces(std::filesystem::path saveinifile) {
        musicPlaces_ = std::move(saveinifile);
    }
    // The file dialog of "选择" (caption, start file, filter) -> the chosen file or empty.
    using FileChooser = std::function<QString(const QString&, const QString&, const QString&)>;
    void setFileChooser(FileChooser f) { chooser_ = std::move(f); }
    // "选择": a music or video file into "20.当前目录视频、音乐", which is ticked.
    void chooseMusic();
    // The dialog filter of the music files, in the toolkit's form.
    static QString musicFilter();

    // `S1Click`: fills the pages from the entry and shows the panel; without an entry the
    // message "请先新建目录!" and false.
    bool S1Click(catalog::CatalogNode* entry, const catalog::EntryExtras& extras = {});
    // `Button33Click` ("确定"): applies and closes; a refusal shows its message and keeps the
    // panel open (false).
    bool Button33Click();
    // `Button34Click` ("关闭").
    void Button34Click();

    catalog::PropertyPanel& panel() { return panel_; }
    // The result of the last successful "确定" (what `applied` carried).
    const catalog::ApplyResult& lastApplied() const { return lastApplied_; }
    QTabWidget* pages() const { return pages_; }
    // An icon button: 0 is "初始", 1..20 the numbered buttons.
    QToolButton* iconButton(int number) const {
        return iconButtons_[static_cast<std::size_t>(number)];
    }

signals:
    // After a successful apply: what lies outside the record (link data, program link, music)
    // for the content store and the viewers.
    void applied(const catalog::ApplyResult& result);
    void panelOpened(bool open);
    // "初始化": the ten built-in pictures are to be reloaded.
    void builtInIconsReset();
    // "设为默认" next to "3.显示图标" (false) or "4.选中时图标" (true): the icon number (0..20)
    // its field holds becomes the book's default for new entries.
    void defaultIconChosen(bool selectedIcon, int number);

protected:
    void reject() override;

private:
    void buildIconPage();
    void buildRightsPage();
    void buildMusicPage();
    void buildPageTurnPage();
    void buildOtherPage();
    void buildInfoPage();
    void buildDocumentPage();
    void fill();
    void read();
    void say(const std::string& utf8);

    catalog::CatalogBook* book_ = nullptr;
    catalog::PropertyPanel panel_;
    catalog::ApplyContext context_;
    catalog::ApplyResult lastApplied_;
    std::function<void(const QString&)> message_;
    std::filesystem::path musicPlaces_;
    FileChooser chooser_;

    QTabWidget* pages_ = nullptr;
    // Icons.
    QLineEdit* displayIcon_ = nullptr;
    QLineEdit* selectedIcon_ = nullptr;
    QRadioButton* displayActive_ = nullptr;
    QRadioButton* selectedActive_ = nullptr;
    QCheckBox* sameAsDisplay_ = nullptr;
    QCheckBox* iconsWithSub_ = nullptr;
    std::array<QToolButton*, 21> iconButtons_{};
    // Levels: read, edit, copy, print, points, entry level.
    std::array<QLineEdit*, 6> levels_{};
    std::array<QCheckBox*, 6> levelsWithSub_{};
    // Music and files.
    QCheckBox* hasMusic_ = nullptr;
    QLineEdit* musicFile_ = nullptr;
    QCheckBox* musicOutside_ = nullptr;
    QCheckBox* previousMusic_ = nullptr;
    QCheckBox* previousMusicWithSub_ = nullptr;
    QLineEdit* programLink_ = nullptr;
    QLineEdit* entryFilePath_ = nullptr;
    // Page turning.
    QButtonGroup* pageMode_ = nullptr;
    QCheckBox* pageModeWithSub_ = nullptr;
    QCheckBox* nameOnPicture_ = nullptr;
    QCheckBox* nameWithSub_ = nullptr;
    QCheckBox* autoPaging_ = nullptr;
    QCheckBox* autoPagingWithSub_ = nullptr;
    // Other settings.
    QCheckBox* expandOnOpen_ = nullptr;
    QCheckBox* filesLinked_ = nullptr;
    QCheckBox* useTemplate_ = nullptr;
    QCheckBox* useTemplateWithSub_ = nullptr;
    QCheckBox* pictureAsPage_ = nullptr;
    QCheckBox* pictureAsPageWithSub_ = nullptr;
    QLineEdit* webAddress_ = nullptr;
    // Information.
    QLabel* entryId_ = nullptr;
    QLabel* created_ = nullptr;
    QLabel* modified_ = nullptr;
    QLabel* dataSize_ = nullptr;
    // Document attributes.
    QLineEdit* issuingUnit_ = nullptr;
    QLineEdit* documentNumber_ = nullptr;
    QLineEdit* publishDate_ = nullptr;
    QLineEdit* effectiveDate_ = nullptr;
    QComboBox* fileStatus_ = nullptr;
};

} // namespace qk::ui
