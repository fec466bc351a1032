#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The journal of a restore: a small file in the program folder that says
// which folders a restore replaces, where their new contents are prepared and
// where the current ones are set aside, and which steps of the swap are done.
// Each step is on the disk (the journal file and the folder holding the
// renamed entries synced) before the next one begins, so that a start after
// a kill or a power cut finishes the restore or undoes it
// (repairInterruptedRestore): afterwards the folders are all old or all new.
//
// While a restore runs, its process holds an exclusive lock on the journal; a
// journal nobody holds is one of an interrupted restore.
class RestoreJournal
{
public:
    struct Folder
    {
        QString name;            // "data", "sys", ... as the program folder names it
        QString location;        // the folder replaced (absolute; the target of a linked folder)
        bool hadCurrent = false; // whether a current folder was there to set aside
    };
    // Where a restore stands, as its journal says.
    struct State
    {
        QString stamp;         // the suffix of the prepared and set-aside folders
        QString backup;        // the backup copy restored
        bool server = false;   // a server database is restored after the folders
        QList<Folder> folders; // in the order they are swapped
        QStringList steps;     // the steps done, in order (see the step names below)
    };

    static QString fileName() { return QStringLiteral("restore.journal"); }
    static QString preparedPath(const QString &location, const QString &stamp)
    {
        return location + QStringLiteral(".restoring-") + stamp;
    }
    static QString asidePath(const QString &location, const QString &stamp)
    {
        return location + QStringLiteral(".before-restore-") + stamp;
    }
    // Step names: "prepared" (every folder prepared and on the disk), "aside
    // <name>", "placed <name>", "swapped", "server-begin", "server-done",
    // "done" (the restore is complete; only set-aside folders are left).
    static QString prepared() { return QStringLiteral("prepared"); }
    static QString aside(const QString &name) { return QStringLiteral("aside ") + name; }
    static QString placed(const QString &name) { return QStringLiteral("placed ") + name; }
    static QString swapped() { return QStringLiteral("swapped"); }
    static QString serverBegin() { return QStringLiteral("server-begin"); }
    static QString serverDone() { return QStringLiteral("server-done"); }
    static QString done() { return QStringLiteral("done"); }

    RestoreJournal() = default;
    ~RestoreJournal();
    RestoreJournal(const RestoreJournal &) = delete;
    RestoreJournal &operator=(const RestoreJournal &) = delete;

    // Writes the journal of a restore into the program folder and takes its
    // lock. Fails when a journal is there already.
    bool begin(const QString &programFolder, const State &state, QString *error);
    // Appends a step and syncs the journal before returning.
    bool step(const QString &name, QString *error);
    // The restore is given up: every folder goes back to where it was, the
    // prepared ones are removed, and the journal with them.
    bool undo(QString *error);
    // The restore is complete: the set-aside folders and the journal are removed.
    bool finish(QString *error);
    bool isOpen() const { return m_fd >= 0; }
    const State &state() const { return m_state; }

    // Opens the journal an interrupted restore left and takes its lock.
    // Busy when another process holds it (a restore is running).
    enum class Opened { None, Open, Busy, Unreadable };
    Opened open(const QString &programFolder, QString *error);

private:
    void close();
    bool removeJournal(QString *error);

    QString m_home;
    State m_state;
    int m_fd = -1;
};

// Run at every start before anything opens the database: finishes or undoes a
// restore that a kill or a power cut interrupted. ok is false when the program
// must not start (the folders could not be put in order, or a restore is
// running right now); message says in Chinese what was found and done (empty
// when no restore was interrupted).
struct RestoreRepair
{
    bool ok = true;
    QString message;
};
RestoreRepair repairInterruptedRestore(const QString &programFolder);

// Removes a folder, or only the link when path is a symbolic link: what a link
// points to is never touched.
bool removeTreeNoFollow(const QString &path);
// Syncs the folder's entries (a rename in it) to the disk.
bool syncFolderEntries(const QString &folder);
