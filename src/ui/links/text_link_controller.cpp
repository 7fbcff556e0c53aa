/*
 * Turns selected text in a QTextEdit into coloured links and follows those links on click. A
 * link's kind is carried by its text colour, while each link text's target lives in a link table
 * kept with the document (read by `linkTableOf`, written by `setLinkTable`); storing a link
 * updates both. The controller filters the viewport's mouse events to show a pointing hand over
 * coloured text. On a plain left click it resolves the link after the editor has handled the
 * event, emitting the target and, for catalog and annotation links, the resolved action. The link
 * editor is created on first use and reports back through `storeRequested`.
 */
#include "ui/links/text_link_controller.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "shell/gbk.h"
#include "ui/app/gbk_text.h"
#include "ui/links/link_texts.h"
#include "ui/links/text_link_scan.h"

namespace qk::ui {
namespace {

QString fromGbkText(std::string_view gbkText) {
    return QString::fromStdString(gbk::toUtf8(gbkText));
}
std::string toGbkText(const QString& s) {
    return gbk::fromUtf8(s.toStdString());
}
// Reads the value as 0x00BBGGRR: the low byte is red, the next green, the next blue, and the top
// byte is ignored. For example, 0x00FF0000 gives blue 255 and red 0.
QColor qcolour(std::uint32_t ref) {
    return QColor(static_cast<int>(ref & 0xff), static_cast<int>((ref >> 8) & 0xff),
                  static_cast<int>((ref >> 16) & 0xff));
}

// Drops the colour and underline of every run in [from, to), keeping the rest of each run's
// format.
void clearLinkFormat(QTextDocument& doc, int from, int to) {
    struct Piece {
        int start, end;
        QTextCharFormat format;
    };
    // Collected first: changing formats splits and merges the fragments being walked.
    std::vector<Piece> pieces;
    // Walks from the block that holds `from` while blocks start before `to`, clipping each
    // fragment to the range. For example, a fragment covering 5..15 with the range [8, 12) gives
    // the piece 8..12.
    for (QTextBlock b = doc.findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const int start = std::max(from, frag.position());
            const int end = std::min(to, frag.position() + frag.length());
            if (start >= end) continue;
            QTextCharFormat f = frag.charFormat();
            f.clearForeground();
            f.setFontUnderline(false);
            pieces.push_back({start, end, f});
        }
    }
    for (const Piece& p : pieces) {
        QTextCursor c(&doc);
        c.setPosition(p.start);
        c.setPosition(p.end, QTextCursor::KeepAnchor);
        c.setCharFormat(p.format);
    }
}

} // namespace

TextLinkController::TextLinkController(QTextEdit* edit, QObject* parent)
    : QObject(parent), edit_(edit) {
    // Keeps each action in `actions_` under its object name.
    auto add = [this](const char* name, const char* caption) {
        auto* a = new QAction(tr8(caption), this);
        a->setObjectName(name);
        actions_.insert(a->objectName(), a);
        return a;
    };
    connect(add("SpeedButton15", linktexts::kEditorButton), &QAction::triggered, this,
            [this] { linkshow(); });
    const struct {
        const char* name;
        const char* caption;
        view::NavigationWord word;
    } words[] = {{"front", linktexts::kInsertPrevious, view::NavigationWord::Previous},
                 {"back", linktexts::kInsertNext, view::NavigationWord::Next},
                 {"N176", linktexts::kInsertTop, view::NavigationWord::Top},
                 {"A3", linktexts::kInsertHome, view::NavigationWord::Home}};
    for (const auto& w : words) {
        const view::NavigationWord word = w.word;
        connect(add(w.name, w.caption), &QAction::triggered, this,
                [this, word] { insertNavigationWord(word); });
    }
    // Mouse tracking makes MouseMove arrive without a button held, which `updatePointer` needs.
    // The filter sits on the viewport because that is where the QTextEdit receives mouse events.
    edit_->viewport()->setMouseTracking(true);
    edit_->viewport()->installEventFilter(this);
}

TextLinkController::~TextLinkController() = default;

void TextLinkController::setCatalog(const view::LinkCatalog* catalog) {
    catalog_ = catalog;
    if (editor_) editor_->setCatalog(catalog_);
}

bool TextLinkController::editable() const {
    return !edit_->isReadOnly() && !edit_->isHidden();
}

