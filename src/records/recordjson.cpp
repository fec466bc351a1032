#include "records/recordjson.h"

#include "core/gbkcodec.h"
#include "core/transcriptfields.h"
#include "records/recordfields.h"

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace RecordJson {

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

QByteArray write(const Transcript &transcript)
{
    nlohmann::ordered_json inner = nlohmann::ordered_json::object();
    for (const QString &key : TranscriptFields::jsonKeyOrder()) {
        const TranscriptFields::Field *f = TranscriptFields::byJsonKey(key);
        const QString value = f ? RecordFields::value(*f, transcript) : QString();
        inner[key.toStdString()] = value.toStdString();
    }
    nlohmann::ordered_json record = nlohmann::ordered_json::object();
    record["record"] = std::move(inner);
    // Compact (no spaces), non-ASCII as it is, invalid UTF-16 never reaches here.
    const std::string line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return Gbk::encode(QString::fromStdString(line)) + "\r\n";
}

std::optional<Transcript> read(const QByteArray &bytes, QString *error)
{
    const QString text = Gbk::hasUtf8Bom(bytes) ? Gbk::decode(bytes, Gbk::Encoding::Utf8Bom) : Gbk::decode(bytes);
    if (text.trimmed().isEmpty()) {
        setError(error, u"记录文件是空的"_s);
        return std::nullopt;
    }
    const nlohmann::ordered_json doc =
        nlohmann::ordered_json::parse(text.toStdString(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        setError(error, u"记录文件不是有效的JSON"_s);
        return std::nullopt;
    }
    const auto record = doc.is_object() ? doc.find("record") : doc.end();
    if (!doc.is_object() || record == doc.end() || !record->is_object()) {
        setError(error, u"记录文件没有 record 对象"_s);
        return std::nullopt;
    }
    Transcript t;
    for (auto it = record->begin(); it != record->end(); ++it) {
        const TranscriptFields::Field *f = TranscriptFields::byJsonKey(QString::fromStdString(it.key()));
        if (!f)
            continue;
        if (!it.value().is_string()) {
            setError(error, u"记录文件中 %1 的值不是文本"_s.arg(f->jsonKey));
            return std::nullopt;
        }
        if (!RecordFields::setValue(*f, t, QString::fromStdString(it.value().get<std::string>()), error))
            return std::nullopt;
    }
    return t;
}

} // namespace RecordJson
