/*
 * A dialog for the book program export. It shows the book's current icon, lets the author pick an
 * icon file and, when that file holds several icons, which one to use, and forwards the generate
 * button as generateRequested. chooseBookIcon writes the choice into the book folder, and refresh
 * then reads the icon back from there, so the picture always reflects the file on disk. Icon
 * failures are passed on through iconFailed for the owner to show.
 */
#include "ui/bookexe/exe_panel.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "bookexe/book_program_input.h"
#include "bookexe/book_program_job.h"
#include "bookexe/icon_file.h"
#include "shell/file_util.h"
#include "shell/ini_file.h"
#include "ui/bookexe/exe_texts.h"

namespace qk::ui {

namespace {
// Side length in pixels of the square icon label, and the bound the picture is scaled into.
constexpr int kIconBox = 64;
}

ExePanel::ExePanel(std::filesystem::path bookFolder, QWidget* parent)
    : QDialog(parent), folder_(std::move(bookFolder)) {
    setObjectName(QStringLiteral("Panelexe"));
    // The title reuses the menu text with its "(&M)" accelerator removed, so editing that text
    // changes the title too.
    setWindowTitle(exetexts::exeMenu().remove(QStringLiteral("(&M)")));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    icon_ = new QLabel(this);
    icon_->setObjectName(QStringLiteral("Image_exeico"));
    icon_->setFixedSize(kIconBox, kIconBox);
    icon_->setFrameShape(QFrame::Box);
    icon_->setAlignment(Qt::AlignCenter);
    top->addWidget(icon_);
    auto* hint = new QLabel(exetexts::panelHint(), this);
    hint->setObjectName(QStringLiteral("Label_exehint"));
    top->addWidget(hint, 1);
    layout->addLayout(top);

    auto* group = new QGroupBox(exetexts::iconGroup(), this);
    group->setObjectName(QStringLiteral("GroupBox_exeico"));
    auto* row = new QHBoxLayout(group);
    auto* choose = new QPushButton(exetexts::iconButton(), group);
    choose->setObjectName(QStringLiteral("ColorButton19"));
    // Icon numbers are 1-based. The spin box stays hidden until a chosen file has more than one
    // icon.
    number_ = new QSpinBox(group);
    number_->setObjectName(QStringLiteral("UpDown1"));
    number_->setMinimum(1);
    number_->hide();
    row->addWidget(choose);
    row->addWidget(number_);
    row->addStretch(1);
    layout->addWidget(group);

    auto* buttons = new QHBoxLayout;
    auto* generate = new QPushButton(exetexts::generate(), this);
    generate->setObjectName(QStringLiteral("Button14"));
    auto* close = new QPushButton(exetexts::close(), this);
    close->setObjectName(QStringLiteral("Button_execlose"));
    buttons->addStretch(1);
    buttons->addWidget(generate);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(choose, &QPushButton::clicked, this, &ExePanel::ColorButton19Click);
    connect(number_, &QSpinBox::valueChanged, this, &ExePanel::UpDown1Click);
    connect(generate, &QPushButton::clicked, this, &ExePanel::generateRequested);
    // Closing only rejects the dialog; the panel object is kept and can be shown again.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Called here so the current icon is visible as soon as the dialog first opens.
    refresh();
}

// A missing icon file, or PNG data that does not load, leaves the pixmap null, which clears the
// label. Otherwise the picture is scaled into the 64×64 box, keeping its aspect ratio.
void ExePanel::refresh() {
    std::string icon;
    QPixmap picture;
    if (fileutil::readFile(bookexe::bookIconFile(folder_), icon)) {
        const std::string png = bookexe::iconAsPng(icon);
        picture.loadFromData(reinterpret_cast<const uchar*>(png.data()),
                             static_cast<uint>(png.size()));
    }
    icon_->setPixmap(picture.isNull() ? QPixmap()
                                      : picture.scaled(kIconBox, kIconBox, Qt::KeepAspectRatio));
}

// The last chosen file is remembered in saveinifile.ini under ico/exeico. Icon 1 is applied at
// once, and count receives how many icons the file holds.
void ExePanel::ColorButton19Click() {
    const std::filesystem::path record = folder_ / "saveinifile.ini";
    const QString last = QString::fromStdString(readinifile(record, "ico", "exeico"));
    const QString file =
        QFileDialog::getOpenFileName(this, exetexts::chooseIcon(), last, exetexts::iconFilter());
    if (file.isEmpty()) return;
    writeinifile(record, "ico", "exeico", file.toStdString());
    iconSource_ = file.toStdString();
    int count = 1;
    if (Status s = bookexe::chooseBookIcon(iconSource_, 1, folder_, &count); !s) {
        emit iconFailed(QString::fromStdString(s.message()));
        return;
    }
    // The blocker keeps setMaximum and setValue from triggering UpDown1Click, which would apply
    // icon 1 a second time. For a file with 5 icons, the maximum becomes 5, the value 1, and the
    // spin box is shown.
    const QSignalBlocker block(number_);
    number_->setMaximum(count);
    number_->setValue(1);
    number_->setVisible(count > 1);
    refresh();
}

// Does nothing until a file has been chosen in this dialog; then it applies icon number `number`
// from that file and refreshes the picture.
void ExePanel::UpDown1Click(int number) {
    if (iconSource_.empty()) return;
    if (Status s = bookexe::chooseBookIcon(iconSource_, number, folder_); !s) {
        emit iconFailed(QString::fromStdString(s.message()));
        return;
    }
    refresh();
}

} // namespace qk::ui
