#include "core/ui/filedialogs.h"

#include <QFileDialog>

namespace {
QStringList g_answers;
bool g_testMode = false;
QString g_lastStart;

bool takeAnswer(QString *out)
{
    if (!g_testMode)
        return false;
    *out = g_answers.isEmpty() ? QString() : g_answers.takeFirst();
    return true;
}
} // namespace

namespace FileDialogs {

QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    g_lastStart = dir;
    QString answer;
    if (takeAnswer(&answer))
        return answer;
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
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

bool hasQueuedAnswers()
{
    return !g_answers.isEmpty();
}

} // namespace FileDialogs
