#pragma once

#include <QString>

class QWidget;

// Questions and notices of the change tracking go through this, so the flow can be driven
// without a modal loop (tests answer from a script).
namespace qk::ui {

enum class Answer { Yes, No, Cancel };

class Asker {
public:
    virtual ~Asker() = default;
    // Yes/No, or Yes/No/Cancel when `withCancel`.
    virtual Answer ask(const QString& text, bool withCancel) = 0;
    // A notice with an OK button.
    virtual void inform(const QString& text) = 0;
};

// The real thing: modal boxes with the program's notice caption.
class BoxAsker : public Asker {
public:
    BoxAsker(QWidget* parent, QString caption) : parent_(parent), caption_(std::move(caption)) {}
    Answer ask(const QString& text, bool withCancel) override;
    void inform(const QString& text) override;
    void setCaption(QString caption) { caption_ = std::move(caption); }

private:
    QWidget* parent_;
    QString caption_;
};

} // namespace qk::ui
