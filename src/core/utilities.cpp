#include "core/utilities.h"

#include "core/clock.h"
#include "core/gbkcodec.h"
#include "core/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHostAddress>
#include <QLocale>
#include <QMutex>
#include <QNetworkInterface>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString readIni(const QString &path, const QString &section, const QString &key, const QString &defaultValue)
{
    return IniDocument::load(path).value(section, key, defaultValue);
}

bool writeIni(const QString &path, const QString &section, const QString &key, const QString &value, QString *error)
{
    if (IniDocument::cleanName(key).isEmpty() || IniDocument::cleanName(section).isEmpty()) {
        if (error)
            *error = QStringLiteral("“%1”不能作为设置项的名称。").arg(key.trimmed());
        return false;
    }
    IniDocument doc = IniDocument::load(path);
    bool found = false;
    const QString old = doc.value(section, key, {}, &found);
    if (found && old == value && QFileInfo::exists(path))
        return true;
    doc.setValue(section, key, value);
    return doc.save(path, error);
}

bool eraseIniSection(const QString &path, const QString &section, QString *error)
{
    IniDocument doc = IniDocument::load(path);
    if (!doc.removeSection(section))
        return true;
    return doc.save(path, error);
}

bool deleteIniKey(const QString &path, const QString &section, const QString &key, QString *error)
{
    IniDocument doc = IniDocument::load(path);
    if (!doc.removeKey(section, key))
        return true;
    return doc.save(path, error);
}

QStringList readIniSectionKeys(const QString &path, const QString &section)
{
    return IniDocument::load(path).keys(section);
}

QList<QPair<QString, QString>> readIniSection(const QString &path, const QString &section)
{
    return IniDocument::load(path).entries(section);
}

QStringList readIniSections(const QString &path)
{
    return IniDocument::load(path).sections();
}

namespace {

bool allDigits(const QString &s, int from, int to, int *badPosition)
{
    for (int i = from; i < to; ++i) {
        if (!s[i].isDigit() || s[i].unicode() > 0x7F) {
            *badPosition = i + 1;
            return false;
        }
    }
    return true;
}

QString dateFault(const QDate &birth, const QDate &today)
{
    if (!birth.isValid())
        return QStringLiteral("出生日期验证不通过，日期无效，请输入正确的身份证号码！");
    if (birth < today.addYears(-kIdCardMaxAge))
        return QStringLiteral("出生日期验证不通过，年龄超限，请输入正确的身份证号码！");
    if (birth > today)
        return QStringLiteral("出生日期验证不通过，年龄为负，请输入正确的身份证号码！");
    return {};
}

QString positionFault(int position)
{
    return QStringLiteral("第") + QString::number(position) +
           QStringLiteral("位字符验证不通过，请输入正确的身份证号码！");
}

} // namespace

QString idCardNoFault(const QString &number, const QDate &today)
{
    static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    int bad = 0;
    if (number.size() == 15) {
        if (!allDigits(number, 0, 15, &bad))
            return positionFault(bad);
        const QDate birth = QDate::fromString(QStringLiteral("19") + number.mid(6, 6), QStringLiteral("yyyyMMdd"));
        return dateFault(birth, today);
    }
    if (number.size() != 18)
        return QStringLiteral("请输入新代18位身份证号码！");
    if (!allDigits(number, 0, 17, &bad))
        return positionFault(bad);
    const QChar last = number[17];
    const bool lastIsX = last == u'X' || last == u'x';
    if (!lastIsX && !(last.isDigit() && last.unicode() < 0x80))
        return QStringLiteral("末尾字符验证不通过，请输入正确的身份证号码！");
    const QString fault = dateFault(QDate::fromString(number.mid(6, 8), QStringLiteral("yyyyMMdd")), today);
    if (!fault.isEmpty())
        return fault;
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += (number[i].unicode() - u'0') * weights[i];
    sum += lastIsX ? 10 : last.unicode() - u'0';
    if (sum % 11 != 1)
        return QStringLiteral("末尾验证码验证不通过，请输入正确的身份证号码！");
    return {};
}

bool checkIdCardNo(const QString &number)
{
    const QString fault = idCardNoFault(number, Clock::today());
    if (fault.isEmpty())
        return true;
    showPlainMessage(fault);
    return false;
}

QString ageText(const QDateTime &reference, const QDate &birthDate)
{
    if (!birthDate.isValid() || !reference.isValid())
        return {};
    const QDateTime birth(birthDate, QTime(0, 0), reference.timeSpec());
    const double days = std::abs(static_cast<double>(birth.msecsTo(reference))) / 86400000.0;
    const int years = static_cast<int>(std::floor(days / 365.25));
    return years > 0 ? QString::number(years) + QStringLiteral("岁") : QString();
}

