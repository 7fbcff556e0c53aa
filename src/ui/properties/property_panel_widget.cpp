/*
 * A tabbed properties dialog that edits a PropertyModel held by panel_. fill() copies the model
 * into the widgets and read() copies the widgets back, converting text between GBK and QString.
 * S1Click opens panel_ for an entry and shows the dialog. OK (Button33Click) reads the widgets and
 * applies the model to book_; Close and reject() both go through Button34Click, which closes
 * panel_ without reading. The numbered icon buttons act at once on the model, while the
 * set-default buttons emit defaultIconChosen. Messages go through say() and message_, which shows
 * an information box by default.
 */
#include "ui/properties/property_panel_widget.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "catalog/editing/edit_messages.h"
#include "catalog/properties/icon_numbers.h"
#include "catalog/properties/property_messages.h"
#include "shell/ini_file.h"
#include "ui/app/gbk_text.h"
#include "ui/properties/property_texts.h"

namespace qk::ui {

namespace t = propertytexts;

namespace {

// Where "选择" remembers the music file last chosen.
constexpr const char* kMusicSection = "music";
constexpr const char* kMusicKey = "lastfile";

// Turns a UTF-8 literal into a QString; every caption on the panel passes through it.
QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QCheckBox* check(QWidget* parent, const char* name, const char* caption) {
    auto* c = new QCheckBox(u(caption), parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QLineEdit* line(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// Adds a named, captioned tab page parented to the tab widget. Tabs appear in the order the build
// methods call this.
QWidget* page(QTabWidget* tabs, const char* name, const char* caption) {
    auto* w = new QWidget(tabs);
    w->setObjectName(QString::fromLatin1(name));
    tabs->addTab(w, u(caption));
    return w;
}

} // namespace

PropertyPanelWidget::PropertyPanelWidget(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PropertyPanel"));
    setWindowTitle(u(t::kTitle));
    auto* layout = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl3"));
    layout->addWidget(pages_);
    // The build order fixes the tab order, so index 0, which S1Click selects, is the icon page.
    buildIconPage();
    buildRightsPage();
    buildMusicPage();
    buildPageTurnPage();
    buildOtherPage();
    buildInfoPage();
    buildDocumentPage();

    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = new QPushButton(u(t::kOk), this);
    ok->setObjectName(QStringLiteral("Button33"));
    // Both buttons have autoDefault turned off, so pressing Enter in a field does not press OK or
    // Close.
    ok->setAutoDefault(false);
    auto* close = new QPushButton(u(t::kClose), this);
    close->setObjectName(QStringLiteral("Button34"));
    close->setAutoDefault(false);
    row->addWidget(ok);
    row->addWidget(close);
    layout->addLayout(row);
    // Button33Click's return value is dropped here; its failures have already been reported
    // through say().
    connect(ok, &QPushButton::clicked, this, [this] { Button33Click(); });
    connect(close, &QPushButton::clicked, this, &PropertyPanelWidget::Button34Click);
    // say() shows text through message_, which by default is an untitled information box over this
    // dialog.
    message_ = [this](const QString& text) { QMessageBox::information(this, QString(), text); };
    resize(520, 420);
}

void PropertyPanelWidget::buildIconPage() {
    QWidget* w = page(pages_, "TabSheetIcons", t::kIconPage);
    auto* grid = new QGridLayout(w);
    displayActive_ = new QRadioButton(u(t::kDisplayIcon), w);
    displayActive_->setObjectName(QStringLiteral("RadioDisplayIcon"));
    selectedActive_ = new QRadioButton(u(t::kSelectedIcon), w);
    selectedActive_->setObjectName(QStringLiteral("RadioSelectedIcon"));
    // The display radio starts checked, and fill() then checks whichever field the model marks as
    // active.
    displayActive_->setChecked(true);
    displayIcon_ = line(w, "EditDisplayIcon");
    selectedIcon_ = line(w, "EditSelectedIcon");
    grid->addWidget(displayActive_, 0, 0);
    grid->addWidget(displayIcon_, 0, 1);
    grid->addWidget(selectedActive_, 1, 0);
    grid->addWidget(selectedIcon_, 1, 1);
    // "设为默认": the field's icon becomes the book's default for new entries.
    const std::pair<const char*, QLineEdit*> defaults[] = {
        {"ButtonDefaultDisplayIcon", displayIcon_}, {"ButtonDefaultSelectedIcon", selectedIcon_}};
    // Row i holds button i. Row 0 sets the display icon's default and row 1 the selected icon's,
    // so i == 1 passes true for the selected icon.
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(u(t::kSetDefault), w);
        b->setObjectName(QString::fromLatin1(defaults[i].first));
        b->setAutoDefault(false);
        grid->addWidget(b, i, 2);
        QLineEdit* field = defaults[i].second;
        connect(b, &QPushButton::clicked, this, [this, i, field] {
            // The field's current text is parsed when the button is clicked, so typing that has
            // not been applied counts.
            emit defaultIconChosen(i == 1, catalog::readIconField(toGbk(field->text())));
        });
    }
    sameAsDisplay_ = check(w, "CheckSameIcon", t::kSameAsDisplay);
    iconsWithSub_ = check(w, "CheckIconsWithSub", t::kIconsWithSub);
    grid->addWidget(sameAsDisplay_, 2, 0, 1, 3);
    grid->addWidget(iconsWithSub_, 3, 0, 1, 3);

    auto* buttons = new QGridLayout;
    for (int n = 0; n <= 20; ++n) {
        auto* b = new QToolButton(w);
        // 1-10 and 11-20 keep the two button rows' form names; 0 is "初始".
        const QString name = n == 0    ? QStringLiteral("SpeedButton34")
                             : n <= 10 ? QStringLiteral("SpeedButton%1").arg(21 + n)
                                       : QStringLiteral("SpeedButton%1").arg(57 + n);
        b->setObjectName(name);
        b->setText(n == 0 ? u(t::kIconAuto) : QString::number(n));
        // iconButtons_ is indexed directly by n, from 0 to 20.
        iconButtons_[static_cast<std::size_t>(n)] = b;
        buttons->addWidget(b, n == 0 ? 2 : (n - 1) / 10, n == 0 ? 0 : (n - 1) % 10);
        // The widgets are read into the model first so pickIcon sees pending edits. The widgets
        // are refilled afterwards so the panel shows whatever pickIcon changed.
        connect(b, &QToolButton::clicked, this, [this, n] {
            read();
            panel_.pickIcon(n);
            fill();
        });
    }
    auto* reset = new QPushButton(u(t::kIconReset), w);
    reset->setObjectName(QStringLiteral("Button22"));
    buttons->addWidget(reset, 2, 1, 1, 3);
    connect(reset, &QPushButton::clicked, this, &PropertyPanelWidget::builtInIconsReset);
    grid->addLayout(buttons, 4, 0, 1, 3);
    grid->setRowStretch(5, 1);
}

void PropertyPanelWidget::buildRightsPage() {
    QWidget* w = page(pages_, "TabSheetRights", t::kRightsPage);
    auto* grid = new QGridLayout(w);
    // Row i pairs a caption with EditLevel(i+1) and CheckLevelSub(i+1). This order must match the
    // six LevelField pointers used in fill() and read().
    const char* captions[6] = {t::kReadLevel,  t::kEditLevel, t::kCopyLevel,
                               t::kPrintLevel, t::kPoints,    t::kEntryLevel};
    for (int i = 0; i < 6; ++i) {
        const auto k = static_cast<std::size_t>(i);
        grid->addWidget(new QLabel(u(captions[i]), w), i, 0);
        // The Latin-1 buffer is a temporary that lives until the end of the full expression, which
        // is long enough for line() to copy it into the object name.
        levels_[k] = line(w, QStringLiteral("EditLevel%1").arg(i + 1).toLatin1().constData());
        grid->addWidget(levels_[k], i, 1);
        levelsWithSub_[k] =
            check(w, QStringLiteral("CheckLevelSub%1").arg(i + 1).toLatin1().constData(),
                  t::kLevelWithSub);
        grid->addWidget(levelsWithSub_[k], i, 2);
    }
    grid->setRowStretch(6, 1);
}

void PropertyPanelWidget::buildMusicPage() {
    QWidget* w = page(pages_, "TabSheetMusic", t::kMusicPage);
    auto* form = new QFormLayout(w);
    hasMusic_ = check(w, "CheckMusic", t::kHasMusic);
    musicFile_ = line(w, "EditMusicFile");
    auto* choose = new QPushButton(u(t::kChoose), w);
    choose->setObjectName(QStringLiteral("ButtonChooseMusic"));
    choose->setAutoDefault(false);
    connect(choose, &QPushButton::clicked, this, &PropertyPanelWidget::chooseMusic);
    auto* musicRow = new QHBoxLayout;
    musicRow->addWidget(musicFile_);
    musicRow->addWidget(choose);
    // hasMusic_ serves as the row's label, so the check box sits to the left of the file field and
    // the choose button.
    form->addRow(hasMusic_, musicRow);
    musicOutside_ = check(w, "CheckMusicOutside", t::kMusicOutside);
    form->addRow(musicOutside_);
    previousMusic_ = check(w, "CheckPreviousMusic", t::kPreviousMusic);
    previousMusicWithSub_ = check(w, "CheckPreviousMusicSub", t::kPreviousMusicWithSub);
    form->addRow(previousMusic_, previousMusicWithSub_);
    programLink_ = line(w, "EditProgramLink");
    form->addRow(u(t::kProgramLink), programLink_);
    entryFilePath_ = line(w, "EditEntryFilePath");
    form->addRow(u(t::kEntryFilePath), entryFilePath_);
}

void PropertyPanelWidget::buildPageTurnPage() {
    QWidget* w = page(pages_, "TabSheetPageTurn", t::kPageTurnPage);
    auto* grid = new QGridLayout(w);
    // The group's ids 0 to 2 are the page-turn mode values that fill() selects and read() stores.
    pageMode_ = new QButtonGroup(w);
    const char* modes[3] = {t::kModeDefault, t::kModeHalf, t::kModeFull};
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(u(modes[i]), w);
        r->setObjectName(QStringLiteral("RadioPageMode%1").arg(i));
        pageMode_->addButton(r, i);
        grid->addWidget(r, i, 0);
    }
    pageModeWithSub_ = check(w, "CheckPageModeSub", t::kModeWithSub);
    grid->addWidget(pageModeWithSub_, 0, 1);
    nameOnPicture_ = check(w, "CheckNameOnPicture", t::kNameOnPicture);
    nameWithSub_ = check(w, "CheckNameOnPictureSub", t::kNameWithSub);
    grid->addWidget(nameOnPicture_, 3, 0);
    grid->addWidget(nameWithSub_, 3, 1);
    autoPaging_ = check(w, "CheckAutoPaging", t::kAutoPaging);
    autoPagingWithSub_ = check(w, "CheckAutoPagingSub", t::kAutoPagingWithSub);
    grid->addWidget(autoPaging_, 4, 0);
    grid->addWidget(autoPagingWithSub_, 4, 1);
    grid->setRowStretch(5, 1);
}

void PropertyPanelWidget::buildOtherPage() {
    QWidget* w = page(pages_, "TabSheetOther", t::kOtherPage);
    auto* grid = new QGridLayout(w);
    expandOnOpen_ = check(w, "CheckExpandOnOpen", t::kExpandOnOpen);
    filesLinked_ = check(w, "CheckFilesLinked", t::kFilesLinked);
    useTemplate_ = check(w, "CheckUseTemplate", t::kUseTemplate);
    useTemplateWithSub_ = check(w, "CheckUseTemplateSub", t::kUseTemplateWithSub);
    pictureAsPage_ = check(w, "CheckPictureAsPage", t::kPictureAsPage);
    pictureAsPageWithSub_ = check(w, "CheckPictureAsPageSub", t::kPictureAsPageWithSub);
    grid->addWidget(expandOnOpen_, 0, 0, 1, 2);
    grid->addWidget(filesLinked_, 1, 0, 1, 2);
    grid->addWidget(useTemplate_, 2, 0);
    grid->addWidget(useTemplateWithSub_, 2, 1);
    grid->addWidget(pictureAsPage_, 3, 0);
    grid->addWidget(pictureAsPageWithSub_, 3, 1);
    grid->addWidget(new QLabel(u(t::kWebAddress), w), 4, 0);
    webAddress_ = line(w, "EditWebAddress");
    grid->addWidget(webAddress_, 4, 1);
    grid->setRowStretch(5, 1);
}

void PropertyPanelWidget::buildInfoPage() {
    QWidget* w = page(pages_, "TabSheetInfo", t::kInfoPage);
    auto* form = new QFormLayout(w);
    auto label = [w](const char* name) {
        auto* l = new QLabel(w);
        l->setObjectName(QString::fromLatin1(name));
        // The info labels cannot be edited, but their text can be selected and copied.
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    entryId_ = label("LabelEntryId");
    created_ = label("LabelCreated");
    modified_ = label("LabelModified");
    dataSize_ = label("LabelDataSize");
    form->addRow(u(t::kEntryId), entryId_);
    form->addRow(u(t::kCreated), created_);
    form->addRow(u(t::kModified), modified_);
    form->addRow(u(t::kDataSize), dataSize_);
}

void PropertyPanelWidget::buildDocumentPage() {
    QWidget* w = page(pages_, "TabSheetDocument", t::kDocumentPage);
    auto* form = new QFormLayout(w);
    issuingUnit_ = line(w, "EditIssuingUnit");
    documentNumber_ = line(w, "EditDocumentNumber");
    publishDate_ = line(w, "EditPublishDate");
    effectiveDate_ = line(w, "EditEffectiveDate");
    fileStatus_ = new QComboBox(w);
    fileStatus_->setObjectName(QStringLiteral("ComboFileStatus"));
    // The combo box is editable, so a status other than the two listed ones can be typed in, and
    // setCurrentText in fill() can show any stored status.
    fileStatus_->setEditable(true);
    fileStatus_->addItems({u(catalog::msg::kStatusValid), u(catalog::msg::kStatusInvalid)});
    form->addRow(u(t::kIssuingUnit), issuingUnit_);
    form->addRow(u(t::kDocumentNumber), documentNumber_);
    form->addRow(u(t::kPublishDate), publishDate_);
    form->addRow(u(t::kEffectiveDate), effectiveDate_);
    form->addRow(u(t::kFileStatus), fileStatus_);
}

QString PropertyPanelWidget::musicFilter() {
    // Patterns in both cases: file names here are case-sensitive.
    const QStringList parts = u(t::kMusicFilter).split(QLatin1Char('|'));
    QStringList filters;
    // Items are taken two at a time; a trailing caption with no pattern list is skipped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'))) {
            patterns << p.toLower();
            // A pattern with no letters, such as *.*, has equal lower and upper forms, so it is
            // added only once.
            if (p.toUpper() != p.toLower()) patterns << p.toUpper();
        }
        patterns.removeDuplicates();
        filters << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

void PropertyPanelWidget::chooseMusic() {
    // When musicPlaces_ is set, the dialog starts from the last file remembered in that ini file;
    // otherwise it starts from the field's current text.
    const QString start =
        musicPlaces_.empty() ? musicFile_->text()
                             : fromGbk(IniFile::load(musicPlaces_).value(kMusicSection, kMusicKey));
    // chooser_, when set, replaces the file dialog and receives the same title, start and filter.
    const QString file =
        chooser_ ? chooser_(u(t::kChooseTitle), start, musicFilter())
                 : QFileDialog::getOpenFileName(this, u(t::kChooseTitle), start, musicFilter());
    // An empty result means the choice was cancelled, and nothing changes.
    if (file.isEmpty()) return;
    if (!musicPlaces_.empty()) {
        IniFile ini = IniFile::load(musicPlaces_);
        // The ini file is reloaded just before writing, and it is saved only when setValue returns
        // true.
        if (ini.setValue(kMusicSection, kMusicKey, toGbk(file))) ini.save(musicPlaces_);
    }
    musicFile_->setText(file);
    // Choosing a file also ticks the music check box.
    hasMusic_->setChecked(true);
}

// present[k] enables or disables button k + 11; for example, present[0] controls button 11.
// Buttons 0 to 10 are left as they are.
void PropertyPanelWidget::setBookPictures(const std::array<bool, 10>& present) {
    for (int n = 11; n <= 20; ++n)
        iconButtons_[static_cast<std::size_t>(n)]->setEnabled(
            present[static_cast<std::size_t>(n - 11)]);
}

// Copies the whole model into the widgets, decoding GBK text. It runs on opening and after each
// icon pick.
void PropertyPanelWidget::fill() {
    const catalog::PropertyModel& m = panel_.model();
    displayIcon_->setText(fromGbk(m.icons.displayIcon));
    selectedIcon_->setText(fromGbk(m.icons.selectedIcon));
    (m.icons.activeField == catalog::IconField::display ? displayActive_ : selectedActive_)
        ->setChecked(true);
    sameAsDisplay_->setChecked(m.icons.selectedSameAsDisplay);
    iconsWithSub_->setChecked(m.icons.withSubEntries);

    // The pointer order matches the rows built on the rights page.
    const catalog::LevelField* lv[6] = {&m.rights.readLevel, &m.rights.editLevel,
                                        &m.rights.copyLevel, &m.rights.printLevel,
                                        &m.rights.points,    &m.rights.entryLevel};
    for (std::size_t i = 0; i < 6; ++i) {
        levels_[i]->setText(fromGbk(lv[i]->value));
        levelsWithSub_[i]->setChecked(lv[i]->withSubEntries);
    }

    hasMusic_->setChecked(m.music.hasMusic);
    musicFile_->setText(fromGbk(m.music.musicFile));
    musicOutside_->setChecked(m.music.musicIsOutsideLink);
    previousMusic_->setChecked(m.music.playPreviousMusic);
    previousMusicWithSub_->setChecked(m.music.playPreviousWithSub);
    programLink_->setText(fromGbk(m.music.programLink));
    entryFilePath_->setText(fromGbk(m.music.entryFilePath));

    // A stored mode above 2 has no button and is shown as mode 0.
    if (auto* b = pageMode_->button(m.pageTurn.mode <= 2 ? m.pageTurn.mode : 0))
        b->setChecked(true);
    pageModeWithSub_->setChecked(m.pageTurn.modeWithSub);
    nameOnPicture_->setChecked(m.pageTurn.nameOnPicture);
    nameWithSub_->setChecked(m.pageTurn.nameWithSub);
    autoPaging_->setChecked(m.pageTurn.autoPaging);
    autoPagingWithSub_->setChecked(m.pageTurn.autoPagingWithSub);

    expandOnOpen_->setChecked(m.other.expandOnOpen);
    filesLinked_->setChecked(m.other.filesLinked);
    useTemplate_->setChecked(m.other.useTemplate);
    useTemplateWithSub_->setChecked(m.other.useTemplateWithSub);
    pictureAsPage_->setChecked(m.other.pictureAsPage);
    pictureAsPageWithSub_->setChecked(m.other.pictureAsPageWithSub);
    webAddress_->setText(fromGbk(m.other.webAddress));

    entryId_->setText(fromGbk(m.info.entryId));
    created_->setText(fromGbk(m.info.created));
    modified_->setText(fromGbk(m.info.modified));
    // The data size is shown as a plain number.
    dataSize_->setText(QString::number(m.info.dataSize));

    issuingUnit_->setText(fromGbk(m.document.issuingUnit));
    documentNumber_->setText(fromGbk(m.document.documentNumber));
    publishDate_->setText(fromGbk(m.document.publishDate));
    effectiveDate_->setText(fromGbk(m.document.effectiveDate));
    fileStatus_->setCurrentText(fromGbk(m.document.fileStatus));
}

// Copies every editable widget back into the model as GBK; the info labels are not read.
void PropertyPanelWidget::read() {
    catalog::PropertyModel& m = panel_.model();
    m.icons.displayIcon = toGbk(displayIcon_->text());
    m.icons.selectedIcon = toGbk(selectedIcon_->text());
    // The selected field becomes active only when its radio is checked; anything else counts as
    // the display field.
    m.icons.activeField =
        selectedActive_->isChecked() ? catalog::IconField::selected : catalog::IconField::display;
    m.icons.selectedSameAsDisplay = sameAsDisplay_->isChecked();
    m.icons.withSubEntries = iconsWithSub_->isChecked();

    catalog::LevelField* lv[6] = {&m.rights.readLevel,  &m.rights.editLevel, &m.rights.copyLevel,
                                  &m.rights.printLevel, &m.rights.points,    &m.rights.entryLevel};
    for (std::size_t i = 0; i < 6; ++i) {
        lv[i]->value = toGbk(levels_[i]->text());
        lv[i]->withSubEntries = levelsWithSub_[i]->isChecked();
    }

    m.music.hasMusic = hasMusic_->isChecked();
    m.music.musicFile = toGbk(musicFile_->text());
    m.music.musicIsOutsideLink = musicOutside_->isChecked();
    m.music.playPreviousMusic = previousMusic_->isChecked();
    m.music.playPreviousWithSub = previousMusicWithSub_->isChecked();
    m.music.programLink = toGbk(programLink_->text());
    m.music.entryFilePath = toGbk(entryFilePath_->text());

    const int mode = pageMode_->checkedId();
    // checkedId() is -1 when no radio is checked, and that case stores mode 0.
    m.pageTurn.mode = static_cast<std::uint8_t>(mode < 0 ? 0 : mode);
    m.pageTurn.modeWithSub = pageModeWithSub_->isChecked();
    m.pageTurn.nameOnPicture = nameOnPicture_->isChecked();
    m.pageTurn.nameWithSub = nameWithSub_->isChecked();
    m.pageTurn.autoPaging = autoPaging_->isChecked();
    m.pageTurn.autoPagingWithSub = autoPagingWithSub_->isChecked();

    m.other.expandOnOpen = expandOnOpen_->isChecked();
    m.other.filesLinked = filesLinked_->isChecked();
    m.other.useTemplate = useTemplate_->isChecked();
    m.other.useTemplateWithSub = useTemplateWithSub_->isChecked();
    m.other.pictureAsPage = pictureAsPage_->isChecked();
    m.other.pictureAsPageWithSub = pictureAsPageWithSub_->isChecked();
    m.other.webAddress = toGbk(webAddress_->text());

    m.document.issuingUnit = toGbk(issuingUnit_->text());
    m.document.documentNumber = toGbk(documentNumber_->text());
    m.document.publishDate = toGbk(publishDate_->text());
    m.document.effectiveDate = toGbk(effectiveDate_->text());
    m.document.fileStatus = toGbk(fileStatus_->currentText());
}

// Empty text is skipped, so a result without a message shows nothing.
void PropertyPanelWidget::say(const std::string& utf8) {
    if (!utf8.empty() && message_) message_(QString::fromStdString(utf8));
}

// panel_.open decides whether the entry may be edited. A refusal shows its message and leaves the
// dialog hidden.
bool PropertyPanelWidget::S1Click(catalog::CatalogNode* entry, const catalog::EntryExtras& extras) {
    const catalog::EditResult r = panel_.open(entry, extras);
    if (r.refused()) {
        say(r.message);
        return false;
    }
    fill();
    // Opening always starts on the first tab, whichever tab was last shown.
    pages_->setCurrentIndex(0);
    show();
    raise();
    // panelOpened(true) here is paired with the panelOpened(false) that OK and Close emit.
    emit panelOpened(true);
    return true;
}

bool PropertyPanelWidget::Button33Click() {
    // Without a book or an open panel there is nothing to apply, and the method returns false
    // without a message.
    if (!book_ || !panel_.isOpen()) return false;
    read();
    catalog::ApplyResult r;
    // An exception thrown by apply is shown as a message and keeps the dialog open with what was
    // typed.
    try {
        r = panel_.apply(*book_, context_);
    } catch (const std::exception& e) {
        say(e.what());
        return false;
    }
    if (r.refused()) {
        say(r.message);
        return false;
    }
    say(r.message);
    hide();
    // The result is stored in lastApplied_ before applied is emitted.
    lastApplied_ = r;
    emit applied(r);
    emit panelOpened(false);
    return true;
}

// Close discards the widgets' edits, because panel_ is closed without calling read().
void PropertyPanelWidget::Button34Click() {
    panel_.close();
    hide();
    emit panelOpened(false);
}

// reject is overridden so Escape, which QDialog routes to reject(), goes through Button34Click and
// emits panelOpened(false).
void PropertyPanelWidget::reject() {
    Button34Click();
}

} // namespace qk::ui
