#include "admin/update.h"

#include "admin/backup.h"
#include "core/programfolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace Update {

namespace {

const QByteArray kHeader = "QDRL-UPDATE 1\n";
const QByteArray kSignatureTag = "signature ";
const QString kStaging = u"update.staging"_s;
const QString kPrevious = u"update.previous"_s;
// The description of the staged update that waits for the next start.
const QString kPending = u"update.pending"_s;
// The state of the last swap: "swapping" while files are renamed, then
// "installed", then "started" once the new version has run; removed when
// the new version confirms its start.
const QString kTrial = u"update.trial"_s;

struct PkeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct PkeyCtxFree
{
    void operator()(EVP_PKEY_CTX *ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct MdCtxFree
{
    void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
};
struct BioFree
{
    void operator()(BIO *bio) const { BIO_free(bio); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

Pkey readPrivateKey(const QByteArray &pem, QString *error)
{
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    Pkey key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) {
        *error = u"私钥不是 Ed25519 私钥"_s;
        return {};
    }
    return key;
}

QString rawPublicKey(EVP_PKEY *key)
{
    unsigned char raw[32];
    size_t length = sizeof raw;
    if (EVP_PKEY_get_raw_public_key(key, raw, &length) != 1 || length != sizeof raw)
        return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(raw), int(length)).toBase64());
}

// A path of the description: relative, "/" separated, no "." or ".." parts.
bool isPlainRelativePath(const QString &path)
{
    if (path.isEmpty() || path.startsWith(u'/') || path.contains(u'\\') || path.contains(u':'))
        return false;
    const QStringList parts = path.split(u'/');
    for (const QString &part : parts)
        if (part.isEmpty() || part == u"." || part == u"..")
            return false;
    // The update's own work folders are never written by an update.
    return parts.first() != kStaging && parts.first() != kPrevious && parts.first() != kPending &&
           parts.first() != kTrial;
}

// The permission bits an update may give a file: no set-id bits, nobody but
// the owner writes.
constexpr int kModeMask = 0755;
const QRegularExpression &modeLine()
{
    static const QRegularExpression line(u"^mode ([0-7]{3}) (.+)$"_s);
    return line;
}

// The parts of the description that the signature covers.
QByteArray body(const Description &d)
{
    QByteArray text = kHeader + "version " + d.version.toUtf8() + '\n';
    for (const FileEntry &f : d.files)
        text += "file " + f.sha256.toLatin1() + ' ' + QByteArray::number(f.size) + ' ' + f.path.toUtf8() + '\n';
    for (const FileEntry &f : d.files)
        if (f.mode != 0)
            text += "mode " + QByteArray::number(f.mode, 8).rightJustified(3, '0') + ' ' + f.path.toUtf8() + '\n';
    return text;
}

// A "mode" line of the description: it names a file listed before it.
bool readModeLine(const QString &line, Description *d)
{
    const QRegularExpressionMatch m = modeLine().match(line);
    if (!m.hasMatch())
        return false;
    for (FileEntry &f : d->files) {
        if (f.path == m.captured(2)) {
            f.mode = m.captured(1).toInt(nullptr, 8) & kModeMask;
            return true;
        }
    }
    return false;
}

// Reads the text made by body(): the version and the file lines.
bool parseBody(const QByteArray &text, Description *out, QString *error)
{
    auto fail = [error](const QString &why) {
        *error = why;
        return false;
    };
    if (!text.startsWith(kHeader))
        return fail(u"更新信息文件格式错误"_s);
    Description d;
    static const QRegularExpression fileLine(u"^file ([0-9a-f]{64}) (\\d{1,15}) (.+)$"_s);
    const QList<QByteArray> lines = text.mid(kHeader.size()).split('\n');
    for (const QByteArray &bytes : lines) {
        const QString line = QString::fromUtf8(bytes);
        if (line.isEmpty())
            continue;
        if (line.startsWith(u"version "_s) && d.version.isEmpty()) {
            d.version = line.mid(8);
            continue;
        }
        if (line.startsWith(u"mode "_s)) {
            if (!readModeLine(line, &d))
                return fail(u"更新信息文件格式错误：%1"_s.arg(line));
            continue;
        }
        const QRegularExpressionMatch m = fileLine.match(line);
        if (!m.hasMatch() || !isPlainRelativePath(m.captured(3)))
            return fail(u"更新信息文件格式错误：%1"_s.arg(line));
        if (!isProgramFilePath(m.captured(3)))
            return fail(u"更新不能替换程序的数据或用户的文件：%1"_s.arg(m.captured(3)));
        d.files.append({m.captured(3), m.captured(2).toLongLong(), m.captured(1), 0});
    }
    if (!isVersion(d.version))
        return fail(u"更新信息文件的版本号错误"_s);
    *out = d;
    return true;
}

} // namespace

bool isProgramFilePath(const QString &path)
{
    if (!isPlainRelativePath(path))
        return false;
    // clang-format off
    static const QStringList dataEntries = {
        u"data"_s, u"sys"_s, u"temp"_s, u"视频照片"_s, u"导出文件"_s, u"Exports"_s, u"法律法规"_s, u"类案指导"_s,
        u"提问模板"_s, u"呈报模板"_s, u"导出模板"_s, u"backuplog.txt"_s, u"restore.journal"_s, u"backup.journal"_s,
    };
    // clang-format on
    const QString first = path.section(u'/', 0, 0);
    if (!path.contains(u'/') && first.endsWith(u".ini"_s, Qt::CaseInsensitive))
        return false; // the local parameters file beside the program
    for (const QString &entry : dataEntries) {
        // Also what a restore sets aside beside them ("data.before-restore-…").
        if (first.compare(entry, Qt::CaseInsensitive) == 0 || first.startsWith(entry + u'.', Qt::CaseInsensitive))
            return false;
    }
    return true;
}

QString startCheckOption()
{
    return u"--check-start"_s;
}

QString installedCopyNotice()
{
    return u"本程序是作为 Debian 软件包安装的，请使用系统的软件包管理器（apt）更新。"_s;
}

QString programVersion()
{
    return u"1.0.0.5"_s;
}

QString descriptionFileName()
{
    return u"QDRL.inf"_s;
}

bool isVersion(const QString &version)
{
    static const QRegularExpression pattern(u"^\\d{1,9}(\\.\\d{1,9}){0,3}$"_s);
    return pattern.match(version).hasMatch();
}

int compareVersions(const QString &a, const QString &b)
{
    const QStringList x = a.split(u'.');
    const QStringList y = b.split(u'.');
    for (qsizetype i = 0; i < qMax(x.size(), y.size()); ++i) {
        const qint64 p = i < x.size() ? x[i].toLongLong() : 0;
        const qint64 q = i < y.size() ? y[i].toLongLong() : 0;
        if (p != q)
            return p < q ? -1 : 1;
    }
    return 0;
}

qint64 Description::totalBytes() const
{
    qint64 total = 0;
    for (const FileEntry &f : files)
        total += f.size;
    return total;
}

QString defaultPublicKey()
{
    return u"bwnj4SYjGMXBsNHc25IbStJwnTKZnFFct/D09X5wLms="_s;
}

bool generateKey(QByteArray *privatePem, QString *publicKey, QString *error)
{
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr));
    EVP_PKEY *made = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &made) != 1) {
        *error = u"无法生成密钥"_s;
        return false;
    }
    Pkey key(made);
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        *error = u"无法写出私钥"_s;
        return false;
    }
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    *privatePem = QByteArray(data, int(size));
    *publicKey = rawPublicKey(key.get());
    return !publicKey->isEmpty();
}

