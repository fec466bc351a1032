#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>

// Runs act on the next modal window of type T once it is shown (a modal
// window runs its own event loop, so the test answers it from there). Fails
// the test when none came within timeoutMs, or before the test ended.
template <class T> void onNextModal(std::function<void(T *)> act, int timeoutMs = 10000)
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string where = test ? std::string(test->test_suite_name()) + '.' + test->name() : std::string();
    auto *timer = new QTimer;
    timer->setInterval(10);
    QElapsedTimer clock;
    clock.start();
    QObject::connect(timer, &QTimer::timeout, [timer, act, test, where, clock, timeoutMs] {
        const auto finish = [timer] {
            timer->stop();
            timer->deleteLater();
        };
        if (::testing::UnitTest::GetInstance()->current_test_info() != test) {
            finish();
            ADD_FAILURE() << "onNextModal in " << where << ": no modal " << T::staticMetaObject.className()
                          << " came before that test ended";
            return;
        }
        auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
        if (w && w->isVisible()) {
            finish();
            act(w);
        } else if (clock.hasExpired(timeoutMs)) {
            finish();
            ADD_FAILURE() << "no modal " << T::staticMetaObject.className() << " came within " << timeoutMs << " ms";
        }
    });
    timer->start();
}
