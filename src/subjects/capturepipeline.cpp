#include "subjects/capturepipeline.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

using namespace Qt::StringLiterals;

namespace {

// The running date and time after the overlay text ("yyyy/mm/dd hh:mm:ss").
constexpr const char *kOverlayTimeFormat = "%Y/%m/%d %H:%M:%S";
constexpr const char *kOverlayFont = "Sans 30";
constexpr int kOverlayLeft = 15;
constexpr int kOverlayTop = 15;
constexpr int kPollMs = 40;

// The picture as far as the tee: the preview branch and, when recording, the
// H.264 branch start there. The source elements are linked to vin / ain.
QByteArray pipelineDescription(bool record, const QString &aac)
{
    QByteArray d = "videoconvert name=vin ! videoscale ! capsfilter name=size ! clockoverlay name=clock ! tee name=t "
                   "t. ! queue leaky=downstream max-size-buffers=2 ! videoconvert ! video/x-raw,format=BGRx ! "
                   "appsink name=preview sync=false max-buffers=1 drop=true ";
    if (record) {
        d += "t. ! queue max-size-buffers=0 max-size-bytes=0 max-size-time=4000000000 ! videoconvert ! "
             "x264enc name=h264 tune=zerolatency speed-preset=veryfast key-int-max=25 ! h264parse ! queue ! mux. "
             "audioconvert name=ain ! audioresample ! " +
             aac.toLatin1() +
             " ! aacparse ! queue ! mux. "
             // A cluster per second at most, written as it is complete: a
             // killed process loses at most the last second.
             "matroskamux name=mux max-cluster-duration=1000000000 ! filesink name=file buffer-mode=unbuffered ";
    }
    return d;
}

GstPadProbeReturn watchFileEnd(GstPad *, GstPadProbeInfo *info, gpointer data)
{
    if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_EOS)
        static_cast<std::atomic_bool *>(data)->store(true);
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn countBuffer(GstPad *, GstPadProbeInfo *, gpointer data)
{
    static_cast<std::atomic<quint64> *>(data)->fetch_add(1, std::memory_order_relaxed);
    return GST_PAD_PROBE_OK;
}

// Counts the buffers through the given pad of the named element.
void countOn(GstElement *pipeline, const char *element, const char *pad, std::atomic<quint64> *count)
{
    GstElement *e = gst_bin_get_by_name(GST_BIN(pipeline), element);
    if (!e)
        return;
    if (GstPad *p = gst_element_get_static_pad(e, pad)) {
        gst_pad_add_probe(p, GST_PAD_PROBE_TYPE_BUFFER, countBuffer, count, nullptr);
        gst_object_unref(p);
    }
    gst_object_unref(e);
}

bool linkSource(GstElement *pipeline, GstElement *source, const char *target, QString *error)
{
    gst_bin_add(GST_BIN(pipeline), source);
    GstElement *first = gst_bin_get_by_name(GST_BIN(pipeline), target);
    const bool ok = first && gst_element_link(source, first);
    if (first)
        gst_object_unref(first);
    if (!ok && error)
        *error = u"设备无法连接到采集管道"_s;
    return ok;
}

QString messageText(GstMessage *message)
{
    GError *err = nullptr;
    gchar *debug = nullptr;
    gst_message_parse_error(message, &err, &debug);
    QString text = err ? QString::fromUtf8(err->message) : u"采集失败"_s;
    g_clear_error(&err);
    g_free(debug);
    return text;
}

} // namespace

CameraPipeline::CameraPipeline(QObject *parent) : QObject(parent), m_timer(new QTimer(this))
{
    m_timer->setInterval(kPollMs);
    connect(m_timer, &QTimer::timeout, this, &CameraPipeline::poll);
}

CameraPipeline::~CameraPipeline()
{
    stop();
}

void CameraPipeline::setVideoDevice(const CaptureDevice &device)
{
    m_video = device;
    m_mode = {};
}

void CameraPipeline::setAudioDevice(const CaptureDevice &device)
{
    m_audio = device;
}

VideoMode CameraPipeline::videoMode() const
{
    return m_mode.width > 0 ? m_mode : nearestVideoMode(m_video.modes());
}

QString CameraPipeline::aacEncoder()
{
    if (!ensureGstreamer())
        return {};
    for (const char *name : {"avenc_aac", "voaacenc"}) {
        if (GstElementFactory *f = gst_element_factory_find(name)) {
            gst_object_unref(f);
            return QString::fromLatin1(name);
        }
    }
    return {};
}