namespace {

// The briefest decimal form with at most 15 significant digits, never in
// exponent notation.
QString briefDecimal(double x)
{
    int intDigits = x >= 1.0 ? static_cast<int>(std::floor(std::log10(x))) + 1 : 1;
    const int decimals = std::max(0, 15 - intDigits);
    QString s = QLocale::c().toString(x, 'f', decimals);
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    return s;
}

} // namespace

QString numberToChinese(double x)
{
    static const QString digits = QStringLiteral("零一二三四五六七八九");
    static const QStringList places = {QStringLiteral("点"), QStringLiteral("十"), QStringLiteral("百"),
                                       QStringLiteral("千"), QStringLiteral("万"), QStringLiteral("十"),
                                       QStringLiteral("百"), QStringLiteral("千"), QStringLiteral("亿"),
                                       QStringLiteral("十"), QStringLiteral("百"), QStringLiteral("千")};
    if (std::isnan(x) || std::isinf(x))
        return {};
    if (x == 0)
        return QStringLiteral("零");
    if (x < 0)
        return QStringLiteral("负") + numberToChinese(-x);

    QString s = briefDecimal(x);
    if (!s.contains(u'.'))
        s += u'.';
    const qsizetype p = s.indexOf(u'.');
    if (p > places.size()) {
        // Beyond the place names: the digits are read one by one.
        QString out;
        for (QChar c : s) {
            if (c == u'.')
                out += QStringLiteral("点");
            else
                out += digits[c.unicode() - u'0'];
        }
        if (out.endsWith(QStringLiteral("点")))
            out.chop(1);
        return out;
    }

    static const QList<QPair<QString, QString>> replacements = {
        {QStringLiteral("零十零"), QStringLiteral("零")}, {QStringLiteral("零百零"), QStringLiteral("零")},
        {QStringLiteral("零千零"), QStringLiteral("零")}, {QStringLiteral("零十"), QStringLiteral("零")},
        {QStringLiteral("零百"), QStringLiteral("零")},   {QStringLiteral("零千"), QStringLiteral("零")},
        {QStringLiteral("零万"), QStringLiteral("万")},   {QStringLiteral("零亿"), QStringLiteral("亿")},
        {QStringLiteral("亿万"), QStringLiteral("亿")},   {QStringLiteral("零点"), QStringLiteral("点")},
    };
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (i < p) {
            out += digits[c.unicode() - u'0'];
            out += places[p - i - 1];
        } else if (i == p) {
            for (const auto &r : replacements)
                out.replace(r.first, r.second);
        } else {
            out += digits[c.unicode() - u'0'];
        }
    }
    if (out.endsWith(QStringLiteral("点")))
        out.chop(1);
    if (out.startsWith(QStringLiteral("点")))
        out.prepend(QStringLiteral("零"));
    if (out.startsWith(QStringLiteral("一十")))
        out.remove(0, 1);
    return out;
}

QStringList splitText(const QString &text, const QString &separator)
{
    if (separator.isEmpty())
        return text.isEmpty() ? QStringList() : QStringList{text};
    return text.split(separator, Qt::SkipEmptyParts);
}

double roundDecimals(int decimals, double value)
{
    if (std::isnan(value) || std::isinf(value))
        return value;
    decimals = std::clamp(decimals, 0, 15);
    // Round the decimal form of the value (15 significant digits), half away
    // from zero, as decimal formatting does; binary rounding would give
    // 2.67 for 2.675.
    const bool negative = value < 0;
    QString s = QLocale::c().toString(std::abs(value), 'g', 15);
    bool ok = false;
    if (s.contains(u'e') || s.contains(u'E'))
        s = QLocale::c().toString(std::abs(value), 'f', 15);
    const qsizetype dot = s.indexOf(u'.');
    if (dot < 0 || s.size() - dot - 1 <= decimals)
        return value;
    QString kept = s.left(dot + 1 + decimals);
    const bool up = s[dot + 1 + decimals] >= u'5';
    double result = kept.toDouble(&ok);
    if (up)
        result += std::pow(10.0, -decimals);
    // Strip the representation noise of the addition.
    result = QLocale::c().toString(result, 'f', decimals).toDouble();
    return negative ? -result : result;
}

bool isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == u"." || name.contains(u"..") || name.contains(u'/') || name.contains(u'\\'))
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

