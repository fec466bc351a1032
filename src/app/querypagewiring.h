#pragma once

class QWidget;
class Session;

// The transcript query page of the main window with its actions wired to the
// editor, the content viewer, the blank transcript, the recording list and the
// desktop.
QWidget *createTranscriptQueryPage(Session &session, QWidget *parent);
