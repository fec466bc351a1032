#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QObject;
class QWidget;
namespace lok {
class Document;
}

// The word-processing engine (LibreOfficeKit) of this process. It is started
// once, on first use, in a worker thread of its own and lives until the
// application object goes away; its documents are opened and saved in that
// worker too, while the user-interface thread keeps handling events.
namespace LokRuntime {

// The folder holding the engine's libraries: the environment variable
// QINDRAL_LIBREOFFICE_PROGRAM when set, else where Debian installs it.
QString programFolder();
// Empty when the engine can be used here, else the reason in Chinese.
QString unavailableReason();
bool isRunning();

// Starts the engine in its worker ahead of its first use, so that the first
// document opens at once: after delayMs, and later still while the user is
// typing or clicking (it then waits until the input has paused for a
// moment). Nothing happens when the engine cannot be used here or runs.
void startWhenIdle(int delayMs);
// Whether the engine is being started ahead of its use.
bool isStartingInBackground();

// Starts the engine when needed (with a note on the screen meanwhile, over
// noteParent's window) and opens the file; nullptr with the reason when it
// cannot. The caller owns the document.
lok::Document *openDocument(const QString &path, QWidget *noteParent, QString *error);

// Runs job in the engine's worker thread, after the jobs given before it, and
// then done on the user-interface thread; done is dropped when context is gone
// by then. Jobs never overlap: a document's calls made this way do not run
// alongside its loading or another of its jobs.
void runInWorker(std::function<void()> job, QObject *context, std::function<void()> done);

// Callbacks of a document arrive on the engine's threads; registering a
// handler gives the value to pass as the callback's data so that they reach
// the handler on the user-interface thread, in order. After unregister, late
// callbacks are dropped.
using Handler = std::function<void(int type, const QByteArray &payload)>;
void *registerHandler(Handler handler);
void unregisterHandler(void *key);
void callback(int type, const char *payload, void *key);

} // namespace LokRuntime
