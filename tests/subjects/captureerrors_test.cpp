#include "subjects/captureerrors.h"

#include <QRegularExpression>

#include <gst/gst.h>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using D = CaptureErrorDomain;
using S = CaptureErrorSource;

// GStreamer's errors reach the user as a Chinese sentence, GStreamer's own
// text after it in brackets.
TEST(CaptureErrors, TellGStreamersErrorsInChineseWithTheirDetailAfter)
{
    struct Case
    {
        D domain;
        int code;
        S source;
        const char *detail;
        QString expected;
    };
    // clang-format off
    const QList<Case> cases{
        {D::Resource, GST_RESOURCE_ERROR_NOT_FOUND,  S::Video, "Cannot identify device '/dev/video0'.",
         u"找不到摄像头，请检查它是否已接好（Cannot identify device '/dev/video0'.）"_s},
        {D::Resource, GST_RESOURCE_ERROR_BUSY,       S::Video, "Device '/dev/video0' is busy",
         u"摄像头正被其他程序使用，请关闭那个程序后再试（Device '/dev/video0' is busy）"_s},
        {D::Resource, GST_RESOURCE_ERROR_OPEN_READ_WRITE, S::Video, "Could not open device '/dev/video0' for reading and writing.",
         u"无法打开摄像头，请检查它是否已接好、本用户是否有权使用它（Could not open device '/dev/video0' for reading and writing.）"_s},
        {D::Resource, GST_RESOURCE_ERROR_READ,       S::Audio, "Could not read from resource.",
         u"麦克风没有送来数据，可能已被拔出或断开（Could not read from resource.）"_s},
        {D::Resource, GST_RESOURCE_ERROR_SETTINGS,   S::Video, "Device '/dev/video0' does not support 1920x1080",
         u"摄像头不支持所选的画面尺寸或帧率，请另选一种（Device '/dev/video0' does not support 1920x1080）"_s},
        {D::Resource, GST_RESOURCE_ERROR_NO_SPACE_LEFT, S::File, "No space left on the resource.",
         u"磁盘已满，录像文件无法继续写入（No space left on the resource.）"_s},
        {D::Resource, GST_RESOURCE_ERROR_OPEN_WRITE, S::File,  "Could not open file \"/x/1.mkv\" for writing.",
         u"无法创建录像文件（文件夹不可写或文件名无效）（Could not open file \"/x/1.mkv\" for writing.）"_s},
        {D::Stream,   GST_STREAM_ERROR_FORMAT,       S::Video, "not negotiated",
         u"摄像头送来的格式无法处理，请另选一种画面尺寸或帧率（not negotiated）"_s},
        {D::Stream,   GST_STREAM_ERROR_ENCODE,       S::Pipeline, "Could not encode stream.",
         u"录像编码失败，请确认录像所需的GStreamer组件已安装（Could not encode stream.）"_s},
        {D::Stream,   GST_STREAM_ERROR_FAILED,       S::Pipeline, "Internal data stream error.",
         u"采集的数据流中断，设备可能已被拔出或断开（Internal data stream error.）"_s},
        {D::Core,     GST_CORE_ERROR_MISSING_PLUGIN, S::Pipeline, "no element \"x264enc\"",
         u"缺少录像所需的GStreamer组件，请安装后再试（no element \"x264enc\"）"_s},
        {D::Other,    7,                             S::Pipeline, "",
         u"采集出错"_s},
    };
    // clang-format on
    const QRegularExpression latinFirst(u"^[A-Za-z]"_s);
    for (const Case &c : cases) {
        const QString text = captureErrorText(c.domain, c.code, c.source, QString::fromUtf8(c.detail));
        EXPECT_EQ(text, c.expected);
        EXPECT_FALSE(latinFirst.match(text).hasMatch()) << qPrintable(text);
    }
}

} // namespace
