#pragma once

#include "admin/update.h"

#include <QFile>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>

#include <memory>

class QNetworkAccessManager;

// Fetches an update: the signed description under the update address, then,
// when asked, its files into the staging folder, each checked for its size and
// SHA-256 as it arrives. A file that grows beyond its announced size is cut
// off. Plain HTTP is refused unless allowed (for a local test server).
class UpdateClient : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString installFolder;
        QString publicKey = Update::defaultPublicKey();
        bool allowHttp = false;
        QString ownVersion = Update::programVersion();
    };
    explicit UpdateClient(const Options &options, QObject *parent = nullptr);
    ~UpdateClient() override;

    // Fetches address + "/QDRL.inf"; answers with noUpdate, updateFound or failed.
    void check(const QString &address);
    // Downloads the files of the update found; answers with progress, then
    // downloaded or failed.
    void download();
    const Update::Description &found() const { return m_found; }
    bool busy() const { return m_reply != nullptr; }

Q_SIGNALS:
    void noUpdate();
    void updateFound(const QString &version);
    void progress(qint64 bytesDone, qint64 bytesTotal);
    void downloaded();
    void failed(const QString &reason);

private:
    QNetworkReply *get(const QString &relative);
    void fail(const QString &reason);
    void descriptionArrived();
    void fetchNext();
    void fileData();
    void fileArrived();

    Options m_options;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QString m_address;
    QByteArray m_descriptionText;
    Update::Description m_found;
    qsizetype m_next = 0;
    std::unique_ptr<QFile> m_file;
    qint64 m_fileBytes = 0;
    qint64 m_doneBytes = 0;
};
