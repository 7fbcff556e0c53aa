#pragma once

#include <QObject>
#include <QPointer>
#include <QThread>
#include <functional>
#include <memory>

// Runs network work off the UI thread and hands the result back on the UI thread. The caller
// keeps the objects the work uses alive and untouched until `done` runs (its panel is disabled
// meanwhile); cancelling goes through the transports' own cancel flags.
namespace qk::ui {

template <typename Result>
void runInBackground(QObject* context, std::function<Result()> work,
                     std::function<void(Result&)> done) {
    auto result = std::make_shared<Result>();
    QThread* thread = QThread::create([work = std::move(work), result] {
        try {
            *result = work();
        } catch (...) {
            // The result keeps its default (a failure); nothing may leave the thread.
        }
    });
    QPointer<QObject> guard(context);
    QObject::connect(thread, &QThread::finished, context, [guard, result, done = std::move(done)] {
        if (!guard) return;
        try {
            done(*result);
        } catch (...) {
        }
    });
    // The thread object goes once it has ended, whether or not the context still exists.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

} // namespace qk::ui