QString publicKeyOf(const QByteArray &privatePem, QString *error)
{
    const Pkey key = readPrivateKey(privatePem, error);
    return key ? rawPublicKey(key.get()) : QString();
}

bool describeFolder(const QString &folder, const QString &version, Description *out, QString *error)
{
    if (!isVersion(version)) {
        *error = u"版本号格式错误：%1"_s.arg(version);
        return false;
    }
    if (!QFileInfo(folder).isDir()) {
        *error = u"文件夹不存在：%1"_s.arg(folder);
        return false;
    }
    out->version = version;
    out->files.clear();
    const QString absolute = QFileInfo(folder).absoluteFilePath();
    const QDir root(absolute);
    QDirIterator it(absolute, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    QStringList paths;
    while (it.hasNext())
        paths.append(root.relativeFilePath(it.next()));
    paths.sort();
    for (const QString &path : std::as_const(paths)) {
        if (path == descriptionFileName() || path.startsWith(kStaging + u'/') || path.startsWith(kPrevious + u'/'))
            continue;
        if (!isPlainRelativePath(path) || path.contains(u'\n')) {
            *error = u"文件名不能用于更新：%1"_s.arg(path);
            return false;
        }
        if (!isProgramFilePath(path)) {
            *error = u"更新不能替换程序的数据或用户的文件：%1"_s.arg(path);
            return false;
        }
        const QString digest = fileSha256(root.filePath(path));
        if (digest.isEmpty()) {
            *error = u"无法读取文件：%1"_s.arg(path);
            return false;
        }
        const bool executable = QFileInfo(root.filePath(path)).permissions() & QFile::ExeOwner;
        out->files.append({path, QFileInfo(root.filePath(path)).size(), digest, executable ? 0755 : 0});
    }
    return true;
}

QByteArray signDescription(const Description &description, const QByteArray &privatePem, QString *error)
{
    const Pkey key = readPrivateKey(privatePem, error);
    if (!key)
        return {};
    const QByteArray text = body(description);
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    unsigned char signature[64];
    size_t length = sizeof signature;
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), signature, &length, reinterpret_cast<const unsigned char *>(text.constData()),
                       size_t(text.size())) != 1) {
        *error = u"签名失败"_s;
        return {};
    }
    return text + kSignatureTag + QByteArray(reinterpret_cast<const char *>(signature), int(length)).toBase64() + '\n';
}