QString withoutControlCharacters(const QString &text, bool keepLineBreaks)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
            continue;
        }
        const bool lineBreak = u == u'\r' || u == u'\n' || u == 0x2028 || u == 0x2029;
        if (lineBreak) {
            if (keepLineBreaks)
                out += u >= 0x2028 ? QChar(u'\n') : c;
            continue;
        }
        if ((u < 0x20 && u != u'\t') || u == 0xfffe || u == 0xffff || c.isSurrogate())
            continue;
        out += c;
    }
    return out;
}

QString fileNameFromText(const QString &text, int maxBytes)
{
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    QString out;
    out.reserve(text.size());
    int bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString piece(text[i]);
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            piece += text[++i];
        else if (text[i].isSurrogate() || text[i].unicode() < 0x20 || text[i].unicode() == 0x7f ||
                 refused.contains(text[i]))
            piece = QStringLiteral("_");
        bytes += int(piece.toUtf8().size());
        if (bytes > maxBytes)
            break;
        out += piece;
    }
    return out;
}

bool isFileInUse(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return false;
    const QByteArray native = QFile::encodeName(info.absoluteFilePath());
    // Opened for reading only: a file on a write-protected medium is not busy.
    // A file that cannot even be read is left to the caller's own open, which
    // says why.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const bool locked = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    struct stat own = {};
    const bool haveStat = ::fstat(fd, &own) == 0;
    ::close(fd);
    if (locked)
        return true;
    if (!haveStat)
        return false;

    // Another process with the file open for writing.
    const QString self = QString::number(::getpid());
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        if (pid == self || !pid.front().isDigit())
            continue;
        const QString fdDir = QStringLiteral("/proc/") + pid + QStringLiteral("/fd");
        const QStringList fds = QDir(fdDir).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &f : fds) {
            struct stat st = {};
            const QByteArray link = QFile::encodeName(fdDir + u'/' + f);
            if (::stat(link.constData(), &st) != 0 || st.st_dev != own.st_dev || st.st_ino != own.st_ino)
                continue;
            QFile fdinfo(QStringLiteral("/proc/") + pid + QStringLiteral("/fdinfo/") + f);
            if (!fdinfo.open(QIODevice::ReadOnly))
                continue;
            const QList<QByteArray> lines = fdinfo.readAll().split('\n');
            for (const QByteArray &line : lines) {
                if (line.startsWith("flags:")) {
                    const int flags = static_cast<int>(line.mid(6).trimmed().toInt(nullptr, 8));
                    if ((flags & O_ACCMODE) != O_RDONLY)
                        return true;
                }
            }
        }
    }
    return false;
}

namespace {

struct FileStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileStamp &o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
               changed.tv_nsec == o.changed.tv_nsec;
    }
};

std::optional<FileStamp> stampOf(const QString &path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

struct ReadCopy
{
    FileStamp stamp;
    QString text;
};

} // namespace

std::optional<QString> readTextFileUnlessInUse(const QString &path)
{
    static QMutex mutex;
    static QHash<QString, ReadCopy> copies;
    const QString key = QFileInfo(path).absoluteFilePath();
    const std::optional<FileStamp> before = stampOf(key);
    if (!before)
        return std::nullopt;
    {
        QMutexLocker lock(&mutex);
        const auto it = copies.constFind(key);
        if (it != copies.constEnd() && it->stamp == *before)
            return it->text;
    }
    if (isFileInUse(key))
        return std::nullopt;
    bool ok = false;
    const QString text = Gbk::readTextFile(key, &ok);
    if (!ok)
        return std::nullopt;
    // Kept only when the file did not change while it was read, and only when
    // it was last written a while ago: file times are coarser than the clock, so
    // a rewrite of the same size right after this reading could keep its times.
    const bool settled = before->modified.tv_sec < std::time(nullptr) - 2;
    if (settled && stampOf(key) == before) {
        QMutexLocker lock(&mutex);
        copies.insert(key, {*before, text});
    }
    return text;
}

namespace {
QString &fixedLocalIpAddress()
{
    static QString address;
    return address;
}
} // namespace

void setFixedLocalIpAddress(const QString &address)
{
    fixedLocalIpAddress() = address;
}

QString localIpAddress()
{
    if (!fixedLocalIpAddress().isEmpty())
        return fixedLocalIpAddress();
    QString last;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        if (!(iface.flags() & QNetworkInterface::IsUp) || (iface.flags() & QNetworkInterface::IsLoopBack))
            continue;
        const auto entries = iface.addressEntries();
        for (const QNetworkAddressEntry &e : entries) {
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol)
                last = e.ip().toString();
        }
    }
    return last.isEmpty() ? QStringLiteral("127.0.0.1") : last;
}

bool directoryExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool isDoubleByteStart(const QString &text)
{
    return !text.isEmpty() && Gbk::cellWidth(text.front()) == 2;
}
