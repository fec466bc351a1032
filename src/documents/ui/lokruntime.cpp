#include "documents/ui/lokruntime.h"

#define LOK_USE_UNSTABLE_API
#include <LibreOfficeKit/LibreOfficeKit.hxx>
#include <LibreOfficeKit/LibreOfficeKitInit.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QPointer>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <memory>

namespace LokRuntime {

namespace {

// Everything about the running engine. Touched by the user-interface thread,
// except office/startError, which the worker writes while the user-interface
// thread waits for it.
struct Engine
{
    QThread *worker = nullptr;
    QObject *workerContext = nullptr;
    // Written by the worker while it starts the engine.
    std::atomic<lok::Office *> office{nullptr};
    QString startError;
    bool starting = false;
    bool startingInBackground = false;
    std::unique_ptr<QLockFile> profileLock;
    std::unique_ptr<QTemporaryDir> privateProfile;
};

Engine &engine()
{
    static Engine e;
    return e;
}

// Receives the engine's callbacks on the user-interface thread.
class Relay : public QObject
{
public:
    QHash<quintptr, Handler> handlers;
    quintptr nextKey = 1;
};

std::atomic<Relay *> g_relay{nullptr};

Relay *relay()
{
    Relay *r = g_relay.load();
    if (!r) {
        // Lives as long as the process: late callbacks may still be queued to it.
        r = new Relay;
        g_relay.store(r);
    }
    return r;
}

bool hasEngineLibrary(const QString &folder)
{
    const QDir dir(folder);
    return dir.exists(QStringLiteral("libmergedlo.so")) || dir.exists(QStringLiteral("libsofficeapp.so"));
}

// The engine's settings folder: one per user, kept between runs (a first start
// that creates it takes far longer); when another running program holds it, a
// private one for this run.
QString profileFolder()
{
    Engine &e = engine();
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!base.isEmpty() && QDir().mkpath(base + QStringLiteral("/qindral"))) {
        const QString folder = base + QStringLiteral("/qindral/lok-profile");
        auto lock = std::make_unique<QLockFile>(folder + QStringLiteral(".lock"));
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            e.profileLock = std::move(lock);
            return folder;
        }
    }
    e.privateProfile = std::make_unique<QTemporaryDir>();
    return e.privateProfile->path();
}

void shutdown()
{
    Engine &e = engine();
    // Documents are closed by their views before the application object goes;
    // the engine then stops its own threads. A start in the background is
    // finished first.
    if (e.worker)
        QMetaObject::invokeMethod(
            e.workerContext, [] {}, Qt::BlockingQueuedConnection);
    delete e.office.exchange(nullptr);
    if (e.worker) {
        e.worker->quit();
        e.worker->wait();
        delete e.worker;
        e.worker = nullptr;
        e.workerContext = nullptr;
    }
    e.profileLock.reset();
    e.privateProfile.reset();
}

void startWorker()
{
    Engine &e = engine();
    if (e.worker)
        return;
    e.worker = new QThread;
    e.worker->setObjectName(QStringLiteral("lok-worker"));
    e.workerContext = new QObject;
    e.workerContext->moveToThread(e.worker);
    QObject::connect(e.worker, &QThread::finished, e.workerContext, &QObject::deleteLater);
    e.worker->start();
    qAddPostRoutine(shutdown);
}

// Runs job in the worker thread and handles events (not the user's input)
// until it is done.
void runAndWait(const std::function<void()> &job)
{
    startWorker();
    // The loop ends only through the event the worker posts to it, so the
    // loop is alive until that event has been handled.
    QEventLoop loop;
    bool done = false;
    runInWorker([&job] { job(); }, &loop,
                [&done, &loop] {
                    done = true;
                    loop.quit();
                });
    while (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
}

QString engineError(lok::Office *office)
{
    char *text = office ? office->getError() : nullptr;
    QString result = text ? QString::fromUtf8(text).trimmed() : QString();
    if (text)
        office->freeError(text);
    return result;
}

} // namespace

QString programFolder()
{
    const QString configured = qEnvironmentVariable("QINDRAL_LIBREOFFICE_PROGRAM");
    return configured.isEmpty() ? QStringLiteral("/usr/lib/libreoffice/program") : configured;
}

QString unavailableReason()
{
    const Engine &e = engine();
    if (!e.startError.isEmpty())
        return e.startError;
    if (!hasEngineLibrary(programFolder()))
        return QStringLiteral("本机未安装文档编辑组件 LibreOffice（未找到 %1），无法在程序内编辑文档。")
            .arg(QDir::toNativeSeparators(programFolder()));
    return QString();
}

bool isRunning()
{
    return engine().office.load() != nullptr;
}

bool isStartingInBackground()
{
    return engine().startingInBackground;
}

namespace {

// When the user last gave input to the program.
class InputWatch : public QObject
{
public:
    QElapsedTimer sinceInput;
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::InputMethod:
        case QEvent::Wheel:
            sinceInput.restart();
            break;
        default:
            break;
        }
        return false;
    }
};

