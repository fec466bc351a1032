#pragma once

#include <QtGlobal>

// Scanning the bytes of GBK text without decoding them: whether the bytes are
// plain ASCII and GBK pairs throughout, and where their characters start.
namespace Gbk {

// Whether decodeLines() reads the bytes as GBK made of ASCII and GBK pairs
// throughout: then every character of the text comes from its own one or two
// bytes (a line end from "\r\n", "\r" or "\n"), and a byte below 0x80 is
// never the first byte of a pair.
bool isPlainPairs(const char *data, qsizetype size);

// For bytes that isPlainPairs(): whether a character starts at offset at,
// given an offset known (at most at) where one does. A byte from 0x80 up is
// never a trail byte after a byte below 0x80, so the run of such bytes
// before at decides.
bool startsCharacter(const char *data, qsizetype at, qsizetype known = 0);

} // namespace Gbk
