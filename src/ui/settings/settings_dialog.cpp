/*
 * Builds a modeless, tabbed settings dialog of one of two kinds from fixed per-tab lists of
 * setting keys. buildTab looks each key up in the settings table and makes an editor for its kind
 * with makeEditor. It keeps a Field that pairs the loaded text with closures that read and show
 * the editor. The parts made in attachTabParts add rows, tabs and apply steps afterwards, and find
 * widgets by the object names set here. OK runs applySettings, which checks, stores changed
 * fields, runs the apply steps, saves once, emits applied and closes. Values pass between store
 * and widgets as GBK converted to UTF-8.
 */
#include "ui/settings/settings_dialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "shell/folders.h"
#include "shell/gbk.h"
#include "shell/ini_file.h"
#include "shell/settings_files.h"
#include "ui/settings/about_tab.h"
#include "ui/settings/custom_skin_row.h"
#include "ui/settings/icon_pictures_tab.h"
#include "ui/settings/template_tab.h"
#include "ui/settings/transition_preview.h"
#include "ui/settings/version_info_tab.h"
#include "ui/skin/skin_preview.h"

namespace qk::ui {
namespace {

using appearance::SettingDef;
using appearance::SettingKind;

// The store and the ini files hold GBK text, and the widgets hold UTF-8.
QString fromGbk(const std::string& s) {
    return QString::fromStdString(gbk::toUtf8(s));
}
std::string toGbk(const QString& s) {
    return gbk::fromUtf8(s.toStdString());
}

struct ChoiceLabel {
    const char* key;
    int value;
    const char* label;
};
// Labels are matched by both key and value. A choice value with no entry here is shown as its
// number.
const ChoiceLabel kChoiceLabels[] = {
    {"display:1040", 0, "无皮肤"},
    {"display:1040", 1, "木质皮肤"},
    {"display:1040", 2, "苹果皮肤"},
    {"display:1040", 3, "金属皮肤"},
    {"display:1040", 4, "淡蓝皮肤"},
    {"display:1040", 5, "MM皮肤"},
    {"display:1040", 20, "自定义皮肤"},
    {"display:1003", 0, "不进行效果显示"},
    {"display:1003", 1, "对图片进行效果显示"},
    {"display:1003", 2, "对网页进行效果显示"},
    {"display:1003", 3, "对图片和网页进行效果显示"},
    {"display:1050", 0, "渐变1"},
    {"display:1050", 1, "渐变1"},
    {"display:1050", 2, "渐变2"},
    {"display:727", 0, "图标栏右边"},
    {"display:727", 1, "图标栏上方"},
    {"start:349", 0, "正常显示"},
    {"start:349", 1, "全部可视"},
    {"start:349", 5, "适合高度"},
    {"start:349", 6, "适合宽度"},
};

struct PictureFilter {
    const char* key;
    const char* title;
    const char* filter;
    // Where "saveinifile.ini" keeps the file last chosen for this kind.
    const char* rememberSection;
    const char* rememberKey;
};
// Picture settings with no entry here get the title "选择图片", no file filter, and no remembered last
// file.
const PictureFilter kPictureFilters[] = {
    {"db/setinifile.ini[pic]softbkpic", "选择图片",
     "All (*.jpg *.gif *.bmp);;JPEG图 (*.jpg);;GIF图 (*.gif);;BMP位图 (*.bmp *.BMP)", "pic",
     "mainpic"},
    {"db/setinifile.ini[pic]webbkpic", "选择图片",
     "All (*.jpg *.gif *.bmp);;JPEG图 (*.jpg);;GIF图 (*.gif);;BMP位图 (*.bmp *.BMP)", "pic",
     "webpic"},
    {"db/setinifile.ini[pic]tbbkpic", "选择图片", "JPEG图 (*.jpg);;BMP图 (*.bmp);;GIF图 (*.gif)",
     "pic", "tblpic"},
    {"db/setinifile.ini[pic]btimg", "选择图片",
     "All (*.bmp *.jpg *.gif *.swf);;BMP位图 (*.bmp *.BMP);;JPEG图 (*.jpg);;GIF图 (*.gif);;"
     "Flash动画(*.swf)",
     "pic", "mainbt"},
    {"db/setinifile.ini[pic]treepic", "选择目录背景图片",
     "All (*.jpg *.bmp);;JPEG图 (*.jpg);;BMP位图 (*.bmp *.BMP)", "pic", "mlpic"},
    {"db/setinifile.ini[pic]loginbt", "选择图片", "JPG图(*.jpg)", "pic", "loginbt"},
    {"display:415", "选择图片",
     "All (*.bmp *.jpg *.gif);;BMP位图 (*.bmp *.BMP);;JPEG图 (*.jpg);;GIF图 (*.gif)", "ico",
     "xfcpic"},
};

// Tabs and the settings on them, in the dialogs' order. Settings not listed keep their values.
const char* const kColours[] = {"display:8",  "display:36", "display:12", "display:16",
                                "display:20", "display:24", "display:28", "display:32"};
const char* const kFonts[] = {"display:296", "display:348", "display:352", "display:356",
                              "display:671", "display:696", "display:700"};
// Includes "display:1040", the skin list, which CustomSkinRow follows with its own row.
const char* const kPictures[] = {
    "display:1040",
    "db/setinifile.ini[pic]softbkpic",
    "db/setinifile.ini[pic]tbbkpic",
    "db/setinifile.ini[pic]btimg",
    "db/setinifile.ini[pic]btimgweb",
    "display:727",
    "display:1002",
    "display:1010",
    "display:1072",
    "db/setinifile.ini[pic]treepic",
    "db/setinifile.ini[pic]webbkpic",
    "db/setinifile.ini[pic]loginbt",
    "display:1043",
    "display:1041",
    "display:1050",
    "display:1044",
    "display:1047",
};
const char* const kDrop[] = {"display:384", "display:415"};
const char* const kTransitions[] = {"display:1003", "display:1004"};
const char* const kGeneral[] = {
    "display:740",  "display:1066", "display:744",
    "display:1024", "display:1099", "display:1115",
    "display:0",    "display:3",    "display:1116",
    "display:715",  "display:716",  "display:739",
    "display:726",  "display:725",  "display:1051",
    "display:738",  "display:745",  "db/setinifile.ini[htmoutedit]editsoft",
};
// "start:443" is the book name that applySettings checks before anything is stored.
const char* const kBookFace[] = {
    "start:443",
    "start:572",
    "db/txtinifile.ini[txt]bttxt",
    "db/txtinifile.ini[txt]tstxt",
    "db/txtinifile.ini[txt]loginname",
    "db/txtinifile.ini[txt]loginpass",
    "start:627",
    "start:630",
    "start:631",
    "start:634",
    "start:26",
    "start:27",
    "start:228",
    "start:229",
    "start:349",
    "start:380",
    "start:417",
    "start:428",
    "start:633",
    "start:635",
    "start:636",
};
const char* const kAdvert[] = {
    "db/txtinifile.ini[adset]readtime", "db/txtinifile.ini[adset]nexttime",
    "db/txtinifile.ini[adset]readjb",   "db/txtinifile.ini[adset]closetime",
    "db/txtinifile.ini[adset]adwidth",  "db/txtinifile.ini[adset]adheight",
    "db/txtinifile.ini[adset]adweb",
};
const char* const kVersionInfo[] = {
    "qksoftinfo.ini[softinfo]FileDescription",  "qksoftinfo.ini[softinfo]LegalCopyright",
    "qksoftinfo.ini[softinfo]Comments",         "qksoftinfo.ini[softinfo]ProductVersion",
    "qksoftinfo.ini[softinfo]ProductName",      "qksoftinfo.ini[softinfo]CompanyName",
    "qksoftinfo.ini[softinfo]InternalName",     "qksoftinfo.ini[softinfo]LegalTrademarks",
    "qksoftinfo.ini[softinfo]OriginalFilename",
};
// The five text fields of "关于"; AboutTab adds the pictures and the other text.
const char* const kAbout[] = {
    "db/upset/inipzs[wsabout]bookname",  "db/upset/inipzs[wsabout]markname",
    "db/upset/inipzs[wsabout]telqq",     "db/upset/inipzs[wsabout]web",
    "db/upset/inipzs[wsabout]copyright",
};

// Hints shown in empty text fields.
const struct {
    const char* key;
    const char* hint;
} kHints[] = {
    {"db/txtinifile.ini[txt]bttxt", "最多30个汉字"},
    {"db/txtinifile.ini[txt]tstxt", "最多33个汉字"},
};

// The object name is the raw key, for example "display:8". Other parts and showSetting find
// editors by it.
QString objectNameOf(const SettingDef& d) {
    return QString::fromLatin1(d.key);
}

QColor colorOf(const QString& hex) {
    QColor c(hex);
    // Empty or unreadable colour text falls back to black, which gives the colour dialog and the
    // contrast test a value.
    return c.isValid() ? c : QColor(Qt::black);
}

void showColor(QLineEdit* box, const QString& hex) {
    box->setText(hex);
    // The text turns white on dark colours. "#000080" has a lightness of 64, below 128, so its
    // text is white.
    box->setStyleSheet(QStringLiteral("background:%1; color:%2")
                           .arg(hex, colorOf(hex).lightness() < 128 ? QStringLiteral("white")
                                                                    : QStringLiteral("black")));
}

// The skin choice with the skin in miniature beside it.
QWidget* withSkinPreview(QComboBox* combo) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* preview = new SkinPreview;
    preview->setWindowTitle(QStringLiteral("皮肤"));
    h->addWidget(combo, 0, Qt::AlignTop);
    h->addWidget(preview);
    h->addStretch();
    // The combo's current data is drawn as the skin number.
    auto show = [combo, preview] {
        preview->showSkin(combo->currentData().toInt(), currentProgramFile());
    };
    // The preview is the context object, so the connection ends when the preview is destroyed.
    QObject::connect(combo, &QComboBox::currentIndexChanged, preview, show);
    // This first draw happens before buildTab shows the loaded value. If that value selects
    // another entry, the change signal redraws.
    show();
    return row;
}

} // namespace

