#pragma once

#include <QObject>
#include <QString>

namespace qk::ui {

// The object the link-catching script reaches through the web channel ("qkLinks").
class LinkBridge : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

public slots:
    void follow(const QString& href) { emit followed(href); }

signals:
    void followed(const QString& href);
};

} // namespace qk::ui
