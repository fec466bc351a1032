#pragma once

#include <QString>

// Where a capture error arose: a camera or microphone, the recording file, or
// the pipeline itself (encoders, muxer, GStreamer).
enum class CaptureErrorSource { Video, Audio, File, Pipeline };

// GStreamer's error domains.
enum class CaptureErrorDomain { Core, Library, Resource, Stream, Other };

// What the user reads of a GStreamer error: a Chinese sentence saying what
// went wrong and, where it helps, what to do, followed by GStreamer's own
// (English) text in brackets for whoever looks into it. `code` is GStreamer's
// error code within its domain.
QString captureErrorText(CaptureErrorDomain domain, int code, CaptureErrorSource source, const QString &detail);

// A Chinese sentence with the technical detail after it.
QString withDetail(const QString &sentence, const QString &detail);