TextLinkEditor* TextLinkController::editor() {
    if (!editor_) {
        editor_ = new TextLinkEditor(edit_);
        editor_->setCatalog(catalog_);
        connect(editor_, &TextLinkEditor::storeRequested, this, [this](const TextLinkChoice& c) {
            Status s = storeLink(c);
            if (!s) emit failed(QString::fromStdString(s.message()));
        });
        connect(editor_, &QDialog::finished, this, [this] { emit editorClosed(); });
    }
    return editor_;
}

bool TextLinkController::linkshow() {
    if (!editable()) return false;
    QTextCursor c = edit_->textCursor();
    if (!c.hasSelection()) return false;
    QString selected = c.selectedText();
    // `selectedText` marks paragraph breaks with U+2029. They become '\n' before the text is used
    // as the link table key.
    selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    linkText_ = gbk::trim(toGbkText(selected));
    // A selection of only whitespace opens no editor.
    if (linkText_.empty()) return false;
    // The cursor is kept because `storeLink` applies the choice later, after the modal dialog
    // answers. QTextCursor follows edits made meanwhile.
    selection_ = c;

    TextLinkEditor* e = editor();
    const view::LinkTable table = linkTableOf(*edit_->document());
    const std::optional<std::string> stored = table.target(linkText_);
    if (stored) {
        const view::LinkKind kind =
            view::linkKindOfColour(colourAt(*edit_->document(), c.selectionStart()));
        auto nameOfId = [this](std::string_view id) -> std::optional<std::string> {
            if (!catalog_) return std::nullopt;
            const std::optional<int> i = view::findLinkedEntry(gbk::lower(id), *catalog_);
            if (!i) return std::nullopt;
            return catalog_->name(*i);
        };
        const view::LinkEditorFields f = view::linkEditorFields(kind, *stored, nameOfId);
        e->showLink(f.kind, fromGbkText(f.shownTarget), fromGbkText(f.highlight),
                    fromGbkText(f.entryId));
    } else {
        // A new link starts with kind None and the selected text prefilled as its target.
        e->showLink(view::LinkKind::None, fromGbkText(linkText_), {}, {});
    }
    emit editorOpened();
    // `open()` shows the dialog window-modal and returns at once; the choice arrives later through
    // `storeRequested`.
    e->open();
    return true;
}

void TextLinkController::linkhide() {
    if (editor_ && editor_->isVisible()) editor_->close();
    edit_->setFocus();
}

Status TextLinkController::storeLink(const TextLinkChoice& choice) {
    if (selection_.isNull() || !selection_.hasSelection())
        return Status::error("no text selected for the link");
    QTextCursor sel = selection_;
    const std::string shown = gbk::trim(toGbkText(choice.target));
    if (shown.empty()) {
        // No target: the text goes back to normal formatting.
        clearLinkFormat(*edit_->document(), sel.selectionStart(), sel.selectionEnd());
        linkhide();
        return {};
    }

    // A catalog link stores the entry id; a name typed by hand is looked up by name later.
    std::string idOrText = shown;
    // A catalog link with an entry id stores the id; any other choice stores the target as typed.
    if (choice.kind == view::LinkKind::Catalog && !choice.entryId.trimmed().isEmpty())
        idOrText = gbk::trim(toGbkText(choice.entryId));
    const std::string target = view::composeLinkTarget(
        choice.kind, idOrText, gbk::trim(toGbkText(choice.highlight)), choice.embedMedia);
    view::LinkTable table = linkTableOf(*edit_->document());
    // If the table refuses the entry, the function returns before any formatting changes, so the
    // document stays as it was.
    if (Status s = table.set(linkText_, target); !s) return s;

    sel.beginEditBlock();
    QTextCharFormat normal = sel.charFormat();
    normal.clearForeground();
    normal.setFontUnderline(false);
    QTextCharFormat linked;
    linked.setForeground(qcolour(view::colourOfLinkKind(choice.kind)));
    linked.setFontUnderline(!choice.noUnderline);
    // Merging changes only the colour and underline, keeping the font. The link is underlined
    // unless `noUnderline` is set.
    sel.mergeCharFormat(linked);
    // Text typed right after a link at the end of its line must not continue the link.
    const QTextBlock block = edit_->document()->findBlock(sel.selectionEnd());
    // A block's length counts its closing separator, so `position + length - 1` is the end of its
    // text. For example, a block at 10 with length 6 ends at 15, and a link ending at 15 gets a
    // trailing space in normal format.
    if (sel.selectionEnd() == block.position() + block.length() - 1) {
        QTextCursor after(edit_->document());
        after.setPosition(sel.selectionEnd());
        after.insertText(QStringLiteral(" "), normal);
    }
    sel.endEditBlock();
    // The table is written back after the edit block, and the document is marked as modified.
    setLinkTable(*edit_->document(), table);
    edit_->document()->setModified(true);
    linkhide();
    return {};
}