bool readDescription(const QByteArray &text, const QString &publicKey, Description *out, QString *error)
{
    auto fail = [error](const QString &why) {
        *error = why;
        return false;
    };
    // The signature is the last line; it covers everything before it.
    const qsizetype at = text.lastIndexOf(QByteArray('\n' + kSignatureTag));
    if (!text.startsWith(kHeader) || at < 0)
        return fail(u"更新信息文件格式错误"_s);
    const QByteArray signedPart = text.left(at + 1);
    const QByteArray signature = QByteArray::fromBase64(text.mid(at + 1 + kSignatureTag.size()).trimmed());
    const QByteArray raw = QByteArray::fromBase64(publicKey.toLatin1());
    Pkey key(raw.size() == 32 ? EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                                            reinterpret_cast<const unsigned char *>(raw.constData()),
                                                            size_t(raw.size()))
                              : nullptr);
    if (!key)
        return fail(u"更新公钥设置错误"_s);
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (signature.size() != 64 || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                         size_t(signature.size()), reinterpret_cast<const unsigned char *>(signedPart.constData()),
                         size_t(signedPart.size())) != 1)
        return fail(u"更新信息文件的签名无效，更新文件可能被篡改"_s);

    return parseBody(signedPart, out, error);
}

QString stagingFolder(const QString &installFolder)
{
    return QDir(installFolder).filePath(kStaging);
}

QString previousFolder(const QString &installFolder)
{
    return QDir(installFolder).filePath(kPrevious);
}

QString checkStaged(const QString &staging, const Description &description)
{
    for (const FileEntry &f : description.files) {
        const QString path = QDir(staging).filePath(f.path);
        const QFileInfo info(path);
        if (!info.isFile())
            return u"缺少更新文件：%1"_s.arg(f.path);
        if (info.size() != f.size)
            return u"更新文件大小不符：%1"_s.arg(f.path);
        if (fileSha256(path) != f.sha256)
            return u"更新文件校验值不符：%1"_s.arg(f.path);
    }
    return {};
}

namespace {

int modeOf(const QString &path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : 0644;
}

} // namespace

