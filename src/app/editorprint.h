#pragma once

// Hooks the print preview into the transcript editor's "打印笔录(&P)".
void installEditorPrintHook();