void TextLinkController::insertNavigationWord(view::NavigationWord w) {
    if (!editable()) return;
    QTextCursor c = edit_->textCursor();
    const QTextCharFormat base = c.charFormat();
    c.beginEditBlock();
    // Each piece is inserted in its own colour on top of the caret's format, all in one edit block
    // so a single undo removes the word.
    for (const auto& [text, colour] : view::navigationWordPieces(w)) {
        QTextCharFormat f = base;
        f.setForeground(qcolour(colour));
        c.insertText(fromGbkText(text), f);
    }
    c.endEditBlock();
    edit_->setTextCursor(c);
    view::LinkTable table = linkTableOf(*edit_->document());
    table.ensureMarker();
    setLinkTable(*edit_->document(), table);
    edit_->document()->setModified(true);
}

std::optional<view::TextLinkTarget> TextLinkController::linkAt(int position) const {
    // `characterCount` includes the final paragraph separator, so the largest accepted position is
    // that separator.
    if (position < 0 || position >= edit_->document()->characterCount()) return std::nullopt;
    if (view::linkKindOfColour(colourAt(*edit_->document(), position)) == view::LinkKind::None)
        return std::nullopt;
    const TextLinkScan scan = scanTextLinks(*edit_->document());
    // The core takes the colour before the caret: the caret goes after the clicked character.
    const auto caret =
        static_cast<std::size_t>(scan.charOfPosition[static_cast<std::size_t>(position)]) + 1;
    return view::followTextLink(scan.textGbk, scan.colours, caret, linkTableOf(*edit_->document()));
}

bool TextLinkController::follow(int position) {
    const std::optional<view::TextLinkTarget> t = linkAt(position);
    if (!t) return false;
    emit textLinkFollowed(*t);
    // Every followed link emits `textLinkFollowed`. Only catalog and annotation links, and only
    // when a catalog is set, are resolved further. The resolve starts from the state hook or a
    // default state, marked with whether the link came from an annotation colour and with any
    // highlight.
    if ((t->kind == view::LinkKind::Catalog || t->kind == view::LinkKind::Annotation) && catalog_) {
        view::LinkState state = state_ ? state_() : view::LinkState{};
        state.fromAnnotationColour = t->kind == view::LinkKind::Annotation;
        if (!t->highlight.empty()) state.pendingHighlight = t->highlight;
        emit linkActionResolved(view::gosuplink(t->target, t->linkText, *catalog_, state), *t);
    }
    return true;
}

void TextLinkController::updatePointer(QPoint viewportPos) {
    const int p = characterAt(*edit_, viewportPos);
    const bool over =
        p >= 0 && view::linkKindOfColour(colourAt(*edit_->document(), p)) != view::LinkKind::None;
    // The cursor changes only when the pointer crosses into or out of a link, not on every move.
    if (over == overLink_) return;
    overLink_ = over;
    if (over)
        edit_->viewport()->setCursor(Qt::PointingHandCursor);
    else
        edit_->viewport()->setCursor(edit_->isReadOnly() ? Qt::ArrowCursor : Qt::IBeamCursor);
}

bool TextLinkController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        updatePointer(static_cast<QMouseEvent*>(event)->position().toPoint());
    } else if (event->type() == QEvent::MouseButtonPress) {
        pressAt_ = static_cast<QMouseEvent*>(event)->position().toPoint();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        const QPoint pos = me->position().toPoint();
        updatePointer(pos);
        // A drag that selects or moves text is an edit, not a click on the link.
        const bool click = (pos - pressAt_).manhattanLength() < QApplication::startDragDistance();
        if (me->button() == Qt::LeftButton && overLink_ && click) {
            const int p = characterAt(*edit_, pos);
            // After the editor has finished with the click: a followed link may replace the text.
            QTimer::singleShot(0, this, [this, p] { follow(p); });
        }
    }
    // Events are never consumed, so the editor still handles every press, move and release itself.
    return QObject::eventFilter(watched, event);
}

} // namespace qk::ui
