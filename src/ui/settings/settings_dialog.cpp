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

#include "shell/gbk.h"

namespace qk::ui {
namespace {

using appearance::SettingDef;
using appearance::SettingKind;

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
};
const PictureFilter kPictureFilters[] = {
    {"db/setinifile.ini[pic]softbkpic", "选择图片",
     "All (*.jpg *.gif *.bmp);;JPEG图 (*.jpg);;GIF图 (*.gif);;BMP位图 (*.bmp *.BMP)"},
    {"db/setinifile.ini[pic]webbkpic", "选择图片",
     "All (*.jpg *.gif *.bmp);;JPEG图 (*.jpg);;GIF图 (*.gif);;BMP位图 (*.bmp *.BMP)"},
    {"db/setinifile.ini[pic]tbbkpic", "选择图片", "JPEG图 (*.jpg);;BMP图 (*.bmp);;GIF图 (*.gif)"},
    {"db/setinifile.ini[pic]btimg", "选择图片",
     "All (*.bmp *.jpg *.gif *.swf);;BMP位图 (*.bmp *.BMP);;JPEG图 (*.jpg);;GIF图 (*.gif);;"
     "Flash动画(*.swf)"},
    {"db/setinifile.ini[pic]treepic", "选择目录背景图片",
     "All (*.jpg *.bmp);;JPEG图 (*.jpg);;BMP位图 (*.bmp *.BMP)"},
    {"db/setinifile.ini[pic]loginbt", "选择图片", "JPG图(*.jpg)"},
    {"display:415", "选择图片",
     "All (*.bmp *.jpg *.gif);;BMP位图 (*.bmp *.BMP);;JPEG图 (*.jpg);;GIF图 (*.gif)"},
};

// Tabs and the settings on them, in the dialogs' order. Settings not listed keep their values.
const char* const kColours[] = {"display:8",  "display:36", "display:12", "display:16",
                                "display:20", "display:24", "display:28", "display:32"};
const char* const kFonts[] = {"display:296", "display:348", "display:352", "display:356",
                              "display:671", "display:696", "display:700"};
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
const char* const kAbout[] = {
    "db/upset/inipzs[wsabout]bookname",  "db/upset/inipzs[wsabout]markname",
    "db/upset/inipzs[wsabout]telqq",     "db/upset/inipzs[wsabout]web",
    "db/upset/inipzs[wsabout]copyright",
};

QString objectNameOf(const SettingDef& d) {
    return QString::fromLatin1(d.key);
}

QColor colorOf(const QString& hex) {
    QColor c(hex);
    return c.isValid() ? c : QColor(Qt::black);
}

void showColor(QLineEdit* box, const QString& hex) {
    box->setText(hex);
    box->setStyleSheet(QStringLiteral("background:%1; color:%2")
                           .arg(hex, colorOf(hex).lightness() < 128 ? QStringLiteral("white")
                                                                    : QStringLiteral("black")));
}

} // namespace

struct SettingsDialog::Field {
    const SettingDef* def = nullptr;
    QString loaded;
    std::function<QString()> typed;
    int tab = 0;
};

QString settingsUploadHint() {
    return QStringLiteral(
        "都设置好后，在菜单->更新服务器数据->更新配置数据到服务器来同步服务器数据");
}

