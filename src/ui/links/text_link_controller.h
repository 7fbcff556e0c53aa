#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTextCursor>
#include <functional>

#include "shell/status.h"
#include "ui/links/text_link_editor.h"
#include "view/links/link_resolver.h"
#include "view/links/text_links.h"

class QAction;
class QTextEdit;

namespace qk::ui {

// Text links in a QTextEdit (`RichEdit1`): the link editor (`linkshow`, `ColorButton7Click`,
// `linkhide`), the inserted navigation words, and following a link on a left click
// (`RichEdit1MouseUp`). The link table rides on the editor's document. Following only
// reports what to do; the content area acts on the signals.
class TextLinkController : public QObject {
    Q_OBJECT
public:
    explicit TextLinkController(QTextEdit* edit, QObject* parent = nullptr);
    ~TextLinkController() override;

    // `SpeedButton15` "超链接设置", and the "插入超链接(&I)" items `front`, `back`, `N176`, `A3`.
    QAction* action(const QString& objectName) const { return actions_.value(objectName); }
    QList<QAction*> actions() const { return actions_.values(); }

    // The catalog the editor copies and clicks resolve against (not owned; may be null),
    // and the current state for `gosuplink`.
    void setCatalog(const view::LinkCatalog* catalog);
    void setStateProvider(std::function<view::LinkState()> f) { state_ = std::move(f); }

    // `linkshow`: opens the editor for the selection; false without selected text.
    bool linkshow();
    TextLinkEditor* editor();
    // `ColorButton7Click` on the selection remembered by `linkshow`; closes the editor
    // unless the target cannot be stored.
    Status storeLink(const TextLinkChoice& c);
    // `linkhide`.
    void linkhide();
    // "插入超链接": a navigation word at the caret, in the catalog-link colour.
    void insertNavigationWord(view::NavigationWord w);

    // What a click on the character at `position` follows (nullopt: no link there).
    std::optional<view::TextLinkTarget> linkAt(int position) const;
    // Follows the link at `position`: emits textLinkFollowed and, for catalog links and
    // annotations, linkActionResolved. False when there is no link.
    bool follow(int position);

signals:
    void textLinkFollowed(const qk::view::TextLinkTarget& target);
    void linkActionResolved(const qk::view::LinkAction& action,
                            const qk::view::TextLinkTarget& target);
    // The editor opened / closed: the main window disables and re-enables its menus.
    void editorOpened();
    void editorClosed();
    void failed(const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool editable() const;
    void updatePointer(QPoint viewportPos);
    QTextEdit* edit_;
    const view::LinkCatalog* catalog_ = nullptr;
    std::function<view::LinkState()> state_;
    QHash<QString, QAction*> actions_;
    QPointer<TextLinkEditor> editor_;
    QTextCursor selection_;
    std::string linkText_;
    bool overLink_ = false;
    QPoint pressAt_;
};

} // namespace qk::ui