// loaded is the text last read from or written to the store. typed reads the editor, show puts a
// value into it, and tab is the page index used to bring an error into view.
struct SettingsDialog::Field {
    const SettingDef* def = nullptr;
    QString loaded;
    std::function<QString()> typed;
    std::function<void(const QString&)> show;
    int tab = 0;
};

// Shown after every successful apply.
QString settingsUploadHint() {
    return QStringLiteral(
        "都设置好后，在菜单->更新服务器数据->更新配置数据到服务器来同步服务器数据");
}

SettingsDialog::SettingsDialog(Kind kind, Context context,
                               std::function<void(const QString&)> message, QWidget* parent)
    : QDialog(parent), kind_(kind), context_(std::move(context)),
      versionInfo_(std::make_unique<bookexe::SoftInfoFile>(context_.home / bookexe::kSoftInfoFile)),
      store_(context_.bookFolder), message_(std::move(message)) {
    // The store needs these before buildTab reads the first values.
    store_.setVersionInfo(versionInfo_.get());
    store_.setUserSettingsFolder(context_.userSettings);
    // Deletion on close is what nulls SettingsArea's QPointer, so each opening reloads the values.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    const bool software = kind == Kind::Software;
    setObjectName(software ? QStringLiteral("Form6") : QStringLiteral("Form4"));
    setWindowTitle(software ? QStringLiteral("软件设置") : QStringLiteral("设置"));

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("PageControl1"));
    // This order fixes the tab indexes kept in Field::tab. Tabs added later by the parts come
    // after these.
    if (software) {
        buildTab(QStringLiteral("颜色设置"), kColours, std::size(kColours));
        buildTab(QStringLiteral("字体设置"), kFonts, std::size(kFonts));
        buildTab(QStringLiteral("图片及皮肤设置"), kPictures, std::size(kPictures));
        buildTab(QStringLiteral("悬浮窗设置"), kDrop, std::size(kDrop));
        buildTab(QStringLiteral("网页效果"), kTransitions, std::size(kTransitions));
        buildTab(QStringLiteral("常规设置"), kGeneral, std::size(kGeneral));
    } else {
        buildTab(QStringLiteral("界面设置"), kBookFace, std::size(kBookFace));
        buildTab(QStringLiteral("广告设置"), kAdvert, std::size(kAdvert));
        buildTab(QStringLiteral("E书信息"), kVersionInfo, std::size(kVersionInfo));
        buildTab(QStringLiteral("关于"), kAbout, std::size(kAbout));
    }

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("Button3"));
    auto* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Button4"));
    // OK is not tied to accept. The dialog closes only when applySettings succeeds, and a failure
    // leaves it open.
    connect(ok, &QPushButton::clicked, this, [this] { applySettings(); });
    // Cancel closes the dialog, and so deletes it, without storing anything.
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
    // Eight tabs side by side on the software dialog.
    resize(software ? 820 : 640, 580);
    // This must come after the buildTab calls, because the parts look up tabs by title and editors
    // by name.
    attachTabParts();
}

