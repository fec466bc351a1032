#include "core/ui/filedialogs.h"

#include <QFileDialog>

namespace {
QStringList g_answers;
bool g_testMode = false;
QString g_lastStart;
bool g_lastConfirmOverwrite = true;

bool takeAnswer(QString *out)
{
    if (!g_testMode)
        return false;
    *out = g_answers.isEmpty() ? QString() : g_answers.takeFirst();
    return true;
}
} // namespace

namespace FileDialogs {

QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                        bool confirmOverwrite)
{
    g_lastStart = dir;
    g_lastConfirmOverwrite = confirmOverwrite;
    QString answer;
    if (takeAnswer(&answer))
        return answer;
    const QFileDialog::Options options = confirmOverwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite;
    return QFileDialog::getSaveFileName(parent, caption, dir, filter, nullptr, options);
}

QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    g_lastStart = dir;
    QString answer;
    if (takeAnswer(&answer))
        return answer;
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    g_lastStart = dir;
    QString answer;
    if (takeAnswer(&answer))
        return answer;
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

void queueAnswer(const QString &fileName)
{
    g_testMode = true;
    g_answers.append(fileName);
}

void clearAnswers()
{
    g_testMode = false;
    g_answers.clear();
}

QString lastStartPath()
{
    return g_lastStart;
}

bool lastSaveConfirmedOverwrite()
{
    return g_lastConfirmOverwrite;
}

bool hasQueuedAnswers()
{
    return !g_answers.isEmpty();
}

} // namespace FileDialogs