bool CameraPipeline::build(bool record, const QString &path, QString *error)
{
    if (!ensureGstreamer(error))
        return false;
    if (!m_video.isValid()) {
        if (error)
            *error = u"没有选择视频设备"_s;
        return false;
    }
    const QString aac = record ? aacEncoder() : QString();
    if (record && (aac.isEmpty() || !m_audio.isValid())) {
        if (error)
            *error = aac.isEmpty() ? u"缺少AAC音频编码器（avenc_aac 或 voaacenc）"_s : u"没有选择音频设备"_s;
        return false;
    }
    GError *err = nullptr;
    GstElement *pipeline = gst_parse_launch(pipelineDescription(record, aac).constData(), &err);
    if (!pipeline || err) {
        if (error)
            *error = err ? QString::fromUtf8(err->message) : u"无法建立采集管道"_s;
        g_clear_error(&err);
        if (pipeline)
            gst_object_unref(pipeline);
        return false;
    }
    m_pipeline = pipeline;
    // The probes of the pipeline torn down last may still hold the old counts.
    m_frames = std::make_shared<FrameCounts>();
    m_dropped.clear();
    countOn(m_pipeline, "vin", "sink", &m_frames->camera);
    countOn(m_pipeline, "h264", "src", &m_frames->encoded);
    auto fail = [this] {
        tearDown();
        return false;
    };

    GstElement *video = m_video.createSource(error);
    if (!video || !linkSource(m_pipeline, video, "vin", error))
        return fail();
    if (record) {
        GstElement *audio = m_audio.createSource(error);
        if (!audio || !linkSource(m_pipeline, audio, "ain", error))
            return fail();
    }

    const VideoMode mode = videoMode();
    GstCaps *caps =
        gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, mode.width, "height", G_TYPE_INT, mode.height, nullptr);
    if (mode.fpsNumerator > 0)
        gst_caps_set_simple(caps, "framerate", GST_TYPE_FRACTION, mode.fpsNumerator, mode.fpsDenominator, nullptr);
    GstElement *size = gst_bin_get_by_name(GST_BIN(m_pipeline), "size");
    g_object_set(size, "caps", caps, nullptr);
    gst_caps_unref(caps);
    gst_object_unref(size);

    GstElement *clock = gst_bin_get_by_name(GST_BIN(m_pipeline), "clock");
    g_object_set(clock, "text", m_overlayText.toUtf8().constData(), "time-format", kOverlayTimeFormat, "font-desc",
                 kOverlayFont, "xpad", kOverlayLeft, "ypad", kOverlayTop, nullptr);
    gst_util_set_object_arg(G_OBJECT(clock), "halignment", "left");
    gst_util_set_object_arg(G_OBJECT(clock), "valignment", "top");
    gst_object_unref(clock);

    m_sink = gst_bin_get_by_name(GST_BIN(m_pipeline), "preview");
    if (record) {
        m_mux = gst_bin_get_by_name(GST_BIN(m_pipeline), "mux");
        GstElement *file = gst_bin_get_by_name(GST_BIN(m_pipeline), "file");
        g_object_set(file, "location", path.toUtf8().constData(), nullptr);
        m_fileDone = std::make_shared<std::atomic_bool>(false);
        GstPad *pad = gst_element_get_static_pad(file, "sink");
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, watchFileEnd, m_fileDone.get(), nullptr);
        gst_object_unref(pad);
        gst_object_unref(file);
    }

    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        QString reason = u"设备无法启动"_s;
        GstBus *bus = gst_element_get_bus(m_pipeline);
        if (GstMessage *m = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
            reason = messageText(m);
            gst_message_unref(m);
        }
        gst_object_unref(bus);
        if (error)
            *error = reason;
        return fail();
    }
    m_timer->start();
    return true;
}

void CameraPipeline::tearDown()
{
    m_timer->stop();
    if (m_pipeline)
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
    for (GstElement **e : {&m_sink, &m_mux, &m_pipeline}) {
        if (*e)
            gst_object_unref(*e);
        *e = nullptr;
    }
    m_fileDone.reset();
    m_state = State::Idle;
}

bool CameraPipeline::startPreview(QString *error)
{
    if (m_state != State::Idle)
        stop();
    if (!build(false, {}, error))
        return false;
    m_state = State::Previewing;
    return true;
}

void CameraPipeline::stopPreview()
{
    if (m_state == State::Previewing)
        tearDown();
}

bool CameraPipeline::startRecording(const QString &path, QString *error)
{
    if (m_state != State::Idle)
        stop();
    if (!build(true, path, error))
        return false;
    m_file = path;
    m_state = State::Recording;
    return true;
}