SettingsDialog::~SettingsDialog() = default;

// A font whose name or size field is missing is skipped silently. For name "Arial" and size "9",
// the text-font button reads "字体:Arial 大小:9  其它...".
void SettingsDialog::showFontButtons() {
    // "字体:" + name + " 大小:" + size, then "  其它..." (text font) or "  颜色..." (catalog).
    const struct {
        const char* name;
        const char* size;
        const char* tail;
    } kFonts[] = {{"display:296", "display:348", "  其它..."},
                  {"display:671", "display:696", "  颜色..."}};
    for (const auto& k : kFonts) {
        auto* button = findChild<QPushButton*>(QString::fromLatin1(k.name) + "_button");
        auto* name = findChild<QLineEdit*>(QString::fromLatin1(k.name) + "_edit");
        auto* size = findChild<QLineEdit*>(QString::fromLatin1(k.size));
        if (!button || !name || !size) continue;
        button->setText(QStringLiteral("字体:") + name->text() + QStringLiteral(" 大小:") +
                        size->text() + QString::fromUtf8(k.tail));
    }
}

void SettingsDialog::attachTabParts() {
    showFontButtons();
    // The book dialog gets the version-information and about parts, and the software dialog gets
    // the other four. IconPicturesTab comes last, so its page follows the list tabs.
    if (kind_ == Kind::Book) {
        new VersionInfoTab(*this);
        new AboutTab(*this);
        return;
    }
    new CustomSkinRow(*this);
    new TransitionPreview(*this);
    new TemplateTab(*this, context_.useTemplateEverywhere);
    new IconPicturesTab(*this);
}

