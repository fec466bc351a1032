#include "subjects/capturepipeline.h"

#include "subjects/captureerrors.h"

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

// The probes keep what they count alive: a pipeline that is being stopped in
// GStreamer's threads may outlive its CameraPipeline.
template <class T>
void addProbe(GstPad *pad, GstPadProbeType type, GstPadProbeCallback callback, std::shared_ptr<T> data)
{
    gst_pad_add_probe(pad, type, callback, new std::shared_ptr<T>(std::move(data)),
                      [](gpointer p) { delete static_cast<std::shared_ptr<T> *>(p); });
}

GstPadProbeReturn watchFileEnd(GstPad *, GstPadProbeInfo *info, gpointer data)
{
    if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_EOS)
        (*static_cast<std::shared_ptr<CameraPipeline::Ending> *>(data))->fileDone.store(true);
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn countBuffer(GstPad *, GstPadProbeInfo *, gpointer data)
{
    static_cast<std::atomic<quint64> *>(data)->fetch_add(1, std::memory_order_relaxed);
    return GST_PAD_PROBE_OK;
}

// Counts the buffers through the given pad of the named element.
void countOn(GstElement *pipeline, const char *element, const char *padName,
             const std::shared_ptr<CameraPipeline::FrameCounts> &counts, std::atomic<quint64> *count)
{
    GstElement *e = gst_bin_get_by_name(GST_BIN(pipeline), element);
    if (!e)
        return;
    if (GstPad *p = gst_element_get_static_pad(e, padName)) {
        // The counter lives as long as counts, which the probe holds.
        struct Hold
        {
            std::shared_ptr<CameraPipeline::FrameCounts> counts;
            std::atomic<quint64> *count;
        };
        gst_pad_add_probe(
            p, GST_PAD_PROBE_TYPE_BUFFER,
            [](GstPad *pad, GstPadProbeInfo *info, gpointer data) {
                return countBuffer(pad, info, static_cast<Hold *>(data)->count);
            },
            new Hold{counts, count}, [](gpointer data) { delete static_cast<Hold *>(data); });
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

bool fromFileSink(GstMessage *message)
{
    return GST_MESSAGE_SRC(message) && QByteArray(GST_OBJECT_NAME(GST_MESSAGE_SRC(message))) == "file";
}

// Which part of the pipeline an error message comes from.
CaptureErrorSource messageSource(GstMessage *message)
{
    if (fromFileSink(message))
        return CaptureErrorSource::File;
    if (!GST_IS_ELEMENT(GST_MESSAGE_SRC(message)))
        return CaptureErrorSource::Pipeline;
    GstElementFactory *factory = gst_element_get_factory(GST_ELEMENT(GST_MESSAGE_SRC(message)));
    const char *klass = factory ? gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS) : nullptr;
    const QByteArray kind(klass ? klass : "");
    if (kind.contains("Source") && kind.contains("Video"))
        return CaptureErrorSource::Video;
    if (kind.contains("Source") && kind.contains("Audio"))
        return CaptureErrorSource::Audio;
    return CaptureErrorSource::Pipeline;
}

CaptureErrorDomain errorDomain(const GError *err)
{
    if (err->domain == GST_CORE_ERROR)
        return CaptureErrorDomain::Core;
    if (err->domain == GST_LIBRARY_ERROR)
        return CaptureErrorDomain::Library;
    if (err->domain == GST_RESOURCE_ERROR)
        return CaptureErrorDomain::Resource;
    if (err->domain == GST_STREAM_ERROR)
        return CaptureErrorDomain::Stream;
    return CaptureErrorDomain::Other;
}

// The reason of an error message, told in Chinese with GStreamer's own text after it.
QString messageText(GstMessage *message)
{
    GError *err = nullptr;
    gchar *debug = nullptr;
    gst_message_parse_error(message, &err, &debug);
    const QString text =
        err ? captureErrorText(errorDomain(err), err->code, messageSource(message), QString::fromUtf8(err->message))
            : u"采集失败"_s;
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
    abort();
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

namespace {

// The picture size (and frame rate, when the mode has one) of the camera.
void setSize(GstElement *pipeline, const VideoMode &mode)
{
    GstCaps *caps =
        gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, mode.width, "height", G_TYPE_INT, mode.height, nullptr);
    if (mode.fpsNumerator > 0)
        gst_caps_set_simple(caps, "framerate", GST_TYPE_FRACTION, mode.fpsNumerator, mode.fpsDenominator, nullptr);
    GstElement *size = gst_bin_get_by_name(GST_BIN(pipeline), "size");
    g_object_set(size, "caps", caps, nullptr);
    gst_caps_unref(caps);
    gst_object_unref(size);
}

// The text and time written into the picture's top left corner.
void setClock(GstElement *pipeline, const QString &overlayText)
{
    GstElement *clock = gst_bin_get_by_name(GST_BIN(pipeline), "clock");
    g_object_set(clock, "text", overlayText.toUtf8().constData(), "time-format", kOverlayTimeFormat, "font-desc",
                 kOverlayFont, "xpad", kOverlayLeft, "ypad", kOverlayTop, nullptr);
    gst_util_set_object_arg(G_OBJECT(clock), "halignment", "left");
    gst_util_set_object_arg(G_OBJECT(clock), "valignment", "top");
    gst_object_unref(clock);
}

// Why a pipeline did not start: the error it posted, or a general reason.
QString startFailure(GstElement *pipeline)
{
    QString reason = u"设备无法启动"_s;
    GstBus *bus = gst_element_get_bus(pipeline);
    if (GstMessage *m = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
        reason = messageText(m);
        gst_message_unref(m);
    }
    gst_object_unref(bus);
    return reason;
}

} // namespace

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
            *error = withDetail(u"无法建立采集管道"_s, err ? QString::fromUtf8(err->message) : QString());
        g_clear_error(&err);
        if (pipeline)
            gst_object_unref(pipeline);
        return false;
    }
    m_pipeline = pipeline;
    // The probes of the pipeline torn down last may still hold the old counts.
    m_frames = std::make_shared<FrameCounts>();
    m_dropped.clear();
    countOn(m_pipeline, "vin", "sink", m_frames, &m_frames->camera);
    countOn(m_pipeline, "h264", "src", m_frames, &m_frames->encoded);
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

    setSize(m_pipeline, videoMode());
    setClock(m_pipeline, m_overlayText);

    m_sink = gst_bin_get_by_name(GST_BIN(m_pipeline), "preview");
    if (record) {
        m_mux = gst_bin_get_by_name(GST_BIN(m_pipeline), "mux");
        GstElement *file = gst_bin_get_by_name(GST_BIN(m_pipeline), "file");
        g_object_set(file, "location", path.toUtf8().constData(), nullptr);
        m_ending = std::make_shared<Ending>();
        GstPad *pad = gst_element_get_static_pad(file, "sink");
        addProbe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, watchFileEnd, m_ending);
        gst_object_unref(pad);
        gst_object_unref(file);
    }

    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        if (error)
            *error = startFailure(m_pipeline);
        return fail();
    }
    m_timer->start();
    return true;
}

