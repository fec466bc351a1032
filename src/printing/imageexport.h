#pragma once

#include "printing/pagemodel.h"

#include <QImage>
#include <QStringList>

namespace Printing {

// A page rendered to a white image at the given resolution.
QImage renderPage(const PageModel &model, int pageIndex, double dpi);
// Writes every page as a JPEG: the chosen name for page 1, "_2", "_3"... added
// from page 2 on. Answers the files written; error says why it stopped.
QStringList writeJpgPages(const PageModel &model, const QString &chosenFile, double dpi, QString *error = nullptr);

} // namespace Printing