// The first field with that key wins. An unknown key does nothing.
void SettingsDialog::showSetting(const char* key) {
    for (const auto& f : fields_) {
        if (std::string_view(f->def->key) != key) continue;
        tabs_->setCurrentIndex(f->tab);
        if (auto* editor = findChild<QWidget*>(objectNameOf(*f->def))) editor->setFocus();
        return;
    }
}

void SettingsDialog::buildTab(const QString& title, const char* const* keys, std::size_t count) {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    for (std::size_t i = 0; i < count; ++i) {
        const SettingDef* d = appearance::findSetting(keys[i]);
        if (!d) continue;
        auto f = std::make_unique<Field>();
        f->def = d;
        // The page is added after the loop, so the current count is the index it will get.
        f->tab = tabs_->count();
        // The value is read before the editor exists, and show puts it in once the editor is made.
        f->loaded = fromGbk(store_.value(*d));
        QWidget* editor = makeEditor(*f);
        // Kinds that makeEditor leaves as an empty widget set no show.
        if (f->show) f->show(f->loaded);
        // For the wrapped editors (the font rows, the editor browser and the skin list), this
        // names the row, while their inner widgets keep their own suffixed names.
        editor->setObjectName(objectNameOf(*d));
        // Check boxes carry their own caption, so they take a full row without a label.
        const bool box = d->kind == SettingKind::Flag || d->kind == SettingKind::InverseFlag ||
                         d->kind == SettingKind::ElevenFlag;
        const QString caption = QString::fromUtf8(d->caption);
        const qsizetype gap = caption.indexOf(QChar(0x2026)); // "启动…分钟后显示广告"
        // A caption with no ellipsis (-1) or one that starts with it (0) gets a plain labelled
        // row. Only line edits are split.
        if (box) {
            form->addRow(editor);
        } else if (gap > 0 && qobject_cast<QLineEdit*>(editor)) {
            // The number sits inside its sentence: "启动" [1] "分钟后显示广告".
            auto* row = new QWidget;
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            editor->setMaximumWidth(90);
            h->addWidget(editor);
            h->addWidget(new QLabel(caption.mid(gap + 1)));
            h->addStretch();
            form->addRow(caption.left(gap), row);
        } else {
            form->addRow(caption, editor);
        }
        fields_.push_back(std::move(f));
    }
    // tabForm later unwraps scroll->widget()->layout(), so pages added through addTab without this
    // wrapper give nullptr there.
    auto* scroll = new QScrollArea;
    scroll->setWidget(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    tabs_->addTab(scroll, title);
}

QWidget* SettingsDialog::makeEditor(Field& f) {
    const SettingDef& d = *f.def;
    const QString caption = QString::fromUtf8(d.caption);
    switch (d.kind) {
    case SettingKind::Flag:
    case SettingKind::InverseFlag:
    case SettingKind::ElevenFlag: {
        auto* box = new QCheckBox(caption);
        // All three flag kinds share this editor. Any text other than "1" shows unchecked, and
        // typed gives back only "1" or "0".
        f.show = [box](const QString& v) { box->setChecked(v == QLatin1String("1")); };
        f.typed = [box] { return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); };
        return box;
    }
    case SettingKind::Color:
    case SettingKind::RgbBytes: {
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto* shown = new QLineEdit;
        shown->setReadOnly(true);
        shown->setMaximumWidth(110);
        f.show = [shown](const QString& v) { showColor(shown, v); };
        auto* choose = new QPushButton(QStringLiteral("设置"));
        h->addWidget(shown);
        h->addWidget(choose);
        h->addStretch();
        // The text can be changed only through the colour dialog. A cancel returns an invalid
        // colour and leaves it unchanged, and a chosen colour is written upper case, such as
        // "#FF8000".
        connect(choose, &QPushButton::clicked, row, [this, shown] {
            const QColor c = QColorDialog::getColor(colorOf(shown->text()), this);
            if (c.isValid()) showColor(shown, c.name().toUpper());
        });
        // An untouched field gives back the loaded text, so storeField sees no change.
        f.typed = [shown] { return shown->text(); };
        return row;
    }
    case SettingKind::Choice: {
        auto* combo = new QComboBox;
        for (int v : d.choices) {
            QString label = QString::number(v);
            for (const ChoiceLabel& l : kChoiceLabels)
                if (l.value == v && QLatin1String(l.key) == QLatin1String(d.key))
                    label = QString::fromUtf8(l.label);
            // For "display:1050" the value 0 is not offered. A stored 0 then finds no entry and
            // shows the first one, so OK stores that entry's value.
            if (QLatin1String(d.key) == QLatin1String("display:1050") && v == 0) continue;
            combo->addItem(label, v);
        }
        f.show = [combo](const QString& v) {
            const int at = combo->findData(v.toInt());
            // An unknown stored value selects the first entry.
            combo->setCurrentIndex(at < 0 ? 0 : at);
        };
        f.typed = [combo] { return QString::number(combo->currentData().toInt()); };
        if (QLatin1String(d.key) == QLatin1String("display:1040")) {
            // The row with the preview takes the name too; finding the combo by it still works.
            combo->setObjectName(objectNameOf(d));
            return withSkinPreview(combo);
        }
        return combo;
    }
    case SettingKind::Int32:
        // Transition numbers are chosen by caption. An unknown stored number selects the last
        // entry, unlike a Choice, which selects the first.
        if (d.clamp == appearance::Clamp::Transition) {
            auto* combo = new QComboBox;
            for (int i = 0; i < appearance::kTransitionCaptions; ++i)
                combo->addItem(QString::fromUtf8(appearance::transitionCaption(i)),
                               appearance::transitionStoredNumber(i));
            f.show = [combo](const QString& v) {
                const int at = combo->findData(v.toInt());
                combo->setCurrentIndex(at < 0 ? combo->count() - 1 : at);
            };
            f.typed = [combo] { return QString::number(combo->currentData().toInt()); };
            return combo;
        }
        // Int32 settings other than transitions fall through to a line edit.
        [[fallthrough]];
    case SettingKind::Byte:
    case SettingKind::Text:
    case SettingKind::IniText: {
        auto* edit = new QLineEdit;
        // The length limit counts characters and is not applied to Byte settings.
        if (d.width && d.kind != SettingKind::Byte) edit->setMaxLength(static_cast<int>(d.width));
        if (d.secret) edit->setEchoMode(QLineEdit::Password);
        for (const auto& h : kHints)
            if (QLatin1String(h.key) == QLatin1String(d.key))
                edit->setPlaceholderText(QString::fromUtf8(h.hint));
        f.show = [edit](const QString& v) { edit->setText(v); };
        if (d.kind == SettingKind::Byte || d.kind == SettingKind::Int32) edit->setMaximumWidth(120);
        f.typed = [edit] { return edit->text(); };
        if (QLatin1String(d.key) == QLatin1String("display:296") ||
            QLatin1String(d.key) == QLatin1String("display:671")) {
            // The font dialog fills the name, size and colour fields that follow.
            auto* row = new QWidget;
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            auto* choose = new QPushButton(QStringLiteral("字体..."));
            const bool catalogFont = QLatin1String(d.key) == QLatin1String("display:671");
            choose->setObjectName(objectNameOf(d) + QStringLiteral("_button"));
            h->addWidget(edit, 1);
            h->addWidget(choose);
            // The size field is looked up by key at click time. When it is missing, the dialog
            // starts at size 9 and the size is not written back.
            connect(choose, &QPushButton::clicked, row, [this, edit, catalogFont] {
                const QString sizeKey =
                    QString::fromLatin1(catalogFont ? "display:696" : "display:348");
                auto* size = findChild<QLineEdit*>(sizeKey);
                QFont font(edit->text(), size ? size->text().toInt() : 9);
                bool ok = false;
                font = QFontDialog::getFont(&ok, font, this);
                if (!ok) return;
                edit->setText(font.family());
                if (size) size->setText(QString::number(font.pointSize()));
                showFontButtons();
                // Style bits are bold 1, italic 2, underline 4 and strike-out 8, so bold italic is
                // stored as 3. Only the text font writes them, into "display:356".
                if (!catalogFont) {
                    if (auto* style = findChild<QLineEdit*>(QStringLiteral("display:356")))
                        style->setText(QString::number(
                            (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) |
                            (font.underline() ? 4 : 0) | (font.strikeOut() ? 8 : 0)));
                }
            });
            // The row takes the key as its name in buildTab. The edit gets the "_edit" suffix that
            // showFontButtons looks for.
            edit->setObjectName(objectNameOf(d) + QStringLiteral("_edit"));
            return row;
        }
        if (QLatin1String(d.key) == QLatin1String("db/setinifile.ini[htmoutedit]editsoft")) {
            // The outside page editor is a program picked from disk.
            auto* row = new QWidget;
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            auto* browse = new QPushButton(QStringLiteral("浏览"));
            h->addWidget(edit, 1);
            h->addWidget(browse);
            connect(browse, &QPushButton::clicked, row, [this, edit] {
                const std::filesystem::path remember =
                    settingsfiles::saveinifile(context_.bookFolder);
                // The last chosen editor is offered if it still exists, otherwise the field's
                // current text.
                const QString last = fromGbk(readinifile(remember, "htmoutedit", "editsoft"));
                const QString file =
                    QFileDialog::getOpenFileName(this, QStringLiteral("57.网页外部编辑器"),
                                                 QFileInfo::exists(last) ? last : edit->text());
                if (file.isEmpty()) return;
                // The choice is remembered at once, but the setting itself is stored only on OK.
                writeinifile(remember, "htmoutedit", "editsoft", toGbk(file));
                edit->setText(file);
            });
            edit->setObjectName(objectNameOf(d) + QStringLiteral("_edit"));
            return row;
        }
        return edit;
    }
    case SettingKind::CatalogIcon:
    case SettingKind::ButtonPicture:
    case SettingKind::AboutPicture:
        // Their tabs' own parts show these.
        break;
    case SettingKind::IniPicture:
    case SettingKind::RecordPicture: {
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        // The check box decides whether the path is stored. Unchecked, typed gives an empty text.
        auto* on = new QCheckBox;
        on->setObjectName(objectNameOf(d) + QStringLiteral("_on"));
        auto* path = new QLineEdit;
        path->setObjectName(objectNameOf(d) + QStringLiteral("_path"));
        // Pictures show at most 35 pixels high and 160 wide, as the banner's preview does.
        auto* preview = new QLabel;
        preview->setObjectName(objectNameOf(d) + QStringLiteral("_preview"));
        preview->setFixedSize(160, 35);
        preview->setAlignment(Qt::AlignCenter);
        auto showPreview = [preview](const QString& file) {
            const QPixmap pm(file);
            preview->setPixmap(pm.isNull() ? QPixmap()
                                           : pm.scaled(preview->size(), Qt::KeepAspectRatio,
                                                       Qt::SmoothTransformation));
            // A Flash banner cannot play here: its name stands in.
            if (pm.isNull() && file.endsWith(QLatin1String(".swf"), Qt::CaseInsensitive))
                preview->setText(QFileInfo(file).fileName());
        };
        f.show = [on, path, showPreview](const QString& v) {
            path->setText(v);
            // A stored path to a missing file shows unchecked, so typed returns empty and OK then
            // stores the empty value, because it differs from loaded.
            on->setChecked(!v.isEmpty() && QFileInfo::exists(v));
            showPreview(v);
        };
        auto* browse = new QPushButton(QStringLiteral("浏览"));
        h->addWidget(on);
        h->addWidget(path, 1);
        h->addWidget(preview);
        h->addWidget(browse);
        // The pointer is into a static table, so it stays valid for the lambda.
        const PictureFilter* kindOf = nullptr;
        for (const PictureFilter& p : kPictureFilters)
            if (QLatin1String(p.key) == QLatin1String(d.key)) kindOf = &p;
        connect(browse, &QPushButton::clicked, row, [this, on, path, kindOf, showPreview] {
            const std::filesystem::path remember = settingsfiles::saveinifile(context_.bookFolder);
            // The start is the current path, replaced by the remembered file of this kind when
            // that file exists.
            QString last = path->text();
            if (kindOf) {
                const QString kept =
                    fromGbk(readinifile(remember, kindOf->rememberSection, kindOf->rememberKey));
                if (QFileInfo::exists(kept)) last = kept;
            }
            const QString file = QFileDialog::getOpenFileName(
                this, QString::fromUtf8(kindOf ? kindOf->title : "选择图片"), last,
                kindOf ? QString::fromUtf8(kindOf->filter) : QString());
            if (file.isEmpty()) return;
            if (kindOf)
                writeinifile(remember, kindOf->rememberSection, kindOf->rememberKey, toGbk(file));
            path->setText(file);
            on->setChecked(true);
            showPreview(file);
            // A file that cannot be loaded as a picture and is not .swf is still taken, with a
            // message.
            if (QPixmap(file).isNull() &&
                !file.endsWith(QLatin1String(".swf"), Qt::CaseInsensitive))
                message_(QStringLiteral("不能载入图片: ") + file);
        });
        f.typed = [on, path] { return on->isChecked() ? path->text() : QString(); };
        return row;
    }
    }
    // Kinds shown by their tabs' own parts get an empty placeholder widget.
    return new QWidget;
}

