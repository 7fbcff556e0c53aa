#pragma once

#include <QObject>
#include <filesystem>

#include "ui/main/window_parts.h"

namespace qk::ui {

// The PDF view's rules beyond showing the document: a PDF that cannot be loaded gives the
// message with the download site, and in browse-only mode a PDF that may not be copied is
// deleted from the scratch folder as soon as it is loaded. Its keys are the key guard's.
class PdfGuard : public QObject {
    Q_OBJECT
public:
    explicit PdfGuard(WindowParts parts);

signals:
    void scratchDeleted(const QString& file);

private:
    void statusChanged();
    WindowParts parts_;
};

} // namespace qk::ui