void startNowOrLater(InputWatch *watch)
{
    constexpr qint64 quietMs = 1500;
    Engine &e = engine();
    if (e.office.load() || e.starting || e.startingInBackground || !unavailableReason().isEmpty()) {
        watch->deleteLater();
        return;
    }
    if (watch->sinceInput.isValid() && watch->sinceInput.elapsed() < quietMs) {
        QTimer::singleShot(quietMs - watch->sinceInput.elapsed() + 100, watch, [watch] { startNowOrLater(watch); });
        return;
    }
    watch->deleteLater();
    e.startingInBackground = true;
    const QByteArray folder = QFile::encodeName(programFolder());
    const QByteArray profileUrl = QUrl::fromLocalFile(profileFolder()).toEncoded();
    auto started = std::make_shared<bool>(false);
    runInWorker(
        [folder, profileUrl, started] {
            Engine &engineNow = engine();
            if (!engineNow.office.load())
                engineNow.office.store(lok::lok_cpp_init(folder.constData(), profileUrl.constData()));
            *started = engineNow.office.load() != nullptr;
        },
        qApp,
        [started] {
            Engine &engineNow = engine();
            engineNow.startingInBackground = false;
            if (!*started)
                engineNow.startError = QStringLiteral("文档编辑组件 LibreOffice 无法启动，无法在程序内编辑文档。");
        });
}

} // namespace

void startWhenIdle(int delayMs)
{
    if (!qApp)
        return;
    auto *watch = new InputWatch;
    watch->setParent(qApp);
    qApp->installEventFilter(watch);
    QTimer::singleShot(delayMs, watch, [watch] { startNowOrLater(watch); });
}

lok::Document *openDocument(const QString &path, QWidget *noteParent, QString *error)
{
    Engine &e = engine();
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return nullptr;
    };
    if (e.starting)
        return fail(QStringLiteral("文档编辑组件正在启动，请稍候再试。"));
    const QString why = unavailableReason();
    if (!why.isEmpty())
        return fail(why);

    const bool firstUse = !e.office.load();
    QProgressDialog note(noteParent ? noteParent->window() : nullptr);
    note.setObjectName(QStringLiteral("lokStartNote"));
    note.setWindowTitle(QStringLiteral("请稍候"));
    note.setLabelText(firstUse ? QStringLiteral("正在启动文档编辑组件…") : QStringLiteral("正在打开文档…"));
    note.setCancelButton(nullptr);
    note.setRange(0, 0);
    note.setWindowModality(Qt::ApplicationModal);
    note.setMinimumDuration(0);
    note.reset();
    const QPointer<QWidget> active = QApplication::activeWindow();
    QTimer later;
    later.setSingleShot(true);
    QObject::connect(&later, &QTimer::timeout, &note, &QWidget::show);
    if (firstUse)
        note.show();
    else
        later.start(400);

    const QByteArray folder = QFile::encodeName(programFolder());
    // A start in the background already has its profile; this load waits for it in the worker.
    const QByteArray profileUrl =
        firstUse && !e.startingInBackground ? QUrl::fromLocalFile(profileFolder()).toEncoded() : QByteArray();
    const QByteArray url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded();
    lok::Document *document = nullptr;
    QString loadError;
    e.starting = true;
    runAndWait([&] {
        if (!e.office.load()) {
            if (!profileUrl.isEmpty())
                e.office.store(lok::lok_cpp_init(folder.constData(), profileUrl.constData()));
            if (!e.office.load()) {
                e.startError = QStringLiteral("文档编辑组件 LibreOffice 无法启动，无法在程序内编辑文档。");
                return;
            }
        }
        document = e.office.load()->documentLoad(url.constData());
        if (!document)
            loadError = engineError(e.office.load());
    });
    e.starting = false;
    later.stop();
    if (note.isVisible()) {
        note.hide();
        // The note took the activation; give it back.
        if (active)
            active->activateWindow();
    }
    if (!e.startError.isEmpty())
        return fail(e.startError);
    if (!document)
        return fail(loadError.isEmpty() ? QStringLiteral("无法打开文档。")
                                        : QStringLiteral("无法打开文档：") + loadError);
    return document;
}

void runInWorker(std::function<void()> job, QObject *context, std::function<void()> done)
{
    startWorker();
    // The answer goes by way of the relay, which outlives every context, and
    // the context is looked at on its own thread.
    Relay *r = relay();
    QMetaObject::invokeMethod(
        engine().workerContext,
        [r, job = std::move(job), context = QPointer<QObject>(context), done = std::move(done)] {
            job();
            QMetaObject::invokeMethod(
                r,
                [context, done] {
                    if (context)
                        done();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void *registerHandler(Handler handler)
{
    Relay *r = relay();
    const quintptr key = r->nextKey++;
    r->handlers.insert(key, std::move(handler));
    return reinterpret_cast<void *>(key);
}

void unregisterHandler(void *key)
{
    if (Relay *r = g_relay.load())
        r->handlers.remove(reinterpret_cast<quintptr>(key));
}

void callback(int type, const char *payload, void *key)
{
    Relay *r = g_relay.load();
    if (!r)
        return;
    QByteArray text(payload ? payload : "");
    const quintptr id = reinterpret_cast<quintptr>(key);
    QMetaObject::invokeMethod(
        r,
        [r, id, type, text] {
            const auto it = r->handlers.constFind(id);
            if (it != r->handlers.constEnd()) {
                const Handler handler = it.value();
                handler(type, text);
            }
        },
        Qt::QueuedConnection);
}

} // namespace LokRuntime