// Titles must match exactly, and -1 means no tab has that title.
int SettingsDialog::tabIndex(const QString& title) const {
    for (int i = 0; i < tabs_->count(); ++i)
        if (tabs_->tabText(i) == title) return i;
    return -1;
}

QFormLayout* SettingsDialog::tabForm(int tab) const {
    auto* scroll = qobject_cast<QScrollArea*>(tabs_->widget(tab));
    if (!scroll || !scroll->widget()) return nullptr;
    return qobject_cast<QFormLayout*>(scroll->widget()->layout());
}

// Returns the new tab's index.
int SettingsDialog::addTab(QWidget* page, const QString& title) {
    return tabs_->addTab(page, title);
}

// With always false, an unchanged value is skipped. A failed set shows the caption with the
// store's message, brings that field's tab forward, and keeps loaded unchanged. On success loaded
// is reread from the store.
bool SettingsDialog::storeField(Field& f, bool always) {
    const QString typed = f.typed();
    if (!always && typed == f.loaded) return true;
    if (Status st = store_.set(*f.def, toGbk(typed)); !st) {
        message_(QString::fromUtf8(f.def->caption) + QStringLiteral(": ") +
                 QString::fromStdString(st.message()));
        tabs_->setCurrentIndex(f.tab);
        return false;
    }
    f.loaded = fromGbk(store_.value(*f.def));
    // A clamped or cut value shows as stored.
    if (f.show && f.loaded != typed) f.show(f.loaded);
    return true;
}