QString applyStaged(const QString &installFolder, const Description &description)
{
    const QString staging = stagingFolder(installFolder);
    if (const QString why = checkStaged(staging, description); !why.isEmpty())
        return why;

    // The previous version of this update only: an older one is dropped.
    const QString previous = previousFolder(installFolder);
    QDir(previous).removeRecursively();
    const QDir home(installFolder);
    struct Done
    {
        QString target;
        QString kept; // where the installed file went; empty when there was none
    };
    QList<Done> done;
    QString why;
    for (const FileEntry &f : description.files) {
        const QString target = home.filePath(f.path);
        const QString kept = QDir(previous).filePath(f.path);
        const bool existed = QFileInfo(target).isFile();
        if (QFileInfo(target).exists() && !existed) {
            why = u"无法替换文件：%1"_s.arg(f.path);
            break;
        }
        if (existed && (!QDir().mkpath(QFileInfo(kept).absolutePath()) || !QFile::rename(target, kept))) {
            why = u"无法替换文件：%1"_s.arg(f.path);
            break;
        }
        const QString staged = QDir(staging).filePath(f.path);
        const int mode = f.mode != 0 ? f.mode : existed ? modeOf(kept) & kModeMask : 0644;
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) ||
            ::chmod(QFile::encodeName(staged).constData(), mode_t(mode)) != 0 || !QFile::rename(staged, target)) {
            if (existed)
                QFile::rename(kept, target);
            why = u"无法替换文件：%1"_s.arg(f.path);
            break;
        }
        done.append({target, existed ? kept : QString()});
    }
    if (why.isEmpty()) {
        QDir(staging).removeRecursively();
        return {};
    }
    // Back as it was: each new file returns to the staging folder, each
    // installed file to its place.
    for (auto it = done.crbegin(); it != done.crend(); ++it) {
        const QString relative = home.relativeFilePath(it->target);
        QFile::rename(it->target, QDir(staging).filePath(relative));
        if (!it->kept.isEmpty())
            QFile::rename(it->kept, it->target);
    }
    return why;
}

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

bool writeTrial(const QString &home, const QString &state, const QString &previousVersion, const Description &d)
{
    return writeFile(QDir(home).filePath(kTrial),
                     "state " + state.toLatin1() + "\nprevious " + previousVersion.toUtf8() + '\n' + body(d));
}

struct Trial
{
    QString state;
    QString previousVersion;
    Description description;
};

bool readTrial(const QString &home, Trial *out)
{
    QFile file(QDir(home).filePath(kTrial));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.readAll();
    const qsizetype first = text.indexOf('\n');
    const qsizetype second = first < 0 ? -1 : text.indexOf('\n', first + 1);
    if (second < 0 || !text.startsWith("state ") || text.mid(first + 1, 9) != "previous ")
        return false;
    out->state = QString::fromLatin1(text.mid(6, first - 6));
    out->previousVersion = QString::fromUtf8(text.mid(first + 10, second - first - 10));
    QString ignored;
    return parseBody(text.mid(second + 1), &out->description, &ignored);
}

// Puts back the files that a swap replaced, last first. When the swap may
// have stopped half-way, a file still in the staging folder was never put in
// place. Returns the files that could not be put back.
QStringList rollBack(const QString &home, const Description &d, bool swapMayBeUnfinished)
{
    const QDir root(home);
    const QDir previous(previousFolder(home));
    const QDir staging(stagingFolder(home));
    QStringList failed;
    for (auto it = d.files.crbegin(); it != d.files.crend(); ++it) {
        const QString target = root.filePath(it->path);
        const QString kept = previous.filePath(it->path);
        const bool newInPlace = !(swapMayBeUnfinished && QFileInfo(staging.filePath(it->path)).isFile());
        if (newInPlace && QFileInfo(target).isFile() && !QFile::remove(target)) {
            failed.append(it->path);
            continue;
        }
        if (QFileInfo(kept).isFile() && !QFileInfo::exists(target) && !QFile::rename(kept, target))
            failed.append(it->path);
    }
    if (failed.isEmpty())
        QDir(previousFolder(home)).removeRecursively();
    return failed;
}

} // namespace

QString markStaged(const QString &installFolder, const Description &description)
{
    if (const QString why = checkStaged(stagingFolder(installFolder), description); !why.isEmpty())
        return why;
    if (!writeFile(QDir(installFolder).filePath(kPending), body(description)))
        return u"无法写入文件：%1"_s.arg(QDir(installFolder).filePath(kPending));
    return {};
}

void discardStaged(const QString &installFolder)
{
    QFile::remove(QDir(installFolder).filePath(kPending));
    QDir(stagingFolder(installFolder)).removeRecursively();
}