void CameraPipeline::dropElements()
{
    for (GstElement **e : {&m_sink, &m_mux}) {
        if (*e)
            gst_object_unref(*e);
        *e = nullptr;
    }
}

void CameraPipeline::tearDown()
{
    m_timer->stop();
    dropElements();
    if (m_pipeline) {
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_pipeline);
        m_pipeline = nullptr;
    }
    m_ending.reset();
    m_releasing = false;
    m_state = State::Idle;
}

bool CameraPipeline::startPreview(QString *error)
{
    if (m_state == State::Recording || m_state == State::Finishing) {
        if (error)
            *error = u"正在录像"_s;
        return false;
    }
    tearDown();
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
    if (m_state == State::Recording || m_state == State::Finishing) {
        if (error)
            *error = u"正在录像"_s;
        return false;
    }
    tearDown();
    if (!build(true, path, error))
        return false;
    m_file = path;
    m_failure.clear();
    m_state = State::Recording;
    return true;
}

void CameraPipeline::stopRecording(int timeoutMs)
{
    if (m_state == State::Recording)
        beginFinish(EndBy::Sources, {}, timeoutMs);
}

void CameraPipeline::beginFinish(EndBy by, const QString &failure, int timeoutMs)
{
    m_state = State::Finishing;
    m_failure = failure;
    m_finishTimeoutMs = timeoutMs;
    m_finishClock.start();
    if (by == EndBy::Sources) {
        // The sources end their streams: the frames still in the encoders
        // reach the file. Sending the event may wait for a streaming thread.
        gst_element_call_async(
            m_pipeline, [](GstElement *pipeline, gpointer) { gst_element_send_event(pipeline, gst_event_new_eos()); },
            nullptr, nullptr);
    } else if (by == EndBy::Muxer && m_mux) {
        // A source has failed: the muxer closes the file with what it has.
        gst_element_call_async(
            m_mux,
            [](GstElement *mux, gpointer) {
                gst_element_foreach_sink_pad(
                    mux,
                    [](GstElement *, GstPad *pad, gpointer) -> gboolean {
                        gst_pad_send_event(pad, gst_event_new_eos());
                        return TRUE;
                    },
                    nullptr);
            },
            nullptr, nullptr);
    } else {
        release();
    }
    m_timer->start();
}

