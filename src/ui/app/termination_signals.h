#pragma once

#include <QObject>
#include <memory>

class QSocketNotifier;

namespace qk::ui {

// Turns SIGTERM, SIGINT and SIGHUP (the session ending, a kill from outside) into a Qt signal
// on the UI thread, so the program ends through its normal cleanup.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    bool active() const { return notifier_ != nullptr; }

signals:
    void received(int signalNumber);

private:
    void readSignal();
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace qk::ui