bool CameraPipeline::finishFile(bool throughSources, int timeoutMs)
{
    if (!m_pipeline || !m_fileDone)
        return false;
    if (throughSources) {
        // The sources end their streams: the frames still in the encoders
        // reach the file.
        gst_element_send_event(m_pipeline, gst_event_new_eos());
    } else if (m_mux) {
        // A source has failed: the muxer closes the file with what it has.
        gst_element_foreach_sink_pad(
            m_mux,
            [](GstElement *, GstPad *pad, gpointer) -> gboolean {
                gst_pad_send_event(pad, gst_event_new_eos());
                return TRUE;
            },
            nullptr);
    }
    GstBus *bus = gst_element_get_bus(m_pipeline);
    QElapsedTimer waited;
    waited.start();
    bool done = false;
    while (!(done = m_fileDone->load()) && waited.elapsed() < timeoutMs) {
        // A write error (disk full) ends the wait: nothing more reaches the file.
        GstMessage *m = gst_bus_timed_pop_filtered(bus, 20 * GST_MSECOND, GST_MESSAGE_ERROR);
        if (m) {
            const bool fromFile = GST_MESSAGE_SRC(m) && QByteArray(GST_OBJECT_NAME(GST_MESSAGE_SRC(m))) == "file";
            gst_message_unref(m);
            if (fromFile)
                break;
        }
    }
    gst_object_unref(bus);
    return done;
}

bool CameraPipeline::stopRecording(int timeoutMs)
{
    if (m_state != State::Recording)
        return false;
    const bool done = finishFile(true, timeoutMs);
    tearDown();
    return done;
}

void CameraPipeline::stop()
{
    if (m_state == State::Recording)
        stopRecording();
    else
        tearDown();
}

void CameraPipeline::pullFrame()
{
    if (!m_sink)
        return;
    GstSample *sample = gst_app_sink_try_pull_sample(GST_APP_SINK(m_sink), 0);
    if (!sample)
        return;
    GstVideoInfo info;
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) && buffer &&
        gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        const QImage view(map.data, GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info),
                          GST_VIDEO_INFO_PLANE_STRIDE(&info, 0), QImage::Format_RGB32);
        m_lastFrame = view.copy();
        gst_buffer_unmap(buffer, &map);
        gst_sample_unref(sample);
        Q_EMIT frameReady(m_lastFrame);
        return;
    }
    gst_sample_unref(sample);
}

void CameraPipeline::poll()
{
    if (!m_pipeline)
        return;
    pullFrame();
    GstBus *bus = gst_element_get_bus(m_pipeline);
    QString failure;
    while (GstMessage *m = gst_bus_pop_filtered(bus, GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_QOS))) {
        if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_QOS) {
            GstFormat format = GST_FORMAT_UNDEFINED;
            guint64 processed = 0;
            guint64 dropped = 0;
            gst_message_parse_qos_stats(m, &format, &processed, &dropped);
            const QString from =
                GST_MESSAGE_SRC(m) ? QString::fromUtf8(GST_OBJECT_NAME(GST_MESSAGE_SRC(m))) : QString();
            // -1: the element does not know its total; the message stands for one frame.
            m_dropped[from] = dropped == guint64(-1) ? m_dropped.value(from) + 1 : dropped;
        } else if (failure.isEmpty()) {
            failure = messageText(m);
        }
        gst_message_unref(m);
    }
    gst_object_unref(bus);
    if (failure.isEmpty())
        return;
    if (m_state == State::Recording)
        finishFile(false, 3000);
    tearDown();
    Q_EMIT failed(failure);
}

CameraPipeline::Counters CameraPipeline::counters() const
{
    Counters c;
    c.cameraFrames = m_frames->camera.load();
    c.encodedFrames = m_frames->encoded.load();
    for (const quint64 dropped : m_dropped)
        c.droppedFrames += dropped;
    return c;
}

void CameraPipeline::simulateSourceFailure(const QString &reason)
{
    if (!m_pipeline)
        return;
    GstElement *first = gst_bin_get_by_name(GST_BIN(m_pipeline), "vin");
    if (!first)
        return;
    GstPad *sink = gst_element_get_static_pad(first, "sink");
    GstPad *peer = sink ? gst_pad_get_peer(sink) : nullptr;
    GstObject *source = peer ? gst_pad_get_parent(peer) : nullptr;
    GError *err = g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_READ, reason.toUtf8().constData());
    gst_element_post_message(source ? GST_ELEMENT(source) : first,
                             gst_message_new_error(source ? source : GST_OBJECT(first), err, nullptr));
    g_error_free(err);
    for (gpointer p : {gpointer(source), gpointer(peer), gpointer(sink), gpointer(first)})
        if (p)
            gst_object_unref(p);
}

bool CameraPipeline::saveStill(const QString &path, QString *error)
{
    pullFrame();
    if (m_lastFrame.isNull()) {
        if (error)
            *error = u"还没有图像"_s;
        return false;
    }
    if (!m_lastFrame.save(path, "JPG", 90)) {
        if (error)
            *error = u"无法保存图片：%1"_s.arg(path);
        return false;
    }
    return true;
}
