/*
 * Builds the "图标设置" page: one button for each catalog icon number from kFirstBookIcon to
 * kLastBookIcon, and one for each row of toolButtonPictures(). A left click picks a BMP through
 * pickFile, and a right click clears the button. Both only change the pending maps icons_ and
 * buttons_ and then redraw the button. A button shows its pending file if it has one, otherwise
 * the file already in the book folder. apply runs as one of the dialog's apply steps. It writes
 * each pending entry through the dialog's store, reloads the catalog icons, refreshes the main
 * window's matching actions, and empties the maps.
 */
#include "ui/settings/icon_pictures_tab.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

#include "appearance/dialog_pictures.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/ini_file.h"
#include "shell/settings_files.h"
#include "ui/catalog/catalog_icons.h"
#include "ui/settings/settings_dialog.h"

namespace qk::ui {
namespace {

using appearance::toolButtonPictures;

QString pathText(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

// Long hints keep their ends, which tell the buttons apart ("音乐…频开", "音乐…频关").
QString shortHint(const QString& hint) {
    // A hint of four characters or fewer stays as it is. "ABCDEF" becomes "AB…EF".
    return hint.size() <= 4 ? hint : hint.left(2) + QStringLiteral("…") + hint.right(2);
}

// A button that reports right clicks (they clear its picture).
class PictureButton : public QToolButton {
public:
    // When unset, right clicks fall through to the ordinary press handling.
    std::function<void()> cleared;

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // Returning without calling the base class means the right click neither presses the
        // button nor emits clicked.
        if (e->button() == Qt::RightButton && cleared) {
            cleared();
            return;
        }
        QToolButton::mousePressEvent(e);
    }
};

} // namespace

IconPicturesTab::IconPicturesTab(SettingsDialog& dialog) : QObject(&dialog), dialog_(dialog) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("IconPictures"));
    auto* v = new QVBoxLayout(page);

    auto* icons = new QGroupBox(QStringLiteral("71.自定义目录图标"));
    auto* iconGrid = new QGridLayout(icons);
    for (int n = appearance::kFirstBookIcon; n <= appearance::kLastBookIcon; ++n) {
        auto* b = new PictureButton;
        b->setObjectName(QStringLiteral("MlIcon%1").arg(n));
        // The caption is the number minus 10, so icon 11 reads "1".
        b->setText(QString::number(n - 10));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIconSize(QSize(16, 16));
        b->setMinimumSize(40, 44);
        // n is captured by value, so each button clears only its own number.
        b->cleared = [this, n] { clearCatalogIcon(n); };
        connect(b, &QToolButton::clicked, this, [this, n] {
            const QString file = pickFile("自定义目录图片", "BMP图片(*.bmp)", "mlpic");
            if (!file.isEmpty()) chooseCatalogIcon(n, file);
        });
        // All icon buttons share grid row 0, starting at column 0. The note below spans ten
        // columns of row 1.
        iconGrid->addWidget(b, 0, n - appearance::kFirstBookIcon);
        iconButtons_[n] = b;
        // icons_ is still empty here, so each button starts with the picture currently in the book
        // folder.
        showCatalogIcon(n);
    }
    auto* iconNote = new QLabel(QStringLiteral("图片的大小要为16*16，右击图标清除"));
    iconGrid->addWidget(iconNote, 1, 0, 1, 10);
    v->addWidget(icons);

    auto* tools = new QGroupBox(QStringLiteral("图标栏按钮图片(高16-32像素的BMP图片)"));
    auto* toolGrid = new QGridLayout(tools);
    const auto table = toolButtonPictures();
    for (std::size_t i = 0; i < table.size(); ++i) {
        auto* b = new PictureButton;
        // The dialog's copy of a button ends in the same three characters as the button.
        b->setObjectName(QString::fromLatin1(table[i].button).mid(1));
        b->setToolTip(QString::fromUtf8(table[i].hint));
        b->setText(shortHint(QString::fromUtf8(table[i].hint)));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIconSize(QSize(24, 24));
        b->setMinimumSize(64, 52);
        b->cleared = [this, i] { clearButtonPicture(i); };
        connect(b, &QToolButton::clicked, this, [this, i] {
            const QString file = pickFile("选择图片", "BMP图片(*.bmp)", "btpic");
            if (!file.isEmpty()) chooseButtonPicture(i, file);
        });
        // Seven buttons per grid row, so table row 9 lands in grid row 1, column 2.
        toolGrid->addWidget(b, static_cast<int>(i / 7), static_cast<int>(i % 7));
        toolButtons_[i] = b;
        showButtonPicture(i);
    }
    v->addWidget(tools);
    v->addStretch();
    dialog.addTab(page, QStringLiteral("图标设置"));
    // apply runs inside SettingsDialog::applySettings, after the fields are stored and before the
    // store is saved.
    dialog.addApplyStep([this] { return apply(); });
}

