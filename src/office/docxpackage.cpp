#include "office/docxpackage.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <zip.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// Entries larger than this are refused: a template is a few hundred kilobytes.
constexpr zip_uint64_t kMaxEntrySize = 256ull * 1024 * 1024;

} // namespace

QString DocxPackage::read(const QString &path)
{
    m_parts.clear();
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive)
        return u"无法打开文档 %1：%2"_s.arg(path, zipErrorText(code));
    std::unique_ptr<zip_t, decltype(&zip_discard)> guard(archive, &zip_discard);
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE))
            return u"文档 %1 的第 %2 项无法读取"_s.arg(path).arg(i);
        const QString name = QString::fromUtf8(st.name);
        if (name.endsWith(u'/'))
            continue;
        if (st.size > kMaxEntrySize)
            return u"文档 %1 的 %2 过大"_s.arg(path, name);
        zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (!file)
            return u"文档 %1 的 %2 无法读取：%3"_s.arg(path, name, QString::fromUtf8(zip_strerror(archive)));
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        const zip_int64_t got = st.size ? zip_fread(file, data.data(), st.size) : 0;
        zip_fclose(file);
        if (got != zip_int64_t(st.size))
            return u"文档 %1 的 %2 已损坏"_s.arg(path, name);
        m_parts.append({name, data});
    }
    return {};
}

QString DocxPackage::write(const QString &path) const
{
    // Built in memory, then put in place in one step so that a failed write
    // leaves no half-written document behind.
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer)
        return QString::fromUtf8(zip_error_strerror(&error));
    zip_t *archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_source_free(buffer);
        return QString::fromUtf8(zip_error_strerror(&error));
    }
    zip_source_keep(buffer);
    std::unique_ptr<zip_source_t, decltype(&zip_source_free)> keep(buffer, &zip_source_free);
    for (const Part &p : m_parts) {
        zip_source_t *src = zip_source_buffer(archive, p.data.constData(), zip_uint64_t(p.data.size()), 0);
        const zip_int64_t index = src ? zip_file_add(archive, p.name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) : -1;
        // The fastest deflate: the parts are mostly repeated markup, which it
        // still packs well, and the default (the best) takes several times as long.
        if (index < 0 || zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1) != 0) {
            if (src)
                zip_source_free(src);
            const QString text = QString::fromUtf8(zip_strerror(archive));
            zip_discard(archive);
            return text;
        }
    }
    if (zip_close(archive) != 0) {
        const QString text = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        return text;
    }
    QByteArray bytes;
    if (zip_source_open(buffer) != 0)
        return QString::fromUtf8(zip_error_strerror(zip_source_error(buffer)));
    zip_source_seek(buffer, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(buffer);
    zip_source_seek(buffer, 0, SEEK_SET);
    bytes.resize(qsizetype(size));
    const zip_int64_t got = size ? zip_source_read(buffer, bytes.data(), zip_uint64_t(size)) : 0;
    zip_source_close(buffer);
    if (got != size)
        return u"文档无法生成"_s;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return u"无法写入文件 %1：%2"_s.arg(path, out.errorString());
    return {};
}

DocxPackage::Part *DocxPackage::part(const QString &name)
{
    for (Part &p : m_parts)
        if (p.name == name)
            return &p;
    return nullptr;
}