namespace {

// Runs the program just put in place with the start check. Empty when it
// started and ended properly, else why not.
QString startProblem(const QString &program)
{
    QProcess check;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    check.setProcessEnvironment(env);
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(program, {startCheckOption()});
    if (!check.waitForStarted(30000))
        return check.errorString();
    if (!check.waitForFinished(60000)) {
        check.kill();
        check.waitForFinished(5000);
        return u"启动检查超时"_s;
    }
    if (check.exitStatus() != QProcess::NormalExit)
        return u"程序异常退出"_s;
    if (check.exitCode() != 0)
        return u"退出代码 %1：%2"_s.arg(QString::number(check.exitCode()),
                                        QString::fromLocal8Bit(check.readAll()).trimmed().left(300));
    return {};
}

// A version on trial: confirmed once it has run, else rolled back.
StartOutcome settleTrial(const QString &installFolder)
{
    const QDir home(installFolder);
    Trial trial;
    if (!readTrial(installFolder, &trial)) {
        QFile::remove(home.filePath(kTrial));
        return {StartOutcome::RollbackFailed, u"更新记录文件已损坏，无法判断新版本是否正常启动。"_s};
    }
    if (trial.state == u"installed") {
        if (writeTrial(installFolder, u"started"_s, trial.previousVersion, trial.description))
            return {StartOutcome::OnTrial, {}};
    }
    // Swapped in but never confirmed (or the swap itself was cut off):
    // the previous version comes back.
    const QStringList failed = rollBack(installFolder, trial.description, trial.state == u"swapping");
    QFile::remove(home.filePath(kTrial));
    discardStaged(installFolder);
    if (!failed.isEmpty())
        return {StartOutcome::RollbackFailed,
                u"新版本 %1 未能正常启动，恢复之前的版本 %2 时以下文件未能恢复：%3"_s.arg(
                    trial.description.version, trial.previousVersion, failed.join(u"、"_s))};
    return {StartOutcome::RolledBack,
            u"新版本 %1 未能正常启动，已恢复为之前的版本 %2。"_s.arg(trial.description.version, trial.previousVersion)};
}

// The staged update put in place, and checked when program is named.
StartOutcome swapStaged(const QString &installFolder, const QString &ownVersion, const QString &program)
{
    const QDir home(installFolder);
    QFile pending(home.filePath(kPending));
    Description d;
    QString why;
    if (!pending.open(QIODevice::ReadOnly) || !parseBody(pending.readAll(), &d, &why)) {
        pending.close();
        discardStaged(installFolder);
        return {StartOutcome::SwapFailed, u"更新未能安装：%1。程序仍为原来的版本。"_s.arg(why)};
    }
    pending.close();
    auto failed = [&](const QString &reason) {
        discardStaged(installFolder);
        return StartOutcome{StartOutcome::SwapFailed,
                            u"更新（版本 %1）未能安装：%2。程序仍为原来的版本。"_s.arg(d.version, reason)};
    };
    if (!writeTrial(installFolder, u"swapping"_s, ownVersion, d))
        return failed(u"无法写入文件：%1"_s.arg(home.filePath(kTrial)));
    if (const QString reason = applyStaged(installFolder, d); !reason.isEmpty()) {
        QFile::remove(home.filePath(kTrial));
        return failed(reason);
    }
    // The new program must start before it is kept: this process, still the
    // old version, puts the old files back otherwise.
    QString problem = program.isEmpty() ? QString() : startProblem(program);
    if (!problem.isEmpty())
        problem = u"新版本无法启动（%1）"_s.arg(problem);
    else if (!writeTrial(installFolder, u"installed"_s, ownVersion, d))
        problem = u"无法写入文件：%1"_s.arg(home.filePath(kTrial));
    if (!problem.isEmpty()) {
        const QStringList notBack = rollBack(installFolder, d, false);
        QFile::remove(home.filePath(kTrial));
        if (!notBack.isEmpty())
            problem += u"；以下文件未能恢复：%1"_s.arg(notBack.join(u"、"_s));
        return failed(problem);
    }
    QFile::remove(home.filePath(kPending));
    return {StartOutcome::Swapped, u"已更新到版本 %1，程序将重新启动。"_s.arg(d.version)};
}

} // namespace

StartOutcome atStart(const QString &installFolder, const QString &ownVersion, const QString &program)
{
    // The package manager updates an installed copy; its folder is not the program's to write.
    if (ProgramFolder::isInstalledCopy(installFolder))
        return {};
    const QDir home(installFolder);
    if (QFileInfo::exists(home.filePath(kTrial)))
        return settleTrial(installFolder);
    if (!QFileInfo::exists(home.filePath(kPending)))
        return {};
    return swapStaged(installFolder, ownVersion, program);
}

void confirmStarted(const QString &installFolder)
{
    QFile::remove(QDir(installFolder).filePath(kTrial));
}

} // namespace Update
