#include "subjects/capturedevices.h"

#include "subjects/captureerrors.h"

#include <gst/gst.h>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

std::optional<TestCaptureDevices> g_testDevices;

void collectModes(const GstCaps *caps, QList<VideoMode> *out)
{
    if (!caps)
        return;
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
        const GstStructure *s = gst_caps_get_structure(caps, i);
        int w = 0;
        int h = 0;
        if (!gst_structure_get_int(s, "width", &w) || !gst_structure_get_int(s, "height", &h))
            continue; // a range: any size is offered
        QList<std::pair<int, int>> rates;
        const GValue *rate = gst_structure_get_value(s, "framerate");
        if (rate && GST_VALUE_HOLDS_FRACTION(rate)) {
            rates.append({gst_value_get_fraction_numerator(rate), gst_value_get_fraction_denominator(rate)});
        } else if (rate && GST_VALUE_HOLDS_LIST(rate)) {
            for (guint k = 0; k < gst_value_list_get_size(rate); ++k) {
                const GValue *r = gst_value_list_get_value(rate, k);
                if (GST_VALUE_HOLDS_FRACTION(r))
                    rates.append({gst_value_get_fraction_numerator(r), gst_value_get_fraction_denominator(r)});
            }
        }
        if (rates.isEmpty())
            rates.append({0, 1});
        for (const auto &[num, den] : rates) {
            const VideoMode m{w, h, num, den > 0 ? den : 1};
            if (!out->contains(m))
                out->append(m);
        }
    }
}

} // namespace

bool ensureGstreamer(QString *error)
{
    static bool started = false;
    static QString failure;
    if (!started && failure.isEmpty()) {
        GError *err = nullptr;
        if (gst_init_check(nullptr, nullptr, &err)) {
            started = true;
        } else {
            failure = withDetail(u"GStreamer无法初始化"_s, err ? QString::fromUtf8(err->message) : QString());
            g_clear_error(&err);
        }
    }
    if (!started && error)
        *error = failure;
    return started;
}

QString VideoMode::label() const
{
    QString text = QString::number(width) + u'×' + QString::number(height);
    if (fpsNumerator > 0) {
        const double fps = double(fpsNumerator) / fpsDenominator;
        text += u' ' + QString::number(fps, 'g', 4) + u"帧/秒"_s;
    }
    return text;
}

VideoMode nearestVideoMode(const QList<VideoMode> &offered, int width, int height)
{
    VideoMode best{width, height, 0, 1};
    long bestDistance = -1;
    for (const VideoMode &m : offered) {
        const long d = std::labs(long(m.width) - width) * std::labs(long(m.height) - height) +
                       std::labs(long(m.width) - width) + std::labs(long(m.height) - height);
        // Same distance: the higher frame rate.
        const bool better = bestDistance < 0 || d < bestDistance ||
                            (d == bestDistance && double(m.fpsNumerator) / m.fpsDenominator >
                                                      double(best.fpsNumerator) / best.fpsDenominator);
        if (better) {
            best = m;
            bestDistance = d;
        }
    }
    return best;
}

_GstElement *CaptureDevice::createSource(QString *error) const
{
    if (!ensureGstreamer(error))
        return nullptr;
    GstElement *e = nullptr;
    if (m_device) {
        e = gst_device_create_element(m_device.get(), nullptr);
    } else if (m_test) {
        e = gst_element_factory_make(m_kind == Kind::Video ? "videotestsrc" : "audiotestsrc", nullptr);
        if (e) {
            g_object_set(e, "is-live", TRUE, nullptr);
            if (m_kind == Kind::Video)
                gst_util_set_object_arg(G_OBJECT(e), "pattern", m_testPattern.toUtf8().constData());
            else
                g_object_set(e, "wave", 0 /* sine */, "volume", 0.3, nullptr);
        }
    }
    if (!e && error)
        *error = u"无法打开设备："_s + m_name;
    return e;
}

QList<CaptureDevice> listCaptureDevices(CaptureDevice::Kind kind)
{
    if (g_testDevices) {
        QList<CaptureDevice> test;
        const int count = kind == CaptureDevice::Kind::Audio ? g_testDevices->microphones : g_testDevices->cameras;
        for (int n = 1; n <= count; ++n)
            test.append(testCaptureDevice(kind, n));
        return test;
    }
    QList<CaptureDevice> out;
    if (!ensureGstreamer())
        return out;
    GstDeviceMonitor *monitor = gst_device_monitor_new();
    const char *klass = kind == CaptureDevice::Kind::Video ? "Video/Source" : "Audio/Source";
    gst_device_monitor_add_filter(monitor, klass, nullptr);
    if (gst_device_monitor_start(monitor)) {
        GList *devices = gst_device_monitor_get_devices(monitor);
        for (GList *l = devices; l; l = l->next) {
            auto *device = GST_DEVICE(l->data);
            CaptureDevice d;
            gchar *name = gst_device_get_display_name(device);
            d.m_name = QString::fromUtf8(name);
            g_free(name);
            d.m_kind = kind;
            if (kind == CaptureDevice::Kind::Video) {
                GstCaps *caps = gst_device_get_caps(device);
                collectModes(caps, &d.m_modes);
                if (caps)
                    gst_caps_unref(caps);
            }
            d.m_device = std::shared_ptr<GstDevice>(GST_DEVICE(gst_object_ref(device)),
                                                    [](GstDevice *p) { gst_object_unref(p); });
            if (d.isValid())
                out.append(d);
        }
        g_list_free_full(devices, gst_object_unref);
        gst_device_monitor_stop(monitor);
    }
    gst_object_unref(monitor);
    return out;
}

CaptureDevice testCaptureDevice(CaptureDevice::Kind kind, int number)
{
    CaptureDevice d;
    d.m_kind = kind;
    d.m_test = true;
    if (kind == CaptureDevice::Kind::Audio) {
        d.m_name = u"测试麦克风"_s + QString::number(number);
    } else {
        d.m_name = u"测试摄像头"_s + QString::number(number);
        d.m_testPattern = number == 2 ? u"ball"_s : u"smpte"_s;
        d.m_modes = {{640, 480, 30, 1}, {768, 576, 25, 1}, {1280, 720, 30, 1}};
    }
    return d;
}

void setTestCaptureDevices(std::optional<TestCaptureDevices> devices)
{
    g_testDevices = devices;
}
