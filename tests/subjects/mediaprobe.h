#pragma once

#include <QString>

// What GStreamer's discoverer reads from a media file.
struct MediaProbe
{
    bool ok = false;
    QString error;
    QString container; // caps of the container, e.g. "video/x-matroska"
    double seconds = 0;
    int videoStreams = 0;
    int audioStreams = 0;
};

MediaProbe probeMedia(const QString &path);

// How far the picture of a Matroska file plays: the time stamp of the last
// video frame decoded when the whole file is read (negative when it cannot be
// read).
double playedSeconds(const QString &path);
