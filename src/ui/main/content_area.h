#pragma once

#include <QWidget>

class QStackedWidget;

namespace qk::ui {

// The right-hand side of the main window where an entry's content is shown. The text view, the
// page view and the picture view are added by the viewing work; until then it is empty.
class ContentArea : public QWidget {
    Q_OBJECT
public:
    explicit ContentArea(QWidget* parent = nullptr);

    QStackedWidget* views() const { return views_; }
    // Empty state: no entry shown, nothing editable.
    void clear();
    bool isEmpty() const;

private:
    QStackedWidget* views_ = nullptr;
    QWidget* blank_ = nullptr;
};

} // namespace qk::ui