void CameraPipeline::release()
{
    if (!m_pipeline || m_releasing)
        return;
    m_releasing = true;
    dropElements();
    auto *ending = new std::shared_ptr<Ending>(m_ending ? m_ending : std::make_shared<Ending>());
    m_ending = *ending;
    // The call holds its own reference to the pipeline; the last one goes
    // with it.
    gst_element_call_async(
        m_pipeline,
        [](GstElement *pipeline, gpointer data) {
            gst_element_set_state(pipeline, GST_STATE_NULL);
            (*static_cast<std::shared_ptr<Ending> *>(data))->released.store(true);
        },
        ending, [](gpointer data) { delete static_cast<std::shared_ptr<Ending> *>(data); });
    gst_object_unref(m_pipeline);
    m_pipeline = nullptr;
}

void CameraPipeline::checkFinish()
{
    const qint64 waited = m_finishClock.elapsed();
    if (!m_releasing) {
        if (!m_ending || m_ending->fileDone.load() || waited >= m_finishTimeoutMs)
            release();
        return;
    }
    // Stopping a pipeline whose file is closed takes a moment; one that is
    // stuck in a write is let go.
    if (!m_ending->released.load() && waited < 2 * qint64(m_finishTimeoutMs))
        return;
    m_timer->stop();
    m_ending.reset();
    m_releasing = false;
    m_state = State::Idle;
    Q_EMIT recordingFinished(m_file, m_failure);
}

void CameraPipeline::abort()
{
    if (m_state == State::Recording || m_state == State::Finishing) {
        release();
        m_timer->stop();
        m_ending.reset();
        m_releasing = false;
        m_state = State::Idle;
        return;
    }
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
    if (!m_pipeline) {
        if (m_state == State::Finishing)
            checkFinish();
        return;
    }
    if (m_state != State::Finishing)
        pullFrame();
    GstBus *bus = gst_element_get_bus(m_pipeline);
    QString failure;
    bool fileFailed = false;
    const auto types = GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_QOS | GST_MESSAGE_EOS);
    while (GstMessage *m = gst_bus_pop_filtered(bus, types)) {
        if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_QOS) {
            GstFormat format = GST_FORMAT_UNDEFINED;
            guint64 processed = 0;
            guint64 dropped = 0;
            gst_message_parse_qos_stats(m, &format, &processed, &dropped);
            const QString from =
                GST_MESSAGE_SRC(m) ? QString::fromUtf8(GST_OBJECT_NAME(GST_MESSAGE_SRC(m))) : QString();
            // -1: the element does not know its total; the message stands for one frame.
            m_dropped[from] = dropped == guint64(-1) ? m_dropped.value(from) + 1 : dropped;
        } else if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_EOS) {
            if (m_ending)
                m_ending->fileDone.store(true);
        } else if (failure.isEmpty()) {
            failure = messageText(m);
            fileFailed = fromFileSink(m);
        }
        gst_message_unref(m);
    }
    gst_object_unref(bus);
    if (m_state == State::Finishing) {
        // A write error while the file is being closed: nothing more reaches it.
        if (fileFailed) {
            if (m_failure.isEmpty())
                m_failure = failure;
            release();
        }
        checkFinish();
        return;
    }
    if (failure.isEmpty())
        return;
    if (m_state == State::Recording) {
        beginFinish(fileFailed ? EndBy::Nothing : EndBy::Muxer, failure, 3000);
        return;
    }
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
