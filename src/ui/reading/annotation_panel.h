#pragma once

#include <QWidget>
#include <functional>

#include "view/reading/annotation_store.h"

class QLineEdit;
class QPlainTextEdit;
class QTextEdit;

namespace qk::ui {

// The annotation editor (`Panel8`): name `Edit4`, text `Memo1`, "添加", "关闭" and "帮助".
// Annotated words of the text view carry the annotation colour; the link follower shows their
// text when one is clicked.
class AnnotationPanel : public QWidget {
    Q_OBJECT
public:
    AnnotationPanel(QWidget* parent, QTextEdit* textView);

    view::AnnotationStore& store() { return store_; }
    QLineEdit* nameBox() const { return name_; }
    QPlainTextEdit* textBox() const { return text_; }

    // "添加注释" (`Z2Click`): the panel in front with the selection as the name.
    void Z2Click();
    // "添加" (`ColorButton13Click`); false after the empty-field message.
    bool ColorButton13Click();
    // The annotation under `position` of the text view (its coloured run), if any.
    std::optional<std::string> annotationAt(int position) const;

signals:
    void annotationAdded();
    void message(const QString& text);
    // "帮助" (`ColorButton16`): the help book at the topic "添加注释".
    void helpRequested();

private:
    QTextEdit* textView_;
    QLineEdit* name_;
    QPlainTextEdit* text_;
    view::AnnotationStore store_;
};

} // namespace qk::ui
