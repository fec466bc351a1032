#include "mediaprobe.h"

#include "subjects/capturedevices.h"

#include <gst/pbutils/pbutils.h>

MediaProbe probeMedia(const QString &path)
{
    MediaProbe out;
    if (!ensureGstreamer(&out.error))
        return out;
    GError *err = nullptr;
    GstDiscoverer *discoverer = gst_discoverer_new(15 * GST_SECOND, &err);
    if (!discoverer) {
        out.error = err ? QString::fromUtf8(err->message) : QStringLiteral("discoverer");
        g_clear_error(&err);
        return out;
    }
    gchar *uri = gst_filename_to_uri(path.toUtf8().constData(), nullptr);
    GstDiscovererInfo *info = gst_discoverer_discover_uri(discoverer, uri, &err);
    g_free(uri);
    if (info && gst_discoverer_info_get_result(info) == GST_DISCOVERER_OK) {
        out.ok = true;
        out.seconds = double(gst_discoverer_info_get_duration(info)) / GST_SECOND;
        GList *video = gst_discoverer_info_get_video_streams(info);
        GList *audio = gst_discoverer_info_get_audio_streams(info);
        out.videoStreams = int(g_list_length(video));
        out.audioStreams = int(g_list_length(audio));
        gst_discoverer_stream_info_list_free(video);
        gst_discoverer_stream_info_list_free(audio);
        if (GstDiscovererStreamInfo *top = gst_discoverer_info_get_stream_info(info)) {
            if (GstCaps *caps = gst_discoverer_stream_info_get_caps(top)) {
                gchar *text = gst_caps_to_string(caps);
                out.container = QString::fromUtf8(text).section(u',', 0, 0);
                g_free(text);
                gst_caps_unref(caps);
            }
            gst_discoverer_stream_info_unref(top);
        }
    } else {
        out.error = err ? QString::fromUtf8(err->message) : QStringLiteral("not readable");
    }
    g_clear_error(&err);
    if (info)
        g_object_unref(info);
    g_object_unref(discoverer);
    return out;
}

namespace {

GstPadProbeReturn noteTime(GstPad *, GstPadProbeInfo *info, gpointer data)
{
    GstBuffer *b = GST_PAD_PROBE_INFO_BUFFER(info);
    auto *last = static_cast<GstClockTime *>(data);
    if (GST_BUFFER_PTS_IS_VALID(b) && (*last == GST_CLOCK_TIME_NONE || GST_BUFFER_PTS(b) > *last))
        *last = GST_BUFFER_PTS(b);
    return GST_PAD_PROBE_OK;
}

} // namespace

double playedSeconds(const QString &path)
{
    if (!ensureGstreamer())
        return -1;
    GstElement *pipeline = gst_parse_launch("filesrc name=src ! matroskademux name=d d.video_0 ! queue ! avdec_h264 ! "
                                            "fakesink name=v sync=false d.audio_0 ! queue ! fakesink sync=false",
                                            nullptr);
    if (!pipeline)
        return -1;
    GstElement *src = gst_bin_get_by_name(GST_BIN(pipeline), "src");
    g_object_set(src, "location", path.toUtf8().constData(), nullptr);
    gst_object_unref(src);
    GstClockTime last = GST_CLOCK_TIME_NONE;
    GstElement *sink = gst_bin_get_by_name(GST_BIN(pipeline), "v");
    GstPad *pad = gst_element_get_static_pad(sink, "sink");
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, noteTime, &last, nullptr);
    gst_object_unref(pad);
    gst_object_unref(sink);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus *bus = gst_element_get_bus(pipeline);
    GstMessage *m =
        gst_bus_timed_pop_filtered(bus, 30 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ended = m && GST_MESSAGE_TYPE(m) == GST_MESSAGE_EOS;
    if (m)
        gst_message_unref(m);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return ended && last != GST_CLOCK_TIME_NONE ? double(last) / GST_SECOND : -1;
}