SettingsDialog::SettingsDialog(Kind kind, std::filesystem::path bookFolder,
                               std::function<void(const QString&)> message, QWidget* parent)
    : QDialog(parent), kind_(kind), store_(std::move(bookFolder)), message_(std::move(message)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    const bool software = kind == Kind::Software;
    setObjectName(software ? QStringLiteral("Form6") : QStringLiteral("Form4"));
    setWindowTitle(software ? QStringLiteral("软件设置") : QStringLiteral("设置"));

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("PageControl1"));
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
        buildTab(QStringLiteral("关于"), kAbout, std::size(kAbout));
    }

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("Button3"));
    auto* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Button4"));
    connect(ok, &QPushButton::clicked, this, [this] { applySettings(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
    resize(software ? 640 : 600, 560);
}

SettingsDialog::~SettingsDialog() = default;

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
        f->tab = tabs_->count();
        f->loaded = fromGbk(store_.value(*d));
        QWidget* editor = makeEditor(*f);
        editor->setObjectName(objectNameOf(*d));
        const bool box = d->kind == SettingKind::Flag || d->kind == SettingKind::InverseFlag ||
                         d->kind == SettingKind::ElevenFlag;
        if (box)
            form->addRow(editor);
        else
            form->addRow(QString::fromUtf8(d->caption), editor);
        fields_.push_back(std::move(f));
    }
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
        box->setChecked(f.loaded == QLatin1String("1"));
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
        showColor(shown, f.loaded);
        auto* choose = new QPushButton(QStringLiteral("设置"));
        h->addWidget(shown);
        h->addWidget(choose);
        h->addStretch();
        connect(choose, &QPushButton::clicked, row, [this, shown] {
            const QColor c = QColorDialog::getColor(colorOf(shown->text()), this);
            if (c.isValid()) showColor(shown, c.name().toUpper());
        });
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
            if (QLatin1String(d.key) == QLatin1String("display:1050") && v == 0) continue;
            combo->addItem(label, v);
        }
        int at = combo->findData(f.loaded.toInt());
        combo->setCurrentIndex(at < 0 ? 0 : at);
        f.typed = [combo] { return QString::number(combo->currentData().toInt()); };
        return combo;
    }
    case SettingKind::Int32:
        if (d.clamp == appearance::Clamp::Transition) {
            auto* combo = new QComboBox;
            for (int i = 0; i < appearance::kTransitionCaptions; ++i)
                combo->addItem(QString::fromUtf8(appearance::transitionCaption(i)),
                               appearance::transitionStoredNumber(i));
            int at = combo->findData(f.loaded.toInt());
            combo->setCurrentIndex(at < 0 ? combo->count() - 1 : at);
            f.typed = [combo] { return QString::number(combo->currentData().toInt()); };
            return combo;
        }
        [[fallthrough]];
    case SettingKind::Byte:
    case SettingKind::Text:
    case SettingKind::IniText: {
        auto* edit = new QLineEdit(f.loaded);
        if (d.secret) edit->setEchoMode(QLineEdit::Password);
        if (d.kind == SettingKind::Byte || d.kind == SettingKind::Int32) edit->setMaximumWidth(120);
        f.typed = [edit] { return edit->text(); };
        if (QLatin1String(d.key) == QLatin1String("display:296") ||
            QLatin1String(d.key) == QLatin1String("display:671")) {
            // The font dialog fills the name, size and colour fields that follow.
            auto* row = new QWidget;
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            auto* choose = new QPushButton(QStringLiteral("字体..."));
            h->addWidget(edit, 1);
            h->addWidget(choose);
            const bool catalogFont = QLatin1String(d.key) == QLatin1String("display:671");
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
                if (!catalogFont) {
                    if (auto* style = findChild<QLineEdit*>(QStringLiteral("display:356")))
                        style->setText(QString::number(
                            (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) |
                            (font.underline() ? 4 : 0) | (font.strikeOut() ? 8 : 0)));
                }
            });
            edit->setObjectName(objectNameOf(d) + QStringLiteral("_edit"));
            return row;
        }
        return edit;
    }
    case SettingKind::IniPicture:
    case SettingKind::RecordPicture: {
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto* on = new QCheckBox;
        on->setObjectName(objectNameOf(d) + QStringLiteral("_on"));
        auto* path = new QLineEdit(f.loaded);
        path->setObjectName(objectNameOf(d) + QStringLiteral("_path"));
        on->setChecked(!f.loaded.isEmpty() && QFileInfo::exists(f.loaded));
        auto* preview = new QLabel;
        preview->setFixedSize(48, 24);
        preview->setScaledContents(true);
        auto showPreview = [preview](const QString& file) {
            QPixmap pm(file);
            preview->setPixmap(pm);
        };
        showPreview(f.loaded);
        auto* browse = new QPushButton(QStringLiteral("浏览"));
        h->addWidget(on);
        h->addWidget(path, 1);
        h->addWidget(preview);
        h->addWidget(browse);
        QString title = QStringLiteral("选择图片"), filter;
        for (const PictureFilter& p : kPictureFilters)
            if (QLatin1String(p.key) == QLatin1String(d.key)) {
                title = QString::fromUtf8(p.title);
                filter = QString::fromUtf8(p.filter);
            }
        connect(browse, &QPushButton::clicked, row, [this, on, path, title, filter, showPreview] {
            const QString file = QFileDialog::getOpenFileName(this, title, path->text(), filter);
            if (file.isEmpty()) return;
            path->setText(file);
            on->setChecked(true);
            showPreview(file);
        });
        f.typed = [on, path] { return on->isChecked() ? path->text() : QString(); };
        return row;
    }
    }
    return new QWidget;
}

bool SettingsDialog::applySettings() {
    using appearance::refusedBookName;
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
    for (const auto& f : fields_) {
        const QString typed = f->typed();
        if (typed == f->loaded) continue;
        Status st = store_.set(*f->def, toGbk(typed));
        if (!st) {
            message_(QString::fromUtf8(f->def->caption) + QStringLiteral(": ") +
                     QString::fromStdString(st.message()));
            tabs_->setCurrentIndex(f->tab);
            return false;
        }
    }
    if (kind_ == Kind::Book) {
        if (QWidget* window = parentWidget()) {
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
    if (Status st = store_.save(); !st) {
        message_(QString::fromStdString(st.message()));
        return false;
    }
    emit applied();
    hide();
    message_(settingsUploadHint());
    close();
    return true;
}

} // namespace qk::ui