// The last file of each kind is kept as GBK text in the book's saveinifile, section "ico", under
// rememberKey. It is offered as the start only if it still exists, and it is written back only
// when a file is chosen. A cancel returns an empty string.
QString IconPicturesTab::pickFile(const char* title, const char* filter, const char* rememberKey) {
    const std::filesystem::path remember = settingsfiles::saveinifile(dialog_.context().bookFolder);
    const QString last =
        QString::fromStdString(gbk::toUtf8(readinifile(remember, "ico", rememberKey)));
    const QString file = QFileDialog::getOpenFileName(&dialog_, QString::fromUtf8(title),
                                                      QFileInfo::exists(last) ? last : QString(),
                                                      QString::fromUtf8(filter));
    if (!file.isEmpty())
        writeinifile(remember, "ico", rememberKey, gbk::fromUtf8(file.toStdString()));
    return file;
}

bool IconPicturesTab::chooseCatalogIcon(int number, const QString& file) {
    const QImage image(file);
    // An unreadable file and a refused size get the same refusal message, and the pending state
    // stays unchanged.
    if (image.isNull() || !appearance::catalogIconSizeAccepted(image.width(), image.height())) {
        dialog_.message(QString::fromUtf8(appearance::catalogIconRefusalUtf8()));
        return false;
    }
    // Only the path is kept. Nothing reaches the book until apply.
    icons_[number] = file;
    showCatalogIcon(number);
    return true;
}

void IconPicturesTab::clearCatalogIcon(int number) {
    // An empty string marks the icon to be cleared, which differs from having no entry at all (no
    // change).
    icons_[number] = QString();
    showCatalogIcon(number);
}

bool IconPicturesTab::chooseButtonPicture(std::size_t row, const QString& file) {
    // Tool-button pictures get only a readability check: there is no size check and no message.
    if (QImage(file).isNull()) return false;
    buttons_[row] = file;
    showButtonPicture(row);
    return true;
}

void IconPicturesTab::clearButtonPicture(std::size_t row) {
    buttons_[row] = QString();
    showButtonPicture(row);
}

void IconPicturesTab::showCatalogIcon(int number) {
    auto it = icons_.find(number);
    // A pending entry wins even when it is empty. An empty path gives a null image, so the button
    // shows no icon.
    const QString file =
        it != icons_.end()
            ? it->second
            : pathText(appearance::catalogIconFile(dialog_.context().bookFolder, number));
    const QImage image(file);
    iconButtons_[number]->setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
}

void IconPicturesTab::showButtonPicture(std::size_t row) {
    auto it = buttons_.find(row);
    const QString file =
        it != buttons_.end()
            ? it->second
            : pathText(appearance::toolButtonPictureFolder(dialog_.context().bookFolder) /
                       toolButtonPictures()[row].file);
    const QImage image(file);
    toolButtons_[row]->setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
}

bool IconPicturesTab::apply() {
    appearance::BookSettingsStore& store = dialog_.store();
    // put skips, as a success, any path with no entry in the settings table. A failed set shows
    // the store's message and stops apply. The maps are not cleared, so the next OK tries the same
    // entries again.
    auto put = [this, &store](const std::filesystem::path& relative, const QString& file) {
        const appearance::SettingDef* d = appearance::findSetting(relative.generic_string());
        if (!d) return true;
        if (Status st = store.set(*d, gbk::fromUtf8(file.toStdString())); !st) {
            dialog_.message(QString::fromStdString(st.message()));
            return false;
        }
        return true;
    };
    for (const auto& [number, file] : icons_)
        if (!put(std::filesystem::path("db/mlfiles") / (std::to_string(number) + ".bmp"), file))
            return false;
    // The shared catalog icons are reloaded from the book only when some icon changed.
    if (!icons_.empty()) CatalogIcons::instance().loadBookPictures(dialog_.context().bookFolder);

    const std::filesystem::path folder =
        appearance::toolButtonPictureFolder(dialog_.context().bookFolder);
    // This is the window that owns the dialog, whose actions carry the table's button names.
    QWidget* window = dialog_.parentWidget();
    for (const auto& [row, file] : buttons_) {
        const appearance::ToolButtonPicture& b = toolButtonPictures()[row];
        if (!put(std::filesystem::path("db/btpic") / b.file, file)) return false;
        // The window's button shows a kept picture at once; a cleared one keeps its own.
        const QString kept = pathText(folder / b.file);
        // Only a picture that was set, and that now exists in the book's picture folder, replaces
        // the icon of each action with that name.
        if (window && !file.isEmpty() && QFileInfo::exists(kept))
            for (QAction* a : window->findChildren<QAction*>(QString::fromLatin1(b.button)))
                a->setIcon(QIcon(kept));
    }
    // The maps are emptied only after every put has succeeded.
    icons_.clear();
    buttons_.clear();
    return true;
}

} // namespace qk::ui
