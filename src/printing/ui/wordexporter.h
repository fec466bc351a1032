#pragma once

#include <functional>

class QWidget;
struct PreviewSource;

// The Word export of what a print preview shows: the transcript, or the blank
// form of a kind. It belongs to a later area; the program hands it to the
// windows that open a preview. busy(true) before the document is written,
// busy(false) after.
class WordExporter
{
public:
    virtual ~WordExporter() = default;
    virtual void exportWord(QWidget *parent, const PreviewSource &source, std::function<void(bool)> busy) = 0;
};
