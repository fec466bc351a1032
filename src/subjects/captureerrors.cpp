#include "subjects/captureerrors.h"

#include <gst/gst.h>

using namespace Qt::StringLiterals;

namespace {

QString deviceName(CaptureErrorSource source)
{
    switch (source) {
    case CaptureErrorSource::Video:
        return u"摄像头"_s;
    case CaptureErrorSource::Audio:
        return u"麦克风"_s;
    case CaptureErrorSource::File:
    case CaptureErrorSource::Pipeline:
        break;
    }
    return u"采集设备"_s;
}

QString fileSentence(int code)
{
    switch (code) {
    case GST_RESOURCE_ERROR_NO_SPACE_LEFT:
        return u"磁盘已满，录像文件无法继续写入"_s;
    case GST_RESOURCE_ERROR_OPEN_WRITE:
    case GST_RESOURCE_ERROR_OPEN_READ_WRITE:
        return u"无法创建录像文件（文件夹不可写或文件名无效）"_s;
    default:
        return u"录像文件无法继续写入（磁盘已满或文件超出允许的大小）"_s;
    }
}

QString resourceSentence(int code, CaptureErrorSource source)
{
    const QString device = deviceName(source);
    switch (code) {
    case GST_RESOURCE_ERROR_NOT_FOUND:
        return u"找不到%1，请检查它是否已接好"_s.arg(device);
    case GST_RESOURCE_ERROR_BUSY:
        return u"%1正被其他程序使用，请关闭那个程序后再试"_s.arg(device);
    case GST_RESOURCE_ERROR_OPEN_READ:
    case GST_RESOURCE_ERROR_OPEN_WRITE:
    case GST_RESOURCE_ERROR_OPEN_READ_WRITE:
        return u"无法打开%1，请检查它是否已接好、本用户是否有权使用它"_s.arg(device);
    case GST_RESOURCE_ERROR_READ:
        return u"%1没有送来数据，可能已被拔出或断开"_s.arg(device);
    case GST_RESOURCE_ERROR_SETTINGS:
        return source == CaptureErrorSource::Audio ? u"麦克风不支持所需的声音格式"_s
                                                   : u"%1不支持所选的画面尺寸或帧率，请另选一种"_s.arg(device);
    case GST_RESOURCE_ERROR_NO_SPACE_LEFT:
        return fileSentence(code);
    default:
        return u"%1出错"_s.arg(device);
    }
}

QString streamSentence(int code, CaptureErrorSource source)
{
    switch (code) {
    case GST_STREAM_ERROR_NOT_IMPLEMENTED:
    case GST_STREAM_ERROR_TYPE_NOT_FOUND:
    case GST_STREAM_ERROR_WRONG_TYPE:
    case GST_STREAM_ERROR_FORMAT:
        return u"%1送来的格式无法处理，请另选一种画面尺寸或帧率"_s.arg(deviceName(source));
    case GST_STREAM_ERROR_CODEC_NOT_FOUND:
    case GST_STREAM_ERROR_ENCODE:
    case GST_STREAM_ERROR_DECODE:
    case GST_STREAM_ERROR_MUX:
        return u"录像编码失败，请确认录像所需的GStreamer组件已安装"_s;
    default:
        return u"采集的数据流中断，设备可能已被拔出或断开"_s;
    }
}

} // namespace

QString withDetail(const QString &sentence, const QString &detail)
{
    const QString d = detail.trimmed();
    if (d.isEmpty() || d == sentence)
        return sentence;
    return sentence + u"（"_s + d + u"）"_s;
}

QString captureErrorText(CaptureErrorDomain domain, int code, CaptureErrorSource source, const QString &detail)
{
    QString sentence;
    if (source == CaptureErrorSource::File && domain == CaptureErrorDomain::Resource) {
        sentence = fileSentence(code);
    } else {
        switch (domain) {
        case CaptureErrorDomain::Resource:
            sentence = resourceSentence(code, source);
            break;
        case CaptureErrorDomain::Stream:
            sentence = streamSentence(code, source);
            break;
        case CaptureErrorDomain::Core:
            sentence = code == GST_CORE_ERROR_MISSING_PLUGIN ? u"缺少录像所需的GStreamer组件，请安装后再试"_s
                                                             : u"录像组件内部出错"_s;
            break;
        case CaptureErrorDomain::Library:
            sentence = u"录像组件所用的程序库出错"_s;
            break;
        case CaptureErrorDomain::Other:
            sentence = u"采集出错"_s;
            break;
        }
    }
    return withDetail(sentence, detail);
}