// Unlike OK, this writes every field of one tab, then saves the store. The first failure stops it.
bool SettingsDialog::storeTab(int tab) {
    for (const auto& f : fields_) {
        if (f->tab != tab) continue;
        // The tab's button writes all of its values, changed or not.
        if (!storeField(*f, true)) return false;
    }
    if (Status st = store_.save(); !st) {
        message_(QString::fromStdString(st.message()));
        return false;
    }
    return true;
}

// Rereads a tab's values from the store into its editors and resets loaded, which drops any
// unsaved typing.
void SettingsDialog::reloadTab(int tab) {
    for (const auto& f : fields_) {
        if (f->tab != tab) continue;
        f->loaded = fromGbk(store_.value(*f->def));
        if (f->show) f->show(f->loaded);
    }
}

bool SettingsDialog::applySettings() {
    using appearance::refusedBookName;
    // The book name is checked before anything is stored, so a refused name leaves every setting
    // untouched.
    if (kind_ == Kind::Book) {
        for (const auto& f : fields_) {
            if (QLatin1String(f->def->key) != QLatin1String("start:443")) continue;
            if (refusedBookName(toGbk(f->typed()))) {
                message_(QString::fromStdString(appearance::bookNameRefusalUtf8()));
                tabs_->setCurrentIndex(f->tab);
                return false;
            }
        }
    }
    // Fields are stored in tab order. The first failure stops here and leaves the dialog open.
    for (const auto& f : fields_)
        if (!storeField(*f)) return false;
    if (kind_ == Kind::Book) {
        if (QWidget* window = parentWidget()) {
            // When the window is maximized, its normal geometry is kept together with the
            // maximized flag, so restoring gives back its earlier size.
            const QRect g = window->isMaximized() ? window->normalGeometry() : window->geometry();
            store_.storeBookDialogState(
                {g.left(), g.top(), g.width(), g.height(), window->isMaximized()});
        }
    }
    // The hidden page-turn tab showed 20/10 for margins of 0 and stores what it showed.
    if (kind_ == Kind::Software)
        for (const SettingDef& d : appearance::settingTable())
            if (d.clamp == appearance::Clamp::Margin && *d.defaultText)
                store_.set(d, store_.value(d));
    // These are the steps the parts registered, such as IconPicturesTab::apply, run in
    // registration order. A false stops before the save.
    for (const auto& step : applySteps_)
        if (!step()) return false;
    if (Status st = store_.save(); !st) {
        message_(QString::fromStdString(st.message()));
        return false;
    }
    // SettingsArea forwards this signal as settingsChanged. The upload hint comes after the dialog
    // is hidden.
    emit applied();
    hide();
    message_(settingsUploadHint());
    // WA_DeleteOnClose makes this close delete the dialog.
    close();
    return true;
}

} // namespace qk::ui
