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
