#include "admin/updateclient.h"

#include "admin/backup.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kMaxDescriptionBytes = 4 * 1024 * 1024;

} // namespace

UpdateClient::UpdateClient(const Options &options, QObject *parent)
    : QObject(parent), m_options(options), m_network(new QNetworkAccessManager(this))
{
}

UpdateClient::~UpdateClient()
{
    if (m_reply)
        m_reply->abort();
}

QNetworkReply *UpdateClient::get(const QString &relative)
{
    const QUrl url(m_address + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(relative, "/")));
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    return m_network->get(request);
}

void UpdateClient::fail(const QString &reason)
{
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    if (m_file) {
        m_file->close();
        m_file.reset();
    }
    Q_EMIT failed(reason);
}

void UpdateClient::check(const QString &address)
{
    if (busy())
        return;
    m_address = address.trimmed();
    while (m_address.endsWith(u'/'))
        m_address.chop(1);
    const QUrl url(m_address);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"https" && scheme != u"http")) {
        Q_EMIT failed(u"更新地址无效：%1"_s.arg(address));
        return;
    }
    if (scheme == u"http" && !m_options.allowHttp) {
        Q_EMIT failed(u"更新地址必须使用 https：%1"_s.arg(address));
        return;
    }
    m_found = {};
    m_descriptionText.clear();
    m_reply = get(Update::descriptionFileName());
    connect(m_reply, &QNetworkReply::readyRead, this, [this] {
        m_descriptionText += m_reply->readAll();
        if (m_descriptionText.size() > kMaxDescriptionBytes)
            fail(u"更新信息文件过大"_s);
    });
    connect(m_reply, &QNetworkReply::finished, this, &UpdateClient::descriptionArrived);
}

void UpdateClient::descriptionArrived()
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        fail(u"无法取得更新信息：%1"_s.arg(reply->errorString()));
        return;
    }
    m_descriptionText += reply->readAll();
    Update::Description d;
    QString why;
    if (!Update::readDescription(m_descriptionText, m_options.publicKey, &d, &why)) {
        fail(why);
        return;
    }
    if (Update::compareVersions(d.version, m_options.ownVersion) <= 0) {
        Q_EMIT noUpdate();
        return;
    }
    m_found = d;
    Q_EMIT updateFound(d.version);
}

void UpdateClient::download()
{
    if (busy() || m_found.version.isEmpty())
        return;
    const QString staging = Update::stagingFolder(m_options.installFolder);
    QDir(staging).removeRecursively();
    if (!QDir().mkpath(staging)) {
        Q_EMIT failed(u"无法创建文件夹：%1"_s.arg(staging));
        return;
    }
    m_next = 0;
    m_doneBytes = 0;
    Q_EMIT progress(0, m_found.totalBytes());
    fetchNext();
}

void UpdateClient::fetchNext()
{
    if (m_next == m_found.files.size()) {
        Q_EMIT downloaded();
        return;
    }
    const Update::FileEntry &f = m_found.files[m_next];
    const QString path = QDir(Update::stagingFolder(m_options.installFolder)).filePath(f.path);
    m_file = std::make_unique<QFile>(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !m_file->open(QIODevice::WriteOnly)) {
        fail(u"无法写入文件：%1"_s.arg(path));
        return;
    }
    m_fileBytes = 0;
    m_reply = get(f.path);
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateClient::fileData);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateClient::fileArrived);
}

void UpdateClient::fileData()
{
    const Update::FileEntry &f = m_found.files[m_next];
    const QByteArray data = m_reply->readAll();
    if (m_fileBytes + data.size() > f.size) {
        fail(u"下载的文件大于更新信息所述的大小：%1"_s.arg(f.path));
        return;
    }
    if (m_file->write(data) != data.size()) {
        fail(u"无法写入文件：%1（%2）"_s.arg(m_file->fileName(), m_file->errorString()));
        return;
    }
    m_fileBytes += data.size();
    m_doneBytes += data.size();
    Q_EMIT progress(m_doneBytes, m_found.totalBytes());
}

void UpdateClient::fileArrived()
{
    if (!m_reply)
        return;
    if (m_reply->bytesAvailable() > 0) {
        fileData();
        if (!m_reply)
            return;
    }
    const Update::FileEntry f = m_found.files[m_next];
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    const bool ok = m_file->flush();
    m_file->close();
    m_file.reset();
    if (reply->error() != QNetworkReply::NoError) {
        fail(u"下载失败：%1（%2）"_s.arg(f.path, reply->errorString()));
        return;
    }
    if (!ok || m_fileBytes != f.size) {
        fail(u"下载的文件不完整：%1"_s.arg(f.path));
        return;
    }
    if (fileSha256(QDir(Update::stagingFolder(m_options.installFolder)).filePath(f.path)) != f.sha256) {
        fail(u"下载的文件校验值不符：%1"_s.arg(f.path));
        return;
    }
    ++m_next;
    fetchNext();
}
