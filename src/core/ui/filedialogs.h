#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// All file dialogs of the program go through here, so that tests can set the
// next answer instead of a person choosing a file.
namespace FileDialogs {

// confirmOverwrite false: the dialog takes an existing file without asking,
// for a caller that asks itself.
QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                        bool confirmOverwrite = true);
QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter);
QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir);

// Test seam: the next dialogs answer these names in order (an empty name is a
// cancelled dialog) without showing anything.
void queueAnswer(const QString &fileName);
void clearAnswers();
// Whether a queued answer is pending (tests check that a dialog was used).
bool hasQueuedAnswers();
// The folder or proposed file the last dialog started at (tests check the proposal).
QString lastStartPath();
// Whether the last save dialog would have asked before taking an existing file.
bool lastSaveConfirmedOverwrite();

} // namespace FileDialogs
